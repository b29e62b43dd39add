// The atoms dialogs of rigid blocks and of symmetry modes: the phase's plain atom list shown as
// free atoms, blocks and their internal coordinates, or as parent atoms with polarisation
// vectors and mode amplitudes.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/backend.h"
#include "scribon/code_cells.h"
#include "scribon/parameter_dialog_support.h"
#include "scribon/parameter_dialogs.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/model/control_limits.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/reader_data.h"
#include "text/fixed_format.h"

namespace scribon {

using namespace dialogs;

namespace {

const std::string F10 = "(f10.5)";
constexpr int Dialog_Rigid = 167, Dialog_Modes = 115;
constexpr int Free_Count = 1411, Free_Grid = 1361, Block_Count = 1409, Block_Grid = 1407, Internal_Grid = 1408;

double& V(int a, int s) { return tavrel::job::Current().Control.Atom_Params.Value(a, s); }
double& C(int a, int s) { return tavrel::job::Current().Control.Atom_Params.Code(a, s); }

// The number in a label: from its second character when that is a digit, else from its third;
// -1 when neither is.
int label_number(const std::string& label) {
  const std::string t = fixfmt::trimmed(label);
  auto digit = [&](std::size_t k) { return k < t.size() && std::isdigit(static_cast<unsigned char>(t[k])); };
  std::size_t from = 0, to = 0;
  if (digit(1)) from = 1, to = 4;
  else if (digit(2)) from = 2, to = 4;
  else return -1;
  int v = 0;
  for (std::size_t k = from; k < std::min(to, t.size()) && digit(k); ++k) v = 10 * v + (t[k] - '0');
  return v;
}

// The label of atom k of the block of that name: the name and k left-aligned, 6 characters.
std::string block_label(const std::string& name, int k) { return (name + std::to_string(k)).substr(0, 6); }

// Whether the labels a block of n atoms gets from its name read back as that block: here, on
// opening (a start, then members), and in the control file's writer and reader, which take the
// first label alone for the block's start. Labels past the atom table are not looked at: the
// table has no room for them.
bool reads_back_as_block(const std::string& name, int n) {
  for (int k = 1; k <= std::min(n, tavrel::NATS); ++k) {
    const std::string label = block_label(name, k);
    const int number = label_number(label);
    if (number < 1 || (number == 1) != (k == 1) || tavrel::Label_Number_Is_One(label) != (k == 1)) return false;
  }
  return true;
}

struct Block {
  std::string name;
  std::vector<int> atoms;  // atom rows, the first holds the block's centre and angles
};

// A click on a check box of a grid whose boxes stand in the odd columns (value, box pairs from
// column 2): the value cell to its left is re-coloured by the code the box gives.
void update_odd_pair(Scribon_State& S, const pull_kit::Win_Message& m) {
  const int column = m.column_left, row = m.row_left;
  if (column != m.column_entered || row != m.row_entered || column < 3 || column % 2 == 0 || column > 11) return;
  Get_Code_Cell(m.value, column, row, S.Cells.Cell_Code);
  pull_kit::InfoError(1);
  double value = S.Cells.Cell_Value;
  pull_kit::WGridGetCellReal(m.value, column - 1, row, value);
  if (pull_kit::InfoError(1) != 0) return;
  S.Cells.Cell_Value = value;
  S.Cells.Cell_Status = Code_Status(S.Cells.Cell_Code);
  Put_Code_Cell(m.value, column - 1, row, S.Cells.Cell_Value, S.Cells.Cell_Status, F10);
}

void label_rows(int grid, int rows, bool atoms) {
  for (int r = 1; r <= rows; ++r) pull_kit::WGridLabelRow(grid, r, atoms ? "Atom #" + fixfmt::I(r, 3) : "#" + std::to_string(r));
}

// Rows of the internal-coordinate grid follow the atom counts of the blocks grid. The total is
// held to the atoms the control data can hold: a typed count of some billions would ask for a
// grid the memory cannot hold, and end the program.
void internal_rows(int blocks) {
  long long sum = 0;
  for (int b = 1; b <= blocks; ++b) {
    int n = 0;
    pull_kit::WGridGetCellInteger(Block_Grid, 2, b, n);
    sum += n;
  }
  const int total = static_cast<int>(std::clamp<long long>(sum, 0, tavrel::NATS));
  pull_kit::WGridRows(Internal_Grid, total);
  pull_kit::WGridColumns(Internal_Grid, 11, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  label_rows(Internal_Grid, total, false);
}

}  // namespace

void Edit_Atoms_Rigid(Scribon_State& S, int phase) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  const int first = atoms_before(phase);
  const int nat = J.Control.Phase_Flags(phase).Nat;
  pull_kit::WDialogLoad(Dialog_Rigid);
  for (int f : {Free_Count, Block_Count}) {
    pull_kit::WDialogColour(f, -1, 65535);
    pull_kit::WDialogRangeInteger(f, 0, 500);
  }
  pull_kit::WDialogTitle("Atoms Information: " + phase_title(phase));
  pull_kit::WDialogFieldState(1311, 0);
  // The phase's atoms split into free atoms and blocks by the numbers in their labels.
  std::vector<int> free_atoms;
  std::vector<Block> blocks;
  bool bad = false;
  for (int a = first + 1; a <= first + nat; ++a) {
    const int n = label_number(J.Control.Atom_Label(a));
    if (n <= 0) {
      free_atoms.push_back(a);
    } else if (n == 1) {
      const std::string l = fixfmt::trimmed(J.Control.Atom_Label(a));
      blocks.push_back({l.substr(0, l.find('1')), {a}});
    } else if (!blocks.empty()) {
      blocks.back().atoms.push_back(a);
    } else {
      // A member before any block start has no block to join: it is shown as a free atom.
      bad = true;
      free_atoms.push_back(a);
    }
  }
  if (bad) error_box("Bad Format for Rigid Body");
  const std::vector<int> old_free = free_atoms;
  const std::vector<Block> old_blocks = blocks;
  std::vector<Atom_Row> snapshot;
  for (int a = first + 1; a <= first + nat; ++a) snapshot.push_back(take(a));
  auto old_row = [&](int a) { return snapshot[static_cast<std::size_t>(a - first - 1)]; };

