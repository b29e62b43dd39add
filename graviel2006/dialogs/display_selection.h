// Which loaded profiles the main plot draws: the "GRAPH SHOW" dialog with the switches of the
// calculated-pattern curves, and the player that shows the profiles one at a time.
#pragma once

namespace graviel2006 {

struct Graviel2006_Job;

void ShowProfile_Config(Graviel2006_Job& G);
void Play_Profiles(Graviel2006_Job& G);

// The main window's "Show" and "Playing" commands; false for any other command.
bool Run_Display_Command(Graviel2006_Job& G, int command);

}  // namespace graviel2006
