// The control data of the refinement program: everything a control file describes, held in
// fixed-size global blocks that live for the whole process. The control-file reader stores into
// them, the run set-up and the cycle read and update them, the control-file writer writes them
// back. Init_Run_Globals (control_reset.h) restores the reset values given beside each field
// before every control file is read.
//
// Rules of this header (follow them when you add a block):
// - Every index (pattern, phase, atom, slot) starts at 1: per-pattern fields are
//   ksx::Array(NPATT), per-phase ksx::Array(NPHT), per-atom ksx::Array(NATS); a field
//   "phase x pattern" is ksx::Array(NPHT, NPATT). Storage is column-major (ksx_array.h).
// - Reals are double, integers int, switches bool; texts are std::string holding the trimmed
//   content of a fixed-length field whose width is noted beside it (cut to it on input).
// - A block added later gets its reset in control_reset.cpp, in the Init_ routine of its group,
//   and its reset value is written here beside it. Fields marked "not reset" keep their value
//   across the reset on purpose.
// - The dynamic arrays sized from the dimension file are in tavrel/global_arrays.h; the run's
//   names and switches of the command line are in tavrel/run_state.h; Run_Error and
//   Run_Error_Text are in tavrel/messages.h.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tavrel/control_data/control_limits.h"
#include "math/ksx_array.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace tavrel {

// ---- Parameter blocks ----
// Each parameter block holds three arrays of one shape: the value, the refinement code word
// (Code_Word: +-(10 n + |m|) names parameter n with multiplier m; |code| <= 0.001 is fixed) and
// the parameter number the code decoder gives it (0 = not refined). All 0 after the reset,
// except the phase-1/pattern-1 profile values of Phase_Pattern_Params (see control_reset.h).
struct Param_Block_1 {  // one index: slot
  ksx::Array<double, 1> Value, Code;
  ksx::Array<int, 1> Num;
};
struct Param_Block_2 {  // two indices
  ksx::Array<double, 2> Value, Code;
  ksx::Array<int, 2> Num;
};
struct Param_Block_3 {  // three indices
  ksx::Array<double, 3> Value, Code;
  ksx::Array<int, 3> Num;
};

inline Param_Block_2 make_param_block(int n1, int n2) {
  return {ksx::Array<double, 2>(n1, n2), ksx::Array<double, 2>(n1, n2),
          ksx::Array<int, 2>(n1, n2)};
}
inline Param_Block_3 make_param_block(int n1, int n2, int n3) {
  return {ksx::Array<double, 3>(n1, n2, n3), ksx::Array<double, 3>(n1, n2, n3),
          ksx::Array<int, 3>(n1, n2, n3)};
}

// Atom_Params.Value(atom, slot), atoms numbered through all phases (NATS x NAT_P).
// Slots: 1 x, 2 y, 3 z, 4 Biso, 5 Occ; 6..12 the seven values of the moment line of a magnetic
// atom in the order of that line (Rx Ry Rz Ix Iy Iz MagPh); 13..18 beta11 beta22 beta33 beta12
// beta13 beta23; the rest in the order the atom readers store them.
inline constexpr int Slot_X = 1, Slot_Y = 2, Slot_Z = 3, Slot_Biso = 4, Slot_Occ = 5;
inline constexpr int Slot_Moment = 6;  // first of the seven moment values
inline constexpr int Slot_Beta = 13;   // first of the six betas
inline Param_Block_2 Atom_Params = make_param_block(NATS, NAT_P);

// Phase_Pattern_Params.Value(phase, slot, pattern) (NPHT x MPAR x NPATT).
// Slots 6..11 receive a b c alpha beta gamma of the cell line; once the cell is set up
// (Set_Phase_Cell) their values become G*11 G*22 G*33 2G*23 2G*13 2G*12, while their code
// words stay those of a b c alpha beta gamma.
inline constexpr int Slot_Scale = 1, Slot_Bov = 2, Slot_U = 3, Slot_V = 4, Slot_W = 5;
inline constexpr int Slot_Cell = 6;  // 6..11
inline constexpr int Slot_Pref1 = 12, Slot_Pref2 = 13, Slot_Asy1 = 14, Slot_PX = 15,
                     Slot_PY = 16, Slot_Shape1 = 17;
