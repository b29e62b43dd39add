// The atoms dialogs of the nuclear and magnetic structure types: the atoms grid, the grids whose
// rows belong to some of the atoms (anisotropic displacements or form factors, moments, moment
// cones, displacement waves, special form factors), bulk code buttons, OK into the atom table.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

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
using pull_kit::WGridGetCellString;

namespace {

const std::string F10 = "(f10.5)";
constexpr int Count_Field = 1356;
constexpr int Dialog_Nuclear = 174, Dialog_Magnetic = 178, Dialog_Cone = 183, Dialog_Nuclear_Magnetic = 185,
              Dialog_Modulated = 189;

double& V(int a, int s) { return tavrel::job::Current().Control.Atom_Params.Value(a, s); }
double& C(int a, int s) { return tavrel::job::Current().Control.Atom_Params.Code(a, s); }

std::string atom_label(int r) { return "Atom #" + fixfmt::I(r, 3); }

bool bvs_condition(int phase) {
  auto& J = tavrel::job::Current();
  const int jdi = J.Control.Phase_Flags(phase).Jdi;
  return (jdi == 3 || jdi == 4) && fixfmt::trimmed(J.Reader.Bvs_Flag(phase)) == "BVS";
}

void open_dialog(int id, const std::string& title) {
  pull_kit::WDialogLoad(id);
  pull_kit::WDialogColour(Count_Field, -1, 65535);
  pull_kit::WDialogRangeInteger(Count_Field, 0, 500);
  pull_kit::WDialogTitle(title);
}

void show_dialog() { pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless); }

void leave(int id) {
  pull_kit::WDialogUnload(id);
  pull_kit::WDialogSelect(Refinement_Dialog);
}

// ---- The shape ("SASH") records, numbered over all phases in the order the writer gives them.

bool writes_shape_record(int a) {
  auto& J = tavrel::job::Current();
  const int ph = [&] {
    int n = 0;
    for (int q = 1; q <= J.Control.Nph; ++q) {
      n += J.Control.Phase_Flags(q).Nat;
      if (a <= n) return q;
    }
    return 0;
  }();
  if (ph == 0 || fixfmt::trimmed(J.Control.Atom_Typ(a)) != "SASH") return false;
  const int jbt = std::abs(J.Control.Phase_Flags(ph).Jbt), nt = J.Control.Atom_N_t(a);
  if (jbt == 0 || jbt == 2 || jbt == 6) return std::abs(nt) == 4 || std::abs(nt) == 5;
  if (jbt == 10) return nt == 4 || nt == 5 || nt == -5;
  return false;
}

int total_atoms() {
  auto& J = tavrel::job::Current();
  int n = 0;
  for (int q = 1; q <= J.Control.Nph; ++q) n += J.Control.Phase_Flags(q).Nat;
  return std::min(n, tavrel::NATS);
}

// The record of every atom that has one, in atom order.
std::vector<std::pair<int, tavrel::Shape_Record>> shape_records() {
  std::vector<std::pair<int, tavrel::Shape_Record>> out;
  int k = 0;
  for (int a = 1; a <= total_atoms(); ++a)
    if (writes_shape_record(a)) {
      ++k;
      out.emplace_back(a, k <= tavrel::Max_Frame_Records ? tavrel::job::Current().Control.Shape_Records(k) : tavrel::Shape_Record{});
    }
  return out;
}

// ---- The nuclear layout (dialog 174, and the atoms part of the symmetry-mode dialog).

struct Nuclear_Layout {
  int atoms, second, special;  // grids; special 0 when the dialog has none
};

int kind_option(int nt) {
  switch (nt) {
    case 0: return 1;
    case 2: return 2;
    case -2: return 4;
    case 4: return 3;
    default: return 0;
  }
}

struct Nuclear_State {
  int count = 0;
  std::vector<int> kinds;  // kind option of each row
  int aniso = 0, form = 0;
  std::vector<int> special_rows;  // atoms-grid row of each special form-factor atom, in order
  int special() const { return static_cast<int>(special_rows.size()); }
};

std::vector<int> read_kinds(const Nuclear_Layout& g, int count) {
  std::vector<int> k(static_cast<std::size_t>(count), 0);
  for (int r = 1; r <= count; ++r) pull_kit::WGridGetCellOption(g.atoms, 13, r, k[static_cast<std::size_t>(r - 1)]);
  return k;
}

// Column layout and contents of the second grid for the kinds given; values from the atom table.
void fill_second(const Nuclear_Layout& g, int first, const std::vector<int>& kinds, bool on_change) {
  int aniso = 0, form = 0;
  for (int k : kinds) aniso += k == 2, form += k == 3;
  pull_kit::WDialogFieldState(g.second, 0);
  if (aniso + form == 0) return;
  pull_kit::WDialogFieldState(g.second, 1);
  pull_kit::WGridRows(g.second, aniso + form);
  static const char* const B[] = {"B11", "B22", "B33", "B12", "B13", "B23"};
  static const char* const BF[] = {"B11/F1", "B22/F2", "B33/F3", "B12/F4", "B13/F5", "B23/F6"};
  if (form == 0) {
    if (pull_kit::WInfoGrid(g.second, pull_kit::Grid_Columns) != 14) {
      std::vector<int> list(14);
      for (int j = 0; j < 14; ++j) list[static_cast<std::size_t>(j)] = j + 1;
      pull_kit::WGridColumns(g.second, 14, list);
    }
    pull_kit::WGridLabelColumn(g.second, 13, " ");
    pull_kit::WGridLabelColumn(g.second, 14, " ");
    pull_kit::WGridState(g.second, 13, 2);
    pull_kit::WGridState(g.second, 14, 2);
    for (int j = 0; j < 6; ++j) pull_kit::WGridLabelColumn(g.second, 2 * j + 1, B[j]);
  } else {
    std::vector<int> list(28);
    for (int j = 0; j < 28; ++j) list[static_cast<std::size_t>(j)] = j + 1;
    if (on_change || pull_kit::WInfoGrid(g.second, pull_kit::Grid_Columns) != 28) pull_kit::WGridColumns(g.second, 28, list);
    for (int j = 1; j <= 14; ++j) {
      std::string label;
      if (aniso == 0)
        label = on_change ? "F" + fixfmt::I(j, 2) : "F" + std::to_string(j);
      else
        label = j <= 6 ? BF[j - 1] : (on_change ? "F" + fixfmt::I(j, 2) : "F" + std::to_string(j));
      pull_kit::WGridLabelColumn(g.second, 2 * j - 1, label);
    }
  }
  int row = 0;
  for (std::size_t r = 0; r < kinds.size(); ++r) {
    // The rows go to the atoms of the kinds anisotropic and form factor, as OK reads them, and
    // not to every atom whose N_t is neither 0 nor -2: an N_t the kind list does not hold (5, -4)
    // would take a row here that OK does not read, and OK would store the next atom's values from
    // it (a plainly wrong result).
    if (kinds[r] != 2 && kinds[r] != 3) continue;
    const int a = first + static_cast<int>(r) + 1;
    ++row;
    pull_kit::WGridLabelRow(g.second, row, "Atom #" + fixfmt::I(row, 3));
    // A row added past the end of the atom table has no stored values: it would read past the
    // table. Its cells start empty (OK refuses such a count).
    if (a > tavrel::NATS) {
      for (int c = 1; c <= 28; ++c) pull_kit::WGridClearCell(g.second, c, row);
      continue;
    }
    if (kinds[r] == 2) {
      for (int s = 13; s <= 18; ++s) put_pair(g.second, 2 * (s - 13) + 1, row, V(a, s), C(a, s), F10);
      if (form != 0 && on_change)
        for (int c = 13; c <= 28; ++c) pull_kit::WGridStateCell(g.second, c, row, 2);
    } else {
      for (int c = 13; c <= 28; ++c) pull_kit::WGridStateCell(g.second, c, row, 1);
      for (int s = 19; s <= 32; ++s) put_pair(g.second, 2 * (s - 19) + 1, row, V(a, s), C(a, s), F10);
    }
  }
}

