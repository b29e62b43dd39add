// The "Output Information" dialog: the switches that tell the refinement program which listings
// and files it writes, for the run, for each pattern and for each phase, edited in the control
// data held in memory (the control file gets them when it is saved).
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"
#include "scribon/dialog_support.h"
#include "scribon/editor.h"
#include "scribon/editor_shell.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/run_state.h"
#include "text/fixed_format.h"

namespace scribon {

namespace {

namespace pk = pull_kit;

// Dialogs, tab controls and fields.
constexpr int Dlg_Output = 326, Dlg_General = 108, Dlg_Patterns = 327, Dlg_Phases = 328;
constexpr int Dlg_Out = 332, Dlg_Sim = 340, Dlg_Sum = 335, Dlg_Bac = 156, Dlg_Fou = 288, Dlg_Hkl = 157,
              Dlg_Prf = 141, Dlg_Sub = 155, Dlg_Sav = 315, Dlg_Plot = 352, Dlg_Sch = 350, Dlg_Int = 250,
              Dlg_Dis = 318, Dlg_Atm = 317;
constexpr int Tab_Main = 1550, Tab_General = 1551, Tab_Patterns = 1552, Tab_Phases = 1553;
constexpr int Opt_Pcr = 1016, Chk_Classical = 1299, Chk_Rpa = 1019, Chk_Cif = 1020, Chk_Sym = 1018;
constexpr int Chk_Short = 1031, Opt_Matrix = 1032;
constexpr int Grid_Out = 1514, Grid_Sim = 1515, Grid_Sum = 1516, Grid_Bac = 1517, Grid_Fou = 1518,
              Grid_Hkl = 1519, Grid_Prf = 1520, Grid_Sub = 1521, Grid_Sav = 1525, Grid_Plot = 1526,
              Grid_Sch = 1523, Grid_Int = 1513, Grid_Dis = 1524, Grid_Atm = 1522;
// The option grids give a pattern one column and stop at seven. Patterns past the seventh are out
// of reach there, but still have rows in the two range grids, where a pattern is a row.
constexpr int Pattern_Columns = 7;
// A phase has places for 16 cation and 16 anion names: a larger count typed into the distance
// grid is held at 16 (columns, counts stored and names read), since the names past the 16th
// would be written past the phase's places.
constexpr int Max_Names = 16;

// The count is clamped before it bounds a loop, so a negative count gives no turns and a count
// above NPATT can't index past the per-pattern arrays.
int patterns() { return std::clamp(tavrel::job::Current().Control.Pattern_Count, 0, tavrel::NPATT); }
int shown_patterns() { return std::min(patterns(), Pattern_Columns); }
int phases() { return std::clamp(tavrel::job::Current().Control.Nph, 0, tavrel::NPHT); }
tavrel::Phase_Flags_Type& phase(int k) { return tavrel::job::Current().Control.Phase_Flags(k); }

// Returns exactly 0 or 1 whatever nonzero value the cell reports, so callers can store the result
// directly as a flag.
int check(int grid, int column, int row) {
  int v = 0;
  pk::WGridGetCellCheckBox(grid, column, row, v);
  return v != 0 ? 1 : 0;
}
void put_check(int grid, int column, int row, bool on) { pk::WGridPutCellCheckBox(grid, column, row, on ? 1 : 0); }

double real_cell(int grid, int column, int row, double fallback) {
  // v starts as the fallback, so that is what comes back when the read leaves v untouched. The
  // store routines pass the present setting here for that reason.
  double v = fallback;
  pk::WGridGetCellReal(grid, column, row, v);
  pk::InfoError(1);
  return v;
}
int integer_cell(int grid, int column, int row, int fallback) {
  int v = fallback;
  pk::WGridGetCellInteger(grid, column, row, v);
  pk::InfoError(1);
  return v;
}
bool cell_present(int grid, int column, int row) {
  return pk::WInfoGridCell(grid, column, row, pk::Grid_Cell_Occupied) == 1;
}

// The columns of an option grid after the last pattern or phase: "-" and read-only.
void close_columns(int grid, int first, int last) {
  // Nothing happens when first is past last. With seven patterns, for example, the call runs from
  // 8 to 7 and leaves the grid alone.
  for (int c = first; c <= last; ++c) {
    pk::WGridLabelColumn(grid, c, "-");
    pk::WGridState(grid, c, platform::Field_Read_Only);
  }
}

// A one-of-N column: the row the value names is checked (none for a value naming no row).
void fill_choice(int grid, int column, int rows, int row_checked) {
  // Writes the unchecked rows as well, so a mark from an earlier value can't stay beside the new
  // one. A row_checked of 0 clears the column.
  for (int r = 1; r <= rows; ++r) put_check(grid, column, r, r == row_checked);
}
// The row checked when exactly one is, else 0.
int read_choice(int grid, int column, int rows) {
  // Counts the marks as well as remembering the last one, so an ambiguous column is not read as a
  // choice: rows 2 and 4 both checked give 0, the same as none checked.
  int found = 0, count = 0;
  for (int r = 1; r <= rows; ++r)
    if (check(grid, column, r)) {
      found = r;
      ++count;
    }
  return count == 1 ? found : 0;
}
// Checking a row of a one-of-N column unchecks the other rows of that column.
void keep_one(int grid, int column, int row, int rows) {
  // Does nothing when the row was just unchecked, so a column may end with no choice at all;
  // read_choice then reports 0.
  if (!check(grid, column, row)) return;
  for (int r = 1; r <= rows; ++r)
    if (r != row) put_check(grid, column, r, false);
}

// ---- General tab ----

void general_fill() {
  auto& J = tavrel::job::Current();
  const int np = shown_patterns();
  pk::WDialogSelect(Dlg_General);
  pk::WDialogPutCheckBox(Chk_Short, J.Control.Sho > 0 ? 1 : 0);
  // Mat 0, 1 and 2 are shown as options 1, 2 and 3, and other values fall back to option 1.
  // general_store subtracts the 1 again, so Mat 2 is shown as option 3 and comes back as 2.
  pk::WDialogPutOption(Opt_Matrix, J.Control.Mat >= 0 && J.Control.Mat <= 2 ? J.Control.Mat + 1 : 1);
  pk::WDialogSelect(Dlg_Out);
  close_columns(Grid_Out, np + 1, Pattern_Columns);
  for (int p = 1; p <= np; ++p) {
    put_check(Grid_Out, p, 1, J.Control.Ls1(p) == 1);
    // Ls2 also holds 4, which means the plot grid of the Patterns tab is in charge. Such a pattern
    // shows unchecked here and checked there.
    put_check(Grid_Out, p, 2, J.Control.Ls2(p) == 1);
    put_check(Grid_Out, p, 3, J.Control.Ls3(p) == 1);
    // Ipr is shared with the Patterns tab: 1 is shown in this row, while 2 and 3 are shown as rows
    // 1 and 2 of Grid_Sub.
    put_check(Grid_Out, p, 4, J.Control.Ipr(p) == 1);
    // Rows 5 and 6 together show one value: Ioc 1 checks row 5 alone, Ioc 2 checks both, and
    // anything else checks neither.
    put_check(Grid_Out, p, 5, J.Control.Ioc(p) == 1 || J.Control.Ioc(p) == 2);
    put_check(Grid_Out, p, 6, J.Control.Ioc(p) == 2);
  }
  pk::WDialogSelect(Dlg_Sim);
  close_columns(Grid_Sim, np + 1, Pattern_Columns);
  for (int p = 1; p <= np; ++p) {
    // Patterns whose Job is -1, 0 or 1 get an empty, read-only cell. For the others the box shows
    // Dum, a single value for the run, so their boxes start out alike.
    if (std::abs(J.Control.Job(p)) <= 1) {
      pk::WGridClearCell(Grid_Sim, p, 1);
      pk::WGridState(Grid_Sim, p, platform::Field_Read_Only);
    } else {
      put_check(Grid_Sim, p, 1, J.Control.Dum == 1);
    }
  }
  pk::WDialogSelect(Dlg_Sum);
  close_columns(Grid_Sum, np + 1, Pattern_Columns);
  for (int p = 1; p <= np; ++p) put_check(Grid_Sum, p, 1, J.Control.Ana(p) != 0);
}

// Must run before patterns_store. It writes plain 0 or 1 into Ls2 and Ipr, and patterns_store then
// replaces them with 4 in Ls2, or 2 or 3 in Ipr, where its own grids ask for it. In the reverse
// order those choices would be overwritten.
void general_store() {
  auto& J = tavrel::job::Current();
  const int np = shown_patterns();
  pk::WDialogSelect(Dlg_General);
  int v = 0;
  pk::WDialogGetCheckBox(Chk_Short, v);
  J.Control.Sho = v != 0 ? 1 : 0;
  int choice = 0;
  pk::WDialogGetOption(Opt_Matrix, choice);
  J.Control.Mat = std::max(choice - 1, 0);
  pk::WDialogSelect(Dlg_Out);
  for (int p = 1; p <= np; ++p) {
    J.Control.Ls1(p) = check(Grid_Out, p, 1);
    J.Control.Ls2(p) = check(Grid_Out, p, 2);
    J.Control.Ls3(p) = check(Grid_Out, p, 3);
    J.Control.Ipr(p) = check(Grid_Out, p, 4);
    // Row 6 is tested first because it goes together with row 5: with both checked the result has
    // to be 2, not 1.
    J.Control.Ioc(p) = check(Grid_Out, p, 6) ? 2 : check(Grid_Out, p, 5) ? 1 : 0;
  }
  pk::WDialogSelect(Dlg_Sim);
  bool sim = false;
  for (int p = 1; p <= np; ++p) sim = sim || check(Grid_Sim, p, 1);
  if (sim) J.Control.Dum = 1;
  pk::WDialogSelect(Dlg_Sum);
  for (int p = 1; p <= np; ++p) J.Control.Ana(p) = check(Grid_Sum, p, 1);
}

// ---- Patterns tab ----

struct Choice_Grid {
  // rows is the number of alternatives in a column. It bounds the filling, the reading and the
  // unchecking of the other rows, so it must agree with the row numbers used in choice_row and
  // store_choice.
  int dialog, grid, rows;
};
constexpr Choice_Grid Choice_Grids[] = {{Dlg_Bac, Grid_Bac, 2}, {Dlg_Fou, Grid_Fou, 4}, {Dlg_Hkl, Grid_Hkl, 5},
                                        {Dlg_Prf, Grid_Prf, 5}, {Dlg_Sub, Grid_Sub, 2}};

// Turns a stored value into the row to check, with 0 for a value that has no row. Row and value
// are not always equal: Ppl 2 and 3 are rows 1 and 2, Ipr 2 and 3 likewise, and Prf -3 shares row
// 1 with Prf 1.
int choice_row(int grid, int p) {
  auto& J = tavrel::job::Current();
  switch (grid) {
    case Grid_Bac: return J.Control.Ppl(p) == 2 ? 1 : J.Control.Ppl(p) == 3 ? 2 : 0;
    case Grid_Fou: return J.Control.Fou(p) >= 1 && J.Control.Fou(p) <= 4 ? J.Control.Fou(p) : 0;
    case Grid_Hkl: return std::abs(J.Control.Hkl(p)) <= 5 ? std::abs(J.Control.Hkl(p)) : 0;
    case Grid_Prf: return J.Control.Prf(p) == -3 ? 1 : J.Control.Prf(p) >= 1 && J.Control.Prf(p) <= 5 ? J.Control.Prf(p) : 0;
    case Grid_Sub: return J.Control.Ipr(p) == 2 ? 1 : J.Control.Ipr(p) == 3 ? 2 : 0;
    default: return 0;
  }
}

// The way back from choice_row, given the row that read_choice found. Row 0 means no single choice
// and stores 0, except for Grid_Sub.
void store_choice(int grid, int p, int row) {
  auto& J = tavrel::job::Current();
  switch (grid) {
    case Grid_Bac: J.Control.Ppl(p) = row == 1 ? 2 : row == 2 ? 3 : 0; break;
    case Grid_Fou: J.Control.Fou(p) = row; break;
    case Grid_Hkl: J.Control.Hkl(p) = row; break;
    case Grid_Prf: J.Control.Prf(p) = row; break;
    case Grid_Sub:
      // Row 1 stores 2 and row 2 stores 3. With no row chosen Ipr is left alone, because
      // general_store has just put its own 0 or 1 there and a 0 written here would wipe it.
      if (row != 0) J.Control.Ipr(p) = row + 1;
      break;
    default: break;
  }
}

// The range grids: Rpa = 2 (one switch for all patterns) and each pattern's plot on screen.
bool range_on(int grid, int p) { auto& J = tavrel::job::Current(); return grid == Grid_Sav ? J.Control.Rpa == 2 : J.Control.Ls2(p) == 4; }

// Column 1 holds the switch and columns 2 and 3 the lower and upper limit. The pattern is the row
// here, so the arguments are in the opposite sense to the option grids.
void range_cells_state(int grid, int p, bool editable) {
  const int s = editable ? platform::Field_Enabled : platform::Field_Read_Only;
  pk::WGridStateCell(grid, 2, p, s);
  pk::WGridStateCell(grid, 3, p, s);
}

void range_fill(int dialog, int grid) {
  auto& J = tavrel::job::Current();
  const int np = patterns();
  pk::WDialogSelect(dialog);
  // The grid keeps at least four rows. With two patterns, rows 3 and 4 get a blank label and are
  // read-only in all three columns.
  const int rows = std::max(np, 4);
  pk::WGridRows(grid, rows);
  for (int r = 1; r <= rows; ++r) {
    if (r > np) {
      pk::WGridLabelRow(grid, r, " ");
      for (int c = 1; c <= 3; ++c) pk::WGridStateCell(grid, c, r, platform::Field_Read_Only);
      continue;
    }
    pk::WGridLabelRow(grid, r, "Pattern " + std::to_string(r));
    const bool on = range_on(grid, r);
    put_check(grid, 1, r, on);
    // The limits are written only for a pattern that is switched on; otherwise the two cells are
    // left as they are and locked.
    if (on) {
      pk::WGridPutCellReal(grid, 2, r, J.Control.X_Limit_1(r));
      pk::WGridPutCellReal(grid, 3, r, J.Control.X_Limit_2(r));
    }
    range_cells_state(grid, r, on);
  }
}

// Moves one row's limits from a range grid into the control data and the reader's plot range,
// which are kept equal. The page holding the grid must already be selected. For the plot grid the
// result also depends on Rpa, so the list grid has to be stored first.
void take_range(const Scribon_State& S, int grid, int p) {
  auto& J = tavrel::job::Current();
  const double lo = real_cell(grid, 2, p, J.Control.X_Limit_1(p));
  const double hi = real_cell(grid, 3, p, J.Control.X_Limit_2(p));
  const auto at = static_cast<std::size_t>(p - 1);
  // An empty entry means the user typed in this row, so the plot grid's values count. A pattern
  // with no entry is compared with its own values and so counts as untouched. Example: the plot
  // row still shows 5 to 120 as at the start and the list row was changed to 10 to 90; the plot
  // row matches its entry and 10 to 90 stays.
  const auto shown = at < S.Output.Shown_Ranges.size() ? S.Output.Shown_Ranges[at] : std::optional{std::pair{lo, hi}};
  // Both grids hold the same two fields and the plot grid is stored last: left as shown and not
  // typed into, it would silently undo a range typed into the list grid.
  if (grid == Grid_Plot && J.Control.Rpa == 2 && shown && lo == shown->first && hi == shown->second) return;
  // The limits are written in both places at once, so the reader's copy does not lag behind the
  // control data.
  J.Control.X_Limit_1(p) = lo;
  J.Control.X_Limit_2(p) = hi;
  J.Reader.Plot_Range(1, p) = lo;
  J.Reader.Plot_Range(2, p) = hi;
}

void patterns_fill(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  const int np = shown_patterns();
  for (const Choice_Grid& g : Choice_Grids) {
    pk::WDialogSelect(g.dialog);
    close_columns(g.grid, np + 1, Pattern_Columns);
    for (int p = 1; p <= np; ++p) fill_choice(g.grid, p, g.rows, choice_row(g.grid, p));
  }
  pk::WDialogSelect(Dlg_Hkl);
  // A row label belongs to the whole grid, not to a column, so one pattern that meets this
  // condition changes the label seen for the others too.
  for (int p = 1; p <= np; ++p)
    if (std::abs(J.Control.Hkl(p)) == 1 && std::abs(J.Control.Job(p)) >= 2)
      pk::WGridLabelRow(Grid_Hkl, 1, "h,k,l,mult,I_calc,2TH,d_hkl");
  range_fill(Dlg_Sav, Grid_Sav);
  range_fill(Dlg_Plot, Grid_Plot);
  // As the cells show them (a value read back from a cell that was left empty is 0).
  S.Output.Shown_Ranges.clear();
  pk::WDialogSelect(Dlg_Plot);
  for (int p = 1; p <= patterns(); ++p)
    S.Output.Shown_Ranges.push_back(std::pair{real_cell(Grid_Plot, 2, p, 0.0), real_cell(Grid_Plot, 3, p, 0.0)});
}

// Relies on general_store having run and on Rpa having been reset by store_all. The list grid goes
// before the plot grid because take_range compares the plot rows with what the list grid has just
// stored.
void patterns_store(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  const int np = shown_patterns();
  for (const Choice_Grid& g : Choice_Grids) {
    pk::WDialogSelect(g.dialog);
    for (int p = 1; p <= np; ++p) store_choice(g.grid, p, read_choice(g.grid, p, g.rows));
  }
  pk::WDialogSelect(Dlg_Sav);
  bool any = false;
  for (int p = 1; p <= patterns(); ++p) any = any || check(Grid_Sav, 1, p);
  // Rpa is one switch for the run, so a single checked row is enough to set it, and then the
  // ranges of all patterns are taken, not just that of the checked row.
  if (any) {
    J.Control.Rpa = 2;
    for (int p = 1; p <= patterns(); ++p) take_range(S, Grid_Sav, p);
  }
  pk::WDialogSelect(Dlg_Plot);
  for (int p = 1; p <= patterns(); ++p) {
    // A checked box overrides the 0 or 1 that general_store wrote into Ls2. For the first seven
    // patterns an unchecked box needs no action, since that same store has already replaced an old
    // 4.
    if (check(Grid_Plot, 1, p)) {
      J.Control.Ls2(p) = 4;
      take_range(S, Grid_Plot, p);
    } else if (p > Pattern_Columns && J.Control.Ls2(p) == 4) {
      // Such a pattern has no column in the general tab to store its Ls2 again: kept at 4, the
      // box the user cleared would be lost at the OK without a word and the plot still shown.
      J.Control.Ls2(p) = 0;
    }
  }
}

void patterns_modify(int grid, int column, int row) {
  for (const Choice_Grid& g : Choice_Grids)
    if (g.grid == grid) return keep_one(grid, column, row, g.rows);
  // In the list grid a click on one row is copied to all patterns, because the rows show the
  // single value Rpa. In the plot grid the switch belongs to the pattern, so only the clicked
  // row's limits are opened or locked.
  if ((grid == Grid_Sav || grid == Grid_Plot) && column == 1 && row >= 1 && row <= patterns()) {
    const bool on = check(grid, 1, row);
    if (grid == Grid_Sav) {
      for (int p = 1; p <= patterns(); ++p) {
        put_check(grid, 1, p, on);
        range_cells_state(grid, p, on);
      }
    } else {
      range_cells_state(grid, row, on);
    }
  }
}

// ---- Phases tab: the distance grid ----

struct Distance_Row {
  int gc = 0, bvs = 0;
  // -1 marks a number that was not read from the grid. Restore_Distance_Rows writes back values
  // from -0.0001 up, so a typed 0 survives while an empty cell stays empty.
  double dist = -1.0, angle = -1.0;
  int cations = 0, anions = 0;
  double tolerance = -1.0;
  std::vector<std::string> cation_names, anion_names;
};

// Six columns are fixed. Once a cation or anion column is needed, column 7 takes the tolerance and
// the names follow, cations first. With room for 3 cations and 2 anions there are 12 columns:
// cations in 8 to 10, anions in 11 and 12.
int distance_columns(const Scribon_State& S) { return S.Output.Max_Cations + S.Output.Max_Anions == 0 ? 6 : 7 + S.Output.Max_Cations + S.Output.Max_Anions; }

std::string cell_text(int grid, int column, int row, std::size_t length) {
  std::string s;
  pk::WGridGetCellString(grid, column, row, s);
  // Trimmed a second time because the cut at length can leave a blank at the end of the shortened
  // text.
  return fixfmt::trimmed(fixfmt::trimmed(s).substr(0, length));
}

// Copies the typed rows out of the grid before it is laid out again. It finds the anion columns
// from the present Max_Cations, so it must run while that number still describes the grid on
// screen.
std::vector<Distance_Row> Save_Distance_Rows(const Scribon_State& S, int n) {
  std::vector<Distance_Row> rows(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) {
    Distance_Row& r = rows[static_cast<std::size_t>(k - 1)];
    r.gc = check(Grid_Dis, 1, k);
    r.bvs = check(Grid_Dis, 4, k);
    if (r.gc || r.bvs) {
      if (cell_present(Grid_Dis, 2, k)) r.dist = real_cell(Grid_Dis, 2, k, -1.0);
      if (cell_present(Grid_Dis, 3, k)) r.angle = real_cell(Grid_Dis, 3, k, -1.0);
    }
    if (r.bvs) {
      r.cations = std::clamp(integer_cell(Grid_Dis, 5, k, 0), 0, Max_Names);
      r.anions = std::clamp(integer_cell(Grid_Dis, 6, k, 0), 0, Max_Names);
      if (r.cations + r.anions > 0) {
        if (cell_present(Grid_Dis, 7, k)) r.tolerance = real_cell(Grid_Dis, 7, k, -1.0);
        // The lists are sized by the typed counts, not by the columns on screen, and
        // Restore_Distance_Rows relies on that when it indexes them. If a count has just gone from
        // 2 to 4 in a grid with two cation columns, names 1 and 2 are read and 3 and 4 stay empty.
        r.cation_names.assign(static_cast<std::size_t>(r.cations), "");
        r.anion_names.assign(static_cast<std::size_t>(r.anions), "");
        for (int j = 1; j <= r.cations && j <= S.Output.Max_Cations; ++j)
          if (cell_present(Grid_Dis, 7 + j, k)) r.cation_names[static_cast<std::size_t>(j - 1)] = cell_text(Grid_Dis, 7 + j, k, 6);
        for (int j = 1; j <= r.anions && j <= S.Output.Max_Anions; ++j)
          if (cell_present(Grid_Dis, 7 + S.Output.Max_Cations + j, k))
            r.anion_names[static_cast<std::size_t>(j - 1)] = cell_text(Grid_Dis, 7 + S.Output.Max_Cations + j, k, 6);
      }
    }
  }
  return rows;
}

void from_column_read_only(const Scribon_State& S, int k, int first) {
  for (int c = first; c <= distance_columns(S); ++c) pk::WGridStateCell(Grid_Dis, c, k, platform::Field_Read_Only);
}

// Puts the saved rows into the freshly laid out grid and locks what the two switches don't allow.
// Column positions come from the new Max_Cations, so an anion moves to the right when a cation
// column has been added.
void Restore_Distance_Rows(const Scribon_State& S, const std::vector<Distance_Row>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int k = static_cast<int>(i) + 1;
    const Distance_Row& r = rows[i];
    put_check(Grid_Dis, 1, k, r.gc != 0);
    put_check(Grid_Dis, 4, k, r.bvs != 0);
    if (r.dist >= -0.0001) pk::WGridPutCellReal(Grid_Dis, 2, k, r.dist, "(f8.4)");
    if (r.angle >= -0.0001) pk::WGridPutCellReal(Grid_Dis, 3, k, r.angle, "(f8.4)");
    if (!r.gc && !r.bvs) {
      pk::WGridStateCell(Grid_Dis, 2, k, platform::Field_Read_Only);
      pk::WGridStateCell(Grid_Dis, 3, k, platform::Field_Read_Only);
    }
    if (r.bvs) {
      pk::WGridPutCellInteger(Grid_Dis, 5, k, r.cations);
      pk::WGridPutCellInteger(Grid_Dis, 6, k, r.anions);
      if (r.cations + r.anions > 0 && r.tolerance >= -0.0001 && distance_columns(S) >= 7)
        pk::WGridPutCellReal(Grid_Dis, 7, k, r.tolerance, "(f8.4)");
      for (int j = 1; j <= r.cations && j <= S.Output.Max_Cations; ++j)
        pk::WGridPutCellString(Grid_Dis, 7 + j, k, r.cation_names[static_cast<std::size_t>(j - 1)]);
      for (int j = 1; j <= r.anions && j <= S.Output.Max_Anions; ++j)
        pk::WGridPutCellString(Grid_Dis, 7 + S.Output.Max_Cations + j, k, r.anion_names[static_cast<std::size_t>(j - 1)]);
    } else {
      from_column_read_only(S, k, 5);
    }
  }
}

// Lays grid 1524 out for the largest cation and anion counts; "modify" keeps what is typed.
void Layout_Distance_Grid(Scribon_State& S, int cations, int anions, int n, const std::string& mode = "ini") {
  const bool modify = mode == "modify";
  std::vector<Distance_Row> saved;
  // Has to come before the two assignments below: with the new Max_Cations the anion names would
  // be looked for in the wrong columns.
  if (modify) saved = Save_Distance_Rows(S, n);
  S.Output.Max_Cations = std::clamp(cations, 0, Max_Names);
  S.Output.Max_Anions = std::clamp(anions, 0, Max_Names);
  std::vector<int> kinds;
  if (S.Output.Max_Cations + S.Output.Max_Anions == 0) {
    kinds = {1, 2, 3, 4, 5, 6};
  } else {
    kinds = {1, 2, 3, 4, 5, 6, 7};
    // The list has one entry for each column, so kind 8 is repeated once per cation column and
    // kind 9 once per anion column. Two cations and one anion give 1 to 7, then 8, 8, 9.
    kinds.insert(kinds.end(), static_cast<std::size_t>(S.Output.Max_Cations), 8);
    kinds.insert(kinds.end(), static_cast<std::size_t>(S.Output.Max_Anions), 9);
  }
  const int rows = std::max(n, 3);
  pk::WGridRows(Grid_Dis, rows);
  pk::WGridColumns(Grid_Dis, static_cast<int>(kinds.size()), kinds);
  // The columns are opened and emptied before any cell is locked or refilled, so locks and text of
  // the former layout don't carry over to columns that now mean something else.
  for (int c = 1; c <= static_cast<int>(kinds.size()); ++c) {
    pk::WGridState(Grid_Dis, c, platform::Field_Enabled);
    for (int r = 1; r <= rows; ++r) pk::WGridClearCell(Grid_Dis, c, r);
  }
  for (int r = 1; r <= rows; ++r) {
    pk::WGridLabelRow(Grid_Dis, r, r <= n ? "Phase " + std::to_string(r) : " ");
    // Rows past the last phase only pad the grid to three rows and are locked from column 1. The
    // width used is that of the new layout, since the maxima are set by now.
    if (r > n) from_column_read_only(S, r, 1);
  }
  if (modify) Restore_Distance_Rows(S, saved);
}

// Decides whether the distance and atom grids are in use. Loading, filling and storing all ask
// this, so the three agree on whether those grids may be touched.
bool any_atoms() {
  for (int k = 1; k <= phases(); ++k)
    if (phase(k).Nat != 0) return true;
  return false;
}

void distance_fill(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  const int n = phases();
  int cations = 0, anions = 0;
  // The grid is as wide as the phase with the most names needs. Phases with 2 and 5 cations share
  // five cation columns, and a phase with fewer gets its spare cells locked below.
  for (int k = 1; k <= n; ++k) {
    cations = std::max(cations, J.Reader.N_Cations(k));
    anions = std::max(anions, J.Reader.N_Anions(k));
  }
  pk::WDialogSelect(Dlg_Dis);
  Layout_Distance_Grid(S, cations, anions, n);
  for (int k = 1; k <= n; ++k) {
    const int jdi = phase(k).Jdi;
    put_check(Grid_Dis, 1, k, jdi == 3);
    // The flag is kept apart from Jdi because a phase can have both switches on: Jdi is then 3,
    // and the flag alone tells that column 4 is checked too.
    const bool bvs = fixfmt::trimmed(J.Reader.Bvs_Flag(k)) == "BVS";
    put_check(Grid_Dis, 4, k, jdi == 4 || bvs);
    if (jdi == 3 || jdi == 4) {
      pk::WGridPutCellReal(Grid_Dis, 2, k, J.Control.Max_dst(k), "(f8.4)");
      pk::WGridPutCellReal(Grid_Dis, 3, k, J.Control.Max_Angle_Dist(k), "(f8.4)");
    } else {
      pk::WGridStateCell(Grid_Dis, 2, k, platform::Field_Read_Only);
      pk::WGridStateCell(Grid_Dis, 3, k, platform::Field_Read_Only);
    }
    if (!bvs) {
      from_column_read_only(S, k, 5);
      continue;
    }
    const int nc = std::clamp(J.Reader.N_Cations(k), 0, Max_Names);
    const int na = std::clamp(J.Reader.N_Anions(k), 0, Max_Names);
    pk::WGridPutCellInteger(Grid_Dis, 5, k, nc);
    pk::WGridPutCellInteger(Grid_Dis, 6, k, na);
    if (distance_columns(S) >= 7) pk::WGridPutCellReal(Grid_Dis, 7, k, J.Reader.Bvs_Tolerance(k), "(f8.3)");
    // Runs over the columns, not over the phase's own count, so that the cells past nc are reached
    // and locked.
    for (int j = 1; j <= S.Output.Max_Cations; ++j) {
      if (j <= nc) pk::WGridPutCellString(Grid_Dis, 7 + j, k, fixfmt::trimmed(J.Reader.Cations(j, k)));
      else pk::WGridStateCell(Grid_Dis, 7 + j, k, platform::Field_Read_Only);
    }
    for (int j = 1; j <= S.Output.Max_Anions; ++j) {
      if (j <= na) pk::WGridPutCellString(Grid_Dis, 7 + S.Output.Max_Cations + j, k, fixfmt::trimmed(J.Reader.Anions(j, k)));
      else pk::WGridStateCell(Grid_Dis, 7 + S.Output.Max_Cations + j, k, platform::Field_Read_Only);
    }
  }
}

// Must run before atoms_store, as it rewrites Jdi for every phase, with 0 where neither switch is
// on.
void distance_store(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  pk::WDialogSelect(Dlg_Dis);
  for (int k = 1; k <= phases(); ++k) {
    tavrel::Phase_Flags_Type& f = phase(k);
    J.Reader.Bvs_Flag(k) = "   ";
    const bool gc = check(Grid_Dis, 1, k), bvs = check(Grid_Dis, 4, k);
    // Column 1 wins when both boxes are checked: Jdi becomes 3 and the use of column 4 is recorded
    // in Bvs_Flag. With column 4 alone Jdi is 4.
    f.Jdi = gc ? 3 : bvs ? 4 : 0;
    if (bvs) J.Reader.Bvs_Flag(k) = "BVS";
    if (f.Jdi == 3 || f.Jdi == 4) {
      // The present value serves as the fallback, and a negative entry is raised to 0.
      J.Control.Max_dst(k) = std::max(real_cell(Grid_Dis, 2, k, J.Control.Max_dst(k)), 0.0);
      J.Control.Max_Angle_Dist(k) = std::max(real_cell(Grid_Dis, 3, k, J.Control.Max_Angle_Dist(k)), 0.0);
    }
    // With the switch off, the phase's counts, tolerance and names stay in memory as they were.
    if (!bvs) continue;
    J.Reader.N_Cations(k) = std::clamp(integer_cell(Grid_Dis, 5, k, J.Reader.N_Cations(k)), 0, Max_Names);
    J.Reader.N_Anions(k) = std::clamp(integer_cell(Grid_Dis, 6, k, J.Reader.N_Anions(k)), 0, Max_Names);
    if (distance_columns(S) >= 7)
      J.Reader.Bvs_Tolerance(k) = std::max(real_cell(Grid_Dis, 7, k, J.Reader.Bvs_Tolerance(k)), 0.0);
    for (int j = 1; j <= J.Reader.N_Cations(k); ++j) {
      // Cleared first, so that a name whose cell was emptied, or which has no column on screen,
      // does not keep its former text.
      J.Reader.Cations(j, k).clear();
      if (j <= S.Output.Max_Cations && cell_present(Grid_Dis, 7 + j, k)) J.Reader.Cations(j, k) = cell_text(Grid_Dis, 7 + j, k, 4);
    }
    for (int j = 1; j <= J.Reader.N_Anions(k); ++j) {
      J.Reader.Anions(j, k).clear();
      if (j <= S.Output.Max_Anions && cell_present(Grid_Dis, 7 + S.Output.Max_Cations + j, k))
        J.Reader.Anions(j, k) = cell_text(Grid_Dis, 7 + S.Output.Max_Cations + j, k, 4);
    }
  }
}

void distance_modify(Scribon_State& S, int column, int row) {
  if (row < 1 || row > phases()) return;
  const int k = row;
  const bool gc = check(Grid_Dis, 1, k), bvs = check(Grid_Dis, 4, k);
  auto distances = [&](bool editable) {
    const int s = editable ? platform::Field_Enabled : platform::Field_Read_Only;
    pk::WGridStateCell(Grid_Dis, 2, k, s);
    pk::WGridStateCell(Grid_Dis, 3, k, s);
  };
  if (column == 1) {
    // The limits serve both switches, so unchecking column 1 locks them only if column 4 is off as
    // well. The branch for column 4 applies the same rule the other way round.
    distances(gc || bvs);
  } else if (column == 4) {
    if (bvs) {
      distances(true);
      pk::WGridStateCell(Grid_Dis, 5, k, platform::Field_Enabled);
      pk::WGridStateCell(Grid_Dis, 6, k, platform::Field_Enabled);
    } else {
      from_column_read_only(S, k, 5);
      distances(gc);
    }
  } else if (column == 5 || column == 6) {
    // The width depends on the largest count over the phases, so they are all read again, not just
    // the edited row. Changing 5 to 3 while another phase has 4 leaves four columns. The count not
    // being edited keeps its present maximum.
    int largest = 0;
    for (int r = 1; r <= phases(); ++r) largest = std::max(largest, integer_cell(Grid_Dis, column, r, 0));
    largest = std::clamp(largest, 0, Max_Names);
    Layout_Distance_Grid(S, column == 5 ? largest : S.Output.Max_Cations, column == 6 ? largest : S.Output.Max_Anions, phases(), "modify");
  }
}

// ---- Phases tab: the other grids ----

void atoms_fill() {
  const int n = phases();
  pk::WDialogSelect(Dlg_Atm);
  // At least ten columns are laid out; those after the last phase are closed.
  const int columns = std::max(n, 10);
  std::vector<int> kinds;
  for (int c = 1; c <= columns; ++c) kinds.push_back(c);
  pk::WGridColumns(Grid_Atm, columns, kinds);
  close_columns(Grid_Atm, n + 1, columns);
  for (int k = 1; k <= n; ++k) {
    const int jdi = phase(k).Jdi;
    // Jdi 1, -1 and 2 are rows 1, 2 and 3, and atoms_store maps them back. Jdi 3 and 4 belong to
    // the distance grid, so such a phase has no row checked and its column is closed.
    fill_choice(Grid_Atm, k, 3, jdi == 1 ? 1 : jdi == -1 ? 2 : jdi == 2 ? 3 : 0);
    if (jdi == 3 || jdi == 4) close_columns(Grid_Atm, k, k);
  }
}

void atoms_store() {
  pk::WDialogSelect(Dlg_Atm);
  for (int k = 1; k <= phases(); ++k) {
    const int row = read_choice(Grid_Atm, k, 3);
    // Without a choice here Jdi keeps the 0, 3 or 4 that distance_store has just set. A checked
    // row replaces it, so this grid wins if both were used.
    if (row != 0) phase(k).Jdi = row == 1 ? 1 : row == 2 ? -1 : 2;
  }
}

void phases_fill(Scribon_State& S) {
  const int n = phases();
  pk::WDialogSelect(Dlg_Sch);
  close_columns(Grid_Sch, n + 1, tavrel::NPHT);
  // Jvi is shown in two grids: values 1 and 2 here, 11 as the box in Grid_Int. Other values leave
  // both empty.
  for (int k = 1; k <= n; ++k) fill_choice(Grid_Sch, k, 2, phase(k).Jvi == 1 ? 1 : phase(k).Jvi == 2 ? 2 : 0);
  pk::WDialogSelect(Dlg_Int);
  close_columns(Grid_Int, n + 1, tavrel::NPHT);
  for (int k = 1; k <= n; ++k) put_check(Grid_Int, k, 1, phase(k).Jvi == 11);
  if (!any_atoms()) return;
  distance_fill(S);
  atoms_fill();
}

// Stores the Grid_Sch choice first, which also removes an old 11 from Jvi, and then lets a checked
// Grid_Int box put 11 back for phases with Jbt 2. A box checked there takes precedence over rows 1
// and 2.
void phases_store(Scribon_State& S) {
  const int n = phases();
  pk::WDialogSelect(Dlg_Sch);
  for (int k = 1; k <= n; ++k) {
    const int row = read_choice(Grid_Sch, k, 2);
    phase(k).Jvi = row;
  }
  pk::WDialogSelect(Dlg_Int);
  for (int k = 1; k <= n; ++k)
    if (phase(k).Jbt == 2 && check(Grid_Int, k, 1)) phase(k).Jvi = 11;
  // Without atoms the two grids were never filled. Reading them would replace the Jdi of the
  // phases with whatever the empty cells give.
  if (any_atoms()) {
    distance_store(S);
    atoms_store();
  }
  // Comes last because it needs the final Jvi and Jdi. More is only ever raised here; a phase with
  // both at 0 keeps the value it had.
  for (int k = 1; k <= n; ++k)
    if (phase(k).Jvi != 0 || phase(k).Jdi != 0) phase(k).More = 1;
}

void phases_modify(Scribon_State& S, int grid, int column, int row) {
  if (grid == Grid_Sch) keep_one(Grid_Sch, column, row, 2);
  else if (grid == Grid_Atm) keep_one(Grid_Atm, column, row, 3);
  else if (grid == Grid_Dis) distance_modify(S, column, row);
}

// True when the message names one field twice and one cell as both left and entered, with column
// and row from 1 up. Moves between cells or fields are therefore ignored, and callers may subtract
// 1 from the row without going below 0.
bool inside_one_cell(const pk::Win_Message& m) {
  return m.value == m.value2 && m.column_left == m.column_entered && m.row_left == m.row_entered &&
         m.column_entered > 0 && m.row_entered > 0;
}

int page_of_grid(int grid) {
  switch (grid) {
    case Grid_Out: return Dlg_Out;
    case Grid_Sim: return Dlg_Sim;
    case Grid_Bac: return Dlg_Bac;
    case Grid_Fou: return Dlg_Fou;
    case Grid_Hkl: return Dlg_Hkl;
    case Grid_Prf: return Dlg_Prf;
    case Grid_Sub: return Dlg_Sub;
    case Grid_Sav: return Dlg_Sav;
    case Grid_Plot: return Dlg_Plot;
    case Grid_Sch: return Dlg_Sch;
    case Grid_Int: return Dlg_Int;
    case Grid_Dis: return Dlg_Dis;
    case Grid_Atm: return Dlg_Atm;
    default: return 0;
  }
}

std::string title_without_comm(const std::string& title) {
  const auto k = title.find("COMM");
  if (k == std::string::npos) return title;
  // The 5 covers the four letters and the blank after them: "COMM abc" gives "abc". Text in front
  // of the word goes too, and a title that ends with the word gives an empty string.
  return k + 5 < title.size() ? title.substr(k + 5) : std::string();
}

// The order matters. Rpa is cleared first, so a 2 afterwards can only come from the list grid in
// this pass. The general tab precedes the patterns tab because both write Ls2 and Ipr, and the
// boxes of the main page come last.
void store_all(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  J.Control.Rpa = 0;
  Output_General_Tab(S, "S");
  Output_Patterns_Tab(S, "S");
  Output_Phases_Tab(S, "S");
  pk::WDialogSelect(Dlg_Output);
  int choice = 0;
  pk::WDialogGetOption(Opt_Pcr, choice);
  J.Control.Pcr = choice == 2 ? 2 : 1;
  int classical = 0;
  pk::WDialogGetCheckBox(Chk_Classical, classical);
  if (classical != 0) {
    // The word is added only if the title lacks it, so repeated use of the dialog does not pile it
    // up. The result is cut to 150 characters, which can cost a long title its last five.
    if (J.Control.Title.find("COMM") == std::string::npos)
      J.Control.Title = ("COMM " + J.Control.Title).substr(0, 150);
    J.Reader.Single_Layout = true;
  } else {
    J.Reader.Single_Layout = false;
    J.Control.Title = title_without_comm(J.Control.Title);
  }
  // Read after the tabs, so either box replaces a 2 set by the list grid: Chk_Rpa gives 1 and
  // Chk_Cif gives -1.
  int box = 0;
  pk::WDialogGetCheckBox(Chk_Rpa, box);
  if (box) J.Control.Rpa = 1;
  pk::WDialogGetCheckBox(Chk_Cif, box);
  if (box) J.Control.Rpa = -1;
  pk::WDialogGetCheckBox(Chk_Sym, box);
  J.Control.Sym = box ? 1 : 0;
}

void close_dialog() {
  pk::WMessageEnable(pk::Field_Changed, 0);
  pk::WDialogUnload(Dlg_Output);
}

}  // namespace

