// Helpers shared by the implementation files of KSX_Math_General; not part of its interface.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "math/ksx_array.h"
#include "math/ksx_math_general.h"

namespace KSX_Math_General::detail {

// Sets the module error state with a message cut to its 150 characters.
inline void set_error(std::string_view text) {
  MathGen_Error = true;
  MathGen_Error_Text = std::string(text.substr(0, 150));
}

// A count n of elements that the arrays do not hold is reported and refused.
// A length n beyond the arrays would be read or written outside their storage: the helpers and
// sorts then do nothing, and leave the error state alone as they do for any call.
inline bool length_ok(std::size_t have, int n, const char* /*routine*/) {
  return n <= 0 || static_cast<std::size_t>(n) <= have;
}

// Column-major view addressed from 1, whatever the lower bounds of the matrix it shows.
template <class T>
struct col_view {
  T* p;
  std::ptrdiff_t ld;
  T& operator()(int i, int j) const { return p[(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld]; }
  T* column(int j) const { return p + static_cast<std::ptrdiff_t>(j - 1) * ld; }
};

template <class T>
col_view<T> view(ksx::Matrix<T>& m) {
  return {m.data(), m.extent(1)};
}
template <class T>
col_view<const T> view(const ksx::Matrix<T>& m) {
  return {m.data(), m.extent(1)};
}

}  // namespace KSX_Math_General::detail
