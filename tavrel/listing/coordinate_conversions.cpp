/*
 * Writes out each three-component product by hand, with angles in degrees, and collects a result
 * in a local value where the output may share storage with an input.
 */
#include "tavrel/listing/coordinate_conversions.h"

#include "math/ksx_math_general.h"

namespace tavrel {

namespace {

// Double precision throughout.
double sind(double a) { return KSX_Math_General::sind_dp(a); }
double cosd(double a) { return KSX_Math_General::cosd_dp(a); }

}  // namespace

void Sph_To_Cryst_Moment(double M, double phi, double theta, double gamma, Coord_Vector& out) {
  const double st = sind(theta), sp = sind(phi), cp = cosd(phi), sg = sind(gamma), cg = cosd(gamma);
  // The division by sg rules out a gamma of 0 or 180. With gamma 120 and phi 120 in the ab plane
  // the components are 0 and M, a moment along b.
  out = {M * st * (cp - sp * cg / sg), M * st * sp / sg, M * cosd(theta)};
}

void Sph_To_Cryst_Vector(double M, double phi, double theta, const Coord_Matrix& A, const Coord_Vector& L,
                         Coord_Vector& out) {
  const double st = sind(theta);
  const Coord_Vector X{M * st * cosd(phi), M * st * sind(phi), M * cosd(theta)};
  Coord_Vector r{};
  for (int i = 0; i < 3; ++i) r[i] = L[i] * (A[i][0] * X[0] + A[i][1] * X[1] + A[i][2] * X[2]);
  out = r;
}

void Apply_Sym_Op(const Coord_Matrix& R, const Coord_Vector& v, Coord_Vector& out, const Coord_Vector& t, int n) {
  Coord_Vector r{};
  for (int i = 0; i < 3; ++i) r[i] = R[i][0] * v[0] + R[i][1] * v[1] + R[i][2] * v[2] + n * t[i];
  out = r;
}

void Transform_Difference(const Coord_Matrix& A, const Coord_Vector& p, Coord_Vector& q) {
  // q is both input and output, so the difference is taken before its first component is
  // overwritten.
  const Coord_Vector d{q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  for (int j = 0; j < 3; ++j) q[j] = A[0][j] * d[0] + A[1][j] * d[1] + A[2][j] * d[2];
}

}  // namespace tavrel
