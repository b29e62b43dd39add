// Niggli reduction and cell transformations.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "symmetry/ksx_crystal_metrics.h"

namespace {

using namespace KSX_Crystal_Metrics;
using mat3 = std::array<std::array<double, 3>, 3>;
using vec3 = std::array<double, 3>;
using nmat = std::array<std::array<double, 3>, 2>;
using point5 = std::array<double, 5>;

Cell_Type make_cell(const vec3& len, const vec3& ang) {
  Cell_Type c;
  set_crystal_cell(len, ang, c);
  return c;
}

void expect_constants(const Cell_Type& c, const vec3& len, const vec3& ang, double tl, double ta) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(c.cell_len[i], len[i], tl) << "length " << i + 1;
    EXPECT_NEAR(c.cell_ang[i], ang[i], ta) << "angle " << i + 1;
  }
}

void expect_same_constants(const Cell_Type& a, const Cell_Type& b, double tl, double ta) {
  expect_constants(a, b.cell_len, b.cell_ang, tl, ta);
}

// Niggli conditions on the reduced matrix (main conditions), within the reduction's tolerance
// 1e-4 (A B C)^(1/6).
void expect_niggli_conditions(const nmat& n) {
  const double A = n[0][0], B = n[0][1], C = n[0][2];
  const double xi = 2 * n[1][0], eta = 2 * n[1][1], zeta = 2 * n[1][2];
  const double e = 1.0e-4 * std::pow(A * B * C, 1.0 / 6.0);
  EXPECT_LE(A, B + e);
  EXPECT_LE(B, C + e);
  EXPECT_LE(std::abs(xi), B + e);
  EXPECT_LE(std::abs(eta), A + e);
  EXPECT_LE(std::abs(zeta), A + e);
  const bool all_pos = xi > 0 && eta > 0 && zeta > 0;
  const bool all_nonpos = xi <= e && eta <= e && zeta <= e;
  EXPECT_TRUE(all_pos || all_nonpos);
  EXPECT_GE(A + B + xi + eta + zeta, -e);
}

const mat3 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// ---- Niggli reduction: known cases ----

struct NiggliCase {
  const char* name;
  vec3 len, ang;
  vec3 red_len, red_ang;
};

const NiggliCase niggli_cases[] = {
    {"3,5,5 with gamma 53.13", {3, 5, 5}, {90, 90, 53.130102}, {3, 4, 5}, {90, 90, 90}},
    {"reordered lengths", {10, 3, 4}, {90, 90, 90}, {3, 4, 10}, {90, 90, 90}},
    {"already reduced 60 degrees", {5, 5, 5}, {60, 60, 60}, {5, 5, 5}, {60, 60, 60}},
    // Primitive cell of the cubic F lattice a = 4, given in a poor setting.
    {"fcc primitive, long setting", {2.8284271, 2.8284271, 6.9282032}, {35.264390, 35.264390, 60},
     {2.8284271, 2.8284271, 2.8284271}, {60, 60, 60}},
    // Primitive cell of the cubic I lattice a = 4.
    {"bcc primitive", {4, 4, 3.4641016}, {54.735610, 54.735610, 90}, {3.4641016, 3.4641016, 3.4641016},
     {109.471221, 109.471221, 109.471221}},
};

TEST(CrystalMetricsNiggli, KnownReductions) {
  init_err_crys();
  for (const auto& k : niggli_cases) {
    SCOPED_TRACE(k.name);
    std::array<double, 6> abc = {k.len[0], k.len[1], k.len[2], k.ang[0], k.ang[1], k.ang[2]};
    Cell_Type red;
    niggli_cell_abc(abc, nullptr, &red);
    ASSERT_FALSE(Crys_Error) << Crys_Error_Text;
    expect_constants(red, k.red_len, k.red_ang, 1e-5, 1e-3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(abc[i], k.red_len[i], 1e-5);
      EXPECT_NEAR(abc[i + 3], k.red_ang[i], 1e-3);
    }
    EXPECT_NEAR(red.cell_volume, make_cell(k.len, k.ang).cell_volume, 1e-6 * red.cell_volume);
  }
}

