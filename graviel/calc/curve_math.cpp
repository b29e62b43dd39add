/*
 * Evaluates, differentiates, smooths and sorts tabulated curves held in plain arrays. The spline
 * work has two stages: derivee_seconde solves once for the second derivatives, then splint uses
 * them at each abscissa asked for, so y2 must come from the same x and y. Smoothing and sorting
 * rewrite the caller's arrays in place.
 */
#include "graviel/calc/curve_math.h"

#include <cmath>
#include <utility>
#include <vector>

namespace graviel {

// Solves the tridiagonal spline system: the forward loop leaves the elimination factors in y2 and
// the reduced right-hand side in u, and the last loop substitutes back. Two points give y2 = 0, a
// straight line.
void derivee_seconde(const double* x, const double* y, int n, double* y2) {
  if (n < 2) return;
  // 1-based views of the arrays, as the formulas read.
  auto X = [&](int i) { return x[i - 1]; };
  auto Yv = [&](int i) { return y[i - 1]; };
  auto Y2 = [&](int i) -> double& { return y2[i - 1]; };
  std::vector<double> u(static_cast<std::size_t>(n) + 1, 0.0);
  const double s1 = (Yv(2) - Yv(1)) / (X(2) - X(1));
  const double sn = (Yv(n) - Yv(n - 1)) / (X(n) - X(n - 1));
  Y2(1) = -0.5;
  u[1] = (3.0 / (X(2) - X(1))) * ((Yv(2) - Yv(1)) / (X(2) - X(1)) - s1);
  for (int i = 2; i <= n - 1; ++i) {
    const double sig = (X(i) - X(i - 1)) / (X(i + 1) - X(i - 1));
    const double p = sig * Y2(i - 1) + 2.0;
    Y2(i) = (sig - 1.0) / p;
    u[i] = (6.0 * ((Yv(i + 1) - Yv(i)) / (X(i + 1) - X(i)) - (Yv(i) - Yv(i - 1)) / (X(i) - X(i - 1))) /
                (X(i + 1) - X(i - 1)) -
            sig * u[i - 1]) /
           p;
  }
  const double qn = 0.5;
  const double un = (3.0 / (X(n) - X(n - 1))) * (sn - (Yv(n) - Yv(n - 1)) / (X(n) - X(n - 1)));
  Y2(n) = (un - qn * u[n - 1]) / (qn * Y2(n - 1) + 1.0);
  // Runs downwards: Y2(k) still holds its elimination factor and needs the final Y2(k + 1).
  for (int k = n - 1; k >= 1; --k) Y2(k) = Y2(k) * Y2(k + 1) + u[k];
}

void splint(const double* x, const double* y, int n, const double* y2, double xv, double& yv) {
  if (n < 1) return;
  int lo = 1, hi = n;
  // With two knots or more, an abscissa before the first ends on the pair 1, 2 and one past the
  // last on n - 1, n.
  while (hi - lo > 1) {
    const int k = (hi + lo) / 2;
    if (x[k - 1] > xv)
      hi = k;
    else
      lo = k;
  }
  const double h = x[hi - 1] - x[lo - 1];
  if (std::fabs(h) <= 1.0E-6) return;
  const double a = (x[hi - 1] - xv) / h;
  const double b = (xv - x[lo - 1]) / h;
  yv = a * y[lo - 1] + b * y[hi - 1] +
       ((a * a * a - a) * y2[lo - 1] + (b * b * b - b) * y2[hi - 1]) * (h * h) / 6.0;
}

void interpolation_cubic_spline(const double* x, const double* y, int n, double xv, double& yv) {
  std::vector<double> y2(static_cast<std::size_t>(n > 0 ? n : 0));
  derivee_seconde(x, y, n, y2.data());
  splint(x, y, n, y2.data(), xv, yv);
}

void derivee_premiere(const double* x, const double* y, int n, double* dy, const double* y2) {
  if (n < 2) return;
  double h = 0.0;
  double s_plus = 0.0, s_minus = 0.0;
  for (int i = 1; i <= n; ++i) {
    if (i < n) h = x[i] - x[i - 1];  // point n reuses the step of point n-1
    // At the first and last points one of the two half steps falls outside the table, where splint
    // extrapolates.
    splint(x, y, n, y2, x[i - 1] + h / 2.0, s_plus);
    splint(x, y, n, y2, x[i - 1] - h / 2.0, s_minus);
    dy[i - 1] = (s_plus - s_minus) / h;
  }
}

void smoothing_proc(double* y, int n, int npass) {
  if (npass <= 0 || n < 6) return;
  std::vector<double> w(static_cast<std::size_t>(n) + 1);  // one work array per call
  auto a = [&](int i) { return y[i - 1]; };
  for (int pass = 0; pass < npass; ++pass) {
    // Results go to w so that a pass reads none of its own output. The weights sum to 32, which
    // keeps a flat curve flat; with n = 6 this loop is empty and the six end formulas cover every
    // point.
    for (int i = 4; i <= n - 3; ++i)
      w[i] = (10.0 * (a(i - 1) + a(i + 1)) + 5.0 * (a(i - 2) + a(i + 2)) + (a(i - 3) + a(i + 3))) /
             32.0;
    w[1] = (10.0 * a(2) + 5.0 * a(3) + a(4)) / 16.0;
    w[2] = (10.0 * (a(1) + a(3)) + 5.0 * a(4) + a(5)) / 26.0;
    w[3] = (10.0 * (a(2) + a(4)) + 5.0 * (a(1) + a(5)) + a(6)) / 31.0;
    w[n] = (10.0 * a(n - 1) + 5.0 * a(n - 2) + a(n - 3)) / 16.0;
    w[n - 1] = (10.0 * (a(n - 2) + a(n)) + 5.0 * a(n - 3) + a(n - 4)) / 26.0;
    w[n - 2] = (10.0 * (a(n - 3) + a(n - 1)) + 5.0 * (a(n - 4) + a(n)) + a(n - 5)) / 31.0;
    for (int i = 1; i <= n; ++i) y[i - 1] = w[i];
  }
}

void classement_par_ordre_croissant(double* x, double* y, int n, std::string* labels, double* a,
                                    double* b) {
  // Equal abscissae may change their relative order: in 2, 2, 1 the first 2 is exchanged with the
  // 1 and ends last.
  for (int i = 0; i < n - 1; ++i)
    for (int j = i + 1; j < n; ++j)
      if (x[j] < x[i]) {
        std::swap(x[i], x[j]);
        std::swap(y[i], y[j]);
        if (labels) std::swap(labels[i], labels[j]);
        if (a) std::swap(a[i], a[j]);
        if (b) std::swap(b[i], b[j]);
      }
}

}  // namespace graviel
