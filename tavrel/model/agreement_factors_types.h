// Agreement factors of a powder pattern over all non-excluded points and over the points with
// Bragg contributions: profile R factors, expected R, chi2, deviance, Durbin-Watson statistic
// and, on the final pass, the factor for serially correlated residuals.
#pragma once

#include <string>

#include "math/ksx_array.h"
#include "tavrel/model/control_limits.h"

namespace tavrel {

// One set of points (all points, or the points with Bragg contributions).
struct Agreement_Set {
  int Npts = 0;  // counted by the cycle while it forms the profile
  double SumYdif = 0, Residual = 0, SumYcal = 0, SumYobs = 0, SumwYobsSQ = 0, SumYnet = 0,
         SumwYnetSQ = 0, Deviance = 0, InvYcal6 = 0, DW_Stat = 0;
  double Rp = 0, Rwp = 0, Rp_c = 0, Rwp_c = 0, N_P = 0, Rexp = 0, Chi2 = 0, Dev_Star = 0,
         DW_Exp = 0, Nsig_GoF = 0, Rexp_c = 0, Chi2_c = 0;
  bool Too_Few_Points = false;  // N = P: no degrees of freedom left for chi2 and Rexp
};

struct Agreement_Stats_Type {
  Agreement_Set All, Bragg;
  double Scor = 0.0;  // all-point set only
};

}  // namespace tavrel
