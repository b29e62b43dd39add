// Pseudo-Voigt peaks with axial-divergence asymmetry: the symmetric pieces, the closed-form
// integrals of the weight function and the quadrature over the angles of the diffraction cone.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "refine_support/ksx_powderprofiles_finger.h"

namespace KSX_PowderProfiles_Finger {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double half_pi = std::numbers::pi / 2.0;
constexpr double deg_to_rad = 0.017453292519943295;
constexpr double rad_to_deg = 57.29577951308232;
// Pseudo-Voigt constants: 2 sqrt(ln 2), 2 sqrt(ln 2 / pi), 8 ln 2, 2/pi and 16/pi.
constexpr double gauss_scale = 1.6651092223153954;
constexpr double gauss_norm = 0.9394372786996513;
constexpr double gauss_slope = 5.545177444479562;
constexpr double lor_norm = 0.6366197723675814;
constexpr double lor_slope = 5.092958178940651;

// Geometry of the peak last computed with asymmetry, keyed by its position and the two ratios.
struct geometry {
  bool valid = false;
  double twoth0 = 0.0;
  double asym1 = 0.0;
  double asym2 = 0.0;
  double c0 = 0.0;        // cos 2theta0
  double sl = 0.0;        // S_L
  double dl = 0.0;        // D_L
  double a = 0.0;         // S_L + D_L
  double infl = 0.0;      // inflection angle (degrees)
  double cos_infl = 0.0;  // its cosine, as found before the degenerate cases move it
  double lowest = 0.0;    // lowest angle reached (degrees)
  int order = 0;
  int half = 0;
  int offset = 0;
};

geometry saved;

void gaussian_at(double d, double gamma, double& dgdt, double& dgdg, double& g) {
  if (std::abs(d) / gamma > 6.0) {
    g = 0.0;
    dgdt = 0.0;
    dgdg = 0.0;
    return;
  }
  const double t = gauss_scale * d / gamma;
  const double b = t * t;
  g = gauss_norm * std::exp(-b) / gamma;
  dgdg = (2.0 * b - 1.0) * g / gamma;
  dgdt = gauss_slope * d * g / (gamma * gamma);
}

void lorentzian_at(double d, double gamma, double& dldt, double& dldg, double& l) {
  const double q = gamma * gamma + 4.0 * d * d;
  l = lor_norm * gamma / q;
  dldt = lor_slope * gamma * d / (q * q);
  dldg = lor_norm * (4.0 * d * d - gamma * gamma) / (q * q);
}

// Positive Gauss-Legendre abscissae of order n (even) in increasing order, and their weights.
void gauss_legendre(int n, double* x, double* w) {
  const int half = n / 2;
  for (int i = 1; i <= half; ++i) {
    double z = std::cos(pi * (i - 0.25) / (n + 0.5));
    double pp = 1.0;
    for (int it = 0; it < 100; ++it) {
      double p1 = 1.0;
      double p2 = 0.0;
      for (int j = 1; j <= n; ++j) {
        const double p3 = p2;
        p2 = p1;
        p1 = ((2.0 * j - 1.0) * z * p2 - (j - 1.0) * p3) / j;
      }
      pp = n * (z * p1 - p2) / (z * z - 1.0);
      const double z1 = z;
      z = z1 - p1 / pp;
      if (std::abs(z - z1) <= 1.0e-15) break;
    }
    // Root i counts down from the largest.
    x[half - i] = z;
    w[half - i] = 2.0 / ((1.0 - z * z) * pp * pp);
  }
}

void compute_geometry(double asym1, double asym2, double twoth0, bool use_hps) {
  geometry& g = saved;
  g.valid = true;
  g.twoth0 = twoth0;
  g.asym1 = asym1;
  g.asym2 = asym2;
  const double tth0 = twoth0 * deg_to_rad;
  g.c0 = std::cos(tth0);
  if (use_hps) {
    g.sl = (asym1 - asym2) / 2.0;
    g.dl = (asym1 + asym2) / 2.0;
  } else {
    g.sl = asym1;
    g.dl = asym2;
  }
  g.a = g.sl + g.dl;
  const double b = g.sl - g.dl;

  // Inflection angle, where the cone height on the detector equals |S_L - D_L|. Its cosine is
  // kept as found, also where the degenerate cases below move the angle to the peak.
  double phi_i = tth0;
  g.infl = twoth0;
  const double t = std::sqrt(1.0 + b * b) * g.c0;
  if (std::abs(t) <= 1.0 && std::abs(g.c0) < std::abs(t)) {
    phi_i = std::acos(t);
    g.infl = phi_i * rad_to_deg;
  }
  g.cos_infl = std::cos(phi_i);
  if (g.sl == 0.0 || g.dl == 0.0 || std::abs(b) < 1.0e-5) g.infl = twoth0;

  // Lowest angle, where the cone height equals S_L + D_L.
  const double tm = std::sqrt(1.0 + g.a * g.a) * g.c0;
  if (std::abs(tm) <= 1.0)
    g.lowest = std::acos(tm) * rad_to_deg;
  else
    g.lowest = tm > 0.0 ? 0.0 : 180.0;

  // Quadrature order from the angular range between the lowest angle and the peak, in
  // thousandths of a degree. Beyond 90 degrees the lowest angle lies above the peak, so the
  // range is taken by its size.
  const int k = static_cast<int>(1000.0 * std::abs(twoth0 - g.lowest));
  int idx = 13;
  for (int i = 0; i < 13; ++i) {
    if (k <= gl_orders[static_cast<std::size_t>(i)]) {
      idx = i;
      break;
    }
  }
  g.order = gl_orders[static_cast<std::size_t>(idx)];
  g.half = g.order / 2;
  g.offset = gl_offsets[static_cast<std::size_t>(idx)];
}

}  // namespace

