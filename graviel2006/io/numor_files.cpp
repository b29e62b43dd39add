#include "graviel2006/io/numor_files.h"
#include "graviel2006/text_helpers.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include "graviel2006/io/data_files.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006/io/recent_files.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "patterns/ksx_instrm_data.h"
#include "platform/core/environment.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "graviel2006/job/graviel2006_job.h"
#include "text/number_words.h"

namespace fs = std::filesystem;

namespace graviel2006 {
namespace {

namespace pk = pull_kit;
namespace id = KSX_Instrm_Data;
namespace kdp = KSX_Diffraction_Patterns;

std::string sep(Graviel2006_Job& G) { return std::string(1, G.Config.PathSep); }

std::string temp_folder(Graviel2006_Job& G) {
  std::string t = trim_right(id::Temp_Dir);
  if (!t.empty() && t.back() != G.Config.PathSep) t += G.Config.PathSep;
  return t;
}

// Copies path into the temporary folder and unpacks it there with the compression tool. The
// tool is started with an argument vector (its words, then the file name), not a command line:
// a picked file's name would otherwise be read as part of the command and could change it.
// path and name become the unpacked file's; false when there is no temporary folder (the file
// is then skipped).
bool uncompress(Graviel2006_Job& G, std::string& path, std::string& name) {
  const std::string tmp = temp_folder(G);
  if (tmp.empty()) {
    Show_Info_Box("No temporary directory was found in your system");
    return false;
  }
  pk::IOsCopyFile(path, tmp + name);
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  fs::current_path(tmp, ec);
  std::vector<std::string> argv = words(G.Config.CompressionCommand);
  argv.push_back(trim_right(name));
  pk::IOsCommand(argv, true, true);
  const auto z = name.rfind(".Z");
  if (z != std::string::npos) name = name.substr(0, z);
  path = tmp + name;
  fs::current_path(here, ec);
  return true;
}

// Removes the unpacked file and the compressed copy (made writable first).
void remove_copies(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  const fs::path copy = path + ".Z";
  fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add, ec);
  fs::remove(copy, ec);
}

// The error of the instrument-data module after a read, shown; true when there was one.
bool numor_error() {
  if (!id::Instrm_Data_Error) return false;
  Show_Error_Box(trim_right(cut(id::Instrm_Data_Error_Text, 150)));
  return true;
}

// Adds the numor just read as profile nperfiles + 1 named name. false when the store is full
// (no further numor is read).
bool add_numor_profile(Graviel2006_Job& G, const id::Powder_Numor_Type& num, const std::string& path, const std::string& name) {
  if (G.Store.nperfiles >= MaxProfiles) {
    Show_Info_Box("The maximum number of profiles has been attained!");
    return false;
  }
  ++G.Store.nperfiles;
  Profile_Slot& s = Slot(G, G.Store.nperfiles);
  Init_Pattern(s.pattern);
  id::Add_Powder_Numors({num}, 1, {true}, s.pattern);
  const Diffraction_Pattern& p = s.pattern;
  // Counted within the arrays held: x(npts) of arrays shorter than npts would be read past
  // their end.
  const int n = std::min<int>(p.npts, static_cast<int>(std::min(p.x.size(), p.y.size())));
  std::string refusal;
  if (!(p.xmin < p.xmax))
    refusal = "ERROR Opening file: " + trim_right(path) + "\rxmin value >= xmax value";
  else if (p.npts < 1 || n < 1)
    refusal = "ERROR in file: " + trim_right(path) + "\rnpts<1";
  else if (!(p.x[0] < p.x[static_cast<std::size_t>(n - 1)]))
    refusal = "ERROR Opening file: " + trim_right(path) + "\rx(1)>=x(npts)";
  if (!refusal.empty()) {
    Show_Error_Box(refusal);
    --G.Store.nperfiles;
    return true;
  }
  if (static_cast<int>(s.pattern.x.size()) != s.pattern.npts) Resize_Pattern_Arrays(s.pattern);
  Init_Profile_Record(s.display);
  s.display.file_name = cut(name, 250);
  s.display.directory.clear();
  s.display.kind = fixfmt::pad("DATA", 10) + fixfmt::pad(num.instrm, 12);
  bool error = true;
  std::string message;
  Convert_Xspace(G, s.pattern, s.display, error, message);
  if (error) {
    Show_Error_Box(trim_right(cut(message, 200)));
    --G.Store.nperfiles;
    return true;
  }
  Add_Recent_File(G, name);
  Update_Recent_Files(G);
  return true;
}

void closing_step(Graviel2006_Job& G) {
  if (G.Store.nperfiles >= 1) kdp::Release_Pattern_Arrays(Slot(G, G.Store.nperfiles).pattern, G.Store.nperfiles <= 5 ? "RIETV" : "DATA");
  G.Store.Multi_File_Set_Loaded = true;
}

// The numor files picked in the selector: folder and names; false when cancelled or when no
// instrument is known.
bool pick_numors(Graviel2006_Job& G, std::string& folder, std::vector<std::string>& names, std::string& instrument) {
  // The selection is kept whole, not cut to a fixed length: a pick of many files would lose
  // its last names, or read a cut one, without a word (a failure reported as success).
  std::string selection;
  pk::WSelectFile("Numor Data File |*.*;*.Z|", platform::Select_Multiple_Files, selection, "Select Numors to open");
  if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) return false;
  selection = trim_right(selection);
  if (!selection.empty() && selection.back() == '\0') selection.pop_back();
  const auto nul = selection.find('\0');
  const std::string base = nul == std::string::npos ? selection : selection.substr(0, nul);
  instrument = Instrument_From_Path(G, base);
  if (trim(instrument).empty()) Select_Instrument_Dialog(instrument);
  if (trim(instrument).empty()) return false;
  names.clear();
  std::string list;
  if (nul != std::string::npos) {
    folder = selection.substr(0, nul);
    list = selection.substr(nul + 1);
  } else {
    const auto s = selection.rfind(G.Config.PathSep);
    // A bare name is in the current folder: a blank folder would put the separator first and
    // read a file of that name at the root, not the one picked (a file other than the one named).
    folder = s == std::string::npos ? std::string(".") : selection.substr(0, s);
    list = s == std::string::npos ? selection : selection.substr(s + 1);
  }
  for (std::size_t start = 0;;) {
    const auto e = list.find('\0', start);
    // A name before a NUL is taken as it stands; the last one loses its trailing blanks.
    if (e == std::string::npos) {
      names.push_back(trim_right(list.substr(start)));
      break;
    }
    names.push_back(list.substr(start, e - start));
    start = e + 1;
  }
  return true;
}

