// The made-up pattern that the cycle's tests and benchmarks run the profile pass on: one phase
// of set reflections spread evenly over 10 to 130 degrees, in equal steps, each of structure
// factor 1000 and a Lorentzian width half its Gaussian one, the overlaps of the points ordered.
#pragma once

#include <functional>
#include <utility>

#include "tavrel/cycle/overlaps.h"
#include "tavrel/cycle/profile_cw.h"
#include "tavrel/cycle/tests/cycle_model.h"
#include "tavrel/dimensions.h"
#include "tavrel/reflections/reflection_codes.h"

namespace tavrel::cycle_testing {

struct Made_Up_Cycle {
  int points = 3000;
  int reflections = 400;
  int params = 10;     // MaxPARAM
  int overlaps = 400;  // MaxOVERL
  int code = 5;        // profile code of the phase
  double variance = 1.0;
  // The position (degrees) and the Gaussian width of reflection k.
  std::function<std::pair<double, double>(int k)> place;
  // Numbers the refined parameters and sets what else the caller's job holds, before the
  // overlaps are ordered (may be empty).
  std::function<void()> refined;
};

inline void made_up_cycle(const Made_Up_Cycle& c) {
  auto& J = job::Current();
  Pattern_Model m;
  m.points = c.points;
  m.thmin = 10.0;
  m.step = 120.0 / (c.points - 1);
  m.dims = Run_Dimensions_Type{c.points, c.reflections + 1, c.params, c.overlaps};
  m.code = c.code;
  m.wdt = 8.0;
  m.asylim = 60.0;
  m.variance = c.variance;
  one_pattern_model(m);
  J.Control.Phase_Flags(1).Jbt = 3;
  J.Control.Phase_Refl_Count(1, 1) = c.reflections;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Shape1, 1) = 0.4;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Shp1, 1) = 0.02;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Shp2, 1) = 0.03;
  for (int k = 1; k <= c.reflections; ++k) {
    const auto [pos, hg] = c.place(k);
    J.Arrays.IREFS(k, 1) = Pack_Refl_Code(1, 0, 0, 1, 1);
    J.Arrays.REFS(k, 1, 1) = hg;
    J.Arrays.REFS(k, 2, 1) = pos;
    J.Arrays.REFS(k, 3, 1) = 1.0;
    J.Arrays.HALFG(k, 1) = hg;
    J.Arrays.HALFL(k, 1) = 0.5 * hg;
    J.Arrays.GAM(k, 1) = 0.4;
    J.Arrays.FF(k, 1) = 1000.0;
    J.Arrays.CORR(k, 1) = 1.0;
  }
  if (c.refined) c.refined();
  Invalidate_Param_Classes(J);
  Order_Overlaps(J, 1, c.points);
}

}  // namespace tavrel::cycle_testing
