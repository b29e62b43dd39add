// The PANalytical text parsers: every case of the shared table read straight through the parser,
// and the rules the table does not show (the UDF point count, key values where the writer put
// them, CSV without a count, what follows a JCP data block).
#include <gtest/gtest.h>

#include <cmath>

#include "layout_cases.h"
#include "patterns/ksx_layout_panalytical.h"

namespace {

namespace pl = KSX_Pattern_Layouts;

// Feeds in-memory text to the UDF, CSV and JCP parsers and checks the points, header values and
// failure details they return. The helper picks the parser by the letters after the last dot,
// matched in lower case only, and hands anything other than udf or csv to the JCP parser. Each
// call builds its own source, so no reading position carries over from one text to the next. The
// tests that need parser options build their source themselves, since the helper passes none on.
pl::Layout_Result parse(const std::string& file, const std::string& text) {
  pl::Buffer_Source in(text, file);
  // A name without a dot gives npos, and npos + 1 wraps to 0, so the whole name is then taken as
  // the extension.
  const std::string ext = file.substr(file.rfind('.') + 1);
  if (ext == "udf") return pl::parse_udf(in);
  if (ext == "csv") return pl::parse_csv(in);
  return pl::parse_jcp(in);
}

TEST(LayoutPanalytical, TableCasesAndTheirDamagedVariants) {
  for (const layout_cases::Case& c : layout_cases::panalytical_cases()) {
    SCOPED_TRACE(c.name);
    const pl::Layout_Result r = parse(c.file_name, c.text);
    ASSERT_TRUE(r.ok()) << r.failure.detail << " (line " << r.failure.line << ")";
    // The size checks must stop the test, not just record a failure, because the loop below
    // indexes x and y without a bounds check.
    ASSERT_EQ(static_cast<int>(r.points()), c.npts);
    ASSERT_EQ(r.x.size(), r.y.size());
    EXPECT_TRUE(r.esd.empty());
    for (const layout_cases::Point& p : c.points) {
      EXPECT_NEAR(r.x[p.index], p.x, 1e-9) << p.index;
      EXPECT_DOUBLE_EQ(r.y[p.index], p.y) << p.index;
    }
    // Both sides are optional, so a case that lists no wavelength also requires the parser to
    // report none.
    EXPECT_EQ(r.wavelength1, c.wavelength1);
    EXPECT_EQ(r.wavelength2, c.wavelength2);
    for (const layout_cases::Damaged& d : c.damaged) {
      SCOPED_TRACE(d.name);
      const pl::Layout_Result bad = parse(c.file_name, d.text);
      EXPECT_FALSE(bad.ok());
      // Only the line is compared for the damaged variants; the failure codes are pinned by the
      // fault tables further down.
      EXPECT_EQ(bad.failure.line, d.line);
    }
  }
}

TEST(LayoutPanalytical, UdfCountRoundsTheRangeToTheNearestStep) {
  // A range of 5.6 steps: six steps and the first point, trunc(5.6 + 1.5) = 7 points.
  const std::string head = "DataAngleRange,0.0,1.12,/\nScanStepSize,0.2,/\nRawScan\n";
  const pl::Layout_Result r = parse("a.udf", head + "1,2,3,4,5,6,7,/\n");
  ASSERT_TRUE(r.ok()) << r.failure.detail;
  ASSERT_EQ(r.points(), 7u);
  // The last point lies at 0.0 + 6 * 0.2 = 1.2, beyond the declared end of 1.12: start and step
  // place the points, and the end of the range only helps to count them.
  EXPECT_DOUBLE_EQ(r.x[6], 1.2);
  EXPECT_EQ(r.y[6], 7.0);
  EXPECT_TRUE(r.constant_step);

  // The same counts a value short: an error at the line where they end, naming the count.
  const pl::Layout_Result short_scan = parse("a.udf", head + "1,2,3,\n4,5,6,/\n");
  EXPECT_EQ(short_scan.failure.code, pl::Failure_Code::Count_Mismatch);
  EXPECT_EQ(short_scan.failure.line, 5);
  EXPECT_NE(short_scan.failure.detail.find("give 7 points, the file holds 6"), std::string::npos);

  // A damaged range announcing more points than any integer holds is a short scan too.
  const pl::Layout_Result huge =
      parse("a.udf", "DataAngleRange,10.00,1036666666666666666610,/\nScanStepSize,0.02,/\nRawScan\n1,2,/\n");
  // The range divided by the step is about 5e22, while a 64-bit integer ends near 9.2e18, so the
  // count has to be judged before it is converted.
  EXPECT_EQ(huge.failure.code, pl::Failure_Code::Count_Mismatch);
}

TEST(LayoutPanalytical, UdfKeyValuesAndTheirFaults) {
  const pl::Layout_Result r = parse("a.udf",
                                    "SampleIdent,Fe2O3, batch 4,/\nLabdaAlpha1,1.78897,/\nRatioAlpha21,0.5,/\n"
                                    "DataAngleRange,5.00,5.04,/\nScanStepSize,0.02,/\nRawScan\n 10, 11, 12/\n");
  ASSERT_TRUE(r.ok()) << r.failure.detail;
  // The title holds a comma of its own, so it must run to the closing ",/" and not to the first
  // comma.
  EXPECT_EQ(r.title, "Fe2O3, batch 4");
  EXPECT_EQ(r.wavelength1, 1.78897);
  EXPECT_FALSE(r.wavelength2.has_value());
  EXPECT_EQ(r.ratio21, 0.5);
  // 0.04 / 0.02 + 1.5 = 3.5, truncated to 3 points.
  EXPECT_EQ(r.points(), 3u);
  // The slash follows this value directly, without a comma, and must not spoil the number.
  EXPECT_EQ(r.y[2], 12.0);

  // The expected key depends on the fault: the keyword for a bad header value, the awaited RawScan
  // when the file ends before it, and the text of the value itself for a count that is not finite.
  // A zero or negative step is reported at its own line, before the counts are read.
  struct Bad {
    const char* text;
    pl::Failure_Code code;
    int line;
    const char* key;
  } cases[] = {
      {"LabdaAlpha1, 1.54x,/\nRawScan\n", pl::Failure_Code::Bad_Value, 1, "LabdaAlpha1"},
      {"DataAngleRange,10.0,/\nScanStepSize,0.02,/\nRawScan\n", pl::Failure_Code::Bad_Value, 1, "DataAngleRange"},
      {"DataAngleRange,10.0,11.0,/\nScanStepSize,0,/\nRawScan\n1,/\n", pl::Failure_Code::Bad_Step, 2, "ScanStepSize"},
      {"DataAngleRange,10.0,11.0,/\nScanStepSize,-0.5,/\nRawScan\n1,/\n", pl::Failure_Code::Bad_Step, 2, "ScanStepSize"},
      {"DataAngleRange,10.0,11.0,/\nScanStepSize,1.0,/\n", pl::Failure_Code::End_Of_File, 2, "RawScan"},
      {"DataAngleRange,1,2,/\nScanStepSize,1,/\nRawScan\n1,inf,/\n", pl::Failure_Code::Not_Finite, 4, "inf"},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.text);
    const pl::Layout_Result f = parse("a.udf", b.text);
    EXPECT_EQ(f.failure.code, b.code);
    EXPECT_EQ(f.failure.line, b.line);
    EXPECT_EQ(f.failure.key, b.key);
  }
}

