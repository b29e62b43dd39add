// Whole-word numbers on std::from_chars (no locale, no exceptions).
#include "text/number_words.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

namespace number_words {

namespace {

// The word without a leading '+' (which from_chars does not take), or false when the sign is
// followed by no digits or by another sign.
bool without_plus(std::string_view& w) {
  if (w.empty()) return false;
  if (w[0] != '+') return true;
  w.remove_prefix(1);
  return !w.empty() && w[0] != '-' && w[0] != '+';
}

template <class T>
std::optional<T> whole(std::string_view w) {
  T v{};
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (ec != std::errc{} || end != w.data() + w.size()) return std::nullopt;
  return v;
}

// Blanks, and the TAB and carriage return that text lines may hold, separate items.
constexpr std::string_view Blanks = " \t\r";
constexpr std::string_view Separators = " \t\r,";

// The first item of a text after its leading blanks, ended by a blank or a comma ("" for none).
std::string_view first_item(std::string_view text) {
  const auto b = text.find_first_not_of(Blanks);
  if (b == std::string_view::npos) return {};
  text.remove_prefix(b);
  return text.substr(0, text.find_first_of(Separators));
}

// The first n items of a text split as first_item splits it, each read by number.
template <class T, class Read>
std::optional<std::vector<T>> first_items(std::string_view text, std::size_t n, Read number) {
  std::vector<T> v;
  v.reserve(n);
  while (v.size() < n) {
    const auto b = text.find_first_not_of(Separators);
    if (b == std::string_view::npos) return std::nullopt;
    text.remove_prefix(b);
    const std::string_view item = text.substr(0, text.find_first_of(Separators));
    const std::optional<T> x = number(item);
    if (!x) return std::nullopt;
    v.push_back(*x);
    text.remove_prefix(item.size());
  }
  return v;
}

}  // namespace

std::optional<int> whole_int(std::string_view w) {
  if (!without_plus(w)) return std::nullopt;
  return whole<int>(w);
}

namespace {

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if ((a[k] >= 'a' && a[k] <= 'z' ? a[k] - 'a' + 'A' : a[k]) != b[k]) return false;
  return true;
}

}  // namespace

// Checks the grammar in place and converts the digits, gathered on the stack unless they are
// many, with the power of ten of the point and the exponent.
Real_Word read_real_word(std::string_view t, bool d_exponent, double& v) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  const std::string_view word = t.substr(i);
  if (equal_nocase(word, "INF") || equal_nocase(word, "INFINITY")) {
    v = negative ? -HUGE_VAL : HUGE_VAL;
    return Real_Word::Named_Non_Finite;
  }
  if (equal_nocase(word, "NAN")) {
    v = std::nan("");
    return Real_Word::Named_Non_Finite;
  }
  // The digits without the point, and the power of ten of the last one.
  std::size_t first_digit = i, point = std::string_view::npos;
  int digits = 0;
  while (i < t.size() && digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    point = i++;
    while (i < t.size() && digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return Real_Word::No_Number;
  const std::size_t mantissa_end = i;
  long long exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || (d_exponent && (t[i] == 'd' || t[i] == 'D')))) {
    ++i;
    const bool negative_exponent = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    int exponent_digits = 0;
    // Beyond this magnitude every real overflows or vanishes, whatever its digits.
    constexpr long long exponent_cap = 1'000'000'000'000'000LL;
    while (i < t.size() && digit(t[i])) {
      exponent = std::min(exponent * 10 + (t[i++] - '0'), exponent_cap);
      ++exponent_digits;
    }
    if (exponent_digits == 0) return Real_Word::No_Number;
    if (negative_exponent) exponent = -exponent;
  }
  if (i != t.size()) return Real_Word::No_Number;
  char small[64];
  std::string large;
  char* buf = small;
  if (static_cast<std::size_t>(digits) > sizeof small) {
    large.resize(static_cast<std::size_t>(digits));
    buf = large.data();
  }
  std::size_t n = 0;
  for (std::size_t k = first_digit; k < mantissa_end; ++k)
    if (k != point) buf[n++] = t[k];
  const long long decimals = point == std::string_view::npos ? 0 : static_cast<long long>(mantissa_end - point - 1);
  bool out_of_range = false;
  const double r = scaled_digits(std::string_view(buf, n), exponent - decimals, &out_of_range);
  v = negative ? -r : r;
  if (!out_of_range) return Real_Word::Number;
  return std::isfinite(r) ? Real_Word::Underflow : Real_Word::Overflow;
}

