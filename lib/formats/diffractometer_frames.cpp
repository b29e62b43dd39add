// Frames of the scattering vector, rotation matrices of the circles and angle folding.
#include <cmath>

#include "formats/diffractometer_detail.h"
#include "formats/ksx_diffractometer_geometry.h"
#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"

namespace KSX_Diffractometer_Geometry {

namespace {

using KSX_Math_General::cosd_sp;
using KSX_Math_General::sind_sp;
using diffractometer_detail::dot3;
using diffractometer_detail::mat_t_vec;
using diffractometer_detail::mat_vec;

// PHI(phi)^T CHI(chi)^T v, applied right to left.
Vec3f back_to_z1(const Vec3f& v, float chi, float phi) {
  // m is reused for both rotations, so the chi product must be finished before Rotation_Phi
  // overwrites it.
  Mat3f m{};
  Rotation_Chi(chi, m);
  Vec3f w = mat_t_vec(m, v);
  Rotation_Phi(phi, m);
  return mat_t_vec(m, w);
}

// The whole scattering vector from laboratory components, divided by the wavelength; a zero
// wavelength gives the null vector instead of infinities.
Vec3f over_wave(float x, float y, float z, float wave) {
  if (wave == 0.0f) return Vec3f{0.0f, 0.0f, 0.0f};
  return Vec3f{x / wave, y / wave, z / wave};
}

}  // namespace

// Both ends of the range are kept, so 180 stays 180 and -180 stays -180; 540 becomes 180 and -190
// becomes 170. Infinities must return early because subtracting 360 would never bring them into
// range.
float Fold_Angle_180(float angle) {
  if (!std::isfinite(angle)) return angle;
  float a = angle;
  // Far from the range a step of 360 is lost in rounding: take the exact remainder first.
  if (std::fabs(a) > 1.0e6f) a = std::fmod(a, 360.0f);
  while (a > 180.0f || a < -180.0f) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
  }
  return a;
}

// Counts whole turns after a shift of half a turn away from zero. 190 gives trunc(370 / 360) = 1
// and so -170. The ends swap sign, unlike in Fold_Angle_180: 180 becomes -180 and -180 becomes
// 180.
float fold_angle_trunc(float angle) {
  const float s = angle < 0.0f ? -1.0f : 1.0f;
  return angle - 360.0f * std::trunc((angle + 180.0f * s) / 360.0f);
}