  if (nat == 0) {
    // A phase without atoms: the grids are disabled as the resource lays them out.
    for (int g : {Free_Grid, Block_Grid, Internal_Grid}) pull_kit::WDialogFieldState(g, 0);
  } else {
    pull_kit::WDialogPutInteger(Free_Count, static_cast<int>(free_atoms.size()));
    pull_kit::WGridRows(Free_Grid, static_cast<int>(free_atoms.size()));
    label_rows(Free_Grid, static_cast<int>(free_atoms.size()), true);
    for (std::size_t i = 0; i < free_atoms.size(); ++i) {
      const int a = free_atoms[i], r = static_cast<int>(i) + 1;
      pull_kit::WGridPutCellString(Free_Grid, 1, r, fixfmt::trimmed(J.Control.Atom_Label(a)));
      pull_kit::WGridPutCellString(Free_Grid, 2, r, fixfmt::trimmed(J.Control.Atom_Typ(a)));
      for (int k = 1; k <= 5; ++k) put_pair(Free_Grid, 2 * k + 1, r, V(a, k), C(a, k), F10);
    }
    pull_kit::WDialogPutInteger(Block_Count, static_cast<int>(blocks.size()));
    pull_kit::WGridRows(Block_Grid, static_cast<int>(blocks.size()));
    label_rows(Block_Grid, static_cast<int>(blocks.size()), false);
    int internal = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      const int r = static_cast<int>(b) + 1, h = blocks[b].atoms[0];
      pull_kit::WGridPutCellString(Block_Grid, 1, r, blocks[b].name);
      pull_kit::WGridPutCellInteger(Block_Grid, 2, r, static_cast<int>(blocks[b].atoms.size()));
      const int slots[] = {12, 13, 14, 7, 8, 15};
      for (int j = 0; j < 6; ++j) put_pair(Block_Grid, 3 + 2 * j, r, V(h, slots[j]), C(h, slots[j]), F10);
      for (int a : blocks[b].atoms) {
        ++internal;
        pull_kit::WGridRows(Internal_Grid, internal);
        pull_kit::WGridPutCellString(Internal_Grid, 1, internal, fixfmt::trimmed(J.Control.Atom_Typ(a)));
        const int s[] = {9, 10, 11, 4, 5};
        for (int j = 0; j < 5; ++j) put_pair(Internal_Grid, 2 + 2 * j, internal, V(a, s[j]), C(a, s[j]), F10);
      }
    }
    pull_kit::WGridRows(Internal_Grid, internal);
    label_rows(Internal_Grid, internal, false);
    pull_kit::WDialogFieldState(Free_Grid, free_atoms.empty() ? 0 : 1);
    pull_kit::WDialogFieldState(Block_Grid, blocks.empty() ? 0 : 1);
    pull_kit::WDialogFieldState(Internal_Grid, internal == 0 ? 0 : 1);
  }
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  Field_Messages on;

