// Reset of the control data before a control file is read: afterwards every field of
// control_data.h holds its reset value, so a second job in the same process starts from the
// same state as the first. The control-file reader calls Init_Run_Globals once per control
// file, after the title, NPATT, W_PAT and data-file lines and the new allocation of the dynamic
// arrays, before the line of run-level switches. None of these routines reads, allocates,
// reports or fails.
//
// Not touched: Ang (third value of the phase line), the global-search settings T_ini, Anneal,
// Accept, NumTemps, NumThCyc, InitConf, NAlgor, the title, Pattern_Count, Pattern_Flag,
// W_PAT, File_Names, Data_Ext, Opt, Aut, the run dimensions.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Init_Run_Switches, then the five block resets in this order.
void Init_Run_Globals(job::Refinement_Job& J);
// Run-level switches, output switches, special-reflection base slots, local-frame records.
void Init_Run_Switches(job::Refinement_Job& J);
// Per-pattern control fields, cycle settings and wavelengths (pattern 1: 1.54056, 1.54439,
// weights 1.0 and Ratio 0.5; all other patterns 0).
void Init_Pattern_Globals(job::Refinement_Job& J);
// Phase_Flags (all but Ang), Fixed_Structure, Max_Amplitude, Var_Real_Imag, per-atom
// auxiliary integers, Irf and Phase_Npr.
void Init_Atom_Globals(job::Refinement_Job& J);
// Max_dst, Max_Angle_Dist, ATZ, phase-pattern switches (Jtyp(1, 1) = 2), propagation vectors, N_t,
// magnetic-domain sets, ModS, further-parameter names and Dlim.
void Init_Phase_Globals(job::Refinement_Job& J);
// The three parameter blocks (phase 1 in pattern 1: Scale 0.001, U 0.004133, V -0.007618,
// W 0.006255, X 0.018961), the text tables and every allocated dynamic array.
void Init_Param_Blocks(job::Refinement_Job& J);
// Cell work area and the per-pattern work arrays.
void Init_Work_Globals(job::Refinement_Job& J);
// The per-phase state of the reflection lists (all zero).
void Init_Reflection_Lists(job::Refinement_Job& J);

}  // namespace tavrel
