#include "graviel2006/dialogs/refinement.h"
#include "graviel2006/text_helpers.h"

#include <filesystem>
#include <fstream>

#include "graviel2006/graphics/plot.h"
#include "graviel2006/io/prf_file.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"
#include "text/file_names.h"
#include "text/number_words.h"
#include "text/text_lines.h"
#include "graviel2006/job/graviel2006_job.h"

namespace fs = std::filesystem;

namespace graviel2006 {
namespace {

bool exists(const std::string& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

std::string without_folder(Graviel2006_Job& G, const std::string& s) {
  const auto sep = s.rfind(G.Config.PathSep);
  return sep == std::string::npos ? s : s.substr(sep + 1);
}

// The working folder follows the folder of the file chosen in a selector.
void follow_folder(Graviel2006_Job& G, const std::string& path) {
  const auto sep = path.rfind(G.Config.PathSep);
  if (sep == std::string::npos) return;
  std::error_code ec;
  fs::current_path(sep == 0 ? std::string(1, G.Config.PathSep) : path.substr(0, sep), ec);
}

// A program of the suite folder: the folder, the separator and the name. The name is joined
// without its leading blanks: on a command line a blank after the separator would split the
// command there, and the run would start the folder, not the program, and fail without a word
// (the folder's own leading blanks only begin the command line).
std::string program_path(Graviel2006_Job& G, const std::string& name) {
  return trim(G.Config.SuiteDir) + G.Config.PathSep + trim(name);
}

}  // namespace

std::string Suite_Program_Path(Graviel2006_Job& G, const std::string& name) { return program_path(G, name); }

// The command is not cut at 256 characters (nor the sequential one at 250): a cut would shorten
// the code or the data word, or drop "lprompt", and the program would run another job than the
// one chosen, with nothing said (a failure reported as success).
std::vector<std::string> Refinement_Command(Graviel2006_Job& G, const std::string& code, const std::string& data_word) {
  // The name as set, less its trailing blanks, tells the build: a name that begins with a blank
  // begins with neither "w" nor "tavrelw". On the command line its leading blanks only separate
  // words, so the program word itself is the name without them.
  const std::string name = trim_right(G.Config.SuiteExeName);
  const bool windowed = (!name.empty() && name[0] == 'w') || name.rfind("tavrelw", 0) == 0;
  const std::string program = trim(name);
  std::vector<std::string> argv;
  if (!windowed) argv = words(G.Config.ConsolePrefix);
  argv.push_back(program);
  // The code and the data word are one argument each, so a leading blank stays part of the name
  // (as the quotes around a name with a blank keep it on a command line).
  argv.push_back(trim_right(code));
  if (!trim_right(data_word).empty()) argv.push_back(trim_right(data_word));
  if (!windowed) argv.push_back("lprompt");
  return argv;
}

bool Control_File_Needs_No_Data(const std::string& pcr_file) {
  std::ifstream in(pcr_file);
  if (!in) return false;
  std::vector<std::string> lines;
  std::string line;
  // Six lines are examined; the seventh is read only as the value line of a "!Job" on the sixth.
  for (int i = 0; i < 7 && file_units::get_line(in, line); ++i) lines.push_back(cut(line, 256));
  for (std::size_t i = 0; i < lines.size() && i < 4; ++i)
    if (lines[i].find("NPATT") != std::string::npos) return true;
  for (std::size_t i = 0; i + 1 < lines.size() && i < 6; ++i)
    if (lines[i].find("!Job") != std::string::npos) {
      const std::optional<int> job = number_words::first_int(lines[i + 1]);
      if (job && (std::abs(*job) == 2 || std::abs(*job) == 3)) return true;
    }
  return false;
}

void Run_Refinement(Graviel2006_Job& G, int& status) {
  status = -1;
  std::string pcr = trim_right(cut(G.Config.CurrentPcrFile, 256));
  pull_kit::WSelectFile("Input PCR File|*.pcr;*.new|", 0, pcr, "Tavrel Program");
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1 || trim(pcr).empty()) return;
  // The chosen names (this one and the data file's) are not cut to 256 characters: a longer
  // path cut there names another file or none, and the run would read, copy and run another job
  // than the one chosen, with nothing said.
  pcr = trim_right(pcr);
  follow_folder(G, pcr);
  const bool no_data = Control_File_Needs_No_Data(pcr);
  std::string code = pcr;
  // The dot of the file's own name: a dot in a folder would cut the code inside the folder and
  // run another job than the one chosen.
  const auto dot = file_names::last_dot(pcr);
  if (dot != std::string::npos) {
    const std::string ext = pcr.substr(dot);
    code = pcr.substr(0, dot);
    if (ext.find("new") != std::string::npos || ext.find("NEW") != std::string::npos)
      pull_kit::IOsCopyFile(pcr, code + ".pcr");
  }
  std::string data;
  if (!no_data) {
    if (exists(code + ".dat")) {
      data = code;
      G.Config.Last_Data_File = cut(code + ".dat", 512);
    } else if (exists(code + ".int")) {
      data = code;
      G.Config.Last_Data_File = cut(code + ".int", 512);
    } else {
      std::string chosen = trim_right(G.Config.Last_Data_File);
      pull_kit::WSelectFile("Input DAT INT Files|*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|", 0, chosen,
                            "Tavrel Program");
      if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1 || trim(chosen).empty()) return;
      data = trim_right(chosen);
      // The setting holds 512 characters; it is only offered to this selector again, which
      // shows the name it offers.
      G.Config.Last_Data_File = cut(data, 512);
      follow_folder(G, data);
    }
  }
  code = without_folder(G, code);
  data = without_folder(G, data);
  G.Config.CurrentPcrFile = code + ".pcr";
  std::string prf = code + ".prf";
  // An argument vector: names with blanks reach the program as one word each, no shell between.
  pull_kit::IOsCommand(Refinement_Command(G, code, data), false, true);
  if (!exists(prf)) prf = code + "_1.prf";
  ++G.Store.nperfiles;
  bool error = true;
  std::string message;
  Profile_Slot& slot = Slot(G, G.Store.nperfiles);
  Read_PRF_File(G, prf, slot.pattern, slot.display, error, message);
  if (error) {
    Show_Error_Box(message.compare(0, 8, "ERROR 00") == 0 ? "PRF File not found" : "Unknown PRF Format");
    --G.Store.nperfiles;
    return;
  }
  status = 0;
}

