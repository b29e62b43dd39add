// Setting angles of reflections: Bragg angles, four-circle (bisecting and chi = +-90),
// normal-beam, lifted-detector and white-beam geometries, and conversions between them.
#include <cmath>

#include "formats/diffractometer_detail.h"
#include "formats/ksx_diffractometer_geometry.h"
#include "math/ksx_math_general.h"

namespace KSX_Diffractometer_Geometry {

namespace {

using KSX_Math_General::acosd_sp;
using KSX_Math_General::asind_sp;
using KSX_Math_General::atan2d_sp;
using KSX_Math_General::cosd_sp;
using KSX_Math_General::sind_sp;

float sgn(float x) { return x < 0.0f ? -1.0f : 1.0f; }

using diffractometer_detail::length3;
using diffractometer_detail::mat_vec;

// Bragg angle of the scattering vector z: false with status 1 for |z| <= 1e-4 and status 2
// beyond the sphere, true with status 0 otherwise.
bool bragg_theta(float wave, const Vec3f& z, float& theta, int& status) {
  const float len = length3(z);
  if (len <= 1.0e-4f) {
    status = 1;
    return false;
  }
  const float s = 0.5f * wave * len;
  if (std::fabs(s) > 1.0f) {
    status = 2;
    return false;
  }
  status = 0;
  theta = asind_sp(s);
  return true;
}

// One step each way, as the setting solutions fold phi and chi.
float fold_once(float a) {
  if (a > 180.0f) a -= 360.0f;
  if (a < -180.0f) a += 360.0f;
  return a;
}

void angles_from_hkl(const Vec3f& h, float& ttheta, float& omega, float& chi, float& phi,
                     int& status, float wave, const Mat3f& UB, int geom, float tth_min,
                     float tth_max, float chi_max) {
  const Vec3f z = mat_vec(UB, h);
  const float s = 0.5f * wave * length3(z);
  if (std::fabs(s) > 1.0f) {
    status = 1;
    return;
  }
  status = 0;
  const float theta = asind_sp(s);
  omega = theta;
  ttheta = 2.0f * theta;
  if (ttheta < tth_min || ttheta > tth_max) {
    status = 1;
    return;
  }
  const float r = std::sqrt(z[0] * z[0] + z[1] * z[1]);
  switch (geom) {
    case 1:
    case 2: {
      phi = atan2d_sp(z[1], z[0]);
      chi = atan2d_sp(z[2], r);
      if (geom == 2) {
        phi += 180.0f;
        chi = 180.0f - chi;
      }
      phi = fold_once(phi);
      chi = fold_once(chi);
      if (chi_max > 180.0f && chi < chi_max - 360.0f && chi >= -180.0f) chi += 360.0f;
      break;
    }
    case 3:
      // With chi = -90 the vector sits at 90 + atan2(z3, r) from +x of the chi-axis frame
      // before omega turns it back to the bisecting position; subtracting the atan2 would
      // leave the reflection off its diffraction position (the setting checked numerically).
      chi = -90.0f;
      phi = -atan2d_sp(z[0], z[1]);
      omega = theta + 90.0f + atan2d_sp(z[2], r);
      break;
    case 4:
      chi = 90.0f;
      phi = atan2d_sp(z[0], -z[1]);
      omega = theta + atan2d_sp(-r, z[2]);
      break;
    default:
      break;
  }
}

}  // namespace

void Bragg_From_Z(float wave, const Vec3f& z, float& d, float& theta, int& status) {
  const float len = length3(z);
  if (len <= 1.0e-4f) {
    status = 1;
    d = 0.0f;
    theta = 0.0f;
    return;
  }
  d = 1.0f / len;
  const float s = 0.5f * wave * len;
  if (std::fabs(s) > 1.0f) {
    status = 2;
    theta = 0.0f;
    return;
  }
  status = 0;
  theta = asind_sp(s);
}

void Bragg_From_Cell(float wave, const Vec3f& h, const std::array<float, 6>& cell, float& d,
                     float& theta, int& status) {
  if (cell[0] == 0.0f || cell[1] == 0.0f || cell[2] == 0.0f) {
    status = -1;
    d = 0.0f;
    theta = 0.0f;
    return;
  }
  const float x = h[0] / cell[0], y = h[1] / cell[1], z = h[2] / cell[2];
  const float ca = cosd_sp(cell[3]), cb = cosd_sp(cell[4]), cg = cosd_sp(cell[5]);
  const float dn = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  if (dn == 0.0f) {
    status = -1;
    d = 0.0f;
    theta = 0.0f;
    return;
  }
  const float q = (x * x * (1.0f - ca * ca) + y * y * (1.0f - cb * cb) + z * z * (1.0f - cg * cg) +
                   2.0f * x * y * (ca * cb - cg) + 2.0f * x * z * (ca * cg - cb) +
                   2.0f * y * z * (cb * cg - ca)) /
                  dn;
  if (!(q > 0.0f)) {
    status = 1;
    theta = 0.0f;
    return;
  }
  d = 1.0f / std::sqrt(q);
  const float s = wave / (2.0f * d);
  if (std::fabs(s) > 1.0f) {
    status = 2;
    theta = 0.0f;
    return;
  }
  theta = asind_sp(s);
  status = 0;
}

void Chi_Phi_From_Z(const Vec3f& z, float& chi, float& phi) {
  if (z[0] == 0.0f && z[1] == 0.0f) {
    phi = 0.0f;
    chi = z[2] < 0.0f ? -90.0f : 90.0f;
    return;
  }
  phi = atan2d_sp(z[1], z[0]);
  chi = atan2d_sp(z[2], std::sqrt(z[0] * z[0] + z[1] * z[1]));
}

void Bisecting_Angles(float wave, const Vec3f& z1, float& ttheta, float& omega, float& chi,
                      float& phi, int& status) {
  Chi_Phi_From_Z(z1, chi, phi);
  float theta = 0.0f;
  if (!bragg_theta(wave, z1, theta, status)) {
    ttheta = omega = chi = phi = 0.0f;
    return;
  }
  omega = theta;
  ttheta = 2.0f * theta;
}

void Angles_From_HKL(const Vec3f& h, float& ttheta, float& omega, float& chi, float& phi,
                     int& status, float wave, const Mat3f& UB, int geom) {
  angles_from_hkl(h, ttheta, omega, chi, phi, status, wave, UB, geom, 0.0f, 180.0f,
                  geom == 2 ? 200.0f : 170.0f);
}

void Angles_From_HKL(const Vec3f& h, float& ttheta, float& omega, float& chi, float& phi,
                     int& status, float wave, const Mat3f& UB, int geom, float ttheta_min,
                     float ttheta_max, float chi_max) {
  angles_from_hkl(h, ttheta, omega, chi, phi, status, wave, UB, geom, ttheta_min, ttheta_max,
                  chi_max);
}

void Normal_Beam_From_Z(float wave, const Vec3f& z, float& gamma, float& omega, float& nu,
                        int& status) {
  float theta = 0.0f;
  gamma = omega = nu = 0.0f;
  if (!bragg_theta(wave, z, theta, status)) return;
  const float r = std::sqrt(z[0] * z[0] + z[1] * z[1]);
  if (r <= 1.0e-10f) {
    status = -1;
    return;
  }
  const float st = sind_sp(theta);
  // A zero wavelength leaves theta = 0: q takes its limit 0 instead of 0/0.
  const float q = wave != 0.0f ? 2.0f * st * st / (wave * r) : 0.0f;
  if (q > 1.0f) {
    status = -2;
    return;
  }
  float om = -asind_sp(q) - atan2d_sp(z[1], -z[0]);
  const float c = cosd_sp(om), sn = sind_sp(om);
  const float w1 = c * z[0] + sn * z[1];
  const float w2 = -sn * z[0] + c * z[1];
  if (w1 <= 0.0f) om -= 2.0f * atan2d_sp(-w1, -w2);
  omega = fold_angle_trunc(om);
  nu = asind_sp(wave * z[2]);
  gamma = acosd_sp(cosd_sp(2.0f * theta) / cosd_sp(nu));
}

void Normal_Beam_From_Z1(float wave, const Vec3f& z1, float chi, float phi, float& gamma,
                         float& omega, float& nu, int& status) {
  Vec3f z3{};
  Z3_From_Z1(z1, chi, phi, z3);
  Normal_Beam_From_Z(wave, z3, gamma, omega, nu, status);
}

void Normal_Beam_From_HKL(float wave, const Mat3f& UB, const Vec3f& h, int& side,
                          std::array<float, 4>& angles, int& status,
                          const std::optional<Vec3f>& offsets,
                          std::optional<int> vertical_sense) {
  angles = {0.0f, 0.0f, 0.0f, 0.0f};
  const float f = vertical_sense ? static_cast<float>(*vertical_sense) : 1.0f;
  if (side == 0) side = 1;
  const Vec3f z = mat_vec(UB, h);
  const float len = length3(z);
  if (len < 1.0e-6f) {
    status = 4;
    return;
  }
  const float s = 0.5f * wave * len;
  if (std::fabs(s) > 1.0f) {
    status = 1;
    return;
  }
  status = 0;
  const float theta = asind_sp(s);
  const float snu = f * wave * z[2];
  const float dh = z[0] * z[0] + z[1] * z[1];
  if (std::fabs(snu) > 1.0f || dh < 1.0e-5f) {
    status = 2;
    return;
  }
  const float e = std::sqrt(1.0f - snu * snu);
  // With the detector straight up or down (E = 0) gamma has no defined cosine.
  if (e == 0.0f) {
    status = 3;
    return;
  }
  const float b = (1.0f - wave * wave * dh + e * e) / (2.0f * e);
  if (std::fabs(b) > 1.0f) {
    status = 3;
    return;
  }
  // G is E sin(gamma) with gamma = side acos(B): omega turns the horizontal part of z onto
  // the detector direction (E sin gamma, E cos gamma - 1) of that side, so that side -1 is the
  // setting of the same vector with the detector on the other side of the beam. With G
  // taken as side^2 E sin and q multiplied by the side, side -1 gives an omega that does not
  // bring the reflection onto the detector (checked numerically).
  const float fs = static_cast<float>(side);
  const float g = fs * e * std::sqrt(1.0f - b * b);
  const float p = z[0] * g - z[1] * (1.0f - e * b);
  const float q = z[1] * g + z[0] * (1.0f - e * b);
  angles = {fs * acosd_sp(b), atan2d_sp(q, p), asind_sp(snu), fs * theta};
  if (offsets)
    for (int i = 0; i < 3; ++i) angles[i] += (*offsets)[i];
}

void Normal_Beam_From_Four_Circle(const std::array<float, 4>& fc, std::array<float, 3>& nb,
                                  int& status) {
  const float tth = fc[0], chi = fc[2], phi = fc[3];
  status = 0;
  const float s = sind_sp(0.5f * tth);
  const float x = 2.0f * s * sind_sp(chi);
  if (std::fabs(x) > 1.0f) {
    status = 1;
    return;
  }
  const float nu = std::fabs(asind_sp(x)) * sgn(chi);
  nb[2] = nu;
  const float y = cosd_sp(tth) / cosd_sp(nu);
  if (std::fabs(y) > 1.0f) {
    status = 2;
    return;
  }
  nb[0] = acosd_sp(y) * sgn(tth);
  const float sn = sind_sp(nu);
  const float den = std::sqrt(std::fmax(4.0f * s * s - sn * sn, 0.0f));
  // In the direct beam (2theta = 0) the ratio tends to 0.
  const float w = den > 0.0f ? 2.0f * s * s / den : (s == 0.0f ? 0.0f : 2.0f);
  if (std::fabs(w) > 1.0f) {
    status = 3;
    return;
  }
  nb[1] = phi - (acosd_sp(w) - 90.0f) * sgn(tth);
}

void Four_Circle_From_Normal_Beam(const std::array<float, 3>& nb, std::array<float, 4>& fc) {
  const float gamma = nb[0], om_nb = nb[1], nu = nb[2];
  const float tth = acosd_sp(cosd_sp(gamma) * cosd_sp(nu)) * sgn(gamma);
  const float om = 0.5f * tth;
  const float so = sind_sp(om), sn = sind_sp(nu);
  const float den = std::sqrt(std::fmax(4.0f * so * so - sn * sn, 0.0f));
  fc[0] = tth;
  fc[1] = om;
  // In the direct beam (2theta = 0) chi tends to 0 and phi to the normal-beam omega.
  fc[2] = so != 0.0f ? std::fabs(asind_sp(sn / (2.0f * so))) * sgn(nu) : 0.0f;
  const float w = den > 0.0f ? 2.0f * so * so / den : 0.0f;
  fc[3] = (acosd_sp(w) - 90.0f) * sgn(gamma) + om_nb;
}

void Laue_Angles_From_Z4(const Vec3f& z4, float& wave, float& gamma, float& nu, int& status) {
  const float q = -2.0f * z4[1];
  const float s2 = z4[0] * z4[0] + z4[1] * z4[1] + z4[2] * z4[2];
  if (q <= 0.0f || s2 <= 0.0f) {
    wave = 0.0f;
    status = 1;
    gamma = nu = 0.0f;
    return;
  }
  wave = q / s2;
  const float x = wave * z4[2];
  if (std::fabs(x) > 1.0f) {
    status = 1;
    gamma = nu = 0.0f;
    return;
  }
  if (std::fabs(x) == 1.0f) {
    nu = 90.0f * sgn(x);
    gamma = 0.0f;
    status = 0;
    return;
  }
  nu = asind_sp(x);
  const float c = std::sqrt(1.0f - x * x);
  const float y1 = wave * z4[0] / c;
  if (std::fabs(y1) > 1.0f) {
    status = 1;
    gamma = nu = 0.0f;
    return;
  }
  gamma = atan2d_sp(y1, (wave * z4[1] + 1.0f) / c);
  status = 0;
}

void Lifted_Detector_Angles(float wave, const Vec3f& z, float nu, float& chi, float& phi,
                            float& gamma, float& omega, int& status) {
  float chib = 0.0f;
  Chi_Phi_From_Z(z, chib, phi);
  float theta = 0.0f;
  if (!bragg_theta(wave, z, theta, status)) {
    chi = phi = gamma = omega = 0.0f;
    return;
  }
  const float cn = cosd_sp(nu);
  if (std::fabs(cn) <= 1.0e-4f) {
    if (theta > 44.99f && theta < 45.01f) {
      gamma = 90.0f;
      omega = 90.0f;
      chi = fold_angle_trunc(chib - 45.0f * sgn(nu));
    } else {
      status = -1;
      chi = phi = gamma = omega = 0.0f;
    }
    return;
  }
  const float x = cosd_sp(2.0f * theta) / cn;
  if (std::fabs(x) > 1.0f) {
    status = -2;
    chi = phi = gamma = omega = 0.0f;
    return;
  }
  gamma = acosd_sp(x);
  Vec3f z4{};
  Z4_From_Detector(wave, gamma, nu, z4);
  omega = atan2d_sp(-z4[1], z4[0]);
  // With nu = 0 the tilt is 0 also for theta = 0 (a zero wavelength), not 0/0.
  const float sn = sind_sp(nu);
  chi = fold_angle_trunc(chib - (sn == 0.0f ? 0.0f : asind_sp(sn / (2.0f * sind_sp(theta)))));
}

}  // namespace KSX_Diffractometer_Geometry
