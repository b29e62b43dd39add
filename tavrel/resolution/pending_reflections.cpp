// Resolution-file routines that the reflection lists call, until they are built.
#include "tavrel/messages.h"
#include "tavrel/resolution/instrument_profile.h"

namespace tavrel {

void Calc_Instr_Profile(int, int, int, double, double, double, double) {
  Write_Message_Stop("Calc_Instr_Profile: not built yet", true);
}

void Interp_Resolution_Table(int, int, double) {
  Write_Message_Stop("Interp_Resolution_Table: not built yet", true);
}

}  // namespace tavrel
