// Pseudo-Voigt peaks with axial-divergence asymmetry: the symmetric pieces, the closed-form
// integrals of the weight function and the quadrature over the angles of the diffraction cone.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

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

using piece = Finger_Geometry_Type::piece;
using node = Finger_Geometry_Type::node;
using geometry = Finger_Geometry_Type;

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

// Pseudo-Voigt at d = x - x0 with its slopes with respect to x0, gamma and eta.
void pseudo_voigt_at(double d, double eta, double gamma, double& dpdt, double& dpdg, double& dpde,
                     double& p) {
  double g = 0.0;
  double dgdt = 0.0;
  double dgdg = 0.0;
  double l = 0.0;
  double dldt = 0.0;
  double dldg = 0.0;
  gaussian_at(d, gamma, dgdt, dgdg, g);
  lorentzian_at(d, gamma, dldt, dldg, l);
  p = (1.0 - eta) * g + eta * l;
  dpdt = (1.0 - eta) * dgdt + eta * dldt;
  dpdg = (1.0 - eta) * dgdg + eta * dldg;
  dpde = l - g;
}

// Gauss-Legendre rule for a piece: the order grows with its range of angles in thousandths of
// a degree.
void choose_rule(piece& p) {
  const int k = static_cast<int>(1000.0 * (p.far * p.far - p.near * p.near));
  int idx = 13;
  for (int i = 0; i < 13; ++i) {
    if (k <= gl_orders[static_cast<std::size_t>(i)]) {
      idx = i;
      break;
    }
  }
  p.half = gl_orders[static_cast<std::size_t>(idx)] / 2;
  p.offset = gl_offsets[static_cast<std::size_t>(idx)];
}

// Angle (degrees) where the cone height on the detector equals ratio, from
// cos angle = sqrt(1 + ratio^2) cos 2theta0, with its slopes with respect to ratio and the peak
// position; false where no such angle exists. At 0 and 180 degrees the slopes are left 0.
bool cone_angle(double ratio, double c0, double dc0, double& angle, double& d_ratio,
                double& d_peak) {
  const double root = std::sqrt(1.0 + ratio * ratio);
  const double t = root * c0;
  d_ratio = 0.0;
  d_peak = 0.0;
  if (!(std::abs(t) <= 1.0)) return false;
  angle = std::acos(t) * rad_to_deg;
  const double sin_angle = std::sqrt(1.0 - t * t);
  if (sin_angle > 0.0) {
    d_ratio = -rad_to_deg * ratio * c0 / (root * sin_angle);
    d_peak = -root * dc0 * rad_to_deg / sin_angle;
  }
  return true;
}

// v = sqrt|2theta0 - angle| of an end at angle, and its slopes from those of the angle.
void end_at(const geometry& g, double angle, double a_ds, double a_dd, double a_dt, double& v,
            double& v_ds, double& v_dd, double& v_dt) {
  v = std::sqrt(std::max(0.0, g.side * (g.twoth0 - angle)));
  v_ds = 0.0;
  v_dd = 0.0;
  v_dt = 0.0;
  if (v > 0.0) {
    v_ds = -g.side * a_ds / (2.0 * v);
    v_dd = -g.side * a_dd / (2.0 * v);
    v_dt = g.side * (1.0 - a_dt) / (2.0 * v);
  }
}

