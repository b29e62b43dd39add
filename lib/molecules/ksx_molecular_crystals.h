// KSX_Molecular_Crystals: molecules and crystals built of molecules. The molecule and
// molecular-crystal records and the module's error state; conversions of a molecule between
// Cartesian ("C"), fractional ("F"), spherical ("S") and Z-matrix ("Z") coordinates; the
// connectivity of a Cartesian molecule, its orientation matrix and its reference frame; readers
// of molecule blocks (from lines in memory and from an open file) and of free atoms; text
// reports; molecules and molecular crystals as atom lists; chemical formulas and the Z-matrix
// geometry of single atoms.
//
// Per-atom arrays are vectors indexed by atom: atom k (1-based) is element [k-1]. A record owns
// either all of them, each with N_Atoms entries (or more), or none. Texts hold their trimmed
// content within the widths noted; reals are double.
//
// Conversions follow one frame: the optional output record is emptied first; the input's
// coordinate letter (upper case only) and atom count are tested; the work is done on a full
// copy, which then becomes the output, or replaces the input when no output is given. An
// N_Atoms beyond the length of any per-atom array is refused by the one-step conversions (the
// two-step ones meet it through their first step). A failure sets Molecule_Error
// and leaves the input unchanged. The conversions, the connectivity and the atom lists set the
// error state but never clear it, neither on entry nor on success: a caller that tests it
// afterwards calls Reset_Molecule_Error before the call. Only the readers and Fix_Reference
// clear it at their start.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ksx_atoms.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace KSX_Molecular_Crystals {

using Cell_Type = KSX_Crystal_Metrics::Cell_Type;
using SpaceGroup_Type = KSX_Crystallographic_Symmetry::SpaceGroup_Type;
using Xtal_Atom_Type = KSX_Atoms::Xtal_Atom_Type;
using Xtal_Atom_List_Type = KSX_Atoms::Xtal_Atom_List_Type;
using Vec3 = std::array<double, 3>;
using Mat3 = std::array<std::array<double, 3>, 3>;

// ---- Molecule records and error state ----

// One molecule. Atom_Coord holds x, y, z ("C", the molecule's own frame), fractional x, y, z
// ("F"), distance, polar angle and azimuth in degrees ("S"), or distance to N1, bond angle
// i-N1-N2 and torsion i-N1-N2-N3 in degrees ("Z"), N1..N3 being Atom_Connectivity.
// A placed molecule (In_Crystal) has atom k at Centre + Orth_Cr_cel (Euler_Matrix r_k).
struct Molecule_Type {
  std::string Molecule_Name;     // 80 characters
  int N_Atoms = 0;
  bool In_Crystal = false;       // Centre, Orientation and the tensors are meaningful
  bool Euler_Matrix_Set = false; // Euler_Matrix belongs to Rotation_Type and Orientation
  bool Connectivity_Set = false; // every atom refers to earlier atoms as a Z-matrix needs
  std::string Rotation_Type;     // 1 character: "E" Euler angles, "P" polar angles
  std::string Coordinates_Type;  // 1 character: "C", "F", "S" or "Z"
  std::string Thermal_Type;      // 3 characters: "T", "L", "S" in positions 1, 2, 3
  Vec3 Centre{};                 // fractional
  Vec3 Centre_Codes{};
  std::array<int, 3> Centre_Aux{};
  Vec3 Orientation{};            // degrees
  Vec3 Orientation_Codes{};
  std::array<int, 3> Orientation_Aux{};
  std::array<double, 6> T_Tensor{};  // T11 T22 T33 T12 T13 T23
  std::array<double, 6> T_Codes{};
  std::array<int, 6> T_Aux{};
  std::array<double, 6> L_Tensor{};  // L11 L22 L33 L12 L13 L23
  std::array<double, 6> L_Codes{};
  std::array<int, 6> L_Aux{};
  Mat3 S_Tensor{};                   // S_Tensor[i][j] = S(i+1, j+1)
  Mat3 S_Codes{};
  std::array<std::array<int, 3>, 3> S_Aux{};
  Mat3 Euler_Matrix{};               // orientation matrix, m[i][j] = M(i+1, j+1)
  // Per-atom arrays.
  std::vector<std::string> Atom_Label;    // 6 characters
  std::vector<std::string> Atom_Species;  // 4 characters
  std::vector<int> Atom_Tag;
  std::vector<std::array<int, 2>> Atom_Spare_Pair;
  std::vector<Vec3> Atom_Coord;
  std::vector<Vec3> Atom_Coord_Codes;
  std::vector<std::array<int, 3>> Atom_Coord_Aux;
  std::vector<double> Atom_Biso;
  std::vector<double> Atom_Biso_Codes;
  std::vector<int> Atom_Biso_Aux;
  std::vector<double> Atom_Occ;
  std::vector<double> Atom_Occ_Codes;
  std::vector<int> Atom_Occ_Aux;
  std::vector<int> Atom_Spare;
  std::vector<std::array<int, 10>> Atom_Spare_List1;
  std::vector<std::array<int, 10>> Atom_Spare_List2;
  std::vector<std::array<int, 3>> Atom_Connectivity;  // N1 N2 N3, 0 for none
};

