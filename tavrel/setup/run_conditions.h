// Run-conditions set-up: turns the control data into the conditions of the run (data files,
// backgrounds, reflections, scattering tables, the listing "CONDITIONS OF THIS RUN").
// Failures: Run_Error with Run_Error_Text, or Pcr_Error > 0 with Pcr_Messages.
#pragma once

namespace tavrel {

void Set_Run_Conditions();

}  // namespace tavrel