void Output_General_Tab(Scribon_State& S, const std::string& mode) {
  // Only the first letter of mode counts, in either case: F fills the tab, S stores it, M reacts
  // to the edit held in Last_Change. An empty mode becomes a blank and does nothing.
  const char m = mode.empty() ? ' ' : mode[0];
  if (m == 'F' || m == 'f') general_fill();
  else if (m == 'S' || m == 's') general_store();
  else if ((m == 'M' || m == 'm') && S.Output.Last_Change.value2 == Grid_Out && inside_one_cell(S.Output.Last_Change)) {
    pk::WDialogSelect(Dlg_Out);
    const int p = S.Output.Last_Change.column_entered, r = S.Output.Last_Change.row_entered;
    // Keeps row 6 from being checked without row 5, the pair that stands for Ioc 2. Unchecking 5
    // clears 6, and checking 6 sets 5.
    if (r == 5 && !check(Grid_Out, p, 5)) put_check(Grid_Out, p, 6, false);
    if (r == 6 && check(Grid_Out, p, 6)) put_check(Grid_Out, p, 5, true);
  }
}

void Output_Patterns_Tab(Scribon_State& S, const std::string& mode) {
  const char m = mode.empty() ? ' ' : mode[0];
  if (m == 'F' || m == 'f') patterns_fill(S);
  else if (m == 'S' || m == 's') patterns_store(S);
  else if ((m == 'M' || m == 'm') && inside_one_cell(S.Output.Last_Change)) {
    // An edit in a limit cell of the plot grid empties that row's entry in Shown_Ranges.
    // take_range then stores the typed range even if it equals the one first shown.
    const pk::Win_Message& c = S.Output.Last_Change;
    if (c.value2 == Grid_Plot && (c.column_entered == 2 || c.column_entered == 3) &&
        static_cast<std::size_t>(c.row_entered - 1) < S.Output.Shown_Ranges.size())
      S.Output.Shown_Ranges[static_cast<std::size_t>(c.row_entered - 1)].reset();
    pk::WDialogSelect(page_of_grid(c.value2));
    patterns_modify(c.value2, c.column_entered, c.row_entered);
  }
}

