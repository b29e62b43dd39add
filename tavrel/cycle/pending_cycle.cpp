// Temporary definitions of cycle routines of later work (other data kinds); each stops the run.
#include <string>

#include "tavrel/cycle/other_data_kinds.h"
#include "tavrel/messages.h"

namespace tavrel {

namespace {
// Stops the run with a message naming the routine that was called; the routines below ignore their
// arguments and pass their own name to pending.
[[noreturn]] void pending(const char* name) {
  Write_Message_Stop(std::string(name) + ": not built yet", true);
  // Keeps the [[noreturn]] promise if Write_Message_Stop comes back; returning from here would be
  // undefined behaviour.
  throw Program_Stop{};
}
}  // namespace

void Calc_Refl_TOF(int, int, bool&, bool&) { pending("Calc_Refl_TOF"); }
// The int routines need no return statement because pending does not return.
int Calc_Profile_TOF(int, int, double) { pending("Calc_Profile_TOF"); }
void Calc_Refl_ED(int, int, bool&, bool&) { pending("Calc_Refl_ED"); }
int Calc_Profile_ED(int, int, double) { pending("Calc_Profile_ED"); }
void Sim_Flipping_Ratios(int) { pending("Sim_Flipping_Ratios"); }
void Sim_SXtal_Intensities(int) { pending("Sim_SXtal_Intensities"); }
void Calc_Int_Normal_Eqs(int, int) { pending("Calc_Int_Normal_Eqs"); }
void Calc_Int_Normal_Eqs_B(int, int) { pending("Calc_Int_Normal_Eqs_B"); }
void Calc_Rfactors_Flip(int, int, int, int, double&) { pending("Calc_Rfactors_Flip"); }

}  // namespace tavrel
