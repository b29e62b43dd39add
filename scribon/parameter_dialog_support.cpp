// Shared pieces of the parameter dialogs.
#include "scribon/parameter_dialog_support.h"

#include <algorithm>
#include <array>

#include "platform/core/dialogs.h"
#include "scribon/code_cells.h"
#include "scribon/editor_state.h"
#include "tavrel/control_data/control_data.h"
#include "text/fixed_format.h"

namespace scribon::dialogs {

// Keeps the atom table packed by phase while the dialogs change a phase's atom count, and works
// out grid column lists. Rows are numbered from 1 over all phases, so a phase's first row follows
// from the Nat counts of the phases before it. A resize lifts the later rows out as Atom_Row
// copies, then writes them back at their shifted positions in the current job's control data.
std::vector<int> resource_columns(int n, int laid_out) {
  std::vector<int> l(static_cast<std::size_t>(std::max(n, 0)));
  // With n = 6 and laid_out = 4 the list is 1, 2, 3, 4, 1, 2. The alternation follows j itself, so
  // an even laid_out is needed for the repeats to start with column 1.
  for (int j = 0; j < n; ++j) l[static_cast<std::size_t>(j)] = j < laid_out ? j + 1 : 1 + j % 2;
  return l;
}

int atoms_before(int phase) {
  int n = 0;
  for (int q = 1; q < phase; ++q) n += tavrel::job::Current().Control.Phase_Flags(q).Nat;
  return n;
}

Atom_Row take(int a) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  Atom_Row r;
  r.label = J.Control.Atom_Label(a);
  r.typ = J.Control.Atom_Typ(a);
  r.text = J.Control.Atom_Text(a);
  r.in = J.Control.Atom_In(a);
  r.fin = J.Control.Atom_Fin(a);
  r.nt = J.Control.Atom_N_t(a);
  r.spc = J.Control.Atom_Spc(a);
  r.imag = J.Control.Atom_Imag(a);
  r.ikv = J.Control.Atom_Ikv(a);
  r.mult = J.Control.Atom_Mult(a);
  r.orient = J.Control.Atom_Orient_Code(a);
  r.ctype = J.Control.Atom_Coord_Type(a);
  r.radians = J.Control.Atom_Angles_In_Radians(a);
  r.ndvec = J.Control.Atom_N_Dvec(a);
  r.nki = J.Control.Atom_Nki(a);
  // dep and dvek hold 6 entries, so Max_Further_K must not exceed 6.
  for (int j = 1; j <= Max_Further_K; ++j) {
    r.dep[static_cast<std::size_t>(j - 1)] = J.Control.Atom_Dep(j, a);
    r.dvek[static_cast<std::size_t>(j - 1)] = J.Control.Atom_Dvek(j, a);
  }
  for (int s = 1; s <= NAT_P; ++s) {
    r.value[static_cast<std::size_t>(s - 1)] = J.Control.Atom_Params.Value(a, s);
    r.code[static_cast<std::size_t>(s - 1)] = J.Control.Atom_Params.Code(a, s);
    r.num[static_cast<std::size_t>(s - 1)] = J.Control.Atom_Params.Num(a, s);
  }
  return r;
}

// Has to write the same fields as take reads: one left out here would stay with the row number
// when atoms move.
void place(int a, const Atom_Row& r) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  J.Control.Atom_Label(a) = r.label;
  J.Control.Atom_Typ(a) = r.typ;
  J.Control.Atom_Text(a) = r.text;
  J.Control.Atom_In(a) = r.in;
  J.Control.Atom_Fin(a) = r.fin;
  J.Control.Atom_N_t(a) = r.nt;
  J.Control.Atom_Spc(a) = r.spc;
  J.Control.Atom_Imag(a) = r.imag;
  J.Control.Atom_Ikv(a) = r.ikv;
  J.Control.Atom_Mult(a) = r.mult;
  J.Control.Atom_Orient_Code(a) = r.orient;
  J.Control.Atom_Coord_Type(a) = r.ctype;
  J.Control.Atom_Angles_In_Radians(a) = r.radians;
  J.Control.Atom_N_Dvec(a) = r.ndvec;
  J.Control.Atom_Nki(a) = r.nki;
  for (int j = 1; j <= Max_Further_K; ++j) {
    J.Control.Atom_Dep(j, a) = r.dep[static_cast<std::size_t>(j - 1)];
    J.Control.Atom_Dvek(j, a) = r.dvek[static_cast<std::size_t>(j - 1)];
  }
  for (int s = 1; s <= NAT_P; ++s) {
    J.Control.Atom_Params.Value(a, s) = r.value[static_cast<std::size_t>(s - 1)];
    J.Control.Atom_Params.Code(a, s) = r.code[static_cast<std::size_t>(s - 1)];
    J.Control.Atom_Params.Num(a, s) = r.num[static_cast<std::size_t>(s - 1)];
  }
}

bool resize_phase_atoms(int phase, int nat) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  const int first = atoms_before(phase);
  const int old = J.Control.Phase_Flags(phase).Nat;
  int total = 0;
  // Counts phases 1..Nph, so phase must be one of them.
  for (int q = 1; q <= J.Control.Nph; ++q) total += J.Control.Phase_Flags(q).Nat;
  if (nat < 0 || total - old + nat > NATS) return false;
  if (nat == old) return true;
  std::vector<Atom_Row> tail;
  // Copied before anything is written, because old and new positions can overlap.
  for (int a = first + old + 1; a <= total; ++a) tail.push_back(take(a));
  for (int a = first + old + 1; a <= first + nat; ++a) place(a, Atom_Row{});
  for (std::size_t k = 0; k < tail.size(); ++k) place(first + nat + 1 + static_cast<int>(k), tail[k]);
  // Runs only on shrinking: with counts 3 and 2, cutting phase 1 to 1 moves rows 4 and 5 to 2 and
  // 3, then empties 4 and 5.
  for (int a = total - old + nat + 1; a <= total; ++a) place(a, Atom_Row{});
  J.Control.Phase_Flags(phase).Nat = nat;
  return true;
}

}  // namespace scribon::dialogs
