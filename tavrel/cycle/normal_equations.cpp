// Gauss-Jordan solution of the normal equations with row equilibration and partial pivoting.
#include "tavrel/cycle/normal_equations.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "tavrel/cycle/cycle_state.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

// A pivot below this fraction of its equilibrated row (rows scaled to a largest element of 1)
// means that the parameter's column is a combination of the columns before it.
constexpr double relative_pivot_limit = 1.0e-12;

// The lines of a singular pivot at position k (the column of parameter k).
void report_singular(job::Refinement_Job& J, int k) {
  Write_Listing(" ==> Singular matrix!!, fix some parameters!");
  std::string name;
  if (k >= 1 && static_cast<std::size_t>(k) <= J.Arrays.NAMPAR.size()) name = J.Arrays.NAMPAR(k);
  Write_Listing(" ==> Parameter dependent on the others: no." + fixfmt::I(k, 5) + " -> " +
                std::string(fixfmt::trim_right(name)));
  Write_Message(J, " Singular matrix!!, fix some parameters!");
}

}  // namespace

void Solve_Normal_Eqs(job::Refinement_Job& J, ksx::Array<double, 2>& A, ksx::Array<double, 1>& b, int P, double& cond) {
  int singular = 0;
  Solve_Normal_Eqs(J, A, b, P, cond, singular);
  if (singular != 0) Write_Message_Stop(J, " Singular Matrix!! ", true);
}

void Solve_Normal_Eqs(job::Refinement_Job& J, ksx::Array<double, 2>& A, ksx::Array<double, 1>& b, int P, double& cond,
                      int& singular) {
  singular = 0;
  const auto fail = [&J, &singular](int k) {
    report_singular(J, k);
    singular = k;
  };
  if (P < 1) {
    cond = 0.0;
    return;
  }
  if (P == 1) {
    const double a = A(1, 1);
    if (!(std::abs(a) > 0.0) || !std::isfinite(a)) return fail(1);
    A(1, 1) = 1.0 / a;
    b(1) = b(1) / a;
    cond = 1.0;
    return;
  }
  const auto n = static_cast<std::size_t>(P);
  std::vector<double> w(n * n), v(n), scale(n);
  std::vector<int> perm(n);
  // The working copy is stored by rows, so that the row operations of the elimination run over
  // contiguous elements.
  const auto at = [&](std::size_t i, std::size_t j) -> double& { return w[i * n + j]; };
  const auto row = [&](std::size_t i) { return w.data() + i * n; };
  double norm_a = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double s = 0.0, r = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      const double a = A(static_cast<int>(i) + 1, static_cast<int>(j) + 1);
      at(i, j) = a;
      s = std::max(s, std::abs(a));
      r += std::abs(a);
    }
    norm_a = std::max(norm_a, r);
    if (!(s > 0.0) || !std::isfinite(s)) return fail(static_cast<int>(i) + 1);
    scale[i] = s;
    v[i] = b(static_cast<int>(i) + 1) / s;
    for (std::size_t j = 0; j < n; ++j) at(i, j) /= s;
  }
  std::iota(perm.begin(), perm.end(), 0);
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t best = k;
    for (std::size_t r = k + 1; r < n; ++r)
      if (std::abs(at(perm[r], k)) > std::abs(at(perm[best], k))) best = r;
    std::swap(perm[k], perm[best]);
    const auto pk = static_cast<std::size_t>(perm[k]);
    const double p = at(pk, k);
    if (!(std::abs(p) >= relative_pivot_limit) || !std::isfinite(p))
      return fail(static_cast<int>(k) + 1);
    const double inv = 1.0 / p;
    at(pk, k) = 1.0;
    double* __restrict const rk = row(pk);
    for (std::size_t j = 0; j < n; ++j) rk[j] *= inv;
    v[pk] *= inv;
    for (std::size_t i = 0; i < n; ++i) {
      if (i == k) continue;
      const auto pi = static_cast<std::size_t>(perm[i]);
      const double f = at(pi, k);
      if (f == 0.0) continue;
      v[pi] -= v[pk] * f;
      at(pi, k) = 0.0;
      double* __restrict const ri = row(pi);  // another row than rk
      for (std::size_t j = 0; j < n; ++j) ri[j] -= rk[j] * f;
    }
  }
  // The elimination above replaced the pivot column in place (A(pk,k) = 1/p, A(pi,k) = -f/p).
  // Row i of the result, column j: inverse(i, pj) = W(pi, j) / s(pj).
  double norm_inv = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto pi = static_cast<std::size_t>(perm[i]);
    b(static_cast<int>(i) + 1) = v[pi];
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto pi = static_cast<std::size_t>(perm[i]);
    double r = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      const auto pj = static_cast<std::size_t>(perm[j]);
      const double e = at(pi, j) / scale[pj];
      A(static_cast<int>(i) + 1, static_cast<int>(pj) + 1) = e;
      r += std::abs(e);
    }
    norm_inv = std::max(norm_inv, r);
  }
  cond = norm_a * norm_inv;
}

double Calc_Sigma_Quad6(const std::array<std::array<double, 6>, 6>& M,
                        const std::array<double, 6>& g, double s) {
  double q = 0.0;
  for (int i = 0; i < 6; ++i)
    for (int j = i; j < 6; ++j) q += M[i][j] * g[i] * g[j] * (i == j ? 1.0 : 2.0);
  return std::sqrt(s * std::max(0.0, q));
}

}  // namespace tavrel
