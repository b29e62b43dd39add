// UB matrices: the Busing-Levy B of a cell, UB from vector pairs and from observations, and
// the cells and the orientation report deduced from a UB matrix.
#include <cmath>
#include <string>

#include "formats/diffractometer_detail.h"
#include "formats/ksx_diffractometer_geometry.h"
#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Diffractometer_Geometry {

namespace {

using KSX_Crystal_Metrics::Cell_Type;
using KSX_Math_General::acosd_sp;
using KSX_Math_General::asind_sp;
using KSX_Math_General::cosd_sp;
using KSX_Math_General::sind_sp;
using diffractometer_detail::mat_mul;
using diffractometer_detail::mat_vec;

Mat3f to_float(const std::array<std::array<double, 3>, 3>& m) {
  Mat3f r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = static_cast<float>(m[i][j]);
  return r;
}

std::array<double, 3> to_double(const Vec3f& v) { return {v[0], v[1], v[2]}; }

// h^T G k with the cell's reciprocal metric, in single precision.
float metric_product(const Mat3f& g, const Vec3f& h, const Vec3f& k) {
  // With h = k this is the squared length of the reciprocal vector; with different vectors it is
  // their scalar product.
  float s = 0.0f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += h[i] * g[i][j] * k[j];
  return s;
}

// Angle in degrees from a scalar product and two lengths; 0 when a length is zero, so that a
// degenerate input gives no undefined value.
float angle_from(float dot, float l1, float l2) {
  const float den = l1 * l2;
  return den > 0.0f ? acosd_sp(dot / den) : 0.0f;
}

// Lengths, Bragg angles and interaxial angle of two reflections, and their laboratory
// scattering vectors with the detector in the equatorial plane.
struct Pair_Geometry {
  float theta1 = 0.0f, theta2 = 0.0f, alpha = 0.0f;
  Vec3f u1{}, u2{};
};

Pair_Geometry pair_geometry(float wave, const Cell_Type& cell, const Vec3f& h1, const Vec3f& h2) {
  const Mat3f g = to_float(cell.GR);
  Pair_Geometry p;
  // Rounding may leave a tiny negative square for a null reflection; the clamp keeps the square
  // root defined. The length is 1 / d, so Bragg's law reads sin(theta) = wave * l / 2.
  const float l1 = std::sqrt(std::fmax(metric_product(g, h1, h1), 0.0f));
  const float l2 = std::sqrt(std::fmax(metric_product(g, h2, h2), 0.0f));
  p.theta1 = asind_sp(0.5f * wave * l1);
  p.theta2 = asind_sp(0.5f * wave * l2);
  p.alpha = angle_from(metric_product(g, h1, h2), l1, l2);
  // This equals Z4_From_Detector at gamma = 2 theta and nu = 0. With wave = 1 and l1 = 1, theta1
  // is 30 and u1 is (0.866, -0.5, 0).
  p.u1 = {l1 * cosd_sp(p.theta1), -l1 * sind_sp(p.theta1), 0.0f};
  p.u2 = {l2 * cosd_sp(p.theta2), -l2 * sind_sp(p.theta2), 0.0f};
  return p;
}

// OMEGA(a)^T v
Vec3f omega_t(float a, const Vec3f& v) {
  Vec3f r{};
  Z3_From_Z4(v, a, r);
  return r;
}

void put(int lun, const std::string& text) { file_units::write_line(lun, text); }

}  // namespace

// The axes are chosen with x along a* and y in the plane of a* and b*, which makes B upper
// triangular. For a cell with right angles the off-diagonal terms vanish, and c = 20 gives B[2][2]
// = 0.05. A zero c gives 0 there instead of an infinity.
void B_Matrix_From_Cell(const KSX_Crystal_Metrics::Cell_Type& Cell, Mat3f& B) {
  const float as = static_cast<float>(Cell.rcell_len[0]);
  const float bs = static_cast<float>(Cell.rcell_len[1]);
  const float cs = static_cast<float>(Cell.rcell_len[2]);
  const float betas = static_cast<float>(Cell.rcell_ang[1]);
  const float gammas = static_cast<float>(Cell.rcell_ang[2]);
  const float c = static_cast<float>(Cell.cell_len[2]);
  const float alpha = static_cast<float>(Cell.cell_ang[0]);
  B[0] = {as, bs * cosd_sp(gammas), cs * cosd_sp(betas)};
  B[1] = {0.0f, bs * sind_sp(gammas), -cs * sind_sp(betas) * cosd_sp(alpha)};
  B[2] = {0.0f, 0.0f, c != 0.0f ? 1.0f / c : 0.0f};
}

