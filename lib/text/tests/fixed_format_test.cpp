// Expected texts are those a classic formatted WRITE prints for the same descriptor and value.
#include "text/fixed_format.h"

#include "text/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using namespace fixfmt;

TEST(FixedFormat, SingleFieldsMatchClassicOutput) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string got;
    const char* want;
  };
  const Case cases[] = {
      {F(0.125, 5, 2), " 0.12"},  // f5.2
      {F(0.375, 5, 2), " 0.38"},  // f5.2
      {F(2.5, 4, 0), "  2."},  // f4.0
      {F(3.5, 4, 0), "  4."},  // f4.0
      {F(0.15, 4, 1), " 0.1"},  // f4.1
      {F(-0.001, 5, 2), "-0.00"},  // f5.2
      {F(-0.0, 5, 2), "-0.00"},  // f5.2
      {F(0.5, 3, 2), ".50"},  // f3.2
      {F(-0.5, 4, 2), "-.50"},  // f4.2
      {F(0.5, 2, 2), "**"},  // f2.2
      {F(0.0, 3, 0), " 0."},  // f3.0
      {F(0.0, 1, 0), "*"},  // f1.0
      {F(-0.4, 2, 0), "**"},  // f2.0
      {F(-0.4, 3, 0), "-0."},  // f3.0
      {F(99.996, 6, 2), "100.00"},  // f6.2
      {F(999.996, 6, 2), "******"},  // f6.2
      {F(1.0e10, 10, 5), "**********"},  // f10.5
      {F(-3.14159265, 10, 5), "  -3.14159"},  // f10.5
      {F(123456.7895, 12, 3), "  123456.789"},  // f12.3
      {F(1.0e-20, 8, 3), "   0.000"},  // f8.3
      {E(1.23456, 12, 4), "  0.1235E+01"},  // e12.4
      {E(1.23456e-100, 12, 4), "  0.1235E-99"},  // e12.4
      {E(1.23456e200, 12, 4), "  0.1235+201"},  // e12.4
      {E(-1.23456e-200, 12, 4), " -0.1235-199"},  // e12.4
      {E(1.23456, 9, 4), ".1235E+01"},  // e9.4
      {E(1.23456, 8, 4), "********"},  // e8.4
      {E(-1.23456, 10, 4), "-.1235E+01"},  // e10.4
      {E(0.0, 12, 4), "  0.0000E+00"},  // e12.4
      {E(-0.0, 12, 4), " -0.0000E+00"},  // e12.4
      {E(9.99996, 12, 4), "  0.1000E+02"},  // e12.4
      {E(1.0e20, 12, 4, 1), "************"},  // e12.4e1
      {E(1.0e20, 12, 4, 3), " 0.1000E+021"},  // e12.4e3
      {E(1.0e-300, 12, 4, 3), " 0.1000E-299"},  // e12.4e3
      {E(6.02214076e23, 14, 6), "  0.602214E+24"},  // e14.6
      {ES(1.23456, 12, 4), "  1.2346E+00"},  // es12.4
      {ES(-99999.9, 12, 4), " -1.0000E+05"},  // es12.4
      {ES(1.23456, 12, 4, 3), " 1.2346E+000"},  // es12.4e3
      {ES(0.0, 12, 4), "  0.0000E+00"},  // es12.4
      {ES(1.0e150, 10, 3), " 1.000+150"},  // es10.3
      {G(1.23456, 12, 4), "   1.235    "},  // g12.4
      {G(12345.6, 12, 4), "  0.1235E+05"},  // g12.4
      {G(0.0, 12, 4), "   0.000    "},  // g12.4
      {G(0.01, 12, 4), "  0.1000E-01"},  // g12.4
      {G(9999.4, 12, 4), "   9999.    "},  // g12.4
      {G(9999.5, 12, 4), "  0.1000E+05"},  // g12.4
      {G(0.09996, 12, 4), "  0.9996E-01"},  // g12.4
      {G(0.099996, 12, 4), "  0.1000    "},  // g12.4
      {G(0.1, 12, 4), "  0.1000    "},  // g12.4
      {G(1.0, 12, 4, 3), "  1.000     "},  // g12.4e3
      {G(1.0e10, 12, 4, 3), " 0.1000E+011"},  // g12.4e3
      {G(123.45, 8, 4), "********"},  // g8.4
      {G(-0.0, 10, 3), " -0.00    "},  // g10.3
      {G(-2.5, 10, 3), " -2.50    "},  // g10.3
      {G(3.14159265358979, 15, 7), "   3.141593    "},  // g15.7
      {I(-1234, 5), "-1234"},  // i5
      {I(-1234, 4), "****"},  // i4
      {I(7, 5, 3), "  007"},  // i5.3
      {I(-7, 5, 3), " -007"},  // i5.3
      {I(0, 3, 0), "   "},  // i3.0
      {I(0, 3), "  0"},  // i3
      {I(0, 1), "0"},  // i1
      {I(-2147483648LL, 11), "-2147483648"},  // i11
      {I(-2147483648LL, 10), "**********"},  // i10
      {F(inf, 8, 3), "Infinity"},  // f8.3 +Inf
      {F(-inf, 8, 3), "    -Inf"},  // f8.3 -Inf
      {F(-inf, 9, 3), "-Infinity"},  // f9.3 -Inf
      {F(-inf, 3, 3), "***"},  // f3.3 -Inf
      {E(nan, 12, 4), "         NaN"},  // e12.4 NaN
  };
  int k = 0;
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << "case " << k++;
}

