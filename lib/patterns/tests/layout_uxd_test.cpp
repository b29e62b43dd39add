// The UXD parser: the case table's files, the rules of the data block and the scans of a file
// read one after another.
#include <gtest/gtest.h>

#include <cmath>

#include "layout_cases.h"
#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/ksx_layout_uxd.h"
#include "pattern_test_support.h"

namespace {

namespace pl = KSX_Pattern_Layouts;

pl::Uxd_Scan parse(const std::string& text) {
  pl::Buffer_Source source(text, "t.uxd");
  return pl::read_uxd(source);
}

TEST(LayoutUxd, TableCasesAndTheirDamagedVariants) {
  for (const auto& c : layout_cases::uxd_cases()) {
    SCOPED_TRACE(c.name);
    const pl::Uxd_Scan s = parse(c.text);
    ASSERT_TRUE(s.pattern.ok()) << s.pattern.failure.detail << " line " << s.pattern.failure.line;
    ASSERT_EQ(static_cast<int>(s.pattern.points()), c.npts);
    for (const auto& p : c.points) {
      EXPECT_DOUBLE_EQ(s.pattern.xmin + p.index * s.pattern.step, p.x);
      EXPECT_DOUBLE_EQ(s.pattern.y[static_cast<std::size_t>(p.index)], p.y);
    }
    EXPECT_EQ(s.pattern.wavelength1, c.wavelength1);
    EXPECT_EQ(s.pattern.wavelength2, c.wavelength2);
    EXPECT_EQ(s.pattern.count_time, c.count_time);
    for (const auto& d : c.damaged) {
      SCOPED_TRACE(d.name);
      const pl::Uxd_Scan bad = parse(d.text);
      EXPECT_FALSE(bad.pattern.ok());
      EXPECT_EQ(bad.pattern.failure.line, d.line);
    }
  }
}

TEST(LayoutUxd, DataKeywordsAndHeaderValues) {
  struct Row {
    const char* name;
    std::string text;
    pl::Uxd_Block block;
    bool per_second;
    std::vector<double> y;
  } rows[] = {
      {"counts per second", "_STEPTIME=2\n_CPS\n1.5 2.5\n", pl::Uxd_Block::Cps, true, {1.5, 2.5}},
      // A data keyword with a value is followed by a line of column names.
      {"2theta cps, column names", "_2THETACPS = 1\n2THETA;CPS\n10.0;50\n10.1;60\n", pl::Uxd_Block::Theta_Cps, true,
       {50, 60}},
      {"2theta counts, blanks", "_2THETACOUNTS\n10.0 5\n10.1 7\n", pl::Uxd_Block::Theta_Counts, false, {5, 7}},
      // A 2-theta line without an intensity adds no point.
      {"2theta alone", "_2THETACOUNTS\n10.0 5\n10.1\n10.2 7\n", pl::Uxd_Block::Theta_Counts, false, {5, 7}},
      // The separator and the field count of the first line hold for every line; a closing
      // separator holds no value; a line with fewer fields gives what it has.
      {"semicolons", "_COUNTS\n1;2;3;\n4;5\n6;7;8;\n", pl::Uxd_Block::Counts, false, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"only the first line's separator", "_2THETACOUNTS\n10\t5\n11\t7\n12\t8;9\n", pl::Uxd_Block::Theta_Counts, false,
       {5, 7}},
      // A line of text ends the data; every point before it stays.
      {"text after the data", "_COUNTS\n1 2 3\n4 5 6\nend of data\n", pl::Uxd_Block::Counts, false, {1, 2, 3, 4, 5, 6}},
      {"blank lines among the data", "_COUNTS\n\n1 2\n\n3\n\n", pl::Uxd_Block::Counts, false, {1, 2, 3}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const pl::Uxd_Scan s = parse(r.text);
    ASSERT_TRUE(s.pattern.ok()) << s.pattern.failure.detail;
    EXPECT_EQ(s.block, r.block);
    EXPECT_EQ(s.pattern.per_second, r.per_second);
    EXPECT_EQ(s.pattern.y, r.y);
  }

  // Every start key; a blank value and a lower-case keyword are passed over; more points than
  // _STEPCOUNT are kept.
  for (const char* key : {"_2THETA=7.5", "_START = 7.5", "2THETA = 7.5"}) {
    const pl::Uxd_Scan s = parse(std::string(key) + "\n_STEPSIZE=\n_stepsize=9\n_STEPSIZE=0.5\n_STEPCOUNT=2\n_COUNTS\n1 2 3\n");
    ASSERT_TRUE(s.pattern.ok()) << key;
    EXPECT_TRUE(s.has_start);
    EXPECT_DOUBLE_EQ(s.pattern.xmin, 7.5) << key;
    EXPECT_DOUBLE_EQ(s.pattern.step, 0.5);
    EXPECT_DOUBLE_EQ(s.pattern.xmax, 8.5);
    EXPECT_EQ(s.step_count, 2);
    EXPECT_EQ(s.pattern.points(), 3u);
  }
  const pl::Uxd_Scan none = parse("_COUNTS\n1\n");
  EXPECT_FALSE(none.has_start);
  EXPECT_FALSE(none.has_step);
  EXPECT_FALSE(none.pattern.count_time);

  const pl::Uxd_Scan t = parse("_SAMPLE='PbSO4'\n_DRIVE='OMEGA'\n_DATEMEASURED=01-Jan-2020\n_TEMPERATURE=295.5\n_COUNTS\n1\n");
  EXPECT_EQ(t.pattern.title, "'PbSO4'");
  EXPECT_EQ(t.drive, "OMEGA");
  EXPECT_EQ(t.date_measured, "01-Jan-2020");
  EXPECT_EQ(t.pattern.t_sample, 295.5);
}

TEST(LayoutUxd, FaultsNameTheirLine) {
  struct Row {
    const char* name;
    std::string text;
    pl::Failure_Code code;
    int line;
    const char* key;
  } rows[] = {
      {"no data keyword", "_START = 10\n_STEPSIZE = 0.02\n", pl::Failure_Code::End_Of_File, 2, "_COUNTS"},
      {"empty file", "", pl::Failure_Code::End_Of_File, 0, "_COUNTS"},
      {"nothing after the data keyword", "_STEPSIZE=1\n_COUNTS\n\n", pl::Failure_Code::End_Of_File, 3, "data"},
      {"column names and no data", "_COUNTS=1\n2THETA;CPS\n", pl::Failure_Code::End_Of_File, 2, "data"},
      {"no column names", "_COUNTS=1\n\n", pl::Failure_Code::End_Of_File, 2, "column names"},
      {"start not a number", "_START = ten\n_COUNTS\n1\n", pl::Failure_Code::Bad_Value, 1, "_START"},
      {"zero step", "_STEPSIZE = 0\n_COUNTS\n1 2\n", pl::Failure_Code::Bad_Step, 1, "_STEPSIZE"},
      {"step count not whole", "_STEPCOUNT=2.5\n_COUNTS\n1 2\n", pl::Failure_Code::Bad_Value, 1, "_STEPCOUNT"},
      {"step count negative", "_STEPCOUNT=-3\n_COUNTS\n1 2\n", pl::Failure_Code::Bad_Value, 1, "_STEPCOUNT"},
      {"wavelength infinite", "_WL1=inf\n_COUNTS\n1\n", pl::Failure_Code::Not_Finite, 1, "inf"},
      {"count NaN", "_COUNTS\n1 2 3\n4 nan 6\n", pl::Failure_Code::Not_Finite, 3, "nan"},
      {"separated count NaN", "_COUNTS\n1;2\n3;NaN\n", pl::Failure_Code::Not_Finite, 3, "NaN"},
      {"no intensity", "_COUNTS\nnone\n", pl::Failure_Code::Too_Few_Points, 2, "data"},
      // Fewer points than _STEPCOUNT: at the last data line, also when text follows the data.
      {"short of the step count", "_STEPCOUNT=10\n_COUNTS\n1 2 3\n4\n\n", pl::Failure_Code::Count_Mismatch, 4,
       "_STEPCOUNT"},
      {"short, then text", "_STEPCOUNT=10\n_COUNTS\n1 2 3\nend\n", pl::Failure_Code::Count_Mismatch, 3, "_STEPCOUNT"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const pl::Uxd_Scan s = parse(r.text);
    ASSERT_FALSE(s.pattern.ok());
    EXPECT_EQ(s.pattern.failure.code, r.code);
    EXPECT_EQ(s.pattern.failure.line, r.line);
    EXPECT_EQ(s.pattern.failure.key, r.key);
  }
}

TEST(LayoutUxd, ScansOfAFileOneAfterAnother) {
  const std::string text =
      "; two ranges\n_WL1=1.5406\n_SAMPLE='x'\n"
      "; (Data for Range number 1)\n_START=10\n_STEPSIZE=0.5\n_STEPTIME=2\n_STEPCOUNT=3\n_COUNTS\n1 2 3\n"
      "; (Data for Range number 2)\n_START=20\n_STEPCOUNT=2\n_CPS\n4 5\n"
      "_START=30\n_COUNTS\n6\n\n";
  pl::Buffer_Source source(text, "multi.uxd");
  pl::Uxd_Scans scans(source);
  pl::Uxd_Scan s;
  ASSERT_TRUE(scans.next(s));
  EXPECT_EQ(s.pattern.y, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(s.end, pl::Uxd_End::Comment_Line);
  EXPECT_EQ(s.block_line, 9);
  // The file's wavelength, title and the first range's step and step time hold in the next ranges.
  ASSERT_TRUE(scans.next(s));
  EXPECT_EQ(s.pattern.y, (std::vector<double>{4, 5}));
  EXPECT_TRUE(s.pattern.per_second);
  EXPECT_DOUBLE_EQ(s.pattern.xmin, 20.0);
  EXPECT_DOUBLE_EQ(s.pattern.step, 0.5);
  EXPECT_EQ(s.pattern.count_time, 2.0);
  EXPECT_EQ(s.pattern.wavelength1, 1.5406);
  EXPECT_EQ(s.pattern.title, "'x'");
  EXPECT_EQ(s.end, pl::Uxd_End::Other_Line);
  ASSERT_TRUE(scans.next(s));
  EXPECT_EQ(s.pattern.y, (std::vector<double>{6}));
  EXPECT_FALSE(s.step_count);  // a step count belongs to its own range
  EXPECT_EQ(s.end, pl::Uxd_End::End_Of_File);
  EXPECT_FALSE(scans.next(s));
  EXPECT_TRUE(s.pattern.ok());

  // Text after the last range that opens no further scan is a fault at the file's end.
  pl::Buffer_Source tail("_COUNTS\n1\n; end\n_SOMETHING=1\n", "tail.uxd");
  pl::Uxd_Scans t(tail);
  ASSERT_TRUE(t.next(s));
  EXPECT_FALSE(t.next(s));
  EXPECT_EQ(s.pattern.failure.code, pl::Failure_Code::End_Of_File);
  EXPECT_EQ(s.pattern.failure.line, 4);
  // Comments and blank lines after the last range end the file cleanly.
  pl::Buffer_Source end("_COUNTS\n1\n; end\n\n", "end.uxd");
  pl::Uxd_Scans e(end);
  ASSERT_TRUE(e.next(s));
  EXPECT_FALSE(e.next(s));
  EXPECT_TRUE(s.pattern.ok());
}

// The library's reader of the layout: every value of the file is kept, and a damaged file is
// refused with its file and line.
TEST(LayoutUxd, LibraryReaderKeepsEveryValueAndRefusesDamage) {
  namespace dp = KSX_Diffraction_Patterns;
  auto read = [](const std::string& name, const std::string& text) {
    dp::Diffraction_Pattern p;
    dp::Read_Diffraction_Pattern(pattern_tests::write_file(name, text), p, "SOCABIM");
    return p;
  };
  dp::Diffraction_Pattern p = read("more.uxd", "_2THETA=10\n_STEPSIZE=0.5\n_STEPCOUNT=2\n_COUNTS\n1 2 3\n");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(p.npts, 3);
  EXPECT_DOUBLE_EQ(p.y[2], 3.0);
  EXPECT_DOUBLE_EQ(p.xmax, 11.0);
  // A per-second block without a step time is weighted as one second.
  p = read("cps.uxd", "_2THETA=10\n_STEPSIZE=0.5\n_CPS\n4 9\n");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_DOUBLE_EQ(p.sigma[1], 9.0);

  // A step is taken as written.
  p = read("step.uxd", "_2THETA=10\n_STEPSIZE=-0.5\n_STEPCOUNT=3\n_COUNTS\n1 2 3\n");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_DOUBLE_EQ(p.x[2], 9.0);

  struct Row {
    const char* name;
    std::string text;
    int line;
    const char* words;
  } rows[] = {
      {"start.uxd", "_2THETA=ten\n_STEPSIZE=0.5\n_COUNTS\n1 2 3\n", 1, "check your mode parameter"},
      {"nan.uxd", "_2THETA=10\n_STEPSIZE=0.5\n_COUNTS\n1 2\n3 NaN\n", 5, "not a finite number: NaN"},
      {"none.uxd", "_2THETA=10\n_STEPSIZE=0.5\n_COUNTS\nno counts\n", 4, "check your instr parameter"},
      {"header.uxd", "_2THETA=10\n", 1, "check your mode parameter"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    read(r.name, r.text);
    ASSERT_TRUE(dp::Pattern_Error);
    EXPECT_NE(dp::Pattern_Error_Text.find(r.words), std::string::npos) << dp::Pattern_Error_Text;
    EXPECT_EQ(dp::Pattern_Error_Line, r.line);
    EXPECT_NE(dp::Pattern_Error_File.find(r.name), std::string::npos);
  }
}

// The plotting program's point limit ends a scan's data at the line that reaches it; the lines
// after it begin the next scan's header.
TEST(LayoutUxd, PlottingReadingEndsTheDataAtThePointLimit) {
  pl::Buffer_Source source("_START=1\n_STEPSIZE=1\n_COUNTS\n1 2 3\n4 5\n6\n_START=2\n_COUNTS\n7\n", "limit.uxd");
  pl::Uxd_Scans scans(source);
  scans.plotting_reading(4);
  pl::Uxd_Scan s;
  ASSERT_TRUE(scans.next(s));
  EXPECT_EQ(s.pattern.y, (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(s.end, pl::Uxd_End::Point_Limit);
  ASSERT_TRUE(scans.next(s));
  EXPECT_EQ(s.pattern.y, (std::vector<double>{7}));
  EXPECT_DOUBLE_EQ(s.pattern.xmin, 2.0);
  EXPECT_FALSE(scans.next(s));
  EXPECT_TRUE(s.pattern.ok());
}

}  // namespace
