// KSX_Crystallographic_Symmetry: orbits of a position under a built group, its multiplicity and
// site occupancy, its stabiliser and the split of its orbit under a subgroup.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace KSX_Crystallographic_Symmetry {

namespace {

using Vec3 = std::array<double, 3>;

constexpr double stabiliser_tol = 0.0004;

// The lattice tests of the orbit routines.
enum class site_test {
  lattice,        // differences by a centring translation of the group (or integral)
  lattice_and_p,  // ... and also integral, that is integral
  integral        // integral differences only
};

// Decides whether two points are the same site: their difference is a lattice translation of
// the group's lattice letter as lattice_trans decides it (integral within the tolerance of the
// general mathematics, or integral after subtracting a centring vector). A Z lattice is tested
// against the group's own centring translations, so the answer does not depend on the group
// built last. The centring vectors are looked up once per orbit.
class site_matcher {
 public:
  site_matcher(const SpaceGroup_Type& SpG, site_test test) : eps_(KSX_Math_General::MathGen_Eps) {
    if (test != site_test::lattice) return;
    constexpr double h = 0.5;
    constexpr double t1 = 1.0 / 3.0;
    constexpr double t2 = 2.0 / 3.0;
    const std::string& lat = SpG.Lattice_Letter;
    const char c = lat.empty() ? ' ' : lat[0];
    switch (c) {
      case 'A':
      case 'a':
        set({{0.0, h, h}});
        break;
      case 'B':
      case 'b':
        set({{h, 0.0, h}});
        break;
      case 'C':
      case 'c':
        set({{h, h, 0.0}});
        break;
      case 'I':
      case 'i':
        set({{h, h, h}});
        break;
      case 'R':
      case 'r':
        set({{t2, t1, t1}, {t1, t2, t2}});
        break;
      case 'F':
      case 'f':
        set({{0.0, h, h}, {h, 0.0, h}, {h, h, 0.0}});
        break;
      case 'Z':
        for (int k = 1; k < std::min(SpG.Num_Lattice, 12); ++k)
          vectors_[n_++] = SpG.Lattice_Trans[k];
        break;
      default:
        break;
    }
  }

  // The centring vectors that the test subtracts beside the null vector.
  std::span<const Vec3> shifts() const { return {vectors_.data(), n_}; }

  // Whether p - u is integral within the tolerance.
  bool integral_difference(const Vec3& p, const Vec3& u) const { return integral(p, u); }

  bool same_site(const Vec3& p, const Vec3& y) const {
    const Vec3 d{p[0] - y[0], p[1] - y[1], p[2] - y[2]};
    if (integral(d, {0.0, 0.0, 0.0})) return true;
    for (const auto& v : shifts())
      if (integral(d, v)) return true;
    return false;
  }

 private:
  bool integral(const Vec3& d, const Vec3& v) const {
    for (int i = 0; i < 3; ++i) {
      const double a = d[i] - v[i];
      if (std::abs(nearest(a) - a) > eps_) return false;
    }
    return true;
  }

  // The integer nearest to a, halves away from zero, as std::round gives it but for the sign of
  // a zero (which the distance above does not see); worked out in place, as the library call
  // cost more than the rest of the test.
  static double nearest(double a) {
    if (!(std::abs(a) < 0x1p52)) return a;  // integral already, or no number
    const double t = static_cast<double>(static_cast<long long>(a));  // toward zero, exact
    const double f = a - t;                                            // exact
    if (f >= 0.5) return t + 1.0;
    if (f <= -0.5) return t - 1.0;
    return t;
  }

  void set(std::initializer_list<Vec3> vectors) {
    for (const auto& v : vectors) vectors_[n_++] = v;
  }

