// Relations of reflections to a space group and a cell.
#include <climits>
#include <cmath>
#include <cstdint>

#include "reflections/reflections_detail.h"

namespace KSX_Reflections_Utilities {

using detail::eps_refl;

namespace {

// Real components compared with the tolerance in single precision, where it was set: 1.0002
// against 1.0 already exceeds it.
bool near_sp(double a, double b) {
  return std::abs(static_cast<float>(a) - static_cast<float>(b)) <= static_cast<float>(eps_refl);
}

bool near_r(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  for (int j = 0; j < 3; ++j)
    if (!near_sp(a[j], b[j])) return false;
  return true;
}

std::array<double, 3> neg_r(const std::array<double, 3>& a) { return {-a[0], -a[1], -a[2]}; }
std::array<int, 3> neg_i(const std::array<int, 3>& a) { return {-a[0], -a[1], -a[2]}; }

// Work list of the distinct images h R over the reduced operators: equal up to sign when
// by_sign, exactly equal otherwise.
template <class V, class Eq, class Mul, class Neg>
std::vector<V> images(const V& h, const SpaceGroup_Type& g, bool by_sign, Eq eq, Mul mul, Neg neg) {
  std::vector<V> work{h};
  const int n = detail::num_reduced(g);
  for (int i = 1; i < n; ++i) {
    const V k = mul(h, g.Ops[i].Rotation);
    bool repeat = false;
    for (const auto& e : work)
      if (eq(k, e) || (by_sign && eq(k, neg(e)))) {
        repeat = true;
        break;
      }
    if (!repeat) work.push_back(k);
  }
  return work;
}

std::vector<std::array<int, 3>> images_i(const std::array<int, 3>& h, const SpaceGroup_Type& g,
                                         bool by_sign) {
  return images(h, g, by_sign, hkl_equali, hr_i, neg_i);
}
std::vector<std::array<double, 3>> images_r(const std::array<double, 3>& h,
                                            const SpaceGroup_Type& g, bool by_sign) {
  return images(h, g, by_sign, near_r, hr_r, neg_r);
}

// Friedel pairs are one class when friedel is true or the group holds the inversion; otherwise
// h and -h are distinct reflections and only the group's own images count. Merging images
// equal up to sign in every case would give (1,0,1) in P 2 without Friedel pairs multiplicity 1
// instead of 2, and a group with its centre off the origin (code 0) half its multiplicity:
// wrong multiplicities and lists of equivalents.
bool pairs_merged(const SpaceGroup_Type& g, bool friedel) {
  return friedel || detail::centrosymmetric(g);
}

template <class V>
void fill_list(const std::vector<V>& work, bool merged, int slots, int& n, std::vector<V>& list) {
  const std::size_t w = work.size();
  const std::size_t need = merged ? 2 * w : w;
  list.assign(std::max<std::size_t>(std::max(slots, 1), need), V{});
  for (std::size_t i = 0; i < w; ++i) list[i] = work[i];
  if (merged)
    for (std::size_t i = 0; i < w; ++i)
      for (int j = 0; j < 3; ++j) list[w + i][j] = -work[i][j];
  n = static_cast<int>(need);
}

}  // namespace

std::array<int, 3> hr_i(const std::array<int, 3>& h, const std::array<std::array<int, 3>, 3>& R) {
  std::array<int, 3> k{};
  for (int j = 0; j < 3; ++j) k[j] = h[0] * R[0][j] + h[1] * R[1][j] + h[2] * R[2][j];
  return k;
}

std::array<double, 3> hr_r(const std::array<double, 3>& h,
                           const std::array<std::array<int, 3>, 3>& R) {
  std::array<double, 3> k{};
  for (int j = 0; j < 3; ++j) k[j] = h[0] * R[0][j] + h[1] * R[1][j] + h[2] * R[2][j];
  return k;
}

double hs_r(const std::array<double, 3>& h, const Cell_Type& Cell) {
  const auto& G = Cell.GR;
  const double q = h[0] * h[0] * G[0][0] + h[1] * h[1] * G[1][1] + h[2] * h[2] * G[2][2] +
                   2.0 * h[0] * h[1] * G[0][1] + 2.0 * h[0] * h[2] * G[0][2] +
                   2.0 * h[1] * h[2] * G[1][2];
  return 0.5 * std::sqrt(q);
}

double hs_i(const std::array<int, 3>& h, const Cell_Type& Cell) {
  return hs_r({double(h[0]), double(h[1]), double(h[2])}, Cell);
}

bool hkl_equali(const std::array<int, 3>& h, const std::array<int, 3>& k) { return h == k; }

bool hkl_equalr(const std::array<double, 3>& h, const std::array<double, 3>& k) {
  return near_r(h, k);
}

bool hkl_equivi(const std::array<int, 3>& h, const std::array<int, 3>& k, const SpaceGroup_Type& Grp,
                std::optional<bool> friedel) {
  const bool fr = friedel.value_or(false);
  const int n = detail::num_extended(Grp);
  for (int i = 0; i < n; ++i) {
    const auto hr = hr_i(h, Grp.Ops[i].Rotation);
    if (hr == k || (fr && neg_i(hr) == k)) return true;
  }
  return false;
}

bool hkl_equivr(const std::array<double, 3>& h, const std::array<double, 3>& k,
                const SpaceGroup_Type& Grp, std::optional<bool> friedel) {
  const bool fr = friedel.value_or(false);
  const int n = detail::num_extended(Grp);
  for (int i = 0; i < n; ++i) {
    const auto hr = hr_r(h, Grp.Ops[i].Rotation);
    if (near_r(hr, k) || (fr && near_r(neg_r(hr), k))) return true;
  }
  return false;
}

bool hkl_absenti(const std::array<int, 3>& h, const SpaceGroup_Type& Grp) {
  return detail::absent_i(h, Grp);
}

bool hkl_absentr(const std::array<double, 3>& h, const SpaceGroup_Type& Grp) {
  const int n = detail::num_full(Grp);
  for (int i = 0; i < n; ++i) {
    if (!near_r(hr_r(h, Grp.Ops[i].Rotation), h)) continue;
    const auto& t = Grp.Ops[i].Translation;
    const float ht = static_cast<float>(h[0] * t[0] + h[1] * t[1] + h[2] * t[2]);
    if (!near_sp(ht, std::round(ht))) return true;
  }
  return false;
}

int hkl_multi(const std::array<int, 3>& h, const SpaceGroup_Type& Grp, bool friedel) {
  const bool merged = pairs_merged(Grp, friedel);
  const int n = static_cast<int>(images_i(h, Grp, merged).size());
  return merged ? 2 * n : n;
}

int hkl_multr(const std::array<double, 3>& h, const SpaceGroup_Type& Grp, bool friedel) {
  const bool merged = pairs_merged(Grp, friedel);
  const int n = static_cast<int>(images_r(h, Grp, merged).size());
  return merged ? 2 * n : n;
}

void hkl_equiv_listi(const std::array<int, 3>& h, const SpaceGroup_Type& Grp, bool friedel, int& n,
                     std::vector<std::array<int, 3>>& list) {
  const bool merged = pairs_merged(Grp, friedel);
  fill_list(images_i(h, Grp, merged), merged, 2 * detail::num_reduced(Grp), n, list);
}

void hkl_equiv_listr(const std::array<double, 3>& h, const SpaceGroup_Type& Grp, bool friedel,
                     int& n, std::vector<std::array<double, 3>>& list) {
  const bool merged = pairs_merged(Grp, friedel);
  fill_list(images_r(h, Grp, merged), merged, 2 * detail::num_reduced(Grp), n, list);
}

std::array<double, 3> unit_cart_hklr(const std::array<double, 3>& h, const Cell_Type& Cell) {
  std::array<double, 3> u{}, v{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) u[i] += Cell.GR[i][j] * h[j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[i] += Cell.Cr_Orth_cel[i][j] * u[j];
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / len, v[1] / len, v[2] / len};
}

std::array<double, 3> unit_cart_hkli(const std::array<int, 3>& h, const Cell_Type& Cell) {
  return unit_cart_hklr({double(h[0]), double(h[1]), double(h[2])}, Cell);
}

void hkl_rpr(const std::array<double, 3>& h, double phase, const SymOp_Type& Op,
             std::array<double, 3>& k, double& phase_out) {
  k = hr_r(h, Op.Rotation);
  const auto& t = Op.Translation;
  const double ht = h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
  phase_out = std::fmod(phase - 360.0 * ht + 3600.0, 360.0);
}

void hkl_rpi(const std::array<int, 3>& h, double phase, const SymOp_Type& Op, std::array<int, 3>& k,
             double& phase_out) {
  std::array<double, 3> kr{};
  hkl_rpr({double(h[0]), double(h[1]), double(h[2])}, phase, Op, kr, phase_out);
  k = hr_i(h, Op.Rotation);
}

int get_maxnumref(double s_max, double V, std::optional<double> s_min, std::optional<int> m) {
  // Lattice points whose cells meet the shell: the radii are widened by a cell's reach, so
  // small spheres and thin shells are not underestimated; the outer sphere keeps a 5 % margin.
  // The callers size the generators' lists with this count, and the generators stop when the
  // list is full: the bare volume ratio (8 s^3 1.05 4 pi V / 3, then 2n / m) falls below the
  // true count for small spheres, thin shells and reflections on symmetry elements, and
  // reflections would then be lost without a word.
  const double four_pi = 12.566370614359172;
  if (!(V > 0.0) || !std::isfinite(V) || !std::isfinite(s_max)) return 0;
  const double reach = std::sqrt(3.0) / std::cbrt(V);
  const double r_out = std::max(0.0, 2.0 * s_max) + reach;
  double x = 1.05 * r_out * r_out * r_out;
  if (s_min) {
    const double r_in = std::max(0.0, 2.0 * *s_min - reach);
    x -= r_in * r_in * r_in;
  }
  const double total = std::max(0.0, x * four_pi * V / 3.0);
  if (!(total < static_cast<double>(INT_MAX))) return INT_MAX;
  std::int64_t n = static_cast<std::int64_t>(total);
  if (m) {
    // Reflections on symmetry planes and axes have lower multiplicities, so unique classes
    // outnumber n/m in small spheres: allow for one plane's worth of points.
    const auto plane = static_cast<std::int64_t>(std::ceil(std::pow(static_cast<double>(n), 2.0 / 3.0)));
    n = (2 * n) / std::max(1, *m) + 4 * plane + 8;
  }
  return static_cast<int>(std::min<std::int64_t>(n, INT_MAX));
}

}  // namespace KSX_Reflections_Utilities
