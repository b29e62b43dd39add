// User scattering sets of a pattern: analytical sets (a neutron scattering length, anomalous
// terms, or the coefficients of an exponential expansion) and tabulated form factors.
#include <algorithm>
#include <cmath>
#include <vector>

#include "scribon/dialog_info.h"
#include "scribon/dialog_support.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/reader/reader_data.h"

namespace scribon {

namespace {

using namespace dialog_support;
using namespace pull_kit;

constexpr int Scattering_Dialog = 122, Analytical = 1193, Tabulated = 1194;
constexpr int Max_Sets = tavrel::Max_Scatt_Entries, Max_Points = tavrel::Max_Scatt_Pairs;
constexpr int Tabulated_Rows = 600;

bool neutron(int i) { auto& J = tavrel::job::Current(); return std::abs(J.Control.Job(i)) == 1 || std::abs(J.Control.Job(i)) == 3; }

// A set of a pattern given as a table: in the control file every set of a pattern with a
// negative count is a table, except the sets that carry no further lines. The values of a table
// share the coefficient store, so telling a table by its third coefficient would show a table
// whose third value exceeds 0.001 as a row of coefficients, and OK would replace the loaded
// table by them.
bool tabulated(int i, const tavrel::Scatt_Factor_Entry& s) {
  return tavrel::job::Current().Control.Nsc(i) < 0 && s.Kind != 2 && !(s.Kind == 0 && neutron(i));
}

int leading_cells(int row) {
  int n = 0;
  while (n < 12 && WInfoGridCell(Analytical, n + 1, row, Grid_Cell_Occupied) == 1) ++n;
  return n;
}

bool occupied(int column, int row) { return WInfoGridCell(Tabulated, column, row, Grid_Cell_Occupied) == 1; }

}  // namespace

void Edit_Scattering_Sets(Scribon_State& S, int& i) {
  auto& J = tavrel::job::Current();
  WDialogLoad(Scattering_Dialog);
  for (int f : {1186, 1297}) {
    WDialogColour(f, -1, 65535);
    WDialogRangeInteger(f, 0, 60);
  }
  WDialogTitle("User given Scattering Sets: " + pattern_word(i));
  // The sets the pattern holds; the dialog shows at most Max_Sets of them. Shown whole, a larger
  // count would read past the store of the pattern's sets: another pattern's sets shown as this
  // one's, or a read past the whole store at the last pattern.
  const int held = std::abs(J.Control.Nsc(i));
  const int count = std::min(held, Max_Sets);
  WDialogPutInteger(1188, count);
  // The kinds of the tables shown, in their order: each table read back keeps the kind it was
  // read with, so that opening and OK leave it as it was. Made kind 0, a table of a neutron
  // pattern would be written without its lines (the file carries none for such a set) and lost
  // at the next save.
  std::vector<int> table_kinds;
  // Set r is held with coefficients of its own (a table's values share their store).
  const auto holds_coefficients = [&](int r) { return r <= held && !tabulated(i, J.Reader.Scatt_Entries(r, i)); };
  if (count == 0) {
    for (int f : {1186, 1297, Analytical, Tabulated}) state(f, false);
  } else {
    int arow = 0, trow = 0;
    for (int k = 1; k <= count; ++k) {
      const tavrel::Scatt_Factor_Entry& s = J.Reader.Scatt_Entries(k, i);
      const std::string name = fixfmt::trimmed(J.Control.Scatt_Factor_Names(k, i));
      if (tabulated(i, s)) {
        table_kinds.push_back(s.Kind);
        ++trow;
        WGridPutCellString(Tabulated, 1, trow, name);
        WGridPutCellReal(Tabulated, 2, trow, s.A, "(f12.5)");
        WGridPutCellReal(Tabulated, 3, trow, s.B, "(f12.5)");
        const int n = std::clamp(s.Count, 0, Max_Points);
        for (int q = 0; q < n; ++q) {
          if (q > 0) ++trow;
          WGridPutCellReal(Tabulated, 4, trow, s.X[static_cast<std::size_t>(q)], "(f12.5)");
          WGridPutCellReal(Tabulated, 5, trow, s.F[static_cast<std::size_t>(q)], "(f12.5)");
        }
        ++trow;  // a blank row between two tables
        continue;
      }
      // A set of another kind (outside 0 to 2) is shown as a row too: left out, OK would store
      // the rows after it in its place and drop it from the loaded sets.
      ++arow;
      WGridPutCellString(Analytical, 1, arow, name);
      WGridPutCellReal(Analytical, 2, arow, s.A, "(f12.5)");
      int cells = 2;
      if (s.Kind == 1) cells = 10;
      else if (s.Kind == 2) cells = 3;
      else if (!neutron(i)) cells = 12;
      if (cells >= 3) WGridPutCellReal(Analytical, 3, arow, s.B, "(f12.5)");
      for (int c = 4; c <= cells; ++c) WGridPutCellReal(Analytical, c, arow, s.F[static_cast<std::size_t>(c - 4)], "(f12.5)");
      for (int c = cells + 1; c <= 12; ++c) WGridClearCell(Analytical, c, arow);
    }
    if (arow > 0) WDialogPutCheckBox(1189, 1);
    else state(1186, false), state(Analytical, false);
    const int tsets = static_cast<int>(table_kinds.size());
    if (tsets > 0) WDialogPutCheckBox(1192, 1);
    else state(1297, false), state(Tabulated, false);
    WDialogPutInteger(1186, arow);
    WDialogPutInteger(1297, tsets);
  }
  WDialogShow(-1, -1, 0, Semi_Modeless);
  WMessageEnable(Field_Changed, 1);
  for (;;) {
    const Dialog_Event e = next_event(Scattering_Dialog);
    if (e.into(1186) || e.into(1297)) {
      state(e.m.value2 == 1186 ? Analytical : Tabulated, get_int(e.m.value2) > 0);
    } else if (e.changed() && (e.m.value2 == 1189 || e.m.value2 == 1192) && e.m.value == e.m.value2) {
      const int box = e.m.value2, counter = box == 1189 ? 1186 : 1297, grid = box == 1189 ? Analytical : Tabulated;
      const bool on = get_check(box) != 0;
      state(counter, on);
      state(grid, on && get_int(counter) > 0);
    } else if (e.push(9)) {
      help(S, "dialog_patscatterform.htm");
    } else if (e.push(2)) {
      break;
    } else if (e.push(1)) {
      // The counts hold whether or not their boxes are ticked: a box only locks its grid.
      const int m = get_int(1186);
      const int t = get_int(1297);
      if (m + t > Max_Sets) {
        error_box("Input values are incorrect");
        continue;
      }
      // The tables first: where each starts, and that each has points. They are checked before
      // any row is stored: analytical rows stored before a refusal would overwrite the sets
      // (tables among them) that the unchanged count still names, so that Cancel would leave
      // the loaded sets damaged.
      // The first table starts on row 1, each further one on the next row whose first cell is
      // occupied. A first table without a symbol on row 1 is refused: its line would be
      // written without a name, which the refinement program's reader refuses, so that a save
      // reported done would leave a file that can not be read back.
      std::vector<int> starts;
      if (t > 0) starts.push_back(1);
      for (int r = 2; r <= Tabulated_Rows && static_cast<int>(starts.size()) < t; ++r)
        if (occupied(1, r)) starts.push_back(r);
      std::vector<tavrel::Scatt_Factor_Entry> tables;
      bool bad = static_cast<int>(starts.size()) < t || (t > 0 && !occupied(1, 1));
      for (int k = 0; k < t && !bad; ++k) {
        const int first = starts[static_cast<std::size_t>(k)];
        const int end = k + 1 < t ? starts[static_cast<std::size_t>(k + 1)] : Tabulated_Rows + 1;
        tavrel::Scatt_Factor_Entry s;
        // A table typed on a neutron pattern is marked with kind 1, the kind whose table the
        // file carries there.
        s.Kind = static_cast<std::size_t>(k) < table_kinds.size() ? table_kinds[static_cast<std::size_t>(k)] : neutron(i) ? 1 : 0;
        WGridGetCellString(Tabulated, 1, first, s.Name);
        s.Name = fixfmt::trimmed(s.Name.substr(0, 4));
        WGridGetCellReal(Tabulated, 2, first, s.A);
        WGridGetCellReal(Tabulated, 3, first, s.B);
        // A row whose sin(theta)/lambda and value are both blank is no point. The count kept is
        // that of the points: the writer adds the -100 end mark after them.
        for (int r = first; r < end; ++r) {
          if (!occupied(4, r) && !occupied(5, r)) continue;
          if (s.Count >= Max_Points) {
            bad = true;
            break;
          }
          WGridGetCellReal(Tabulated, 4, r, s.X[static_cast<std::size_t>(s.Count)]);
          WGridGetCellReal(Tabulated, 5, r, s.F[static_cast<std::size_t>(s.Count)]);
          ++s.Count;
        }
        if (s.Count == 0) bad = true;
        tables.push_back(s);
      }
      // Beside tables, an analytical set may carry no coefficients: the file then holds a
      // table for every set that has further lines, so the coefficients would be written as an
      // empty table and lost.
      for (int r = 1; r <= m && !bad && t > 0; ++r) {
        const int cells = leading_cells(r);
        if (cells == 10 || cells == 12) bad = true;
      }
      // Without tables, the coefficients of a set are written as one line of nine values, which
      // the refinement program's reader takes for a point before the coefficients when its third
      // value is zero in its five decimals (a standard set of two cells on an X-ray pattern has
      // only the coefficients it held before): it then reads the lines after it as the set's, and
      // the saved file is refused.
      for (int r = 1; r <= m && !bad && t == 0; ++r) {
        const int cells = leading_cells(r);
        const bool coefficients_line = cells == 10 || ((cells == 2 || cells == 12) && !neutron(i));
        double third = 0.0;
        if (cells == 10 || cells == 12) WGridGetCellReal(Analytical, 6, r, third);
        else if (cells == 2 && holds_coefficients(r)) third = J.Reader.Scatt_Entries(r, i).F[2];
        if (coefficients_line && std::lround(std::abs(third) * 1.0e5) == 0) bad = true;
      }
      if (bad) {
        error_box("Input values are incorrect");
        continue;
      }
      // A row of another shape leaves its set as it was. Past the sets the pattern holds there
      // is none: the set counted would be written as a line without a name, which the
      // refinement program's reader refuses, so that the saved file would not read back. Such
      // rows are reported and the dialog stays open with nothing stored.
      bool unheld = false;
      for (int r = held + 1; r <= m; ++r)
        if (const int cells = leading_cells(r); cells != 2 && cells != 3 && cells != 10 && cells != 12) {
          error_box("Format is incompatible");
          unheld = true;
        }
      if (unheld) continue;
      for (int r = 1; r <= m; ++r) {
        const int cells = leading_cells(r);
        tavrel::Scatt_Factor_Entry& s = J.Reader.Scatt_Entries(r, i);
        if (cells != 2 && cells != 3 && cells != 10 && cells != 12) {
          error_box("Format is incompatible");
          continue;
        }
        tavrel::Scatt_Factor_Entry n;
        WGridGetCellString(Analytical, 1, r, n.Name);
        n.Name = fixfmt::trimmed(n.Name.substr(0, 4));
        WGridGetCellReal(Analytical, 2, r, n.A);
        if (cells >= 3) WGridGetCellReal(Analytical, 3, r, n.B);
        n.Kind = cells == 3 ? 2 : cells == 10 ? 1 : 0;
        // The coefficients a row does not give (all of them with two or three cells, the last two
        // with ten) stay as the set held them; the pairs given before the coefficients are not
        // shown, and a set keeps them too.
        if (holds_coefficients(r)) n.F = s.F, n.Pairs = s.Pairs;
        for (int c = 4; c <= cells; ++c) WGridGetCellReal(Analytical, c, r, n.F[static_cast<std::size_t>(c - 4)]);
        // Two cells give the symbol and b only: a set held keeps its Df''. A set past those held
        // starts empty, so that what a set dropped earlier held is not written under the new one.
        if (cells == 2 && r <= held) n.B = s.B;
        s = n;
        J.Control.Scatt_Factor_Names(r, i) = n.Name;
      }
      for (int k = 0; k < t; ++k) {
        J.Reader.Scatt_Entries(m + k + 1, i) = tables[static_cast<std::size_t>(k)];
        J.Control.Scatt_Factor_Names(m + k + 1, i) = tables[static_cast<std::size_t>(k)].Name;
      }
      J.Control.Nsc(i) = t > 0 ? -(m + t) : m + t;
      InfoError(1);
      break;
    }
  }
  WMessageEnable(Field_Changed, 0);
  WDialogUnload(Scattering_Dialog);
}

}  // namespace scribon
