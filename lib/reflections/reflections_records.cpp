// Reflection lists and the module error state.
#include "reflections/ksx_reflections_utilities.h"

namespace KSX_Reflections_Utilities {

void init_err_refl() {
  Refl_Error = false;
  Refl_Error_Text.clear();
}

void init_reflist(Refl_List_Type& Reflex, std::optional<int> N) {
  Reflex.refl.reset();
  Reflex.nref = 0;
  if (!N) return;
  Reflex.nref = *N;
  if (*N < 1) return;
  Reflex.refl.emplace(static_cast<std::size_t>(*N), Refl_Type{});
}

}  // namespace KSX_Reflections_Utilities
