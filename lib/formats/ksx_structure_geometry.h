// KSX_Structure_Geometry: geometric calculations on crystal structures. The module's error
// state; distances from fractional, Cartesian or spherical coordinates and the standard
// deviation of a distance; torsion angles and angles between vectors; folding of angles and
// coordinates; rotation matrices about the axes, from Euler angles, and the axis and angle of a
// rotation; point lists; the coordination table and the distance and angle table.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/ksx_atoms.h"
#include "formats/ksx_structure_input.h"
#include "math/ksx_array.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace KSX_Structure_Geometry {

using Cell_Type = KSX_Crystal_Metrics::Cell_Type;
using SpaceGroup_Type = KSX_Crystallographic_Symmetry::SpaceGroup_Type;
using Xtal_Atom_List_Type = KSX_Atoms::Xtal_Atom_List_Type;
using Point_Set_Type = KSX_Structure_Input::Point_Set_Type;
using Vec3 = std::array<double, 3>;
using Mat3 = std::array<std::array<double, 3>, 3>;

// ---- Distances, angles and rotation matrices ----

// Module error state, one copy per program (text at most 150 characters).
inline bool Geometry_Error = false;
inline std::string Geometry_Error_Text;

// Clears the error state.
void Reset_Geometry_Error();

// Torsion angle P1-P2-P3-P4 in degrees (Cartesian points); 0 when three points are collinear.
double Calc_Torsion_Angle(const Vec3& P1, const Vec3& P2, const Vec3& P3, const Vec3& P4);
// The same from the bonds u = P2-P1, v = P3-P2, w = P4-P3.
double Calc_Torsion_Angle_Vec(const Vec3& u, const Vec3& v, const Vec3& w);

// Angle in degrees between two vectors of the same length, with the metric g (n x n, from 1)
// when given; 0 when a vector is shorter than 1e-5. Vectors of different lengths use the
// common leading components.
double Calc_Vector_Angle(std::span<const double> u, std::span<const double> v);
double Calc_Vector_Angle(std::span<const double> u, std::span<const double> v,
                         const ksx::Matrix<double>& g);
double Calc_Vector_Angle(std::span<const int> u, std::span<const int> v);
double Calc_Vector_Angle(std::span<const int> u, std::span<const int> v,
                         const ksx::Matrix<double>& g);

// x (radians) folded into (-pi, pi] for x above -7 pi; element by element for an array.
double Fold_Angle(double x);
std::vector<double> Fold_Angle(const std::vector<double>& x);

// x + 10 - trunc(x + 10): in [0, 1) for x >= -10. The vector forms are modulo_lat.
double Fold_Coordinate(double x);
Vec3 Fold_Coordinate(const Vec3& x);
std::vector<double> Fold_Coordinate(const std::vector<double>& x);

// Distance in Angstrom between two fractional positions.
double Calc_Distance_Frac(const Vec3& x1, const Vec3& x2, const Cell_Type& Cell);
// Distance between two positions: Code "C"/"c" or absent Cartesian, "S"/"s" spherical
// (r, theta, phi in degrees); any other code gives 0. Only the first character counts.
double Calc_Distance_Coords(const Vec3& x1, const Vec3& x2,
                            const std::optional<std::string>& Code = std::nullopt);
// Distance dis between fractional positions x0, x1 and its standard deviation sdis from the
// cell sigmas (D = D(1:3, 1:3, 1:6) from get_deriv_orth_cell) and the position sigmas s0, s1.
// Coincident positions give dis 0 and sdis 0.
void Calc_Distance_Sigma(const Cell_Type& Cell, const ksx::Array<double, 3>& D, const Vec3& x0,
                         const Vec3& x1, const Vec3& s0, const Vec3& s1, double& dis,
                         double& sdis);

// M = Rz(phi) Ry(theta) Rz(chi); Code "D"/"d" for degrees, anything else or absent radians.
void Set_Euler_Matrix(Mat3& M, double Phi, double Theta, double Chi,
                      const std::optional<std::string>& Code = std::nullopt);