// The three rows of one special form-factor atom from row0 + 1 on, from its shape record.
void put_special_rows(const Nuclear_Layout& g, int row0, const tavrel::Shape_Record& rec) {
  const bool ylmp = fixfmt::trimmed(rec.Kind) != "klj";
  // A stored count past the table's 12 would read past it.
  const int n = std::clamp(rec.Terms, 0, 12);
  for (int k = 1; k <= 3; ++k) {
    const int row = row0 + k;
    pull_kit::WGridLabelRow(g.special, row, "Atom #" + fixfmt::I(row, 3));
    if (k == 1) pull_kit::WGridPutCellOption(g.special, 1, row, ylmp ? 1 : 2);
    for (int j = 1; j <= 3; ++j)
      pull_kit::WGridPutCellReal(g.special, 2 + j, row, rec.Matrix[static_cast<std::size_t>(3 * (k - 1) + j - 1)], "(f8.4)");
    if (k == 1) pull_kit::WGridPutCellInteger(g.special, 6, row, n);
    if (k > 1)
      for (int c : {1, 2, 6}) pull_kit::WGridStateCell(g.special, c, row, 2);
    pull_kit::WGridPutCellString(g.special, 7, row, k == 1 ? "l" : k == 2 ? (ylmp ? "m" : "j") : (ylmp ? "m" : ""));
    const bool used = k < 3 || ylmp;
    for (int t = 1; t <= 12; ++t) {
      if (t <= n) pull_kit::WGridPutCellInteger(g.special, 7 + t, row, rec.Index[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(k - 1)]);
      if (!used || t > n) pull_kit::WGridStateCell(g.special, 7 + t, row, 2);
    }
  }
}

// The stored shape record of atom a among records, or none.
const tavrel::Shape_Record* record_of(const std::vector<std::pair<int, tavrel::Shape_Record>>& records, int a) {
  for (const auto& [atom, rec] : records)
    if (atom == a) return &rec;
  return nullptr;
}

// Three rows per special form-factor atom, from its shape record.
void fill_special(const Nuclear_Layout& g, int first, const std::vector<int>& kinds) {
  if (g.special == 0) return;
  const auto records = shape_records();
  int rows = 0;
  pull_kit::WDialogFieldState(g.special, 0);
  for (std::size_t r = 0; r < kinds.size(); ++r) {
    const int a = first + static_cast<int>(r) + 1;
    if (kinds[r] != 3 || cell_string(g.atoms, 2, static_cast<int>(r) + 1, 4) != "SASH") continue;
    pull_kit::WDialogFieldState(g.special, 1);
    pull_kit::WGridRows(g.special, rows + 3);
    const tavrel::Shape_Record* rec = record_of(records, a);
    put_special_rows(g, rows, rec ? *rec : tavrel::Shape_Record{});
    rows += 3;
  }
}

// B cell of every row by its kind: locked at 0 with its box for anisotropic atoms; isotropic
// atoms get the value cell back (the box keeps its state).
void set_b_cells(const Nuclear_Layout& g, const std::vector<int>& kinds) {
  for (std::size_t r = 0; r < kinds.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    if (kinds[r] == 2) {
      Put_Code_Cell(g.atoms, 9, row, 0.0, "fixed", F10);
      pull_kit::WGridStateCell(g.atoms, 9, row, 2);
      pull_kit::WGridStateCell(g.atoms, 10, row, 2);
    } else if (kinds[r] == 1 || kinds[r] == 4) {
      pull_kit::WGridStateCell(g.atoms, 9, row, 1);
    }
  }
}

// The kinds of the rows that own a row of the second grid (anisotropic and form factor), in row
// order.
std::vector<int> second_grid_kinds(const std::vector<int>& kinds) {
  std::vector<int> out;
  for (int k : kinds)
    if (k == 2 || k == 3) out.push_back(k);
  return out;
}

// B cells by kind, and the numbers of anisotropic, form-factor and special form-factor rows.
Nuclear_State count_kinds(const Nuclear_Layout& g, int count) {
  Nuclear_State now;
  now.count = count;
  now.kinds = read_kinds(g, count);
  set_b_cells(g, now.kinds);
  for (std::size_t r = 0; r < now.kinds.size(); ++r) {
    now.aniso += now.kinds[r] == 2;
    now.form += now.kinds[r] == 3;
    if (now.kinds[r] == 3 && cell_string(g.atoms, 2, static_cast<int>(r) + 1, 4) == "SASH")
      now.special_rows.push_back(static_cast<int>(r) + 1);
  }
  return now;
}

