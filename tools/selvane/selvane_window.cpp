/*
 * Runs the settings form and starts the selection run from it. One Selvane_State goes through
 * every step: start-up resets its settings and wires its message calls, the start argument names a
 * selection file and job code, and the dialog loop moves values between the settings and the
 * form's fields. Main_Selvane fixes the order, because the argument is split with the separator
 * that Init_Selvane sets. Browsing prefills fields from the chosen file, but a run starts only
 * after Read_Selvane_Dialog has read the form back without an error.
 */
#include "selvane_window.h"

#include <cmath>
#include <cstdio>
#include <cctype>
#include <fstream>
#include <optional>

#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "selvane_engine.h"
#include "formats/ksx_structure_input.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/ksx_symmetry_tables.h"
#include "text/window/ksx_message_window.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"
#include "text/text_lines.h"

namespace Selvane {
namespace {

namespace PK = pull_kit;
namespace MW = KSX_Message_Window;

constexpr int Dlg = 102;
// Letter i belongs to option i + 1 of menu 1005, so 'R' is option 4. system_entry and the CIF
// table in Browse return numbers in this same order; a change here must be made there and in the
// form too.
const char Systems[] = "MOTRHC";

std::string fixed(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}
// Switches between two exclusive groups of fields. 1027 (n_sigma) belongs to single-crystal data,
// 1010 (max_angle) and 1015 (dfwhm) to powder data, so exactly one group has state 1 after each
// call.
void set_states(bool powder) {
  PK::WDialogFieldState(1026, powder ? 0 : 1);
  PK::WDialogFieldState(1027, powder ? 0 : 1);
  for (int f : {1009, 1010, 1011, 1015}) PK::WDialogFieldState(f, powder ? 1 : 0);
}
void wire_messages(Selvane_State& St) {
  St.Messages.error_box = [](const std::string& m) { MW::Show_Error_Box(m); };
  St.Messages.stop_box = [](const std::string& m) { MW::Show_Stop_Box(m); };
  St.Messages.info_line = [](const std::string& m, int style) {
    if (style >= 0) MW::Append_Info_Window(m, style);
    else MW::Append_Info_Window(m);
  };
}

// Compares only the first three letters, with case, and returns the option of menu 1005:
// "Orthorhombic" gives 2. An empty or unlisted name gives 0, which callers take as "leave the
// option alone". "Trigonal" is not matched here; the CIF branch of Browse handles it with its own
// table.
int system_entry(const std::string& name) {
  static const char* names[] = {"Mon", "Ort", "Tet", "Rho", "Hex", "Cub"};
  for (int i = 0; i < 6; ++i)
    if (name.compare(0, 3, names[i]) == 0) return i + 1;
  return 0;
}

// The file selector and what the chosen reflection file tells about the job.
void Browse(Selvane_State& St) {
  auto& S = St.Settings;
  std::string name;
  PK::WSelectFile("Reflections File|*.hkl;*.cif|", 168, name, "Load Reflections File");
  if (PK::WInfoDialog(PK::Exit_Confirmed) != 1 || name.empty()) return;
  name = name.substr(0, 150);
  PK::WDialogPutString(1002, name);
  auto p = name.find_last_of(S.separator);
  // Makes the file's folder current, so that the bare name kept in reflection_file and files named
  // without a folder refer to it. Field 1002 holds the whole path, and Read_Selvane_Dialog later
  // takes the name from that field.
  if (p != std::string::npos) PK::IOsDirChange(name.substr(0, p + 1));
  std::string base = p == std::string::npos ? name : name.substr(p + 1);
  S.reflection_file = base.substr(base.find_first_not_of(' ') == std::string::npos ? 0 : base.find_first_not_of(' '));
  std::string low = name;
  for (auto& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto dot = low.find_last_of('.');
  S.cif = dot != std::string::npos && low.substr(dot) == ".cif";
  std::string code;
  PK::WDialogGetString(1008, code);
  // A job code already typed is kept. Otherwise the code is the lower-case file name up to its
  // first dot: "Abc.x.hkl" gives "abc".
  if (code.find_first_not_of(' ') == std::string::npos) {
    std::string lb = p == std::string::npos ? low : low.substr(p + 1);
    auto d = lb.find('.');
    S.code = d == std::string::npos ? "" : lb.substr(0, d);
    PK::WDialogPutString(1008, S.code);
  }
  if (S.cif) {
    S.powder = false;
    PK::WDialogPutOption(1024, 3);
    KSX_Structure_Input::Cell_Type cell;
    KSX_Structure_Input::SpaceGroup_Type g;
    KSX_Structure_Input::Xtal_Atom_List_Type atoms;
    KSX_Structure_Input::Read_Xtal_Structure_File(name, cell, g, atoms, "CIF");
    std::string t;
    for (int i = 0; i < 3; ++i) t += "  " + fixed("%15.5f", cell.cell_len[i]);
    for (int i = 0; i < 3; ++i) t += "  " + fixed("%8.4f", cell.cell_ang[i]);
    PK::WDialogPutString(1020, t);
    int entry = system_entry(g.Crystal_System);
    // The header is searched only when the structure reader gave no usable crystal system. The
    // text must equal a table entry as a whole, and all trigonal spellings lead to option 4.
    if (!entry) {
      std::ifstream cif(name);
      std::string v;
      Read_CIF_Header_Items(cif, "symmetry", v);
      static const std::pair<const char*, int> settings[] = {
          {"monoclinic", 1}, {"orthorhombic", 2}, {"tetragonal", 3}, {"rhomboedric", 4},
          {"trigonalh", 4}, {"trigonal", 4}, {"rhombohedral", 4}, {"hexagonal", 5}, {"cubic", 6}};
      for (auto& [n, e] : settings)
        if (v == n) entry = e;
    }
    if (entry) PK::WDialogPutOption(1005, entry);
    std::ifstream cif(name);
    std::string w;
    Read_CIF_Header_Items(cif, "wave", w);
    if (!w.empty()) {
      // A text that is not a free-format number (a loop's "_id", a value with its uncertainty)
      // keeps the previous wavelength.
      const std::optional<double> v = number_words::first_real(w, true);
      // The finite test keeps infinity and NaN out of the settings. The field below is written in
      // either case, so it shows the earlier wavelength when the file gave none.
      if (v && std::isfinite(*v)) S.wavelength = *v;
    }
    PK::WDialogPutString(1022, fixed("%12.5f", S.wavelength));
    return;
  }
  std::ifstream in(name);
  std::string line;
  if (!file_units::get_line(in, line)) return;
  line = line.substr(0, 150);
  // The word "Pattern" in the first line is what marks a powder file; any other first line selects
  // option 1, single-crystal data.
  if (line.find("Pattern") != std::string::npos) {
    S.powder = true;
    PK::WDialogPutOption(1024, 4);
    set_states(true);
    PK::WDialogPutReal(1010, S.max_angle);
    PK::WDialogPutReal(1015, S.dfwhm);
  } else {
    S.powder = false;
    PK::WDialogPutOption(1024, 1);
    set_states(false);
    PK::WDialogPutReal(1027, S.n_sigma);
  }
  PK::WDialogPutReal(1012, S.threshold);
  auto lp = line.find("Lambda:");
  if (lp != std::string::npos) {
    // From here on line holds only the text behind "Lambda:", seven characters long. "CELL:" is
    // therefore found only behind it when both are present, as in "Lambda: 1.54056 CELL: 5.43 5.43
    // 5.43 90 90 90".
    line = line.substr(lp + 7);
    const std::optional<double> v = number_words::first_real(line);
    if (v && std::isfinite(*v)) {
      S.wavelength = *v;
      PK::WDialogPutReal(1022, S.wavelength);
    }
  }
  auto cp = line.find("CELL:");
  if (cp != std::string::npos) {
    std::string c = line.substr(cp + 5);
    auto b = c.find_first_not_of(' ');
    PK::WDialogPutString(1020, b == std::string::npos ? "" : c.substr(b));
  }
  if (!file_units::get_line(in, line)) return;
  line = line.substr(0, 150);
  auto sp = line.find("SPGr:");
  // The symbol is the text between "SPGr:" and "<-" on the second line, with outer blanks removed:
  // "SPGr: P n m a <-- x" gives "P n m a". Without either mark, or with only blanks between them,
  // the crystal system stays as it is.
  if (sp == std::string::npos) return;
  std::string sym = line.substr(sp + 5);
  sym = sym.substr(std::min(sym.size(), sym.find_first_not_of(' ')));
  auto arrow = sym.find("<-");
  if (arrow == std::string::npos) return;
  sym = sym.substr(0, arrow);
  auto e = sym.find_last_not_of(' ');
  if (e == std::string::npos) return;
  sym = sym.substr(0, e + 1);
  KSX_Symmetry_Tables::set_spgr_info();
  KSX_Crystallographic_Symmetry::SpaceGroup_Type g;
  KSX_Crystallographic_Symmetry::init_err_symm();
  KSX_Crystallographic_Symmetry::Set_SpaceGroup(sym, g);
  // The file's symbol only presets the crystal system: an unknown one leaves the option as it is.
  if (KSX_Crystallographic_Symmetry::Symm_Error) return;
  if (int entry = system_entry(g.Crystal_System)) PK::WDialogPutOption(1005, entry);
}

}  // namespace

void Init_Selvane(Selvane_State& St) {
  auto& S = St.Settings;
  // The main window holds the form and nothing else (sized by it).
  PK::WindowOpen("Selvane", 0, 0);
  // The reset must come before the assignments below, which it would otherwise wipe out.
  S = Selvane_Settings_Type{};
  const auto os = platform::os_info();
  S.system_tag = os.type == 6 ? "WIND" : "UNIX";
  S.separator = os.separator;
  S.suite_folder = PK::IOsVariable("TAVREL").substr(0, 150);
  KSX_Symmetry_Tables::set_spgr_info();
  wire_messages(St);
}

// Uses only the first word. "/data/run1.kxf" makes /data/ current and leaves argument "run1.kxf"
// and code "run1"; plain "run1" gets ".kxf" added. The folder is cut off before the search for a
// dot, so a dot in a folder name cannot end the code. Without arguments the dialog opens on the
// defaults.
void Get_Selvane_Argument(Selvane_State& St, const std::vector<std::string>& args) {
  if (args.empty()) return;
  auto& S = St.Settings;
  S.argument = args[0].substr(0, 256);
  auto p = S.argument.find_last_of(S.separator);
  if (p != std::string::npos) {
    PK::IOsDirChange(S.argument.substr(0, p + 1));
    S.argument = S.argument.substr(p + 1);
  }
  auto dot = S.argument.find('.');
  if (dot != std::string::npos) {
    S.code = S.argument.substr(0, dot);
  } else {
    S.code = S.argument;
    S.argument += ".kxf";
  }
}

void Show_Selvane_Settings(const Selvane_State& St) {
  const auto& S = St.Settings;
  PK::WDialogPutString(1008, S.code);
  PK::WDialogPutString(1018, S.title);
  std::string cell;
  // One length above 0.1 is enough to show the cell; an unset cell, all zeros, leaves the field
  // blank.
  if (S.cell[0] > 0.1 || S.cell[1] > 0.1 || S.cell[2] > 0.1) {
    for (int i = 0; i < 3; ++i) cell += fixed("%8.4f", S.cell[i]);
    for (int i = 3; i < 6; ++i) cell += fixed("%8.3f", S.cell[i]);
  }
  PK::WDialogPutString(1020, cell);
  if (S.wavelength > 0.05) PK::WDialogPutReal(1022, S.wavelength);
  for (int i = 0; i < 6; ++i)
    if (Systems[i] == S.crystal_system) PK::WDialogPutOption(1005, i + 1);
  PK::WDialogPutCheckBox(1006, (S.centred_answer == 'Y' || S.centred_answer == 'y') ? 1 : 0);
  PK::WDialogPutString(1002, S.reflection_file);
  if (S.powder) {
    PK::WDialogPutOption(1024, 4);
    set_states(true);
    PK::WDialogPutReal(1010, S.max_angle);
    PK::WDialogPutReal(1015, S.dfwhm);
  } else if (S.format >= 0 && S.format <= 2) {
    PK::WDialogPutOption(1024, S.format + 1);
    set_states(false);
    PK::WDialogPutReal(1027, S.n_sigma);
  }
  PK::WDialogPutReal(1012, S.threshold);
}

// Copies the form into the settings and reports through S.error. Values are stored as they are
// read, so after a failure the settings may be partly new; the caller must check S.error before a
// run.
void Read_Selvane_Dialog(Selvane_State& St) {
  auto& S = St.Settings;
  S.error = 0;
  PK::InfoError(1);
  PK::WDialogGetString(1008, S.code);
  S.code = S.code.substr(0, 40);
  PK::WDialogGetString(1018, S.title);
  S.title = S.title.substr(0, 80);
  std::string cell;
  PK::WDialogGetString(1020, cell);
  std::vector<double> v;
  std::vector<int> iv;
  int count = 0;
  KSX_String_Utilities::GETNUM(cell.substr(0, 80), v, iv, count);
  // All six numbers are required, even for a cubic cell: "5.43 5.43 5.43 90 90 90". With another
  // count the stored cell and everything read further down keep their old values.
  if (count != 6) {
    MW::Show_Error_Box("Bad Cell Parameters!");
    S.error = 1;
    return;
  }
  for (int i = 0; i < 6; ++i) S.cell[i] = v[i];
  // Collects the error codes of the numeric reads, so that several bad fields lead to a single
  // warning at the end.
  int err = 0;
  PK::WDialogGetReal(1022, S.wavelength);
  err |= PK::InfoError(1);
  int box = 0;
  PK::WDialogGetCheckBox(1006, box);
  S.centred_answer = box ? 'Y' : 'N';
  S.test_centred = box != 0;
  int sys = 0;
  std::string text;
  PK::WDialogGetMenu(1005, sys, text);
  // An option outside 1 to 6 becomes a blank letter, which also keeps the index inside Systems.
  S.crystal_system = sys >= 1 && sys <= 6 ? Systems[sys - 1] : ' ';
  PK::WDialogGetString(1002, S.reflection_file);
  S.reflection_file = S.reflection_file.substr(0, 256);
  PK::WDialogGetReal(1012, S.threshold);
  err |= PK::InfoError(1);
  int fmt = 1;
  PK::WDialogGetMenu(1024, fmt, text);
  if (fmt >= 1 && fmt <= 3) {
    S.format = fmt - 1;
    S.powder = false;
    PK::WDialogGetReal(1027, S.n_sigma);
  } else {
    S.powder = true;
    PK::WDialogGetReal(1010, S.max_angle);
    err |= PK::InfoError(1);
    PK::WDialogGetReal(1015, S.dfwhm);
  }
  err |= PK::InfoError(1);
  std::string file = S.reflection_file;
  if (err || file.find_first_not_of(' ') == std::string::npos) {
    MW::Show_Warning_Box("Please, Check your Input Information. Try again!");
    S.error = 1;
  }
}

// A selection file that fails to load ends the routine before the form is loaded. Otherwise the
// loop runs until a close request, the form's own close or button 1029, all of which return true.
bool Selvane_Dialog(Selvane_State& St) {
  auto& S = St.Settings;
  S.error = 0;
  if (S.argument.find_first_not_of(' ') != std::string::npos) {
    Read_Selvane_Kxf(St);
    if (S.error) return false;
  }
  PK::WDialogLoad(Dlg);
  // The form is the main window's client area: no second, empty window stands behind it.
  PK::WDialogShowInMainWindow();
  Show_Selvane_Settings(St);
  // The branch for menu 1024 at the end of the loop depends on these events.
  PK::WMessageEnable(platform::Event_Field_Changed, 1);
  for (;;) {
    int type = 0;
    PK::Win_Message m;
    PK::WMessage(type, m);
    if (type == platform::Event_Close_Request) {
      // Closing the report closes that window only; the form stays and the program goes on.
      if (MW::Close_Info_Window_On_Request(m.win)) continue;
      break;
    }
    if (type == platform::Event_Push_Button) {
      // The form closed by its frame (the layer's Cancel, 2) is the window's close request.
      if (m.value == 2) {
        PK::WDialogUnload(Dlg);
        break;
      }
      if (m.value == 9) {
        // Without a suite folder the help button does nothing. The test also guarantees that the
        // trimming below finds a character to keep; "/opt/tavrel  " leads to
        // "/opt/tavrel/Html/selvane.html" on a system not tagged "WIND".
        if (S.suite_folder.find_first_not_of(' ') == std::string::npos) continue;
        std::string root = S.suite_folder;
        root.erase(root.find_last_not_of(' ') + 1);
        const std::string sep(1, S.separator);
        PK::WHelpFile(S.system_tag == "WIND" ? root + sep + "Help" + sep + "selvane.chm"
                                             : root + sep + "Html" + sep + "selvane.html");
      } else if (m.value == 1003) {
        Browse(St);
      } else if (m.value == 1028) {
        Read_Selvane_Dialog(St);
        // Only Too_Few_Reflections ends the program. After any other outcome, or an input error,
        // the form stays open for changed settings and another run.
        if (S.error == 0 && Select_Space_Groups(St) == Run_Outcome::Too_Few_Reflections) {
          PK::WDialogUnload(Dlg);
          return false;
        }
      } else if (m.value == 1029) {
        if (MW::Info_Window_State.Open) {
          MW::Append_Info_Window("   ");
          MW::Append_Info_Window(" Program finished OK!");
          MW::Append_Info_Window("   ");
        }
        PK::WDialogUnload(Dlg);
        break;
      }
    } else if (type == platform::Event_Field_Changed && m.value == 1024 && m.value2 == 1024) {
      int fmt = 1;
      std::string text;
      PK::WDialogGetMenu(1024, fmt, text);
      // Keeps the field states in step with the chosen format as soon as it changes;
      // Read_Selvane_Dialog reads the menu again before a run.
      if (fmt >= 1 && fmt <= 3) {
        S.format = fmt - 1;
        S.powder = false;
        set_states(false);
      } else if (fmt == 4) {
        S.powder = true;
        set_states(true);
      }
    }
  }
  return true;
}

int Main_Selvane(const std::vector<std::string>& args) {
  Selvane_State St;
  Init_Selvane(St);
  Get_Selvane_Argument(St, args);
  bool ok = Selvane_Dialog(St);
  // Releases the symmetry tables only after the dialog has returned, since Browse uses them while
  // the form is open.
  KSX_Symmetry_Tables::Spgr_Info.reset();
  MW::Close_Info_Window();
  // The main window may already be gone by now, so it is closed only if it still exists.
  if (platform::window(0)) platform::close_window(0);
  return ok ? 0 : 1;
}

}  // namespace Selvane
