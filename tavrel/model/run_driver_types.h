// Run driver: one job from the control file to the final output, and the banner of the
// program. The run driver opens the control file (option 1, or -1 for <code>.new) and the
// listings, reads the control file, sets up the run, runs the main calculation chosen by |Cry|
// and the final output, and closes the listings with the elapsed time and end date. Every
// failure stops through Write_Message_Stop (Program_Stop).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavrel {
}  // namespace tavrel
