// The lists of the data model's arrays that have a pattern, phase or atom index, each visited
// with the dimension of that index: f(array, dimension). The arrays with both a phase and a
// pattern index are kept once, in visit_phase_pattern_items, and walked by both the pattern and
// the phase visit, so that copying or deleting a phase or a pattern moves the same arrays.
#pragma once

#include <string_view>

#include "tavrel/editing/model_slots.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/laue_data.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/cycle/restraint_results.h"
#include "tavrel/listing/final_statistics.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/cycle/agreement_factors.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/run_state.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/structure_factors/formfactor_fit.h"
#include "tavrel/structure_factors/magnetic_kernel.h"
#include "tavrel/structure_factors/rigid_bodies.h"

namespace tavrel::editing {

template <class F>
void visit_block(F& f, Param_Block_2& b, int dim) {
  f(b.Value, dim), f(b.Code, dim), f(b.Num, dim);
}
template <class F>
void visit_block(F& f, Param_Block_3& b, int dim) {
  f(b.Value, dim), f(b.Code, dim), f(b.Num, dim);
}

// Every array with both a phase and a pattern index: f(array, phase dimension, pattern dimension).
// The pattern and the phase visits below both walk this one list. The pattern moves carry
// Ph_Shift and the multi-axial preferred-orientation counts (Naxes, N_Int_steps) too: left in
// their slots on a deletion, a deleted pattern's values would pass to the pattern that takes its
// slot, and into the control file written from it (the user's loaded model changed). A copy
// puts them back as the new slot held them (Copy_Pattern_Slot).
template <class F>
void visit_phase_pattern_items(job::Refinement_Job& J, F&& f) {
  f(J.Control.Phase_Pattern_Params.Value, 1, 3), f(J.Control.Phase_Pattern_Params.Code, 1, 3), f(J.Control.Phase_Pattern_Params.Num, 1, 3);
  for (auto* a : {&J.Control.Irf, &J.Control.Phase_Npr, &J.Control.Jtyp, &J.Control.Nsp_Ref, &J.Control.Ph_Shift, &J.Control.Contrib, &J.Control.Phase_Refl_Count, &J.Control.Num_ScaleFact,
                  &J.Reader.Naxes, &J.Reader.N_Int_steps, &J.Reflections.Int_Data_Type, &J.Cycle.Nref_Obs, &J.Cycle.Nobs_Int, &J.Cycle.Nobs_Int_Main, &J.Cycle.Nobs_Int_Sat})
    f(*a, 1, 2);
  for (auto* a : {&J.Control.Cell_Volume, &J.Control.Cell_Volume_Var, &J.Control.Scale_Var, &J.Reader.Brind, &J.Reader.RMua, &J.Reader.RMub, &J.Reader.RMuc, &J.Results.R_Bragg,
                  &J.Results.Chi2_Intens, &J.Results.Sum_Iobs, &J.Results.R_F, &J.Setup.Phase_Cell_Volume, &J.Reflections.Layer_MuT, &J.Cycle.Phase_Bragg_R, &J.Cycle.Phase_RF,
                  &J.Cycle.Sum_F2_Obs, &J.Cycle.Sum_F2_Obs_Main, &J.Cycle.Sum_F2_Obs_Sat, &J.Cycle.Sum_F2w_Obs, &J.Cycle.Sum_F2w_Obs_Main,
                  &J.Cycle.Sum_F2w_Obs_Sat, &J.Cycle.Sum_F_Obs, &J.Cycle.Sum_F_Obs_Main, &J.Cycle.Sum_F_Obs_Sat, &J.Cycle.Mean_Variance, &J.Cycle.Chi2_Int,
                  &J.Cycle.Peak_Eta, &J.Cycle.Peak_Eta_Right})
    f(*a, 1, 2);
  f(J.Control.Hkl_File, 1, 2), f(J.Reflections.Special_Hkl, 1, 2), f(J.Reflections.Pref_Axes, 1, 2), f(J.Reflections.Int_Stats, 1, 2), f(J.Cycle.Pearson_VII_Consts, 1, 2);
  f(J.Reader.Pref_Axis, 1, 2), f(J.Control.Phase_Volume_Stats, 1, 3), f(J.Control.Cell_Constants, 1, 3), f(J.Reader.Direct_Cell, 1, 3);
  f(J.Control.Dlim, 2, 1);
}

// Every array with a pattern index, and the dimension of that index.
template <class F>
void visit_pattern_items(job::Refinement_Job& J, F&& f) {
  // Parameters of the pattern and of the phases in the pattern.
  visit_block(f, J.Control.Pattern_Params, 2);
  // Names of the files, the NPATT and W_PAT lines.
  f(J.Status.File_Names, 1), f(J.Status.Data_Ext, 1), f(J.Control.Res_File_Names, 1), f(J.Reader.Spr_File_Names, 1);
  f(J.Control.Pattern_Flag, 1), f(J.Control.W_PAT, 1);
  // Integers of the pattern lines and the run's per-pattern switches.
  for (auto* a : {&J.Control.Job, &J.Control.Npr, &J.Control.Nba, &J.Control.Nba_Sign, &J.Control.Nex, &J.Control.Nsc, &J.Control.Nor, &J.Control.Iwg, &J.Control.Ilo, &J.Control.Res, &J.Control.Ste, &J.Control.Uni, &J.Control.Cor, &J.Control.Anm,
                  &J.Control.Int, &J.Control.Ipr, &J.Control.Ppl, &J.Control.Ls1, &J.Control.Ls2, &J.Control.Ls3, &J.Control.Hkl, &J.Control.Fou, &J.Control.Ana, &J.Control.Ioc, &J.Control.Prf, &J.Control.Ins, &J.Control.Iabscor,
                  &J.Control.Constant_Step, &J.Control.Shape_Switch, &J.Control.NPTS, &J.Control.Calc_Mode, &J.Control.Displacement_Shift, &J.Control.Lambda2_UVW,
                  &J.Control.Interp_Heights_Refined, &J.Control.Inc_Spect, &J.Control.Abs_Model, &J.Control.Det_Eff, &J.Control.Numor, &J.Control.Laue_Sets, &J.Reader.Int_Data,
                  &J.Reader.Pattern_More, &J.Reader.Num_Bkg_Profiles, &J.Reader.Xray_Pattern, &J.Reader.Has_Vary, &J.Reader.Has_Fix, &J.Reader.Scatt_Extra_Count,
                  &J.Reader.Laue_Multiphase, &J.Listing.Points_Without_Refl, &J.Setup.Xray_Flag, &J.Setup.Bgr_File_Flag, &J.Setup.Anom_Index,
                  &J.Setup.Cor_Count, &J.Setup.Cor_Kind, &J.Setup.Cor_Mode, &J.Setup.Hist_Count, &J.Reflections.Polarisation_Switch, &J.Cycle.Refl_First, &J.Cycle.Refl_Last,
                  &J.Cycle.Points_Computed, &J.Cycle.Bragg_Points, &J.Cycle.Background_Refined, &J.Cycle.Background_From_File,
                  &J.Cycle.Laue_Files_Read, &J.Cycle.Spectrum_Points})
    f(*a, 1);
  // Reals of the pattern lines and the values the readers and the run keep per pattern.
  for (auto* a : {&J.Control.Lambda1, &J.Control.Lambda2, &J.Control.Weight1, &J.Control.Ratio, &J.Control.Bkpos, &J.Control.Wdt, &J.Control.Cthm, &J.Control.muR, &J.Control.muR2, &J.Control.AsyLim, &J.Control.Rpolarz,
                  &J.Control.Thmin, &J.Control.Step, &J.Control.Thmax, &J.Control.PSD, &J.Control.Sent0, &J.Control.X_Limit_1, &J.Control.X_Limit_2, &J.Control.Variance_Ratio, &J.Control.TOF_Range1,
                  &J.Control.TOF_Range2, &J.Control.Tsample, &J.Control.Ymax, &J.Control.Zero_Shf, &J.Control.Dtt1_Shf, &J.Control.Dtt2_Shf, &J.Control.StE1_Shf, &J.Control.StE2_Shf,
                  &J.Control.Zerot_Shf, &J.Control.Dtt1t_Shf, &J.Control.Dtt2t_Shf, &J.Control.Xcross_Shf, &J.Control.Wcross_Shf, &J.Control.P0, &J.Control.Cp, &J.Control.Tau, &J.Control.Delta_SinTL,
                  &J.Control.Lambda_min, &J.Control.Lambda_max, &J.Control.Lambda_norm, &J.Control.Pattern_Temperature, &J.Control.Zero_i, &J.Reader.Bank_Angle,
                  &J.Reader.Dtt1_Total, &J.Reader.Dtt2_Total, &J.Reader.Dtt1t_Total, &J.Reader.Dtt2t_Total, &J.Reader.Fourier_Window, &J.Reader.Dum_Factor,
                  &J.Results.Observed_Max, &J.Cycle.Exclusion_Margin})
    f(*a, 1);
  f(J.Reader.Vary_Line, 1), f(J.Reader.Fix_Line, 1), f(J.Control.Histogram_File_Name, 1), f(J.Control.Intensity_File_Names, 1);
  f(J.Control.Resolution_Params, 1), f(J.Reflections.Agreement_Stats, 1), f(J.Reflections.Intensity_Corr_Data, 1), f(J.Setup.Pattern_Metric, 1);
  f(J.Structure.FormFactor_Fit_Points, 1);
  // Lists of the pattern: excluded regions, background points, scattering factors, tables.
  f(J.Control.LowT, 2), f(J.Control.HighT, 2), f(J.Control.Bkg_Pos, 2), f(J.Control.Spectrum_Lambda, 2), f(J.Control.Scatt_Factor_Names, 2);
  f(J.Reader.Bkg_Profile_Codes, 2), f(J.Reader.Scatt_Entries, 2), f(J.Reader.Scatt_Extra_Pairs, 3), f(J.Reader.Plot_Range, 2);
  f(J.Setup.Cor_Position, 2), f(J.Setup.Cor_Value, 2), f(J.Setup.Pattern_UVW, 3), f(J.Setup.Pattern_XY, 2);
  f(J.Reflections.Absorption_Coeffs, 2);
  // Tables the run set-up sizes by the number of patterns (moved within their columns).
  f(J.Setup.Bgr_Profiles, 3), f(J.Setup.Hist_Lambda, 2);
  // Per phase and pattern.
  visit_phase_pattern_items(J, [&f](auto& a, int, int pattern_dim) { f(a, pattern_dim); });
}

// Every array with a phase index, and the dimension of that index.
template <class F>
void visit_phase_items(job::Refinement_Job& J, F&& f) {
  visit_block(f, J.Control.Prop_Vectors, 3);
  f(J.Control.Phase_Flags, 1), f(J.Control.Phase_Space_Groups, 1), f(J.Control.Phase_Cells, 1), f(J.Control.Phase_Model_Data, 1);
  for (auto* a : {&J.Control.Fixed_Structure, &J.Control.Last_Further_Slot, &J.Control.Ncmd, &J.Control.Phase_Cell_Set, &J.Control.ModS,
                  &J.Control.Phase_Skip, &J.Control.Time_Reversal_Used, &J.Reader.More_Mom, &J.Reader.Symmetry_Source, &J.Reader.Mag_Symmetry_Below,
                  &J.Reader.N_Cations, &J.Reader.N_Anions, &J.Reader.Cen_Lat_Factor_Sq, &J.Reader.Scatt_Counter, &J.Reader.IstrainModel, &J.Reader.N_Plain_Size_Cond,
                  &J.Reader.Chiral_Flag, &J.Reader.N_vector_modes, &J.Reader.Amp_Count, &J.Reader.Mag_Merge, &J.Reader.Save_Mag_Strf, &J.Reader.Content_Given,
                  &J.Structure.Moments_Ready, &J.Setup.Zero_Multiplier_Shifts, &J.Setup.Refined_Atom_Params, &J.Setup.Phase_Calc_Mode,
                  &J.Reflections.Phase_UB_Flag, &J.Reflections.Layer_Axis, &J.Reflections.Layer_Order, &J.Reflections.Minus_K_Explicit, &J.Reflections.Eff_Moment, &J.Reflections.Mag_Symbol,
                  &J.Codes.Phase_Inactive, &J.Codes.Atom_Detail_Level, &J.Structure.Phase_Groups_Done, &J.Structure.Phase_Molecule_Count})
    f(*a, 1);
  for (auto* a : {&J.Control.ATZ, &J.Control.Max_dst, &J.Control.Max_Angle_Dist, &J.Control.Max_Amplitude, &J.Reader.Bvs_Tolerance, &J.Reader.Cen_Lat_Factor, &J.Results.Weight_Fraction,
                  &J.Results.Weight_Fraction_Sd, &J.Setup.Occ_Scale})
    f(*a, 1);
  for (auto* a : {&J.Control.Phase_Name, &J.Control.Spg_Symbol, &J.Control.Phase_Text, &J.Control.Minus_K_Flag, &J.Reader.Bvs_Flag, &J.Reader.Cell_Info}) f(*a, 1);
  f(J.Control.Cmd_Lines, 2), f(J.Control.Further_Param_Name, 2), f(J.Reader.Cations, 2), f(J.Reader.Anions, 2);
  f(J.Reader.Sym_Op_Code, 2), f(J.Reader.Sym_Op_Trans, 3), f(J.Reader.Sym_Lines, 1);
  f(J.Reader.Size_Axis, 2), f(J.Reader.Strain_Axis, 2), f(J.Reader.Shift_Axis, 2), f(J.Reader.Size_Conditions, 3), f(J.Reader.Shift_Conditions, 3);
  f(J.Reader.Cell_Transform, 1), f(J.Reader.Cell_Origin, 1);
  f(J.Reader.Distance_Restraints, 1), f(J.Reader.Angle_Restraints, 1), f(J.Reader.Moment_Restraints, 1), f(J.Cycle.Restraint_Sums, 2);
  f(J.Reader.Mag_Vector_Flag, 1), f(J.Reader.Dep_Vector_Flag, 1), f(J.Reader.Basis_Functions, 1);
  f(J.Setup.Phase_Cr_Orth, 1), f(J.Setup.Phase_Orth_Cr, 1), f(J.Setup.Phase_Orth_Cr_T, 1), f(J.Setup.Vector_Used, 2), f(J.Setup.KmK_Flag, 2);
  f(J.Reflections.Phase_UB, 1);
  // Per phase and pattern.
  visit_phase_pattern_items(J, [&f](auto& a, int phase_dim, int) { f(a, phase_dim); });
}

// Every array with an atom index, and the dimension of that index.
template <class F>
void visit_atom_items(job::Refinement_Job& J, F&& f) {
  visit_block(f, J.Control.Atom_Params, 1);
  for (auto* a : {&J.Control.Atom_Label, &J.Control.Atom_Typ, &J.Control.Atom_Text, &J.Structure.Atom_Label_Prefix}) f(*a, 1);
  for (auto* a : {&J.Control.Atom_In, &J.Control.Atom_Fin, &J.Control.Atom_N_t, &J.Control.Atom_Spc, &J.Control.Atom_Imag, &J.Control.Atom_Ikv, &J.Control.Atom_Mult, &J.Control.Atom_Orient_Code,
                  &J.Control.Atom_Coord_Type, &J.Control.Atom_Angles_In_Radians, &J.Control.Atom_N_Dvec, &J.Control.Atom_Nki, &J.Structure.Atom_Group_Seq})
    f(*a, 1);
  f(J.Control.Atom_Dep, 2), f(J.Control.Atom_Dvek, 2), f(J.Setup.Occ_Ratio, 1), f(J.Setup.Bonding_Radius, 1);
  f(J.Structure.Atom_Local_Sph, 1), f(J.Structure.Atom_Local_Cart, 1), f(J.Structure.Atom_Cart_Grad, 1);
}


// The arrays with a phase or a pattern index that the visits above (and the scattering-table
// moves of model_slots_tables.cpp) leave out, each with its reason: results and working tables
// that a run makes for itself. Every run starts from a fresh job (Run_Scope), so nothing a slot
// of them held before is read, and the editor, which copies and deletes phases and patterns,
// runs no cycle in its own job. The slot-list tests fail on an array with such an index that is
// neither moved nor listed here.
struct Left_Out_Array {
  std::string_view name, reason;
};
inline constexpr Left_Out_Array Phase_Arrays_Left_Out[] = {
    {"DOF", "final statistics of a run"},
    {"Nintdp", "final statistics of a run"},
    {"Nprofp", "final statistics of a run"},
    {"Phase_Enref", "final statistics of a run"},
    {"Phase_Nref", "final statistics of a run"},
    {"Scor_Phase", "final statistics of a run"},
    {"Sharpest_Fwhm", "final statistics of a run"},
    {"Sharpest_Pos", "final statistics of a run"},
    {"Int_Agreement", "agreement factors of integrated data, computed by each cycle"},
    {"Laue_Phase_Flag", "cleared and set by each reading of the Laue files"},
    {"Laue_Ref_Count", "cleared and set by each reading of the Laue files"},
    {"Phase_Group_Offset", "cleared and set by each set-up of the atom groups"},
    {"frame_ops", "built by the global search for its own run"},
    {"mode_ready", "cleared by each set-up of the search's structure factors"},
    {"prepared", "the magnetic kernel's tables of a run"},
    {"prepared_pol", "the magnetic kernel's tables of a run"},
    {"ready_pol", "the magnetic kernel's tables of a run"},
    {"cones", "the magnetic kernel's tables of a run"},
    {"phases_reduced", "the modulated kernel's form factors of a run"},
    {"jacobians", "the molecules' derivatives of a run, built from its atoms"},
    {"phase_inputs", "the rigid groups' inputs of a run, built from its atoms"},
    {"mode_tables", "the symmetry-mode kernel's tables of a run"},
};
inline constexpr Left_Out_Array Pattern_Arrays_Left_Out[] = {
    {"Int_Agreement", "agreement factors of integrated data, computed by each cycle"},
    {"clipped", "working values of a cycle's background pass"},
    {"fixed_part", "working values of a cycle's background pass"},
};

}  // namespace tavrel::editing