// Rotations about x, y, z by Angle; Code as for Set_Euler_Matrix.
void Set_Matrix_Rx(Mat3& M, double Angle, const std::optional<std::string>& Code = std::nullopt);
void Set_Matrix_Ry(Mat3& M, double Angle, const std::optional<std::string>& Code = std::nullopt);
void Set_Matrix_Rz(Mat3& M, double Angle, const std::optional<std::string>& Code = std::nullopt);
// R = Rx(ang[0]) Ry(ang[1]) Rz(ang[2]), angles in degrees.
void Set_Matrix_Rxyz(const Vec3& Ang, Mat3& R);
// Axis (not normalised) and angle in degrees of a rotation matrix.
void Get_Axis_Angle(const Mat3& M, Vec3& Axis, double& Angle);

// Allocates the arrays of a point list not yet allocated with n entries and clears the list;
// Status 1 when n <= 0 (list unchanged), non-zero when memory cannot be obtained, else 0.
void Alloc_Point_Set(int n, Point_Set_Type& List, int& Status);
void Free_Point_Set(Point_Set_Type& List);

// ---- end Distances, angles and rotation matrices ----

// ---- Distance and angle tables ----

// Coordination table of an atom list, one per program, kept by this module: filled by
// Calc_Dist_Angle_Table, Write_Distances_Restraints and the coordination-table routines, read
// in place by their callers (the bond-valence sums among them). For atom i (1..Coord_N_Atoms) and neighbour slot s (1..Coord_Count[i-1]) the
// neighbour atom Coord_Atom(i, s), operator Coord_Op(i, s), distance Coord_Dist(i, s), its
// standard deviation Coord_Sigma(i, s) and translation Coord_Trans(1:3, i, s) (whole cell plus
// centring vector). The neighbour sits at applyso(Ops[Coord_Op - 1], X of Coord_Atom) + Trans.
struct Coord_Table_Type {
  int Coord_N_Atoms = 0;
  int Coord_Max = 0;
  std::vector<int> Coord_Count;
  ksx::Matrix<int> Coord_Atom;
  ksx::Matrix<int> Coord_Op;
  ksx::Matrix<double> Coord_Dist;
  ksx::Matrix<double> Coord_Sigma;
  ksx::Array<double, 3> Coord_Trans;
};

// The module's table, and its parts under their own names.
inline Coord_Table_Type Coord_Table;
inline int& Coord_N_Atoms = Coord_Table.Coord_N_Atoms;
inline int& Coord_Max = Coord_Table.Coord_Max;
inline std::vector<int>& Coord_Count = Coord_Table.Coord_Count;
inline ksx::Matrix<int>& Coord_Atom = Coord_Table.Coord_Atom;
inline ksx::Matrix<int>& Coord_Op = Coord_Table.Coord_Op;
inline ksx::Matrix<double>& Coord_Dist = Coord_Table.Coord_Dist;
inline ksx::Matrix<double>& Coord_Sigma = Coord_Table.Coord_Sigma;
inline ksx::Array<double, 3>& Coord_Trans = Coord_Table.Coord_Trans;

// Releases the table and allocates it anew, zeroed, for the atoms of the list with capacity
// Max = max(multip * N, int((dmax / 0.4)**3)) per atom. When memory cannot be obtained the
// table is left empty, Max is 0 and the error state is set.
void Alloc_Coord_Table(const Xtal_Atom_List_Type& Atoms, int Multip, double Dmax, int& Max);
void Free_Coord_Table();

// Fills the coordination table with every neighbour within Dmax of every atom (Coord_Op and
// Coord_Sigma stay at the zeros of the allocation) and, when Unit
// is given and positive, writes the distance table and (Dangl > 0.001) the angles between
// bonds not longer than Dangl. Too many neighbours of one atom set the error state; so does a
// cell that cannot be (an edge not positive, angles of no positive volume), the table then empty.
void Calc_Dist_Angle_Table(double Dmax, double Dangl,
                           const Cell_Type& Cell, const SpaceGroup_Type& SpG,
                           const Xtal_Atom_List_Type& Atoms,
                           std::optional<int> Unit = std::nullopt);

