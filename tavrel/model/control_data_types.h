// The control data of the refinement program: everything a control file describes. Its fields
// are the Control block of the refinement job (tavrel/job/control_data.h). The reader stores into
// them, the run set-up and the cycle read and update them, the control-file writer writes them
// back. Init_Run_Globals (control_reset.h) restores the reset values given beside each field
// before every control file is read.
//
// Rules of the control data (follow them when you add a block):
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

#include "tavrel/model/control_limits.h"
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

// Pattern_Params.Value(slot, pattern) (NGL x NPATT): 1 Zero, 2 SyCos, 3 SySin, 9 Lambda; the
// background coefficient k in slot 13 + k (from 14).
inline constexpr int Slot_Zero = 1, Slot_SyCos = 2, Slot_SySin = 3, Slot_Lambda = 9;
inline constexpr int Slot_Background = 13;  // coefficient k is Slot_Background + k


// Excluded regions (30 per pattern) and background-point positions (278 per pattern) [0].
inline constexpr int Max_Excluded = 30;
inline constexpr int Max_Background_Points = 278;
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

// Profile functions (Npr of a pattern, Phase_Npr of a phase in a pattern). 0 to 3 are the
// classic shapes, which have no name of their own here.
inline constexpr int Npr_Tripled_PV = 4;             // tripled pseudo-Voigt, ETA unique
inline constexpr int Npr_Pseudo_Voigt = 5;           // pseudo-Voigt, ETA variable
inline constexpr int Npr_Pearson_VII = 6;            // normalized Pearson VII
inline constexpr int Npr_TCH_PV = 7;                 // Thompson-Cox-Hastings pseudo-Voigt
inline constexpr int Npr_Numerical = 8;              // numerical profile of the user (.shp)
inline constexpr int Npr_TOF_Exp_PV = 9;             // T.O.F. exponentials (x) pseudo-Voigt
inline constexpr int Npr_TOF_Exp_PV_Thermal = 10;    // the same, with the thermal spectrum
inline constexpr int Npr_Split_PV = 11;              // split pseudo-Voigt
inline constexpr int Npr_PV_Axial = 12;              // pseudo-Voigt with axial divergence
inline constexpr int Npr_TOF_Ikeda_Carpenter = 13;   // T.O.F. Ikeda-Carpenter (x) pseudo-Voigt

// Whether the phase's profile block of a pattern with profile function npr has the additional
// shape line (Shp1, Shp2): the tripled pseudo-Voigt and every function above the TCH one.
inline constexpr bool npr_has_shape_line(int npr) { return npr == Npr_Tripled_PV || npr > Npr_TCH_PV; }

// Structure types (Jbt of a phase). A negative value is the same type with the variant its
// listing names: spherical moment components for the magnetic types, F(H)^2 as the input of
// the profile-matching types.
inline constexpr int Jbt_Crystal_Structure = 0;       // nuclear structure from its atoms
inline constexpr int Jbt_Magnetic = 1;                // magnetic structure from its moments
inline constexpr int Jbt_Matching_Fixed_Scale = 2;    // profile matching, fixed scale
inline constexpr int Jbt_Matching_Variable_Scale = 3; // profile matching, variable scale
inline constexpr int Jbt_Rigid_Body = 4;              // rigid-body groups and molecules
inline constexpr int Jbt_Magnetic_User_Model = 5;     // magnetic model provided by the user
inline constexpr int Jbt_Symmetry_Modes = 6;          // amplitudes of symmetry modes
inline constexpr int Jbt_Crystal_Magnetic = 10;       // nuclear and magnetic together
inline constexpr int Jbt_Modulated = 15;              // nuclear and magnetic with displacements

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
  int MagDom_Set = 0;            // index of the phase's magnetic-domain record (MAGDOM)
  int Size_Model = 0, Strain_Model = 0;
  int N_Twins = 0;                  // number of twin domains
  bool Max_Amp_Given = false;       // symmetry-mode limit switch
  double Mode_Limit = 0.0;
  int Moment_Kind = 0;              // 0..4, set when the codes are decoded
  int Excluded = 0;                 // 1: the phase is left out of every listing
  int Ext_Model = 0;                // extinction model of integrated data
  int Aniso_Indicator = 0;          // 0..3, kept by the code decoder from the atoms
  std::array<int, 12> Basis_Imag{};  // real (0) or imaginary (1) basis coefficients (Isy = -2)
  std::array<int, 49> Time_Reversal{};  // +1/-1 per operator, one more when Cen /= 1
};
// Lines between COMMANDS and END COMMANDS of a phase, as typed [blank, count 0].
inline constexpr int Max_Command_Lines = 20;
// Propagation vectors: Prop_Vectors.Value(component 1..3, vector 1..48, phase).
inline constexpr int Max_Prop_Vectors = 48;

// ---- Phase fields of the control-file writer beside those the reader fills ----
// Per-phase models of the symmetry and mode blocks [0, blank, empty].
struct Phase_Model_Data_Type {
  // Magnetic (MagMat) and displacement (DepMat) matrices of each operator: signed rotation
  // number (1..36) and phase in cycles, [operator][matrix].
  std::array<std::array<int, 8>, 48> MagMat_Code{}, Dep_Rot{};
  std::array<std::array<double, 8>, 48> MagMat_Phase{}, Dep_Phase{};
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

// Further propagation vectors of an atom of a |Jbt| = 15 phase (Nki of them, at most 6; their
// values in slots 19 + 7(j - 1) to 25 + 7(j - 1)) with two integers Dep and Dvek each [0].
inline constexpr int Max_Further_K = 6;

// ---- Local-frame (multipole) records: 50 of them [text blank, numbers 0, count 0] ----
inline constexpr int Max_Frame_Records = 50;
struct Local_Frame_Record {
  std::string Label;                               // 4 characters
  int Ip = 0;
  ksx::Array<double, 2> Radial{ksx::Array<double, 2>(3, 12)};  // Slater exponents, radial model
  std::array<std::array<double, 3>, 3> Rotation{};  // to the local frame
};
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

// ---- Magnetic domains, further parameters, shift models and d-spacing limits ----
// Magnetic-domain sets of the MAGDOM lines: at most 3 in a run, each owned by one phase
// (Phase_Flags(phase).MagDom_Set, 0 = none). Per domain a rotation, a translation and two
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

}  // namespace tavrel
