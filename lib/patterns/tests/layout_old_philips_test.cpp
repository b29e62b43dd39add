// The old Philips scan layout: the scans, their range and step, the end of the file anywhere, and
// the line and key of each fault.
#include <gtest/gtest.h>

#include "patterns/ksx_layout_old_philips.h"

namespace {

namespace pl = KSX_Pattern_Layouts;

TEST(OldPhilipsLayout, ScansRangeAndStep) {
  // Two scans after two skipped lines; blank lines, trailing text and a leading comma are passed over.
  pl::Buffer_Source in("3\n1\n2.5\n100\n130\n10\n\n20 cps\n30\n40\r\n  4\n2\n1.0\n,200\n240\n1\n2\n3\n4\n5", "p", 2);
  const pl::Old_Philips_File f = pl::parse_old_philips(in);
  ASSERT_TRUE(f.ok()) << f.failure.line << " " << f.failure.key;
  ASSERT_EQ(f.scans.size(), 2u);
  const pl::Old_Philips_Scan& a = f.scans[0];
  EXPECT_EQ(a.steps, 3.0);
  EXPECT_EQ(a.number, 1.0);
  EXPECT_EQ(a.header_line, 7);
  EXPECT_FALSE(a.cut_short);
  EXPECT_EQ(a.points.count_time, 2.5);
  EXPECT_DOUBLE_EQ(a.points.xmin, 10.0);
  EXPECT_DOUBLE_EQ(a.points.xmax, 13.0);
  // Four points over the points less 1.5: the last x falls past the end angle.
  EXPECT_DOUBLE_EQ(a.points.step, 3.0 / 2.5);
  EXPECT_EQ(a.points.y, (std::vector<double>{10, 20, 30, 40}));
  ASSERT_EQ(a.points.x.size(), 4u);
  EXPECT_DOUBLE_EQ(a.points.x[0], 10.0);
  EXPECT_DOUBLE_EQ(a.points.x[3], 10.0 + 3 * 1.2);
  const pl::Old_Philips_Scan& b = f.scans[1];
  EXPECT_EQ(b.number, 2.0);
  EXPECT_EQ(b.header_line, 17);
  EXPECT_DOUBLE_EQ(b.points.xmin, 20.0);
  EXPECT_DOUBLE_EQ(b.points.step, 4.0 / 3.5);
  EXPECT_EQ(b.points.y, (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST(OldPhilipsLayout, EndOfFileAnywhereEndsTheFile) {
  struct Row {
    const char* text;
    std::size_t scans;
    std::size_t last_points;  // of the last scan listed
    bool cut_short;
  };
  const Row rows[] = {
      {"", 0, 0, false},
      {"\n\n", 0, 0, false},
      {"2\n1\n1\n100\n", 0, 0, false},                  // in the first header
      {"2\n1\n1\n100\n120\n5\n", 1, 1, true},           // in the counts
      {"2\n1\n1\n100\n120\n", 1, 0, true},              // before the first count
      {"1\n1\n1\n100\n120\n5\n6\n3\n2\n", 1, 2, false},  // in the second header
      {"2.7\n1\n1\n100\n120\n5\n6\n7\n", 1, 3, false},   // m rounded down
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    pl::Buffer_Source in(r.text, "p");
    const pl::Old_Philips_File f = pl::parse_old_philips(in);
    EXPECT_TRUE(f.ok()) << f.failure.key;
    ASSERT_EQ(f.scans.size(), r.scans);
    if (r.scans == 0) continue;
    EXPECT_EQ(f.scans.back().points.y.size(), r.last_points);
    EXPECT_EQ(f.scans.back().points.x.size(), r.last_points);
    EXPECT_EQ(f.scans.back().cut_short, r.cut_short);
  }
}

TEST(OldPhilipsLayout, FaultsNameTheirLineAndItem) {
  struct Row {
    const char* text;
    int lines_before;
    pl::Failure_Code code;
    int line;
    const char* key;
    const char* item;
    std::size_t scans;  // listed before the fault
  };
  using C = pl::Failure_Code;
  const Row rows[] = {
      {"abc\n", 0, C::Bad_Value, 1, "number of steps", "abc", 0},
      {"3\n1\n1.0\n100\n130\nabc\n", 0, C::Bad_Value, 6, "counts", "abc", 1},
      {"3\n1\n1.0\n100\n130\nabc\n", 4, C::Bad_Value, 10, "counts", "abc", 1},
      {"1\n\nx1\n", 0, C::Bad_Value, 3, "scan number", "x1", 0},
      {"1\n1\n0x10\n", 0, C::Bad_Value, 3, "counting time", "0x10", 0},
      {"1\n1\n1\nnan\n", 0, C::Not_Finite, 4, "start angle", "nan", 0},
      {"1\n1\n1\n100\ninf\n", 0, C::Not_Finite, 5, "end angle", "inf", 0},
      {"0\n1\n1\n100\n100\n7\n1e999\n", 0, C::Not_Finite, 7, "number of steps", "1e999", 1},
      {"1\n1\n1\n100\n110\n1\nInfinity\n", 0, C::Not_Finite, 7, "counts", "Infinity", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    pl::Buffer_Source in(r.text, "p", r.lines_before);
    const pl::Old_Philips_File f = pl::parse_old_philips(in);
    ASSERT_FALSE(f.ok());
    EXPECT_EQ(f.failure.code, r.code);
    EXPECT_EQ(f.failure.line, r.line);
    EXPECT_EQ(f.failure.key, r.key);
    EXPECT_EQ(f.failure.detail, r.item);
    EXPECT_EQ(f.scans.size(), r.scans);
  }
}

TEST(OldPhilipsLayout, NegativeStepsGiveAnEmptyScanAndTheNextFollows) {
  pl::Buffer_Source in("-1\n1\n1\n100\n110\n0\n2\n1\n100\n100\n42\n", "p");
  const pl::Old_Philips_File f = pl::parse_old_philips(in);
  ASSERT_TRUE(f.ok());
  ASSERT_EQ(f.scans.size(), 2u);
  EXPECT_EQ(f.scans[0].steps, -1.0);
  EXPECT_TRUE(f.scans[0].points.y.empty());
  EXPECT_EQ(f.scans[1].number, 2.0);
  EXPECT_EQ(f.scans[1].points.y, (std::vector<double>{42}));
}

}  // namespace
