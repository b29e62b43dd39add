// Background models of a powder pattern, the background at a point and its derivatives.
#include "tavrel/reader/reader_data.h"
#include "tavrel/cycle/background.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "math/ksx_math_general.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/global_arrays.h"
#include "tavrel/cycle/fourier_filter.h"
#include "tavrel/model/setup_data_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

namespace {

constexpr double deg = std::numbers::pi / 180.0;

double coef(job::Refinement_Job& J, int k, int p) { return J.Control.Pattern_Params.Value(Slot_Background + k, p); }

bool interpolated(job::Refinement_Job& J, int p) { return J.Control.Interp_Heights_Refined(p) != 0; }

// Linear interpolation between the N background points of pattern p at x: the lower node j and
// the weight t of node j + 1 (flat before the first and after the last node: j = 1 or N, t = 0).
// The point at Thmax takes the last height too: a search for a node strictly above it finds
// none and would leave it at an earlier cycle's value (a plainly wrong result); no node is
// appended to the tables, where one after 277 points would overwrite the first coefficient of
// the additional profiles.
void interp_node(job::Refinement_Job& J, int p, double x, int& j, double& t) {
  const int N = std::min(J.Control.Nba(p), Max_Background_Points);
  const double* X = &J.Control.Bkg_Pos(1, p);
  t = 0.0;
  if (N < 2 || x <= X[0]) {
    j = 1;
    return;
  }
  if (x >= X[N - 1]) {
    j = N;
    return;
  }
  // The segment X(j) <= x < X(j+1): the previous call's first (points come in order), else
  // searched.
  int& last = J.Cycle.interp_last;
  if (last >= 1 && last < N && X[last - 1] <= x && x < X[last]) {
    j = last;
  } else {
    const double* up = std::upper_bound(X, X + N, x);
    j = static_cast<int>(up - X);
    last = j;
  }
  const double w = X[j] - X[j - 1];
  t = std::abs(w) > 1.0e-4 ? (x - X[j - 1]) / w : 0.0;
}

// Debye-like sum terms: Q of point x for the pattern's x unit (0 when not defined).
double debye_q(job::Refinement_Job& J, int p, double x) {
  switch (J.Control.Uni(p)) {
    case 0:
      return 4.0 * std::numbers::pi * std::sin(x / 114.59156) / J.Control.Lambda1(p);
    // A zero abscissa or Dtt1 would divide by zero: no Debye-like term there.
    case 1:  // time of flight: Q = 2 pi / d, d = x / Dtt1
      return x > 0.0 ? 2.0 * std::numbers::pi * J.Control.Pattern_Params.Value(2, p) / x : 0.0;
    case 2:  // energy: d = Dtt1 / x
      return J.Control.Pattern_Params.Value(2, p) != 0.0 ? 2.0 * std::numbers::pi * x / J.Control.Pattern_Params.Value(2, p) : 0.0;
    case 3:
      return x;
    default:
      return 0.0;
  }
}

// sin(z)/z and its limit 1 at z = 0: an unused term of distance 0 would otherwise give 0/0, a
// NaN background at every point (a plainly wrong result).
double sinc(double z) { return std::abs(z) < 1.0e-8 ? 1.0 - z * z / 6.0 : std::sin(z) / z; }

double cheb_t(job::Refinement_Job& J, int p, double x) {
  const double t = 2.0 * (x - 0.5 * (J.Control.Thmin(p) + J.Control.Thmax(p))) / (J.Control.Thmax(p) - J.Control.Thmin(p));
  return std::clamp(t, -1.0, 1.0);
}

double cosine_factor(job::Refinement_Job& J, int p) { return J.Control.Uni(p) == 1 ? 180.0 / J.Control.Thmax(p) : 1.0; }

// Coefficient k of the additional background profiles is Bkg_Coef(277 + k), slot 290 + k.
constexpr int First_Profile_Coef = 277;

// The number of additional background profiles of pattern p that were read (0 when none).
int profile_count(job::Refinement_Job& J, int p) {
  if (!J.Setup.Bgr_Profiles_Allocated || !(J.Reader.Pattern_More(p) == 2 || J.Reader.Pattern_More(p) == 3)) return 0;
  if (p > J.Setup.Bgr_Profiles.ubound(3)) return 0;
  return std::clamp(std::min(J.Reader.Num_Bkg_Profiles(p), J.Setup.Bgr_Profiles.ubound(2)), 0, 10);
}

// Value of profile k at point i (0 beyond the points read).
double profile_value(job::Refinement_Job& J, int i, int k, int p) {
  return i >= 1 && i <= J.Setup.Bgr_Profiles.ubound(1) ? J.Setup.Bgr_Profiles(i, k, p) : 0.0;
}

// Sum of the additional profiles at point i with their current coefficients.
double profile_sum(job::Refinement_Job& J, int i, int p, int count) {
  double s = 0.0;
  for (int k = 1; k <= count; ++k) s += coef(J, First_Profile_Coef + k, p) * profile_value(J, i, k, p);
  return s;
}

// Backgrounds outside [0, largest observed count] are set to 0 in refinements, and so are
// their derivatives; apply false only clears the marks.
void limit_background(job::Refinement_Job& J, int p, bool apply) {
  const int n = J.Control.NPTS(p);
  auto& cl = J.Cycle.clipped[static_cast<std::size_t>(p)];
  cl.assign(static_cast<std::size_t>(n) + 1, 0);
  if (apply && std::abs(J.Control.Job(p)) < 2) {
    for (int i = 1; i <= n; ++i) {
      if (J.Arrays.BK(i, p) < 0.0 || J.Arrays.BK(i, p) > J.Control.Ymax(p)) {
        J.Arrays.BK(i, p) = 0.0;
        cl[static_cast<std::size_t>(i)] = 1;
      }
    }
  }
}

}  // namespace