inline constexpr int Slot_Str1 = 18, Slot_Str2 = 19, Slot_Str3 = 20;
inline constexpr int Slot_GauSiz = 34, Slot_Asy2 = 35, Slot_Asy3 = 36, Slot_Asy4 = 37;
inline constexpr int Slot_Shp1 = 41, Slot_Shp2 = 42, Slot_LorSiz = 51;
inline Param_Block_3 Phase_Pattern_Params = make_param_block(NPHT, MPAR, NPATT);

// Pattern_Params.Value(slot, pattern) (NGL x NPATT): 1 Zero, 2 SyCos, 3 SySin, 9 Lambda; the
// background coefficient k in slot 13 + k (from 14).
inline constexpr int Slot_Zero = 1, Slot_SyCos = 2, Slot_SySin = 3, Slot_Lambda = 9;
inline constexpr int Slot_Background = 13;  // coefficient k is Slot_Background + k
inline Param_Block_2 Pattern_Params = make_param_block(NGL, NPATT);

// ---- Run-level fields ----
inline int Nph = 1;                      // number of phases
inline int Dum = 0, Ias = 0, Nre = 0;    // switches of the first control line
inline int Cry = 0;                      // run mode
inline bool Opt = false, Aut = false;    // not reset (read from every control file)
inline int Mat = 0;                      // output of the correlation matrix
inline int NLI = 0;                      // number of linear restraints
inline int Rpa = 0, Sym = 0, Sho = 0;    // output switches
inline int Pcr = 1;                      // write the updated control file
inline int NCY = 1;                      // number of cycles
inline double Eps = 0.1;                 // convergence value
inline double R_at = 1.0, R_an = 1.0, R_pr = 1.0, R_gl = 1.0;  // relaxation factors
inline int Pattern_Number = 1;           // "Pattern #" of the 2Th1/TOF1 line (0 read as 1)
inline int Refined_Count = 0;            // "!Number of refined parameters"; 0 after reset
inline int Nref_Par = 0;                 // parameters numbered by the code decoder; 0 after reset
// Global-search counts (0 after reset) and settings (not reset).
inline int NCyclM = 0;                   // also Nconfg
inline int Nsolu = 0, Num_Ref = 0, Nscalef = 0;
inline int ISwap = 0, Var_Real_Imag = 0;  // "! ISwap     Var-Real/Imag"
inline double T_ini = 0.0, Anneal = 0.0, Accept = 0.0;    // not reset
inline int NumTemps = 0, NumThCyc = 0, InitConf = 0, NAlgor = 0;  // not reset

// ---- Read before the reset, not reset ----
// The title line, the number of patterns of the NPATT line (the limit NPATT is the constant of
// control_limits.h; this is the count of the job), the pattern flags of that line and the
// pattern weights of the W_PAT line.
inline std::string Title;  // the title line
inline int Num_Patterns = 1;
inline ksx::Array<int, 1> Pattern_Flag = [] {  // 1 = pattern refined (initially 1)
  ksx::Array<int, 1> a(NPATT);
  a.fill(1);
  return a;
}();
inline ksx::Array<double, 1> Pattern_Weight = [] {  // weight in the global chi2 (initially 1.0)
  ksx::Array<double, 1> a(NPATT);
  a.fill(1.0);
  return a;
}();
// The names the control-file reader uses for them.
inline ksx::Array<int, 1>& IPAT = Pattern_Flag;
inline ksx::Array<double, 1>& W_PAT = Pattern_Weight;
// Global chi2 of the run: 1.0e8 until the control file's "Current global Chi2" comment or the
// refinement gives one (read by the sequential mode after each job).
inline double Global_Chi2 = 1.0e8;