// A number of the free-format integer read of text: blanks and commas end it.
bool free_integer(const std::string& text, int& value) {
  const std::optional<int> n = number_words::first_int(text);
  if (n) value = *n;
  return n.has_value();
}

}  // namespace

std::string Instrument_From_Path(Graviel2006_Job& G, const std::string& path) {
  std::vector<int> positions;
  int count = 0;
  KSX_String_Utilities::get_separator_pos(path, G.Config.PathSep, positions, count);
  count = std::min(count, 30);  // the positions are listed in 30 entries
  const std::string text = fixfmt::trimmed(path);
  auto component = [&](int k) {
    const std::size_t from = static_cast<std::size_t>(positions[static_cast<std::size_t>(k)]);
    const std::size_t to = k + 1 < count ? static_cast<std::size_t>(positions[static_cast<std::size_t>(k + 1)]) - 1 : text.size();
    return from <= text.size() ? text.substr(from, to > from ? to - from : 0) : std::string();
  };
  for (int k = 0; k < count; ++k) {
    const std::string c = cut(component(k), 6);
    int v = 0;
    const bool numbered = c.size() == 3 && free_integer(c, v) && v > 0;
    if (c == "data" || c == "data-1" || numbered) return k + 1 < count ? cut(component(k + 1), 4) : std::string();
  }
  return {};
}