void Output_Phases_Tab(Scribon_State& S, const std::string& mode) {
  const char m = mode.empty() ? ' ' : mode[0];
  if (m == 'F' || m == 'f') phases_fill(S);
  else if (m == 'S' || m == 's') phases_store(S);
  else if ((m == 'M' || m == 'm') && inside_one_cell(S.Output.Last_Change)) {
    pk::WDialogSelect(page_of_grid(S.Output.Last_Change.value2));
    phases_modify(S, S.Output.Last_Change.value2, S.Output.Last_Change.column_entered, S.Output.Last_Change.row_entered);
  }
}

bool Load_Output_Dialog(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  if (!pk::WDialogLoad(Dlg_Output)) return false;
  pk::WDialogPutOption(Opt_Pcr, J.Control.Pcr == 1 ? 1 : 2);
  // The single layout is offered for one pattern only. With more, the box is unchecked and
  // disabled, so store_all reads it as off.
  if (patterns() > 1) {
    pk::WDialogPutCheckBox(Chk_Classical, 0);
    pk::WDialogFieldState(Chk_Classical, platform::Field_Disabled);
  } else {
    pk::WDialogPutCheckBox(Chk_Classical, J.Reader.Single_Layout ? 1 : 0);
  }
  pk::WDialogPutCheckBox(Chk_Cif, J.Control.Rpa < 0 ? 1 : 0);
  pk::WDialogPutCheckBox(Chk_Rpa, J.Control.Rpa == 1 ? 1 : 0);
  pk::WDialogPutCheckBox(Chk_Sym, J.Control.Sym > 0 ? 1 : 0);
  pk::WDialogSelect(Dlg_General);
  Output_General_Tab(S, "F");
  pk::WDialogSelect(Dlg_Patterns);
  // Rpa holds one value, so the range list (2) can't be combined with the two main boxes (1 and
  // -1). Its tab is disabled while either is on, and Edit_Output_Info applies the same rule as
  // they are clicked.
  if (std::abs(J.Control.Rpa) == 1) pk::WDialogTabState(Tab_Patterns, Dlg_Sav, platform::Field_Disabled);
  Output_Patterns_Tab(S, "F");
  pk::WDialogSelect(Dlg_Phases);
  if (!any_atoms()) {
    pk::WDialogTabState(Tab_Phases, Dlg_Dis, platform::Field_Disabled);
    pk::WDialogTabState(Tab_Phases, Dlg_Atm, platform::Field_Disabled);
  }
  bool overlap = false;
  // One phase with Jbt 2 is enough to keep the Grid_Int tab open; phases_store still ignores the
  // box for the other phases.
  for (int k = 1; k <= phases(); ++k) overlap = overlap || phase(k).Jbt == 2;
  if (!overlap) pk::WDialogTabState(Tab_Phases, Dlg_Int, platform::Field_Disabled);
  Output_Phases_Tab(S, "F");
  pk::WDialogSelect(Dlg_Output);
  return true;
}

