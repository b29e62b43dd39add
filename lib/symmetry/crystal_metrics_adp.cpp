// KSX_Crystal_Metrics: conversions between the B, U and beta conventions of anisotropic
// displacement parameters (order 11, 22, 33, 12, 13, 23), the beta of an isotropic B and the
// equivalent isotropic U.
#include <array>

#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystal_metrics.h"

namespace KSX_Crystal_Metrics {

namespace {

using adp = std::array<double, 6>;

constexpr double eight_pi2 = 78.95683520871486;  // 8 pi^2
constexpr double two_pi2 = 19.739208802178716;   // 2 pi^2

// Axis pairs of the six components.
constexpr std::array<int, 6> first_axis = {0, 1, 2, 0, 0, 1};
constexpr std::array<int, 6> second_axis = {0, 1, 2, 1, 2, 2};

// r_i r_j of component k: GR(i, i) on the diagonal, a*_i a*_j off it.
double recip_product(const Cell_Type& cell, int k) {
  const int i = first_axis[k], j = second_axis[k];
  if (k < 3) return cell.GR[i][i];
  return cell.rcell_len[i] * cell.rcell_len[j];
}

}  // namespace

adp convert_b_betas(const adp& b, const Cell_Type& cell) {
  adp r{};
  for (int k = 0; k < 6; ++k) r[k] = b[k] * 0.25 * recip_product(cell, k);
  return r;
}

adp convert_betas_b(const adp& beta, const Cell_Type& cell) {
  adp r{};
  for (int k = 0; k < 6; ++k) r[k] = 4.0 * beta[k] / recip_product(cell, k);
  return r;
}

adp convert_u_betas(const adp& u, const Cell_Type& cell) {
  adp r{};
  for (int k = 0; k < 6; ++k) r[k] = u[k] * two_pi2 * recip_product(cell, k);
  return r;
}

adp convert_betas_u(const adp& beta, const Cell_Type& cell) {
  adp r{};
  for (int k = 0; k < 6; ++k) r[k] = beta[k] / (recip_product(cell, k) * two_pi2);
  return r;
}

adp convert_b_u(const adp& b) {
  adp r{};
  for (int k = 0; k < 6; ++k) r[k] = b[k] / eight_pi2;
  return r;
}

adp convert_u_b(const adp& u) {
  adp r{};
  for (int k = 0; k < 6; ++k) r[k] = u[k] * eight_pi2;
  return r;
}

adp get_betas_from_biso(double biso, const Cell_Type& cell) {
  // O (B/4 I) O^T with O = Orth_Cr_cel.
  const auto& o = cell.Orth_Cr_cel;
  const double q = biso / 4.0;
  std::array<std::array<double, 3>, 3> t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      t[i][j] = q * (o[i][0] * o[j][0] + o[i][1] * o[j][1] + o[i][2] * o[j][2]);
  return {t[0][0], t[1][1], t[2][2], t[0][1], t[0][2], t[1][2]};
}

double u_equiv(const Cell_Type& cell, const adp& th_u) {
  using KSX_Math_General::cosd_dp;
  const double a = cell.cell_len[0], b = cell.cell_len[1], c = cell.cell_len[2];
  const double as = cell.rcell_len[0], bs = cell.rcell_len[1], cs = cell.rcell_len[2];
  const double ca = cosd_dp(cell.cell_ang[0]), cb = cosd_dp(cell.cell_ang[1]),
               cg = cosd_dp(cell.cell_ang[2]);
  const double t1 = a * as * (th_u[0] * a * as + 2.0 * th_u[3] * b * bs * cg + 2.0 * th_u[4] * c * cs * cb);
  const double t2 = b * bs * (th_u[1] * b * bs + 2.0 * th_u[5] * c * cs * ca);
  const double t3 = th_u[2] * c * c * cs * cs;
  return (t1 + (t2 + t3)) / 3.0;
}

}  // namespace KSX_Crystal_Metrics