TEST(LayoutPanalytical, CsvWithoutCountRunsToTheEndOrABlankLine) {
  const std::string head = "Title 1,Quartz, ground\nK-Alpha1 wavelength,\nScan step size,0.5\n[Scan points]\nAngle,Intensity\n";
  const pl::Layout_Result r = parse("a.csv", head + "10.0,5\n10.5,6\n\n99,99\n");
  ASSERT_TRUE(r.ok()) << r.failure.detail;
  EXPECT_EQ(r.title, "Quartz, ground");
  EXPECT_FALSE(r.wavelength1.has_value());  // an empty value is no value
  ASSERT_EQ(r.points(), 2u);
  EXPECT_EQ(r.x[1], 10.5);
  // The flag stays false although the head declares a step of 0.5 and the two points are 0.5
  // apart.
  EXPECT_FALSE(r.constant_step);

  // Blank-separated points, and a declared count that stops the read before the rest.
  const pl::Layout_Result counted = parse("a.csv", "No. of points,2\n[Scan points]\nAngle Intensity\n1 2\n3 4\nnot a point\n");
  ASSERT_TRUE(counted.ok()) << counted.failure.detail;
  EXPECT_EQ(counted.points(), 2u);
  EXPECT_EQ(counted.y[1], 4.0);

  // Headerless: the grid of the first and last points.
  const pl::Layout_Result bare = parse("a.csv", "20.0,1\n20.1,2\n20.2,3\n");
  ASSERT_TRUE(bare.ok());
  // The step is (20.2 - 20.0) / 2, which is 0.1 only up to rounding, hence the tolerance.
  EXPECT_NEAR(bare.step, 0.1, 1e-12);
  EXPECT_EQ(bare.xmax, 20.2);

  struct Bad {
    const char* text;
    pl::Failure_Code code;
    int line;
  } cases[] = {
      {"", pl::Failure_Code::End_Of_File, 0},
      {"Title 1,x\nNo. of points,3\n", pl::Failure_Code::End_Of_File, 2},
      {"[Scan points]\nAngle,Intensity\n", pl::Failure_Code::Too_Few_Points, 2},
      {"20.0,1\n", pl::Failure_Code::Too_Few_Points, 1},
      {"Data angle range,10\n[Scan points]\n", pl::Failure_Code::Bad_Value, 1},
      {"Scan step size,0\n[Scan points]\n", pl::Failure_Code::Bad_Step, 1},
      {"No. of points,many\n[Scan points]\n", pl::Failure_Code::Bad_Value, 1},
      {"No. of points,2\n[Scan points]\nAngle,Intensity\n1,2\n\n", pl::Failure_Code::Bad_Value, 5},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.text);
    const pl::Layout_Result f = parse("a.csv", b.text);
    EXPECT_EQ(f.failure.code, b.code);
    EXPECT_EQ(f.failure.line, b.line);
  }
}

