// The parameter dialogs of a pattern (instrumental zero-point line, microabsorption) and of a
// phase in a pattern (integrated-intensity scale, extinction and cell; profile parameters).
#include <algorithm>
#include <cmath>

#include "platform/core/backend.h"
#include "scribon/code_cells.h"
#include "scribon/parameter_dialog_support.h"
#include "scribon/parameter_dialogs.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/reader/reader_data.h"
#include "text/fixed_format.h"

namespace scribon {

using namespace dialogs;

namespace {

// The accessors give references into the current job, so one expression both fills a cell when a
// dialog opens and takes its reading on OK. The job is looked up on each call, and no reference is
// kept between messages.
double& PV(int s, int p) { return tavrel::job::Current().Control.Pattern_Params.Value(s, p); }
double& PC(int s, int p) { return tavrel::job::Current().Control.Pattern_Params.Code(s, p); }
// The phase comes first, then the slot, then the pattern. All three are plain integers, so two
// arguments in the wrong order still compile and reach another parameter.
double& QV(int ph, int s, int p) { return tavrel::job::Current().Control.Phase_Pattern_Params.Value(ph, s, p); }
double& QC(int ph, int s, int p) { return tavrel::job::Current().Control.Phase_Pattern_Params.Code(ph, s, p); }



void leave(int id) {
  // Field calls name a field but no dialog and act on the selected dialog, so the refinement
  // dialog is selected again before control goes back to its loop.
  pull_kit::WDialogUnload(id);
  pull_kit::WDialogSelect(Refinement_Dialog);
}

// Value columns 1, 3, ... of row 1 holding slots of a parameter block.
struct Row_Slots {
  int grid;
  std::vector<int> slots;
};

}  // namespace

// ---- Instrumental parameters (dialog 131).

void Edit_Instrumental_Parameters(Scribon_State& S, int pattern) {
  // The cells are filled before the dialog is shown, edited in the grids, and read back into the
  // job on OK. Button 2 leaves the loop without reading them.
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  constexpr int Id = 131, Main = 1415, Thermal = 1416;
  const int uni = J.Control.Uni(pattern);
  // Both conditions are needed: peak shape 10 on another kind of pattern leaves the second grid
  // and the extra height out. Where this holds, slots 4 to 8 are shown and read as well.
  const bool thermal = uni == 1 && J.Control.Npr(pattern) == 10;
  const std::string format = uni == 0 ? "(f11.6)" : "(f10.4)";
  pull_kit::WDialogLoad(Id);
  pull_kit::WDialogTitle("Instrumental Parameters Refinement: " + pattern_title(pattern));
  pull_kit::WDialogSize(0, thermal ? 140 : 70);
  if (uni == 0) {
    pull_kit::WDialogPutString(1345, "2_Theta");
  } else if (uni == 1 || uni == 2) {
    const char* caption = uni == 2 ? "Energy" : thermal ? "T.O.F. (TOF vs D_Spacing -> R. Vessen)"
                                                        : "T.O.F. (TOF vs D_Spacing -> quadratic)";
    pull_kit::WDialogPutString(1345, caption);
    // The hex escape ends at the bracket because that is no hex digit. A digit or a letter from a
    // to f put right after it would become part of the escape.
    std::vector<std::string> labels = {"Zero", "Dtt1", "Dtt2", "2Theta(\xBA)"};
    // The thermal labels apply to kind 1 alone, so this replacement and the one for kind 2 can't
    // both happen.
    if (thermal) labels = {"Zero-epithermal", "Dtt1-epithermal", "Dtt2 (not used)", "2Theta(\xBA)"};
    if (uni == 2) labels = {"Zero", "Energy Pos.1", "Energy Pos.2", "2Theta(\xBA)"};
    for (int j = 0; j < 4; ++j) pull_kit::WGridLabelColumn(Main, 2 * j + 1, labels[static_cast<std::size_t>(j)]);
    // Column 8 would be the box of the fourth value. For these kinds that value is the bank angle,
    // which has no refinement code, so its box is locked.
    pull_kit::WGridStateCell(Main, 8, 1, 2);
  }
  // Other kinds of pattern have no zero-point line of this form: the grid stays empty.
  const bool known = uni == 0 || uni == 1 || uni == 2;
  if (known) {
    // Values stand in the odd columns, each with its box to the right: slot 3 goes to column 2 * 3
    // - 1 = 5 and its code to column 6.
    for (int s = 1; s <= 3; ++s) put_pair(Main, 2 * s - 1, 1, PV(s, pattern), PC(s, pattern), format);
    // Column 7 holds the wavelength slot with its code for kind 0 and the bank angle for the
    // others. The reading on OK makes the same choice, and the two must change together, or one
    // quantity would be stored in the other's place.
    if (uni == 0) put_pair(Main, 7, 1, PV(Slot_Lambda, pattern), PC(Slot_Lambda, pattern), format);
    else Put_Code_Cell(Main, 7, 1, J.Reader.Bank_Angle(pattern), "fixed", format);
  }
  if (thermal)
    for (int s = 4; s <= 8; ++s) put_pair(Thermal, 2 * (s - 4) + 1, 1, PV(s, pattern), PC(s, pattern), "(f14.6)");
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  Field_Messages on;
  for (;;) {
    const Message x = next_message();
    pull_kit::WDialogSelect(Id);
    if (x.inside(Thermal)) Update_Code_Cell(S, 2, "(f14.6)", x.m);
    else if (x.inside(Main)) Update_Code_Cell(S, 2, format, x.m);
    if (x.type != platform::Event_Push_Button) continue;
    // The dialogs here share their button numbers: 1 is OK, 2 leaves, 9 shows help, 1342 refines
    // all and 1343 fixes all.
    const int b = x.m.value;
    if (b == 9) help(S, uni != 0 ? "dialog_refpatinstrum2.htm" : "dialog_refpatinstrum.htm");
    if ((b == 1342 || b == 1343) && enabled(Main)) {
      const std::string status = b == 1342 ? "refin" : "fixed";
      // The four values of the line, the bank angle among them: its box stays locked, and OK
      // reads no code for it.
      restatus(Main, {1, 3, 5, 7}, 1, status, format);
      if (thermal) restatus(Thermal, {1, 3, 5, 7, 9}, 1, status, "(f14.6)");
    }
    if (b == 2) break;
    if (b == 1) {
      // The grid was never filled for such a kind, so OK closes the dialog without reading it and
      // the job's values stay as they are.
      if (!known) break;
      // An error left from before, such as an earlier OK that failed, must be cleared first, or
      // the check after the readings would report it again.
      clear_error(S);
      for (int s = 1; s <= 3; ++s) get_pair(Main, 2 * s - 1, 1, PV(s, pattern), PC(s, pattern));
      // The bank angle is read as a plain number into the reader data, since its box holds no code
      // to store.
      if (uni == 0) get_pair(Main, 7, 1, PV(Slot_Lambda, pattern), PC(Slot_Lambda, pattern));
      else pull_kit::WGridGetCellReal(Main, 7, 1, J.Reader.Bank_Angle(pattern));
      if (thermal)
        for (int s = 4; s <= 8; ++s) get_pair(Thermal, 2 * (s - 4) + 1, 1, PV(s, pattern), PC(s, pattern));
      if (read_failed(S)) {
        error_box("Some fields are undefined");
        continue;
      }
      break;
    }
  }
  leave(Id);
}

// ---- Microabsorption (dialog 132).

void Edit_Microabsorption(Scribon_State& S, int pattern) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  constexpr int Id = 132, Box = 1344, Grid = 1103;
  const std::string format = "(f10.5)";
  pull_kit::WDialogLoad(Id);
  pull_kit::WDialogTitle("Micro-absorption parameters: " + pattern_title(pattern));
  // Pattern_More carries two choices in one number. The values 1 and 3 mean that microabsorption
  // is on, 0 and 2 that it is off; the part worth 2 stands for something else and has to survive
  // this dialog.
  const int more = J.Reader.Pattern_More(pattern);
  if (more == 1 || more == 3) {
    pull_kit::WDialogPutCheckBox(Box, 1);
    // Slots 10, 11 and 12 go to columns 1, 3 and 5: slot 11 gives 2 * (11 - 10) + 1 = 3.
    for (int s = 10; s <= 12; ++s) put_pair(Grid, 2 * (s - 10) + 1, 1, PV(s, pattern), PC(s, pattern), format);
  } else {
    // With microabsorption off the cells are left unfilled as well as disabled. Ticking the box
    // later opens them for entry.
    pull_kit::WDialogFieldState(Grid, 0);
  }
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  Field_Messages on;
  for (;;) {
    const Message x = next_message();
    pull_kit::WDialogSelect(Id);
    if (x.inside(Grid)) Update_Code_Cell(S, 2, "(g12.5)", x.m);
    if (x.inside(Box)) {
      int ticked = 0;
      pull_kit::WDialogGetCheckBox(Box, ticked);
      pull_kit::WDialogFieldState(Grid, ticked ? 1 : 0);
    }
    if (x.type != platform::Event_Push_Button) continue;
    const int b = x.m.value;
    if ((b == 1342 || b == 1343) && enabled(Grid)) restatus(Grid, {1, 3, 5}, 1, b == 1342 ? "refin" : "fixed", format);
    if (b == 9) help(S, "dialog_refpatmicroabs.htm");
    if (b == 2) break;
    if (b == 1) {
      int ticked = 0;
      pull_kit::WDialogGetCheckBox(Box, ticked);
      // This is a reference, so the assignments below change the reader data itself.
      int& m = J.Reader.Pattern_More(pattern);
      // Turning microabsorption off changes the flag alone: 1 becomes 0 and 3 becomes 2. The grid
      // isn't read, so slots 10 to 12 keep their values and codes in the job.
      if (!ticked) {
        if (m == 1) m = 0;
        if (m == 3) m = 2;
        break;
      }
      clear_error(S);
      for (int s = 10; s <= 12; ++s) get_pair(Grid, 2 * (s - 10) + 1, 1, PV(s, pattern), PC(s, pattern));
      if (read_failed(S)) {
        error_box("Some fields are undefined");
        continue;
      }
      // The flag is raised only after the cells were read without an error. The two tests can't
      // act one after the other: 0 becomes 1, which the second doesn't match, and 2 becomes 3.
      if (m == 0) m = 1;
      if (m == 2) m = 3;
      break;
    }
  }
  leave(Id);
}