  auto rows = [](int grid) { return pull_kit::WInfoGrid(grid, pull_kit::Grid_Rows); };
  auto bulk = [&](const std::string& status, bool positions, bool b_iso) {
    for (int r = 1; r <= rows(Free_Grid); ++r) {
      if (positions) restatus(Free_Grid, {3, 5, 7}, r, status, F10);
      if (b_iso) restatus(Free_Grid, {9}, r, status, F10);
      if (!positions && !b_iso) restatus(Free_Grid, {3, 5, 7, 9, 11}, r, status, F10);
    }
    if (positions || !b_iso)
      for (int r = 1; r <= rows(Block_Grid); ++r) restatus(Block_Grid, {3, 5, 7, 9, 11, 13}, r, status, F10);
    for (int r = 1; r <= rows(Internal_Grid); ++r) {
      if (positions) restatus(Internal_Grid, {2, 4, 6}, r, status, F10);
      if (b_iso) restatus(Internal_Grid, {8}, r, status, F10);
      if (!positions && !b_iso) restatus(Internal_Grid, {2, 4, 6, 8, 10}, r, status, F10);
    }
  };

  for (;;) {
    const Message x = next_message();
    if (x.type == platform::Event_Push_Button) {
      pull_kit::WDialogSelect(Dialog_Rigid);
      const int b = x.m.value;
      if (b == 2) break;
      if (b == 9) help(S, "dialog_refphaatm3.htm");
      if (b == 1269) bulk("refin", true, false);
      if (b == 1509) bulk("refin", false, true);
      if (b == 1343) bulk("fixed", false, false);
      if (b != 1) continue;
      // OK: free atoms first, then each block's atoms in order. Each keeps what the dialog does
      // not show from the atom whose row it had when the dialog opened: written in place, an atom
      // would take the hidden values of whichever atom stood at its index (a block atom's, where
      // the file lists free atoms after blocks): damage to the data loaded.
      int nfree = 0, nblocks = 0;
      pull_kit::WDialogGetInteger(Free_Count, nfree);
      pull_kit::WDialogGetInteger(Block_Count, nblocks);
      nfree = std::clamp(nfree, 0, 500);
      nblocks = std::clamp(nblocks, 0, 500);
      std::vector<int> counts;
      int total = nfree;
      for (int k = 1; k <= nblocks; ++k) {
        int n = 0;
        pull_kit::WGridGetCellInteger(Block_Grid, 2, k, n);
        // A negative count takes no atoms and adds none to the phase's count: added, it would
        // leave the count short of the atoms the later blocks write, so that the next phase's
        // first atom is written over (damage), or make it negative.
        counts.push_back(std::max(n, 0));
        total += counts.back();
      }
      // A free atom whose label holds a digit other than 0 ("O1", "Fe12") is refused before
      // anything is stored, and the dialog stays open: the file's writer and reader take it for a
      // block's start or member, so the saved file turns the free atom into an atom of a block,
      // placed by internal coordinates it never had, without a word.
      std::string refused;
      for (int r = 1; r <= nfree && refused.empty(); ++r) {
        const std::string label = cell_string(Free_Grid, 1, r, 6);
        if (!tavrel::Has_No_Digit(label))
          refused = "Free atom #" + std::to_string(r) + ": the label \"" + label + "\" is read back as an atom of a rigid block";
      }
      // Likewise a block whose labels would not read back as the block (a name of three letters,
      // as "Sxy1", one with a digit after its first character, as "C21", a blank one, or one whose
      // first label the file's writer does not take for a start, as "Sx01", or whose later labels
      // read as starts, as "X1a2"): stored, its atoms would be read as free atoms, as members of
      // no block or as blocks of their own, and the save would drop the block's centre and angles
      // without a word.
      for (int k = 1; k <= nblocks && refused.empty(); ++k) {
        const std::string name = cell_string(Block_Grid, 1, k, 3);
        if (!reads_back_as_block(name, counts[static_cast<std::size_t>(k - 1)]))
          refused = "Rigid block #" + std::to_string(k) + ": the name \"" + name + "\" gives labels that are not read back as a block";
      }
      if (!refused.empty()) {
        error_box(refused);
        continue;
      }
      // The phase's rows are made in the shared atom table first, the later phases moving with
      // their data: written in place, more atoms than the phase held would overwrite the next
      // phase's atoms (damage), and past the table's end they would be written out of range.
      if (!resize_phase_atoms(phase, total)) {
        error_box(" Too many atoms: the limit is " + std::to_string(NATS));
        continue;
      }
      J.Control.Phase_Flags(phase).Nat = nfree;
      int a = first;
      clear_error(S);
      bool failed = false;
      for (int r = 1; r <= nfree; ++r) {
        ++a;
        place(a, r <= static_cast<int>(old_free.size()) ? old_row(old_free[static_cast<std::size_t>(r - 1)]) : Atom_Row{});
        J.Control.Atom_Label(a) = cell_string(Free_Grid, 1, r, 6);
        J.Control.Atom_Typ(a) = cell_string(Free_Grid, 2, r, 4);
        for (int k = 1; k <= 5; ++k) get_pair(Free_Grid, 2 * k + 1, r, V(a, k), C(a, k));
        if (read_failed(S)) {
          error_box("Some Cells are undefined in free atoms area");
          failed = true;
          break;
        }
      }
      int irow = 0;
      for (int k = 1; k <= nblocks && !failed; ++k) {
        const std::string name = cell_string(Block_Grid, 1, k, 3);
        const int n = counts[static_cast<std::size_t>(k - 1)];
        J.Control.Phase_Flags(phase).Nat += n;
        for (int j = 1; j <= n; ++j) {
          ++a;
          ++irow;
          const Block* old = k <= static_cast<int>(old_blocks.size()) ? &old_blocks[static_cast<std::size_t>(k - 1)] : nullptr;
          place(a, old && j <= static_cast<int>(old->atoms.size()) ? old_row(old->atoms[static_cast<std::size_t>(j - 1)]) : Atom_Row{});
          J.Control.Atom_Label(a) = block_label(name, j);
          J.Control.Atom_Typ(a) = cell_string(Internal_Grid, 1, irow, 4);
          const int s[] = {9, 10, 11, 4, 5};
          for (int q = 0; q < 5; ++q) get_pair(Internal_Grid, 2 + 2 * q, irow, V(a, s[q]), C(a, s[q]));
          // The block's centre and angles go with its first atom only (a plainly wrong result
          // otherwise): the writer puts slots 7 and 8 of the later atoms on their lines as
          // integers of another meaning (connectivity), so the block's angles stored there would
          // be written (rounded) over those items; and the block's ticked boxes there would get
          // parameter numbers of their own from the code decoding for values no line carries.
          if (j == 1) {
            const int bs[] = {12, 13, 14, 7, 8, 15};
            for (int q = 0; q < 6; ++q) get_pair(Block_Grid, 3 + 2 * q, k, V(a, bs[q]), C(a, bs[q]));
          }
          if (read_failed(S)) break;
        }
        if (read_failed(S)) {
          error_box("Some Cells are undefined in ridig blocks area");
          failed = true;
        }
      }
      // Atoms the failed read did not reach leave the table as the count says: the table holds
      // total rows for the phase until then, so the later phases move back to follow the count
      // (left where they are, the next phase would take empty rows for its atoms: damage).
      if (failed) {
        const int stored = J.Control.Phase_Flags(phase).Nat;
        J.Control.Phase_Flags(phase).Nat = total;
        resize_phase_atoms(phase, stored);
      }
      break;
    } else if (x.type == platform::Event_Field_Changed) {
      pull_kit::WDialogSelect(x.m.dialog ? x.m.dialog : Dialog_Rigid);
      const int f = x.m.value;
      // The internal-coordinate grid has its boxes in the odd columns 3-11, one place left of the
      // other grids: the common code-cell update (boxes in the even columns) would read a value
      // cell there as a box and write a box state over the value the user typed (damage), so
      // its clicks go to the odd-column update.
      if (f == x.m.value2 && f == Internal_Grid) update_odd_pair(S, x.m);
      else if (f == x.m.value2 && (f == Free_Grid || f == Block_Grid) && x.m.column_left > 3) Update_Code_Cell(S, 2, F10, x.m);
      // A count changes by its spinner (inside the field) or by typing, which the kit reports as the
      // focus leaves it: either way the field left is the count.
      if (f == Block_Count) {
        int n = 0;
        pull_kit::WDialogGetInteger(Block_Count, n);
        n = std::clamp(n, 0, 500);
        pull_kit::WGridRows(Block_Grid, n);
        label_rows(Block_Grid, n, false);
        internal_rows(n);
      } else if (f == x.m.value2 && f == Block_Grid && x.m.column_left == 2) {
        internal_rows(rows(Block_Grid));
      } else if (f == Free_Count) {
        int n = 0;
        pull_kit::WDialogGetInteger(Free_Count, n);
        n = std::clamp(n, 0, 500);
        pull_kit::WGridRows(Free_Grid, n);
        label_rows(Free_Grid, n, true);
      }
    }
  }
  pull_kit::WDialogUnload(Dialog_Rigid);
  pull_kit::WDialogSelect(Refinement_Dialog);
}

