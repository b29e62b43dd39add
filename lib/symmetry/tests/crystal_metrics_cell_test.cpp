// Cell set-up, vectors and matrices from the cell, displacement-parameter conventions.
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "math/ksx_math_3d.h"
#include "symmetry/cell_checks.h"
#include "symmetry/ksx_crystal_metrics.h"

namespace {

using namespace KSX_Crystal_Metrics;
using mat3 = std::array<std::array<double, 3>, 3>;
using vec3 = std::array<double, 3>;

// Checks the cell set-up, the vectors and matrices derived from a cell, the displacement-parameter
// conversions and the test for possible cells. Most tests build a cell with make_cell, which runs
// set_crystal_cell, and compare it with hand-worked numbers, with identities such as GD GR = I, or
// with central differences. Crys_Error and Crys_Error_Text are shared globals that a set-up
// rewrites, so they must be read before the next cell is built. make_cell returns the cell even
// when the set-up reports an error.
Cell_Type make_cell(const vec3& len, const vec3& ang,
                    const std::optional<std::string>& frame = std::nullopt) {
  Cell_Type c;
  set_crystal_cell(len, ang, c, frame);
  return c;
}

mat3 mul(const mat3& a, const mat3& b) {
  mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

mat3 transpose(const mat3& m) {
  mat3 t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

// The tolerance is absolute, so callers scale it themselves when the entries are large. Failures
// name the element with 1-based indices.
void expect_mat_near(const mat3& a, const mat3& b, double tol, const std::string& what) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(a[i][j], b[i][j], tol) << what << " (" << i + 1 << "," << j + 1 << ")";
}

const mat3 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// ---- Hand-checked cells ----

struct KnownCell {
  const char* name;
  vec3 len, ang;
  double volume;
  vec3 rlen, rang;
  mat3 gd, gr;
  vec3 co_col1;  // first column of Cr_Orth_cel, z-along-c frame
};

// To trace the numbers: the hexagonal volume is 4*4*6*sin 120 = 83.138439 and its a* is 1/(4 sin
// 120) = 0.2886751; the monoclinic GD(1,3) is 5*7*cos 100 = -6.0776862.
const KnownCell known_cells[] = {
    {"cubic", {5, 5, 5}, {90, 90, 90}, 125.0, {0.2, 0.2, 0.2}, {90, 90, 90},
     {{{25, 0, 0}, {0, 25, 0}, {0, 0, 25}}}, {{{0.04, 0, 0}, {0, 0.04, 0}, {0, 0, 0.04}}},
     {5, 0, 0}},
    {"hexagonal", {4, 4, 6}, {90, 90, 120}, 83.138439, {0.2886751, 0.2886751, 1.0 / 6}, {90, 90, 60},
     {{{16, -8, 0}, {-8, 16, 0}, {0, 0, 36}}},
     {{{1.0 / 12, 1.0 / 24, 0}, {1.0 / 24, 1.0 / 12, 0}, {0, 0, 1.0 / 36}}},
     {3.4641016, -2.0, 0.0}},
    {"monoclinic", {5, 6, 7}, {90, 100, 90}, 206.809628, {0.2030853, 1.0 / 6, 0.1450609}, {90, 80, 90},
     {{{25, 0, -6.0776862}, {0, 36, 0}, {-6.0776862, 0, 49}}},
     {{{0.0412436, 0, 0.0051156}, {0, 1.0 / 36, 0}, {0.0051156, 0, 0.0210427}}},
     {4.9240388, 0.0, -0.8682409}},
    {"triclinic", {5, 6, 7}, {80, 85, 95}, 204.899741, {0.2018642, 0.1701652, 0.1458559},
     {100.523080, 95.984818, 84.015182},
     {{{25, -2.6146723, 3.0504510}, {-2.6146723, 36, 7.2932235}, {3.0504510, 7.2932235, 49}}},
     {{{0.0407492, 0.0035815, -0.0030699}, {0.0035815, 0.0289562, -0.0045328},
       {-0.0030699, -0.0045328, 0.0212740}}},
     {4.9538250, -0.5193408, 0.4357787}},
};

// The tolerances follow the digits given in the table, so a new row needs at least seven decimals
// for reciprocal lengths and five for the volume and angles.
TEST(CrystalMetricsCell, KnownCellsMatchHandValues) {
  for (const auto& k : known_cells) {
    SCOPED_TRACE(k.name);
    const Cell_Type c = make_cell(k.len, k.ang);
    EXPECT_FALSE(Crys_Error);
    EXPECT_NEAR(c.cell_volume, k.volume, 1e-5);
    EXPECT_NEAR(c.rcell_volume, 1.0 / k.volume, 1e-10);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(c.rcell_len[i], k.rlen[i], 1e-7);
      EXPECT_NEAR(c.rcell_ang[i], k.rang[i], 1e-5);
      EXPECT_NEAR(c.Cr_Orth_cel[i][0], k.co_col1[i], 1e-7);
    }
    expect_mat_near(c.GD, k.gd, 1e-6, "GD");
    expect_mat_near(c.GR, k.gr, 1e-7, "GR");
    EXPECT_EQ(c.cart_frame, "C");
  }
}

// Identities every set-up cell satisfies, in both frames and for all seven families.
TEST(CrystalMetricsCell, SetUpInvariantsHoldForAllFamiliesAndFrames) {
  const std::array<std::pair<vec3, vec3>, 8> cells = {{
      {{5, 6, 7}, {80, 85, 95}},          // triclinic
      {{5, 6, 7}, {90, 100, 90}},         // monoclinic
      {{3, 4, 5}, {90, 90, 90}},          // orthorhombic
      {{4, 4, 6}, {90, 90, 90}},          // tetragonal
      {{5, 5, 5}, {80, 80, 80}},          // rhombohedral
      {{4, 4, 6}, {90, 90, 120}},         // hexagonal
      {{5, 5, 5}, {90, 90, 90}},          // cubic
      {{3, 3, 3}, {119.9, 119.9, 119.9}}, // nearly flat rhombohedral
  }};
  for (const auto& [len, ang] : cells) {
    // Besides the two frames C and A, the lower-case a and the unknown x must be stored as given
    // and still yield a consistent cell.
    for (const char* frame : {"C", "A", "a", "x"}) {
      SCOPED_TRACE(std::string("frame ") + frame + " angles " + std::to_string(ang[0]) + "," +
                   std::to_string(ang[1]) + "," + std::to_string(ang[2]));
      const Cell_Type c = make_cell(len, ang, std::string(frame));
      ASSERT_FALSE(Crys_Error);
      EXPECT_EQ(c.cart_frame, frame);
      // The trace of GD is the sum of the squared edges, 110 for edges 5, 6, 7. It makes the
      // tolerance for GD-sized products relative to the cell.
      const double scale = c.GD[0][0] + c.GD[1][1] + c.GD[2][2];
      expect_mat_near(c.GD, transpose(c.GD), 1e-12, "GD symmetric");
      expect_mat_near(mul(c.Orth_Cr_cel, c.Cr_Orth_cel), identity, 1e-10, "Orth_Cr Cr_Orth");
      expect_mat_near(mul(c.BL_M, c.BL_Minv), identity, 1e-10, "BL_M BL_Minv");
      expect_mat_near(mul(transpose(c.Cr_Orth_cel), c.Cr_Orth_cel), c.GD, 1e-10 * scale,
                      "Cr_Orth^T Cr_Orth = GD");
      expect_mat_near(mul(c.GD, c.GR), identity, 1e-6, "GD GR = I");
      // |B h|^2 = h^T GR h for any B of the cell.
      expect_mat_near(mul(transpose(c.BL_M), c.BL_M), c.GR, 1e-10, "B^T B = GR");
      EXPECT_NEAR(c.cell_volume * c.rcell_volume, 1.0, 1e-12);
      // The determinant must match the volume in sign as well, so a left-handed set of axes would
      // fail here.
      EXPECT_NEAR(KSX_Math_3D::determ_a_r(c.Cr_Orth_cel), c.cell_volume, 1e-9 * c.cell_volume);
    }
  }
}

// Angles of zero or below count as not given, here 0 and -3, and must read exactly 90 afterwards.
TEST(CrystalMetricsCell, MissingAnglesBecomeRightAngles) {
  const Cell_Type c = make_cell({5, 5, 5}, {0, 0, -3});
  EXPECT_FALSE(Crys_Error);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.cell_ang[i], 90.0);
  EXPECT_NEAR(c.cell_volume, 125.0, 1e-10);
  EXPECT_NEAR(c.GD[0][1], 0.0, 1e-12);
}