// ---- end Distance and angle tables ----

// ---- Euler angles of orthogonal matrices ----

// Euler angles of an orthogonal matrix, M = Rz(Phi) Ry(Theta) Rz(Chi) (as Set_Euler_Matrix).
// Code "D"/"d" returns degrees, anything else or absent radians. Theta in [0, pi]; when Theta
// is 0 or pi, Phi = 0 and Chi keeps the sign of the turn. A matrix whose M^T M differs from
// the identity by more than 5e-5 (sum of absolute deviations) sets the error state; the outputs
// are kept. These angle routines do not clear the error state on entry.
void Get_PhiTheChi(const Mat3& M, double& Phi, double& Theta, double& Chi,
                   const std::optional<std::string>& Code = std::nullopt);
// Four-circle angles of an orthogonal matrix, M = Rz(-Omega) Ry(Chi) Rz(-Phi); Chi in [0, pi],
// Omega = 0 when Chi is 0 or pi. Code and orthogonality test as for Get_PhiTheChi.
void Get_OmegaChiPhi(const Mat3& M, double& Omega, double& Chi, double& Phi,
                     const std::optional<std::string>& Code = std::nullopt);
// Euler angles of the frame of three positions (T takes them to Cartesian): z from x3 to x1,
// y normal to the plane of the three, x in the plane; R (when given) receives the columns
// x, y, z of the frame. Positions that span no plane leave a null column in R, so the
// orthogonality test of Get_PhiTheChi fails and sets the error state.
void Get_Molecule_Frame_Angles(const Vec3& x1, const Vec3& x2, const Vec3& x3, const Mat3& T,
                               double& Phi, double& Theta, double& Chi, Mat3* R = nullptr,
                               const std::optional<std::string>& Code = std::nullopt);
// Rotation R that turns u onto the direction of v, with its axis (u x v, not normalised) and
// angle in degrees when asked for. Parallel vectors give the identity, opposite ones the
// negative identity (axis and angle 0); so does a null u or v.
void Get_Rotation_U_To_V(const Vec3& u, const Vec3& v, Mat3& R, Vec3* Axis = nullptr,
                         double* Angle = nullptr);

// ---- end Euler angles of orthogonal matrices ----

// ---- Distance and angle report with standard deviations ----

// Fills the coordination table (Coord_Op and Coord_Sigma included, Coord_Trans the whole-cell
// translation alone) with every neighbour within Dmax of every atom, the operators 1 ..
// SpG.Multiplicity covering the whole group, and forms the angles between bonds not longer
// than Dangl (Dangl > 0.001), each with its standard deviation. Writes the listing when Unit
// is given and positive, the restraints file on Restraints_Unit (named Restraints_File, else
// "KSX_Restraints.tpcr") and the CIF geometry block on Cif_Unit (open for writing) when those
// are given. Too many neighbours of one atom set the error state and stop the report; the
// restraints file is then not written. A restraints file that cannot be opened or written sets
// the error state too, after the table is complete.
void Write_Distances_Restraints(double Dmax, double Dangl,
                                const Cell_Type& Cell, const SpaceGroup_Type& SpG,
                                const Xtal_Atom_List_Type& Atoms,
                                std::optional<int> Unit = std::nullopt,
                                std::optional<int> Restraints_Unit = std::nullopt,
                                std::optional<int> Cif_Unit = std::nullopt,
                                const std::optional<std::string>& Restraints_File = std::nullopt);

// ---- end Distance and angle report with standard deviations ----

// ---- Restraints file ----

// Written by Write_Distances_Restraints when it is given a restraints unit: proposed soft
// distance and angle restraints, through a temporary file renamed into place at the end.

