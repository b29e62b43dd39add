#include "graviel2006/io/buffer_files.h"
#include "graviel2006/generic/text_helpers.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "graviel2006/io/data_files.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006/io/recent_files.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/startup.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel2006 {
namespace {

namespace kdp = KSX_Diffraction_Patterns;

// The first word of a text; a word in double quotes may hold blanks.
std::string first_word(const std::string& text) {
  const std::string t = trim(text);
  if (!t.empty() && t[0] == '"') {
    const auto e = t.find('"', 1);
    return t.substr(1, e == std::string::npos ? std::string::npos : e - 1);
  }
  const auto e = t.find_first_of(" ,");
  return t.substr(0, e);
}

}  // namespace

void Write_Buffer_File() {
  std::string name;
  pull_kit::WSelectFile("Buffer Data File (*.buf)|*.buf|", 0, name, "Save Buffer Data File", true);
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1 || trim(name).empty()) return;
  std::error_code ec;
  if (std::filesystem::exists(name, ec) && !Ask_Yes_No("The file exist,\rDo you want overwrite it?", "Over Write BUF file?"))
    return;
  std::string text;
  for (int i = 1; i <= nperfiles; ++i) {
    const Profile_Display_Record& r = Slot(i).display;
    if (trim(r.kind.substr(0, std::min<std::size_t>(r.kind.size(), 10))) == "DATA")
      text += trim(r.folder) + Path_Separator + trim(r.name) + "\n";
  }
  // Through a temporary file renamed into place: a failed write keeps the earlier file.
  if (!platform::write_text_file(name, text)) Show_Error_Box("Unable to write buffer file!");
}

void Load_Buffer_File(const std::string& name_in) {
  std::string name = trim(name_in);
  if (name.empty()) {
    pull_kit::WSelectFile("Buffer Data File (*.buf)|*.buf|", 0, name, "Load Buffer Data File");
    if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1 || trim(name).empty()) return;
    name = trim(name);
  }
  std::error_code ec;
  if (!std::filesystem::exists(name, ec)) {
    pull_kit::WMessageBox(platform::Buttons_OK_Cancel, platform::Icon_Exclamation, 1, "File doesn't exist...",
                          "File doesn't exist");
    if (pull_kit::WInfoDialog(pull_kit::Exit_Button) != 1) return;
  }
  Add_Recent_File(name);
  Update_Recent_Files();
  pull_kit::WDialogLoad(104);
  pull_kit::WDialogSelect(104);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) != 1) {
    pull_kit::WDialogUnload(104);
    return;
  }
  int format = 1;
  pull_kit::WDialogGetRadioButton(1001, format);
  pull_kit::WDialogUnload(104);
  if (format < 1 || format > 13) format = 1;  // several banks a file are not listed in buffers
  Data_Format_Number = format;
  const auto sep = name.rfind(Path_Separator);
  const std::string buffer_folder = sep == std::string::npos ? std::string(".") : name.substr(0, sep);
  std::ifstream in(name);
  if (!in) {
    Show_Error_Box("Unable to read buffer file ");
    return;
  }
  const bool was_empty = nperfiles == 0;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = trim(line);
    if (t.empty()) break;
    if (header) {
      if (t[0] == '!' || t[0] == '#') continue;
      if (t.compare(0, 7, "COMMENT") == 0 || t.compare(0, 5, "TITLE") == 0) {
        const std::size_t from = t[0] == 'C' ? 8 : 6;
        DisplayPreferences.Title2DMulti = trim(t.size() > from ? t.substr(from, 50) : std::string());
        continue;
      }
      header = false;
    }
    if (nperfiles + 1 > Max_Profiles) {
      Show_Error_Box("The maximum number of profiles has been attained!");
      return;
    }
    std::string folder, file, path;
    const auto s = t.rfind(Path_Separator);
    if (s != std::string::npos) {
      folder = t.substr(0, s);
      file = first_word(t.substr(s + 1));
      path = t;
    } else {
      file = first_word(t);
      path = buffer_folder + Path_Separator + file;
    }
    ++nperfiles;
    Profile_Slot& slot = Slot(nperfiles);
    Init_Pattern(slot.pattern);
    kdp::Read_Diffraction_Pattern(trim(path), slot.pattern, Format_Keyword(format));
    if (kdp::Pattern_Error) {
      // The profiles loaded before stay; the files after the bad one are not read.
      Show_Error_Box("ERROR Opening file: " + trim(file) + "\n" + kdp::Pattern_Error_Message());
      --nperfiles;
      break;
    }
    kdp::Release_Pattern_Arrays(slot.pattern, "DATA");
    // The arrays hold the points read, as those of the open command do.
    const auto n = static_cast<std::size_t>(std::max(slot.pattern.npts, 0));
    for (auto* v : {&slot.pattern.x, &slot.pattern.y, &slot.pattern.sigma})
      if (v->size() > n) v->resize(n);
    Init_Profile_Record(slot.display);
    slot.display.name = file;
    slot.display.folder = folder;
    slot.display.kind = "DATA";
    bool refused = true;
    std::string message;
    Convert_Xspace(slot.pattern, slot.display, refused, message);
    if (refused) {
      Show_Error_Box(message);
      --nperfiles;
    }
  }
  Multi_File_Set_Loaded = was_empty && nperfiles > 1;
}

}  // namespace graviel2006
