// The settings dialogs, the events of the modeless dialogs and the dynamic change of the cell.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/window/ksx_message_window.h"
#include "zendrel/zendrel_init.h"
#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_plot.h"
#include "zendrel/zendrel_proc.h"

namespace zendrel {

namespace {

namespace PK = pull_kit;
namespace CM = KSX_Crystal_Metrics;
namespace CS = KSX_Crystallographic_Symmetry;

// Strips blanks at both ends but not tabs or other white space. The early return covers an empty
// or all-blank string, for which find_last_not_of would give npos and the length would mean
// nothing.
std::string trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Reads the numbers of a free-format text through GETNUM and cuts both arrays to the count it
// reports, so callers can test size() to learn how many values were found. A negative count
// becomes an empty result. When ints is given, it receives an array of the same length, so an
// index valid in the result is valid there too.
std::vector<double> numbers(const std::string& text, std::vector<int>* ints = nullptr) {
  std::vector<double> v;
  std::vector<int> iv;
  int n = 0;
  KSX_String_Utilities::GETNUM(text, v, iv, n);
  // The error flag is global to the string library. It is cleared here because callers judge the
  // text by the number of values, not by this flag.
  KSX_String_Utilities::String_Error = false;
  v.resize(static_cast<std::size_t>(std::max(n, 0)));
  iv.resize(static_cast<std::size_t>(std::max(n, 0)));
  if (ints) *ints = iv;
  return v;
}

// Exit_Button value 1 means accepted; the dialogs below treat any other value as a cancel. Ask
// right after a modal WDialogShow, before another dialog can change the answer.
bool closed_with_ok() { return PK::WInfoDialog(PK::Exit_Button) == 1; }

// Writes three lengths with 5 decimals, then three angles with 3 decimals, on one line.
// DIALOG_CELL reads the same line back with numbers(), so the order must stay lengths first, then
// angles.
std::string cell_text(const CM::Cell_Type& c) {
  std::string t;
  for (double v : c.cell_len) t += fixfmt::F(v, 11, 5);
  for (double v : c.cell_ang) t += fixfmt::F(v, 10, 3);
  return t;
}

// Cells are counted from 1: cell 1 is Current_Cell, cell 2 is Extra_Cells[0] and cell 3 is
// Extra_Cells[1]. The reference points into the state, so writing to it changes the job at once; n
// below 1 has no record.
CM::Cell_Type& cell_record(Zendrel_State& S, int n) { return n == 1 ? S.Job.Current_Cell : S.Job.Extra_Cells[static_cast<std::size_t>(n - 2)]; }

// Sets cell n from six numbers; a library error shows its message and puts back fallback.
void set_cell(Zendrel_State& S, int n, const std::vector<double>& v, const CM::Cell_Type& fallback) {
  // The flag is global and may still be set from an earlier call, so it is cleared before the
  // library runs. The vector must hold at least six values, which DIALOG_CELL checks first.
  CM::Crys_Error = false;
  CM::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell_record(S, n));
  if (CM::Crys_Error) {
    KSX_Message_Window::Show_Error_Box(CM::Crys_Error_Text.substr(0, 150));
    // The library was given the record itself to fill, so after an error its content cannot be
    // relied on and is replaced as a whole.
    cell_record(S, n) = fallback;
  }
}

// ---- Dynamic change of the unit cell ----

constexpr int Dyn_Dialog = 115;
// The six control tables share one index: 0 to 2 for the lengths, 3 to 5 for the angles. The same
// index is used for Dyn_Cell, Dyn_Base, Dyn_Divisor and the free flags, so an entry may not be
// moved in one table alone.
constexpr std::array<int, 6> Dyn_Fields{1051, 1052, 1053, 1054, 1055, 1056};
constexpr std::array<int, 6> Dyn_Bars{1057, 1058, 1059, 1060, 1061, 1062};
// Fine boxes, labels (left, right) and checked divisors per parameter a, b, c, alpha, beta, gamma.
constexpr std::array<int, 6> Dyn_Fine{1507, 1508, 1510, 1509, 1511, 1512};
// The identifiers do not run in parameter order, so a label has to be looked up by index and
// cannot be computed from a first number.
constexpr std::array<std::array<int, 2>, 6> Dyn_Labels{{{1513, 1524}, {1514, 1523}, {1516, 1522}, {1515, 1521}, {1518, 1520}, {1517, 1519}}};
constexpr std::array<double, 6> Dyn_Fine_Divisor{1000, 1000, 1000, 200, 200, 200};

// Tells which of the six parameters the user may change in a crystal system. A false entry is a
// value that impose_system ties to another one or fixes, so the two must be kept in agreement.
struct System_Rule {
  const char* name;
  std::array<bool, 6> free;
};
// The names are compared letter for letter with the trimmed Crystal_System of the space group.
// Tetragonal, for example, frees entries 0 and 2 (a and c), while b follows a and the angles are
// 90.
constexpr std::array<System_Rule, 7> System_Rules{{
    {"Triclinic", {true, true, true, true, true, true}},
    {"Monoclinic", {true, true, true, false, true, false}},
    {"Orthorhombic", {true, true, true, false, false, false}},
    {"Tetragonal", {true, false, true, false, false, false}},
    {"Trigonal", {true, false, true, false, false, false}},
    {"Hexagonal", {true, false, true, false, false, false}},
    {"Cubic", {true, false, false, false, false, false}},
}};

// Finds the rule of the current system, or returns null when the name is none of the seven. The
// pointer refers to the constant table, so it stays valid and must not be freed.
const System_Rule* system_rule(Zendrel_State& S) {
  for (const System_Rule& r : System_Rules)
    if (S.View_3D.Dyn_System == r.name) return &r;
  return nullptr;
}

// The tied and fixed values of the crystal system imposed on Dyn_Cell.
void impose_system(Zendrel_State& S) {
  // Triclinic and unknown names match no branch and leave Dyn_Cell as it is. In the other branches
  // the free values are kept: a cubic cell entered as 5, 6, 7, 80, 90, 90 becomes 5, 5, 5, 90, 90,
  // 90.
  const std::string& s = S.View_3D.Dyn_System;
  if (s == "Monoclinic") {
    S.View_3D.Dyn_Cell[3] = S.View_3D.Dyn_Cell[5] = 90;
  } else if (s == "Orthorhombic") {
    S.View_3D.Dyn_Cell[3] = S.View_3D.Dyn_Cell[4] = S.View_3D.Dyn_Cell[5] = 90;
  } else if (s == "Tetragonal") {
    S.View_3D.Dyn_Cell[1] = S.View_3D.Dyn_Cell[0];
    S.View_3D.Dyn_Cell[3] = S.View_3D.Dyn_Cell[4] = S.View_3D.Dyn_Cell[5] = 90;
  } else if (s == "Trigonal" || s == "Hexagonal") {
    // The length a is the master of the tied axes here, so a value entered for b is overwritten,
    // not averaged with it.
    S.View_3D.Dyn_Cell[1] = S.View_3D.Dyn_Cell[0];
    S.View_3D.Dyn_Cell[3] = S.View_3D.Dyn_Cell[4] = 90;
    S.View_3D.Dyn_Cell[5] = 120;
  } else if (s == "Cubic") {
    S.View_3D.Dyn_Cell[1] = S.View_3D.Dyn_Cell[2] = S.View_3D.Dyn_Cell[0];
    S.View_3D.Dyn_Cell[3] = S.View_3D.Dyn_Cell[4] = S.View_3D.Dyn_Cell[5] = 90;
  }
}

// Trimming matters because system_rule, impose_system and DYNAMICCELL_TRACKBAR compare the name
// exactly; a trailing blank would make them all miss.
std::string system_of(const CS::SpaceGroup_Type& g) { return trim(g.Crystal_System); }

// The span comes without a sign: "10%" gives "-10%" on the left label and "+10%" on the right.
// Both strings go to the selected dialog, so the caller selects Dyn_Dialog first.
void put_labels(int k, const std::string& span) {
  PK::WDialogPutString(Dyn_Labels[static_cast<std::size_t>(k)][0], "-" + span);
  PK::WDialogPutString(Dyn_Labels[static_cast<std::size_t>(k)][1], "+" + span);
}

}  // namespace

