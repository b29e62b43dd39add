// The file commands of the editor: new, open, reload, save, save as, close, the check for a
// control file rewritten by another program, the Editor menu and the structure picture.
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "platform/core/backend.h"
#include "platform/core/dialogs.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "scribon/dialog_support.h"
#include "scribon/editor.h"
#include "scribon/editor_shell.h"
#include "scribon/scribon_state.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/reader/symmetry_constraints.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/dimensions.h"
#include "tavrel/exports/control_file_writer.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/text_lines.h"
#include "text/fixed_format.h"

namespace scribon {

namespace {

namespace fs = std::filesystem;

std::string pcr_name(const Scribon_State& S) { return fixfmt::trimmed(S.Editor_State.File_Code) + ".pcr"; }

using dialog_support::error_box;

std::string model_text() {
  auto& J = tavrel::job::Current();
  std::string text;
  J.Files.Editor_Writing = true;
  for (const std::string& l : tavrel::Control_File_Lines(J, 0, 0)) text += l + "\n";
  J.Files.Editor_Writing = false;
  return text;
}

void take_baseline(Scribon_State& S) {
  S.Files.Baseline_Text = model_text();
  S.Files.Model_Loaded = true;
  S.Files.Model_Folder = platform::current_folder();
}

// The code is held as slot 0 of the file-name table as well: a failed open gives the data held
// back under that code, so it must be theirs (under the code of a file read before them, Close or
// a run would save them over that file).
void set_code(Scribon_State& S, const std::string& code) {
  S.Editor_State.File_Code = code;
  tavrel::job::Current().Status.File_Names(0) = code;
}

// The file selectors make the chosen file's folder the working folder.
void enter_folder_of(const Scribon_State& S, const std::string& path) {
  const std::string folder = folder_of(S, path);
  if (!folder.empty()) platform::change_folder(folder);
}

// Reads the control file open on unit 1 with the editor's reader; the text of the failure,
// blank on success.
std::string read_open_file(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  J.Status.File_Names(1).clear();
  J.Status.Run_Error = false;
  J.Status.Run_Error_Text.clear();
  J.Reader.Editor_Reading = true;
  J.Codes.Editor_Beta_Codes = true;
  std::string stop_text;
  // The reader resets the data with the refinement program's reset once it has read the title,
  // NPATT and W_PAT lines; the editor's own defaults ran before the read. Run at that step they
  // would blank what those lines gave (the layout of several patterns, their flags and weights,
  // the Chi2): the file misread or its Chi2 lost, a plainly wrong result.
  try {
    tavrel::Read_Control_File(J);
  } catch (const tavrel::Program_Stop& stop) {
    // A fatal check of a file the control file names (a resolution file's table, a file for
    // checking a phase) is reported like any failure, so that no data held are lost.
    stop_text = fixfmt::trimmed(stop.Text);
    if (stop_text.empty()) stop_text = " => Error reading " + pcr_name(S);
  }
  J.Reader.Editor_Reading = false;
  J.Codes.Editor_Beta_Codes = false;
  file_units::close(tavrel::Pcr_Unit);
  // Made only where the reader got to making them: a file that fails before leaves none, and
  // New then makes them.
  S.Files.Arrays_Allocated = tavrel::Global_Array_Allocated(J, "WGHT");
  if (!stop_text.empty()) return stop_text.substr(0, 800);
  if (J.Status.Run_Error) return fixfmt::trimmed(J.Status.Run_Error_Text).substr(0, 512);
  if (J.Reader.Pcr_Error != 0) {
    std::string text;
    for (const std::string& l : J.Reader.Pcr_Messages) {
      if (!text.empty()) text += '\r';
      text += fixfmt::trimmed(l.substr(0, 132));
    }
    return text.substr(0, 800);
  }
  return {};
}

// Opens {code}.pcr on unit 1 and reads it; the failure text, blank on success.
std::string read_code(Scribon_State& S, const std::string& code) {
  auto& J = tavrel::job::Current();
  // The editor's defaults run here, before the reader, and the reader resets with the refinement
  // program's own reset after the NPATT lines: the editor's defaults there would drop the global
  // Chi2 and the layout just read from the file's head (an item of the input silently dropped).
  Control_Data_Defaults();
  J.Status.File_Names(0) = code;
  J.Status.Run_Error = false;
  tavrel::Open_Run_File(J, 1, 0, 0);
  if (J.Status.Run_Error) return fixfmt::trimmed(J.Status.Run_Error_Text).substr(0, 512);
  return read_open_file(S);
}

// What a successful read is followed by.
void after_read(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  // The reader keeps Nba as a magnitude with its sign mark; in memory Nba carries its sign.
  for (int p = 1; p <= J.Control.Pattern_Count && p <= tavrel::NPATT; ++p)
    if (J.Control.Nba_Sign(p) == -1) J.Control.Nba(p) = -J.Control.Nba(p);
  tavrel::Decode_Codes(J);
  tavrel::Encode_Codes(J);
  J.Control.Aut = true;
  take_baseline(S);
}

}  // namespace

// The chosen path cut before its last "." when that dot is in the file's name (the whole path
// otherwise): cut at a dot of a folder, a name chosen without extension in v1.2 would give the
// code v1 of the folder above, so Open would read another job's file and Save would write over
// it.
std::string name_without_extension(const Scribon_State& S, const std::string& path) {
  const auto dot = path.find_last_of('.');
  const auto sep = path.find_last_of(S.Editor_State.Dir_Sep);
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return path;
  return path.substr(0, dot);
}

std::string folder_of(const Scribon_State& S, const std::string& path) {
  const auto sep = path.find_last_of(S.Editor_State.Dir_Sep);
  return sep == std::string::npos ? std::string() : path.substr(0, sep);
}

void Reapply_Symmetry_Constraints() {
  auto& J = tavrel::job::Current();
  // They add the -k vectors again, so their count is halved first.
  for (int p = 1; p <= J.Control.Nph && p <= tavrel::NPHT; ++p)
    if (fixfmt::trimmed(J.Control.Minus_K_Flag(p)) == "Y") J.Control.Phase_Flags(p).Nvk /= 2;
  J.Codes.Editor_Beta_Codes = true;
  tavrel::Set_Symmetry_Constraints(J, false);
  J.Codes.Editor_Beta_Codes = false;
  tavrel::Decode_Codes(J);
}

namespace {

// Writes the control data to {code}.pcr with the refinement program's writer, through a
// temporary file renamed into place. False (and the message shown) when the file could not be
// written; the earlier file then stays.
bool write_model(const std::string& code) {
  const std::string name = code + ".pcr";
  // Pcr is written as held, not made 1: the output dialog's choice of a file kept from being
  // rewritten (Pcr 0, or 2 for a separate .new file) would be lost at every save, and the next
  // run would replace its input.
  // Edits may have broken the symmetry constraints.
  Reapply_Symmetry_Constraints();
  const std::vector<std::string> lines = [] {
    auto& J = tavrel::job::Current();
    J.Files.Editor_Writing = true;
    std::vector<std::string> l = tavrel::Control_File_Lines(J, 0, 0);
    J.Files.Editor_Writing = false;
    return l;
  }();
  const int unit = tavrel::Unit::New_Pcr;
  if (file_units::is_connected(unit)) file_units::close(unit);
  if (file_units::open(unit, name, file_units::Mode::Replace) != file_units::IO_OK) {
    const std::string reason = file_units::failure_reason(unit);
    error_box(" => Error writing file: " + name + (reason.empty() ? "" : " (" + reason + ")"));
    return false;
  }
  bool ok = true;
  for (const std::string& l : lines)
    if (file_units::write_line(unit, l) != file_units::IO_OK) {
      ok = false;
      break;
    }
  const int status = file_units::close(unit, ok);
  if (!ok || status != file_units::IO_OK) {
    const std::string reason = file_units::failure_reason(unit);
    error_box(" => Error writing file: " + name + (reason.empty() ? "" : " (" + reason + ")"));
    return false;
  }
  return true;
}

std::string save_selector(Scribon_State& S, bool& ok) {
  std::string name = fixfmt::trimmed(S.Editor_State.LastDirectory);
  if (!name.empty()) name += S.Editor_State.Dir_Sep;
  pull_kit::WSelectFile("Tavrel Input File|*.pcr|", 0, name, "Tavrel Files (PCR)", true);
  ok = pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) == 1;
  if (ok) enter_folder_of(S, name);
  return name;
}

}  // namespace

