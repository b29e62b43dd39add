// Statistical analysis of a finished powder refinement, pattern by pattern, into the summary
// (.sum) and the .rpa file: global indicators, an expected Rp from simulated counting noise,
// parameter classes, effective numbers of reflections, the sharpest reflection of each phase,
// correction factors of the standard deviations, correlated parameters and a verdict.
#pragma once

#include <array>

#include "math/ksx_array.h"
#include "tavrel/model/control_limits.h"

namespace tavrel {

// Results of the last call, for the verdict and for tests.
struct Final_Stats_Type {
  int Nglob = 0, Nprof = 0, Nint = 0, Nref = 0;
  bool Pref_Orient = false;
  double Expected_Rp = 0, Expected_cRp = 0, Dev = 0;
  std::array<double, 4> Region_Sum{};
  std::array<double, 3> Enref{};  // p = 1, 1/2, 1/4
  ksx::Array<double, 2> Phase_Enref{ksx::Array<double, 2>(NPHT, 3)};
  ksx::Array<int, 1> Nintdp{ksx::Array<int, 1>(NPHT)}, Nprofp{ksx::Array<int, 1>(NPHT)},
      Phase_Nref{ksx::Array<int, 1>(NPHT)};
  ksx::Array<double, 1> Sharpest_Fwhm{ksx::Array<double, 1>(NPHT)},
      Sharpest_Pos{ksx::Array<double, 1>(NPHT)};
  double Fwhm_Av = 0, Fwhm_Step = 0, RB_Av = 0, RF_Av = 0;
  double Pessimistic = 0, Eclectic = 0, Optimistic = 0;
  std::array<double, 3> Scor_Scott{}, Scor_Expected{};
  double Scor_Pawley = 0;
  ksx::Array<double, 2> DOF{ksx::Array<double, 2>(NPHT, 3)},
      Chi2_Int{ksx::Array<double, 2>(NPHT, 3)}, Scor_Phase{ksx::Array<double, 2>(NPHT, 3)};
  int Correlated = 0, Warnings = 0;
};

}  // namespace tavrel
