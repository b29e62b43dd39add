// UB matrices from cells and observations, and the cells and report deduced from UB.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/ksx_diffractometer_geometry.h"
#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "text/file_units.h"
#include "tests/scratch_folders.h"

namespace dg = KSX_Diffractometer_Geometry;
namespace cm = KSX_Crystal_Metrics;
using dg::Mat3f;
using dg::Vec3f;

namespace {

// Checks UB matrices built from a cell, from two vector pairs, from two reflections and from a
// zone axis, then the cells and the text report deduced back from a UB. Expected values come by a
// second route: the reciprocal metric cell.GR gives lengths and angles, Z1_From_Four_Circle gives
// the diffraction vector, and mul applies UB to the indices for comparison. In the failure tests
// the outputs hold known wrong values before the call, so that the test can tell what the routine
// wrote from what it left alone. Tolerances follow from UB being single precision.
cm::Cell_Type make_cell(double a, double b, double c, double al, double be, double ga) {
  cm::Cell_Type cell;
  cm::set_crystal_cell({a, b, c}, {al, be, ga}, cell);
  return cell;
}

// Row index first, so mul(ub, h) is the column vector UB h in the diffractometer axes. The tests
// use it for B h as well.
Vec3f mul(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// With tol 0 this demands equal elements, which is how the failure tests show that a matrix was
// zeroed or left as it was.
void expect_mat_near(const Mat3f& a, const Mat3f& b, float tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << "element " << i + 1 << "," << j + 1;
}

void expect_vec_near(const Vec3f& a, const Vec3f& b, float tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i + 1;
}

float theta_of(float wave, const cm::Cell_Type& cell, const Vec3f& h) {
  double q = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += h[i] * cell.GR[i][j] * h[j];
  return static_cast<float>(std::asin(0.5 * wave * std::sqrt(q)) * 180.0 / M_PI);
}

// A path that cannot be opened gives an empty vector, not an error; the caller notices it by the
// number of lines.
std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Fill value for matrices that a failing call must not write. A single changed element breaks the
// comparison with tolerance 0.
const Mat3f kMarker{{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};

}  // namespace

TEST(DiffractometerUB, BMatrixFromCell) {
  Mat3f b{};
  dg::B_Matrix_From_Cell(make_cell(4.0, 5.0, 8.0, 90.0, 90.0, 90.0), b);
  // With right angles the reciprocal axes lie along x, y and z, so B is diagonal with 1/4, 1/5 and
  // 1/8.
  expect_mat_near(b, {{{0.25f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f}, {0.0f, 0.0f, 0.125f}}}, 1e-7f);
  // A triclinic cell: the Busing-Levy matrix of the cell, whose metric is the reciprocal one.
  const cm::Cell_Type cell = make_cell(5.1, 6.3, 7.7, 81.0, 97.0, 112.0);
  dg::B_Matrix_From_Cell(cell, b);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(b[i][j], cell.BL_M[i][j], 1e-6) << i << j;
      // Element (i,j) of the transpose of B times B: the columns of B are the reciprocal axes, so
      // their scalar products must give the reciprocal metric.
      const double g = b[0][i] * b[0][j] + b[1][i] * b[1][j] + b[2][i] * b[2][j];
      EXPECT_NEAR(g, cell.GR[i][j], 1e-6) << i << j;
    }
  // Exact zeros, not small numbers: a* lies along x and b* in the xy plane, so B is upper
  // triangular by construction.
  EXPECT_EQ(b[1][0], 0.0f);
  EXPECT_EQ(b[2][0], 0.0f);
  EXPECT_EQ(b[2][1], 0.0f);
}

TEST(DiffractometerUB, VectorPairsWithIdentityOrientationGiveB) {
  const cm::Cell_Type cell = make_cell(5.1, 6.3, 7.7, 81.0, 97.0, 112.0);
  Mat3f b{};
  dg::B_Matrix_From_Cell(cell, b);
  const Vec3f h1{1.0f, -2.0f, 1.0f}, h2{0.0f, 1.0f, 3.0f};
  Mat3f ub{};
  // Neither 0 nor -1, so the success code has to come from the call.
  int status = 9;
  // The observed vectors are B h1 and B h2 themselves, so the orientation is the identity and UB
  // must equal B.
  dg::UB_From_Vector_Pairs(b, h1, h2, mul(b, h1), mul(b, h2), ub, status);
  EXPECT_EQ(status, 0);
  expect_mat_near(ub, b, 1e-6f);

  // A rotated pair: UB h1 lies along u1 with the length of B h1, B h2 stays in the plane.
  const Vec3f u1{0.0f, 0.0f, 3.0f}, u2{1.0f, 0.0f, 0.5f};
  dg::UB_From_Vector_Pairs(b, h1, h2, u1, u2, ub, status);
  ASSERT_EQ(status, 0);
  const Vec3f z1 = mul(ub, h1), bh1 = mul(b, h1);
  // u1 has length 3, but only its direction counts: the length of UB h1 comes from the cell,
  // through B.
  const float len = std::sqrt(bh1[0] * bh1[0] + bh1[1] * bh1[1] + bh1[2] * bh1[2]);
  expect_vec_near(z1, {0.0f, 0.0f, len}, 1e-6f);
  // u1 and u2 both have y = 0, so the plane that must contain UB h2 is the xz plane.
  EXPECT_NEAR(mul(ub, h2)[1], 0.0f, 1e-6f);
  // Fixes the side of u1 on which h2 falls. A half turn about z would also satisfy the two checks
  // above, but would send h2 to negative x, away from u2.
  EXPECT_GT(mul(ub, h2)[0], 0.0f);
}

TEST(DiffractometerUB, VectorPairsFailOnParallelOrNullVectors) {
  Mat3f b{{{0.2f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.2f}}};
  struct Case {
    Vec3f h1, h2, u1, u2;
  };
  const Case cases[] = {
      {{1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 1, 0}},   // parallel indices
      {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {-2, -2, 0}},  // parallel observations
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},   // null index
      {{1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}},   // null observation
  };
  for (const Case& c : cases) {
    // The marker and a status of 0 make sure that the call itself writes both the zero matrix and
    // the -1. Here a failure clears UB, unlike the two-reflection and zone-axis routines, which
    // leave it as it was.
    Mat3f ub = kMarker;
    int status = 0;
    const Vec3f u1 = c.u1;
    dg::UB_From_Vector_Pairs(b, c.h1, c.h2, u1, c.u2, ub, status);
    EXPECT_EQ(status, -1);
    expect_mat_near(ub, Mat3f{}, 0.0f);
    expect_vec_near(u1, c.u1, 0.0f);
  }
}

