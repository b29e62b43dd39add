#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrel/exports/pattern_files.h"
#include "tavrel/file_opening.h"
#include "tavrel/results/tests/small_model.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel {
namespace {

using testing::lines_of;
using testing::Scratch_Folder;
using testing::Small_Model;

// The listing lines that the call writes.
template <class F>
std::vector<std::string> listed(F call) {
  EXPECT_EQ(file_units::open(Unit::Listing, "job.out", file_units::Mode::Write), 0);
  call();
  file_units::close(Unit::Listing);
  return lines_of(testing::read_file("job.out"));
}

// Point i of a model whose x, observed, calculated and variance all tell the point's number.
void number_points(int n) {
  auto& J = job::Current();
  for (int i = 1; i <= n; ++i) {
    J.Arrays.TXV(i, 1) = i;
    J.Arrays.Y(i, 1) = 1000 + i;
    J.Arrays.YC(i, 1) = 2000 + i;
    J.Arrays.VAR(i, 1) = 3000 + i;
  }
}

// The point numbers of a row (the x of each group of 32 characters).
std::vector<int> row_points(const std::string& row) {
  std::vector<int> v;
  for (std::size_t c = 0; c + 32 <= row.size(); c += 32) v.push_back(std::stoi(row.substr(c + 1, 7)));
  return v;
}

TEST(PatternPointListing, PagesHoldTwoHundredFortyPointsColumnByColumn) {
  Scratch_Folder folder("point_listing");
  struct Case {
    int points;
    std::size_t lines;              // lines written
    std::vector<int> first_rows;    // points of row 1 of the last page
    std::vector<int> last_row;      // points of row 60 of the last page
  };
  const Case cases[] = {
      {240, 62, {1, 61, 121, 181}, {60, 120, 180, 240}},  // one full page, no last page
      {300, 62 + 62, {241}, {300}},                       // one full page, a last page of one group
      {250, 62 + 62, {241}, {}},                          // rows 11..60 of the last page empty
      {100, 2 + 62, {1, 61}, {60}},                       // no full page: the header and a blank line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    Small_Model model(c.points);
    number_points(c.points);
    job::Current().Control.Uni(1) = 1;  // time of flight: x as F7.0
    const std::vector<std::string> out = listed([] { List_Pattern_Points(job::Current(), 1); });
    ASSERT_EQ(out.size(), c.lines);
    const std::string header = "1 "
                               "T.O.F.   YOBS    YCALC VARIANCE T.O.F.   YOBS    YCALC VARIANCE "
                               "T.O.F.   YOBS    YCALC VARIANCE T.O.F.   YOBS    YCALC VARIANCE ";
    EXPECT_EQ(out[0], header);
    std::size_t last_header = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
      if (out[i] == header) last_header = i;
    EXPECT_EQ(row_points(out[last_header + 1]), c.first_rows);
    EXPECT_EQ(row_points(out[last_header + 60]), c.last_row);
    if (c.points == 100) {
      EXPECT_EQ(out[1], " ");
      EXPECT_EQ(out[2], "");
      EXPECT_EQ(row_points(out[last_header + 40]), (std::vector<int>{40, 100}));
      EXPECT_EQ(row_points(out[last_header + 41]), (std::vector<int>{41}));
    }
    if (c.points == 250) {
      EXPECT_EQ(out[last_header + 11], "");
    }
    // One group: x, observed, calculated, variance.
    EXPECT_EQ(out[1 + (c.points == 100 ? 2 + 1 : 0)].substr(0, 32), "      1.   1001.   2001.   3001.");
  }
}

TEST(PatternPointListing, PlotMarksObservedCalculatedAndDifference) {
  auto& J = job::Current();
  Scratch_Folder folder("point_plot");
  Small_Model model(12);
  for (int i = 1; i <= 12; ++i) J.Arrays.TXV(i, 1) = 10.0 + i;
  J.Arrays.Y(1, 1) = 250.0, J.Arrays.YC(1, 1) = 120.0;    // "0+0" at 6..8 (250/50 + 2 = 7), "-" at 4, "*" at (130/50) + 61 = 63
  J.Arrays.Y(2, 1) = 1.0e6, J.Arrays.YC(2, 1) = 1.0e6;    // beyond the line: "0+" at 119 and 120, then "-" on the "+"
  J.Arrays.Y(3, 1) = 0.0, J.Arrays.YC(3, 1) = 1.0e5;      // a difference below -60 sd: "*" at 2
  int sy = 0, sd = 0;
  const std::vector<std::string> out = listed([&] { List_Pattern_Points_B(J, 1, sy, sd); });
  EXPECT_EQ(sy, 50);  // both scales of 0 became 50, for the caller too
  EXPECT_EQ(sd, 50);
  ASSERT_EQ(out.size(), 4u + 12u);
  EXPECT_EQ(out[0], "1" + std::string(30, ' ') + "PbSO4 small model");
  EXPECT_EQ(out[2].substr(0, 21), "        500      1000");
  EXPECT_EQ(out[3].substr(0, 21), "      -2500     -2000");
  // Point 1 carries its x in place of positions 114..119.
  std::string p1 = out[4];
  ASSERT_EQ(p1.size(), 121u);
  EXPECT_EQ(p1.substr(114, 6), " 11.00");
  EXPECT_EQ(p1.substr(1, 8), ".  - 0+0");
  EXPECT_EQ(p1[63], '*');
  EXPECT_EQ(p1[61], '.');
  const std::string& p2 = out[5];
  EXPECT_EQ(p2.substr(117, 4), "  0-");
  const std::string& p3 = out[6];
  EXPECT_EQ(p3[2], '*');
}

TEST(CalculatedDataFile, RangeDecimalsAndPointsOfThePattern) {
  auto& J = job::Current();
  Scratch_Folder folder("calc_file");
  Small_Model model(30);
  for (int i = 1; i <= 30; ++i) J.Arrays.YC(i, 1) = 10.0 * i;
  J.Control.X_Limit_1(1) = 10.0;
  J.Control.X_Limit_2(1) = 12.95;  // a position a little below point 30 counts as that point
  Write_Calc_File(J, 1, 99999.0);
  std::vector<std::string> lines = lines_of(testing::read_file("data.calc"));
  ASSERT_EQ(lines.size(), 3u + 4u);
  EXPECT_EQ(lines[0], "! Calculated Pattern for data");
  EXPECT_EQ(lines[2], "      10.000000       0.100000      12.950000   TSAMP      0.000");
  EXPECT_EQ(lines[3], "   10.0    20.0    30.0    40.0    50.0    60.0    70.0    80.0");
  EXPECT_EQ(lines[6], "  250.0   260.0   270.0   280.0   290.0   300.0");
  Write_Calc_File(J, 1, 100000.0);  // from 10^5 on: F9.0
  lines = lines_of(testing::read_file("data.calc"));
  EXPECT_EQ(lines[3].substr(0, 20), "      10.       20. ");
  // A plot range beyond the points reads only the points there are; listed abscissae give pairs.
  J.Control.X_Limit_1(1) = 5.0;
  J.Control.X_Limit_2(1) = 20.0;
  J.Control.Constant_Step(1) = 0;
  Write_Calc_File(J, 1, 300.0);
  lines = lines_of(testing::read_file("data.calc"));
  ASSERT_EQ(lines.size(), 6u + 30u);
  EXPECT_EQ(lines[0], "XYDATA");
  EXPECT_EQ(lines[3], "! Step size is not constant");
  EXPECT_EQ(lines[6], "       10.0000       10.0000");
  EXPECT_EQ(lines.back(), "       12.9000      300.0000");
  // A title that begins with COMM is quoted from its fifth character on, in both layouts.
  J.Control.Title = "COMM PbSO4 at 300 K";
  Write_Calc_File(J, 1, 300.0);
  EXPECT_EQ(lines_of(testing::read_file("data.calc")).at(4), "! TITLE:  PbSO4 at 300 K");
  J.Control.Constant_Step(1) = 1;
  Write_Calc_File(J, 1, 300.0);
  EXPECT_EQ(lines_of(testing::read_file("data.calc")).at(1), "! TITLE:  PbSO4 at 300 K");
}

}  // namespace
}  // namespace tavrel