// Shows the cell of the job, not Dyn_Cell. After a refused input this brings the fields back to
// the cell that is really in use.
void DYNAMICCELL_PUTDIALOGVALUES(Zendrel_State& S) {
  PK::WDialogSelect(Dyn_Dialog);
  PK::WDialogPutString(1050, trim(S.Job.Space_Group.HM_Symbol));
  for (int k = 0; k < 3; ++k) {
    PK::WDialogPutReal(Dyn_Fields[static_cast<std::size_t>(k)], S.Job.Current_Cell.cell_len[static_cast<std::size_t>(k)]);
    PK::WDialogPutReal(Dyn_Fields[static_cast<std::size_t>(k + 3)], S.Job.Current_Cell.cell_ang[static_cast<std::size_t>(k)]);
  }
}

// Starts the dialog from the job's cell with the coarse scale on the six bars. It has to run
// before DYNAMICCELL_CONFIGDIALOG, which imposes the crystal system on the Dyn_Cell filled here.
void DYNAMICCELL_INITVALUES(Zendrel_State& S) {
  PK::WDialogSelect(Dyn_Dialog);
  for (int k = 0; k < 6; ++k) {
    put_labels(k, "100%");
    PK::WDialogPutCheckBox(Dyn_Fine[static_cast<std::size_t>(k)], 0);
    S.View_3D.Dyn_Divisor[static_cast<std::size_t>(k)] = 100;
  }
  S.View_3D.Dyn_System = system_of(S.Job.Space_Group);
  DYNAMICCELL_PUTDIALOGVALUES(S);
  S.View_3D.Dyn_Cell = {S.Job.Current_Cell.cell_len[0], S.Job.Current_Cell.cell_len[1], S.Job.Current_Cell.cell_len[2],
              S.Job.Current_Cell.cell_ang[0], S.Job.Current_Cell.cell_ang[1], S.Job.Current_Cell.cell_ang[2]};
  // Dyn_Base is the value that belongs to bar position 0. The bars scale from it, so it must not
  // follow Dyn_Cell while a bar is being dragged, or the changes would add up at each move.
  S.View_3D.Dyn_Base = S.View_3D.Dyn_Cell;
}