TEST(DiffractometerUB, TwoReflectionsReproduceTheirAngles) {
  const float wave = 1.5406f;
  const float omega = 23.0f;
  struct Case {
    cm::Cell_Type cell;
    Vec3f h1, h2;
  };
  const Case cases[] = {
      {make_cell(5.0, 5.0, 5.0, 90.0, 90.0, 90.0), {1, 0, 0}, {0, 1, 0}},
      {make_cell(5.1, 6.3, 7.7, 81.0, 97.0, 112.0), {1, -2, 1}, {0, 1, 3}},
      {make_cell(7.2, 9.4, 4.3, 90.0, 104.5, 90.0), {2, 0, -1}, {1, 3, 1}},
  };
  for (const Case& c : cases) {
    Mat3f ub{};
    bool ok = false;
    // Success must overwrite the message with a single blank, so the text starts as something
    // else.
    std::string mess = "x";
    dg::UB_From_Two_Reflections(wave, c.cell, c.h1, c.h2, omega, ub, ok, mess);
    ASSERT_TRUE(ok) << mess;
    EXPECT_EQ(mess, " ");
    // h2 diffracts at omega with chi = phi = 0; h1 at omega turned by the interaxial angle.
    const float t1 = theta_of(wave, c.cell, c.h1), t2 = theta_of(wave, c.cell, c.h2);
    // Scalar product and squared lengths of h1 and h2 in the reciprocal metric, from which the
    // interaxial angle follows.
    double d12 = 0.0, l1 = 0.0, l2 = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        d12 += c.h1[i] * c.cell.GR[i][j] * c.h2[j];
        l1 += c.h1[i] * c.cell.GR[i][j] * c.h1[j];
        l2 += c.h2[i] * c.cell.GR[i][j] * c.h2[j];
      }
    // For the cubic case d12 = 0, so alpha = 90. There t1 = t2, and h1 is expected at omega = 23 +
    // 90 = 113.
    const float alpha = static_cast<float>(std::acos(d12 / std::sqrt(l1 * l2)) * 180.0 / M_PI);
    Vec3f z2{}, z1{};
    dg::Z1_From_Four_Circle(wave, 2.0f * t2, omega, 0.0f, 0.0f, z2);
    // The direction of the vector depends on omega minus theta. Turning it by alpha from h2 to h1
    // means omega1 - t1 = omega - t2 + alpha, hence the t1 - t2 term; without it reflections of
    // unequal theta would miss.
    dg::Z1_From_Four_Circle(wave, 2.0f * t1, omega + alpha + t1 - t2, 0.0f, 0.0f, z1);
    expect_vec_near(mul(ub, c.h2), z2, 2e-5f);
    expect_vec_near(mul(ub, c.h1), z1, 2e-5f);
    // The UB matrix carries the cell.
    std::array<float, 6> dcell{};
    // No unit is given, so the call only fills dcell: three lengths, then three angles in degrees.
    dg::Write_UB_Info(ub, std::nullopt, &dcell);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(dcell[k], c.cell.cell_len[k], 1e-3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(dcell[k + 3], c.cell.cell_ang[k], 2e-2);
  }
}

