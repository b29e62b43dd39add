// Whole-word numbers: the word is the number or it is refused.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "text/number_words.h"

namespace {

using number_words::first_int;
using number_words::first_ints;
using number_words::first_real;
using number_words::first_reals;
using number_words::whole_int;
using number_words::whole_real;

// The two ends of the int range are taken and 2147483648, one past INT_MAX, is refused, so a value
// too large must neither wrap nor clamp. One sign is allowed and needs a digit after it; blanks on
// either side are not trimmed.
TEST(NumberWords, WholeIntTakesASignAndDigitsWithinTheRangeOfInt) {
  const struct {
    const char* word;
    std::optional<int> value;
  } cases[] = {{"0", 0},           {"17", 17},         {"+17", 17},        {"-17", -17},  {"2147483647", INT_MAX},
               {"-2147483648", INT_MIN}, {"2147483648", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt},
               {"-", std::nullopt}, {"+-1", std::nullopt}, {"++1", std::nullopt}, {"1.0", std::nullopt},
               {"12a", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"0x10", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(whole_int(c.word), c.value) << '"' << c.word << '"';
}

TEST(NumberWords, WholeRealTakesTheDecimalFormsAndTheFortranExponentOnRequest) {
  const struct {
    const char* word;
    // Decides whether D or d may introduce the exponent: 1.5D3 gives 1500 with it set and nullopt
    // without it.
    bool d_exponent;
    std::optional<double> value;
  } cases[] = {{"1.5", false, 1.5},       {"+1.5", false, 1.5},      {"-.5", false, -0.5},
               {"5.", false, 5.0},        {"3", false, 3.0},         {"1.5E3", false, 1500.0},
               {"1.5e-3", false, 1.5e-3}, {"1.5D3", false, std::nullopt}, {"1.5D3", true, 1500.0},
               {"-2.5d-1", true, -0.25},  {"1e", false, std::nullopt}, {"1e+", false, std::nullopt},
               {"", false, std::nullopt}, {"+", false, std::nullopt}, {"+-1", false, std::nullopt},
               {"1.0x", false, std::nullopt}, {" 1", false, std::nullopt}, {"1,5", false, std::nullopt},
               {"1e400", false, std::nullopt}, {"-1e400", false, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(whole_real(c.word, c.d_exponent), c.value) << '"' << c.word << '"';
  // An infinity spelled by name is a value here, while 1e400 in the table is refused for
  // overflowing. NaN equals nothing, itself included, so it needs isnan and not a table row.
  EXPECT_TRUE(std::isinf(*whole_real("inf")));
  EXPECT_TRUE(std::isnan(*whole_real("nan")));
}

TEST(NumberWords, ReadRealWordTellsHowTheValueStands) {
  using number_words::Real_Word;
  const struct {
    const char* word;
    bool d_exponent;
    // Separates cases that whole_real folds together: 1e400 is Overflow here but plain nullopt
    // there.
    Real_Word kind;
    double value;
  } cases[] = {{"2.5", false, Real_Word::Number, 2.5},        {"1d2", false, Real_Word::No_Number, 0.0},
               {"1d2", true, Real_Word::Number, 100.0},       {"-Inf", false, Real_Word::Named_Non_Finite, -HUGE_VAL},
               {"1e400", false, Real_Word::Overflow, HUGE_VAL}, {"-1e-400", false, Real_Word::Underflow, -0.0},
               {"nan(1)", false, Real_Word::No_Number, 0.0},    {"+.5e1", false, Real_Word::Number, 5.0}};
  for (const auto& c : cases) {
    // Set afresh for each row, since the No_Number rows expect 0.0 and must not see the value of
    // an earlier row.
    double v = 0.0;
    EXPECT_EQ(number_words::read_real_word(c.word, c.d_exponent, v), c.kind) << '"' << c.word << '"';
    // Overflow must deliver HUGE_VAL, not just the kind. For -1e-400, -0.0 compares equal to 0.0,
    // so either sign of zero passes.
    EXPECT_EQ(v, c.value) << '"' << c.word << '"';
  }
  double v = 0.0;
  EXPECT_EQ(number_words::read_real_word("NaN", false, v), Real_Word::Named_Non_Finite);
  EXPECT_TRUE(std::isnan(v));
}

// Leading blanks and TABs are skipped, and the item then ends at a blank, TAB, comma or CR. What
// follows is not examined, so "17 abc" gives 17, but "17abc" is one bad item. A comma in front, as
// in ",17", leaves the first item empty and gives nullopt.
TEST(NumberWords, FirstItemIsReadAsAFreeFormatReadTakesIt) {
  const struct {
    const char* text;
    std::optional<int> value;
  } cases[] = {{"17", 17},          {"   17", 17},          {"\t17", 17},           {"17 abc", 17},
               {"17,abc", 17},      {"-3\t4", -3},         {"+5, 6", 5},            {"", std::nullopt},
               {"   ", std::nullopt}, {",17", std::nullopt}, {"17abc", std::nullopt}, {"12.5", std::nullopt},
               {"+-1", std::nullopt}, {"99999999999 1", std::nullopt}, {"-2147483649", std::nullopt},
               {"2147483647 x", INT_MAX}, {"8\r", 8}};
  for (const auto& c : cases) EXPECT_EQ(first_int(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(first_real("  1.5D2 rest", true), 150.0);
  EXPECT_EQ(first_real("  1.5D2 rest"), std::nullopt);
  EXPECT_EQ(first_real("  -.25,7"), -0.25);
  // A parenthesis does not end an item, so a value with its uncertainty attached is refused, not
  // cut to 0.5.
  EXPECT_EQ(first_real("0.5(2)"), std::nullopt);
  EXPECT_EQ(first_real("1e400 2"), std::nullopt);
}

// A word of digits, one comma and digits is a number with a decimal comma; a list that only uses
// commas as separators is none. Only the words that hold the first n items are looked at.
TEST(NumberWords, DecimalCommaWordsAreFound) {
  const struct {
    const char* text;
    // Counts items split at commas too, not words: in "1 2 3,4" the third item is the 3 inside
    // "3,4", so n = 3 already reaches that word. In "1 2 3 4,5" the first three items end before
    // the comma word, and nothing is found.
    std::size_t n;
    bool found;
  } cases[] = {{"5,43 6 7", 3, true},  {"-0,25", 1, true},     {"1\t+2,5\r", 2, true}, {"5,6,7 90", 4, false},
               {"0.5,0 0", 3, false},  {"1, 2 3", 3, false},   {",5 1", 2, false},    {"5, 1", 2, false},
               {"1 2 3 4,5", 3, false}, {"1 2 3,4", 3, true},  {"1 2 3,4", 4, true},  {"", 1, false},
               {"a,b 1", 2, false},    {"12,5 x", static_cast<std::size_t>(-1), true}};
  for (const auto& c : cases)
    EXPECT_EQ(number_words::has_decimal_comma(c.text, c.n), c.found) << '"' << c.text << "\" " << c.n;
}

// The result is all or nothing: too few items, or a bad one among the first n, gives nullopt and
// no partial list. Adjacent commas count as one separator, so " 1,,2  " yields 1 and 2.
TEST(NumberWords, FirstItemsTakeTheFirstNAndLeaveTheRest) {
  EXPECT_EQ(first_ints("1 2,3\t4", 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(first_ints(" 1,,2  ", 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(first_ints("1 2 x", 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(first_ints("1 2", 3), std::nullopt);
  EXPECT_EQ(first_ints("1 2a 3", 3), std::nullopt);
  EXPECT_EQ(first_ints("1 4294967296 3", 3), std::nullopt);
  // Asking for no items succeeds with an empty vector, which is distinct from nullopt.
  EXPECT_EQ(first_ints("", 0), std::vector<int>{});
  EXPECT_EQ(first_reals("1.5, -2d1 3", 2, true), (std::vector<double>{1.5, -20.0}));
  EXPECT_EQ(first_reals("1.5 2.5x", 2), std::nullopt);
  EXPECT_EQ(first_reals("1.5 +-2", 2), std::nullopt);
  // The plain reader accepts a named infinity; the finite variant below refuses it, yet ignores a
  // nan that stands after the first n items.
  EXPECT_EQ(first_reals("inf 2", 2)->size(), 2u);
  EXPECT_EQ(number_words::first_finite_reals("inf 2", 2), std::nullopt);
  EXPECT_EQ(number_words::first_finite_reals("1 nan", 2), std::nullopt);
  EXPECT_EQ(number_words::first_finite_reals("1 2D1 nan", 2, true), (std::vector<double>{1.0, 20.0}));
}

// The conversion that the word, field and GETNUM readers share: one rounding to nearest, the
// same as strtod's of the text, on the fast path of few digits and on the long one, with the
// out-of-range flag at both ends.
TEST(NumberWords, ScaledDigitsRoundOnceAndTellOverflowAndUnderflow) {
  // The value is digits times ten to the scale: "15" with -1 is 1.5. 9007199254740993 is 2^53 + 1,
  // halfway between two doubles, and goes to the even one. 5e-324 still rounds to the smallest
  // subnormal, so it is in range, while 1e-400 falls to zero and is flagged. A zero stays in range
  // whatever its scale.
  const struct {
    const char* digits;
    long long scale;
    bool out_of_range;
  } cases[] = {{"15", -1, false},  {"1", 22, false},   {"1", 23, false},  {"123456789012345", -22, false},
               {"9007199254740993", 0, false}, {"17976931348623159", 292, true}, {"1", -400, true},
               {"5", -324, false}, {"000000000000000000000000001", 0, false}, {"0", 9999, false},
               {"314159265358979323846264338327950288", -35, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    // Starts as the opposite of the expected flag, so the check fails if the function leaves it
    // unwritten in either case.
    bool out = !c.out_of_range;
    const double v = number_words::scaled_digits(c.digits, c.scale, &out);
    const std::string text = std::string(c.digits) + "e" + std::to_string(c.scale);
    // Exact equality is intended: a second rounding could shift the last bit, which a tolerance
    // would hide.
    EXPECT_EQ(v, std::strtod(text.c_str(), nullptr));
    EXPECT_EQ(out, c.out_of_range);
  }
}

}  // namespace
