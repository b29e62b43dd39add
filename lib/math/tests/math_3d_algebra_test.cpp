/*
 * Checks the vector and matrix routines of KSX_Math_3D against values worked out by hand:
 * products, determinants, inverses, axis rotations, lengths and polyhedron volumes. Matrices are
 * arrays of rows with indices from 0, except the vertex lists, which go through a helper into a
 * 1-based ksx::Matrix with one point per column. Exact comparison is used where the arithmetic
 * stays in small whole numbers, a tolerance where it rounds. The error flag and text are globals
 * shared by the tests, so a test that needs a known state sets it first.
 */
#include <cmath>
#include <complex>
#include <limits>

#include <gtest/gtest.h>

#include "math/ksx_math_3d.h"

namespace {

using namespace KSX_Math_3D;
using M3 = std::array<std::array<double, 3>, 3>;
using V3 = std::array<double, 3>;

// Shifts the 0-based points to the 1-based matrix, so pts[1][2] lands in m(3, 2). The column count
// follows the list, while the routines under test take their vertex count separately.
ksx::Matrix<double> columns(const std::vector<V3>& pts) {
  ksx::Matrix<double> m(3, static_cast<int>(pts.size()));
  for (int k = 0; k < static_cast<int>(pts.size()); ++k)
    for (int i = 0; i < 3; ++i) m(i + 1, k + 1) = pts[k][i];
  return m;
}

// Plain row-by-column product, kept apart from the library so that the inverses are not checked
// with its own code. The empty braces matter: c is summed into and must start at zero.
M3 multiply(const M3& a, const M3& b) {
  M3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// The tolerance is absolute for diagonal and off-diagonal elements alike; a failure prints the
// 0-based row and column.
void expect_identity(const M3& m, double tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], i == j ? 1.0 : 0.0, tol) << i << "," << j;
}

TEST(Math3DProducts, CrossProductsOfAllTypes) {
  EXPECT_EQ(cross_product_in({1, 0, 0}, {0, 1, 0}), (std::array<int, 3>{0, 0, 1}));
  // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3). The float, double and complex variants below
  // must give the same numbers, exactly.
  EXPECT_EQ(cross_product_in({1, 2, 3}, {4, 5, 6}), (std::array<int, 3>{-3, 6, -3}));
  EXPECT_EQ(cross_product_sp({1, 2, 3}, {4, 5, 6}), (std::array<float, 3>{-3, 6, -3}));
  EXPECT_EQ(cross_product_dp({1, 2, 3}, {4, 5, 6}), (V3{-3, 6, -3}));

  using cf = std::complex<float>;
  using cd = std::complex<double>;
  const cf i(0, 1);
  // No conjugation: i * i = -1.
  const auto c = cross_product_cmpl_sp({i, cf(0), cf(0)}, {cf(0), i, cf(0)});
  EXPECT_EQ(c[0], cf(0));
  EXPECT_EQ(c[1], cf(0));
  // The component is x(1) y(2) - x(2) y(1) = i * i. Conjugating one factor would give +1 instead.
  EXPECT_EQ(c[2], cf(-1));
  const auto d = cross_product_cmpl_dp({cd(1), cd(2), cd(3)}, {cd(4), cd(5), cd(6)});
  EXPECT_EQ(d[0], cd(-3));
  EXPECT_EQ(d[1], cd(6));
  EXPECT_EQ(d[2], cd(-3));
}

TEST(Math3DProducts, AntisymmetricMatrixActsAsCrossProduct) {
  const auto m = mat_cross_sp({1, 2, 3});
  // Fixes the sign convention: the first row for v = (1, 2, 3) is (0, v3, -v2). Multiplying by a
  // column w therefore gives w x v, not v x w, which the loop below confirms for both sides.
  EXPECT_EQ(m[0], (std::array<float, 3>{0, 3, -2}));
  EXPECT_EQ(m[1], (std::array<float, 3>{-3, 0, 1}));
  EXPECT_EQ(m[2], (std::array<float, 3>{2, -1, 0}));

  const V3 v{1.5, -2, 0.25}, w{-1, 4, 3};
  const auto md = mat_cross_dp(v);
  const V3 wxv = cross_product_dp(w, v), vxw = cross_product_dp(v, w);
  for (int i = 0; i < 3; ++i) {
    // mw is the matrix times the column w, and wm the row w times the matrix. The matrix is
    // antisymmetric, so the two differ only in sign and match w x v and v x w.
    double mw = 0, wm = 0;
    for (int k = 0; k < 3; ++k) {
      mw += md[i][k] * w[k];
      wm += w[k] * md[k][i];
    }
    EXPECT_DOUBLE_EQ(mw, wxv[i]);
    EXPECT_DOUBLE_EQ(wm, vxw[i]);
  }
  EXPECT_EQ(mat_cross_in({1, 2, 3})[2], (std::array<int, 3>{2, -1, 0}));
  using cd = std::complex<double>;
  EXPECT_EQ(mat_cross_cmpl_dp({cd(1), cd(0, 2), cd(3)})[0][2], cd(0, -2));
  EXPECT_EQ(mat_cross_cmpl_sp({std::complex<float>(1), {}, {}})[1][2], std::complex<float>(1));
}