// ---- Scale, extinction and cell of integrated intensities (dialog 194).

void Edit_Intensity_Parameters(Scribon_State& S, int phase, int pattern) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  constexpr int Id = 194, Cell = 1267, Scale = 1359, Ext = 1369;
  const std::string G = "(g10.5)";
  // The order is that of the grid's value columns, and the slots are not consecutive: entry 5 is
  // slot 12 and stands in column 2 * 5 + 1 = 11. Filling and reading both go through this array,
  // so a change here keeps them in step.
  static const int scale_slots[] = {1, 2, 3, 4, 5, 12};
  pull_kit::WDialogLoad(Id);
  pull_kit::WDialogTitle("Integrate Intensities: " + phase_title(phase) + "  " + pattern_title(pattern));
  // The cell grid has six plain columns without boxes, unlike the two grids below it. Columns 1 to
  // 3 show five decimals, columns 4 to 6 two.
  for (int k = 1; k <= 6; ++k)
    pull_kit::WGridPutCellReal(Cell, k, 1, J.Control.Cell_Constants(phase, k, pattern), k <= 3 ? "(f10.5)" : "(f10.2)");
  for (int j = 0; j < 6; ++j) put_pair(Scale, 2 * j + 1, 1, QV(phase, scale_slots[j], pattern), QC(phase, scale_slots[j], pattern), G);
  // Slots 13 to 19 fill the odd columns 1 to 13; slot 16, for example, stands in column 7.
  for (int s = 13; s <= 19; ++s) put_pair(Ext, 2 * (s - 13) + 1, 1, QV(phase, s, pattern), QC(phase, s, pattern), G);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  Field_Messages on;
  for (;;) {
    const Message x = next_message();
    pull_kit::WDialogSelect(Id);
    // Equal field numbers mean a change within one field, not a move from one field to another.
    // The cell grid is left out because it has no code boxes to update.
    if (x.type == platform::Event_Field_Changed && x.m.value == x.m.value2 && x.m.value != Cell)
      Update_Code_Cell(S, 2, G, x.m);
    if (x.type != platform::Event_Push_Button) continue;
    const int b = x.m.value;
    if (b == 1342 || b == 1343) {
      const std::string status = b == 1342 ? "refin" : "fixed";
      restatus(Scale, {1, 3, 5, 7, 9, 11}, 1, status, G);
      restatus(Ext, {1, 3, 5, 7, 9, 11, 13}, 1, status, G);
    }
    if (b == 9) help(S, "dialog_refphapatintensities.htm");
    if (b == 2) break;
    if (b == 1) {
      // One clearing serves all three blocks. A failed check ends the pass, so the next block is
      // reached only with no error pending, and the blocks after a failed one are not stored.
      clear_error(S);
      for (int k = 1; k <= 6; ++k) pull_kit::WGridGetCellReal(Cell, k, 1, J.Control.Cell_Constants(phase, k, pattern));
      if (read_failed(S)) {
        error_box("Some fields are undefined");
        continue;
      }
      for (int j = 0; j < 6; ++j) get_pair(Scale, 2 * j + 1, 1, QV(phase, scale_slots[j], pattern), QC(phase, scale_slots[j], pattern));
      if (read_failed(S)) {
        error_box("Some fields are undefined");
        continue;
      }
      for (int s = 13; s <= 19; ++s) get_pair(Ext, 2 * (s - 13) + 1, 1, QV(phase, s, pattern), QC(phase, s, pattern));
      if (read_failed(S)) {
        error_box("Some fields are undefined");
        continue;
      }
      break;
    }
  }
  leave(Id);
}