void DYNAMICCELL_CONFIGDIALOG(Zendrel_State& S) {
  PK::WDialogSelect(Dyn_Dialog);
  PK::WDialogPutString(1050, trim(S.Job.Space_Group.HM_Symbol));
  S.View_3D.Dyn_System = system_of(S.Job.Space_Group);
  // Bars and fine boxes are first switched off as a group, so those freed by the previous crystal
  // system do not stay active, and an unknown system ends with none of them usable.
  for (int k = 0; k < 6; ++k) {
    PK::WDialogFieldState(Dyn_Bars[static_cast<std::size_t>(k)], 0);
    PK::WDialogFieldState(Dyn_Fine[static_cast<std::size_t>(k)], 0);
  }
  const System_Rule* rule = system_rule(S);
  if (!rule) return;
  impose_system(S);
  for (std::size_t k = 0; k < 6; ++k) {
    // Tied and fixed values get state 2 where free ones get 1, and their bar and fine box stay in
    // the state 0 set above.
    PK::WDialogFieldState(Dyn_Fields[k], rule->free[k] ? 1 : 2);
    if (rule->free[k]) {
      PK::WDialogFieldState(Dyn_Bars[k], 1);
      PK::WDialogFieldState(Dyn_Fine[k], 1);
    }
  }
}

// Takes the group and six values from the dialog into the job and rebuilds the drawn axes. A
// refused group shows its message, restores the old group and goes on with the cell; a refused
// cell ends the call with error true and the reason in message. DYNAMICCELL_TRACKBAR and the 1050
// field event both end up here.
void DYNAMICCELL_GETDIALOGVALUES(Zendrel_State& S, bool& error, std::string& message) {
  // Set at the start so that the early return below reports a failure without further work; it is
  // cleared as the last step.
  error = true;
  message.clear();
  PK::WDialogSelect(Dyn_Dialog);
  std::string text;
  PK::WDialogGetString(1050, text);
  text = text.substr(0, std::min<std::size_t>(text.size(), 80));
  const CS::SpaceGroup_Type copy = S.Job.Space_Group;
  // The group is rebuilt when the text is not blank and differs from the current symbol. This
  // spares the library call on the many calls made while a bar moves.
  if (!trim(text).empty() && trim(text) != trim(S.Job.Space_Group.HM_Symbol)) {
    CS::Symm_Error = false;
    CS::Set_SpaceGroup(trim(text), S.Job.Space_Group);
    if (CS::Symm_Error) {
      KSX_Message_Window::Show_Error_Box(CS::Symm_Error_Text.substr(0, 150));
      S.Job.Space_Group = copy;
    }
  }
  S.View_3D.Dyn_System = system_of(S.Job.Space_Group);
  for (std::size_t k = 0; k < 6; ++k) PK::WDialogGetReal(Dyn_Fields[k], S.View_3D.Dyn_Cell[k]);
  // The fields may hold values that break the system, such as the old b after a change to a cubic
  // group, so the rules are applied after reading and before the cell is computed.
  impose_system(S);
  const CM::Cell_Type kept = S.Job.Current_Cell;
  CM::set_crystal_cell({S.View_3D.Dyn_Cell[0], S.View_3D.Dyn_Cell[1], S.View_3D.Dyn_Cell[2]}, {S.View_3D.Dyn_Cell[3], S.View_3D.Dyn_Cell[4], S.View_3D.Dyn_Cell[5]}, S.Job.Current_Cell);
  // Values that close no cell are refused with the library's reason; the cell drawn stays.
  if (CM::Crys_Error) {
    S.Job.Current_Cell = kept;
    message = trim(CM::Crys_Error_Text);
    KSX_Message_Window::Show_Error_Box(message);
    return;
  }
  // Needs the new Current_Cell, so it comes after the check above. The axis vectors are then
  // turned by View_Rotation, which keeps the orientation the user has reached.
  RECIP_CELL_3D(S);
  for (int k = 1; k < 4; ++k) {
    auto& p = S.View_3D.Cell_Axes_View[0][static_cast<std::size_t>(k)];
    // The components are overwritten one after the other, and the three sums need the old ones,
    // hence the copy.
    const std::array<double, 3> q = p;
    for (int i = 0; i < 3; ++i) p[static_cast<std::size_t>(i)] = S.View_3D.View_Rotation[static_cast<std::size_t>(i)][0] * q[0] + S.View_3D.View_Rotation[static_cast<std::size_t>(i)][1] * q[1] + S.View_3D.View_Rotation[static_cast<std::size_t>(i)][2] * q[2];
  }
  S.View_3D.Cell_Axes[0] = S.View_3D.Cell_Axes_View[0];
  WRITE_CELL_STATUSBAR(S.Job.Current_Cell);
  error = false;
}

