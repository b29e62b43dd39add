/*
 * Puts the control data of a refinement job back to its starting values. Init_Run_Globals runs the
 * six groups for switches, patterns, atoms, phases, parameter blocks and work arrays;
 * Init_Reflection_Lists is separate and has to be called on its own. Whole arrays are filled first
 * and the few defaults of the first pattern or phase are written over them, so that order must be
 * kept. Some fields survive on purpose: Ang of each phase, and the angle and axis of each
 * multipole frame line.
 */
#include "tavrel/control_data/control_reset.h"

#include <array>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/model/reflection_lists_types.h"

namespace tavrel {

namespace {
// Every value, code and number to 0; a large block's pages stay untouched until the job writes
// them.
template <class B>
void clear_block(B& b) {
  b.Value.set_zero();
  b.Code.set_zero();
  b.Num.set_zero();
}
}  // namespace

void Init_Run_Switches(job::Refinement_Job& J) {
  // The flag and its text are cleared together, so an error of an earlier run cannot show up in
  // the next one.
  J.Status.Run_Error = false;
  J.Status.Run_Error_Text.clear();
  J.Control.Nph = 1;
  J.Control.Ipr.fill(0);
  J.Control.Ppl.fill(0);
  J.Control.Anm.fill(0);
  J.Control.Ioc.fill(1);
  J.Control.Mat = 0;
  J.Control.Pcr = 1;
  J.Control.Ls1.fill(0);
  J.Control.Ls2.fill(0);
  J.Control.Ls3.fill(0);
  J.Control.NLI = 0;
  J.Control.NCY = 1;
  J.Control.Rpa = 0;
  J.Control.Sym = 0;
  J.Control.Hkl.fill(0);
  J.Control.Fou.fill(0);
  J.Control.Dum = J.Control.Ias = J.Control.Sho = J.Control.Cry = 0;
  J.Control.Shape_Switch.fill(0);
  // The list holds pointers because a list of the arrays themselves would fill copies. Its entries
  // must all have one type, so an array of another type needs its own fill.
  for (auto* a : {&J.Control.Displacement_Shift, &J.Control.Lambda2_UVW, &J.Control.Interp_Heights_Refined,
                  &J.Control.Inc_Spect, &J.Control.Abs_Model, &J.Control.Det_Eff})
    a->fill(0);
  J.Control.NCyclM = J.Control.Nsolu = J.Control.Num_Ref = J.Control.Nscalef = 0;
  J.Control.ISwap = 0;
  J.Control.Nre = 0;
  J.Control.Refined_Count = 0;
  J.Control.Nref_Par = 0;
  J.Control.Nsc.fill(0);
  J.Control.Last_Further_Slot.fill(97);
  // These records are cleared field by field, so a field added to Local_Frame_Record keeps its old
  // value until it gets a line here.
  for (Local_Frame_Record& r : J.Control.Local_Frames) {
    r.Label.clear();
    r.Ip = 0;
    r.Radial.fill(0.0);
    r.Rotation = {};
  }
  // The angle and axis of the rotation to the local frame (the four words between the six
  // integers and the nine numbers) are left as they are.
  for (Multipole_Frame_Line& m : J.Control.Multipole_Frame_Lines) {
    // Both have to be copied out before the assignment below, which overwrites the whole record.
    const double angle = m.Angle;
    const std::array<double, 3> axis = m.Axis;
    m = Multipole_Frame_Line{};
    m.Angle = angle;
    m.Axis = axis;
  }
  J.Control.Local_Frame_Count = 0;
  J.Control.Shape_Records.fill(Shape_Record{});
  J.Control.Shape_Count = 0;
}

// Gives all patterns the same defaults, except for the wavelength group, where pattern 1 differs.
void Init_Pattern_Globals(job::Refinement_Job& J) {
  J.Control.Job.fill(2);
  J.Control.Npr.fill(7);
  J.Control.Prf.fill(1);
  J.Control.Iabscor.fill(2);
  // Displacement_Shift, Lambda2_UVW and Interp_Heights_Refined are zeroed in Init_Run_Switches
  // too. In a full reset this later fill decides, so a new default has to be set here as well.
  for (auto* a : {&J.Control.Nor, &J.Control.Iwg, &J.Control.Ilo, &J.Control.Res, &J.Control.Ste, &J.Control.Ana, &J.Control.Uni, &J.Control.Cor, &J.Control.Constant_Step, &J.Control.Nba, &J.Control.Nex,
                  &J.Control.Ins, &J.Control.Int, &J.Control.Calc_Mode, &J.Control.Displacement_Shift, &J.Control.Lambda2_UVW,
                  &J.Control.Interp_Heights_Refined})
    a->fill(0);
  J.Control.Nba_Sign.fill(1);
  J.Control.Eps = 0.1;
  J.Control.R_at = J.Control.R_an = J.Control.R_pr = J.Control.R_gl = 1.0;
  J.Control.Thmin.fill(1.0);
  J.Control.Step.fill(0.02);
  J.Control.Thmax.fill(150.0);
  for (auto* a : {&J.Control.TOF_Range1, &J.Control.TOF_Range2, &J.Control.X_Limit_1, &J.Control.X_Limit_2, &J.Control.muR, &J.Control.muR2, &J.Control.Rpolarz,
                  &J.Control.AsyLim, &J.Control.PSD, &J.Control.Sent0, &J.Control.P0, &J.Control.Cp, &J.Control.Tau, &J.Control.Zero_Shf, &J.Control.Dtt1_Shf, &J.Control.Dtt2_Shf,
                  &J.Control.StE1_Shf, &J.Control.StE2_Shf, &J.Control.Zerot_Shf, &J.Control.Dtt1t_Shf, &J.Control.Dtt2t_Shf, &J.Control.Xcross_Shf,
                  &J.Control.Wcross_Shf})
    a->fill(0.0);
  J.Control.Pattern_Number = 1;
  J.Control.Cthm.fill(0.91);
  J.Control.Bkpos.fill(40.0);
  J.Control.Wdt.fill(8.0);
  J.Control.Variance_Ratio.fill(1.0);
  J.Control.Numor.fill(0);
  J.Control.Tsample.fill(0.0);
  J.Control.Ymax.fill(0.0);
  J.Control.Resolution_Params.set_zero();
  J.Control.Spectrum_Lambda.fill(0.0);
  // Clears the four arrays for every pattern before pattern 1 gets its two wavelengths, weight and
  // ratio. The other patterns stay at 0 until their own values are stored.
  for (auto* a : {&J.Control.Lambda1, &J.Control.Lambda2, &J.Control.Weight1, &J.Control.Ratio}) a->fill(0.0);
  J.Control.Lambda1(1) = 1.54056;
  J.Control.Lambda2(1) = 1.54439;
  J.Control.Weight1(1) = 1.0;
  J.Control.Ratio(1) = 0.5;
  J.Control.LowT.fill(0.0);
  J.Control.HighT.fill(0.0);
  J.Control.Bkg_Pos.fill(0.0);
  J.Control.Laue_Sets.fill(0);
  for (auto* a : {&J.Control.Delta_SinTL, &J.Control.Lambda_min, &J.Control.Lambda_max, &J.Control.Lambda_norm}) a->fill(0.0);
  for (auto& v : J.Control.Intensity_File_Names) v.clear();
  J.Control.Histogram_File_Name.fill(std::string());
}

void Init_Atom_Globals(job::Refinement_Job& J) {
  // Each phase falls back to the defaults of Phase_Flags_Type, so Nat, Nvk, Jbt and Laue must be
  // set after the reset, not before it.
  for (Phase_Flags_Type& f : J.Control.Phase_Flags) {
    const int ang = f.Ang;  // the third value of the phase line is not reset
    f = Phase_Flags_Type{};
    f.Ang = ang;
  }
  J.Control.Fixed_Structure.fill(0);
  J.Control.Max_Amplitude.fill(2.0);
  J.Control.Var_Real_Imag = 0;
  for (auto* a : {&J.Control.Atom_In, &J.Control.Atom_Fin, &J.Control.Atom_Spc, &J.Control.Atom_Imag, &J.Control.Atom_Ikv, &J.Control.Atom_Mult, &J.Control.Atom_Orient_Code,
                  &J.Control.Atom_Coord_Type, &J.Control.Atom_N_Dvec, &J.Control.Atom_Nki, &J.Control.Atom_Angles_In_Radians}) a->fill(0);
  J.Control.Atom_Dep.fill(0);
  J.Control.Atom_Dvek.fill(0);
  J.Control.Irf.fill(0);
  J.Control.Phase_Npr.fill(0);
}

void Init_Phase_Globals(job::Refinement_Job& J) {
  J.Control.Max_dst.fill(2.5);
  J.Control.Max_Angle_Dist.fill(0.0);
  // Clears the vectors with their codes and numbers; the counts Nvk go back with the phase flags
  // in Init_Atom_Globals.
  clear_block(J.Control.Prop_Vectors);
  J.Control.Minus_K_Flag.fill(std::string());
  J.Control.ATZ.fill(0.0);
  // Contrib ends at 0 for every phase and pattern, including the first. Whoever builds a model
  // after the reset has to enter its contributions, as the test fixture does with Contrib(1, 1).
  for (auto* a : {&J.Control.Jtyp, &J.Control.Nsp_Ref, &J.Control.Ph_Shift, &J.Control.Contrib, &J.Control.Phase_Refl_Count, &J.Control.Num_ScaleFact}) a->fill(0);
  J.Control.Phase_Volume_Stats.fill(0.0);
  // Must stay below the fill of Jtyp, which would set it back to 0.
  J.Control.Jtyp(1, 1) = 2;
  J.Control.Atom_N_t.fill(0);
  J.Control.Magnetic_Domain_Sets.fill(Magnetic_Domain_Set{});
  J.Control.ModS.fill(0);
  J.Control.Further_Param_Name.fill(std::string());
  J.Control.Dlim.fill(0.0);
  J.Control.Phase_Skip.fill(0);
  for (auto* a : {&J.Control.Cell_Volume, &J.Control.Cell_Volume_Var, &J.Control.Scale_Var}) a->fill(0.0);
  J.Control.Phase_Refl_Count.fill(0);
  J.Control.Initial_Global_Chi2 = 1.0e8;
  J.Control.Pattern_Temperature.fill(0.0);
  J.Control.Zero_i.fill(0.0);
  // Assigning a fresh record resets every field, so one added to the type is covered without a
  // change here.
  for (Phase_Model_Data_Type& m : J.Control.Phase_Model_Data) m = Phase_Model_Data_Type{};
  J.Control.Time_Reversal_Used.fill(0);
  J.Control.Least_Squares_On = 0;  // the control-file reader sets it once the reset is done
}

void Init_Param_Blocks(job::Refinement_Job& J) {
  clear_block(J.Control.Pattern_Params);
  clear_block(J.Control.Atom_Params);
  clear_block(J.Control.Phase_Pattern_Params);
  // These five values go in after the block is cleared and belong to phase 1 in pattern 1 only.
  // Their codes stay 0, so no parameter number is attached to them. Code that needs an all-zero
  // block has to clear Value again after the reset, as the test fixture does.
  J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1) = 0.001;
  J.Control.Phase_Pattern_Params.Value(1, Slot_U, 1) = 0.004133;
  J.Control.Phase_Pattern_Params.Value(1, Slot_V, 1) = -0.007618;
  J.Control.Phase_Pattern_Params.Value(1, Slot_W, 1) = 0.006255;
  J.Control.Phase_Pattern_Params.Value(1, Slot_PX, 1) = 0.018961;
  Clear_Global_Arrays(J);
  // The lines and their count Ncmd are reset together; with an old count left, a phase would still
  // claim commands whose text is gone.
  J.Control.Cmd_Lines.fill(std::string());
  J.Control.Ncmd.fill(0);
  J.Control.Hkl_File.fill(std::string());
  J.Control.Phase_Name.fill(std::string());
  J.Control.Spg_Symbol.fill(std::string());
  J.Control.Scatt_Factor_Names.fill(std::string());
  J.Control.Atom_Label.fill(std::string());
  J.Control.Atom_Typ.fill(std::string());
  J.Control.Atom_Text.fill(std::string());
  J.Control.Phase_Text.fill(std::string());
  J.Control.Res_File_Names.fill(std::string());
}