// ---- Per-pattern fields (index 1..NPATT) ----
// Integers of the pattern lines; reset values in brackets.
inline ksx::Array<int, 1> Job(NPATT);       // [2] kind of job (radiation and data type)
inline ksx::Array<int, 1> Npr(NPATT);       // [7] default profile function
inline ksx::Array<int, 1> Nba(NPATT);       // [0] background; stored as |Nba|
inline ksx::Array<int, 1> Nba_Sign(NPATT);  // [1] sign of Nba in the control file (+1 or -1)
inline ksx::Array<int, 1> Nex(NPATT);       // [0] number of excluded regions
inline ksx::Array<int, 1> Nsc(NPATT);       // [0] number of scattering factors supplied
inline ksx::Array<int, 1> Nor(NPATT);       // [0] preferred-orientation model
inline ksx::Array<int, 1> Iwg(NPATT);       // [0] weighting scheme
inline ksx::Array<int, 1> Ilo(NPATT);       // [0]
inline ksx::Array<int, 1> Res(NPATT);       // [0] a resolution file is read when not 0
inline ksx::Array<int, 1> Ste(NPATT);       // [0] reduction factor of the number of points
inline ksx::Array<int, 1> Uni(NPATT);       // [0] 0 2theta, 1 TOF, 2 energy, 10 integrated
inline ksx::Array<int, 1> Cor(NPATT);       // [0] intensity corrections from a .cor file
inline ksx::Array<int, 1> Anm(NPATT);       // [0]
inline ksx::Array<int, 1> Int(NPATT);       // [0] integrated-data flag
inline ksx::Array<int, 1> Ipr(NPATT), Ppl(NPATT), Ls1(NPATT), Ls2(NPATT), Ls3(NPATT),
    Hkl(NPATT), Fou(NPATT), Ana(NPATT);      // [0] output switches
inline ksx::Array<int, 1> Ioc(NPATT);       // [1] output switch
inline ksx::Array<int, 1> Prf(NPATT);       // [1] output switch
inline ksx::Array<int, 1> Ins(NPATT);       // [0] data-file format code
inline ksx::Array<int, 1> Iabscor(NPATT);   // [2] absorption-correction type
inline ksx::Array<int, 1> Constant_Step(NPATT);  // [0] 1 when the points are equally spaced
inline ksx::Array<int, 1> Shape_Switch(NPATT);   // [0] switch of the additional shape params
inline ksx::Array<int, 1> NPTS(NPATT);           // [0] number of points read for the pattern
inline ksx::Array<int, 1> Calc_Mode(NPATT);      // [0] calculation mode 0..18 (run conditions)
inline ksx::Array<int, 1> Displacement_Shift(NPATT);  // [0] 1: SyCos goes with cos 2theta
inline ksx::Array<int, 1> Lambda2_UVW(NPATT);    // [0] 1: Lambda2 has its own U V W (Ratio < 0)
inline ksx::Array<int, 1> Interp_Heights_Refined(NPATT);  // [0] background heights refined
// MORE of the zero-point line and the number of additional background profiles are
// Pattern_More and Num_Bkg_Profiles of tavrel/reader/reader_data.h.
// Models of the Laue line of a single-crystal pattern [0]: incident spectrum, absorption,
// detector efficiency; and the wavelengths of the points of a histogram spectrum [0].
inline ksx::Array<int, 1> Inc_Spect(NPATT), Abs_Model(NPATT), Det_Eff(NPATT);
inline ksx::Array<double, 2> Spectrum_Lambda(260, NPATT);
// Reals of the pattern lines.
inline ksx::Array<double, 1> Lambda1(NPATT);  // [1.54056 pattern 1, 0 others]
inline ksx::Array<double, 1> Lambda2(NPATT);  // [1.54439 pattern 1, 0 others]
inline ksx::Array<double, 1> Weight1(NPATT);  // [1.0 pattern 1, 0 others] weight of Lambda1
inline ksx::Array<double, 1> Ratio(NPATT);    // [0.5 pattern 1, 0 others] Alpha2/Alpha1
inline ksx::Array<double, 1> Bkpos(NPATT);    // [40.0] origin of the background polynomial
inline ksx::Array<double, 1> Wdt(NPATT);      // [8.0] peak extent: 2 x half width x Wdt
inline ksx::Array<double, 1> Cthm(NPATT);     // [0.91] cosine of the monochromator angle
inline ksx::Array<double, 1> muR(NPATT);      // [0] effective absorption
inline ksx::Array<double, 1> muR2(NPATT);     // [0] 2nd-muR
inline ksx::Array<double, 1> AsyLim(NPATT);   // [0] asymmetry applies below this angle
inline ksx::Array<double, 1> Rpolarz(NPATT);  // [0] polarisation
inline ksx::Array<double, 1> Thmin(NPATT);    // [1.0] first x
inline ksx::Array<double, 1> Step(NPATT);     // [0.02] step
inline ksx::Array<double, 1> Thmax(NPATT);    // [150.0] last x
inline ksx::Array<double, 1> PSD(NPATT);      // [0]
inline ksx::Array<double, 1> Sent0(NPATT);    // [0] t0 of the low-angle scale correction
inline ksx::Array<double, 1> Range_Th1(NPATT), Range_Th2(NPATT);  // [0] 2Th1/TOF1, 2Th2/TOF2
inline ksx::Array<double, 1> Variance_Ratio(NPATT);  // [1.0] mean variance / counts
// The window of the Fourier-filtered background is Fourier_Window (tavrel/reader/reader_data.h).
inline ksx::Array<double, 1> TOF_Range1(NPATT), TOF_Range2(NPATT);  // [0] TOFRG of the .irf
// The names under which the pattern readers and the resolution file use those two limits.
inline ksx::Array<double, 1>& Tof_Limit_Min = TOF_Range1;
inline ksx::Array<double, 1>& Tof_Limit_Max = TOF_Range2;
// Observed-pattern values written by the pattern readers [0]: run number, sample temperature
// and largest observed intensity (NPTS above).
inline ksx::Array<int, 1> Numor(NPATT);
inline ksx::Array<double, 1> Tsample(NPATT);
inline ksx::Array<double, 1> Ymax(NPATT);
// The background limit of the cycle is the largest observed intensity.
inline ksx::Array<double, 1>& Bkg_Limit = Ymax;
// Shift and zero corrections of the pattern lines (Zero_i+SHF ... wcross_i+SHF) [0].
inline ksx::Array<double, 1> Zero_Shf(NPATT), Dtt1_Shf(NPATT), Dtt2_Shf(NPATT),
    StE1_Shf(NPATT), StE2_Shf(NPATT), Zerot_Shf(NPATT), Dtt1t_Shf(NPATT), Dtt2t_Shf(NPATT),
    Xcross_Shf(NPATT), Wcross_Shf(NPATT);