// ---- Symmetry modes.

namespace {

constexpr int Vector_Count = 1062, Vector_Grid = 1065, Mode_Count = 1061, Mode_Grid = 1066;
constexpr int Max_Amplitudes = 703;  // slots 98 to 800 of the phase's parameters
const std::string F11 = "(f11.6)";

void load_vectors_and_modes(int phase) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  const auto& vectors = J.Control.Phase_Model_Data(phase).Pol_Vectors;
  // No more rows than records held: a count above them would read past the store's end.
  const int nv = std::min(J.Reader.N_vector_modes(phase), static_cast<int>(vectors.size()));
  pull_kit::WDialogPutInteger(Vector_Count, nv);
  for (int v = 1; v <= nv; ++v) {
    const auto& p = vectors[static_cast<std::size_t>(v - 1)];
    pull_kit::WGridLabelRow(Vector_Grid, v, "Vector #" + fixfmt::I(v, 3));
    pull_kit::WGridPutCellInteger(Vector_Grid, 1, v, p.Nm);
    pull_kit::WGridPutCellString(Vector_Grid, 2, v, fixfmt::trimmed(p.Atm));
    pull_kit::WGridPutCellString(Vector_Grid, 3, v, fixfmt::trimmed(p.Irrep));
    for (int k = 0; k < 3; ++k) pull_kit::WGridPutCellReal(Vector_Grid, 4 + k, v, p.V[static_cast<std::size_t>(k)], F11);
    pull_kit::WGridPutCellReal(Vector_Grid, 7, v, p.Coeff, F11);
  }
  const int nm = std::clamp(J.Reader.Amp_Count(phase), 0, Max_Amplitudes);
  pull_kit::WDialogPutInteger(Mode_Count, nm);
  const auto& flags = J.Control.Phase_Model_Data(phase).Amp_Flags;
  for (int m = 1; m <= nm; ++m) {
    pull_kit::WGridLabelRow(Mode_Grid, m, "Mode #" + fixfmt::I(m, 3));
    pull_kit::WGridPutCellString(Mode_Grid, 1, m, fixfmt::trimmed(J.Control.Further_Param_Name(97 + m, phase)));
    put_pair(Mode_Grid, 2, m, J.Control.Phase_Pattern_Params.Value(phase, 97 + m, 1), J.Control.Phase_Pattern_Params.Code(phase, 97 + m, 1), F11);
    pull_kit::WGridPutCellInteger(Mode_Grid, 4, m, m <= static_cast<int>(flags.size()) ? flags[static_cast<std::size_t>(m - 1)] : 0);
  }
}

