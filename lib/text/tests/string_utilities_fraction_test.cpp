// Tests of the fraction texts and of the symbol readers.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "math/ksx_math_general.h"
#include "text/ksx_string_utilities.h"

namespace su = KSX_String_Utilities;
namespace mg = KSX_Math_General;

namespace {

using Row = std::array<double, 3>;
using Mat = std::array<Row, 3>;

class FractionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mg::set_epsg_default();
    su::String_Error = false;
    su::String_Error_Text.clear();
  }
  void TearDown() override { mg::set_epsg_default(); }
};

struct FieldCase {
  double v;
  std::string field;
};

TEST_F(FractionTest, OneDigitFields) {
  const FieldCase cases[] = {
      {0.5, "+1/2"},  {-0.25, "-1/4"},    {1.5, "+3/2"},   {4.0 / 6.0, "+2/3"},
      {1.0, "+1"},    {1.000004, "+1"},   {0.0, " 0"},     {-1.0, "-1"},
      {9.0, "+9"},    {12.0, "+*"},       {-9.0, "-9"},    {-10.0, "**"},
      {0.1, "**/*"},  {1.0 / 3.0, "+1/3"}, {0.3333, "**/*"}, {-7.0 / 9.0, "-7/9"},
      {4.6, "**/*"},  {1.0e300, "+*"},    {std::nan(""), "**/*"},
  };
  for (const auto& c : cases) {
    std::string f = "junk";
    su::get_fraction_1dig(c.v, f);
    EXPECT_EQ(f, c.field) << c.v;
  }
}

TEST_F(FractionTest, TwoDigitFields) {
  const FieldCase cases[] = {
      {1.0 / 12.0, "+1/12"}, {11.0 / 12.0, "+11/12"}, {-23.0 / 24.0, "-23/24"},
      {0.04, "***/**"},      {12.0, "+12"},           {-12.0, "-12"},
      {7.0, "+7"},           {0.0, " 0"},             {-5.0, "-5"},
      {99.0, "+99"},         {100.0, "+**"},          {-100.0, "***"},
      {0.5, "+1/2"},         {25.0 / 24.0, "***/**"},
      {-1.0e12, "***"},
      {9.999996, "+10"},  // an integer within the tolerance, written with its two digits
  };
  for (const auto& c : cases) {
    std::string f;
    su::get_fraction_2dig(c.v, f);
    EXPECT_EQ(f, c.field) << c.v;
  }
}

TEST_F(FractionTest, ToleranceComesFromMathGeneral) {
  std::string f;
  su::get_fraction_1dig(0.3333, f);
  EXPECT_EQ(f, "**/*");
  mg::set_epsg(0.001);
  su::get_fraction_1dig(0.3333, f);
  EXPECT_EQ(f, "+1/3");
  su::get_fraction_2dig(0.3333, f);
  EXPECT_EQ(f, "+1/3");
  su::get_fraction_1dig(2.0004, f);
  EXPECT_EQ(f, "+2");
}

TEST_F(FractionTest, TranslationTexts) {
  std::string t;
  su::frac_trans_1dig({0.5, 0.0, -0.25}, t);
  EXPECT_EQ(t, "( 1/2, 0  ,-1/4)");
  su::frac_trans_1dig({0.0, 0.0, 0.0}, t);
  EXPECT_EQ(t, "( 0  , 0  , 0  )");
  su::frac_trans_1dig({1.0, 0.1, 2.0 / 3.0}, t);
  EXPECT_EQ(t, "( 1  ,**/*, 2/3)");

  su::frac_trans_2dig({0.5, 0.0, -0.25}, t);
  EXPECT_EQ(t, "(1/2,0,-1/4)");
  su::frac_trans_2dig({1.0 / 3.0, 2.0 / 3.0, 1.0 / 12.0}, t);
  EXPECT_EQ(t, "(1/3,2/3,1/12)");
  su::frac_trans_2dig({0.0, 0.0, 0.0}, t);
  EXPECT_EQ(t, "(0,0,0)");
  su::frac_trans_2dig({-1.0, 12.0, 0.04}, t);
  EXPECT_EQ(t, "(-1,12,***/**)");
}

TEST_F(FractionTest, ReadFract) {
  const std::pair<std::string, double> cases[] = {
      {"", 1.0},      {"   ", 1.0},    {"+", 1.0},      {"-", -1.0},   {"1/2", 0.5},
      {"-3/4", -0.75}, {"2", 2.0},     {"-0.5", -0.5},  {"+2", 2.0},   {"1.5e1", 15.0},
      {"1d-1", 0.1},  {".5/2", 0.25},  {"2/3", 2.0 / 3.0},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_DOUBLE_EQ(su::read_fract(text), value) << text;
    EXPECT_FALSE(su::String_Error) << text;
  }
}

TEST_F(FractionTest, ReadFractErrors) {
  const std::pair<std::string, std::string> cases[] = {
      {"x", "x"},      {"1.2.3", "1.2.3"}, {"a/2", "a"}, {"1/b", "b"},
      {"3/0", "0"},    // a zero denominator gives 0 and an error, not an infinity
      {"-3/0.0", "0.0"}, {"/2", ""},       {"1e999", "1e999"},
  };
  for (const auto& [text, part] : cases) {
    su::String_Error = false;
    EXPECT_EQ(su::read_fract(text), 0.0) << text;
    EXPECT_TRUE(su::String_Error) << text;
    EXPECT_EQ(su::String_Error_Text, " The provided symbol is illegal: " + part) << text;
  }
}

