// Temporary definition of the structure-file writer that the cycle calls; it stops the run.
#include "tavrel/messages.h"
#include "tavrel/results/structure_files.h"

namespace tavrel {

void Write_Phase_Vst(int, int, int, int) { Write_Message_Stop("Write_Phase_Vst: not built yet", true); }

}  // namespace tavrel
