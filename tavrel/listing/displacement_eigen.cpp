// Eigen-analysis of the anisotropic displacement tensor of an atom: principal values and axes of
// the Cartesian U, the equivalent isotropic factors, and the r.m.s. amplitudes with the angles of
// the principal axes to the cell axes.
#include "tavrel/listing/displacement_eigen.h"

#include <cmath>
#include <numbers>
#include <string>

#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/listing/listing_blocks.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using fixfmt::F;
using Mat3 = std::array<std::array<double, 3>, 3>;

constexpr double Pi = std::numbers::pi;
constexpr double Pi_Squared = 9.869604401089358;
const std::string Dashes = "          ----";

Mat3 product(const Mat3& a, const Mat3& b) {
  Mat3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

}  // namespace

void List_U_Eigen(job::Refinement_Job& J, int phase, const std::array<double, 6>& beta) {
  const KSX_Crystal_Metrics::Cell_Type& cell = J.Control.Phase_Cells(phase);
  const Mat3& orth = cell.Cr_Orth_cel;

  // Row i of d: the unit vector along cell axis i.
  Mat3 d{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) d[i][j] = orth[j][i] / cell.cell_len[i];

  // B = beta / (2 pi^2), then U = Cr_Orth_cel B Cr_Orth_cel^T.
  const int ij[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  Mat3 b{};
  for (int n = 0; n < 6; ++n) {
    const double v = beta[n] * 0.5 / Pi / Pi;
    b[ij[n][0]][ij[n][1]] = v;
    b[ij[n][1]][ij[n][0]] = v;
  }
  Mat3 orth_t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) orth_t[i][j] = orth[j][i];
  const Mat3 u = product(product(orth, b), orth_t);

  std::array<double, 3> lambda{};
  Mat3 e{};
  KSX_Math_3D::matrix_diageigen(u, lambda, e);
  for (double& l : lambda) l *= 0.0001;

  Out_Line("");
  Out_Line("    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
  for (int k = 0; k < 3; ++k) {
    std::string line = "     " + F(lambda[k], 10, 5) + Dashes;
    for (int i = 0; i < 3; ++i) line += " " + F(e[i][k], 10, 5);
    Out_Line(line);
  }
  std::array<double, 3> rms{};
  bool positive = true;
  for (int k = 0; k < 3; ++k) {
    if (lambda[k] >= 0.0) {
      rms[k] = std::sqrt(lambda[k]);
    } else {
      positive = false;
      Out_Line("");
      Out_Line("   -> Matrix U non-positive definite! ");
    }
  }
  const double u_equiv = (lambda[0] + lambda[1] + lambda[2]) / 3.0;
  Out_Line("");
  Out_Line("    Isotropic temperature factor Uequiv(A**2): " + F(u_equiv, 8, 4));
  Out_Line("    Isotropic temperature factor Bequiv(A**2): " + F(8.0 * Pi_Squared * u_equiv, 8, 4));
  Out_Line("");
  if (!positive) return;

  Out_Line("     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
  for (int k = 0; k < 3; ++k) {
    std::string line = "     " + F(rms[k], 10, 5) + Dashes;
    for (int j = 0; j < 3; ++j) {
      double c = d[j][0] * e[0][k] + d[j][1] * e[1][k] + d[j][2] * e[2][k];
      if (std::abs(c) > 1.0) c = std::copysign(1.0, c);
      line += " " + F(KSX_Math_General::acosd_dp(c), 10, 3);
    }
    Out_Line(line);
  }
  Out_Line(" ");
}

}  // namespace tavrel