// A crystal built of molecules: free atoms Free_Atoms[0..N_Free-1] and molecules
// Molecules[0..N_Mol-1].
struct Molecular_Crystal_Type {
  int N_Free = 0;
  int N_Mol = 0;
  Cell_Type Cell;
  SpaceGroup_Type Space_Group;
  std::vector<Xtal_Atom_Type> Free_Atoms;
  std::vector<Molecule_Type> Molecules;
};

// Module error state, one copy per program (text at most 150 characters).
inline bool Molecule_Error = false;
inline std::string Molecule_Error_Text;

// Empties the record (no arrays, every number 0, flags false, texts blank) and, when N is given
// and positive, sizes every per-atom array for N atoms (labels and species blank, values 0).
// The error state is not touched.
void Init_Molecule_Record(Molecule_Type& Molecule, std::optional<int> N = std::nullopt);
void Reset_Molecule_Error();

// ---- Orientation matrix and conversions into Cartesian coordinates ----

// Rz(a1) Ry(a2) Rz(a3) of the three angles in degrees; with the letter "E" (upper case only)
// the first angle is raised by 90 and the third lowered by 90 first.
void Euler_Matrix_From_Angles(std::string_view Letter, double Angle1, double Angle2,
                              double Angle3, Mat3& Matrix);

// "S" to "C": x = r sin(theta) cos(phi), y = r sin(theta) sin(phi), z = r cos(theta).
void Spherical_to_Cartesian(Molecule_Type& Molecule, Molecule_Type* Molecule_Out = nullptr);

// "F" to "C". A placed molecule gives each atom about its centre in its own axes,
// Euler_Matrix^T Cr_Orth_cel (x - Centre), the matrix built from the angles when not set; any
// other molecule is taken to Cartesian axes and put into the reference frame of its atoms 1, 2
// and 3 (Fix_Orient_Cartesian, which clears the error state; a refusal of the frame stays in
// the error state, and the molecule is delivered in the Cartesian axes of the cell).
void Fractional_to_Cartesian(Molecule_Type& Molecule, const Cell_Type& Cell,
                             Molecule_Type* Molecule_Out = nullptr);

// "Z" to "C": atom 1 at the origin, atom 2 on +x, atom 3 in the xy plane (y > 0), every later
// atom placed from its three references. An atom from the fourth on with a reference 0, or a
// reference outside 1..N_Atoms, keeps its three values. While all atoms placed lie on the x
// axis, the first one off it goes into the xy plane (y > 0 for torsion 0); after that, an atom
// off the line of references that lie exactly on one line, or references on one place, are
// refused.
void Zmatrix_to_Cartesian(Molecule_Type& Molecule, Molecule_Type* Molecule_Out = nullptr);

// ---- Connectivity and the Z-matrix ----

// Linked pairs of a "C" molecule (Min_Distance <= d <= Max_Distance, 0.6 and 3.0 by default,
// never two hydrogens); renumbers the atoms once when some atom has no linked atom before it,
// then stores N1, N2, N3 of every atom in Atom_Connectivity; N3 is chosen so that N1, N2, N3
// span a plane (a normal of at least 1e-5, below which a torsion is 0) wherever an earlier atom
// allows it. Changes the molecule in place and never sets Connectivity_Set.
void Connectivity(Molecule_Type& Molecule, std::optional<double> Min_Distance = std::nullopt,
                  std::optional<double> Max_Distance = std::nullopt);

