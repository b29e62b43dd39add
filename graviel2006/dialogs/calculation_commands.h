// The Calculations menu of the main window: the peak and background selection modes of the plot
// and their edit flags (the profile fits and the peak files are the peak commands').
#pragma once

#include "graviel2006/graphics/mouse_modes.h"

namespace graviel2006 {

struct Graviel2006_Job;


// One command of the Calculations menu; false for a command that is not one of them.
bool Calculation_Command(Graviel2006_Job& G, int command);

}  // namespace graviel2006
