// KSX_Bond_Valence: bond-valence configurations of a crystal structure (atoms, ionic species
// and their radii), the internal table of bond-valence parameters and the species tables built
// from it, bond-valence sums with their listing and summary file, bond-valence maps, and cost
// functions for structure searches.
//
// The species tables belong to the module: one configuration at a time is worked on.
// Failures set Bvs_Error and Bvs_Error_Text; nothing here prints (except the listing and the
// files the routines are asked to write), throws or exits.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ksx_atoms.h"
#include "formats/ksx_structure_geometry.h"
#include "math/ksx_array.h"
#include "math/ksx_const_table.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace KSX_Bond_Valence {

using Xtal_Atom_Type = KSX_Atoms::Xtal_Atom_Type;
using Cell_Type = KSX_Crystal_Metrics::Cell_Type;
using SpaceGroup_Type = KSX_Crystallographic_Symmetry::SpaceGroup_Type;
using Coord_Table_Type = KSX_Structure_Geometry::Coord_Table_Type;

// ---- Configuration and species ----

// A bond-valence configuration: the atoms of the asymmetric unit and the species they form.
// Of each atom the module keeps its species index in Aux_Index[0], its bond-valence occupancy
// and standard deviation in Aux_Var[0] and Aux_Var[1], and its effective coordination number in
// Aux_Var[2]. Species(i) is Species[i-1]: cations 1..N_Cations, then anions.
struct Bvs_Atom_List_Type {
  int Num_Atoms = 0;
  int N_Spec = 0;
  int N_Anions = 0;
  int N_Cations = 0;
  double Tol = 20.0;            // percent, on the sum of two ionic radii
  double N_Atoms_UCell = 0.0;   // atoms in the conventional cell
  std::vector<std::string> Species;  // 4 characters each ("FE+3", "O-2")
  std::vector<double> Radius;        // Angstrom, same order as Species
  std::vector<Xtal_Atom_Type> Atom;  // Atom(i) is Atom[i-1]
};

// One anion the module knows, with its effective radius in Angstrom.
struct Bvs_Anion_Type {
  std::string_view Symb;
  double Radius;
};

// The 14 anions, in the order of the anion columns of the parameter table.
inline constexpr std::array<Bvs_Anion_Type, 14> Bvs_Anion_Table = {{
    {"O-2", 1.40}, {"F-1", 1.19}, {"CL-1", 1.67}, {"BR-1", 1.95}, {"I-1", 2.16},
    {"S-2", 1.84}, {"SE-2", 1.98}, {"TE-2", 2.21}, {"N-3", 1.71}, {"P-3", 2.12},
    {"AS-3", 2.22}, {"H-1", 2.08}, {"O-1", 1.35}, {"SE-1", 1.80},
}};

// Module error state (text at most 150 characters). Only Reset_Bvs_Error and Calc_BVS clear it;
// the other routines set it on a failure and leave it as it is otherwise.
inline bool Bvs_Error = false;
inline std::string Bvs_Error_Text;

// Bvs_Error false, Bvs_Error_Text blank.
void Reset_Bvs_Error();

// Num_Atoms = n, counts 0, Tol 20, N_Atoms_UCell 0; Atom gets at least max(n, 0) records and
// records 1..n are set to the initial atom record.
void Alloc_Bvs_Atom_List(int n, Bvs_Atom_List_Type& A);
// Releases the atoms; Num_Atoms and the species counts become 0.
void Free_Bvs_Atom_List(Bvs_Atom_List_Type& A);
// Species, radii, bond-valence occupancies and species indices of the atoms. Mult is the
// general multiplicity of the space group (scales the occupancies so that the first atom is
// fully occupied), Tol the tolerance in percent.
void Set_Bvs_Species(Bvs_Atom_List_Type& A, std::optional<int> Mult = std::nullopt,
                     std::optional<double> Tol = std::nullopt);

// ---- Parameter table and species tables ----

// One row of the internal parameter table: d0, B0 (Angstrom) and source number per anion of
// Bvs_Anion_Table; ref 0 where the table has no parameters.
struct Bvs_Par_Type {
  std::string cation;  // 4 characters
  std::array<double, 14> d0{};
  std::array<double, 14> B0{};
  std::array<int, 14> ref{};
};

