// KSX_Crystal_Metrics: the crystal family that the equalities of the cell constants imply, and
// the two shortest lattice vectors of the lattice plane of a row.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystal_metrics.h"

namespace KSX_Crystal_Metrics {

namespace {

using ivec3 = std::array<int, 3>;

bool same(double x, double y) { return std::abs(x - y) <= 1.0e-4; }

// min(cap, nint(x)); a value that is not a number or too large for an index gives cap.
long long index_bound(double x, long long cap) {
  if (!(x < static_cast<double>(cap))) return cap;
  return std::min(cap, static_cast<long long>(std::llround(x)));
}

// Negated when two or three components are negative, or one is and the other two are zero.
void apply_sign_rule(ivec3& v) {
  int neg = 0, zero = 0;
  for (int x : v) {
    if (x < 0) ++neg;
    if (x == 0) ++zero;
  }
  if (neg >= 2 || (neg == 1 && zero == 2))
    for (int& x : v) x = -x;
}

}  // namespace

void get_cryst_family(const Cell_Type& cell, std::string& car_family, std::string& car_symbol,
                      std::string& car_system) {
  // Sets the error state on a failure but does not clear it.
  car_family.clear();
  car_symbol.clear();
  car_system.clear();
  const auto& l = cell.cell_len;
  const auto& g = cell.cell_ang;
  const bool beta_alpha = same(g[1], g[0]), gamma_alpha = same(g[2], g[0]);
  const bool b_a = same(l[1], l[0]), c_a = same(l[2], l[0]);
  const int n_ang = 1 + (beta_alpha ? 1 : 0) + (gamma_alpha ? 1 : 0);
  const int n_len = 1 + (b_a ? 1 : 0) + (c_a ? 1 : 0);

  const char* family = nullptr;
  const char* symbol = nullptr;
  const char* system = nullptr;
  const auto choose = [&](const char* f, const char* s, const char* y) {
    family = f;
    symbol = s;
    system = y;
  };
  if (n_ang == 1) {
    if (n_len == 1) choose("Triclinic", "a", "Triclinic");
  } else if (n_ang == 2 && beta_alpha) {  // gamma different
    if (same(g[2], 120.0)) {
      if (b_a) choose("Hexagonal", "h", "Hexagonal");
    } else {
      choose("Monoclinic", "m", "Monoclinic");
    }
  } else if (n_ang == 2) {  // gamma = alpha, beta different
    if (same(g[0], 90.0)) choose("Monoclinic", "m", "Monoclinic");
  } else if (same(g[0], 90.0)) {  // all three equal, right angles
    if (n_len == 1)
      choose("Orthorhombic", "o", "Orthorhombic");
    else if (n_len == 2 && b_a)
      choose("Tetragonal", "t", "Tetragonal");
    else if (n_len == 3)
      choose("Cubic", "c", "Cubic");
  } else if (n_len == 3) {  // all three equal, not right
    choose("Hexagonal", "h", "Trigonal");
  }

  if (family == nullptr) {
    Crys_Error = true;
    Crys_Error_Text = " Error obtaining Crystal Familiy";
    return;
  }
  car_family = family;
  car_symbol = symbol;
  car_system = system;
}

void get_basis_from_uvw(double dmin, const std::array<int, 3>& uvw, const Cell_Type& cell,
                        Zone_Basis_Type& zone_b, bool& ok, const std::optional<std::string>& mode) {
  zone_b.layer = 0;
  zone_b.zone_uvw = uvw;
  ok = false;

  // Largest index and its first position i0; j and k the other two in increasing order.
  std::array<long long, 3> u = {uvw[0], uvw[1], uvw[2]};
  long long m = 0;
  int i0 = 0;
  for (int i = 0; i < 3; ++i)
    if (std::llabs(u[i]) > m) {
      m = std::llabs(u[i]);
      i0 = i;
    }
  const int j = i0 == 0 ? 1 : 0;
  const int k = i0 == 2 ? 1 : 2;
  if (u[i0] < 0)
    for (long long& x : u) x = -x;

  const bool direct = mode.has_value();
  const auto& g = direct ? cell.GD : cell.GR;
  const double limit = direct ? dmin * dmin : 1.0 / (dmin * dmin);
  const double lj = cell.cell_len[j], lk = cell.cell_len[k];
  // Indices stay small enough that every candidate fits an int.
  const long long cap = std::min(3 * m, static_cast<long long>(std::numeric_limits<int>::max() / 4));
  const long long bj = index_bound(direct ? dmin / lj + 1.0 : lj / dmin + 1.0, cap);
  const long long bk = index_bound(direct ? dmin / lk + 1.0 : lk / dmin + 1.0, cap);

  ivec3 first{}, second{};
  double q1 = 1.0e5, q2 = 1.0e5;
  int n1 = 0, n2 = 0;
  for (long long p = bj; p >= -bj; --p)
    for (long long q = bk; q >= -bk; --q) {
      if (p == 0 && q == 0) continue;
      const long long r = -(p * u[j] + q * u[k]);
      if (r % u[i0] != 0) continue;
      const long long vi = r / u[i0];
      if (std::llabs(vi) > std::numeric_limits<int>::max()) continue;
      ivec3 v{};
      v[i0] = static_cast<int>(vi);
      v[j] = static_cast<int>(p);
      v[k] = static_cast<int>(q);
      double Q = 0.0;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) Q += v[a] * g[a][b] * v[b];
      if (Q > limit || Q < 1.0e-20) continue;
      if (Q < q1) {
        if (!KSX_Math_General::co_linear_i(v, first, 3)) {
          second = first;
          q2 = q1;
          if (n1 > 0) ++n2;
        }
        first = v;
        q1 = Q;
        ++n1;
      } else if (Q < q2 && !KSX_Math_General::co_linear_i(v, first, 3)) {
        second = v;
        q2 = Q;
        ++n2;
      }
    }
  ok = n1 > 0 && n2 > 0;
  apply_sign_rule(first);
  apply_sign_rule(second);
  zone_b.basis_1 = first;
  zone_b.basis_2 = second;
}

}  // namespace KSX_Crystal_Metrics