// With right angles the matrices reduce to the edges 3, 4, 5 and their reciprocals 1/3, 1/4, 1/5
// on the diagonal.
TEST(CrystalMetricsCell, OrthogonalCellHasDiagonalMatrices) {
  const Cell_Type c = make_cell({3, 4, 5}, {90, 90, 90});
  expect_mat_near(c.Cr_Orth_cel, {{{3, 0, 0}, {0, 4, 0}, {0, 0, 5}}}, 1e-12, "Cr_Orth");
  expect_mat_near(c.BL_M, {{{1.0 / 3, 0, 0}, {0, 0.25, 0}, {0, 0, 0.2}}}, 1e-12, "BL_M");
}

// The columns of Cr_Orth_cel are the cell vectors. In the default frame b lies along y and a is (4
// sin 120, 4 cos 120) = (3.4641, -2); in frame A a lies along x and b is (-2, 3.4641).
TEST(CrystalMetricsCell, HexagonalFrames) {
  const Cell_Type c = make_cell({4, 4, 6}, {90, 90, 120});
  EXPECT_NEAR(c.Cr_Orth_cel[0][0], 4 * std::sqrt(0.75), 1e-12);
  EXPECT_NEAR(c.Cr_Orth_cel[1][0], -2.0, 1e-12);
  EXPECT_NEAR(c.Cr_Orth_cel[0][1], 0.0, 1e-12);
  EXPECT_NEAR(c.Cr_Orth_cel[1][1], 4.0, 1e-12);
  const Cell_Type a = make_cell({4, 4, 6}, {90, 90, 120}, "A");
  EXPECT_NEAR(a.Cr_Orth_cel[0][0], 4.0, 1e-12);
  EXPECT_NEAR(a.Cr_Orth_cel[1][0], 0.0, 1e-12);
  EXPECT_NEAR(a.Cr_Orth_cel[0][1], -2.0, 1e-12);
  EXPECT_NEAR(a.Cr_Orth_cel[1][1], 4 * std::sqrt(0.75), 1e-12);
}

