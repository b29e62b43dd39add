#include "tavrel/cycle/phase_intensity.h"

#include <algorithm>
#include <cstdlib>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/structure_factors/magnetic_kernel.h"
#include "tavrel/structure_factors/modes_kernel.h"
#include "tavrel/structure_factors/modulated_kernel.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/structure_factors/rigid_bodies.h"
#include "text/fixed_format.h"

namespace tavrel {

double Phase_Structure_Intensity(job::Refinement_Job& J, int p, int i, int ph, const std::array<int, 3>& H,
                                 const std::array<double, 3>& h, double s2) {
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  const int jbt = std::abs(pf.Jbt);
  if (jbt == Jbt_Matching_Fixed_Scale || jbt == Jbt_Matching_Variable_Scale) return J.Arrays.FF(i, p);
  int offset = 0;  // atoms of the phases before this one
  for (int q = 1; q < ph; ++q) offset += J.Control.Phase_Flags(q).Nat;
  double I = 0.0;
  switch (jbt) {
    case Jbt_Crystal_Structure:
      Calc_SF_Nuclear(J, p, i, ph, pf.Nsym, pf.Nat, offset, pf.Cen, h, s2 / 4.0, I);
      break;
    case Jbt_Rigid_Body:
      Calc_SF_Rigid(J, p, i, ph, pf.Nsym, pf.Nat, offset, pf.Cen, h, s2 / 4.0, I);
      break;
    case Jbt_Symmetry_Modes:
      Calc_SF_Modes(J, p, i, ph, pf.Nsym, pf.Nat, offset, pf.Cen, h, s2 / 4.0, I);
      break;
    case Jbt_Modulated: {
      // The nuclear part of a modulated phase, plus the magnetic part when the phase has
      // magnetic matrices and magnetic atoms attached to the reflection's vector. A vector
      // that carries moments and no displacement wave is left out of the commensurate cell,
      // so the nuclear sum would give its satellites the average structure's scattering at
      // a non-lattice point: they are magnetic only.
      const int kv = J.Arrays.IHKL(i, p);
      const bool in_range = kv >= 0 && kv <= Max_Prop_Vectors;
      const bool magnetic_vector = in_range && J.Reader.Mag_Vector_Flag(ph, kv) == 1;
      if (kv > 0 && magnetic_vector && J.Reader.Dep_Vector_Flag(ph, kv) == 0) {
        if (J.Control.Irf(ph, p) != 3 && J.Control.Irf(ph, p) != -4) J.Arrays.ASFA(i, p) = J.Arrays.BSFA(i, p) = 0.0;
      } else {
        Calc_SF_Nuclear_Mag(J, p, i, ph, pf.Nsym, pf.Nat, offset, pf.Cen, h, s2 / 4.0, I);
      }
      if (pf.MagMat > 0 && magnetic_vector) {
        double M = 0.0;
        Magnetic_Intensity(J, p, i, ph, H, h, s2 / 4.0, M);
        I += M;
      }
      break;
    }
    case Jbt_Magnetic:
    case Jbt_Magnetic_User_Model:
    case Jbt_Crystal_Magnetic: {
      // Magnetic phases; a nuclear and magnetic phase adds its nuclear part at the zero vector.
      const bool nuclear_part = jbt == Jbt_Crystal_Magnetic && J.Arrays.IHKL(i, p) == 0;
      if (nuclear_part) Calc_SF_Nuclear(J, p, i, ph, pf.Nsym, pf.Nat, offset, pf.Cen, h, s2 / 4.0, I);
      if (jbt != Jbt_Crystal_Magnetic || pf.MagMat != 0) {
        double M = 0.0;
        Magnetic_Intensity(J, p, i, ph, H, h, s2 / 4.0, M);
        I += M;
        // The magnetic part of a nuclear and magnetic reflection is kept beside the points (never
        // over the background of a point of the pattern).
        const int at = J.Run_Dimensions.MaxPOINT - J.Run_Dimensions.MaxREFLX + i;
        if (nuclear_part && J.Arrays.BK.size() > 0 && at > J.Control.NPTS(p) && at <= J.Arrays.BK.ubound(1)) J.Arrays.BK(at, p) = M;
      }
      break;
    }
    default:
      // The control-file reader refuses these types; a phase set up otherwise stops here.
      Write_Message_Stop(J, " Unknown structure type (Jbt):" + fixfmt::I(pf.Jbt, 4) + " of phase " +
                             fixfmt::I(ph, 2),
                         true);
  }
  return I;
}

}  // namespace tavrel