// Cell_Work is shared by all phases. After this its lengths and angles are 0, which is no usable
// cell, so a real one has to be loaded before anything is computed from it.
void Init_Work_Globals(job::Refinement_Job& J) {
  J.Control.Cell_Work.fill(0.0);
  J.Control.Metric_Coeffs = {};
}

// Discards whatever model the job holds, so it has to come before any model data is stored.
// Init_Pattern_Globals follows Init_Run_Switches and has the last word on the arrays both of them
// fill.
void Init_Run_Globals(job::Refinement_Job& J) {
  Init_Run_Switches(J);
  Init_Pattern_Globals(J);
  Init_Atom_Globals(J);
  Init_Phase_Globals(J);
  Init_Param_Blocks(J);
  Init_Work_Globals(J);
}

// Touches only J.Reflections and can therefore run before or after Init_Run_Globals.
void Init_Reflection_Lists(job::Refinement_Job& J) {
  J.Reflections.Int_Data_Type.fill(0);
  // Each list is emptied on its own, so the outer array keeps its size and stays ready to be
  // filled again.
  for (auto& v : J.Reflections.Special_Hkl) v.clear();
  J.Reflections.Layer_Axis.fill(0);
  J.Reflections.Layer_Order.fill(0);
  J.Reflections.Intensity_Corr_Data.fill(Intensity_Corr_Type{});
  J.Reflections.Polarisation_Switch.fill(0);
  J.Reflections.Minus_K_Explicit.fill(0);
  J.Reflections.Eff_Moment.fill(0);
  J.Reflections.Mag_Symbol.fill(0);
  J.Reflections.Layer_MuT.fill(0.0);
  J.Reflections.Absorption_Coeffs.fill(0.0);
  J.Reflections.Pref_Axes.fill(Pref_Axes_Type{});
}

}  // namespace tavrel
