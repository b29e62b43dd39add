// Extinction factor, absorption coefficients of time-of-flight banks and intensity-correction
// functions.
#include "tavrel/reflections/correction_functions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "tavrel/control_data/control_data.h"

namespace tavrel {

// Gives a pattern's intensity correction at x from a table or a power series, and fills one
// pattern's ten absorption coefficients. Cor selects the evaluator: 1 takes the table, other
// values lead to the series, and the X4 variant scales the result by a factor in the fourth power
// of a. The evaluators read the job without changing it; the coefficient set-up writes to it,
// replacing the column of its own pattern.
void Set_Absorption_Coeffs(job::Refinement_Job& J, double a, int pattern) {
  const double b = a * a, sa = std::sqrt(a), a4 = std::sqrt(sa), a32 = a * sa;
  auto c = [&](int i) -> double& { return J.Reflections.Absorption_Coeffs(i, pattern); };
  c(1) = 1.7133 - 0.0368 * b;
  c(2) = -0.0927 - 0.375 * b;
  c(3) = 1.697653;
  c(4) = (25.99978 - 0.01911 * a4) * std::exp(-0.024514 * a) - 26.0456 + 0.109561 * sa;
  c(5) = (0.871081 * a32 - 0.2327 * b - 0.39499) * a + (1.219077 * a32 - 0.02489 - 1.31268 * b);
  c(6) = 0.018167 * a + 0.003045 - 0.03305 * b;
  c(7) = (((0.1002088 - 0.0336778 * a) * a - 0.0877629) * a + 0.11075504) * a + 0.01433902;
  c(8) = (0.013869 - 0.01249 * a) * std::exp(3.27094 * a) +
         (13.77317 * a + 0.337894) / std::pow(1.0 + 11.53544 * a, 1.555039);
  c(9) = 1.163198 - 0.13576 * sa + 1.933433 / std::pow(1.0 + 23.12967 * a, 1.686715);
  c(10) = 4.4365e-4 - 0.004259 / std::pow(1.0 + 0.41051 * a, 148.4202);
}

double Corr_Table_Value(const Intensity_Corr_Type& c, double x) {
  const int n = std::min(c.N, static_cast<int>(c.Xc.size()));
  // An empty table has no interval: the interpolation would divide 0 by 0.
  if (n < 1) return 1.0;
  auto X = [&](int k) { return c.Xc[static_cast<std::size_t>(k - 1)]; };
  auto Y = [&](int k) { return c.Yc[static_cast<std::size_t>(k - 1)]; };
  // At and beyond the last point there is no next point: the last value holds there (and
  // everywhere for a table of one point).
  if (n == 1 || x >= X(n)) return Y(n);
  // Bisection keeps X(lo) < x <= X(hi), so Xc must ascend. With Xc = 1, 2, 4, Yc = 10, 20, 40 and
  // x = 3, k ends at 2 and the result is 20 + 1/2 * 20 = 30. For x at or below X(1), k stays 1 and
  // the first line is extended.
  int k = 1;
  if (x > X(1)) {
    int lo = 1, hi = n;
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      if (x > X(mid)) lo = mid; else hi = mid;
    }
    k = lo;
  }
  return Y(k) + (x - X(k)) / (X(k + 1) - X(k)) * (Y(k + 1) - Y(k));
}

double Corr_Series_Value(const Intensity_Corr_Type& c, double x) {
  const int n = std::min(c.N, static_cast<int>(c.Yc.size()));
  // xj carries the running power of x: Yc = 1, 2, 3 at x = 2 gives 1 + 4 + 12 = 17.
  double v = c.Yc[0], xj = 1.0;
  for (int j = 1; j <= n - 1; ++j) {
    xj *= x;
    v += c.Yc[static_cast<std::size_t>(j)] * xj;
  }
  return v;
}

double Calc_Corr_Function(job::Refinement_Job& J, int m, double x) {
  const Intensity_Corr_Type& c = J.Reflections.Intensity_Corr_Data(m);
  return J.Control.Cor(m) == 1 ? Corr_Table_Value(c, x) : Corr_Series_Value(c, x);
}

void Calc_Corr_Function_X4(job::Refinement_Job& J, int m, double a, double x, double& value) {
  const Intensity_Corr_Type& c = J.Reflections.Intensity_Corr_Data(m);
  const double d = 0.5 * a * a * a * a * J.Control.Pattern_Params.Value(Slot_Lambda, m);
  // Cor = 1 wins over the Poly switch. With neither, the bare factor d is the result, whereas
  // Calc_Corr_Function takes the series without asking Poly.
  if (J.Control.Cor(m) == 1)
    value = d * Corr_Table_Value(c, x);
  else if (c.Poly)
    value = d * Corr_Series_Value(c, x);
  else
    value = d;
}

}  // namespace tavrel
