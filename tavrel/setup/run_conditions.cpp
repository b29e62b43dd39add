// Placeholder until the run set-up is built: reports and fails.
#include "tavrel/setup/run_conditions.h"

#include "tavrel/reader/control_file_reader.h"

namespace tavrel {

void Set_Run_Conditions() {
  Pcr_Error = 100;
  Pcr_Messages = {" => The run-conditions set-up is not built yet"};
}

}  // namespace tavrel
