// KSX_Crystal_Metrics: the conventional cell of a lattice from its twofold axes. The number of
// axes names the lattice system (1 monoclinic, 3 orthorhombic or rhombohedral, 5 tetragonal,
// 7 hexagonal, 9 cubic); their arrangement and short index searches give the conventional basis,
// and the determinant of its index matrix with a few index sums the centring.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "text/fixed_format.h"

namespace KSX_Crystal_Metrics {

namespace {

using vec3 = std::array<double, 3>;
using ivec3 = std::array<int, 3>;
using imat3 = std::array<ivec3, 3>;

using KSX_Math_General::acosd_dp;
using KSX_Math_General::co_prime;

double dot(const vec3& u, const vec3& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
double length(const vec3& v) { return std::sqrt(dot(v, v)); }
double cosine(const vec3& u, const vec3& v) { return dot(u, v) / (length(u) * length(v)); }
double angle_between(const vec3& u, const vec3& v) { return acosd_dp(cosine(u, v)); }

vec3 negated(const vec3& v) { return {-v[0], -v[1], -v[2]}; }
ivec3 negated(const ivec3& v) { return {-v[0], -v[1], -v[2]}; }
ivec3 sum(const ivec3& u, const ivec3& v) { return {u[0] + v[0], u[1] + v[1], u[2] + v[2]}; }

// A centring vector when the components are all zero or share the factor 2 or 3.
bool marks_centring(const ivec3& v) { return !co_prime(v, 3); }

// The Cartesian vector i a + j b + k c of the list's basis.
vec3 lattice_vector(const Twofold_List_Type& tf, const ivec3& r) {
  vec3 t{};
  for (int q = 0; q < 3; ++q)
    t[q] = r[0] * tf.basis_a[q] + r[1] * tf.basis_b[q] + r[2] * tf.basis_c[q];
  return t;
}

// Angle between axes i and j of the list (0-based), from their lengths as stored.
double axis_angle(const Twofold_List_Type& tf, int i, int j) {
  return acosd_dp(dot(tf.axis_cart[i], tf.axis_cart[j]) / (tf.axis_len[i] * tf.axis_len[j]));
}

// Makes the determinant of the rows non-negative by negating row 3 and c'; returns |det|.
int orient(imat3& tr, vec3& c) {
  const int det = KSX_Math_3D::determ_a_i(tr);
  if (det < 0) {
    tr[2] = negated(tr[2]);
    c = negated(c);
    return -det;
  }
  return det;
}

// The conventional cell of the three chosen vectors.
void final_step(const vec3& a, const vec3& b, const vec3& c, Cell_Type& cell) {
  const vec3 len = {length(a), length(b), length(c)};
  const vec3 ang = {angle_between(b, c), angle_between(a, c), angle_between(a, b)};
  set_crystal_cell(len, ang, cell);
}

// Centring of an orthogonal cell of determinant 2, or an empty text.
std::string centring_text(const imat3& tr, const std::string& family) {
  if (marks_centring(sum(tr[1], tr[2]))) return family + ", A-centred cell";
  if (marks_centring(sum(sum(tr[0], tr[1]), tr[2]))) return family + ", I-centred cell";
  if (marks_centring(sum(tr[0], tr[1]))) return family + ", C-centred cell";
  if (marks_centring(sum(tr[0], tr[2]))) return family + ", B-centred cell";
  return std::string();
}

// The message of a cell of the family whose transformation has determinant det (1, 2 or 4);
// an unrecognised centring keeps the message as it was.
void set_lattice_message(int det, const imat3& tr, const std::string& family, std::string& message) {
  if (det == 1) {
    message = family + ", Primitive cell";
  } else if (det == 2) {
    const std::string t = centring_text(tr, family);
    if (!t.empty()) message = t;
  } else {
    message = family + ", F-centred cell";
  }
}

const char* const rhombohedral_failure =
    "Trigonal/Rhombohedral test failed! Supply only one two-fold axis";

// One axis: b' along it, a' and c' the two shortest lattice vectors perpendicular to it.
void monoclinic(const Twofold_List_Type& tf, double s, Cell_Type& cell, imat3& tr,
                std::string& message, bool& ok) {
  tr[1] = tf.axis_uvw[0];
  vec3 b = tf.axis_cart[0];

  std::vector<ivec3> cand;
  std::vector<vec3> cand_t;
  std::vector<double> cand_len;
  int first = -1;
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j)
      for (int k = 0; k <= 3; ++k) {
        const ivec3 r = {i, j, k};
        if (!co_prime(r, 3)) continue;
        const vec3 t = lattice_vector(tf, r);
        if (!(std::abs(cosine(t, b)) < s)) continue;
        bool parallel = false;
        for (const ivec3& q : cand)
          if (KSX_Math_General::co_linear_i(r, q, 3)) {
            parallel = true;
            break;
          }
        if (parallel) continue;
        cand.push_back(r);
        cand_t.push_back(t);
        cand_len.push_back(length(t));
        const int idx = static_cast<int>(cand.size()) - 1;
        if (first < 0 || cand_len[idx] < cand_len[first]) first = idx;
      }
  int third = -1;
  for (int idx = 0; idx < static_cast<int>(cand.size()); ++idx) {
    if (idx == first) continue;
    if (third < 0 || cand_len[idx] < cand_len[third]) third = idx;
  }
  if (first < 0 || third < 0) {  // fewer than two perpendicular lattice vectors
    ok = false;
    return;
  }
  tr[0] = cand[first];
  tr[2] = cand[third];
  const vec3 a = cand_t[first];
  vec3 c = cand_t[third];

  int det = KSX_Math_3D::determ_a_i(tr);
  if (det < 0) {
    tr[1] = negated(tr[1]);
    b = negated(b);
    det = -det;
  }
  if (dot(a, c) > 0.0) {  // make beta obtuse
    tr[1] = negated(tr[1]);
    tr[2] = negated(tr[2]);
    b = negated(b);
    c = negated(c);
  }
  if (det == 0) {  // degenerate list: no cell
    ok = false;
    return;
  }
  if (det == 1) {
    message = "Monoclinic, primitive cell";
  } else if (det == 2) {
    if (marks_centring(sum(tr[1], tr[2])))
      message = "Monoclinic, A-centred cell";
    else if (marks_centring(sum(sum(tr[0], tr[1]), tr[2])))
      message = "Monoclinic, I-centred cell";
    else if (marks_centring(sum(tr[0], tr[1])))
      message = "Monoclinic, C-centred cell";
  } else {
    message = "Error in monoclinic cell";
    final_step(a, b, c, cell);
    ok = false;
    return;
  }
  final_step(a, b, c, cell);
}

// Three axes: orthorhombic when they are mutually perpendicular, otherwise the in-plane axes of
// a rhombohedral lattice (hexagonal axes).
void three_axes(const Twofold_List_Type& tf, double s, Cell_Type& cell, imat3& tr,
                std::string& message, bool& ok) {
  const auto& len = tf.axis_len;
  int shortest = 0, longest = 0;
  if (len[1] < len[shortest]) shortest = 1;
  if (len[2] < len[shortest]) shortest = 2;
  if (len[1] > len[longest]) longest = 1;
  if (len[2] > len[longest]) longest = 2;
  int middle = 3 - shortest - longest;
  if (shortest == longest) shortest = 0, middle = 1, longest = 2;

  const bool perpendicular =
      std::abs(cosine(tf.axis_cart[shortest], tf.axis_cart[middle])) < s &&
      std::abs(cosine(tf.axis_cart[shortest], tf.axis_cart[longest])) < s &&
      std::abs(cosine(tf.axis_cart[middle], tf.axis_cart[longest])) < s;

  if (perpendicular) {
    tr = {tf.axis_uvw[shortest], tf.axis_uvw[middle], tf.axis_uvw[longest]};
    const vec3 a = tf.axis_cart[shortest], b = tf.axis_cart[middle];
    vec3 c = tf.axis_cart[longest];
    const int det = orient(tr, c);
    if (det == 0) {
      ok = false;
      return;
    }
    set_lattice_message(det, tr, "Orthorhombic", message);
    final_step(a, b, c, cell);
    return;
  }

  const std::array<double, 3> phi = {axis_angle(tf, middle, longest),
                                     axis_angle(tf, shortest, longest),
                                     axis_angle(tf, shortest, middle)};
  int k_found = -1;
  int sigma = 1;
  for (int k = 0; k < 3 && k_found < 0; ++k)
    if (std::abs(phi[k] - 120.0) < tf.angle_tol) k_found = k;
  if (k_found < 0) {
    sigma = -1;
    for (int k = 0; k < 3 && k_found < 0; ++k)
      if (std::abs(phi[k] - 60.0) < tf.angle_tol) k_found = k;
  }
  if (k_found < 0) {
    message = rhombohedral_failure;
    ok = false;
    return;
  }
  const int first = k_found == 0 ? middle : shortest;
  const int second = k_found == 2 ? middle : longest;
  tr[0] = tf.axis_uvw[first];
  tr[1] = sigma > 0 ? tf.axis_uvw[second] : negated(tf.axis_uvw[second]);
  const vec3 a = tf.axis_cart[first];
  const vec3 b = sigma > 0 ? tf.axis_cart[second] : negated(tf.axis_cart[second]);

  ok = false;
  for (int i = -3; i <= 3 && !ok; ++i)
    for (int j = -3; j <= 3 && !ok; ++j)
      for (int k = 0; k <= 3 && !ok; ++k) {
        const ivec3 r = {i, j, k};
        if (!co_prime(r, 3)) continue;
        const vec3 t = lattice_vector(tf, r);
        if (std::abs(cosine(t, a)) < s && std::abs(cosine(t, b)) < s) {
          tr[2] = r;
          ok = true;
        }
      }
  if (!ok) {
    message = rhombohedral_failure;
    return;
  }
  vec3 c{};
  const int det = orient(tr, c);
  c = lattice_vector(tf, tr[2]);
  if (det == 0) {
    ok = false;
    return;
  }
  if (det == 1) {
    message = "Primitive hexagonal cell";
  } else if (det == 3) {
    const ivec3 v = sum(sum(sum(tr[0], tr[0]), tr[1]), tr[2]);
    message = marks_centring(v) ? "Rhombohedral, obverse setting cell"
                                : "Rhombohedral, reverse setting cell";
  }
  final_step(a, b, c, cell);
}

// Five axes: a and b from the pairs at 45 or 135 degrees, c the axis in no such pair.
void tetragonal(const Twofold_List_Type& tf, Cell_Type& cell, imat3& tr, std::string& message,
                bool& ok) {
  const double tol = tf.angle_tol;
  std::array<bool, 5> marked{};
  int ia = -1, ib = -1;
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j) {
      const double ang = axis_angle(tf, i, j);
      if (std::abs(ang - 45.0) < tol || std::abs(ang - 135.0) < tol) {
        marked[i] = marked[j] = true;
        const int shorter = tf.axis_len[i] <= tf.axis_len[j] ? i : j;
        if (ia < 0)
          ia = shorter;
        else
          ib = shorter;
      }
    }
  int ic = -1;
  for (int i = 0; i < 5 && ic < 0; ++i)
    if (!marked[i]) ic = i;
  if (ia < 0 || ib < 0) {
    message = "Basis vectors a-b not found!";
    ok = false;
    return;
  }
  if (ic < 0) {  // every axis has a 45-degree partner: no c axis
    message = "Error in tetragonal cell";
    ok = false;
    return;
  }
  tr = {tf.axis_uvw[ia], tf.axis_uvw[ib], tf.axis_uvw[ic]};
  vec3 c = tf.axis_cart[ic];
  const int det = orient(tr, c);
  if (det == 0) {
    ok = false;
    return;
  }
  if (det == 1) {
    message = "Tetragonal, Primitive cell";
  } else if (det == 2) {
    message = "Tetragonal, I-centred cell";
  } else {
    message = "Error in tetragonal cell";
    ok = false;
    return;
  }
  final_step(tf.axis_cart[ia], tf.axis_cart[ib], c, cell);
}

// Seven axes: a and b two axes of equal length at 120 degrees, c perpendicular to both.
void hexagonal(const Twofold_List_Type& tf, double length_tol, Cell_Type& cell, imat3& tr,
               std::string& message, bool& ok) {
  const double tol = tf.angle_tol;
  const int n = 7;
  int ia = -1, ib = -1;
  for (int i = 0; i < n && ia < 0; ++i)
    for (int j = i + 1; j < n && ia < 0; ++j)
      if (std::abs(axis_angle(tf, i, j) - 120.0) < tol &&
          std::abs(tf.axis_len[i] - tf.axis_len[j]) < length_tol) {
        ia = i;
        ib = j;
      }
  if (ia < 0) {
    ok = false;
    return;
  }
  int ic = -1;
  for (int m = 0; m < n && ic < 0; ++m)
    if (std::abs(axis_angle(tf, m, ia) - 90.0) < tol && std::abs(axis_angle(tf, m, ib) - 90.0) < tol)
      ic = m;
  if (ic < 0) {
    message = "The c-axis of a hexagonal cell was not found!";
    ok = false;
    return;
  }
  tr = {tf.axis_uvw[ia], tf.axis_uvw[ib], tf.axis_uvw[ic]};
  vec3 c = tf.axis_cart[ic];
  const int det = orient(tr, c);
  if (det == 0) {
    ok = false;
    return;
  }
  message = det == 1 ? "Hexagonal, Primitive cell" : "Hexagonal, centred cell? possible mistake";
  final_step(tf.axis_cart[ia], tf.axis_cart[ib], c, cell);
}

// Nine axes: three mutually perpendicular axes of equal length.
void cubic(const Twofold_List_Type& tf, double length_tol, Cell_Type& cell, imat3& tr,
           std::string& message, bool& ok) {
  const double tol = tf.angle_tol;
  const int n = 9;
  const auto right = [&](int p, int q) { return std::abs(axis_angle(tf, p, q) - 90.0) < tol; };
  const auto same = [&](int p, int q) {
    return std::abs(tf.axis_len[p] - tf.axis_len[q]) < length_tol;
  };
  int ia = -1, ib = -1, ic = -1;
  for (int i = 0; i < n && ia < 0; ++i)
    for (int j = i + 1; j < n && ia < 0; ++j)
      for (int k = j + 1; k < n && ia < 0; ++k)
        if (right(i, j) && right(i, k) && right(j, k) && same(i, j) && same(i, k) && same(j, k)) {
          ia = i;
          ib = j;
          ic = k;
        }
  const char* const failure = "Pseudo-cubic but tolerance too small ... ";
  if (ia < 0) {
    message = failure;
    ok = false;
    return;
  }
  tr = {tf.axis_uvw[ia], tf.axis_uvw[ib], tf.axis_uvw[ic]};
  vec3 c = tf.axis_cart[ic];
  const int det = orient(tr, c);
  if (det == 0) {
    message = failure;
    ok = false;
    return;
  }
  set_lattice_message(det, tr, "Cubic", message);
  final_step(tf.axis_cart[ia], tf.axis_cart[ib], c, cell);
}

}  // namespace

void get_conventional_cell(const Twofold_List_Type& twofold, Cell_Type& cell, imat3& tr,
                           std::string& message, bool& ok, double length_tol) {
  tr = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  ok = true;
  const double s = KSX_Math_General::cosd_dp(90.0 - twofold.angle_tol);
  switch (twofold.n_axes) {
    case 1:
      monoclinic(twofold, s, cell, tr, message, ok);
      break;
    case 3:
      three_axes(twofold, s, cell, tr, message, ok);
      break;
    case 5:
      tetragonal(twofold, cell, tr, message, ok);
      break;
    case 7:
      hexagonal(twofold, length_tol, cell, tr, message, ok);
      break;
    case 9:
      cubic(twofold, length_tol, cell, tr, message, ok);
      break;
    default:
      message = "Wrong number of two-fold axes! " + fixfmt::I(twofold.n_axes, 3);
      ok = false;
      break;
  }
}

}  // namespace KSX_Crystal_Metrics