inline ksx::Array<double, 1> P0(NPATT), Cp(NPATT), Tau(NPATT);  // [0] microabsorption
// Excluded regions (30 per pattern) and background-point positions (278 per pattern) [0].
inline constexpr int Max_Excluded = 30;
inline constexpr int Max_Background_Points = 278;
inline ksx::Array<double, 2> LowT(Max_Excluded, NPATT), HighT(Max_Excluded, NPATT);
inline ksx::Array<double, 2> Bkg_Pos(Max_Background_Points, NPATT);  // 2Theta/TOF/E
// Per-pattern file names given by the control file [blank]: the resolution file (512).
inline ksx::Array<std::string, 1> Res_File_Names(NPATT);
// Instrumental resolution model of a pattern, read from its resolution file (all 0, texts
// blank, flags false after the reset). U_inst..Z_inst have one value per wavelength (1, 2). In
// energy-dispersive mode Zero_i, Dtt1_i, Dtt2_i hold Zero_i, StE1_i, StE2_i. The look-up table
// holds up to Max_Table_Points points; positions ascend (d-spacing for time of flight, 2theta or
// energy otherwise), HG holds sigma^2 and HL gamma for time of flight.
struct Resolution_Params_Type {
  static constexpr int Max_Table_Points = 400;
  std::string Irf_Title;  // 132 characters
  std::array<double, 2> U_inst{}, V_inst{}, W_inst{}, X_inst{}, Y_inst{}, Z_inst{};
  double Zero_i = 0, Dtt1_i = 0, Dtt2_i = 0, TwoThetaBank = 0;
  double Zerot_i = 0, Dtt1t_i = 0, Dtt2t_i = 0, xcross_i = 0, wcross_i = 0;
  double Sig2_i = 0, Sig1_i = 0, Sig0_i = 0, Gamma2_i = 0, Gamma1_i = 0, Gamma0_i = 0;
  double Alpha0_i = 0, Beta0_i = 0, Alpha1_i = 0, Beta1_i = 0;
  double Alpha0t_i = 0, Beta0t_i = 0, Alpha1t_i = 0, Beta1t_i = 0;
  int Table_N = 0;
  std::array<double, Max_Table_Points> Table_X{}, Table_HG{}, Table_HL{}, Table_SL{}, Table_DL{},
      Table_Shift{}, Table_Alpha{}, Table_Beta{};
  bool Wave_Given = false, Rkk_Given = false, Range_Given = false, Cthm_Given = false,
       Geom_Given = false, Asym_Given = false, Sig_Gam_Table = false, Alf_Bet_Table = false,
       Shift_Table = false;
};
inline ksx::Array<Resolution_Params_Type, 1> Resolution_Params(NPATT);
// Names of the additional scattering factors, 16 of 4 characters per pattern [blank].
inline ksx::Array<std::string, 2> Scatt_Factor_Names(16, NPATT);