// Loads the dialog, then handles messages until button 1 or 2 ends it. Filling and editing change
// only the grids and the dialog's own state in S.Output, so closing with button 2 leaves the
// control data as it was; button 1 goes through store_all.
void Edit_Output_Info(Scribon_State& S) {
  if (!Load_Output_Dialog(S)) return;
  dialog_support::show_semi_modeless();

  for (;;) {
    auto [type, m] = dialog_support::next_message();
    if (type == platform::Event_Push_Button) {
      if (m.value == Btn_Help) {
        dialog_support::help(S, "dialog_output.htm");
        pk::WDialogSelect(Dlg_Output);
        int page = 0;
        pk::WDialogGetTab(Tab_Main, page);
        if (page == Dlg_General) dialog_support::help(S, "dialog_outputgeneral.htm");
        else if (page == Dlg_Patterns) dialog_support::help(S, "dialog_outputpattern.htm");
        else if (page == Dlg_Phases) dialog_support::help(S, "dialog_outputphase.htm");
      } else if (m.value == 2) {
        close_dialog();
        return;
      } else if (m.value == 1) {
        store_all(S);
        close_dialog();
        return;
      }
      continue;
    }
    if (type != platform::Event_Field_Changed) continue;
    pk::WDialogSelect(Dlg_Output);
    if (m.value == m.value2 && (m.value == Chk_Rpa || m.value == Chk_Cif)) {
      int rpa = 0, cif = 0;
      pk::WDialogGetCheckBox(Chk_Rpa, rpa);
      pk::WDialogGetCheckBox(Chk_Cif, cif);
      // Clears the other box and its local copy together, so the tab state set below follows from
      // the new situation. If Chk_Cif was on and Chk_Rpa is now checked, cif becomes 0, rpa is 1
      // and the list tab stays disabled.
      if (m.value == Chk_Rpa && rpa) pk::WDialogPutCheckBox(Chk_Cif, cif = 0);
      if (m.value == Chk_Cif && cif) pk::WDialogPutCheckBox(Chk_Rpa, rpa = 0);
      pk::WDialogSelect(Dlg_Patterns);
      pk::WDialogTabState(Tab_Patterns, Dlg_Sav, rpa || cif ? platform::Field_Disabled : platform::Field_Enabled);
    }
    // Set before the dispatch, because the tab routines take no message as an argument and read
    // the edited grid, column and row from here.
    S.Output.Last_Change = m;
    switch (m.value2) {
      case Grid_Int: case Grid_Atm: case Grid_Sch: case Grid_Dis: Output_Phases_Tab(S, "M"); break;
      case Grid_Out: case Grid_Sim: Output_General_Tab(S, "M"); break;
      case Grid_Bac: case Grid_Fou: case Grid_Hkl: case Grid_Prf: case Grid_Sub: case Grid_Sav: case Grid_Plot:
        Output_Patterns_Tab(S, "M");
        break;
      default: break;
    }
    // The handlers leave one of the inner pages selected, so the main dialog is made current again
    // before the next message.
    pk::WDialogSelect(Dlg_Output);
  }
}

}  // namespace scribon