bool Profile_Coefs_Refined(job::Refinement_Job& J, int p) {
  const int count = profile_count(J, p);
  for (int k = 1; k <= count; ++k)
    if (J.Control.Pattern_Params.Num(Slot_Background + First_Profile_Coef + k, p) > 0) return true;
  return false;
}

void Keep_Fixed_Background(job::Refinement_Job& J, int p) {
  auto& base = J.Cycle.fixed_part[static_cast<std::size_t>(p)];
  base.clear();
  if (J.Cycle.Background_Refined(p) || !Profile_Coefs_Refined(J, p)) return;
  const int n = J.Control.NPTS(p), count = profile_count(J, p);
  base.resize(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) base[static_cast<std::size_t>(i)] = J.Arrays.BK(i, p) - profile_sum(J, i, p, count);
}

void Refresh_Background(job::Refinement_Job& J, int p) {
  const int n = J.Control.NPTS(p);
  const bool neg = J.Control.Nba_Sign(p) < 0;
  const int nba = J.Control.Nba(p);
  const int count = profile_count(J, p);
  const auto& base = J.Cycle.fixed_part[static_cast<std::size_t>(p)];
  if (!J.Cycle.Background_Refined(p) && base.size() == static_cast<std::size_t>(n) + 1) {
    // A fixed background whose additional profiles have refined coefficients: only their part
    // changes; the fixed part stays as the set-up made it, without the limit. Without this the
    // coefficients would be refined with derivatives but never reach the profile (a plainly
    // wrong result).
    for (int i = 1; i <= n; ++i) J.Arrays.BK(i, p) = base[static_cast<std::size_t>(i)] + profile_sum(J, i, p, count);
    limit_background(J, p, false);
    return;
  }
  for (int i = 1; i <= n; ++i) {
    const double x = J.Arrays.TXV(i, p);
    double b = 0.0;
    if (interpolated(J, p)) {
      int j = 1;
      double t = 0.0;
      interp_node(J, p, x, j, t);
      b = coef(J, j, p);
      if (t != 0.0) b += t * (coef(J, j + 1, p) - coef(J, j, p));
    } else if (nba == 5 && neg) {
      const double th = std::acos(cheb_t(J, p, x));
      b = coef(J, 1, p);
      for (int m = 1; m <= 23; ++m) b += coef(J, m + 1, p) * std::cos(m * th);
    } else if (nba == 4 && neg) {
      const double f = cosine_factor(J, p);
      b = coef(J, 1, p);
      for (int m = 1; m <= 17; ++m) b += coef(J, m + 1, p) * std::cos(m * f * x * deg);
    } else {
      const double y = std::max(x, 0.1);
      const double t = y / J.Control.Bkpos(p) - 1.0;
      double tn = 1.0;
      for (int m = 0; m <= 8; ++m, tn *= t) b += coef(J, m + 1, p) * tn;
      b += coef(J, 10, p) / y + coef(J, 11, p) / (y * y) + coef(J, 12, p) / (y * y * y);
      if (nba == 1 && neg) {
        const double Q = debye_q(J, p, x);
        if (Q > 0.0)
          for (int k = 1; k <= 6; ++k) b += coef(J, 12 + k, p) * sinc(Q * coef(J, 18 + k, p));
      }
    }
    J.Arrays.BK(i, p) = b + profile_sum(J, i, p, count);
  }
  limit_background(J, p, true);
}

