// The names of the 230 space groups in the order of their numbers, as the hkl list tool offers
// them; every name is one that the library's space-group builder accepts.
#pragma once

#include <array>
#include <string>

namespace graviel {

// Entry n (1-based: space_group_symbol[n - 1]) is the symbol of space group n. A constant
// table: nothing fills it at run time and no module state changes.
extern const std::array<std::string, 230> space_group_symbol;

}  // namespace graviel