void init_prof_val() {
  for (std::size_t i = 0; i < gl_orders.size(); ++i) {
    const auto off = static_cast<std::size_t>(gl_offsets[i]);
    gauss_legendre(gl_orders[i], gl_abscissae.data() + off, gl_weights.data() + off);
  }
  tables_ready = true;
}

void gaussian(double x, double x0, double gamma, double& dgdt, double& dgdg, double& g) {
  gaussian_at(x - x0, gamma, dgdt, dgdg, g);
}

void lorentzian(double x, double x0, double gamma, double& dldt, double& dldg, double& l) {
  lorentzian_at(x - x0, gamma, dldt, dldg, l);
}

void psvoigtian(double x, double x0, double eta, double gamma, double& dprdt, double& dprdg,
                double& dprde, double& p) {
  const double d = x - x0;
  double g = 0.0;
  double dgdt = 0.0;
  double dgdg = 0.0;
  double l = 0.0;
  double dldt = 0.0;
  double dldg = 0.0;
  gaussian_at(d, gamma, dgdt, dgdg, g);
  lorentzian_at(d, gamma, dldt, dldg, l);
  p = (1.0 - eta) * g + eta * l;
  dprdt = (1.0 - eta) * dgdt + eta * dldt;
  dprdg = (1.0 - eta) * dgdg + eta * dldg;
  dprde = l - g;
}

double dfunc_int(double twopsi, double twoth0) {
  if (std::abs(twopsi - twoth0) < 1.0e-5) return half_pi;
  const double s = std::sin(twopsi);
  const double g = std::sin(twoth0);
  double a1 = (s - g * g) / std::abs((s - 1.0) * g);
  if (!(a1 < 1.0)) a1 = 1.0;
  double a2 = -(g * g + s) / std::abs((s + 1.0) * g);
  if (!(a2 > -1.0)) a2 = -1.0;
  return 0.5 * (std::asin(a1) - std::asin(a2));
}

double extra_int(double psi) {
  const double s = std::sin(psi);
  return 0.25 * (std::log(std::abs(1.0 + s)) - std::log(std::abs(s - 1.0)));
}

