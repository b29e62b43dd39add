// Places of the selected parameters of a phase (see global_search.h): a walk over them in scan
// order and the rule of first and later places.
#pragma once

#include <functional>

#include "tavrel/codes/code_places.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"

namespace tavrel {

inline constexpr int Place_Atoms = 1, Place_Slots = 2, Place_Domains = 4, Place_All = 7;
inline constexpr bool MaxPARAM_Clear = true;

// One place: its kind (Place_Atoms, Place_Slots or Place_Domains), its code (65 atom + slot,
// the slot number, or d / nd + d for the populations of domain d), its value, number and
// multiplier.
struct Place {
  int kind = 0, code = 0;
  double* value = nullptr;
  int num = 0;
  double mult = 0.0;
};

inline bool selected(job::Refinement_Job& J, int n) { return n >= 1 && n <= static_cast<int>(J.Arrays.NUMPAR.size()) && J.Arrays.NUMPAR(n) != 0; }

inline void clear_iana(job::Refinement_Job& J) {
  for (int n = 1; n <= static_cast<int>(J.Arrays.IANA.size()); ++n) J.Arrays.IANA(n) = 0;
}

// Calls visit for every place of the phase in the kinds of the mask, in scan order.
inline void for_each_place(job::Refinement_Job& J, int p, int ph, int offset, int nat, int mask, const std::function<void(Place&)>& visit) {
  if (mask & Place_Atoms)
    for (int a = offset + 1; a <= offset + nat; ++a)
      for (int s = 1; s <= NAT_P; ++s) {
        Place pl{Place_Atoms, 65 * a + s, &J.Control.Atom_Params.Value(a, s), J.Control.Atom_Params.Num(a, s), J.Control.Atom_Params.Code(a, s)};
        visit(pl);
      }
  if (mask & Place_Slots)
    for (int s = 1; s <= MPAR; ++s) {
      Place pl{Place_Slots, s, &J.Control.Phase_Pattern_Params.Value(ph, s, p), J.Control.Phase_Pattern_Params.Num(ph, s, p),
               J.Control.Phase_Pattern_Params.Code(ph, s, p)};
      visit(pl);
    }
  if (mask & Place_Domains) {
    Magnetic_Domain_Set* dom = code_places::domain_set(J, ph);
    if (!dom) return;
    const int nd = code_places::domain_count(*dom);
    for (int d = 1; d <= nd; ++d)
      for (int c = 1; c <= 2; ++c) {
        Place pl{Place_Domains, c == 1 ? d : nd + d, &dom->Population(c, d), static_cast<int>(dom->Num(c, d)),
                 dom->Code(c, d)};
        visit(pl);
      }
  }
}

// The rule of first and later places: every selected parameter n carried by the places of the
// mask takes value(n) at its first place (old value in DERIV, shift in SHF, IANA set); every
// later place moves by its multiplier times that shift.
inline void set_parameters(job::Refinement_Job& J, int p, int ph, int offset, int nat, int mask, const std::function<double(int)>& value,
                           bool = false) {
  clear_iana(J);
  for_each_place(J, p, ph, offset, nat, mask, [&](Place& pl) {
    if (!selected(J, pl.num)) return;
    if (J.Arrays.IANA(pl.num) == 0) {
      const double v = value(pl.num);
      J.Arrays.DERIV(pl.num) = *pl.value;
      J.Arrays.SHF(pl.num) = v - *pl.value;
      J.Arrays.IANA(pl.num) = 1;
      *pl.value = v;
    } else {
      *pl.value += pl.mult * J.Arrays.SHF(pl.num);
    }
  });
}

}  // namespace tavrel
