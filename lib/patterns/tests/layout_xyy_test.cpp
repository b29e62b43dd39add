// The multicolumn .XYY table: titles and sigma columns, one pattern per run of lines in one
// column, and the line and key of each fault, with the patterns read before it kept.
#include <gtest/gtest.h>

#include "patterns/ksx_layout_xyy.h"

namespace {

namespace pl = KSX_Pattern_Layouts;
using C = pl::Failure_Code;

TEST(XyyLayout, PatternsPerColumnRunWithTheirSigmas) {
  // As a spreadsheet export writes it: a comment, the titles after "!", CRLF line ends, a run in
  // column 2 with sigmas (one blank), then a run in column 4 and one back in column 2.
  const std::string text =
      "! written by the table export\r\n"
      "  !2Theta\tPbSO4 a\tSig(a)\tPbSO4 b with a long title\r\n"
      "10.000\t 120.5 \t11.0\r\n"
      "10.025\t130\t\r\n"
      "10.050\t\t\t 140\r\n"
      "10.075\t150\t\t\r\n";
  pl::Buffer_Source source(text, "t.xyy");
  pl::Xyy_Table t;
  ASSERT_TRUE(pl::read_xyy(source, t));
  EXPECT_EQ(t.titles, (std::vector<std::string>{"2Theta", "PbSO4 a", "Sig(a)", "PbSO4 b with a l"}));
  EXPECT_TRUE(t.any_sigma);
  ASSERT_EQ(t.patterns.size(), 3u);
  const pl::Xyy_Pattern& a = t.patterns[0];
  EXPECT_EQ(a.label, "PbSO4 a");
  EXPECT_EQ(a.column, 2);
  EXPECT_TRUE(a.has_sigma);
  EXPECT_EQ(a.x, (std::vector<double>{10.0, 10.025}));
  EXPECT_EQ(a.y, (std::vector<double>{120.5, 130.0}));
  EXPECT_EQ(a.esd, (std::vector<double>{11.0, 0.0}));
  EXPECT_EQ(a.lines, (std::vector<int>{3, 4}));
  const pl::Xyy_Pattern& b = t.patterns[1];
  EXPECT_EQ(b.column, 4);
  EXPECT_FALSE(b.has_sigma);  // the last column has no sigma column after it
  EXPECT_EQ(b.y, (std::vector<double>{140.0}));
  EXPECT_EQ(b.lines, (std::vector<int>{5}));
  EXPECT_EQ(t.patterns[2].column, 2);  // a new run in a column seen before is a new pattern
  EXPECT_EQ(t.patterns[2].lines, (std::vector<int>{6}));

  // "sigma..." is an intensity column.
  pl::Buffer_Source plain("x\ty\tsigma\n1\t5\t\n2\t\t7\n", "s.xyy");
  ASSERT_TRUE(pl::read_xyy(plain, t));
  EXPECT_FALSE(t.any_sigma);
  ASSERT_EQ(t.patterns.size(), 2u);
  EXPECT_EQ(t.patterns[1].label, "sigma");
  EXPECT_FALSE(t.patterns[0].has_sigma);

  // A line is cut to the reader's line buffer before it is read.
  pl::Buffer_Source cut("x\ty\n1\t5678\n", "c.xyy");
  ASSERT_TRUE(pl::read_xyy(cut, t, pl::Xyy_Options{4}));
  EXPECT_EQ(t.patterns[0].y, (std::vector<double>{56.0}));
}

TEST(XyyLayout, FaultsNameTheLineAndKeepThePatternsBefore) {
  struct Row {
    const char* text;
    C code;
    int line;
    const char* key;
    std::size_t patterns;
  };
  const Row rows[] = {
      {"", C::End_Of_File, 1, "titles", 0},
      {"! only a comment\n", C::End_Of_File, 2, "titles", 0},
      {"x\ty\n", C::Too_Few_Points, 0, "data", 0},
      {"x y\n1 2\n", C::Bad_Layout, 2, "intensity", 0},             // one column: no intensity
      {"x\ty\n1\t2\n\t\n", C::Bad_Layout, 3, "intensity", 1},        // tabs only
      {"x\ty\n1\t2\n   \n3\t4\n", C::Bad_Layout, 3, "intensity", 1},  // a blank line
      {"x\ty\n1\t2\n2\tabc\n", C::Bad_Value, 3, "value", 1},
      {"x\ty\n1\t2\nabc\t3\n", C::Bad_Value, 3, "value", 1},         // x
      {"x\ty\tsig(y)\n1\t2\tno\n", C::Bad_Value, 2, "value", 0},     // sigma
      {"x\ty\n1\t2\n2\tnan\n", C::Not_Finite, 3, "value", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    pl::Buffer_Source source(r.text, "bad.xyy");
    pl::Xyy_Table t;
    EXPECT_FALSE(pl::read_xyy(source, t));
    EXPECT_EQ(t.failure.code, r.code);
    EXPECT_EQ(t.failure.line, r.line);
    EXPECT_EQ(t.failure.key, r.key);
    EXPECT_EQ(t.patterns.size(), r.patterns);
  }
}

// A field is read as one free-format number: its first item, whatever follows it in the field,
// and a line's fields past the titled columns are not read.
TEST(XyyLayout, EachFieldReadsItsFirstNumber) {
  pl::Buffer_Source source("x\ty\tsig(y)\n1.5 deg\t12,7\t3 e\n2\t3\t4\t99\n", "first.xyy");
  pl::Xyy_Table t;
  ASSERT_TRUE(pl::read_xyy(source, t));
  ASSERT_EQ(t.patterns.size(), 1u);
  EXPECT_EQ(t.patterns[0].x, (std::vector<double>{1.5, 2.0}));
  EXPECT_EQ(t.patterns[0].y, (std::vector<double>{12.0, 3.0}));
  EXPECT_EQ(t.patterns[0].esd, (std::vector<double>{3.0, 4.0}));
}

}  // namespace
