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

// Coordination table: for atom i (1..Coord_N_Atoms) and neighbour slot s (1..Coord_Count[i-1])
// the neighbour atom Coord_Atom(i, s), operator Coord_Op(i, s), distance Coord_Dist(i, s), its
// standard deviation Coord_Sigma(i, s) and translation Coord_Trans(1:3, i, s) (whole cell plus
// centring vector). The neighbour sits at applyso(Ops[Coord_Op - 1], X of Coord_Atom) + Trans.
inline int Coord_N_Atoms = 0;
inline int Coord_Max = 0;
inline std::vector<int> Coord_Count;
inline ksx::Matrix<int> Coord_Atom;
inline ksx::Matrix<int> Coord_Op;
inline ksx::Matrix<double> Coord_Dist;
inline ksx::Matrix<double> Coord_Sigma;
inline ksx::Array<double, 3> Coord_Trans;

// Releases the table and allocates it anew, zeroed, for the atoms of the list with capacity
// Max = max(multip * N, int((dmax / 0.4)**3)) per atom. When memory cannot be obtained the
// table is left empty, Max is 0 and the error state is set.
void Alloc_Coord_Table(const Xtal_Atom_List_Type& Atoms, int Multip, double Dmax, int& Max);
void Free_Coord_Table();

// Fills the coordination table with every neighbour within Dmax of every atom and, when Unit
// is given and positive, writes the distance table and (Dangl > 0.001) the angles between
// bonds not longer than Dangl. Too many neighbours of one atom set the error state.
void Calc_Dist_Angle_Table(double Dmax, double Dangl, const Cell_Type& Cell,
                           const SpaceGroup_Type& SpG, const Xtal_Atom_List_Type& Atoms,
                           std::optional<int> Unit = std::nullopt);

// ---- end Distance and angle tables ----

}  // namespace KSX_Structure_Geometry
