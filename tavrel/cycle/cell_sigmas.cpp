// Cell constants and their standard deviations from the reciprocal-metric coefficients.
#include "tavrel/cycle/cell_sigmas.h"
#include "tavrel/codes/code_words.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"

namespace tavrel {

namespace {

using Vec6 = std::array<double, 6>;

double quad(const Cell_Matrix6& V, const Vec6& g) {
  double q = 0.0;
  for (int i = 0; i < 6; ++i)
    for (int j = i; j < 6; ++j) q += V[i][j] * g[i] * g[j] * (i == j ? 1.0 : 2.0);
  return std::max(0.0, q);
}

// Cell and sigmas from the coefficients c = (A..F) and their covariance V scaled by f.
void cell_and_sigmas(const Vec6& c, const Cell_Matrix6& V, double f, Vec6& cell, Vec6& sig) {
  const double A = c[0], B = c[1], C = c[2], D = c[3], E = c[4], F = c[5];
  const double det = 4.0 * A * B * C + D * E * F - A * D * D - B * E * E - C * F * F;
  const Vec6 ddet = {4.0 * B * C - D * D, 4.0 * A * C - E * E, 4.0 * A * B - F * F,
                     E * F - 2.0 * A * D, D * F - 2.0 * B * E, D * E - 2.0 * C * F};
  // Numerators of the squared edges and their gradients.
  const std::array<double, 3> num = {4.0 * B * C - D * D, 4.0 * C * A - E * E, 4.0 * A * B - F * F};
  const std::array<Vec6, 3> dnum = {Vec6{0, 4 * C, 4 * B, -2 * D, 0, 0},
                                    Vec6{4 * C, 0, 4 * A, 0, -2 * E, 0},
                                    Vec6{4 * B, 4 * A, 0, 0, 0, -2 * F}};
  for (int e = 0; e < 3; ++e) {
    const double r = num[e] / det;
    const double sgn = r < 0.0 ? -1.0 : 1.0;
    const double edge = std::sqrt(std::abs(r));
    cell[e] = edge;
    Vec6 g{};
    for (int k = 0; k < 6; ++k) g[k] = sgn * (dnum[e][k] - r * ddet[k]) / det;
    sig[e] = edge > 0.0 ? std::sqrt(f * quad(V, g)) / (2.0 * edge) : 0.0;
  }
  // cos(angle) = q / sqrt(w): alpha from (b, c), beta from (c, a), gamma from (a, b).
  const std::array<double, 3> q = {E * F - 2.0 * A * D, F * D - 2.0 * B * E, D * E - 2.0 * C * F};
  const std::array<Vec6, 3> dq = {Vec6{-2 * D, 0, 0, -2 * A, F, E}, Vec6{0, -2 * E, 0, F, -2 * B, D},
                                  Vec6{0, 0, -2 * F, E, D, -2 * C}};
  const std::array<std::array<int, 2>, 3> pair = {{{1, 2}, {2, 0}, {0, 1}}};
  constexpr double deg = 180.0 / std::numbers::pi;
  for (int a = 0; a < 3; ++a) {
    const int u = pair[a][0], v = pair[a][1];
    const double w = num[u] * num[v];
    const int cross = 3 + a;  // D carries alpha, E beta, F gamma
    if (!(w > 0.0)) {
      cell[3 + a] = 90.0;
      sig[3 + a] = 0.0;
      continue;
    }
    const double sw = std::sqrt(w);
    const double cosv = std::clamp(q[a] / sw, -1.0, 1.0);
    // cos^2 of at most 1e-10 is an angle of 90 degrees.
    cell[3 + a] = std::abs(q[a] * q[a] / w) <= 1.0e-10 ? 90.0 : std::acos(cosv) * deg;
    Vec6 g{};
    for (int k = 0; k < 6; ++k) {
      const double dw = dnum[u][k] * num[v] + num[u] * dnum[v][k];
      g[k] = dq[a][k] / sw - 0.5 * q[a] * dw / (w * sw);
    }
    const double sinv = std::sqrt(std::max(0.0, 1.0 - cosv * cosv));
    // An angle of exactly 90 degrees whose cross coefficient is refined keeps its deviation
    // from the gradient: a zero there would list a refined angle as known exactly.
    if (V[cross][cross] <= 1.0e-30 || sinv <= 0.0) {
      sig[3 + a] = 0.0;
    } else {
      sig[3 + a] = std::sqrt(f * quad(V, g)) / sinv * deg;
    }
  }
  if (std::abs(cell[0] - cell[1]) < 1.0e-9) sig[0] = sig[1];
}

}  // namespace

void Calc_Cell_Sigmas_Cov(job::Refinement_Job& J, Cell_Matrix6& S, std::array<double, 6>& coeffs, double f) {
  Vec6 cell{}, sig{};
  cell_and_sigmas(coeffs, S, f, cell, sig);
  coeffs = cell;
  for (int i = 0; i < 6; ++i) S[i][i] = sig[i];
  J.Cycle.Last_Cell = cell;
  J.Cycle.Last_Cell_Sigmas = sig;
}

void Get_Cell_Sigmas(job::Refinement_Job& J, int n, Cell_Matrix6& S, std::array<double, 6>& cell, int phase) {
  Vec6 c{};
  std::array<int, 6> par{};
  Vec6 mult{};
  for (int i = 0; i < 6; ++i) {
    const int slot = Slot_Cell + i;
    c[i] = J.Control.Phase_Pattern_Params.Value(phase, slot, n);
    par[i] = J.Control.Phase_Pattern_Params.Num(phase, slot, n);
    const double code = J.Control.Phase_Pattern_Params.Code(phase, slot, n);
    mult[i] = Code_Multiplier(code, par[i]);  // decoded words hold the multiplier itself
  }
  const int P = static_cast<int>(J.Arrays.RJAC.extent(1));
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      S[i][j] = (par[i] > 0 && par[j] > 0 && par[i] <= P && par[j] <= P)
                    ? mult[i] * mult[j] * J.Arrays.RJAC(par[i], par[j])
                    : 0.0;
  Vec6 sig{};
  cell_and_sigmas(c, S, 1.0, cell, sig);
  for (int i = 0; i < 6; ++i) S[i][i] = sig[i];
  J.Cycle.Last_Cell = cell;
  J.Cycle.Last_Cell_Sigmas = sig;
}

}  // namespace tavrel
