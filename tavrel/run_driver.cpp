#include "tavrel/run_driver.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/laue_data.h"
#include "tavrel/refine_lsq.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/results/final_results.h"
#include "tavrel/run_clock.h"
#include "tavrel/run_state.h"
#include "tavrel/search/global_search.h"
#include "tavrel/setup/run_conditions.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

void write_both(const std::string& line) {
  file_units::write_line(Unit::Listing, line);
  file_units::write_line(Unit::Summary, line);
}

void stop_on_run_error(job::Refinement_Job& J) {
  if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
}

void stop_with_pcr_messages(job::Refinement_Job& J, const char* head) {
  Write_Message(J, head);
  for (const std::string& line : J.Reader.Pcr_Messages) Write_Message(J, line.substr(0, 132));
  Write_Message_Stop(J, " Program interrupted", true);
}

// The job of one run: built from the job current before it (Carry_Into_Next_Job) and made
// current while the run lasts. At its end, also when the run stops, the finished job takes the
// place of the one current before, where the caller reads its results (the chi2 and files of a
// series, the windowed program's views) and where the next run starts from. A job marked
// Run_In_Place (built for its runs and not yet run) is already what such a job would be: the run
// uses it itself.
struct Run_Scope {
  explicit Run_Scope(job::Refinement_Job& caller) : Caller(caller) {
    if (Caller.Status.Run_In_Place) {
      Caller.Status.Run_In_Place = false;
      return;
    }
    Run = std::make_unique<job::Refinement_Job>();
    Carry_Into_Next_Job(Caller, *Run);
    job::Current_Job = Run.get();
  }
  ~Run_Scope() {
    if (!Run) return;
    job::Current_Job = &Caller;
    Caller = std::move(*Run);
  }
  Run_Scope(const Run_Scope&) = delete;
  Run_Scope& operator=(const Run_Scope&) = delete;
  job::Refinement_Job& Caller;
  std::unique_ptr<job::Refinement_Job> Run;
};

void run_one_job(job::Refinement_Job& J, int new_pcr, std::optional<int> reader_arg);

// The listing and the summary are written through temporary files until the set-up has opened
// the inputs of the job, then put in place and written there as the run goes. Created in place
// at once, a listing of the name of an input that the set-up reads (a data or resolution file
// called <code>.out, a link onto one) would destroy that input, the user's data, before its
// open could refuse it as the same file.
bool is_refused_input(job::Refinement_Job& J, const std::string& name) {
  return J.Files.Run_File_Clash && file_units::same_file(J.Files.Run_File_Name, name);
}

// Puts the listing or the summary in place; with again, opens it at its end for the rest of the
// run. False with Run_Error set when that fails or the file is one of the job's inputs (it then
// stays as it was).
bool place_listing(job::Refinement_Job& J, int unit, bool again) {
  const std::string name = file_units::name_of(unit);
  if (name.empty() || !J.Files.open_units.count(unit) || !J.Files.open_units[unit]) return true;
  std::string clash = Output_Clash_Text(J, name, 2);
  if (clash.empty() && is_refused_input(J, name)) clash = "the same file as the input " + J.Files.Run_File_Name;
  if (!clash.empty()) {
    file_units::close(unit, false);
    J.Files.open_units.erase(unit);
    J.Files.Run_File_Name = name;
    J.Files.Run_File_Reason = clash;
    J.Files.Run_File_Clash = true;
    Open_File_Error(J, unit);
    return false;
  }
  if (!Close_Run_File(J, unit)) return false;
  if (!again) return true;
  if (Open_Output_Unit(J, unit, name, file_units::Mode::Append) != file_units::IO_OK) {
    // The report of the file-opening service, its reason on a line of its own.
    if (!J.Files.Run_File_Clash) J.Files.Run_File_Reason = file_units::failure_reason(unit);
    Open_File_Error(J, unit);
    return false;
  }
  J.Files.open_units[unit] = false;
  return true;
}

// After a stop in the set-up the listing files stay as far as written (each failure to place
// one is said), but not over an input that the stop refused as the same file.
void place_listings_at_stop(job::Refinement_Job& J) {
  for (int unit : {Unit::Summary, Unit::Listing}) {
    if (place_listing(J, unit, false)) continue;
    Write_Message(J, J.Status.Run_Error_Text);
    J.Status.Job_Abnormal_End = true;
  }
}

}  // namespace