// "C" to "Z" (at least three atoms). Works out the connectivity of Molecule itself when
// Connectivity_Set is false (and sets it). A placed molecule gets the orientation of the frame
// of its atoms 1, 2 and 3 (of the first atom exactly off the line of atoms 1 and 2 when atom 3
// lies exactly on it, any frame about the line when all do) and, with a cell, the centre at its
// atom 1; without a cell its atom 1 must lie at the origin. Refused: references that repeat an
// atom or name the atom itself, an atom on the place of one of its references, and references
// exactly on one line for an atom off it, unless every earlier atom lies on that line (that
// atom then gets torsion 0 and fixes the plane).
void Cartesian_to_Zmatrix(Molecule_Type& Molecule, Molecule_Type* Molecule_Out = nullptr,
                          const Cell_Type* Cell = nullptr,
                          std::optional<double> Min_Distance = std::nullopt,
                          std::optional<double> Max_Distance = std::nullopt);

// "S" to "Z" through Spherical_to_Cartesian and Cartesian_to_Zmatrix.
void Spherical_to_Zmatrix(Molecule_Type& Molecule, Molecule_Type* Molecule_Out = nullptr,
                          const Cell_Type* Cell = nullptr);

// ---- Reference atoms and reference frame ----

// Moves atoms N_Origin, N_XAxis and N_XYPlane (1, 2, 3 by default) to positions 1, 2 and 3,
// the others following in their order; renumbers Atom_Connectivity when Connectivity_Set.
// Clears the error state first. Indices outside 1..N_Atoms are refused.
void Fix_Reference(Molecule_Type& Molecule, Molecule_Type* Molecule_Out = nullptr,
                   std::optional<int> N_Origin = std::nullopt,
                   std::optional<int> N_XAxis = std::nullopt,
                   std::optional<int> N_XYPlane = std::nullopt);

// Reorders as Fix_Reference, then moves the atoms (taken as Cartesian, whatever the letter)
// into the frame of atoms 1, 2, 3: atom 1 at the origin, atom 2 on +X, atom 3 in the XY plane
// with Y > 0. Axes_Matrix receives the axes as columns. A molecule of fewer than three atoms,
// or reference atoms on one place or exactly on one line, is refused.
void Fix_Orient_Cartesian(Molecule_Type& Molecule, Molecule_Type* Molecule_Out = nullptr,
                          std::optional<int> N_Origin = std::nullopt,
                          std::optional<int> N_XAxis = std::nullopt,
                          std::optional<int> N_XYPlane = std::nullopt,
                          Mat3* Axes_Matrix = nullptr);

// ---- Conversions out of Cartesian coordinates and the two-step conversions ----

// "C" to "F" for a placed molecule: Centre + Orth_Cr_cel (Euler_Matrix x).
void Cartesian_to_Fractional(Molecule_Type& Molecule, const Cell_Type& Cell,
                             Molecule_Type* Molecule_Out = nullptr);
// "C" to "S": distance, polar angle and azimuth (degrees) about the frame's origin.
void Cartesian_to_Spherical(Molecule_Type& Molecule, Molecule_Type* Molecule_Out = nullptr);

void Zmatrix_to_Fractional(Molecule_Type& Molecule, const Cell_Type& Cell,
                           Molecule_Type* Molecule_Out = nullptr);
void Spherical_to_Fractional(Molecule_Type& Molecule, const Cell_Type& Cell,
                             Molecule_Type* Molecule_Out = nullptr);
void Zmatrix_to_Spherical(Molecule_Type& Molecule, Molecule_Type* Molecule_Out = nullptr);
void Fractional_to_Spherical(Molecule_Type& Molecule, const Cell_Type& Cell,
                             Molecule_Type* Molecule_Out = nullptr);
void Fractional_to_Zmatrix(Molecule_Type& Molecule, const Cell_Type& Cell,
                           Molecule_Type* Molecule_Out = nullptr);

// ---- Molecule blocks and free atoms ----

