// Temporary definition until the control-file writer is built.
#include "tavrel/exports/control_file_writer.h"

#include "tavrel/messages.h"

namespace tavrel {

void Write_Control_File(int, int) { Write_Message_Stop("Write_Control_File: not built yet", true); }

}  // namespace tavrel
