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

std::vector<std::string> Banner_Lines() {
  auto& J = job::Job();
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

// The results of a job are put in place together when it ends (run_one_job): a job stopped on
// an error, or whose writing of one result failed, leaves every file of an earlier run as it was.
struct Held_Results {
  Held_Results() { file_units::hold_replacements(); }
  ~Held_Results() { file_units::abandon_replacements(); }
  Held_Results(const Held_Results&) = delete;
  Held_Results& operator=(const Held_Results&) = delete;
};

void Run_Job(int new_pcr, std::optional<int> reader_arg) {
  Run_Scope run(job::Job());
  const Held_Results held;
  run_one_job(job::Job(), new_pcr, reader_arg);
}

namespace {

void run_one_job(job::Refinement_Job& J, int new_pcr, std::optional<int> reader_arg) {
  J.Status.Run_Error = false;
  Run_Clock(J, 1);
  Open_Run_File(J, new_pcr == 1 ? -1 : 1, 1, 1);
  stop_on_run_error(J);
  Open_Run_File(J, 2, 1, 1);
  stop_on_run_error(J);

  const std::vector<std::string> banner = Banner_Lines();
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
    file_units::write_line(unit, fixfmt::trimmed(J.Status.Date_Text));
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

  int status = 0;
  switch (std::abs(J.Control.Cry)) {
    case 3:
      Run_SimAnneal(J, 1, J.Control.Nre);
      break;
    case 2:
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
  Get_Date_Time(J, date, time);
  write_both("");
  write_both(" => Run finished at: " + fixfmt::trimmed(J.Status.Date_Text));
  Write_Message(J, "");
  Write_Message(J, Run_Date_Line("END  ", date, time));
  Close_Result_File(J, Unit::Summary);
  // The last merged-intensity file of the job is still open on the reflection unit.
  Close_Result_File(J, Unit::Hkl_Input);
  // Every result of the job is written: they take the places of the older files together, or,
  // when one could not be written or placed, none does. The listing follows, telling why.
  // A listing that cannot take its place (closed last, to carry the outcome) keeps them out too.
  std::string refused, reason;
  const std::string listing = file_units::name_of(Unit::Listing);
  const bool listing_placed = listing.empty() || file_units::replace_refusal(listing).empty();
  if (!listing_placed) file_units::abandon_replacements();
  if (!listing_placed || !file_units::commit_replacements(&refused, &reason)) {
    std::vector<std::string> lines;
    if (!refused.empty()) lines.push_back(" => Error replacing file: " + refused + " (" + reason + ")");
    lines.push_back(" => No result of this run is kept: the files of an earlier run stay");
    for (const std::string& line : lines) {
      Out_Line(line);
      Write_Message(J, line);
    }
    J.Status.Job_Abnormal_End = true;
  }
  Close_Result_File(J, Unit::Listing);
}

}  // namespace

}  // namespace tavrel