std::array<int, 7> File_Stamp(const std::string& path) {
  std::array<int, 7> s{};
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    s[0] = -1;
    return s;
  }
  std::tm t{};
  localtime_r(&st.st_mtime, &t);
  s = {static_cast<int>(st.st_size), t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
  return s;
}

void Control_Data_Defaults() {
  auto& J = tavrel::job::Current();
  tavrel::Init_Run_Globals(J);
  // The refinement program's reset leaves the third value of the phase line, the settings of
  // the global search and the rotation (angle and axis) of the multipolar atoms' frames alone;
  // the editor's data depend on nothing held before.
  for (auto& f : J.Control.Phase_Flags) f.Ang = 0;
  for (auto& m : J.Control.Multipole_Frame_Lines) m = tavrel::Multipole_Frame_Line{};
  J.Control.T_ini = J.Control.Anneal = J.Control.Accept = 0.0;
  J.Control.NumTemps = J.Control.NumThCyc = J.Control.InitConf = J.Control.NAlgor = 0;
  // The reader's per-job switches too (a pattern's MORE, VARY/FIX lines ...): a new job must not
  // take them over from the job held before.
  tavrel::Reset_Reader_Data(J);
  // The data files' names are blank with their extensions, and no global Chi2 is given: a new
  // or imported data set names no data file and writes no Chi2 of an earlier run.
  J.Status.Data_Ext.fill(std::string());
  J.Control.Global_Chi2 = 0.0;
  // Every switch of the editor's data starts off, optimisation and automatic numbering too: the
  // refinement program's reset leaves them to the file that it reads next.
  J.Control.Opt = J.Control.Aut = false;
  J.Control.Nph = 1;
  J.Control.Pcr = 1;
  J.Status.Run_Error = false;
  J.Status.Run_Error_Text.clear();
}

