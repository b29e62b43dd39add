// Constant-wavelength peak fit of graviel-2006, its output files and the resolution-file reader.
#include "graviel2006/fitting/peak_fit.h"
#include "graviel2006/generic/text_helpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "graviel2006/graphics/plot.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/startup.h"
#include "math/ksx_math_general.h"
#include "refine_support/ksx_powderprofiles_finger.h"
#include "refine_support/tof_profiles.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace graviel2006 {

namespace LSQ = KSX_Optimization_LSQ;
using fixfmt::F;
using fixfmt::I;

namespace {

// A number in a parameter name: one digit below 10, two from 10 on.
std::string name_number(int k) { return k < 10 ? I(k, 1) : I(k, 2); }

std::string left_adjusted(const std::string& s) {
  const auto p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(p);
}

// The numbers of a text, read left to right until a word is not a number.
std::vector<double> numbers_of(const std::string& text) {
  std::vector<double> v;
  std::istringstream in(text);
  std::string w;
  while (in >> w) {
    for (char& c : w)
      if (c == 'd' || c == 'D') c = 'e';
    char* end = nullptr;
    const double d = std::strtod(w.c_str(), &end);
    if (end == w.c_str() || *end != '\0') break;
    v.push_back(d);
  }
  return v;
}

int free_unit() {
  for (int u = 10; u < 500; ++u)
    if (!file_units::is_connected(u)) return u;
  return -1;
}

// Per-pass quantities of one peak component (Ka1 or Ka2).
struct Component {
  double intensity = 0.0, twoth = 0.0, fwhm = 0.0, eta = 0.0, dtt = 1.0;
  std::array<double, 4> wf{};  // width factors of U, V, W, Z
};

struct CW_Model_State {
  std::vector<double> full;
  int np = 0, nb = 2, first_peak = 12;
  int doublet = 1;
  std::array<double, 2> bx{};
  std::vector<Component> ka1, ka2;
  bool use_asym = false, use_hps = false;
} cw;

void component_widths(Component& c, double theta, double U, double V, double W, double Z,
                      double g) {
  const double t = std::tan(theta);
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

}  // namespace

void Reset_Peak_Fit_Table() {
  Fit_Settings = Peak_Fit_Settings{};
  for (auto& r : Fit_Peak_Table) r = Fit_Peak_Record{};
}

std::string Fit_Base_Name(const std::string& name) {
  const std::string t = fixfmt::trimmed(left_adjusted(name));
  const auto dot = t.rfind('.');
  if (dot != std::string::npos && dot >= 1) return t.substr(0, dot);
  return t;
}

namespace cw_diffraction_pv {

void set_nampar(int nb, int npk) {
  for (auto& n : Fit_State.nampar) n.clear();
  const char* globals[9] = {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti",
                            "V-Caglioti",    "W-Caglioti",  "Z-parameter", "Eta0-PV", "X-PV"};
  for (int i = 0; i < 9; ++i) Fit_State.nampar[i] = globals[i];
  for (int j = 1; j <= nb; ++j) Fit_State.nampar[8 + j] = "background_" + name_number(j);
  const char* per_peak[4] = {"Bragg_Pos_", "Intensity_", "Shf_Gamma_", "Shf_EtaPV_"};
  for (int k = 1; k <= npk; ++k)
    for (int m = 0; m < 4; ++m) {
      const int idx = 9 + nb + 4 * (k - 1) + m;
      if (idx < LSQ::Lsq_Max_Par) Fit_State.nampar[idx] = per_peak[m] + name_number(k);
    }
}

void Lay_CW_Vector() {
  auto& s = Fit_Settings;
  auto& v = Fit_State;
  v.pv[0] = s.ratio, v.code[0] = s.ratio_flag;
  v.pv[1] = s.S_L, v.code[1] = s.asymmetry_flags[0];
  v.pv[2] = s.D_L, v.code[2] = s.asymmetry_flags[1];
  for (int j = 0; j < 6; ++j) v.pv[3 + j] = s.profile[j], v.code[3 + j] = s.profile_flags[j];
  for (int j = 0; j < 2; ++j)
    v.pv[9 + j] = s.background[j].y, v.code[9 + j] = s.background_flags[j];
  int npk = 0;
  for (int r = 0; r < s.peak_count; ++r) {
    const auto& p = Fit_Peak_Table[r];
    if (p.use <= 0) continue;
    const int idx = 11 + 4 * npk;
    const double vals[4] = {p.position, p.height, p.width, p.eta_shift};
    for (int m = 0; m < 4; ++m) v.pv[idx + m] = vals[m], v.code[idx + m] = p.refine[m];
    ++npk;
  }
  v.np = 11 + 4 * npk;
  Fit_Lambda_Ratio = s.lambda1 != 0.0 ? s.lambda2 / s.lambda1 : 1.0;
  set_nampar(2, npk);
}

void Fit_CW_Model(int i, double x, double& y, const std::vector<double>& values,
                  std::vector<double>* derivatives) {
  const int np = Fit_State.np;
  auto& p = cw.full;
  const int npk = (np - cw.first_peak + 1) / 4;
  if (i == 1 || static_cast<int>(p.size()) != np) {
    p.assign(np, 0.0);
    std::size_t j = 0;
    for (int k = 0; k < np; ++k)
      p[k] = Fit_State.code[k] != 0 && j < values.size() ? values[j++] : Fit_State.pv[k];
    cw.np = np;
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
      const double s2 = std::clamp(Fit_Lambda_Ratio * std::sin(theta), -0.999999, 0.999999);
      const double theta2 = std::asin(s2);
      c2.twoth = theta2 * 114.59156;
      c2.dtt = Fit_Lambda_Ratio * std::cos(theta) / std::sqrt(1.0 - s2 * s2);
      c2.intensity = I0 * f * R;
      component_widths(c2, theta2, U, V, W, Z, g);
      c2.eta = eta0 + X * c2.twoth + e;
    }
  }
  const double R = p[0], f = 1.0 / (1.0 + R);
  const double S_L = p[1], D_L = p[2];
  // Background between the two points.
  const double x1 = cw.bx[0], x2 = cw.bx[1];
  const double s = x2 != x1 ? (x - x1) / (x2 - x1) : 0.0;
  const int nbv = cw.first_peak - 10;  // background heights at values 10 .. 9 + nb
  y = p[9] + s * (p[10] - p[9]);
  std::vector<double> d(derivatives ? np : 0, 0.0);
  double sum_all = 0.0, sum_ka2 = 0.0;
  for (int k = 0; k < npk; ++k) {
    const int b = cw.first_peak - 1 + 4 * k;
    const double I0 = p[b + 1];
    for (int comp = 0; comp < (cw.doublet == 1 ? 2 : 1); ++comp) {
      const Component& c = comp == 0 ? cw.ka1[k] : cw.ka2[k];
      if (c.fwhm <= 0.0) continue;
      const double r = std::abs(2.0 * (x - c.twoth) / c.fwhm);
      if (comp == 0 ? !(r < 80.0) : !(r <= 80.0)) continue;
      const double eta = comp == 0 ? std::max(c.eta, 1e-6) : c.eta;
      double dt, dg, de, ds, dd, phi;
      KSX_PowderProfiles_Finger::prof_val(eta, c.fwhm, S_L, D_L, x, c.twoth, dt, dg, de, ds, dd,
                                          phi, cw.use_asym, cw.use_hps);
      const double term = phi * c.intensity;
      y += term;
      sum_all += term;
      if (comp == 1) sum_ka2 += term;
      if (!derivatives) continue;
      const double ci = c.intensity;
      d[b] += dt * ci * (comp == 0 ? 1.0 : c.dtt);
      if (I0 != 0.0) d[b + 1] += term / I0;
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
    if (R != 0.0) d[0] = sum_ka2 / R - sum_all * f;
    d[9] = 1.0 - s;
    d[10] = s;
    (void)nbv;
    derivatives->clear();
    for (int k = 0; k < np; ++k)
      if (Fit_State.code[k] != 0) derivatives->push_back(d[k]);
  }
}

}  // namespace cw_diffraction_pv

double Brent_Root(const std::function<double(double)>& func, double x1, double x2,
                  double tolerance, bool& bracketed) {
  return KSX_Math_General::brent_root(func, x1, x2, tolerance, bracketed, 3e-8);
}

double TCH_Eta_Residual(double q, double eta_target) { return eta_target - KSX_Math_General::tch_eta(q); }

double TCH_FWHM_Residual(double hg, double h, double hl) { return h - KSX_Math_General::tch_fwhm(hg, hl); }

namespace {

void w(int u, const std::string& s) { file_units::write_line(u, s); }

void write_cw_listing(int u, const KSX_Diffraction_Patterns::Diffraction_Pattern& pat, int npk) {
  const auto& s = Fit_Settings;
  const auto& v = Fit_State;
  w(u, " ");
  w(u, " ");
  w(u, "            ------------------------------------ ");
  w(u, "                  --- PROGRAM: Corvek ---");
  w(u, "              (peak fitting of graviel-2006)");
  w(u, "                 (version 4.0 April - 2009) ");
  w(u, "            ------------------------------------ ");
  w(u, "");
  w(u, " => TITLE: " + pat.title);
  w(u, "");
  w(u, " => 2Theta range, peaks and cycles read ");
  w(u, " => 2Theta(init)    : " + F(s.background[0].x, 12, 6));
  w(u, " => 2Theta(fin )    : " + F(s.background[1].x, 12, 6));
  w(u, " => Number of peaks : " + I(npk, 5));
  w(u, " => Number of background points : " + I(2, 5));
  w(u, " => Number of cycles: " + I(s.cycles, 5));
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
  w(u, " => Background parameters");
  w(u, "      Scatt. Variable     Background  Flag");
  for (int j = 0; j < 2; ++j)
    w(u, F(s.background[j].x, 18, 4) + F(v.pv[9 + j], 18, 4) + I(v.code[9 + j], 4));
  w(u, "");
  w(u, "      Position      Intensity      D-Gamma         D-Eta          Flags");
  w(u, "");
  for (int k = 0; k < npk; ++k) {
    const int b = 11 + 4 * k;
    w(u, F(v.pv[b], 14, 6) + F(v.pv[b + 1], 14, 2) + F(v.pv[b + 2], 14, 6) +
             F(v.pv[b + 3], 14, 6) + fixfmt::X(5) + I(v.code[b], 3) + I(v.code[b + 1], 3) +
             I(v.code[b + 2], 3) + I(v.code[b + 3], 3));
  }
  int nref = 0;
  for (int k = 0; k < v.np; ++k) nref += v.code[k] != 0;
  w(u, "");
  w(u, " => Total number of refined parameters: " + I(nref, 4));
  w(u, "");
}

// Profile 1 after a fit: marked as holding calculated data, its fitted positions as the marks of
// one phase, drawn over the fitted range.
void show_fit(const KSX_Diffraction_Patterns::Diffraction_Pattern& pattern, const std::vector<double>& wy,
              const std::vector<double>& wc, const std::vector<double>& positions, double x1, double x2) {
  if (Profiles.empty() || &pattern != &Profiles[0].pattern) return;
  double ymin = wy[0], ymax = wy[0];
  for (std::size_t j = 0; j < wy.size(); ++j) {
    ymin = std::min({ymin, wy[j], wc[j]});
    ymax = std::max({ymax, wy[j], wc[j]});
  }
  const double d = ymax - ymin, e = 0.14 * d;
  ProfilePRFactive = 1;
  const bool was_loaded = PRF_Loaded;
  PRF_Loaded = true;
  PRF_Curve_Switches = {true, true, true};
  Limits.diff_baseline = ymin - e;
  Limits.prf_band = e;
  Limits.phase_count = 1;
  Limits.tick_top[0] = e - e / 28.0 * 10.0;
  Limits.tick_bottom[0] = e - e / 28.0 * 17.0;
  auto& r = Profiles[0].display;
  const int npk = static_cast<int>(positions.size());
  r.nphases = 1;
  r.nrefl = npk;
  r.ref_phase.assign(npk, 1);
  r.ref_pos = positions;
  r.hkl_code.assign(npk, 0);
  r.kv_index.assign(npk, 0);
  r.ref_label.assign(npk, std::string());
  Plot_Graph2D(1, x1, x2, ymin - 0.3 * d, ymax + 0.05 * d);
  PRF_Loaded = was_loaded;
}

bool report_close(int u, const std::string& path) {
  if (file_units::close(u) == file_units::IO_OK) return true;
  Show_Error_Box(" => Error writing file: " + path + " (" + file_units::failure_reason() + ")");
  return false;
}

}  // namespace

void Fit_CW_Run(const std::string& name, KSX_Diffraction_Patterns::Diffraction_Pattern& pattern,
                int& status) {
  using namespace cw_diffraction_pv;
  Fit_Chi2 = 0.0;
  Fit_Conditions.reached = false;
  Fit_Conditions.corrmax = 50;
  Fit_Conditions.icyc = Fit_Settings.cycles;
  int npk = 0;
  for (int r = 0; r < Fit_Settings.peak_count; ++r) npk += Fit_Peak_Table[r].use > 0;
  cw.doublet = 1;
  cw.nb = 2;
  cw.first_peak = 12;
  cw.bx = {Fit_Settings.background[0].x, Fit_Settings.background[1].x};
  const std::string base = Fit_Base_Name(name);

  Fit_State.np = 2 + 4 * npk + 9;
  int nref = 0;
  for (int k = 0; k < Fit_State.np; ++k) nref += Fit_State.code[k] != 0;
  Fit_Conditions.npvar = nref;
  cw.use_asym = Fit_State.pv[1] + Fit_State.pv[2] >= 1e-5;
  cw.use_hps = Fit_State.pv[2] <= 1e-5;
  if (cw.use_hps) Fit_State.pv[2] = 0.0;
  if (!KSX_PowderProfiles_Finger::tables_ready) KSX_PowderProfiles_Finger::init_prof_val();

  // Work points strictly inside the fitted range.
  const double x1 = cw.bx[0], x2 = cw.bx[1];
  std::vector<double> wx, wy, ww, wc;
  for (int j = 0; j < pattern.npts; ++j) {
    if (!(pattern.x[j] > x1 && pattern.x[j] < x2)) continue;
    const double var = j < static_cast<int>(pattern.sigma.size()) ? pattern.sigma[j] : 0.0;
    wx.push_back(pattern.x[j]);
    wy.push_back(pattern.y[j]);
    ww.push_back(var > 0.0 ? 1.0 / var : 1.0);
  }
  const int n = static_cast<int>(wx.size());
  // No point inside the range: nothing to fit, and no file is written.
  if (n == 0) {
    Show_Error_Box("No point of the pattern lies inside the fitted range!");
    status = 1;
    return;
  }
  wc.assign(n, 0.0);

  const std::string out_path = base + "_pf.out";
  const int lun = free_unit();
  if (lun < 0 || file_units::open(lun, out_path, file_units::Mode::Replace) != file_units::IO_OK) {
    Show_Error_Box(" => Error writing file: " + out_path + " (" + file_units::failure_reason() + ")");
    status = 1;
    return;
  }
  write_cw_listing(lun, pattern, npk);
  LSQ::marquardt_fit_v1(Fit_CW_Model, wx, wy, ww, wc, n, Fit_Conditions, Fit_State, lun, Fit_Chi2);
  while (!Fit_Conditions.reached) {
    const bool more = Ask_Continue_Fit
                          ? Ask_Continue_Fit()
                          : Ask_Yes_No("Convergence not reached!. Do you want continue?", "");
    if (!more) break;
    LSQ::marquardt_fit_v1(Fit_CW_Model, wx, wy, ww, wc, n, Fit_Conditions, Fit_State, lun,
                          Fit_Chi2);
  }
  // One last pass at the final values, so that the widths of the rows below are theirs.
  {
    std::vector<double> fv;
    for (int k = 0; k < Fit_State.np; ++k)
      if (Fit_State.code[k] != 0) fv.push_back(Fit_State.pv[k]);
    for (int j = 0; j < n; ++j) Fit_CW_Model(j + 1, wx[j], wc[j], fv, nullptr);
  }
  if (!report_close(lun, out_path)) status = 1;

  if (CW_Output_Options.irf) {
    const std::string irf_path = base + "_pf.IRF";
    const bool exists = std::filesystem::exists(irf_path);
    const int u = free_unit();
    if (u < 0 || file_units::open(u, irf_path, file_units::Mode::Append) != file_units::IO_OK) {
      Show_Error_Box(" => Error writing file: " + irf_path + " (" + file_units::failure_reason() + ")");
      status = 1;
    } else {
      if (!exists) {
        w(u, "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L");
        w(u, fixfmt::X(5) + I(npk, 3) + "    <<<< Include number of points in the following list");
      }
      const double S_L = Fit_State.pv[1], D_L = Fit_State.pv[2];
      for (int k = 0; k < npk; ++k) {
        const Component& c = cw.ka1[k];
        const double pos = Fit_State.pv[11 + 4 * k];
        if (c.fwhm < 1e-6 || c.eta > 1.0 || c.eta < 1e-6) {
          w(u, " " + F(pos, 12, 6) + " " + "    ******" + "    ******" + F(S_L, 12, 6) +
                   F(D_L, 12, 6));
          continue;
        }
        bool br = false;
        const double eta = c.eta, h = c.fwhm;
        const double q = Brent_Root([&](double t) { return TCH_Eta_Residual(t, eta); }, 0.0, 1.0,
                                    1e-6, br);
        const double hl = q * h;
        const double hg = Brent_Root([&](double t) { return TCH_FWHM_Residual(t, h, hl); }, 0.0,
                                     h, 1e-6, br);
        w(u, " " + F(pos, 12, 6) + " " + F(hg, 12, 6) + F(hl, 12, 6) + F(S_L, 12, 6) +
                 F(D_L, 12, 6));
      }
      if (!report_close(u, irf_path)) status = 1;
    }
  }

  // The fitted curve inside the range, the observed intensities elsewhere.
  if (static_cast<int>(pattern.ycalc.size()) < pattern.npts) pattern.ycalc.resize(pattern.npts);
  pattern.ycalc_allocated = true;
  int m = 0;
  for (int j = 0; j < pattern.npts; ++j)
    pattern.ycalc[j] = (pattern.x[j] > x1 && pattern.x[j] < x2 && m < n) ? wc[m++] : pattern.y[j];

  {
    std::vector<double> positions;
    for (int k = 0; k < npk; ++k) positions.push_back(Fit_State.pv[11 + 4 * k]);
    show_fit(pattern, wy, wc, positions, x1, x2);
  }
  // Write back: the refined values become the next starting values.
  auto& s = Fit_Settings;
  const auto& v = Fit_State.pv;
  s.ratio = v[0], s.S_L = v[1], s.D_L = v[2];
  for (int j = 0; j < 6; ++j) s.profile[j] = v[3 + j];
  s.background[0].y = v[9], s.background[1].y = v[10];
  int k = 0;
  for (int r = 0; r < s.peak_count; ++r) {
    auto& p = Fit_Peak_Table[r];
    if (p.use <= 0) continue;
    const int b = 11 + 4 * k++;
    p.position = v[b];
    p.height = v[b + 1] / (1.6064467 * v[b + 2]);
    p.width = v[b + 2];
    p.eta_shift = v[b + 3];
  }
}

namespace tof_diffraction {

namespace {
struct TOF_Model_State {
  std::vector<double> full;
  std::array<double, 2> bx{};
  std::vector<std::array<double, 4>> var;  // per peak: sigma2, and the factors d^4, d^2, 1
} tof;
}  // namespace

void set_nampar(int nb, int npk) {
  for (auto& n : Fit_State.nampar) n.clear();
  const char* globals[6] = {"Global-alpha", "Global-beta",  "Global-Sig-2",
                            "Global-Sig-1", "Global-Sig-0", "Global-eta"};
  for (int i = 0; i < 6; ++i) Fit_State.nampar[i] = globals[i];
  for (int j = 1; j <= nb; ++j) Fit_State.nampar[5 + j] = "background_" + name_number(j);
  const char* per_peak[6] = {"TOF___Pos_", "Intensity_", "Shf_Sigma_",
                             "Shf_Alpha_", "Shf__Beta_", "Shf___Eta_"};
  for (int k = 1; k <= npk; ++k)
    for (int m = 0; m < 6; ++m) {
      const int idx = 6 + nb + 6 * (k - 1) + m;
      if (idx < LSQ::Lsq_Max_Par) Fit_State.nampar[idx] = per_peak[m] + name_number(k);
    }
}

void Lay_TOF_Vector() {
  auto& s = Fit_Settings;
  auto& v = Fit_State;
  for (int j = 0; j < 6; ++j) v.pv[j] = s.profile[j], v.code[j] = s.profile_flags[j];
  for (int j = 0; j < 2; ++j)
    v.pv[6 + j] = s.background[j].y, v.code[6 + j] = s.background_flags[j];
  int npk = 0;
  for (int r = 0; r < s.peak_count; ++r) {
    const auto& p = Fit_Peak_Table[r];
    if (p.use <= 0) continue;
    const int idx = 8 + 6 * npk;
    const double vals[6] = {p.position,    p.height,     p.width,
                            p.alpha_shift, p.beta_shift, p.eta_shift};
    for (int m = 0; m < 6; ++m) v.pv[idx + m] = vals[m], v.code[idx + m] = p.refine[m];
    ++npk;
  }
  v.np = 8 + 6 * npk;
  set_nampar(2, npk);
}

void Fit_TOF_Model(int i, double x, double& y, const std::vector<double>& values,
                   std::vector<double>* derivatives) {
  const int np = Fit_State.np;
  const int npk = (np - 8) / 6;
  auto& p = tof.full;
  if (i == 1 || static_cast<int>(p.size()) != np) {
    p.assign(np, 0.0);
    std::size_t j = 0;
    for (int k = 0; k < np; ++k)
      p[k] = Fit_State.code[k] != 0 && j < values.size() ? values[j++] : Fit_State.pv[k];
    bool lorentz = std::abs(p[5]) > 1e-5 || Fit_State.code[5] == 1;
    tof.var.assign(npk, {});
    for (int k = 0; k < npk; ++k) {
      const int b = 8 + 6 * k;
      if (std::abs(p[b + 5]) > 1e-5 || Fit_State.code[b + 5] == 1) lorentz = true;
      const double d = p[b] / Fit_Settings.d_to_tof;
      const double d2 = d * d;
      const double s2 = (p[2] * d2 + p[3]) * d2 + p[4];
      tof.var[k] = s2 > 1e-4 ? std::array<double, 4>{s2, d2 * d2, d2, 1.0}
                             : std::array<double, 4>{s2, 0.0, 0.0, 0.0};
    }
    tof_profiles::with_lorentzian = lorentz;
  }
  const double x1 = tof.bx[0], x2 = tof.bx[1];
  const double s = x2 != x1 ? (x - x1) / (x2 - x1) : 0.0;
  y = p[6] + s * (p[7] - p[6]);
  std::vector<double> d(derivatives ? np : 0, 0.0);
  for (int k = 0; k < npk; ++k) {
    const int b = 8 + 6 * k;
    const double P = p[b], I0 = p[b + 1];
    const double dt = x - P;
    const double alpha = p[0] + p[b + 3], beta = p[1] + p[b + 4];
    const double h = 2.35482 * std::sqrt(std::abs(tof.var[k][0] + p[b + 2]));
    const double r = dt <= 0.0 ? alpha : beta;
    if (!(std::abs(dt) <= 15.0 * (1.3862944 / r + h))) continue;
    const double eta = p[5] + p[b + 5];
    double phi = 0.0;
    std::array<double, 6> dp{};
    tof_profiles::tof_jorgensen_vondreele(dt, alpha, beta, h, eta, phi,
                                          derivatives ? &dp : nullptr);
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
    derivatives->clear();
    for (int k = 0; k < np; ++k)
      if (Fit_State.code[k] != 0) derivatives->push_back(d[k]);
  }
}

}  // namespace tof_diffraction

namespace {

void write_tof_listing(int u, const KSX_Diffraction_Patterns::Diffraction_Pattern& pat, int npk) {
  const auto& s = Fit_Settings;
  const auto& v = Fit_State;
  w(u, " ");
  w(u, "            ------------------------------------ ");
  w(u, "                  --- PROGRAM: Corvek-TOF ---");
  w(u, "              (peak fitting of graviel-2006)");
  w(u, "                 (version 4.0 April - 2009) ");
  w(u, "            ------------------------------------ ");
  w(u, "");
  w(u, " => TITLE: " + pat.title);
  w(u, "");
  w(u, " => TOF range, peaks and cycles read ");
  w(u, " => TOF(init)       : " + F(s.background[0].x, 14, 3));
  w(u, " => TOF(fin )       : " + F(s.background[1].x, 14, 3));
  w(u, " => Number of peaks : " + I(npk, 5));
  w(u, " => Number of background points : " + I(2, 5));
  w(u, " => Number of cycles: " + I(s.cycles, 5));
  w(u, "");
  w(u, " => Global parameters          Flag");
  const char* labels[6] = {" => Global-Alpha", " => Global-Beta ", " => Sig-2       ",
                           " => Sig-1       ", " => Sig-0       ", " => Global-Eta  "};
  for (int j = 0; j < 6; ++j) w(u, labels[j] + F(v.pv[j], 14, 6) + I(v.code[j], 3));
  w(u, "");
  w(u, " => Background parameters");
  w(u, "      Scatt. Variable     Background  Flag");
  for (int j = 0; j < 2; ++j)
    w(u, F(s.background[j].x, 18, 4) + F(v.pv[6 + j], 18, 4) + I(v.code[6 + j], 4));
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
  int nref = 0;
  for (int k = 0; k < v.np; ++k) nref += v.code[k] != 0;
  w(u, "");
  w(u, " => Total number of refined parameters: " + I(nref, 4));
  w(u, "");
}

}  // namespace

void Fit_TOF_Run(const std::string& name, KSX_Diffraction_Patterns::Diffraction_Pattern& pattern,
                 int& status) {
  using namespace tof_diffraction;
  Fit_Chi2 = 0.0;
  Fit_Conditions.reached = false;
  Fit_Conditions.corrmax = 50;
  Fit_Conditions.icyc = Fit_Settings.cycles;
  int npk = 0;
  for (int r = 0; r < Fit_Settings.peak_count; ++r) npk += Fit_Peak_Table[r].use > 0;
  tof.bx = {Fit_Settings.background[0].x, Fit_Settings.background[1].x};
  const std::string base = Fit_Base_Name(name);
  Fit_State.np = 2 + 6 * npk + 6;
  int nref = 0;
  for (int k = 0; k < Fit_State.np; ++k) nref += Fit_State.code[k] != 0;
  Fit_Conditions.npvar = nref;

  const double x1 = tof.bx[0], x2 = tof.bx[1];
  std::vector<double> wx, wy, ww, wc;
  for (int j = 0; j < pattern.npts; ++j) {
    if (!(pattern.x[j] > x1 && pattern.x[j] < x2)) continue;
    const double var = j < static_cast<int>(pattern.sigma.size()) ? pattern.sigma[j] : 0.0;
    wx.push_back(pattern.x[j]);
    wy.push_back(pattern.y[j]);
    ww.push_back(var > 0.0 ? 1.0 / var : 1.0);
  }
  const int n = static_cast<int>(wx.size());
  if (n == 0) {
    Show_Error_Box("No point of the pattern lies inside the fitted range!");
    status = 1;
    return;
  }
  // Without a d-to-TOF coefficient no variance can be computed.
  if (Fit_Settings.d_to_tof == 0.0) {
    Show_Error_Box("The d to TOF coefficient is 0: type it or load an IRF file!");
    status = 1;
    return;
  }
  wc.assign(n, 0.0);
  const std::string out_path = base + "_pf.out";
  const int lun = free_unit();
  if (lun < 0 || file_units::open(lun, out_path, file_units::Mode::Replace) != file_units::IO_OK) {
    Show_Error_Box(" => Error writing file: " + out_path + " (" + file_units::failure_reason() + ")");
    status = 1;
    return;
  }
  write_tof_listing(lun, pattern, npk);
  LSQ::marquardt_fit_v1(Fit_TOF_Model, wx, wy, ww, wc, n, Fit_Conditions, Fit_State, lun,
                        Fit_Chi2);
  while (!Fit_Conditions.reached) {
    const bool more = Ask_Continue_Fit
                          ? Ask_Continue_Fit()
                          : Ask_Yes_No("Convergence not reached!. Do you want continue?", "");
    if (!more) break;
    LSQ::marquardt_fit_v1(Fit_TOF_Model, wx, wy, ww, wc, n, Fit_Conditions, Fit_State, lun,
                          Fit_Chi2);
  }
  {
    std::vector<double> fv;
    for (int k = 0; k < Fit_State.np; ++k)
      if (Fit_State.code[k] != 0) fv.push_back(Fit_State.pv[k]);
    for (int j = 0; j < n; ++j) Fit_TOF_Model(j + 1, wx[j], wc[j], fv, nullptr);
  }
  if (!report_close(lun, out_path)) status = 1;

  if (static_cast<int>(pattern.ycalc.size()) < pattern.npts) pattern.ycalc.resize(pattern.npts);
  pattern.ycalc_allocated = true;
  int m = 0;
  for (int j = 0; j < pattern.npts; ++j)
    pattern.ycalc[j] = (pattern.x[j] > x1 && pattern.x[j] < x2 && m < n) ? wc[m++] : pattern.y[j];

  {
    std::vector<double> positions;
    for (int k = 0; k < npk; ++k) positions.push_back(Fit_State.pv[8 + 6 * k]);
    show_fit(pattern, wy, wc, positions, x1, x2);
  }
  auto& s = Fit_Settings;
  const auto& v = Fit_State.pv;
  for (int j = 0; j < 6; ++j) s.profile[j] = v[j];
  s.background[0].y = v[6], s.background[1].y = v[7];
  int k = 0;
  for (int r = 0; r < s.peak_count; ++r) {
    auto& p = Fit_Peak_Table[r];
    if (p.use <= 0) continue;
    const int b = 8 + 6 * k++;
    p.position = v[b];
    p.height = v[b + 1];
    p.width = v[b + 2];
    p.alpha_shift = v[b + 3];
    p.beta_shift = v[b + 4];
    p.eta_shift = v[b + 5];
  }
}

void Load_IRF_File(const std::string& name, int& error) {
  IRF_Data = IRF_Data_Type{};
  const std::string path = fixfmt::trimmed(name) + ".irf";
  const int u = free_unit();
  if (u < 0 || file_units::open(u, path, file_units::Mode::Read) != file_units::IO_OK) {
    Show_Error_Box("Error when openning the IRF File: " + path);
    error = 1;
    return;
  }
  std::string line;
  if (file_units::read_line(u, line) != file_units::IO_OK) {
    file_units::close(u);
    Show_Error_Box("Error reading IRF File: " + path);
    error = 1;
    return;
  }
  auto& d = IRF_Data;
  d.title = left_adjusted(line.substr(0, std::min<std::size_t>(line.size(), 150)));
  if (const auto at = d.title.find("ireso"); at != std::string::npos) {
    std::string rest = left_adjusted(d.title.substr(at));
    const auto sp = rest.find(' ');
    rest = sp == std::string::npos ? std::string() : rest.substr(sp);
    const auto nums = numbers_of(rest);
    if (nums.size() == 1) d.ireso = static_cast<int>(std::lround(nums[0]));
  }
  auto take = [](const std::string& text, std::size_t count, double* out) {
    const auto v = numbers_of(text);
    if (v.size() < count) return false;
    std::copy_n(v.begin(), count, out);
    return true;
  };
  while (file_units::read_line(u, line) == file_units::IO_OK) {
    line = left_adjusted(line.substr(0, std::min<std::size_t>(line.size(), 150)));
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    std::string key = line.substr(0, 5);
    if (const auto b = key.find(' '); b != std::string::npos) key = key.substr(0, b);
    key = upper(key);
    const std::size_t col = key.size() == 3 ? 3 : key.size() == 4 ? 4 : 5;
    const std::string vals = line.size() > col ? line.substr(col) : std::string();
    double t[4];
    if (key == "JOBT") {
      std::istringstream in(vals);
      std::string word;
      in >> word;
      word = upper(word.substr(0, 4));
      const char* jobs[6] = {"XR", "XRC", "NEUT", "NEUC", "TOF", "TOFC"};
      for (int j = 0; j < 6; ++j)
        if (word == jobs[j]) d.job_type = j + 1, d.jobt = true;
    } else if (key == "PROF") {
      if (take(vals, 4, t)) {
        d.profile_code = static_cast<int>(std::lround(t[0]));
        std::copy_n(t + 1, 3, d.profile_shapes.begin());
        d.prof = true;
      }
    } else if (key == "THRG") {
      d.thrg = take(vals, 3, d.range.data());
    } else if (key == "WAVE") {
      d.wave = take(vals, 3, d.wave_values.data());
    } else if (key == "GEOM") {
      std::string word = upper(left_adjusted(vals).substr(0, 4));
      if (const auto b = word.find(' '); b != std::string::npos) word = word.substr(0, b);
      if (!word.empty()) {
        d.geom = true;
        if (word == "BRAG") d.geometry_code = 1;
        else if (word == "DEBY") d.geometry_code = 2;
        else if (word == "SYNC") d.geometry_code = 3;
        else if (word.rfind("PSD", 0) == 0) d.geometry_code = 4;
        else if (word == "TRMB") d.geometry_code = 5;
        else if (word == "TRMF") d.geometry_code = 6;
        const std::size_t vcol = d.geometry_code == 4 ? 9 : 10;
        if ((d.geometry_code == 3 || d.geometry_code == 4 || d.geometry_code == 5) &&
            line.size() > vcol)
          take(line.substr(vcol), 1, &d.geometry_value);
      }
    } else if (key == "CTHM") {
      d.cthm = take(vals, 1, &d.cthm_value);
    } else if (key == "RKK") {
      d.rkk = take(vals, 1, &d.rkk_value);
    } else if (key == "ASYM") {
      d.asym = take(vals, 2, d.asym_values.data());
    } else if (key == "D2TOF") {
      d.d2tof = take(vals, d.ireso == 6 ? 2 : 1, d.d2tof_values.data());
    } else if (key == "TWOTH") {
      d.twoth = take(vals, 1, &d.twoth_value);
    } else if (key == "TOFRG") {
      d.tofrg = take(vals, 3, d.range.data());
    } else if (key == "D2TOT") {
      d.d2tot = take(vals, 4, d.d2tot_values.data());
    } else if (key == "SIGMA") {
      d.sigma = take(vals, 3, d.sigma_values.data());
    } else if (key == "GAMMA") {
      d.gamma = take(vals, 3, d.gamma_values.data());
    } else if (key == "ALFBE") {
      d.alfbe = take(vals, 4, d.alfbe_values.data());
    } else if (key == "ALFBT") {
      d.alfbt = take(vals, 4, d.alfbt_values.data());
    } else {
      auto v = numbers_of(line);
      if (v.size() > 10) v.resize(10);
      if (v.size() == 1) {
        d.npoints = static_cast<int>(std::lround(v[0]));
      } else if (v.size() == 3 && d.nrows < 60) {
        std::copy_n(v.begin(), 3, d.points[d.nrows++].begin());
      } else if (v.size() == 6) {
        if (d.ninstr < 2) std::copy_n(v.begin(), 6, d.instr[d.ninstr].begin());
        ++d.ninstr;
        d.instrumental = true;
      }
    }
  }
  file_units::close(u);
  error = 0;
}

}  // namespace graviel2006