// Finds the rotation U that lays the crystal frame of B h1, B h2 on the frame of the measured u1,
// u2. The lengths of u1 and u2 drop out. h1 is matched exactly in direction, while h2 only fixes
// the plane, so the more reliable vector belongs first.
void UB_From_Vector_Pairs(const Mat3f& B, const Vec3f& h1, const Vec3f& h2, const Vec3f& u1,
                          const Vec3f& u2, Mat3f& UB, int& status) {
  // Local copies are needed because Orthonormal_Frame overwrites its arguments.
  Vec3f hc1 = mat_vec(B, h1), hc2 = mat_vec(B, h2);
  Vec3f p1 = u1, p2 = u2;
  Mat3f tc{}, tp{};
  int st1 = 0, st2 = 0;
  Orthonormal_Frame(hc1, hc2, tc, st1);
  Orthonormal_Frame(p1, p2, tp, st2);
  // Either pair may be null or parallel; UB is then cleared, so no earlier matrix survives in it.
  if (st1 != 0 || st2 != 0) {
    UB = Mat3f{};
    status = -1;
    return;
  }
  Mat3f u{};
  // U = Tp Tc^T: the transpose takes a vector into the components of the crystal frame, and Tp
  // expresses them on the measured axes.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) u[i][j] = tp[i][0] * tc[j][0] + tp[i][1] * tc[j][1] + tp[i][2] * tc[j][2];
  UB = mat_mul(u, B);
  status = 0;
}

void UB_From_Two_Reflections(float wave, const KSX_Crystal_Metrics::Cell_Type& Cell,
                             const Vec3f& h1, const Vec3f& h2, float omega, Mat3f& UB, bool& ok,
                             std::string& mess) {
  ok = true;
  mess = " ";
  // The test comes before the geometry since a parallel pair leaves the rotation about the common
  // direction undetermined. UB keeps its previous content on this exit.
  if (KSX_Math_General::co_linear_r(to_double(h1), to_double(h2), 3)) {
    ok = false;
    mess = "The two provided reflections are co-linear, no UB-matrix can be calculated";
    return;
  }
  const Pair_Geometry p = pair_geometry(wave, Cell, h1, h2);
  // omega is the setting at which h2 diffracts; the setting of h1 is derived from it so that the
  // two vectors end up alpha apart. With omega = 10, alpha = 90, theta1 = 20 and theta2 = 15, h2
  // points to 10 - 15 = -5 degrees, h1 is set at 105 and points to 105 - 20 = 85.
  const Vec3f p2 = omega_t(omega, p.u2);
  const Vec3f p1 = omega_t(omega + p.alpha + p.theta1 - p.theta2, p.u1);
  int status = 0;
  UB_From_Vector_Pairs(to_float(Cell.BL_M), h1, h2, p1, p2, UB, status);
  if (status != 0) {
    ok = false;
    mess = "Error in the calculation of UB-matrix ";
  }
}

void UB_From_Zone_Axis(float wave, const KSX_Crystal_Metrics::Cell_Type& Cell,
                       KSX_Crystal_Metrics::Zone_Basis_Type& Zone, const Vec3f& h1, float omega,
                       Mat3f& UB, bool& ok, std::string& mess) {
  ok = true;
  mess = " ";
  const std::array<int, 3> uvw = Zone.zone_uvw;
  // A reflection belongs to the zone when h u + k v + l w = 0: (1, -1, 0) passes for the axis [1 1
  // 3], while (1, 0, 0) gives 1 and is refused. The tolerance leaves room for indices that are not
  // exact integers.
  const float dot = h1[0] * static_cast<float>(uvw[0]) + h1[1] * static_cast<float>(uvw[1]) +
                    h1[2] * static_cast<float>(uvw[2]);
  if (std::fabs(dot) > 0.01f) {
    ok = false;
    mess = fixfmt::write("(a,3f8.3,a,3f8.3)", "The given reflection: ", static_cast<double>(h1[0]),
                         static_cast<double>(h1[1]), static_cast<double>(h1[2]),
                         " is not perpendicular to: ", static_cast<double>(uvw[0]),
                         static_cast<double>(uvw[1]), static_cast<double>(uvw[2]));
    return;
  }
  // Zone is an in-out argument: it supplies the axis and holds the basis vectors read below.
  KSX_Crystal_Metrics::get_basis_from_uvw(1.0, uvw, Cell, Zone, ok);
  if (!ok) {
    mess = "Error in the calculation of reflection plane ";
    return;
  }
  // The second reflection comes from the basis of the zone. The first basis vector is used unless
  // it is parallel to h1, in which case the second replaces it, since a parallel pair cannot
  // define a frame.
  Vec3f h2{static_cast<float>(Zone.basis_1[0]), static_cast<float>(Zone.basis_1[1]),
           static_cast<float>(Zone.basis_1[2])};
  if (KSX_Math_General::co_linear_r(to_double(h1), to_double(h2), 3))
    h2 = {static_cast<float>(Zone.basis_2[0]), static_cast<float>(Zone.basis_2[1]),
          static_cast<float>(Zone.basis_2[2])};
  const Pair_Geometry p = pair_geometry(wave, Cell, h1, h2);
  // Here omega belongs to h1 and the setting of h2 is derived, the reverse of
  // UB_From_Two_Reflections. With the angles omega = 10, alpha = 90, theta1 = 20 and theta2 = 15,
  // h1 points to -10 degrees and h2, set at 95, points to 80, again alpha apart.
  const Vec3f p1 = omega_t(omega, p.u1);
  const Vec3f p2 = omega_t(omega + p.alpha - p.theta1 + p.theta2, p.u2);
  int status = 0;
  UB_From_Vector_Pairs(to_float(Cell.BL_M), h1, h2, p1, p2, UB, status);
  if (status != 0) {
    ok = false;
    mess = "Error in the calculation of UB-matrix ";
  }
}