void Reset_File_State(Scribon_State& S) {
  S.Files.Model_Loaded = false;
  S.Files.Baseline_Text.clear();
}

bool Model_Changed(const Scribon_State& S) { return S.Files.Model_Loaded && model_text() != S.Files.Baseline_Text; }

// Edits not saved are asked about before they are dropped (exit, open, new, reload, imports):
// dropped without a word, the work typed and not saved would be lost. Yes saves them through
// Save (a cancelled or failed save keeps them), No drops them, Cancel keeps them.
bool Keep_Unsaved_Model(Scribon_State& S) {
  if (!Model_Changed(S)) return true;
  const std::string name = S.Editor_State.File_Code.empty() ? std::string("the new control file") : pcr_name(S);
  pull_kit::WMessageBox(platform::Buttons_Yes_No_Cancel, platform::Icon_Question, 1,
                        "The control data of " + name + " were changed.\r\nSave them before they are lost?",
                        "Unsaved Changes");
  const int answer = pull_kit::WInfoDialog(pull_kit::Exit_Button);
  if (answer == platform::Answer_Yes) return Save_Control_File(S);
  return answer == platform::Answer_No;
}

void New_Data_Set(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  S.Editor_State.Saved = false;
  S.Editor_State.New_File = true;
  set_code(S, "");
  if (!S.Files.Arrays_Allocated) {
    tavrel::Read_Dimension_File(J);
    tavrel::Allocate_Global_Arrays(J);
    S.Files.Arrays_Allocated = true;
  }
  Control_Data_Defaults();
  J.Status.File_Names(1).clear();
  J.Control.Title = "COMM ";
  J.Control.Pattern_Count = 0;
  J.Control.Nph = 0;
  J.Reader.Single_Layout = true;
  J.Control.Pcr = 1;
  J.Control.Aut = true;
  take_baseline(S);
}

void New_Control_File(Scribon_State& S) {
  New_Data_Set(S);
  Set_Main_Buttons_State(true);
  Set_File_Menu_State(true);
  Update_Status_Bar(S);
  pull_kit::WDialogSelect(Main_Dialog);
  pull_kit::WDialogPutImage(Picture_Field, Main_Bitmap);
}

