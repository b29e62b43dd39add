// The reset that the refinement program's test fixtures call (declared in
// tavrel/tests/test_support.h). Each test already runs in a fresh job, whose blocks hold their
// declared start values; what a job's start does beyond them is the run reset of the control
// data and the reset of the control-file reader's own data.
#include "tavrel/control_data/control_reset.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/tests/test_support.h"

namespace tavrel::testing {

void Reset_Model_State() {
  auto& J = job::Current();
  Init_Run_Globals(J);
  J.Control.Least_Squares_On = 1;  // as the control-file reader sets it after the reset
  Reset_Reader_Data(J);
}

}  // namespace tavrel::testing
