#include "tavrel/control_data/control_reset.h"

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"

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

void Init_Run_Switches() {
  Run_Error = false;
  Run_Error_Text.clear();
  Nph = 1;
  Ipr.fill(0);
  Ppl.fill(0);
  Anm.fill(0);
  Ioc.fill(1);
  Mat = 0;
  Pcr = 1;
  Ls1.fill(0);
  Ls2.fill(0);
  Ls3.fill(0);
  NLI = 0;
  NCY = 1;
  Rpa = 0;
  Sym = 0;
  Hkl.fill(0);
  Fou.fill(0);
  Dum = Ias = Sho = Cry = 0;
  Shape_Switch.fill(0);
  for (auto* a : {&NPTS, &Displacement_Shift, &Lambda2_UVW, &Interp_Heights_Refined,
                  &Inc_Spect, &Abs_Model, &Det_Eff})
    a->fill(0);
  NCyclM = Nsolu = Num_Ref = Nscalef = 0;
  ISwap = 0;
  Nre = 0;
  Refined_Count = 0;
  Nref_Par = 0;
  Nsc.fill(0);
  Special_Refl_Base.fill(97);
  for (Local_Frame_Record& r : Local_Frames) {
    r.Label.clear();
    r.Ip = 0;
    r.Radial.fill(0.0);
    r.Rotation = {};
  }
  for (Multipole_Frame_Line& m : Multipole_Frame_Lines) m = Multipole_Frame_Line{};
  Local_Frame_Count = 0;
  Shape_Records.fill(Shape_Record{});
  Shape_Count = 0;
}

void Init_Pattern_Globals() {
  Job.fill(2);
  Npr.fill(7);
  Prf.fill(1);
  Iabscor.fill(2);
  for (auto* a : {&Nor, &Iwg, &Ilo, &Res, &Ste, &Ana, &Uni, &Cor, &Constant_Step, &Nba, &Nex,
                  &Ins, &Int, &NPTS, &Calc_Mode, &Displacement_Shift, &Lambda2_UVW,
                  &Interp_Heights_Refined})
    a->fill(0);
  Nba_Sign.fill(1);
  Eps = 0.1;
  R_at = R_an = R_pr = R_gl = 1.0;
  Thmin.fill(1.0);
  Step.fill(0.02);
  Thmax.fill(150.0);
  for (auto* a : {&TOF_Range1, &TOF_Range2, &Range_Th1, &Range_Th2, &muR, &muR2, &Rpolarz,
                  &AsyLim, &PSD, &Sent0, &P0, &Cp, &Tau, &Zero_Shf, &Dtt1_Shf, &Dtt2_Shf,
                  &StE1_Shf, &StE2_Shf, &Zerot_Shf, &Dtt1t_Shf, &Dtt2t_Shf, &Xcross_Shf,
                  &Wcross_Shf})
    a->fill(0.0);
  Pattern_Number = 1;
  Cthm.fill(0.91);
  Bkpos.fill(40.0);
  Wdt.fill(8.0);
  Variance_Ratio.fill(1.0);
  NPTS.fill(0);
  Numor.fill(0);
  Tsample.fill(0.0);
  Ymax.fill(0.0);
  for (Resolution_Params_Type& r : Resolution_Params) r = Resolution_Params_Type{};
  Spectrum_Lambda.fill(0.0);
  for (auto* a : {&Lambda1, &Lambda2, &Weight1, &Ratio}) a->fill(0.0);
  Lambda1(1) = 1.54056;
  Lambda2(1) = 1.54439;
  Weight1(1) = 1.0;
  Ratio(1) = 0.5;
  LowT.fill(0.0);
  HighT.fill(0.0);
  Bkg_Pos.fill(0.0);
  Laue_Sets.fill(0);
  for (auto* a : {&Delta_SinTL, &Lambda_min, &Lambda_max, &Lambda_norm}) a->fill(0.0);
  for (auto& v : Intensity_File_Names) v.clear();
  Histogram_File_Name.fill(std::string());
}

void Init_Atom_Globals() {
  for (Phase_Flags_Type& f : Phase_Flags) {
    const int ang = f.Ang;  // the third value of the phase line is not reset
    f = Phase_Flags_Type{};
    f.Ang = ang;
  }
  Fixed_Structure.fill(0);
  Max_Amplitude.fill(2.0);
  Var_Real_Imag = 0;
  for (auto* a : {&Atom_In, &Atom_Fin, &Atom_Spc, &Atom_Imag, &Atom_Ikv, &Atom_Mult, &Atom_Orient_Code,
                  &Atom_Coord_Type, &Atom_N_Dvec, &Atom_Nki, &Atom_Angles_In_Radians}) a->fill(0);
  Atom_Dep.fill(0);
  Atom_Dvek.fill(0);
  Irf.fill(0);
  Phase_Npr.fill(0);
}

void Init_Phase_Globals() {
  Max_dst.fill(2.5);
  Max_Angle.fill(0.0);
  clear_block(Prop_Vectors);
  Minus_K_Flag.fill(std::string());
  ATZ.fill(0.0);
  for (auto* a : {&Jtyp, &Nsp_Ref, &Ph_Shift, &Contributes, &Phase_Refl_Count, &Num_ScaleFact}) a->fill(0);
  Phase_Volume_Stats.fill(0.0);
  Jtyp(1, 1) = 2;
  Atom_N_t.fill(0);
  Magnetic_Domain_Sets.fill(Magnetic_Domain_Set{});
  ModS.fill(0);
  Further_Param_Name.fill(std::string());
  Dlim.fill(0.0);
  Phase_Skip.fill(0);
  for (auto* a : {&Cell_Volume, &Cell_Volume_Var, &Scale_Var}) a->fill(0.0);
  Phase_Refl_Count.fill(0);
  Initial_Global_Chi2 = 1.0e8;
  Pattern_Temperature.fill(0.0);
  Zero_i.fill(0.0);
  for (Phase_Model_Data_Type& m : Phase_Model_Data) m = Phase_Model_Data_Type{};
  Time_Reversal_Used.fill(0);
  Least_Squares_On = 1;
}

void Init_Param_Blocks() {
  clear_block(Pattern_Params);
  clear_block(Atom_Params);
  clear_block(Phase_Pattern_Params);
  Phase_Pattern_Params.Value(1, Slot_Scale, 1) = 0.001;
  Phase_Pattern_Params.Value(1, Slot_U, 1) = 0.004133;
  Phase_Pattern_Params.Value(1, Slot_V, 1) = -0.007618;
  Phase_Pattern_Params.Value(1, Slot_W, 1) = 0.006255;
  Phase_Pattern_Params.Value(1, Slot_PX, 1) = 0.018961;
  Clear_Global_Arrays();
  Phase_Command_Lines.fill(std::string());
  Phase_Command_Count.fill(0);
  File_Hkl_Names.fill(std::string());
  Phase_Name.fill(std::string());
  Space_Group_Symbol.fill(std::string());
  Scatt_Factor_Names.fill(std::string());
  Atom_Label.fill(std::string());
  Atom_Typ.fill(std::string());
  Atom_Text.fill(std::string());
  Phase_Text.fill(std::string());
  Res_File_Names.fill(std::string());
}

void Init_Work_Globals() {
  Cell_Work.fill(0.0);
  Metric_Coeffs = {};
}

void Init_Run_Globals() {
  Init_Run_Switches();
  Init_Pattern_Globals();
  Init_Atom_Globals();
  Init_Phase_Globals();
  Init_Param_Blocks();
  Init_Work_Globals();
}

}  // namespace tavrel
