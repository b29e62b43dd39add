// Helpers shared by the cycle's tests: the calculated count of one point through the routines
// of the cycle, and the marking of a parameter as refined.
#pragma once

#include <gtest/gtest.h>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/background.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/overlaps.h"
#include "tavrel/cycle/profile_cw.h"
#include "tavrel/refine_lsq.h"
#include "tavrel/cycle/refl_cw.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reflections/intensity_corrections.h"
#include "tavrel/messages.h"

namespace tavrel::cycle_testing {

// One pass of the cycle over pattern 1 for the model as it stands: YC and BK of every point.
inline void calc_pattern() {
  auto& J = job::Current();
  // The model's intensity factors as it sets them: the derivatives of a cycle take them as
  // fixed (between cycles they follow the cell), and so does every value computed here.
  Forget_Held_LP(job::Current());
  Set_Background_Flags(J, 1);
  // Positions and widths of the list before the ordering, as the list generation gives them.
  int nr = 0;
  for (int ph = 1; ph <= J.Control.Nph; ++ph) nr += J.Control.Phase_Refl_Count(ph, 1);
  bool g = false, l = false;
  for (int k = 1; k <= nr; ++k) Calc_Refl_CW(J, k, 1, g, l);
  Order_Overlaps(J, 1, J.Control.NPTS(1));
  Refresh_Background(J, 1);
  bool ng = false, nl = false;
  Calc_Pattern_CW(J, 1, ng, nl);
}

// The profile of point i of pattern 1 after a pass: leaves DERIV holding its derivatives.
inline void point_derivs(int i) {
  auto& J = job::Current();
  const long long kr = J.Arrays.KR(i, 1);
  J.Cycle.Refl_First(1) = kr % J.Run_Dimensions.MaxREFLX;
  J.Cycle.Refl_Last(1) = kr / J.Run_Dimensions.MaxREFLX % J.Run_Dimensions.MaxREFLX;
  Calc_Profile_CW(J, i, 1, J.Arrays.TXV(i, 1));
}

// Calculated count (Bragg + background) at point i of pattern 1 for the model as it stands;
// leaves DERIV holding the derivatives of that point.
inline double calc_point(int i) try {
  auto& J = job::Current();
  calc_pattern();
  point_derivs(i);
  return J.Arrays.YC(i, 1) + J.Arrays.BK(i, 1);
} catch (const Program_Stop& s) {
  ADD_FAILURE() << "stop: " << s.Text;
  return 0.0;
}

// Refine_LSQ on the job; a stop fails the test. Returns the abnormal-end flag of the run.
inline int refine_without_stop(job::Refinement_Job& J) {
  int abnormal = 0;
  try {
    Refine_LSQ(J, abnormal);
  } catch (const Program_Stop& s) {
    ADD_FAILURE() << "stop: " << s.Text;
  }
  return abnormal;
}

// Where a refinable value lives: a slot of pattern 1's block, of phase 1 in pattern 1, or of
// an atom.
enum class Block { Pattern, Phase, Atom };

// Gives the value (atom a for the atom block) parameter number num with multiplier code (1 by
// default: what decoding 10 * num + 1 leaves in the code array).
inline void mark_refined(Block b, int slot, int num, int atom = 1, double code = 1.0) {
  auto& J = job::Current();
  switch (b) {
    case Block::Pattern:
      J.Control.Pattern_Params.Num(slot, 1) = num;
      J.Control.Pattern_Params.Code(slot, 1) = code;
      break;
    case Block::Phase:
      J.Control.Phase_Pattern_Params.Num(1, slot, 1) = num;
      J.Control.Phase_Pattern_Params.Code(1, slot, 1) = code;
      break;
    case Block::Atom:
      J.Control.Atom_Params.Num(atom, slot) = num;
      J.Control.Atom_Params.Code(atom, slot) = code;
      break;
  }
}

inline double& value_of(Block b, int slot, int atom = 1) {
  auto& J = job::Current();
  switch (b) {
    case Block::Pattern: return J.Control.Pattern_Params.Value(slot, 1);
    case Block::Phase: return J.Control.Phase_Pattern_Params.Value(1, slot, 1);
    case Block::Atom: break;
  }
  return J.Control.Atom_Params.Value(atom, slot);
}

}  // namespace tavrel::cycle_testing
