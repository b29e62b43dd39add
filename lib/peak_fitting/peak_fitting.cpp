// Peak-profile fitting: the constant-wavelength and time-of-flight models, their vectors, runs
// and listings (ksx_peak_fitting.h).
#include "peak_fitting/ksx_peak_fitting.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "refine_support/ksx_powderprofiles_finger.h"
#include "refine_support/tof_profiles.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Peak_Fitting {

namespace LSQ = KSX_Optimization_LSQ;
using fixfmt::F;
using fixfmt::I;

namespace {

// A number in a parameter name: one digit below 10, two from 10 on.
std::string name_number(int k) { return k < 10 ? I(k, 1) : I(k, 2); }

using cw_diffraction_pv::Component;

void component_widths(Component& c, double theta, double U, double V, double W, double Z,
                      double g) {
  const double t = std::tan(theta);
  // A negative Caglioti sum gives a zero Gaussian width, not the NaN of its root (garbage).
  const double hg = std::sqrt(std::max(0.0, (U * t + V) * t + W));
  c.fwhm = hg + Z / std::cos(theta) + g;
  if (hg > 1e-4) {
    c.wf[0] = t * t / (2.0 * hg);
    c.wf[1] = t / (2.0 * hg);
    c.wf[2] = 1.0 / (2.0 * hg);
  } else {
    c.wf[0] = c.wf[1] = c.wf[2] = 0.0;
  }
  c.wf[3] = Z > 1e-6 ? 1.0 / std::cos(theta) : 0.0;
}

void w(int u, const std::string& s) { file_units::write_line(u, s); }

// Calls f(record, k) for each used record of the peak table, k counting them from 0.
template <class Fit, class F>
void each_used_peak(Fit& fit, F f) {
  int k = 0;
  for (int r = 0; r < fit.Fit_Settings.peak_count && r < Max_Fit_Peaks; ++r)
    if (fit.Fit_Peak_Table[r].use > 0) f(fit.Fit_Peak_Table[r], k++);
}

int refined_count(const LSQ::Lsq_State& v) {
  int nref = 0;
  for (int k = 0; k < v.np; ++k) nref += v.code[k] != 0;
  return nref;
}

// Names the vector of a model: its global values, nb background heights, then npk peaks of
// per_peak.size() values each, numbered from 1.
void name_vector(LSQ::Lsq_State& v, std::initializer_list<const char*> globals, int nb,
                 std::initializer_list<const char*> per_peak, int npk) {
  for (auto& n : v.nampar) n.clear();
  const int ng = static_cast<int>(globals.size()), nv = static_cast<int>(per_peak.size());
  int i = 0;
  for (const char* g : globals) v.nampar[i++] = g;
  for (int j = 1; j <= nb; ++j) v.nampar[ng - 1 + j] = "background_" + name_number(j);
  for (int k = 1; k <= npk; ++k) {
    int m = 0;
    for (const char* name : per_peak) {
      const int idx = ng + nb + nv * (k - 1) + m++;
      if (idx < LSQ::Lsq_Max_Par) v.nampar[idx] = name + name_number(k);
    }
  }
}

// The full vector of a model evaluation: the free values at the refined places, the vector's
// own values elsewhere.
void expand_values(const LSQ::Lsq_State& v, std::vector<double>& p, int np,
                   const std::vector<double>& values) {
  p.assign(np, 0.0);
  std::size_t j = 0;
  for (int k = 0; k < np; ++k) p[k] = v.code[k] != 0 && j < values.size() ? values[j++] : v.pv[k];
}

// The derivatives of the refined values, in vector order, out of those of the full vector.
void pack_derivatives(const LSQ::Lsq_State& v, const std::vector<double>& d,
                      std::vector<double>& derivatives) {
  derivatives.clear();
  for (int k = 0; k < v.np; ++k)
    if (v.code[k] != 0) derivatives.push_back(d[k]);
}

// Where x stands between the two background points (0 at the first, 1 at the second).
double background_fraction(const std::array<double, 2>& bx, double x) {
  // Two points at one x would divide by zero.
  return bx[1] != bx[0] ? (x - bx[0]) / (bx[1] - bx[0]) : 0.0;
}

// The heading of a listing: the banner of program, the title, and the range of the scattering
// variable (its two ends formatted by the caller), the peaks, background points and cycles.
void write_listing_head(const Peak_Fit_Type& fit, int u, const std::string& program, const std::string& subtitle,
                        const std::string& title, const std::string& variable,
                        const std::string& x1, const std::string& x2, int npk) {
  w(u, "            ------------------------------------ ");
  w(u, "                  --- PROGRAM: " + program + " ---");
  w(u, subtitle);
  w(u, "                 (version 4.0 April - 2009) ");
  w(u, "            ------------------------------------ ");
  w(u, "");
  w(u, " => TITLE: " + title);
  w(u, "");
  w(u, " => " + variable + " range, peaks and cycles read ");
  w(u, " => " + fixfmt::pad(variable + "(init)", 16) + ": " + x1);
  w(u, " => " + fixfmt::pad(variable + "(fin )", 16) + ": " + x2);
  w(u, " => Number of peaks : " + I(npk, 5));
  w(u, " => Number of background points : " + I(2, 5));
  w(u, " => Number of cycles: " + I(fit.Fit_Settings.cycles, 5));
}

// The two background points of a listing, their heights and flags at value first on.
void write_listing_background(const Peak_Fit_Type& fit, int u, int first) {
  w(u, " => Background parameters");
  w(u, "      Scatt. Variable     Background  Flag");
  for (int j = 0; j < 2; ++j)
    w(u, F(fit.Fit_Settings.background[j].x, 18, 4) + F(fit.Fit_State.pv[first + j], 18, 4) +
             I(fit.Fit_State.code[first + j], 4));
}

// The closing lines of a listing: the count of refined values.
void write_listing_total(const Peak_Fit_Type& fit, int u) {
  w(u, "");
  w(u, " => Total number of refined parameters: " + I(refined_count(fit.Fit_State), 4));
  w(u, "");
}

using Model = void (*)(Peak_Fit_Type&, int, double, double&, const std::vector<double>&,
                       std::vector<double>*);

// The Marquardt cycles, continued while the fit has not converged and the caller says so, then
// the model at the final values.
void run_cycles(Peak_Fit_Type& fit, Model model, Fit_Work& work, int lun,
                const std::function<bool()>& ask_continue) {
  const int n = work.size();
  work.yc.assign(n, 0.0);
  const LSQ::Marquardt_Model_V1 of_fit = [&fit, model](int i, double x, double& y,
                                                        const std::vector<double>& values,
                                                        std::vector<double>* derivatives) {
    model(fit, i, x, y, values, derivatives);
  };
  auto& c = fit.Fit_Conditions;
  auto& v = fit.Fit_State;
  LSQ::marquardt_fit_v1(of_fit, work.x, work.y, work.w, work.yc, n, c, v, lun, fit.Fit_Chi2);
  while (!c.reached) {
    if (!ask_continue || !ask_continue()) break;
    LSQ::marquardt_fit_v1(of_fit, work.x, work.y, work.w, work.yc, n, c, v, lun, fit.Fit_Chi2);
  }
  // The model once more at the values the fit kept: a cycle that failed leaves the curve and the
  // peak widths of a rejected trial, which the plot and the resolution rows would show beside
  // the refined positions (a wrong result).
  std::vector<double> fv;
  for (int k = 0; k < v.np; ++k)
    if (v.code[k] != 0) fv.push_back(v.pv[k]);
  for (int j = 0; j < n; ++j) model(fit, j + 1, work.x[j], work.yc[j], fv, nullptr);
}

void start_run(Peak_Fit_Type& fit) {
  fit.Fit_Chi2 = 0.0;
  fit.Fit_Conditions.reached = false;
  fit.Fit_Conditions.corrmax = 50;
  fit.Fit_Conditions.icyc = fit.Fit_Settings.cycles;
}

}  // namespace