namespace {

// Copies every block of the job but the state of its open files and readers (which holds no
// data of the model and is not copied: its reader of a data file cannot be).
void copy_model(tavrel::job::Refinement_Job& to, const tavrel::job::Refinement_Job& from) {
  to.Run_Dimensions = from.Run_Dimensions;
  to.Control = from.Control;
  to.Arrays = from.Arrays;
  to.Reader = from.Reader;
  to.Codes = from.Codes;
  to.Setup = from.Setup;
  to.Reflections = from.Reflections;
  to.Structure = from.Structure;
  to.Cycle = from.Cycle;
  to.Listing = from.Listing;
  to.Results = from.Results;
  to.Search = from.Search;
  to.Status = from.Status;
  to.Caches = from.Caches;
  to.Profile = from.Profile;
}

// Reads {File_Code}.pcr into the control data; false (the failure shown) when it cannot be read.
bool read_keeping_model(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  // The model held now, to be put back when the new file cannot be read: a partly read model
  // would be saved as a plausible control file, and the data held would be lost. It is kept in
  // memory, whole: putting it back through a file fails where that file cannot be written (a
  // read-only folder, a full disk) and would remove whatever else bore that file's name.
  const bool had_model = S.Files.Model_Loaded;
  std::string kept_baseline = S.Files.Baseline_Text, kept_folder, kept_code;
  std::unique_ptr<tavrel::job::Refinement_Job> kept;
  if (had_model) {
    kept = std::make_unique<tavrel::job::Refinement_Job>();
    copy_model(*kept, J);
    kept_folder = S.Files.Model_Folder;
    kept_code = J.Status.File_Names(0);
  }
  const std::string failure = read_code(S, fixfmt::trimmed(S.Editor_State.File_Code));
  if (!failure.empty()) {
    error_box(failure);
    if (had_model) {
      platform::change_folder(kept_folder);
      copy_model(J, *kept);
      S.Editor_State.File_Code = fixfmt::trimmed(kept_code);
      S.Editor_State.Pcr_Stamp = File_Stamp(pcr_name(S));
      S.Files.Baseline_Text = kept_baseline;
      Update_Status_Bar(S);
    } else {
      S.Files.Model_Loaded = false;
    }
    return false;
  }
  return true;
}

}  // namespace

void Open_Control_File(Scribon_State& S) {
  S.Editor_State.Saved = false;
  S.Editor_State.New_File = false;
  S.Editor_State.Pcr_Stamp = {};
  if (S.Editor_State.File_Code.empty()) return;
  if (!platform::file_exists(pcr_name(S))) {
    error_box("The required input file wasn't found");
    set_code(S, "");
    return;
  }
  // The stamp is taken before reading; a model put back after a failed read brings its own.
  S.Editor_State.Pcr_Stamp = File_Stamp(pcr_name(S));
  if (!read_keeping_model(S)) return;
  after_read(S);
  Set_Main_Buttons_State(true);
  Set_File_Menu_State(true);
  Update_View_Menu(S);
  Update_Status_Bar(S);
  Show_Structure_Picture(S);
}

void Select_And_Open(Scribon_State& S) {
  if (!Keep_Unsaved_Model(S)) return;
  std::string name = fixfmt::trimmed(S.Editor_State.LastDirectory) + S.Editor_State.Dir_Sep + "*.pcr";
  pull_kit::WSelectFile("Tavrel Input File|*.pcr|", 0, name, "Tavrel Files (PCR)");
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) return;
  enter_folder_of(S, name);
  S.Editor_State.LastDirectory = folder_of(S, name);
  S.Editor_State.File_Code = name_without_extension(S, name);
  Open_Control_File(S);
}

void Reload_Control_File(Scribon_State& S) {
  // Asked only when a file is read again (with no code nothing is dropped).
  if (!S.Editor_State.File_Code.empty() && !Keep_Unsaved_Model(S)) return;
  S.Editor_State.Saved = false;
  if (S.Editor_State.File_Code.empty()) return;
  // Read as Open reads, but without the test for the file first, with the stamp kept and the
  // buttons and the picture left as they are. A file that fails to read is reported and the
  // data held are put back: passed over in silence, a partly read model would be taken for
  // the file and saved over it.
  const std::array<int, 7> stamp = S.Editor_State.Pcr_Stamp;
  const bool read = read_keeping_model(S);
  S.Editor_State.Pcr_Stamp = stamp;
  if (!read) return;
  after_read(S);
  Set_File_Menu_State(true);
  Update_View_Menu(S);
  Update_Status_Bar(S);
}