Nuclear_State load_nuclear(const Nuclear_Layout& g, int phase, int first) {
  auto& J = tavrel::job::Current();
  Nuclear_State st;
  pull_kit::WDialogFieldState(g.second, 0);
  if (g.special) pull_kit::WDialogFieldState(g.special, 0);
  const int nat = J.Control.Phase_Flags(phase).Nat;
  pull_kit::WDialogPutInteger(Count_Field, nat);
  st.count = nat;
  if (nat == 0) {
    pull_kit::WDialogFieldState(g.atoms, 0);
    return st;
  }
  pull_kit::WGridRows(g.atoms, nat);
  pull_kit::WGridState(g.atoms, 14, 2);
  const bool bvs = bvs_condition(phase);
  for (int r = 1; r <= nat; ++r) {
    const int a = first + r;
    pull_kit::WGridLabelRow(g.atoms, r, atom_label(r));
    pull_kit::WGridPutCellString(g.atoms, 1, r, fixfmt::trimmed(J.Control.Atom_Label(a)));
    pull_kit::WGridPutCellString(g.atoms, 2, r, fixfmt::trimmed(J.Control.Atom_Typ(a)));
    for (int k = 1; k <= 5; ++k) put_pair(g.atoms, 2 * k + 1, r, V(a, k), C(a, k), F10);
    const int option = kind_option(J.Control.Atom_N_t(a));
    if (option != 0) pull_kit::WGridPutCellOption(g.atoms, 13, r, option);
    if (bvs) {
      pull_kit::WGridStateCell(g.atoms, 14, r, 1);
      pull_kit::WGridPutCellInteger(g.atoms, 14, r, J.Control.Atom_Spc(a));
    }
  }
  st = count_kinds(g, nat);
  fill_second(g, first, st.kinds, false);
  fill_special(g, first, st.kinds);
  return st;
}

void kind_change(const Nuclear_Layout& g, int first, Nuclear_State& st) {
  const Nuclear_State now = count_kinds(g, st.count);
  // Re-laid out when the number of its rows changes, and also when, at the same number, the
  // kinds that own its rows change: an atom switched between anisotropic and form factor would
  // otherwise keep its row of the other kind (the 14 beta columns, or its form factors), and OK
  // would store its betas as its form factors or its form factors as its betas (a plainly wrong
  // result).
  if (now.aniso + now.form != st.aniso + st.form || second_grid_kinds(now.kinds) != second_grid_kinds(st.kinds))
    fill_second(g, first, now.kinds, true);
  // A changed number of special form-factor atoms re-lays out their grid, three rows each, and
  // every such atom keeps its own three rows with what was typed there; an atom that joins gets
  // its stored record where it has one, else empty rows. Were the cells kept where they stand,
  // an atom leaving or joining the grid would shift the others, and OK would store one atom's
  // record as the next one's (a plainly wrong result, without a word).
  if (now.special() != st.special() && g.special != 0) {
    // Text and state of the 3 x 19 cells of each atom's rows, read before the grid changes size.
    std::vector<std::vector<std::pair<std::string, int>>> kept(st.special_rows.size());
    for (std::size_t j = 0; j < kept.size(); ++j)
      for (int row = 3 * static_cast<int>(j) + 1; row <= 3 * static_cast<int>(j) + 3; ++row)
        for (int c = 1; c <= 19; ++c) {
          std::string text;
          WGridGetCellString(g.special, c, row, text);
          kept[j].push_back({text, pull_kit::WInfoGridCell(g.special, c, row, pull_kit::Grid_Cell_State)});
        }
    pull_kit::WDialogFieldState(g.special, 0);
    if (now.special() > 0) {
      const auto records = shape_records();
      pull_kit::WDialogFieldState(g.special, 1);
      pull_kit::WGridRows(g.special, 3 * now.special());
      for (int row = 1; row <= 3 * now.special(); ++row) pull_kit::WGridLabelRow(g.special, row, "Atom #" + fixfmt::I(row, 3));
      for (std::size_t j = 0; j < now.special_rows.size(); ++j) {
        const int row0 = 3 * static_cast<int>(j);
        const auto was = std::find(st.special_rows.begin(), st.special_rows.end(), now.special_rows[j]);
        const auto* cells = was == st.special_rows.end() ? nullptr : &kept[static_cast<std::size_t>(was - st.special_rows.begin())];
        for (int k = 1; k <= 3; ++k)
          for (int c = 1; c <= 19; ++c) {
            if (cells) {
              const auto& [text, state] = (*cells)[static_cast<std::size_t>(19 * (k - 1) + c - 1)];
              pull_kit::WGridPutCellString(g.special, c, row0 + k, text);
              pull_kit::WGridStateCell(g.special, c, row0 + k, state);
            } else {
              pull_kit::WGridClearCell(g.special, c, row0 + k);
              pull_kit::WGridStateCell(g.special, c, row0 + k, c == 2 || c == 7 ? 2 : 1);
            }
          }
        const tavrel::Shape_Record* rec = cells ? nullptr : record_of(records, first + now.special_rows[j]);
        if (rec) put_special_rows(g, row0, *rec);
      }
    }
  }
  st = now;
}

void count_change(const Nuclear_Layout& g, int phase, Nuclear_State& st) {
  int n = 0;
  pull_kit::WDialogGetInteger(Count_Field, n);
  n = std::clamp(n, 0, 500);
  if (n == 0) {
    pull_kit::WDialogFieldState(g.second, 0);
    if (g.special) pull_kit::WDialogFieldState(g.special, 0);
    pull_kit::WDialogFieldState(g.atoms, 0);
    st = Nuclear_State{};
    return;
  }
  // The spin field steps by one: a lower count drops the row after it, a higher one opens row n.
  if (n <= st.count) {
    pull_kit::WGridDeleteRows(g.atoms, n + 1);
  } else {
    pull_kit::WGridRows(g.atoms, n);
    for (int c = 1; c <= 12; ++c) pull_kit::WGridClearCell(g.atoms, c, n);
    pull_kit::WGridLabelRow(g.atoms, n, atom_label(n));
    // A phase opened without atoms never locked the species column, so the cell is set either
    // way: editable exactly when the phase asks for bond-valence sums.
    pull_kit::WGridStateCell(g.atoms, 14, n, bvs_condition(phase) ? 1 : 2);
  }
  pull_kit::WDialogFieldState(g.atoms, 1);
  // The other grids get their numbers of rows again; their cells stay as they are.
  st = count_kinds(g, n);
  pull_kit::WDialogFieldState(g.second, 0);
  if (g.special) pull_kit::WDialogFieldState(g.special, 0);
  if (st.aniso + st.form > 0) {
    pull_kit::WDialogFieldState(g.second, 1);
    pull_kit::WGridRows(g.second, st.aniso + st.form);
  }
  if (g.special && st.special() > 0) {
    pull_kit::WDialogFieldState(g.special, 1);
    pull_kit::WGridRows(g.special, 3 * st.special());
  }
}

