// Azimuthal rotation of a reflection about its scattering vector: psi from the circle angles,
// the circle angles for a psi, psi scans inside the instrument limits.
#include <cmath>
#include <string>

#include "formats/diffractometer_detail.h"
#include "formats/ksx_diffractometer_geometry.h"
#include "formats/ksx_structure_geometry.h"
#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Diffractometer_Geometry {

namespace {

using KSX_Math_General::atan2d_sp;

using diffractometer_detail::mat_vec;
using diffractometer_detail::transpose;
constexpr auto mul = diffractometer_detail::mat_mul;

// OMEGA(omega) CHI(chi) PHI(phi): the rotation from the phi-axis frame to the laboratory.
Mat3f circle_rotation(float omega, float chi, float phi) {
  Mat3f om{}, ch{}, ph{};
  Rotation_Phi(omega, om);
  Rotation_Chi(chi, ch);
  Rotation_Phi(phi, ph);
  return mul(mul(om, ch), ph);
}

// The frames T1 (of z1 and its crystal reference) and T4 (of the laboratory vector and the
// vertical) of reflection h at the given angles; false on a null or parallel pair.
bool psi_frames(const Vec3f& h, const Vec3f& z1, float omega, float chi, float phi,
                const Mat3f& UB, Mat3f& T1, Mat3f& T4) {
  Vec3f z4{};
  Z4_From_Z1(z1, omega, chi, phi, z4);
  Vec3f r1{}, r4{};
  int status = 0;
  Psi_Reference_Vectors(h, UB, r1, r4, status);
  if (status != 0) return false;
  Vec3f s1 = z1;
  Orthonormal_Frame(s1, r1, T1, status);
  if (status != 0) return false;
  Orthonormal_Frame(z4, r4, T4, status);
  return status == 0;
}

Mat3f to_float(const KSX_Structure_Geometry::Mat3& m) {
  Mat3f r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = static_cast<float>(m[i][j]);
  return r;
}

KSX_Structure_Geometry::Mat3 to_double(const Mat3f& m) {
  KSX_Structure_Geometry::Mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = m[i][j];
  return r;
}

}  // namespace

void Psi_Reference_Vectors(const Vec3f& h, const Mat3f& UB, Vec3f& r1, Vec3f& r4, int& status) {
  if (std::fabs(h[0]) + std::fabs(h[1]) + std::fabs(h[2]) < 1.0e-4f) {
    status = -1;
    return;
  }
  status = 0;
  // h x (0, 0, 1) = (h2, -h1, 0): for h along c* take b* as the reference instead.
  Vec3f e{0.0f, 0.0f, 1.0f};
  if (std::fabs(h[1]) + std::fabs(h[0]) <= 1.0e-4f) e = {0.0f, 1.0f, 0.0f};
  r1 = mat_vec(UB, e);
  r4 = {0.0f, 0.0f, 1.0f};
}

void Psi_From_Angles(const Vec3f& h, const Vec3f& z1, float omega, float chi, float phi,
                     const Mat3f& UB, float& psi, int& status) {
  Mat3f t1{}, t4{};
  if (!psi_frames(h, z1, omega, chi, phi, UB, t1, t4)) {
    status = -1;
    return;
  }
  status = 0;
  const Mat3f m = mul(mul(transpose(t4), circle_rotation(omega, chi, phi)), t1);
  psi = atan2d_sp(-m[1][2], m[1][1]);
}

void Angles_For_Psi(const Vec3f& h, const Vec3f& z1, float psi, const Mat3f& UB, float& omega,
                    float& chi, float& phi, int& status) {
  Vec3f z4{};
  Z4_From_Z1(z1, omega, chi, phi, z4);
  Mat3f t1{}, t4{};
  if (!psi_frames(h, z1, omega, chi, phi, UB, t1, t4)) {
    status = -1;
    return;
  }
  status = 0;
  Mat3f rx{};
  Rotation_X(psi, rx);
  const Mat3f r = mul(mul(t4, rx), transpose(t1));
  if (std::fabs(r[2][2]) < 1.0f) {
    omega = atan2d_sp(-r[1][2], r[0][2]);
    chi = atan2d_sp(std::sqrt(r[0][2] * r[0][2] + r[1][2] * r[1][2]), r[2][2]);
    phi = atan2d_sp(-r[2][1], -r[2][0]);
  } else {
    // chi is 0 or 180: only omega + phi (or omega - phi) is defined; omega is taken from the
    // laboratory vector.
    omega = atan2d_sp(-z4[1], z4[0]) + 90.0f;
    const float sg = r[2][2] < 0.0f ? -1.0f : 1.0f;
    chi = r[2][2] > 0.0f ? 0.0f : 180.0f;
    phi = fold_angle_trunc(sg * (atan2d_sp(r[0][1], r[1][1]) - omega));
  }
}

