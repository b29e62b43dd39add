// The main window's commands of the peak search, the profile fitting and the saving of peaks.
#pragma once

namespace graviel2006 {

struct Graviel2006_Job;

// Serves command when it is one of these; false for any other command.
bool Run_Peak_Command(Graviel2006_Job& G, int command);

}  // namespace graviel2006
