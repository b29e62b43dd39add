#include "graviel2006/dialogs/treatments.h"

namespace graviel2006 {

void Run_Treatment_Command(int) {}

}  // namespace graviel2006
