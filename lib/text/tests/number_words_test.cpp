// Whole-word numbers: the word is the number or it is refused.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>
#include <string>

#include "text/number_words.h"

namespace {

using number_words::whole_int;
using number_words::whole_real;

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
  EXPECT_TRUE(std::isinf(*whole_real("inf")));
  EXPECT_TRUE(std::isnan(*whole_real("nan")));
}

}  // namespace
