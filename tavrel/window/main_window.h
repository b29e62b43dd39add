// Main program of the windowed refinement build: finds the system, the suite's settings and the
// last folder, opens the main window (menu 30001, a text pane for the message lines, a plot pane
// for the live plot), runs a control file named on the command line at once, and serves the menu
// (Load, Edit PCR, Mode, Run, Exit) and the zoom of the plot pane until the user exits.
#pragma once

#include <string>
#include <vector>

#include "platform/core/events.h"
#include "tavrel/window/window_state.h"

namespace tavrel::window {

inline constexpr int Menu_Main = 30001;
inline constexpr int Item_Load = 40001;
inline constexpr int Item_Run = 40003;
inline constexpr int Item_Exit = 40004;
inline constexpr int Item_Sequential = 40005;
inline constexpr int Item_Normal = 40006;
inline constexpr int Item_Edit = 40007;

// The main window's record, Main_Window_State, is the Main_State member of the program's state
// (tavrel/window/window_state.h).

// The program: start-up, the command-line start, the event loop. args without the program
// name. Returns the exit status after "Exit" or a close request.
int Main_Window(const std::vector<std::string>& args);

// Start-up up to the open main window (and the command-line start when args is not empty).
void Start_Window(job::Refinement_Job& J, const std::vector<std::string>& args);
// Handles one event; false when the program is to end.
bool Handle_Event(job::Refinement_Job& J, const platform::Event& e);

// The window factor of the dimension file's "shorten" line (0.7 without one).
double Read_Shorten_Factor(const std::string& dim_path);

// The program that "Edit PCR" starts: "scribon", beside this program or on the search path.
std::string Editor_Program();
// "Edit PCR": the editor on the current control file code followed by ".pcr", not waited for;
// a failure to start it is not reported.
void Start_Editor(job::Refinement_Job& J);

// Puts the state of the windowed build back to that of a program start (tests).
void Reset_Window_Program(job::Refinement_Job& J);

}  // namespace tavrel::window
