// The data of a run of the representation-analysis program: the job read from the input, the
// irreducible representations of the little group, the sites, and the results of the current
// site, as blocks of one job object (a fresh one starts a fresh run).
#pragma once

#include <array>
#include <complex>
#include <string_view>
#include <string>
#include <vector>

#include "refine_support/ksx_propagation_vectors.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace Modalix {

using Mat3i = std::array<std::array<int, 3>, 3>;
using Vec3 = std::array<double, 3>;

inline constexpr int Max_Ops = 48;
inline constexpr int Max_Irreps = 24;
inline constexpr int Max_Dim = 6;
inline constexpr int Max_Sites = 250;
inline constexpr int Max_Site_Atoms = 48;

// Report and block-file units.
inline constexpr int Input_Unit = 1;
inline constexpr int Bsr_Unit = 2;
inline constexpr int Tv_Unit = 4;

// Ends the run from anywhere inside the program; the main program catches it and returns the
// status (0 for the normal stops the program makes, 1 after an error in the input).
struct Run_Stop {
  int status = 0;
};

// Irreps of G_k: operator s of G_k is Rot_Gk[s], Tr_Gk[s]; the matrix element (r, c) of irrep j
// for operator s is Irrep_Mod[s][j][r][c] exp(2 pi i Irrep_Phase[s][j][r][c]).
using Irrep_Block = std::array<std::array<std::array<std::array<double, Max_Dim>, Max_Dim>, Max_Irreps>, Max_Ops>;
struct Little_Group_Irreps_Type {
  int N_Ops_Gk = 0;
  int N_Irreps = 0;
  std::array<int, Max_Irreps> Irrep_Dim{};
  std::array<std::string, Max_Ops> Op_Label_Gk{};
  std::array<Mat3i, Max_Ops> Rot_Gk{};
  std::array<Vec3, Max_Ops> Tr_Gk{};
  Irrep_Block Irrep_Mod{};
  Irrep_Block Irrep_Phase{};
  std::array<std::array<double, Max_Ops>, Max_Irreps> Char_Re{};  // [irrep][operator]
  std::array<std::array<double, Max_Ops>, Max_Irreps> Char_Im{};
  std::array<double, Max_Ops> Phase_Kt{};
};

// Texts and determinants of the operators of G_k, as the listing and the Seitz symbols use them.
struct Gk_Operators_Block {
  std::array<std::string, Max_Ops> Op_Text_Gk{};
  std::array<int, Max_Ops> Det_Gk{};
};

// ---- Main program ----
struct Main_Block {
  std::string File_Code;
  std::string Input_File;
  std::string Bsr_File;
  int N_Input_Lines = 0;
  bool Write_Failed = false;  // a report or block-file line could not be written
  bool Console_Quiet = false;  // no console lines (the fuzz target)
};

// ---- Job data ----
struct Job_Block {
  std::vector<std::string> Input_Lines;
  std::string Job_Title;
  std::string Spg_Symbol;
  std::string Gen_Text;
  bool Spg_Given = false;
  bool Gen_Known = false;
  bool Lg_Given = false;
  Vec3 Kvec{};
  std::string Bz_Label;
  bool Kvec_Done = false;
  bool K_Equiv_Minus_K = false;
  bool Basir_Given = false;
  int Vector_Type = 1;  // 1 polar vectors, 0 axial vectors
  int Cel_Option = 1;
  KSX_Crystallographic_Symmetry::SpaceGroup_Type Spg;
  std::string Lat_Type = "P";
  KSX_Propagation_Vectors::Little_Group_K Gk_Group;
  std::vector<int> Lg_Op_Lines;  // input line of each operator of the LITTLE_GROUP block read
};

// ---- Sites ----
struct Sites_Block {
  int N_Sites = 0;
  std::array<int, Max_Sites> Site_N_Atoms{};
  std::vector<std::array<std::string, Max_Site_Atoms>> Site_Atom_Label =
      std::vector<std::array<std::string, Max_Site_Atoms>>(Max_Sites);
  std::array<std::array<Vec3, Max_Site_Atoms>, Max_Sites> Site_Atom_Pos{};
  std::vector<std::array<std::string, Max_Site_Atoms>> Site_Atom_Op =
      std::vector<std::array<std::string, Max_Site_Atoms>>(Max_Sites);
  std::vector<std::array<std::string, Max_Site_Atoms>> Site_Atom_Symop =
      std::vector<std::array<std::string, Max_Site_Atoms>>(Max_Sites);
  bool Atoms_Given = false;
  bool Too_Many_Sites = false;
  std::vector<std::string> Split_Messages;
  int N_Split = 0;
};

