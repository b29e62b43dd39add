// The data-reduction front-end's window: dialog 102 shows one control file; New, Open and Save
// reset, read and write it, Run starts sorvik on its code and shows the listing, the View items
// show its files.
#include "tools/gsorvik/gsorvik_window.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/core/events.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/ksx_string_utilities.h"
#include "text/window/ksx_message_window.h"
#include "tools/front_end/front_end.h"

namespace gsorvik {
namespace {

namespace PK = pull_kit;
namespace MW = KSX_Message_Window;
constexpr int Dlg = 102;
const std::string Red_Filter = "Sorvik Input Files (*.red) |*.red|";
// The editor takes every event until it closes: the window's commands are greyed meanwhile,
// with the reason on the status line.
const front_end::Editor_Lock Editor_Lock{
    {40002, 40003, 40005, 40006, 40007, 40008, 40010, 40011, 40012, 40013, 40014, 40015},
    "Close the text editor to use the menu."};
constexpr int Twin_Fields[] = {1026, 1033, 1029, 1031, 1035, 1040, 1041, 1027,
                               1034, 1030, 1032, 1037, 1038, 1042, 1043};

using front_end::blank;
using front_end::cut;
using front_end::rtrim;

std::string fixed(double v, int w, int d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
  std::string s = buf;
  return static_cast<int>(s.size()) > w ? std::string(w, '*') : s;
}
std::string nine(const Mat9& m, int w, int d) {
  std::string s;
  for (float v : m) s += fixed(v, w, d);
  return s;
}

// The numbers of a text (GETNUM); count -1 when a word is not a number.
std::vector<double> numbers_of(const std::string& text, int& count) {
  std::vector<double> v;
  std::vector<int> iv;
  count = 0;
  KSX_String_Utilities::GETNUM(text, v, iv, count);
  if (KSX_String_Utilities::String_Error) count = -1;
  return v;
}

// One of the status bar's six parts.
void set_status_part(Gsorvik_State& S, std::size_t part, const std::string& text) {
  S.Status_Parts[part - 1] = text;
  platform::set_status_text(0, static_cast<int>(part), text);
}

std::string today() {
  const std::time_t t = std::time(nullptr);
  char buf[32];
  std::strftime(buf, sizeof buf, "%d/%m/%Y", std::localtime(&t));
  return buf;
}

void file_items(bool save, bool print, bool run) {
  PK::WMenuSetState(40005, 1, save ? 1 : 0);
  PK::WMenuSetState(40006, 1, print ? 1 : 0);
  PK::WMenuSetState(40008, 1, run ? 1 : 0);
}

bool fail(Gsorvik_State& S, const std::string& message) {
  MW::Show_Error_Box(message);
  S.Status = 1;
  return false;
}

// Folder, file name and code of a name chosen in a selector; the folder becomes the current one.
void take_apart(Gsorvik_State& S, const std::string& name) {
  const auto sep = name.rfind(S.Path_Separator);
  if (sep != std::string::npos) {
    S.Working_Folder = name.substr(0, sep + 1);
    PK::IOsDirChange(S.Working_Folder);
    set_status_part(S, 2, S.Working_Folder);
  }
  S.Input.file_name = sep == std::string::npos ? name : name.substr(sep + 1);
  S.Input.code = cut(S.Input.file_name.substr(0, S.Input.file_name.find('.')), 40);
  set_status_part(S, 4, S.Input.code);
}

void twin_states(Gsorvik_State& S, bool on) {
  if (!on) {
    for (int f : Twin_Fields) PK::WDialogFieldState(f, 0);
    return;
  }
  for (int i = 0; i < 13; ++i) PK::WDialogFieldState(Twin_Fields[i], 1);
  for (int n = 1; n <= S.Input.n_domains; ++n) {
    PK::WGridStateCell(1038, 1, n, 1);
    PK::WGridLabelRow(1038, n, "Domain " + std::to_string(n));
  }
  for (int n = S.Input.n_domains + 1; n <= 3; ++n) {
    PK::WGridStateCell(1038, 1, n, 0);
    PK::WGridLabelRow(1038, n, "");
  }
  PK::WDialogFieldState(1042, 1);
  PK::WDialogFieldState(1043, 1);
}

// What the dialog holds, field by field, as the user sees it.
std::string dialog_contents() {
  PK::WDialogSelect(Dlg);
  std::string all, t;
  for (int f : {1004, 1002, 1006, 1008, 1011, 1019, 1021, 1027, 1034, 1032, 1042, 1043}) {
    PK::WDialogGetString(f, t);
    all += t + '\x1f';
  }
  for (int f : {1024, 1017, 1022, 1025}) {
    int v = 0;
    PK::WDialogGetCheckBox(f, v);
    all += std::to_string(v) + '\x1f';
  }
  for (int f : {1014, 1030}) {
    int v = 0;
    PK::WDialogGetOption(f, v);
    all += std::to_string(v) + '\x1f';
  }
  for (int f : {1016, 1045}) {
    double v = 0;
    PK::WDialogGetReal(f, v);
    all += std::to_string(v) + '\x1f';
  }
  int n = 0;
  PK::WDialogGetInteger(1037, n);
  all += std::to_string(n) + '\x1f';
  for (int r = 1; r <= std::clamp(n, 0, 24); ++r) {
    PK::WGridGetCellString(1038, 1, r, t);
    all += t + '\x1f';
  }
  return all;
}

// Keeps the dialog as filled from or saved to the control file.
void remember_dialog(Gsorvik_State& S) { S.Saved_Dialog = dialog_contents(); }

// Edits not saved are asked about before the window closes: Yes saves them (the window closes
// once they are written), No drops them, Cancel keeps the window.
bool may_close(Gsorvik_State& S) {
  S.Status = 0;
  const std::string name = blank(S.Input.code) ? std::string("the new control file") : rtrim(S.Input.code) + ".red";
  return front_end::may_close_edited(dialog_contents() != S.Saved_Dialog, name, [&S] {
    Gsorvik_Menu(S, 40005);
    const bool saved = S.Status == 0 && dialog_contents() == S.Saved_Dialog;
    S.Status = 0;
    return saved;
  });
}

void run_sorvik(Gsorvik_State& S) {
  if (blank(S.Input.code)) {
    MW::Show_Info_Box("The input file passed to Sorvik program was empty!");
    return;
  }
  // The control file is not saved first: sorvik reads the code's file as last saved.
  // The front-end waits for sorvik and keeps what it says, to show it when the run fails. Its
  // standard input is empty (hidden; the output is still kept): the closing keypress prompt that
  // sorvik writes at its end meets the end of input instead of a key nobody is asked for (the
  // front-end would hang waiting for it).
  platform::Process_Request req;
  req.argv = {"sorvik", rtrim(S.Input.code)};
  req.wait = true;
  req.hidden = true;
  req.capture_output = true;
  PK::WCursorShape(platform::Cursor_Busy);
  const platform::Process_Result r = platform::run_process(req);
  PK::WCursorShape(platform::Cursor_Arrow);
  // The listing of an earlier run is not shown as if it were this one's (a failed run would
  // pass for a success).
  if (const std::string failed = front_end::run_failure("sorvik", r); !failed.empty()) {
    MW::Show_Error_Box(failed);
    return;
  }
  View_Sorvik_File(S, "out", rtrim(S.Input.output_code) + ".out");
}

void open_help(Gsorvik_State& S) {
  front_end::open_help_file(S.Suite_Folder, S.Path_Separator, S.System_Tag == "WIND", "sorvik.chm", "sorvik.html");
}

}  // namespace

void Read_Sorvik_Red(Gsorvik_State& S) {
  const std::string msg = Read_Sorvik_Red(S.Input);
  if (!msg.empty()) {
    MW::Show_Error_Box(msg);
    S.Status = -1;
  }
}

void Write_Sorvik_Red(Gsorvik_State& S) {
  const std::string msg = Write_Sorvik_Red(S.Input);
  if (!msg.empty()) {
    MW::Show_Error_Box(msg);
    S.Status = -1;
  }
}

void Put_Sorvik_Dialog(Gsorvik_State& S) {
  const Sorvik_Input& in = S.Input;
  PK::WDialogSelect(Dlg);
  PK::WDialogPutString(1004, rtrim(in.code));
  PK::WDialogPutString(1002, rtrim(in.title));
  PK::WDialogPutCheckBox(1024, in.powder ? 1 : 0);
  std::string cell;
  if (in.cell_given) {
    for (int i = 0; i < 3; ++i) cell += fixed(in.cell[i], 12, 6);
    cell += "  ";
    for (int i = 3; i < 6; ++i) cell += fixed(in.cell[i], 12, 4);
  }
  PK::WDialogPutString(1006, cell);
  PK::WDialogPutString(1008, rtrim(in.space_group));
  PK::WDialogPutReal(1016, in.wave_given ? in.wavelength : 1.0);
  PK::WDialogPutString(1011, rtrim(in.reflection_file));
  PK::WDialogPutOption(1014, in.format_code + 1);
  PK::WDialogPutString(1019, in.trans_given ? nine(in.trans, 12, 4) : std::string());
  PK::WDialogPutCheckBox(1017, in.friedel ? 1 : 0);
  PK::WDialogPutReal(1045, in.scale_given ? in.scale : 1.0);
  std::string k;
  if (in.kvec_given)
    for (float v : in.kvec) k += fixed(v, 10, 4);
  PK::WDialogPutString(1021, k);
  PK::WDialogPutCheckBox(1022, in.domain_average && in.kvec_given ? 1 : 0);
  PK::WGridRows(1038, std::max(in.n_domains, 3));
  if (!in.twin) {
    PK::WDialogPutCheckBox(1025, 0);
    for (int f : Twin_Fields) PK::WDialogFieldState(f, 0);
    return;
  }
  PK::WDialogPutCheckBox(1025, 1);
  for (int f : Twin_Fields) PK::WDialogFieldState(f, 1);
  PK::WDialogPutString(1027, rtrim(in.twin_name));
  PK::WDialogPutString(1034, rtrim(in.diffractometer));
  PK::WDialogPutOption(1030, in.twin_type);
  if (in.domain_group_given) PK::WDialogPutString(1032, rtrim(in.domain_group));
  if (in.ub_given) PK::WDialogPutString(1042, nine(in.ub, 10, 4));
  if (in.ub_trf_given) PK::WDialogPutString(1043, nine(in.ub_trf, 10, 4));
  PK::WDialogPutInteger(1037, in.n_domains);
  for (int n = 1; n <= in.n_domains; ++n) {
    PK::WGridLabelRow(1038, n, "Domain " + std::to_string(n));
    PK::WGridStateCell(1038, 1, n, 1);
    PK::WGridPutCellString(1038, 1, n, nine(in.domains[n - 1], 10, 4));
  }
  for (int n = in.n_domains + 1; n <= 3; ++n) {
    PK::WGridLabelRow(1038, n, "");
    PK::WGridStateCell(1038, 1, n, 2);
  }
}

void Check_Sorvik_Dialog(Gsorvik_State& S) {
  Sorvik_Input& in = S.Input;
  PK::WDialogSelect(Dlg);
  S.Status = 0;
  std::string t;
  int box = 0, count = 0;
  PK::WDialogGetString(1004, t);
  in.code = cut(t, 40);
  PK::WDialogGetString(1002, t);
  in.title = cut(t, 80);
  PK::WDialogGetCheckBox(1024, box);
  in.powder = box != 0;
  PK::WDialogGetString(1006, t);
  std::vector<double> v = numbers_of(t, count);
  if (count != 6) {
    in.cell_given = false;
    return (void)fail(S, "Bad Cell Parameters were introduced!");
  }
  for (int i = 0; i < 6; ++i) in.cell[i] = static_cast<float>(v[i]);
  in.cell_given = true;
  PK::WDialogGetString(1008, t);
  in.space_group = cut(t, 60);
  PK::InfoError(1);
  double real = 0;
  PK::WDialogGetReal(1016, real);
  in.wave_given = PK::InfoError(1) == 0;
  if (in.wave_given) in.wavelength = static_cast<float>(real);
  PK::WDialogGetString(1011, t);
  in.reflection_file = cut(t, 256);
  int entry = 1;
  PK::WDialogGetOption(1014, entry);
  in.format_code = entry - 1;
  auto matrix = [&](int field, Mat9& m, bool& given, const std::string& message) {
    PK::WDialogGetString(field, t);
    if (blank(t)) {
      given = false;
      m = Mat9{};
      return true;
    }
    v = numbers_of(t, count);
    if (count != 9) {
      given = false;
      return fail(S, message);
    }
    for (int i = 0; i < 9; ++i) m[i] = static_cast<float>(v[i]);
    given = true;
    return true;
  };
  if (!matrix(1019, in.trans, in.trans_given, "Incorrect Transformation Matrix!")) return;
  PK::WDialogGetCheckBox(1017, box);
  in.friedel = box != 0;
  PK::InfoError(1);
  PK::WDialogGetReal(1045, real);
  in.scale_given = PK::InfoError(1) == 0;
  if (in.scale_given) in.scale = static_cast<float>(real);
  PK::WDialogGetString(1021, t);
  if (blank(t)) {
    in.kvec_given = false;
  } else {
    v = numbers_of(t, count);
    if (count != 3) {
      in.kvec_given = false;
      return (void)fail(S, "Incorrect Propagation Vector!");
    }
    for (int i = 0; i < 3; ++i) in.kvec[i] = static_cast<float>(v[i]);
    in.kvec_given = true;
    PK::WDialogGetCheckBox(1022, box);
    in.domain_average = box != 0;
  }
  PK::WDialogGetCheckBox(1025, box);
  if (box == 0) {
    in.twin = false;
    return;
  }
  PK::WDialogGetString(1027, t);
  in.twin_name = cut(t, 80);
  PK::WDialogGetString(1034, t);
  in.diffractometer = cut(t, 20);
  PK::WDialogGetString(1032, t);
  in.domain_group = cut(t, 40);
  in.domain_group_given = !blank(in.domain_group);
  PK::WDialogGetOption(1030, in.twin_type);
  PK::WDialogGetInteger(1037, in.n_domains);
  in.n_domains = std::clamp(in.n_domains, 0, 24);
  for (int n = 0; n < in.n_domains; ++n) {
    PK::WGridGetCellString(1038, 1, n + 1, t);
    if (blank(t)) {
      in.domains[n] = Mat9{};
      continue;
    }
    v = numbers_of(t, count);
    if (count != 9) return (void)fail(S, "Bad TWIN Matrix parameters!");
    for (int i = 0; i < 9; ++i) in.domains[n][i] = static_cast<float>(v[i]);
  }
  if (!matrix(1042, in.ub, in.ub_given, "Bad UB Matrix parameters!")) return;
  if (!matrix(1043, in.ub_trf, in.ub_trf_given, "Bad UB-Tranf Vector parameters!")) return;
  in.twin = true;
}

void View_Sorvik_File(Gsorvik_State& S, const std::string& extension, const std::optional<std::string>& name) {
  const std::string file = name ? *name : cut(rtrim(S.Input.code) + "." + rtrim(extension), 80);
  if (!platform::file_exists(file)) {
    MW::Show_Info_Box("The file " + file + " does not exist!");
    return;
  }
  front_end::show_text_file(file, "Sorvik Text Editor", Dlg, Editor_Lock);
}

void Gsorvik_Menu(Gsorvik_State& S, int id) {
  const std::string out_code = rtrim(S.Input.output_code);
  switch (id) {
    case 40002:
      Clear_Sorvik_Data(S.Input);
      file_items(false, false, false);
      Put_Sorvik_Dialog(S);
      remember_dialog(S);
      break;
    case 40003: {
      Clear_Sorvik_Data(S.Input);
      std::string name;
      PK::WSelectFile(Red_Filter, 42, name, "Open Sorvik Files");
      if (PK::WInfoDialog(PK::Exit_Confirmed) != 1 || blank(name)) break;
      take_apart(S, name);
      Read_Sorvik_Red(S);
      if (S.Status == 0) {
        Put_Sorvik_Dialog(S);
        remember_dialog(S);
        file_items(true, true, true);
      } else {
        file_items(false, false, false);
      }
      break;
    }
    case 40005: {
      Check_Sorvik_Dialog(S);
      if (S.Status != 0) break;
      std::string name = blank(S.Input.code) ? std::string() : rtrim(S.Input.code) + ".red";
      PK::WSelectFile(Red_Filter, 43, name, "Save Sorvik Files", true);
      if (PK::WInfoDialog(PK::Exit_Confirmed) != 1 || blank(name)) break;
      take_apart(S, name);
      Write_Sorvik_Red(S);
      if (S.Status == 0) remember_dialog(S);
      break;
    }
    case 40006:
      if (!blank(S.Input.file_name)) {
        PK::IGrHardCopyOptions(5, 2);
        PK::IGrHardCopyOptions(101, 85);
        PK::IGrHardCopyTextFile(rtrim(S.Input.file_name));
      }
      break;
    case 40007: S.Status = -1; break;
    case 40008: run_sorvik(S); break;
    case 40010: open_help(S); break;
    case 40011:
      PK::WDialogLoad(104);
      PK::WDialogPutString(1047, "Version: July - 2010");
      PK::WDialogShow(-1, -1, 0, PK::Modal);
      PK::WDialogUnload(104);
      PK::WDialogSelect(Dlg);
      break;
    case 40012: View_Sorvik_File(S, "out", out_code + ".out"); break;
    case 40013: View_Sorvik_File(S, "red", rtrim(S.Input.code) + ".red"); break;
    case 40014: View_Sorvik_File(S, "rej", out_code + ".rej"); break;
    case 40015: View_Sorvik_File(S, "int", out_code + ".int"); break;
    default: break;  // 40009 has no action
  }
}

void Gsorvik_Field_Changed(Gsorvik_State& S, int value1, int value2) {
  PK::WDialogSelect(Dlg);
  if (value1 == 1021) {
    std::string t;
    PK::WDialogGetString(1021, t);
    int count = 0;
    numbers_of(cut(t, 120), count);
    S.Input.kvec_given = count == 3;
  }
  PK::WMenuSetState(40005, 1, 1);
  PK::WMenuSetState(40008, 1, 1);
  if (value1 != value2) return;
  int box = 0;
  if (value1 == 1022) {
    PK::WDialogGetCheckBox(1022, box);
    if (box != 0 && !S.Input.kvec_given) PK::WDialogPutCheckBox(1022, 0);
  } else if (value1 == 1025) {
    PK::WDialogGetCheckBox(1025, box);
    twin_states(S, box != 0);
  } else if (value1 == 1037) {
    int m = 0;
    PK::WDialogGetInteger(1037, m);
    const int n = S.Input.n_domains;
    if (m == 0 && n == 0) return;
    if (m < n) {
      if (m < 3) {
        PK::WGridPutCellString(1038, 1, n, "");
        PK::WGridStateCell(1038, 1, n, 0);
        PK::WGridLabelRow(1038, n, "");
      } else {
        PK::WGridDeleteRows(1038, n);
      }
    } else {
      if (m < 4) PK::WGridStateCell(1038, 1, m, 1);
      else PK::WGridRows(1038, m);
      PK::WGridLabelRow(1038, m, "Domain " + std::to_string(m));
    }
    S.Input.n_domains = m;
  }
}

int Main_Gsorvik(Gsorvik_State& S, const std::vector<std::string>& args) {
  const platform::OS_Info os = platform::os_info();
  S.System_Tag = os.type == 6 ? "WIND" : "UNIX";
  S.Path_Separator = os.separator;
  S.Input = Sorvik_Input{};
  S.Status = 0;
  S.Working_Folder.clear();
  if (!args.empty()) {
    S.Input.file_name = cut(args[0], 256);
    const auto sep = S.Input.file_name.rfind(S.Path_Separator);
    if (sep != std::string::npos) {
      S.Working_Folder = S.Input.file_name.substr(0, sep + 1);
      S.Input.file_name = S.Input.file_name.substr(sep + 1);
    }
  }
  if (blank(S.Working_Folder)) S.Working_Folder = PK::IOsDirName();
  else PK::IOsDirChange(S.Working_Folder);
  if (!blank(S.Input.file_name)) S.Input.code = cut(S.Input.file_name.substr(0, S.Input.file_name.find('.')), 40);

  front_end::open_main_window("GUI Sorvik Program", Dlg, 15, 15);
  S.Status_Parts = {};
  PK::WindowStatusBarParts(6, {1000, 5500, 650, 1400, 420, -1});
  set_status_part(S, 1, "Work Directory:");
  set_status_part(S, 2, S.Working_Folder);
  set_status_part(S, 3, "Code File:");
  set_status_part(S, 4, S.Input.code);
  set_status_part(S, 5, "Date:");
  set_status_part(S, 6, today());
  S.Suite_Folder = cut(PK::IOsVariable("TAVREL"), 150);
  PK::WMessageEnable(platform::Event_Field_Changed, 1);
  file_items(false, false, false);
  if (!blank(S.Input.file_name)) {
    Read_Sorvik_Red(S);
    if (S.Status < 0) return 1;
    Put_Sorvik_Dialog(S);
    file_items(true, true, true);
  }
  Put_Sorvik_Dialog(S);
  remember_dialog(S);
  front_end::run_event_loop([&S](int type, int value, int value2) {
    if (type == platform::Event_Menu) {
      Gsorvik_Menu(S, value);
      if (S.Status == -1) return false;
      S.Status = 0;
    } else if (type == platform::Event_Field_Changed) {
      Gsorvik_Field_Changed(S, value, value2);
    } else if (type == platform::Event_Push_Button && value == 1012) {
      std::string name;
      PK::WSelectFile("Reflection Files (*.hkl) |*.hkl|*.int|", 42, name, "Select Reflections Files");
      if (PK::WInfoDialog(PK::Exit_Confirmed) == 1 && !blank(name)) {
        const auto sep = name.rfind(S.Path_Separator);
        if (sep != std::string::npos) PK::IOsDirChange(name.substr(0, sep + 1));
        PK::WDialogSelect(Dlg);
        PK::WDialogPutString(1011, name);
        PK::WMenuSetState(40005, 1, 1);
        PK::WMenuSetState(40008, 1, 1);
      }
    }
    return true;
  }, [&S] { return may_close(S); });
  return 0;
}

int Main_Gsorvik(const std::vector<std::string>& args) {
  Gsorvik_State S;
  return Main_Gsorvik(S, args);
}

}  // namespace gsorvik