void Reset_Peak_Fit_Table(Peak_Fit_Type& fit) {
  fit.Fit_Settings = Peak_Fit_Settings{};
  for (auto& r : fit.Fit_Peak_Table) r = Fit_Peak_Record{};
}

int Used_Peak_Count(const Peak_Fit_Type& fit) {
  int npk = 0;
  each_used_peak(fit, [&](const Fit_Peak_Record&, int) { ++npk; });
  return npk;
}

Fit_Work Work_Points(const std::vector<double>& x, const std::vector<double>& y,
                     const std::vector<double>& variance, int npts, double x1, double x2) {
  Fit_Work f;
  const int n = std::min({npts, static_cast<int>(x.size()), static_cast<int>(y.size())});
  for (int j = 0; j < n; ++j) {
    if (!(x[j] > x1 && x[j] < x2)) continue;
    const double var = j < static_cast<int>(variance.size()) ? variance[j] : 0.0;
    f.x.push_back(x[j]);
    f.y.push_back(y[j]);
    // A point without a positive sigma would get an infinite weight and a NaN fit, or a negative
    // weight, by which a misfit there would lower the sum of squares (garbage): it is weighted 1.
    f.w.push_back(var > 0.0 ? 1.0 / var : 1.0);
  }
  f.yc.assign(f.x.size(), 0.0);
  return f;
}