// ---- Representations of the current site ----
struct Site_Representations_Block {
  std::array<Mat3i, Max_Ops> Vec_Rep{};
  std::array<double, Max_Ops> Chi_V{};
  std::array<double, Max_Ops> Chi_P_Re{};
  std::array<double, Max_Ops> Chi_P_Im{};
  std::array<std::array<int, Max_Site_Atoms>, Max_Ops> Perm_Atom{};      // [g][j], 1-based atom
  std::array<std::array<Vec3, Max_Site_Atoms>, Max_Ops> Ret_Vec{};       // [g][j]
  std::array<std::array<double, Max_Site_Atoms>, Max_Ops> Atom_Phase{};  // [g][j]
};

// ---- Decomposition ----
struct Decomposition_Block {
  std::array<int, Max_Irreps> N_Nu{};
  std::array<int, Max_Irreps> N_Nu_Perm{};
};

// ---- Basis functions of the current irrep ----
struct Basis_Block {
  std::vector<double> Real_Constants;  // at most 50, named by Constant_Names
};

// One run of the program: every block above, one instance a run, passed to the routines that
// use it.
struct Modalix_Job {
  Main_Block Main;
  Job_Block Job;
  Little_Group_Irreps_Type Little_Group_Irreps;
  Gk_Operators_Block Gk_Operators;
  Sites_Block Sites;
  Site_Representations_Block Site_Representations;
  Decomposition_Block Decomposition;
  Basis_Block Basis;
};

// Fractions that k components snap to, as values and as texts.
inline constexpr std::array<double, 11> Frac_Values = {1.0 / 2, 1.0 / 3, 2.0 / 3, 1.0 / 4, 3.0 / 4,
                                                       1.0 / 6, 5.0 / 6, 1.0 / 8, 3.0 / 8, 5.0 / 8,
                                                       7.0 / 8};

// ---- Basis functions of the current irrep ----
inline constexpr std::string_view Coef_Letters = "uvwpqrabcdefglmnstUVWPQRABCDEFGLMNST";
inline const std::array<std::string, 50> Constant_Names = [] {
  std::array<std::string, 50> n;
  const char* heads = "rpqst";
  for (int i = 0; i < 50; ++i) n[i] = std::string(1, heads[i / 10]) + static_cast<char>('0' + i % 10);
  return n;
}();

// The Fourier-coefficient expression of atom j (0-based) from the normalised basis functions
// (per function the 3N complex components), and the text join of three component expressions.
std::string Sk_Expression(Modalix_Job& M, int j, const std::vector<std::vector<std::complex<float>>>& basis);
std::string Join_Component_Expressions(const std::string& X, const std::string& Y, const std::string& Z);


// Steps of the run, in the order the main program calls them.
void Read_Modalix_Input(Modalix_Job& M, int n_lines);
void Write_Irreps_Symbolic(Modalix_Job& M);
std::string Build_Seitz_Symbol(const std::string& op_text, const std::string& element_text, std::string& intl);
void Calc_Site_Representations(Modalix_Job& M, int s);
// Site s (1-based): the G_k operator and centring translation that bring atom 1 onto each atom
// (images reduced into the cell), the same up to any lattice translation (ending the run when an
// atom cannot be reached), and the atom that x returns to by a lattice translation d.
void Match_Site_Atoms(Modalix_Job& M, int s);
void Check_Site_Sublattice(Modalix_Job& M, int s);
void Find_Returning_Vector(Modalix_Job& M, int s, const Vec3& x, int& j, Vec3& d);
void Decompose_Representations(Modalix_Job& M);
void Calc_Basis_Functions(Modalix_Job& M, int s);

// Writes one line to a unit and notes a failed write (the main program reports it at the end).
void out(Modalix_Job& M, int unit, std::string_view text);
// One line to the console (nothing while the job's Console_Quiet is set, as in the fuzz target).
void console(const Modalix_Job& M, std::string_view text);

// The whole run: args[0] the program name, args[1] the optional code; answers to the prompt
// come from standard input. Returns the exit status; M holds the run's data after it.
int Modalix_Main(const std::vector<std::string>& args, Modalix_Job& M);
int Modalix_Main(const std::vector<std::string>& args);

}  // namespace Modalix