// The omega circle uses this matrix too. At 90 degrees it takes +x to -y.
void Rotation_Phi(float a, Mat3f& M) {
  const float c = cosd_sp(a), s = sind_sp(a);
  M = {{{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}

// At 90 degrees this takes +z to +x.
void Rotation_Chi(float a, Mat3f& M) {
  const float c = cosd_sp(a), s = sind_sp(a);
  M = {{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}};
}

// The sense is opposite to that of Rotation_Phi about its own axis: at 90 degrees +y goes to +z.
void Rotation_X(float a, Mat3f& M) {
  const float c = cosd_sp(a), s = sind_sp(a);
  M = {{{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}}};
}

void Z3_From_Z1(const Vec3f& z1, float chi, float phi, Vec3f& z3) {
  Mat3f m{};
  Rotation_Phi(phi, m);
  const Vec3f z2 = mat_vec(m, z1);
  Rotation_Chi(chi, m);
  z3 = mat_vec(m, z2);
}

void Z1_From_Z3(const Vec3f& z3, float chi, float phi, Vec3f& z1) {
  z1 = back_to_z1(z3, chi, phi);
}

void Z3_From_Z4(const Vec3f& z4, float omega, Vec3f& z3) {
  Mat3f m{};
  Rotation_Phi(omega, m);
  z3 = mat_t_vec(m, z4);
}

void Z4_From_Z3(const Vec3f& z3, float omega, Vec3f& z4) {
  Mat3f m{};
  Rotation_Phi(omega, m);
  z4 = mat_vec(m, z3);
}

void Z1_From_Z4(const Vec3f& z4, float omega, float chi, float phi, Vec3f& z1) {
  Vec3f z3{};
  Z3_From_Z4(z4, omega, z3);
  z1 = back_to_z1(z3, chi, phi);
}

void Z4_From_Z1(const Vec3f& z1, float omega, float chi, float phi, Vec3f& z4) {
  Vec3f z3{};
  Z3_From_Z1(z1, chi, phi, z3);
  Z4_From_Z3(z3, omega, z4);
}

void Z4_From_Detector(float wave, float gamma, float nu, Vec3f& z4) {
  const float cn = cosd_sp(nu);
  // Unit vector of the diffracted ray minus the incident beam (0, 1, 0). With wave = 1, gamma = 90
  // and nu = 0 the result is (1, -1, 0), whose length 1.414 equals 2 sin(45) / wave.
  z4 = over_wave(sind_sp(gamma) * cn, cosd_sp(gamma) * cn - 1.0f, sind_sp(nu), wave);
}

// Only omega is undone, so the result agrees with Z1_From_Lifted_Detector at chi = phi = 0, where
// both rotations are the identity.
void Z1_From_Normal_Beam(float wave, float gamma, float omega, float nu, Vec3f& z1) {
  Vec3f z4{};
  Z4_From_Detector(wave, gamma, nu, z4);
  Z3_From_Z4(z4, omega, z1);
}

void Z1_From_Lifted_Detector(float wave, float chi, float phi, float gamma, float omega,
                             float nu, Vec3f& z1) {
  Vec3f z4{};
  Z4_From_Detector(wave, gamma, nu, z4);
  Z1_From_Z4(z4, omega, chi, phi, z1);
}

void Z1_From_Four_Circle(float wave, float ttheta, float omega, float chi, float phi,
                         Vec3f& z1) {
  const Vec3f z4 = over_wave(sind_sp(ttheta), cosd_sp(ttheta) - 1.0f, 0.0f, wave);
  Z1_From_Z4(z4, omega, chi, phi, z1);
}

// Closed form of Z1_From_Four_Circle: the vector has length 2 sin(theta) / wave, and delta is the
// departure of omega from theta. With wave = 1, ttheta = 60, omega = 30 and chi = 90 the result is
// (0, 0, 1).
void Z1_From_Four_Circle_Direct(float wave, float ttheta, float omega, float chi, float phi,
                                Vec3f& z1) {
  const float theta = 0.5f * ttheta;
  const float d = wave == 0.0f ? 0.0f : 2.0f * sind_sp(theta) / wave;
  const float delta = omega - theta;
  const float cd = cosd_sp(delta), sd = sind_sp(delta);
  const float cc = cosd_sp(chi), sc = sind_sp(chi);
  const float cp = cosd_sp(phi), sp = sind_sp(phi);
  z1 = {d * (cd * cc * cp - sd * sp), d * (cd * cc * sp + sd * cp), d * (cd * sc)};
}

void Normalize_Vector(Vec3f& v, int& status) {
  const float r2 = dot3(v, v);
  // The negated test also refuses an undefined length; v is left unchanged on failure.
  if (!(r2 > 0.0f)) {
    status = -1;
    return;
  }
  const float r = std::sqrt(r2);
  for (float& x : v) x /= r;
  status = 0;
}

// Both vectors are overwritten, s1 by its unit vector and s2 by the part of it normal to s1, so
// callers pass copies of what they still need.
void Orthonormal_Frame(Vec3f& s1, Vec3f& s2, Mat3f& T, int& status) {
  int st = 0;
  Normalize_Vector(s1, st);
  Vec3f e3 = KSX_Math_3D::cross_product_sp(s1, s2);
  Normalize_Vector(e3, st);
  const Vec3f e2 = KSX_Math_3D::cross_product_sp(e3, s1);
  // One test covers a null s1, a null s2 and a parallel pair, since a null cross product carries
  // through to e2; the intermediate statuses need no check. T is not written on failure.
  if (!(dot3(e2, e2) > 0.0f)) {
    s2 = e2;
    status = -1;
    return;
  }
  s2 = e2;
  Normalize_Vector(s2, st);
  // The axes become columns, so T takes components in the new frame to the original one and its
  // transpose goes back.
  for (int i = 0; i < 3; ++i) {
    T[i][0] = s1[i];
    T[i][1] = s2[i];
    T[i][2] = e3[i];
  }
  status = 0;
}

}  // namespace KSX_Diffractometer_Geometry
