// KSX_Math_General: points evenly spaced along a segment of the plane.
#include <cmath>
#include <string>

#include "math/ksx_math_general.h"

namespace KSX_Math_General {

void points_in_line2d(const std::array<double, 2>& p, const std::array<double, 2>& q, int N,
                      ksx::Matrix<double>& P) {
  constexpr double tol = 1.0e-4;
  P.fill(0.0);
  if (N < 2) return;
  // A matrix too small for the points would be written past its end: it then stays all zero.
  // There is no error report.
  if (P.extent(1) < 2 || P.extent(2) < N) return;
  const int r1 = P.lbound(1);
  const int c1 = P.lbound(2);
  auto x_of = [&P, r1, c1](int k) -> double& { return P(r1, c1 + k - 1); };
  auto y_of = [&P, r1, c1](int k) -> double& { return P(r1 + 1, c1 + k - 1); };

  const double x1 = p[0], y1 = p[1], x2 = q[0], y2 = q[1];
  const double d = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  if (d <= tol) return;

  x_of(1) = x1;
  y_of(1) = y1;
  x_of(N) = x2;
  y_of(N) = y2;
  if (N == 2) return;

  if (std::abs(y2 - y1) <= tol) {
    // Horizontal: the moving coordinate by repeated steps.
    const double delta = std::abs(x2 - x1) / (N - 1);
    for (int k = 2; k <= N - 1; ++k) {
      x_of(k) = x2 > x1 ? x_of(k - 1) + delta : x_of(k - 1) - delta;
      y_of(k) = y1;
    }
  } else if (std::abs(x2 - x1) <= tol) {
    const double delta = std::abs(y2 - y1) / (N - 1);
    for (int k = 2; k <= N - 1; ++k) {
      x_of(k) = x1;
      y_of(k) = y2 > y1 ? y_of(k - 1) + delta : y_of(k - 1) - delta;
    }
  } else {
    // Oblique: each point is where the line meets the circle of radius r around p.
    const double t = (y2 - y1) / (x2 - x1);
    const double u = y1 - t * x1;
    const double alpha = t * t + 1.0;
    const double beta = 2.0 * (t * (u - y1) - x1);
    const double gamma = x1 * x1 + (y1 - u) * (y1 - u);
    for (int k = 2; k <= N - 1; ++k) {
      const double r = d * (k - 1) / (N - 1);
      const double disc = beta * beta - 4.0 * alpha * (gamma - r * r);
      const double root = std::sqrt(disc);
      const double xp = (root - beta) / (2.0 * alpha);
      const double xm = -(root + beta) / (2.0 * alpha);
      const double x = (x1 <= xp && xp <= x2) ? xp : xm;
      x_of(k) = x;
      y_of(k) = t * x + u;
    }
  }
}

}  // namespace KSX_Math_General
