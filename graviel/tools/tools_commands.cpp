// A buffer file of the working folder and a terminal window there (tools_commands.h).
#include "graviel/tools/tools_commands.h"

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "graviel/base/macros.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/dialogs/selection_dialogs.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/program_runner.h"
#include "patterns/ksx_layout_buffer_list.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr int Buffer_Unit = 40;

void message(graviel::Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message:", platform::Buttons_OK, platform::Icon_Information);
}

void buffer_box(graviel::Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(trim(text), "Graviel", platform::Buttons_OK, platform::Icon_Information);
}

// A file name as the buffer list is read back: bare, or between double quotes when the bare name
// would not read as itself (a blank, a tab or a comma in it, or a first character that marks a
// comment line). Written bare, such a name would be read back as its first word or skipped: the
// list would load another file than the one listed, or drop it without a word.
std::string listed_name(const std::string& n) {
  auto reads_back = [](const std::string& line, const std::string& wanted) {
    KSX_Pattern_Layouts::Line_Source source(line, "");
    const KSX_Pattern_Layouts::Buffer_List list = KSX_Pattern_Layouts::read_buffer_list(source);
    return list.names.size() == 1 && list.names[0] == wanted;
  };
  if (reads_back(n, n)) return n;
  const std::string quoted = "\"" + n + "\"";
  return reads_back(quoted, n) ? quoted : n;
}

}  // namespace

std::string create_buffer_file(Graviel_Job& G) {
  std::string pattern;
  get_extension_box(G, pattern);
  if (!G.Plot_State.Lecture_ok) return "";
  pattern = trim(pattern);
  const std::string extension = pattern.size() > 2 ? pattern.substr(2) : std::string();  // after its "*."

  // The bare listing of the working folder: the names of its entries, files and folders alike,
  // that the pattern matches (letters of either case, "*" and "?" as wildcards), in name order.
  // It is made here rather than by a "dir <pattern> /B > file" command run by the shell: the
  // typed pattern would reach the shell and run its characters as commands (unsafe handling of
  // input).
  namespace fs = std::filesystem;
  const std::string folder_text = trim(G.Plot_State.data_directory);
  const fs::path folder = folder_text.empty() ? fs::current_path() : fs::path(folder_text);
  const std::string buffer_name = "data_" + extension + ".buf";
  const std::string name = (folder / buffer_name).string();
  const auto matches = [&](const std::string& n) { return ::fnmatch(pattern.c_str(), n.c_str(), FNM_NOESCAPE | FNM_CASEFOLD) == 0; };
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string n = e.path().filename().string();
    if (matches(n)) names.push_back(n);
  }
  // The listing went into the buffer file, which exists before the folder is listed: a pattern
  // that matches its name lists it too, also on the first run.
  if (matches(buffer_name) && std::find(names.begin(), names.end(), buffer_name) == names.end()) names.push_back(buffer_name);
  std::sort(names.begin(), names.end());

  if (names.empty()) {
    // The listing went into the buffer file, which is then removed: no buffer file of this
    // extension is left, also none from an earlier listing.
    fs::remove(name, ec);
    buffer_box(G, " no data file with " + pattern + " extension in the current folder !");
    return "";
  }
  if (open_output_unit(G, Buffer_Unit, name, file_units::Mode::Replace) != file_units::IO_OK) {
    message(G, " => Error writing file: " + name + " (" + output_failure_reason(G, Buffer_Unit) + ")");
    return "";
  }
  for (const std::string& n : names) file_units::write_line(Buffer_Unit, listed_name(n));
  if (file_units::close(Buffer_Unit) != file_units::IO_OK) {
    message(G, " => Error writing file: " + name + " (" + output_failure_reason(G, Buffer_Unit) + ")");
    return "";
  }
  buffer_box(G, " data.buf buffer file has been created (" + fixfmt::I(static_cast<long long>(names.size()), 4) +
                    " with files extension = " + pattern + ").");
  G.Plot_State.info_box = push_kit::Message_Box("Edit buffer file ?", "", platform::Buttons_Yes_No, platform::Icon_Question);
  if (G.Plot_State.info_box == platform::Answer_Yes) edition_fichier(G, name);
  return name;
}

// The interpreter's window is started with an argument vector and the folder last used for files
// as the child's own folder, not through a command file "cd <folder>" + interpreter run by the
// shell: a folder name holding the shell's characters would run as commands of its own (unsafe
// handling of a path). Nothing is written, so nothing is left to remove.
void open_dos_window(Graviel_Job& G) { start_arguments_in(G, {"x-terminal-emulator"}, G.Data_Import.current_folder); }

// The folder goes as one argument, not appended to a command line that is split into words: a
// folder name holding blanks or quotes would give the file manager other arguments than the
// folder (a path changed by input).
void open_file_manager(Graviel_Job& G) {
  const std::string dir = trim(G.Plot_State.data_directory);
  start_arguments(G, {"xdg-open", dir.empty() ? std::string(".") : dir}, false);
}

void run_calculator(Graviel_Job& G) {
  static const char* const calculators[] = {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"};
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  for (const char* name : calculators) {
    std::size_t from = 0;
    while (from <= folders.size()) {
      const std::size_t to = std::min(folders.find(':', from), folders.size());
      const std::string folder = folders.substr(from, to - from);
      std::error_code ec;
      const std::filesystem::path p = std::filesystem::path(folder.empty() ? "." : folder) / name;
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
