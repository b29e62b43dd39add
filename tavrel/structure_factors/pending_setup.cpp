// Temporary definitions until the scattering tables are joined to this tree.
#include "tavrel/messages.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace tavrel {

void Set_Scattering_Tables(int, int, int, int, int, int) {
  Write_Message_Stop("Set_Scattering_Tables: not built yet", true);
}
void Check_Scattering_Coeffs(int, int) {
  Write_Message_Stop("Check_Scattering_Coeffs: not built yet", true);
}

}  // namespace tavrel
