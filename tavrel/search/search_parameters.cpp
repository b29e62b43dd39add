// Small routines on the refinable parameters of one phase: the atoms in the whole cell, and
// finding, marking and setting parameters by number wherever they act.
#include <algorithm>
#include <string>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/search/global_search.h"
#include "tavrel/search/search_places.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

// Four routines work directly on the job data. One writes symmetry orbits as text; the other three
// walk the phase with for_each_place, whose scan order decides which place of a parameter counts
// as its first. Marking and setting share the IANA flags as a seen-before mark and clear them on
// entry, so neither may run inside another walk that relies on those flags. Locating only reads
// the job data and fills the caller's lists.
void Write_Orbit_Positions(job::Refinement_Job& J, int phase, int offset, int unit) {
  file_units::write_line(unit, "   ");
  std::string text(16, ' ');
  for (int a = offset + 1; a <= offset + J.Control.Phase_Flags(phase).Nat; ++a) {
    // Type and label go out only in the first frame after Labels_Pending is set; later frames
    // carry 16 blanks, the same width.
    if (J.Search.Labels_Pending) text = fixfmt::pad(J.Control.Atom_Typ(a), 4) + "  " + fixfmt::pad(J.Control.Atom_Label(a), 6) + "    ";
    int mult = 0;
    std::vector<std::array<double, 3>> orb;
    KSX_Crystallographic_Symmetry::get_orbit({J.Control.Atom_Params.Value(a, 1), J.Control.Atom_Params.Value(a, 2), J.Control.Atom_Params.Value(a, 3)},
                                             J.Control.Phase_Space_Groups(phase), mult, orb);
    for (int j = 0; j < std::min({mult, 192, static_cast<int>(orb.size())}); ++j)
      file_units::write_line(unit, fixfmt::write("(3F14.8,10X,A)", orb[static_cast<std::size_t>(j)], text));
  }
  J.Search.Labels_Pending = false;
}

// Tries atoms, then slots, then domains, and stops at the first kind that carries the parameter.
// The count is positive for atoms, negative for the other two kinds and zero when no place is
// found.
void Locate_Search_Params(job::Refinement_Job& J, int pattern, int phase, int nat, int offset, int nsel, std::vector<int>& counts,
                          std::vector<int>& atom_codes, std::vector<int>& slot_codes, std::vector<int>& domain_codes) {
  const std::size_t size = std::max<std::size_t>({atom_codes.size(), slot_codes.size(), domain_codes.size(),
                                                  static_cast<std::size_t>(nsel + 1)});
  for (auto* v : {&atom_codes, &slot_codes, &domain_codes}) v->assign(std::max(size, v->size()), 0);
  counts.assign(static_cast<std::size_t>(nsel + 1), 0);
  int over = nsel;
  auto store = [&](std::vector<int>& codes, int i, int count, int code) {
    if (count == 1) {
      codes[static_cast<std::size_t>(i)] = code;
    } else {
      // Later places are appended from nsel + 1 by one counter shared by the three lists. With
      // nsel = 3 and only parameter 2 repeated, at three atom places, its codes land at 2, 4 and
      // 5.
      ++over;
      if (static_cast<std::size_t>(over) >= codes.size()) codes.resize(static_cast<std::size_t>(over + 1), 0);
      codes[static_cast<std::size_t>(over)] = code;
    }
  };
  for (int i = 1; i <= nsel; ++i) {
    const int v = J.Arrays.ILI(i);
    int count = 0;
    for_each_place(J, pattern, phase, offset, nat, Place_Atoms, [&](Place& pl) {
      if (pl.num == v) store(atom_codes, i, ++count, pl.code);
    });
    if (count > 0) {
      counts[static_cast<std::size_t>(i)] = count;
      continue;
    }
    for_each_place(J, pattern, phase, offset, nat, Place_Slots, [&](Place& pl) {
      if (pl.num == v) store(slot_codes, i, ++count, pl.code);
    });
    if (count == 0)
      for_each_place(J, pattern, phase, offset, nat, Place_Domains, [&](Place& pl) {
        if (pl.num == v) store(domain_codes, i, ++count, pl.code);
      });
    counts[static_cast<std::size_t>(i)] = -count;
  }
}

void Mark_Phase_Params(job::Refinement_Job& J, int pattern, int phase, int offset, int nat) {
  clear_iana(J);
  for_each_place(J, pattern, phase, offset, nat, Place_All, [&](Place& pl) {
    // The nonzero IANA flag skips later places, so DVX keeps the value of the first one.
    if (pl.num < 1 || pl.num > static_cast<int>(J.Arrays.IANA.size()) || J.Arrays.IANA(pl.num) != 0) return;
    J.Arrays.IANA(pl.num) = 1;
    J.Arrays.DVX(pl.num) = *pl.value;
  });
}

void Set_Search_Param(job::Refinement_Job& J, int pattern, int phase, int offset, int nat, int number, double value) {
  clear_iana(J);
  if (number < 1 || number > static_cast<int>(J.Arrays.IANA.size())) return;
  for_each_place(J, pattern, phase, offset, nat, Place_All, [&](Place& pl) {
    if (pl.num != number) return;
    // The first place takes the value whatever its multiplier. Going from 0.25 to 0.30 gives a
    // shift of 0.05, and a later place at 0.75 with multiplier -1 moves to 0.70.
    if (J.Arrays.IANA(number) == 0) {
      J.Arrays.DERIV(number) = *pl.value;
      J.Arrays.IANA(number) = 1;
      J.Arrays.SHF(number) = value - *pl.value;
      *pl.value = value;
    } else {
      *pl.value += pl.mult * J.Arrays.SHF(number);
    }
  });
}

}  // namespace tavrel
