// Temporary stand-ins for the file-opening service until it is joined to this tree.
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"

namespace tavrel {

void Open_Run_File(int, int, int) { Write_Message_Stop("Open_Run_File: not built yet", true); }
void Close_Run_File(int) { Write_Message_Stop("Close_Run_File: not built yet", true); }

}  // namespace tavrel