// ---- Profile parameters (dialog 200 with its pages 143, 266 and 287).

namespace {

constexpr int Profile_Id = 200, Factors = 1266, Cell_Grid = 1378, Profile_Tab = 1441;
constexpr int Page_Width = 143, Page_Asym = 266, Page_Pref = 287;
constexpr int Widths = 1381, Shapes = 1380, Second_Box = 1104, Second = 1222, Asym = 1382, Sl_Dl = 1383,
              Thermal_Asym = 1384, Pref_Grid = 1068, Axes_Grid = 1069, Axes_Count = 1511, Int_Steps = 1512;
const std::string F12 = "(f12.6)";

// The slots of the width and shape grids for the pattern kind and peak shape.
std::vector<int> width_slots(int uni, int npr) {
  // The position in the list sets the column, so each list must keep the order of the labels in
  // fill_width_page. For shape 11, slot 41 is entry 7 and comes under "Shp1" in column 15.
  if (uni != 0) return {3, 4, 5, 34, 46, 47, 48, 49, 50};
  // For this shape slots 49 and 50 belong to the shape grid, and slots 41 and 42 take the last two
  // places here. No slot is then shown in both grids, where the later reading would overwrite the
  // earlier.
  if (npr == 11) return {3, 4, 5, 34, 46, 47, 48, 41, 42};
  return {3, 4, 5, 34};
}

// Slots of the shape grid's value columns 1, 3, 5, 7 (0: no value there).
std::vector<int> shape_slots(int uni, int npr) {
  if (uni != 0) return (npr == 4 || npr >= 8) ? std::vector<int>{17, 41, 42} : std::vector<int>{17};
  // A shorter list means that the remaining columns have no value; its length later decides which
  // columns are locked. Shapes 7 and 12 leave out slots 41 and 42 here because the asymmetry page
  // shows them in its own grid.
  switch (npr) {
    case 4: return {17, 15, 16, 41};
    case 5: case 12: return {17, 15};
    case 6: return {17, 15, 16};
    case 7: return {15, 16, 51};
    case 8: case 9: case 10: return {41, 42};
    case 11: return {17, 15, 49, 50};
    default: return {};
  }
}

// Entry j goes to column 2 * j + 1, so {12, 13} puts slot 12 in column 1 and slot 13 in column 3.
// get_row needs the same list, or a column would be stored in another slot.
void put_row(int grid, const std::vector<int>& slots, int ph, int p, const std::string& format) {
  for (std::size_t j = 0; j < slots.size(); ++j)
    put_pair(grid, 2 * static_cast<int>(j) + 1, 1, QV(ph, slots[j], p), QC(ph, slots[j], p), format);
}

// The readings go straight into the job. The caller clears the error before the first row and
// checks it after the last.
void get_row(int grid, const std::vector<int>& slots, int ph, int p) {
  for (std::size_t j = 0; j < slots.size(); ++j) get_pair(grid, 2 * static_cast<int>(j) + 1, 1, QV(ph, slots[j], p), QC(ph, slots[j], p));
}

// The rows of the axes grid in use: 1 to n, the Fraction box of row n locked.
void axes_rows(int n) {
  // All five rows are set on each call, so lowering the count locks the rows it drops. With n = 3,
  // rows 1 to 3 are open, rows 4 and 5 are locked, and so is column 7 of row 3. With n = 0 there
  // is no last row to treat.
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 7; ++c) pull_kit::WGridStateCell(Axes_Grid, c, r, r <= n ? 1 : 2);
  if (n >= 1) pull_kit::WGridStateCell(Axes_Grid, 7, n, 2);
}