void prof_val(double eta, double gamma, double asym1, double asym2, double twoth, double twoth0,
              double& dprdt, double& dprdg, double& dprde, double& dprds, double& dprdd,
              double& profval, bool use_asym, bool use_hps) {
  if (!use_asym) {
    psvoigtian(twoth, twoth0, eta, gamma, dprdt, dprdg, dprde, profval);
    dprds = 0.0;
    dprdd = 0.0;
    return;
  }
  if (!saved.valid || std::abs(twoth0 - saved.twoth0) > 1.0e-6 ||
      std::abs(asym1 - saved.asym1) > 1.0e-6 || std::abs(asym2 - saved.asym2) > 1.0e-6)
    compute_geometry(asym1, asym2, twoth0, use_hps);
  const geometry& g = saved;

  const double centre = (twoth0 + g.lowest) / 2.0;
  const double range = (twoth0 - g.lowest) / 2.0;
  const double abs_c0 = std::abs(g.c0);
  const double abs_cos_infl = std::abs(g.cos_infl);
  const double infl_span = std::abs(g.infl - g.lowest);
  const double wmin = 2.0 * std::min(g.sl, g.dl);

  double sum_w = 0.0;
  double sum_p = 0.0;
  double sum_t = 0.0;
  double sum_g = 0.0;
  double sum_e = 0.0;
  double sum_s = 0.0;
  double sum_d = 0.0;
  double sum_ws = 0.0;
  double sum_wd = 0.0;
  for (int j = 0; j < g.half; ++j) {
    const auto jj = static_cast<std::size_t>(g.offset + j);
    const double xj = gl_abscissae[jj];
    const double wj = gl_weights[jj];
    for (int side = 0; side < 2; ++side) {
      const double delta = side == 0 ? centre + range * xj : centre - range * xj;
      double k = std::cos(delta * deg_to_rad);
      if (std::abs(k) < 1.0e-15) k = 1.0e-15;
      const double abs_k = std::abs(k);
      const double rad = k * k - g.c0 * g.c0;
      const double f = rad > 0.0 ? abs_c0 / std::sqrt(rad) : 0.0;
      const double weight = std::abs(delta - g.lowest) > infl_span ? wmin * f / abs_k
                                                                   : (g.a * f - 1.0) / abs_k;
      const double d = (twoth + twoth0) - delta - twoth0;
      double gv = 0.0;
      double dgdt = 0.0;
      double dgdg = 0.0;
      double lv = 0.0;
      double dldt = 0.0;
      double dldg = 0.0;
      gaussian_at(d, gamma, dgdt, dgdg, gv);
      lorentzian_at(d, gamma, dldt, dldg, lv);
      const double value = (1.0 - eta) * gv + eta * lv;
      const double omega = wj * weight;
      sum_w += omega;
      sum_p += omega * value;
      sum_t += omega * ((1.0 - eta) * dgdt + eta * dldt);
      sum_g += omega * ((1.0 - eta) * dgdg + eta * dldg);
      sum_e += omega * (lv - gv);
      // Slopes of the weight with respect to S_L and D_L, alone and times the point value.
      const double slope = wj * f / abs_k;
      if (abs_k > abs_cos_infl) {
        sum_ws += slope;
        sum_wd += slope;
        sum_s += slope * value;
        sum_d += slope * value;
      } else if (g.dl > g.sl) {
        sum_ws += 2.0 * slope;
        sum_s += 2.0 * slope * value;
      } else {
        sum_wd += 2.0 * slope;
        sum_d += 2.0 * slope * value;
      }
    }
  }

  if (sum_w == 0.0) sum_w = 1.0;
  profval = sum_p / sum_w;
  dprdt = sum_t / sum_w;
  dprdg = sum_g / sum_w;
  dprde = sum_e / sum_w;
  // The change of the normalisation is taken from the same quadrature as the profile, so that
  // its error cancels between the two terms.
  const double ds = sum_s / sum_w - profval * sum_ws / sum_w;
  const double dd = sum_d / sum_w - profval * sum_wd / sum_w;
  if (use_hps) {
    dprds = (ds + dd) / 2.0;
    dprdd = (dd - ds) / 2.0;
  } else {
    dprds = ds;
    dprdd = dd;
  }
}

}  // namespace KSX_PowderProfiles_Finger
