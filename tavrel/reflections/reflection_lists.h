// The program-wide names of the fields declared with reflection_lists_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/reflections/reflection_lists_types.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/reader/reader_data.h"  // Pattern_More, the MORE switch of each pattern
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& Int_Data_Type = ::tavrel::job::Default_Job.Reflections.Int_Data_Type;
inline auto& Special_Hkl = ::tavrel::job::Default_Job.Reflections.Special_Hkl;
inline auto& Layer_Axis = ::tavrel::job::Default_Job.Reflections.Layer_Axis;
inline auto& Layer_Order = ::tavrel::job::Default_Job.Reflections.Layer_Order;
inline auto& Intensity_Corr_Data = ::tavrel::job::Default_Job.Reflections.Intensity_Corr_Data;
inline auto& Polarisation_Switch = ::tavrel::job::Default_Job.Reflections.Polarisation_Switch;
inline auto& Minus_K_Explicit = ::tavrel::job::Default_Job.Reflections.Minus_K_Explicit;
inline auto& Eff_Moment = ::tavrel::job::Default_Job.Reflections.Eff_Moment;
inline auto& Mag_Symbol = ::tavrel::job::Default_Job.Reflections.Mag_Symbol;
inline auto& Layer_MuT = ::tavrel::job::Default_Job.Reflections.Layer_MuT;
inline auto& Absorption_Coeffs = ::tavrel::job::Default_Job.Reflections.Absorption_Coeffs;
inline auto& Pref_Axes = ::tavrel::job::Default_Job.Reflections.Pref_Axes;

// NREFL(phase, pattern): reflections of the phase in the pattern's list (the control data's
// count, read by the set-up, the cycle and the final output).
inline ksx::Array<int, 2>& NREFL = Phase_Refl_Count;

// Number of points of a pattern's observed data (set with the data).
inline ksx::Array<int, 1>& Pattern_Points = NPTS;

// Separate U, V, W for Lambda2 (a negative Ratio in the control file): slots 43-45.
inline ksx::Array<int, 1>& Separate_UVW_Lambda2 = Lambda2_UVW;
}  // namespace tavrel
