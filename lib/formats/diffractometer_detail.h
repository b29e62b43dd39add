// Small single-precision vector and matrix helpers shared by the diffractometer-geometry files.
#pragma once

#include <cmath>

#include "formats/ksx_diffractometer_geometry.h"

namespace KSX_Diffractometer_Geometry::diffractometer_detail {

// M v
inline Vec3f mat_vec(const Mat3f& m, const Vec3f& v) {
  // The sum goes into a local vector and is returned by value, so a caller may assign the result
  // back to the vector it passed in.
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// M^T v
inline Vec3f mat_t_vec(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  // The swapped indices multiply by the transpose without building it; for a pure rotation this is
  // also the inverse, which is how the frame conversions undo a circle.
  for (int i = 0; i < 3; ++i) r[i] = m[0][i] * v[0] + m[1][i] * v[1] + m[2][i] * v[2];
  return r;
}

// A B
inline Mat3f mat_mul(const Mat3f& a, const Mat3f& b) {
  Mat3f c{};
  // In a product applied to a column vector, b acts first and a second.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return c;
}

// A^T
inline Mat3f transpose(const Mat3f& a) {
  Mat3f r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[j][i];
  return r;
}

inline float dot3(const Vec3f& a, const Vec3f& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline float length3(const Vec3f& v) { return std::sqrt(dot3(v, v)); }

}  // namespace KSX_Diffractometer_Geometry::diffractometer_detail