// ---- Per-phase fields (index 1..NPHT) ----
// Switches of the phase lines and of the symmetry block. All 0 after the reset except Ang (the
// third value of the phase line, also called Mom in its magnetic form), which is not reset.
struct Phase_Flags_Type {
  int Nat = 0, Dis = 0, Ang = 0, Jbt = 0, Isy = 0, Str = 0, Furth = 0, Nvk = 0, More = 0;
  int Jvi = 0, Jdi = 0, Hel = 0, Sol = 0, Mom = 0, Ter = 0;  // second phase line
  int N_Domains = 0;
  int Nsym = 0, Cen = 0, Laue = 0;  // symmetry block; Cen 1 non-centrosymmetric
  int MagMat = 0;                   // holds Ireps when Isy = -2
  int N_Bas = 0, DepMat = 0;
  int Mag_Dom_Index = 0;            // index of the phase's magnetic-domain record (MAGDOM)
  int Size_Model = 0, Strain_Model = 0;
  int N_Twins = 0;                  // number of twin domains
  bool Mode_Limit_On = false;       // symmetry-mode limit switch
  double Mode_Limit = 0.0;
  int Moment_Kind = 0;              // 0..4, set when the codes are decoded
  int Excluded = 0;                 // 1: the phase is left out of every listing
  int Ext_Model = 0;                // extinction model of integrated data
  int Aniso_Indicator = 0;          // 0..3, kept by the code decoder from the atoms
  std::array<int, 12> Basis_Imag{};  // real (0) or imaginary (1) basis coefficients (Isy = -2)
  std::array<int, 49> Time_Reversal{};  // +1/-1 per operator, one more when Cen /= 1
};
inline ksx::Array<Phase_Flags_Type, 1> Phase_Flags(NPHT);
inline ksx::Array<double, 1> ATZ(NPHT);                 // [0]
inline ksx::Array<int, 1> Fixed_Structure(NPHT);        // [0] logical (0/1)
inline ksx::Array<std::string, 1> Phase_Name(NPHT);     // [blank] 164 characters
inline ksx::Array<std::string, 1> Space_Group_Symbol(NPHT);  // [blank] 20 characters
inline ksx::Array<std::string, 1> Phase_Text(NPHT);     // [blank] 80 characters
inline ksx::Array<std::string, 1> Minus_K_Flag(NPHT);   // [blank] "Y" or "N"
inline ksx::Array<double, 1> Max_dst(NPHT);             // [2.5] bond-distance limit
inline ksx::Array<double, 1> Max_Angle(NPHT);           // [0] angle limit beside it
inline ksx::Array<double, 1> Max_Amplitude(NPHT);       // [2.0] largest symmetry-mode amplitude
inline ksx::Array<int, 1> Special_Refl_Base(NPHT);      // [97] first slot of special reflections
// Lines between COMMANDS and END COMMANDS of a phase, as typed [blank, count 0].
inline constexpr int Max_Command_Lines = 20;
inline ksx::Array<std::string, 2> Phase_Command_Lines(Max_Command_Lines, NPHT);  // 132 chars
inline ksx::Array<int, 1> Phase_Command_Count(NPHT);
// FILE_HKL names per phase and pattern [blank] (512 characters).
inline ksx::Array<std::string, 2> File_Hkl_Names(NPHT, NPATT);
// Per phase and pattern: the line "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#" and the
// contribution switch [0, except Jtyp(1, 1) = 2].
inline ksx::Array<int, 2> Irf(NPHT, NPATT);
inline ksx::Array<int, 2> Phase_Npr(NPHT, NPATT);  // Npr of that line
inline ksx::Array<int, 2> Jtyp(NPHT, NPATT);
inline ksx::Array<int, 2> Nsp_Ref(NPHT, NPATT);
inline ksx::Array<int, 2> Ph_Shift(NPHT, NPATT);
inline ksx::Array<int, 2> Contributes(NPHT, NPATT);
// The preferred-orientation direction Pr1 Pr2 Pr3 of a phase in a pattern is axis 1 of
// Pref_Axis (tavrel/reader/reader_data.h).
// Number of reflections of each phase in each pattern's list [0] (reflection generation).
inline ksx::Array<int, 2> Phase_Refl_Count(NPHT, NPATT);
inline ksx::Array<int, 2> Num_ScaleFact(NPHT, NPATT);  // [0] scale factors of integrated data
// Per phase and pattern: cell volume, its variance and the variance of the scale factor [0]
// (cycle listing).
inline ksx::Array<double, 3> Phase_Volume_Stats(NPHT, 3, NPATT);
// Cell constants a b c alpha beta gamma per phase and pattern [0]: Cell_Constants(ph, 1..6, pat).
inline ksx::Array<double, 3> Cell_Constants(NPHT, 6, NPATT);
// Space group, cell and "cell set" flag of each phase (Set_Phase_Cell). Phase_Cell_Set is
// cleared by the control-file reader at the start of each control file.
inline ksx::Array<KSX_Crystallographic_Symmetry::SpaceGroup_Type, 1> Phase_Space_Groups(NPHT);
inline ksx::Array<KSX_Crystal_Metrics::Cell_Type, 1> Phase_Cells(NPHT);
inline ksx::Array<int, 1> Phase_Cell_Set(NPHT);  // logical (0/1)
// Propagation vectors: Prop_Vectors.Value(component 1..3, vector 1..48, phase).
inline constexpr int Max_Prop_Vectors = 48;
inline Param_Block_3 Prop_Vectors = make_param_block(3, Max_Prop_Vectors, NPHT);