void Select_Instrument_Dialog(std::string& instrument) {
  instrument.clear();
  static const std::vector<std::string> groups{"Diffraction (DIF)", "Large Scale Structures (LSS)",
                                               "Time of Flight (TOF / HR)", "Triple Axis (TAS)"};
  static const std::vector<std::vector<std::string>> types{
      {"Powder Diffractometers", "Single-crystal Diffractometers"},
      {"Large-scale structure Diffractometers", "Reflectometers"},
      {"Time of Flight Spectrometers", "High-resolution Spectometers"},
      {"Three-axis Spectrometers", " "}};
  static const std::vector<std::vector<std::vector<std::string>>> names{
      {{"QA7", "QB3", "QC5", "QD2", "QK5", "QL4"}, {"QN6", "QR8", "QE8", "QF4", "QG6", "QJ9", "QS5", "QU7", "QM2"}},
      {{"QL7", "QH1", "QU4", "QY5"}, {"QT4", "QR5", "QM5"}},
      {{"QL2", "QM8", "QP5", "QP8", "QV5"}, {"QV8", "QW2", "QX7", "QY3", "QZ6"}},
      {{"QW6", "QX4", "QY8", "QZ2", "QN3", "QT6"}, {}}};
  const int dlg = 180;
  pk::WDialogLoad(dlg);
  pk::WDialogSelect(dlg);
  auto put = [](int field, const std::vector<std::string>& items) {
    pk::WDialogPutMenu(field, items, static_cast<int>(items.size()), 1);
  };
  put(1642, groups);
  put(1643, types[0]);
  put(1644, names[0][0]);
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  pk::WMessageEnable(platform::Event_Field_Changed, 1);
  auto close = [&] {
    pk::WMessageEnable(platform::Event_Field_Changed, 0);
    pk::WDialogUnload(dlg);
  };
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    if (m.dialog != dlg) continue;
    pk::WDialogSelect(dlg);
    if (type == platform::Event_Close_Request || (type == platform::Event_Push_Button && m.value == 2)) return close();
    if (type == platform::Event_Push_Button && m.value == 1) {
      int choice = 0;
      std::string text;
      pk::WDialogGetMenu(1644, choice, text);
      instrument = cut(trim(text), 4);
      return close();
    }
    // A list's own change only: a move of the focus out of a list changes no list.
    if (type != platform::Event_Field_Changed || m.value != m.value2) continue;
    int group = 1, kind = 1;
    std::string text;
    pk::WDialogGetMenu(1642, group, text);
    group = std::clamp(group, 1, 4);
    if (m.value == 1642) {
      put(1643, types[static_cast<std::size_t>(group - 1)]);
      put(1644, names[static_cast<std::size_t>(group - 1)][0]);
    } else if (m.value == 1643) {
      pk::WDialogGetMenu(1643, kind, text);
      kind = std::clamp(kind, 1, 2);
      if (group == 4 && kind == 2) continue;
      put(1644, names[static_cast<std::size_t>(group - 1)][static_cast<std::size_t>(kind - 1)]);
    }
  }
}

