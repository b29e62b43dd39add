// The free-format and x, y, sigma parsers: every row of the case table read as the table says,
// its damaged variants refused at their line, and the header values each layout declares.
#include <gtest/gtest.h>

#include <cmath>

#include "patterns/ksx_layout_free.h"
#include "patterns/tests/layout_cases.h"

namespace {

namespace pl = KSX_Pattern_Layouts;
using layout_cases::Case;

pl::Layout_Result parse(const Case& c, const std::string& text) {
  pl::Buffer_Source in(text, c.file_name);
  if (c.tavrel_ins == 0) return pl::read_free_format(in);
  return pl::read_xy_sigma(in).data;
}

TEST(LayoutFree, CaseTable) {
  for (const Case& c : layout_cases::free_cases()) {
    SCOPED_TRACE(c.name);
    const pl::Layout_Result r = parse(c, c.text);
    ASSERT_TRUE(r.ok()) << r.failure.detail << " at line " << r.failure.line;
    ASSERT_EQ(static_cast<int>(r.points()), c.npts);
    ASSERT_EQ(r.x.size(), r.y.size());
    for (const auto& p : c.points) {
      const auto i = static_cast<std::size_t>(p.index);
      EXPECT_NEAR(r.x[i], p.x, 1e-9);
      EXPECT_NEAR(r.y[i], p.y, 1e-9);
      const double sigma = r.esd.empty() ? std::sqrt(r.y[i]) : r.esd[i];
      if (!std::isnan(p.sigma)) {
        EXPECT_NEAR(sigma, p.sigma, 1e-9);
      }
    }
    for (const auto& d : c.damaged) {
      SCOPED_TRACE(d.name);
      const pl::Layout_Result bad = parse(c, d.text);
      EXPECT_FALSE(bad.ok());
      EXPECT_EQ(bad.failure.line, d.line) << bad.failure.detail;
    }
  }
}

TEST(LayoutFree, HeaderValuesAndWhereTheSourceIsLeft) {
  // TSAMP on the range line, the title after the third number, and the next pattern's first
  // line still to be read after the counts.
  pl::Buffer_Source in("! comment\n  First line\n 5.0 0.5 6.0 , Mn3O4 scan TSAMP 10.5\n 1 2 3 extra\nnext\n", "a.dat");
  const pl::Layout_Result r = pl::read_free_format(in);
  ASSERT_TRUE(r.ok()) << r.failure.detail;
  EXPECT_EQ(r.points(), 3u);
  EXPECT_TRUE(r.constant_step);
  EXPECT_DOUBLE_EQ(r.xmax, 6.0);
  ASSERT_TRUE(r.t_sample);
  EXPECT_DOUBLE_EQ(*r.t_sample, 10.5);
  EXPECT_EQ(r.title, "Mn3O4 scan TSAMP 10.5");
  std::string_view l;
  ASSERT_TRUE(in.next(l));
  EXPECT_EQ(l, "next");

  // Without text after the range the title is the first text line.
  pl::Buffer_Source plain("  First line\n5 0.5 6\n1 2 3\n", "b.dat");
  EXPECT_EQ(pl::read_free_format(plain).title, "First line");
}

TEST(LayoutFree, BankLine) {
  const std::string bank = "BANK     1    12                         CONST    10.000    0.0500\n";
  pl::Buffer_Source in("Title\n" + bank + " 1 2 3 4 5 6 7 8 9 10\n 11 12\n", "b.dat");
  const pl::Layout_Result r = pl::read_free_format(in);
  ASSERT_TRUE(r.ok()) << r.failure.detail;
  EXPECT_EQ(r.bank, 1);
  ASSERT_EQ(r.points(), 12u);
  EXPECT_DOUBLE_EQ(r.x[11], 10.55);
  EXPECT_DOUBLE_EQ(r.y[11], 12.0);

  pl::Buffer_Source none("BANK     1     0                         CONST    10.000    0.0500\n", "c.dat");
  const pl::Layout_Result bad = pl::read_free_format(none);
  EXPECT_EQ(bad.failure.code, pl::Failure_Code::Too_Few_Points);
  EXPECT_EQ(bad.failure.line, 1);
}

TEST(LayoutFree, RangeFaults) {
  struct Row {
    const char* text;
    pl::Failure_Code code;
    int line;
  } rows[] = {
      {"t\n10 0.1 9\n1\n", pl::Failure_Code::Too_Few_Points, 2},
      {"t\n10 -0.1 12\n1\n", pl::Failure_Code::Bad_Step, 2},
      {"t\n10 inf 12\n1\n", pl::Failure_Code::Not_Finite, 2},
      {"t\n", pl::Failure_Code::End_Of_File, 1},
      {"t\n10 1 12\n1 2\n", pl::Failure_Code::Count_Mismatch, 3},
      {"Inf samples 3\n10 1 12\n1 2 3\n", pl::Failure_Code::None, 0},  // a title, not a grid
      {"t\n10 1 1e999\n1\n", pl::Failure_Code::Not_Finite, 2},
      {"t\n10 1 2000000000\n1 2\n", pl::Failure_Code::Count_Mismatch, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    pl::Buffer_Source in(row.text, "r.dat");
    const pl::Layout_Result r = pl::read_free_format(in);
    EXPECT_EQ(r.failure.code, row.code);
    EXPECT_EQ(r.failure.line, row.line);
  }
}

TEST(LayoutFree, CountsAreTheValuesTheItemScannerGives) {
  // Every way of writing a count gives the value, to the bit, that scan_real gives.
  const std::vector<std::string> items = {"0.1",   "-0",     "+7",      "5.",        ".5",       "1e3",
                                          "2.5D2", "123456789012345", "1234567890123456", "0.000000000000000000001",
                                          "9007199254740993", "3.14159265358979", "-271.8281828"};
  std::string text = "t\n1 1 " + std::to_string(items.size()) + "\n";
  for (const auto& i : items) text += i + ",";
  pl::Buffer_Source in(text + "\n", "v.dat");
  const pl::Layout_Result r = pl::read_free_format(in);
  ASSERT_TRUE(r.ok()) << r.failure.detail;
  ASSERT_EQ(r.points(), items.size());
  for (std::size_t k = 0; k < items.size(); ++k) {
    double v = 0.0;
    ASSERT_EQ(pl::scan_real(items[k], v), pl::Scan::OK);
    EXPECT_EQ(std::signbit(r.y[k]), std::signbit(v)) << items[k];
    EXPECT_EQ(r.y[k], v) << items[k];
  }
}

TEST(LayoutXYSigma, HeadingValues) {
  pl::Buffer_Source in(
      "XYDATA\nTITLE Sample A\nLegend_X Q (1/A)\nLegend_Y Counts\nTEMP 4.2\nINTER 1.0 1.0 2 0.05\n"
      "1.0 10 1\n1.05 20 2\n",
      "h.xys");
  const pl::XY_Sigma_Result r = pl::read_xy_sigma(in);
  ASSERT_TRUE(r.data.ok()) << r.data.failure.detail;
  EXPECT_TRUE(r.heading);
  EXPECT_EQ(r.data.title, "Sample A");
  EXPECT_EQ(r.scat_var, "Q (1/A)");
  EXPECT_EQ(r.legend_y, "Counts");
  EXPECT_EQ(r.inter_mode, 2);
  EXPECT_TRUE(r.data.constant_step);
  EXPECT_DOUBLE_EQ(r.data.step, 0.05);
  ASSERT_TRUE(r.data.t_sample);
  EXPECT_DOUBLE_EQ(*r.data.t_sample, 4.2);
  EXPECT_EQ(r.text_lines, 6);
}

TEST(LayoutXYSigma, PointRules) {
  // A point of zeros is passed over, and after ten points it ends the data; a line of two
  // numbers is a point without sigma where the caller allows it.
  std::string text = "0 0 0\n";
  for (int i = 1; i <= 10; ++i) text += std::to_string(i) + " " + std::to_string(i * 10) + " 1\n";
  text += "11 110\n0 0 0\n12 120 1\n";
  pl::Buffer_Source strict(text, "p.xys");
  EXPECT_EQ(pl::read_xy_sigma(strict).data.failure.line, 12);
  pl::Buffer_Source in(text, "p.xys");
  const pl::XY_Sigma_Result r = pl::read_xy_sigma(in, {.sigma_optional = true});
  ASSERT_TRUE(r.data.ok()) << r.data.failure.detail;
  EXPECT_FALSE(r.heading);
  EXPECT_EQ(r.text_lines, 0);
  ASSERT_EQ(r.data.points(), 11u);
  EXPECT_DOUBLE_EQ(r.data.x.front(), 1.0);
  EXPECT_DOUBLE_EQ(r.data.esd.back(), 0.0);
  EXPECT_DOUBLE_EQ(r.data.y.back(), 110.0);

  // INTER and TEMP before the first point of a file without heading apply too.
  pl::Buffer_Source scaled("some text\nINTER 2 3 0 0\n1 1 1\n2 2 2\n", "s.xys");
  const pl::XY_Sigma_Result s = pl::read_xy_sigma(scaled);
  ASSERT_TRUE(s.data.ok());
  EXPECT_DOUBLE_EQ(s.data.x[1], 4.0);
  EXPECT_DOUBLE_EQ(s.data.y[1], 6.0);
  EXPECT_DOUBLE_EQ(s.data.esd[1], 6.0);
  EXPECT_EQ(s.text_lines, 2);
}

}  // namespace
