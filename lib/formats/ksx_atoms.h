// KSX_Atoms: the atom record and the atom list that every structure reader fills and every
// writer, geometry and structure-factor routine reads; their initialisation, copy and release;
// equivalent isotropic displacements; pair keys of two labels; the expansion of a list by
// symmetry and the merging of density peaks with the atoms; the atom table, the binary atom
// block; and the atoms of one unit cell with their neighbour tables.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/ksx_array.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace KSX_Atoms {

using Cell_Type = KSX_Crystal_Metrics::Cell_Type;
using SpaceGroup_Type = KSX_Crystallographic_Symmetry::SpaceGroup_Type;

// ---- Records and module state ----

// One atom. Texts hold their trimmed content within the widths noted (the binary block writes
// them blank-padded to those widths).
struct Xtal_Atom_Type {
  std::string Label;         // 10 characters
  std::string Chem_Symbol;   // 2 characters, left-adjusted
  std::string Species;       // 4 characters, e.g. Fe3+
  bool Active = true;        // takes part in expansion
  int Z = 0;                 // atomic number
  int Mult = 1;              // site multiplicity
  std::array<double, 3> X{};        // fractional coordinates
  std::array<double, 3> X_Sigma{};
  std::array<double, 3> X_Code{};   // refinement codes as read (0 fixed)
  std::array<int, 3> X_Index{};
  double Occ = 0.0;                 // no occupancy until a reader sets one
  double Occ_Sigma = 0.0;
  double Occ_Code = 0.0;
  int Occ_Index = 0;
  double Biso = 0.0;                // Angstrom**2
  double Biso_Sigma = 0.0;
  double Biso_Code = 0.0;
  int Biso_Index = 0;
  std::string U_Kind = "none";         // "u_ij", "b_ij", "beta" or "none" (4 characters)
  std::string Thermal_Type = "isotr";  // "isotr" or "aniso" (5 characters)
  std::array<double, 6> U{};           // order 11 22 33 12 13 23, convention of U_Kind
  std::array<double, 6> U_Sigma{};
  double Ueq = 0.0;                    // Angstrom**2
  std::array<double, 6> U_Code{};
  std::array<int, 6> U_Index{};
  double Charge = 0.0;
  double Moment = 0.0;
  std::array<int, 5> Aux_Index{};
  int N_Aux = 0;
  std::array<double, 10> Aux_Var{};
  std::string Info = "None";           // 40 characters
};

// A list of atoms. Atom i (1-based) is Atom[i-1]; an empty vector is a list without records.
// After a successful initialisation Atom holds max(N_Atoms, 0) records.
struct Xtal_Atom_List_Type {
  int N_Atoms = 0;
  std::vector<Xtal_Atom_Type> Atom;
};

// The extended atom record: the fields of Xtal_Atom_Type (Info blank at the start), then the
// extension blocks, all zero at the start. Nothing in the suite reads the extension.
struct Xtal_Atom_Ext_Type {
  std::string Label;
  std::string Chem_Symbol;
  std::string Species;
  bool Active = true;
  int Z = 0;
  int Mult = 1;
  std::array<double, 3> X{};
  std::array<double, 3> X_Sigma{};
  std::array<double, 3> X_Code{};
  std::array<int, 3> X_Index{};
  double Occ = 0.0;
  double Occ_Sigma = 0.0;
  double Occ_Code = 0.0;
  int Occ_Index = 0;
  double Biso = 0.0;
  double Biso_Sigma = 0.0;
  double Biso_Code = 0.0;
  int Biso_Index = 0;
  std::string U_Kind = "none";
  std::string Thermal_Type = "isotr";
  std::array<double, 6> U{};
  std::array<double, 6> U_Sigma{};
  double Ueq = 0.0;
  std::array<double, 6> U_Code{};
  std::array<int, 6> U_Index{};
  double Charge = 0.0;
  double Moment = 0.0;
  std::array<int, 5> Aux_Index{};
  int N_Aux = 0;
  std::array<double, 10> Aux_Var{};
  std::string Info;
  // Extension.
  int Ext_Count = 0;
  std::array<double, 12> Ext_Values{};
  std::array<double, 288> Ext_Table{};
  std::array<std::array<double, 12>, 3> Ext_Vectors{};
  std::array<std::array<std::array<double, 12>, 12>, 3> Ext_Matrices{};
};

struct Xtal_Atom_Ext_List_Type {
  int N_Atoms = 0;
  std::vector<Xtal_Atom_Ext_Type> Atom;
};

// The atoms of one unit cell with neighbour tables (N atoms of capacity, K = Max_Neighbours).
// An empty array is one the record does not hold. Label(i) is Label[i-1]; X(k, i), Aux_Var(k, i),
// Neighbour_Atom(i, j), Neighbour_Dist(i, j), Neighbour_Trans(k, i, j) as the design writes them.
struct Cell_Atoms_Type {
  int N_Atoms = 0;
  std::vector<std::string> Label;        // 10 characters each, N
  ksx::Matrix<double> X;                 // 3 x N
  std::vector<double> Charge;            // N
  std::vector<double> Moment;            // N
  ksx::Matrix<double> Aux_Var;           // 10 x N
  std::vector<int> Neighbour_Count;      // N
  ksx::Matrix<int> Neighbour_Atom;       // N x K
  ksx::Matrix<double> Neighbour_Dist;    // N x K
  ksx::Array<double, 3> Neighbour_Trans; // 3 x N x K
  int N_Distinct_Dist = 0;
  std::vector<double> Distinct_Dist;     // K*N
  std::vector<std::string> Distinct_Pair;  // K*N pair keys of 8 characters
  // Neighbour capacity K of the arrays held (the second dimension of Neighbour_Atom).
  int Max_Neighbours = 0;
};