void nuclear_buttons(const Nuclear_Layout& g, int button, const Nuclear_State& st) {
  const std::vector<int> kinds = read_kinds(g, st.count);
  auto second_rows = [&](const std::string& status) {
    if (!enabled(g.second)) return;
    const int columns = pull_kit::WInfoGrid(g.second, pull_kit::Grid_Columns);
    std::vector<int> odd;
    for (int c = 1; c < columns; c += 2) odd.push_back(c);
    int row = 0;
    for (int k : kinds)
      if (k == 2 || k == 3) restatus(g.second, odd, ++row, status, F10);
  };
  for (int r = 1; r <= st.count; ++r) {
    const int k = kinds[static_cast<std::size_t>(r - 1)];
    if (button == 1269) restatus(g.atoms, {3, 5, 7}, r, "refin", F10);
    if (button == 1509 && (k == 1 || k == 4)) restatus(g.atoms, {9}, r, "refin", F10);
    if (button == 1343) restatus(g.atoms, {3, 5, 7, 9, 11}, r, "fixed", F10);
  }
  if (button == 1510) second_rows("refin");
  if (button == 1343) second_rows("fixed");
}

// OK: the count, then the rows of the atoms grid with their second-grid rows, then the special
// form factors. False when the table has no room (nothing stored; the dialog stays).
bool store_nuclear(Scribon_State& S, const Nuclear_Layout& g, int phase, int first) {
  auto& J = tavrel::job::Current();
  int n = 0;
  pull_kit::WDialogGetInteger(Count_Field, n);
  const auto old_records = shape_records();
  const int old_nat = J.Control.Phase_Flags(phase).Nat;
  if (!resize_phase_atoms(phase, std::clamp(n, 0, 500))) {
    error_box(" Too many atoms: the limit is " + std::to_string(tavrel::NATS));
    return false;
  }
  const bool bvs = bvs_condition(phase);
  const std::vector<int> kinds = read_kinds(g, n);
  int row2 = 0;
  for (int r = 1; r <= n; ++r) {
    const int a = first + r;
    clear_error(S);
    J.Control.Atom_Label(a) = cell_string(g.atoms, 1, r, 6);
    J.Control.Atom_Typ(a) = cell_string(g.atoms, 2, r, 4);
    for (int k = 1; k <= 5; ++k) get_pair(g.atoms, 2 * k + 1, r, V(a, k), C(a, k));
    if (bvs) pull_kit::WGridGetCellInteger(g.atoms, 14, r, J.Control.Atom_Spc(a));
    const int kind = kinds[static_cast<std::size_t>(r - 1)];
    J.Control.Atom_N_t(a) = 0;
    if (kind == 2) {
      J.Control.Atom_N_t(a) = 2;
      ++row2;
      for (int s = 13; s <= 18; ++s) get_pair(g.second, 2 * (s - 13) + 1, row2, V(a, s), C(a, s));
    } else if (kind == 3) {
      J.Control.Atom_N_t(a) = 4;
      ++row2;
      for (int s = 19; s <= 32; ++s) get_pair(g.second, 2 * (s - 19) + 1, row2, V(a, s), C(a, s));
    } else if (kind == 4) {
      J.Control.Atom_N_t(a) = -2;
    }
    if (read_failed(S)) {
      error_box("Some cells are undefined (II)");
      break;
    }
  }
  if (g.special == 0) return true;
  // The shape records again in atom order: those of other phases as they were, this phase's from
  // the grid.
  std::vector<tavrel::Shape_Record> records;
  int srow = 0;
  bool failed = false;
  for (int a = 1; a <= total_atoms(); ++a) {
    if (!writes_shape_record(a)) continue;
    if (a <= first || a > first + n) {
      // The atoms after the phase moved with its new count.
      const int old_a = a <= first ? a : a - n + old_nat;
      tavrel::Shape_Record rec;
      for (const auto& [atom, s] : old_records)
        if (atom == old_a) rec = s;
      records.push_back(rec);
      continue;
    }
    tavrel::Shape_Record rec;
    for (const auto& [atom, s] : old_records)
      if (atom == a) rec = s;
    if (!failed) {
      clear_error(S);
      int option = 1;
      pull_kit::WGridGetCellOption(g.special, 1, srow + 1, option);
      rec.Kind = option == 2 ? "klj" : "ylmp";
      for (int k = 1; k <= 3; ++k)
        for (int j = 1; j <= 3; ++j)
          pull_kit::WGridGetCellReal(g.special, 2 + j, srow + k, rec.Matrix[static_cast<std::size_t>(3 * (k - 1) + j - 1)]);
      pull_kit::WGridGetCellInteger(g.special, 6, srow + 1, rec.Terms);
      // The index table holds 12 coefficients: a larger count typed into the spin cell would
      // write past it (a read out of range). Its cells past the twelfth are read all the same,
      // into scratch: the grid ends there, so the read fails and says so.
      const int terms = rec.Terms;
      rec.Terms = std::clamp(rec.Terms, 0, 12);
      for (int k = 1; k <= (rec.Kind == "ylmp" ? 3 : 2); ++k)
        for (int t = 1; t <= terms; ++t) {
          int past = 0;
          pull_kit::WGridGetCellInteger(g.special, 7 + t, srow + k,
                                        t <= 12 ? rec.Index[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(k - 1)] : past);
        }
      if (read_failed(S)) {
        error_box("Some cells are undefined (III)");
        failed = true;
      }
    }
    srow += 3;
    records.push_back(rec);
  }
  J.Control.Shape_Count = std::min(static_cast<int>(records.size()), tavrel::Max_Frame_Records);
  for (int k = 1; k <= J.Control.Shape_Count; ++k) J.Control.Shape_Records(k) = records[static_cast<std::size_t>(k - 1)];
  return true;
}

}  // namespace

