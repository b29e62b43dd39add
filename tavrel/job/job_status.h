// The run's names, switches, messages, clock and program hooks. A block of the refinement job.
#pragma once

#include "tavrel/model/messages_types.h"
#include "tavrel/model/program_hooks_types.h"
#include "tavrel/model/run_clock_types.h"
#include "tavrel/model/run_driver_types.h"
#include "tavrel/model/run_state_types.h"

namespace tavrel::job {

struct Refinement_Job;

// The seams below receive the job that calls them.
struct Job_Status {
  // ---- tavrel/messages.h ----
  int Message_Unit = Screen_Unit;
  // Run-wide error state: set (with its message, 512 characters) by a service that fails without
  // stopping, tested by the caller, which as a rule stops with Run_Error_Text.
  bool Run_Error = false;
  std::string Run_Error_Text;
  // Output seam: receives each finished line (without line end). The default writes it to
  // Message_Unit. The windowed build shows lines in its information window; tests capture them.
  std::function<void(Refinement_Job& J, const std::string& line)> Message_Output;
  Message_Form Message_Style = Message_Form::Console;
  // When set, Write_Message_Stop with stop false hands it the text without trailing blanks instead
  // of writing a line (the windowed build's "Stop/Warning Box").
  std::function<void(Refinement_Job& J, const std::string& text)> Stop_Message_Output;

  // ---- tavrel/program_hooks.h ----
  std::function<void(Refinement_Job& J, int& counter)> Show_Progress_Hook;
  std::function<void(Refinement_Job& J, int& cycle)> Check_Stop_Request_Hook;
  std::function<bool(Refinement_Job& J, std::string& line)> Console_Input;
  std::function<void(Refinement_Job& J, std::string_view text)> Console_Prompt;

  // ---- tavrel/run_clock.h ----
  // Year, month, day, time-zone offset in minutes, hours, minutes, seconds, milliseconds of the
  // latest date query.
  std::array<int, 8> Date_Values{};
  // "    Date: dd/mm/yyyy  Time: hh:mm:ss.sss" of the latest Get_Date_Time.
  std::string Date_Text;
  std::function<Local_Time()> Clock_Now;
  // Monotonic seam: seconds since an arbitrary origin. Empty: std::chrono::steady_clock.
  std::function<double()> Clock_Elapsed;
  // The elapsed-clock reading at the start of the job (Run_Clock(1)).
  double clock_start = 0.0;

  // ---- tavrel/run_driver.h ----
  // Warning that the integrated-data routines leave for the end of the job (120 characters);
  // Reflections.Pending_Warning_Flag tells that it is set.
  std::string Pending_Warning_Text;
  // Set when the refinement of a job ended abnormally (divergence, singular matrix): the job still
  // writes its times and closes its listings, and the program then ends with a failure status.
  bool Job_Abnormal_End = false;
  // Set on a job that a program built for its runs, before its first run, while it holds only
  // what Carry_Into_Next_Job passes on: that run uses the job itself instead of a fresh one.
  bool Run_In_Place = false;

  // ---- tavrel/run_state.h ----
  // The joined command-line words (uncut); after parsing, what is left of it.
  std::string Command_Line;
  // File_Names(0) the code (the control file's name without extension); File_Names(n), n >= 1,
  // the data file of pattern n without its extension. Data_Ext(n) is that file's extension with
  // its dot, at most Data_Ext_Length characters, blank when none was given. Elements 2..NPATT
  // are set by the control-file reader.
  ksx::Array<std::string, 1> File_Names = ksx::Array<std::string, 1>(ksx::Bounds{0, NPATT});
  ksx::Array<std::string, 1> Data_Ext = ksx::Array<std::string, 1>(NPATT);
  // Operating-system tag of the system the program runs on: "WIN", "LIN", "MAC" or "SOL".
  std::string OS_Tag = "LIN";
  bool Prompt_At_End = false;    // ask for Enter before the final " END "
  int Seq_Mode = 0;              // 1 while the sequential mode runs
  int Processed_Count = 0;       // jobs completed in the sequential mode
  bool Write_Calc_Files = false;  // sequential mode: write the calculated-pattern files
  char Answer = 's';             // answer to the continue question
};

}  // namespace tavrel::job