// The dialog's phase and pattern and the layout they choose, handed to the pages' steps.
struct Profile_Dialog {
  // The layout is worked out once at opening, so filling and reading agree on columns and slots.
  // The struct is built from a plain list of values, so the order of its members counts.
  Scribon_State& S;
  int phase, pattern;
  int uni, npr, nor;
  std::vector<int> wslots, sslots;
  bool sl_dl, thermal;
};

void label_columns(int grid, const std::vector<std::string>& labels) {
  for (std::size_t j = 0; j < labels.size(); ++j) pull_kit::WGridLabelColumn(grid, 2 * static_cast<int>(j) + 1, labels[j]);
}

void lock_columns(int grid, int from, int to) {
  for (int c = from; c <= to; ++c) pull_kit::WGridState(grid, c, 2);
}

// Scale, overall displacement factor and cell constants of the main dialog.
void fill_factors_and_cell(const Profile_Dialog& D) {
  auto& J = tavrel::job::Current();
  const int phase = D.phase, pattern = D.pattern;
  put_pair(Factors, 1, 1, QV(phase, 1, pattern), QC(phase, 1, pattern), "(g12.5)");
  put_pair(Factors, 3, 1, QV(phase, 2, pattern), QC(phase, 2, pattern), "(g12.5)");
  // A cell constant's value and code live in different places: constant c has its code in phase
  // slot 5 + c, so 1 to 6 use slots 6 to 11. The reading on OK pairs them the same way.
  for (int c = 1; c <= 6; ++c)
    put_pair(Cell_Grid, 2 * c - 1, 1, J.Control.Cell_Constants(phase, c, pattern), QC(phase, 5 + c, pattern), c <= 3 ? "(f11.6)" : "(f11.3)");
}

