#include "tavrel/window/run_files.h"

#include <filesystem>
#include <fstream>

#include "platform/pull_kit/pull_kit.h"
#include "tavrel/run_state.h"
#include "tavrel/window/window_messages.h"
#include "tavrel/window/window_state.h"
#include "text/fixed_format.h"
#include "text/number_words.h"
#include "text/text_lines.h"

namespace tavrel::window {

namespace {

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

const char* const Data_Filter = "Data files|*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|";

// Makes the folder of a chosen file the start and working folder.
void enter_folder(const std::string& folder) {
  if (folder.empty()) return;
  Window_State().Start_Folder = folder;
  pull_kit::IOsDirChange(folder);
}

}  // namespace

// Only a whole "pcr" extension is cut: a cut of "pbso4.pcr_old" would run pbso4.pcr, another
// job, and replace its results.
std::string window_control_code(const std::string& name) {
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos) return name;
  const std::string after = name.substr(dot + 1);
  return after == "pcr" || after == "PCR" || after == "Pcr" || after == "PCr" ? name.substr(0, dot) : name;
}

bool Find_Expected_Data_File(job::Refinement_Job& J, const std::string& code) {
  static const char* const tried[] = {".dat", ".uxd", ".int", "1.int", ".udf", ".csv", ".xrdml"};
  static const char* const stored[] = {".dat", ".uxd", ".int", ".int", ".udf", ".csv", ".xrdml"};
  const std::string c = fixfmt::trimmed(code);
  for (int k = 0; k < 7; ++k) {
    if (exists(c + tried[k])) {
      J.Status.File_Names(1) = c;
      J.Status.Data_Ext(1) = stored[k];
      return true;
    }
  }
  return false;
}

bool Choose_Data_File(job::Refinement_Job& J, const std::string& initial) {
  std::string name = fixfmt::trimmed(initial);
  pull_kit::WSelectFile(Data_Filter, 168, name, "Select data file");
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) return false;
  std::string file, folder;
  Split_Path(name, file, folder);
  enter_folder(folder);
  const auto dot = file.find_last_of('.');
  if (dot != std::string::npos) {
    J.Status.Data_Ext(1) = fixfmt::trimmed(file.substr(dot)).substr(0, 6);
    file.resize(dot);
  }
  J.Status.File_Names(1) = file;
  return true;
}

bool Select_Run_Files(job::Refinement_Job& J) {
  J.Status.Seq_Mode = 0;
  J.Status.File_Names(1).clear();
  std::string chosen = fixfmt::trimmed(Window_State().Start_Folder);
  pull_kit::WSelectFile("PCR files|*.pcr;*.new|", 168, chosen, "Select input PCR file");
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) return true;
  std::string name, folder;
  Split_Path(chosen, name, folder);
  enter_folder(folder);

  // A ".new" file is adopted as the control file: copied over the ".pcr" of the same name.
  const auto dot = name.find_last_of('.');
  if (dot != std::string::npos) {
    const std::string ext = name.substr(dot);
    if (ext.find("new") != std::string::npos || ext.find("NEW") != std::string::npos) {
      const std::string pcr = name.substr(0, dot) + ".pcr";
      pull_kit::IOsCopyFile(name, pcr);
      name = pcr;
    }
  }

  // The control file tells whether the run needs a data file of its own.
  bool multi = false;
  bool job_read = false;
  int job = 0;
  const std::string read_error = "! Error reading the " + name + " file !";
  std::ifstream in(name);
  if (!in) Error_Message_Box("! error opening the " + name + " file !");
  // The title line is passed over; a failure to read it is shown and the scan goes on.
  std::string line;
  if (!file_units::get_line(in, line)) Error_Message_Box(read_error);
  bool found = false;
  while (file_units::get_line(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string head = line.substr(0, 5);
    if (head == "NPATT") multi = true;
    if ((!line.empty() && line[0] == '!') || head == "NPATT" || head == "W_PAT") continue;
    found = true;
    break;
  }
  if (!found) {
    Error_Message_Box(read_error);
  } else if (const std::optional<int> j = number_words::first_int(line)) {
    job = *j;
    job_read = true;
  } else {
    Error_Message_Box(read_error);
  }
  in.close();

  // The code is cut by the rule of a command-line name: a cut of "abc.txt" at its dot would run
  // abc.pcr, another job than the one chosen, and replace its results; kept whole, the run
  // reports that abc.txt.pcr cannot be opened.
  J.Status.File_Names(0) = window_control_code(name);
  // A control file that could not be read is treated as one that needs a data file.
  if (multi || (job_read && (job == 2 || job == 3 || job == -3))) {
    J.Status.File_Names(1) = J.Status.File_Names(0);
    J.Status.Data_Ext(1).clear();
    return false;
  }
  if (Find_Expected_Data_File(J, J.Status.File_Names(0))) return false;
  if (!Choose_Data_File(J, J.Status.File_Names(1))) {
    J.Status.File_Names(1).clear();
    J.Status.Data_Ext(1).clear();
    return true;
  }
  return false;
}

}  // namespace tavrel::window