// The digits of every real field against printf's "%.*f" and "%.*e": exact ties (to even),
// values next to them, zeros of both signs, subnormals, the largest values, infinities and NaN,
// then a fixed sweep of random bit patterns and of values in the ranges that listings print.
TEST(FixedFormat, DecimalTextPrintsAsPrintfDoes) {
  const auto printf_text = [](bool exponent_form, int prec, double v) {
    const int n = std::snprintf(nullptr, 0, exponent_form ? "%.*e" : "%.*f", prec, v);
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(s.data(), s.size(), exponent_form ? "%.*e" : "%.*f", prec, v);
    s.pop_back();
    return s;
  };
  int failures = 0;
  const auto check = [&](double v, int prec) {
    for (const bool ex : {false, true}) {
      const std::string got = detail::decimal_text(ex, prec, v), want = printf_text(ex, prec, v);
      if (got != want && ++failures <= 20)
        ADD_FAILURE() << "%." << prec << (ex ? "e" : "f") << " of " << want << ": " << got;
    }
  };
  const double edges[] = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, 0.625, 9.5, 99.5, 999.5, 0.05, 0.15,
                          0.25, 1.0e-5, 5.0e-5, 0.00015, 1.0 / 3.0, 2.0 / 3.0, 9.9999995, 99.996, 999.996,
                          123456.7895, 1.0e15 + 0.5, 9007199254740992.0, 9007199254740993.0, 1.0e22, 1.0e23,
                          6.02214076e23, 1.0e100, 1.23456e-100, 1.23456e200, 1.0e-300,
                          std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (const double v : edges) {
    for (int prec = 0; prec <= 25; ++prec) check(v, prec);
    for (const int prec : {40, 60, 340, 800}) check(v, prec);
  }
  // Exact ties at every number of decimals up to 12: odd multiples of 2^-(prec+1), whose last
  // exact decimal is a 5 just past the printed ones.
  for (int prec = 0; prec <= 12; ++prec)
    for (int k = 0; k < 64; ++k) check(std::ldexp(2 * k + 1, -(prec + 1)), prec);
  std::mt19937_64 random(20270102);
  for (int n = 0; n < 4000; ++n) {
    const std::uint64_t bits = random();
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    for (int prec = 0; prec <= 17; ++prec) check(v, prec);
  }
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> decade(-12, 12);
  for (int n = 0; n < 40000; ++n) {
    const double v = mantissa(random) * std::pow(10.0, decade(random));
    for (int prec = 0; prec <= 17; ++prec) check(v, prec);
  }
  EXPECT_EQ(failures, 0);
}

TEST(FixedFormat, TextAndLogicalFields) {
  EXPECT_EQ(A("ab", 5), "   ab");
  EXPECT_EQ(A("abcd", 2), "ab");
  EXPECT_EQ(A("abcd"), "abcd");
  EXPECT_EQ(L(true, 3), "  T");
  EXPECT_EQ(X(3), "   ");
  EXPECT_EQ(pad("abc", 5), "abc  ");
  EXPECT_EQ(pad("abcdef", 4), "abcd");
}