// Page 143: the peak-width and peak-shape grids, laid out by the pattern kind and peak shape.
void fill_width_page(const Profile_Dialog& D) {
  auto& J = tavrel::job::Current();
  const int uni = D.uni, npr = D.npr;
  // The pages are dialogs of their own, so each fill step selects its page before touching a
  // field.
  pull_kit::WDialogSelect(Page_Width);
  // The resource lays out the first eight columns; the pairs after them take its first value
  // column and its first box column.
  const std::vector<int> list18 = resource_columns(18, 8);
  if (uni != 0) {
    // Energy-dispersive patterns hold the time-of-flight items in these places: they are shown
    // under the same names.
    pull_kit::WGridColumns(Widths, 18, list18);
    label_columns(Widths, {"Sig_2", "Sig_1", "Sig_0", "Z1", "Gam_2", "Gam_1", "Gam_0", "LStr", "LSiz"});
    label_columns(Shapes, {"Extinc", "Abs1", "Abs2", " "});
    // The shape lists of these kinds have at most three slots, so the fourth pair is locked.
    lock_columns(Shapes, 7, 8);
    pull_kit::WDialogFieldState(Second_Box, 0);
    pull_kit::WDialogFieldState(Second, 0);
  } else {
    if (npr == 11) {
      // Nine slots need 18 columns, and these must exist before the labels and values are put: the
      // ninth value goes to column 17.
      pull_kit::WGridColumns(Widths, 18, list18);
      label_columns(Widths, {"Ul", "Vl", "Wl", "IG", "U_r", "V_r", "W_r", "Shp1", "Shp2"});
    } else {
      // The other shapes have four width slots, hence four pairs, and keep the labels of the
      // resource.
      pull_kit::WGridColumns(Widths, 8, {1, 2, 3, 4, 5, 6, 7, 8});
    }
    // The labels follow the slot order of shape_slots. Row 4 serves shape 7, whose slots 15, 16
    // and 51 come under X, Y and SZ.
    static const std::vector<std::string> shapes[] = {
        {" ", " ", " ", " "}, {"Eta_0", "X", "Y", "Shp1"}, {"Eta_0", "X", " ", " "}, {"m_0", "X", "Y", " "},
        {"X", "Y", "SZ", " "}, {"Shp1", "Shp2", " ", " "}, {"Eta_0l", "X_l", "Eta_0r", "X_r"}};
    // A shape outside 0 to 12 keeps -1, and the shape grid's labels and column states are then
    // left alone.
    int row = -1;
    if (npr >= 0 && npr <= 3) row = 0;
    else if (npr == 4) row = 1;
    else if (npr == 5 || npr == 12) row = 2;
    else if (npr == 6) row = 3;
    else if (npr == 7) row = 4;
    else if (npr >= 8 && npr <= 10) row = 5;
    else if (npr == 11) row = 6;
    if (row >= 0) {
      label_columns(Shapes, shapes[row]);
      const int used = static_cast<int>(D.sslots.size());
      // The locking starts after the last used pair: two slots, as for shape 8, lock columns 5 to
      // 8. Shapes 0 to 3 have none, so the whole grid is locked.
      if (used < 4) lock_columns(Shapes, 2 * used + 1, 8);
    }
  }
  put_row(Widths, D.wslots, D.phase, D.pattern, F12);
  put_row(Shapes, D.sslots, D.phase, D.pattern, F12);
  if (J.Control.Lambda2_UVW(D.pattern) == 1) {
    pull_kit::WDialogPutCheckBox(Second_Box, 1);
    put_row(Second, {43, 44, 45}, D.phase, D.pattern, F12);
  }
}

