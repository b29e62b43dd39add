// A buffer file of the working folder and a terminal window there (tools_commands.h).
#include "graviel/links/tools_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "graviel/links/dialog_builder.h"
#include "graviel/links/program_runner.h"
#include "graviel/shell/graviel_job.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "text/file_units.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

// The one unit number that ties together the open, write, close and failure_reason calls of
// create_buffer_file.
constexpr int Buffer_Unit = 40;

void message(graviel::Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message:", platform::Buttons_OK, platform::Icon_Information);
}

}  // namespace

// Returns the full path of the list written, or an empty string when the dialog is cancelled, the
// extension is blank or refused, nothing matches, or the file cannot be opened or closed.
std::string create_buffer_file(Graviel_Job& G) {
  Dialog_In_Code d(Buffer_Extension_Dialog, "Create buffer file", 160);
  d.add(1, platform::Field_Kind::Label, "Extension of the files to list (e.g. dat):", 5, 5, 150);
  d.add(2, platform::Field_Kind::Text, "", 5, 17, 60);
  d.finish(35);
  if (!pull_kit::WDialogLoad(Buffer_Extension_Dialog)) return "";
  pull_kit::WDialogSelect(Buffer_Extension_Dialog);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const bool ok = pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
  std::string ext;
  // The text is fetched while the dialog is still loaded, so this comes before the unload.
  if (ok) pull_kit::WDialogGetString(item(2), ext);
  pull_kit::WDialogUnload(Buffer_Extension_Dialog);
  // Leading dots and stars go next, so "*.dat", ".dat" and "dat" all give "dat", and "*." ends up
  // empty and counts as no answer.
  ext = trim(adjustl(ext));
  while (!ext.empty() && (ext[0] == '.' || ext[0] == '*')) ext.erase(0, 1);
  if (!ok || ext.empty()) return "";
  // The extension is one word of a file name: no folder part may come with it.
  if (ext.find('/') != std::string::npos || ext.find('\\') != std::string::npos) {
    message(G, " Wrong extension: " + ext);
    return "";
  }

  namespace fs = std::filesystem;
  const std::string folder_text = trim(G.Plot_State.data_directory);
  const fs::path folder = folder_text.empty() ? fs::current_path() : fs::path(folder_text);
  const std::string wanted = "." + l_case(ext);
  std::vector<std::string> names;
  std::error_code ec;
  // With ec, a folder that cannot be opened gives an empty loop instead of an exception and ends
  // in the "No *." message below.
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string n = e.path().filename().string();
    // The comparison ignores case, so "dat" also takes LAB6.DAT; the name is kept in its own case
    // and without its folder.
    if (l_case(e.path().extension().string()) == wanted) names.push_back(n);
  }
  if (names.empty()) {
    message(G, " No *." + ext + " file in " + folder.string());
    return "";
  }
  // Directory iteration has no defined order; sorting makes the list repeatable, with capitals
  // before small letters.
  std::sort(names.begin(), names.end());
  // The extension keeps the case typed: "DAT" gives buffer_DAT.buf.
  const std::string name = (folder / ("buffer_" + ext + ".buf")).string();
  if (file_units::open(Buffer_Unit, name, file_units::Mode::Replace) != file_units::IO_OK) {
    message(G, " => Error writing file: " + name + " (" + file_units::failure_reason(Buffer_Unit) + ")");
    return "";
  }
  file_units::write_line(Buffer_Unit, "! Buffer file created by Graviel: *." + ext + " files of " + folder.string());
  for (const std::string& n : names) file_units::write_line(Buffer_Unit, n);
  if (file_units::close(Buffer_Unit) != file_units::IO_OK) {
    message(G, " => Error writing file: " + name + " (" + file_units::failure_reason(Buffer_Unit) + ")");
    return "";
  }
  G.Plot_State.info_box = push_kit::Message_Box("Edit buffer file ?", "Graviel message:", platform::Buttons_Yes_No,
                                   platform::Icon_Question);
  // The answer decides only whether the editor opens; the path is returned either way.
  if (G.Plot_State.info_box == platform::Answer_Yes) edition_fichier(G, name);
  return name;
}

void open_dos_window(Graviel_Job& G) { start_arguments(G, {"x-terminal-emulator"}, false); }

void open_file_manager(Graviel_Job& G) {
  const std::string dir = trim(G.Plot_State.data_directory);
  start_arguments(G, {"xdg-open", dir.empty() ? std::string(".") : dir}, false);
}

// The outer loop runs over the names, so an earlier calculator in any PATH folder wins over a
// later one in the first folder.
void run_calculator(Graviel_Job& G) {
  static const char* const calculators[] = {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"};
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  for (const char* name : calculators) {
    std::size_t from = 0;
    // The <= lets an empty last entry be tried: "/usr/bin:" has 9 characters, the second pass
    // starts at 9 and looks in ".". An unset PATH likewise gives one pass over ".".
    while (from <= folders.size()) {
      const std::size_t to = std::min(folders.find(':', from), folders.size());
      const std::string folder = folders.substr(from, to - from);
      std::error_code ec;
      const std::filesystem::path p = std::filesystem::path(folder.empty() ? "." : folder) / name;
      // A folder can pass the X_OK test too, hence the regular-file test first.
      if (std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0) {
        start_arguments(G, {name}, false);
        return;
      }
      from = to + 1;
    }
  }
  G.Plot_State.info_box = push_kit::Message_Box("No calculator program found (gnome-calculator, kcalc, galculator, mate-calc, xcalc)",
                                   "Graviel message:", platform::Buttons_OK, platform::Icon_Exclamation);
}

}  // namespace graviel
