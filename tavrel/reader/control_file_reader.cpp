// Placeholder until the control-file reader is built: reports and fails.
#include "tavrel/reader/control_file_reader.h"

#include "tavrel/messages.h"

namespace tavrel {

void Read_Control_File(std::optional<int> /*reader_switch*/) {
  Pcr_Error = 100;
  Pcr_Messages = {" => The control-file reader is not built yet"};
}

}  // namespace tavrel