// The third column is the vector c = 7 (cos 100, 0, sin 100) = (-1.2155, 0, 6.8937); its y
// component vanishes because b is perpendicular to c.
TEST(CrystalMetricsCell, MonoclinicFrameAThirdColumn) {
  const Cell_Type a = make_cell({5, 6, 7}, {90, 100, 90}, "A");
  EXPECT_NEAR(a.Cr_Orth_cel[0][2], -1.2155, 1e-4);
  EXPECT_NEAR(a.Cr_Orth_cel[1][2], 0.0, 1e-12);
  EXPECT_NEAR(a.Cr_Orth_cel[2][2], 6.8937, 1e-4);
}

// Exact equality is intended: leaving out the frame must give the same bits as naming C.
TEST(CrystalMetricsCell, ExplicitFrameCEqualsNoFrame) {
  const Cell_Type a = make_cell({5, 6, 7}, {80, 85, 95});
  const Cell_Type b = make_cell({5, 6, 7}, {80, 85, 95}, "C");
  EXPECT_EQ(a.cart_frame, b.cart_frame);
  EXPECT_EQ(a.Cr_Orth_cel, b.Cr_Orth_cel);
  EXPECT_EQ(a.BL_M, b.BL_M);
  EXPECT_EQ(a.BL_Minv, b.BL_Minv);
}

// Sigmas for the lengths alone are ignored and both arrays read zero; the second call supplies
// both, and both are stored.
TEST(CrystalMetricsCell, SigmasNeedBothArrays) {
  Cell_Type c;
  set_crystal_cell({5, 6, 7}, {90, 100, 90}, c, std::nullopt, vec3{0.01, 0.02, 0.03}, std::nullopt);
  EXPECT_EQ(c.cell_len_std, (vec3{0, 0, 0}));
  EXPECT_EQ(c.cell_ang_std, (vec3{0, 0, 0}));
  set_crystal_cell({5, 6, 7}, {90, 100, 90}, c, std::nullopt, vec3{0.01, 0.02, 0.03},
                   vec3{0.1, 0.2, 0.3});
  EXPECT_EQ(c.cell_len_std, (vec3{0.01, 0.02, 0.03}));
  EXPECT_EQ(c.cell_ang_std, (vec3{0.1, 0.2, 0.3}));
}

