// KSX_String_Utilities: reading numbers (GETNUM, getnum_std) and writing a value with its
// standard deviation (setnum_std).
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"

namespace KSX_String_Utilities {
namespace {

// Exponent digits are read up to this magnitude: beyond it every real overflows or vanishes.
constexpr int max_exponent = 99999;

void set_error(const char* text) {
  String_Error = true;
  String_Error_Text = text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Makes room for entry number count (1-based) in an output vector; new entries are zero.
template <class T>
void reserve_entry(std::vector<T>& v, int count) {
  if (v.size() < static_cast<std::size_t>(count)) v.resize(static_cast<std::size_t>(count), T{});
}

// The next blank-separated word of text from pos on (pos moves past it); empty at the end.
std::string_view next_word(std::string_view text, std::size_t& pos) {
  std::size_t b = pos;
  while (b < text.size() && text[b] == ' ') ++b;
  std::size_t e = b;
  while (e < text.size() && text[e] != ' ') ++e;
  pos = e;
  return text.substr(b, e - b);
}

// 10**k: exact from the table where 10**k is a double (pow gives the same there).
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
double power_of_ten(int k) {
  if (k >= 0 && k <= 22) return exact_powers_of_ten[k];
  return std::pow(10.0, k);
}

// One word of GETNUM (its characters checked; the exponent letter in either case). Returns
// false with the error set when the digits cannot be read.
bool read_number_word(std::string_view word, double& value, int& integer) {
  const bool negative = word.front() == '-';
  const std::size_t s = negative ? 1 : 0;
  std::size_t e_pos = 0;
  std::size_t p = std::string_view::npos;  // the first point of the mantissa
  for (; e_pos < word.size() && word[e_pos] != 'E' && word[e_pos] != 'e'; ++e_pos)
    if (word[e_pos] == '.' && p == std::string_view::npos) p = e_pos;
  const std::string_view mantissa = word.substr(0, e_pos);
  if (p == std::string_view::npos) p = mantissa.size();

  // Digits get decreasing powers of ten, the first p - s - 1; the real part is built exactly
  // from the digit string (the mantissa without its sign and points) and the power of its last
  // digit. The digits are gathered on the stack unless they are many.
  char small[64];
  std::string large;
  char* digits = small;
  if (mantissa.size() > sizeof small) {
    large.resize(mantissa.size());
    digits = large.data();
  }
  std::size_t n_digits = 0;
  std::int64_t int_part = 0;
  const std::int64_t int_cap = std::int64_t{INT_MAX} + 1;
  long long power = static_cast<long long>(p) - static_cast<long long>(s) - 1;
  for (std::size_t k = s; k < mantissa.size(); ++k) {
    const char c = mantissa[k];
    if (c == '-') {
      set_error("Limits of digit variable exceeded in GETNUM");
      return false;
    }
    if (c == '.') continue;  // a second point is skipped as well
    digits[n_digits++] = c;
    if (power >= 0) int_part = std::min(int_part * 10 + (c - '0'), int_cap);
    --power;
  }

  long long exponent = 0;
  if (e_pos < word.size()) {
    std::string_view ex = word.substr(e_pos + 1);
    const bool neg_exp = !ex.empty() && ex.front() == '-';
    if (neg_exp) ex.remove_prefix(1);
    for (char c : ex) {
      if (!is_digit(c)) {
        set_error("Limits of digit variable exceeded in GETNUM");
        return false;
      }
      exponent = std::min<long long>(exponent * 10 + (c - '0'), max_exponent);
    }
    if (neg_exp) exponent = -exponent;
  }

  double real = 0.0;
  if (n_digits > 0) {
    // power is now the power of the last digit minus one.
    real = number_words::scaled_digits(std::string_view(digits, n_digits), power + 1 + exponent);
  }
  value = negative ? -real : real;
  const std::int64_t signed_int = negative ? -int_part : int_part;
  integer = static_cast<int>(std::clamp<std::int64_t>(signed_int, INT_MIN, INT_MAX));
  return true;
}

// One word of GETNUM: its characters checked (digits, ".", "-" and the exponent letter in
// either case), then read. False with the error set when it is no number.
bool read_word(std::string_view word, double& value, int& integer) {
  for (const char c : word) {
    if (!is_digit(c) && c != '.' && c != '-' && c != 'E' && c != 'e') {
      set_error("The variable cannot be computed as a number in GETNUM ");
      return false;
    }
  }
  return read_number_word(word, value, integer);
}

// Reads text as exactly one number as GETNUM does; false when it is not one clean number.
bool read_single(std::string_view text, double& value) {
  std::size_t pos = 0;
  const std::string_view word = next_word(text, pos);
  int integer = 0;
  if (word.empty() || !read_word(word, value, integer)) return false;
  return next_word(text, pos).empty();
}

// A word of the common form [-]digits[.digits][(digits)], at most 15 digits before the bracket
// and 15 within it, read in one pass. Its value and deviation are the ones the general reading
// of getnum_std gives (the same exact integer divided once by the same power of ten); false for
// any other word, which the general reading takes.
bool read_plain_std(std::string_view word, double& value, double& deviation) {
  std::size_t i = word.front() == '-' ? 1 : 0;
  const bool negative = i == 1;
  std::uint64_t m = 0;
  int n_digits = 0;
  int decimals = -1;  // digits after the point, -1 without a point
  for (; i < word.size() && word[i] != '('; ++i) {
    const char c = word[i];
    if (is_digit(c)) {
      if (++n_digits > 15) return false;
      m = m * 10 + static_cast<std::uint64_t>(c - '0');
      if (decimals >= 0) ++decimals;
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      return false;
    }
  }
  if (n_digits == 0) return false;
  std::uint64_t dev = 0;
  if (i < word.size()) {  // at '('
    int n_dev = 0;
    for (++i; i < word.size() && is_digit(word[i]); ++i) {
      if (++n_dev > 15) return false;
      dev = dev * 10 + static_cast<std::uint64_t>(word[i] - '0');
    }
    if (n_dev == 0 || i + 1 != word.size() || word[i] != ')') return false;
  }
  const double real = static_cast<double>(m);  // exact below 2**53
  const double scaled = decimals > 0 ? real / exact_powers_of_ten[decimals] : real;
  value = negative ? -scaled : scaled;
  deviation = static_cast<double>(dev);
  if (decimals > 0) deviation /= exact_powers_of_ten[decimals];
  return true;
}

// Left-adjusted copy with one blank in front unless it begins with a minus sign.
std::string signed_field(std::string_view s) {
  std::string t = pack_string(s);
  if (t.empty() || t.front() != '-') t.insert(t.begin(), ' ');
  return t;
}

}  // namespace

void GETNUM(std::string_view line, std::vector<double>& values, std::vector<int>& integers,
            int& count) {
  init_err_string();
  count = 0;
  std::fill(values.begin(), values.end(), 0.0);
  std::fill(integers.begin(), integers.end(), 0);

  std::size_t pos = 0;
  while (true) {
    const std::string_view word = next_word(line, pos);
    if (word.empty()) return;
    double value = 0.0;
    int integer = 0;
    if (!read_word(word, value, integer)) return;
    ++count;
    reserve_entry(values, count);
    reserve_entry(integers, count);
    values[count - 1] = value;
    integers[count - 1] = integer;
  }
}

void getnum_std(std::string_view line, std::vector<double>& values,
                std::vector<double>& deviations, int& count) {
  count = 0;
  std::fill(values.begin(), values.end(), 0.0);
  std::fill(deviations.begin(), deviations.end(), 0.0);
  init_err_string();

  if (is_blank(line)) {
    set_error("Blank line");
    return;
  }
  std::size_t pos = 0;
  for (std::string_view word = next_word(line, pos); !word.empty(); word = next_word(line, pos)) {
    double value = 0.0;
    double deviation = 0.0;
    if (!read_plain_std(word, value, deviation)) {
      const auto open = word.find('(');
      const auto close = word.find(')');
      // 1-based positions, 0 when absent.
      const std::size_t i1 = open == std::string_view::npos ? 0 : open + 1;
      const std::size_t i2 = close == std::string_view::npos ? 0 : close + 1;
      if (i2 < i1 || (i1 == 0 && i2 > 0)) {
        set_error("Wrong format using Standard values");
        return;
      }
      if (i1 == 0) {
        if (!read_single(word, value)) {
          set_error("Bad format");
          return;
        }
      } else {
        const std::string_view value_text = word.substr(0, i1 - 1);
        const std::string_view dev_text = word.substr(i1, i2 - i1 - 1);
        if (!read_single(value_text, value) || !read_single(dev_text, deviation)) {
          set_error("Bad format");
          return;
        }
        const auto dot = value_text.find('.');
        if (dot != std::string_view::npos) {
          // The deviation counts in units of the last character written after the point.
          const auto k = static_cast<int>(value_text.size() - dot - 1);
          deviation /= power_of_ten(k);
        }
      }
    }
    ++count;
    reserve_entry(values, count);
    reserve_entry(deviations, count);
    values[count - 1] = value;
    deviations[count - 1] = deviation;
  }
}

void setnum_std(double value, double deviation, std::string& text, int text_len) {
  text.clear();
  if (text_len <= 0) return;
  const auto len = static_cast<std::size_t>(text_len);
  // A negative deviation is written by its magnitude.
  const double dev = std::fabs(deviation);

  if (dev < 1.0e-7) {
    const std::string field =
        std::fabs(value) <= 999999.0 ? fixfmt::F(value, 14, 5) : fixfmt::ES(value, 15, 7);
    text = signed_field(field);
    if (text.size() > len) text.resize(len);
    return;
  }

  // Smallest n with dev * 10^n >= 2; a finite deviation of at least 1e-7 needs n <= 8, the
  // bound only stops a NaN.
  int n = 0;
  double scaled = dev;
  while (!(scaled >= 2.0) && n < 9) {
    ++n;
    scaled = dev * std::pow(10.0, n);
  }
  const double d = std::round(scaled);  // halves away from zero
  char digits[400];
  std::snprintf(digits, sizeof digits, "%.0f", d);

  std::string s = pack_string(fixfmt::F(value, text_len, n));
  if (!s.empty() && s.back() == '.') s.pop_back();
  s += '(';
  const std::size_t room = s.size() < len ? len - s.size() : 0;
  const std::string_view d_text(digits);
  if (room < d_text.size() + 1) {
    s += "*)";
  } else {
    s += d_text;
    s += ')';
  }
  s = signed_field(s);
  if (s.size() > len) s.resize(len);
  text = std::move(s);
}

}  // namespace KSX_String_Utilities