// The internal table (247 rows), present only while Set_Bvs_Table works (or after one of its
// error returns). The rows are constant and stay in place through every build and release.
const std::vector<Bvs_Par_Type>& bvs_param_table_rows();
inline ksx::Const_Table<Bvs_Par_Type> Bvs_Param_Table{bvs_param_table_rows};

// Texts of the sources, numbered 0 ("Unknown") to 32.
extern const std::array<std::string_view, 33> Bvs_References;

// Species tables of the configuration last given to Set_Bvs_Table, N_Spec x N_Spec in the order
// of its species, symmetric: d0 and B0 (Angstrom) and the source number of each pair (0 for
// parameters of a parameter line).
inline ksx::Matrix<double> Table_d0;
inline ksx::Matrix<double> Table_b;
inline ksx::Matrix<int> Table_ref;

// Makes the internal table present (the same constant rows at every call); marks it absent.
void Bvs_Param_Table_Init();
void Free_Bvs_Param_Table();
// Species tables of A from the internal table; cations the table lacks take their parameters
// from the N parameter lines ("cation anion d0 [B0]") when they are given.
void Set_Bvs_Table(Bvs_Atom_List_Type& A);
void Set_Bvs_Table(Bvs_Atom_List_Type& A, int N, const std::vector<std::string>& Lines);
// Writes the pairs of the first N lines into the species tables (ref 0).
void Set_Bvs_Pair_Params(Bvs_Atom_List_Type& A, int N, const std::vector<std::string>& Lines);

// ---- Bond-valence sums and report ----

// s = exp((d0 - d)/B0) and its standard deviation s * sd / B0.
void Calc_Bond_Valence(double d0, double B0, double d, double sd, double& s, double& ss);

// Bond-valence sums of the atoms of A from the geometry module's coordination table, computed
// for the same atoms, in the same order: listing on Lun, summary file
// "<Filecode>_sum.bvs" or "summary.bvs". With Lines (N of them), the pair parameters are
// applied first.
void Calc_BVS(Bvs_Atom_List_Type& A, int Lun,
              const std::optional<std::string>& Filecode = std::nullopt);
void Calc_BVS(Bvs_Atom_List_Type& A, int Lun, int N,
              const std::vector<std::string>& Lines,
              const std::optional<std::string>& Filecode = std::nullopt);

// ---- Bond-valence map ----

// Bond-valence sum of the probe species on an Na x Nb x Nc grid of the cell, written to
// "<Filecode>.map".
void Calc_Bvs_Map(Bvs_Atom_List_Type& A, const SpaceGroup_Type& SpG, const Cell_Type& Cell,
                  const std::string& Filecode, int Na, int Nb, int Nc, const std::string& Probe,
                  double Drmax);

// ---- Cost functions ----

// GII(a) (GII(c) when Cform is given) of A with the neighbours of the geometry module's
// coordination table (as for Calc_BVS), and
// in Rep the repulsion of like-charged neighbours; stores each atom's effective coordination
// number.
void Cost_BVS(Bvs_Atom_List_Type& A, double& Cost,
              double* Rep = nullptr, std::optional<int> Cform = std::nullopt);
// GII(a) of A and in Energy the Coulomb and repulsion terms of like-charged neighbours.
void Cost_BVS_Coulomb(Bvs_Atom_List_Type& A, double& Cost,
                      double& Energy);

namespace detail {
// One row of the generated parameter data.
struct Bvs_Param_Row {
  std::string_view cation;
  std::array<double, 14> d0;
  std::array<double, 14> B0;
  std::array<int, 14> ref;
};
extern const std::array<Bvs_Param_Row, 247> Bvs_Param_Data;
// True when the species tables and radii are those of A (N_Spec x N_Spec); otherwise sets the
// error state with a message saying so.
bool check_species_tables(const Bvs_Atom_List_Type& A);
// True when species index e has a row and a column in Table_d0 and Table_b.
bool species_in_tables(int e);
// True when Atom holds the Num_Atoms records of A; otherwise sets the error state.
bool check_atom_array(const Bvs_Atom_List_Type& A);
// True when the coordination table holds n atoms; otherwise sets the error state.
bool check_coordination_table(const Coord_Table_Type& Table, int n);
// Sets the module's error state with text (at most 150 characters).
void set_error(const std::string& text);
}  // namespace detail

}  // namespace KSX_Bond_Valence