// Module error state, one copy per program (text at most 150 characters).
inline bool Atoms_Error = false;
inline std::string Atoms_Error_Text;

void init_err_atoms();

// ---- Atom records and atom lists ----

// Every field to its initial value.
void Init_Atom_Record(Xtal_Atom_Type& Atom);
// N_Atoms = n; the list then holds max(n, 0) fresh records. err (when given) is false on
// entry and true when the records cannot be obtained (N_Atoms is then 0).
void Init_Atom_List(int n, Xtal_Atom_List_Type& List, bool* err = nullptr);
// Releases the records; N_Atoms is left as it is.
void Free_Atom_List(Xtal_Atom_List_Type& List);
// Target becomes an independent copy of Source.
void Copy_Atom_List(const Xtal_Atom_List_Type& Source, Xtal_Atom_List_Type& Target);
// Ueq = u_equiv(cell, U) of every atom, the six values of U taken as they stand.
void Set_Atom_Ueq(const Cell_Type& Cell, Xtal_Atom_List_Type& List);
// 8-character key: label stems (text before the first "_", at most 4 characters), each in
// a 4-character half; a label without "_" gives its first 4 characters.
std::string Make_Pair_Key(std::string_view Label1, std::string_view Label2);
// True when both labels have a stem and the stems match the two halves of Key, either order.
bool Match_Pair_Key(std::string_view Label1, std::string_view Label2, std::string_view Key);

void Init_Atom_Ext_Record(Xtal_Atom_Ext_Type& Atom);
// N_Atoms = n and max(n, 0) fresh records; N_Atoms 0 and no records when they cannot be obtained.
void Init_Atom_Ext_List(int n, Xtal_Atom_Ext_List_Type& List);

// ---- Atom-list expansion and peak lists ----

// Every distinct image of every active atom under the first m operators of the group (m the
// general multiplicity when Conventional, else the reduced number, doubled for a centric group
// whether its centre lies at the origin or away from it).
void Expand_Atom_List(const SpaceGroup_Type& SpG, const Xtal_Atom_List_Type& Atoms,
                      Xtal_Atom_List_Type& Expanded, bool Conventional);
// Merges the peaks (Peaks(1:3, p) coordinates, Peaks(4, p) height, p = 1..n) with the atoms:
// atoms within 0.25 Angstrom of a symmetry image of a peak come first, marked with the peak
// number, then the other atoms, then the unmatched peaks as "Pk_" records. Peaks beyond the
// columns of the array (or with fewer than 4 rows) are not read.
void Set_Peak_List(const Cell_Type& Cell, const Xtal_Atom_List_Type& Atoms, int n,
                   const ksx::Matrix<double>& Peaks, const SpaceGroup_Type& SpG,
                   Xtal_Atom_List_Type& Result);

// ---- Atom tables and binary atom lists ----

// Text table of the atoms on Lun (6 when absent); Level 0 (default) or 1; with a cell also the
// converted tensors and principal axes of anisotropic atoms.
void Write_Atoms_Table(const Xtal_Atom_List_Type& Atoms, std::optional<int> Level = std::nullopt,
                       std::optional<int> Lun = std::nullopt, const Cell_Type* Cell = nullptr);
// Binary atom block on a unit open for unformatted output: the count, then 329 bytes per atom.
void Save_Bin_Atom_List(const Xtal_Atom_List_Type& Atoms, int Lun);
// Reads the block; ok false on a failed read. A block that ends before its count is reached
// leaves the list with the atoms actually read; the error state is not touched.
void Load_Bin_Atom_List(Xtal_Atom_List_Type& Atoms, int Lun, bool& ok);

// ---- Atoms of the unit cell ----

// Capacity N = n*mult atoms, K = max(nint(0.74048 (dmax/1.1)**3), N) neighbours; arrays already
// held keep their size. Clears every label, key and number; N_Atoms = N.
void Allocate_Cell_Atoms(int n, int mult, double dmax, Cell_Atoms_Type& Cell_Atoms);
void Free_Cell_Atoms(Cell_Atoms_Type& Cell_Atoms);
// Fills Cell_Atoms with the distinct images of every atom (conventional or primitive cell),
// listing them on Lun when Write; each atom's Mult becomes its number of images. Positions
// beyond the record's capacity are not stored.
void Set_Cell_Atoms(int Lun, bool Write, bool Conventional, const SpaceGroup_Type& SpG,
                    Xtal_Atom_List_Type& Atoms, Cell_Atoms_Type& Cell_Atoms);
void Cell_Atoms_To_Atom_List(const Cell_Atoms_Type& Cell_Atoms, Xtal_Atom_List_Type& Atoms);
void Atom_List_To_Cell_Atoms(const Xtal_Atom_List_Type& Atoms, Cell_Atoms_Type& Cell_Atoms);

}  // namespace KSX_Atoms
