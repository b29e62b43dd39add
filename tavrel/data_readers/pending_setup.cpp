// Temporary definition until the pattern readers are joined to this tree.
#include "tavrel/data_readers/pattern_reader.h"
#include "tavrel/messages.h"

namespace tavrel {

void Read_Pattern_Data(int) { Write_Message_Stop("Read_Pattern_Data: not built yet", true); }

}  // namespace tavrel