// The inputs are fields of the cell being written, so set_crystal_cell must not lose their values
// when it starts to overwrite that cell.
TEST(CrystalMetricsCell, SetUpFromItsOwnFields) {
  Cell_Type c = make_cell({5, 6, 7}, {80, 85, 95});
  const Cell_Type ref = c;
  set_crystal_cell(c.cell_len, c.cell_ang, c);
  EXPECT_EQ(c.GD, ref.GD);
  EXPECT_EQ(c.Cr_Orth_cel, ref.Cr_Orth_cel);
}

// A refused cell gets volume 0 and the error text, but its tensors remain those of the previous
// set-up. Callers must therefore test Crys_Error before they use GD, GR or the BL matrices.
TEST(CrystalMetricsCell, ZeroLengthIsABadCellAndLeavesTensorsUntouched) {
  Cell_Type c = make_cell({5, 6, 7}, {80, 85, 95});
  const Cell_Type before = c;
  set_crystal_cell({0, 6, 7}, {90, 90, 90}, c);
  EXPECT_TRUE(Crys_Error);
  EXPECT_EQ(Crys_Error_Text, " Bad cell parameters");
  EXPECT_EQ(c.cell_volume, 0.0);
  EXPECT_EQ(c.GD, before.GD);
  EXPECT_EQ(c.GR, before.GR);
  EXPECT_EQ(c.BL_M, before.BL_M);
  EXPECT_EQ(c.BL_Minv, before.BL_Minv);
  // A second set-up clears the error first.
  set_crystal_cell({5, 6, 7}, {90, 90, 90}, c);
  EXPECT_FALSE(Crys_Error);
  EXPECT_EQ(Crys_Error_Text, "");
}

// Angles whose metric is not positive definite close no cell (or only a flat one): refused in
// both frames, while cells near those limits and negative lengths still pass.
TEST(CrystalMetricsCell, AnglesThatCannotCloseACellAreRejected) {
  struct Case {
    vec3 len, ang;
    bool bad;
  };
  // Three angles close a cell when each is smaller than the sum of the other two and their total
  // is below 360. So 30, 30, 90 fails because 90 exceeds 60, and 100, 100, 170 because the total
  // is 370, while three times 119.9 makes 359.7 and passes.
  const Case cases[] = {
      {{5, 6, 7}, {30, 30, 90}, true},
      {{5, 6, 7}, {100, 100, 170}, true},
      {{5, 6, 7}, {60, 60, 120}, true},      // flat: one angle the sum of the others
      {{5, 6, 7}, {150, 150, 150}, true},    // the three sum above 360
      {{4, 4, 4}, {120, 120, 120}, true},    // flat: the volume is rounding only
      {{8, 9, 10}, {120, 120, 120}, true},
      {{5, 5, 5}, {119.9, 119.9, 119.9}, false},
      {{5, 5, 5}, {2, 2, 2}, false},          // a very acute rhombohedron still closes
      {{5, 6, 7}, {60, 60, 119.9}, false},
      {{-5, 6, 7}, {80, 85, 95}, false},
  };
  for (const Case& t : cases) {
    for (const std::optional<std::string>& frame : {std::optional<std::string>{}, std::optional<std::string>{"A"}}) {
      SCOPED_TRACE(testing::PrintToString(t.len) + " " + testing::PrintToString(t.ang) + " frame " +
                   frame.value_or("-"));
      Cell_Type c;
      set_crystal_cell(t.len, t.ang, c, frame);
      EXPECT_EQ(Crys_Error, t.bad);
      EXPECT_EQ(Crys_Error_Text, t.bad ? " Bad cell parameters" : "");
    }
  }
}

// The sign carries through to the volume, -5*6*7 = -210, and to the determinant.
// cell_checks::possible_cell is stricter and refuses a negative edge.
TEST(CrystalMetricsCell, NegativeLengthIsAccepted) {
  const Cell_Type c = make_cell({-5, 6, 7}, {90, 90, 90});
  EXPECT_FALSE(Crys_Error);
  EXPECT_NEAR(c.cell_volume, -210.0, 1e-9);
  EXPECT_NEAR(KSX_Math_3D::determ_a_r(c.Cr_Orth_cel), -210.0, 1e-9);
}

