// Program-wide data of the representation-analysis program: the job read from the input, the
// irreducible representations of the little group, the sites, and the results of the current
// site. Everything lives for one run; Reset_Modalix_Data starts a fresh one.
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

inline Little_Group_Irreps_Type Little_Group_Irreps;
inline std::array<std::string, Max_Ops> Op_Text_Gk{};
inline std::array<int, Max_Ops> Det_Gk{};

// ---- Main program ----
inline std::string File_Code;
inline std::string Input_File;
inline std::string Bsr_File;
inline int N_Input_Lines = 0;

// ---- Job data ----
inline std::vector<std::string> Input_Lines;
inline std::string Job_Title;
inline std::string Spg_Symbol;
inline std::string Gen_Text;
inline bool Spg_Given = false;
inline bool Gen_Known = false;
inline bool Lg_Given = false;
inline Vec3 Kvec{};
inline std::string Bz_Label;
inline bool Kvec_Done = false;
inline bool K_Equiv_Minus_K = false;
inline bool Basir_Given = false;
inline int Vector_Type = 1;  // 1 polar vectors, 0 axial vectors
inline int Cel_Option = 1;
inline KSX_Crystallographic_Symmetry::SpaceGroup_Type Spg;
inline std::string Lat_Type = "P";
inline KSX_Propagation_Vectors::Little_Group_K Gk_Group;

// ---- Sites ----
// The text tables are built at start-up (a constant-initialised table of that many strings is too
// large for some compilers' constant evaluation).
inline int N_Sites = 0;
inline std::array<int, Max_Sites> Site_N_Atoms{};
inline std::vector<std::array<std::string, Max_Site_Atoms>> Site_Atom_Label =
    std::vector<std::array<std::string, Max_Site_Atoms>>(Max_Sites);
inline std::array<std::array<Vec3, Max_Site_Atoms>, Max_Sites> Site_Atom_Pos{};
inline std::vector<std::array<std::string, Max_Site_Atoms>> Site_Atom_Op =
    std::vector<std::array<std::string, Max_Site_Atoms>>(Max_Sites);
inline std::vector<std::array<std::string, Max_Site_Atoms>> Site_Atom_Symop =
    std::vector<std::array<std::string, Max_Site_Atoms>>(Max_Sites);
inline bool Atoms_Given = false;
inline bool Too_Many_Sites = false;
inline std::vector<std::string> Split_Messages;
inline int N_Split = 0;

// ---- Representations of the current site ----
inline std::array<Mat3i, Max_Ops> Vec_Rep{};
inline std::array<double, Max_Ops> Chi_V{};
inline std::array<double, Max_Ops> Chi_P_Re{};
inline std::array<double, Max_Ops> Chi_P_Im{};
inline std::array<std::array<int, Max_Site_Atoms>, Max_Ops> Perm_Atom{};       // [g][j], 1-based atom
inline std::array<std::array<Vec3, Max_Site_Atoms>, Max_Ops> Ret_Vec{};        // [g][j]
inline std::array<std::array<double, Max_Site_Atoms>, Max_Ops> Atom_Phase{};   // [g][j]

// ---- Decomposition ----
inline std::array<int, Max_Irreps> N_Nu{};
inline std::array<int, Max_Irreps> N_Nu_Perm{};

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
inline std::vector<double> Real_Constants;  // at most 50, named by Constant_Names

// The Fourier-coefficient expression of atom j (0-based) from the normalised basis functions
// (per function the 3N complex components), and the text join of three component expressions.
std::string Sk_Expression(int j, const std::vector<std::vector<std::complex<float>>>& basis);
std::string Join_Component_Expressions(const std::string& X, const std::string& Y, const std::string& Z);

// Clears every item above, as at the start of a run.
void Reset_Modalix_Data();

// Steps of the run, in the order the main program calls them.
void Read_Modalix_Input(int n_lines);
void Write_Irreps_Symbolic();
std::string Build_Seitz_Symbol(const std::string& op_text, const std::string& element_text, std::string& intl);
void Calc_Site_Representations(int s);
// Site s (1-based): the G_k operator and centring translation that bring atom 1 onto each atom
// (images reduced into the cell), the same up to any lattice translation (ending the run when an
// atom cannot be reached), and the atom that x returns to by a lattice translation d.
void Match_Site_Atoms(int s);
void Check_Site_Sublattice(int s);
void Find_Returning_Vector(int s, const Vec3& x, int& j, Vec3& d);
void Decompose_Representations();
void Calc_Basis_Functions(int s);

// Writes one line to a unit and notes a failed write (the main program reports it at the end).
void out(int unit, std::string_view text);
// One line to the console (nothing while Console_Quiet is set, as in the fuzz target).
inline bool Console_Quiet = false;
void console(std::string_view text);

// The whole run: args[0] the program name, args[1] the optional code; answers to the prompt
// come from standard input. Returns the exit status.
int Modalix_Main(const std::vector<std::string>& args);

}  // namespace Modalix
