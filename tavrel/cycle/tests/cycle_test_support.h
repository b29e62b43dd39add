// Helpers shared by the cycle's tests: the calculated count of one point through the routines
// of the cycle, and the marking of a parameter as refined.
#pragma once

#include <gtest/gtest.h>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/background.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/overlaps.h"
#include "tavrel/cycle/profile_cw.h"
#include "tavrel/cycle/refine_lsq.h"
#include "tavrel/cycle/refl_cw.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reflections/intensity_corrections.h"
#include "tavrel/messages.h"

namespace tavrel::cycle_testing {

// One pass of the cycle over pattern 1 for the model as it stands: YC and BK of every point.
inline void calc_pattern() {
  // The model's intensity factors as it sets them: the derivatives of a cycle take them as
  // fixed (between cycles they follow the cell), and so does every value computed here.
  Forget_Held_LP();
  Set_Background_Flags(1);
  // Positions and widths of the list before the ordering, as the list generation gives them.
  int nr = 0;
  for (int ph = 1; ph <= Nph; ++ph) nr += Phase_Refl_Count(ph, 1);
  bool g = false, l = false;
  for (int k = 1; k <= nr; ++k) Calc_Refl_CW(k, 1, g, l);
  Order_Overlaps(1, NPTS(1));
  Refresh_Background(1);
  bool ng = false, nl = false;
  Calc_Pattern_CW(1, ng, nl);
}

// The profile of point i of pattern 1 after a pass: leaves DERIV holding its derivatives.
inline void point_derivs(int i) {
  const int kr = KR(i, 1);
  Refl_First(1) = kr % Run_Dimensions.MaxREFLX;
  Refl_Last(1) = kr / Run_Dimensions.MaxREFLX % Run_Dimensions.MaxREFLX;
  Calc_Profile_CW(i, 1, TXV(i, 1));
}

// Calculated count (Bragg + background) at point i of pattern 1 for the model as it stands;
// leaves DERIV holding the derivatives of that point.
inline double calc_point(int i) try {
  calc_pattern();
  point_derivs(i);
  return YC(i, 1) + BK(i, 1);
} catch (const Program_Stop& s) {
  ADD_FAILURE() << "stop: " << s.Text;
  return 0.0;
}

// Where a refinable value lives: a slot of pattern 1's block, of phase 1 in pattern 1, or of
// an atom.
enum class Block { Pattern, Phase, Atom };

// Gives the value (atom a for the atom block) parameter number num with multiplier 1.
inline void mark_refined(Block b, int slot, int num, int atom = 1) {
  const double code = 10.0 * num + 1.0;
  switch (b) {
    case Block::Pattern:
      Pattern_Params.Num(slot, 1) = num;
      Pattern_Params.Code(slot, 1) = code;
      break;
    case Block::Phase:
      Phase_Pattern_Params.Num(1, slot, 1) = num;
      Phase_Pattern_Params.Code(1, slot, 1) = code;
      break;
    case Block::Atom:
      Atom_Params.Num(atom, slot) = num;
      Atom_Params.Code(atom, slot) = code;
      break;
  }
}

inline double& value_of(Block b, int slot, int atom = 1) {
  switch (b) {
    case Block::Pattern: return Pattern_Params.Value(slot, 1);
    case Block::Phase: return Phase_Pattern_Params.Value(1, slot, 1);
    case Block::Atom: break;
  }
  return Atom_Params.Value(atom, slot);
}

}  // namespace tavrel::cycle_testing
