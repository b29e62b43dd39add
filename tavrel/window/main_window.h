// Main program of the windowed refinement build: finds the system, the suite's settings and the
// last folder, opens the main window (menu 30001, a text pane for the message lines, a plot pane
// for the live plot), runs a control file named on the command line at once, and serves the menu
// (Load, Edit PCR, Mode, Run, Exit) and the zoom of the plot pane until the user exits.
#pragma once

#include <string>
#include <vector>

#include "platform/core/events.h"

namespace tavrel::window {

inline constexpr int Menu_Main = 30001;
inline constexpr int Item_Load = 40001;
inline constexpr int Item_Run = 40003;
inline constexpr int Item_Exit = 40004;
inline constexpr int Item_Sequential = 40005;
inline constexpr int Item_Normal = 40006;
inline constexpr int Item_Edit = 40007;

struct Main_Window_State {
  std::string Last_Folder_Path;  // "tavrel.dir" (Windows) or ".tavrel_dir" in Suite_Folder
  std::string Dimension_Path;    // "tavrel.dim" in Suite_Folder
  double Shorten = 0.7;          // fraction of the screen the main window takes
  bool Last_Folder_Open = false;
  bool Files_Loaded = false;
  bool Dragging = false;
  double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // zoom rectangle: start point and current corner
  int Width = 0, Height = 0;              // size of the main window in pixels
};
inline Main_Window_State Main_State;

// The program: start-up, the command-line start, the event loop. args without the program
// name. Returns the exit status after "Exit" or a close request.
int Main_Window(const std::vector<std::string>& args);

// Start-up up to the open main window (and the command-line start when args is not empty).
void Start_Window(const std::vector<std::string>& args);
// Handles one event; false when the program is to end.
bool Handle_Event(const platform::Event& e);

// The window factor of the dimension file's "shorten" line (0.7 without one).
double Read_Shorten_Factor(const std::string& dim_path);

// The program that "Edit PCR" starts: TAVREL_EDITOR when set, else "scribon".
std::string Editor_Program();
// "Edit PCR": the editor on the current control file, not waited for; nothing without a
// control-file code; an editor that cannot be started is named in the error box.
void Start_Editor();

// Puts the state of the windowed build back to that of a program start (tests).
void Reset_Window_Program();

}  // namespace tavrel::window
