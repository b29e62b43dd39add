// The DQL export layout: the wavelength, the points of each column shape, and the line and key of
// each fault, with the points read before it kept.
#include <gtest/gtest.h>

#include "patterns/ksx_layout_dql.h"

namespace {

namespace pl = KSX_Pattern_Layouts;
using C = pl::Failure_Code;

TEST(DqlLayout, WavelengthAndPointsOfEachLineShape) {
  // As the export writes it (CRLF line ends), after two lines the caller has read itself.
  const std::string text =
      "[Measurement]\r\n  Alpha1= 1.54056 Alpha2\r\nAlpha2=1.54439\r\n[Data]\r\nAngle, PSD, ESD,\r\n"
      "   10.000,  250, 15.8,\r\n10.020\t,  1.0E+02,\r\n10.040,  0\r\n";
  pl::Buffer_Source source(text, "a.dql", 2);
  pl::Layout_Result r;
  ASSERT_TRUE(pl::read_dql(source, r));
  EXPECT_EQ(r.x, (std::vector<double>{10.0, 10.02, 10.04}));
  EXPECT_EQ(r.y, (std::vector<double>{250.0, 100.0, 0.0}));  // y is the first item after the first comma
  ASSERT_TRUE(r.wavelength1);
  EXPECT_DOUBLE_EQ(*r.wavelength1, 1.54056);
  EXPECT_FALSE(r.wavelength2);  // only Alpha1 is read
  EXPECT_EQ(r.header, (std::vector<std::string>{"[Measurement]", "Alpha1= 1.54056 Alpha2", "Alpha2=1.54439"}));
  EXPECT_TRUE(r.esd.empty());

  pl::Buffer_Source none("[Data]\nAngle, Counts,\n", "b.dql");
  ASSERT_TRUE(pl::read_dql(none, r));  // no point after the headings is no fault
  EXPECT_EQ(r.points(), 0u);
}

TEST(DqlLayout, FaultsNameTheLineAndKeepThePointsBefore) {
  struct Row {
    const char* text;
    C code;
    int line;
    const char* key;
    std::size_t points;
  };
  const Row rows[] = {
      {"Alpha1=1.5406\nAngle, Counts,\n", C::End_Of_File, 3, "[Data]", 0},
      {"Alpha1=1.5406\n[data]\nh\n10,5,\n", C::End_Of_File, 5, "[Data]", 0},  // the name keeps its case
      {"x=1\n[Data]\n", C::End_Of_File, 3, "headings", 0},
      {"Alpha1=\n[Data]\nh\n", C::Bad_Value, 1, "Alpha1=", 0},
      {"t=2\n Alpha1=Cu\n[Data]\nh\n", C::Bad_Value, 2, "Alpha1=", 0},
      {"Alpha1=inf\n[Data]\nh\n", C::Not_Finite, 1, "Alpha1=", 0},
      {"[Data]\nh\n10,5,\n\n11,6,\n", C::Bad_Layout, 4, "no comma", 1},  // a blank line ends the data
      {"[Data]\nh\n10,5,\n11 6\n", C::Bad_Layout, 4, "no comma", 1},
      {"[Data]\nh\n10,5,\n11,x,\n", C::Bad_Value, 4, "data line", 1},
      {"[Data]\nh\n10,,\n", C::Bad_Value, 3, "data line", 0},
      {"[Data]\nh\n,5,\n", C::Bad_Value, 3, "data line", 0},
      {"[Data]\nh\n10,5,\n11,6,\nnan,7,\n", C::Not_Finite, 5, "data line", 2},
      {"[Data]\nh\n10,1e999,\n", C::Not_Finite, 3, "data line", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    pl::Buffer_Source source(row.text, "c.dql");
    pl::Layout_Result r;
    EXPECT_FALSE(pl::read_dql(source, r));
    EXPECT_EQ(r.failure.code, row.code);
    EXPECT_EQ(r.failure.line, row.line);
    EXPECT_EQ(r.failure.key, row.key);
    EXPECT_EQ(r.points(), row.points);
  }
}

TEST(DqlLayout, LinesAreCutToTheReadersWidth) {
  const std::string text = "Alpha1=1.5406\n[Data]\nh\n10.0,5,\n11.0      ,6,\n";
  pl::Buffer_Source whole(text, "d.dql");
  pl::Layout_Result r;
  EXPECT_TRUE(pl::read_dql(whole, r));
  EXPECT_EQ(r.points(), 2u);
  pl::Buffer_Source cut(text, "d.dql");
  EXPECT_FALSE(pl::read_dql(cut, r, pl::Dql_Options{8}));  // the comma of line 5 is past the cut
  EXPECT_EQ(r.failure.code, C::Bad_Layout);
  EXPECT_EQ(r.failure.line, 5);
  EXPECT_EQ(r.points(), 1u);
}

}  // namespace
