// The template for simple calculations: one phase, one pattern, the classical layout, a
// calculation for X-rays, neutrons or time of flight, optionally with a resolution file.
#include <algorithm>
#include <fstream>

#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "scribon/dialog_support.h"
#include "scribon/editor.h"
#include "scribon/imports.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/resolution/resolution_file.h"
#include "tavrel/run_state.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/text_lines.h"

namespace scribon {

namespace {

namespace su = KSX_String_Utilities;

constexpr int Dlg = 213, Page_Cell = 252, Page_Atoms = 259;
constexpr int Btn_Ok = 1, Btn_Cancel = 2, Btn_Help_Page = 9, Btn_Browse = 1105, Btn_Shelx = 1451, Btn_Cif = 1452,
              Btn_Ascii = 1456;
constexpr int Radio_Xray = 1377, Radio_Default = 1245, Radio_Irf = 1450, Edit_Irf = 1370;
constexpr int Grid_Cell = 1372, Edit_Group = 1373, Check_Magnetic = 1375, Spin_Operators = 1390,
              Grid_Operators = 1376, Grid_Atoms = 1374, Grid_Moments = 1395;

void error_box(const std::string& text) {
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Exclamation, 1, text, "Error Message");
}

std::string left_trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : fixfmt::trimmed(s.substr(b));
}

void set_operator_grid(int rows) {
  pull_kit::WDialogSelect(Page_Cell);
  if (rows < 1) {
    pull_kit::WDialogFieldState(Grid_Operators, 0);
    return;
  }
  pull_kit::WGridRows(Grid_Operators, rows);
  pull_kit::WDialogFieldState(Grid_Operators, 1);
}

// The profile values of the instrument, which a resolution file gives instead: U V W, X Y,
// GauSiz, the four asymmetry values, the Lorentzian strain, U V W of the second wavelength,
// the four values of the second width line and the four time-of-flight asymmetry values.
void clear_instrument_profile() {
  auto& J = tavrel::job::Current();
  static const int slots[] = {3, 4, 5, 15, 16, 34, 14, 35, 36, 37, 33, 43, 44, 45, 46, 47, 48, 49, 60, 61, 62, 63};
  for (int s : slots) J.Control.Phase_Pattern_Params.Value(1, s, 1) = 0.0;
}

// A new, empty data set of one phase and one pattern (OK outside imported mode). It has no file
// and is not saved: the code held before is blanked, so that Save does not write the new data
// over the file read before (damage to an input), and the data count as not saved, so that Close
// saves them first (else the work would be dropped). Automatic numbering stays as the defaults
// leave it (off); the main dialog's picture is left as it was.
void new_data_set(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  New_Data_Set(S);
  J.Control.Aut = false;
  J.Status.File_Names(1).clear();
  J.Control.Nph = 1;
  J.Control.Pattern_Count = 1;
  J.Control.Contrib(1, 1) = 1;
  J.Reader.Single_Layout = true;
  J.Control.Pcr = 1;
  if (fixfmt::trimmed(J.Control.Title).empty()) J.Control.Title = "COMM ";
}