TEST(FixedFormat, WriteAppliesWholeFormats) {
  struct Case {
    std::string got;
    const char* want;
  };
  const std::vector<int> five = {1, 2, 3, 4, 5};
  const Case cases[] = {
      {write("(i3,5x)", 1), "  1"},                       // trailing positioning writes nothing
      {write("(i3,t10,i2,tl5,a)", 1, 22, "x"), "  1   x  22"},
      {write("(i2/i2)", 1, 2), " 1\n 2"},
      {write("(2i3)", five), "  1  2\n  3  4\n  5"},      // reversion to the whole format
      {write("(a,2(i2,1x))", "h", five), "h 1  2\n 3  4\n 5"},  // reversion to the last group
      {write("(a, i3, a)", "a", 5), "a  5"},              // stops at the next data item
      {write("(3f6.2)", 1.0), "  1.00"},
      {write("('x=',f6.3,\" it's\")", 0.5), "x= 0.500 it's"},
      {write("('it''s',i2)", 3), "it's 3"},
      {write("(i5,:,' never')", 1), "    1"},
      {write("(2x,a)", std::string("ok")), "  ok"},
      {write("(f8.3)", 2), "   2.000"},                   // an integer given to a real descriptor
      {write("(g8.3)", 12), "      12"},                  // G with an integer is I
      {write("(L2,a1)", true, "b"), " Tb"},
  };
  int k = 0;
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << "case " << k++;
  EXPECT_FALSE(Format_Error);
}

TEST(FixedFormat, WriteReportsBadFormatsAndTypes) {
  EXPECT_EQ(write("(i5", 1), "");
  EXPECT_TRUE(Format_Error);
  EXPECT_NE(Format_Error_Text.find("(i5"), std::string::npos);
  write("(q5)", 1);
  EXPECT_TRUE(Format_Error);
  EXPECT_EQ(write("(i4)", 1.5), "****");
  EXPECT_TRUE(Format_Error);
  write("('only text')", 1);
  EXPECT_TRUE(Format_Error);
  EXPECT_EQ(write("(i4)", 12), "  12");
  EXPECT_FALSE(Format_Error);
}

TEST(FixedFormat, ReadFollowsClassicInputRules) {
  double x = -1;
  int i = -1, j = -1;
  std::string s;
  struct RealCase {
    const char* line;
    const char* format;
    double want;
  };
  const RealCase reals[] = {
      {"  123", "(f5.2)", 1.23},   // implied decimals
      {"  1.5", "(f5.2)", 1.5},    // an explicit point wins
      {"1e3  ", "(f5.2)", 10.0},   // implied decimals also with an exponent
      {"1.0-2", "(f5.2)", 0.01},   // exponent without its letter
      {"     ", "(f5.2)", 0.0},    // all blank
      {" +.5d1", "(f6.0)", 5.0},
      {" 1 . 5", "(f6.0)", 1.5},   // blanks are ignored
      {"   .", "(f4.0)", 0.0},
      {"12345678", "(2x,f3.0)", 345.0},
      {"1.5E-3", "(e6.0)", 1.5e-3},
  };
  for (const RealCase& c : reals) {
    x = -1;
    EXPECT_EQ(read(c.line, c.format, x), Read_OK) << c.line;
    EXPECT_DOUBLE_EQ(x, c.want) << c.line;
  }
  EXPECT_EQ(read(" 1 2 ", "(i5)", i), Read_OK);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(read("12   ", "(i2,i3)", i, j), Read_OK);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(j, 0);
  EXPECT_EQ(read("1", "(2i2)", i, j), Read_OK);  // a short record is padded with blanks
  EXPECT_EQ(j, 0);
  EXPECT_EQ(read(" -5", "(i3)", i), Read_OK);
  EXPECT_EQ(i, -5);
  EXPECT_EQ(read("abc", "(a10)", s), Read_OK);
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(read("abcdef", "(a2,tr1,a)", s, s), Read_OK);
  EXPECT_EQ(s, "def");
  bool b = false;
  EXPECT_EQ(read("  .true.", "(l8)", b), Read_OK);
  EXPECT_TRUE(b);
}

TEST(FixedFormat, ReadReportsFailures) {
  double x = 0;
  int i = 0, j = 0;
  std::string s;
  EXPECT_EQ(read("1.2.3", "(f5.2)", x), Read_Bad_Real);
  EXPECT_EQ(read("1x", "(i2)", i), Read_Bad_Integer);
  EXPECT_EQ(read("1.5", "(i3)", i), Read_Bad_Integer);
  EXPECT_EQ(read("  - ", "(i4)", i), Read_Bad_Integer);
  EXPECT_EQ(read("99999999999", "(i11)", i), Read_Bad_Integer);  // beyond a 32-bit integer
  EXPECT_EQ(read("1 2", "(i2)", i, j), Read_EOF);  // reversion needs a second record
  EXPECT_EQ(i, 1);
  EXPECT_EQ(read("1\n2", "(i2)", i, j), Read_OK);
  EXPECT_EQ(j, 2);
  EXPECT_EQ(read("abc", "(i3)", s), Read_Type_Mismatch);
  EXPECT_EQ(read("abc", "(f3", x), Read_Bad_Format);
}

