// Calculation modes of the patterns and the normalisation of counts by an incident spectrum.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/model/setup_data_types.h"
#include "tavrel/setup_listings/listing_output.h"
#include "tavrel/setup_listings/setup_listings.h"

namespace tavrel {

namespace {

// Mode a phase proposes for pattern p.
int phase_mode(job::Refinement_Job& J, int ph, int p) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  const int npr = J.Control.Phase_Npr(ph, p), t = J.Control.Jtyp(ph, p);
  const bool simple = f.Size_Model == 0 && f.Str == 0 && f.Strain_Model == 0 &&
                      (npr == Npr_Pseudo_Voigt || npr == Npr_PV_Axial || (npr == Npr_TCH_PV && J.Control.Uni(p) == 0));
  if (f.Jbt == Jbt_Rigid_Body) return (t == 0 || t == 2) ? 7 : (std::abs(t) == 1 || std::abs(t) == 3) ? 4 : 0;
  if (f.Jbt == Jbt_Crystal_Structure || std::abs(f.Jbt) == Jbt_Matching_Fixed_Scale || std::abs(f.Jbt) == Jbt_Matching_Variable_Scale)
    return (t == 0 || t == 2) ? (simple ? 5 : 6) : (t == 1 || t == 3) ? (simple ? 1 : 3) : 0;
  if (std::abs(f.Jbt) == Jbt_Magnetic) return 2;
  return 0;
}

}  // namespace

void Select_Calculation_Modes(job::Refinement_Job& J) { Select_Calculation_Modes(J, false); }

void Select_Calculation_Modes(job::Refinement_Job& J, bool every_phase_slot) {
  using listings::lst;
  lst(" ");
  J.Setup.Phase_Calc_Mode.fill(0);
  for (int p = 1; p <= NPATT; ++p) J.Control.Calc_Mode(p) = 0;
  if (!J.Control.Opt) {
    lst(" => No optimization for routine tasks");
    return;
  }
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    int base = 10;
    for (int ph = 1; ph <= J.Control.Nph; ++ph)
      if (J.Control.Contrib(ph, p) != 0 && J.Control.Phase_Npr(ph, p) != Npr_TCH_PV) base = 0;
    for (int ph = 1; ph <= J.Control.Nph; ++ph)
      if (J.Control.Contrib(ph, p) != 0) J.Setup.Phase_Calc_Mode(ph) = phase_mode(J, ph, p);
    // The pattern's mode asks the phases that take part in it, or, for the closing stage of the
    // set-up, all the phase slots, those of phases beyond Nph (kept at 0) too. A pattern without
    // a phase has no phase of a simple kind.
    bool all1 = true, all5 = true, any = false;
    for (int ph = 1; ph <= NPHT; ++ph) {
      if (!every_phase_slot && (ph > J.Control.Nph || J.Control.Contrib(ph, p) == 0)) continue;
      any = true;
      all1 = all1 && J.Setup.Phase_Calc_Mode(ph) == 1;
      all5 = all5 && J.Setup.Phase_Calc_Mode(ph) == 5;
    }
    if (!any) all1 = all5 = false;
    J.Control.Calc_Mode(p) = base + (all1 ? 1 : all5 ? 5 : 0);
  }
  lst(" => Optimizations for routine tasks applied:");
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    lst(" => Calculation mode for patter#: " + fixfmt::I(p, 3) + "  " +
        fixfmt::pad(Calc_Mode_Names[static_cast<std::size_t>(J.Control.Calc_Mode(p))], 15));
  lst(" ");
}

void Normalize_By_Spectrum(job::Refinement_Job& J, int p) {
  const int type = J.Setup.Cor_Mode(p);
  if (type != 1 && type != 2) return;
  const int n = std::min(J.Setup.Cor_Count(p), Max_Cor_Entries);
  auto C = [&](int j) { return j >= 1 && j <= n ? J.Setup.Cor_Value(j, p) : 0.0; };
  auto s = [&](int j) { return j >= 1 && j <= n ? J.Setup.Cor_Position(j, p) : 0.0; };
  for (int i = 1; i <= J.Control.NPTS(p); ++i) {
    const double x = J.Arrays.TXV(i, p);
    double T = 0.0, varT = 0.0;
    if (type == 1) {
      double xp = 1.0;
      for (int j = 1; j <= n; ++j) {
        T += C(j) * xp;
        varT += s(j) * s(j) * xp * xp;
        xp *= x;
      }
    } else {
      if (x == 0.0) continue;  // the thermal term has no value at x = 0
      const double e = std::exp(-C(3) / (x * x));
      const double t = e / std::pow(x, 5);
      T = C(1) + C(2) * t;
      varT = s(1) * s(1) + t * t * (s(2) * s(2) + std::pow(C(2) * s(3) / (x * x), 2));
      const int m = n >= 4 ? (n - 2) / 2 : 0;
      for (int k = 1; k <= m; ++k) {
        const double g = std::exp(-C(2 * k + 3) * x * x);
        T += C(2 * k + 2) * g;
        varT += g * g * (s(2 * k + 2) * s(2 * k + 2) + std::pow(C(2 * k + 2) * x * x * s(2 * k + 3), 2));
      }
    }
    if (T == 0.0) continue;  // no defined spectrum: the point is left as read
    // The count's variance scaled by T^2 plus the spectrum's variance over the count read; a
    // count of zero adds no spectrum term (its quotient would make the variance infinite or
    // not a number).
    const double y = J.Arrays.Y(i, p);
    J.Arrays.VAR(i, p) = J.Arrays.VAR(i, p) / (T * T) + (y != 0.0 ? varT / y : 0.0);
    J.Arrays.Y(i, p) = y / T;
  }
}

}  // namespace tavrel