  double eps_;
  // Held in place (at most the 11 translations of a Z lattice), so that a matcher allocates
  // nothing.
  std::array<Vec3, 11> vectors_;
  std::size_t n_ = 0;
};

Vec3 image_in_cell(const SymOp_Type& op, const Vec3& x) {
  return KSX_Math_General::modulo_lat(applyso(op, x));
}

// A group has at most this many operators, and an orbit as many points.
constexpr int max_points = static_cast<int>(std::tuple_size_v<decltype(SpaceGroup_Type::Ops)>);

// An orbit: points[0 .. n-1], the position first, then the new images in operator order; ptr
// the operators (1-based) that gave them. Held in place, so that an orbit allocates nothing.
struct Orbit {
  int n = 0;
  std::array<Vec3, max_points> points;
  std::array<int, max_points> ptr;
};

// Orbits of more operators than this look up their points through a grid; smaller ones test
// their few points directly and keep those the grid would give.
constexpr int grid_from = 32;

// The orbit of x.
void orbit_of(const Vec3& x, const SpaceGroup_Type& SpG, site_test test, Orbit& orbit) {
  const site_matcher matcher(SpG, test);
  auto& points = orbit.points;
  orbit.n = 1;
  points[0] = x;
  orbit.ptr[0] = 1;
  const int m = std::min<int>(SpG.Multiplicity, static_cast<int>(SpG.Ops.size()));
  if (m <= 1) return;
  // A coordinate that is not a finite number is no position: it has no images to file.
  if (!(std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]))) return;
  // The points found are filed by the fractional parts of their first two coordinates, so
  // that an image is compared only with the points that can be the same site: those in its
  // own cell of the grid or a neighbouring one, after each centring shift.
  constexpr int nb = 32;
  const bool by_grid = m > grid_from;
  std::array<int, nb * nb> head;  // last point filed in a cell (-1 none), when by_grid
  if (by_grid) head.fill(-1);
  std::array<int, max_points> next;  // the point filed before it in its cell
  auto cell = [](double v) {
    const int b = static_cast<int>(std::floor((v - std::floor(v)) * nb));
    return std::clamp(b, 0, nb - 1);
  };
  auto cell_of_point = [&](int k) { return cell(points[k][0]) * nb + cell(points[k][1]); };
  // The cells a coordinate can match in: its own, and the neighbour when it lies within the
  // tolerance of a cell edge.
  const double margin = 2.0 * KSX_Math_General::MathGen_Eps * nb;
  auto cells_of = [&](double v, int out[2]) {
    const double f = (v - std::floor(v)) * nb;
    const int b = std::clamp(static_cast<int>(std::floor(f)), 0, nb - 1);
    const double within = f - b;
    out[0] = b;
    if (within < margin) return out[1] = (b + nb - 1) % nb, 2;
    if (within > 1.0 - margin) return out[1] = (b + 1) % nb, 2;
    return 1;
  };
  auto file = [&](int k) {
    if (!by_grid) return;
    const int b = cell_of_point(k);
    next[k] = head[b];
    head[b] = k;
  };
  // Whether a point found is the site u: one filed in the cell of u or a neighbouring one, and
  // within the tolerance of it.
  auto known_at = [&](const Vec3& u) {
    int cx[2], cy[2];
    int nx = 0, ny = 0;
    if (by_grid) {
      nx = cells_of(u[0], cx);
      ny = cells_of(u[1], cy);
      for (int a = 0; a < nx; ++a)
        for (int b = 0; b < ny; ++b)
          for (int k = head[cx[a] * nb + cy[b]]; k >= 0; k = next[k])
            if (matcher.integral_difference(points[k], u)) return true;
      return false;
    }
    // The cells are worked out only for a point within the tolerance, which then counts when
    // the grid would have found it.
    for (int k = 0; k < orbit.n; ++k) {
      if (!matcher.integral_difference(points[k], u)) continue;
      if (nx == 0) {
        nx = cells_of(u[0], cx);
        ny = cells_of(u[1], cy);
      }
      const int filed = cell_of_point(k);
      for (int a = 0; a < nx; ++a)
        for (int b = 0; b < ny; ++b)
          if (cx[a] * nb + cy[b] == filed) return true;
    }
    return false;
  };
  file(0);
  const std::span<const Vec3> shifts = matcher.shifts();
  for (int j = 1; j < m; ++j) {
    const Vec3 y = image_in_cell(SpG.Ops[j], x);
    bool known = false;
    for (int s = -1; s < static_cast<int>(shifts.size()) && !known; ++s)
      known = known_at(
          s < 0 ? y : Vec3{y[0] + shifts[s][0], y[1] + shifts[s][1], y[2] + shifts[s][2]});
    if (known) continue;
    points[orbit.n] = y;
    orbit.ptr[orbit.n] = j + 1;
    file(orbit.n++);
  }
}

template <class T>
void ensure_size(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
}

}  // namespace

int get_multip_pos(const Vec3& X, const SpaceGroup_Type& SpG) {
  if (SpG.Multiplicity < 2) return SpG.Num_Lattice;
  Orbit orbit;
  orbit_of(X, SpG, site_test::lattice, orbit);
  return orbit.n * SpG.Num_Lattice;
}

double get_occ_site(const Vec3& X, const SpaceGroup_Type& SpG) {
  // A group without operators (not built) would divide by zero.
  if (SpG.Multiplicity <= 0) return 0.0;
  Orbit orbit;
  orbit_of(X, SpG, site_test::lattice, orbit);
  const float mult = static_cast<float>(orbit.n * SpG.Num_Lattice);
  return static_cast<double>(mult / static_cast<float>(SpG.Multiplicity));
}

