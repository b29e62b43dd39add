// Time-of-flight and energy-dispersive patterns: the slots of their parameters, and the inner
// derivative row of each reflection with the class of every entry, which the reflection routine
// stores in the reflection's overlap slot and the point routine multiplies by one factor per
// class.
#pragma once

#include <array>
#include <vector>

#include "tavrel/model/profile_state_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

namespace tof_slots {
// Phase slots (Phase_Pattern_Params).
inline constexpr int Sig2 = 3, Sig1 = 4, Sig0 = 5, Alpha0 = 14, Beta0 = 35, Alpha1 = 36,
                     Beta1 = 37, Gam2 = 46, Gam1 = 47, Gam0 = 48, LStr = 49, Alph0t = 60,
                     Beta0t = 61, Alph1t = 62, Beta1t = 63;
// Pattern slots (Pattern_Params).
inline constexpr int Dtt1 = 2, Dtt2 = 3, Zerot = 4, Dtt1t = 5, Dtt2t = 6, Xcross = 7, Width = 8;
}  // namespace tof_slots

// Class of an inner derivative: the quantity of the reflection through which the parameter acts.
enum Tof_Ed_Class : unsigned char {
  TE_Int,     // the intensity (factor 1)
  TE_Gauss,   // the Gaussian variance (time of flight) or HG^2 (energy)
  TE_Lor,     // the Lorentzian width
  TE_Pos,     // the peak position
  TE_Alpha,   // rise coefficient alpha
  TE_Beta,    // decay coefficient beta
  TE_Kappa,   // Ikeda-Carpenter switch coefficient
  TE_Strain,  // strain parameters
  TE_Xi,      // Lorentzian fraction of the strain
  TE_Eta,     // pseudo-Voigt mixing (energy, code 5)
  TE_PX,      // energy, code 7: X (Lorentzian slope in E)
  TE_Mixed,   // the position and, through the row's coefficients, the widths or the rates:
              // Dtt1 of energy patterns (E0 = Dtt1 / d enters the widths), the cross-over and
              // its width of code 10 (the epithermal fraction enters alpha and beta)
  Num_TE_Classes
};

// The derivative row of overlap slot s.
const Tof_Ed_Row& Tof_Ed_Rows(job::Refinement_Job& J, int slot);
// Rebuilds the row of overlap slot s from DERSTO(s, 1..Nref_Par) with the classes of phase ph in
// pattern n (tof: time-of-flight classes, else energy-dispersive ones) and reflection k (its
// special-reflection parameters and propagation-vector components).
void Store_Tof_Ed_Row(job::Refinement_Job& J, int s, int k, int ph, int n, bool tof, const std::array<double, 3>& mixed = {});

}  // namespace tavrel
