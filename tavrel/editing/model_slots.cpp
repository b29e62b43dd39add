// The per-pattern, per-phase and per-atom arrays of the data model, moved slot by slot.
#include "tavrel/editing/model_slots.h"

#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/laue_data.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/cycle/restraint_results.h"
#include "tavrel/listing/final_statistics.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/agreement_factors.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/results/final_output_data.h"
#include "tavrel/run_state.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/structure_factors/formfactor_fit.h"
#include "tavrel/structure_factors/magnetic_kernel.h"
#include "tavrel/structure_factors/rigid_bodies.h"

namespace tavrel::editing {

namespace {

template <class F>
void block(F& f, Param_Block_2& b, int dim) {
  f(b.Value, dim), f(b.Code, dim), f(b.Num, dim);
}
template <class F>
void block(F& f, Param_Block_3& b, int dim) {
  f(b.Value, dim), f(b.Code, dim), f(b.Num, dim);
}

// Every array with a pattern index, and the dimension of that index.
template <class F>
void visit_pattern_items(F&& f) {
  // Parameters of the pattern and of the phases in the pattern.
  block(f, Pattern_Params, 2);
  block(f, Phase_Pattern_Params, 3);
  // Names of the files, the NPATT and W_PAT lines.
  f(File_Names, 1), f(Data_Ext, 1), f(Res_File_Names, 1), f(Spr_File_Names, 1);
  f(Pattern_Flag, 1), f(Pattern_Weight, 1);
  // Integers of the pattern lines and the run's per-pattern switches.
  for (auto* a : {&Job, &Npr, &Nba, &Nba_Sign, &Nex, &Nsc, &Nor, &Iwg, &Ilo, &Res, &Ste, &Uni, &Cor, &Anm,
                  &Int, &Ipr, &Ppl, &Ls1, &Ls2, &Ls3, &Hkl, &Fou, &Ana, &Ioc, &Prf, &Ins, &Iabscor,
                  &Constant_Step, &Shape_Switch, &NPTS, &Calc_Mode, &Displacement_Shift, &Lambda2_UVW,
                  &Interp_Heights_Refined, &Inc_Spect, &Abs_Model, &Det_Eff, &Numor, &Laue_Sets, &Int_Data,
                  &Pattern_More, &Num_Bkg_Profiles, &Xray_Pattern, &Has_Vary, &Has_Fix, &Scatt_Extra_Count,
                  &Laue_Multiphase, &Points_Without_Refl, &Xray_Flag, &Bgr_File_Flag, &Anom_Index,
                  &Cor_Count, &Cor_Kind, &Cor_Mode, &Hist_Count, &Polarisation_Switch, &Refl_First, &Refl_Last,
                  &Points_Computed, &Bragg_Points, &Background_Refined, &Background_From_File,
                  &Laue_Files_Read, &Spectrum_Points})
    f(*a, 1);
  // Reals of the pattern lines and the values the readers and the run keep per pattern.
  for (auto* a : {&Lambda1, &Lambda2, &Weight1, &Ratio, &Bkpos, &Wdt, &Cthm, &muR, &muR2, &AsyLim, &Rpolarz,
                  &Thmin, &Step, &Thmax, &PSD, &Sent0, &Range_Th1, &Range_Th2, &Variance_Ratio, &TOF_Range1,
                  &TOF_Range2, &Tsample, &Ymax, &Zero_Shf, &Dtt1_Shf, &Dtt2_Shf, &StE1_Shf, &StE2_Shf,
                  &Zerot_Shf, &Dtt1t_Shf, &Dtt2t_Shf, &Xcross_Shf, &Wcross_Shf, &P0, &Cp, &Tau, &Delta_SinTL,
                  &Lambda_min, &Lambda_max, &Lambda_norm, &Pattern_Temperature, &Zero_i, &Bank_Angle,
                  &Dtt1_Total, &Dtt2_Total, &Dtt1t_Total, &Dtt2t_Total, &Fourier_Window, &Dum_Factor,
                  &Observed_Max, &Exclusion_Margin})
    f(*a, 1);
  f(Vary_Line, 1), f(Fix_Line, 1), f(Histogram_File_Name, 1), f(Intensity_File_Names, 1);
  f(Resolution_Params, 1), f(Agreement_Stats, 1), f(Intensity_Corr_Data, 1), f(Pattern_Metric, 1);
  f(FormFactor_Fit_Points, 1);
  // Lists of the pattern: excluded regions, background points, scattering factors, tables.
  f(LowT, 2), f(HighT, 2), f(Bkg_Pos, 2), f(Spectrum_Lambda, 2), f(Scatt_Factor_Names, 2);
  f(Bkg_Profile_Codes, 2), f(Scatt_Entries, 2), f(Scatt_Extra_Pairs, 3), f(Plot_Range, 2);
  f(Cor_Position, 2), f(Cor_Value, 2), f(Pattern_UVW, 3), f(Pattern_XY, 2);
  f(Absorption_Coeffs, 2);
  // Tables the run set-up sizes by the number of patterns (moved within their columns).
  f(Bgr_Profiles, 3), f(Hist_Lambda, 2);
  // Per phase and pattern.
  for (auto* a : {&Irf, &Phase_Npr, &Jtyp, &Nsp_Ref, &Ph_Shift, &Contributes, &Phase_Refl_Count, &Num_ScaleFact,
                  &Naxes, &N_Int_Steps, &Int_Data_Type, &Nref_Obs, &Nobs_Int, &Nobs_Int_Main, &Nobs_Int_Sat})
    f(*a, 2);
  for (auto* a : {&Cell_Volume, &Cell_Volume_Var, &Scale_Var, &Brind, &RMua, &RMub, &RMuc, &R_Bragg,
                  &Chi2_Intens, &Sum_Iobs, &R_F, &Phase_Cell_Volume, &Layer_MuT, &Phase_Bragg_R, &Phase_RF,
                  &Sum_F2_Obs, &Sum_F2_Obs_Main, &Sum_F2_Obs_Sat, &Sum_F2w_Obs, &Sum_F2w_Obs_Main,
                  &Sum_F2w_Obs_Sat, &Sum_F_Obs, &Sum_F_Obs_Main, &Sum_F_Obs_Sat, &Mean_Variance, &Chi2_Int,
                  &Peak_Eta, &Peak_Eta_Right})
    f(*a, 2);
  f(File_Hkl_Names, 2), f(Special_Hkl, 2), f(Pref_Axes, 2), f(Int_Stats, 2), f(Pearson_VII_Consts, 2);
  f(Pref_Axis, 2), f(Phase_Volume_Stats, 3), f(Cell_Constants, 3), f(Direct_Cell, 3);
  f(Dlim, 1);
}

// Every array with a phase index, and the dimension of that index.
template <class F>
void visit_phase_items(F&& f) {
  block(f, Phase_Pattern_Params, 1);
  block(f, Prop_Vectors, 3);
  f(Phase_Flags, 1), f(Phase_Space_Groups, 1), f(Phase_Cells, 1), f(Phase_Model_Data, 1);
  for (auto* a : {&Fixed_Structure, &Special_Refl_Base, &Phase_Command_Count, &Phase_Cell_Set, &ModS,
                  &Phase_Skip, &Time_Reversal_Used, &More_Mom, &Symmetry_Source, &Mag_Symmetry_Below,
                  &N_Cations, &N_Anions, &Cen_Lat_Factor_Sq, &Scatt_Counter, &IstrainModel, &N_Plain_Size_Cond,
                  &Chiral_Flag, &N_vector_modes, &Amp_Count, &Mag_Merge, &Save_Mag_Strf, &Content_Given,
                  &Moments_Ready, &Zero_Multiplier_Shifts, &Refined_Atom_Params, &Phase_Calc_Mode,
                  &Phase_UB_Flag, &Layer_Axis, &Layer_Order, &Minus_K_Explicit, &Eff_Moment, &Mag_Symbol,
                  &Phase_Inactive, &Atom_Detail_Level, &Phase_Groups_Done, &Phase_Molecule_Count})
    f(*a, 1);
  for (auto* a : {&ATZ, &Max_dst, &Max_Angle, &Max_Amplitude, &Bvs_Tolerance, &Cen_Lat_Factor, &Weight_Fraction,
                  &Weight_Fraction_Sd, &Occ_Scale})
    f(*a, 1);
  for (auto* a : {&Phase_Name, &Space_Group_Symbol, &Phase_Text, &Minus_K_Flag, &Bvs_Flag, &Cell_Info}) f(*a, 1);
  f(Phase_Command_Lines, 2), f(Further_Param_Name, 2), f(Cations, 2), f(Anions, 2);
  f(Sym_Op_Code, 2), f(Sym_Op_Trans, 3), f(Sym_Lines, 1);
  f(Size_Axis, 2), f(Strain_Axis, 2), f(Shift_Axis, 2), f(Size_Conditions, 3), f(Shift_Conditions, 3);
  f(Cell_Transform, 1), f(Cell_Origin, 1);
  f(Distance_Restraints, 1), f(Angle_Restraints, 1), f(Moment_Restraints, 1), f(Restraint_Sums, 2);
  f(Mag_Vector_Flag, 1), f(Dep_Vector_Flag, 1), f(Basis_Functions, 1);
  f(Phase_Cr_Orth, 1), f(Phase_Orth_Cr, 1), f(Phase_Orth_Cr_T, 1), f(Vector_Used, 2), f(Vector_Minus_K, 2);
  f(Phase_UB, 1);
  // Per phase and pattern.
  for (auto* a : {&Irf, &Phase_Npr, &Jtyp, &Nsp_Ref, &Ph_Shift, &Contributes, &Phase_Refl_Count, &Num_ScaleFact,
                  &Naxes, &N_Int_Steps, &Int_Data_Type, &Nref_Obs, &Nobs_Int, &Nobs_Int_Main, &Nobs_Int_Sat})
    f(*a, 1);
  for (auto* a : {&Cell_Volume, &Cell_Volume_Var, &Scale_Var, &Brind, &RMua, &RMub, &RMuc, &R_Bragg,
                  &Chi2_Intens, &Sum_Iobs, &R_F, &Phase_Cell_Volume, &Layer_MuT, &Phase_Bragg_R, &Phase_RF,
                  &Sum_F2_Obs, &Sum_F2_Obs_Main, &Sum_F2_Obs_Sat, &Sum_F2w_Obs, &Sum_F2w_Obs_Main,
                  &Sum_F2w_Obs_Sat, &Sum_F_Obs, &Sum_F_Obs_Main, &Sum_F_Obs_Sat, &Mean_Variance, &Chi2_Int,
                  &Peak_Eta, &Peak_Eta_Right})
    f(*a, 1);
  f(File_Hkl_Names, 1), f(Special_Hkl, 1), f(Pref_Axes, 1), f(Int_Stats, 1), f(Pearson_VII_Consts, 1);
  f(Pref_Axis, 1), f(Phase_Volume_Stats, 1), f(Cell_Constants, 1), f(Direct_Cell, 1);
  f(Dlim, 2);
}

// Every array with an atom index, and the dimension of that index.
template <class F>
void visit_atom_items(F&& f) {
  block(f, Atom_Params, 1);
  for (auto* a : {&Atom_Label, &Atom_Typ, &Atom_Text, &Atom_Label_Prefix}) f(*a, 1);
  for (auto* a : {&Atom_In, &Atom_Fin, &Atom_N_t, &Atom_Spc, &Atom_Imag, &Atom_Ikv, &Atom_Mult, &Atom_Orient_Code,
                  &Atom_Coord_Type, &Atom_Angles_In_Radians, &Atom_N_Dvec, &Atom_Nki, &Atom_Group_Seq})
    f(*a, 1);
  f(Atom_Dep, 2), f(Atom_Dvek, 2), f(Occ_Ratio, 1), f(Bonding_Radius, 1);
  f(Atom_Local_Sph, 1), f(Atom_Local_Cart, 1), f(Atom_Cart_Grad, 1);
}

}  // namespace

void Move_Pattern_Slots(int src, int dst, int count) {
  visit_pattern_items([&](auto& a, int dim) { move_slots(a, dim, src, dst, count); });
  Move_Scattering_Pattern_Slots(src, dst, count);
}

void Move_Phase_Slots(int src, int dst, int count) {
  visit_phase_items([&](auto& a, int dim) { move_slots(a, dim, src, dst, count); });
}

void Move_Atom_Slots(int src, int dst, int count) {
  visit_atom_items([&](auto& a, int dim) { move_slots(a, dim, src, dst, count); });
  Move_Scattering_Atom_Slots(src, dst, count);
}

}  // namespace tavrel::editing
