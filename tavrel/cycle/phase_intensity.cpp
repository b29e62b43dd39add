#include "tavrel/cycle/phase_intensity.h"

#include <algorithm>
#include <cstdlib>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/structure_factors/magnetic_kernel.h"
#include "tavrel/structure_factors/modes_kernel.h"
#include "tavrel/structure_factors/modulated_kernel.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/structure_factors/rigid_bodies.h"
#include "text/fixed_format.h"

namespace tavrel {

double Phase_Structure_Intensity(int p, int i, int ph, const std::array<int, 3>& H,
                                 const std::array<double, 3>& h, double s2) {
  const Phase_Flags_Type& pf = Phase_Flags(ph);
  const int jbt = std::abs(pf.Jbt);
  if (jbt == 2 || jbt == 3) return FF(i, p);
  int offset = 0;  // atoms of the phases before this one
  for (int q = 1; q < ph; ++q) offset += Phase_Flags(q).Nat;
  double I = 0.0;
  switch (jbt) {
    case 0:
      Calc_SF_Nuclear(p, i, ph, pf.Nsym, pf.Nat, offset, pf.Cen, h, s2 / 4.0, I);
      break;
    case 4:
      Calc_SF_Rigid(p, i, ph, pf.Nsym, pf.Nat, offset, pf.Cen, h, s2 / 4.0, I);
      break;
    case 6:
      Calc_SF_Modes(p, i, ph, pf.Nsym, pf.Nat, offset, pf.Cen, h, s2 / 4.0, I);
      break;
    case 15:
      // The nuclear part of a modulated phase (the magnetic part joins it where it applies).
      Calc_SF_Nuclear_Mag(p, i, ph, pf.Nsym, pf.Nat, offset, pf.Cen, h, s2 / 4.0, I);
      break;
    case 1:
    case 5:
    case 10: {
      // Magnetic phases; a nuclear and magnetic phase adds its nuclear part at the zero vector.
      const bool nuclear_part = jbt == 10 && IHKL(i, p) == 0;
      if (nuclear_part) Calc_SF_Nuclear(p, i, ph, pf.Nsym, pf.Nat, offset, pf.Cen, h, s2 / 4.0, I);
      if (jbt != 10 || pf.MagMat != 0) {
        double M = 0.0;
        Magnetic_Intensity(p, i, ph, H, h, s2 / 4.0, M);
        I += M;
        // The magnetic part of a nuclear and magnetic reflection is kept beside the points (never
        // over the background of a point of the pattern).
        const int at = Run_Dimensions.MaxPOINT - Run_Dimensions.MaxREFLX + i;
        if (nuclear_part && BK.size() > 0 && at > NPTS(p) && at <= BK.ubound(1)) BK(at, p) = M;
      }
      break;
    }
    default:
      Write_Message_Stop(" Structure-factor kernel of structure type" + fixfmt::I(pf.Jbt, 4) +
                             ": not built yet",
                         true);
  }
  return I;
}

}  // namespace tavrel