bool Background_As_Stored(job::Refinement_Job& J, int p) { return !(J.Control.Nba(p) == 1 && J.Control.Nba_Sign(p) > 0); }

double Get_Background(job::Refinement_Job& J, int i, int p) {
  if (Background_As_Stored(J, p)) return J.Arrays.BK(i, p);
  const double a = coef(J, 1, p), b = coef(J, 2, p), c = coef(J, 3, p), d = coef(J, 4, p);
  const double x = J.Arrays.TXV(i, p);
  const double xs = (1.0 + c) * x + d;
  double h = 1.0;
  if (J.Control.Constant_Step(p) != 0) {
    h = 1.0 + (xs - J.Control.Thmin(p)) / J.Control.Step(p);
  } else if (i >= 2 && x != J.Control.Thmin(p)) {  // x = Thmin would divide by zero
    h = 1.0 + (i - 1) * (xs - J.Control.Thmin(p)) / (x - J.Control.Thmin(p));
  }
  int j = std::max(1, std::min(static_cast<int>(h), J.Control.NPTS(p) - 1));
  if (J.Control.NPTS(p) < 2) return a * J.Arrays.BK(1, p) + b;  // BK(j + 1) would lie past the points
  return a * (J.Arrays.BK(j, p) + (J.Arrays.BK(j + 1, p) - J.Arrays.BK(j, p)) * (h - j)) + b;
}

void Add_Background_Derivs(job::Refinement_Job& J, int i, int p, double x) {
  const auto add = [&J, p](int slot, double v) {
    const int k = J.Control.Pattern_Params.Num(slot, p);
    if (k > 0) J.Arrays.DERIV(k) += v;
  };
  const auto& cl = J.Cycle.clipped[static_cast<std::size_t>(p)];
  if (static_cast<std::size_t>(i) < cl.size() && cl[static_cast<std::size_t>(i)]) return;
  const int first = Slot_Background + 1;  // slot of B0 (Bkg_Coef(1))
  if (J.Cycle.Background_Refined(p) && !interpolated(J, p)) {
    add(first, 1.0);
    const bool neg = J.Control.Nba_Sign(p) < 0;
    if (J.Control.Nba(p) == 4 && neg) {
      const double r = cosine_factor(J, p);
      for (int m = 1; m <= 17; ++m) add(first + m, std::cos(m * r * x * deg));
    } else if (J.Control.Nba(p) == 5 && neg) {
      const double th = std::acos(cheb_t(J, p, x));
      for (int m = 1; m <= 23; ++m) add(first + m, std::cos(m * th));
    } else {
      // The same guarded abscissa and terms as the value, so that value and derivative agree:
      // in every data kind coefficients 9 to 11 carry 1/y, 1/y^2, 1/y^3 as in the value (the
      // powers t^9 to t^11 would be the derivative of another background, a plainly wrong
      // derivative), and the cosine series takes the value's factor (1 for energy patterns).
      const double y = std::max(x, 0.1);
      const double t = y / J.Control.Bkpos(p) - 1.0;
      double tn = t;
      for (int m = 1; m <= 8; ++m, tn *= t) add(first + m, tn);
      add(first + 9, 1.0 / y);
      add(first + 10, 1.0 / (y * y));
      add(first + 11, 1.0 / (y * y * y));
      if (J.Control.Nba(p) == 1 && neg) {
        const double Q = debye_q(J, p, x);
        if (Q > 0.0) {
          for (int m = 1; m <= 6; ++m) {
            const double r = coef(J, 18 + m, p);
            const double z = Q * r;
            add(first + 11 + m, sinc(z));
            // d/dr [A sin(Q r)/(Q r)] = A (z cos z - sin z) / (z r); its limit at r = 0 is 0.
            if (std::abs(z) > 1.0e-8)
              add(first + 17 + m, coef(J, 12 + m, p) * (z * std::cos(z) - std::sin(z)) / (z * r));
          }
        }
      }
    }
  }
  if (J.Cycle.Background_Refined(p) && interpolated(J, p)) {
    int j = 1;
    double t = 0.0;
    interp_node(J, p, x, j, t);
    add(Slot_Background + j, 1.0 - t);
    if (t != 0.0) add(Slot_Background + j + 1, t);
  }
  if (J.Cycle.Background_From_File(p)) {
    const double a = coef(J, 1, p);
    const double b = Get_Background(J, i, p);
    if (a != 0.0) add(first, (b - coef(J, 2, p)) / a);
    add(first + 1, 1.0);
    // Slope of the file background at the point; the last point takes the previous interval.
    const int n = J.Control.NPTS(p);
    if (n >= 2) {
      const int k = i < n ? i : n - 1;
      const double dx = J.Arrays.TXV(k + 1, p) - J.Arrays.TXV(k, p);
      if (dx != 0.0) {
        const double s = a * (J.Arrays.BK(k + 1, p) - J.Arrays.BK(k, p)) / dx;
        add(first + 2, x * s);
        add(first + 3, s);
      }
    }
  }
  const int count = profile_count(J, p);
  for (int k = 1; k <= count; ++k) add(Slot_Background + First_Profile_Coef + k, profile_value(J, i, k, p));
}