namespace {

// 10**k where 10**k is a double.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

// At most 15 digits with a power of ten that is a double need one exact operation; otherwise
// the text "digits" "e" "scale" is read by from_chars, or by strtod where the real overflows or
// vanishes (from_chars leaves no value there).
double scaled_digits(std::string_view digits, long long scale, bool* out_of_range) {
  if (out_of_range) *out_of_range = false;
  const std::size_t n = digits.size();
  if (n <= 15 && scale >= -22 && scale <= 22) {
    std::uint64_t m = 0;
    for (const char c : digits) m = m * 10 + static_cast<std::uint64_t>(c - '0');
    const double d = static_cast<double>(m);  // exact below 2**53
    return scale >= 0 ? d * exact_powers_of_ten[scale] : d / exact_powers_of_ten[-scale];
  }
  constexpr std::size_t exponent_room = 24;
  char small[64];
  std::string large;
  char* text = small;
  if (n + exponent_room > sizeof small) {
    large.resize(n + exponent_room);
    text = large.data();
  }
  std::copy(digits.begin(), digits.end(), text);
  char* end = text + n;
  *end++ = 'e';
  end = std::to_chars(end, end + exponent_room - 2, scale).ptr;
  *end = '\0';
  double real = 0.0;
  const auto [ptr, ec] = std::from_chars(text, end, real);
  if (ec == std::errc() && ptr == end) return real;
  if (out_of_range) *out_of_range = true;
  return std::strtod(text, nullptr);
}

std::optional<double> whole_real(std::string_view w, bool d_exponent) {
  double v = 0.0;
  const Real_Word kind = read_real_word(w, d_exponent, v);
  if (kind == Real_Word::Number || kind == Real_Word::Named_Non_Finite) return v;
  return std::nullopt;
}

std::optional<int> first_int(std::string_view text) { return whole_int(first_item(text)); }

std::optional<double> first_real(std::string_view text, bool d_exponent) {
  return whole_real(first_item(text), d_exponent);
}

std::optional<std::vector<int>> first_ints(std::string_view text, std::size_t n) {
  return first_items<int>(text, n, whole_int);
}

std::optional<std::vector<double>> first_reals(std::string_view text, std::size_t n, bool d_exponent) {
  return first_items<double>(text, n, [d_exponent](std::string_view w) { return whole_real(w, d_exponent); });
}

std::optional<std::vector<double>> first_finite_reals(std::string_view text, std::size_t n, bool d_exponent) {
  return first_items<double>(text, n, [d_exponent](std::string_view w) -> std::optional<double> {
    const std::optional<double> v = whole_real(w, d_exponent);
    return v && std::isfinite(*v) ? v : std::nullopt;
  });
}

bool has_decimal_comma(std::string_view text, std::size_t n) {
  const auto digits = [](std::string_view d) {
    return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
  };
  std::size_t items = 0;
  while (items < n) {
    const auto b = text.find_first_not_of(Blanks);
    if (b == std::string_view::npos) return false;
    text.remove_prefix(b);
    std::string_view word = text.substr(0, text.find_first_of(Blanks));
    text.remove_prefix(word.size());
    for (std::size_t k = 0; k < word.size();) {
      const std::size_t e = std::min(word.find(',', k), word.size());
      items += e > k;
      k = e + 1;
    }
    if (!word.empty() && (word[0] == '-' || word[0] == '+')) word.remove_prefix(1);
    const std::size_t comma = word.find(',');
    if (comma != std::string_view::npos && digits(word.substr(0, comma)) && digits(word.substr(comma + 1)))
      return true;
  }
  return false;
}

}  // namespace number_words
