// Least-squares fit of analytic form-factor coefficients to tabulated points.
#include "tavrel/structure_factors/formfactor_fit.h"

#include <algorithm>
#include <cmath>

#include "tavrel/structure_factors/scattering_tables.h"

namespace tavrel {

namespace {

// Counting from 0, P[2j] is the amplitude and P[2j+1] the decay of term j. x is already the square
// of the tabulated abscissa.
double model(const std::array<double, 10>& P, double x) {
  double f = 0.0;
  for (int j = 0; j < 5; ++j) f += P[2 * j] * std::exp(-P[2 * j + 1] * x);
  return f;
}

// Gradient of the cost with respect to P(1..npar).
void cost_gradient(job::Refinement_Job& J, const std::array<double, 10>& P, int npar, int n, int pattern, std::array<double, 10>& g) {
  // With r = model - value, the derivative of r*r is 2 r e for an amplitude and -2 r P[2j] x e for
  // its decay. g is cleared first because the points add to it.
  g.fill(0.0);
  const auto& pts = J.Structure.FormFactor_Fit_Points(pattern);
  for (int i = 0; i < n; ++i) {
    const double x = pts[static_cast<std::size_t>(i)][0] * pts[static_cast<std::size_t>(i)][0];
    const double r = model(P, x) - pts[static_cast<std::size_t>(i)][1];
    for (int j = 0; j < 5; ++j) {
      const double e = std::exp(-P[2 * j + 1] * x);
      g[2 * j] += 2.0 * r * e;
      g[2 * j + 1] += -2.0 * r * P[2 * j] * x * e;
    }
  }
  // Parameters from npar on are held fixed: a zero gradient keeps them out of the step.
  for (int j = npar; j < 10; ++j) g[static_cast<std::size_t>(j)] = 0.0;
}

}  // namespace

// n is not checked against the list, so the caller has to keep it within the stored points. With n
// = 0 the cost is 0.
double FormFactor_Fit_Cost(job::Refinement_Job& J, const std::array<double, 10>& P, int n, int pattern) {
  const auto& pts = J.Structure.FormFactor_Fit_Points(pattern);
  double c = 0.0;
  for (int i = 0; i < n; ++i) {
    const double x = pts[static_cast<std::size_t>(i)][0] * pts[static_cast<std::size_t>(i)][0];
    const double r = pts[static_cast<std::size_t>(i)][1] - model(P, x);
    c += r * r;
  }
  return c;
}

// P changes only when a step is accepted, and each such step lowers the cost or leaves it equal,
// so the result is never worse than the start. With rounds of 0, P is returned as it came.
void Minimise_FormFactor_Fit(job::Refinement_Job& J, std::array<double, 10>& P, int rounds, int npar, int n, int pattern) {
  const int m = std::clamp(npar, 0, 10);
  for (int round = 0; round < rounds; ++round) {
    // Each round restarts the inverse-Hessian estimate from the unit matrix.
    std::array<std::array<double, 10>, 10> Hinv{};
    for (int i = 0; i < m; ++i) Hinv[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1.0;
    std::array<double, 10> g{}, gn{}, d{}, Pn{}, s{}, y{};
    cost_gradient(J, P, m, n, pattern, g);
    double c = FormFactor_Fit_Cost(J, P, n, pattern);
    for (int it = 0; it < 2000; ++it) {
      double gg = 0.0;
      for (int i = 0; i < m; ++i) gg += g[static_cast<std::size_t>(i)] * g[static_cast<std::size_t>(i)];
      // The gradient has vanished, so the round ends. This also covers m = 0, where the sum is
      // empty.
      if (gg < 1e-30) break;
      d.fill(0.0);
      double slope = 0.0;
      for (int i = 0; i < m; ++i) {
        for (int j = 0; j < m; ++j)
          d[static_cast<std::size_t>(i)] -= Hinv[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * g[static_cast<std::size_t>(j)];
        slope += d[static_cast<std::size_t>(i)] * g[static_cast<std::size_t>(i)];
      }
      if (slope >= 0.0) {  // not a descent direction: steepest descent
        for (int i = 0; i < m; ++i) {
          Hinv[static_cast<std::size_t>(i)].fill(0.0);
          Hinv[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1.0;
          d[static_cast<std::size_t>(i)] = -g[static_cast<std::size_t>(i)];
        }
        // With d = -g the slope is -gg. It has to be replaced too, since the old value, not
        // negative, would let the line search accept a rising cost.
        slope = -gg;
      }
      // Backtracking line search (Armijo).
      double t = 1.0, cn = 0.0;
      bool moved = false;
      for (int ls = 0; ls < 60; ++ls) {
        Pn = P;
        for (int i = 0; i < m; ++i) Pn[static_cast<std::size_t>(i)] += t * d[static_cast<std::size_t>(i)];
        cn = FormFactor_Fit_Cost(J, Pn, n, pattern);
        // A step can make a decay negative and overflow the exponential, so a cost that is not
        // finite is refused and the step halved. For c = 10, slope = -4 and t = 1 the cost has to
        // fall to 9.9996 or below.
        if (std::isfinite(cn) && cn <= c + 1e-4 * t * slope) {
          moved = true;
          break;
        }
        t *= 0.5;
      }
      // No step length helped; the next round tries again from the unit matrix.
      if (!moved) break;
      cost_gradient(J, Pn, m, n, pattern, gn);
      double sy = 0.0;
      for (int i = 0; i < m; ++i) {
        // The changes of P and g are taken here, before both are overwritten below.
        s[static_cast<std::size_t>(i)] = Pn[static_cast<std::size_t>(i)] - P[static_cast<std::size_t>(i)];
        y[static_cast<std::size_t>(i)] = gn[static_cast<std::size_t>(i)] - g[static_cast<std::size_t>(i)];
        sy += s[static_cast<std::size_t>(i)] * y[static_cast<std::size_t>(i)];
      }
      // Compares the old and new cost, so it has to stand before c = cn. The last small step is
      // still kept.
      const bool done = c - cn <= 1e-16 * std::max(1.0, c);
      P = Pn;
      g = gn;
      c = cn;
      if (done) break;
      // Only a positive s.y keeps the inverse Hessian positive definite, and it is also the
      // divisor of rho. Otherwise the matrix is left as it is for the next step.
      if (sy > 1e-300) {
        // H <- (I - rho s y^T) H (I - rho y s^T) + rho s s^T
        const double rho = 1.0 / sy;
        std::array<double, 10> Hy{};
        double yHy = 0.0;
        for (int i = 0; i < m; ++i) {
          for (int j = 0; j < m; ++j)
            Hy[static_cast<std::size_t>(i)] += Hinv[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * y[static_cast<std::size_t>(j)];
          yHy += y[static_cast<std::size_t>(i)] * Hy[static_cast<std::size_t>(i)];
        }
        // The product is written out with Hy and yHy, both formed from the old matrix, so it can
        // be updated in place. This form relies on Hinv being symmetric, which the update
        // preserves.
        for (int i = 0; i < m; ++i)
          for (int j = 0; j < m; ++j)
            Hinv[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] +=
                (1.0 + yHy * rho) * rho * s[static_cast<std::size_t>(i)] * s[static_cast<std::size_t>(j)] -
                rho * (Hy[static_cast<std::size_t>(i)] * s[static_cast<std::size_t>(j)] + s[static_cast<std::size_t>(i)] * Hy[static_cast<std::size_t>(j)]);
      }
    }
  }
}

void Fit_FormFactor_Coeffs(job::Refinement_Job& J, int k, int n, int pattern) {
  // At most the points the pattern's list holds: a count beyond them would read past its end
  // (a read out of range).
  n = std::clamp(n, 0, std::min<int>(60, static_cast<int>(J.Structure.FormFactor_Fit_Points(pattern).size())));
  // Never more free parameters than points: 5 points fit P[0] to P[4] and leave the others at 0.
  // The limit of 9 holds P[9] at 0, which makes P[8] the constant.
  const int m = std::min(n, 9);
  std::array<double, 10> P{};
  // The start values 1, 2, 3 and so on differ from term to term. Two terms with equal values would
  // get equal gradients and could never separate.
  for (int i = 0; i < m; ++i) P[static_cast<std::size_t>(i)] = i + 1;
  Minimise_FormFactor_Fit(J, P, 3, m, n, pattern);
  // Done before the values are stored, so the tenth one, the sum at x = 0 where every exponential
  // is 1, includes the replaced amplitude.
  if (std::abs(P[2]) <= 1e-10) P[2] = -1e-6;
  for (int i = 1; i <= 9; ++i) J.Structure.Form_Values(i, k, pattern) = P[static_cast<std::size_t>(i - 1)];
  J.Structure.Form_Values(10, k, pattern) = P[0] + P[2] + P[4] + P[6] + P[8];
}

}  // namespace tavrel