// ---- Phase fields of the control-file writer beside those the reader fills ----
// Per-phase models of the symmetry and mode blocks [0, blank, empty].
struct Phase_Model_Data_Type {
  // Magnetic (MagMat) and displacement (DepMat) matrices of each operator: signed rotation
  // number (1..36) and phase in cycles, [operator][matrix].
  std::array<std::array<int, 8>, 48> Mag_Rot{}, Dep_Rot{};
  std::array<std::array<double, 8>, 48> Mag_Phase{}, Dep_Phase{};
  // Symmetry modes (Jbt = 6): polarisation vectors and one flag per mode; the amplitude of
  // mode m and its code are slot 97 + m of pattern 1, its name Further_Param_Name(97 + m).
  struct Polarisation_Vector {
    int Nm = 0;
    std::string Atm, Irrep;  // 6 and 12 characters
    double Coeff = 0.0;
    std::array<double, 3> V{};
  };
  std::vector<Polarisation_Vector> Pol_Vectors;
  std::vector<int> Amp_Flags;
  // The six (lower, upper) cell-constant limits saved by the run set-up before it converted them.
  bool Cell_Limits_Saved = false;
  std::array<std::array<double, 2>, 6> Saved_Cell_Limits{};
};
inline ksx::Array<Phase_Model_Data_Type, 1> Phase_Model_Data(NPHT);

// ---- Pattern fields of the instrument lines ----
// Set block of an integrated-intensity pattern (Uni = 10) [0, blank, empty]. The limits of
// sin(theta)/lambda are Thmin and Thmax; the histogram wavelengths are kept in Bkg_Pos.
inline ksx::Array<int, 1> Laue_Sets(NPATT);
inline ksx::Array<double, 1> Delta_SinTL(NPATT), Lambda_min(NPATT), Lambda_max(NPATT),
    Lambda_norm(NPATT);
inline ksx::Array<std::vector<std::string>, 1> Intensity_File_Names(NPATT);  // 80 characters
inline ksx::Array<std::string, 1> Histogram_File_Name(NPATT);                // 80 characters

