// Fractions and operator texts: reals as small fractions (x+1/2, (1/2,0,-1/4)) and symbol texts
// such as a-b,a+b,c read back into coefficient matrices.

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "math/ksx_math_general.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_String_Utilities {
namespace {

constexpr std::size_t error_text_length = 150;

using fixfmt::trim_right;

std::string_view trim(std::string_view s) {
  s = trim_right(s);
  const auto first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

void set_illegal(std::string_view part) {
  String_Error = true;
  String_Error_Text = " The provided symbol is illegal: " + std::string(trim_right(part));
  if (String_Error_Text.size() > error_text_length) String_Error_Text.resize(error_text_length);
}

// Free-format reading of one real: surrounding blanks, an optional sign, digits with an
// optional decimal point (at least one digit), an optional exponent E, e, D or d with an
// optional sign and at least one digit. Anything else, or a value out of range, fails.
bool read_real(std::string_view s, double& value) {
  return fixfmt::parse_free_real(trim(s), value);
}

// Fraction field of v: one-digit form (4 characters) or two-digit form (6 characters),
// returned without its trailing blanks.
std::string fraction_field(double v, bool two_digits) {
  const int limit = two_digits ? 24 : 9;
  const std::string stars = two_digits ? "***/**" : "**/*";
  if (!std::isfinite(v)) return stars;

  if (KSX_Math_General::zbelongn(v)) {
    if (std::fabs(v) >= 1.0e9) return v > 0 ? (two_digits ? "+**" : "+*") : (two_digits ? "***" : "**");
    const long n = std::lround(v);
    if (v > 0) {
      if (n <= 9) return "+" + std::to_string(n);
      if (two_digits && n <= 99) return "+" + std::to_string(n);
      return two_digits ? "+**" : "+*";
    }
    return fixfmt::I(n, two_digits && n <= -10 ? 3 : 2);
  }

  const double a = std::fabs(v);
  for (int p = 1; p <= limit; ++p) {
    for (int q = 2; q <= limit; ++q) {
      if (KSX_Math_General::negligibler(static_cast<double>(p) / q - a)) {
        return (v > 0 ? "+" : "-") + std::to_string(p) + "/" + std::to_string(q);
      }
    }
  }
  return stars;
}

// The field padded to its width with its first '+' blanked, as the operator texts show it.
std::string unsigned_field(double v, bool two_digits) {
  std::string field = fixfmt::pad(fraction_field(v, two_digits), two_digits ? 6 : 4);
  if (const auto plus = field.find('+'); plus != std::string::npos) field[plus] = ' ';
  return field;
}

// The workers below only set the error state, so that one call of a public routine reports a
// failure of any of its parts.
double fract_value(std::string_view str) {
  const std::string_view text = trim_right(str);
  if (text.empty() || text == "+") return 1.0;
  if (text == "-") return -1.0;

  double value = 0.0;
  if (const auto slash = text.find('/'); slash != std::string_view::npos) {
    const std::string_view before = text.substr(0, slash);
    const std::string_view after = text.substr(slash + 1);
    double numerator = 0.0;
    double denominator = 0.0;
    if (!read_real(before, numerator)) {
      set_illegal(before);
      return 0.0;
    }
    // A zero denominator is refused like an unreadable one.
    if (!read_real(after, denominator) || denominator == 0.0 ||
        !std::isfinite(numerator / denominator)) {
      set_illegal(after);
      return 0.0;
    }
    return numerator / denominator;
  }
  if (!read_real(text, value)) {
    set_illegal(text);
    return 0.0;
  }
  return value;
}

void num_string(std::string_view str, std::array<double, 3>& v, std::string_view code) {
  // First position (1-based) of each code character in the text, 0 when absent.
  std::array<std::size_t, 3> pos{};
  for (std::size_t j = 0; j < 3; ++j) {
    const char c = j < code.size() ? code[j] : ' ';
    const auto at = str.find(c);
    pos[j] = at == std::string_view::npos ? 0 : at + 1;
  }
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = i + 1; j < 3; ++j) {
      if (pos[i] > 0 && pos[i] == pos[j]) {
        set_illegal(trim(str));
        return;
      }
    }
  }

  // Each coefficient stands between the previous code character met and its own.
  v = {0.0, 0.0, 0.0};
  std::size_t previous = 0;
  for (;;) {
    std::size_t next = 3;
    for (std::size_t j = 0; j < 3; ++j) {
      if (pos[j] > previous && (next == 3 || pos[j] < pos[next])) next = j;
    }
    if (next == 3) break;
    v[next] = fract_value(str.substr(previous, pos[next] - 1 - previous));
    previous = pos[next];
  }
}

}  // namespace

void get_fraction_1dig(double v, std::string& fraction) { fraction = fraction_field(v, false); }

void get_fraction_2dig(double v, std::string& fraction) { fraction = fraction_field(v, true); }

void frac_trans_1dig(const std::array<double, 3>& t, std::string& Thx) {
  Thx = "(" + unsigned_field(t[0], false) + "," + unsigned_field(t[1], false) + "," +
        unsigned_field(t[2], false) + ")";
}

void frac_trans_2dig(const std::array<double, 3>& t, std::string& Thx) {
  Thx = pack_string("(" + unsigned_field(t[0], true) + "," + unsigned_field(t[1], true) +
                       "," + unsigned_field(t[2], true) + ")");
}

// The symbol readers set the error state but never clear it: a flag that was true before the
// call stays true; a caller that tests it clears it first.
double read_fract(std::string_view str) {
  return fract_value(str);
}

void get_num_string(std::string_view str, std::array<double, 3>& v, std::string_view code) {
  num_string(str, v, code);
}

void get_mat_from_symb(std::string_view symb, std::array<std::array<double, 3>, 3>& mat,
                       std::string_view code) {
  const auto first = symb.find(',');
  const auto last = symb.rfind(',');
  std::array<std::string, 3> component;
  if (first == std::string_view::npos) {
    component[2] = pack_string(symb);
  } else {
    component[0] = pack_string(symb.substr(0, first));
    if (last > first) component[1] = pack_string(symb.substr(first + 1, last - first - 1));
    component[2] = pack_string(symb.substr(last + 1));
  }
  for (std::size_t k = 0; k < 3; ++k) num_string(component[k], mat[k], code);
}

}  // namespace KSX_String_Utilities
