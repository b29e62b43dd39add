// Results of the restraint routines of a cycle, kept for the cycle listing: per phase and kind
// of restraint the number applied, the mean weighted square misfit and the r.m.s. misfit, and
// the run's weighted sum of the linear restraints. The calculated value of each restraint is
// kept in its own record (Distance_Restraint::Calc, Angle_Restraint::Calc,
// Linear_Constraint::Current).
#pragma once

#include "math/ksx_array.h"
#include "tavrel/model/control_limits.h"

namespace tavrel {

struct Restraint_Stats {
  int N = 0;         // restraints applied in the cycle
  double V = 0.0;    // mean over them of W (obs - calc)^2, W = chi2 / sigma^2
  double Rms = 0.0;  // sqrt of the mean of (obs - calc)^2
};
// Kinds of geometric restraints.
inline constexpr int Restraint_Distance = 1, Restraint_Angle = 2, Restraint_Moment = 3;

}  // namespace tavrel