// ---- Per-atom fields beside Atom_Params (index 1..NATS) ----
inline ksx::Array<std::string, 1> Atom_Label(NATS);  // [blank] 6 characters
inline ksx::Array<std::string, 1> Atom_Typ(NATS);    // [blank] 4 characters, scattering type
inline ksx::Array<std::string, 1> Atom_Text(NATS);   // [blank] 80 characters after the numbers
inline ksx::Array<int, 1> Atom_In(NATS), Atom_Fin(NATS);  // [0] In and Fin columns
inline ksx::Array<int, 1> Atom_N_t(NATS);            // [0] N_t column
inline ksx::Array<int, 1> Atom_Spc(NATS);            // [0] Spc column
inline ksx::Array<int, 1> Atom_Imag(NATS), Atom_Ikv(NATS);  // [0]
inline ksx::Array<int, 1> Atom_Mult(NATS);           // [0] site multiplicity (set-up)
inline ksx::Array<int, 1> Atom_Orient_Code(NATS);    // [0] rigid-body atom: > 0 angles in radians
inline ksx::Array<int, 1> Atom_Coord_Type(NATS);     // [0] rigid-body internal-coordinate type
inline ksx::Array<int, 1> Atom_Angles_In_Radians(NATS);  // [0] 1: the set-up turned its DEG >= 1 angles into radians
inline ksx::Array<int, 1> Atom_N_Dvec(NATS);         // [0] number of displacement vectors
// Further propagation vectors of an atom of a |Jbt| = 15 phase (Nki of them, at most 6; their
// values in slots 19 + 7(j - 1) to 25 + 7(j - 1)) with two integers Dep and Dvek each [0].
inline constexpr int Max_Further_K = 6;
inline ksx::Array<int, 1> Atom_Nki(NATS);
inline ksx::Array<int, 2> Atom_Dep(Max_Further_K, NATS), Atom_Dvek(Max_Further_K, NATS);

// ---- Local-frame (multipole) records: 50 of them [text blank, numbers 0, count 0] ----
inline constexpr int Max_Frame_Records = 50;
struct Local_Frame_Record {
  std::string Label;                               // 4 characters
  int Ip = 0;
  ksx::Array<double, 2> Radial{ksx::Array<double, 2>(3, 12)};  // Slater exponents, radial model
  std::array<std::array<double, 3>, 3> Rotation{};  // to the local frame
};
inline ksx::Array<Local_Frame_Record, 1> Local_Frames(Max_Frame_Records);
inline int Local_Frame_Count = 0;
// Per multipolar atom: frame given by atoms, the 80-character frame line (Ia Ip Atom1..Atom4)
// and the rotation matrix that the set-up computes from it.
struct Multipole_Frame_Line {
  bool By_Atoms = false;
  std::string Line;  // 80 characters
  std::array<std::array<double, 3>, 3> Matrix{};
  double Angle = 0.0;                   // rotation to the local frame, when not by atoms
  std::array<double, 3> Axis{0, 0, 1};
  std::array<int, 6> Exponents{};       // Slater exponents and radial model
};
// Shape ("SASH") records of form-factor atoms, in the order of the atoms [empty, count 0].
struct Shape_Record {
  std::string Kind;  // "ylmp" or "klj"
  int Terms = 0;     // at most 12
  std::array<double, 9> Matrix{};
  std::array<std::array<int, 3>, 12> Index{};
};
inline ksx::Array<Shape_Record, 1> Shape_Records(Max_Frame_Records);
inline int Shape_Count = 0;
inline ksx::Array<Multipole_Frame_Line, 1> Multipole_Frame_Lines(Max_Frame_Records);

// ---- Work area of the cell set-up (Set_Phase_Cell) [0] ----
// Cell_Work(1..6) = a b c alpha beta gamma. Metric_Coeffs[i][j] is the element (i+1, j+1):
// (1,1) G*11, (1,2) 2G*12, (2,2) G*22, (1,3) 2G*13, (2,3) 2G*23, (3,3) G*33.
inline ksx::Array<double, 1> Cell_Work(6);
inline std::array<std::array<double, 3>, 3> Metric_Coeffs{};

