// The multi-detector raw scan parsers: the counts as written on each detector's angles, the end
// of the scan where the layout ends it, and damaged files stopped at their line.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "patterns/ksx_layout_multidetector.h"

namespace {

namespace pl = KSX_Pattern_Layouts;

struct Damaged {
  const char* name;
  std::string text;
  pl::Failure_Code code;
  const char* key;
  int line;
};

// Each damaged file fails with its kind, key and line.
template <class Parse>
void expect_failures(std::initializer_list<Damaged> damaged, const char* file, Parse parse) {
  for (const Damaged& d : damaged) {
    SCOPED_TRACE(d.name);
    pl::Buffer_Source b(d.text, file);
    const pl::Layout_Failure f = parse(b).failure;
    EXPECT_EQ(f.code, d.code);
    EXPECT_EQ(f.key, d.key);
    EXPECT_EQ(f.line, d.line);
  }
}

TEST(LayoutMultidetector, AnalyserColumnsSharedAnglesAndTheShortLineThatEnds) {
  // Ten columns: four analysers (columns 5 to 8); a "#" line is passed over, a short line ends.
  pl::Buffer_Source src("5.00 1 2.5 3 101 102 103 104 7 8\n# moved\n5.01 1 2.5 3 201 202 203 204 7 8 9\n"
                        "5.02,1,2.5,3,301,302,303,304,7,8\n5.03 1 2\n5.04 1 2.5 3 1 1 1 1 7 8\n",
                        "a.dat");
  const pl::Analyser_Scan s = pl::read_analyser_scan(src);
  ASSERT_TRUE(s.ok()) << s.failure.key;
  ASSERT_EQ(s.analysers.size(), 4u);
  for (std::size_t j = 0; j < 4; ++j) {
    ASSERT_EQ(s.analysers[j].points(), 3u);
    EXPECT_DOUBLE_EQ(s.analysers[j].x[2], 5.02);
    EXPECT_DOUBLE_EQ(s.analysers[j].y[0], 101.0 + j);
    EXPECT_DOUBLE_EQ(s.analysers[j].y[2], 301.0 + j);
  }
  expect_failures({
      {"empty", "", pl::Failure_Code::End_Of_File, "first line", 1},
      {"blank first line", "   \n1 2 3 4 5 6 7\n", pl::Failure_Code::Bad_Layout, "blank", 1},
      {"no analyser column", "1 2 3 4 5 6\n", pl::Failure_Code::Bad_Layout, "analysers", 1},
      {"count no number", "1 2 3 4 5 6 7\n1 2 3 4 x 6 7\n", pl::Failure_Code::Bad_Value, "item", 2},
      {"infinite count", "1 2 3 4 5 6 7\n1 2 3 4 inf 6 7\n", pl::Failure_Code::Bad_Value, "item", 2},
  }, "a.dat", pl::read_analyser_scan);
  // A word that cannot be read is a fault also among fewer items than the first line's.
  pl::Buffer_Source shorter("1 2 3 4 5 6 7\n1 2 x\n", "a.dat");
  const pl::Analyser_Scan cut = pl::read_analyser_scan(shorter);
  EXPECT_EQ(cut.failure.key, "item");
  EXPECT_EQ(cut.failure.line, 2);
}

// One K57 count record: 70 counts on one line.
std::string seventy_counts() {
  std::string r;
  for (int k = 0; k < 70; ++k) r += "1 ";
  return r;
}

std::string module_scan(int steps, bool cut_last) {
  std::ostringstream m;
  for (int k = 0; k < 7; ++k) m << "header " << k << "\n";
  for (int s = 0; s < steps; ++s) {
    m << s << " 1.0";
    for (int t = 0; t < 7; ++t) m << " " << 5.0 + 20.0 * t + 0.1 * s;
    m << "\n";
    const int counts = cut_last && s == steps - 1 ? 35 : 70;
    for (int k = 0; k < counts; ++k) m << 1000 * s + k << (k % 10 == 9 ? "\n" : " ");
  }
  return m.str();
}

TEST(LayoutMultidetector, SevenModulesOfTenCountersRecordsOverLines) {
  pl::Buffer_Source src(module_scan(3, true), "c.mpd");
  const pl::Module_Scan s = pl::read_module_scan(src);
  ASSERT_TRUE(s.ok()) << s.failure.key;
  ASSERT_EQ(s.counters.size(), 70u);
  EXPECT_EQ(s.steps(), 2u) << "the step cut short by the end of the file is dropped";
  EXPECT_NEAR(s.counters[10].x[1], 25.1, 1e-9);       // counter 11: module 2's angle
  EXPECT_NEAR(s.counters[9].x[1], 5.1 + 18.0, 1e-9);  // counter 10: module 1 + 9 * 2
  EXPECT_DOUBLE_EQ(s.counters[69].y[1], 1069.0);
  // A step the file ends within is dropped whatever its angle.
  pl::Buffer_Source cut("1\n2\n3\n4\n5\n6\n7\n1 1.0 400 2 3 4 5 6 7\n1 2 3\n", "c.mpd");
  const pl::Module_Scan c = pl::read_module_scan(cut);
  EXPECT_TRUE(c.ok()) << c.failure.key;
  EXPECT_EQ(c.steps(), 0u);

  const std::string head = "1\n2\n3\n4\n5\n6\n7\n";
  expect_failures({
      {"short header", "1\n2\n3\n", pl::Failure_Code::End_Of_File, "header", 4},
      {"angle above 360", head + "1 1.0\n360.5 2 3 4 5 6 7\n" + seventy_counts() + "\n", pl::Failure_Code::Bad_Value, "2theta", 9},
      // The angle is checked once the step's counts are read: a count that is no number fails first.
      {"angle above 360, count no number", head + "1 1.0 360.5 2 3 4 5 6 7\n1 x\n", pl::Failure_Code::Bad_Value, "item", 9},
      {"angle no number", head + "1 1.0 a 2 3 4 5 6 7\n", pl::Failure_Code::Bad_Value, "item", 8},
      {"count no number", head + "1 1.0 2 2 3 4 5 6 7\n1 2\n3 x\n", pl::Failure_Code::Bad_Value, "item", 10},
  }, "c.mpd", pl::read_module_scan);
}

std::string cell_scan(int lines, const std::string& line6, const std::string& line7) {
  std::ostringstream k;
  k << "  K86 scan of PbSO4  \n2\n3\n4\n5\n" << line6 << "\n" << line7 << "\n";
  for (int l = 0; l < lines; ++l) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d", l);
    k << buf;
    for (int j = 0; j < 8; ++j) {
      std::snprintf(buf, sizeof buf, "%9d", 8 * l + j);
      // A blank cell reads as 0.
      k << (l == 3 && j == 2 ? std::string(9, ' ') : std::string(buf));
    }
    k << "\n";
  }
  return k.str();
}

