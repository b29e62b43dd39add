// The one-pattern, one-phase model that the cycle's tests and benchmarks build on: a
// constant-wavelength pattern on a constant step with one phase of a given profile code.
#pragma once

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/cycle/profile_cw.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"

namespace tavrel::cycle_testing {

struct Pattern_Model {
  int points = 1501;
  double thmin = 15.0, step = 0.02;
  Run_Dimensions_Type dims{2000, 20, 40, 20};  // MaxPOINT, MaxREFLX, MaxPARAM, MaxOVERL
  int code = 5;                                 // profile code of the phase
  double wdt = 12.0, asylim = 0.0;
  double observed = 100.0, variance = 1.0;      // Y and VAR of every point
};

// Fresh run arrays holding the pattern and phase 1 (profile-matching, contributing to the
// pattern, scale 1, every other value 0); nothing refined, no reflection.
inline void one_pattern_model(const Pattern_Model& m) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  Init_Run_Globals(J);
  J.Control.Least_Squares_On = 1;  // as the control-file reader sets it after the reset
  J.Run_Dimensions = m.dims;
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  // No derivative row or class table of an earlier model's parameters.
  Invalidate_Param_Classes(J);
  for (int s = 1; s <= J.Run_Dimensions.MaxOVERL; ++s) Store_Ring_Row(J, s);
  J.Control.Nph = 1;
  J.Control.Pattern_Flag(1) = 1;
  J.Control.W_PAT(1) = 1.0;
  J.Control.Job(1) = 0;
  J.Control.Uni(1) = 0;
  J.Control.Calc_Mode(1) = 0;
  J.Control.Thmin(1) = m.thmin;
  J.Control.Step(1) = m.step;
  J.Control.Thmax(1) = m.thmin + m.step * (m.points - 1);
  J.Control.Constant_Step(1) = 1;
  J.Control.NPTS(1) = m.points;
  J.Control.Wdt(1) = m.wdt;
  J.Control.AsyLim(1) = m.asylim;
  for (int i = 1; i <= m.points; ++i) {
    J.Arrays.TXV(i, 1) = m.thmin + m.step * (i - 1);
    J.Arrays.Y(i, 1) = m.observed;
    J.Arrays.VAR(i, 1) = m.variance;
  }
  J.Control.Phase_Flags(1).Jbt = 2;
  J.Control.Contrib(1, 1) = 1;
  J.Control.Phase_Npr(1, 1) = m.code;
  J.Control.Phase_Pattern_Params.Value.fill(0.0);
  J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1) = 1.0;
  J.Control.Pattern_Params.Value.fill(0.0);
  J.Control.Nref_Par = 0;
}

}  // namespace tavrel::cycle_testing
