// Small helpers of the powder cycle: the packed reflection code, the overlap ring slot, the
// position correction of a constant-wavelength peak, and the slots of Phase_Pattern_Params that
// the profile code reads beside those of control_data.h.
#pragma once

#include <cmath>
#include <numbers>

#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel {

inline constexpr int Slot_LorStr = 33;
inline constexpr int Slot_Shift1 = 38;  // 38..40
inline constexpr int Slot_ULam2 = 43;   // 43..45
inline constexpr int Slot_URght = 46;   // 46..48
inline constexpr int Slot_EtaRght0 = 49, Slot_XRght = 50;
inline constexpr int Slot_ShiftModel = 64;  // 64..84
inline constexpr int Slot_PhZero = 95, Slot_PhSyCos = 96, Slot_PhSySin = 97;
inline constexpr int Slot_Strain_First = 18, Slot_Strain_Last = 32;
inline constexpr int Slot_Size_First = 51, Slot_Size_Last = 59;

// Fields of a packed reflection code IREFS.
struct Refl_Code {
  int h = 0, k = 0, l = 0, wave = 1, phase = 1;
};
inline int Refl_Phase(int irefs) {
  const int q = irefs / (1 << 27);
  return q >= 0 ? q : 8 - q;
}
inline Refl_Code Unpack_Refl_Code(int irefs) {
  const int a = std::abs(irefs);
  Refl_Code c;
  c.l = (a % 256) - 128;
  c.k = ((a / 256) % 256) - 128;
  c.h = ((a / 65536) % 256) - 128;
  c.wave = (a / (1 << 24)) % 8;
  c.phase = Refl_Phase(irefs);
  return c;
}
// Packs h, k, l (-128..127), the wavelength number and the phase (1..7 positive codes).
inline int Pack_Refl_Code(int h, int k, int l, int wave, int phase) {
  return phase * (1 << 27) + wave * (1 << 24) + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
}

// Overlap ring slot of reflection k.
inline int Ring_Slot(job::Refinement_Job& J, int k) { return k % J.Run_Dimensions.MaxOVERL + 1; }

// cos-term factor of SyCos at the peak 2theta (degrees): cos theta, or cos 2theta when the
// pattern's displacement flag is set.
inline double SyCos_Factor(job::Refinement_Job& J, int n, double two_theta) {
  const double t = two_theta * std::numbers::pi / 180.0;
  return J.Control.Displacement_Shift(n) != 0 ? std::cos(t) : std::cos(0.5 * t);
}

// Zero, sample-displacement and per-phase corrections of a peak, from sin 2theta and the
// SyCos factor of its angle.
// The pattern's and the phase's zero, SySin and SyCos values are given.
inline double Position_Correction_Values(double zero, double ph_zero, double sysin,
                                         double ph_sysin, double sycos, double ph_sycos,
                                         double sin_2theta, double sycos_factor) {
  return zero + ph_zero + (sysin + ph_sysin) * sin_2theta + (sycos + ph_sycos) * sycos_factor;
}
inline double Position_Correction_Terms(job::Refinement_Job& J, int ph, int n, double sin_2theta, double sycos_factor) {
  const auto& pp = J.Control.Phase_Pattern_Params.Value;
  const auto& gp = J.Control.Pattern_Params.Value;
  return Position_Correction_Values(gp(Slot_Zero, n), pp(ph, Slot_PhZero, n), gp(Slot_SySin, n),
                                    pp(ph, Slot_PhSySin, n), gp(Slot_SyCos, n),
                                    pp(ph, Slot_PhSyCos, n), sin_2theta, sycos_factor);
}

// Zero, sample-displacement and per-phase corrections of a peak at two_theta (degrees).
inline double Position_Correction(job::Refinement_Job& J, int ph, int n, double two_theta) {
  return Position_Correction_Terms(J, ph, n, std::sin(two_theta * std::numbers::pi / 180.0),
                                   SyCos_Factor(J, n, two_theta));
}

}  // namespace tavrel
