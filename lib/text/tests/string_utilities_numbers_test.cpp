// Number readers GETNUM and getnum_std, and setnum_std, of KSX_String_Utilities.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <utility>

#include "text/ksx_string_utilities.h"

namespace su = KSX_String_Utilities;

namespace {

const char* const not_a_number = "The variable cannot be computed as a number in GETNUM ";
const char* const digit_limits = "Limits of digit variable exceeded in GETNUM";

struct Getnum_Case {
  const char* line;
  std::vector<double> values;
  std::vector<int> integers;
  const char* error;  // nullptr: no error
};

}  // namespace

TEST(StringNumbers, GetnumTable) {
  const std::vector<Getnum_Case> cases = {
      {"1 2.5 -3e2", {1.0, 2.5, -300.0}, {1, 2, -3}, nullptr},
      {"1.5e-2", {0.015}, {1}, nullptr},
      {"12.75", {12.75}, {12}, nullptr},
      {"-0.5", {-0.5}, {0}, nullptr},
      {".5", {0.5}, {0}, nullptr},
      {"5.", {5.0}, {5}, nullptr},
      {"-.5", {-0.5}, {0}, nullptr},
      {"1.5E2", {150.0}, {1}, nullptr},  // the exponent does not reach the integer
      {"1.2.3", {1.23}, {1}, nullptr},   // a second point is skipped
      {"2E", {2.0}, {2}, nullptr},       // a word ending in E has exponent 0
      {"-", {0.0}, {0}, nullptr},        // empty mantissa
      {"E5", {0.0}, {0}, nullptr},
      {"  007   1234.5  ", {7.0, 1234.5}, {7, 1234}, nullptr},
      {"", {}, {}, nullptr},
      {"     ", {}, {}, nullptr},
      {"1.0E+05", {}, {}, not_a_number},
      {"1,2", {}, {}, not_a_number},
      {"+5", {}, {}, not_a_number},
      {"1D3", {}, {}, not_a_number},
      {"1\t2", {}, {}, not_a_number},  // a tab is no separator
      {"3 x 4", {3.0}, {3}, not_a_number},
      {"1-2", {}, {}, digit_limits},
      {"--1", {}, {}, digit_limits},
      {"1E2.5", {}, {}, digit_limits},
      {"1E--2", {}, {}, digit_limits},
      {"4 1E2E3", {4.0}, {4}, digit_limits},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<double> v;
    std::vector<int> iv;
    int n = -1;
    su::GETNUM(c.line, v, iv, n);
    EXPECT_EQ(su::String_Error, c.error != nullptr);
    EXPECT_EQ(su::String_Error_Text, c.error ? c.error : "");
    ASSERT_EQ(n, static_cast<int>(c.values.size()));
    ASSERT_GE(v.size(), c.values.size());
    ASSERT_GE(iv.size(), c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_DOUBLE_EQ(v[i], c.values[i]) << "number " << i + 1;
      EXPECT_EQ(iv[i], c.integers[i]) << "number " << i + 1;
    }
  }
}

TEST(StringNumbers, GetnumReadsDecimalsExactly) {
  // The real part is the correctly rounded value of the decimal text.
  std::vector<double> v;
  std::vector<int> iv;
  int n = 0;
  su::GETNUM("0.1 1.234 5.43 -2.5e-3 123456789.125", v, iv, n);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(v[0], 0.1);
  EXPECT_EQ(v[1], 1.234);
  EXPECT_EQ(v[2], 5.43);
  EXPECT_EQ(v[3], -2.5e-3);
  EXPECT_EQ(v[4], 123456789.125);

  // Long digit strings, large and tiny powers and the edges of the reals round as the
  // correctly rounded value too (2**53 + 1 rounds to even; 1e23 is no double).
  const std::vector<std::pair<const char*, double>> cases = {
      {"9007199254740993", 9007199254740992.0}, {"123456789012345.6", 123456789012345.6},
      {"0.000000000000000000000000001", 1e-27},  {"1E23", 1e23},
      {"100000000000000000000000e-1", 1e22},    {"4.9e-324", 4.9e-324},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"1.7976931348623157e308", 1.7976931348623157e308}, {"1e-400", 0.0}, {"-0.0", -0.0}};
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    su::GETNUM(text, v, iv, n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(v[0], value);
    EXPECT_EQ(std::signbit(v[0]), std::signbit(value));
  }
}

