// The conversions of moments and positions between frames, checked against vectors built here
// from the cell's basis vectors.
#include <gtest/gtest.h>

#include <cmath>

#include "tavrel/listing/coordinate_conversions.h"

namespace tavrel {
namespace {

constexpr double Deg = 3.14159265358979323846 / 180.0;

void expect_near(const Coord_Vector& v, const Coord_Vector& want, double tol = 1e-4) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], want[i], tol) << "component " << i + 1;
}

// Columns of the matrix: the cell vectors a, b, c in Cartesian coordinates, a along x and b in
// the xy plane.
Coord_Matrix basis(double a, double b, double c, double al, double be, double ga) {
  const double ca = std::cos(al * Deg), cb = std::cos(be * Deg), cg = std::cos(ga * Deg), sg = std::sin(ga * Deg);
  const double cx = c * cb, cy = c * (ca - cb * cg) / sg, cz = std::sqrt(c * c - cx * cx - cy * cy);
  return {{{a, b * cg, cx}, {0, b * sg, cy}, {0, 0, cz}}};
}

Coord_Matrix inverse(const Coord_Matrix& m) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  Coord_Matrix r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
    }
  return r;
}

TEST(CoordinateConversions, MomentAlongHexagonalAndOrthogonalAxes) {
  Coord_Vector out{};
  Sph_To_Cryst_Moment(2.0, 90.0, 90.0, 120.0, out);
  expect_near(out, {1.1547, 2.3094, 0.0});
  // Along a and b of a hexagonal cell the components add up to the Cartesian vector (0, 2, 0).
  EXPECT_NEAR(out[0] + out[1] * std::cos(120 * Deg), 0.0, 1e-9);
  EXPECT_NEAR(out[1] * std::sin(120 * Deg), 2.0, 1e-9);
  Sph_To_Cryst_Moment(3.0, 30.0, 60.0, 90.0, out);
  expect_near(out, {3 * std::sin(60 * Deg) * std::cos(30 * Deg), 3 * std::sin(60 * Deg) * std::sin(30 * Deg),
                    3 * std::cos(60 * Deg)}, 1e-9);
  for (double phi : {0.0, 47.0, 200.0}) {
    Sph_To_Cryst_Moment(1.5, phi, 0.0, 75.0, out);
    expect_near(out, {0.0, 0.0, 1.5}, 1e-9);
  }
}

TEST(CoordinateConversions, VectorAlongTheUnitVectorsOfAMonoclinicCell) {
  Coord_Vector out{};
  Sph_To_Cryst_Vector(2.0, 40.0, 70.0, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 1, 1}, out);
  const Coord_Vector X{2 * std::sin(70 * Deg) * std::cos(40 * Deg), 2 * std::sin(70 * Deg) * std::sin(40 * Deg),
                       2 * std::cos(70 * Deg)};
  expect_near(out, X, 1e-9);
  // With the matrix that turns Cartesian into fractional coordinates and the cell lengths, the
  // components times the unit cell vectors rebuild the Cartesian moment.
  const double L[3] = {5.0, 6.0, 10.0};
  const Coord_Matrix B = basis(L[0], L[1], L[2], 90.0, 110.0, 90.0);
  Sph_To_Cryst_Vector(2.0, 40.0, 70.0, inverse(B), {L[0], L[1], L[2]}, out);
  for (int r = 0; r < 3; ++r) {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) sum += out[i] * B[r][i] / L[i];
    EXPECT_NEAR(sum, X[r], 1e-9) << "Cartesian component " << r + 1;
  }
}

TEST(CoordinateConversions, SymmetryOperatorAndDifference) {
  const Coord_Matrix R{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};  // threefold about c
  Coord_Vector v{0.1, 0.2, 0.3}, out{};
  Apply_Sym_Op(R, v, out, {0.5, 0.5, 0.5}, 0);
  expect_near(out, {-0.2, -0.1, 0.3}, 1e-12);
  Apply_Sym_Op(R, v, v, {0.0, 0.0, 1.0 / 3.0}, 1);  // in place
  expect_near(v, {-0.2, -0.1, 0.3 + 1.0 / 3.0}, 1e-12);
  Apply_Sym_Op({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.1, 0.2, 0.3}, out, {0.5, 0.0, -0.25}, 1);
  expect_near(out, {0.6, 0.2, 0.05}, 1e-12);

  Coord_Vector q{0.4, 0.1, 0.9};
  Transform_Difference({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.1, 0.3, 0.5}, q);
  expect_near(q, {0.3, -0.2, 0.4}, 1e-12);
  // A non-symmetric matrix: its columns act on the difference.
  q = {1.0, 2.0, 3.0};
  Transform_Difference({{{1, 2, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.0, 0.0, 0.0}, q);
  expect_near(q, {1.0, 4.0, 3.0}, 1e-12);
}

}  // namespace
}  // namespace tavrel