// A track bar of the dynamic-cell dialog moved (parameter k from 0).
void DYNAMICCELL_TRACKBAR(Zendrel_State& S, int k) {
  PK::WDialogSelect(Dyn_Dialog);
  int p = 0;
  PK::WDialogGetTrackBar(Dyn_Bars[static_cast<std::size_t>(k)], p);
  // The bar position is a relative change of the base value. With base 10 and position 25, divisor
  // 100 gives 12.5 and the fine divisor 1000 gives 10.25.
  const double value = S.View_3D.Dyn_Base[static_cast<std::size_t>(k)] * (1.0 + static_cast<double>(p) / S.View_3D.Dyn_Divisor[static_cast<std::size_t>(k)]);
  const std::string& s = S.View_3D.Dyn_System;
  const bool low = s == "Triclinic" || s == "Monoclinic" || s == "Orthorhombic";
  const bool axial = s == "Tetragonal" || s == "Trigonal" || s == "Hexagonal";
  // Writes to the field as well as to Dyn_Cell, because DYNAMICCELL_GETDIALOGVALUES reads the
  // fields again at the end; a value put in Dyn_Cell alone would be lost.
  auto put = [&](int field_k, double v) {
    S.View_3D.Dyn_Cell[static_cast<std::size_t>(field_k)] = v;
    PK::WDialogPutReal(Dyn_Fields[static_cast<std::size_t>(field_k)], v);
  };
  switch (k) {
    case 0:
      // Moving a also moves the axes tied to it, together with their bars, so that fields and bars
      // show the same cell. For an unknown system nothing is written.
      if (low || axial || s == "Cubic") put(0, value);
      if (axial || s == "Cubic") {
        PK::WDialogPutTrackBar(Dyn_Bars[1], p);
        put(1, value);
      }
      if (s == "Cubic") {
        PK::WDialogPutTrackBar(Dyn_Bars[2], p);
        put(2, value);
      }
      break;
    case 1: if (low) put(1, value); break;
    // c is free in the six systems other than cubic; the test of system_rule keeps an unknown name
    // out.
    case 2: if (s != "Cubic" && system_rule(S)) put(2, value); break;
    case 3: if (s == "Triclinic") put(3, value); break;
    case 4: if (s == "Triclinic" || s == "Monoclinic") put(4, value); break;
    case 5: if (s == "Triclinic") put(5, value); break;
    default: break;
  }
  bool error = false;
  std::string message;
  DYNAMICCELL_GETDIALOGVALUES(S, error, message);
}

// A "Fine" box of the dynamic-cell dialog changed (parameter k from 0).
void DYNAMICCELL_FINE(Zendrel_State& S, int k) {
  PK::WDialogSelect(Dyn_Dialog);
  const std::size_t i = static_cast<std::size_t>(k);
  // The present value becomes the new base and the bar goes back to 0. Without this, changing the
  // divisor under a bar that is off centre would make the parameter jump.
  S.View_3D.Dyn_Base[i] = S.View_3D.Dyn_Cell[i];
  PK::WDialogPutTrackBar(Dyn_Bars[i], 0);
  int on = 0;
  PK::WDialogGetCheckBox(Dyn_Fine[i], on);
  S.View_3D.Dyn_Divisor[i] = on ? Dyn_Fine_Divisor[i] : 100;
  put_labels(k, on ? (k < 3 ? "10%" : "20%") : "100%");
}

void DIALOG_DYNAMIC_CELL(Zendrel_State& S) {
  if (!PK::WDialogLoad(Dyn_Dialog)) return;
  DYNAMICCELL_INITVALUES(S);
  DYNAMICCELL_CONFIGDIALOG(S);
  // A modeless show returns at once and leaves the dialog loaded. Its later changes arrive in
  // EVENTO_FIELDCHANGED, and its buttons in EVENTO_PUSHBUTTON, which unloads it.
  PK::WDialogShow(-1, -1, 0, PK::Modeless);
}

// Returns 0 when the dialog was accepted and -1 when it could not be loaded or was cancelled. An
// accepted dialog returns 0 even if a cell was refused, so the result does not tell whether the
// cell changed.
int DIALOG_CELL(Zendrel_State& S) {
  if (!PK::WDialogLoad(111)) return -1;
  PK::WDialogSelect(111);
  PK::WDialogPutString(1042, cell_text(S.Job.Current_Cell));
  // Num_Cells counts the main cell too: with 2 there is one extra cell to show, with 3 there are
  // two.
  if (S.Job.Num_Cells > 1) PK::WDialogPutString(1043, cell_text(S.Job.Extra_Cells[0]));
  if (S.Job.Num_Cells > 2) PK::WDialogPutString(1045, cell_text(S.Job.Extra_Cells[1]));
  PK::WDialogPutCheckBox(1044, 0);
  const CM::Cell_Type copy = S.Job.Current_Cell;
  PK::WDialogShow(-1, -1, 0, PK::Modal);
  int result = -1;
  // The controls are read before WDialogUnload below, while the dialog still exists.
  if (closed_with_ok()) {
    result = 0;
    std::string t;
    PK::WDialogGetString(1042, t);
    if (!trim(t).empty()) {
      const std::vector<double> v = numbers(t);
      if (v.size() < 6) KSX_Message_Window::Show_Error_Box("6 real numbers should be given for the cell parameters");
      else set_cell(S, 1, v, copy);
    }
    int multiple = 0;
    PK::WDialogGetCheckBox(1044, multiple);
    if (multiple) {
      for (int n : {2, 3}) {
        std::string s;
        PK::WDialogGetString(n == 2 ? 1043 : 1045, s);
        if (trim(s).empty()) continue;
        const std::vector<double> v = numbers(s);
        // An extra cell with fewer than six numbers is passed over without a message, unlike the
        // main cell.
        if (v.size() < 6) continue;
        set_cell(S, n, v, copy);
        S.Job.Num_Cells = n;
      }
    }
  }
  PK::WDialogUnload(111);
  // Runs after a cancel as well, so the axes and the status bar are brought in line with
  // Current_Cell on each path that loaded the dialog.
  RECIP_CELL_3D(S);
  WRITE_CELL_STATUSBAR(S.Job.Current_Cell);
  return result;
}