TEST(DiffractometerUB, TwoColinearReflectionsLeaveUBUntouched) {
  const cm::Cell_Type cell = make_cell(5.0, 6.0, 7.0, 90.0, 90.0, 90.0);
  // One pair is parallel and the other antiparallel, so the routine must reject both signs of the
  // scalar product.
  const Vec3f pairs[][2] = {{{1, 1, 0}, {2, 2, 0}}, {{1, -1, 2}, {-1, 1, -2}}};
  for (const auto& p : pairs) {
    Mat3f ub = kMarker;
    bool ok = true;
    std::string mess;
    dg::UB_From_Two_Reflections(1.0f, cell, p[0], p[1], 10.0f, ub, ok, mess);
    EXPECT_FALSE(ok);
    EXPECT_EQ(mess, "The two provided reflections are co-linear, no UB-matrix can be calculated");
    expect_mat_near(ub, kMarker, 0.0f);
  }
}

TEST(DiffractometerUB, ZoneAxisPutsTheAxisVertical) {
  const float wave = 0.71073f, omega = -12.0f;
  const cm::Cell_Type cell = make_cell(7.2, 9.4, 4.3, 90.0, 104.5, 90.0);
  struct Case {
    std::array<int, 3> uvw;
    Vec3f h1;
  };
  // Each h1 satisfies h.uvw = 0, for example 1*1 - 1*1 + 0*2 = 0 in the last case, as the routine
  // demands of the reflection.
  const Case cases[] = {{{0, 0, 1}, {1, 0, 0}}, {{0, 0, 1}, {1, 1, 0}}, {{1, -1, 0}, {1, 1, 2}}};
  for (const Case& c : cases) {
    cm::Zone_Basis_Type zone;
    // The test sets only the zone axis; the basis vectors are read from the same object after the
    // call.
    zone.zone_uvw = c.uvw;
    Mat3f ub{};
    bool ok = false;
    std::string mess;
    dg::UB_From_Zone_Axis(wave, cell, zone, c.h1, omega, ub, ok, mess);
    ASSERT_TRUE(ok) << mess;
    EXPECT_EQ(mess, " ");
    // h1 diffracts at omega; every reflection of the zone lies in the equatorial plane.
    Vec3f z1{};
    dg::Z1_From_Four_Circle(wave, 2.0f * theta_of(wave, cell, c.h1), omega, 0.0f, 0.0f, z1);
    expect_vec_near(mul(ub, c.h1), z1, 2e-5f);
    // Two basis vectors are enough: UB is linear, so if both have a zero vertical component, so
    // has any combination of them.
    for (const auto& bv : {zone.basis_1, zone.basis_2}) {
      const Vec3f h{static_cast<float>(bv[0]), static_cast<float>(bv[1]), static_cast<float>(bv[2])};
      EXPECT_NEAR(mul(ub, h)[2], 0.0f, 1e-5f);
    }
    std::array<float, 6> dcell{};
    dg::Write_UB_Info(ub, std::nullopt, &dcell);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(dcell[k], cell.cell_len[k], 1e-3);
  }
}

TEST(DiffractometerUB, ZoneAxisRejectsAReflectionOffThePlane) {
  const cm::Cell_Type cell = make_cell(5.0, 5.0, 5.0, 90.0, 90.0, 90.0);
  // The product h.uvw is 1 for the first axis and -1 for the second, so a test for positive values
  // alone would let one through.
  for (const std::array<int, 3>& uvw : {std::array<int, 3>{1, 0, 0}, std::array<int, 3>{-1, 0, 0}}) {
    cm::Zone_Basis_Type zone;
    zone.zone_uvw = uvw;
    Mat3f ub = kMarker;
    bool ok = true;
    std::string mess;
    dg::UB_From_Zone_Axis(1.0f, cell, zone, {1.0f, 0.0f, 0.0f}, 0.0f, ub, ok, mess);
    EXPECT_FALSE(ok);
    // The numbers are printed 8 wide with 3 decimals, so the minus sign takes the place of a
    // blank.
    EXPECT_EQ(mess, std::string("The given reflection:    1.000   0.000   0.000 is not perpendicular to: ") +
                        (uvw[0] > 0 ? "   1.000" : "  -1.000") + "   0.000   0.000");
    expect_mat_near(ub, kMarker, 0.0f);
  }
}

