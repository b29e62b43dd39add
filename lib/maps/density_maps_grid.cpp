// Statistics, interpolation, resampling over a box and plane sections of a density map.
#include <cmath>

#include "maps/ksx_density_maps.h"

namespace KSX_Density_Maps {

namespace {

// The tolerance serves two scales: fractional coordinates where cells and box ends are compared,
// and grid steps where an offset is set to 0.
constexpr double Eps_Box = 1.0e-5;

// Grid cell along one axis of count n holding fractional coordinate x in [0, 1]: the lower
// index l (1..n) and the offset within the cell.
void cell_of(double x, int n, int& l, double& f) {
  l = n;
  for (int c = 1; c <= n; ++c) {
    const double lo = static_cast<double>(c - 1) / n;
    const double hi = static_cast<double>(c) / n;
    // A node belongs to the cell below it: x = 0.25 with n = 4 stops at c = 1, since 0 < x <=
    // 0.25, and gives f = 1. The tolerance test is what lets x = 0 match.
    if (std::abs(x - lo) <= Eps_Box || (lo < x && x <= hi)) {
      l = c;
      break;
    }
  }
  f = (x - static_cast<double>(l - 1) / n) * n;
  if (std::abs(f) <= Eps_Box) f = 0.0;
}

double reduce_box(double x) {
  if (std::abs(x) <= Eps_Box) return 0.0;
  // 1 is kept apart from 0, and cell_of turns it into cell n with offset 1. The steps below shift
  // by one cell at most, so x must lie between about -1 and 2.
  if (std::abs(x - 1.0) <= Eps_Box) return 1.0;
  if (x < 0.0) x += 1.0;
  if (x > 1.0) x -= 1.0;
  return x;
}

// Passing this test lets the callers divide by N and read Rho at 1 to N. N may be smaller than the
// map.
bool grid_fits(const Map_Type& Rho, const std::array<int, 3>& N) {
  for (int a = 0; a < 3; ++a)
    if (N[a] < 1 || N[a] > Rho.extent(a + 1)) return false;
  return true;
}

}  // namespace

void Reset_Map_Error() {
  Map_Error = false;
  Map_Error_Text.clear();
}

void Density_Map_Statistics(const Map_Type& Rho, double& rmax, double& rmin, double& mean,
                            double& sigma) {
  Reset_Map_Error();
  // An empty map sets the error and leaves the four results as they were.
  if (Rho.extent(1) == 0 || Rho.extent(2) == 0 || Rho.extent(3) == 0) {
    Map_Error = true;
    Map_Error_Text = "Some dimension on Rho is zero";
    return;
  }
  double mx = Rho.data()[0], mn = mx, s1 = 0.0, s2 = 0.0;
  for (const double r : Rho) {
    if (r > mx) mx = r;
    if (r < mn) mn = r;
    s1 += r;
    s2 += r * r;
  }
  // The cast makes the whole product a double, so the point count of a large map does not overflow
  // int.
  const double m = static_cast<double>(Rho.extent(1)) * Rho.extent(2) * Rho.extent(3);
  rmax = mx;
  rmin = mn;
  mean = s1 / m;
  const double v = s2 / m - mean * mean;
  // A variance of 1e-4 or less gives sigma 0, which also keeps a slightly negative rounding result
  // out of the square root.
  sigma = v > 1.0e-4 ? std::sqrt(v) : 0.0;
}

double Linear_Interpol(double t, double a, double b) { return (1.0 - t) * a + t * b; }

double Bilinear_Interpol(double u, double t, double c00, double c01, double c10, double c11) {
  return c00 + u * (c10 - c00) + t * ((c01 - c00) + u * (c00 - c01 - c10 + c11));
}

double Trilinear_Interpol(double u, double t, double s, double c000, double c001, double c010,
                          double c011, double c100, double c101, double c110, double c111) {
  const double c00 = Linear_Interpol(u, c000, c100);
  const double c01 = Linear_Interpol(u, c001, c101);
  const double c10 = Linear_Interpol(u, c010, c110);
  const double c11 = Linear_Interpol(u, c011, c111);
  return Linear_Interpol(s, Linear_Interpol(t, c00, c10), Linear_Interpol(t, c01, c11));
}

void Map_Over_Box(const Map_Type& Rho, const std::array<int, 3>& N,
                  const std::array<double, 6>& Box, Map_Type& Out) {
  if (!grid_fits(Rho, N)) return;
  const int n1 = N[0], n2 = N[1], n3 = N[2];
  // The extra plane on each axis holds the far end of the box. An Out that is already large enough
  // is reused, and its elements beyond n + 1 keep their old values.
  if (Out.extent(1) < n1 + 1 || Out.extent(2) < n2 + 1 || Out.extent(3) < n3 + 1)
    Out = Map_Type(n1 + 1, n2 + 1, n3 + 1);
  auto o = [&](int i, int j, int k) -> double& {
    return Out(i - 1 + Out.lbound(1), j - 1 + Out.lbound(2), k - 1 + Out.lbound(3));
  };
  bool whole = true;
  for (int a = 0; a < 3; ++a)
    whole = whole && std::abs(Box[2 * a]) <= Eps_Box && std::abs(Box[2 * a + 1] - 1.0) <= Eps_Box;
  // The full cell is copied without interpolation. Index n + 1 takes the value at 1, since the map
  // repeats.
  if (whole) {
    for (int k = 1; k <= n3 + 1; ++k)
      for (int j = 1; j <= n2 + 1; ++j)
        for (int i = 1; i <= n1 + 1; ++i)
          o(i, j, k) = Rho(i <= n1 ? i : 1, j <= n2 ? j : 1, k <= n3 ? k : 1);
    return;
  }
  for (int k = 1; k <= n3 + 1; ++k) {
    // Samples run upward from the first bound: a box from 0.5 to 1.5 with n3 = 4 gives 0.5, 0.75,
    // 1, 0.25 and 0.5 after reduction.
    const double z = reduce_box(std::abs(Box[5] - Box[4]) * (k - 1) / n3 + Box[4]);
    int lz;
    double fz;
    cell_of(z, n3, lz, fz);
    const int uz = lz + 1 > n3 ? 1 : lz + 1;
    for (int j = 1; j <= n2 + 1; ++j) {
      const double y = reduce_box(std::abs(Box[3] - Box[2]) * (j - 1) / n2 + Box[2]);
      int ly;
      double fy;
      cell_of(y, n2, ly, fy);
      const int uy = ly + 1 > n2 ? 1 : ly + 1;
      for (int i = 1; i <= n1 + 1; ++i) {
        const double x = reduce_box(std::abs(Box[1] - Box[0]) * (i - 1) / n1 + Box[0]);
        int lx;
        double fx;
        cell_of(x, n1, lx, fx);
        const int ux = lx + 1 > n1 ? 1 : lx + 1;
        o(i, j, k) = Trilinear_Interpol(fx, fy, fz, Rho(lx, ly, lz), Rho(lx, ly, uz),
                                        Rho(lx, uy, lz), Rho(lx, uy, uz), Rho(ux, ly, lz),
                                        Rho(ux, ly, uz), Rho(ux, uy, lz), Rho(ux, uy, uz));
      }
    }
  }
}

void Calc_Map_Section(const Map_Type& Rho, const std::array<int, 3>& N, int Code, int Layer,
                      const std::array<double, 4>& Rect, int Ns, int Nt,
                      ksx::Array<double, 2>& Out) {
  if (Ns >= 1 && Nt >= 1 && (Out.extent(1) < Ns || Out.extent(2) < Nt))
    Out = ksx::Array<double, 2>(Ns, Nt);
  // Clearing comes first so that the early return leaves zeros. A single sample along an axis is
  // refused because the steps below divide by Ns - 1 and Nt - 1.
  Out.fill(0.0);
  if (!grid_fits(Rho, N) || Code < 1 || Code > 3 || Ns < 2 || Nt < 2) return;
  // Axes of the section (0 a, 1 b, 2 c) and the fixed axis.
  const int as = Code == 1 ? 0 : (Code == 2 ? 1 : 2);
  // Code 1 cuts a-b at fixed c, code 2 cuts b-c at fixed a, and code 3 cuts c-a at fixed b.
  const int at = Code == 1 ? 1 : (Code == 2 ? 2 : 0);
  const int af = Code == 1 ? 2 : (Code == 2 ? 0 : 1);
  // With 10 points on the fixed axis, layers 1 to 10 stand, 11 gives 0 and then 1, and negative
  // layers also give 1.
  int fixed = Layer % (N[af] + 1);
  if (fixed <= 0) fixed = 1;
  const int na = N[as], nb = N[at];
  auto value = [&](int s, int t) {
    std::array<int, 3> idx{};
    idx[as] = s;
    idx[at] = t;
    idx[af] = fixed;
    return Rho(idx[0], idx[1], idx[2]);
  };
  auto locate = [](double s, int n, int& k, double& f) {
    k = 1;
    while (k < n && std::abs(static_cast<double>(k - 1) / n - s) > 1.0e-4 &&
           !(static_cast<double>(k - 1) / n < s && s <= static_cast<double>(k) / n))
      ++k;
    f = (s - static_cast<double>(k - 1) / n) * n;
  };
  const int o1 = Out.lbound(1), o2 = Out.lbound(2);
  for (int i = 1; i <= Ns; ++i) {
    // Adding 10 keeps the sum positive before its whole part is removed: -0.25 becomes 9.75 and
    // then 0.75. Coordinates must therefore be above -10.
    double s = (Rect[2] - Rect[0]) * (i - 1) / (Ns - 1) + Rect[0] + 10.0;
    s -= std::trunc(s);
    int k;
    double fs;
    locate(s, na, k, fs);
    const int k1 = k + 1 > na ? 1 : k + 1;
    for (int j = 1; j <= Nt; ++j) {
      double t = (Rect[3] - Rect[1]) * (j - 1) / (Nt - 1) + Rect[1] + 10.0;
      t -= std::trunc(t);
      int l;
      double ft;
      locate(t, nb, l, ft);
      const int l1 = l + 1 > nb ? 1 : l + 1;
      const double q00 = value(k, l), q10 = value(k1, l), q01 = value(k, l1), q11 = value(k1, l1);
      Out(o1 + i - 1, o2 + j - 1) =
          q00 + ft * (q01 - q00) + fs * (q10 - q00 + (q11 - q01 - q10 + q00) * ft);
    }
  }
}

}  // namespace KSX_Density_Maps