// OK: true when the dialog closes. The pages are not read back: what reaches the control data
// is the type, the resolution choice and the imports. replaced tells whether an OK before has
// already put the new data set in place of the data held.
bool accept(Scribon_State& S, bool imported, bool& replaced) {
  auto& J = tavrel::job::Current();
  if (!imported) {
    // Edits not saved are asked about before the new data set replaces them: replaced without
    // a word, the work typed and not saved would be lost. Cancel leaves the dialog open.
    if (!replaced && !Keep_Unsaved_Model(S)) return false;
    new_data_set(S);
    replaced = true;
  }
  S.Editor_State.New_File = true;
  J.Control.Ls2(1) = 4;
  int type = 1;
  pull_kit::WDialogSelect(Dlg);
  pull_kit::WDialogGetRadioButton(Radio_Xray, type);
  if (type == 2) {
    J.Control.Job(1) = 3;
  } else if (type == 3) {
    J.Control.Job(1) = -3;
    J.Control.Uni(1) = 1;
  } else {
    J.Control.Job(1) = 2;
  }
  pull_kit::WDialogSelect(Dlg);
  int irf = 1;
  pull_kit::WDialogGetRadioButton(Radio_Default, irf);
  if (irf == 2) {
    std::string name;
    pull_kit::WDialogGetString(Edit_Irf, name);
    name = left_trimmed(name);
    if (name.empty()) {
      error_box("Instrumental Resolution File is neccesary...");
      return false;
    }
    if (!platform::file_exists(name)) {
      error_box(" The IRF file: " + name + " does not exist!");
      return false;
    }
    J.Control.Res_File_Names(1) = name.substr(0, 512);
    J.Control.Res(1) = Get_Irf_Ireso(name);
    if (J.Control.Res(1) != 0) {
      const std::string failure = dialog_support::read_resolution_file(1);
      if (!failure.empty()) {
        // A file the refinement program could not read either: the dialog stays open. Taken
        // over, the pattern would name a resolution that was never read (a failure reported as
        // success, found only when the run stops on it).
        error_box(failure);
        J.Control.Res(1) = 0;
        return false;
      }
      clear_instrument_profile();
      if (J.Control.Res(1) == 5) J.Control.Phase_Npr(1, 1) = 9;
      if (J.Control.Res(1) == 6) J.Control.Phase_Npr(1, 1) = 10;
    }
  }
  J.Control.Prf(1) = 3;
  return true;
}

// The working folder stays where it was: the chosen name has its folder, and moved to that
// folder, a control file held under a bare code would be saved over another job's file of that
// name there.
void browse_irf() {
  std::string name;
  pull_kit::WSelectFile("Name of Intrumental Resolution File|*.irf|", 0, name, "IRF Files");
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) == 1) {
    name = fixfmt::trimmed(name);
    if (name.find('.') == std::string::npos) name += ".irf";
  } else {
    name.clear();
  }
  pull_kit::WDialogSelect(Dlg);
  pull_kit::WDialogPutString(Edit_Irf, name);
}

void field_changed(const pull_kit::Win_Message& m, bool& magnetic) {
  if (m.dialog == Dlg && (m.value == Radio_Default || m.value == Radio_Irf)) {
    pull_kit::WDialogSelect(Dlg);
    int which = 1;
    pull_kit::WDialogGetRadioButton(Radio_Default, which);
    pull_kit::WDialogFieldState(Edit_Irf, which == 2 ? 1 : 0);
    pull_kit::WDialogFieldState(Btn_Browse, which == 2 ? 1 : 0);
  } else if (m.dialog == Page_Cell && m.value == Check_Magnetic) {
    pull_kit::WDialogSelect(Page_Cell);
    int on = 0, n = 0;
    pull_kit::WDialogGetCheckBox(Check_Magnetic, on);
    magnetic = on == 1;
    if (magnetic) {
      pull_kit::WDialogFieldState(Spin_Operators, 1);
      pull_kit::WDialogGetInteger(Spin_Operators, n);
      if (n >= 1) set_operator_grid(n);
    } else {
      pull_kit::WDialogFieldState(Spin_Operators, 0);
      pull_kit::WDialogFieldState(Grid_Operators, 0);
    }
  } else if (m.dialog == Page_Cell && m.value == Spin_Operators) {
    pull_kit::WDialogSelect(Page_Cell);
    int n = 0;
    pull_kit::WDialogGetInteger(Spin_Operators, n);
    set_operator_grid(n);
  } else if (m.dialog == Page_Atoms) {
    pull_kit::WDialogSelect(Page_Atoms);
    pull_kit::WDialogFieldState(Grid_Moments, magnetic ? 1 : 0);
  }
}

}  // namespace

int Get_Irf_Ireso(const std::string& file) {
  std::ifstream in(fixfmt::trimmed(file));
  std::string line;
  if (!in || !file_units::get_line(in, line)) return 0;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = line.substr(0, 150);
  const auto at = line.find("ireso");
  if (at == std::string::npos) return 0;
  // The word that holds "ireso" is removed; exactly one number must follow.
  auto end = line.find(' ', at);
  const std::string rest = end == std::string::npos ? std::string() : line.substr(end);
  std::vector<double> values;
  std::vector<int> ints;
  int n = 0;
  su::GETNUM(rest, values, ints, n);
  // The count is of the numbers read before a word that is not one.
  if (n != 1) return 0;
  return ints[0];
}

