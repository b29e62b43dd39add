// Numbers read from whole words of free-format input (a word split off a line, a field of a
// dialog): the word must be the number and nothing else.
#pragma once

#include <optional>
#include <string_view>

namespace number_words {

// The word as an int: an optional sign (+ or -) and decimal digits, within the range of int.
std::optional<int> whole_int(std::string_view w);

// The word as a double: an optional sign, digits with an optional decimal point, an optional
// exponent (E or e; also D or d, the Fortran double-precision exponent, where d_exponent is
// set), or inf, infinity or nan. Nothing where the word holds anything else or where its value
// lies beyond the range of double (either way).
std::optional<double> whole_real(std::string_view w, bool d_exponent = false);

}  // namespace number_words
