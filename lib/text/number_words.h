// Numbers read from whole words of free-format input (a word split off a line, a field of a
// dialog): the word must be the number and nothing else.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace number_words {

// The word as an int: an optional sign (+ or -) and decimal digits, within the range of int.
std::optional<int> whole_int(std::string_view w);

// The word as a double: an optional sign, digits with an optional decimal point, an optional
// exponent (E or e; also D or d, the Fortran double-precision exponent, where d_exponent is
// set), or inf, infinity or nan. Nothing where the word holds anything else or where its value
// lies beyond the range of double (either way).
std::optional<double> whole_real(std::string_view w, bool d_exponent = false);

// The reading of a word as a real that whole_real and the fixed-format free reads share: the
// grammar of whole_real (the names inf, infinity and nan in any case, with a sign) and how the
// value stands. v is set for every outcome but No_Number: the value, the named infinity or NaN,
// the nearest double (0 or a subnormal) of an underflow, or the infinity of an overflow.
enum class Real_Word { Number, No_Number, Named_Non_Finite, Underflow, Overflow };
Real_Word read_real_word(std::string_view w, bool d_exponent, double& v);

// The one conversion of decimal digits that the number readers share: the real of the digits
// ('0' to '9', at least one) times ten to the power scale, rounded once to nearest as strtod
// rounds "digits" "e" "scale", 0 or a subnormal where it underflows and an infinity where it
// overflows. out_of_range, where given, tells whether it did either.
double scaled_digits(std::string_view digits, long long scale, bool* out_of_range = nullptr);

// The first item of a free-format read of a text, as Fortran's list-directed read takes it:
// leading blanks (also TABs and carriage returns) are skipped and the item ends at a blank, a TAB,
// a carriage return, a comma or the end; the item must then be a whole number as above. What
// follows the item is not read.
std::optional<int> first_int(std::string_view text);
std::optional<double> first_real(std::string_view text, bool d_exponent = false);

// The first n items of a free-format read of a text (items between blanks and commas) as
// whole numbers as above; nothing when the text holds fewer than n items or one of them is no
// such number. Items after the n-th are not read.
std::optional<std::vector<int>> first_ints(std::string_view text, std::size_t n);
std::optional<std::vector<double>> first_reals(std::string_view text, std::size_t n, bool d_exponent = false);
// first_reals for data, where an infinity or a NaN is no number either.
std::optional<std::vector<double>> first_finite_reals(std::string_view text, std::size_t n, bool d_exponent = false);

// Whether one of the blank-separated words (blanks, TABs, carriage returns) that hold the first n
// free-format items of a text is a number written with a decimal comma: an optional sign, digits,
// one comma, digits ("0,5", "-0,25"). A free-format read takes such a word for two items.
bool has_decimal_comma(std::string_view text, std::size_t n = static_cast<std::size_t>(-1));

}  // namespace number_words