TEST(DiffractometerUB, ZoneAxisWithoutAReflectionPlane) {
  // A cell so small that no lattice vector of the plane lies within 1/A of the origin.
  const cm::Cell_Type cell = make_cell(0.5, 0.5, 0.5, 90.0, 90.0, 90.0);
  cm::Zone_Basis_Type zone;
  zone.zone_uvw = {0, 0, 1};
  Mat3f ub = kMarker;
  bool ok = true;
  std::string mess;
  // The reflection lies in the plane of [001] and can diffract, since sin(theta) = 0.5 * 0.3 * 2 =
  // 0.3. What fails is the search for the plane: the shortest vectors there have length 1/0.5 = 2.
  dg::UB_From_Zone_Axis(0.3f, cell, zone, {1.0f, 0.0f, 0.0f}, 0.0f, ub, ok, mess);
  EXPECT_FALSE(ok);
  EXPECT_EQ(mess, "Error in the calculation of reflection plane ");
  expect_mat_near(ub, kMarker, 0.0f);
}

TEST(DiffractometerUB, CellsFromUB) {
  Mat3f b{};
  dg::B_Matrix_From_Cell(make_cell(5.0, 5.0, 5.0, 90.0, 90.0, 90.0), b);
  std::array<float, 6> dcell{}, rcell{};
  dg::Write_UB_Info(b, std::nullopt, &dcell, &rcell);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(dcell[k], 5.0f, 1e-5f);
    EXPECT_NEAR(dcell[k + 3], 90.0f, 1e-4f);
    EXPECT_NEAR(rcell[k], 0.2f, 1e-7f);
    EXPECT_NEAR(rcell[k + 3], 90.0f, 1e-4f);
  }
  // Only the reciprocal cell asked for; and nothing asked for at all.
  std::array<float, 6> only{};
  // Each output is optional by itself: a null pointer for the direct cell must not stop the
  // reciprocal one.
  dg::Write_UB_Info(b, std::nullopt, nullptr, &only);
  EXPECT_NEAR(only[0], 0.2f, 1e-7f);
  dg::Write_UB_Info(b);
  // A singular UB gives zero cells, no undefined values.
  const Mat3f flat{{{0.2f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f}, {0.0f, 0.0f, 0.0f}}};
  // dcell and rcell still hold the cubic cell from the first call, so the zero found in rcell[2]
  // was written here.
  dg::Write_UB_Info(flat, std::nullopt, &dcell, &rcell);
  for (float x : dcell) EXPECT_FALSE(std::isnan(x));
  for (float x : rcell) EXPECT_FALSE(std::isnan(x));
  // The third column of flat is c*, which is null, so its length is exactly 0.
  EXPECT_EQ(rcell[2], 0.0f);
}

TEST(DiffractometerUB, Report) {
  Mat3f b{};
  dg::B_Matrix_From_Cell(make_cell(5.0, 5.0, 5.0, 90.0, 90.0, 90.0), b);
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("ksx_ub_report_" + std::to_string(getpid()) + ".txt"))
                               .string();
  // Registered before the file exists, so that a failed ASSERT, which leaves the test early, does
  // not leave the file behind.
  scratch_folders::removed_after(path);
  const int lun = 77;
  ASSERT_EQ(file_units::open(lun, path, file_units::Mode::Write), file_units::IO_OK);
  dg::Write_UB_Info(b, lun);
  // The unit is closed before the file is read back, so that the whole report is on disk.
  file_units::close(lun);
  const std::vector<std::string> lines = read_lines(path);
  std::remove(path.c_str());
  const std::vector<std::string> expected = {
      "",
      " => Parameters deduced from the UB matrix ",
      " => Direct     cell dimensions:      5.00000     5.00000     5.00000      90.0000  90.0000  90.0000",
      " => Reciprocal cell dimensions:   0.20000000  0.20000000  0.20000000      90.0000  90.0000  90.0000",
      "",
      " =>  Inverse of UB-Matrix ",
      "",
      "             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)",
      "          H    5.00000000    0.00000000    0.00000000",
      "          K    0.00000000    5.00000000    0.00000000",
      "          L    0.00000000    0.00000000    5.00000000",
      "",
      "    With all diffractometer angles set to 0, the angles between the ",
      "    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ...",
      "    (A*-X  B*-X  C*-X)  (      0.0000     90.0000     90.0000)",
      "    (A*-Y  B*-Y  C*-Y)  (     90.0000      0.0000     90.0000)",
      "    (A*-Z  B*-Z  C*-Z)  (     90.0000     90.0000      0.0000)",
  };
  // Stops on a different number of lines, because the loop indexes both vectors with the same i.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i >= 8 && i <= 10) {
      // Rows of the inverse: a zero may carry the sign the inversion leaves on it.
      ASSERT_EQ(lines[i].size(), 11u + 3 * 14) << lines[i];
      EXPECT_EQ(lines[i].substr(0, 11), expected[i].substr(0, 11));
      for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(std::stod(lines[i].substr(11 + 14 * k, 14)),
                         std::stod(expected[i].substr(11 + 14 * k, 14)));
      continue;
    }
    EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  }
}