// The letter is stored unchanged but acts as A, with a along x. The tolerance of 0.0 on the last
// element demands an exact zero.
TEST(CrystalMetricsCell, LowerCaseFrameAKeepsItsCaseAndBuildsB) {
  const Cell_Type c = make_cell({5, 6, 7}, {80, 85, 95}, "a");
  EXPECT_EQ(c.cart_frame, "a");
  EXPECT_NEAR(c.Cr_Orth_cel[0][0], 5.0, 1e-12);
  EXPECT_NEAR(c.BL_M[2][2], 1.0 / 7.0, 1e-12);
  EXPECT_NEAR(c.BL_M[1][0], 0.0, 0.0);
}

TEST(CrystalMetricsCell, InitErrCrysClears) {
  Crys_Error = true;
  Crys_Error_Text = "x";
  init_err_crys();
  EXPECT_FALSE(Crys_Error);
  EXPECT_TRUE(Crys_Error_Text.empty());
}

// ---- Vectors and matrices ----

TEST(CrystalMetricsVectors, CartVectorModes) {
  const Cell_Type c = make_cell({5, 6, 7}, {80, 85, 95});
  const vec3 d = cart_vector("D", {1, 0, 0}, c);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(d[i], c.Cr_Orth_cel[i][0]);
  // Trailing blanks and a wholly upper- or lower-case mode are accepted, but the mixed-case Bl and
  // the unknown x give the zero vector.
  EXPECT_EQ(cart_vector("d  ", {1, 0, 0}, c), d);
  EXPECT_EQ(cart_vector("Bl", {1, 0, 0}, c), (vec3{0, 0, 0}));
  EXPECT_EQ(cart_vector("x", {1, 2, 3}, c), (vec3{0, 0, 0}));

  // A reciprocal vector h is perpendicular to the direct vectors of its plane and has length
  // |h*|; the same in the Busing-Levy frame.
  const vec3 h = {1, 2, -1};
  const vec3 hr = cart_vector("R", h, c);
  const vec3 hb = cart_vector("bl", h, c);
  const vec3 u = cart_vector("d", {1, 0, 1}, c);  // h . [1 0 1] = 0
  EXPECT_NEAR(hr[0] * u[0] + hr[1] * u[1] + hr[2] * u[2], 0.0, 1e-12);
  // q = h^T GR h is the squared length of the reciprocal vector. The components of hr and hb may
  // differ, since their frames do, but both must have this length.
  double q = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += h[i] * c.GR[i][j] * h[j];
  EXPECT_NEAR(hr[0] * hr[0] + hr[1] * hr[1] + hr[2] * hr[2], q, 1e-12);
  EXPECT_NEAR(hb[0] * hb[0] + hb[1] * hb[1] + hb[2] * hb[2], q, 1e-12);
  // "bld" of a direct vector has the length of that vector.
  const vec3 t = cart_vector("BLD", {1, 0, 1}, c);
  EXPECT_NEAR(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], u[0] * u[0] + u[1] * u[1] + u[2] * u[2], 1e-9);
}

