// The reflection lists and their per-phase and per-pattern data. A block of the refinement job.
#pragma once

#include "tavrel/model/agreement_factors_types.h"
#include "tavrel/model/integrated_data_types.h"
#include "tavrel/model/intensity_corrections_types.h"
#include "tavrel/model/reflection_lists_types.h"
#include "tavrel/model/user_reflection_lists_types.h"

namespace tavrel::job {

struct Reflection_Data {
  // ---- tavrel/cycle/agreement_factors.h ----
  ksx::Array<Agreement_Stats_Type, 1> Agreement_Stats = ksx::Array<Agreement_Stats_Type, 1>(NPATT);

  // ---- tavrel/reflections/integrated_data.h ----
  ksx::Array<Integrated_Stats_Type, 2> Int_Stats = ksx::Array<Integrated_Stats_Type, 2>(NPHT, NPATT);
  // Per phase: UB matrix given in the .int file (or the control file of a simulation).
  ksx::Array<std::array<std::array<double, 3>, 3>, 1> Phase_UB = ksx::Array<std::array<std::array<double, 3>, 3>, 1>(NPHT);
  ksx::Array<int, 1> Phase_UB_Flag = ksx::Array<int, 1>(NPHT);
  // Nuclear-amplitude flag of flipping-ratio files (one for the run).
  int Flip_Nuclear_Flag = 0;
  // Extra text of the integrated reflections (60 characters), by pattern and array position.
  std::vector<std::vector<std::string>> Extra_SX_Text;
  // Largest |Dif/sig| of the last mode-0 evaluation of the agreement factors.
  double Max_Dif_Sig = 0.0;
  // Warning left by a computing routine for its caller to write (its text is Pending_Warning_Text
  // of the run driver).
  bool Pending_Warning_Flag = false;

  // ---- tavrel/reflections/intensity_corrections.h ----
  // The factor F_LP that REFS(i,3,p) holds for each reflection, the scattering variable v it was
  // computed at and the value of REFS(i,3,p) it was left with (0: not known, e.g. after the list
  // was made). Sized like FF on first use and reordered with the other reflection arrays.
  ksx::Array<double, 2> LP_Held, LP_Held_V, LP_Held_R;

  // ---- tavrel/reflections/reflection_lists.h ----
  // Kind of the integrated data of a phase in a pattern (0 F^2, 1 F^2 of powders or twins, 2
  // powder clusters, -2 powder clusters of time of flight).
  ksx::Array<int, 2> Int_Data_Type = ksx::Array<int, 2>(NPHT, NPATT);
  // Special reflections of a phase in a pattern: h, k, l and the propagation-vector number.
  ksx::Array<std::vector<std::array<int, 4>>, 2> Special_Hkl = ksx::Array<std::vector<std::array<int, 4>>, 2>(NPHT, NPATT);
  // Layer axis (0 none, 1 a, 2 b, 3 c) and order of a layered phase.
  ksx::Array<int, 1> Layer_Axis = ksx::Array<int, 1>(NPHT);
  ksx::Array<int, 1> Layer_Order = ksx::Array<int, 1>(NPHT);
  ksx::Array<Intensity_Corr_Type, 1> Intensity_Corr_Data = ksx::Array<Intensity_Corr_Type, 1>(NPATT);
  // Pattern switch whose value 4 forces the simple polarisation form (1 - K) + K cos^2 2theta.
  ksx::Array<int, 1> Polarisation_Switch = ksx::Array<int, 1>(NPATT);
  // Phases with propagation vectors: -k given explicitly (a negative Nvk), and EFF_MOMENT (0/1).
  ksx::Array<int, 1> Minus_K_Explicit = ksx::Array<int, 1>(NPHT);
  ksx::Array<int, 1> Eff_Moment = ksx::Array<int, 1>(NPHT);
  // The phase's space-group line carries the word "Mag".
  ksx::Array<int, 1> Mag_Symbol = ksx::Array<int, 1>(NPHT);
  // Absorption thickness mu t of each phase of a layered sample (Ilo 5 and 6).
  ksx::Array<double, 2> Layer_MuT = ksx::Array<double, 2>(NPHT, NPATT);
  // Absorption coefficients of a pattern (c1 .. c10) prepared for the cylinder models.
  ksx::Array<double, 2> Absorption_Coeffs = ksx::Array<double, 2>(10, NPATT);
  ksx::Array<Pref_Axes_Type, 2> Pref_Axes = ksx::Array<Pref_Axes_Type, 2>(NPHT, NPATT);

  // ---- tavrel/reflections/user_reflection_lists.h ----
  // The indices of the last reflection read: h, k, l and the propagation-vector number, and the
  // real indices (the propagation vector added).
  std::array<int, 4> Last_Hkl_Read{};
  std::array<double, 3> Last_Hkl_Read_Real{};
};

}  // namespace tavrel::job
