// Lattice twofold axes, conventional cell from them, crystal family, lattice-plane basis.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "symmetry/ksx_crystal_metrics.h"

namespace {

using namespace KSX_Crystal_Metrics;
using mat3 = std::array<std::array<double, 3>, 3>;
using imat3 = std::array<std::array<int, 3>, 3>;
using vec3 = std::array<double, 3>;
using ivec3 = std::array<int, 3>;

Cell_Type make_cell(const vec3& len, const vec3& ang) {
  Cell_Type c;
  set_crystal_cell(len, ang, c);
  return c;
}

// The default of 3 degrees is the largest angle allowed between a lattice row and the normal of
// its plane for the row to count as a twofold axis.
Twofold_List_Type axes_of(const vec3& len, const vec3& ang, double tol = 3.0) {
  Twofold_List_Type tf;
  get_twofold_axes(make_cell(len, ang), tol, tf);
  return tf;
}

// Collects the half-open range [from, to). Axes of equal length have no fixed order among
// themselves, so the tests compare such a group as a set. A repeated axis would make the set
// smaller and fail the comparison.
std::set<ivec3> uvw_set(const Twofold_List_Type& tf, int from, int to) {
  std::set<ivec3> s;
  for (int i = from; i < to; ++i) s.insert(tf.axis_uvw[i]);
  return s;
}

// Expands along the first row in integers, so the result is exact and can be compared with
// EXPECT_EQ.
int det_i(const imat3& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// ---- Twofold axes ----

TEST(CrystalMetricsTwofold, CubicCell) {
  const Twofold_List_Type tf = axes_of({5, 5, 5}, {90, 90, 90});
  ASSERT_EQ(tf.n_axes, 9);
  EXPECT_EQ(tf.angle_tol, 3.0);
  // The list is sorted by length, so the three cell edges fill the first slots and the six face
  // diagonals, of length 5 * sqrt(2), follow.
  EXPECT_EQ(uvw_set(tf, 0, 3), (std::set<ivec3>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  EXPECT_EQ(uvw_set(tf, 3, 9), (std::set<ivec3>{{1, 1, 0}, {1, 0, 1}, {1, 0, -1}, {1, -1, 0},
                                                 {0, 1, 1}, {0, 1, -1}}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(tf.axis_len[i], 5.0, 1e-12);
    // axis_dot is the product of the row indices with the plane indices: 1 for [1 0 0] with (1 0
    // 0), and 2 for [1 1 0] with (1 1 0).
    EXPECT_EQ(tf.axis_dot[i], 1);
    EXPECT_EQ(tf.axis_hkl[i], tf.axis_uvw[i]);
  }
  for (int i = 3; i < 9; ++i) {
    EXPECT_NEAR(tf.axis_len[i], 7.0710678, 1e-6);
    EXPECT_EQ(tf.axis_dot[i], 2);
    EXPECT_NEAR(tf.axis_angle[i], 0.0, 1e-6);
  }
  // Slots past n_axes must stay zero.
  for (int i = 9; i < 12; ++i) {
    EXPECT_EQ(tf.axis_len[i], 0.0);
    EXPECT_EQ(tf.axis_uvw[i], (ivec3{0, 0, 0}));
  }
  // The basis is the cell's own Cartesian frame.
  EXPECT_NEAR(tf.basis_c[2], 5.0, 1e-12);
}

TEST(CrystalMetricsTwofold, HexagonalCell) {
  const Twofold_List_Type tf = axes_of({4, 4, 6}, {90, 90, 120});
  ASSERT_EQ(tf.n_axes, 7);
  // Three groups by length: 4 for the short axes in the plane, 6 for c, and 4 * sqrt(3) = 6.928
  // for the long diagonals.
  EXPECT_EQ(uvw_set(tf, 0, 3), (std::set<ivec3>{{1, 1, 0}, {1, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ(tf.axis_uvw[3], (ivec3{0, 0, 1}));
  EXPECT_EQ(uvw_set(tf, 4, 7), (std::set<ivec3>{{2, 1, 0}, {1, 2, 0}, {1, -1, 0}}));
  const std::array<double, 7> lengths = {4, 4, 4, 6, 6.9282032, 6.9282032, 6.9282032};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(tf.axis_len[i], lengths[i], 1e-6);
  for (int i = 0; i < 3; ++i) {
    if (tf.axis_uvw[i] == ivec3{1, 0, 0}) {
      // In a hexagonal cell the plane normal to a is not (1 0 0): a.a = 16 and a.b = -8 give the
      // ratio 2 : -1 : 0.
      EXPECT_EQ(tf.axis_hkl[i], (ivec3{2, -1, 0}));
    }
    if (tf.axis_uvw[i] == ivec3{0, 1, 0}) {
      // The first non-zero index is kept positive, so the plane normal to b is given as (1 -2 0)
      // and not (-1 2 0). Its product with [0 1 0] is -2, yet axis_dot holds the size, 2.
      EXPECT_EQ(tf.axis_hkl[i], (ivec3{1, -2, 0}));
    }
    EXPECT_EQ(tf.axis_dot[i], 2);
  }
}

TEST(CrystalMetricsTwofold, NumberOfAxesPerLatticeSystem) {
  struct Case {
    vec3 len, ang;
    int n;
  };
  // The last case is a rhombohedral cell with angles of 59.1, close to the 60 degrees of a
  // face-centred cubic lattice. Within the tolerance of 3 degrees it counts as cubic and gives 9
  // axes, where the 80 degree cell gives 3.
  const Case cases[] = {
      {{4, 4, 6}, {90, 90, 90}, 5},    {{3, 4, 5}, {90, 90, 90}, 3},
      {{3, 4, 5}, {90, 100, 90}, 1},   {{5, 5, 5}, {80, 80, 80}, 3},
      {{5, 6, 7}, {80, 85, 95}, 0},    {{5, 5, 5}, {59.1, 59.1, 59.1}, 9},
  };
  for (const auto& c : cases) {
    const Twofold_List_Type tf = axes_of(c.len, c.ang);
    EXPECT_EQ(tf.n_axes, c.n) << c.len[0] << " " << c.len[1] << " " << c.len[2] << " " << c.ang[0];
    for (int i = 1; i < tf.n_axes; ++i) EXPECT_LE(tf.axis_len[i - 1], tf.axis_len[i]);
  }
  const Twofold_List_Type tet = axes_of({4, 4, 6}, {90, 90, 90});
  // The diagonals, 4 * sqrt(2) = 5.657, are shorter than c = 6, so the unique axis comes last
  // here.
  const std::array<double, 5> tl = {4, 4, 5.6568542, 5.6568542, 6};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(tet.axis_len[i], tl[i], 1e-6);
  EXPECT_EQ(axes_of({3, 4, 5}, {90, 100, 90}).axis_uvw[0], (ivec3{0, 1, 0}));
  const Twofold_List_Type rh = axes_of({5, 5, 5}, {80, 80, 80});
  EXPECT_EQ(uvw_set(rh, 0, 3), (std::set<ivec3>{{1, 0, -1}, {1, -1, 0}, {0, 1, -1}}));
  // A face diagonal between two edges of 5 at 80 degrees is 2 * 5 * sin(40) = 6.428.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(rh.axis_len[i], 6.4278761, 1e-6);
}

TEST(CrystalMetricsTwofold, ObliquityAgainstTolerance) {
  // Monoclinic beta = 91: the a and c axes are 1 degree off.
  const Twofold_List_Type wide = axes_of({3, 4, 5}, {90, 91, 90}, 3.0);
  EXPECT_EQ(wide.n_axes, 3);
  double max_angle = 0;
  for (int i = 0; i < 3; ++i) max_angle = std::max(max_angle, wide.axis_angle[i]);
  EXPECT_NEAR(max_angle, 1.0, 1e-6);
  // With 0.5 degrees only b is left, since it is exactly normal to its plane.
  const Twofold_List_Type narrow = axes_of({3, 4, 5}, {90, 91, 90}, 0.5);
  EXPECT_EQ(narrow.n_axes, 1);
  EXPECT_EQ(narrow.angle_tol, 0.5);
}

TEST(CrystalMetricsTwofold, CellFarFromReducedLosesAxes) {
  Cell_Type c = make_cell({3, 4, 5}, {90, 90, 90}), far;
  // Rows of the matrix are the new axes, so the new a is a + 3b. The old a becomes [1 -3 0], and
  // the plane normal to b becomes (3 1 0). Such larger indices are why the callers reduce a cell
  // before the search.
  change_setting_cell(c, {{{1, 3, 0}, {0, 1, 0}, {0, 0, 1}}}, far);
  Twofold_List_Type tf;
  get_twofold_axes(far, 3.0, tf);
  EXPECT_LT(tf.n_axes, 3);
}

TEST(CrystalMetricsTwofold, ListIsResetBeforeTheSearch) {
  Twofold_List_Type tf = axes_of({5, 5, 5}, {90, 90, 90});
  // The same list is used again after holding nine axes. Index 8 was its last filled slot, so
  // leftovers from the cubic cell would show there.
  get_twofold_axes(make_cell({5, 6, 7}, {80, 85, 95}), 2.0, tf);
  EXPECT_EQ(tf.n_axes, 0);
  EXPECT_EQ(tf.angle_tol, 2.0);
  EXPECT_EQ(tf.axis_len[0], 0.0);
  EXPECT_EQ(tf.axis_uvw[8], (ivec3{0, 0, 0}));
}

// ---- Conventional cell ----

struct ConventionalCase {
  const char* name;
  const char* centring;  // "" for a primitive input cell, else the centring made primitive
  vec3 len, ang;
  const char* message;
  vec3 c_len, c_ang;
  int det;  // |det| of the matrix
};

// Orthorhombic cells come out with a < b < c, so the centring letter can differ from the input.
// The C-centred 4 x 6 x 5 cell becomes 4 x 5 x 6, its centred face now lies between a and c, and
// the expected letter is B. In the same way the monoclinic 10, 6, 7 cell swaps a and c, which
// turns C into A.
const ConventionalCase conventional_cases[] = {
    {"mP", "", {3, 4, 5}, {90, 100, 90}, "Monoclinic, primitive cell", {3, 4, 5}, {90, 100, 90}, 1},
    {"mP acute", "", {3, 4, 5}, {90, 60, 90}, "Monoclinic, primitive cell", {3, 4, 4.3588989},
     {90, 96.5867893, 90}, 1},
    {"oP", "", {3, 4, 5}, {90, 90, 90}, "Orthorhombic, Primitive cell", {3, 4, 5}, {90, 90, 90}, 1},
    {"oC as primitive", "", {3.6055513, 3.6055513, 5}, {90, 90, 67.3801351},
     "Orthorhombic, B-centred cell", {4, 5, 6}, {90, 90, 90}, 2},
    {"hR", "", {5, 5, 5}, {80, 80, 80}, "Rhombohedral, obverse setting cell", {6.4278761, 6.4278761, 10.0522},
     {90, 90, 120}, 3},
    {"cP", "", {5, 5, 5}, {90, 90, 90}, "Cubic, Primitive cell", {5, 5, 5}, {90, 90, 90}, 1},
    {"cF", "", {5, 5, 5}, {60, 60, 60}, "Cubic, F-centred cell", {7.0710678, 7.0710678, 7.0710678},
     {90, 90, 90}, 4},
    {"cI", "", {3.4641016, 3.4641016, 3.4641016}, {109.4712206, 109.4712206, 109.4712206},
     "Cubic, I-centred cell", {4, 4, 4}, {90, 90, 90}, 2},
    {"tP", "", {4, 4, 6}, {90, 90, 90}, "Tetragonal, Primitive cell", {4, 4, 6}, {90, 90, 90}, 1},
    {"hP", "", {4, 4, 6}, {90, 90, 120}, "Hexagonal, Primitive cell", {4, 4, 6}, {90, 90, 120}, 1},
    // Centred lattices given as their Niggli-reduced primitive cells.
    {"mC", "C", {10, 6, 7}, {90, 110, 90}, "Monoclinic, A-centred cell", {7, 6, 10}, {90, 110, 90}, 2},
    {"mI", "I", {10, 6, 7}, {90, 110, 90}, "Monoclinic, I-centred cell", {7, 6, 10}, {90, 110, 90}, 2},
    {"oC", "C", {4, 6, 5}, {90, 90, 90}, "Orthorhombic, B-centred cell", {4, 5, 6}, {90, 90, 90}, 2},
    {"oA", "A", {4, 6, 5}, {90, 90, 90}, "Orthorhombic, A-centred cell", {4, 5, 6}, {90, 90, 90}, 2},
    {"oI", "I", {4, 6, 5}, {90, 90, 90}, "Orthorhombic, I-centred cell", {4, 5, 6}, {90, 90, 90}, 2},
    {"oF", "F", {4, 6, 5}, {90, 90, 90}, "Orthorhombic, F-centred cell", {4, 5, 6}, {90, 90, 90}, 4},
    {"tI", "I", {4, 4, 6}, {90, 90, 90}, "Tetragonal, I-centred cell", {4, 4, 6}, {90, 90, 90}, 2},
    {"cI from I", "I", {4, 4, 4}, {90, 90, 90}, "Cubic, I-centred cell", {4, 4, 4}, {90, 90, 90}, 2},
    {"cF from F", "F", {4, 4, 4}, {90, 90, 90}, "Cubic, F-centred cell", {4, 4, 4}, {90, 90, 90}, 4},
    // The hexagonal axes found here describe the lattice in the reverse setting.
    {"hR from R", "R", {5, 5, 14}, {90, 90, 120}, "Rhombohedral, reverse setting cell", {5, 5, 14},
     {90, 90, 120}, 3},
};

TEST(CrystalMetricsConventional, CellsOfAllLatticeTypes) {
  for (const auto& k : conventional_cases) {
    SCOPED_TRACE(k.name);
    Cell_Type given = make_cell(k.len, k.ang);
    // A centred input is first made primitive and then Niggli-reduced, because the axis search can
    // miss axes of a cell far from reduced. The reduced cell replaces the given one, so the matrix
    // and the volume below refer to it and not to the table's lengths.
    if (*k.centring) {
      Cell_Type prim;
      mat3 p{};
      get_primitive_cell(k.centring, given, prim, p);
      niggli_cell_type(prim, nullptr, &given);
      ASSERT_FALSE(Crys_Error);
    }
    Twofold_List_Type tf;
    get_twofold_axes(given, 3.0, tf);
    Cell_Type conv;
    imat3 tr{};
    std::string message;
    bool ok = false;
    get_conventional_cell(tf, conv, tr, message, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(message, k.message);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(conv.cell_len[i], k.c_len[i], 1e-4) << "length " << i + 1;
      EXPECT_NEAR(conv.cell_ang[i], k.c_ang[i], 1e-3) << "angle " << i + 1;
    }
    // The comparison keeps the sign, so it also demands a right-handed matrix.
    EXPECT_EQ(det_i(tr), k.det);
    // The volume must grow by the same factor. The allowance is relative because the cells differ
    // in size.
    EXPECT_NEAR(conv.cell_volume, k.det * given.cell_volume, 1e-4 * conv.cell_volume);
    // The matrix takes the given cell to the conventional one.
    mat3 m{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = tr[i][j];
    Cell_Type check;
    // Applies the matrix independently of the search: the cell it produces must match the one that
    // get_conventional_cell returned.
    change_setting_cell(given, m, check);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(check.cell_len[i], conv.cell_len[i], 1e-6);
      EXPECT_NEAR(check.cell_ang[i], conv.cell_ang[i], 1e-4);
    }
  }
}

TEST(CrystalMetricsConventional, MonoclinicMatrices) {
  // For beta = 100, a and c are both reversed, which leaves beta as it is and the determinant at
  // +1. For beta = 60 the new c is a - c, with length sqrt(9 + 25 - 15) = 4.359, and together with
  // -a it makes an obtuse angle of 96.59 degrees.
  const std::array<std::pair<vec3, imat3>, 2> cases = {{
      {{90, 100, 90}, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}},
      {{90, 60, 90}, {{{-1, 0, 0}, {0, 1, 0}, {1, 0, -1}}}},
  }};
  for (const auto& [ang, expected] : cases) {
    Twofold_List_Type tf = axes_of({3, 4, 5}, ang);
    Cell_Type conv;
    imat3 tr{};
    std::string message;
    bool ok = false;
    get_conventional_cell(tf, conv, tr, message, ok);
    EXPECT_EQ(tr, expected) << ang[1];
  }
}

// Axes already perpendicular and in order of length must be taken over without any change of sign
// or order.
TEST(CrystalMetricsConventional, OrthorhombicIdentity) {
  Twofold_List_Type tf = axes_of({3, 4, 5}, {90, 90, 90});
  Cell_Type conv;
  imat3 tr{};
  std::string message;
  bool ok = false;
  get_conventional_cell(tf, conv, tr, message, ok);
  EXPECT_EQ(tr, (imat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
}

// Lists that no lattice gives, or that the tolerances cannot resolve.
class CrystalMetricsConventionalFailure : public ::testing::Test {
 protected:
  // Presets the cell, the text and the flag to known values before the call, so a test can tell an
  // output that was written from one left alone. The list is taken by const reference and can be
  // changed and run again.
  void run(const Twofold_List_Type& tf, double length_tol = 0.2) {
    conv = make_cell({1, 2, 3}, {90, 90, 90});
    message = "untouched";
    ok = true;
    get_conventional_cell(tf, conv, tr, message, ok, length_tol);
  }
  void expect_cell_unchanged() {
    EXPECT_EQ(conv.cell_len, (vec3{1, 2, 3}));
  }
  Cell_Type conv;
  imat3 tr{};
  std::string message;
  bool ok = true;
};

TEST_F(CrystalMetricsConventionalFailure, WrongNumberOfAxes) {
  Twofold_List_Type tf = axes_of({4, 4, 6}, {90, 90, 90});
  // Lattices give 0, 1, 3, 5, 7 or 9 axes. Only the count is altered here, and the list still
  // holds five valid entries.
  tf.n_axes = 4;
  run(tf);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "Wrong number of two-fold axes!   4");
  expect_cell_unchanged();
  // A triclinic lattice has no twofold axis to build a cell from, so it fails with the same text
  // and a count of 0.
  run(axes_of({5, 6, 7}, {80, 85, 95}));
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "Wrong number of two-fold axes!   0");
}

TEST_F(CrystalMetricsConventionalFailure, ThreeAxesNeitherOrthogonalNorHexagonal) {
  // Three axes at 80 degrees to each other.
  Twofold_List_Type tf = axes_of({5, 5, 5}, {80, 80, 80});
  const Cell_Type c = make_cell({5, 5, 5}, {80, 80, 80});
  // The true axes of this cell are face diagonals at 60 or 120 degrees. They are overwritten by
  // the cell edges, whose Cartesian components are the columns of Cr_Orth_cel, so indices, vectors
  // and lengths still agree with one another.
  for (int i = 0; i < 3; ++i) {
    tf.axis_uvw[i] = {i == 0, i == 1, i == 2};
    tf.axis_cart[i] = {c.Cr_Orth_cel[0][i], c.Cr_Orth_cel[1][i], c.Cr_Orth_cel[2][i]};
    tf.axis_len[i] = 5;
  }
  run(tf);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "Trigonal/Rhombohedral test failed! Supply only one two-fold axis");
  expect_cell_unchanged();
}

TEST_F(CrystalMetricsConventionalFailure, FiveAxesWithoutDiagonals) {
  Twofold_List_Type tf = axes_of({4, 4, 6}, {90, 90, 90});
  // Replace the two diagonals by copies of the a axis.
  for (int i = 0; i < 5; ++i)
    if (tf.axis_uvw[i][0] != 0 && tf.axis_uvw[i][1] != 0) {
      // Indices, vector and length are replaced together. The count of five stays valid, but three
      // entries now point along a and no diagonal is left.
      tf.axis_uvw[i] = {1, 0, 0};
      tf.axis_cart[i] = tf.basis_a;
      tf.axis_len[i] = 4;
    }
  run(tf);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "Basis vectors a-b not found!");
  expect_cell_unchanged();
}

TEST_F(CrystalMetricsConventionalFailure, HexagonalWithoutPairOrC) {
  Twofold_List_Type tf = axes_of({4, 4, 6}, {90, 90, 120});
  // A difference of lengths is never below a negative tolerance, so even identical axes do not
  // count as equal. This path reports failure through ok alone and leaves the text as it was.
  run(tf, -1.0);  // no two axes of equal length
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "untouched");
  expect_cell_unchanged();

  // The vector (1, 1, 6) leans about 13 degrees from the normal of the a-b plane, far over the 3
  // degree tolerance. The default length tolerance is back for this run, so the a-b pair is found
  // and the search gets as far as c.
  for (int i = 0; i < 7; ++i)
    if (tf.axis_uvw[i] == ivec3{0, 0, 1}) tf.axis_cart[i] = {1, 1, 6};  // tilt the c axis
  run(tf);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "The c-axis of a hexagonal cell was not found!");
  expect_cell_unchanged();
}

TEST_F(CrystalMetricsConventionalFailure, PseudoCubic) {
  // Nine axes select the cubic branch, and the negative tolerance then stops the three equal edges
  // from being recognised.
  run(axes_of({5, 5, 5}, {90, 90, 90}), -1.0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "Pseudo-cubic but tolerance too small ... ");
  expect_cell_unchanged();
}

TEST_F(CrystalMetricsConventionalFailure, DeterminantTwoWithoutKnownCentringWritesNoText) {
  // Orthogonal axes [1 0 0], [0 1 0], [0 0 2]: determinant 2, none of the centrings.
  Twofold_List_Type tf;
  // The list is built by hand because the search would return [0 0 1]. Doubling c puts the extra
  // lattice point at (0 0 1/2), on a cell edge, which is neither a face centre nor the body
  // centre.
  tf.n_axes = 3;
  tf.basis_a = {3, 0, 0};
  tf.basis_b = {0, 4, 0};
  tf.basis_c = {0, 0, 5};
  tf.axis_uvw[0] = {1, 0, 0}, tf.axis_cart[0] = {3, 0, 0}, tf.axis_len[0] = 3;
  tf.axis_uvw[1] = {0, 1, 0}, tf.axis_cart[1] = {0, 4, 0}, tf.axis_len[1] = 4;
  tf.axis_uvw[2] = {0, 0, 2}, tf.axis_cart[2] = {0, 0, 10}, tf.axis_len[2] = 10;
  run(tf);
  // The missing centring is not an error: the cell is still returned, with c = 10, and only the
  // text is not written.
  EXPECT_TRUE(ok);
  EXPECT_EQ(message, "untouched");
  EXPECT_NEAR(conv.cell_len[2], 10.0, 1e-12);
}

TEST_F(CrystalMetricsConventionalFailure, DegenerateListGivesNoCell) {
  // Three mutually perpendicular directions with coplanar indices: determinant 0.
  Twofold_List_Type tf;
  tf.n_axes = 3;
  tf.axis_uvw[0] = {1, 0, 0}, tf.axis_cart[0] = {3, 0, 0}, tf.axis_len[0] = 3;
  tf.axis_uvw[1] = {0, 1, 0}, tf.axis_cart[1] = {0, 4, 0}, tf.axis_len[1] = 4;
  // The index row [1 1 0] is the sum of the other two, so the determinant is 0, although the
  // Cartesian vectors are perpendicular and pass as an orthogonal set.
  tf.axis_uvw[2] = {1, 1, 0}, tf.axis_cart[2] = {0, 0, 5}, tf.axis_len[2] = 5;
  run(tf);
  EXPECT_FALSE(ok);
  expect_cell_unchanged();
}

// ---- Crystal family ----

TEST(CrystalMetricsFamily, FamiliesFromTheConstants) {
  struct Case {
    vec3 len, ang;
    const char *family, *symbol, *system;
  };
  // Family and system differ in the rhombohedral case, which is Hexagonal by family and Trigonal
  // by system. In the second monoclinic case no angle is 90: alpha = beta with a different gamma
  // is enough. The last case is off by 5e-5 degrees, inside the 1e-4 allowed.
  const Case cases[] = {
      {{5, 5, 5}, {90, 90, 90}, "Cubic", "c", "Cubic"},
      {{4, 4, 6}, {90, 90, 120}, "Hexagonal", "h", "Hexagonal"},
      {{5, 5, 5}, {80, 80, 80}, "Hexagonal", "h", "Trigonal"},
      {{3, 4, 5}, {90, 100, 90}, "Monoclinic", "m", "Monoclinic"},
      {{3, 4, 5}, {80, 80, 95}, "Monoclinic", "m", "Monoclinic"},
      {{3, 4, 5}, {90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
      {{4, 4, 6}, {90, 90, 90}, "Tetragonal", "t", "Tetragonal"},
      {{5, 6, 7}, {80, 85, 95}, "Triclinic", "a", "Triclinic"},
      {{5, 5, 5}, {90.00005, 90, 90}, "Cubic", "c", "Cubic"},
  };
  for (const auto& c : cases) {
    std::string f = "x", s = "x", y = "x";
    // The error flag is global and may still be set by an earlier call, so it is cleared before
    // each case.
    Crys_Error = false;
    get_cryst_family(make_cell(c.len, c.ang), f, s, y);
    EXPECT_FALSE(Crys_Error);
    EXPECT_EQ(f, c.family);
    EXPECT_EQ(s, c.symbol);
    EXPECT_EQ(y, c.system);
  }
}

TEST(CrystalMetricsFamily, ContradictoryConstantsFail) {
  const std::array<std::pair<vec3, vec3>, 4> bad = {{
      {{5, 5, 6}, {80, 85, 95}},        // a = b, all angles different
      {{4, 5, 4}, {90, 90, 90}},        // c = a, b different
      {{5, 5, 5}, {90.0002, 90, 90}},   // alpha not 90 within 1e-4
      {{4, 5, 6}, {90, 90, 120}},       // gamma 120 with a and b different
  }};
  for (const auto& [len, ang] : bad) {
    std::string f = "x", s = "x", y = "x";
    // Clears the shared error state, so the flag and text checked below belong to this case.
    init_err_crys();
    get_cryst_family(make_cell(len, ang), f, s, y);
    EXPECT_TRUE(Crys_Error);
    EXPECT_EQ(Crys_Error_Text, " Error obtaining Crystal Familiy");
    // On failure the three names are emptied rather than left at their earlier "x".
    EXPECT_EQ(f, "");
    EXPECT_EQ(s, "");
    EXPECT_EQ(y, "");
  }
}

// ---- Lattice-plane basis ----

TEST(CrystalMetricsZoneBasis, CubicReciprocalPlanes) {
  const Cell_Type c = make_cell({5, 5, 5}, {90, 90, 90});
  struct Case {
    ivec3 uvw, b1, b2;
  };
  // Both vectors satisfy hu + kv + lw = 0 and the shorter comes first: for [1 1 0] that is (0 0
  // 1), then (-1 1 0), which is sqrt(2) times as long. Reversing the row to [0 0 -1] gives the
  // same pair.
  const Case cases[] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
      {{1, 1, 0}, {0, 0, 1}, {-1, 1, 0}},
      {{1, -1, 0}, {0, 0, 1}, {1, 1, 0}},
  };
  for (const auto& k : cases) {
    Zone_Basis_Type z;
    // A non-zero start value shows that the call resets the layer.
    z.layer = 5;
    bool ok = false;
    get_basis_from_uvw(1.0, k.uvw, c, z, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(z.layer, 0);
    EXPECT_EQ(z.zone_uvw, k.uvw);
    EXPECT_EQ(z.basis_1, k.b1);
    EXPECT_EQ(z.basis_2, k.b2);
  }
}

TEST(CrystalMetricsZoneBasis, DirectMode) {
  const Cell_Type c = make_cell({5, 5, 5}, {90, 90, 90});
  Zone_Basis_Type z;
  bool ok = false;
  // The presence of the last argument selects direct space, whatever its text. There 10.0 is a
  // length limit that admits the edges of 5, whereas as a reciprocal dmin it would allow only 0.1,
  // below the shortest vector of 0.2.
  get_basis_from_uvw(10.0, {0, 0, 1}, c, z, ok, std::string("anything"));
  EXPECT_TRUE(ok);
  EXPECT_EQ(z.basis_1, (ivec3{1, 0, 0}));
  EXPECT_EQ(z.basis_2, (ivec3{0, 1, 0}));
}

// The two vectors are the shortest of the plane, checked against an exhaustive search.
TEST(CrystalMetricsZoneBasis, ShortestVectorsOfAnObliquePlane) {
  const Cell_Type c = make_cell({5, 6, 7}, {80, 85, 95});
  const ivec3 uvw = {1, 2, 3};
  Zone_Basis_Type z;
  bool ok = false;
  get_basis_from_uvw(0.5, uvw, c, z, ok);
  ASSERT_TRUE(ok);
  // Squared length in reciprocal space, v GR v. Comparing squares gives the same order as
  // comparing lengths.
  const auto q = [&](const ivec3& v) {
    double s = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s += v[i] * c.GR[i][j] * v[j];
    return s;
  };
  const auto dot = [&](const ivec3& v) { return v[0] * uvw[0] + v[1] * uvw[1] + v[2] * uvw[2]; };
  EXPECT_EQ(dot(z.basis_1), 0);
  EXPECT_EQ(dot(z.basis_2), 0);
  // The cross product is zero for parallel vectors, so this check demands that the two span the
  // plane.
  const ivec3 cr = {z.basis_1[1] * z.basis_2[2] - z.basis_1[2] * z.basis_2[1],
                    z.basis_1[2] * z.basis_2[0] - z.basis_1[0] * z.basis_2[2],
                    z.basis_1[0] * z.basis_2[1] - z.basis_1[1] * z.basis_2[0]};
  EXPECT_NE(cr, (ivec3{0, 0, 0}));
  for (int h = -9; h <= 9; ++h)
    for (int k = -9; k <= 9; ++k)
      for (int l = -9; l <= 9; ++l) {
        const ivec3 v = {h, k, l};
        // Leaves out the zero vector, which would be shorter than anything, and vectors outside
        // the plane.
        if (v == ivec3{0, 0, 0} || dot(v) != 0) continue;
        EXPECT_GE(q(v), q(z.basis_1) - 1e-12);
        const ivec3 x = {v[1] * z.basis_1[2] - v[2] * z.basis_1[1], v[2] * z.basis_1[0] - v[0] * z.basis_1[2],
                         v[0] * z.basis_1[1] - v[1] * z.basis_1[0]};
        // Only vectors not parallel to basis_1 compete with basis_2. Without this condition
        // basis_1 itself would break the comparison whenever it is the shorter one.
        if (x != ivec3{0, 0, 0}) {
          EXPECT_GE(q(v), q(z.basis_2) - 1e-12);
        }
      }
}

TEST(CrystalMetricsZoneBasis, NullRowAndExtremeLimits) {
  const Cell_Type c = make_cell({5, 5, 5}, {90, 90, 90});
  Zone_Basis_Type z;
  // Non-zero start values make the zeros checked below proof that the call wrote them.
  z.basis_1 = {1, 2, 3};
  z.basis_2 = {4, 5, 6};
  bool ok = true;
  // A null row gives no candidates: ok false and the zero placeholders written.
  get_basis_from_uvw(1.0, {0, 0, 0}, c, z, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(z.basis_1, (ivec3{0, 0, 0}));
  EXPECT_EQ(z.basis_2, (ivec3{0, 0, 0}));
  // A zero dmin in reciprocal space has no length limit: the index bound 3 m applies.
  get_basis_from_uvw(0.0, {0, 0, 1}, c, z, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(z.basis_1, (ivec3{1, 0, 0}));
  // A limit below every vector of the plane.
  get_basis_from_uvw(100.0, {0, 0, 1}, c, z, ok);
  EXPECT_FALSE(ok);
}

}  // namespace
