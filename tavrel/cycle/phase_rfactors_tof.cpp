// Agreement factors of a phase in a time-of-flight or energy-dispersive pattern: each observed
// count less the background is shared among the reflections that reach it in proportion to
// their calculated contributions.
#include <algorithm>
#include <cmath>
#include <vector>

#include "math/ksx_math_general.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/background.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/phase_rfactors.h"
#include "tavrel/cycle/profile_tof.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "text/fixed_format.h"

namespace tavrel {

// Walks the pattern's reflections, keeps those of one phase and integrates each over its window
// twice: as calculated (Sc) and with each point weighted by observed over calculated counts (So).
// Phase_Rfactor_Sums gathers both into the agreement sums and returns their ratio, which rescales
// FF in fixed-scale profile matching. YC, KR and REFS are read as they stand, so the pattern has
// to be calculated first. The factors end in J.Cycle and the report.
void Phase_Rfactors_TOF_ED(job::Refinement_Job& J, int n, int ph, bool print) {
  const int maxr = J.Run_Dimensions.MaxREFLX;
  const int npts = J.Control.NPTS(n);
  int nr = 0;
  for (int q = 1; q <= J.Control.Nph; ++q) nr += J.Control.Phase_Refl_Count(q, n);
  const double W = J.Control.Wdt(n);
  double ymax = J.Control.Ymax(n);
  if (!(ymax > 0.0))
    for (int i = 1; i <= npts; ++i) ymax = std::max(ymax, J.Arrays.Y(i, n));
  const double g = J.Cycle.Exclusion_Margin(n) > 0.0 ? J.Cycle.Exclusion_Margin(n) : 1.0;
  const std::vector<double> x(&J.Arrays.TXV(1, n), &J.Arrays.TXV(1, n) + npts);
  const auto index_of = [&](double v) {
    // Rounds to the nearest point: with Thmin 1000 and Step 5, v = 1013 gives floor(2.6 + 1.5) =
    // 4, the point at 1015.
    if (J.Control.Constant_Step(n) != 0) return static_cast<int>(std::floor((v - J.Control.Thmin(n)) / J.Control.Step(n) + 1.5));
    return KSX_Math_General::locate_r(x, npts, v);
  };
  const double scale = J.Control.Phase_Pattern_Params.Value(ph, Slot_Scale, n);
  Phase_Rfactor_Sums sums;
  for (int k = 1; k <= nr; ++k) {
    if (Refl_Phase(J.Arrays.IREFS(k, n)) != ph) continue;
    const double H = J.Arrays.REFS(k, 1, n);
    if (!(H > 0.0)) continue;
    const double P = Tof_Ed_Peak_Position(J, k, n);
    double elo = 0.0, ehi = 0.0;
    Tof_Ed_Window(J, k, n, elo, ehi);
    bool excluded = false;
    for (int r = 1; r <= J.Control.Nex(n) && !excluded; ++r)
      excluded = J.Control.LowT(r, n) - elo * g <= P && P <= J.Control.HighT(r, n) + g * ehi;
    if (excluded) continue;
    const int i1 = std::max(1, index_of(P - elo));
    const int i2 = std::min(npts, index_of(P + ehi));
    const double L = J.Arrays.REFS(k, 3, n);
    const double V0 = J.Arrays.FF(k, n) * J.Arrays.CORR(k, n) * scale * L;
    double Sc = 0.0, So = 0.0;
    for (int i = i1; i <= i2; ++i) {
      const long long kr = J.Arrays.KR(i, n);
      // KR packs first + MaxREFLX * last; both values tested here have first = 0, a point without
      // reflections.
      if (kr == 0 || kr == maxr) continue;
      if (std::abs(J.Arrays.TXV(i, n) - P) > W * H) continue;
      const double step = i < npts ? J.Arrays.TXV(i + 1, n) - J.Arrays.TXV(i, n) : J.Arrays.TXV(i, n) - J.Arrays.TXV(std::max(1, i - 1), n);
      double peak = 0.0;
      const double p = step * Tof_Ed_Pass_Value(J, k, n, i, peak);
      Sc += p;
      // YC must hold the Bragg sum without background: Y = 130, background 30 and YC = 80 weight p
      // by 1.25. Near-zero YC would blow up the quotient, so there p counts as observed unchanged.
      if (std::abs(J.Arrays.YC(i, n)) > 1.0e-6 * ymax) {
        So += p * (J.Arrays.Y(i, n) - Get_Background(J, i, n)) / J.Arrays.YC(i, n);
      } else {
        So += p;
      }
    }
    const double ratio = sums.add(V0, Sc, So, L * scale);
    // V0 was taken before this update, so RB and RF describe the old intensities. The floor on Io
    // in add keeps the ratio positive even when So is negative.
    if (std::abs(J.Control.Phase_Flags(ph).Jbt) == Jbt_Matching_Fixed_Scale) J.Arrays.FF(k, n) *= ratio;
  }
  const double RB = sums.RB(), RF = sums.RF();
  J.Cycle.Phase_Bragg_R(ph, n) = RB;
  J.Cycle.Phase_RF(ph, n) = RF;
  report_phase_rfactors(J, ph, RB, RF, print);
}

}  // namespace tavrel