// Edits the space group symbol, with the same results as DIALOG_CELL: 0 when accepted, even if the
// symbol was refused, otherwise -1. Blank text keeps the present group.
int DIALOG_SPACEGROUP(Zendrel_State& S) {
  if (!PK::WDialogLoad(109)) return -1;
  PK::WDialogSelect(109);
  PK::WDialogPutString(1039, trim(S.Job.Space_Group.HM_Symbol).substr(0, 20));
  // Set_SpaceGroup writes straight into the job's group, so a full copy is needed to undo a symbol
  // that the library rejects.
  const CS::SpaceGroup_Type copy = S.Job.Space_Group;
  PK::WDialogShow(-1, -1, 0, PK::Modal);
  int result = -1;
  if (closed_with_ok()) {
    result = 0;
    std::string t;
    PK::WDialogGetString(1039, t);
    t = trim(t.substr(0, std::min<std::size_t>(t.size(), 30)));
    if (!t.empty()) {
      CS::Symm_Error = false;
      CS::Set_SpaceGroup(t, S.Job.Space_Group);
      if (CS::Symm_Error) {
        KSX_Message_Window::Show_Error_Box(CS::Symm_Error_Text.substr(0, 150));
        S.Job.Space_Group = copy;
      }
    }
  }
  PK::WDialogUnload(109);
  WRITE_SPGR_STATUSBAR(S.Job.Space_Group);
  return result;
}

int DIALOG_DMIN(Zendrel_State& S) {
  if (!PK::WDialogLoad(110)) return -1;
  PK::WDialogSelect(110);
  PK::WDialogPutReal(1040, S.Job.Dmin);
  PK::WDialogPutReal(1065, S.Job.Dmax);
  PK::WDialogPutReal(1041, S.Job.Wavelength);
  // Kept to see below whether the resolution sphere has grown.
  const double before = S.Job.Dmin;
  PK::WDialogShow(-1, -1, 0, PK::Modal);
  int result = -1;
  if (closed_with_ok()) {
    result = 0;
    double d = S.Job.Dmin, dx = S.Job.Dmax, w = S.Job.Wavelength;
    PK::WDialogGetReal(1040, d);
    PK::WDialogGetReal(1065, dx);
    PK::WDialogGetReal(1041, w);
    // A d_min that is not positive would make every limit infinite: it is refused and kept.
    if (d > 0.0) S.Job.Dmin = d;
    else KSX_Message_Window::Show_Error_Box("d_min must be a positive number");
    S.Job.Dmax = dx;
    S.Job.Wavelength = w;
    // A smaller d_min reaches further out, and the old limits would cut off the new points. Going
    // from 1.0 to 0.5 resets the three axes to -2 and 2; a larger d_min leaves limits set by the
    // user alone.
    if (S.Job.Dmin < before)
      for (auto& l : S.Job.Xyz_Limits) l = {-1.0 / S.Job.Dmin, 1.0 / S.Job.Dmin};
  }
  PK::WDialogUnload(110);
  return result;
}