// One molecule block from Lines (line i is Lines[i-1]), searched from line Start to line End:
// MOLE[X] N name type, the position, codes and tensor lines of the extended form, the atom
// lines with their VARY codes lines. Start ends on the last line read. Clears the error state.
void Read_Molecule_Lines(const std::vector<std::string>& Lines, int& Start, int End,
                         Molecule_Type& Molecule);
// The same block from the current position of a file open for reading on Unit; the file is
// left just after the block. Torsions of a Z-matrix beyond +-180 are brought back by one turn.
void Read_Molecule_Unit(int Unit, Molecule_Type& Molecule);
// The free atoms (an "ATOM n" line, then n atom lines with VARY codes lines) from the current
// position of a file open on Unit. Atoms grows when it has too few records. Clears the error
// state.
void Read_Free_Atoms(int Unit, std::vector<Xtal_Atom_Type>& Atoms, int& Count);

// ---- Reports ----

void Write_Molecule(const Molecule_Type& Molecule, std::optional<int> Unit = std::nullopt);
// Atoms[0..N-1].
void Write_Free_Atoms(const std::vector<Xtal_Atom_Type>& Atoms, int N,
                      std::optional<int> Unit = std::nullopt);
void Write_Molecular_Crystal(const Molecular_Crystal_Type& Crystal,
                             std::optional<int> Unit = std::nullopt);

// ---- Atom lists ----

// The atoms of the molecule, converted on a copy into the description named by the first
// character of Coord_Type after leading blanks ("F" when absent). Conversions into or out of
// fractional coordinates need the cell ("You need the Cell_Type on this routine").
void Molecule_To_Atom_List(const Molecule_Type& Molecule, Xtal_Atom_List_Type& Atoms,
                           std::optional<std::string> Coord_Type = std::nullopt,
                           const Cell_Type* Cell = nullptr);
// The free atoms, then the atoms of every placed molecule in fractional coordinates. The list
// holds exactly the atoms listed.
void Molcrys_To_Atom_List(const Molecular_Crystal_Type& Crystal, Xtal_Atom_List_Type& Atoms);

// ---- Formulas and the Z-matrix geometry of one atom ----

// Chemical formula (elements in the order of the element table, each with its count, as in
// H12C6O6) cut to Formula_Length characters, and the formula weight when asked for.
void Get_Atom_List_Formula(const Xtal_Atom_List_Type& Atoms, std::string& Formula,
                           double* Form_Weight = nullptr, std::size_t Formula_Length = 80);
void Get_Molcrys_Formula(const Molecular_Crystal_Type& Crystal, std::string& Formula,
                         double* Form_Weight = nullptr, std::size_t Formula_Length = 80);
void Get_Molecule_Formula(const Molecule_Type& Molecule, std::string& Formula,
                          double* Form_Weight = nullptr, std::size_t Formula_Length = 80);

// Position of an atom from its distance, bond angle and torsion (Z) against R1, R2, R3, and
// the inverse measurement.
void Get_Position_From_Zmatrix(const Vec3& Z, Vec3& X, const Vec3& R1, const Vec3& R2,
                               const Vec3& R3);
void Get_Zmatrix_From_Position(Vec3& Z, const Vec3& X, const Vec3& R1, const Vec3& R2,
                               const Vec3& R3);

// The Z-matrix placement that other molecule modules share with Zmatrix_to_Cartesian.
// Atoms 1 to 3 of n from their values in c, whatever ref held: atom 1 at the origin, atom 2
// on x, atom 3 in the xy plane bonded to atom 1 when its N1 is 1 and to atom 2 otherwise; ref
// of the three set to (0,0,0), (1,0,0) and (1,2,0) or (2,1,0).
void place_first_zmatrix_atoms(std::vector<Vec3>& c, std::vector<std::array<int, 3>>& ref, int n);
// Whether R1, R2 and R3 lie exactly on one line (R1 and R2 on one place included).
bool zmatrix_references_on_line(const Vec3& R1, const Vec3& R2, const Vec3& R3);
// Places X from Z against R1 and R2 that lie on one line with R3: the torsion is taken from a
// plane through that line at right angles to the part of the y axis (z axis) at right angles
// to it. False, X unchanged, when R1 and R2 lie on one place.
bool place_on_reference_line(const Vec3& Z, Vec3& X, const Vec3& R1, const Vec3& R2);

}  // namespace KSX_Molecular_Crystals