namespace cw_diffraction_pv {

void set_nampar(Peak_Fit_Type& fit, int nb, int npk) {
  name_vector(fit.Fit_State, {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti",
               "W-Caglioti", "Z-parameter", "Eta0-PV", "X-PV"},
              nb, {"Bragg_Pos_", "Intensity_", "Shf_Gamma_", "Shf_EtaPV_"}, npk);
}

void Lay_CW_Vector(Peak_Fit_Type& fit) {
  auto& s = fit.Fit_Settings;
  auto& v = fit.Fit_State;
  v.pv[0] = s.ratio, v.code[0] = s.ratio_flag;
  v.pv[1] = s.S_L, v.code[1] = s.asymmetry_flags[0];
  v.pv[2] = s.D_L, v.code[2] = s.asymmetry_flags[1];
  for (int j = 0; j < 6; ++j) v.pv[3 + j] = s.profile[j], v.code[3 + j] = s.profile_flags[j];
  for (int j = 0; j < 2; ++j)
    v.pv[9 + j] = s.background[j].y, v.code[9 + j] = s.background_flags[j];
  int npk = 0;
  each_used_peak(fit, [&](const Fit_Peak_Record& p, int k) {
    const int idx = 11 + 4 * k;
    const double vals[4] = {p.position, p.height, p.width, p.eta_shift};
    for (int m = 0; m < 4; ++m) v.pv[idx + m] = vals[m], v.code[idx + m] = p.refine[m];
    npk = k + 1;
  });
  v.np = 11 + 4 * npk;
  // Without a first wavelength the ratio would be infinite and every Ka2 angle and model value
  // NaN (garbage): the two lines are then taken as one.
  fit.Fit_Lambda_Ratio = s.lambda1 != 0.0 ? s.lambda2 / s.lambda1 : 1.0;
  set_nampar(fit, 2, npk);
}

void Fit_CW_Model(Peak_Fit_Type& fit, int i, double x, double& y, const std::vector<double>& values,
                  std::vector<double>* derivatives) {
  const int np = fit.Fit_State.np;
  auto& cw = fit.cw;
  auto& p = cw.full;
  const int npk = (np - cw.first_peak + 1) / 4;
  // Also before any pass has built the vector: reading it would run past its end.
  if (i == 1 || static_cast<int>(p.size()) != np) {
    expand_values(fit.Fit_State, p, np, values);
    const double R = p[0], f = 1.0 / (1.0 + R);
    const double U = p[3], V = p[4], W = p[5], Z = p[6], eta0 = p[7], X = p[8];
    cw.ka1.assign(npk, {});
    cw.ka2.assign(npk, {});
    for (int k = 0; k < npk; ++k) {
      const int b = cw.first_peak - 1 + 4 * k;
      const double P = p[b], I0 = p[b + 1], g = p[b + 2], e = p[b + 3];
      const double theta = P / 2.0 / 57.29578;
      Component& c1 = cw.ka1[k];
      component_widths(c1, theta, U, V, W, Z, g);
      c1.twoth = P;
      c1.eta = eta0 + X * P + e;
      c1.intensity = I0 * f;
      Component& c2 = cw.ka2[k];
      // A Ka2 sine of 1 or more has no arcsine (NaN, garbage) or a slope divided by zero: it is
      // kept just below 1.
      double s2 = fit.Fit_Lambda_Ratio * std::sin(theta);
      if (std::abs(s2) >= 1.0) s2 = std::copysign(0.999999, s2);
      const double theta2 = std::asin(s2);
      c2.twoth = theta2 * 114.59156;
      c2.dtt = fit.Fit_Lambda_Ratio * std::cos(theta) / std::sqrt(1.0 - s2 * s2);
      c2.intensity = I0 * f * R;
      component_widths(c2, theta2, U, V, W, Z, g);
      c2.eta = eta0 + X * c2.twoth + e;
    }
  }
  const double R = p[0], f = 1.0 / (1.0 + R);
  const double S_L = p[1], D_L = p[2];
  // The profile's quadrature tables are set up once, before its first asymmetric peak.
  if (cw.use_asym && !KSX_PowderProfiles_Finger::tables_ready) KSX_PowderProfiles_Finger::init_prof_val();
  // Background between the two points.
  const double s = background_fraction(cw.bx, x);
  y = p[9] + s * (p[10] - p[9]);
  std::vector<double> d(derivatives ? np : 0, 0.0);
  // sum_ka2_per_r: the Ka2 terms without their factor R.
  double sum_all = 0.0, sum_ka2 = 0.0, sum_ka2_per_r = 0.0;
  for (int k = 0; k < npk; ++k) {
    const int b = cw.first_peak - 1 + 4 * k;
    const double I0 = p[b + 1];
    for (int comp = 0; comp < (cw.doublet == 1 ? 2 : 1); ++comp) {
      const Component& c = comp == 0 ? cw.ka1[k] : cw.ka2[k];
      if (c.fwhm == 0.0) continue;  // no width: the window test would divide by zero
      const double r = std::abs(2.0 * (x - c.twoth) / c.fwhm);
      if (comp == 0 ? !(r < 80.0) : !(r <= 80.0)) continue;
      const double eta = comp == 0 ? std::max(c.eta, 1e-6) : c.eta;
      double dt, dg, de, ds, dd, phi;
      KSX_PowderProfiles_Finger::prof_val(eta, c.fwhm, S_L, D_L, x, c.twoth, dt, dg,
                                          de, ds, dd, phi, cw.use_asym, cw.use_hps);
      const double term = phi * c.intensity;
      y += term;
      sum_all += term;
      if (comp == 1) sum_ka2 += term, sum_ka2_per_r += phi * I0 * f;
      if (!derivatives) continue;
      const double ci = c.intensity;
      d[b] += dt * ci * (comp == 0 ? 1.0 : c.dtt);
      // An intensity of 0 would give 0/0 (NaN, garbage): its limit, the term without its
      // intensity, is taken instead.
      d[b + 1] += I0 != 0.0 ? term / I0 : phi * (comp == 0 ? f : f * R);
      d[b + 2] += dg * ci;
      d[b + 3] += de * ci;
      d[1] += ds * ci;
      d[2] += dd * ci;
      for (int m = 0; m < 4; ++m) d[3 + m] += dg * ci * c.wf[m];
      d[7] += de * ci;
      d[8] += de * ci * c.twoth;
    }
  }
  if (derivatives) {
    // A ratio of 0 gives 0/0 (NaN, garbage) for the first part: its limit, the Ka2 terms
    // without their factor R, is taken instead.
    d[0] = (R != 0.0 ? sum_ka2 / R : sum_ka2_per_r) - sum_all * f;
    d[9] = 1.0 - s;
    d[10] = s;
    pack_derivatives(fit.Fit_State, d, *derivatives);
  }
}

void Prepare_CW_Run(Peak_Fit_Type& fit) {
  start_run(fit);
  const int npk = Used_Peak_Count(fit);
  auto& cw = fit.cw;
  auto& v = fit.Fit_State;
  cw.doublet = 1;
  cw.first_peak = 12;
  cw.bx = {fit.Fit_Settings.background[0].x, fit.Fit_Settings.background[1].x};
  v.np = 2 + 4 * npk + 9;
  fit.Fit_Conditions.npvar = refined_count(v);
  cw.use_asym = v.pv[1] + v.pv[2] >= 1e-5;
  cw.use_hps = v.pv[2] <= 1e-5;
  if (cw.use_hps) v.pv[2] = 0.0;
}

void Run_CW_Cycles(Peak_Fit_Type& fit, Fit_Work& work, int lun,
                   const std::function<bool()>& ask_continue) {
  run_cycles(fit, Fit_CW_Model, work, lun, ask_continue);
}

void Peak_Shape(const Peak_Fit_Type& fit, int k, double& fwhm, double& eta) {
  fwhm = eta = 0.0;
  const auto& cw = fit.cw;
  if (k < 0 || k >= static_cast<int>(cw.ka1.size())) return;
  fwhm = cw.ka1[k].fwhm;
  eta = cw.ka1[k].eta;
}

void Store_CW_Results(Peak_Fit_Type& fit) {
  auto& s = fit.Fit_Settings;
  const auto& v = fit.Fit_State.pv;
  s.ratio = v[0], s.S_L = v[1], s.D_L = v[2];
  for (int j = 0; j < 6; ++j) s.profile[j] = v[3 + j];
  s.background[0].y = v[9], s.background[1].y = v[10];
  each_used_peak(fit, [&](Fit_Peak_Record& p, int k) {
    const int b = 11 + 4 * k;
    p.position = v[b];
    p.height = v[b + 1] / (1.6064467 * v[b + 2]);
    p.width = v[b + 2];
    p.eta_shift = v[b + 3];
  });
}

void Write_CW_Listing(const Peak_Fit_Type& fit, int u, const std::string& title,
                      const std::string& subtitle, int npk) {
  const auto& s = fit.Fit_Settings;
  const auto& v = fit.Fit_State;
  w(u, " ");
  w(u, " ");
  write_listing_head(fit, u, "Corvek", subtitle, title, "2Theta", F(s.background[0].x, 12, 6),
                     F(s.background[1].x, 12, 6), npk);
  w(u, " => Wave (A)               :" + F(s.lambda1, 14, 6) + F(s.lambda2, 14, 6));
  w(u, "");
  w(u, " => Global parameters                 Flag");
  w(u, " => Kalph2/Kalph1 ratio    :" + F(v.pv[0], 14, 6) + I(v.code[0], 3));
  w(u, " => Asymmetry parameter S_L:" + F(v.pv[1], 14, 6) + I(v.code[1], 3));
  w(u, " => Asymmetry parameter D_L:" + F(v.pv[2], 14, 6) + I(v.code[2], 3));
  w(u, "");
  w(u, "      Profile Parameters for Pseudo-Voigt");
  w(u, "        pV(x) = ETA* L(x) + (1-ETA)* G(x)");
  w(u, "    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT");
  w(u, "    ETA  = Eta0 + X * 2T ");
  w(u, "");
  const char* labels[6] = {" => Parameter  U           :", " => Parameter  V           :",
                           " => Parameter  W           :", " => Parameter  Z           :",
                           " => Parameter Eta0         :", " => Parameter  X           :"};
  for (int j = 0; j < 6; ++j) w(u, labels[j] + F(v.pv[3 + j], 14, 6) + I(v.code[3 + j], 3));
  w(u, "");
  write_listing_background(fit, u, 9);
  w(u, "");
  w(u, "      Position      Intensity      D-Gamma         D-Eta          Flags");
  w(u, "");
  for (int k = 0; k < npk; ++k) {
    const int b = 11 + 4 * k;
    w(u, F(v.pv[b], 14, 6) + F(v.pv[b + 1], 14, 2) + F(v.pv[b + 2], 14, 6) +
             F(v.pv[b + 3], 14, 6) + fixfmt::X(5) + I(v.code[b], 3) + I(v.code[b + 1], 3) +
             I(v.code[b + 2], 3) + I(v.code[b + 3], 3));
  }
  write_listing_total(fit, u);
}

}  // namespace cw_diffraction_pv