bool Save_Control_File(Scribon_State& S) {
  if (S.Editor_State.File_Code.empty()) {
    bool ok = false;
    const std::string name = save_selector(S, ok);
    if (!ok) return false;
    set_code(S, name_without_extension(S, name));
  }
  if (!write_model(fixfmt::trimmed(S.Editor_State.File_Code))) return false;
  S.Editor_State.Saved = true;
  S.Editor_State.Pcr_Stamp = File_Stamp(pcr_name(S));
  take_baseline(S);
  return true;
}

void Save_Control_File_As(Scribon_State& S) {
  bool ok = false;
  const std::string name = save_selector(S, ok);
  if (ok) {
    S.Editor_State.LastDirectory = folder_of(S, name);
    set_code(S, name_without_extension(S, name));
  }
  if (!S.Editor_State.File_Code.empty()) {
    if (write_model(fixfmt::trimmed(S.Editor_State.File_Code))) take_baseline(S);
    S.Editor_State.Pcr_Stamp = File_Stamp(pcr_name(S));
  }
  Update_Status_Bar(S);
}

void Close_Control_File(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  // Data not saved since loading are saved first (a cancelled name selector skips the saving,
  // not the closing). A write that fails keeps the data and the file open: the failure is shown
  // and closing now would drop the data.
  if (!S.Editor_State.Saved && !Save_Control_File(S) && !fixfmt::trimmed(S.Editor_State.File_Code).empty()) return;
  S.Editor_State.Saved = false;
  set_code(S, "");
  Control_Data_Defaults();
  J.Status.File_Names(1).clear();
  J.Control.Pattern_Count = 0;
  J.Control.Nph = 0;
  J.Control.Pcr = 1;
  J.Control.Aut = true;
  S.Files.Model_Loaded = false;
  Set_Main_Buttons_State(false);
  Set_File_Menu_State(false);
  Update_Status_Bar(S);
  pull_kit::WDialogSelect(Main_Dialog);
  pull_kit::WDialogPutImage(Picture_Field, Main_Bitmap);
}

void External_Change_Check(Scribon_State& S) {
  if (S.Editor_State.File_Code.empty()) return;
  const std::array<int, 7> now = File_Stamp(pcr_name(S));
  if (now[0] < 1 || S.Editor_State.Pcr_Stamp[0] < 1) return;
  bool changed = false;
  bool decided = false;
  for (int k = 1; k <= 6 && !decided; ++k) {
    if (now[static_cast<std::size_t>(k)] == S.Editor_State.Pcr_Stamp[static_cast<std::size_t>(k)]) continue;
    decided = true;
    if (now[static_cast<std::size_t>(k)] < S.Editor_State.Pcr_Stamp[static_cast<std::size_t>(k)]) return;
    changed = true;
  }
  if (!decided) changed = now[0] != S.Editor_State.Pcr_Stamp[0];
  if (!changed) return;
  pull_kit::WMessageBox(platform::Buttons_Yes_No, platform::Icon_Question, 1,
                        "The PCR File was modified by external program\r\nRe-load PCR File?", "");
  const bool yes = pull_kit::WInfoDialog(pull_kit::Exit_Button) == platform::Answer_Yes;
  S.Editor_State.Pcr_Stamp = now;
  if (yes) Open_Control_File(S);
}

