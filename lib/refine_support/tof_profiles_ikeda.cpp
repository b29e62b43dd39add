// Ikeda-Carpenter time-of-flight peak shape: a slowing-down term (rate alpha, its t^2 factor
// replaced by the second difference of three exponentials of rates 0.95, 1 and 1.05 alpha) mixed
// with fraction R into a storage term of rate beta, convolved with a pseudo-Voigt.
#include <array>
#include <cmath>
#include <complex>

#include "refine_support/tof_profiles.h"
#include "refine_support/tof_profiles_detail.h"

namespace tof_profiles {

namespace {

using namespace detail;

// Below this Gaussian value the Gaussian derivative work is skipped (a single-precision
// constant widened, so that the decision is the one the single-precision routines made).
constexpr double gauss_floor = static_cast<double>(1.0e-35f);

// Rates in the order alpha-, alpha+, alpha0, beta, and their slopes with respect to alpha.
constexpr std::array<double, 4> rate_factor = {0.95, 1.05, 1.0, 0.0};

}  // namespace

void tof_ikeda_carpenter(double dt, double lambda1, double alpha, double beta, double fwhm,
                         double eta, double kappa, double lambda2, double& p,
                         std::array<double, 7>* dp) {
  const double sigma2 = fwhm2_to_var * fwhm * fwhm;
  const double s = std::sqrt(2.0 * sigma2);
  const double m = 1.0 / s;
  const double lambda = lambda1 * lambda2;
  // Switch fraction from the neutron energy 81.799/lambda^2 meV.
  const double r = std::exp(-81.799 / (kappa * lambda * lambda));

  const double am = 0.95 * alpha;
  const double ap = 1.05 * alpha;
  const std::array<double, 4> a = {am, ap, alpha, beta};
  const double dm = am - beta;
  const double d0 = alpha - beta;
  const double dpl = ap - beta;

  std::array<double, 4> c{};
  c[0] = 1.0 - r * am / dm;
  c[1] = 1.0 - r * ap / dpl;
  c[2] = -2.0 * (1.0 - r * alpha / d0);
  double cb = alpha * (alpha * 2.0 * r * 0.0025) * beta;
  cb /= dm;
  cb /= d0;
  cb /= dpl;
  c[3] = cb;
  // alpha (1 - k^2) / (4 k^2) with k = 0.05: the integral over dt is 1.
  const double w = alpha * 0.249375 / 0.05 / 0.05;

  // Each rate's term exp(u) erfc(y) and erfc slope exp(u) erfc'(y), chunked as for the
  // back-to-back shapes (the asymptotic erfc from y = 27 on).
  std::array<double, 4> gi{};
  std::array<double, 4> ri{};
  std::array<double, 4> yi{};
  double g = 0.0;
  for (int i = 0; i < 4; ++i) {
    const double u = 0.5 * a[i] * (a[i] * sigma2 - 2.0 * dt);
    yi[i] = (a[i] * sigma2 - dt) / s;
    const scaled_erfc_term t = scaled_erfc(u, yi[i], dp != nullptr);
    gi[i] = t.value;
    ri[i] = t.slope;
  }
  g = c[0] * gi[0] + c[1] * gi[1] + c[2] * gi[2] + c[3] * gi[3];

  std::array<std::complex<double>, 4> f{};
  std::array<double, 4> li{};
  double l = 0.0;
  if (with_lorentzian) {
    const std::complex<double> p0(-alpha * dt, alpha * fwhm / 2.0);
    f[0] = e1_scaled(0.95 * p0);
    f[1] = e1_scaled(1.05 * p0);
    f[2] = e1_scaled(p0);
    f[3] = e1_scaled({-beta * dt, beta * fwhm / 2.0});
    for (int i = 0; i < 4; ++i) li[i] = -two_over_pi * f[i].imag();
    l = c[0] * li[0] + c[1] * li[1] + c[2] * li[2] + c[3] * li[3];
    p = w * ((1.0 - eta) * g + eta * l);
  } else {
    p = w * g;
  }
  if (dp == nullptr) return;
  std::array<double, 7>& d = *dp;

  // Exact partial derivatives of the coefficients with respect to alpha, beta and R.
  std::array<double, 4> dca{};
  std::array<double, 4> dcb{};
  std::array<double, 4> dcr{};
  dca[0] = r * 0.95 * beta / (dm * dm);
  dcb[0] = -r * am / (dm * dm);
  dcr[0] = -am / dm;
  dca[1] = r * 1.05 * beta / (dpl * dpl);
  dcb[1] = -r * ap / (dpl * dpl);
  dcr[1] = -ap / dpl;
  dca[2] = -2.0 * r * beta / (d0 * d0);
  dcb[2] = 2.0 * r * alpha / (d0 * d0);
  dcr[2] = 2.0 * alpha / d0;
  dca[3] = cb * (2.0 / alpha - 0.95 / dm - 1.0 / d0 - 1.05 / dpl);
  dcb[3] = cb * (1.0 / beta + 1.0 / dm + 1.0 / d0 + 1.0 / dpl);
  dcr[3] = alpha * (alpha * 2.0 * 0.0025) * beta / dm / d0 / dpl;
  const double drdk = r * 81.799 / (kappa * kappa * lambda * lambda);

  double ga = 0.0;
  double gb = 0.0;
  double gd = 0.0;
  double gh = 0.0;
  double gk = 0.0;
  if (g > gauss_floor) {
    const double m3 = m * m * m;
    for (int i = 0; i < 4; ++i) {
      ga += dca[i] * gi[i] + c[i] * rate_factor[i] * s * (yi[i] * gi[i] + ri[i] / 2.0);
      gb += dcb[i] * gi[i];
      gd -= c[i] * (a[i] * gi[i] + m * ri[i]);
      gh += c[i] * (fwhm2_to_var * a[i] * a[i] * gi[i] + dvar_dh * m3 * (a[i] * sigma2 + dt) * ri[i]);
      gk += dcr[i] * gi[i];
    }
    gb += c[3] * s * (yi[3] * gi[3] + ri[3] / 2.0);
    gh *= fwhm;
    gk *= drdk;
  }

  if (!with_lorentzian) {
    d[0] = p / alpha + w * ga;
    d[1] = w * gb;
    d[2] = w * gd;
    d[4] = w * gh;
    d[5] = 0.0;
    d[6] = w * gk;
  } else {
    // The 1/p part of d[exp(p) E1(p)]/dp sums to the terms in sum(c). The coefficient terms
    // dc/dalpha L and dc/dbeta L stay also where the Gaussian is below its floor: without them
    // the slopes of the Lorentzian tails with respect to alpha and beta would come out several
    // times too large and of the wrong sign.
    const double csum = c[0] + c[1] + c[2] + c[3];
    const double q = dt * dt + fwhm * fwhm / 4.0;
    const double hpi = fwhm * one_over_pi;
    double la = 0.0;
    double lb = 0.0;
    double ld = csum * hpi / q;
    double lh = 0.0;
    double lk = 0.0;
    for (int i = 0; i < 4; ++i) {
      la += dca[i] * li[i];
      lb += dcb[i] * li[i];
      if (i < 3) la += c[i] * rate_factor[i] * (-dt * li[i] - hpi * f[i].real());
      ld -= c[i] * a[i] * li[i];
      lh += c[i] * a[i] * f[i].real();
      lk += dcr[i] * li[i];
    }
    lb += c[3] * (-dt * li[3] - hpi * f[3].real());
    lh = -one_over_pi * (lh + csum * dt / q);
    lk *= drdk;
    d[0] = p / alpha + w * ((1.0 - eta) * ga + eta * la);
    d[1] = w * ((1.0 - eta) * gb + eta * lb);
    d[2] = w * ((1.0 - eta) * gd + eta * ld);
    d[4] = w * ((1.0 - eta) * gh + eta * lh);
    d[5] = w * (l - g);
    d[6] = w * ((1.0 - eta) * gk + eta * lk);
  }
  d[3] = d[4] / (dvar_dh * fwhm);
}

}  // namespace tof_profiles
