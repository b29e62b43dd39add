// Extinction factors of the two spin states and of the spin-flip part of polarised-neutron
// intensities.
#include <array>
#include <cmath>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/structure_factors/multipole_form_factors.h"

namespace tavrel {

// Turns nuclear and magnetic structure factors into three intensities (spin up, spin down, spin
// flip) and gives each its own extinction factor. Calc_Polarised_Extinction picks the formula by
// the phase's model: 1 and 4 are evaluated in place, while 2 and 3 go through the Becker-Coppens
// form y = (1 + 2x + A x^2 / (1 + B x))^(-1/2) computed here. Derivatives by the extinction
// parameters come with the factors, and models 1 and 4 also yield those by the magnetic
// components.
void Calc_Extinction_BC(double Q, const std::array<double, 4>& rec, double T, double G, int model,
                        double& y, double* dT, double* dG) {
  const double k0 = rec[0], k1 = rec[1], A = rec[2], B = rec[3];
  const double f = 1.5 * T / k1, g = 1.5 * G;
  double h = 0.0;
  if (model == 1)
    h = 1.0 / std::sqrt(1.0 + f * f / (2.0 * G * G));
  else if (model == 2)
    h = 1.0 / (1.0 + f / g);
  const double x = k0 * Q / 1.5 * f * h;
  const double t = 1.0 + B * x;
  y = 1.0 / std::sqrt(1.0 + 2.0 * x + A * x * x / t);
  if (dT == nullptr && dG == nullptr) return;
  // w is -(dh/df) / h^2 for the chosen model, so one pair of derivative formulas below serves
  // both.
  double w = 0.0;
  if (model == 1)
    w = f * h / (2.0 * G * G);
  else if (model == 2)
    w = 1.0 / g;
  // D is dy/dx; the two results multiply it by dx/dT and dx/dG.
  const double D = -y * y * y * (1.0 + A * x * (1.0 - 0.5 * B * x / t) / t);
  if (dT != nullptr) *dT = x * D * (1.0 - f * h * w) / T;
  if (dG != nullptr) *dG = 1.5 * D * w * x * h * f / g;
}

void Calc_Polarised_Extinction(job::Refinement_Job& J, int pattern, int reflection, int phase,
                               const std::array<double, 3>& hkl, double s2, double A_N,
                               double B_N, double A_M, double B_M, double& y_plus,
                               double& y_minus, double& y_sf, std::array<double, 6>& dplus,
                               std::array<double, 6>& dminus, std::array<double, 6>& dsf,
                               std::array<double, 6>& dmag) {
  // Defaults come first, so each early return below, such as the one for reflection 0 0 0, leaves
  // factors of 1 and zero derivatives.
  dplus.fill(0.0);
  dminus.fill(0.0);
  dsf.fill(0.0);
  dmag.fill(0.0);
  y_plus = y_minus = y_sf = 1.0;
  const double h = hkl[0], k = hkl[1], l = hkl[2];
  // The wavelength and the data switch of the phase's integrated data in this pattern (read with
  // the intensity file, or set from the control file for a simulation).
  if (std::lround(std::abs(h) + std::abs(k) + std::abs(l)) == 0 ||
      std::abs(J.Reflections.Int_Data_Type(phase, pattern)) >= 2)
    return;
  const double lam = J.Reflections.Int_Stats(phase, pattern).Lambda;
  const double q2 = J.Arrays.GAM(reflection, pattern);
  const double N2 = A_N * A_N + B_N * B_N, M2 = A_M * A_M + B_M * B_M;
  const double C2 = 2.0 * (A_N * A_M + B_N * B_M);
  // With A_N = 3, A_M = 1, B_N = B_M = 0 and q2 = 1, C2 is 6 and the intensities are 16, 4 and 0,
  // that is (3 + 1)^2, (3 - 1)^2 and no spin flip.
  const std::array<double, 3> I = {N2 + q2 * (M2 + C2), N2 + q2 * (M2 - C2), q2 * (1.0 - q2) * M2};
  std::array<double*, 3> y = {&y_plus, &y_minus, &y_sf};
  std::array<std::array<double, 6>*, 3> dp = {&dplus, &dminus, &dsf};
  const int model = J.Control.Phase_Flags(phase).Ext_Model;
  // ext(1) reads slot 13, and model 4 goes up to ext(6) in slot 18.
  auto ext = [&](int j) { return J.Control.Phase_Pattern_Params.Value(phase, 12 + j, pattern); };
  const double sl2 = s2 * lam * lam;
  if (sl2 > 1.0) return;  // no valid factor: left at 1
  // dy/dI of each factor (models 1 and 4), 0 when the intensity is under the model's threshold.
  std::array<double, 3> dydI{};
  if (model == 1 || model == 2 || model == 3) {
    // sl2 is sin^2 theta, so this is 2 sin theta cos theta; sl2 = 0.25 gives 0.866, the sine of 60
    // degrees.
    const double sin2t = 2.0 * std::sqrt(sl2 * (1.0 - sl2));
    if (sin2t <= 0.0) return;
    for (int c = 0; c < 3; ++c) {
      if (model == 1) {
        const double x = 0.001 * lam * lam * lam * I[static_cast<std::size_t>(c)] / sin2t;
        const double arg = 1.0 + ext(1) * x;
        // A negative coefficient can push the argument to zero or below; that intensity then keeps
        // its factor of 1 while the others are still evaluated.
        if (arg <= 0.0) continue;
        const double yy = 1.0 / std::sqrt(arg);
        *y[static_cast<std::size_t>(c)] = yy;
        (*dp[static_cast<std::size_t>(c)])[0] = -0.5 * x * yy * yy * yy;
        if (std::abs(I[static_cast<std::size_t>(c)]) > 0.001)
          dydI[static_cast<std::size_t>(c)] = (yy * yy * yy - yy) / (2.0 * I[static_cast<std::size_t>(c)]);
      } else {
        // The second entry is lambda / sin 2theta, by which Calc_Extinction_BC divides T.
        const std::array<double, 4> rec = {J.Arrays.REFS(reflection, 1, pattern), lam / sin2t,
                                           J.Arrays.REFS(reflection, 2, pattern), J.Arrays.REFS(reflection, 3, pattern)};
        const bool want = J.Control.Phase_Pattern_Params.Num(phase, 13, pattern) != 0 ||
                          J.Control.Phase_Pattern_Params.Num(phase, 14, pattern) != 0;
        double yy = 1.0, dT = 0.0, dG = 0.0;
        if (want) {
          // Models 2 and 3 become its models 1 and 2. No dydI is set for them, so dmag stays zero.
          Calc_Extinction_BC(I[static_cast<std::size_t>(c)], rec, ext(1), ext(2), model - 1, yy, &dT, &dG);
          (*dp[static_cast<std::size_t>(c)])[0] = dT;
          (*dp[static_cast<std::size_t>(c)])[1] = dG;
        } else {
          Calc_Extinction_BC(I[static_cast<std::size_t>(c)], rec, ext(1), ext(2), model - 1, yy);
        }
        *y[static_cast<std::size_t>(c)] = yy;
      }
    }
  } else if (model == 4) {
    const double sin2t = std::sin(2.0 * std::asin(lam * std::sqrt(s2)));
    // The order of the index products must match ext(1) to ext(6); the derivative loop uses the
    // same order.
    const std::array<double, 6> m = {h * h, k * k, l * l, h * k, h * l, k * l};
    double Qx = 0.0;
    for (int j = 0; j < 6; ++j) Qx += ext(j + 1) * m[static_cast<std::size_t>(j)];
    if (sin2t <= 0.0 || s2 <= 0.0) return;
    for (int c = 0; c < 3; ++c) {
      const double x = 0.001 * lam * lam * lam * I[static_cast<std::size_t>(c)] / (4.0 * s2 * sin2t);
      const double arg = 1.0 + Qx * x;
      if (arg <= 0.0) continue;
      const double yy = 1.0 / std::sqrt(arg);
      *y[static_cast<std::size_t>(c)] = yy;
      for (int j = 0; j < 6; ++j)
        (*dp[static_cast<std::size_t>(c)])[static_cast<std::size_t>(j)] = -0.5 * x * yy * yy * yy * m[static_cast<std::size_t>(j)];
      // dy/dI is rewritten through y itself: y = 0.5 gives (0.125 - 0.5) / (2 I) = -0.1875 / I.
      // The threshold avoids dividing by a vanishing intensity.
      if (I[static_cast<std::size_t>(c)] >= 1e-5)
        dydI[static_cast<std::size_t>(c)] = (yy * yy * yy - yy) / (2.0 * I[static_cast<std::size_t>(c)]);
    }
  } else {
    return;
  }
  // Chain rule dy/dI * dI/dA_M and dI/dB_M, stored in pairs for plus, minus and spin flip.
  if (model == 1 || model == 4) {
    dmag[0] = dydI[0] * 2.0 * q2 * (A_N + A_M);
    dmag[1] = dydI[0] * 2.0 * q2 * (B_N + B_M);
    dmag[2] = dydI[1] * 2.0 * q2 * (A_M - A_N);
    dmag[3] = dydI[1] * 2.0 * q2 * (B_M - B_N);
    dmag[4] = dydI[2] * 2.0 * q2 * (1.0 - q2) * A_M;
    dmag[5] = dydI[2] * 2.0 * q2 * (1.0 - q2) * B_M;
  }
}

}  // namespace tavrel
