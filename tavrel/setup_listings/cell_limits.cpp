// Limits of direct-cell parameters turned into limits of the refined metric coefficients.
#include <algorithm>
#include <array>
#include <string>
#include <tuple>

#include "symmetry/ksx_crystal_metrics.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/setup_listings/setup_listings.h"

namespace tavrel {

void Convert_Cell_Limits(job::Refinement_Job& J, bool& converted) {
  converted = false;
  const int nre = std::min(J.Control.Nre, static_cast<int>(J.Arrays.ILI.size()));
  const int nlim = static_cast<int>(std::min(J.Arrays.VLIM1.size(), J.Arrays.VLIM2.size()));
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (J.Control.Pattern_Flag(p) == 0) continue;
    for (int ph = 1; ph <= J.Control.Nph; ++ph) {
      std::array<double, 6> L{}, U{};
      for (int s = 0; s < 6; ++s) L[s] = U[s] = J.Control.Cell_Constants(ph, s + 1, p);
      std::array<int, 6> limited{};  // parameter number of each limited cell parameter
      for (int k = 1; k <= nre; ++k) {
        const int n = J.Arrays.ILI(k);
        if (n < 1 || n > nlim) continue;
        for (int s = 0; s < 6; ++s)
          if (J.Control.Phase_Pattern_Params.Num(ph, Slot_Cell + s, p) == n) {
            L[s] = J.Arrays.VLIM1(n);
            U[s] = J.Arrays.VLIM2(n);
            limited[s] = n;
            converted = true;
          }
      }
      auto& saved = J.Control.Phase_Model_Data(ph).Saved_Cell_Limits;
      for (int s = 0; s < 6; ++s) saved[s] = {L[s], U[s]};
      J.Control.Phase_Model_Data(ph).Cell_Limits_Saved = true;
      if (std::all_of(limited.begin(), limited.end(), [](int n) { return n == 0; })) continue;
      KSX_Crystal_Metrics::Cell_Type lower, upper;
      // Limits that close no cell would give limits of 0 to the coefficients and clamp every
      // shift: the run stops and says so.
      for (const auto& [limits, cell, which] : {std::tuple{&L, &lower, "lower"}, std::tuple{&U, &upper, "upper"}}) {
        const auto& v = *limits;
        KSX_Crystal_Metrics::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, *cell, "A");
        if (KSX_Crystal_Metrics::Crys_Error)
          Write_Message_Stop(J, std::string(" => The ") + which + " limits of the cell parameters of phase " + std::to_string(ph) +
                                    " give no cell:" + KSX_Crystal_Metrics::Crys_Error_Text,
                             true);
      }
      // The larger direct parameter gives the smaller metric coefficient.
      static constexpr int I[6] = {0, 1, 2, 1, 0, 0}, K[6] = {0, 1, 2, 2, 2, 1};
      for (int s = 0; s < 6; ++s) {
        const int n = limited[s];
        if (n == 0) continue;
        const double f = s < 3 ? 1.0 : 2.0;
        // For an angle the coefficient rises with the angle, so the coefficients of the upper
        // and lower cells would give an inverted interval, which clamps every shift of the
        // parameter to a limit: the interval is kept ordered.
        const double a = f * upper.GR[I[s]][K[s]], b = f * lower.GR[I[s]][K[s]];
        J.Arrays.VLIM1(n) = std::min(a, b);
        J.Arrays.VLIM2(n) = std::max(a, b);
      }
    }
  }
}

}  // namespace tavrel
