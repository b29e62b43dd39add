// Small conversions of moments and positions between the frames of the refinement program:
// a moment given by its modulus and two angles turned into components along the cell axes, a
// symmetry operator applied to a position or a moment, and the difference of two positions
// expressed in another frame. They keep no state and report nothing.
#pragma once

#include <array>

namespace tavrel {

using Coord_Vector = std::array<double, 3>;
using Coord_Matrix = std::array<std::array<double, 3>, 3>;  // m[i][j]: row i+1, column j+1

// Moment of modulus M, azimuth phi and polar angle theta (degrees) in a frame with x along a,
// y in the ab plane and z normal to it, returned along a, b and the normal of the ab plane of a
// cell whose angle between a and b is gamma (alpha = beta = 90 is assumed).
void Sph_To_Cryst_Moment(double M, double phi, double theta, double gamma, Coord_Vector& out);

// out(i) = L(i) * (A(i,:) . X) with X = M (sin theta cos phi, sin theta sin phi, cos theta);
// with A the cell's Orth_Cr_cel and L its lengths, the components along the unit cell vectors.
void Sph_To_Cryst_Vector(double M, double phi, double theta, const Coord_Matrix& A, const Coord_Vector& L,
                         Coord_Vector& out);

// out = R v + n t (n = 1 a position under an operator, n = 0 a moment or a direction). out may
// be v itself.
void Apply_Sym_Op(const Coord_Matrix& R, const Coord_Vector& v, Coord_Vector& out, const Coord_Vector& t, int n);

// q becomes A^T (q - p): component j is column j of A dotted with the difference.
void Transform_Difference(const Coord_Matrix& A, const Coord_Vector& p, Coord_Vector& q);

}  // namespace tavrel
