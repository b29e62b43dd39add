// State of the windowed refinement build, one object for the program (its main window's): where
// it runs, where message lines go, the two panes of the main window, the command text of a
// sequential series, the main window's own record and the live plot's state. The main window
// sets it at start-up and from its menu; the run-file selection, the run driver, the progress
// plot and the window messages read it. The program's main owns the state and makes it current
// (Window_State_Scope); code reaches it through Window_State(), so that a test can build a fresh
// state, make it current and drop it. One thread: nothing is locked.
//
// The system code ("WIN", "LIN", "MAC") is the run state's OS_Tag (tavrel/run_state.h), which the
// shared refinement code reads; the windowed build's own four-letter tag is Window_OS_Tag.
#pragma once

#include <cassert>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/plot.h"
#include "tavrel/job/current_scope.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel::window {

// The main window's record (tavrel/window/main_window.h).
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

// Limits of the live plot (tavrel/window/progress_plot.h).
struct Plot_Limits_Type {
  double XMIN = 0, XMAX = 1, YMIN = 0, YMAX = 1, DELTA = 0.08;
};

// Data window of the plot, set by Set_Plot_Area from Plot_Limits; kept when the limits would
// give an empty window.
struct Data_Window_Type {
  double x_min = 0, x_max = 1, y_min = 0, y_max = 1;
};

struct Window_Program_State {
  std::string Window_OS_Tag;       // "WIND" on Windows, "UNIX" elsewhere
  char Dir_Separator = '/';        // the system's folder separator
  std::string Suite_Folder;        // TAVREL (Windows) or HOME, ending with the separator
  std::string Start_Folder;        // the working folder, ending with the separator
  std::string Sequential_Command;  // command text of a sequential series (blank: dialog)
  int Text_Pane = 0;               // view-only pane that receives the message lines
  int Plot_Pane = 0;               // pane of the live progress plot

  Main_Window_State Main_State;

  // The live plot.
  Plot_Limits_Type Plot_Limits;
  bool Plot_Initialised = false;
  bool Plot_Reset_Pending = false;
  std::string Plot_Title;
  // The last finished drawing, shown again when the pane is exposed (none yet: empty).
  std::optional<platform::Plot> Plot_Bitmap;
  Data_Window_Type Data_Window;
  // Lets the toolkit show what was drawn while a run holds the event loop (the program sets it
  // to the backend's event pump; empty in tests).
  std::function<void()> Show_Drawing_Now;
};

// The state in use: none until the program (or a test) makes its own current.
inline Window_Program_State* Current_Window_State = nullptr;

inline Window_Program_State& Window_State() {
  assert(Current_Window_State != nullptr && "no window state is current");
  return *Current_Window_State;
}

using Window_State_Scope = job::Current_Scope<Window_Program_State, &Current_Window_State>;

// Splits path at its last Dir_Separator: folder up to and including it (blank without one),
// name the rest without trailing blanks.
void Split_Path(const std::string& path, std::string& name, std::string& folder);

// The system code of the windowed build ("WIN", "LIN" or "MAC"), the run state's OS_Tag.
std::string OS_Code(job::Refinement_Job& J);

}  // namespace tavrel::window
