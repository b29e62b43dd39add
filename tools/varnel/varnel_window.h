// The powder-pattern calculator's window: the form (dialog 102) in the main window, the menu
// and tool bar, and the commands that load, save and calculate the job it shows.
#pragma once

#include "tools/varnel/varnel.h"

namespace varnel {

// The program's data for its whole run.
inline Varnel_Data Data;
inline char Path_Separator = '/';

// Takes the job from the form; the first unreadable group is reported and sets the state to 1.
void Read_Varnel_Form();
// Enables the menu items and the form and shows the job in it.
void Show_Varnel_Job();
// The New command: start values, blank names and a cleared form.
void Reset_Varnel_Job();
// Handles one message of the kit; false when the program is to end.
bool Handle_Varnel_Message(int type, int value, int value2);
// Start values, the form disabled, then the messages until Exit or a close request (edits not
// saved are asked about first).
void Varnel_Menu_Loop();
int Main_Varnel();

}  // namespace varnel
