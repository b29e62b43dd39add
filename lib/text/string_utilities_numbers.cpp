// KSX_String_Utilities: reading numbers (GETNUM, getnum_std) and writing a value with its
// standard deviation (setnum_std).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_String_Utilities {
namespace {

constexpr std::string_view number_chars = "0123456789.-";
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

// One word of GETNUM (already in upper case and checked for its characters). Returns false with
// the error set when the digits cannot be read.
bool read_number_word(const std::string& word, double& value, int& integer) {
  const bool negative = word.front() == '-';
  const std::size_t s = negative ? 1 : 0;
  const std::size_t e_pos = word.find('E');
  const std::string_view mantissa = std::string_view(word).substr(0, e_pos);
  const std::size_t p = std::min(mantissa.find('.'), mantissa.size());

  // Digits get decreasing powers of ten, the first p - s - 1; the real part is built exactly
  // from the digit string and the power of its last digit.
  std::string digits;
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
    digits += c;
    if (power >= 0) int_part = std::min(int_part * 10 + (c - '0'), int_cap);
    --power;
  }

  long long exponent = 0;
  if (e_pos != std::string::npos) {
    std::string_view ex = std::string_view(word).substr(e_pos + 1);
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
  if (!digits.empty()) {
    // power is now the power of the last digit minus one.
    const long long scale = power + 1 + exponent;
    const std::string text = digits + "e" + std::to_string(scale);
    real = std::strtod(text.c_str(), nullptr);
  }
  value = negative ? -real : real;
  const std::int64_t signed_int = negative ? -int_part : int_part;
  integer = static_cast<int>(std::clamp<std::int64_t>(signed_int, INT_MIN, INT_MAX));
  return true;
}

// Reads text as exactly one number with GETNUM; false when it is not one clean number.
bool read_single(std::string_view text, double& value) {
  std::vector<double> v;
  std::vector<int> iv;
  int n = 0;
  GETNUM(text, v, iv, n);
  if (String_Error || n != 1) return false;
  value = v[0];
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

  std::string copy = u_case(line);
  while (true) {
    std::string word;
    cutst(copy, nullptr, &word);
    if (word.empty()) return;
    for (char c : word) {
      if (c != 'E' && number_chars.find(c) == std::string_view::npos) {
        set_error("The variable cannot be computed as a number in GETNUM ");
        return;
      }
    }
    double value = 0.0;
    int integer = 0;
    if (!read_number_word(word, value, integer)) return;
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
  std::string copy(line);
  while (!is_blank(copy)) {
    std::string word;
    cutst(copy, nullptr, &word);
    const auto open = word.find('(');
    const auto close = word.find(')');
    // 1-based positions, 0 when absent.
    const std::size_t i1 = open == std::string::npos ? 0 : open + 1;
    const std::size_t i2 = close == std::string::npos ? 0 : close + 1;
    if (i2 < i1 || (i1 == 0 && i2 > 0)) {
      set_error("Wrong format using Standard values");
      return;
    }
    double value = 0.0;
    double deviation = 0.0;
    if (i1 == 0) {
      if (!read_single(word, value)) {
        set_error("Bad format");
        return;
      }
    } else {
      const std::string value_text = word.substr(0, i1 - 1);
      const std::string dev_text = word.substr(i1, i2 - i1 - 1);
      if (!read_single(value_text, value) || !read_single(dev_text, deviation)) {
        set_error("Bad format");
        return;
      }
      const auto dot = value_text.find('.');
      if (dot != std::string::npos) {
        // The deviation counts in units of the last character written after the point.
        const auto k = static_cast<int>(value_text.size() - dot - 1);
        deviation /= std::pow(10.0, k);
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