// The points of the quadrature of every piece, with the weight function and the slopes of
// both. The ratios and the peak position move the ends of the pieces (so every angle delta) and
// enter the weight directly; the slopes follow all of it.
void build_nodes(geometry& g) {
  const double abs_c0 = std::abs(g.c0);
  const double sign_c0 = g.c0 < 0.0 ? -1.0 : 1.0;
  // With one ratio 0 the weight is that ratio times a function of the other one: the ratio
  // cancels in the profile, which is the limit of the weight of the flat part alone.
  const double wmin = g.one_ratio ? 1.0 : 2.0 * std::min(g.sl, g.dl);

  g.nodes.clear();
  g.sum_w = g.sum_wt = g.sum_ws = g.sum_wd = 0.0;
  for (int ip = 0; ip < g.pieces; ++ip) {
    const piece& pc = g.part[static_cast<std::size_t>(ip)];
    const double len = pc.far - pc.near;
    for (int j = 0; j < pc.half; ++j) {
      const auto jj = static_cast<std::size_t>(pc.offset + j);
      const double wj = gl_weights[jj];
      for (int mirror = 0; mirror < 2; ++mirror) {
        // v from near (u = 0) to far (u = 1); delta = 2theta0 -+ v^2, and the factor of
        // the rule, d delta / d sx up to a constant, is len v.
        const double u = (1.0 + (mirror == 0 ? gl_abscissae[jj] : -gl_abscissae[jj])) / 2.0;
        const double v = pc.near + len * u;
        const double v_t = pc.near_dt + (pc.far_dt - pc.near_dt) * u;
        const double v_s = pc.near_ds + (pc.far_ds - pc.near_ds) * u;
        const double v_d = pc.near_dd + (pc.far_dd - pc.near_dd) * u;
        const double delta = g.twoth0 - g.side * v * v;
        const double ddelta_t = 1.0 - 2.0 * g.side * v * v_t;
        const double ddelta_s = -2.0 * g.side * v * v_s;
        const double ddelta_d = -2.0 * g.side * v * v_d;
        const double jac = len * v;
        const double jac_t = (pc.far_dt - pc.near_dt) * v + len * v_t;
        const double jac_s = (pc.far_ds - pc.near_ds) * v + len * v_s;
        const double jac_d = (pc.far_dd - pc.near_dd) * v + len * v_d;
        // cos and sin of delta from those of 2theta0 and of the small angle side v^2, and
        // k^2 - cos^2 2theta0 = sin(side v^2) sin(2theta0 + delta), which keeps its digits
        // next to the peak.
        const double cv = std::cos(g.side * v * v * deg_to_rad);
        const double sv = std::sin(g.side * v * v * deg_to_rad);
        double k = g.c0 * cv + g.s0 * sv;
        const double sin_delta = g.s0 * cv - g.c0 * sv;
        double dk = -sin_delta * deg_to_rad;  // d k / d delta
        double rad = sv * (g.s0 * k + g.c0 * sin_delta);
        if (std::abs(k) < 1.0e-15) {
          k = 1.0e-15;
          dk = 0.0;
          rad = k * k - g.c0 * g.c0;
        }
        const double abs_k = std::abs(k);
        const double inv_k = 1.0 / abs_k;
        double f = 0.0;
        double df_k = 0.0;   // d F / d k
        double df_c0 = 0.0;  // d F / d cos 2theta0
        if (rad > 0.0) {
          const double inv_rad = 1.0 / rad;
          f = abs_c0 * std::sqrt(inv_rad);
          df_k = -f * k * inv_rad;
          df_c0 = sign_c0 * k * k * inv_rad * std::sqrt(inv_rad);
        }
        // Weight, its slope with respect to F (k otherwise fixed) and to each ratio directly.
        double weight = 0.0;
        double dw_f = 0.0;
        double dw_s = 0.0;
        double dw_d = 0.0;
        if (pc.flat) {
          dw_f = wmin * inv_k;
          weight = dw_f * f;
          // In the limit of one ratio 0 the weight depends on neither ratio itself.
          if (!g.one_ratio) {
            if (g.dl > g.sl)
              dw_s = 2.0 * f * inv_k;
            else
              dw_d = 2.0 * f * inv_k;
          }
        } else {
          dw_f = g.a * inv_k;
          weight = (g.a * f - 1.0) * inv_k;
          dw_s = f * inv_k;
          dw_d = dw_s;
        }
        const double dw_delta = (dw_f * df_k - weight * (k < 0.0 ? -inv_k : inv_k)) * dk;

        const double wq = wj * jac;
        node nd;
        nd.delta = delta;
        nd.delta_t = ddelta_t;
        nd.delta_s = ddelta_s;
        nd.delta_d = ddelta_d;
        nd.omega = wq * weight;
        nd.omega_t = wj * jac_t * weight + wq * (dw_delta * ddelta_t + dw_f * df_c0 * g.dc0);
        nd.omega_s = wj * jac_s * weight + wq * (dw_s + dw_delta * ddelta_s);
        nd.omega_d = wj * jac_d * weight + wq * (dw_d + dw_delta * ddelta_d);
        g.sum_w += nd.omega;
        g.sum_wt += nd.omega_t;
        g.sum_ws += nd.omega_s;
        g.sum_wd += nd.omega_d;
        g.nodes.push_back(nd);
      }
    }
  }
}