// ---- Shared with the symmetry-mode dialog.
namespace dialogs {

std::array<int, 3> load_nuclear_part(int atoms, int second, int special, int phase, int first) {
  const Nuclear_State st = load_nuclear({atoms, second, special}, phase, first);
  return {st.aniso, st.form, st.special()};
}

}  // namespace dialogs

std::array<int, 3> Load_Atoms_Grids(int phase, int first) {
  const Nuclear_State st = load_nuclear({1353, 1354, 1355}, phase, first);
  return {st.aniso, st.form, st.special()};
}

// Runs the nuclear frame on the loaded dialog id with the grids g; extra handles the other
// messages of the dialog (true when it took the message) and store_extra the rest of OK.
namespace dialogs {

void run_nuclear_frame(Scribon_State& S, int id, int atoms, int second, int special, int phase, const std::string& help_page,
                       const std::function<bool(const Message&)>& extra,
                       const std::function<void()>& store_extra) {
  const Nuclear_Layout g{atoms, second, special};
  const int first = atoms_before(phase);
  Nuclear_State st = load_nuclear(g, phase, first);
  show_dialog();
  Field_Messages on;
  for (;;) {
    const Message x = next_message();
    if (x.type == platform::Event_Push_Button) {
      pull_kit::WDialogSelect(id);
      const int b = x.m.value;
      if (b == 2) break;
      if (b == 9) {
        if (!help_page.empty()) help(S, help_page);
        continue;
      }
      if (b == 1) {
        if (!store_nuclear(S, g, phase, first)) continue;
        if (store_extra) store_extra();
        break;
      }
      if (extra && extra(x)) continue;
      nuclear_buttons(g, b, st);
    } else if (x.type == platform::Event_Field_Changed) {
      pull_kit::WDialogSelect(x.m.dialog ? x.m.dialog : id);
      if (extra && extra(x)) continue;
      if (x.m.value == x.m.value2 && x.m.value != special) Update_Code_Cell(S, 2, F10, x.m);
      if (x.m.value2 == Count_Field) count_change(g, phase, st);
      else if (x.m.value2 == atoms) kind_change(g, first, st);
    }
  }
  leave(id);
}

}  // namespace dialogs

void Edit_Atoms_Nuclear(Scribon_State& S, int phase) {
  open_dialog(Dialog_Nuclear, "Atoms Information: " + phase_title(phase));
  run_nuclear_frame(S, Dialog_Nuclear, 1353, 1354, 1355, phase, "dialog_refphaatm1.htm", nullptr, nullptr);
}

// ---- The magnetic layouts (dialogs 178, 183, 185 and 189): an atoms grid and further grids
// whose rows belong to all atoms, or to the atoms of some kinds, or to their displacement waves.