// Page 266: the asymmetry (or exponential decay) parameters.
void fill_asym_page(const Profile_Dialog& D) {
  const int uni = D.uni, npr = D.npr;
  pull_kit::WDialogSelect(Page_Asym);
  pull_kit::WDialogFieldState(Thermal_Asym, 0);
  if (uni != 0) {
    pull_kit::WDialogTitle("Exponential Decay Parameters");
    label_columns(Asym, {"Alph0", "Beta0", "Alph1", npr == 13 ? "kappa" : "Beta1"});
    if (npr == 10) {
      pull_kit::WDialogFieldState(Thermal_Asym, 1);
      label_columns(Thermal_Asym, {"Alph0T", "Beta0T", "Alph1T", "Beta1T"});
      // This condition together with shape 10 is the one kept in D.thermal, by which ok_asym_page
      // decides whether to read the grid.
      if (uni == 1) put_row(Thermal_Asym, {60, 61, 62, 63}, D.phase, D.pattern, F12);
    }
  } else {
    label_columns(Asym, {"Asym1", "Asym2", "Asym3", "Asym4"});
  }
  // The same four slots serve every kind of pattern and only their labels differ: slot 37 is shown
  // as Asym4, Beta1 or kappa.
  put_row(Asym, {14, 35, 36, 37}, D.phase, D.pattern, F12);
  if (D.sl_dl) put_row(Sl_Dl, {41, 42}, D.phase, D.pattern, F12);
  else pull_kit::WDialogFieldState(Sl_Dl, 0);
}

// Page 287: the preferred-orientation axes and parameters.
void fill_pref_page(const Profile_Dialog& D) {
  auto& J = tavrel::job::Current();
  const int phase = D.phase, pattern = D.pattern;
  pull_kit::WDialogSelect(Page_Pref);
  // The axis count and the integration steps are count fields.
  pull_kit::WDialogColour(Axes_Count, -1, 65535);
  pull_kit::WDialogColour(Int_Steps, -1, 65535);
  if (D.nor < 2) {
    pull_kit::WDialogPutInteger(Axes_Count, 1);
    pull_kit::WDialogFieldState(Axes_Count, 0);
    pull_kit::WDialogFieldState(Int_Steps, 0);
    for (int k = 1; k <= 3; ++k) pull_kit::WGridPutCellReal(Axes_Grid, k, 1, J.Reader.Pref_Axis(phase, pattern, 1, k), F12);
    axes_rows(1);
    // This must follow axes_rows, which opens row 1 up to column 6. It leaves only the three axis
    // components open, as the values and codes of the later columns are not used with a single
    // axis.
    for (int c = 4; c <= 7; ++c) pull_kit::WGridStateCell(Axes_Grid, c, 1, 2);
  } else {
    // The axes table holds five: a larger count would put rows from past its end.
    const int n = std::clamp(J.Reader.Naxes(phase, pattern), 0, 5);
    pull_kit::WDialogPutInteger(Axes_Count, n);
    if (D.nor == 2) pull_kit::WDialogFieldState(Int_Steps, 0);
    else pull_kit::WDialogPutInteger(Int_Steps, J.Reader.N_Int_steps(phase, pattern));
    for (int i = 1; i <= n; ++i) {
      for (int k = 1; k <= 3; ++k) pull_kit::WGridPutCellReal(Axes_Grid, k, i, J.Reader.Pref_Axis(phase, pattern, i, k), F12);
      // Each axis has two consecutive slots: axis 1 uses 85 and 86, axis 5 uses 93 and 94. Their
      // codes stand in columns 5 and 7.
      put_pair(Axes_Grid, 4, i, QV(phase, 83 + 2 * i, pattern), QC(phase, 83 + 2 * i, pattern), F12);
      put_pair(Axes_Grid, 6, i, QV(phase, 84 + 2 * i, pattern), QC(phase, 84 + 2 * i, pattern), F12);
    }
    axes_rows(n);
  }
  put_row(Pref_Grid, {12, 13}, phase, pattern, F12);
}

