// Temporary definitions of the cycle routines that the cycle listing calls; each stops the run.
#include "tavrel/cycle/background.h"
#include "tavrel/cycle/cell_sigmas.h"
#include "tavrel/cycle/phase_rfactors.h"
#include "tavrel/messages.h"

namespace tavrel {

void Get_Cell_Sigmas(int, Cell_Matrix6&, std::array<double, 6>&, int) {
  Write_Message_Stop("Get_Cell_Sigmas: not built yet", true);
}
void Calc_Phase_Rfactors(int, int) { Write_Message_Stop("Calc_Phase_Rfactors: not built yet", true); }
void Filter_Background(int, int) { Write_Message_Stop("Filter_Background: not built yet", true); }

}  // namespace tavrel