void Harvel_Input_Dialog(Graviel2006_Job& G, Harvel_Dialog_Result& r) {
  r = Harvel_Dialog_Result{};
  std::string input_folder;
  const int dlg = 182;
  pk::WDialogLoad(dlg);
  pk::WDialogSelect(dlg);
  const std::vector<std::string> instruments{"QB3", "QK5", "QC5", "QD2", "QA7", "QL4"};
  pk::WDialogPutMenu(1664, instruments, 6, 1);
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  pk::WMessageEnable(platform::Event_Field_Changed, 1);
  auto close = [&] {
    pk::WMessageEnable(platform::Event_Field_Changed, 0);
    pk::WDialogUnload(dlg);
  };
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    if (m.dialog != dlg) continue;
    pk::WDialogSelect(dlg);
    if (type == platform::Event_Close_Request) m.value = 2, type = platform::Event_Push_Button;
    if (type != platform::Event_Push_Button) continue;
    if (m.value == 2) return close();
    if (m.value == 1678 || m.value == 1660) {
      const bool data = m.value == 1660;
      std::string folder;
      pk::WDialogGetString(data ? 1659 : 1679, folder);
      pk::WSelectDir(1, folder, data ? "Select Data Directory" : "Select Directory to store dat files and Harvel input file");
      if (pk::WInfoDialog(pk::Exit_Confirmed) == 1) {
        std::error_code ec;
        fs::current_path(trim(folder), ec);
      }
      pk::WDialogSelect(dlg);
      pk::WDialogPutString(data ? 1659 : 1679, trim_right(folder));
      if (!data) {
        input_folder = trim_right(folder);
        continue;
      }
      // The numor numbers of the files of the current folder widen the range.
      std::error_code ec;
      int listed = 0;
      for (const auto& e : fs::directory_iterator(fs::current_path(ec), ec)) {
        if (e.is_directory(ec)) continue;
        if (++listed > 90000) break;
        const std::string n = cut(e.path().filename().string(), 10);
        int v = 0;
        if (!free_integer(cut(n, 6), v)) continue;
        r.first = std::min(r.first, v);
        r.last = std::max(r.last, v);
      }
      pk::WDialogPutInteger(1661, r.first);
      pk::WDialogPutInteger(1662, r.last);
      continue;
    }
    if (m.value != 1) continue;
    int choice = 0;
    std::string text;
    pk::WDialogGetMenu(1664, choice, text);
    r.instrument = cut(trim(text), 4);
    pk::WDialogGetString(1659, r.data_folder);
    // Kept whole, not cut to 512 characters: a cut folder would read the numors of another
    // folder, or name it in the input file.
    r.data_folder = trim_right(r.data_folder);
    pk::WDialogGetInteger(1661, r.first);
    pk::WDialogGetInteger(1662, r.last);
    if (r.last < r.first) {
      Show_Info_Box("No Numors for allocating are present!!!");
      return close();
    }
    int radio = 1;
    pk::WDialogGetRadioButton(1663, radio);
    r.compressed = radio == 2;
    int only = 0, save = 0;
    pk::WDialogGetCheckBox(1680, only);
    pk::WDialogGetCheckBox(1667, save);
    if (only) r.file_only = true, save = 1;
    if (!save) return close();
    std::string file_name, code;
    double monitor = 0, dT = 0;
    int format = 1, cod = 0, lab = 0, adding = 1, N = 0;
    pk::WDialogGetString(1670, file_name);
    pk::WDialogGetReal(1668, monitor);
    pk::WDialogGetRadioButton(1669, format);
    pk::WDialogGetCheckBox(1675, cod);
    pk::WDialogGetString(1676, code);
    pk::WDialogGetCheckBox(1677, lab);
    pk::WDialogGetRadioButton(1673, adding);
    pk::WDialogGetInteger(1671, N);
    pk::WDialogGetReal(1672, dT);
    auto left = [](const std::string& s) { return trim(s); };
    std::string line = "-ins " + trim_right(r.instrument);
    line += " -dir \"" + trim_right(r.data_folder) + "\"";
    line += " -num " + left(fixfmt::I(r.first, 8) + fixfmt::I(r.last, 8));
    if (monitor > 99.0) line += " -nor " + left(fixfmt::F(monitor, 12, 2));
    line += format == 2 ? " -fmt 2" : " -fmt 1";
    if (cod) line += " -cod \"" + trim_right(cut(code, 20)) + "\"";
    if (lab) line += " -lab T";
    if (adding == 2) line += " -add N " + left(fixfmt::I(N, 4));
    if (adding == 3) line += " -add ";
    if (adding == 4) line += " -add T " + left(fixfmt::F(dT, 8, 3));
    line = fixfmt::trimmed(line);
    // Kept whole, not cut to 40 characters: a cut name is another file, which would be replaced
    // unasked while the file named is not written.
    file_name = trim_right(file_name);
    // The folder and the name are joined with this system's separator: a "\" here would name a
    // file beside the folder chosen, not in it, and report it created there (failure reported
    // as success).
    const std::string path = input_folder.empty() ? file_name : input_folder + sep(G) + file_name;
    // A name that is the file of a loaded profile would replace that input: refused.
    if (Export_Refused(G, path)) return close();
    if (!platform::write_text_file(path, line + "\n")) {
      Show_Error_Box(" => Error writing file: " + path);
      return close();
    }
    if (input_folder.empty())
      Show_Info_Box("Input File for Harvel: " + path + " has been created \rThe written command line is: \r" + line);
    else
      Show_Info_Box("Input File for Harvel: " + path + " has been created \rThe directory to store data files is: \r" +
                    input_folder + "\rThe written command line is: \r" + line);
    return close();
  }
}

