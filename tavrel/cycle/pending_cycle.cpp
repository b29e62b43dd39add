// Temporary definitions of cycle routines of later work (other data kinds); each stops the run.
#include <string>

#include "tavrel/cycle/other_data_kinds.h"
#include "tavrel/messages.h"

namespace tavrel {

namespace {
[[noreturn]] void pending(const char* name) {
  Write_Message_Stop(std::string(name) + ": not built yet", true);
  throw Program_Stop{};
}
}  // namespace

void Calc_Laue_Normal_Eqs(int, int) { pending("Calc_Laue_Normal_Eqs"); }
void Calc_Laue_Normal_Eqs_B(int, int) { pending("Calc_Laue_Normal_Eqs_B"); }
void Calc_Rfactors_Int(int, int, int, int, double&) { pending("Calc_Rfactors_Int"); }

}  // namespace tavrel