void compute_geometry(geometry& g, double asym1, double asym2, double twoth0, bool use_hps) {
  g.valid = true;
  g.twoth0 = twoth0;
  g.asym1 = asym1;
  g.asym2 = asym2;
  g.use_hps = use_hps;
  const double tth0 = twoth0 * deg_to_rad;
  g.c0 = std::cos(tth0);
  g.s0 = std::sin(tth0);
  g.dc0 = -g.s0 * deg_to_rad;
  if (use_hps) {
    g.sl = (asym1 - asym2) / 2.0;
    g.dl = (asym1 + asym2) / 2.0;
  } else {
    g.sl = asym1;
    g.dl = asym2;
  }
  g.a = g.sl + g.dl;
  const double b = g.sl - g.dl;

  // Lowest angle, where the cone height equals S_L + D_L; where the cone reaches 0 or 180
  // degrees the range starts there.
  double lowest = 0.0;
  double low_da = 0.0;
  double low_dt = 0.0;
  if (!cone_angle(g.a, g.c0, g.dc0, lowest, low_da, low_dt))
    lowest = g.c0 * std::sqrt(1.0 + g.a * g.a) > 0.0 ? 0.0 : 180.0;
  g.side = lowest <= twoth0 ? 1.0 : -1.0;
  piece& rising = g.part[0];
  rising = piece{};
  end_at(g, lowest, low_da, low_da, low_dt, rising.far, rising.far_ds, rising.far_dd,
         rising.far_dt);
  g.pieces = rising.far > 0.0 ? 1 : 0;

  // S_L or D_L 0 and the other not: the overlap of sample and detector is 2 min(S_L, D_L) up
  // to where the cone height reaches |S_L - D_L| and the rising part beyond it shrinks with the
  // smaller ratio, so in the limit the whole range is flat, its far end the cone angle of the
  // other ratio. The profile then differs from the limit only in the square of the small ratio:
  // its slope with respect to it is 0.
  g.one_ratio = (g.sl == 0.0 || g.dl == 0.0) && std::abs(b) >= 1.0e-5;
  if (g.one_ratio) {
    rising.flat = true;
    if (g.sl == 0.0) rising.far_ds = 0.0;
    if (g.dl == 0.0) rising.far_dd = 0.0;
  }

  // Inflection angle, where the cone height equals |S_L - D_L|; at the peak when S_L or D_L is
  // 0, when they agree within 1e-5 or when no such angle exists. The rising part ends there
  // and the flat part runs on to the peak.
  double infl = 0.0;
  double infl_db = 0.0;
  double infl_dt = 0.0;
  const bool inside = cone_angle(b, g.c0, g.dc0, infl, infl_db, infl_dt) &&
                      std::abs(g.c0) < std::sqrt(1.0 + b * b) * std::abs(g.c0);
  if (g.pieces > 0 && inside && g.sl != 0.0 && g.dl != 0.0 && std::abs(b) >= 1.0e-5) {
    // b = S_L - D_L
    end_at(g, infl, infl_db, -infl_db, infl_dt, rising.near, rising.near_ds, rising.near_dd,
           rising.near_dt);
    piece& flat = g.part[1];
    flat = piece{};
    flat.flat = true;
    flat.far = rising.near;
    flat.far_ds = rising.near_ds;
    flat.far_dd = rising.near_dd;
    flat.far_dt = rising.near_dt;
    choose_rule(flat);
    g.pieces = 2;
  }
  choose_rule(rising);
  build_nodes(g);
}

}  // namespace

