// Helpers shared by the implementation files of KSX_Crystallographic_Symmetry and
// KSX_Symmetry_Tables; not part of their interfaces.
#pragma once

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

}  // namespace KSX_Crystallographic_Symmetry::detail