namespace {

struct Magnetic_Layout {
  int id = 0, atoms = 0;
  bool mag_vek = false;          // "Mag. Rot." and "Prog. Vec." in columns 3 and 4
  int kind_column = 0;           // option column of the kind (N_t + 1); 0 none
  int extra_column = 0;          // species or number of waves
  bool extra_is_waves = false;
  int moments = 0;               // grid of the moment values
  std::vector<int> moment_slots;
  bool moments_all_rows = true;  // one row per atom, else the rows of kinds 2 and 4
  int other = 0;                 // a further grid with one row per atom (dialog 178)
  std::vector<int> other_slots;
  int aniso = 0;                 // rows of kinds 3, 4 (betas) and 5 (form factors)
  int waves = 0;                 // displacement waves
  std::string help_page;
  std::vector<int> position_columns, b_columns;
};

int value_column(const Magnetic_Layout& g, int k) { return (g.mag_vek ? 5 : 3) + 2 * (k - 1); }

std::vector<int> magnetic_kinds(const Magnetic_Layout& g, int count) {
  std::vector<int> k(static_cast<std::size_t>(count), 0);
  if (g.kind_column == 0) return k;
  for (int r = 1; r <= count; ++r) pull_kit::WGridGetCellOption(g.atoms, g.kind_column, r, k[static_cast<std::size_t>(r - 1)]);
  return k;
}

std::vector<int> wave_counts(const Magnetic_Layout& g, int count) {
  std::vector<int> n(static_cast<std::size_t>(count), 0);
  if (!g.extra_is_waves) return n;
  for (int r = 1; r <= count; ++r) {
    int v = 0;
    pull_kit::WGridGetCellInteger(g.atoms, g.extra_column, r, v);
    n[static_cast<std::size_t>(r - 1)] = std::clamp(v, 0, tavrel::Max_Further_K);
  }
  return n;
}

// A grid of rows that belong to some of the atoms: enabled with its rows, or disabled.
void show_rows(int grid, int rows) {
  pull_kit::WDialogFieldState(grid, rows > 0 ? 1 : 0);
  if (rows > 0) pull_kit::WGridRows(grid, rows);
}

// The rows of the further grids from the atom table, for the kinds and wave counts given.
void fill_further(const Magnetic_Layout& g, int first, int count, const std::vector<int>& kinds,
                  const std::vector<int>& waves) {
  auto& J = tavrel::job::Current();
  auto put_slots = [&](int grid, int row, int a, const std::vector<int>& slots) {
    for (std::size_t j = 0; j < slots.size(); ++j)
      put_pair(grid, 2 * static_cast<int>(j) + 1, row, V(a, slots[j]), C(a, slots[j]), F10);
  };
  int mrow = 0, arow = 0, wrow = 0;
  for (int r = 1; r <= count; ++r) {
    const int a = first + r;
    // Rows added past the end of the atom table take no stored values: they would read past the
    // table (OK refuses such a count).
    if (a > tavrel::NATS) break;
    const int k = kinds[static_cast<std::size_t>(r - 1)];
    if (g.moments && (g.moments_all_rows || k == 2 || k == 4)) {
      ++mrow;
      pull_kit::WGridRows(g.moments, mrow);
      pull_kit::WGridLabelRow(g.moments, mrow, atom_label(g.moments_all_rows ? r : mrow));
      put_slots(g.moments, mrow, a, g.moment_slots);
    }
    if (g.other) {
      pull_kit::WGridRows(g.other, r);
      pull_kit::WGridLabelRow(g.other, r, atom_label(r));
      put_slots(g.other, r, a, g.other_slots);
    }
    if (g.aniso && (k == 3 || k == 4 || k == 5)) {
      ++arow;
      pull_kit::WGridRows(g.aniso, arow);
      pull_kit::WGridLabelRow(g.aniso, arow, atom_label(arow));
      if (k == 5) {
        std::vector<int> s;
        for (int j = 19; j <= 32; ++j) s.push_back(j);
        put_slots(g.aniso, arow, a, s);
      } else {
        put_slots(g.aniso, arow, a, {13, 14, 15, 16, 17, 18});
        for (int c = 13; c <= 28; ++c) pull_kit::WGridClearCell(g.aniso, c, arow);
      }
    }
    if (g.waves)
      for (int w = 1; w <= waves[static_cast<std::size_t>(r - 1)]; ++w) {
        ++wrow;
        pull_kit::WGridRows(g.waves, wrow);
        pull_kit::WGridLabelRow(g.waves, wrow, atom_label(r));
        // Wave w in slots 12+7w .. 12+7w+6, where the control-file reader and writer keep it
        // (from 13+7w the dialog would show and save every wave one slot off).
        const int s0 = 19 + 7 * (w - 1);
        std::vector<int> s;
        for (int j = s0; j < s0 + 7; ++j) s.push_back(j);
        put_slots(g.waves, wrow, a, s);
        pull_kit::WGridPutCellInteger(g.waves, 15, wrow, J.Control.Atom_Dep(w, a));
        pull_kit::WGridPutCellInteger(g.waves, 16, wrow, J.Control.Atom_Dvek(w, a));
      }
  }
  for (const auto& [grid, rows] : {std::pair{g.moments, mrow}, std::pair{g.aniso, arow}, std::pair{g.waves, wrow}}) {
    // A moment grid without slots (basis functions in the other grid) stays disabled.
    if (grid == 0 || (grid == g.moments && g.moment_slots.empty())) continue;
    show_rows(grid, rows);
  }
  if (g.other) pull_kit::WDialogFieldState(g.other, count > 0 ? 1 : 0);
}

// The numbers of rows of the grids whose rows belong to some of the atoms, for the kinds and
// wave counts given; their cells stay as they are.
void set_further_rows(const Magnetic_Layout& g, const std::vector<int>& kinds, const std::vector<int>& waves) {
  int mrow = 0, arow = 0, wrow = 0;
  for (std::size_t r = 0; r < kinds.size(); ++r) {
    const int k = kinds[r];
    mrow += g.moments_all_rows || k == 2 || k == 4;
    arow += k == 3 || k == 4 || k == 5;
    wrow += waves[r];
  }
  if (g.moments && !g.moment_slots.empty() && !g.moments_all_rows) show_rows(g.moments, mrow);
  if (g.aniso) show_rows(g.aniso, arow);
  if (g.waves) show_rows(g.waves, wrow);
}

void load_magnetic(const Magnetic_Layout& g, int phase, int first) {
  auto& J = tavrel::job::Current();
  const int nat = J.Control.Phase_Flags(phase).Nat;
  pull_kit::WDialogPutInteger(Count_Field, nat);
  if (nat == 0) {
    for (int grid : {g.atoms, g.moments, g.other, g.aniso, g.waves})
      if (grid) pull_kit::WDialogFieldState(grid, 0);
    return;
  }
  pull_kit::WGridRows(g.atoms, nat);
  std::vector<int> kinds(static_cast<std::size_t>(nat), 0), waves(static_cast<std::size_t>(nat), 0);
  for (int r = 1; r <= nat; ++r) {
    const int a = first + r;
    pull_kit::WGridLabelRow(g.atoms, r, atom_label(r));
    pull_kit::WGridPutCellString(g.atoms, 1, r, fixfmt::trimmed(J.Control.Atom_Label(a)));
    pull_kit::WGridPutCellString(g.atoms, 2, r, fixfmt::trimmed(J.Control.Atom_Typ(a)));
    if (g.mag_vek) {
      pull_kit::WGridPutCellInteger(g.atoms, 3, r, J.Control.Atom_Imag(a));
      pull_kit::WGridPutCellInteger(g.atoms, 4, r, J.Control.Atom_Ikv(a));
    }
    for (int k = 1; k <= 5; ++k) put_pair(g.atoms, value_column(g, k), r, V(a, k), C(a, k), F10);
    if (g.kind_column) {
      const int nt = J.Control.Atom_N_t(a);
      if (nt >= 0 && nt <= 4) pull_kit::WGridPutCellOption(g.atoms, g.kind_column, r, nt + 1);
      kinds[static_cast<std::size_t>(r - 1)] = nt >= 0 && nt <= 4 ? nt + 1 : 0;
    }
    if (g.extra_column) {
      const int v = g.extra_is_waves ? std::clamp(J.Control.Atom_Nki(a), 0, tavrel::Max_Further_K) : J.Control.Atom_Spc(a);
      pull_kit::WGridPutCellInteger(g.atoms, g.extra_column, r, v);
      waves[static_cast<std::size_t>(r - 1)] = g.extra_is_waves ? v : 0;
    }
  }
  fill_further(g, first, nat, kinds, waves);
}

// OK: false when the atom table has no room for the count (nothing stored).
bool store_magnetic(Scribon_State& S, const Magnetic_Layout& g, int phase, int first) {
  auto& J = tavrel::job::Current();
  int n = 0;
  pull_kit::WDialogGetInteger(Count_Field, n);
  if (!resize_phase_atoms(phase, std::clamp(n, 0, 500))) {
    error_box(" Too many atoms: the limit is " + std::to_string(tavrel::NATS));
    return false;
  }
  const std::vector<int> kinds = magnetic_kinds(g, n);
  const std::vector<int> waves = wave_counts(g, n);
  auto get_slots = [&](int grid, int row, int a, const std::vector<int>& slots) {
    for (std::size_t j = 0; j < slots.size(); ++j)
      get_pair(grid, 2 * static_cast<int>(j) + 1, row, V(a, slots[j]), C(a, slots[j]));
  };
  int mrow = 0, arow = 0, wrow = 0;
  for (int r = 1; r <= n; ++r) {
    const int a = first + r;
    clear_error(S);
    J.Control.Atom_Label(a) = cell_string(g.atoms, 1, r, 6);
    J.Control.Atom_Typ(a) = cell_string(g.atoms, 2, r, 4);
    if (g.mag_vek) {
      pull_kit::WGridGetCellInteger(g.atoms, 3, r, J.Control.Atom_Imag(a));
      pull_kit::WGridGetCellInteger(g.atoms, 4, r, J.Control.Atom_Ikv(a));
    }
    for (int k = 1; k <= 5; ++k) get_pair(g.atoms, value_column(g, k), r, V(a, k), C(a, k));
    const int k = kinds[static_cast<std::size_t>(r - 1)];
    if (g.kind_column) J.Control.Atom_N_t(a) = k >= 1 ? k - 1 : 0;
    if (g.extra_column && !g.extra_is_waves) pull_kit::WGridGetCellInteger(g.atoms, g.extra_column, r, J.Control.Atom_Spc(a));
    if (g.extra_is_waves) J.Control.Atom_Nki(a) = J.Control.Atom_N_Dvec(a) = waves[static_cast<std::size_t>(r - 1)];
    if (g.moments && !g.moment_slots.empty() && enabled(g.moments) && (g.moments_all_rows || k == 2 || k == 4))
      get_slots(g.moments, ++mrow, a, g.moment_slots);
    if (g.other) get_slots(g.other, r, a, g.other_slots);
    if (g.aniso && (k == 3 || k == 4)) get_slots(g.aniso, ++arow, a, {13, 14, 15, 16, 17, 18});
    if (g.aniso && k == 5) {
      std::vector<int> s;
      for (int j = 19; j <= 32; ++j) s.push_back(j);
      get_slots(g.aniso, ++arow, a, s);
    }
    if (g.waves)
      for (int w = 1; w <= waves[static_cast<std::size_t>(r - 1)]; ++w) {
        ++wrow;
        // Wave w in slots 12+7w .. 12+7w+6, where the control-file reader and writer keep it
        // (from 13+7w the dialog would show and save every wave one slot off).
        const int s0 = 19 + 7 * (w - 1);
        std::vector<int> s;
        for (int j = s0; j < s0 + 7; ++j) s.push_back(j);
        get_slots(g.waves, wrow, a, s);
        pull_kit::WGridGetCellInteger(g.waves, 15, wrow, J.Control.Atom_Dep(w, a));
        pull_kit::WGridGetCellInteger(g.waves, 16, wrow, J.Control.Atom_Dvek(w, a));
      }
    if (read_failed(S)) {
      error_box("Some Cells are undefined");
      break;
    }
  }
  return true;
}

void run_magnetic(Scribon_State& S, const Magnetic_Layout& g, int phase) {
  const int first = atoms_before(phase);
  load_magnetic(g, phase, first);
  show_dialog();
  Field_Messages on;
  int count = tavrel::job::Current().Control.Phase_Flags(phase).Nat;
  std::vector<int> kinds = magnetic_kinds(g, count), waves = wave_counts(g, count);
  auto bulk = [&](const std::string& status, bool positions, bool b, bool all) {
    for (int r = 1; r <= count; ++r) {
      if (positions) restatus(g.atoms, {value_column(g, 1), value_column(g, 2), value_column(g, 3)}, r, status, F10);
      if (b) restatus(g.atoms, {value_column(g, 4)}, r, status, F10);
      if (all) restatus(g.atoms, {value_column(g, 1), value_column(g, 2), value_column(g, 3), value_column(g, 4), value_column(g, 5)}, r, status, F10);
    }
    if (all)
      for (int grid : {g.moments, g.other, g.aniso, g.waves})
        if (grid && enabled(grid)) restatus_odd(grid, pull_kit::WInfoGrid(grid, pull_kit::Grid_Rows), status, F10);
  };
  for (;;) {
    const Message x = next_message();
    if (x.type == platform::Event_Push_Button) {
      pull_kit::WDialogSelect(g.id);
      const int b = x.m.value;
      if (b == 2) break;
      if (b == 9) help(S, g.help_page);
      if (b == 1 && store_magnetic(S, g, phase, first)) break;
      // The modulated dialog's position and B buttons have no action.
      if (b == 1269 && !g.waves) bulk("refin", true, false, false);
      if (b == 1509 && !g.waves) bulk("refin", false, true, false);
      if (b == 1510 && !g.waves && g.aniso && enabled(g.aniso))
        restatus_odd(g.aniso, pull_kit::WInfoGrid(g.aniso, pull_kit::Grid_Rows), "refin", F10);
      if (b == 1343) bulk("fixed", false, false, true);
    } else if (x.type == platform::Event_Field_Changed) {
      pull_kit::WDialogSelect(x.m.dialog ? x.m.dialog : g.id);
      // Only clicks inside the value and box pairs go to the code-cell update. The integer columns
      // ("Mag. Rot." and "Prog. Vec." before the pairs, "Dep" and "Dvek" after the waves' pairs)
      // would be taken for a value and its box: a number typed into the second would rewrite the
      // first as a real, which then fails to read on OK, and the rows after it are not stored.
      const bool in_pairs = x.m.value == g.atoms ? x.m.column_left >= value_column(g, 1) && x.m.column_left <= value_column(g, 5) + 1
                                                 : !(g.waves && x.m.value == g.waves && x.m.column_left > 14);
      if (x.m.value == x.m.value2 && in_pairs) Update_Code_Cell(S, 2, F10, x.m);
      if (x.m.value2 == Count_Field) {
        int n = 0;
        pull_kit::WDialogGetInteger(Count_Field, n);
        n = std::clamp(n, 0, 500);
        if (n == 0) {
          for (int grid : {g.atoms, g.moments, g.other, g.aniso, g.waves})
            if (grid) pull_kit::WDialogFieldState(grid, 0);
        } else {
          pull_kit::WDialogFieldState(g.atoms, 1);
          // As in the frame, the spin field steps by one: a lower count drops the row after it
          // (from every grid with a row per atom), a higher one opens row n.
          const int shown = pull_kit::WInfoGrid(g.atoms, pull_kit::Grid_Rows);
          const std::vector<int> per_atom = {g.atoms, g.moments_all_rows ? g.moments : 0, g.other};
          for (int grid : per_atom) {
            if (!grid) continue;
            if (n <= count && shown > n) {
              pull_kit::WGridDeleteRows(grid, n + 1);
            } else if (n > count) {
              pull_kit::WGridRows(grid, n);
              if (grid == g.atoms)
                for (int c = 1; c < value_column(g, 5) + 2; ++c) pull_kit::WGridClearCell(g.atoms, c, n);
              pull_kit::WGridLabelRow(grid, n, atom_label(n));
            }
          }
          if (g.moments_all_rows && g.moments && !g.moment_slots.empty()) pull_kit::WDialogFieldState(g.moments, 1);
          if (g.other) pull_kit::WDialogFieldState(g.other, 1);
        }
        count = n;
        // As in the frame, the grids of kinds and waves get their numbers of rows again, their
        // cells as they are.
        if (g.kind_column || g.extra_is_waves) {
          kinds = magnetic_kinds(g, count);
          waves = wave_counts(g, count);
          if (count > 0) set_further_rows(g, kinds, waves);
        }
      }
      if (x.m.value2 == g.atoms && (g.kind_column || g.extra_is_waves)) {
        const std::vector<int> k = magnetic_kinds(g, count), w = wave_counts(g, count);
        // Laid out and filled again on every change of a kind or a wave count, also where the
        // numbers of rows stay: each such change alters which rows an atom owns or what its row
        // holds (betas or form factors), and OK would store one atom's values as another's, or
        // betas as form factors (a plainly wrong result).
        if (k != kinds || w != waves) fill_further(g, first, count, k, w);
        kinds = k;
        waves = w;
      }
    }
  }
  leave(g.id);
}

}  // namespace