// Edits the lower and upper limit of the three axes: grid rows are the axes, column 1 the lower
// and column 2 the upper limit. Returns 0 when accepted, otherwise -1.
int DIALOG_LIMITS_XYZ(Zendrel_State& S) {
  if (!PK::WDialogLoad(116)) return -1;
  PK::WDialogSelect(116);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) PK::WGridPutCellReal(1063, j + 1, i + 1, S.Job.Xyz_Limits[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
  PK::WDialogPutCheckBox(1064, 0);
  PK::WDialogShow(-1, -1, 0, PK::Modal);
  int result = -1;
  if (closed_with_ok()) {
    result = 0;
    int defaults = 0;
    PK::WDialogGetCheckBox(1064, defaults);
    // The box wins over the grid: with it ticked the limits come from d_min and edited cells are
    // ignored.
    if (defaults) {
      for (auto& l : S.Job.Xyz_Limits) l = {-1.0 / S.Job.Dmin, 1.0 / S.Job.Dmin};
    } else {
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) PK::WGridGetCellReal(1063, j + 1, i + 1, S.Job.Xyz_Limits[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
      PK::InfoError(1);
    }
  }
  PK::WDialogUnload(116);
  return result;
}

// Turns a typed direction into the basis of a zone plane. Returns 0 when a basis was found, 1 when
// the library found none, and -1 on cancel, on a failed load or with fewer than three numbers.
int VIEW_ZONE_AXIS(Zendrel_State& S) {
  if (!PK::WDialogLoad(105)) return -1;
  PK::WDialogSelect(105);
  PK::WDialogShow(-1, -1, 0, PK::Modal);
  int result = -1;
  if (closed_with_ok()) {
    std::string t;
    PK::WDialogGetString(1034, t);
    t = t.substr(0, std::min<std::size_t>(t.size(), 40));
    std::vector<int> iv;
    const std::vector<double> v = trim(t).empty() ? std::vector<double>{} : numbers(t, &iv);
    // numbers() gives both arrays the same length, so this test also covers the three integers
    // used below.
    if (v.size() >= 3) {
      bool ok = false;
      CM::get_basis_from_uvw(S.Job.Dmin, {iv[0], iv[1], iv[2]}, S.Job.Current_Cell, S.View_2D.Zone_Axis, ok);
      if (ok) {
        result = 0;
        // Set on success alone, so a failed search does not switch the view to a zone axis.
        S.View_2D.View_Axis = 4;
      } else {
        result = 1;
      }
    }
  }
  PK::WDialogUnload(105);
  return result;
}

void DIALOG_RESOLUTION_CIRCLES(Zendrel_State& S) {
  if (!PK::WDialogLoad(103)) return;
  PK::WDialogSelect(103);
  // Working colours by place in the grid: 0 to 4 for the left block, 5 to 9 for the right. They
  // reach the state when button 1 is pressed, so leaving in another way drops the choices.
  std::array<int, 10> colours{};
  for (std::size_t i = 0; i < 10; ++i) colours[i] = S.View_2D.Circles[i].colour;
  PK::WDialogPutReal(1005, S.Job.Dmin);
  for (int r = 1; r <= 5; ++r) {
    PK::WGridPutCellString(1009, 1, r, fixfmt::I(r, 2));
    PK::WGridPutCellString(1009, 6, r, fixfmt::I(r + 5, 2));
  }
  for (int i = 0; i < std::min(S.View_2D.Num_Circles, 10); ++i) {
    // Circles fill the left block of five rows, then the right one. Index 7 goes to row 3 with
    // offset 5: its box is in column 7, its d value in column 8 and its colour in column 9.
    const int col = i < 5 ? 0 : 5, row = i % 5 + 1;
    PK::WGridPutCellCheckBox(1009, col + 2, row, 1);
    PK::WGridPutCellReal(1009, col + 3, row, S.View_2D.Circles[static_cast<std::size_t>(i)].d);
    PK::WGridColourCell(1009, col + 4, row, -1, S.View_2D.Circles[static_cast<std::size_t>(i)].colour);
  }
  // The dialog's own loop: its push buttons end it, changes of its check boxes colour the rows.
  PK::WDialogShow(-1, -1, 0, PK::Modeless);
  // The dialog is shown modeless, yet this function does not return until it is closed, and
  // messages of other dialogs are dropped meanwhile. Button 1 stores and leaves; button 2 and a
  // close request of window 0 leave without storing.
  for (;;) {
    int type = 0;
    PK::Win_Message m;
    PK::WMessage(type, m);
    if (type == platform::Event_Close_Request && m.win == 0) break;
    if (m.dialog != 103) continue;
    if (type == platform::Event_Push_Button) {
      if (m.value == 2) break;
      if (m.value != 1) continue;
      PK::WDialogSelect(103);
      double d = S.Job.Dmin;
      PK::WDialogGetReal(1005, d);
      // A d_min of 0 would list reflections without end: it is refused and kept, as in the
      // d_min dialog.
      if (d > 0.0) S.Job.Dmin = d;
      else KSX_Message_Window::Show_Error_Box("d_min must be a positive number");
      // The count restarts at 0 and doubles as the write position below. The grid has ten rows in
      // two blocks, so it cannot pass the ten slots of the array.
      S.View_2D.Num_Circles = 0;
      std::array<Circle_Type, 10> packed = S.View_2D.Circles;
      for (int group = 0; group < 2; ++group)
        for (int row = 1; row <= 5; ++row) {
          const int col = group * 5;
          int used = 0;
          PK::WGridGetCellCheckBox(1009, col + 2, row, used);
          if (!used) continue;
          // Discards an error from an earlier call, so that the test after reading the cell
          // concerns this cell.
          PK::InfoError(1);
          double dd = 0;
          PK::WGridGetCellReal(1009, col + 3, row, dd);
          if (PK::InfoError(1) != 0) continue;
          // Ticked rows are closed up without gaps. Ticks in rows 1 and 3 on the left and row 2 on
          // the right fill slots 0, 1 and 2 with colours 0, 2 and 6.
          packed[static_cast<std::size_t>(S.View_2D.Num_Circles)] = {colours[static_cast<std::size_t>(group * 5 + row - 1)], dd};
          ++S.View_2D.Num_Circles;
        }
      S.View_2D.Circles = packed;
      break;
    }
    if (type != platform::Event_Field_Changed || m.value != 1009 || m.value2 != 1009) continue;
    // Changes that moved to another cell are ignored; what counts is a change made inside one
    // cell, which is how a box being ticked shows up here.
    if (m.column_left != m.column_entered || m.row_left != m.row_entered) continue;
    PK::WDialogSelect(103);
    const int col = m.column_left, row = m.row_left;
    if (row < 1 || row > 5) continue;
    const int circle = (col > 5 ? 5 : 0) + row - 1;
    if (col == 2 || col == 7) {
      int on = 0;
      PK::WGridGetCellCheckBox(1009, col, row, on);
      PK::WGridColourCell(1009, col + 2, row, -1, on ? colours[static_cast<std::size_t>(circle)] : -1);
    } else if (col == 5 || col == 10) {
      // The box in column 5 or 10 serves as a button for choosing a colour. It is cleared at once
      // so that it can be used again.
      PK::WGridPutCellCheckBox(1009, col, row, 0);
      int chosen = colours[static_cast<std::size_t>(circle)];
      PK::WSelectColour(chosen);
      PK::WGridColourCell(1009, col - 1, row, -1, chosen);
      colours[static_cast<std::size_t>(circle)] = chosen;
    }
  }
  PK::WDialogUnload(103);
}

void DIALOG_RECIP_CELLS(Zendrel_State& S) {
  if (!PK::WDialogLoad(106)) return;
  PK::WDialogSelect(106);
  for (int n = 1; n <= std::min(S.Job.Num_Cells, 3); ++n) {
    PK::WGridPutCellCheckBox(1035, n, 1, S.View_3D.Cell_Shown[static_cast<std::size_t>(n - 1)] ? 1 : 0);
    PK::WGridPutCellCheckBox(1036, n, 1, S.View_3D.Cell_Moves[static_cast<std::size_t>(n - 1)] ? 1 : 0);
  }
  // The ranges go in pairs of rows, lower bound above upper: for the second cell (n = 1) they are
  // rows 3 and 4. READ_DIALOG_RECIP_CELLS inverts this layout, so both must change together.
  for (int n = 0; n < 3; ++n)
    for (int k = 0; k < 3; ++k)
      for (int e = 0; e < 2; ++e)
        PK::WGridPutCellInteger(1046, k + 1, 2 * n + e + 1, S.View_3D.Cell_Ranges[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)][static_cast<std::size_t>(e)]);
  PK::WDialogShow(-1, -1, 0, PK::Modeless);
}

// Copies the grid into Cell_Ranges for the cells that exist. Row 4 gives cell index (4 - 1) / 2 =
// 1 and bound (4 - 1) % 2 = 1. A cell that cannot be read keeps its old range.
void READ_DIALOG_RECIP_CELLS(Zendrel_State& S) {
  PK::InfoError(1);
  for (int k = 1; k <= 3; ++k)
    for (int row = 1; row <= 2 * std::min(S.Job.Num_Cells, 3); ++row) {
      int v = 0;
      PK::WGridGetCellInteger(1046, k, row, v);
      if (PK::InfoError(1) != 0) continue;
      S.View_3D.Cell_Ranges[static_cast<std::size_t>((row - 1) / 2)][static_cast<std::size_t>(k - 1)][static_cast<std::size_t>((row - 1) % 2)] = v;
    }
}

// Fills one grid row per diffraction plane and shows the dialog modeless. Columns 3 and 4, the use
// box and the reference angle, are those that READ_DIALOG_ED_ANGLES takes back.
void DIALOG_ED_ANGLES(Zendrel_State& S) {
  if (!PK::WDialogLoad(112)) return;
  PK::WDialogSelect(112);
  for (int i = 0; i < std::min(S.Job.Num_ED_Planes, Max_ED_Planes); ++i) {
    const ED_Plane_Type& p = S.Job.ED_Planes[static_cast<std::size_t>(i)];
    PK::WGridPutCellString(1043, 1, i + 1, trim(S.Job.ED_Plane_Labels[static_cast<std::size_t>(i)]));
    PK::WGridPutCellString(1043, 2, i + 1, fixfmt::F(p.u1_modulus, 8, 4) + fixfmt::F(p.u2_modulus, 8, 4) + fixfmt::F(p.angle, 8, 2));
    PK::WGridPutCellCheckBox(1043, 3, i + 1, p.use ? 1 : 0);
    PK::WGridPutCellReal(1043, 4, i + 1, p.ref_angle);
  }
  PK::WDialogPutInteger(1049, 1);
  PK::WDialogShow(-1, -1, 0, PK::Modeless);
}

void READ_DIALOG_ED_ANGLES(Zendrel_State& S) {
  PK::InfoError(1);
  for (int i = 0; i < std::min(S.Job.Num_ED_Planes, Max_ED_Planes); ++i) {
    ED_Plane_Type& p = S.Job.ED_Planes[static_cast<std::size_t>(i)];
    int used = 0;
    PK::WGridGetCellCheckBox(1043, 3, i + 1, used);
    if (used) {
      p.use = true;
      // Starts from the present angle, and the result is stored only if the read reports no error,
      // so an unreadable entry does not disturb the plane.
      double angle = p.ref_angle;
      PK::WGridGetCellReal(1043, 4, i + 1, angle);
      if (PK::InfoError(1) == 0) p.ref_angle = angle;
    } else {
      p.use = false;
    }
  }
  // Both calls work on the planes as a whole, so they wait until the loop has updated them. The
  // rotation comes first, ahead of the points built with Cell_Rotation.
  GET_ROTMAT(S);
  GEN_CARTESIAN_ED(S, S.Job.ED_Planes, S.Job.Num_ED_Planes, S.Job.Dmin, S.View_3D.Cell_Rotation);
}

void EVENTO_PUSHBUTTON(Zendrel_State& S, int dialog, int button) {
  // Three button numbers close a dialog. The state flags must be reset with it, or the program
  // would go on treating the dialog as open.
  if (button == 1037 || button == 1 || button == 2) {
    // The dialog that sent the message is closed.
    if (dialog == 106 || dialog == 112 || dialog == Dyn_Dialog) PK::WDialogUnload(dialog);
    if (dialog == 112) S.Dialogs.ED_Angles_Open = false;
    if (dialog == 106) {
      S.Dialogs.Cells_Dialog_Open = false;
      Set_Item_Checked(S, Cmd::Recip_Cell, false);
      S.View_2D.Show_Cell = false;
      // With the dialog gone there is no box left to release a cell that was held still, so the
      // cells go back to moving.
      for (int i = 0; i < std::min(S.Job.Num_Cells, 3); ++i) S.View_3D.Cell_Moves[static_cast<std::size_t>(i)] = true;
    }
  } else if (button == 1066) {
    bool ok = false;
    SEARCH_SHORTEST_VECTORS(S, ok);
    if (!ok) {
      KSX_Message_Window::Show_Error_Box(" Problem! The unit cell has not been determined! ");
      return;
    }
    PK::WDialogSelect(112);
    for (int i = 0; i < std::min(S.Job.Num_ED_Planes, Max_ED_Planes); ++i) {
      const ED_Plane_Type& p = S.Job.ED_Planes[static_cast<std::size_t>(i)];
      const int row = p.node_u2;
      // node_u2 counts from 1, and 0 or less means no node. The range test comes before the lookup
      // so that the index row - 1 stays inside the array.
      if (row <= 0 || row > static_cast<int>(S.Points.Reflec_Inside.size()) || !S.Points.Reflec_Inside[static_cast<std::size_t>(row - 1)]) continue;
      auto i4 = [](const std::array<int, 3>& v) { return fixfmt::I(v[0], 4) + fixfmt::I(v[1], 4) + fixfmt::I(v[2], 4); };
      PK::WGridPutCellString(1043, 5, i + 1, "(" + i4(p.hkl_u1) + ")  (" + i4(p.hkl_u2) + ")");
      PK::WGridPutCellString(1043, 6, i + 1, "[" + i4(S.Job.ED_Plane_Uvw[static_cast<std::size_t>(i)]) + "]");
    }
  }
}

void EVENTO_FIELDCHANGED(Zendrel_State& S, int dialog, int field_left, int field_entered) {
  // A change that moved the focus to another field is not one of these events.
  if (field_left != field_entered) return;
  if (dialog == 106) {
    PK::WDialogSelect(106);
    if (field_left == 1035 || field_left == 1036) {
      for (int n = 1; n <= std::min(S.Job.Num_Cells, 3); ++n) {
        int v = 0;
        PK::WGridGetCellCheckBox(field_left, n, 1, v);
        (field_left == 1035 ? S.View_3D.Cell_Shown : S.View_3D.Cell_Moves)[static_cast<std::size_t>(n - 1)] = v != 0;
      }
    } else if (field_left == 1046) {
      READ_DIALOG_RECIP_CELLS(S);
    }
  } else if (dialog == 112) {
    PK::WDialogSelect(112);
    if (field_left == 1047) {
      int on = 0;
      PK::WDialogGetCheckBox(1047, on);
      // The boxes 1047 (use the planes together) and 1048 (use one plane) exclude each other, so
      // ticking one clears the other. The grid is changed first and then read back, which makes
      // the ticks in the grid the single source for the plane flags.
      if (on) {
        PK::WDialogPutCheckBox(1048, 0);
        for (int i = 1; i <= std::min(S.Job.Num_ED_Planes, Max_ED_Planes); ++i) PK::WGridPutCellCheckBox(1043, 3, i, 1);
      }
      READ_DIALOG_ED_ANGLES(S);
    } else if (field_left == 1048) {
      int on = 0;
      PK::WDialogGetCheckBox(1048, on);
      if (on) {
        PK::WDialogPutCheckBox(1047, 0);
        for (int i = 1; i <= std::min(S.Job.Num_ED_Planes, Max_ED_Planes); ++i) PK::WGridPutCellCheckBox(1043, 3, i, 0);
        int n = 0;
        PK::WDialogGetInteger(1049, n);
        // A number outside the planes checks none.
        if (n >= 1 && n <= std::min(S.Job.Num_ED_Planes, Max_ED_Planes)) PK::WGridPutCellCheckBox(1043, 3, n, 1);
      }
      READ_DIALOG_ED_ANGLES(S);
    } else if (field_left == 1043) {
      READ_DIALOG_ED_ANGLES(S);
    }
  } else if (dialog == Dyn_Dialog) {
    PK::WDialogSelect(Dyn_Dialog);
    // Finds the parameter from the control that changed. The identifiers in both tables are
    // distinct, so at most one handler runs.
    for (int k = 0; k < 6; ++k) {
      if (field_left == Dyn_Bars[static_cast<std::size_t>(k)]) DYNAMICCELL_TRACKBAR(S, k);
      if (field_left == Dyn_Fine[static_cast<std::size_t>(k)]) DYNAMICCELL_FINE(S, k);
    }
    if (field_left == 1050) {
      // A typed group is applied first, then the dialog follows its crystal system.
      bool error = false;
      std::string message;
      DYNAMICCELL_GETDIALOGVALUES(S, error, message);
      DYNAMICCELL_CONFIGDIALOG(S);
      // Shows the cell as imposed by the new system. After a change to cubic with a = 5 and b = 6,
      // the field of b now reads 5.
      DYNAMICCELL_PUTDIALOGVALUES(S);
    }
  }
  // Runs for the three dialogs alike once there is a 3D bitmap to draw on; INIT_GLOBAL_PARAMETERS
  // sets it to 0, which keeps this from drawing too early.
  if (S.View_3D.Bitmap_3D > 0) DRAW_PLOT_3D(S);
}

}  // namespace zendrel