TEST(StringNumbers, GetnumZeroesAndGrowsCallerArrays) {
  // Entries of the caller's arrays beyond the count are zeroed; the arrays grow as needed.
  std::vector<double> v(4, 9.0);
  std::vector<int> iv(4, 9);
  int n = 0;
  su::GETNUM("1", v, iv, n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(v, (std::vector<double>{1.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(iv, (std::vector<int>{1, 0, 0, 0}));

  su::GETNUM("1 2 3 4 5 6", v, iv, n);
  EXPECT_EQ(n, 6);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[5], 6.0);
  EXPECT_EQ(iv[5], 6);
}

TEST(StringNumbers, GetnumClampsHugeIntegerParts) {
  std::vector<double> v;
  std::vector<int> iv;
  int n = 0;
  su::GETNUM("99999999999999 -99999999999999 2147483647 -2147483648 1E99999999", v, iv, n);
  EXPECT_FALSE(su::String_Error);
  ASSERT_EQ(n, 5);
  EXPECT_DOUBLE_EQ(v[0], 99999999999999.0);
  EXPECT_EQ(iv[0], INT_MAX);
  EXPECT_EQ(iv[1], INT_MIN);
  EXPECT_EQ(iv[2], INT_MAX);
  EXPECT_EQ(iv[3], INT_MIN);
  EXPECT_TRUE(std::isinf(v[4]));
  EXPECT_EQ(iv[4], 1);
}

TEST(StringNumbers, GetnumStdReadsDeviations) {
  std::vector<double> v, s;
  int n = 0;
  su::getnum_std("1.234(5) 7 12.5(12)", v, s, n);
  EXPECT_FALSE(su::String_Error);
  ASSERT_EQ(n, 3);
  EXPECT_DOUBLE_EQ(v[0], 1.234);
  EXPECT_DOUBLE_EQ(s[0], 0.005);
  EXPECT_DOUBLE_EQ(v[1], 7.0);
  EXPECT_DOUBLE_EQ(s[1], 0.0);
  EXPECT_DOUBLE_EQ(v[2], 12.5);
  EXPECT_DOUBLE_EQ(s[2], 1.2);

  // Characters after ')' are ignored; the exponent counts as characters after the point.
  su::getnum_std("  1.5E2(3)  1234(5)  -0.25(3)xyz ", v, s, n);
  EXPECT_FALSE(su::String_Error);
  ASSERT_EQ(n, 3);
  EXPECT_DOUBLE_EQ(v[0], 150.0);
  EXPECT_DOUBLE_EQ(s[0], 0.003);
  EXPECT_DOUBLE_EQ(v[1], 1234.0);
  EXPECT_DOUBLE_EQ(s[1], 5.0);
  EXPECT_DOUBLE_EQ(v[2], -0.25);
  EXPECT_DOUBLE_EQ(s[2], 0.03);
}

// Values and deviations to the bit: the common form d.ddd(d) and the forms beside it (a sign,
// no digits before the point, a point without decimals, 15 and 16 digits, an exponent, text
// after the bracket, a second point) read as one exact integer divided once by 10**decimals.
TEST(StringNumbers, GetnumStdExactValues) {
  const struct {
    const char* word;
    double value, deviation;
  } cases[] = {
      {"0.0250(6)", 250.0 / 1e4, 6.0 / 1e4},
      {"-0.25(3)", -(25.0 / 1e2), 3.0 / 1e2},
      {"-.5(12)", -(5.0 / 1e1), 12.0 / 1e1},
      {"12.(3)", 12.0, 3.0},
      {"104.52(1)", 10452.0 / 1e2, 1.0 / 1e2},
      {"0.12345678901234(5)", 12345678901234.0 / 1e14, 5.0 / 1e14},
      {"1.23456789012345(6)", 123456789012345.0 / 1e14, 6.0 / 1e14},
      {"1.234567890123456(7)", 1.234567890123456, 7.0 / 1e15},
      {"7(123456789012345)", 7.0, 123456789012345.0},
      {"0.5(0000000000000003)", 0.5, 3.0 / 1e1},
      {"1.5E2(3)", 150.0, 3.0 / 1e3},
      {"0.75(2)xyz", 75.0 / 1e2, 2.0 / 1e2},
      {"1.2.5(4)", 125.0 / 1e2, 4.0 / 1e3},
      {"-0", -0.0, 0.0},
      {"3", 3.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    std::vector<double> v, s;
    int n = 0;
    su::getnum_std(c.word, v, s, n);
    EXPECT_FALSE(su::String_Error);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(v[0], c.value);
    EXPECT_EQ(std::signbit(v[0]), std::signbit(c.value));
    EXPECT_EQ(s[0], c.deviation);
  }
}

TEST(StringNumbers, GetnumStdErrors) {
  const struct {
    const char* line;
    const char* error;
    int count;
  } cases[] = {
      {"1.2(3", "Wrong format using Standard values", 0},
      {"1.2)3(", "Wrong format using Standard values", 0},
      {"1.2)", "Wrong format using Standard values", 0},
      {"(5)", "Bad format", 0},
      {"1.2()", "Bad format", 0},
      {"1.2(x)", "Bad format", 0},
      {"abc", "Bad format", 0},
      {"1 2(3) +4", "Bad format", 2},
      {"", "Blank line", 0},
      {"    ", "Blank line", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<double> v(3, 7.0), s(3, 7.0);
    int n = -1;
    su::getnum_std(c.line, v, s, n);
    EXPECT_TRUE(su::String_Error);
    EXPECT_EQ(su::String_Error_Text, c.error);
    EXPECT_EQ(n, c.count);
    EXPECT_EQ(v[2], 0.0);  // zeroed on entry
  }
}

TEST(StringNumbers, SetnumStdTable) {
  const struct {
    double value, deviation;
    const char* text;
  } cases[] = {
      {12.3456, 0.0023, " 12.346(2)"},
      {1.2345, 0.05, " 1.23(5)"},
      {0.5, 0.19, " 0.50(19)"},
      {1234.6, 150.0, " 1235(150)"},
      {-3.14159, 0.015, "-3.142(15)"},
      {7.0, 2.0, " 7(2)"},         // a deviation of 2 prints no decimals
      {1.0, 0.2, " 1.0(2)"},       // exactly 2 in the last place
      {1.0, 0.002, " 1.000(2)"},
      {1.0, 0.00002, " 1.00000(2)"},
      {1.0, 0.0199, " 1.000(20)"},  // 19.9 rounds to 20
      {1.0, 0.00125, " 1.0000(13)"},  // halves away from zero
      {5.0, -0.05, " 5.00(5)"},       // a negative deviation by its magnitude
      {1.5, 0.0, " 1.50000"},
      {-2.0, 0.0, "-2.00000"},
      {999999.0, 5e-8, " 999999.00000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string t = "junk";
    su::setnum_std(c.value, c.deviation, t, 20);
    EXPECT_EQ(t, c.text);
  }
}

TEST(StringNumbers, SetnumStdLargeValuesAndShortFields) {
  std::string t;
  su::setnum_std(1234567.0, 0.0, t, 20);
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0], ' ');
  EXPECT_NE(t[1], ' ');
  EXPECT_NE(t.find('E'), std::string::npos);
  std::vector<double> v;
  std::vector<int> iv;
  int n = 0;
  const std::string mantissa = t.substr(0, t.find('E'));
  su::GETNUM(mantissa, v, iv, n);
  ASSERT_EQ(n, 1);
  EXPECT_NEAR(v[0] * 1e6, 1234567.0, 1e-6);

  // No room for the deviation after '(': "*)".
  su::setnum_std(12.3456, 0.0023, t, 8);
  EXPECT_EQ(t, " 12.346(");  // " 12.346(*)" cut to the field length
  su::setnum_std(1.2345, 0.05, t, 6);
  EXPECT_EQ(t, " 1.23(");  // " 1.23(*)" cut
  // The room test does not count the blank put in front, which the cut then costs.
  su::setnum_std(1.2345, 0.05, t, 7);
  EXPECT_EQ(t, " 1.23(5");
  su::setnum_std(1.2345, 0.05, t, 8);
  EXPECT_EQ(t, " 1.23(5)");
  // A value that does not fit the field at all.
  su::setnum_std(123456.0, 0.5, t, 6);
  EXPECT_EQ(t, " *****");
  // Non-finite deviations neither hang nor crash.
  su::setnum_std(1.0, std::nan(""), t, 20);
  EXPECT_FALSE(t.empty());
  su::setnum_std(1.0, INFINITY, t, 20);
  EXPECT_FALSE(t.empty());
}