void Carry_Into_Next_Job(const job::Refinement_Job& finished, job::Refinement_Job& next) {
  // The program's session, which outlives its jobs: the console, message, progress and stop
  // hooks and the clock seams that the caller set; where messages go and in which form; the
  // command line, the names of the run's files and their extensions (the sequential mode and
  // the prompts set them before the run); the system tag; the switches and count of the
  // sequential mode and the answer to the continue question; and the abnormal end of an earlier
  // job, which the program's final status reports. The pattern suffix is not carried: a
  // one-pattern job after one of several patterns would write its files under the "_1" names,
  // and the files of its own names would keep an older run's results.
  const job::Job_Status& s = finished.Status;
  job::Job_Status& t = next.Status;
  t.Message_Unit = s.Message_Unit;
  t.Message_Output = s.Message_Output;
  t.Message_Style = s.Message_Style;
  t.Stop_Message_Output = s.Stop_Message_Output;
  t.Show_Progress_Hook = s.Show_Progress_Hook;
  t.Check_Stop_Request_Hook = s.Check_Stop_Request_Hook;
  t.Console_Input = s.Console_Input;
  t.Console_Prompt = s.Console_Prompt;
  t.Clock_Now = s.Clock_Now;
  t.Clock_Elapsed = s.Clock_Elapsed;
  t.Command_Line = s.Command_Line;
  t.File_Names = s.File_Names;
  t.Data_Ext = s.Data_Ext;
  t.OS_Tag = s.OS_Tag;
  t.Prompt_At_End = s.Prompt_At_End;
  t.Seq_Mode = s.Seq_Mode;
  t.Processed_Count = s.Processed_Count;
  t.Write_Calc_Files = s.Write_Calc_Files;
  t.Answer = s.Answer;
  t.Job_Abnormal_End = s.Job_Abnormal_End;
  // The control values that the reset before each control file leaves as they were: the third
  // value of each phase line, the optimisation and automation switches, the settings of the
  // simulated annealing, the title, the pattern count, flags and weights (weights beyond the
  // count of the next file stay) and the global chi2. The reader sets most of them again from
  // the next file; a series' chi2 is read from the finished job.
  const job::Control_Data_Arrays& c = finished.Control;
  job::Control_Data_Arrays& d = next.Control;
  for (int ph = 1; ph <= NPHT; ++ph) d.Phase_Flags(ph).Ang = c.Phase_Flags(ph).Ang;
  d.Opt = c.Opt;
  d.Aut = c.Aut;
  d.T_ini = c.T_ini;
  d.Anneal = c.Anneal;
  d.Accept = c.Accept;
  d.NumTemps = c.NumTemps;
  d.NumThCyc = c.NumThCyc;
  d.InitConf = c.InitConf;
  d.NAlgor = c.NAlgor;
  d.Title = c.Title;
  d.Pattern_Count = c.Pattern_Count;
  d.Pattern_Flag = c.Pattern_Flag;
  d.W_PAT = c.W_PAT;
  d.Global_Chi2 = c.Global_Chi2;
}

std::vector<std::string> Banner_Lines(const job::Refinement_Job& J) {
  const std::string stars = "        **********************************************************";
  std::string os;
  if (J.Status.OS_Tag == "WIN")
    os = "                 (Multi_Pattern: WindowsConsole-version)";
  else if (J.Status.OS_Tag == "LIN")
    os = "                     (Multi_Pattern: Linux-version)";
  else if (J.Status.OS_Tag == "MAC")
    os = "                     (Multi_Pattern: MacIntosh-version)";
  else if (J.Status.OS_Tag == "SOL")
    os = "                     (Multi_Pattern: Solaris-version)";
  else
    os = "                     (Multi_Pattern: generic-version)";
  return {stars,
          "        **                 PROGRAM TAVREL (1.0)                 **",
          stars,
          "                       M U L T I -- P A T T E R N                ",
          "            Rietveld, Profile Matching & Integrated Intensity",
          "                 Refinement of X-ray and/or Neutron Data",
          os};
}

std::string Run_Date_Line(const std::string& lead, const std::string& date, const std::string& time) {
  return fixfmt::pad(" => " + lead + " Date:" + Date_Slashed(date) + "  Time => " + Time_Colons(time), 80);
}