TEST(FixedFormat, RoundTripOfWrittenFields) {
  const double values[] = {0.0, -1.5, 3.14159, 1.0e-7, -2.5e12, 123456.789};
  for (double v : values) {
    double back = 0;
    ASSERT_EQ(read(write("(e16.8)", v), "(e16.8)", back), Read_OK);
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-8);
  }
  std::vector<double> xs(3);
  int n = 0;
  ASSERT_EQ(read(write("(i4,3f9.4)", 7, std::vector<double>{1.0, -2.25, 0.5}), "(i4,3f9.4)", n, xs), Read_OK);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(xs, (std::vector<double>{1.0, -2.25, 0.5}));
}

TEST(FixedFormat, FreeRealTokens) {
  // non_finite: refused as a real that is not finite rather than as text that is no number.
  struct Case {
    const char* token;
    bool ok;
    double value;
    bool non_finite = false;
  };
  const Case cases[] = {
      {"12", true, 12},          {"-1.5", true, -1.5},       {"+.25", true, 0.25},      {"3.", true, 3},
      {"1.5E2", true, 150},      {"2d-1", true, 0.2},        {"-4D+1", true, -40},      {"", false, 0},
      {".", false, 0},           {"1e", false, 0},           {"1.5 ", false, 0},        {" 1", false, 0},
      {"0x1p3", false, 0},       {"inf", false, 0, true},    {"nan", false, 0, true},   {"1e999", false, 0, true},
      {"-Infinity", false, 0, true}, {"+NaN", false, 0, true}, {"-1D400", false, 0, true}, {"infx", false, 0},
      {"1,5", false, 0},         {"--1", false, 0},          {"1e-999", true, 0},
  };
  for (const auto& c : cases) {
    double v = -7;
    EXPECT_EQ(fixfmt::parse_free_real(c.token, v), c.ok) << "'" << c.token << "'";
    EXPECT_DOUBLE_EQ(v, c.ok ? c.value : -7) << "'" << c.token << "'";
    EXPECT_EQ(fixfmt::is_non_finite_real(c.token), c.non_finite) << "'" << c.token << "'";
  }
}

TEST(FixedFormat, FiniteReadRefusesInfinitiesAndNaN) {
  // The plain read takes them as the classic run time does; the read for data refuses them,
  // also a float field whose value lies beyond the float range.
  double a = 0.0, b = 0.0;
  float f = 0.0f;
  int n = 0;
  EXPECT_EQ(read("   inf   1.0", "(2f6.0)", a, b), Read_OK);
  EXPECT_TRUE(std::isinf(a));
  for (const char* line : {"   inf   1.0", "   1.0  -NaN", " 1e999   1.0"})
    EXPECT_EQ(read_finite(line, "(2f6.0)", a, b), Read_Not_Finite) << line;
  EXPECT_EQ(read_finite(" 1e300 7", "(f6.0,i2)", f, n), Read_Not_Finite);
  EXPECT_EQ(read_finite("   2.5 7", "(f6.0,i2)", a, n), Read_OK);
  EXPECT_EQ(a, 2.5);
  EXPECT_EQ(read_finite("   abc 7", "(f6.0,i2)", a, n), Read_Bad_Real);
}

}  // namespace

// Free-format words split at blanks, commas and TABs; one number too many after the values a
// keyword takes, a decimal comma among them, is found; other words after them are comments.
TEST(FreeFormat, WordsAndNumbersBeyondWhatAKeywordTakes) {
  EXPECT_EQ(fixfmt::free_words(" 5.8,\t6.4  7.2 "), (std::vector<std::string>{"5.8", "6.4", "7.2"}));
  EXPECT_TRUE(fixfmt::free_words(" \t, ").empty());
  const struct {
    const char* text;
    std::size_t n;
    bool more;
  } cases[] = {
      {"5,8 6.4 7.2 90 90 90", 6, true},  // a decimal comma makes seven numbers
      {"5.8 6.4 7.2 90 90 90", 6, false},
      {"5.8 6.4 7.2 90 90 90 ! the cell", 6, false},
      {"3.2 0.5 inf", 2, true},
      {"3.2 0.5 1d3", 2, true},
      {"2,52 0.05", 2, true},
      {"2.52", 2, false},
  };
  for (const auto& c : cases) EXPECT_EQ(fixfmt::more_free_numbers(c.text, c.n), c.more) << c.text;
}