void Edit_Atoms_Magnetic(Scribon_State& S, int phase) {
  const tavrel::Phase_Flags_Type& f = tavrel::job::Current().Control.Phase_Flags(phase);
  open_dialog(Dialog_Magnetic, "Atoms Information: " + phase_title(phase));
  Magnetic_Layout g;
  g.id = Dialog_Magnetic;
  g.atoms = 1357;
  g.mag_vek = true;
  g.moments = 1358;
  g.other = 1272;
  g.help_page = "dialog_refphaatm2.htm";
  if (f.Isy == -2) {
    pull_kit::WDialogFieldState(1358, 0);
    pull_kit::WDialogPutString(5003, "Basis Functions Coefficients");
    pull_kit::WDialogPutString(5002, " ");
    g.other_slots = {6, 7, 8, 9, 10, 11, 13, 14, 15, 12};
  } else {
    g.moment_slots = {6, 7, 8, 9, 10, 11, 12};
    g.other_slots = {13, 14, 15};
    static const char* const B[] = {"B11", "B22", "B33"};
    for (int j = 0; j < 3; ++j) pull_kit::WGridLabelColumn(1272, 2 * j + 1, B[j]);
    for (int c = 7; c <= 20; ++c) {
      pull_kit::WGridLabelColumn(1272, c, " ");
      pull_kit::WGridState(1272, c, 2);
    }
  }
  if (f.Jbt == -1) {
    static const char* const Labels[] = {"Re[M]", "Re[Phi]", "Re[Thet]", "Im[M]", "Im[Phi]", "Im[The]"};
    for (int j = 0; j < 6; ++j) pull_kit::WGridLabelColumn(1358, 2 * j + 1, Labels[j]);
  }
  run_magnetic(S, g, phase);
}