// A change inside one field.
void profile_field_changed(Scribon_State& S, const Message& x) {
  // A message that names no dialog is taken as coming from the main one.
  const int d = x.m.dialog ? x.m.dialog : Profile_Id;
  pull_kit::WDialogSelect(d);
  const int f = x.m.value;
  // In the cell grid, constant 4 stands in column 2 * 4 - 1 = 7, so changes from column 7 on take
  // the three-decimal format in which constants 4 to 6 were filled.
  if (f == Factors) Update_Code_Cell(S, 2, "(g12.5)", x.m);
  else if (f == Cell_Grid) Update_Code_Cell(S, 2, x.m.column_left >= 7 ? "(f11.3)" : "(f11.6)", x.m);
  else if (f == Second_Box) {
    int ticked = 0;
    pull_kit::WDialogGetCheckBox(Second_Box, ticked);
    pull_kit::WDialogFieldState(Second, ticked ? 1 : 0);
  } else if (f == Axes_Grid) {
    // An axis row has two boxes, in columns 5 and 7, so the update is made for both.
    Update_Code_Cell(S, 5, F12, x.m);
    Update_Code_Cell(S, 7, F12, x.m);
  } else if (f == Axes_Count) {
    int n = 0;
    pull_kit::WDialogGetInteger(Axes_Count, n);
    // A count of 0 leaves the rows as they were, and one above 5 is treated as 5, the number of
    // rows in the grid.
    if (n >= 1) axes_rows(std::min(n, 5));
  } else if (d == Page_Width || d == Page_Asym || (d == Page_Pref && f == Pref_Grid)) {
    Update_Code_Cell(S, 2, F12, x.m);
  }
}

// Refine All (1342) and Fix All (1343): the factors, the cell and the grids of the current page.
void profile_refine_or_fix_all(int b) {
  // The main dialog must be selected on entry, because the factors, the cell and the tab are its
  // fields; the caller's loop sees to that.
  const std::string status = b == 1342 ? "refin" : "fixed";
  restatus(Factors, {1, 3}, 1, status, "(g12.5)");
  restatus(Cell_Grid, {1, 3, 5, 7, 9, 11}, 1, status, "(f11.6)");
  int page = 0;
  pull_kit::WDialogGetTab(Profile_Tab, page);
  std::vector<std::pair<int, int>> grids;
  if (page == Page_Width) grids = {{Page_Width, Widths}, {Page_Width, Shapes}, {Page_Width, Second}};
  if (page == Page_Asym) grids = {{Page_Asym, Thermal_Asym}, {Page_Asym, Asym}, {Page_Asym, Sl_Dl}};
  if (page == Page_Pref) grids = {{Page_Pref, Pref_Grid}};
  for (const auto& [d, grid] : grids) {
    pull_kit::WDialogSelect(d);
    // Grids switched off for this pattern or shape are passed over, so their codes are not
    // touched.
    if (enabled(grid)) restatus_odd(grid, 1, status, F12);
  }
  pull_kit::WDialogSelect(Profile_Id);
}

// OK, the main dialog: scale, overall displacement factor, then the cell; false when a reading
// failed.
bool ok_factors_and_cell(Profile_Dialog& D) {
  auto& J = tavrel::job::Current();
  const int phase = D.phase, pattern = D.pattern;
  clear_error(D.S);
  get_pair(Factors, 1, 1, QV(phase, 1, pattern), QC(phase, 1, pattern));
  get_pair(Factors, 3, 1, QV(phase, 2, pattern), QC(phase, 2, pattern));
  if (read_failed(D.S)) {
    error_box("Undefine Scale or Overall Displacement parameters");
    return false;
  }
  // The factors are checked before the cell is read, so each group has its own message and a bad
  // scale keeps the cell from being stored.
  clear_error(D.S);
  for (int c = 1; c <= 6; ++c) get_pair(Cell_Grid, 2 * c - 1, 1, J.Control.Cell_Constants(phase, c, pattern), QC(phase, 5 + c, pattern));
  if (read_failed(D.S)) {
    error_box("Undefine Cell parameters");
    return false;
  }
  return true;
}

// A page's reading of OK that failed shows its message; true then.
bool page_failed(Scribon_State& S, const char* text) { return read_failed_with_box(S, Profile_Id, text); }

// OK, page 143; false when a reading failed.
bool ok_width_page(Profile_Dialog& D) {
  auto& J = tavrel::job::Current();
  pull_kit::WDialogSelect(Page_Width);
  clear_error(D.S);
  get_row(Widths, D.wslots, D.phase, D.pattern);
  get_row(Shapes, D.sslots, D.phase, D.pattern);
  int ticked = 0;
  pull_kit::WDialogGetCheckBox(Second_Box, ticked);
  J.Control.Lambda2_UVW(D.pattern) = ticked ? 1 : 0;
  // With the box unticked, slots 43 to 45 are not read and keep what they held.
  if (ticked) get_row(Second, {43, 44, 45}, D.phase, D.pattern);
  return !page_failed(D.S, "Some fields are undefined (1)");
}

