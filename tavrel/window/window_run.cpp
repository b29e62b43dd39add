#include "tavrel/window/window_run.h"

#include <filesystem>
#include <vector>

#include "platform/pull_kit/pull_kit.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/main_program.h"
#include "tavrel/messages.h"
#include "tavrel/cycle/agreement_factors.h"
#include "tavrel/run_driver.h"
#include "tavrel/run_state.h"
#include "tavrel/window/progress_plot.h"
#include "tavrel/window/window_messages.h"
#include "tavrel/window/window_state.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/number_words.h"

namespace tavrel::window {

namespace {

constexpr std::size_t Command_Length = 512;  // characters of the command text of a series

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string trim_left(const std::string& s) {
  const auto i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

// Removes the first word of text (up to its first blank) and left-adjusts the rest.
std::string drop_word(const std::string& text) {
  const auto b = text.find(' ');
  return b == std::string::npos ? std::string() : trim_left(text.substr(b));
}

// Each line reaches the log at once: a series ended by a signal leaves the record of its
// finished runs, whose listings it removes.
void log_line(const std::string& line) {
  file_units::write_line(Log_Unit, line);
  file_units::flush(Log_Unit);
}

// Keeps a result file under its numbered name when the run wrote it. A copy that fails is
// named in the log and in the pane (the next run replaces the source); false then.
bool keep_copy(job::Refinement_Job& J, const std::string& from, const std::string& to) {
  // The copy is a result too: a name that is a file of the run (a link onto its data) is refused.
  const std::string clash = exists(from) ? Output_Clash_Text(J, to) : std::string();
  if (!exists(from) || (clash.empty() && pull_kit::IOsCopyFile(from, to))) return true;
  const std::string line = " => Error copying file: " + from + " to " + to + (clash.empty() ? "" : " (" + clash + ")");
  log_line(line);
  J.Status.Message_Unit = Screen_Unit;
  Write_Message(J, line);
  J.Status.Message_Unit = Log_Unit;
  return false;
}

// One complete run; its open files are closed (kept) afterwards.
void one_run(job::Refinement_Job& J, std::optional<int> display) {
  Run_Job(0, display);
  for (const std::string& failure : Close_Run_Files(J)) Write_Message(J, failure);
}

[[noreturn]] void command_error(job::Refinement_Job& J, const std::string& text) {
  Write_Message(J, "  ==> Error in command line! cmd_line=" + fixfmt::trimmed(text));
  Write_Message_Stop(J, "Tavrel stopped!", true);
  throw Program_Stop{"Tavrel stopped!", Exit_Failure};  // not reached
}

// The command text of a series: the control file's code (its file saved first as
// <code>_init_save.pcr), the data-file word, the two numbers and the answers; what remains
// after them is left in command.
void read_window_command(job::Refinement_Job& J, std::string& command, Sequential_Options& o, std::string& data_code,
                         std::string& ext) {
  // The command text is a field of 512 characters: the blanks of its padding count in the
  // tests for a blank, so a last word is followed by one.
  const auto field = [](const std::string& t) { return fixfmt::pad(t, Command_Length); };
  std::string text = field(trim_left(fixfmt::trimmed(command)));
  command = fixfmt::trimmed(text);
  if (text.find(' ') == std::string::npos) command_error(J, command);
  J.Status.File_Names(0) = text.substr(0, text.find(' '));
  o.Control_Code = J.Status.File_Names(0);
  pull_kit::IOsCopyFile(o.Control_Code + ".pcr", o.Control_Code + "_init_save.pcr");
  text = field(drop_word(text));
  command = fixfmt::trimmed(text);
  if (text.find(' ') == std::string::npos) command_error(J, command);
  const std::string data_name = text.substr(0, text.find(' '));
  J.Status.File_Names(1) = data_name;
  text = field(drop_word(text));
  command = fixfmt::trimmed(text);
  if (const auto range = number_words::first_ints(text, 2)) {
    o.First = (*range)[0];
    o.Last = (*range)[1];
  } else {
    command_error(J, command);
  }
  const auto dot = file_names::last_dot(data_name);
  if (dot != std::string::npos) {
    data_code = data_name.substr(0, dot).substr(0, 256);
    ext = fixfmt::trimmed(data_name.substr(dot)).substr(0, 6);
  } else {
    data_code = data_name;
    ext = ".dat";
  }
  text = field(drop_word(text));
  if (text.find(' ') != std::string::npos) {
    text = fixfmt::trimmed(drop_word(text));
    bool* flags[5] = {&o.Save_Prf, &o.Save_Hkl, &o.Save_Mic, &o.Save_Dis, &o.Save_Calc};
    for (bool* f : flags) {
      if (!text.empty() && (text[0] == 'y' || text[0] == 'Y')) *f = true;
      if (!text.empty()) text = trim_left(text.substr(1));
    }
    if (!text.empty()) J.Status.Processed_Count = number_words::first_int(text).value_or(0);
  } else {
    text.clear();
  }
  command = text;
}

// The log's banner and the series it analyses.
void write_window_log_head(const Sequential_Options& o, const std::string& R, const std::string& data_code) {
  log_line("");
  log_line("");
  for (const char* l : {"   **********************************************************",
                        "   ** PROGRAM Tavrel.2k (Version 5.30 - Mar2012-Ostrel THK) **",
                        "   **********************************************************",
                        "      Rietveld, Profile Matching & Integrated Intensity",
                        "           Refinement of X-ray and/or Neutron Data",
                        "        (Multi_Pattern: Windows-version - Sequential mode)"})
    log_line(std::string(5, ' ') + l);
  log_line("");
  log_line("                     L O G   F I L E");
  log_line("");
  log_line("");
  log_line(" => Analysis of data files of code: " + fixfmt::trimmed(data_code));
  log_line("    between  numbers " + fixfmt::I(o.First, 4) + " and " + fixfmt::I(o.Last, 4));
  log_line(" => The code of the starting *.pcr file is:" + R);
}

// The results of the run of data file D kept under its name, as the options ask. False when
// one of them could not be kept.
bool keep_window_results(job::Refinement_Job& J, const Sequential_Options& o, const std::string& R, const std::string& D) {
  bool kept = true;
  for (const auto& [from, to] : Series_Kept_Files(J.Control.Nph, R, D, o.Save_Prf, o.Save_Hkl, o.Save_Mic, o.Save_Dis))
    kept = keep_copy(J, from, to) && kept;
  return kept;
}

}  // namespace

void Write_Window_Banner(job::Refinement_Job& J) {
  for (const char* l : {" ", "  **********************************************************",
                        "  ** PROGRAM Tavrel.2k (Version 5.30 - Mar2012-Ostrel THK) **",
                        "  **********************************************************",
                        "                  M U L T I -- P A T T E R N",
                        "       Rietveld, Profile Matching & Integrated Intensity",
                        "           Refinement of X-ray and/or Neutron Data"})
    Write_Message(J, l);
  const std::string& tag = Window_State().Window_OS_Tag;
  if (tag == "WIND") {
    Write_Message(J, "              (Multi_Pattern: Windows-version)");
  } else if (tag == "UNIX") {
    if (OS_Code(J) == "LIN") Write_Message(J, "              (Multi_Pattern:  Linux-version)");
    if (OS_Code(J) == "MAC") Write_Message(J, "              (Multi_Pattern:  MAC OS-version)");
  }
  Write_Message(J, " ");
}

void Run_Command(job::Refinement_Job& J) {
  Window_Program_State& W = Window_State();
  pull_kit::WindowSelect(W.Plot_Pane);
  pull_kit::IGrClear();
  if (J.Status.Seq_Mode != 0) {
    Run_Window(J, W.Sequential_Command);
  } else {
    Write_Window_Banner(J);
    J.Status.Processed_Count = 0;
    one_run(J, 1);
  }
  W.Plot_Reset_Pending = true;
}

Sequential_Options Get_Sequential_Options() {
  Sequential_Options o;
  pull_kit::WDialogLoad(101);
  pull_kit::WDialogShow();
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) != 1) {
    pull_kit::WDialogUnload(101);
    return o;
  }
  pull_kit::WDialogGetString(1007, o.Control_Code);
  pull_kit::WDialogGetString(1009, o.Data_Code);
  pull_kit::WDialogGetString(1011, o.Extension);
  pull_kit::WDialogGetInteger(1014, o.First);
  pull_kit::WDialogGetInteger(1015, o.Last);
  int state = 0;
  bool* flags[5] = {&o.Save_Prf, &o.Save_Hkl, &o.Save_Mic, &o.Save_Dis, &o.Save_Calc};
  const int ids[5] = {1017, 1018, 1019, 1020, 1001};
  for (int k = 0; k < 5; ++k) {
    pull_kit::WDialogGetCheckBox(ids[k], state);
    *flags[k] = state == 1;
  }
  pull_kit::WDialogUnload(101);
  o.Control_Code = fixfmt::trimmed(o.Control_Code);
  o.Data_Code = fixfmt::trimmed(o.Data_Code);
  o.Extension = fixfmt::trimmed(o.Extension).substr(0, 6);
  return o;
}

