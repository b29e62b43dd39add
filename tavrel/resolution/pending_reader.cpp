// Temporary definition until the resolution-file reader is built.
#include "tavrel/messages.h"
#include "tavrel/resolution/resolution_file.h"

namespace tavrel {

void Read_Resolution_File(int /*pattern*/) {
  Write_Message_Stop("Read_Resolution_File: not built yet", true);
}

}  // namespace tavrel
