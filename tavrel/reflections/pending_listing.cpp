// Temporary definitions of the agreement-factor routines that the cycle listing calls; each
// stops the run.
#include "tavrel/messages.h"
#include "tavrel/reflections/agreement_factors.h"

namespace tavrel {

void Finish_Agreement_Factors(int) {
  Write_Message_Stop("Finish_Agreement_Factors: not built yet", true);
}
void Write_Agreement_Factors(int, bool, bool, int, const ksx::Array<std::string, 1>&) {
  Write_Message_Stop("Write_Agreement_Factors: not built yet", true);
}

}  // namespace tavrel