// ---- end Restraints file ----

// ---- CIF geometry block ----

// Written by Write_Distances_Restraints when it is given a CIF unit: the cell-setting and
// symmetry items of the group and the loops of bond distances and bond angles.

// ---- end CIF geometry block ----

// ---- Distances in P1 and the neighbouring matrix ----

using Cell_Atoms_Type = KSX_Atoms::Cell_Atoms_Type;

// Every distance up to Dmax among the atoms of Cell_Atoms, taken as the whole content of the
// cell: only the centring vectors of SpG and whole-cell translations are applied. Fills the
// neighbour fields (count, atom, distance, translation) of every atom and the distinct
// distances by label pair; when Unit is given and positive, lists the neighbours of each atom
// and the neighbouring matrix (images of atom j around atom i). More neighbours of one atom than
// 3 nint(0.74048 (Dmax/1.1)**3) or than the record holds set the error state; the neighbour
// fields are then invalid.
void P1_dist(double Dmax, const Cell_Type& Cell, const SpaceGroup_Type& SpG,
             Cell_Atoms_Type& Ac, std::optional<int> Unit = std::nullopt);

// ---- end Distances in P1 and the neighbouring matrix ----

// ---- Listing of distances with symmetry operators ----

// Lists on Lun, for every atom, all distances up to Dmax to the atoms of the crystal generated
// by the operators (with their inverted copies in a centric group), centring vectors and
// whole-cell translations of SpG, with operator number and translation. Stores nothing, reports
// nothing.
void Write_Symmetry_Distances(int Lun, double Dmax, const Cell_Type& Cell,
                              const SpaceGroup_Type& SpG, const Xtal_Atom_List_Type& A);

// ---- end Listing of distances with symmetry operators ----

// ---- Coordination tables with symmetry ----

// Refills Coord_Count, Coord_Atom, Coord_Op, Coord_Trans and Coord_Dist of the table (allocated
// beforehand by Alloc_Coord_Table for this list) with every neighbour within Dmax of every atom,
// over all SpG.Multiplicity operators and whole-cell translations. At most Maxcoor neighbours
// (and no more than Coord_Max) are kept per atom: further ones are dropped and set the error state
// with " => Too many distances around atom: " and the label. The state is not cleared: an error
// of an earlier call stays; only these routines' own failures set it. A cell that cannot be
// (no positive volume) gives no neighbours.
void Set_Coordination_Tables(int Maxcoor, double Dmax,
                             const Cell_Type& Cell, const SpaceGroup_Type& SpG,
                             const Xtal_Atom_List_Type& A);
// The same after atom Moved (1..N) alone has moved: recomputes it and every atom that was or
// is its neighbour; the other rows stay as they are. An index outside 1..N changes nothing.
void Update_Coordination_Tables(int Moved, int Maxcoor, double Dmax,
                                const Cell_Type& Cell, const SpaceGroup_Type& SpG,
                                const Xtal_Atom_List_Type& A);

// ---- end Coordination tables with symmetry ----

// ---- Point lists: points of a new cell and orbit numbers ----

// Every distinct point of the new cell (a'_r = sum_c Mt(r, c) a_c, origin Orig) from the points
// of Pl: Npl receives them reduced into [0, 1) and named "<name>_<n>", n counting in Npl.
// Ierr 0 on success; 1 when Mt is singular (Npl untouched, the message in the 3-D mathematics
// error state); 2 when Npl has no room for a further point (it then holds the points that fit).
void Set_New_Cell_Points(const Mat3& Mt, const Vec3& Orig, const Point_Set_Type& Pl,
                         Point_Set_Type& Npl, int& Ierr);
// Point_Tag of every point becomes the number of its orbit under SpG (1, 2, ... in list order).
void Set_Point_Orbits(const SpaceGroup_Type& SpG, Point_Set_Type& Pl);

// ---- end Point lists: points of a new cell and orbit numbers ----

}  // namespace KSX_Structure_Geometry
