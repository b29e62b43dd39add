// Temporary definition until the automatic constraints are built.
#include "tavrel/codes/symmetry_constraints.h"
#include "tavrel/messages.h"

namespace tavrel {

void Set_Symmetry_Constraints(bool /*debug*/) {
  Write_Message_Stop("Set_Symmetry_Constraints: not built yet", true);
}

}  // namespace tavrel
