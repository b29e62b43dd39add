// Automatic constraints of the phases: codes of positions, displacement parameters and cell
// derived from the site and space-group symmetry.
#pragma once

namespace tavrel {

void Set_Symmetry_Constraints(bool debug);

}  // namespace tavrel
