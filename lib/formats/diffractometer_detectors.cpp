// Area detectors and time-of-flight detectors: pixels to detector angles and back, and the
// scattering vector of a pixel of a scan frame.
#include <cmath>

#include "formats/ksx_diffractometer_geometry.h"
#include "math/ksx_math_general.h"

namespace KSX_Diffractometer_Geometry {

namespace {

using KSX_Math_General::atan2d_sp;
using KSX_Math_General::cosd_sp;
using KSX_Math_General::sind_sp;
using KSX_Math_General::tand_sp;

// Both factors are double, so a float angle is scaled in double precision before the result is
// narrowed to float.
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

float hypot2(float a, float b) { return std::sqrt(a * a + b * b); }

// True when lo < v < hi; an undefined value counts as outside.
bool strictly_inside(float v, float lo, float hi) { return v > lo && v < hi; }

// True when |v| <= h; an undefined value counts as outside.
bool within_half(float v, int h) { return std::fabs(v) <= static_cast<float>(h); }

// Pixel to angles for detector types 1, 2 and 3; false (nothing written) for another type or
// for a curved detector of zero radius.
bool pixel_to_angles(const Diff_Detector_Type& d, float gamma_c, float px, float pz,
                     float& gamma, float& nu, float& x, float& z) {
  // Pixel indices run from 0 to N - 1, so the centre may fall between two pixels: 256 columns give
  // xc = 127.5.
  const float xc = 0.5f * static_cast<float>(d.N_Horizontal - 1);
  const float zc = 0.5f * static_cast<float>(d.N_Vertical - 1);
  const float w = d.Pixel_Width, h = d.Pixel_Height, dist = d.Distance;
  switch (d.Detector_Type) {
    case 2: {
      // This is a flat plate at distance by. zz grows with pz here, while the two curved types let
      // it fall with pz; Pixel_Angles has to use the same sign when it goes back from Z to Pz.
      const float xx = (xc - px) * w, zz = (pz - zc) * h;
      const float bx = d.X_Offset + xx, by = dist + d.Y_Offset, bz = d.Z_Offset + zz;
      gamma = gamma_c + atan2d_sp(bx, by);
      nu = atan2d_sp(bz, hypot2(bx, by));
      x = xx;
      z = zz;
      return true;
    }
    case 3: {
      // The plate is curved in the horizontal plane with radius l. The horizontal distance is an
      // arc length, so arc / l is already the angle in radians, and the vertical distance is
      // straight. A zero radius is refused before the division.
      const float l = dist + d.Y_Offset;
      if (l == 0.0f) return false;
      const float xx = (xc - px) * w, zz = (zc - pz) * h;
      gamma = gamma_c + static_cast<float>((d.X_Offset + xx) / l * kRadToDeg);
      nu = atan2d_sp(d.Z_Offset + zz, l);
      x = xx;
      z = zz;
      return true;
    }
    case 1: {
      if (dist == 0.0f) return false;
      const float xx = (xc - px) * w, zz = (zc - pz) * h;
      // The plate is curved in the vertical plane with radius dist, and zz is an arc length along
      // it. With dist = 500 and zz = 50, a is 0.1 rad, which puts the point at by = 497.5 and bz =
      // 49.9 when the offsets are zero.
      const float a = zz / dist;
      const float bx = d.X_Offset + xx;
      const float by = d.Y_Offset + dist * std::cos(a);
      const float bz = d.Z_Offset + dist * std::sin(a);
      gamma = gamma_c + atan2d_sp(bx, by);
      nu = atan2d_sp(bz, hypot2(bx, by));
      x = xx;
      z = zz;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// Fills the shared Diff_Detector record that the area-detector routines below read. The three
// offsets are reset to zero, so a caller that needs offsets must set them after this call.
void Set_Diff_Geometry_Params(float Distance, float Pixel_Width, float Pixel_Height,
                              int N_Horizontal, int N_Vertical, int Detector_Type) {
  Diff_Detector.Distance = Distance;
  Diff_Detector.Pixel_Width = Pixel_Width;
  Diff_Detector.Pixel_Height = Pixel_Height;
  Diff_Detector.N_Horizontal = N_Horizontal;
  Diff_Detector.N_Vertical = N_Vertical;
  Diff_Detector.Detector_Type = Detector_Type;
  Diff_Detector.X_Offset = 0.0f;
  Diff_Detector.Y_Offset = 0.0f;
  Diff_Detector.Z_Offset = 0.0f;
}

// Mode >= 0 turns Px, Pz into Gamma, Nu, X, Z; a negative Mode goes the other way and reads Gamma
// and Nu. Gamma_C is the detector centre in both directions, and X, Z are distances on the
// detector surface measured from its central pixel.
void Pixel_Angles(int Mode, float Gamma_C, float& Gamma, float& Nu, float& X, float& Z,
                  float& Px, float& Pz, int& Status) {
  Status = 0;
  const Diff_Detector_Type& d = Diff_Detector;
  if (Mode >= 0) {
    // The two curved types are the ones that can fail here for a known type. An unknown type
    // writes no output and leaves Status at 0.
    const int t = d.Detector_Type;
    if (!pixel_to_angles(d, Gamma_C, Px, Pz, Gamma, Nu, X, Z) && (t == 1 || t == 3))
      Status = -1;  // a curved detector of zero radius
    return;
  }

  const float xc = 0.5f * static_cast<float>(d.N_Horizontal - 1);
  const float zc = 0.5f * static_cast<float>(d.N_Vertical - 1);
  const float w = d.Pixel_Width, h = d.Pixel_Height, dist = d.Distance;
  const float dg = Gamma - Gamma_C;
  const float tg = tand_sp(dg), tn = tand_sp(Nu);
  const float l = dist + d.Y_Offset;
  switch (d.Detector_Type) {
    case 2:
      // In the horizontal plane the ray travels l / cos(dg) before it meets the plate, and the
      // height follows from tan(Nu) over that path. With l = 100, dg = 60 and Nu = 45 the path is
      // 200, so Z is 200 less Z_Offset.
      X = tg * l - d.X_Offset;
      Z = tn * l / cosd_sp(dg) - d.Z_Offset;
      Pz = zc + Z / h;
      Px = xc - X / w;
      break;
    case 3:
      // The angle is turned back into an arc length: dg = 10 degrees on a radius of 500 gives
      // 87.27 before X_Offset is taken off.
      X = static_cast<float>(dg * l * kDegToRad) - d.X_Offset;
      Z = tn * l - d.Z_Offset;
      Pz = zc - Z / h;
      Px = xc - X / w;
      break;
    case 1: {
      const float s = std::sqrt(1.0f + tg * tg);
      // k is the slope bz / by of the ray. The point on the arc satisfies Z_Offset + dist sin(a) =
      // k (Y_Offset + dist cos(a)), which rearranges to sin(a - atan(k)) = arg; this is solved for
      // a below.
      const float k = tn * s;
      const float arg = (k * d.Y_Offset - d.Z_Offset) / (dist * std::sqrt(1.0f + k * k));
      // Zero radius, or a direction that meets no point of the curved surface.
      if (!(std::fabs(arg) <= 1.0f)) {
        Status = -1;
        return;
      }
      const float a = std::atan(k) + std::asin(arg);
      Z = a * dist;
      X = tg * (d.Y_Offset + dist * std::cos(a)) - d.X_Offset;
      Pz = zc - Z / h;
      Px = xc - X / w;
      break;
    }
    default:
      break;
  }
  // The border itself is refused: with 256 columns Px must lie strictly between 0 and 255. X, Z,
  // Px and Pz have already been written when Status becomes -1.
  if (!(strictly_inside(Pz, 0.0f, static_cast<float>(d.N_Vertical - 1)) &&
        strictly_inside(Px, 0.0f, static_cast<float>(d.N_Horizontal - 1))))
    Status = -1;
}

// Uses the vertically curved geometry of type 1 without looking at Detector_Type. For Mode >= 0
// Gamma is both input and output: it enters as the detector centre and leaves as the direction of
// the pixel, so a repeated call must set it again.
void Pixel_Angles_Column(int Mode, float& Gamma, float& Nu, float& Px, float& Pz, int& Status) {
  Status = 0;
  const Diff_Detector_Type& d = Diff_Detector;
  const float xc = 0.5f * static_cast<float>(d.N_Horizontal - 1);
  const float zc = 0.5f * static_cast<float>(d.N_Vertical - 1);
  const float dist = d.Distance;
  if (Mode >= 0) {
    if (dist == 0.0f) {  // no radius: no point of the detector has a direction
      Status = -1;
      return;
    }
    const float bx = d.X_Offset + (xc - Px) * d.Pixel_Width;
    const float a = (zc - Pz) * d.Pixel_Height / dist;
    const float by = d.Y_Offset + dist * std::cos(a);
    const float bz = d.Z_Offset + dist * std::sin(a);
    Gamma = Gamma + atan2d_sp(bx, by);
    Nu = atan2d_sp(bz, hypot2(bx, by));
    return;
  }
  // This is the column where the horizontal distance X_Offset + (xc - Px) * Pixel_Width vanishes,
  // so the ray has no horizontal deviation from the centre. Gamma is left as it is in this
  // direction.
  Px = xc + d.X_Offset / d.Pixel_Width;
  if (!strictly_inside(Px, 0.0f, static_cast<float>(d.N_Horizontal - 1))) {
    Status = -1;
    return;
  }
  const float nu_rad = static_cast<float>(Nu * kDegToRad);
  // With no horizontal deviation the arc equation reduces to sin(Nu - a) = arg, so a = Nu -
  // asin(arg) in radians, and the row follows from the arc length dist * a.
  const float arg = (d.Z_Offset * cosd_sp(Nu) - d.Y_Offset * sind_sp(Nu)) / dist;
  // Zero radius, or offsets that leave no row at this elevation.
  if (!(std::fabs(arg) <= 1.0f)) {
    Status = -1;
    return;
  }
  Pz = zc - dist * (nu_rad - std::asin(arg)) / d.Pixel_Height;
  if (!strictly_inside(Pz, 0.0f, static_cast<float>(d.N_Vertical - 1))) Status = -1;
}

void Tof_Pixel_Angles(int Mode, float Gamma_C, float& Wave, float& Nu, float& Gamma, float& X,
                      float& Z, float& Px, float& Tof, float& Pz, int& Status) {
  Status = 0;
  const Tof_Detector_Type& d = Tof_Detector;
  // Pixels are counted from the centre here, with either sign, unlike the 0-based indices of the
  // area detector. The halves are integer divisions: 64 and 65 pixels both allow -32 to 32.
  const int h1 = d.N_X / 2, h2 = d.N_Z / 2;
  if (d.N_X <= 0 || d.N_Z <= 0) {  // no pixels: the record has not been set
    Status = -1;
    return;
  }
  if (Mode >= 0) {
    if (!within_half(Px, h1) || !within_half(Pz, h2)) {
      Status = -1;
      return;
    }
    const float xx = Px * d.Width / static_cast<float>(d.N_X);
    const float zz = Pz * d.Height / static_cast<float>(d.N_Z);
    const float bx = d.X_Offset + xx, by = d.Distance + d.Y_Offset, bz = d.Z_Offset + zz;
    Gamma = Gamma_C + atan2d_sp(bx, by);
    Nu = atan2d_sp(bz, hypot2(bx, by));
    // The flight path is the distance to the pixel plus Moderator_Distance, and the wavelength is
    // proportional to corrected time over path. The negative Mode inverts this same relation to
    // get Tof.
    Wave = (Tof + d.Time_Offset) * d.Velocity_Constant /
           (std::sqrt(bx * bx + by * by + bz * bz) + d.Moderator_Distance);
    X = xx;
    Z = zz;
    return;
  }
  const float dg = Gamma - Gamma_C;
  // The tangent repeats after 180 degrees, so dg = 135 would land on the same point as -45. The
  // difference is not folded: Gamma = 350 with Gamma_C = -10 is refused although the directions
  // coincide.
  if (!(std::fabs(dg) < 90.0f)) {
    Status = -1;
    return;
  }
  const float by = d.Distance + d.Y_Offset;
  const float tg = tand_sp(dg);
  const float bx = tg * by;
  const float bz = std::sqrt(1.0f + tg * tg) * by * tand_sp(Nu);
  X = bx - d.X_Offset;
  Z = bz - d.Z_Offset;
  Px = (bx - d.X_Offset) * static_cast<float>(d.N_X) / d.Width;
  Pz = (bz - d.Z_Offset) * static_cast<float>(d.N_Z) / d.Height;
  // Without a velocity constant no time of flight belongs to the wavelength.
  if (!within_half(Px, h1) || !within_half(Pz, h2) || d.Velocity_Constant == 0.0f) {
    Status = -1;
    return;
  }
  Tof = (std::sqrt(bx * bx + by * by + bz * bz) + d.Moderator_Distance) * Wave /
            d.Velocity_Constant -
        d.Time_Offset;
}

void Get_Scan_Frame_Angles(int Row, int Column, int Frame, const std::string& Scan_Type,
                           float Phi, float Chi, float Omega, float Gamma,
                           const ksx::Matrix<float>& Frame_Table, float Wave, Vec3f& z1) {
  float phi = Phi, chi = Chi, omega = Omega, gamma = Gamma;

  // The scan type is an 8-character field compared without its trailing blanks.
  std::string scan = Scan_Type.substr(0, 8);
  while (!scan.empty() && scan.back() == ' ') scan.pop_back();

  // Matrix entries are addressed as (entry, frame); both indices are checked against the actual
  // bounds before a read.
  auto has = [&](int entry) {
    return entry >= Frame_Table.lbound(1) && entry <= Frame_Table.ubound(1) &&
           Frame >= Frame_Table.lbound(2) && Frame <= Frame_Table.ubound(2);
  };
  bool table_ok = true;
  if (scan == "omega") {
    if ((table_ok = has(4))) omega = Frame_Table(4, Frame);
  } else if (scan == "phi") {
    if ((table_ok = has(4))) phi = Frame_Table(4, Frame);
  } else if (scan == "q-scan") {
    // Entries 4 to 7 are read; checking the two ends is enough because the bounds are contiguous.
    // Any other scan type keeps the angles passed as arguments.
    if ((table_ok = has(4) && has(7))) {
      gamma = Frame_Table(4, Frame);
      omega = Frame_Table(5, Frame);
      chi = Frame_Table(6, Frame);
      phi = Frame_Table(7, Frame);
    }
  }

  float gp = 0.0f, nu = 0.0f, x = 0.0f, z = 0.0f;
  // Column is the horizontal pixel and Row the vertical one. A missing table entry or an unusable
  // detector yields the null vector, which is how a caller recognises failure.
  if (!table_ok || !pixel_to_angles(Diff_Detector, gamma, static_cast<float>(Column),
                                    static_cast<float>(Row), gp, nu, x, z)) {
    z1 = {0.0f, 0.0f, 0.0f};
    return;
  }
  Vec3f z4{}, z3{};
  // The circles are undone from the outside in: omega first, then chi and phi inside Z1_From_Z3.
  Z4_From_Detector(Wave, gp, nu, z4);
  Z3_From_Z4(z4, omega, z3);
  Z1_From_Z3(z3, chi, phi, z1);
}

}  // namespace KSX_Diffractometer_Geometry