void get_orbit(const Vec3& X, const SpaceGroup_Type& SpG, int& Mult, std::vector<Vec3>& Orb,
               std::vector<int>* Ptr, bool Prim, bool Shift) {
  Orbit orbit;
  orbit_of(X, SpG, Prim ? site_test::lattice : site_test::lattice_and_p, orbit);
  const auto n = static_cast<std::size_t>(orbit.n);
  if (Shift) {
    for (std::size_t k = 0; k < n; ++k)
      for (auto& c : orbit.points[k])
        if (c >= 0.5) c -= 1.0;
  }
  Mult = orbit.n;
  ensure_size(Orb, std::max<std::size_t>(n, std::max(SpG.Multiplicity, 0)));
  std::copy_n(orbit.points.begin(), n, Orb.begin());
  if (Ptr != nullptr) {
    ensure_size(*Ptr, std::max<std::size_t>(n, std::max(SpG.Multiplicity, 0)));
    std::copy_n(orbit.ptr.begin(), n, Ptr->begin());
  }
}

void get_stabilizer(const Vec3& X, const SpaceGroup_Type& SpG, int& Order, std::vector<int>& Ptr,
                    std::vector<Vec3>& Atr) {
  const std::size_t capacity = std::max<std::size_t>(1, std::max(SpG.Multiplicity, 0));
  ensure_size(Ptr, capacity);
  ensure_size(Atr, capacity);
  std::fill(Ptr.begin(), Ptr.end(), 0);
  std::fill(Atr.begin(), Atr.end(), Vec3{0.0, 0.0, 0.0});
  Order = 1;
  Ptr[0] = 1;

  // For each operator the one lattice translation that can bring its image of X back onto X
  // is the nearest integer vector to X - (R X + t); the operator belongs to the stabiliser
  // when that leaves X within the tolerance. Trying only the shifts -1, 0, 1 would lose the
  // operators of a position further out (or of translations not reduced into the cell), and
  // the symmetry constraints derived from the stabiliser would be wrong. The entries keep the
  // order by translation, then operator number.
  std::vector<std::tuple<int, int, int, int>> found;  // translation, then operator number
  const int m = std::min<int>(SpG.Multiplicity, static_cast<int>(SpG.Ops.size()));
  for (int j = 1; j < m; ++j) {
    const Vec3 y = applyso(SpG.Ops[j], X);
    Vec3 v;
    int a[3];
    for (int i = 0; i < 3; ++i) {
      const double d = X[i] - y[i];
      a[i] = static_cast<int>(std::lround(d));
      v[i] = y[i] + a[i] - X[i];
    }
    if (std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]) <= stabiliser_tol)
      found.emplace_back(a[0], a[1], a[2], j + 1);
  }
  std::sort(found.begin(), found.end());
  for (const auto& [a1, a2, a3, j] : found) {
    if (Order >= static_cast<int>(Ptr.size())) break;
    Ptr[Order] = j;
    Atr[Order] = {static_cast<double>(a1), static_cast<double>(a2), static_cast<double>(a3)};
    ++Order;
  }
}

void get_suborbits(const Vec3& X, const SpaceGroup_Type& SpG, const std::vector<int>& Ptr,
                   int& Mult, std::vector<Vec3>& Orb, std::vector<int>& Ind, bool Conv) {
  const site_test test = Conv ? site_test::integral : site_test::lattice;
  const site_matcher matcher(SpG, test);
  Orbit orbit;
  orbit_of(X, SpG, test, orbit);
  const auto& points = orbit.points;
  Mult = orbit.n;
  const std::size_t capacity =
      std::max<std::size_t>(static_cast<std::size_t>(orbit.n), std::max(SpG.Multiplicity, 0));
  ensure_size(Orb, capacity);
  std::copy_n(points.begin(), orbit.n, Orb.begin());
  ensure_size(Ind, capacity);
  std::fill(Ind.begin(), Ind.end(), 0);

  const int nsub = std::min<int>(static_cast<int>(Ptr.size()), std::max(SpG.Multiplicity, 0));
  int s = 1;
  for (int i = 0; i < Mult; ++i) {
    if (Ind[i] != 0) continue;
    for (int k = 0; k < nsub && Ptr[k] != 0; ++k) {
      const int op = Ptr[k];
      if (op < 1 || op > std::min(SpG.Multiplicity, static_cast<int>(SpG.Ops.size()))) continue;
      const Vec3 y = image_in_cell(SpG.Ops[op - 1], points[i]);
      for (int l = 0; l < Mult; ++l) {
        if (Ind[l] == 0 && matcher.same_site(points[l], y)) {
          Ind[l] = s;
          break;
        }
      }
    }
    ++s;
  }
}

}  // namespace KSX_Crystallographic_Symmetry
