// The data of the program's hooks: the calls that the plots make to the dialogs and launches
// above them, which the main window sets at start-up (Set_Program_Hooks in
// main_window/main_window.h). An unset hook does nothing: a job that no main window set up (a
// benchmark, the fuzz target, a test of one folder) has no dialog to open or program to start.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace graviel2006 {

struct Graviel2006_Job;

struct Program_Hooks_Block {
  // The excluded-region dialog of the treatments for a band dragged over several profiles, with
  // its ends: status 0 when added, else -1 and the reason in message ("Cancelled" for a cancel).
  std::function<void(Graviel2006_Job&, double from, double to, int& status, std::string& message)> Add_Excluded_Region;
  // The argument vector of a launch command of the main window (the 3-D model's home page).
  std::function<std::vector<std::string>(Graviel2006_Job&, int command)> Launch_Arguments;
  // The About box, shown over the window owner (0 the main window).
  std::function<void(Graviel2006_Job&, int owner)> About_Dialog;
  // The preferences dialog (the numor panel's contour settings).
  std::function<void(Graviel2006_Job&)> Preferences_Dialog;
};

}  // namespace graviel2006
