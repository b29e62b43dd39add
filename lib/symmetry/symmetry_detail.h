// Helpers shared by the implementation files of KSX_Crystallographic_Symmetry and
// KSX_Symmetry_Tables; not part of their interfaces.
#pragma once

#include <string>
#include <string_view>

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace KSX_Crystallographic_Symmetry::detail {

// Sets the module error state with a message cut to its 150 characters.
inline void set_error(std::string_view text) {
  Symm_Error = true;
  Symm_Error_Text = std::string(text.substr(0, 150));
}

// The text without its trailing blanks (the content of a blank-padded field).
inline std::string_view trim_right(std::string_view s) {
  const std::size_t last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

}  // namespace KSX_Crystallographic_Symmetry::detail
