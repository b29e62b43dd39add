/*
 * Keeps a list of five paths in G.Config.Recent_Files, stored one per line in a text file in the
 * start folder, and mirrors it in five menu items. Read_Recent_Files fills the list,
 * Update_Recent_Files puts it into the menu and Write_Recent_Files stores it. An entry "-" marks a
 * free slot in the list and in its file. Open_Recent_File chooses the loader by extension and does
 * not edit the list itself; after a pattern or .prf load it refreshes the menu.
 */
#include "graviel2006/io/recent_files.h"
#include "graviel2006/text_helpers.h"

#include <array>
#include <fstream>

#include "graviel2006/io/buffer_files.h"
#include "graviel2006/io/data_files.h"
#include "graviel2006/io/prf_file.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/text_lines.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

const std::array<int, 5> Items = {40038, 40067, 40068, 40069, 40070};

std::string list_path(Graviel2006_Job& G) { return trim_right(G.Config.Start_Directory) + G.Config.PathSep + G.Config.Recent_File_Name; }

}  // namespace

void Read_Recent_Files(Graviel2006_Job& G) {
  std::ifstream in(list_path(G));
  if (!in) return;
  std::string line;
  // A short or absent file leaves the remaining entries as they were, so the "-" marks set at
  // start-up survive.
  for (std::size_t k = 0; k < 5 && file_units::get_line(in, line); ++k) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The line whole, not its first 200 characters: the list keeps longer paths whole, and a
    // cut one would reopen another file than the one listed (a failure reported as success).
    G.Config.Recent_Files[k] = line;
  }
}

void Write_Recent_Files(Graviel2006_Job& G) {
  std::string text;
  for (const std::string& e : G.Config.Recent_Files) text += trim_right(e) + "\n";
  platform::write_text_file(list_path(G), text);
}

void Update_Recent_Files(Graviel2006_Job& G) {
  auto menu = platform::Resources.menus.find(30001);
  for (std::size_t k = 0; k < 5; ++k) {
    const bool empty = trim_right(G.Config.Recent_Files[k]) == "-";
    const std::string label = std::to_string(k + 1) + ". " + (empty ? std::string("<Empty>") : G.Config.Recent_Files[k]);
    if (menu != platform::Resources.menus.end())
      if (platform::Menu_Item* it = menu->second.item(Items[k])) it->text = label;
    // A free slot is shown but disabled, so its "-" cannot be picked from the menu as a file name.
    pull_kit::WMenuSetState(Items[k], 1, empty ? 0 : 1);
  }
  if (platform::window(0)) platform::changed(0, platform::Change::Menu);
}

void Open_Recent_File(Graviel2006_Job& G, const std::string& name) {
  // Trailing blanks only: a leading blank belongs to the file's name.
  const std::string n = trim_right(name);
  if (n.empty()) {
    Show_Error_Box("Bad name: len_trim=0");
    return;
  }
  const auto dot = n.rfind('.');
  if (dot == std::string::npos) {
    Show_Error_Box("Bad name: without extension");
    return;
  }
  // The dot is part of the extension and the comparison is exact: "run.DAT" opens, while "run.Dat"
  // ends at the last error box.
  const std::string ext = n.substr(dot, 10);
  for (const char* e : {".dat", ".DAT", ".xy", ".XY", ".xys", ".XYS", ".bac", ".BAC", ".gss", ".GSS"})
    if (ext == e) {
      Open_Data_Files(G, n);
      Update_Recent_Files(G);
      return;
    }
  if (ext == ".prf" || ext == ".PRF") {
    Open_Prf_File(G, n);
    Update_Recent_Files(G);
    return;
  }
  if (ext == ".buf" || ext == ".BUF") {
    Load_Buffer_File(G, n);
    return;
  }
  Show_Error_Box("Unknown file extension ");
}

}  // namespace graviel2006