void Filter_Background(job::Refinement_Job& J, int p, int n) {
  const int npts = J.Control.NPTS(p);
  std::vector<double> d(static_cast<std::size_t>(std::max(n, npts)) + 1, 0.0);
  // Points where the Bragg part stands out of the counting noise lie under peaks: their
  // residual is mostly misfit of the peaks, which would lift the background into them, where it
  // takes the Bragg intensity from the scale and the structure (a plainly wrong result; on the
  // PbSO4 X-ray example the refinement ends on a singular matrix). They feed the filter
  // nothing, like the excluded regions, so the background there follows its surroundings.
  for (int i = 1; i <= npts; ++i) {
    const bool under_peak = J.Arrays.YC(i, p) > Filter_Peak_Sigmas * std::sqrt(std::max(J.Arrays.VAR(i, p), 0.0));
    d[static_cast<std::size_t>(i - 1)] = under_peak ? 0.0 : J.Arrays.Y(i, p) - J.Arrays.YC(i, p) - J.Arrays.BK(i, p);
  }
  const std::vector<double> x(&J.Arrays.TXV(1, p), &J.Arrays.TXV(1, p) + npts);
  const auto index_of = [&](double v) {
    if (J.Control.Constant_Step(p) != 0) return static_cast<int>((v - J.Control.Thmin(p)) / J.Control.Step(p) + 1.5);
    return KSX_Math_General::locate_r(x, npts, v);
  };
  for (int r = 1; r <= J.Control.Nex(p); ++r) {
    if (!(J.Control.HighT(r, p) > J.Control.Thmin(p))) continue;
    const int i1 = std::max(1, index_of(J.Control.LowT(r, p)));
    const int i2 = std::min(npts, index_of(J.Control.HighT(r, p)));
    for (int i = i1; i <= i2; ++i) d[static_cast<std::size_t>(i - 1)] = 0.0;
    if (i2 >= npts) break;
  }
  const double win = J.Reader.Fourier_Window(p);
  Fourier_Filter(J, d, 2 * npts, win, 4 * (npts + static_cast<int>(std::lround(win))), n);
  for (int i = 1; i <= npts; ++i) J.Arrays.BK(i, p) += 2.0 * d[static_cast<std::size_t>(i - 1)];
}

}  // namespace tavrel
