// Dialogs that work on the set of loaded profiles: excluded regions, deletion, sorting, offsets,
// scaling, shift and normalisation.
#pragma once

#include <string>
#include <vector>

namespace graviel2006 {

// Runs the dialog of a main-window command and renews the plot.
void Run_Treatment_Command(int command);

}  // namespace graviel2006