// The example of Krivy and Gruber: A = 9, B = 27, C = 4, xi = -5, eta = -4, zeta = -22 reduces
// to A = 4, B = 9, C = 9, xi = 9, eta = 3, zeta = 4.
TEST(CrystalMetricsNiggli, KrivyGruberExample) {
  init_err_crys();
  nmat n = {{{9, 27, 4}, {-2.5, -2, -11}}};
  point5 p{};
  Cell_Type red;
  mat3 t{};
  Niggli_Cell_NiggliMat(n, &p, &red, &t);
  ASSERT_FALSE(Crys_Error);
  const nmat expected = {{{4, 9, 9}, {4.5, 1.5, 2}}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(n[i][j], expected[i][j], 1e-9);
  const point5 ep = {4.0 / 9, 1, 1, 1.0 / 3, 4.0 / 9};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(p[i], ep[i], 1e-12);
  expect_niggli_conditions(n);
}

TEST(CrystalMetricsNiggli, TransformationAndPoint) {
  init_err_crys();
  double a = 3, b = 5, c = 5, al = 90, be = 90, ga = 53.130102;
  point5 p{};
  mat3 t{};
  Cell_Type red;
  niggli_cell_params(a, b, c, al, be, ga, &p, &red, &t);
  ASSERT_FALSE(Crys_Error);
  EXPECT_NEAR(p[0], 0.36, 1e-6);
  EXPECT_NEAR(p[1], 0.64, 1e-6);
  for (int i = 2; i < 5; ++i) EXPECT_LT(std::abs(p[i]), 1e-6);
  // The first matrix of the search that reproduces the reduced constants.
  EXPECT_EQ(t, (mat3{{{-1, 0, 0}, {-1, 1, 0}, {0, 0, -1}}}));
  // The six scalars stay as given when a cell receives the result.
  EXPECT_EQ(b, 5.0);
  EXPECT_EQ(ga, 53.130102);

  double a2 = 10, b2 = 3, c2 = 4, al2 = 90, be2 = 90, ga2 = 90;
  niggli_cell_params(a2, b2, c2, al2, be2, ga2, nullptr, &red, &t);
  EXPECT_EQ(t, (mat3{{{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}}));
  // Without a cell the scalars receive the reduced constants.
  niggli_cell_params(a2, b2, c2, al2, be2, ga2);
  EXPECT_NEAR(a2, 3, 1e-12);
  EXPECT_NEAR(b2, 4, 1e-12);
  EXPECT_NEAR(c2, 10, 1e-12);
}

TEST(CrystalMetricsNiggli, RightAnglesAreStoredNonPositive) {
  init_err_crys();
  nmat n = {{{9, 16, 25}, {0, 0, 0}}};
  Niggli_Cell_NiggliMat(n);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(n[1][j], 0.0);
    EXPECT_TRUE(std::signbit(n[1][j]));  // -|x|
  }
}

// A reduced cell set in other bases by unimodular matrices reduces to itself, for all
// crystal families and for nearly degenerate cells.
TEST(CrystalMetricsNiggli, UnimodularSettingsReduceToTheSameCell) {
  init_err_crys();
  // Cells within the reduction's tolerance of a higher symmetry may have their scalar products
  // moved by up to that tolerance on the way (signs of near-zero products are normalised), so
  // volume and constants agree to it rather than to rounding.
  const std::vector<std::pair<vec3, vec3>> cells = {
      {{5, 6, 7}, {80, 85, 95}},                  // triclinic
      {{4, 5, 6}, {100, 95, 110}},                // triclinic, type II
      {{5, 6, 7}, {90, 100, 90}},                 // monoclinic
      {{3, 4, 5}, {90, 90, 90}},                  // orthorhombic
      {{4, 4, 6}, {90, 90, 90}},                  // tetragonal
      {{5, 5, 5}, {80, 80, 80}},                  // rhombohedral
      {{4, 4, 7}, {90, 90, 120}},                 // hexagonal
      {{5, 5, 5}, {90, 90, 90}},                  // cubic
      {{2.8284271, 2.8284271, 2.8284271}, {60, 60, 60}},          // cubic F, primitive
      // cubic I, its Niggli cell on the boundary A + B + xi + eta + zeta = 0 (to the rounding
      // of the constants)
      {{3.4641016, 3.4641016, 3.4641016}, {109.471221, 109.471221, 109.471221}},
      {{5, 5.000001, 5.000002}, {89.99999, 90.00001, 90}},       // nearly cubic
      {{4, 4.0000005, 9}, {90, 90, 119.99999}},                  // nearly hexagonal
      {{3, 3.00001, 12}, {89.9999, 90.0001, 60.00002}},          // nearly degenerate, C-centred
  };
  const std::vector<mat3> settings = {
      {{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}},
      {{{2, 1, 0}, {1, 1, 0}, {0, 0, 1}}},
      {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}}},
      {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
      {{{1, 2, 3}, {0, 1, 4}, {0, 0, 1}}},
      {{{3, 2, 0}, {1, 1, 1}, {0, -1, -2}}},
      {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
  };
  const std::size_t first_near = cells.size() - 4;
  for (std::size_t ic = 0; ic < cells.size(); ++ic) {
    const auto& [len, ang] = cells[ic];
    const bool near = ic >= first_near;
    const Cell_Type cell = make_cell(len, ang);
    Cell_Type ref;
    niggli_cell_type(const_cast<Cell_Type&>(cell), nullptr, &ref);
    ASSERT_FALSE(Crys_Error);
    for (const mat3& m : settings) {
      SCOPED_TRACE(std::to_string(len[0]) + " " + std::to_string(ang[0]) + " " +
                   std::to_string(ang[2]) + " setting row 1: " + std::to_string(m[0][0]) +
                   std::to_string(m[0][1]) + std::to_string(m[0][2]));
      Cell_Type other, red;
      change_setting_cell(cell, m, other);
      ASSERT_FALSE(Crys_Error);
      nmat n = {{{other.GD[0][0], other.GD[1][1], other.GD[2][2]},
                 {other.GD[1][2], other.GD[0][2], other.GD[0][1]}}};
      Niggli_Cell_NiggliMat(n, nullptr, &red);
      ASSERT_FALSE(Crys_Error);
      expect_niggli_conditions(n);
      EXPECT_NEAR(red.cell_volume, cell.cell_volume, (near ? 1e-4 : 1e-9) * cell.cell_volume);
      if (near)
        expect_same_constants(red, ref, 1e-4, 0.01);
      else
        expect_same_constants(red, ref, 1e-9, 1e-6);
    }
  }
}

TEST(CrystalMetricsNiggli, TransMapsTheGivenCellOntoTheReducedOne) {
  init_err_crys();
  const std::vector<std::pair<vec3, vec3>> cells = {
      {{5, 6, 7}, {80, 85, 95}}, {{4, 4, 7}, {90, 90, 120}}, {{2.8284271, 2.8284271, 6.9282032}, {35.264390, 35.264390, 60}}};
  const mat3 m = {{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (const auto& [len, ang] : cells) {
    Cell_Type cell = make_cell(len, ang), given, red, check;
    change_setting_cell(cell, m, given);
    mat3 t{};
    niggli_cell_type(given, nullptr, &red, &t);
    ASSERT_FALSE(Crys_Error);
    change_setting_cell(given, t, check);
    double d = 0;
    for (int i = 0; i < 3; ++i)
      d += std::abs(check.cell_len[i] - red.cell_len[i]) + std::abs(check.cell_ang[i] - red.cell_ang[i]);
    EXPECT_LT(d, 0.3);
    double det = t[0][0] * (t[1][1] * t[2][2] - t[1][2] * t[2][1]) -
                 t[0][1] * (t[1][0] * t[2][2] - t[1][2] * t[2][0]) +
                 t[0][2] * (t[1][0] * t[2][1] - t[1][1] * t[2][0]);
    EXPECT_EQ(det, 1.0);
  }
}

TEST(CrystalMetricsNiggli, EntryFormsAgree) {
  init_err_crys();
  const vec3 len = {2.8284271, 2.8284271, 6.9282032}, ang = {35.264390, 35.264390, 60};
  Cell_Type cell = make_cell(len, ang);
  Cell_Type from_type, from_vect;
  niggli_cell_type(cell, nullptr, &from_type);
  // The first cell is left as it was when the second receives the result.
  EXPECT_NEAR(cell.cell_len[2], 6.9282032, 1e-12);
  const auto& co = cell.Cr_Orth_cel;
  niggli_cell_vect({co[0][0], co[1][0], co[2][0]}, {co[0][1], co[1][1], co[2][1]},
                   {co[0][2], co[1][2], co[2][2]}, nullptr, &from_vect);
  ASSERT_FALSE(Crys_Error);
  expect_same_constants(from_vect, from_type, 1e-9, 1e-6);
  // Without the second cell the first is replaced.
  niggli_cell_type(cell);
  expect_same_constants(cell, from_type, 1e-12, 1e-9);

  // niggli_cell_abc with a cell updates both.
  std::array<double, 6> abc = {len[0], len[1], len[2], ang[0], ang[1], ang[2]};
  Cell_Type from_abc;
  niggli_cell_abc(abc, nullptr, &from_abc);
  expect_same_constants(from_abc, from_type, 1e-9, 1e-6);
  EXPECT_NEAR(abc[2], from_type.cell_len[2], 1e-9);
}

TEST(CrystalMetricsNiggli, TransNeedsTheCellArgument) {
  init_err_crys();
  nmat n = {{{9, 27, 4}, {-2.5, -2, -11}}};
  mat3 t = {{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
  Niggli_Cell_NiggliMat(n, nullptr, nullptr, &t);
  EXPECT_EQ(t[0][0], 7.0);
  EXPECT_NEAR(n[0][0], 4.0, 1e-12);
}

TEST(CrystalMetricsNiggli, AngleTestOfTheScalarForm) {
  init_err_crys();
  double a = 5, b = 5, c = 5, al = 60, be = 60, ga = 121;
  Cell_Type red;
  red.cell_len = {1, 2, 3};
  niggli_cell_params(a, b, c, al, be, ga, nullptr, &red);
  EXPECT_TRUE(Crys_Error);
  EXPECT_EQ(Crys_Error_Text, " The provided angles cannot set a unit cell!");
  EXPECT_EQ(red.cell_len, (vec3{1, 2, 3}));
  ga = 119;
  niggli_cell_params(a, b, c, al, be, ga, nullptr, &red);
  EXPECT_FALSE(Crys_Error);
  // A zero length ends in the set-up's error.
  double z = 0;
  ga = 90, al = 90, be = 90;
  niggli_cell_params(z, b, c, al, be, ga);
  EXPECT_TRUE(Crys_Error);
  EXPECT_EQ(Crys_Error_Text, " Bad cell parameters");
  EXPECT_EQ(z, 0.0);
}

TEST(CrystalMetricsNiggli, DependentVectorsAreRejected) {
  init_err_crys();
  Cell_Type red;
  red.cell_len = {1, 2, 3};
  mat3 t = identity;
  niggli_cell_vect({1, 0, 0}, {0, 2, 0}, {1, 2, 0}, nullptr, &red, &t);
  EXPECT_TRUE(Crys_Error);
  EXPECT_EQ(Crys_Error_Text, " The three input vectors are nor linearly independent!");
  EXPECT_EQ(red.cell_len, (vec3{1, 2, 3}));
}

TEST(CrystalMetricsNiggli, PassLimitLeavesOutputsUnwritten) {
  init_err_crys();
  // Negative squared lengths describe no cell; the reduction cycles until the pass limit.
  nmat n = {{{-1, -1, 1}, {0.3, 0.2, 0.1}}};
  point5 p = {7, 7, 7, 7, 7};
  Cell_Type red;
  red.cell_len = {1, 2, 3};
  Niggli_Cell_NiggliMat(n, &p, &red);
  EXPECT_TRUE(Crys_Error);
  EXPECT_EQ(Crys_Error_Text, " The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
  EXPECT_EQ(p[0], 7.0);
  EXPECT_EQ(red.cell_len, (vec3{1, 2, 3}));
  EXPECT_NE(n[0][0], -1.0);  // the matrix holds the state reached

  // The entry forms leave their constants unchanged then.
  std::array<double, 6> abc = {1, 1, 1, 90, 90, 90};
  Crys_Error = false;
  niggli_cell_abc(abc);
  EXPECT_FALSE(Crys_Error);
}

// ---- Cell transformations ----

TEST(CrystalMetricsTransform, IdentityGivesTheSameCellInTheDefaultFrame) {
  Cell_Type c, t;
  set_crystal_cell({5, 6, 7}, {80, 85, 95}, c, std::string("A"), vec3{0.1, 0.1, 0.1},
                   vec3{0.2, 0.2, 0.2});
  change_setting_cell(c, identity, t);
  expect_same_constants(t, c, 1e-12, 1e-9);
  EXPECT_EQ(t.cart_frame, "C");
  EXPECT_EQ(t.cell_len_std, (vec3{0, 0, 0}));
  EXPECT_EQ(t.cell_ang_std, (vec3{0, 0, 0}));
}

TEST(CrystalMetricsTransform, ColumnConventionOnRequest) {
  const Cell_Type c = make_cell({5, 6, 7}, {80, 85, 95});
  const mat3 m = {{{1, 1, 0}, {0, 1, 0}, {1, 0, 1}}};
  mat3 mt{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) mt[i][j] = m[j][i];
  Cell_Type it, row, lower, mixed;
  change_setting_cell(c, m, it, std::string("IT"));
  change_setting_cell(c, mt, row);
  change_setting_cell(c, m, lower, std::string("it_matrix"));
  change_setting_cell(c, mt, mixed, std::string("It"));  // mixed case: row convention
  expect_same_constants(it, row, 1e-12, 1e-9);
  expect_same_constants(lower, row, 1e-12, 1e-9);
  expect_same_constants(mixed, row, 1e-12, 1e-9);
  // a' = a + b in the row convention.
  Cell_Type ab;
  change_setting_cell(c, m, ab);
  const double expected = std::sqrt(25 + 36 + 2 * c.GD[0][1]);
  EXPECT_NEAR(ab.cell_len[0], expected, 1e-12);
}

TEST(CrystalMetricsTransform, RoundTripThroughTheInverseMatrix) {
  const Cell_Type c = make_cell({5, 6, 7}, {80, 85, 95});
  const mat3 m = {{{0.5, 0.5, 0}, {-0.5, 0.5, 0}, {0, 0, 1}}};
  const mat3 inv = {{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}};
  Cell_Type t, back;
  change_setting_cell(c, m, t);
  EXPECT_NEAR(t.cell_volume, c.cell_volume / 2, 1e-9);
  change_setting_cell(t, inv, back);
  expect_same_constants(back, c, 1e-12, 1e-9);
}

TEST(CrystalMetricsTransform, SingularMatrixIsABadCell) {
  const Cell_Type c = make_cell({5, 6, 7}, {80, 85, 95});
  Cell_Type t;
  change_setting_cell(c, {{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}}, t);
  EXPECT_TRUE(Crys_Error);
  EXPECT_EQ(Crys_Error_Text, " Bad cell parameters");
  change_setting_cell(c, mat3{}, t);
  EXPECT_TRUE(Crys_Error);
}

TEST(CrystalMetricsTransform, MatrixSearch) {
  const Cell_Type tri = make_cell({5, 6, 7}, {80, 85, 95});
  mat3 t{};
  bool ok = false;
  // Every candidate is set up as a cell, which clears an error left by an earlier routine.
  Crys_Error = true;
  Crys_Error_Text = " Bad cell parameters";
  get_transfm_matrix(tri, tri, t, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(t, identity);
  EXPECT_FALSE(Crys_Error);
  EXPECT_EQ(Crys_Error_Text, "");

  // To a copy in another basis: the matrix found takes one onto the other.
  Cell_Type other, check;
  change_setting_cell(tri, {{{0, 1, 0}, {1, 1, 1}, {1, 0, 0}}}, other);  // det +1
  get_transfm_matrix(tri, other, t, ok, 0.01);
  ASSERT_TRUE(ok);
  change_setting_cell(tri, t, check);
  expect_same_constants(check, other, 1e-3, 1e-2);

  // No matrix within reach: ok false and a cleared matrix.
  get_transfm_matrix(tri, make_cell({5, 6, 8}, {80, 85, 95}), t, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(t, mat3{});
}

struct PrimitiveCase {
  const char* type;
  vec3 len, ang;
  vec3 p_len, p_ang;
  double volume_ratio;
};

const PrimitiveCase primitive_cases[] = {
    {"I", {4, 4, 4}, {90, 90, 90}, {4, 4, 3.46410}, {54.73561, 54.73561, 90}, 2},
    {"f", {4, 4, 4}, {90, 90, 90}, {2.82843, 2.82843, 2.82843}, {60, 60, 60}, 4},
    {"R", {4, 4, 10}, {90, 90, 120}, {4.05518, 4.05518, 4.05518}, {59.10185, 59.10185, 59.10185}, 3},
    {"C", {4, 6, 5}, {90, 90, 90}, {3.60555, 3.60555, 5}, {90, 90, 67.38014}, 2},
    {"Centred", {4, 6, 5}, {90, 90, 90}, {3.60555, 3.60555, 5}, {90, 90, 67.38014}, 2},
    {"a", {4, 6, 5}, {90, 90, 90}, {4, 3.90512, 3.90512}, {100.38886, 90, 90}, 2},
    {"B", {4, 6, 5}, {90, 90, 90}, {3.20156, 6, 3.20156}, {90, 77.31962, 90}, 2},
};

TEST(CrystalMetricsTransform, PrimitiveCells) {
  for (const auto& k : primitive_cases) {
    SCOPED_TRACE(k.type);
    const Cell_Type c = make_cell(k.len, k.ang);
    Cell_Type p;
    mat3 m{};
    get_primitive_cell(k.type, c, p, m);
    ASSERT_FALSE(Crys_Error);
    expect_constants(p, k.p_len, k.p_ang, 1e-5, 1e-4);
    EXPECT_NEAR(p.cell_volume * k.volume_ratio, c.cell_volume, 1e-6 * c.cell_volume);
    // The matrix gives the same cell through the general change of basis.
    Cell_Type q;
    change_setting_cell(c, m, q);
    expect_same_constants(q, p, 1e-9, 1e-7);
  }
}

TEST(CrystalMetricsTransform, PrimitiveTypeCopiesTheCell) {
  Cell_Type c, p;
  set_crystal_cell({5, 6, 7}, {80, 85, 95}, c, std::string("A"));
  mat3 m{};
  for (const std::string type : {"P", "Primitive", "", "x"}) {
    get_primitive_cell(type, c, p, m);
    EXPECT_EQ(m, identity);
    EXPECT_EQ(p.cart_frame, "A");
    EXPECT_EQ(p.Cr_Orth_cel, c.Cr_Orth_cel);
  }
}

}  // namespace
