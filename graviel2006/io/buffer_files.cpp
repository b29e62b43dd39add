#include "graviel2006/io/buffer_files.h"
#include "graviel2006/text_helpers.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "graviel2006/io/data_files.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006/io/recent_files.h"
#include "patterns/ksx_layout_buffer_list.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace kdp = KSX_Diffraction_Patterns;
namespace kpl = KSX_Pattern_Layouts;

// The first item of a free-format read of a file line: a name in quotes or in apostrophes may
// hold blanks.
std::string first_item(std::string_view line) {
  if (!line.empty() && line[0] == '\'') {
    const std::size_t e = line.find('\'', 1);
    return std::string(line.substr(1, e == std::string_view::npos ? std::string_view::npos : e - 1));
  }
  return kpl::first_buffer_item(line);
}

// The list of a buffer file. Header lines, before the first file line, are told on the line
// left-adjusted over blanks only: "!" or "#" first a comment, "COMMENT" or "TITLE" a title from
// character 9 or 7 on (the last one counts). A tab is no blank there: a line that a tab leads is
// the first file line. Every further line up to the first blank one (blanks only, a tab is none)
// is a file line, also one whose first item is empty (a line led by a comma, a line of tabs):
// that name is sought, and fails. The line is kept as it stands, leading blanks and all: a line
// with a folder is the path itself.
kpl::Buffer_List buffer_list(kpl::Buffer_Source& source) {
  kpl::Buffer_List list;
  std::string_view raw;
  bool header = true;
  while (source.next(raw)) {
    if (header) {
      const std::string_view line = kpl::left_adjusted(raw);
      if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
      if (line.substr(0, 7) == "COMMENT" || line.substr(0, 5) == "TITLE") {
        const std::size_t from = line[0] == 'C' ? 8 : 6;
        list.title = std::string(line.size() > from ? line.substr(from) : std::string_view());
        continue;
      }
      header = false;
    }
    if (kpl::left_adjusted(raw).empty()) break;
    const std::string_view line = kpl::left_adjusted(raw, " \t");
    list.names.push_back(first_item(line));
    list.lines.emplace_back(raw);
  }
  return list;
}

}  // namespace

void Write_Buffer_File(Graviel2006_Job& G) {
  std::string name;
  pull_kit::WSelectFile("Buffer Data File (*.buf)|*.buf|", 0, name, "Save Buffer Data File", true);
  // A list written over a data file of the profiles open would destroy that input: refused.
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1 || trim(name).empty() || Export_Refused(G, name)) return;
  std::error_code ec;
  if (std::filesystem::exists(name, ec) && !Ask_Yes_No("The file exist,\rDo you want overwrite it?", "Over Write BUF file?"))
    return;
  std::string text;
  for (int i = 1; i <= G.Store.nperfiles; ++i) {
    const Profile_Display_Record& r = Slot(G, i).display;
    if (profile_kind(r) != "DATA") continue;
    // A profile without a folder (a bare name of a buffer list) is written as its bare name, to be
    // found again beside the buffer file: the separator before it would name a file of the root
    // folder, another file than the one loaded (an input misread at the next load).
    const std::string dir = trim_right(r.directory);
    text += (dir.empty() ? std::string() : dir + G.Config.PathSep) + trim_right(r.file_name) + "\n";
  }
  // Through a temporary file renamed into place: a failed write keeps the earlier file.
  if (!platform::write_text_file(name, text)) Show_Error_Box("Unable to write buffer file!");
}

void Load_Buffer_File(Graviel2006_Job& G, const std::string& name_in) {
  std::string name = trim_right(name_in);
  if (name.empty()) {
    pull_kit::WSelectFile("Buffer Data File (*.buf)|*.buf|", 0, name, "Load Buffer Data File");
    if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1 || trim(name).empty()) return;
    name = trim_right(name);
  }
  std::error_code ec;
  if (!std::filesystem::exists(name, ec)) {
    pull_kit::WMessageBox(platform::Buttons_OK_Cancel, platform::Icon_Exclamation, 1, "File doesn't exist...",
                          "File doesn't exist");
    if (pull_kit::WInfoDialog(pull_kit::Exit_Button) != 1) return;
  }
  Add_Recent_File(G, name);
  Update_Recent_Files(G);
  int format = 1;
  if (!ask_data_format(format)) return;
  G.Store.Data_Format_Number = format;
  const auto sep = name.rfind(G.Config.PathSep);
  // A name without a folder is in the current one: an empty folder would make each bare listed
  // name a file of the root folder, another file than the one listed (an input misread).
  const std::string buffer_folder = sep == std::string::npos ? std::string(".") : name.substr(0, sep);
  KSX_Pattern_Layouts::Buffer_Source source;
  std::string reason;
  if (!KSX_Pattern_Layouts::load_file(name, source, reason)) {
    Show_Error_Box("Unable to read buffer file ");
    return;
  }
  const auto list = buffer_list(source);
  if (list.title) G.Preferences.DisplayPreferences.Title2DMulti = trim_right(list.title->substr(0, 50));
  const int held_before = G.Store.nperfiles;
  const bool was_empty = held_before == 0;
  for (std::size_t i = 0; i < list.names.size(); ++i) {
    if (G.Store.nperfiles + 1 > MaxProfiles) {
      Show_Error_Box("The maximum number of profiles has been attained!");
      return;
    }
    // A line with a folder is the path itself, its folder the text before the last separator;
    // a bare name is found in the buffer file's folder and keeps no folder of its own.
    const std::string line = trim_right(list.lines[i]);
    const auto s = line.rfind(G.Config.PathSep);
    const std::string file =
        s == std::string::npos ? list.names[i] : first_item(kpl::left_adjusted(line.substr(s + 1), " \t"));
    const std::string folder = s == std::string::npos ? std::string() : line.substr(0, s);
    const std::string path = s == std::string::npos ? buffer_folder + G.Config.PathSep + file : line;
    ++G.Store.nperfiles;
    Profile_Slot& slot = Slot(G, G.Store.nperfiles);
    Init_Pattern(slot.pattern);
    kdp::Read_Diffraction_Pattern(trim_right(path), slot.pattern, Format_Keyword(format));
    if (kdp::Pattern_Error) {
      // The profiles of this list are dropped and the files after the bad one are not read, but
      // the profiles the store held before the load stay (the store is not emptied): they may
      // carry the user's unsaved edits (excluded regions, treatments), which one unreadable
      // listed file would destroy without a question (damage to unsaved work).
      Show_Error_Box("ERROR Opening file: " + trim_right(file) + "\n" + kdp::Pattern_Error_Message());
      G.Store.nperfiles = held_before;
      break;
    }
    kdp::Release_Pattern_Arrays(slot.pattern, "DATA");
    Init_Profile_Record(slot.display);
    slot.display.file_name = file;
    slot.display.directory = folder;
    slot.display.kind = "DATA";
    bool refused = true;
    std::string message;
    Convert_Xspace(G, slot.pattern, slot.display, refused, message);
    if (refused) {
      Show_Error_Box(message);
      --G.Store.nperfiles;
    }
  }
  G.Store.Multi_File_Set_Loaded = was_empty && G.Store.nperfiles > 1;
}

}  // namespace graviel2006