namespace tof_diffraction {

namespace {
// The FWHM of the Gaussian part of peak k (0-based) with its sigma shift.
double gauss_fwhm(const TOF_Model_State_Type& tof, int k, double sigma_shift) {
  return 2.35482 * std::sqrt(std::abs(tof.var[k][0] + sigma_shift));
}
}  // namespace

void set_nampar(Peak_Fit_Type& fit, int nb, int npk) {
  name_vector(fit.Fit_State, {"Global-alpha", "Global-beta", "Global-Sig-2", "Global-Sig-1", "Global-Sig-0",
               "Global-eta"},
              nb, {"TOF___Pos_", "Intensity_", "Shf_Sigma_", "Shf_Alpha_", "Shf__Beta_", "Shf___Eta_"},
              npk);
}

void Lay_TOF_Vector(Peak_Fit_Type& fit) {
  auto& s = fit.Fit_Settings;
  auto& v = fit.Fit_State;
  for (int j = 0; j < 6; ++j) v.pv[j] = s.profile[j], v.code[j] = s.profile_flags[j];
  for (int j = 0; j < 2; ++j)
    v.pv[6 + j] = s.background[j].y, v.code[6 + j] = s.background_flags[j];
  int npk = 0;
  each_used_peak(fit, [&](const Fit_Peak_Record& p, int k) {
    const int idx = 8 + 6 * k;
    const double vals[6] = {p.position,    p.height,     p.width,
                            p.alpha_shift, p.beta_shift, p.eta_shift};
    for (int m = 0; m < 6; ++m) v.pv[idx + m] = vals[m], v.code[idx + m] = p.refine[m];
    npk = k + 1;
  });
  v.np = 8 + 6 * npk;
  set_nampar(fit, 2, npk);
}

void Fit_TOF_Model(Peak_Fit_Type& fit, int i, double x, double& y, const std::vector<double>& values,
                   std::vector<double>* derivatives) {
  const auto& v = fit.Fit_State;
  const int np = v.np;
  const int npk = (np - 8) / 6;
  auto& tof = fit.tof;
  auto& p = tof.full;
  // Also before any pass has built the vector: reading it would run past its end.
  if (i == 1 || static_cast<int>(p.size()) != np) {
    expand_values(v, p, np, values);
    bool lorentz = std::abs(p[5]) > 1e-5 || v.code[5] == 1;
    tof.var.assign(npk, {});
    for (int k = 0; k < npk; ++k) {
      const int b = 8 + 6 * k;
      if (std::abs(p[b + 5]) > 1e-5 || v.code[b + 5] == 1) lorentz = true;
      const double d = p[b] / fit.Fit_Settings.d_to_tof;
      const double d2 = d * d;
      const double s2 = (p[2] * d2 + p[3]) * d2 + p[4];
      tof.var[k] = s2 > 1e-4 ? std::array<double, 4>{s2, d2 * d2, d2, 1.0}
                             : std::array<double, 4>{s2, 0.0, 0.0, 0.0};
    }
    tof.lorentz = lorentz;
  }
  const double s = background_fraction(tof.bx, x);
  y = p[6] + s * (p[7] - p[6]);
  std::vector<double> d(derivatives ? np : 0, 0.0);
  for (int k = 0; k < npk; ++k) {
    const int b = 8 + 6 * k;
    const double P = p[b], I0 = p[b + 1];
    const double dt = x - P;
    const double alpha = p[0] + p[b + 3], beta = p[1] + p[b + 4];
    const double h = gauss_fwhm(tof, k, p[b + 2]);
    const double r = dt <= 0.0 ? alpha : beta;
    if (!(std::abs(dt) <= 15.0 * (1.3862944 / r + h))) continue;
    const double eta = p[5] + p[b + 5];
    double phi = 0.0;
    std::array<double, 6> dp{};
    tof_profiles::with_lorentzian = tof.lorentz;
    tof_profiles::tof_jorgensen_vondreele(dt, alpha, beta, h, eta, phi, derivatives ? &dp : nullptr);
    y += I0 * phi;
    if (!derivatives) continue;
    d[0] += I0 * dp[0];
    d[1] += I0 * dp[1];
    for (int m = 0; m < 3; ++m) d[2 + m] += tof.var[k][1 + m] * I0 * dp[3];
    d[5] += I0 * dp[5];
    d[b] -= I0 * dp[2];
    d[b + 1] += phi;
    d[b + 2] += I0 * dp[3];
    d[b + 3] += I0 * dp[0];
    d[b + 4] += I0 * dp[1];
    d[b + 5] += I0 * dp[5];
  }
  if (derivatives) {
    d[6] = 1.0 - s;
    d[7] = s;
    pack_derivatives(v, d, *derivatives);
  }
}

void Prepare_TOF_Run(Peak_Fit_Type& fit) {
  start_run(fit);
  fit.tof.bx = {fit.Fit_Settings.background[0].x, fit.Fit_Settings.background[1].x};
  fit.Fit_State.np = 2 + 6 * Used_Peak_Count(fit) + 6;
  fit.Fit_Conditions.npvar = refined_count(fit.Fit_State);
}

void Run_TOF_Cycles(Peak_Fit_Type& fit, Fit_Work& work, int lun,
                    const std::function<bool()>& ask_continue) {
  run_cycles(fit, Fit_TOF_Model, work, lun, ask_continue);
}

void Peak_Shape(const Peak_Fit_Type& fit, int k, double& fwhm, double& eta) {
  fwhm = eta = 0.0;
  if (k < 0 || k >= static_cast<int>(fit.tof.var.size())) return;
  const auto& v = fit.Fit_State.pv;
  const int b = 8 + 6 * k;
  fwhm = gauss_fwhm(fit.tof, k, v[b + 2]);
  eta = v[5] + v[b + 5];
}

void Store_TOF_Results(Peak_Fit_Type& fit) {
  auto& s = fit.Fit_Settings;
  const auto& v = fit.Fit_State.pv;
  for (int j = 0; j < 6; ++j) s.profile[j] = v[j];
  s.background[0].y = v[6], s.background[1].y = v[7];
  each_used_peak(fit, [&](Fit_Peak_Record& p, int k) {
    const int b = 8 + 6 * k;
    p.position = v[b];
    p.height = v[b + 1];
    p.width = v[b + 2];
    p.alpha_shift = v[b + 3];
    p.beta_shift = v[b + 4];
    p.eta_shift = v[b + 5];
  });
}

void Write_TOF_Listing(const Peak_Fit_Type& fit, int u, const std::string& title,
                       const std::string& subtitle, int npk) {
  const auto& s = fit.Fit_Settings;
  const auto& v = fit.Fit_State;
  w(u, " ");
  write_listing_head(fit, u, "Corvek-TOF", subtitle, title, "TOF", F(s.background[0].x, 14, 3),
                     F(s.background[1].x, 14, 3), npk);
  w(u, "");
  w(u, " => Global parameters          Flag");
  const char* labels[6] = {" => Global-Alpha", " => Global-Beta ", " => Sig-2       ",
                           " => Sig-1       ", " => Sig-0       ", " => Global-Eta  "};
  for (int j = 0; j < 6; ++j) w(u, labels[j] + F(v.pv[j], 14, 6) + I(v.code[j], 3));
  w(u, "");
  write_listing_background(fit, u, 6);
  w(u, "");
  w(u, "    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags");
  w(u, "");
  for (int k = 0; k < npk; ++k) {
    const int b = 8 + 6 * k;
    std::string line = F(v.pv[b], 14, 6) + F(v.pv[b + 1], 14, 2);
    for (int m = 2; m < 6; ++m) line += F(v.pv[b + m], 14, 6);
    line += fixfmt::X(5);
    for (int m = 0; m < 6; ++m) line += I(v.code[b + m], 2);
    w(u, line);
  }
  write_listing_total(fit, u);
}

}  // namespace tof_diffraction

}  // namespace KSX_Peak_Fitting