void Psi_Scan_Angles(const Vec3f& z, float q, float psi1, float psi2, int n,
                     const ksx::Matrix<float>& limits, std::vector<float>& psi,
                     std::vector<float>& omega, std::vector<float>& chi,
                     std::vector<float>& phi, std::vector<bool>& accepted, Mat3f* R0) {
  namespace geo = KSX_Structure_Geometry;
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
  psi.assign(count, 0.0f);
  omega.assign(count, 0.0f);
  chi.assign(count, 0.0f);
  phi.assign(count, 0.0f);
  accepted.assign(count, false);

  // A single setting has no step: it is the one at psi1.
  const float step = n > 1 ? (psi2 - psi1) / static_cast<float>(n - 1) : 0.0f;

  const float sq = KSX_Math_General::sind_sp(q), cq = KSX_Math_General::cosd_sp(q);
  const geo::Vec3 d0{0.0, sq, cq};
  geo::Mat3 r0{};
  geo::Get_Rotation_U_To_V({z[0], z[1], z[2]}, d0, r0);
  // z opposite to d0 comes back as the negative identity, which no circle setting can give:
  // the half-turn about x (normal to d0) turns z onto d0 as well.
  const double det = r0[0][0] * (r0[1][1] * r0[2][2] - r0[1][2] * r0[2][1]) -
                     r0[0][1] * (r0[1][0] * r0[2][2] - r0[1][2] * r0[2][0]) +
                     r0[0][2] * (r0[1][0] * r0[2][1] - r0[1][1] * r0[2][0]);
  if (det < 0.0) r0 = {{{1.0, 0.0, 0.0}, {0.0, -1.0, 0.0}, {0.0, 0.0, -1.0}}};
  const Mat3f r0f = to_float(r0);
  if (R0) *R0 = r0f;

  for (std::size_t i = 0; i < count; ++i) {
    const float psi_i = psi1 + static_cast<float>(i) * step;
    const Mat3f rpsi = to_float(KSX_Crystal_Metrics::rot_matrix(d0, psi_i));
    const Mat3f m = mul(rpsi, r0f);
    geo::Reset_Geometry_Error();
    double om = 0.0, ch = 0.0, ph = 0.0;
    geo::Get_OmegaChiPhi(to_double(m), om, ch, ph, "D");
    if (geo::Geometry_Error) {
      file_units::write_line(file_units::Stdout_Unit, fixfmt::trimmed(geo::Geometry_Error_Text));
      continue;
    }
    const float o = static_cast<float>(om), c = static_cast<float>(ch),
                p = static_cast<float>(ph);
    if (KSX_Math_General::in_limits_sp(3, limits, {o, c, p})) {
      omega[i] = o, chi[i] = c, phi[i] = p;
      psi[i] = psi_i;
      accepted[i] = true;
    } else if (KSX_Math_General::in_limits_sp(
                   3, limits,
                   {Fold_Angle_180(o + 180.0f), Fold_Angle_180(-c), Fold_Angle_180(p + 180.0f)})) {
      // The equivalent setting is stored as computed, before the folding of the test.
      omega[i] = o + 180.0f, chi[i] = -c, phi[i] = p + 180.0f;
      psi[i] = psi_i;
      accepted[i] = true;
    } else {
      omega[i] = o, chi[i] = c, phi[i] = p;
    }
  }
}

void Axis_Constrained_Angles(float wave, const Vec3f& z1, const Mat3f& UB, Vec3f& uvw,
                             float& psi, float& chi, float& phi, float& A, float& omega,
                             float& B, int& status) {
  using KSX_Math_General::acosd_sp;
  using KSX_Math_General::asind_sp;
  using KSX_Math_General::cosd_sp;
  auto fail = [&](int code) {
    status = code;
    psi = chi = phi = A = omega = B = 0.0f;
  };

  // Direction of the direct-lattice axis in the phi-axis frame.
  Vec3f n = mat_vec(KSX_Math_3D::invert_sp(transpose(UB)), uvw);
  const float n2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  if (!(n2 > 0.0f)) {
    fail(-1);
    return;
  }
  const float nl = std::sqrt(n2);
  for (float& c : n) c /= nl;

  float t = z1[0] * n[0] + z1[1] * n[1] + z1[2] * n[2];
  if (t < 0.0f) {
    for (int i = 0; i < 3; ++i) {
      uvw[i] = -uvw[i];
      n[i] = -n[i];
    }
    t = -t;
  }

  const float zl = std::sqrt(z1[0] * z1[0] + z1[1] * z1[1] + z1[2] * z1[2]);
  if (zl <= 1.0e-4f) {
    fail(1);
    return;
  }
  const float s = 0.5f * wave * zl;
  if (std::fabs(s) > 1.0f) {
    fail(2);
    return;
  }
  status = 0;
  const float theta = asind_sp(s);
  const float w = wave * t;
  if (w > 1.0f) {
    fail(-1);
    return;
  }
  float a = asind_sp(w);
  if (std::fabs(theta) > 45.0f) a = 180.0f - a;
  float b = 0.0f;
  if (w < 1.0f) {
    const float x = cosd_sp(2.0f * theta) / cosd_sp(a);
    if (std::fabs(x) > 1.0f) {
      fail(-2);
      return;
    }
    b = acosd_sp(x);
  }

  // The axis along +x of the chi-axis frame, at omega = A.
  float ch = 0.0f, ph = 0.0f;
  Chi_Phi_From_Z(n, ch, ph);
  float om = a;
  float psi0 = 0.0f;
  int st = 0;
  Psi_From_Angles(uvw, n, om, ch, ph, UB, psi0, st);
  if (st != 0) {
    fail(st);
    return;
  }

  // Turn about the axis that brings z1 from where it is to the diffraction position.
  Vec3f z3{};
  Z3_From_Z1(z1, ch, ph, z3);
  const float a1 = atan2d_sp(z3[2], z3[1]);
  Vec3f z4{}, z3d{};
  Z4_From_Detector(wave, a, b, z4);
  Z3_From_Z4(z4, a, z3d);
  const float a2 = atan2d_sp(z3d[2], z3d[1]);
  const float ps = fold_angle_trunc(a2 + psi0 - a1);

  Angles_For_Psi(uvw, n, ps, UB, om, ch, ph, st);
  if (st != 0) {
    fail(st);
    return;
  }
  psi = ps;
  chi = ch;
  phi = ph;
  A = a;
  omega = om;
  B = b;
}

}  // namespace KSX_Diffractometer_Geometry