void store_vectors_and_modes(Scribon_State& S, int phase) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  int nv = 0, nm = 0;
  pull_kit::WDialogGetInteger(Vector_Count, nv);
  pull_kit::WDialogGetInteger(Mode_Count, nm);
  // A negative count would size the store below zero, and amplitudes past Max_Amplitudes would
  // be stored past the phase's parameter slots (both out of range). A count above the grid's
  // 500 rows is taken as typed: its first row past the grid fails to read and is reported.
  nv = std::max(nv, 0);
  nm = std::clamp(nm, 0, Max_Amplitudes);
  // The reader asks each phase for no more vectors than the phase before it has: a file saved
  // against that rule, with this phase above the one before it or below the one after it, could
  // not be read again, by the editor or by a run, though its Save said nothing (a failure
  // reported as success).
  const bool fits = (phase == 1 || nv <= J.Reader.N_vector_modes(phase - 1)) && (phase == J.Control.Nph || J.Reader.N_vector_modes(phase + 1) <= nv);
  if (!fits) {
    error_box("The first phase must have the highest number of modes!");
  } else {
    // The count is the field's; the rows are read up to a failed one, and the records after it
    // keep what they held.
    auto& vectors = J.Control.Phase_Model_Data(phase).Pol_Vectors;
    std::vector<Phase_Model_Data_Type::Polarisation_Vector> read = vectors;
    read.resize(static_cast<std::size_t>(nv));
    clear_error(S);
    bool failed = false;
    for (int v = 1; v <= nv && !failed; ++v) {
      auto& p = read[static_cast<std::size_t>(v - 1)];
      pull_kit::WGridGetCellInteger(Vector_Grid, 1, v, p.Nm);
      p.Atm = cell_string(Vector_Grid, 2, v, 6);
      p.Irrep = cell_string(Vector_Grid, 3, v, 12);
      for (int k = 0; k < 3; ++k) pull_kit::WGridGetCellReal(Vector_Grid, 4 + k, v, p.V[static_cast<std::size_t>(k)]);
      pull_kit::WGridGetCellReal(Vector_Grid, 7, v, p.Coeff);
      failed = read_failed(S);
    }
    vectors = std::move(read);
    J.Reader.N_vector_modes(phase) = nv;
    if (failed) error_box("Some cells are undefined (III)");
  }
  clear_error(S);
  auto& flags = J.Control.Phase_Model_Data(phase).Amp_Flags;
  flags.resize(static_cast<std::size_t>(nm), 0);
  bool failed = false;
  for (int m = 1; m <= nm && !failed; ++m) {
    std::string s;
    pull_kit::WGridGetCellString(Mode_Grid, 1, m, s);
    J.Control.Further_Param_Name(97 + m, phase) = fixfmt::pad(fixfmt::trimmed(s).substr(0, 14), 14);
    get_pair(Mode_Grid, 2, m, J.Control.Phase_Pattern_Params.Value(phase, 97 + m, 1), J.Control.Phase_Pattern_Params.Code(phase, 97 + m, 1));
    pull_kit::WGridGetCellInteger(Mode_Grid, 4, m, flags[static_cast<std::size_t>(m - 1)]);
    failed = read_failed(S);
  }
  J.Reader.Amp_Count(phase) = nm;
  // The amplitudes are the phase's further parameters, as the reader keeps them: their names
  // and the slots after them (special reflections) follow this count, which a stale value
  // would leave naming none of the new amplitudes.
  J.Control.Phase_Flags(phase).Furth = nm;
  J.Control.Last_Further_Slot(phase) = 97 + nm;
  if (failed) error_box("Some cells are undefined (IV)");
}

}  // namespace

