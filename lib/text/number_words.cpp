// Whole-word numbers on std::from_chars (no locale, no exceptions).
#include "text/number_words.h"

#include <charconv>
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

}  // namespace number_words