void Run_Job(int new_pcr, std::optional<int> reader_arg) {
  Run_Scope run(job::Current());
  run_one_job(job::Current(), new_pcr, reader_arg);
}

namespace {

// Steps up to the set-up of the run: the head of the listing, the control file read and the
// run conditions set. A failure stops the program.
void set_up_job(job::Refinement_Job& J, std::optional<int> reader_arg) {
  const std::vector<std::string> banner = Banner_Lines(J);
  for (int unit : {Unit::Listing, Unit::Summary}) {
    file_units::write_line(unit, "");
    file_units::write_line(unit, "");
    for (int i = 0; i < 6; ++i) file_units::write_line(unit, banner[i]);
    file_units::write_line(unit, "");
    file_units::write_line(unit, "");
  }
  std::string date, time;
  Get_Date_Time(J, date, time);
  for (int unit : {Unit::Listing, Unit::Summary}) {
    file_units::write_line(unit, fixfmt::pad(J.Status.Date_Text, Date_Text_Length));
    file_units::write_line(unit, "");
  }
  Write_Message(J, "");
  Write_Message(J, Run_Date_Line("START", date, time));
  write_both(" => PCR file code: " + fixfmt::trimmed(J.Status.File_Names(0)));
  Write_Message(J, " => Reading control file *.PCR ...");

  J.Reader.Pcr_Error = 0;
  J.Reader.Pcr_Messages.clear();
  Read_Control_File(J, reader_arg);
  stop_on_run_error(J);
  if (J.Reader.Pcr_Error != 0) stop_with_pcr_messages(J, " Error reading the PCR file:");
  if (J.Control.Pattern_Count > 1) Open_Run_File(J, 1000, 1, 1);

  Set_Run_Conditions(J);
  stop_on_run_error(J);
  if (J.Reader.Pcr_Error > 0) stop_with_pcr_messages(J, " Error during treating the content of the PCR file:");
}

void run_one_job(job::Refinement_Job& J, int new_pcr, std::optional<int> reader_arg) {
  J.Status.Run_Error = false;
  Run_Clock(J, 1);
  Open_Run_File(J, new_pcr == 1 ? -1 : 1, 1, 1);
  stop_on_run_error(J);
  Open_Run_File(J, 2, 1, 1);
  stop_on_run_error(J);
  try {
    set_up_job(J, reader_arg);
  } catch (...) {
    place_listings_at_stop(J);
    throw;
  }
  for (int unit : {Unit::Listing, Unit::Summary})
    if (!place_listing(J, unit, true)) stop_on_run_error(J);

  int status = 0;
  switch (std::abs(J.Control.Cry)) {
    case Cry_Simulated_Annealing:
      Run_SimAnneal(J, 1, J.Control.Nre);
      break;
    case Cry_Global_Search:
      Run_Grid_Search(J, 1);
      break;
    default:
      // The cycle reads the number of refined parameters from the data model.
      J.Control.Nref_Par = J.Control.Refined_Count;
      Refine_LSQ(J, status);
      break;
  }
  if (status == 0) Write_Final_Results(J, NPHT);
  if (status != 0) J.Status.Job_Abnormal_End = true;
  // The pending warnings of integrated data, whether or not the refinement ended normally.
  if (J.Cycle.Extinction_Warning_Flag) Write_Message(J, J.Cycle.Extinction_Warning_Text);
  if (J.Reflections.Pending_Warning_Flag) Write_Message(J, J.Status.Pending_Warning_Text.substr(0, 120));

  Run_Clock(J, 2);
  std::string date, time;
  Get_Date_Time(J, date, time);
  write_both("");
  write_both(" => Run finished at: " + fixfmt::pad(J.Status.Date_Text, Date_Text_Length));
  Write_Message(J, "");
  Write_Message(J, Run_Date_Line("END  ", date, time));
  Close_Result_File(J, Unit::Summary);
  // The last merged-intensity file of the job is still open on the reflection unit: left open,
  // it would be put in place only when the next job or the program's end closes it, and a
  // failure to write it would mark that job failed, or come after this one ended normally.
  Close_Result_File(J, Unit::Hkl_Input);
  Close_Result_File(J, Unit::Listing);
}

}  // namespace

}  // namespace tavrel