void Open_Instrument_Numors(Graviel2006_Job& G) {
  id::Powder_Numor_Type num;
  id::Init_Data_Directories();
  Harvel_Dialog_Result r;
  Harvel_Input_Dialog(G, r);
  if (trim(r.instrument).empty() || r.file_only) return;
  G.Store.nperfiles = 0;
  for (int n = r.first; n <= r.last; ++n) {
    std::string name = fixfmt::I(n, 6, 6);
    if (r.compressed) name += ".Z";
    std::string path = trim_right(r.data_folder) + sep(G) + name;  // a leading blank typed stays
    if (r.compressed && !uncompress(G, path, name)) continue;
    id::Read_Powder_Numor(path, trim_right(r.instrument), num);
    if (r.compressed) remove_copies(path);
    if (numor_error()) return;
    if (!add_numor_profile(G, num, path, trim_right(path))) break;
  }
  closing_step(G);
}

void Open_Numor_Files(Graviel2006_Job& G) {
  id::Powder_Numor_Type num;
  id::Init_Data_Directories();
  std::string folder, instrument;
  std::vector<std::string> names;
  if (!pick_numors(G, folder, names, instrument)) return;
  G.Store.nperfiles = 0;
  for (std::string name : names) {
    std::string path = trim_right(folder) + sep(G) + name;
    name = cut(name, 60);  // the profile's and the recent list's name
    const bool packed = path.find(".Z") != std::string::npos;
    if (packed && !uncompress(G, path, name)) continue;
    id::Read_Powder_Numor(path, trim_right(instrument), num);
    if (packed) remove_copies(path);
    if (numor_error()) return;
    if (!add_numor_profile(G, num, path, name)) break;
  }
  closing_step(G);
}

void View_Numor_Header(Graviel2006_Job& G) {
  id::Powder_Numor_Type num;
  id::SXTAL_Numor_Type sx;
  id::Init_Data_Directories();
  std::string folder, instrument;
  std::vector<std::string> names;
  if (!pick_numors(G, folder, names, instrument)) return;
  const std::string scratch = G.Numors.Working_Folder + "headerinfo.tmp";
  int unit = 0;
  KSX_String_Utilities::get_logunit(unit);
  if (unit < 0 || file_units::open(unit, scratch, file_units::Mode::Write) != file_units::IO_OK) {
    Show_Error_Box(" => Error writing file: " + scratch + " (" + file_units::failure_reason(unit) + ")");
    return;
  }
  const std::string inst = upper(trim_right(instrument));
  for (std::string name : names) {
    std::string path = trim_right(folder) + sep(G) + name;
    name = cut(name, 60);
    const bool packed = path.find(".Z") != std::string::npos;
    if (packed && !uncompress(G, path, name)) continue;
    if (inst == "QB3" || inst == "QK5" || inst == "QD2" || inst == "QA7" || inst == "QC5") {
      id::Read_Powder_Numor(path, inst, num, true);
      id::Write_Powder_Numor_Info(num, unit);
    } else if (inst == "QE8" || inst == "QJ9") {
      id::Read_SXTAL_Numor(path, inst, sx, true);
      id::Write_SXTAL_Numor_Info(sx, unit);
    } else {
      Show_Info_Box("Impossible to read Numor of Instrument " + trim_right(instrument));
      // The copies go here too: an unpacked file left in the temporary folder would stop the
      // tool unpacking a numor of the same name later, which would then be read from the stale
      // file of another folder (a plainly wrong result).
      if (packed) remove_copies(path);
      break;
    }
    if (packed) remove_copies(path);
    if (numor_error()) {
      // Nothing is shown; the scratch file is left as written.
      file_units::close(unit);
      return;
    }
  }
  file_units::close(unit);
  int child = 0;
  pk::Child_Window spec;
  spec.title = "Internal Viewer Window";
  pk::WindowOpenChild(child, spec);
  pk::WEditFile(scratch, 1, 4);
  // The viewer is modal: the headers stay on show until the user closes its window; the
  // messages of the other windows meanwhile are dropped.
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    if (type == platform::Event_Close_Request && m.win == child) break;
  }
  pk::WindowCloseChild(child);
  pk::WindowSelect(0);
  std::error_code ec;
  fs::remove(scratch, ec);
}

}  // namespace graviel2006