// ---- Magnetic domains, further parameters, shift models and d-spacing limits ----
// Magnetic-domain sets of the MAGDOM lines: at most 3 in a run, each owned by one phase
// (Phase_Flags(phase).Mag_Dom_Index, 0 = none). Per domain a rotation, a translation and two
// populations (the second, the chirality population, used only when Chiral) with their code
// words and parameter numbers, the numbers held as reals. All 0/false after the reset.
inline constexpr int Max_Magnetic_Domain_Sets = 3;
inline constexpr int Max_Magnetic_Domains = 24;
struct Magnetic_Domain_Set {
  int Count = 0;  // number of domains
  bool Chiral = false, Twin = false, Translated = false;
  ksx::Array<int, 3> Rotation{ksx::Array<int, 3>(3, 3, Max_Magnetic_Domains)};
  ksx::Array<double, 2> Translation{ksx::Array<double, 2>(3, Max_Magnetic_Domains)};
  // Population(value 1..2, domain), with Code and Num beside it.
  ksx::Array<double, 2> Population{ksx::Array<double, 2>(2, Max_Magnetic_Domains)};
  ksx::Array<double, 2> Code{ksx::Array<double, 2>(2, Max_Magnetic_Domains)};
  ksx::Array<double, 2> Num{ksx::Array<double, 2>(2, Max_Magnetic_Domains)};
};
inline ksx::Array<Magnetic_Domain_Set, 1> Magnetic_Domain_Sets(Max_Magnetic_Domain_Sets);
// Peak-shift model of each phase (100 + Laue class, -102; 0 none) [0].
inline ksx::Array<int, 1> ModS(NPHT);
// Names (14 characters) of the further parameters of a phase, Further_Param_Name(slot, phase)
// for slots 98..Last_Further_Slot(phase) [blank].
inline ksx::Array<std::string, 2> Further_Param_Name(MPAR, NPHT);
// The last slot holding a further parameter: the base from which the special reflections of
// the phase are counted (97 + Furth once the further parameters are read).
inline ksx::Array<int, 1>& Last_Further_Slot = Special_Refl_Base;
// Lower d-spacing limit of a phase's reflections in a pattern, Dlim(pattern, phase); a value
// above 0.001 leaves out the reflections of smaller d-spacing [0].
inline ksx::Array<double, 2> Dlim(NPATT, NPHT);

// ---- End-of-run quantities: set by the refinement, its listing and the reflection lists, read
// by the final output ----
// Global chi2 of the first cycle (the final one is Global_Chi2) [1.0e8].
inline double Initial_Global_Chi2 = 1.0e8;
// Seed of the run's random numbers (counting noise of simulations); never changed.
inline constexpr std::array<int, 8> Random_Seed{1234567, 7654321, 0, 0, 0, 0, 0, 0};
// Per pattern: the number of points read [0]; the temperature given with the data, and the zero offset of the resolution
// file (ZD2TOF, S2ENRG) [0].
inline ksx::Array<double, 1> Pattern_Temperature(NPATT), Zero_i(NPATT);
// Per phase: the phase-skip switch (0/1; left out of weight fractions, reflection listings
// and counts) [0]. (The cell line from its "#" on is Cell_Info, the stored SYMM/MSYM lines
// Sym_Lines, both of tavrel/reader/reader_data.h.)
inline ksx::Array<int, 1> Phase_Skip(NPHT);
// Per phase and pattern [0]: the phase's reflections in the pattern's list; the cell volume,
// its variance and the variance of the scale factor. (The Brindley coefficient is Brind of
// tavrel/reader/reader_data.h, the Bragg R-factor R_Bragg of tavrel/results/final_output_data.h.)
inline ksx::Array<double, 2> Cell_Volume(NPHT, NPATT), Cell_Volume_Var(NPHT, NPATT),
    Scale_Var(NPHT, NPATT);

// ---- Fields of the run set-up's phase notes ----
// Per phase: the magnetic symmetry is described with time-reversal operations (0/1) [0].
inline ksx::Array<int, 1> Time_Reversal_Used(NPHT);
// Run-wide least-squares switch: 1 after the reset, 0 when a |Jbt| = 2 phase meets a profile
// pattern (the cycle tests it after each cycle).
inline int Least_Squares_On = 1;

}  // namespace tavrel
