// Whole-word numbers on std::from_chars (no locale, no exceptions).
#include "text/number_words.h"

#include <charconv>
#include <cmath>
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

std::optional<double> whole_real(std::string_view w, bool d_exponent) {
  if (!without_plus(w)) return std::nullopt;
  if (!d_exponent || w.find_first_of("dD") == std::string_view::npos) return whole<double>(w);
  std::string t(w);
  for (char& c : t)
    if (c == 'd' || c == 'D') c = 'e';
  return whole<double>(t);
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

}  // namespace number_words