void gaussian(double x, double x0, double gamma, double& dgdt, double& dgdg, double& g) {
  gaussian_at(x - x0, gamma, dgdt, dgdg, g);
}

void lorentzian(double x, double x0, double gamma, double& dldt, double& dldg, double& l) {
  lorentzian_at(x - x0, gamma, dldt, dldg, l);
}

void psvoigtian(double x, double x0, double eta, double gamma, double& dprdt, double& dprdg,
                double& dprde, double& p) {
  pseudo_voigt_at(x - x0, eta, gamma, dprdt, dprdg, dprde, p);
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

void prof_val(Finger_Geometry_Type& saved, double eta, double gamma, double asym1, double asym2,
              double twoth, double twoth0, double& dprdt, double& dprdg, double& dprde,
              double& dprds, double& dprdd, double& profval, bool use_asym, bool use_hps) {
  if (!use_asym) {
    psvoigtian(twoth, twoth0, eta, gamma, dprdt, dprdg, dprde, profval);
    dprds = 0.0;
    dprdd = 0.0;
    return;
  }
  if (!saved.valid || saved.use_hps != use_hps || std::abs(twoth0 - saved.twoth0) > 1.0e-6 ||
      std::abs(asym1 - saved.asym1) > 1.0e-6 || std::abs(asym2 - saved.asym2) > 1.0e-6)
    compute_geometry(saved, asym1, asym2, twoth0, use_hps);
  const geometry& g = saved;

  if (g.pieces == 0) {
    // The cone meets the detector at the peak only (90 degrees): no broadening.
    psvoigtian(twoth, twoth0, eta, gamma, dprdt, dprdg, dprde, profval);
    dprds = 0.0;
    dprdd = 0.0;
    return;
  }

  // The profile is the quadrature sum of weight times pseudo-Voigt over the angles delta of the
  // cone, divided by the sum of the weights; the slopes are those of this ratio.
  double sum_p = 0.0;
  double sum_g = 0.0;
  double sum_e = 0.0;
  double sum_pt = 0.0;
  double sum_ps = 0.0;
  double sum_pd = 0.0;
  for (const node& nd : g.nodes) {
    double value = 0.0;
    double dv_delta = 0.0;
    double dv_gamma = 0.0;
    double dv_eta = 0.0;
    pseudo_voigt_at((twoth + twoth0) - nd.delta - twoth0, eta, gamma, dv_delta, dv_gamma, dv_eta,
                    value);
    const double dvalue = nd.omega * dv_delta;
    sum_p += nd.omega * value;
    sum_g += nd.omega * dv_gamma;
    sum_e += nd.omega * dv_eta;
    sum_pt += nd.omega_t * value + dvalue * nd.delta_t;
    sum_ps += nd.omega_s * value + dvalue * nd.delta_s;
    sum_pd += nd.omega_d * value + dvalue * nd.delta_d;
  }

  const double sum_w = g.sum_w == 0.0 ? 1.0 : g.sum_w;
  profval = sum_p / sum_w;
  dprdt = (sum_pt - profval * g.sum_wt) / sum_w;
  dprdg = sum_g / sum_w;
  dprde = sum_e / sum_w;
  const double ds = (sum_ps - profval * g.sum_ws) / sum_w;
  const double dd = (sum_pd - profval * g.sum_wd) / sum_w;
  if (use_hps) {
    dprds = (ds + dd) / 2.0;
    dprdd = (dd - ds) / 2.0;
  } else {
    dprds = ds;
    dprdd = dd;
  }
}

}  // namespace KSX_PowderProfiles_Finger