// The two cells are worked out whether or not a unit is given; Cell and RCell are filled when not
// null, and without Lun nothing is printed.
void Write_UB_Info(const Mat3f& UB, const std::optional<int>& Lun, std::array<float, 6>* Cell,
                   std::array<float, 6>* RCell) {
  // Metric of the columns and the cell it implies.
  auto cell_of = [](const Mat3f& g) {
    // The same steps serve the reciprocal and the direct metric: lengths are roots of the
    // diagonal, and angle 3 lies between axes 1 and 2, angle 4 between 2 and 0, angle 5 between 0
    // and 1. Clamped lengths make angle_from return 0 instead of dividing by zero.
    std::array<float, 6> c{};
    c[0] = std::sqrt(std::fmax(g[0][0], 0.0f));
    c[1] = std::sqrt(std::fmax(g[1][1], 0.0f));
    c[2] = std::sqrt(std::fmax(g[2][2], 0.0f));
    c[3] = angle_from(g[1][2], c[1], c[2]);
    c[4] = angle_from(g[2][0], c[2], c[0]);
    c[5] = angle_from(g[0][1], c[0], c[1]);
    return c;
  };
  // UB^T UB is the reciprocal metric. The rotation U cancels in it, so the cells do not depend on
  // how the crystal is mounted.
  Mat3f gs{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) gs[i][j] = UB[0][i] * UB[0][j] + UB[1][i] * UB[1][j] + UB[2][i] * UB[2][j];
  const std::array<float, 6> rcell = cell_of(gs);
  // The inverse of the reciprocal metric is the direct metric, in the convention without a factor
  // 2 pi that B_Matrix_From_Cell also follows.
  const std::array<float, 6> dcell = cell_of(KSX_Math_3D::invert_sp(gs));
  if (Cell) *Cell = dcell;
  if (RCell) *RCell = rcell;
  if (!Lun) return;

  const int lun = *Lun;
  // The columns of the inverse are the indices h, k, l of unit vectors along X, Y and Z, which is
  // what the printed heading labels.
  const Mat3f ubinv = KSX_Math_3D::invert_sp(UB);
  auto d = [](float x) { return static_cast<double>(x); };
  put(lun, "");
  put(lun, " => Parameters deduced from the UB matrix ");
  put(lun, fixfmt::write("(a,3f12.5,4x,3f9.4)", " => Direct     cell dimensions: ", d(dcell[0]),
                         d(dcell[1]), d(dcell[2]), d(dcell[3]), d(dcell[4]), d(dcell[5])));
  put(lun, fixfmt::write("(a,3f12.8,4x,3f9.4)", " => Reciprocal cell dimensions: ", d(rcell[0]),
                         d(rcell[1]), d(rcell[2]), d(rcell[3]), d(rcell[4]), d(rcell[5])));
  put(lun, "");
  put(lun, " =>  Inverse of UB-Matrix ");
  put(lun, "");
  put(lun, "             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)");
  const char* rows[3] = {"          H", "          K", "          L"};
  for (int i = 0; i < 3; ++i)
    put(lun, fixfmt::write("(a,3f14.8)", rows[i], d(ubinv[i][0]), d(ubinv[i][1]), d(ubinv[i][2])));

  // Angle between reciprocal axis j and diffractometer axis i; a ratio above 1 (rounding in
  // the column length) is reported and its angle taken as acosd gives it (0).
  float ang[3][3]{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Column j of UB is reciprocal axis j, so dividing by its length gives the cosine with axis
      // i: 0.1 over a length of 0.2 is 0.5, or 60 degrees. A zero length gives cosine 0.
      const float len = rcell[j];
      const float x = len > 0.0f ? UB[i][j] / len : 0.0f;
      if (x > 1.0f)
        put(lun, fixfmt::write("(a,3e12.4)", " Error x >1.0! Values of x,ub,acal: ", d(x),
                               d(UB[i][j]), d(dcell[i])));
      ang[i][j] = acosd_sp(x);
    }
  put(lun, "");
  put(lun, "    With all diffractometer angles set to 0, the angles between the ");
  put(lun, "    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ...");
  const char* heads[3] = {"    (A*-X  B*-X  C*-X)  (", "    (A*-Y  B*-Y  C*-Y)  (",
                          "    (A*-Z  B*-Z  C*-Z)  ("};
  for (int i = 0; i < 3; ++i)
    put(lun, fixfmt::write("(a,3f12.4,a)", heads[i], d(ang[i][0]), d(ang[i][1]), d(ang[i][2]), ")"));
}

}  // namespace KSX_Diffractometer_Geometry