// With right angles both reciprocal modes put a* along x, so (1,0,0) must give 1/3 there in either
// one.
TEST(CrystalMetricsVectors, OrthogonalCellReciprocalVectors) {
  const Cell_Type c = make_cell({3, 4, 5}, {90, 90, 90});
  const vec3 r = cart_vector("r", {1, 0, 0}, c);
  const vec3 b = cart_vector("bl", {1, 0, 0}, c);
  for (const vec3& v : {r, b}) {
    EXPECT_NEAR(v[0], 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(v[1], 0.0, 1e-12);
    EXPECT_NEAR(v[2], 0.0, 1e-12);
  }
}

// A zero vector has no direction, and an unknown mode yields a zero vector; both come back as
// zeros rather than as the result of a division by zero.
TEST(CrystalMetricsVectors, UnitVector) {
  const Cell_Type c = make_cell({5, 6, 7}, {80, 85, 95});
  const vec3 u = cart_u_vector("d", {1, 1, 1}, c);
  EXPECT_NEAR(u[0] * u[0] + u[1] * u[1] + u[2] * u[2], 1.0, 1e-12);
  EXPECT_EQ(cart_u_vector("d", {0, 0, 0}, c), (vec3{0, 0, 0}));
  EXPECT_EQ(cart_u_vector("bad", {1, 0, 0}, c), (vec3{0, 0, 0}));
}

// The first column fixes the sense of the rotation. A zero axis must give the same matrix as
// (0,0,1), so z serves as the fallback axis.
TEST(CrystalMetricsVectors, RotationMatrix) {
  const mat3 r = rot_matrix({0, 0, 1}, 90);
  EXPECT_NEAR(r[0][0], 0.0, 1e-15);
  EXPECT_NEAR(r[1][0], 1.0, 1e-15);  // (1,0,0) -> (0,1,0)
  EXPECT_NEAR(r[2][0], 0.0, 1e-15);
  EXPECT_EQ(rot_matrix({0, 0, 0}, 90), r);
  // About a lattice direction: that direction stays fixed.
  const Cell_Type c = make_cell({5, 6, 7}, {80, 85, 95});
  // With a cell given, the axis is in lattice coordinates, so it is compared with the Cartesian
  // image of the same direction.
  const mat3 rc = rot_matrix({1, 1, 0}, 37, c);
  const vec3 t = cart_vector("d", {1, 1, 0}, c);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(rc[i][0] * t[0] + rc[i][1] * t[1] + rc[i][2] * t[2], t[i], 1e-12);
  expect_mat_near(mul(rc, transpose(rc)), identity, 1e-12, "orthogonal");
}

// Central differences of the orthogonalisation matrix against the analytic derivatives.
TEST(CrystalMetricsVectors, DerivativesOfOrthogonalisationMatchFiniteDifferences) {
  const vec3 len = {5, 6, 7}, ang = {80, 85, 95};
  for (const std::optional<std::string>& frame :
       {std::optional<std::string>{}, std::optional<std::string>{"A"}}) {
    const Cell_Type c = make_cell(len, ang, frame);
    ksx::Array<double, 3> d;
    get_deriv_orth_cell(c, d, frame);
    // Parameters 1 to 3 are the edges and 4 to 6 the angles. The loop reads all six, so the test
    // stops here if the extent is different.
    ASSERT_EQ(d.extent(3), 6);
    for (int k = 0; k < 6; ++k) {
      vec3 lp = len, lm = len, ap = ang, am = ang;
      const double h = k < 3 ? 1e-5 : 1e-4;  // length unit, degrees
      // Moves one parameter up and down by h and leaves the other five at their values, as a
      // central difference needs.
      if (k < 3) lp[k] += h, lm[k] -= h;
      else ap[k - 3] += h, am[k - 3] -= h;
      mat3 mp, mm;
      get_cryst_orthog_matrix(lp, ap, mp, frame);
      get_cryst_orthog_matrix(lm, am, mm, frame);
      // The analytic angular derivatives are per radian, but the cell angles are in degrees, so a
      // difference per degree is multiplied by 180/pi, about 57.2958.
      const double per = k < 3 ? 1.0 : 180.0 / M_PI;  // derivative per radian
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          EXPECT_NEAR(d(i + 1, j + 1, k + 1), (mp[i][j] - mm[i][j]) / (2 * h) * per, 1e-5)
              << (frame ? *frame : "C") << " element " << i + 1 << j + 1 << " parameter " << k + 1;
    }
  }
}

// In frame A the x component of c is c cos beta, whose derivative at 90 degrees is -c = -5, and
// that of b is b cos gamma, giving -4. The default frame treats a and b alike relative to the
// later axes, giving -3 and -4. The third index 4, 5, 6 stands for alpha, beta, gamma.
TEST(CrystalMetricsVectors, OrthogonalCellAngularDerivatives) {
  const Cell_Type c = make_cell({3, 4, 5}, {90, 90, 90});
  ksx::Array<double, 3> d;
  get_deriv_orth_cell(c, d, std::string("A"));
  EXPECT_NEAR(d(2, 3, 4), -5.0, 1e-12);
  EXPECT_NEAR(d(1, 3, 5), -5.0, 1e-12);
  EXPECT_NEAR(d(1, 2, 6), -4.0, 1e-12);
  get_deriv_orth_cell(c, d);
  EXPECT_NEAR(d(3, 2, 4), -4.0, 1e-12);
  EXPECT_NEAR(d(3, 1, 5), -3.0, 1e-12);
  EXPECT_NEAR(d(2, 1, 6), -3.0, 1e-12);
  EXPECT_NEAR(d(1, 1, 1), 1.0, 1e-12);
}

TEST(CrystalMetricsVectors, VolumeSigma) {
  Cell_Type c;
  set_crystal_cell({5, 6, 7}, {80, 85, 95}, c);
  EXPECT_EQ(cell_volume_sigma(c), 0.0);
  // With a sigma on one edge only, the relative error of the volume is that of the edge: 206.8096
  // * 0.01 / 5 = 0.4136.
  set_crystal_cell({5, 6, 7}, {90, 100, 90}, c, std::nullopt, vec3{0.01, 0, 0}, vec3{0, 0, 0});
  EXPECT_NEAR(cell_volume_sigma(c), c.cell_volume * 0.01 / 5, 1e-10);

  // An oblique cell with sigmas on all six constants: both routines give the first-order
  // propagation, which a numerical gradient of the volume confirms.
  const vec3 len = {5, 6, 7}, ang = {80, 85, 95}, sl = {0.01, 0.02, 0.015}, sa = {0.1, 0.2, 0.15};
  set_crystal_cell(len, ang, c, std::nullopt, sl, sa);
  double vol = 0, sig = 0;
  volume_sigma_from_cell(len, ang, sl, sa, vol, sig);
  EXPECT_NEAR(vol, c.cell_volume, 1e-9);
  double var = 0;
  // Sums (dV/dp * sigma)^2 over the six constants. The angle steps and the angle sigmas are both
  // in degrees, so the units cancel and no conversion to radians is needed.
  for (int k = 0; k < 6; ++k) {
    vec3 lp = len, lm = len, ap = ang, am = ang;
    const double h = 1e-4;
    if (k < 3) lp[k] += h, lm[k] -= h;
    else ap[k - 3] += h, am[k - 3] -= h;
    double vp = 0, vm = 0, s = 0;
    volume_sigma_from_cell(lp, ap, {0, 0, 0}, {0, 0, 0}, vp, s);
    volume_sigma_from_cell(lm, am, {0, 0, 0}, {0, 0, 0}, vm, s);
    const double sigma_k = k < 3 ? sl[k] : sa[k - 3];
    var += std::pow((vp - vm) / (2 * h) * sigma_k, 2);
  }
  EXPECT_NEAR(sig, std::sqrt(var), 1e-6);
  EXPECT_NEAR(cell_volume_sigma(c), std::sqrt(var), 1e-6);
}

// ---- Displacement parameters ----

TEST(CrystalMetricsAdp, CubicCellConversions) {
  const Cell_Type c = make_cell({5, 5, 5}, {90, 90, 90});
  const std::array<double, 6> b = {1, 1, 1, 0, 0, 0};
  // A diagonal beta is B/4 times the squared reciprocal edge: 1/4 * 0.04 = 0.01.
  const auto beta = convert_b_betas(b, c);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(beta[i], 0.01, 1e-12);
  for (int i = 3; i < 6; ++i) EXPECT_NEAR(beta[i], 0.0, 1e-12);
  const auto back = convert_betas_b(beta, c);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], 1.0, 1e-12);
  // B = 8 pi^2 U, so a U of 0.01 becomes 0.7895683.
  EXPECT_NEAR(convert_u_b({0.01, 0, 0, 0, 0, 0})[0], 0.7895683, 1e-7);
  EXPECT_NEAR(convert_b_u(convert_u_b({0.01, 0, 0, 0, 0, 0}))[0], 0.01, 1e-15);
}