TEST(LayoutMultidetector, FourHundredAndEightHundredCells) {
  {
    pl::Buffer_Source src(cell_scan(50, "6", std::string(18, ' ') + "  12000"), "d.00");
    const pl::Cell_Scan s = pl::read_cell_scan(src);
    ASSERT_TRUE(s.ok()) << s.failure.key;
    EXPECT_EQ(s.pattern.title, "  K86 scan of PbSO4");  // leading blanks kept, trailing ones cut
    ASSERT_EQ(s.pattern.points(), 400u);
    EXPECT_NEAR(s.pattern.x[0], (12000.0 + 343.0 - 22300.0) / 100.0, 1e-9);
    EXPECT_NEAR(s.pattern.x[399], s.pattern.x[0] + 399 * 0.2, 1e-9);
    EXPECT_DOUBLE_EQ(s.pattern.y[16], 16.0);
    EXPECT_DOUBLE_EQ(s.pattern.y[26], 0.0);
  }
  {
    pl::Buffer_Source src(cell_scan(100, "SCAN DETEC. MOVE   1234.5", "7"), "d.00");
    const pl::Cell_Scan s = pl::read_cell_scan(src);
    ASSERT_TRUE(s.ok()) << s.failure.key;
    ASSERT_EQ(s.pattern.points(), 800u);
    EXPECT_NEAR(s.pattern.x[0], 12.345, 1e-9);
    EXPECT_NEAR(s.pattern.x[799], 12.345 + 799 * 0.1, 1e-9);
  }
  const std::string bad_cell = "t\n2\n3\n4\n5\n6\n7\n  1      abc\n";
  expect_failures({
      {"short header", "t\n2\n", pl::Failure_Code::End_Of_File, "header", 3},
      {"cell no number", bad_cell, pl::Failure_Code::Bad_Value, "cell", 8},
      {"neither 400 nor 800", cell_scan(49, "6", "7"), pl::Failure_Code::Count_Mismatch, "cells", 0},
      {"no first angle", cell_scan(50, "6", "7"), pl::Failure_Code::Bad_Value, "first angle", 7},
      {"no DETEC. MOVE", cell_scan(100, "6", "7"), pl::Failure_Code::Bad_Value, "DETEC. MOVE", 6},
  }, "d.00", pl::read_cell_scan);
  {  // a file that ends within its header still gives line 1 as its title
    pl::Buffer_Source src(" K53 head  \n2\n", "d.00");
    const pl::Cell_Scan s = pl::read_cell_scan(src);
    EXPECT_EQ(s.failure.key, "header");
    EXPECT_EQ(s.pattern.title, " K53 head");
  }
}

TEST(LayoutMultidetector, FileHeaderScanInHundredthsOfADegree) {
  pl::Buffer_Source src("head\nFILE x\n1\n2\n3\n4\n5\n6\n1000 1 2 3 0\n1005 1 2 3 4 99\n\n1010,1,2,3,9\n  \n", "e.dat");
  const pl::File_Header_Scan s = pl::read_file_header_scan(src);
  ASSERT_TRUE(s.ok()) << s.failure.key;
  ASSERT_EQ(s.pattern.points(), 3u);
  EXPECT_NEAR(s.pattern.x[1], 10.05, 1e-9);
  EXPECT_DOUBLE_EQ(s.pattern.y[2], 9.0);
  expect_failures({
      {"no FILE line", "a\n FILE\n", pl::Failure_Code::Missing_Key, "FILE", 3},
      {"short header", "FILE\n1\n2\n", pl::Failure_Code::End_Of_File, "header", 4},
      {"step no number", "FILE\n1\n2\n3\n4\n5\n6\n1000 1 2 3 x\n", pl::Failure_Code::Bad_Value, "step", 8},
      {"step too short", "FILE\n1\n2\n3\n4\n5\n6\n1000 1 2 3 4\n1005 1 2\n", pl::Failure_Code::Bad_Value, "step", 9},
  }, "e.dat", pl::read_file_header_scan);
}

}  // namespace
