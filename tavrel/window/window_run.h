// Runs of the windowed build: Run_Command (the "Run" command: banner and one run in normal
// mode, the sequential series in sequential mode) and Run_Window, the sequential mode over a
// numbered series of data files with its log, chi2 lines and numbered copies of result files.
#pragma once

#include <string>

#include "tavrel/job/refinement_job.h"

namespace tavrel::window {

struct Sequential_Options {
  std::string Control_Code, Data_Code, Extension;
  int First = 0, Last = 0;
  bool Save_Prf = false, Save_Hkl = false, Save_Mic = false, Save_Dis = false, Save_Calc = false;
};

// The seven banner lines and the system line of a normal run (before the message lead).
void Write_Window_Banner(job::Refinement_Job& J);

// Clears the plot; normal mode: writes the banner and makes one run; sequential mode: the
// series of Run_Window.
void Run_Command(job::Refinement_Job& J);

// command: the command text of a series (blank: dialog 101 asks); the words used are removed.
// False when no series was chosen (the dialog cancelled or left without a control-file code).
bool Run_Window(job::Refinement_Job& J, std::string& command);

// Dialog 101; a blank record when cancelled.
Sequential_Options Get_Sequential_Options();

// The chi2 line of one processed file of a series.
std::string Chi2_Line(const std::string& file, double chi2);

}  // namespace tavrel::window
