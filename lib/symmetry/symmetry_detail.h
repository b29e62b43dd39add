// Helpers shared by the implementation files of KSX_Crystallographic_Symmetry and
// KSX_Symmetry_Tables; not part of their interfaces.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/fixed_format.h"

namespace KSX_Crystallographic_Symmetry::detail {

// Sets the module error state with a message cut to its 150 characters.
inline void set_error(std::string_view text) {
  Symm_Error = true;
  Symm_Error_Text = std::string(text.substr(0, 150));
}

using fixfmt::trim_right;

// The work of get_crystal_system_r_op and get_hallsymb_from_gener (neither clears the error
// state first), for routines of the module that call them on the way.
void crystal_system_of(int n, std::span<const std::array<std::array<int, 3>, 3>> R, int& Index,
                       std::string& Letter);
void hallsymb_of(SpaceGroup_Type& SpG, std::string* Hall);

// The two-digit fraction text of v (get_fraction_2dig), remembered for the few values that
// operator texts meet again and again.
const std::string& remembered_fraction(double v);

// A short text built in place, without allocations, for the operator-text writers.
struct text_buffer {
  std::array<char, 256> c{};
  std::size_t n = 0;
  void add(std::string_view s) {
    const std::size_t k = std::min(s.size(), c.size() - n);
    for (std::size_t i = 0; i < k; ++i) c[n + i] = s[i];
    n += k;
  }
  void add(char ch) {
    if (n < c.size()) c[n++] = ch;
  }
  // The first length characters with every blank removed, into text.
  void packed_into(std::string& text, std::size_t length) const {
    text.clear();
    for (std::size_t i = 0; i < std::min(n, length); ++i)
      if (c[i] != ' ') text += c[i];
  }
};

}  // namespace KSX_Crystallographic_Symmetry::detail