TEST_F(FractionTest, ComponentCoefficients) {
  const std::pair<std::string, Row> cases[] = {
      {"2a-b", {2, -1, 0}},   {"-a+1/2b", {-1, 0.5, 0}}, {"c", {0, 0, 1}},
      {"-a+b/2", {-1, 1, 0}},  // a divisor after a symbol is not read
      {"a+1/2", {1, 0, 0}},    // text after the last symbol is ignored
      {"b-a", {-1, 1, 0}},     {"", {0, 0, 0}},         {"1/2", {0, 0, 0}},
      {"a-2c+3b", {1, 3, -2}},
  };
  for (const auto& [text, row] : cases) {
    Row v{9, 9, 9};
    su::get_num_string(text, v, "abc");
    EXPECT_EQ(v, row) << text;
    EXPECT_FALSE(su::String_Error) << text;
  }
}

TEST_F(FractionTest, ComponentErrors) {
  // A bad coefficient is 0, the others are still read.
  Row v{9, 9, 9};
  su::get_num_string("-a+xb+c", v, "abc");
  EXPECT_EQ(v, (Row{-1, 0, 1}));
  EXPECT_TRUE(su::String_Error);
  EXPECT_EQ(su::String_Error_Text, " The provided symbol is illegal: +x");

  // A code with a repeated character leaves the vector as it was.
  su::String_Error = false;
  v = {7, 8, 9};
  su::get_num_string("a+b", v, "aab");
  EXPECT_EQ(v, (Row{7, 8, 9}));
  EXPECT_TRUE(su::String_Error);
  EXPECT_EQ(su::String_Error_Text, " The provided symbol is illegal: a+b");

  // The repeated character does not occur: no clash.
  su::String_Error = false;
  su::get_num_string("b", v, "aab");
  EXPECT_EQ(v, (Row{0, 0, 1}));
  EXPECT_FALSE(su::String_Error);
}

TEST_F(FractionTest, MatrixFromSymbol) {
  Mat m{};
  su::get_mat_from_symb("a-b,a+b,c", m, "abc");
  EXPECT_EQ(m, (Mat{Row{1, -1, 0}, Row{1, 1, 0}, Row{0, 0, 1}}));
  su::get_mat_from_symb("-y,x-y,z", m, "xyz");
  EXPECT_EQ(m, (Mat{Row{0, -1, 0}, Row{1, -1, 0}, Row{0, 0, 1}}));
  su::get_mat_from_symb(" 2a , b ,  c ", m, "abc");
  EXPECT_EQ(m, (Mat{Row{2, 0, 0}, Row{0, 1, 0}, Row{0, 0, 1}}));
  su::get_mat_from_symb("1/2a+1/2b, -1/2a+1/2b, c", m, "abc");
  EXPECT_EQ(m, (Mat{Row{0.5, 0.5, 0}, Row{-0.5, 0.5, 0}, Row{0, 0, 1}}));
  EXPECT_FALSE(su::String_Error);

  // Missing commas: the missing components are empty and give zero rows.
  su::get_mat_from_symb("a,b", m, "abc");
  EXPECT_EQ(m, (Mat{Row{1, 0, 0}, Row{0, 0, 0}, Row{0, 1, 0}}));
  su::get_mat_from_symb("c", m, "abc");
  EXPECT_EQ(m, (Mat{Row{0, 0, 0}, Row{0, 0, 0}, Row{0, 0, 1}}));
  // Commas beyond the first and the last stay in the middle component.
  su::get_mat_from_symb("a,b,x,c", m, "abc");
  EXPECT_EQ(m, (Mat{Row{1, 0, 0}, Row{0, 1, 0}, Row{0, 0, 1}}));
  EXPECT_FALSE(su::String_Error);
}

// The symbol readers and NumCol_from_NumFmt set the error state and never clear it: a success
// after a failure, of the same reader or another, leaves the flag and its message as they were.
TEST_F(FractionTest, SymbolReadersNeverClearTheErrorState) {
  std::array<double, 3> v{};
  Mat m{};
  struct Call {
    std::string name;
    std::function<void()> succeed;
  };
  const Call calls[] = {
      {"read_fract", [] { EXPECT_EQ(su::read_fract("1/2"), 0.5); }},
      {"get_num_string", [&] { su::get_num_string("2a-b", v, "abc"); }},
      {"get_mat_from_symb", [&] { su::get_mat_from_symb("a-b,a+b,c", m, "abc"); }},
  };
  for (const Call& c : calls) {
    su::String_Error = true;
    su::String_Error_Text = " earlier failure";
    c.succeed();
    EXPECT_TRUE(su::String_Error) << c.name;
    EXPECT_EQ(su::String_Error_Text, " earlier failure") << c.name;
  }
  EXPECT_EQ(v, (Row{2, -1, 0}));
  EXPECT_EQ(m[0], (Row{1, -1, 0}));
  // A failed component is reported whatever the components after it give.
  su::String_Error = false;
  su::String_Error_Text.clear();
  su::get_mat_from_symb("xa,b,c", m, "abc");
  EXPECT_TRUE(su::String_Error);
  EXPECT_EQ(su::String_Error_Text, " The provided symbol is illegal: x");
  EXPECT_EQ(m[1], (Row{0, 1, 0}));

  int n = 0;
  su::NumCol_from_NumFmt("(A10)", n);
  EXPECT_TRUE(su::String_Error);
  EXPECT_EQ(n, 0);
  const std::string message = su::String_Error_Text;
  su::NumCol_from_NumFmt("(3F10.4,2X,I5)", n);
  EXPECT_EQ(n, 37);
  EXPECT_TRUE(su::String_Error);
  EXPECT_EQ(su::String_Error_Text, message);
}

}  // namespace