std::array<int, 2> Load_Modes_Grids(int phase, int first) {
  pull_kit::WDialogFieldState(Mode_Grid, 1);
  pull_kit::WDialogFieldState(Vector_Grid, 1);
  const std::array<int, 3> n = load_nuclear_part(1028, 1064, 0, phase, first);
  load_vectors_and_modes(phase);
  return {n[0], n[1]};
}

void Edit_Atoms_Modes(Scribon_State& S, int phase) {
  pull_kit::WDialogLoad(Dialog_Modes);
  pull_kit::WDialogColour(1356, -1, 65535);
  pull_kit::WDialogRangeInteger(1356, 0, 500);
  pull_kit::WDialogTitle("Atoms Information (Symmetry Modes): " + phase_title(phase));
  pull_kit::WDialogFieldState(Mode_Grid, 1);
  pull_kit::WDialogFieldState(Vector_Grid, 1);
  load_vectors_and_modes(phase);
  auto modes_status = [](const std::string& status) {
    int nm = 0;
    pull_kit::WDialogGetInteger(Mode_Count, nm);
    for (int m = 1; m <= nm; ++m) restatus(Mode_Grid, {2}, m, status, F11);
  };
  auto extra = [&](const Message& x) {
    if (x.type == platform::Event_Push_Button) {
      if (x.m.value == 9) return true;  // no help page
      if (x.m.value == 1060) modes_status("refin");
      if (x.m.value == 1063) modes_status("fixed");
      return x.m.value == 1060 || x.m.value == 1063;
    }
    if (x.m.value == Vector_Grid && x.m.value2 == Vector_Grid) return true;
    // The modes grid does not go through the atoms grids' code-cell update: with their pairs of
    // columns it would take the output switch (column 4) for the box of column 3 and write over
    // the switch typed, and the amplitude for a box of the label (work typed changed, damage).
    // Its rows are re-stated from their own boxes in column 3 whenever the grid is entered; an
    // amplitude cell that holds no number is left as it is: put back, the unread value would
    // replace it by a number the user never typed, and OK would store that without a word
    // (damage, and a failure reported as success).
    if (x.m.value2 == Mode_Grid) {
      int nm = 0;
      pull_kit::WDialogGetInteger(Mode_Count, nm);
      for (int m = 1; m <= nm; ++m) {
        int box = 0;
        pull_kit::WGridGetCellCheckBox(Mode_Grid, 3, m, box);
        restatus(Mode_Grid, {2}, m, box ? "refin" : "fixed", F11);
      }
      return true;
    }
    return x.m.value2 == Vector_Count || x.m.value2 == Mode_Count;
  };
  run_nuclear_frame(S, Dialog_Modes, 1028, 1064, 0, phase, "", extra, [&] { store_vectors_and_modes(S, phase); });
}

}  // namespace scribon