std::string Chi2_Line(const std::string& file, double chi2) {
  std::string line(80, ' ');
  const auto put = [&](std::size_t col, const std::string& s) {
    if (line.size() < col - 1 + s.size()) line.resize(col - 1 + s.size(), ' ');
    line.replace(col - 1, s.size(), s);
  };
  put(6, " ## Tavrel processing " + file);
  put(60, ": Chi2 = ");
  put(69, fixfmt::G(chi2, 12, 3));
  return fixfmt::trimmed(line);
}

bool Run_Window(job::Refinement_Job& J, std::string& command) {
  J.Status.File_Names(0).clear();
  J.Status.Data_Ext(1).clear();
  J.Status.Processed_Count = 0;
  J.Status.Message_Unit = Screen_Unit;
  const std::string copy = command;
  Sequential_Options o;
  std::string data_code, ext;
  if (!fixfmt::trimmed(command).empty()) {
    read_window_command(J, command, o, data_code, ext);
  } else {
    o = Get_Sequential_Options();
    J.Status.File_Names(0) = o.Control_Code;
    J.Status.File_Names(1) = o.Data_Code;
    data_code = o.Data_Code.substr(0, 256);
    ext = o.Extension.empty() ? ".dat" : o.Extension;
  }
  const std::string R = fixfmt::trimmed(J.Status.File_Names(0));
  if (R.empty()) return false;

  const int step = o.Last >= o.First ? 1 : -1;

  // The extension field holds 6 characters, the dot included.
  if (!ext.empty() && ext[0] != '.') ext = ("." + fixfmt::trimmed(ext)).substr(0, 6);

  // The log of the series, started afresh. Without it the runs' messages would be lost (the
  // listings are deleted after each run): the series does not start. Opening it empties the
  // file at once: a log that is the control file or a data file of the series (a link onto
  // one) is refused before anything is written.
  std::vector<std::string> inputs = {R + ".pcr"};
  for (const std::string& f : Series_Data_Files(fixfmt::trimmed(data_code), ext, o.First, o.Last)) inputs.push_back(f);
  if (const std::string refusal = Open_Run_Log(J, R + ".log", inputs); !refusal.empty()) {
    Error_Message_Box("! Error opening the " + R + ".log file !" + refusal);
    return true;
  }
  J.Status.Message_Unit = Log_Unit;
  write_window_log_head(o, R, data_code);

  J.Status.Message_Unit = Screen_Unit;
  for (const char* l : {" ", "        **********************************************************",
                        "        ** PROGRAM Tavrel.2k (Version 5.30 - Mar2012-Ostrel THK) **",
                        "        **********************************************************",
                        "                       M U L T I -- P A T T E R N",
                        "            Rietveld, Profile Matching & Integrated Intensity",
                        "                 Refinement of X-ray and/or Neutron Data",
                        "                           Sequential Mode", " "})
    Write_Message(J, l);

  // How the numbers of the files are written: plain digits, or zero-padded to a fixed width.
  const int m = std::min(o.First, o.Last);
  int digits = 9;
  Get_Int_Format(m, &digits);
  const std::string m_text = fixfmt::I(m, digits);
  J.Status.File_Names(1) = fixfmt::trimmed(data_code) + m_text;
  J.Status.Data_Ext(1) = ext;
  int width = 0;
  if (!exists(fixfmt::trimmed(J.Status.File_Names(1)) + ext)) {
    std::string padded = fixfmt::trimmed(data_code) + "00000000";
    bool found = false;
    for (int W = 8; W >= digits + 1; --W) {
      padded.replace(padded.size() - static_cast<std::size_t>(digits), static_cast<std::size_t>(digits), m_text);
      if (exists(fixfmt::trimmed(padded) + ext)) {
        width = W;
        found = true;
        break;
      }
      padded.pop_back();
    }
    if (!found) {
      Write_Message(J, "  Command line: " + fixfmt::trimmed(copy));
      Write_Message(J, "  Initial file name: " + fixfmt::trimmed(J.Status.File_Names(1)) + ext);
      Error_Message_Box("Abnormal end... Illegal format of data files' names!: " + fixfmt::trimmed(padded));
      return true;
    }
  }
  Write_Message(J, "    ");
  Write_Message(J, "    ----------------------------------------------------------------------------");
  Write_Message(J, "    -- Running Tavrel (Version 5.20 - Jul2011-Ostrel THK) in sequential mode ... ");
  Write_Message(J, "    ----------------------------------------------------------------------------");
  Write_Message(J, "    ");
  if (!fixfmt::trimmed(copy).empty()) {
    Write_Message(J, "  Command line: " + fixfmt::trimmed(copy));
    Write_Message(J, "    ");
  }
  J.Status.Message_Unit = Log_Unit;
  if (o.Save_Calc) J.Status.Write_Calc_Files = true;

  const int count = (o.Last - o.First + step) / step;
  int failed_count = 0;
  int n = o.First;
  for (int k = 0; k < count; ++k, n += step) {
    // A number wider than the padded width gets its own digits.
    const std::string number = std::to_string(n);
    J.Status.File_Names(1) = fixfmt::trimmed(data_code) +
                    (width > static_cast<int>(number.size()) ? fixfmt::I(n, width, width) : number);
    J.Status.Data_Ext(1) = ext;
    const std::string D = fixfmt::trimmed(J.Status.File_Names(1));
    if (!exists(D + ext)) continue;
    // A job whose refinement ends abnormally is marked in the listing and counted, so that a
    // series with such a run does not end with the message of a normal end.
    const bool earlier = J.Status.Job_Abnormal_End;
    J.Status.Job_Abnormal_End = false;
    one_run(J, std::nullopt);
    const bool failed = J.Status.Job_Abnormal_End;
    J.Status.Job_Abnormal_End = earlier || failed;
    if (failed) ++failed_count;
    ++J.Status.Processed_Count;
    J.Status.Message_Unit = Screen_Unit;
    Write_Message(J, Chi2_Line(D + ext, J.Reflections.Agreement_Stats(1).All.Chi2));
    // A run that ended abnormally is said on a line of its own: its chi2 is no result.
    if (failed) Write_Message(J, "  (abnormal end)");
    J.Status.Message_Unit = Log_Unit;
    pull_kit::IOsDeleteFile(R + ".out");
    pull_kit::IOsDeleteFile(R + ".sum");
    const bool kept = keep_window_results(J, o, R, D);
    // A file whose results were not all kept counts as failed.
    if (!kept && !failed) ++failed_count;
    log_line(std::string(80, '-'));
  }
  J.Status.Message_Unit = Screen_Unit;
  file_units::close(Log_Unit);
  if (J.Status.Processed_Count == 0) {
    Write_Message(J, " WARNING!: No file processed! Check the input code for data files! ");
  } else {
    Write_Message_Num(J, " Number of processed files: ", J.Status.Processed_Count, 0.0, 1);
    if (failed_count > 0) {
      Write_Message_Num(J, " Number of failed files:    ", failed_count, 0.0, 1);
      Write_Message(J, " => Abnormal end...Details in " + R + ".log file");
    } else {
      Write_Message(J, " => Normal end...Details in " + R + ".log file");
    }
  }
  return true;
}

}  // namespace tavrel::window