void Update_View_Menu(const Scribon_State& S) {
  static const std::pair<const char*, int> items[] = {
      {"pcr", Cmd::View_Pcr}, {"dat", Cmd::View_Dat}, {"irf", Cmd::View_Irf}, {"shp", Cmd::View_Shp},
      {"cor", Cmd::View_Cor}, {"mic", Cmd::View_Mic}, {"out", Cmd::View_Out}, {"sym", Cmd::View_Sym},
      {"bac", Cmd::View_Bac}, {"sum", Cmd::View_Sum}, {"sub", Cmd::View_Sub}, {"hkl", Cmd::View_Hkl},
      {"int", Cmd::View_Int}, {"atm", Cmd::View_Atm}, {"dis", Cmd::View_Dis}, {"inp", Cmd::View_Inp}};
  const fs::path code = fixfmt::trimmed(S.Editor_State.File_Code);
  const fs::path dir = code.has_parent_path() ? code.parent_path() : fs::path(".");
  const std::string stem = code.filename().string();
  for (const auto& [ext, item] : items) {
    bool found = false;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      const std::string n = e.path().filename().string();
      const std::string tail = std::string(".") + ext;
      if (n.size() >= stem.size() + tail.size() && n.compare(0, stem.size(), stem) == 0 &&
          n.compare(n.size() - tail.size(), tail.size(), tail) == 0) {
        found = true;
        break;
      }
    }
    pull_kit::WMenuSetState(item, 1, found ? 1 : 0);
  }
}

namespace {

// Shows a file in the built-in viewer until a close request, or in the external editor.
void show_file(Scribon_State& S, const std::string& file) {
  if (fixfmt::trimmed(S.Editor_State.Editor).empty()) {
    int handle = 0;
    pull_kit::Child_Window spec;
    spec.title = "External Scribon Text Editor";
    pull_kit::WindowOpenChild(handle, spec);
    pull_kit::WEditFile(file, 0, 0);
    // Every message is discarded until a close request (of any window) ends the viewing.
    for (;;) {
      int type = 0;
      pull_kit::Win_Message m;
      pull_kit::WMessage(type, m);
      if (type == platform::Event_Close_Request) break;
    }
    pull_kit::WindowCloseChild(handle);
    pull_kit::WindowSelect(0);
    return;
  }
  Start_Program({fixfmt::trimmed(S.Editor_State.Editor), file}, true);
}

}  // namespace

void View_Run_File(Scribon_State& S, const std::string& ext) {
  const fs::path code = fixfmt::trimmed(S.Editor_State.File_Code);
  const fs::path dir = code.has_parent_path() ? code.parent_path() : fs::path(".");
  const std::string stem = code.filename().string();
  // The name found is kept whole, not cut to 250 characters: a cut name would show another file,
  // or none, in place of the output asked for.
  std::string file;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    const std::string tail = "." + ext;
    if (n.size() >= stem.size() + tail.size() && n.compare(0, stem.size(), stem) == 0 &&
        n.compare(n.size() - tail.size(), tail.size(), tail) == 0) {
      file = (dir / n).string();
      break;
    }
  }
  show_file(S, file);
}

void View_Unsaved_Control_File(Scribon_State& S) {
  // Written with the baseline kept: viewing is no save.
  const std::string baseline = S.Files.Baseline_Text;
  if (!write_model("Unsaved")) return;
  S.Files.Baseline_Text = baseline;
  show_file(S, "Unsaved.pcr");
  platform::delete_file("Unsaved.pcr");
}

void Show_Structure_Picture(const Scribon_State& S) {
  if (S.Editor_State.File_Code.empty()) return;
  const std::string code = fixfmt::trimmed(S.Editor_State.File_Code);
  // The picture's name is kept whole, not cut to 255 characters: a cut name would load another
  // file, or none, as the structure's picture.
  std::string picture;
  if (platform::file_exists(code + ".png")) picture = code + ".png";
  else if (platform::file_exists(code + ".bmp")) picture = code + ".bmp";
  else return;
  pull_kit::WindowSelect(0);
  pull_kit::WDialogSelect(Main_Dialog);
  pull_kit::IGrSelect(3, Picture_Field);
  pull_kit::IGrLoadImage(picture);
  pull_kit::IGrSelect(1, 0);
}

void Print_File() {
  std::string name;
  pull_kit::WSelectFile("Tavrel Files|*.pcr;*.out|", 0, name, "Print Tavrel Files");
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) return;
  pull_kit::IGrHardCopyOptions(5, 2);
  pull_kit::IGrHardCopyOptions(101, 85);
  pull_kit::IGrHardCopyTextFile(name);
}

}  // namespace scribon
