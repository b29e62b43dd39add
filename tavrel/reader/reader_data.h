// State of the control-file reader and the fields of the control data that only the reader's
// blocks set and the later stages read (pattern, phase, atom and restraint extras). Everything
// here is reset by Reset_Reader_Data at the start of each control file.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "math/ksx_array.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_limits.h"

namespace tavrel {

// ---- Reader state ----
inline bool Single_Layout = true;  // no NPATT line
inline bool Debug_Pcr = false;     // "print_pcr" in the title: debug_PCR.lst is written
inline ksx::Array<double, 2> Plot_Range(2, NPATT);  // range lines at the end of the file
inline int Plot_Pattern = 0;

// ---- Per pattern ----
inline ksx::Array<int, 1> Int_Data(NPATT);            // integrated intensities
inline ksx::Array<int, 1>& Ratio_Sign = Lambda2_UVW;  // Ratio written negative
inline ksx::Array<int, 1>& Refine_Background = Interp_Heights_Refined;  // some background-point code is free
inline ksx::Array<int, 1> Pattern_More(NPATT);  // MORE of the zero-point line
inline ksx::Array<double, 1> Bank_Angle(NPATT);       // 2theta of a TOF/energy bank, degrees
inline ksx::Array<double, 1> Dtt1_Total(NPATT), Dtt2_Total(NPATT), Dtt1t_Total(NPATT),
    Dtt2t_Total(NPATT);
inline ksx::Array<double, 1> Fourier_Window(NPATT);   // Nba = -2
inline ksx::Array<int, 1> Num_Bkg_Profiles(NPATT);    // additional background profiles
inline ksx::Array<std::string, 2> Bkg_Profile_Codes(10, NPATT);  // 9 characters each
inline ksx::Array<double, 1> Dum_Factor(NPATT);       // the factors Dum = 3 sets to 1
inline ksx::Array<int, 1> Xray_Pattern(NPATT);        // set later by the run conditions
inline ksx::Array<std::string, 1> Spr_File_Names(NPATT);
inline ksx::Array<std::string, 1> Vary_Line(NPATT), Fix_Line(NPATT);
inline ksx::Array<int, 1> Has_Vary(NPATT), Has_Fix(NPATT);
// Additional scattering factors: 16 entries per pattern.
inline constexpr int Max_Scatt_Entries = 16;
inline constexpr int Max_Scatt_Pairs = 59;
struct Scatt_Factor_Entry {
  std::string Name;  // 4 characters
  double A = 0.0, B = 0.0;
  int Kind = 0;
  int Count = 0;
  std::array<double, 60> X{}, F{};
  // Pairs (x, f) given before the coefficients of an entry of a positive Nsc (the pattern's
  // Scatt_Extra_Pairs hold those of the last entry read).
  std::vector<std::array<double, 2>> Pairs;
};
inline ksx::Array<Scatt_Factor_Entry, 2> Scatt_Entries(Max_Scatt_Entries, NPATT);
inline ksx::Array<double, 3> Scatt_Extra_Pairs(2, Max_Scatt_Pairs, NPATT);
inline ksx::Array<int, 1> Scatt_Extra_Count(NPATT);

// ---- Parameter limits, search parameters, linear constraints ----
inline int Seed_Random = 0;
inline std::array<int, 8> Seeds{};
inline bool Accept_Negative = false;
inline std::array<int, 12> Real_Imag_Switch{};
inline double SX_Lambda = 0.0, Polarp = 0.0, Polarm = 0.0;
inline int Itypd = 0, Ipow = 0, UB_Mat = 0;
inline bool UB_Given = false;
inline std::array<std::array<double, 3>, 3> UB_Matrix{};
inline constexpr int Max_Linear_Constraints = 30;
struct Linear_Constraint {
  std::string Name;  // 8 characters
  int N = 0;
  double Value = 0.0, Sigma = 0.0;
  std::array<double, 10> Coeff{};
  std::array<int, 10> Param{};
  double Current = 0.0;  // value of the last cycle (refinement), written back beside it
};
inline std::vector<Linear_Constraint> Linear_Constraints;

// ---- Per phase ----
inline bool Restraints_Present = false, Domain_Fractions_Present = false,
            Any_Integrated_Phase = false;
inline ksx::Array<int, 1> More_Mom(NPHT);            // Mom column of the second phase line
inline ksx::Array<int, 1> Symmetry_Source(NPHT);     // 0 HM, 1 Hall, 2 explicit operators
inline ksx::Array<int, 1> Mag_Symmetry_Below(NPHT);
inline ksx::Array<std::string, 1> Bvs_Flag(NPHT);    // 3 characters
inline ksx::Array<int, 1> N_Cations(NPHT), N_Anions(NPHT);
inline ksx::Array<double, 1> Bvs_Tolerance(NPHT);
inline ksx::Array<std::string, 2> Cations(16, NPHT), Anions(16, NPHT);
inline ksx::Array<double, 1> Cen_Lat_Factor(NPHT);
inline ksx::Array<int, 1> Cen_Lat_Factor_Sq(NPHT);
inline ksx::Array<int, 1> Scatt_Counter(NPHT);       // raised by the scattering-table set-up
// Operators of a phase: the signed rotation-table code and the translation (48 per phase).
inline constexpr int Max_Phase_Ops = 48;
inline ksx::Array<int, 2> Sym_Op_Code(Max_Phase_Ops, NPHT);
inline ksx::Array<double, 3> Sym_Op_Trans(3, Max_Phase_Ops, NPHT);
inline ksx::Array<std::vector<std::string>, 1> Sym_Lines(NPHT);  // verbatim lines (Isy < 0)
// Per phase and pattern.
inline ksx::Array<double, 2> Brind(NPHT, NPATT);  // Brindley coefficient
inline ksx::Array<double, 2> RMua(NPHT, NPATT), RMub(NPHT, NPATT), RMuc(NPHT, NPATT);
// Preferred-orientation axes: Pref_Axis(phase, pattern, axis 1..5, 1..4): h k l and Q.
inline ksx::Array<double, 4> Pref_Axis(NPHT, NPATT, 5, 4);
inline ksx::Array<int, 2> Naxes(NPHT, NPATT), N_Int_Steps(NPHT, NPATT);
inline ksx::Array<double, 3> Direct_Cell(NPHT, 6, NPATT);
// Per phase, written by every contributing profile block.
inline ksx::Array<int, 1> IstrainModel(NPHT);  // ModS is in the control data
inline ksx::Array<std::string, 1> Cell_Info(NPHT);   // 80 characters
inline ksx::Array<double, 2> Size_Axis(4, NPHT), Strain_Axis(4, NPHT), Shift_Axis(4, NPHT);
inline ksx::Array<int, 3> Size_Conditions(8, 9, NPHT);   // h k l n1..n5 of condition i
inline ksx::Array<int, 1> N_Plain_Size_Cond(NPHT);
inline ksx::Array<int, 3> Shift_Conditions(5, 10, NPHT);  // n1..n5 of condition i
inline ksx::Array<int, 1> Chiral_Flag(NPHT);
inline ksx::Array<double, 3> Cell_Transform(NPHT, 3, 3);
inline ksx::Array<double, 2> Cell_Origin(NPHT, 3);

// ---- Restraints of a phase (at most 500 of each kind) ----
inline constexpr int NCONST = 500;
struct Distance_Restraint {
  std::string Label1, Label2;  // 4 characters
  int Rot = 0;
  std::array<double, 3> Trans{};
  double Dist = 0.0, Sigma = 0.0;
  int Atom1 = 0, Atom2 = 0;
  double Calc = 0.0;  // distance computed in the last cycle (restraint routine)
};
struct Angle_Restraint {
  std::string Label1, Label2, Label3;
  int Rot2 = 0, Rot3 = 0;
  std::array<double, 3> Trans2{}, Trans3{};
  double Angle = 0.0, Sigma = 0.0;
  int Atom1 = 0, Atom2 = 0, Atom3 = 0;
  double Calc = 0.0;  // angle computed in the last cycle (restraint routine)
};
struct Moment_Restraint {
  std::string Species;  // 2 characters
  double Moment = 0.0, Sigma = 0.0;
};
inline ksx::Array<std::vector<Distance_Restraint>, 1> Distance_Restraints(NPHT);
inline ksx::Array<std::vector<Angle_Restraint>, 1> Angle_Restraints(NPHT);
inline ksx::Array<std::vector<Moment_Restraint>, 1> Moment_Restraints(NPHT);

// ---- Magnetic atoms, symmetry modes, phase commands, integrated patterns, .spr points ----
// Propagation vectors (0..48) of a phase that carry magnetic atoms (Mag) or displacement
// components (Dep), Mag_Vector_Flag(phase, k).
inline ksx::Array<int, 2> Mag_Vector_Flag(ksx::Bounds{1, NPHT}, ksx::Bounds{0, Max_Prop_Vectors});
inline ksx::Array<int, 2> Dep_Vector_Flag(ksx::Bounds{1, NPHT}, ksx::Bounds{0, Max_Prop_Vectors});
inline bool Modes_Present = false;
inline ksx::Array<int, 1> N_vector_modes(NPHT), Amp_Count(NPHT);
// Phase-command switches (Layer_Axis, Layer_Order and Eff_Moment are in the reflection lists).
inline ksx::Array<int, 1> Mag_Merge(NPHT), Save_Mag_Strf(NPHT), Content_Given(NPHT);
// Cell content of the run (CONTENT): symbol (2 characters), count and element number.
inline constexpr int Max_Content_Species = 16;
struct Content_Entry {
  std::string Symbol;
  int Count = 0, Z = 0;
};
inline int N_species = 0;
inline std::array<Content_Entry, Max_Content_Species> Cell_Content{};
// Integrated-intensity pattern: the multiphase switch of the VARY line.
inline ksx::Array<int, 1> Laue_Multiphase(NPATT);
// Points of a profile-points file (.spr).
struct Spr_Point {
  double Yobs = 0.0, Ycal = 0.0, Backg = 0.0, Var = 0.0, X = 0.0;
  int N_Contrib = 0, Last_From_End = 0, First_From_End = 0;
  std::vector<double> Contrib;
};
inline int N_Spr_Points = 0, Spr_Neff = 0;
inline double Spr_Sum_Yobs = 0.0, Spr_Mean_Var = 0.0;
inline std::vector<Spr_Point> Spr_Points;
// Basis functions of a magnetic phase in basis mode (Isy = -2): per stored operator, per
// representation 1..|Ireps|, the N_Bas real (BASR) and imaginary (BASI) 3-vectors.
struct Operator_Basis {
  std::vector<std::vector<std::array<double, 3>>> Real, Imag;
};
inline ksx::Array<std::vector<Operator_Basis>, 1> Basis_Functions(NPHT);
// Reads the .spr file of pattern n (Spr_File_Names(n)); Pcr_Error 100 when it cannot be opened.
void Read_Spr_File(int n);
// Phase commands: one stored line of the COMMANDS block, and the FILE_HKL lines of a phase.
void Interpret_Phase_Command(int phase, const std::string& line);
void Apply_Hkl_File_Commands(int phase);
// The reflection file of a phase whose intensities it gives (|Jbt| = 3): its second line, cut to
// 512 characters (empty when the file has fewer lines). A file that cannot be opened stops the
// program with " => Error opening the file <name> when checking <checking>".
std::string Hkl_File_Header(const std::string& name, const std::string& checking);
// The space-group symbol of the phase's reflection files ("SPGR: <symbol>;" on their second
// line) replaces symbol when it names another group.
void Apply_Hkl_File_Space_Group(int phase, std::string& symbol);
// The cell of the reflection file of the phase for the pattern ("CELL:" and six numbers on its
// second line) replaces the cell of the control file when they differ by more than 4 in all.
void Apply_Hkl_File_Cell(int phase, int pattern);
// Special reflections of a phase in a pattern (Nsp_Ref lines).
void Read_Special_Reflections(int phase, int pattern);
// Set block of an integrated-intensity pattern (Uni = 10).
void Read_Pcr_File_Names(int pattern);

// Back to the start state of a read.
void Reset_Reader_Data();

}  // namespace tavrel