void Fill_Template_Pages() {
  auto& J = tavrel::job::Current();
  pull_kit::WDialogSelect(Page_Cell);
  for (int k = 1; k <= 6; ++k)
    pull_kit::WGridPutCellReal(Grid_Cell, k, 1, J.Control.Cell_Constants(1, k, 1), k <= 3 ? "(f11.6)" : "(f11.3)");
  pull_kit::WDialogPutString(Edit_Group, J.Control.Spg_Symbol(1).substr(0, 20));
  pull_kit::WDialogFieldState(Spin_Operators, 0);
  pull_kit::WDialogFieldState(Grid_Operators, 0);
  pull_kit::WDialogSelect(Page_Atoms);
  const int nat = std::clamp(J.Control.Phase_Flags(1).Nat, 0, tavrel::NATS);
  pull_kit::WDialogClearField(Grid_Atoms);
  pull_kit::WGridRows(Grid_Atoms, nat);
  for (int i = 1; i <= nat; ++i) {
    pull_kit::WGridPutCellString(Grid_Atoms, 1, i, J.Control.Atom_Label(i).substr(0, 6));
    pull_kit::WGridPutCellString(Grid_Atoms, 2, i, J.Control.Atom_Typ(i).substr(0, 4));
    for (int k = 1; k <= 5; ++k)
      pull_kit::WGridPutCellReal(Grid_Atoms, 2 + k, i, J.Control.Atom_Params.Value(i, k), "(f10.5)");
  }
  pull_kit::WDialogFieldState(Grid_Moments, 0);
}

void Simple_Calculation_Template(Scribon_State& S, std::optional<std::string> mode) {
  bool imported = mode.has_value();
  bool magnetic = false, replaced = false;
  pull_kit::WDialogLoad(Dlg);
  pull_kit::WDialogSelect(Dlg);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  pull_kit::WDialogSelect(Page_Cell);
  pull_kit::WDialogFieldState(Spin_Operators, 0);
  pull_kit::WDialogFieldState(Grid_Operators, 0);
  pull_kit::WDialogSelect(Dlg);
  pull_kit::WDialogFieldState(Edit_Irf, 0);
  pull_kit::WDialogFieldState(Btn_Browse, 0);
  if (imported) Fill_Template_Pages();
  pull_kit::WDialogSelect(Dlg);
  pull_kit::WMessageEnable(pull_kit::Field_Changed, 1);
  for (bool open = true; open;) {
    int type = 0;
    pull_kit::Win_Message m;
    pull_kit::WMessage(type, m);
    if (type == platform::Event_Push_Button) {
      switch (m.value) {
        case Btn_Ok: open = !accept(S, imported, replaced); break;
        case Btn_Cancel: open = false; break;
        case Btn_Help_Page: dialog_support::help(S, "dialog_template.htm"); break;
        case Btn_Browse: browse_irf(); break;
        case Btn_Shelx: case Btn_Cif: case Btn_Ascii:
          if (m.value == Btn_Shelx) Select_Shelx_File(S);
          else if (m.value == Btn_Cif) Select_Cif_File(S);
          else Select_Ascii_File(S);
          Fill_Template_Pages();
          imported = true;
          break;
        default: break;
      }
    } else if (type == platform::Event_Field_Changed) {
      // The field left and the field entered: either may be the one whose value changed.
      field_changed(m, magnetic);
      if (m.value2 != m.value) {
        pull_kit::Win_Message entered = m;
        entered.value = m.value2;
        field_changed(entered, magnetic);
      }
    } else if (type == platform::Event_Close_Request && m.dialog == Dlg) {
      open = false;
    }
    if (open) pull_kit::WDialogSelect(Dlg);
  }
  pull_kit::WMessageEnable(pull_kit::Field_Changed, 0);
  pull_kit::WDialogUnload(Dlg);
}

}  // namespace scribon
