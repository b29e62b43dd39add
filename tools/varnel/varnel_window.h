// The powder-pattern calculator's window: the form (dialog 102) in the main window, the menu
// and tool bar, and the commands that load, save and calculate the job it shows.
#pragma once

#include <string>

#include "tools/varnel/varnel.h"

namespace varnel {

// The program's data for its whole run: made by Main_Varnel and passed to the routines.
struct Varnel_State {
  Varnel_Data Data;
  char Path_Separator = '/';
  std::string Saved_Form;  // the form as last shown from, or written to, the job file
};

// Takes the job from the form; the first unreadable group is reported and sets the state to 1.
void Read_Varnel_Form(Varnel_State& S);
// Enables the menu items and the form and shows the job in it.
void Show_Varnel_Job(Varnel_State& S);
// The New command: start values, blank names and a cleared form.
void Reset_Varnel_Job(Varnel_State& S);
// Handles one message of the kit; false when the program is to end.
bool Handle_Varnel_Message(Varnel_State& S, int type, int value, int value2);
// Start values, the form disabled, then the messages until Exit or a close request (edits not
// saved are asked about first).
void Varnel_Menu_Loop(Varnel_State& S);
// The program on S (kept for the caller to look at), or on a state of its own.
int Main_Varnel(Varnel_State& S);
int Main_Varnel();

}  // namespace varnel
