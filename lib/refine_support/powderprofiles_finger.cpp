// Pseudo-Voigt peaks with axial-divergence asymmetry: the symmetric pieces, the closed-form
// integrals of the weight function and the quadrature over the angles of the diffraction cone.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "math/ksx_exp_sp.h"
#include "refine_support/ksx_powderprofiles_finger.h"

namespace KSX_PowderProfiles_Finger {

namespace {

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
  g.sp_ready = false;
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
  // Without axial divergence (S_L = D_L = 0) the cone meets the detector at the peak only: the
  // range is empty, its width the rounding left by acos(cos 2theta0), and the quadrature over it
  // gives the symmetric profile within 1e-10 of its value and slopes of S_L and D_L of rounding
  // instead of their limit 0. The symmetric profile is taken, as at 90 degrees.
  if (g.sl == 0.0 && g.dl == 0.0) g.pieces = 0;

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

// The tables are constants of the program: nothing is left to copy.
void init_prof_val() { tables_ready = true; }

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

namespace {

typedef float v8f __attribute__((vector_size(32)));
typedef int v8i __attribute__((vector_size(32)));

// Eight floats from p into v.
[[gnu::always_inline]] inline void load8(const float* p, v8f& v) { __builtin_memcpy(&v, p, sizeof v); }

using ksx::exp_sp;

// The pseudo-Voigt of psvoigtian with the exponential of its Gaussian in single precision.
void pseudo_voigt_sp(double d, double eta, double gamma, double& dpdt, double& dpdg, double& dpde, double& p) {
  double g = 0.0, dgdt = 0.0, dgdg = 0.0;
  if (!(std::abs(d) / gamma > 6.0)) {
    const double t = gauss_scale * d / gamma;
    const double b = t * t;
    if (!(b > 87.0)) {
      float e = 0.0f;
      exp_sp<float, int>(static_cast<float>(-b), e);
      g = gauss_norm * static_cast<double>(e) / gamma;
      dgdg = (2.0 * b - 1.0) * g / gamma;
      dgdt = gauss_slope * d * g / (gamma * gamma);
    }
  }
  double l = 0.0, dldt = 0.0, dldg = 0.0;
  lorentzian_at(d, gamma, dldt, dldg, l);
  p = (1.0 - eta) * g + eta * l;
  dpdt = (1.0 - eta) * dgdt + eta * dldt;
  dpdg = (1.0 - eta) * dgdg + eta * dldg;
  dpde = l - g;
}

// The geometry of the peak in saved (rebuilt when it holds another); false, with the symmetric
// pseudo-Voigt and zero asymmetry slopes in the outputs, without asymmetry or where the cone
// meets the detector at the peak only (90 degrees: no broadening).
// The geometry of the peak in saved, rebuilt when it holds another; whether the quadrature
// applies (with asymmetry, where the cone has a range).
bool refresh_geometry(Finger_Geometry_Type& saved, double asym1, double asym2, double twoth0, bool use_asym,
                      bool use_hps) {
  // How the ratios are read is part of the key: a geometry kept from a call with the other
  // reading would take asym1 and asym2 for the wrong S_L and D_L.
  if (use_asym &&
      (!saved.valid || saved.use_hps != use_hps || std::abs(twoth0 - saved.twoth0) > 1.0e-6 ||
       std::abs(asym1 - saved.asym1) > 1.0e-6 || std::abs(asym2 - saved.asym2) > 1.0e-6))
    compute_geometry(saved, asym1, asym2, twoth0, use_hps);
  return use_asym && saved.pieces != 0;
}

bool cone_geometry(Finger_Geometry_Type& saved, double eta, double gamma, double asym1, double asym2,
                   double twoth, double twoth0, double& dprdt, double& dprdg, double& dprde, double& dprds,
                   double& dprdd, double& profval, bool use_asym, bool use_hps, bool sp) {
  if (refresh_geometry(saved, asym1, asym2, twoth0, use_asym, use_hps)) return true;
  if (sp) {
    pseudo_voigt_sp(twoth - twoth0, eta, gamma, dprdt, dprdg, dprde, profval);
  } else {
    psvoigtian(twoth, twoth0, eta, gamma, dprdt, dprdg, dprde, profval);
  }
  dprds = 0.0;
  dprdd = 0.0;
  return false;
}

// The profile and its slopes from the quadrature sums over the nodes.
void cone_ratio(const geometry& g, double sum_p, double sum_g, double sum_e, double sum_pt, double sum_ps,
                double sum_pd, double& dprdt, double& dprdg, double& dprde, double& dprds, double& dprdd,
                double& profval, bool use_hps) {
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

}  // namespace

void prof_val(Finger_Geometry_Type& saved, double eta, double gamma, double asym1, double asym2,
              double twoth, double twoth0, double& dprdt, double& dprdg, double& dprde,
              double& dprds, double& dprdd, double& profval, bool use_asym, bool use_hps) {
  if (!cone_geometry(saved, eta, gamma, asym1, asym2, twoth, twoth0, dprdt, dprdg, dprde, dprds, dprdd, profval,
                     use_asym, use_hps, false))
    return;
  const geometry& g = saved;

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

  cone_ratio(g, sum_p, sum_g, sum_e, sum_pt, sum_ps, sum_pd, dprdt, dprdg, dprde, dprds, dprdd, profval,
             use_hps);
}

namespace {

// The fields of a block of eight nodes in sp_nodes, each eight floats wide.
enum Sp_Field { F_Off, F_Delta_T, F_Delta_S, F_Delta_D, F_Omega, F_Omega_T, F_Omega_S, F_Omega_D, Sp_Fields };
constexpr std::size_t sp_block = 8 * Sp_Fields;

// The slopes of the weights are kept less the weight times their mean ratio to it (that of the
// sums): the slopes of the profile are the small differences of these terms, which single
// precision would lose if they were taken from the sums.
void build_sp_nodes(geometry& g) {
  const std::size_t n = g.nodes.size();
  const double sum_w = g.sum_w == 0.0 ? 1.0 : g.sum_w;
  const double mt = g.sum_wt / sum_w, ms = g.sum_ws / sum_w, md = g.sum_wd / sum_w;
  // The padding has zero weights: it adds nothing.
  g.sp_nodes.assign((n + 7) / 8 * sp_block, 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    const node& nd = g.nodes[i];
    float* const b = g.sp_nodes.data() + i / 8 * sp_block + i % 8;
    b[8 * F_Off] = static_cast<float>(nd.delta - g.twoth0);
    b[8 * F_Delta_T] = static_cast<float>(nd.delta_t);
    b[8 * F_Delta_S] = static_cast<float>(nd.delta_s);
    b[8 * F_Delta_D] = static_cast<float>(nd.delta_d);
    b[8 * F_Omega] = static_cast<float>(nd.omega);
    b[8 * F_Omega_T] = static_cast<float>(nd.omega_t - nd.omega * mt);
    b[8 * F_Omega_S] = static_cast<float>(nd.omega_s - nd.omega * ms);
    b[8 * F_Omega_D] = static_cast<float>(nd.omega_d - nd.omega * md);
  }
  g.sp_ready = true;
}

// The single-precision constants of a pseudo-Voigt of width gamma and mixing eta.
struct Pv8_Consts {
  float et, ga, inv_g, inv_g2, g2, gs, gn, gsl, ln, lsl;
};
Pv8_Consts pv8_consts(double eta, double gamma) {
  Pv8_Consts c;
  c.et = static_cast<float>(eta), c.ga = static_cast<float>(gamma);
  c.inv_g = 1.0f / c.ga, c.inv_g2 = c.inv_g * c.inv_g, c.g2 = c.ga * c.ga;
  c.gs = static_cast<float>(gauss_scale), c.gn = static_cast<float>(gauss_norm);
  c.gsl = static_cast<float>(gauss_slope), c.ln = static_cast<float>(lor_norm), c.lsl = static_cast<float>(lor_slope);
  return c;
}

// The pseudo-Voigt of pseudo_voigt_at at eight distances d in single precision, with its
// slopes with respect to the peak, gamma and eta (what a caller leaves unused is not computed).
// The Gaussian is zero beyond 6 FWHM, as in double, and where its exponential leaves the range.
[[gnu::always_inline]] inline void pv8(const Pv8_Consts& c, const v8f& d, v8f& p, v8f& dpdt, v8f& dpdg,
                                       v8f& dpde) {
  const v8f zero = {};
  const v8f t = c.gs * d * c.inv_g;
  const v8f bb = t * t;
  const v8f ad = d < 0.0f ? -d : d;
  const v8i off = (ad * c.inv_g > 6.0f) | (bb > 87.0f);
  v8f ex;
  exp_sp<v8f, v8i>(off ? zero : -bb, ex);
  const v8f g = off ? zero : c.gn * ex * c.inv_g;
  const v8f dgdg = (2.0f * bb - 1.0f) * g * c.inv_g;
  const v8f dgdt = c.gsl * d * g * c.inv_g2;
  const v8f d2 = 4.0f * d * d;
  const v8f iq = 1.0f / (c.g2 + d2);
  const v8f l = c.ln * c.ga * iq;
  const v8f dldt = c.lsl * c.ga * d * iq * iq;
  const v8f dldg = c.ln * (d2 - c.g2) * iq * iq;
  p = (1.0f - c.et) * g + c.et * l;
  dpdt = (1.0f - c.et) * dgdt + c.et * dldt;
  dpdg = (1.0f - c.et) * dgdg + c.et * dldg;
  dpde = l - g;
}

// The quadrature sums of prof_val over the nodes, eight at a time in single precision; the
// lanes are summed in double at the end.
__attribute__((target_clones("avx2", "default"))) void cone_sums_sp(const float* blocks, std::size_t nblocks,
                                                                    double base, double eta, double gamma,
                                                                    double (&sums)[6]) {
  const Pv8_Consts c = pv8_consts(eta, gamma);
  const float d0 = static_cast<float>(base);
  const v8f zero = {};
  v8f sp = zero, sg = zero, se = zero, spt = zero, sps = zero, spd = zero;
  for (std::size_t b = 0; b < nblocks; ++b) {
    const float* const q = blocks + b * sp_block;
    v8f off_f, w, om_t, om_s, om_d, de_t, de_s, de_d;
    load8(q + 8 * F_Off, off_f);
    v8f p, dpdt, dpdg, dpde;
    pv8(c, d0 - off_f, p, dpdt, dpdg, dpde);
    load8(q + 8 * F_Omega, w);
    load8(q + 8 * F_Omega_T, om_t);
    load8(q + 8 * F_Omega_S, om_s);
    load8(q + 8 * F_Omega_D, om_d);
    load8(q + 8 * F_Delta_T, de_t);
    load8(q + 8 * F_Delta_S, de_s);
    load8(q + 8 * F_Delta_D, de_d);
    const v8f dv = w * dpdt;
    sp += w * p;
    sg += w * dpdg;
    se += w * dpde;
    spt += om_t * p + dv * de_t;
    sps += om_s * p + dv * de_s;
    spd += om_d * p + dv * de_d;
  }
  const v8f* const acc[6] = {&sp, &sg, &se, &spt, &sps, &spd};
  for (int k = 0; k < 6; ++k) {
    double s = 0.0;
    for (int a = 0; a < 8; ++a) s += static_cast<double>((*acc[k])[a]);
    sums[k] = s;
  }
}

typedef double v4d_sp __attribute__((vector_size(32)));
typedef float v4f __attribute__((vector_size(16)));

// Eight doubles x[0 .. 7] less x0 as floats, and eight floats to doubles (in two halves of four,
// which AVX2 converts in registers). The vector is written to out: returned by value it would
// change the calling convention where AVX is not the baseline.
[[gnu::always_inline]] inline void floats_of(const double* x, double x0, v8f& out) {
  v4d_sp a, b;
  __builtin_memcpy(&a, x, sizeof a);
  __builtin_memcpy(&b, x + 4, sizeof b);
  const v4f fa = __builtin_convertvector(a - x0, v4f), fb = __builtin_convertvector(b - x0, v4f);
  out = __builtin_shufflevector(fa, fb, 0, 1, 2, 3, 4, 5, 6, 7);
}
[[gnu::always_inline]] inline void doubles_of(const v8f& v, double* to) {
  const v4d_sp a = __builtin_convertvector(__builtin_shufflevector(v, v, 0, 1, 2, 3), v4d_sp);
  const v4d_sp b = __builtin_convertvector(__builtin_shufflevector(v, v, 4, 5, 6, 7), v4d_sp);
  __builtin_memcpy(to, &a, sizeof a);
  __builtin_memcpy(to + 4, &b, sizeof b);
}

// The quadrature sums of prof_val over the nodes of g at eight points at once (dx: each point's
// distance from 2theta0), in single precision, node by node: sums[k][a] for point a.
__attribute__((target_clones("avx2", "default"))) void cone_points_sp(const geometry& g, const double* dx,
                                                                      double eta, double gamma,
                                                                      double (&sums)[6][8]) {
  const Pv8_Consts c = pv8_consts(eta, gamma);
  v8f base;
  floats_of(dx, 0.0, base);
  const v8f zero = {};
  // The gamma and eta slopes summed in single precision, each block of eight nodes apart; the
  // value and the three slopes of the ratio, which are small differences of their terms near 90
  // degrees, node by node in double.
  for (auto& row : sums)
    for (double& v : row) v = 0.0;
  v4d_sp exact[4][2] = {};  // the value, the 2theta0, S_L and D_L slope sums
  const std::size_t n = g.nodes.size();
  for (std::size_t i0 = 0; i0 < n; i0 += 8) {
    v8f sg = zero, se = zero;
    const float* const blk = g.sp_nodes.data() + i0 / 8 * sp_block;
    const std::size_t nb = std::min<std::size_t>(8, n - i0);
    for (std::size_t a = 0; a < nb; ++a) {
      const float* const b = blk + a;
      v8f p, dpdt, dpdg, dpde;
      pv8(c, base - b[8 * F_Off], p, dpdt, dpdg, dpde);
      const float w = b[8 * F_Omega];
      const v8f dv = w * dpdt;
      sg += w * dpdg;
      se += w * dpde;
      const v8f terms[4] = {w * p, b[8 * F_Omega_T] * p + dv * b[8 * F_Delta_T],
                            b[8 * F_Omega_S] * p + dv * b[8 * F_Delta_S], b[8 * F_Omega_D] * p + dv * b[8 * F_Delta_D]};
      for (int k = 0; k < 4; ++k) {
        exact[k][0] += __builtin_convertvector(__builtin_shufflevector(terms[k], terms[k], 0, 1, 2, 3), v4d_sp);
        exact[k][1] += __builtin_convertvector(__builtin_shufflevector(terms[k], terms[k], 4, 5, 6, 7), v4d_sp);
      }
    }
    double v[8];
    doubles_of(sg, v);
    for (int a = 0; a < 8; ++a) sums[1][a] += v[a];
    doubles_of(se, v);
    for (int a = 0; a < 8; ++a) sums[2][a] += v[a];
  }
  for (int k = 0; k < 4; ++k) {
    double* const to = sums[k == 0 ? 0 : 2 + k];
    __builtin_memcpy(to, &exact[k][0], sizeof exact[k][0]);
    __builtin_memcpy(to + 4, &exact[k][1], sizeof exact[k][1]);
  }
}

// The profile and its slopes from the single-precision sums of one point: the mean-ratio terms
// back, which the ratio takes off again in double.
void sp_ratio(const geometry& saved, double s0, double s1, double s2, double s3, double s4, double s5,
              double& dprdt, double& dprdg, double& dprde, double& dprds, double& dprdd, double& profval,
              bool use_hps) {
  const double profval_sum = s0 / (saved.sum_w == 0.0 ? 1.0 : saved.sum_w);
  cone_ratio(saved, s0, s1, s2, s3 + profval_sum * saved.sum_wt, s4 + profval_sum * saved.sum_ws,
             s5 + profval_sum * saved.sum_wd, dprdt, dprdg, dprde, dprds, dprdd, profval, use_hps);
}

// The single-precision quadrature at twoth on the geometry in saved (refreshed, with the
// quadrature) and its nodes.
void cone_sp_at(geometry& saved, double eta, double gamma, double twoth, double& dprdt, double& dprdg,
                double& dprde, double& dprds, double& dprdd, double& profval, bool use_hps) {
  if (!saved.sp_ready) build_sp_nodes(saved);
  // delta of a node is 2theta0 + off, so the node's distance twoth - delta = (twoth - 2theta0) - off.
  double sums[6];
  cone_sums_sp(saved.sp_nodes.data(), saved.sp_nodes.size() / sp_block, twoth - saved.twoth0, eta, gamma, sums);
  sp_ratio(saved, sums[0], sums[1], sums[2], sums[3], sums[4], sums[5], dprdt, dprdg, dprde, dprds, dprdd, profval,
           use_hps);
}

// The pseudo-Voigt at the m points of a window (pv: the routine of the precision), with zero
// asymmetry slopes, where the geometry refreshed in saved has no quadrature; false where it has.
typedef void Pv_Points(const double*, std::size_t, double, double, double, double*, double*, double*, double*);
bool symmetric_window(Finger_Geometry_Type& saved, double eta, double gamma, double asym1, double asym2,
                      const double* twoth, std::size_t m, double twoth0, double* profval, const Finger_Slopes* slopes,
                      bool use_asym, bool use_hps, Pv_Points* pv) {
  if (refresh_geometry(saved, asym1, asym2, twoth0, use_asym, use_hps)) return false;
  pv(twoth, m, twoth0, eta, gamma, profval, slopes ? slopes->dt : nullptr, slopes ? slopes->dg : nullptr,
     slopes ? slopes->de : nullptr);
  if (slopes)
    for (std::size_t q = 0; q < m; ++q) slopes->ds[q] = 0.0, slopes->dd[q] = 0.0;
  return true;
}

// The pseudo-Voigt of pseudo_voigt_sp at the m points x[q] for the peak at x0, eight points at a
// time in single precision (the distances taken in double first); the slopes where dt is given.
__attribute__((target_clones("avx2", "default"))) void pseudo_voigt_points_sp(
    const double* __restrict x, std::size_t m, double x0, double eta, double gamma, double* __restrict p,
    double* __restrict dt, double* __restrict dg, double* __restrict de) {
  const Pv8_Consts c = pv8_consts(eta, gamma);
  const auto put = [](double* to, const v8f& v, std::size_t n) {
    if (n == 8) {
      doubles_of(v, to);
    } else {
      double w[8];
      doubles_of(v, w);
      for (std::size_t a = 0; a < n; ++a) to[a] = w[a];
    }
  };
  for (std::size_t q = 0; q < m; q += 8) {
    const std::size_t n = std::min<std::size_t>(8, m - q);
    double xs[8];
    const double* xq = x + q;
    if (n < 8) {
      for (std::size_t a = 0; a < 8; ++a) xs[a] = a < n ? x[q + a] : x0;  // the padding at the peak
      xq = xs;
    }
    v8f d, pv, dpdt, dpdg, dpde;
    floats_of(xq, x0, d);
    pv8(c, d, pv, dpdt, dpdg, dpde);
    put(p + q, pv, n);
    if (dt == nullptr) continue;
    put(dt + q, dpdt, n);
    put(dg + q, dpdg, n);
    put(de + q, dpde, n);
  }
}

}  // namespace

void prof_val_sp(Finger_Geometry_Type& saved, double eta, double gamma, double asym1, double asym2,
                 double twoth, double twoth0, double& dprdt, double& dprdg, double& dprde,
                 double& dprds, double& dprdd, double& profval, bool use_asym, bool use_hps) {
  if (!cone_geometry(saved, eta, gamma, asym1, asym2, twoth, twoth0, dprdt, dprdg, dprde, dprds, dprdd, profval,
                     use_asym, use_hps, true))
    return;
  cone_sp_at(saved, eta, gamma, twoth, dprdt, dprdg, dprde, dprds, dprdd, profval, use_hps);
}

void prof_val_points_sp(Finger_Geometry_Type& saved, double eta, double gamma, double asym1, double asym2,
                        const double* twoth, std::size_t m, double twoth0, double* profval,
                        const Finger_Slopes* slopes, bool use_asym, bool use_hps) {
  if (m == 0 || symmetric_window(saved, eta, gamma, asym1, asym2, twoth, m, twoth0, profval, slopes, use_asym,
                                 use_hps, pseudo_voigt_points_sp))
    return;
  // Eight points at a time over the nodes (the padding at the peak).
  if (!saved.sp_ready) build_sp_nodes(saved);
  for (std::size_t q = 0; q < m; q += 8) {
    const std::size_t n = std::min<std::size_t>(8, m - q);
    double dx[8] = {};
    for (std::size_t a = 0; a < n; ++a) dx[a] = twoth[q + a] - saved.twoth0;
    double sums[6][8];
    cone_points_sp(saved, dx, eta, gamma, sums);
    for (std::size_t a = 0; a < n; ++a) {
      double dt = 0.0, dg = 0.0, de = 0.0, ds = 0.0, dd = 0.0;
      sp_ratio(saved, sums[0][a], sums[1][a], sums[2][a], sums[3][a], sums[4][a], sums[5][a], dt, dg, de, ds, dd,
               profval[q + a], use_hps);
      if (!slopes) continue;
      const std::size_t j = q + a;
      slopes->dt[j] = dt, slopes->dg[j] = dg, slopes->de[j] = de, slopes->ds[j] = ds, slopes->dd[j] = dd;
    }
  }
}

namespace {

typedef double v4d __attribute__((vector_size(32)));

// The pseudo-Voigt of pseudo_voigt_at at four distances d: the same operations on every element
// (the exponential of each element by std::exp), so the same bits. The slopes too when wanted.
[[gnu::always_inline]] inline void pseudo_voigt_4(const v4d& d, double eta, double gamma, bool slopes, v4d& p,
                                                  v4d& dpdt, v4d& dpdg, v4d& dpde) {
  const v4d zero = {};
  const v4d ad = d < 0.0 ? -d : d;
  const auto cut = ad / gamma > 6.0;
  const v4d t = gauss_scale * d / gamma;
  const v4d b = t * t;
  v4d e = zero;
  for (int a = 0; a < 4; ++a)
    if (!cut[a]) e[a] = std::exp(-b[a]);
  const v4d g = cut ? zero : gauss_norm * e / gamma;
  const v4d q = gamma * gamma + 4.0 * d * d;
  const v4d l = lor_norm * gamma / q;
  p = (1.0 - eta) * g + eta * l;
  if (!slopes) return;
  const v4d dgdg = cut ? zero : (2.0 * b - 1.0) * g / gamma;
  const v4d dgdt = cut ? zero : gauss_slope * d * g / (gamma * gamma);
  const v4d dldt = lor_slope * gamma * d / (q * q);
  const v4d dldg = lor_norm * (4.0 * d * d - gamma * gamma) / (q * q);
  dpdt = (1.0 - eta) * dgdt + eta * dldt;
  dpdg = (1.0 - eta) * dgdg + eta * dldg;
  dpde = l - g;
}

// The pseudo-Voigt at the m points x[q] for the peak at x0 (that of psvoigtian), four points at
// a time where the machine has the wider vectors; the slopes where dt is given.
__attribute__((target_clones("avx2", "default"))) void pseudo_voigt_points(
    const double* __restrict x, std::size_t m, double x0, double eta, double gamma, double* __restrict p,
    double* __restrict dt, double* __restrict dg, double* __restrict de) {
  std::size_t q = 0;
  for (; q + 4 <= m; q += 4) {
    v4d xv, pv, vt, vg, ve;
    __builtin_memcpy(&xv, x + q, sizeof xv);
    pseudo_voigt_4(xv - x0, eta, gamma, dt != nullptr, pv, vt, vg, ve);
    __builtin_memcpy(p + q, &pv, sizeof pv);
    if (dt == nullptr) continue;
    __builtin_memcpy(dt + q, &vt, sizeof vt);
    __builtin_memcpy(dg + q, &vg, sizeof vg);
    __builtin_memcpy(de + q, &ve, sizeof ve);
  }
  for (; q < m; ++q) {
    double vt = 0.0, vg = 0.0, ve = 0.0;
    pseudo_voigt_at(x[q] - x0, eta, gamma, vt, vg, ve, p[q]);
    if (dt == nullptr) continue;
    dt[q] = vt, dg[q] = vg, de[q] = ve;
  }
}

// The quadrature sums of prof_val over the nodes of g for four points x of the peak at twoth0 at
// once, each element summed in the node order as prof_val sums them; the slope sums too when
// wanted.
__attribute__((target_clones("avx2", "default"))) void cone_sums_4(const geometry& g, const double* x, double twoth0,
                                                                   double eta, double gamma, bool slopes,
                                                                   double (&sums)[6][4]) {
  v4d tt;
  __builtin_memcpy(&tt, x, sizeof tt);
  const v4d zero = {};
  v4d sp = zero, sg = zero, se = zero, spt = zero, sps = zero, spd = zero;
  for (const node& nd : g.nodes) {
    v4d value, dv_delta = zero, dv_gamma = zero, dv_eta = zero;
    pseudo_voigt_4((tt + twoth0) - nd.delta - twoth0, eta, gamma, slopes, value, dv_delta, dv_gamma, dv_eta);
    sp += nd.omega * value;
    if (!slopes) continue;
    const v4d dvalue = nd.omega * dv_delta;
    sg += nd.omega * dv_gamma;
    se += nd.omega * dv_eta;
    spt += nd.omega_t * value + dvalue * nd.delta_t;
    sps += nd.omega_s * value + dvalue * nd.delta_s;
    spd += nd.omega_d * value + dvalue * nd.delta_d;
  }
  const v4d* const acc[6] = {&sp, &sg, &se, &spt, &sps, &spd};
  for (int k = 0; k < 6; ++k)
    for (int a = 0; a < 4; ++a) sums[k][a] = (*acc[k])[a];
}

}  // namespace

void prof_val_points(Finger_Geometry_Type& saved, double eta, double gamma, double asym1, double asym2,
                     const double* twoth, std::size_t m, double twoth0, double* profval, const Finger_Slopes* slopes,
                     bool use_asym, bool use_hps) {
  if (m == 0 || symmetric_window(saved, eta, gamma, asym1, asym2, twoth, m, twoth0, profval, slopes, use_asym,
                                 use_hps, pseudo_voigt_points))
    return;
  // The quadrature on the geometry just refreshed (which the calls keep): four points at a time,
  // the rest point by point.
  std::size_t q = 0;
  for (; q + 4 <= m; q += 4) {
    double sums[6][4];
    cone_sums_4(saved, twoth + q, twoth0, eta, gamma, slopes != nullptr, sums);
    for (std::size_t a = 0; a < 4; ++a) {
      double dt = 0.0, dg = 0.0, de = 0.0, ds = 0.0, dd = 0.0;
      cone_ratio(saved, sums[0][a], sums[1][a], sums[2][a], sums[3][a], sums[4][a], sums[5][a], dt, dg, de, ds, dd,
                 profval[q + a], use_hps);
      if (!slopes) continue;
      slopes->dt[q + a] = dt, slopes->dg[q + a] = dg, slopes->de[q + a] = de;
      slopes->ds[q + a] = ds, slopes->dd[q + a] = dd;
    }
  }
  for (; q < m; ++q) {
    double dt = 0.0, dg = 0.0, de = 0.0, ds = 0.0, dd = 0.0;
    prof_val(saved, eta, gamma, asym1, asym2, twoth[q], twoth0, dt, dg, de, ds, dd, profval[q], true, use_hps);
    if (!slopes) continue;
    slopes->dt[q] = dt, slopes->dg[q] = dg, slopes->de[q] = de, slopes->ds[q] = ds, slopes->dd[q] = dd;
  }
}

}  // namespace KSX_PowderProfiles_Finger