// The option excuses a step left empty, and both points are still read; text that is no number
// fails even with it.
TEST(LayoutPanalytical, CsvShortValueKeptButAStepThatIsNoNumberEndsTheRead) {
  pl::Csv_Options o;
  o.short_values_kept = true;
  const std::string points = "No. of points,2\n[Scan points]\nAngle,Intensity\n10,1\n10.5,2\n";
  pl::Line_Source empty("Scan step size,\n" + points, "a.csv");
  const pl::Layout_Result kept = pl::parse_csv(empty, o);
  ASSERT_TRUE(kept.ok()) << kept.failure.detail;
  EXPECT_EQ(kept.points(), 2u);

  pl::Line_Source bad("Scan step size,abc\n" + points, "a.csv");
  const pl::Layout_Result r = pl::parse_csv(bad, o);
  EXPECT_EQ(r.failure.code, pl::Failure_Code::Bad_Value);
  EXPECT_EQ(r.failure.line, 1);
  EXPECT_EQ(r.points(), 0u);  // nothing is read past the failing line
}

TEST(LayoutPanalytical, JcpBlockNeedsItsCountAndStepAndIgnoresWhatFollows) {
  const std::string head = "## TITLE= Quartz \n## DELTAX=0.5\n## NPOINTS=3\n## XYDATA= X++<Y..Y>\n";
  // The fields are f11.3: a count written without a decimal point has three implied decimals.
  const pl::Layout_Result r = parse("a.jcp", head + "   10.000      100.0        200     300.00\n## NPOINTS=9\n## END=\n");
  ASSERT_TRUE(r.ok()) << r.failure.detail;
  EXPECT_EQ(r.title, "Quartz");
  // The NPOINTS=9 after the data block has no effect here; the 3 from the header stands.
  ASSERT_EQ(r.points(), 3u);
  // 10.000 + 2 * 0.5 = 11.0.
  EXPECT_EQ(r.x[2], 11.0);
  EXPECT_EQ(r.y[0], 100.0);
  // The field reads 200 without a point, so it means 200 / 1000 = 0.2, while its neighbour 100.0
  // keeps its own point.
  EXPECT_DOUBLE_EQ(r.y[1], 0.2);
  EXPECT_EQ(r.y[2], 300.0);

  struct Bad {
    const char* text;
    pl::Failure_Code code;
    int line;
  } cases[] = {
      {"## DELTAX=0.5\n## XYDATA= X++<Y..Y>\n", pl::Failure_Code::Missing_Key, 2},
      {"## NPOINTS=2\n## XYDATA= X++<Y..Y>\n   10.000      1.000      2.000\n", pl::Failure_Code::Bad_Step, 3},
      {"## NPOINTS=2\n## DELTAX=0.5\n## END=\n", pl::Failure_Code::Missing_Key, 3},
      {"## NPOINTS=0\n", pl::Failure_Code::Bad_Value, 1},
      {"##$WAVELENGTH ALPHA1=\n", pl::Failure_Code::Bad_Value, 1},
      {"## NPOINTS=2\n## DELTAX=0.5\n## XYDATA= X++<Y..Y>\n   10.000      1.000\n## END=\n", pl::Failure_Code::Bad_Value, 4},
      {"## NPOINTS=1\n## DELTAX=0.5\n## XYDATA= X++<Y..Y>\n   10.000      1.000\n", pl::Failure_Code::End_Of_File, 4},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.text);
    const pl::Layout_Result f = parse("a.jcp", b.text);
    EXPECT_EQ(f.failure.code, b.code);
    EXPECT_EQ(f.failure.line, b.line);
  }
  // With a limit, a count above it ends the reading at its line, before or after the data.
  const std::string data = "   10.000      100.0        200     300.00\n";
  for (const auto& [text, line] : {std::pair{head + data + "## NPOINTS=6\n## END=\n", 6},
                                   std::pair{"## NPOINTS=6\n" + head + data + "## END=\n", 1}}) {
    pl::Buffer_Source in(text, "a.jcp");
    // Without keywords_after_data the count behind the block would be ignored, as NPOINTS=9 was
    // above, and the limit would never see it.
    const pl::Panalytical_Scan f = pl::parse_jcp(in, {.keywords_after_data = true, .points_limit = 5});
    EXPECT_EQ(f.failure.code, pl::Failure_Code::Count_Mismatch);
    EXPECT_EQ(f.failure.line, line);
    // The refused count is still reported to the caller.
    EXPECT_EQ(f.declared_points, 6);
  }
}

}  // namespace