void Edit_Atoms_Cone(Scribon_State& S, int phase) {
  open_dialog(Dialog_Cone, "Atoms Information: " + phase_title(phase));
  Magnetic_Layout g;
  g.id = Dialog_Cone;
  g.atoms = 1360;
  g.moments = 1440;
  g.moment_slots = {6, 7, 8, 9, 10};
  g.help_page = "dialog_refphaatm4.htm";
  run_magnetic(S, g, phase);
}

namespace {

void combined(Scribon_State& S, int id, int atoms, int moments, int aniso, int waves, int phase, const std::string& page) {
  open_dialog(id, "Atoms Information: " + phase_title(phase));
  Magnetic_Layout g;
  g.id = id;
  g.atoms = atoms;
  g.mag_vek = true;
  g.kind_column = 15;
  g.extra_column = 16;
  g.extra_is_waves = waves != 0;
  g.moments = moments;
  g.moment_slots = {6, 7, 8, 9, 10, 11, 12};
  g.moments_all_rows = false;
  g.aniso = aniso;
  g.waves = waves;
  g.help_page = page;
  static const char* const Spherical[] = {"Re[m]", "Re[Phi]", "Re[Thet]", "Im[m]", "Im[Phi]", "Im[Thet]"};
  static const char* const X[] = {"Re[x]", "Re[y]", "Re[z]", "Im[x]", "Im[y]", "Im[z]"};
  for (int j = 0; j < 6; ++j) pull_kit::WGridLabelColumn(moments, 2 * j + 1, tavrel::job::Current().Control.Phase_Flags(phase).Jbt < 0 ? Spherical[j] : X[j]);
  run_magnetic(S, g, phase);
}

}  // namespace

void Edit_Atoms_Nuclear_Magnetic(Scribon_State& S, int phase) {
  combined(S, Dialog_Nuclear_Magnetic, 1362, 1363, 1364, 0, phase, "dialog_refphaatm5.htm");
}

void Edit_Atoms_Modulated(Scribon_State& S, int phase) {
  combined(S, Dialog_Modulated, 1365, 1366, 1367, 1368, phase, "dialog_refphaatm6.htm");
}

void Open_Atoms_Dialog(Scribon_State& S, int phase) {
  switch (std::abs(tavrel::job::Current().Control.Phase_Flags(phase).Jbt)) {
    case 0: case 2: Edit_Atoms_Nuclear(S, phase); break;
    case 1: Edit_Atoms_Magnetic(S, phase); break;
    case 4: Edit_Atoms_Rigid(S, phase); break;
    case 5: Edit_Atoms_Cone(S, phase); break;
    case 6: Edit_Atoms_Modes(S, phase); break;
    case 10: Edit_Atoms_Nuclear_Magnetic(S, phase); break;
    case 15: Edit_Atoms_Modulated(S, phase); break;
    default: break;
  }
  pull_kit::WDialogSelect(Refinement_Dialog);
}

}  // namespace scribon