TEST(CrystalMetricsAdp, RoundTripsInAnObliqueCell) {
  const Cell_Type c = make_cell({5, 6, 7}, {80, 85, 95});
  // Components run 11, 22, 33, 12, 13, 23. Their values all differ, so two of them exchanged on
  // one leg of a round trip would show.
  const std::array<double, 6> u = {0.011, 0.022, 0.033, 0.004, -0.005, 0.006};
  const auto beta = convert_u_betas(u, c);
  const auto u2 = convert_betas_u(beta, c);
  const auto b = convert_u_b(u);
  const auto beta_b = convert_b_betas(b, c);
  const auto b2 = convert_betas_b(beta_b, c);
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(u2[k], u[k], 1e-15);
    EXPECT_NEAR(b2[k], b[k], 1e-13);
    EXPECT_NEAR(beta_b[k], beta[k], 1e-15);  // the two paths to beta agree
  }
  // beta_12 = 2 pi^2 a* b* U_12
  EXPECT_NEAR(beta[3], 2 * M_PI * M_PI * c.rcell_len[0] * c.rcell_len[1] * u[3], 1e-15);
}

// Each diagonal term is B/4 over the squared edge: 2/(4*9) = 2/36 for the first, 2/(4*25) = 2/100
// for the third.
TEST(CrystalMetricsAdp, BetasFromIsotropicB) {
  const Cell_Type o = make_cell({3, 4, 5}, {90, 90, 90});
  const auto bo = get_betas_from_biso(2.0, o);
  EXPECT_NEAR(bo[0], 2.0 / 36, 1e-14);
  EXPECT_NEAR(bo[1], 2.0 / 64, 1e-14);
  EXPECT_NEAR(bo[2], 2.0 / 100, 1e-14);
  for (int k = 3; k < 6; ++k) EXPECT_NEAR(bo[k], 0.0, 1e-14);
  // In an oblique cell: (B/4) GR.
  const Cell_Type c = make_cell({5, 6, 7}, {80, 85, 95});
  const auto bc = get_betas_from_biso(2.0, c);
  // Maps the six-component order to matrix indices; the 0.5 in the check below is B/4 for B = 2.
  const std::array<std::pair<int, int>, 6> ij = {{{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}}};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(bc[k], 0.5 * c.GR[ij[k].first][ij[k].second], 1e-12);
}