// OK, page 266; false when a reading failed.
bool ok_asym_page(Profile_Dialog& D) {
  pull_kit::WDialogSelect(Page_Asym);
  clear_error(D.S);
  get_row(Asym, {14, 35, 36, 37}, D.phase, D.pattern);
  if (D.thermal) get_row(Thermal_Asym, {60, 61, 62, 63}, D.phase, D.pattern);
  if (D.sl_dl) get_row(Sl_Dl, {41, 42}, D.phase, D.pattern);
  return !page_failed(D.S, "Some fields are undefined (2)");
}

// OK, page 287; false when a reading failed.
bool ok_pref_page(Profile_Dialog& D) {
  auto& J = tavrel::job::Current();
  const int phase = D.phase, pattern = D.pattern;
  pull_kit::WDialogSelect(Page_Pref);
  clear_error(D.S);
  if (D.nor >= 2) {
    int n = 0;
    pull_kit::WDialogGetInteger(Axes_Count, n);
    // Within the spinner's range of 0 to 5: rows past the five axes would be read into places
    // past the end of the axes table.
    n = std::clamp(n, 0, 5);
    J.Reader.Naxes(phase, pattern) = n;
    // Only this setting fills and enables the steps field, so for the others the stored number is
    // left alone.
    if (D.nor == 3) pull_kit::WDialogGetInteger(Int_Steps, J.Reader.N_Int_steps(phase, pattern));
    // Only the rows in use are read. With n = 3 that covers slots 85 to 90, and the stored axes
    // and slots beyond them stay as they were.
    for (int i = 1; i <= n; ++i) {
      for (int k = 1; k <= 3; ++k) pull_kit::WGridGetCellReal(Axes_Grid, k, i, J.Reader.Pref_Axis(phase, pattern, i, k));
      get_pair(Axes_Grid, 4, i, QV(phase, 83 + 2 * i, pattern), QC(phase, 83 + 2 * i, pattern));
      get_pair(Axes_Grid, 6, i, QV(phase, 84 + 2 * i, pattern), QC(phase, 84 + 2 * i, pattern));
    }
  } else {
    // With a single axis only its three components are stored; the axis count and the slots from
    // 85 on are not written.
    for (int k = 1; k <= 3; ++k) pull_kit::WGridGetCellReal(Axes_Grid, k, 1, J.Reader.Pref_Axis(phase, pattern, 1, k));
  }
  get_row(Pref_Grid, {12, 13}, phase, pattern);
  return !page_failed(D.S, "Some fields are undefined (3)");
}

}  // namespace

void Edit_Profile_Parameters(Scribon_State& S, int phase, int pattern) {
  auto& J = tavrel::job::Current();
  const int uni = J.Control.Uni(pattern), npr = J.Control.Phase_Npr(phase, pattern), nor = J.Control.Nor(pattern);
  Profile_Dialog D{S, phase, pattern, uni, npr, nor, width_slots(uni, npr), shape_slots(uni, npr), npr == 7 || npr == 12, uni == 1 && npr == 10};
  pull_kit::WDialogLoad(Profile_Id);
  pull_kit::WDialogTitle("Profile Parameters: " + phase_title(phase) + " " + pattern_title(pattern));
  fill_factors_and_cell(D);
  fill_width_page(D);
  fill_asym_page(D);
  fill_pref_page(D);

  // The last fill step left its page selected, so the main dialog is selected again before it is
  // shown.
  pull_kit::WDialogSelect(Profile_Id);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  Field_Messages on;
  for (;;) {
    const Message x = next_message();
    // Field changes come first because the handler selects the page the change came from. The main
    // dialog is selected after it, ready for the buttons.
    if (x.type == platform::Event_Field_Changed && x.m.value == x.m.value2) profile_field_changed(S, x);
    pull_kit::WDialogSelect(Profile_Id);
    if (x.type != platform::Event_Push_Button) continue;
    const int b = x.m.value;
    if (b == 9) help(S, uni != 0 ? "dialog_refphapatprofiletof.htm" : "dialog_refphapatprofile.htm");
    if (b == 2) break;
    if (b == 1342 || b == 1343) profile_refine_or_fix_all(b);
    // OK, step by step; a step that fails keeps what the steps before stored.
    if (b == 1 && ok_factors_and_cell(D) && ok_width_page(D) && ok_asym_page(D) && ok_pref_page(D)) break;
  }
  // The OK steps leave the last page selected, so the main dialog is selected again before it is
  // unloaded.
  pull_kit::WDialogSelect(Profile_Id);
  leave(Profile_Id);
}

}  // namespace scribon
