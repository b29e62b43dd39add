// Back-to-back exponential time-of-flight peak shapes: convolution with a Gaussian
// (tof_jorgensen) and with a pseudo-Voigt (tof_jorgensen_vondreele).
#include <array>
#include <cmath>
#include <complex>

#include "refine_support/tof_profiles.h"
#include "refine_support/tof_profiles_detail.h"

namespace tof_profiles {

namespace {

using namespace detail;

// The derivative work is skipped at or below this Gaussian value (a single-precision constant
// widened, so that the decision is the one the single-precision routines made).
constexpr double gauss_floor = static_cast<double>(1.0e-30f);

// Gaussian convolution of the two exponentials and the pieces its derivatives need.
struct btb_gauss {
  double n = 0.0;   // normalisation alpha beta / (2 (alpha + beta))
  double s = 0.0;   // sqrt(2 sigma^2)
  double m = 0.0;   // 1 / sqrt(2 sigma^2)
  double y = 0.0;   // erfc argument of the rising exponential
  double z = 0.0;   // erfc argument of the decaying exponential
  double eu = 0.0;  // exp(u) erfc(y)
  double ev = 0.0;  // exp(v) erfc(z)
  double ru = 0.0;  // exp(u) erfc'(y)
  double rv = 0.0;  // exp(v) erfc'(z)
  double g = 0.0;   // n (eu + ev)
};

btb_gauss gauss_part(double dt, double alpha, double beta, double sigma2, bool with_slopes) {
  btb_gauss b;
  const double u = 0.5 * alpha * (alpha * sigma2 + 2.0 * dt);
  const double v = 0.5 * beta * (beta * sigma2 - 2.0 * dt);
  b.s = std::sqrt(2.0 * sigma2);
  b.m = 1.0 / b.s;
  b.y = (dt + alpha * sigma2) / b.s;
  b.z = (beta * sigma2 - dt) / b.s;
  b.n = alpha * 0.5 * beta / (alpha + beta);
  const scaled_erfc_term tu = scaled_erfc(u, b.y, with_slopes);
  const scaled_erfc_term tv = scaled_erfc(v, b.z, with_slopes);
  b.eu = tu.value;
  b.ev = tv.value;
  b.ru = tu.slope;
  b.rv = tv.slope;
  b.g = b.n * (b.eu + b.ev);
  return b;
}

// Gaussian derivatives with respect to alpha, beta, dt and sigma^2.
struct gauss_slopes {
  double da = 0.0;
  double db = 0.0;
  double dd = 0.0;
  double dv = 0.0;
};

gauss_slopes gauss_derivatives(const btb_gauss& b, double dt, double alpha, double beta,
                               double sigma2) {
  gauss_slopes d;
  d.da = b.n * ((b.y * b.eu + b.ru / 2.0) * b.s + 2.0 * b.g / (alpha * alpha));
  d.db = b.n * ((b.z * b.ev + b.rv / 2.0) * b.s + 2.0 * b.g / (beta * beta));
  d.dd = b.n * (alpha * b.eu - beta * b.ev + (b.ru - b.rv) * b.m);
  const double m3 = b.m * b.m * b.m;
  d.dv = (b.n / 2.0) * (2.0 * m3 * ((alpha * sigma2 - dt) * b.ru + (beta * sigma2 + dt) * b.rv) +
                        alpha * alpha * b.eu + beta * beta * b.ev);
  return d;
}

}  // namespace

void tof_jorgensen(double dt, double alpha, double beta, double sigma2, double& p,
                   std::array<double, 5>* dp) {
  const btb_gauss b = gauss_part(dt, alpha, beta, sigma2, dp != nullptr);
  p = b.g;
  if (dp == nullptr) return;
  std::array<double, 5>& d = *dp;
  if (b.g <= gauss_floor) {
    d.fill(0.0);
    return;
  }
  const gauss_slopes g = gauss_derivatives(b, dt, alpha, beta, sigma2);
  d[0] = g.da;
  d[1] = g.db;
  d[2] = g.dd;
  d[3] = g.dv;
  d[4] = 2.0 * std::sqrt(fwhm2_to_var * sigma2) * g.dv;
}

void tof_jorgensen_vondreele(double dt, double alpha, double beta, double fwhm, double eta,
                             double& p, std::array<double, 6>* dp) {
  const double sigma2 = fwhm2_to_var * fwhm * fwhm;
  const btb_gauss b = gauss_part(dt, alpha, beta, sigma2, dp != nullptr);

  std::complex<double> fp;
  std::complex<double> fq;
  double lp = 0.0;
  double lq = 0.0;
  double l = 0.0;
  if (with_lorentzian) {
    fp = e1_scaled({alpha * dt, alpha * fwhm / 2.0});
    fq = e1_scaled({-beta * dt, beta * fwhm / 2.0});
    lp = -two_over_pi * fp.imag();
    lq = -two_over_pi * fq.imag();
    l = b.n * (lp + lq);
    p = (1.0 - eta) * b.g + eta * l;
  } else {
    p = b.g;
  }
  if (dp == nullptr) return;
  std::array<double, 6>& d = *dp;

  double ga = 0.0;
  double gb = 0.0;
  double gd = 0.0;
  double gh = 0.0;
  if (b.g > gauss_floor) {
    const gauss_slopes g = gauss_derivatives(b, dt, alpha, beta, sigma2);
    ga = g.da;
    gb = g.db;
    gd = g.dd;
    gh = dvar_dh * fwhm * g.dv;
  }
  if (!with_lorentzian) {
    d[0] = ga;
    d[1] = gb;
    d[2] = gd;
    d[4] = gh;
    d[5] = 0.0;
  } else {
    // The 1/p and 1/q parts of d[exp(p) E1(p)]/dp cancel between the two exponentials.
    d[0] = eta * b.n * (-two_over_pi * fp.real() * fwhm / 2.0 + dt * lp + 2.0 * l / (alpha * alpha)) +
           (1.0 - eta) * ga;
    d[1] = eta * b.n * (-two_over_pi * fq.real() * fwhm / 2.0 - dt * lq + 2.0 * l / (beta * beta)) +
           (1.0 - eta) * gb;
    d[2] = eta * b.n * (alpha * lp - beta * lq) + (1.0 - eta) * gd;
    d[4] = eta * (b.n / 2.0) * (-two_over_pi) * (alpha * fp.real() + beta * fq.real()) +
           (1.0 - eta) * gh;
    d[5] = l - b.g;
  }
  // With the common FWHM following sigma^2 (H^2 = 8 ln 2 sigma^2).
  d[3] = d[4] / (dvar_dh * fwhm);
}

}  // namespace tof_profiles