TEST(Math3DProducts, TensorProduct) {
  const auto t = tensor_product_sp({1, 2, 3}, {4, 5, 6});
  // Elements (2, 3) = 2*6 and (3, 2) = 3*5 differ, so a result with its indices swapped would
  // fail.
  EXPECT_EQ(t[1][2], 12.0f);  // element (2, 3) = u(2) v(3)
  EXPECT_EQ(t[2][1], 15.0f);
  EXPECT_EQ(tensor_product_in({1, 2, 3}, {4, 5, 6})[0][2], 6);
  EXPECT_EQ(tensor_product_dp({1, 2, 3}, {4, 5, 6})[2][0], 12.0);
  using cd = std::complex<double>;
  EXPECT_EQ(tensor_product_cmpl_dp({cd(0, 1), cd(1), cd(1)}, {cd(0, 1), cd(1), cd(1)})[0][0],
            cd(-1));
  EXPECT_EQ(tensor_product_cmpl_sp({std::complex<float>(2), {}, {}},
                                   {std::complex<float>(0, 3), {}, {}})[0][0],
            std::complex<float>(0, 6));
}

TEST(Math3DProducts, Determinants) {
  const std::array<std::array<int, 3>, 3> id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const std::array<std::array<int, 3>, 3> inv{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  const std::array<std::array<int, 3>, 3> g{{{2, -1, 3}, {0, 4, 1}, {5, 2, -2}}};
  EXPECT_EQ(determ_a_i(id), 1);
  EXPECT_EQ(determ_a_i(inv), -1);
  // Expanded along the first row: 2*(-8 - 2) + 1*(0 - 5) + 3*(0 - 20) = -20 - 5 - 60 = -85.
  EXPECT_EQ(determ_a_i(g), -85);
  EXPECT_EQ(determ_v_i(g[0], g[1], g[2]), -85);

  const V3 p{1.5, -2, 0.5}, q{3, 1, -1}, r{0.25, 4, 2};
  const M3 rows{p, q, r};
  EXPECT_NEAR(determ_v_r(p, q, r), determ_a_r(rows), 1e-12);
  // The same first-row expansion written out: 9 + 12.5 + 5.875 = 27.375. It ties both real
  // variants to a value that does not come from the library.
  EXPECT_NEAR(determ_a_r(rows), 1.5 * (2 + 4) + 2 * (6 + 0.25) + 0.5 * (12 - 0.25), 1e-12);
  // Large integer entries: the products stay exact.
  const std::array<std::array<int, 3>, 3> big{{{40000, 0, 0}, {0, 50000, 0}, {0, 0, 1}}};
  // 40000 * 50000 is just below the 32-bit limit of 2147483647, so the expected value still fits
  // an int.
  EXPECT_EQ(determ_a_i(big), 2000000000);
}

TEST(Math3DInverses, InverseOfDiagonalAndGeneralMatrices) {
  const auto d = invert_sp({{{2, 0, 0}, {0, 4, 0}, {0, 0, 8}}});
  EXPECT_FLOAT_EQ(d[0][0], 0.5f);
  EXPECT_FLOAT_EQ(d[1][1], 0.25f);
  EXPECT_FLOAT_EQ(d[2][2], 0.125f);
  EXPECT_EQ(d[0][1], 0.0f);

  const M3 a{{{2, -1, 3}, {0.5, 4, 1}, {5, 2, -2}}};
  // Both orders are tested, as the inverse must work from the left and from the right.
  expect_identity(multiply(invert_dp(a), a), 1e-14);
  expect_identity(multiply(a, invert_dp(a)), 1e-14);
  // A tiny but regular matrix is still inverted.
  const M3 tiny{{{1e-100, 0, 0}, {0, 1e-100, 0}, {0, 0, 1e-100}}};
  // The determinant is 1e-300, still a normal double, and each diagonal cofactor is 1e-200, giving
  // 1e100. An absolute singularity threshold of ordinary size, such as 1e-12, would turn this
  // result into zeros.
  EXPECT_DOUBLE_EQ(invert_dp(tiny)[1][1], 1e100);
}

TEST(Math3DInverses, SingularMatrixGivesZeroWithoutMessage) {
  const std::array<std::array<float, 3>, 3> s{{{1, 2, 3}, {1, 2, 3}, {0, 1, 4}}};
  // The error state is left as it was, set or clear.
  for (bool earlier : {false, true}) {
    // Running with the flag already set shows that neither a singular nor a regular inversion
    // clears it; running with it clear shows that neither sets it.
    Math3D_Error = earlier;
    Math3D_Error_Text = earlier ? "earlier" : "";
    const auto z = invert_sp(s);
    for (const auto& row : z)
      for (float x : row) EXPECT_EQ(x, 0.0f);
    // The second row is twice the first, and the determinant is exactly 10 - 16 + 6 = 0.
    const auto zd = invert_dp({{{1, 2, 3}, {2, 4, 6}, {0, 1, 4}}});
    for (const auto& row : zd)
      for (double x : row) EXPECT_EQ(x, 0.0);
    // Only the effect on the error state matters here, so the result is dropped.
    invert_dp({{{2, 0, 0}, {0, 4, 0}, {0, 0, 8}}});
    EXPECT_EQ(Math3D_Error, earlier);
    EXPECT_EQ(Math3D_Error_Text, earlier ? "earlier" : "");
  }
  // The last pass leaves the global flag set; clear it for the tests that follow.
  init_err_math3d();
}

// Unlike invert_sp and invert_dp, matrix_inverse reports through ierr and the error state, and
// clears an earlier error when it succeeds. The wrong starting values of ierr and the flag prove
// that the call writes both.
TEST(Math3DInverses, MatrixInverseDiagnosesSingularity) {
  M3 b{};
  int ierr = -1;
  Math3D_Error = true;
  matrix_inverse({{{2, 0, 0}, {0, 4, 0}, {0, 0, 8}}}, b, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FALSE(Math3D_Error);
  EXPECT_EQ(Math3D_Error_Text, "");
  EXPECT_DOUBLE_EQ(b[0][0], 0.5);
  EXPECT_DOUBLE_EQ(b[1][1], 0.25);
  EXPECT_DOUBLE_EQ(b[2][2], 0.125);

  const M3 a{{{2, -1, 3}, {0.5, 4, 1}, {5, 2, -2}}};
  matrix_inverse(a, b, ierr);
  EXPECT_EQ(ierr, 0);
  expect_identity(multiply(b, a), 1e-14);

  // Two equal rows: the undivided adjugate comes back.
  const M3 s{{{1, 2, 3}, {1, 2, 3}, {0, 1, 4}}};
  matrix_inverse(s, b, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_TRUE(Math3D_Error);
  EXPECT_EQ(Math3D_Error_Text, "Singular Matrix: inversion imposible");
  // Transposed cofactors of s; for example, the first element is 2*4 - 3*1 = 5. On a singular
  // matrix b is thus not zero, and callers must look at ierr before using it.
  const M3 adj{{{5, -5, 0}, {-4, 4, 0}, {1, -1, 0}}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(b[i][j], adj[i][j]) << i << "," << j;
  // The adjugate times the matrix is det * I = 0.
  const M3 z = multiply(b, s);
  for (const auto& row : z)
    for (double x : row) EXPECT_DOUBLE_EQ(x, 0.0);
}

TEST(Math3DRotations, QuarterTurnsAboutEachAxis) {
  // The function pointer lets one loop drive all three rotations. Angles are in degrees.
  struct Case {
    std::array<double, 3> (*rot)(const std::array<double, 3>&, double);
    V3 in;
    double angle;
    V3 out;
  };
  // A positive angle turns x to y about z, y to z about x, and z to x about y. So -90 about z
  // takes (1, 2, 3) to (2, -1, 3), and 30 about y gives the x axis a negative z part, -sin 30 =
  // -0.5.
  const Case cases[] = {
      {rotate_oz, {1, 0, 0}, 90, {0, 1, 0}},   {rotate_ox, {0, 1, 0}, 90, {0, 0, 1}},
      {rotate_oy, {0, 0, 1}, 90, {1, 0, 0}},   {rotate_oz, {1, 2, 3}, -90, {2, -1, 3}},
      {rotate_ox, {1, 2, 3}, 180, {1, -2, -3}}, {rotate_oy, {1, 0, 0}, 30, {std::sqrt(3) / 2, 0, -0.5}},
  };
  for (const auto& c : cases) {
    const V3 r = c.rot(c.in, c.angle);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], c.out[i], 1e-12) << c.angle << " " << i;
  }
}

// The second matrix is not symmetric, so using its transpose would give sqrt(6*6 + 4*4 + 7*7)
// rather than 7.
TEST(Math3DLengths, LengthOfTransformedVector) {
  EXPECT_DOUBLE_EQ(veclength({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {3, 4, 0}), 5.0);
  // A metric-like matrix: a b = (2, 6, 3), length 7.
  EXPECT_DOUBLE_EQ(veclength({{{2, 0, 0}, {1, 1, 1}, {0, 0, 3}}}, {1, 4, 1}), 7.0);
}

TEST(Math3DPolyhedron, VolumesOfCubeAndTetrahedron) {
  std::vector<V3> cube;
  // The bits of i are the coordinates: i = 5 gives (1, 0, 1).
  for (int i = 0; i < 8; ++i) cube.push_back({double(i & 1), double((i >> 1) & 1), double(i >> 2)});
  // Seen from the centre, the cube is six pyramids of base 1 and height 0.5, each of volume 1/6.
  EXPECT_NEAR(polyhedron_volume(8, columns(cube), {0.5, 0.5, 0.5}), 1.0, 1e-12);
  EXPECT_FALSE(Math3D_Error);
  // Any interior point will do.
  EXPECT_NEAR(polyhedron_volume(8, columns(cube), {0.3, 0.6, 0.45}), 1.0, 1e-12);

  // Regular tetrahedron of edge 2*sqrt(2): volume a^3 / (6 sqrt 2) = 8/3.
  const std::vector<V3> tet{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
  EXPECT_NEAR(polyhedron_volume(4, columns(tet), {0, 0, 0}), 8.0 / 3.0, 1e-12);

  // Only the first n columns count.
  std::vector<V3> more = tet;
  // This point lies outside the tetrahedron, so counting it would enlarge the volume.
  more.push_back({5, 5, 5});
  EXPECT_NEAR(polyhedron_volume(4, columns(more), {0, 0, 0}), 8.0 / 3.0, 1e-12);
}

TEST(Math3DPolyhedron, RepeatedVertexAddsNothing) {
  // A repeated vertex makes degenerate triangles; they must not spoil the sum.
  const std::vector<V3> tet{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, 1, 1}};
  const double v = polyhedron_volume(5, columns(tet), {0, 0, 0});
  // Triangles holding both copies of the vertex have no area and no normal direction; dividing by
  // the length of such a normal would give NaN.
  EXPECT_TRUE(std::isfinite(v));
  EXPECT_NEAR(v, 8.0 / 3.0, 1e-12);
  EXPECT_FALSE(Math3D_Error);
}

TEST(Math3DPolyhedron, Failures) {
  const std::vector<V3> tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // The count agrees with the array here, so the minimum of four vertices is the only rule broken.
  EXPECT_EQ(polyhedron_volume(3, columns(tri), {0.1, 0.1, 0}), 0.0);
  EXPECT_TRUE(Math3D_Error);
  EXPECT_EQ(Math3D_Error_Text, "The number of vertices for polyhedron volume is less than 4");

  // More vertices asked for than the array holds.
  const std::vector<V3> tet{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
  EXPECT_EQ(polyhedron_volume(6, columns(tet), {0, 0, 0}), 0.0);
  EXPECT_TRUE(Math3D_Error);
  EXPECT_EQ(Math3D_Error_Text, "The number of vertices exceeds the size of the vertex array");

  // A successful call clears the state.
  EXPECT_NEAR(polyhedron_volume(4, columns(tet), {0, 0, 0}), 8.0 / 3.0, 1e-12);
  EXPECT_FALSE(Math3D_Error);
  EXPECT_EQ(Math3D_Error_Text, "");
}

TEST(Math3DState, InitAndTolerance) {
  Math3D_Error = true;
  Math3D_Error_Text = "something";
  init_err_math3d();
  EXPECT_FALSE(Math3D_Error);
  EXPECT_EQ(Math3D_Error_Text, "");
  // The tolerance is a global too, hence the return to the default of 1e-5 before the test ends.
  set_eps(-3.0);  // no range check
  EXPECT_EQ(Math3D_Eps, -3.0);
  set_eps_default();
  EXPECT_EQ(Math3D_Eps, 1.0e-5);
}

}  // namespace
