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

int atoms_before(int phase) {
  int n = 0;
  for (int q = 1; q < phase; ++q) n += tavrel::Phase_Flags(q).Nat;
  return n;
}

Atom_Row take(int a) {
  using namespace tavrel;
  Atom_Row r;
  r.label = Atom_Label(a);
  r.typ = Atom_Typ(a);
  r.text = Atom_Text(a);
  r.in = Atom_In(a);
  r.fin = Atom_Fin(a);
  r.nt = Atom_N_t(a);
  r.spc = Atom_Spc(a);
  r.imag = Atom_Imag(a);
  r.ikv = Atom_Ikv(a);
  r.mult = Atom_Mult(a);
  r.orient = Atom_Orient_Code(a);
  r.ctype = Atom_Coord_Type(a);
  r.radians = Atom_Angles_In_Radians(a);
  r.ndvec = Atom_N_Dvec(a);
  r.nki = Atom_Nki(a);
  for (int j = 1; j <= Max_Further_K; ++j) {
    r.dep[static_cast<std::size_t>(j - 1)] = Atom_Dep(j, a);
    r.dvek[static_cast<std::size_t>(j - 1)] = Atom_Dvek(j, a);
  }
  for (int s = 1; s <= NAT_P; ++s) {
    r.value[static_cast<std::size_t>(s - 1)] = Atom_Params.Value(a, s);
    r.code[static_cast<std::size_t>(s - 1)] = Atom_Params.Code(a, s);
    r.num[static_cast<std::size_t>(s - 1)] = Atom_Params.Num(a, s);
  }
  return r;
}

void place(int a, const Atom_Row& r) {
  using namespace tavrel;
  Atom_Label(a) = r.label;
  Atom_Typ(a) = r.typ;
  Atom_Text(a) = r.text;
  Atom_In(a) = r.in;
  Atom_Fin(a) = r.fin;
  Atom_N_t(a) = r.nt;
  Atom_Spc(a) = r.spc;
  Atom_Imag(a) = r.imag;
  Atom_Ikv(a) = r.ikv;
  Atom_Mult(a) = r.mult;
  Atom_Orient_Code(a) = r.orient;
  Atom_Coord_Type(a) = r.ctype;
  Atom_Angles_In_Radians(a) = r.radians;
  Atom_N_Dvec(a) = r.ndvec;
  Atom_Nki(a) = r.nki;
  for (int j = 1; j <= Max_Further_K; ++j) {
    Atom_Dep(j, a) = r.dep[static_cast<std::size_t>(j - 1)];
    Atom_Dvek(j, a) = r.dvek[static_cast<std::size_t>(j - 1)];
  }
  for (int s = 1; s <= NAT_P; ++s) {
    Atom_Params.Value(a, s) = r.value[static_cast<std::size_t>(s - 1)];
    Atom_Params.Code(a, s) = r.code[static_cast<std::size_t>(s - 1)];
    Atom_Params.Num(a, s) = r.num[static_cast<std::size_t>(s - 1)];
  }
}

bool resize_phase_atoms(int phase, int nat) {
  using namespace tavrel;
  const int first = atoms_before(phase);
  const int old = Phase_Flags(phase).Nat;
  int total = 0;
  for (int q = 1; q <= Nph; ++q) total += Phase_Flags(q).Nat;
  if (nat < 0 || total - old + nat > NATS) return false;
  if (nat == old) return true;
  std::vector<Atom_Row> tail;
  for (int a = first + old + 1; a <= total; ++a) tail.push_back(take(a));
  for (int a = first + old + 1; a <= first + nat; ++a) place(a, Atom_Row{});
  for (std::size_t k = 0; k < tail.size(); ++k) place(first + nat + 1 + static_cast<int>(k), tail[k]);
  for (int a = total - old + nat + 1; a <= total; ++a) place(a, Atom_Row{});
  Phase_Flags(phase).Nat = nat;
  return true;
}

}  // namespace scribon::dialogs
