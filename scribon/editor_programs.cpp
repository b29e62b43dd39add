// Programs the editor starts: the refinement program on the current control file (waited for,
// then the control file it rewrote offered for reloading), the companion programs, the
// external text editor and the user tools. Every program gets an argument vector; none is
// started through a shell.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "scribon/dialog_support.h"
#include "scribon/editor.h"
#include "scribon/editor_shell.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/reader/reader_data.h"
#include "text/fixed_format.h"

namespace scribon {

namespace {

namespace fs = std::filesystem;

std::string name_part(Scribon_State& S, const std::string& path) {
  const auto sep = path.find_last_of(S.Editor_State.Dir_Sep);
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

bool same_folder(const std::string& a, const std::string& b) {
  std::error_code ec;
  const fs::path pa = a.empty() ? fs::current_path(ec) : fs::path(a);
  const fs::path pb = b.empty() ? fs::current_path(ec) : fs::path(b);
  return fs::equivalent(pa, pb, ec);
}

bool exists(const std::string& path) { return platform::file_exists(path); }

// The last lines a run printed (where its result or its error is), one box line each.
std::string output_tail(const std::string& output) {
  std::string text;
  for (const std::string& l : platform::last_lines(output, 15)) text += (text.empty() ? "" : "\r") + l.substr(0, 132);
  return text;
}

}  // namespace

bool Start_Program(const std::vector<std::string>& argv, bool wait, const std::string& folder) {
  if (argv.empty() || fixfmt::trimmed(argv[0]).empty()) return false;
  platform::Process_Request r;
  r.argv = argv;
  r.wait = wait;
  r.folder = folder;
  const platform::Process_Result res = platform::run_process(r);
  if (res.started) return true;
  // The system's reason, without the program's name that the runner puts before it.
  std::string reason = res.error;
  if (const auto colon = reason.rfind(": "); colon != std::string::npos) reason = reason.substr(colon + 2);
  dialog_support::error_box(" => The program " + argv[0] + " could not be started" +
                            (reason.empty() ? std::string() : " (" + reason + ")"));
  return false;
}

void Run_Tavrel(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  std::string run = fixfmt::trimmed(S.Editor_State.File_Code);
  if (run.empty()) {
    // No control file held: the one to run is chosen; the code held stays blank.
    std::string chosen;
    pull_kit::WSelectFile("Tavrel Input File|*.pcr|", 0, chosen, "Tavrel Files (PCR)");
    if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) return;
    chosen = fixfmt::trimmed(chosen);
    if (const std::string folder = folder_of(S, chosen); !folder.empty()) platform::change_folder(folder);
    // Cut only at a dot of the file's own name: a name without extension in a folder with a dot
    // (v1.2/x) cut at the folder's dot would run another job (v1 beside that folder) and write
    // over its results.
    run = name_without_extension(S, chosen);
  }
  // The control data are written first when they were not saved since they were read; edits
  // made after a save are not written.
  if (!S.Editor_State.Saved) Save_Control_File(S);
  // A name chosen blank starts nothing: the refinement program given no name asks for one on the
  // input it shares with the editor, its question taken with its output and never shown, while
  // the editor waits on it (the editor would hang).
  if (run.empty()) return;

  std::string data;
  if (J.Reader.Single_Layout) {
    const bool found = exists(run + ".dat") || exists(run + ".int") || exists(run + ".csv");
    if (!found && std::abs(J.Control.Job(1)) <= 1) {
      std::string chosen;
      pull_kit::WSelectFile("Tavrel Data File|*.dat;*.int;*.csv|", 0, chosen, "Tavrel Files (DAT, INT, etc)");
      // The whole name: the refinement program takes the extension as the data file's format, and
      // cut before its "." the name would make it read a file of another extension (a .dat of
      // that name) in place of the one chosen, or none.
      if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) == 1) data = chosen;
    }
  }

  // The program runs in the control file's folder on the bare names; a data file chosen in
  // another folder keeps its folder, so that the program finds it. Without its folder (or run
  // in another working folder) the run would read another file of that name, or none, and could
  // end well on data that were not chosen (a failure reported as success).
  const std::string run_folder = folder_of(S, run);
  if (!data.empty() && same_folder(folder_of(S, data), run_folder)) data = name_part(S, data);
  std::string program = fixfmt::trimmed(S.Editor_State.Tavrel);
  // A blank setting starts the default program, not the run name as a program: that would
  // run whatever file bears the control file's name, a command chosen by the input (unsafe).
  if (program.empty()) program = Default_Tavrel(S);
  // The suite's own build beside the editor comes before the search path.
  std::vector<std::string> argv = {platform::suite_program(program), name_part(S, run)};
  if (!data.empty()) argv.push_back(data);
  // What the run prints, on either stream, is kept to be shown when the run fails: without a
  // terminal it would be lost.
  platform::Process_Request r;
  r.argv = argv;
  r.wait = true;
  r.folder = run_folder;
  r.capture_output = true;
  const platform::Process_Result res = platform::run_process(r);
  // A program that could not be started, or a run that failed, is said with the system's reason
  // or the last lines the run printed; the reload question follows either way.
  if (!res.started) {
    std::string reason = res.error;
    if (const auto colon = reason.rfind(": "); colon != std::string::npos) reason = reason.substr(colon + 2);
    dialog_support::error_box(" => The program " + argv[0] + " could not be started" +
                              (reason.empty() ? std::string() : " (" + reason + ")"));
  } else if (res.exit_status != 0) {
    const std::string report = output_tail(res.output);
    dialog_support::error_box(" => The run of " + argv[0] + " on " + name_part(S, run) + ".pcr failed" +
                              (res.exit_status > 0 ? " (exit status " + std::to_string(res.exit_status) + ")" : "") +
                              (report.empty() ? std::string() : "\r" + report));
  }

  pull_kit::WMessageBox(platform::Buttons_Yes_No, platform::Icon_Question, 1, "Re-load PCR File?", "");
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) == platform::Answer_Yes) Open_Control_File(S);
}

}  // namespace scribon
