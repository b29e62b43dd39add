// Routines of this folder that later work fills in.
#include "tavrel/messages.h"
#include "tavrel/structure_factors/object_form_factors.h"

namespace tavrel {

// Stops the run with a message naming the routine called; neither definition reads its arguments
// or writes the form factor and derivative outputs, so no result comes back through them.
void Get_Object_FF(int, int, int, int, double, const std::array<double, 3>&, double&, double&,
                   Object_Derivs*, Object_Derivs*) {
  Write_Message_Stop("Get_Object_FF: not built yet", true);
}

void Calc_Object_Harmonics(int, int, int, int, double, const std::array<double, 3>&, double&,
                           double&, Object_Derivs*, Object_Derivs*) {
  Write_Message_Stop("Calc_Object_Harmonics: not built yet", true);
}

}  // namespace tavrel