TEST(CrystalMetricsAdp, EquivalentIsotropicU) {
  const Cell_Type o = make_cell({3, 4, 5}, {90, 90, 90});
  EXPECT_NEAR(u_equiv(o, {0.02, 0.02, 0.02, 0, 0, 0}), 0.02, 1e-14);
  // An isotropic U in an oblique cell, U_ij = u GR_ij / (a*_i a*_j): its equivalent is u.
  const Cell_Type c = make_cell({5, 6, 7}, {80, 85, 95});
  const double u = 0.015;
  const auto& r = c.rcell_len;
  // The components refer to oblique axes, where an isotropic tensor has non-zero off-diagonal
  // terms. Setting them to zero would describe an anisotropic displacement, and the expected
  // result would no longer be u.
  const std::array<double, 6> ui = {u, u, u, u * c.GR[0][1] / (r[0] * r[1]),
                                    u * c.GR[0][2] / (r[0] * r[2]), u * c.GR[1][2] / (r[1] * r[2])};
  EXPECT_NEAR(u_equiv(c, ui), u, 1e-12);
}

}  // namespace

// Cells the programs refuse before setting them up: an edge not positive or not finite, an angle
// outside (0, 180), angles that close no cell or a flat one.
TEST(CellChecks, PossibleCellRefusesWhatCannotBe) {
  struct Case {
    std::array<double, 3> len, ang;
    bool possible;
  };
  // A NaN compares false with every number, so a check written only as "refuse if not above zero"
  // and one written as "refuse if at most zero" treat it differently; the rows below require
  // refusal.
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // For three equal angles the volume over abc is (1 - cos) sqrt(1 + 2 cos): about 0.082 at 119.9,
  // which passes, and about 0.0008 at 119.99999, which falls below the limit of a thousandth.
  const Case cases[] = {
      {{8.48, 5.398, 6.958}, {90, 90, 90}, true},
      {{3.0, 3.0, 5.0}, {90, 90, 120}, true},
      {{5.0, 5.0, 5.0}, {109.47, 109.47, 109.47}, true},
      {{-8.48, 5.398, 6.958}, {90, 90, 90}, false},
      {{0.0, 5.398, 6.958}, {90, 90, 90}, false},
      {{nan, 5.398, 6.958}, {90, 90, 90}, false},
      {{inf, 5.398, 6.958}, {90, 90, 90}, false},
      {{8.48, 5.398, 6.958}, {120, 120, 120}, false},  // volume 0
      {{8.48, 5.398, 6.958}, {60, 60, 150}, false},    // no cell closes
      {{8.48, 5.398, 6.958}, {0, 90, 90}, false},
      {{8.48, 5.398, 6.958}, {90, 180, 90}, false},
      {{8.48, 5.398, 6.958}, {90, 90, nan}, false},
      {{8.48, 5.398, 6.958}, {119.99999, 119.99999, 119.99999}, false},  // flatter than a thousandth of abc
      {{8.48, 5.398, 6.958}, {119.9, 119.9, 119.9}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.len) + " " + testing::PrintToString(c.ang));
    EXPECT_EQ(cell_checks::possible_cell(c.len, c.ang), c.possible);
  }
}
