// Temporary definition until the cell set-up of a phase is built.
#include "tavrel/control_data/phase_cell.h"
#include "tavrel/messages.h"

namespace tavrel {

bool Set_Phase_Cell(int /*phase*/, int /*pattern*/) {
  Write_Message_Stop("Set_Phase_Cell: not built yet", true);
  return false;
}

}  // namespace tavrel
