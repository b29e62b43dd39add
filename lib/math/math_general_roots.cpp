// KSX_Math_General: Brent's root search and the Thompson-Cox-Hastings width relations.
#include <cmath>

#include "math/ksx_math_general.h"

namespace KSX_Math_General {

// b holds the best estimate, a the one before it and c an end where the function has the other
// sign. bracketed is only a report: the loop runs whatever its value, so the caller must test it
// before trusting the result. A zero at either end counts as bracketed.
double brent_root_of(double (*call)(const void* f, double x), const void* f, double x1, double x2, double tol,
                     bool& bracketed, double f_zero, bool strictly_below) {
  constexpr int Itmax = 100;
  constexpr double Eps = 3.0e-8;
  double a = x1, b = x2, c = x2, d = 0.0, e = 0.0;
  double fa = call(f, a), fb = call(f, b);
  bracketed = !((fa > 0.0 && fb > 0.0) || (fa < 0.0 && fb < 0.0));
  double fc = fb;
  for (int iter = 1; iter <= Itmax; ++iter) {
    // c must lie across the root from b; when their signs agree, a takes over as the far end.
    if ((fb > 0.0 && fc > 0.0) || (fb < 0.0 && fc < 0.0)) {
      c = a, fc = fa;
      e = d = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b, b = c, c = a;
      fa = fb, fb = fc, fc = fa;
    }
    const double tol1 = 2.0 * Eps * std::fabs(b) + 0.5 * tol;
    const double xm = 0.5 * (c - b);
    const bool closed = strictly_below ? std::fabs(xm) < tol1 : std::fabs(xm) <= tol1;
    if (closed || fb == 0.0 || std::fabs(fb) < f_zero) return b;
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      double p, q, r;
      const double s = fb / fa;
      if (a == c) {
        p = 2.0 * xm * s;
        q = 1.0 - s;
      } else {
        q = fa / fc;
        r = fb / fc;
        p = s * (2.0 * xm * q * (q - r) - (b - a) * (r - 1.0));
        q = (q - 1.0) * (r - 1.0) * (s - 1.0);
      }
      if (p > 0.0) q = -q;
      p = std::fabs(p);
      // p/q is accepted only within three quarters of the way to c and below half the step before
      // last; otherwise the interval is halved.
      if (2.0 * p < std::fmin(3.0 * xm * q - std::fabs(tol1 * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = xm, e = d;
      }
    } else {
      d = xm, e = d;
    }
    a = b, fa = fb;
    // Moving at least tol1 towards c keeps tiny steps from stalling the search.
    b += std::fabs(d) > tol1 ? d : (xm >= 0.0 ? tol1 : -tol1);
    fb = call(f, b);
  }
  return b;
}

double tch_fwhm(double hg, double hl) {
  const double g2 = hg * hg, l2 = hl * hl;
  const double s = g2 * g2 * hg + 2.69269 * g2 * g2 * hl + 2.42843 * g2 * hg * l2 + 4.47163 * g2 * l2 * hl +
                   0.07842 * hg * l2 * l2 + l2 * l2 * hl;
  // A refined Lorentzian width may go below zero: the width is then taken from |s|.
  return std::pow(std::abs(s), 0.2);
}

// The coefficients sum to 1, so q = 1 gives 1 and q = 0 gives 0.
double tch_eta(double q) { return 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q; }

}  // namespace KSX_Math_General