void Sequential_Refinement_Setup(Graviel2006_Job& G, std::string& answer, int& status, std::string& message) {
  answer.clear();
  status = -1;
  message.clear();
  pull_kit::WDialogLoad(151);
  pull_kit::WDialogSelect(151);
  pull_kit::WDialogPutInteger(1401, 1);
  pull_kit::WDialogPutInteger(1402, 2);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  for (;;) {
    int type = 0;
    pull_kit::Win_Message m;
    pull_kit::WMessage(type, m);
    if (type == platform::Event_Expose && m.win == 0) {
      Plot_Repaint(G);
      continue;
    }
    if (type == platform::Event_Close_Request && m.dialog == 151) m.value = 2, type = platform::Event_Push_Button;
    if (type != platform::Event_Push_Button || m.dialog != 151) continue;
    pull_kit::WDialogSelect(151);
    if (m.value == 1400) {
      std::string name;
      pull_kit::WSelectFile("Input PCR File (*.pcr)|*.pcr|", 0, name, "Select PCR file");
      if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) == 1) {
        follow_folder(G, name);
        // The file's own extension only, as for the single run (a folder's dot would name
        // another job).
        const auto dot = file_names::last_dot(name);
        pull_kit::WDialogSelect(151);
        pull_kit::WDialogPutString(1326, dot == std::string::npos ? name : name.substr(0, dot));
      }
    } else if (m.value == 2) {
      message = "Cancelled";
      pull_kit::WDialogUnload(151);
      return;
    } else if (m.value == 1) {
      std::string pcr, dat;
      int first = 0, last = 0;
      pull_kit::WDialogGetString(1326, pcr);
      pull_kit::WDialogGetString(1407, dat);
      pull_kit::WDialogGetInteger(1401, first);
      pull_kit::WDialogGetInteger(1402, last);
      auto add = [&](const std::string& piece) { answer = trim_right(answer) + " " + piece; };
      answer = "cyc";
      // Each piece follows the trimmed line after one blank: the codes go in as typed (their
      // trailing blanks go with the next trimming), the numbers keep their leading blanks.
      add(cut(pcr, 200));
      add(cut(dat, 200));
      add(fixfmt::I(first, 6));
      add(fixfmt::I(last, 6));
      for (int box = 1403; box <= 1406; ++box) {
        int ticked = 0;
        pull_kit::WDialogGetCheckBox(box, ticked);
        add(ticked ? "Y" : "N");
      }
      // The line is not cut to its 250 characters: two long codes would push the last words out
      // (the data code, the numbers, the switches), and the series would run other files or keep
      // other results than the ones asked, with nothing said.
      status = 0;
      pull_kit::WDialogUnload(151);
      return;
    }
  }
}

std::vector<std::string> Sequential_Command(Graviel2006_Job& G, const std::string& answer) {
  std::vector<std::string> argv{program_path(G, G.Config.SuiteExeName)};
  for (const std::string& w : words(answer)) argv.push_back(w);
  return argv;
}

}  // namespace graviel2006
