// Which loaded profiles the main plot draws: the "GRAPH SHOW" dialog with the switches of the
// calculated-pattern curves, and the player that shows the profiles one at a time.
#pragma once

namespace graviel2006 {

void ShowProfile_Config();
void Play_Profiles();

// The main window's "Show" and "Playing" commands; false for any other command.
bool Run_Display_Command(int command);

}  // namespace graviel2006
