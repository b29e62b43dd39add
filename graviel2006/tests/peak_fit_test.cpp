// Constant-wavelength peak fits on simulated patterns with counting noise, their listing and
// resolution table read back, and the resolution-file reader.
#include <memory>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <sstream>
#include <utility>

#include "graviel2006/fitting/peak_fit.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/graphics/plot_export.h"
#include "graviel2006/io/xspace_conversion.h"
#include "platform/core/dialogs.h"
#include "graviel2006_test_support.h"
#include "refine_support/ksx_powderprofiles_finger.h"
#include "refine_support/tof_profiles.h"

namespace graviel2006 {
namespace {

using testing::read_file;
using testing::Session;
using testing::write_file;

constexpr double pi = 3.14159265358979323846;

// Unit-area pseudo-Voigt of FWHM h and Lorentzian fraction eta, written here from its definition.
double pseudo_voigt(double dx, double h, double eta) {
  const double g = 2.0 * std::sqrt(std::log(2.0) / pi) / h * std::exp(-4.0 * std::log(2.0) * dx * dx / (h * h));
  const double l = 2.0 / (pi * h) / (1.0 + 4.0 * dx * dx / (h * h));
  return eta * l + (1.0 - eta) * g;
}

struct True_Peak {
  double pos, area, fwhm, eta;
};

struct Case {
  const char* name;
  std::vector<True_Peak> peaks;
  double lambda1, lambda2, ratio;
  double S_L, D_L;  // asymmetry of the simulated instrument (known to the fit, kept fixed)
  double x1, x2;
};

// A pattern of the true peaks on a flat background of 50 counts, step 0.01 degrees, with Poisson
// counting noise (variances = counts).
Diffraction_Pattern simulate(const Case& c, unsigned seed) {
  Diffraction_Pattern p;
  std::mt19937 rng(seed);
  const double step = 0.01;
  const int n = static_cast<int>(std::lround((c.x2 - c.x1 + 1.0) / step));
  p.npts = n;
  p.title = std::string("simulated ") + c.name;
  p.scat_var = "2theta";
  if (!KSX_PowderProfiles_Finger::tables_ready) KSX_PowderProfiles_Finger::init_prof_val();
  for (int i = 0; i < n; ++i) {
    const double x = c.x1 - 0.5 + i * step;
    double y = 50.0;
    for (const auto& t : c.peaks) {
      // The Ka2 line at the angle the doublet's wavelengths give.
      const double th2 = std::asin(c.lambda2 / c.lambda1 * std::sin(t.pos * pi / 360.0)) * 360.0 / pi;
      const double comps[2][2] = {{t.pos, 1.0 / (1.0 + c.ratio)}, {th2, c.ratio / (1.0 + c.ratio)}};
      for (const auto& comp : comps) {
        double shape;
        if (c.S_L + c.D_L > 0) {
          // Axial divergence: the library's own profile (its shape is tested with that library).
          double a, b, d, e, f;
          KSX_PowderProfiles_Finger::prof_val(t.eta, t.fwhm, c.S_L, c.D_L, x, comp[0], a,
                                              b, d, e, f, shape, true, false);
        } else {
          shape = pseudo_voigt(x - comp[0], t.fwhm, t.eta);
        }
        y += t.area * comp[1] * shape;
      }
    }
    std::poisson_distribution<int> count(y);
    const double obs = count(rng);
    p.x.push_back(x);
    p.y.push_back(obs);
    p.sigma.push_back(std::max(obs, 1.0));
  }
  return p;
}

// Sets up the fit of the case: W gives the base width 0.1, widths and etas are reached through
// the per-peak shifts, the starting values are off the true ones.
void set_up(Graviel2006_Job& G, const Case& c) {
  G.Fitting.Peak_Fit = Peak_Fit_Type{};
  auto& s = G.Fitting.Peak_Fit.Fit_Settings;
  s.cycles = 60;
  s.lambda1 = c.lambda1, s.lambda2 = c.lambda2, s.ratio = c.ratio;
  s.S_L = c.S_L, s.D_L = c.D_L;
  s.profile = {0.0, 0.0, 0.01, 0.0, 0.3, 0.0};
  s.background[0] = {c.x1, 45.0, true};
  s.background[1] = {c.x2, 55.0, true};
  s.background_flags = {1, 1};
  s.peak_count = static_cast<int>(c.peaks.size());
  for (std::size_t k = 0; k < c.peaks.size(); ++k) {
    auto& r = G.Fitting.Peak_Fit.Fit_Peak_Table[k];
    r.position = c.peaks[k].pos + 0.02;
    r.height = c.peaks[k].area * 0.8;  // an integrated intensity between set-up and run
    r.width = 0.0;
    r.eta_shift = 0.0;
    r.use = 1;
    r.refine = {1, 1, 1, 1, 0, 0};
  }
  G.Fitting.CW_Output_Options = {};
  cw_diffraction_pv::Lay_CW_Vector(G.Fitting.Peak_Fit);
  G.Fitting.Ask_Continue_Fit = [] { return false; };
}

TEST(CwPeakFit, RecoversSimulatedPeaksWithinTheirDeviations) {
  const std::vector<Case> cases = {
      {"single", {{30.0, 400.0, 0.15, 0.4}}, 1.5406, 1.5406, 0.0, 0.0, 0.0, 29.0, 31.0},
      {"overlapped pair", {{40.0, 300.0, 0.12, 0.5}, {40.14, 200.0, 0.12, 0.5}}, 1.5406, 1.5406, 0.0, 0.0, 0.0, 39.2, 41.0},
      {"Cu doublet", {{60.0, 500.0, 0.14, 0.4}}, 1.54056, 1.54439, 0.5, 0.0, 0.0, 59.2, 61.0},
      {"asymmetric", {{12.0, 400.0, 0.12, 0.4}}, 1.5406, 1.5406, 0.0, 0.03, 0.02, 11.2, 12.8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session(std::string("cwfit_") + std::to_string(&c - cases.data()), {}, false);
    Graviel2006_Job& G = session.G;
    auto pattern = simulate(c, 17u + static_cast<unsigned>(&c - cases.data()));
    set_up(G, c);
    int status = 0;
    Fit_CW_Run(G, "sim.dat", pattern, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(session.errors().empty());
    const auto& v = G.Fitting.Peak_Fit.Fit_State;
    for (std::size_t k = 0; k < c.peaks.size(); ++k) {
      const int b = 11 + 4 * static_cast<int>(k);
      const auto& t = c.peaks[k];
      auto within = [&](double fitted, double truth, int idx, const char* what) {
        EXPECT_GT(v.spv[idx], 0.0) << what;
        EXPECT_LE(std::abs(fitted - truth), 3.5 * v.spv[idx]) << what << " fitted " << fitted << " true " << truth
                                                              << " sd " << v.spv[idx];
      };
      within(v.pv[b], t.pos, b, "position");
      within(v.pv[b + 1], t.area, b + 1, "area");
      within(0.1 + v.pv[b + 2], t.fwhm, b + 2, "fwhm");
      within(0.3 + v.pv[b + 3], t.eta, b + 3, "eta");
    }
    // The calculated profile: the fitted curve inside the range, the observed counts outside.
    ASSERT_EQ(static_cast<int>(pattern.ycalc.size()), pattern.npts);
    EXPECT_EQ(pattern.ycalc[0], pattern.y[0]);
    const auto peak = std::max_element(pattern.ycalc.begin(), pattern.ycalc.end()) - pattern.ycalc.begin();
    EXPECT_NEAR(pattern.x[peak], c.peaks[0].pos, 0.2);
  }
}

// Derivatives of the model against central differences, with every parameter refined, for a
// Ka1/Ka2 pair of peaks without and with axial-divergence asymmetry.
TEST(CwPeakFit, ModelDerivativesMatchFiniteDifferences) {
  for (const double asym : {0.0, 1.0}) {
    SCOPED_TRACE(asym);
    Session session("cwfit_derivatives", platform::Script{}.box(), false);
    Graviel2006_Job& G = session.G;
    Case c{"pair", {{40.0, 300.0, 0.12, 0.5}, {40.3, 200.0, 0.12, 0.5}}, 1.54056, 1.54439, 0.5, 0.03 * asym, 0.02 * asym,
           39.2, 41.0};
    set_up(G, c);
    G.Fitting.Peak_Fit.Fit_Settings.profile = {0.02, -0.01, 0.01, 0.005, 0.3, 0.002};
    cw_diffraction_pv::Lay_CW_Vector(G.Fitting.Peak_Fit);
    for (int k = 0; k < G.Fitting.Peak_Fit.Fit_State.np; ++k) G.Fitting.Peak_Fit.Fit_State.code[k] = 1;
    // A run on an empty pattern sets the model's range and switches, then refuses.
    Diffraction_Pattern empty;
    int status = 0;
    Fit_CW_Run(G, "unused", empty, status);
    EXPECT_EQ(status, 1);
    std::vector<double> vals(G.Fitting.Peak_Fit.Fit_State.pv.begin(), G.Fitting.Peak_Fit.Fit_State.pv.begin() + G.Fitting.Peak_Fit.Fit_State.np);
    for (double x : {39.9, 40.02, 40.31, 40.45}) {
      std::vector<double> d;
      double y;
      cw_diffraction_pv::Fit_CW_Model(G.Fitting.Peak_Fit, 1, x, y, vals, &d);
      ASSERT_EQ(static_cast<int>(d.size()), G.Fitting.Peak_Fit.Fit_State.np);
      for (int k = 0; k < G.Fitting.Peak_Fit.Fit_State.np; ++k) {
        if (k == 2) continue;  // D_L: the model works with its alternative form at small values
        // The asymmetric profile is a Gauss-Legendre sum whose order steps with the range and
        // whose cosines are rounded to single precision: it moves in small steps, which
        // differences of S_L and of the positions over 2e-3 smooth to a few hundredths.
        const bool position = k >= 11 && (k - 11) % 4 == 0;
        const bool stepped = asym != 0.0 && (k == 1 || position);
        const double h = stepped ? 2e-3 : std::max(1e-6, 1e-5 * std::abs(vals[k]));
        auto at = [&](double delta) {
          auto w = vals;
          w[k] += delta;
          double yy;
          cw_diffraction_pv::Fit_CW_Model(G.Fitting.Peak_Fit, 1, x, yy, w, nullptr);
          return yy;
        };
        const double fd = (at(h) - at(-h)) / (2 * h);
        // A position derivative leaves out the slow change of the width and eta with the angle
        // (and, with asymmetry, the profile routine gives that of its symmetric core): close,
        // not exact. Every other derivative is exact.
        const double tol = stepped ? 5e-2 : position ? 1e-2 : 1e-3;
        EXPECT_NEAR(d[k], fd, tol * (std::abs(fd) + 1.0)) << G.Fitting.Peak_Fit.Fit_State.nampar[k] << " at " << x;
      }
    }
  }
}

// A ratio of 0 (one line) and a peak of intensity 0, all refined: the derivatives by the ratio
// and by that intensity, quotients 0/0 as written, stay finite.
TEST(CwPeakFit, ZeroRatioAndZeroIntensityGiveFiniteDerivatives) {
  Session session("cwfit_zero_ratio", platform::Script{}.box(), false);
  Graviel2006_Job& G = session.G;
  Case c{"zero", {{40.0, 0.0, 0.12, 0.5}}, 1.54056, 1.54439, 0.0, 0.0, 0.0, 39.2, 41.0};
  set_up(G, c);
  cw_diffraction_pv::Lay_CW_Vector(G.Fitting.Peak_Fit);
  for (int k = 0; k < G.Fitting.Peak_Fit.Fit_State.np; ++k) G.Fitting.Peak_Fit.Fit_State.code[k] = 1;
  Diffraction_Pattern empty;
  int status = 0;
  Fit_CW_Run(G, "unused", empty, status);
  std::vector<double> vals(G.Fitting.Peak_Fit.Fit_State.pv.begin(), G.Fitting.Peak_Fit.Fit_State.pv.begin() + G.Fitting.Peak_Fit.Fit_State.np);
  ASSERT_EQ(vals[0], 0.0);
  ASSERT_EQ(vals[12], 0.0);
  std::vector<double> d;
  double y = 0;
  cw_diffraction_pv::Fit_CW_Model(G.Fitting.Peak_Fit, 1, 40.0, y, vals, &d);
  ASSERT_EQ(static_cast<int>(d.size()), G.Fitting.Peak_Fit.Fit_State.np);
  for (double v : d) EXPECT_TRUE(std::isfinite(v));
}

TEST(CwPeakFit, ListingAndResolutionTableReadBack) {
  Session session("cwfit_files", {}, false);
  Graviel2006_Job& G = session.G;
  Case c{"single", {{30.0, 400.0, 0.15, 0.4}}, 1.5406, 1.5406, 0.0, 0.0, 0.0, 29.0, 31.0};
  auto pattern = simulate(c, 5u);
  set_up(G, c);
  G.Fitting.CW_Output_Options.irf = true;
  int status = 0;
  Fit_CW_Run(G, "run.one.dat", pattern, status);
  ASSERT_EQ(status, 0);
  const std::string out = read_file("run.one_pf.out");
  EXPECT_NE(out.find("                  --- PROGRAM: Corvek ---"), std::string::npos);
  EXPECT_NE(out.find(" => TITLE: simulated single"), std::string::npos);
  EXPECT_NE(out.find(" => Number of peaks :     1"), std::string::npos);
  EXPECT_NE(out.find(" => Total number of refined parameters:    6"), std::string::npos);
  // The starting peak line: position, intensity, shifts and four flags.
  EXPECT_NE(out.find("     30.020000        320.00      0.000000      0.000000       1  1  1  1"), std::string::npos);

  // Resolution row: the refined position, and HG, HL that give back the fitted FWHM and eta
  // through the Thompson-Cox-Hastings relations.
  auto rows = [](const std::string& text) {
    std::vector<std::vector<double>> r;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L");
    std::getline(in, line);
    EXPECT_EQ(line, "       1    <<<< Include number of points in the following list");
    while (std::getline(in, line)) {
      std::istringstream l(line);
      std::vector<double> v;
      double d;
      while (l >> d) v.push_back(d);
      r.push_back(v);
    }
    return r;
  };
  auto r = rows(read_file("run.one_pf.IRF"));
  ASSERT_EQ(r.size(), 1u);
  ASSERT_EQ(r[0].size(), 5u);
  EXPECT_NEAR(r[0][0], G.Fitting.Peak_Fit.Fit_State.pv[11], 1e-6);
  const double hg = r[0][1], hl = r[0][2];
  const double h = std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                                4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5),
                            0.2);
  const double q = hl / h;
  EXPECT_NEAR(h, 0.1 + G.Fitting.Peak_Fit.Fit_State.pv[13], 2e-5);
  EXPECT_NEAR(1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q, 0.3 + G.Fitting.Peak_Fit.Fit_State.pv[14], 2e-5);
  // Write-back: the height of a unit-area pseudo-Voigt peak times the area, as the set-up offers it.
  EXPECT_NEAR(G.Fitting.Peak_Fit.Fit_Peak_Table[0].height * 1.6064467 * G.Fitting.Peak_Fit.Fit_Peak_Table[0].width, G.Fitting.Peak_Fit.Fit_State.pv[12], 1e-6);
  EXPECT_NEAR(G.Fitting.Peak_Fit.Fit_Settings.background[0].y, G.Fitting.Peak_Fit.Fit_State.pv[9], 0.0);

  // A second run appends its rows and keeps the heading.
  cw_diffraction_pv::Lay_CW_Vector(G.Fitting.Peak_Fit);
  Fit_CW_Run(G, "run.one.dat", pattern, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(rows(read_file("run.one_pf.IRF")).size(), 2u);
}

TEST(CwPeakFit, RefusedResolutionRowAndBaseNames) {
  Session session("cwfit_refused", platform::Script{}.box(), false);
  Graviel2006_Job& G = session.G;
  Case c{"single", {{30.0, 400.0, 0.15, 0.4}}, 1.5406, 1.5406, 0.0, 0.0, 0.0, 29.0, 31.0};
  auto pattern = simulate(c, 9u);
  set_up(G, c);
  // eta fixed above 1: the row cannot be split into Gaussian and Lorentzian widths.
  G.Fitting.Peak_Fit.Fit_Peak_Table[0].eta_shift = 0.9;
  G.Fitting.Peak_Fit.Fit_Peak_Table[0].refine = {1, 1, 1, 0, 0, 0};
  cw_diffraction_pv::Lay_CW_Vector(G.Fitting.Peak_Fit);
  G.Fitting.CW_Output_Options.irf = true;
  int status = 0;
  Fit_CW_Run(G, "nodot", pattern, status);
  const std::string irf = read_file("nodot_pf.IRF");
  EXPECT_NE(irf.find("     ******    ******    0.000000    0.000000"), std::string::npos) << irf;

  EXPECT_EQ(Fit_Base_Name("a.b.c"), "a.b");
  EXPECT_EQ(Fit_Base_Name("plain"), "plain");
  EXPECT_EQ(Fit_Base_Name(".hidden"), ".hidden");
  // Trailing blanks go, leading ones stay part of the name.
  EXPECT_EQ(Fit_Base_Name("  lead.dat  "), "  lead");

  // No point inside the range: nothing is fitted; the resolution table has its heading and the
  // listing its starting values, both written before the points are taken.
  G.Fitting.Peak_Fit.Fit_Settings.background[0].x = 100.0, G.Fitting.Peak_Fit.Fit_Settings.background[1].x = 101.0;
  status = 0;
  Fit_CW_Run(G, "empty.dat", pattern, status);
  EXPECT_EQ(status, 1);
  const std::string out = read_file("empty_pf.out");
  EXPECT_NE(out.find(" => Total number of refined parameters: "), std::string::npos);
  EXPECT_EQ(out.find("Marquardt"), std::string::npos) << out;
  const std::string head = read_file("empty_pf.IRF");
  EXPECT_EQ(std::count(head.begin(), head.end(), '\n'), 2) << head;
}

// A point with a zero sigma inside the range: weighted 1, not infinitely, so the fit stays finite.
TEST(CwPeakFit, AZeroSigmaInsideTheRangeKeepsTheFitFinite) {
  Session session("cwfit_zero_sigma", {}, false);
  Graviel2006_Job& G = session.G;
  Case c{"single", {{30.0, 400.0, 0.15, 0.4}}, 1.5406, 1.5406, 0.0, 0.0, 0.0, 29.0, 31.0};
  auto pattern = simulate(c, 5u);
  for (int j = 0; j < pattern.npts; ++j)
    if (std::abs(pattern.x[j] - 30.0) < 0.005) pattern.sigma[j] = 0.0;
  set_up(G, c);
  int status = 0;
  Fit_CW_Run(G, "zero_sigma.dat", pattern, status);
  ASSERT_EQ(status, 0);
  const auto& v = G.Fitting.Peak_Fit.Fit_State;
  EXPECT_TRUE(std::isfinite(G.Fitting.Peak_Fit.Fit_Chi2));
  for (int k = 0; k < v.np; ++k) EXPECT_TRUE(std::isfinite(v.pv[k]) && std::isfinite(v.spv[k])) << k;
  // The start was 0.02 off: the fit moves the peak onto its true place.
  EXPECT_GT(v.spv[11], 0.0);
  EXPECT_LE(std::abs(v.pv[11] - 30.0), 3.5 * v.spv[11]);
}

// A first wavelength of 0 (the wavelengths after a reset): the Ka2 line stands on the Ka1 line,
// as with two equal wavelengths, and does not vanish at 180 degrees with an infinite ratio.
TEST(CwPeakFit, AZeroFirstWavelengthPutsTheTwoLinesTogether) {
  auto model_at = [](double lambda1, double lambda2) {
    const auto job = std::make_unique<Graviel2006_Job>();
    Graviel2006_Job& G = *job;
    Case c{"single", {{30.0, 400.0, 0.15, 0.4}}, lambda1, lambda2, 0.5, 0.0, 0.0, 29.0, 31.0};
    set_up(G, c);
    cw_diffraction_pv::Prepare_CW_Run(G.Fitting.Peak_Fit);
    std::vector<double> free;
    const auto& v = G.Fitting.Peak_Fit.Fit_State;
    for (int k = 0; k < v.np; ++k)
      if (v.code[k] != 0) free.push_back(v.pv[k]);
    double y = 0.0;
    std::vector<double> derivatives;
    cw_diffraction_pv::Fit_CW_Model(G.Fitting.Peak_Fit, 1, 30.02, y, free, &derivatives);
    for (double d : derivatives) EXPECT_TRUE(std::isfinite(d));
    return y;
  };
  const double together = model_at(1.5406, 1.5406), zero_first = model_at(0.0, 1.5406);
  EXPECT_TRUE(std::isfinite(zero_first));
  EXPECT_NEAR(zero_first, together, 1e-9 * together);
}

// A ratio of 1 with one wavelength: each peak is two equal halves at one position, the same as
// one line of the whole intensity (ratio 0), with and without asymmetry.
TEST(CwPeakFit, ARatioOfOneWithOneWavelengthIsOnePeak) {
  auto model_at = [](double ratio, double S_L, double D_L, double x) {
    const auto job = std::make_unique<Graviel2006_Job>();
    Graviel2006_Job& G = *job;
    Case c{"single", {{30.0, 400.0, 0.15, 0.4}}, 1.5406, 1.5406, ratio, S_L, D_L, 29.0, 31.0};
    set_up(G, c);
    cw_diffraction_pv::Prepare_CW_Run(G.Fitting.Peak_Fit);
    std::vector<double> free;
    const auto& v = G.Fitting.Peak_Fit.Fit_State;
    for (int k = 0; k < v.np; ++k)
      if (v.code[k] != 0) free.push_back(v.pv[k]);
    double y = 0.0;
    cw_diffraction_pv::Fit_CW_Model(G.Fitting.Peak_Fit, 1, x, y, free, nullptr);
    return y;
  };
  for (const auto& [S_L, D_L] : {std::pair{0.0, 0.0}, std::pair{0.03, 0.02}})
    for (const double x : {29.9, 30.0, 30.02, 30.1}) {
      SCOPED_TRACE(::testing::Message() << S_L << " " << x);
      const double one_line = model_at(0.0, S_L, D_L, x);
      EXPECT_NEAR(model_at(1.0, S_L, D_L, x), one_line, 1e-9 * one_line);
    }
}

TEST(CwPeakFit, ParameterNames) {
  const auto job = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& G = *job;
  G.Fitting.Peak_Fit = Peak_Fit_Type{};
  cw_diffraction_pv::set_nampar(G.Fitting.Peak_Fit, 2, 12);
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_State.nampar[0], "Ka2/Ka1-ratio");
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_State.nampar[9], "background_1");
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_State.nampar[11 + 4 * 8], "Bragg_Pos_9");
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_State.nampar[11 + 4 * 11 + 3], "Shf_EtaPV_12");
  // Two used peaks of four (rows 1 and 3): the second used one is numbered 2.
  G.Fitting.Peak_Fit.Fit_Settings.peak_count = 4;
  G.Fitting.Peak_Fit.Fit_Peak_Table[1].use = 0;
  G.Fitting.Peak_Fit.Fit_Peak_Table[3].use = 0;
  G.Fitting.Peak_Fit.Fit_Peak_Table[2].position = 41.2;
  cw_diffraction_pv::Lay_CW_Vector(G.Fitting.Peak_Fit);
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_State.np, 19);
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_State.nampar[15], "Bragg_Pos_2");
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_State.pv[15], 41.2);
}

// Returning to the single plot mode empties the fit: 30 cycles, no peaks, every record used with
// position, intensity and width refined.
TEST(CwPeakFit, SinglePlotModeResetsTheFit) {
  Session session("cwfit_reset");
  Graviel2006_Job& G = session.G;
  G.Fitting.Peak_Fit.Fit_Settings.peak_count = 3;
  G.Fitting.Peak_Fit.Fit_Settings.cycles = 5;
  G.Fitting.Peak_Fit.Fit_Settings.profile[2] = 0.7;
  G.Fitting.Peak_Fit.Fit_Settings.background[0] = {1.0, 2.0, true};
  G.Fitting.Peak_Fit.Fit_Peak_Table[4].use = 0;
  G.Fitting.Peak_Fit.Fit_Peak_Table[4].refine = {0, 0, 0, 1, 1, 1};
  G.Fitting.Peak_Fit.Fit_Peak_Table[4].position = 12.0;
  Set_Menus_Single(G);
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_Settings.peak_count, 0);
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_Settings.cycles, 30);
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_Settings.profile[2], 0.0);
  EXPECT_FALSE(G.Fitting.Peak_Fit.Fit_Settings.background[0].defined);
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_Peak_Table[4].use, 1);
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_Peak_Table[4].position, 0.0);
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_Peak_Table[4].refine, (std::array<int, 6>{1, 1, 1, 0, 0, 0}));
}

TEST(IrfReader, KeywordsPointsAndInstrumentalLines) {
  Session session("irf", platform::Script{}.box(), false);
  Graviel2006_Job& G = session.G;
  write_file("inst.irf",
             "  Test instrument  ireso 6\n"
             "! comment\n"
             "JOBT XRAY\n"
             "geom psd 0.5\n"
             "WAVE 1.5406 1.5444 0.5\n"
             "D2TOF 7000.5 -1.5\n"
             "SIGMA 1.0 2.0 3.0\n"
             "asym 0.03 0.02\n"
             "  12\n"
             "10.0 0.1 0.02\n"
             "1 2\n"
             "0.01 -0.02 0.03 0.004 0.1 0.0\n");
  int error = -1;
  Load_IRF_File(G, "inst", error);
  ASSERT_EQ(error, 0);
  const auto& d = G.Fitting.IRF_Data;
  EXPECT_EQ(d.title, "Test instrument  ireso 6");
  EXPECT_EQ(d.ireso, 6);
  EXPECT_FALSE(d.jobt);
  EXPECT_EQ(d.job_type, 0);
  EXPECT_TRUE(d.geom);
  EXPECT_EQ(d.geometry_code, 4);
  EXPECT_DOUBLE_EQ(d.geometry_value, 0.5);
  EXPECT_TRUE(d.wave);
  EXPECT_DOUBLE_EQ(d.wave_values[1], 1.5444);
  EXPECT_TRUE(d.d2tof);
  EXPECT_DOUBLE_EQ(d.d2tof_values[1], -1.5);
  EXPECT_TRUE(d.sigma);
  EXPECT_DOUBLE_EQ(d.sigma_values[2], 3.0);
  EXPECT_TRUE(d.asym);
  EXPECT_DOUBLE_EQ(d.asym_values[0], 0.03);
  EXPECT_EQ(d.npoints, 12);
  EXPECT_EQ(d.nrows, 1);
  EXPECT_DOUBLE_EQ(d.points[0][2], 0.02);
  EXPECT_TRUE(d.instrumental);
  EXPECT_DOUBLE_EQ(d.instr[0][3], 0.004);

  write_file("title.irf", "only a title\n");
  Load_IRF_File(G, "title", error);
  EXPECT_EQ(error, 0);
  EXPECT_FALSE(G.Fitting.IRF_Data.wave || G.Fitting.IRF_Data.asym || G.Fitting.IRF_Data.instrumental || G.Fitting.IRF_Data.geom);

  write_file("one.irf", "t\nD2TOF 7000.5 -1.5\n");
  Load_IRF_File(G, "one", error);
  EXPECT_DOUBLE_EQ(G.Fitting.IRF_Data.d2tof_values[0], 7000.5);
  EXPECT_DOUBLE_EQ(G.Fitting.IRF_Data.d2tof_values[1], 0.0);

  Load_IRF_File(G, "missing", error);
  EXPECT_EQ(error, 1);
  ASSERT_FALSE(session.errors().empty());
  EXPECT_EQ(session.errors().back(), "Error when openning the IRF File: missing.irf");
}

// Keyword values are read free-format (commas separate too; the profile code must be an integer);
// lines without a keyword are read for numbers as GETNUM reads them (integer part, no D exponent).
TEST(IrfReader, FreeFormatValuesAndNumberLines) {
  Session session("irf_free", platform::Script{}.box(), false);
  Graviel2006_Job& G = session.G;
  write_file("free.irf",
             "title\n"
             "SIGMA 1.0,2.0,3.0\n"
             "PROF 2.5 0.1 0.2 0.3\n"
             "TOFRG 1000,5 20000\n"
             "12.7\n"
             "1d0 2 3\n");
  int error = -1;
  Load_IRF_File(G, "free", error);
  ASSERT_EQ(error, 0);
  const auto& d = G.Fitting.IRF_Data;
  EXPECT_TRUE(d.sigma);
  EXPECT_DOUBLE_EQ(d.sigma_values[1], 2.0);
  EXPECT_FALSE(d.prof);
  EXPECT_EQ(d.profile_code, 0);
  EXPECT_TRUE(d.tofrg);
  EXPECT_DOUBLE_EQ(d.range[2], 20000.0);
  EXPECT_EQ(d.npoints, 12);
  EXPECT_EQ(d.nrows, 0);

  write_file("prof.irf", "title\nPROF 7 0.1 0.2 0.3\n");
  Load_IRF_File(G, "prof", error);
  EXPECT_TRUE(G.Fitting.IRF_Data.prof);
  EXPECT_EQ(G.Fitting.IRF_Data.profile_code, 7);
  EXPECT_DOUBLE_EQ(G.Fitting.IRF_Data.profile_shapes[2], 0.3);
}

// A keyword line whose values cannot be read sets no flag and clears none: the flag an earlier
// line of the same keyword set stays, with the values of that line. A geometry line reads its
// value by its own word.
TEST(IrfReader, AnUnreadableLineKeepsTheFlagOfAnEarlierLine) {
  Session session("irf_repeat", platform::Script{}, false);
  Graviel2006_Job& G = session.G;
  write_file("repeat.irf",
             "title\n"
             "WAVE 1.5406 1.5444 0.5\nWAVE x\n"
             "SIGMA 1.0 2.0 3.0\nSIGMA\n"
             "D2TOF 7000.5\nD2TOF abc\n"
             "THRG 10 0.05 120\nTOFRG a b c\n"
             "CTHM 0.8\nCTHM -\n"
             "ALFBE 1 2 3 4\nALFBE 1 2\n"
             "GEOM SYNC 1.25\nGEOM XXXX 2.5\n");
  int error = -1;
  Load_IRF_File(G, "repeat", error);
  ASSERT_EQ(error, 0);
  const auto& d = G.Fitting.IRF_Data;
  EXPECT_TRUE(d.wave);
  EXPECT_DOUBLE_EQ(d.wave_values[1], 1.5444);
  EXPECT_TRUE(d.sigma);
  EXPECT_DOUBLE_EQ(d.sigma_values[2], 3.0);
  EXPECT_TRUE(d.d2tof);
  EXPECT_DOUBLE_EQ(d.d2tof_values[0], 7000.5);
  EXPECT_TRUE(d.thrg);
  EXPECT_FALSE(d.tofrg);
  EXPECT_DOUBLE_EQ(d.range[2], 120.0);
  EXPECT_TRUE(d.cthm);
  EXPECT_DOUBLE_EQ(d.cthm_value, 0.8);
  EXPECT_TRUE(d.alfbe);
  EXPECT_DOUBLE_EQ(d.alfbe_values[3], 4.0);
  // A geometry word that is none of the six sets the flag only: code and value stay.
  EXPECT_TRUE(d.geom);
  EXPECT_EQ(d.geometry_code, 3);
  EXPECT_DOUBLE_EQ(d.geometry_value, 1.25);
}

}  // namespace
}  // namespace graviel2006

namespace graviel2006 {
namespace {

// Back-to-back exponentials (rates a, b) convolved with a Gaussian of variance s2, written here
// from the closed form with the standard complementary error function.
double back_to_back(double dt, double a, double b, double s2) {
  const double n = a * b / (2.0 * (a + b));
  const double r = std::sqrt(2.0 * s2);
  const double u = 0.5 * a * (a * s2 + 2.0 * dt), v = 0.5 * b * (b * s2 - 2.0 * dt);
  return n * (std::exp(u) * std::erfc((a * s2 + dt) / r) + std::exp(v) * std::erfc((b * s2 - dt) / r));
}

TEST(TofPeakFit, RecoversBackToBackPeaksWithinTheirDeviations) {
  struct Tof_Peak {
    double pos, area, s2, alpha, beta;
  };
  struct Tof_Case {
    const char* name;
    std::vector<Tof_Peak> peaks;
  };
  const std::vector<Tof_Case> cases = {
      {"single", {{20000.0, 30000.0, 60.0, 0.09, 0.035}}},
      {"overlapped pair", {{19990.0, 20000.0, 50.0, 0.08, 0.03}, {20030.0, 12000.0, 50.0, 0.08, 0.03}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session(std::string("toffit_") + std::to_string(&c - cases.data()), {}, false);
    Graviel2006_Job& G = session.G;
    Diffraction_Pattern p;
    p.title = "simulated time of flight";
    p.scat_var = "TOF";
    std::mt19937 rng(31u + static_cast<unsigned>(&c - cases.data()));
    for (double x = 19800.0; x <= 20250.0; x += 2.0) {
      double y = 40.0;
      for (const auto& t : c.peaks) y += t.area * back_to_back(x - t.pos, t.alpha, t.beta, t.s2);
      std::poisson_distribution<int> count(y);
      const double obs = count(rng);
      p.x.push_back(x);
      p.y.push_back(obs);
      p.sigma.push_back(std::max(obs, 1.0));
    }
    p.npts = static_cast<int>(p.x.size());

    G.Fitting.Peak_Fit = Peak_Fit_Type{};
    auto& s = G.Fitting.Peak_Fit.Fit_Settings;
    s.cycles = 60;
    s.d_to_tof = 10000.0;
    // Sig-0 only: the variance 40 at every d; alpha 0.07, beta 0.04, no Lorentzian part.
    s.profile = {0.07, 0.04, 0.0, 0.0, 40.0, 0.0};
    s.background[0] = {19810.0, 35.0, true};
    s.background[1] = {20240.0, 45.0, true};
    s.background_flags = {1, 1};
    s.peak_count = static_cast<int>(c.peaks.size());
    for (std::size_t k = 0; k < c.peaks.size(); ++k) {
      auto& r = G.Fitting.Peak_Fit.Fit_Peak_Table[k];
      r.position = c.peaks[k].pos + 3.0;
      r.height = c.peaks[k].area * 0.8;
      r.refine = {1, 1, 1, 1, 1, 0};
    }
    const bool pair = c.peaks.size() > 1;
    if (pair) {
      // A pair shares its rates: the global alpha and beta are refined, not the shifts.
      s.profile_flags = {1, 1, 0, 0, 0, 0};
      for (std::size_t k = 0; k < c.peaks.size(); ++k) G.Fitting.Peak_Fit.Fit_Peak_Table[k].refine = {1, 1, 1, 0, 0, 0};
    }
    tof_diffraction::Lay_TOF_Vector(G.Fitting.Peak_Fit);
    G.Fitting.Ask_Continue_Fit = [] { return false; };
    int status = 0;
    Fit_TOF_Run(G, "tof.dat", p, status);
    ASSERT_EQ(status, 0);
    const auto& v = G.Fitting.Peak_Fit.Fit_State;
    for (std::size_t k = 0; k < c.peaks.size(); ++k) {
      const int b = 8 + 6 * static_cast<int>(k);
      const auto& t = c.peaks[k];
      auto within = [&](double fitted, double truth, int idx, const char* what) {
        EXPECT_GT(v.spv[idx], 0.0) << what;
        EXPECT_LE(std::abs(fitted - truth), 3.5 * v.spv[idx])
            << what << " fitted " << fitted << " true " << truth << " sd " << v.spv[idx];
      };
      within(v.pv[b], t.pos, b, "position");
      within(v.pv[b + 1], t.area, b + 1, "area");
      within(40.0 + v.pv[b + 2], t.s2, b + 2, "variance");
      if (pair) {
        within(v.pv[0], t.alpha, 0, "alpha");
        within(v.pv[1], t.beta, 1, "beta");
      } else {
        within(0.07 + v.pv[b + 3], t.alpha, b + 3, "alpha");
        within(0.04 + v.pv[b + 4], t.beta, b + 4, "beta");
      }
    }
    // The listing: its heading, and six two-column flags on each starting peak line.
    const std::string out = read_file("tof_pf.out");
    EXPECT_NE(out.find("                  --- PROGRAM: Corvek-TOF ---"), std::string::npos);
    EXPECT_NE(out.find(" => Number of peaks :     " + std::to_string(c.peaks.size())), std::string::npos);
    EXPECT_NE(out.find(pair ? "      1 1 1 0 0 0" : "      1 1 1 1 1 0"), std::string::npos);
    // Write-back of the refined values.
    EXPECT_EQ(G.Fitting.Peak_Fit.Fit_Peak_Table[0].position, v.pv[8]);
    EXPECT_EQ(G.Fitting.Peak_Fit.Fit_Peak_Table[0].height, v.pv[9]);
  }
}

TEST(TofPeakFit, NamesAndRefusals) {
  Session session("toffit_refused", platform::Script{}.box().box(), false);
  Graviel2006_Job& G = session.G;
  G.Fitting.Peak_Fit = Peak_Fit_Type{};
  tof_diffraction::set_nampar(G.Fitting.Peak_Fit, 2, 3);
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_State.nampar[0], "Global-alpha");
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_State.nampar[7], "background_2");
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_State.nampar[8 + 12], "TOF___Pos_3");
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_State.nampar[8 + 12 + 4], "Shf__Beta_3");
  G.Fitting.Peak_Fit.Fit_Settings.peak_count = 3;
  tof_diffraction::Lay_TOF_Vector(G.Fitting.Peak_Fit);
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_State.np, 26);

  // A coefficient of 0 (as after the reset) cannot give a d-spacing: refused, nothing written.
  Diffraction_Pattern p;
  p.x = {1.0, 2.0, 3.0};
  p.y = {1.0, 1.0, 1.0};
  p.sigma = {1.0, 1.0, 1.0};
  p.npts = 3;
  G.Fitting.Peak_Fit.Fit_Settings.background[0].x = 0.0, G.Fitting.Peak_Fit.Fit_Settings.background[1].x = 4.0;
  int status = 0;
  Fit_TOF_Run(G, "zero.dat", p, status);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(std::filesystem::exists("zero_pf.out"));

  // No point strictly inside the range: the plot ranges would be taken from empty arrays, so
  // nothing is fitted and the profile keeps no calculated curve.
  G.Fitting.Peak_Fit.Fit_Settings.d_to_tof = 1000.0;
  G.Fitting.Peak_Fit.Fit_Settings.background[0].x = 10.0, G.Fitting.Peak_Fit.Fit_Settings.background[1].x = 20.0;
  status = 0;
  Fit_TOF_Run(G, "empty.dat", p, status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(p.ycalc.empty());
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"The d to TOF coefficient is 0: type it or load an IRF file!",
                                                        "No point of the pattern lies inside the fitted range!"}));
  std::filesystem::remove("empty_pf.out");
}

}  // namespace
}  // namespace graviel2006

#include "graviel2006/io/prf_file.h"
#include "platform/pull_kit/pull_kit.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

// A region of the PbSO4 X-ray pattern (the 124 and 314 reflections, fitted together as Cu
// Ka1/Ka2 doublets) against the reflection positions of the cell, zero and displacement that the
// refinement program refines from the same data. The region lies above 60 degrees, where the
// example's control file stops its low-angle asymmetry: below it the refined peaks are asymmetric
// and their maxima lie up to half a step below the reflection positions, so a symmetric fit is
// not comparable there. The refined model's own calculated profile gives the positions within a
// tenth of a step; the observed profile within a tenth of a step and twice the fit's deviation
// (the counting noise and the refined cell's own deviation are of that size).
TEST(CwPeakFit, PbSO4RegionFallsOnTheRefinedReflections) {
  Session session("cwfit_pbso4", {}, false);
  Graviel2006_Job& G = session.G;
  const platform::Process_Result run = graviel2006::testing::refine_pbso4_example(session.dir);
  ASSERT_TRUE(run.started) << run.error;
  Diffraction_Pattern refined;
  Profile_Display_Record r;
  bool error = true;
  std::string message;
  Read_PRF_File(G, (session.dir / "pbso4.prf").string(), refined, r, error, message);
  ASSERT_FALSE(error) << message;
  const double step = refined.x[1] - refined.x[0];
  const double lo = 64.35, hi = 65.58;
  // The Ka1 lines of the region (each reflection is listed Ka1 then Ka2 under one label).
  std::vector<double> positions;
  for (int k = 0; k < r.nrefl; ++k)
    if (r.refl_pos[k] > lo && r.refl_pos[k] < hi && (k == 0 || r.refl_label[k] != r.refl_label[k - 1]))
      positions.push_back(r.refl_pos[k]);
  ASSERT_EQ(positions.size(), 2u);

  for (const bool observed : {false, true}) {
    SCOPED_TRACE(observed ? "observed profile" : "calculated profile");
    Diffraction_Pattern p = refined;
    if (!observed) p.y = p.ycalc;
    p.sigma.resize(p.npts);
    for (int i = 0; i < p.npts; ++i) p.sigma[i] = std::max(p.y[i], 1.0);
    auto y_at = [&](double x) { return p.y[static_cast<int>(std::lround((x - p.x[0]) / step))]; };
    G.Fitting.Peak_Fit = Peak_Fit_Type{};
    auto& s = G.Fitting.Peak_Fit.Fit_Settings;
    s.cycles = 60;
    s.lambda1 = 1.54056, s.lambda2 = 1.54433, s.ratio = 0.5;
    s.profile = {0.0, 0.0, 0.01, 0.0, 0.5, 0.0};
    s.background[0] = {lo, y_at(lo), true};
    s.background[1] = {hi, y_at(hi), true};
    s.background_flags = {1, 1};
    s.peak_count = 2;
    for (int k = 0; k < 2; ++k) {
      G.Fitting.Peak_Fit.Fit_Peak_Table[k].position = positions[k] + 0.01;
      G.Fitting.Peak_Fit.Fit_Peak_Table[k].height = (y_at(positions[k]) - s.background[0].y) * 0.1;
      G.Fitting.Peak_Fit.Fit_Peak_Table[k].refine = {1, 1, 1, 1, 0, 0};
    }
    cw_diffraction_pv::Lay_CW_Vector(G.Fitting.Peak_Fit);
    G.Fitting.Ask_Continue_Fit = [] { return false; };
    int status = 0;
    Fit_CW_Run(G, "pbso4.dat", p, status);
    ASSERT_EQ(status, 0);
    for (int k = 0; k < 2; ++k) {
      const double fitted = G.Fitting.Peak_Fit.Fit_State.pv[11 + 4 * k], sigma = G.Fitting.Peak_Fit.Fit_State.spv[11 + 4 * k];
      EXPECT_GT(sigma, 0.0);
      EXPECT_NEAR(fitted, positions[k], 0.1 * step + (observed ? 2.0 * sigma : 0.0)) << positions[k];
    }
  }
}

}  // namespace
}  // namespace graviel2006

namespace graviel2006 {
namespace {

// The fit set-up dialogs as loaded: their one-row grids tall enough for the row under its header,
// every field inside the dialog, and no field over another unless a group holds it.
TEST(FitSetupDialogs, OneRowGridsShowWholeWithoutOverlaps) {
  Session session("fit_dialog_grids", {}, false);
  constexpr int One_Row_Height = 30;  // a header and one row of cells, in dialog units
  const struct {
    int dialog;
    std::vector<int> one_row_grids;
  } cases[] = {{170, {1624, 1614, 1615, 1619}}, {178, {1052, 1053}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog);
    pull_kit::WDialogLoad(c.dialog);
    const platform::Dialog_Store& d = *platform::loaded_dialog(c.dialog);
    for (int g : c.one_row_grids) {
      ASSERT_NE(d.field(g), nullptr) << g;
      EXPECT_EQ(d.field(g)->cells.size(), 1u) << g;
      EXPECT_GE(d.field(g)->height, One_Row_Height) << g;
    }
    auto inside = [](const platform::Field& a, const platform::Field& o) {
      return o.x <= a.x && a.x + a.width <= o.x + o.width && o.y <= a.y && a.y + a.height <= o.y + o.height;
    };
    for (const platform::Field& a : d.fields) {
      EXPECT_LE(a.y + a.height, d.height) << a.id;
      EXPECT_LE(a.x + a.width, d.width) << a.id;
      for (const platform::Field& o : d.fields) {
        if (&a == &o || o.kind == platform::Field_Kind::Group || a.kind == platform::Field_Kind::Group) continue;
        const bool overlap = a.x < o.x + o.width && o.x < a.x + a.width && a.y < o.y + o.height && o.y < a.y + a.height;
        EXPECT_FALSE(overlap) << a.id << " over " << o.id;
      }
      // A group holds whole every field that starts inside it.
      if (a.kind != platform::Field_Kind::Group) continue;
      for (const platform::Field& o : d.fields) {
        if (&a != &o && o.y > a.y && o.y < a.y + a.height && o.x > a.x && o.x < a.x + a.width) {
          EXPECT_TRUE(inside(o, a)) << a.id << " around " << o.id;
        }
      }
    }
    pull_kit::WDialogUnload(c.dialog);
  }
}

// The peak grids of both set-ups (constant wavelength and time of flight) number their first 30
// rows; rows added beyond them stay unlabelled, and rows cut away take their labels with them.
TEST(FitSetupDialogs, PeakGridRowsLabelledOneToThirty) {
  Session session("fit_dialog_peak_rows", {}, false);
  for (const auto& [dialog, id] : {std::pair{170, 1625}, std::pair{178, 1630}}) {
    for (const int rows : {5, 12, 35}) {
      SCOPED_TRACE(std::to_string(dialog) + " " + std::to_string(rows));
      pull_kit::WDialogLoad(dialog);
      pull_kit::WDialogSelect(dialog);
      pull_kit::WGridRows(id, rows);
      const platform::Field& grid = *platform::loaded_dialog(dialog)->field(id);
      ASSERT_EQ(grid.grid.row_labels.size(), static_cast<std::size_t>(rows));
      for (int r = 1; r <= rows; ++r)
        EXPECT_EQ(grid.grid.row_labels[static_cast<std::size_t>(r - 1)], r <= 30 ? std::to_string(r) : "") << r;
      pull_kit::WDialogUnload(dialog);
    }
  }
}

// The set-up dialog: the intensity offered from height and width, the values typed taken back,
// a resolution file's wavelengths taken over, a bad peak row dropped, and the refusals.
TEST(CwFitSetup, DialogFillsTheVector) {
  Session session("cw_setup", platform::Script{}
                                  .box()  // no background line
                                  .push(170, 1050)
                                  .file("inst.irf")
                                  .change_cell(170, 1625, 6, 2, "")
                                  .change_cell(170, 1625, 2, 1, "41.25")
                                  .change(170, 1622, "1")
                                  .push(170, 1)
                                  .box());  // the bad row
  Graviel2006_Job& G = session.G;
  G.Fitting.Peak_Fit = Peak_Fit_Type{};
  int status = 0;
  Fit_CW_Setup(G, status);
  EXPECT_EQ(status, -1);
  write_file("inst.irf", "title\nWAVE 1.54056 1.54439 0.5\n");
  auto& s = G.Fitting.Peak_Fit.Fit_Settings;
  s.background[0] = {40.0, 10.0, true};
  s.background[1] = {43.0, 12.0, true};
  s.peak_count = 2;
  G.Fitting.Peak_Fit.Fit_Peak_Table[0].position = 41.2, G.Fitting.Peak_Fit.Fit_Peak_Table[0].height = 1000.0, G.Fitting.Peak_Fit.Fit_Peak_Table[0].width = 0.1;
  G.Fitting.Peak_Fit.Fit_Peak_Table[1].position = 42.0, G.Fitting.Peak_Fit.Fit_Peak_Table[1].height = 500.0, G.Fitting.Peak_Fit.Fit_Peak_Table[1].width = 0.1;
  Fit_CW_Setup(G, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(session.errors().back(), " Error in the Peak parameters on line:  2!");  // less its trailing blanks only
  EXPECT_TRUE(G.Fitting.CW_Output_Options.irf);
  EXPECT_DOUBLE_EQ(s.lambda2, 1.54439);
  EXPECT_DOUBLE_EQ(G.Fitting.Peak_Fit.Fit_State.pv[0], 0.5);
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_Peak_Table[1].use, 0);
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_State.np, 15);
  EXPECT_DOUBLE_EQ(G.Fitting.Peak_Fit.Fit_State.pv[11], 41.25);
  EXPECT_NEAR(G.Fitting.Peak_Fit.Fit_State.pv[12], 160.64467, 1e-4);
}

// The set-up dialogs take only their push buttons: a repaint of the main window meanwhile is
// passed over. The chosen resolution file loses only its trailing blanks, so a name that begins
// with a blank is the file loaded.
TEST(CwFitSetup, TakesOnlyItsButtonsAndKeepsALeadingBlankOfTheResolutionFile) {
  for (const bool tof : {false, true}) {
    const int id = tof ? 178 : 170;
    Session session(tof ? "tof_setup_irf_blank" : "cw_setup_irf_blank", platform::Script{}
                                                                         .event(platform::Event{platform::Event_Expose, 0, 0})
                                                                         .push(id, 1050)
                                                                         .file(" lead.irf   ")
                                                                         .push(id, 2));
    Graviel2006_Job& G = session.G;
    write_file(" lead.irf", "title\nWAVE 1.54056 1.54439 0.5\nD2TOF 7000.5\n");
    std::filesystem::remove("lead.irf");
    G.Fitting.Peak_Fit = Peak_Fit_Type{};
    auto& s = G.Fitting.Peak_Fit.Fit_Settings;
    s.background[0] = {40.0, 10.0, true};
    s.background[1] = {43.0, 12.0, true};
    s.peak_count = 1;
    G.Store.Plot_Mode = "none";
    Plot_ReMake(G);
    ASSERT_NE(G.Plot.Plot_Bitmap, 0);
    platform::Windows.at(0).drawing.primitives.clear();
    int status = 0;
    tof ? Fit_TOF_Setup(G, status) : Fit_CW_Setup(G, status);
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(platform::Windows.at(0).drawing.primitives.empty());  // not repainted
    if (tof) EXPECT_DOUBLE_EQ(s.d_to_tof, 7000.5);
    else EXPECT_DOUBLE_EQ(s.lambda2, 1.54439);
    EXPECT_TRUE(session.errors().empty());
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    std::filesystem::remove(" lead.irf");
  }
}

}  // namespace
}  // namespace graviel2006

namespace graviel2006 {
namespace {

// The time-of-flight set-up: a resolution file's D2TOF and SIGMA taken over, a blank background
// cell keeps the dialog open until it is typed again.
TEST(TofFitSetup, DialogTakesOverTheResolutionFileAndWaitsForCorrections) {
  Session session("tof_setup", platform::Script{}
                                   .push(178, 1050)
                                   .file("tof.irf")
                                   .change_cell(178, 1052, 2, 1, "")
                                   .push(178, 1)
                                   .box()
                                   .change_cell(178, 1052, 2, 1, "35")
                                   .push(178, 1));
  Graviel2006_Job& G = session.G;
  write_file("tof.irf", "title\nD2TOF 7000.5\nSIGMA 1.0 2.0 3.0\n");
  G.Fitting.Peak_Fit = Peak_Fit_Type{};
  auto& s = G.Fitting.Peak_Fit.Fit_Settings;
  s.background[0] = {19000.0, 30.0, true};
  s.background[1] = {21000.0, 40.0, true};
  s.profile[0] = 0.07;
  s.peak_count = 3;
  int status = 0;
  Fit_TOF_Setup(G, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Background values were undefined! Please check it!"}));
  EXPECT_DOUBLE_EQ(s.d_to_tof, 7000.5);
  EXPECT_EQ(G.Fitting.Peak_Fit.Fit_State.np, 26);
  EXPECT_DOUBLE_EQ(G.Fitting.Peak_Fit.Fit_State.pv[0], 0.07);
  EXPECT_DOUBLE_EQ(G.Fitting.Peak_Fit.Fit_State.pv[4], 3.0);
  EXPECT_DOUBLE_EQ(G.Fitting.Peak_Fit.Fit_State.pv[6], 35.0);
}

}  // namespace
}  // namespace graviel2006

namespace graviel2006 {
namespace {

// One simulated peak at 30 degrees, profile 1 of the store alone.
Case single_peak_profile(Graviel2006_Job& G, unsigned seed) {
  Case c{"single", {{30.0, 400.0, 0.15, 0.4}}, 1.5406, 1.5406, 0.0, 0.0, 0.0, 29.0, 31.0};
  G.Store.Profiles.assign(1, {});
  G.Store.nperfiles = 1;
  Diffraction_Pattern& p = G.Store.Profiles[0].pattern;
  p = simulate(c, seed);
  p.xmin = p.x.front();
  p.xmax = p.x.back();
  return c;
}

// A fit of profile 1 shows the fitted curve as its calculated profile, with one phase of marks
// at the fitted positions.
TEST(CwPeakFit, ProfileOneShowsTheFit) {
  Session session("cwfit_shown");
  Graviel2006_Job& G = session.G;
  const Case c = single_peak_profile(G, 3u);
  set_up(G, c);
  int status = 0;
  Fit_CW_Run(G, "shown.dat", G.Store.Profiles[0].pattern, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(G.Store.ProfilePRFactive, 1);
  EXPECT_EQ(G.Store.Profiles[0].display.nphases, 1);
  ASSERT_EQ(G.Store.Profiles[0].display.nrefl, 1);
  EXPECT_DOUBLE_EQ(G.Store.Profiles[0].display.refl_pos[0], G.Fitting.Peak_Fit.Fit_State.pv[11]);
  EXPECT_TRUE(session.errors().empty());
}

// A profile read without a calculated array (a data file) holds the fitted curve as its
// calculated profile after the fit: a later reversal of its points (a change of x-space) takes
// the curve along with the observed points.
TEST(CwPeakFit, TheFittedCurveOfADataProfileIsItsCalculatedProfile) {
  Session session("cwfit_ycalc");
  Graviel2006_Job& G = session.G;
  const Case c = single_peak_profile(G, 3u);
  Diffraction_Pattern& p = G.Store.Profiles[0].pattern;
  ASSERT_TRUE(p.ycalc.empty());
  ASSERT_FALSE(p.ycalc_present);
  set_up(G, c);
  int status = 0;
  Fit_CW_Run(G, "data.dat", p, status);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(p.ycalc_present);
  EXPECT_TRUE(p.ycalc_allocated);
  const int n = p.npts;
  ASSERT_EQ(static_cast<int>(p.ycalc.size()), n);
  // A point inside the fitted range, where the curve differs from the observed value.
  int k = 0;
  while (k < n && !(p.x[k] > 30.0)) ++k;
  ASSERT_LT(k, n);
  const double x = p.x[k], y = p.y[k], yc = p.ycalc[k];
  ASSERT_NE(yc, y);
  Reverse_Pattern_Points(p);
  EXPECT_EQ(p.x[n - 1 - k], x);
  EXPECT_EQ(p.y[n - 1 - k], y);
  EXPECT_EQ(p.ycalc[n - 1 - k], yc);
}

// The fit draws profile 1 as a loaded calculated pattern for that drawing only: the mark is
// cleared afterwards, also where it was set before the fit.
TEST(CwPeakFit, TheLoadedPatternMarkIsClearedAfterTheDrawing) {
  Session session("cwfit_prf_mark");
  Graviel2006_Job& G = session.G;
  const Case c = single_peak_profile(G, 3u);
  set_up(G, c);
  G.Store.ProfilePRFloaded = true;
  int status = 0;
  Fit_CW_Run(G, "marked.dat", G.Store.Profiles[0].pattern, status);
  ASSERT_EQ(status, 0);
  EXPECT_FALSE(G.Store.ProfilePRFloaded);
  EXPECT_EQ(G.Store.ProfilePRFactive, 1);
}

// The graphics file of a shown fit holds what the window shows: the fitted curve and the
// difference (in colours of their own here) over the fitted range, on the fit's own limits.
// Once another picture is drawn the export is that picture again. A name typed without
// extension under SVG gets ".svg".
TEST(CwPeakFit, AnExportAfterAFitIsTheRedrawnPlotAndTheWindowKeepsTheFit) {
  Session session("cwfit_export", platform::Script{}
                                      .dialog(122, {{1021, "1"}}, 1)
                                      .file("fit")
                                      .file("fit.ps")
                                      .dialog(122, {{1021, "1"}}, 1)
                                      .file("after.svg"));
  Graviel2006_Job& G = session.G;
  const Case c = single_peak_profile(G, 5u);
  G.Store.Plot_Mode = "calculation";
  G.Preferences.DisplayPreferences.YcalcColour = 1 + 256 * 2 + 65536 * 3;
  G.Preferences.DisplayPreferences.YdifColour = 4 + 256 * 5 + 65536 * 6;
  set_up(G, c);
  int status = 0;
  Fit_CW_Run(G, "shown.dat", G.Store.Profiles[0].pattern, status);
  ASSERT_EQ(status, 0);
  const auto strokes = [](const std::string& text, const std::string& colour) {
    std::size_t n = 0;
    for (std::size_t at = text.find("stroke=\"" + colour + "\""); at != std::string::npos;
         at = text.find("stroke=\"" + colour + "\"", at + 1))
      ++n;
    return n;
  };
  Export_Graphics(G);
  // The file takes the name as typed.
  ASSERT_TRUE(std::filesystem::exists("fit"));
  EXPECT_FALSE(std::filesystem::exists("fit.svg"));
  // The export is the plot redrawn for its mode: the fitted curves were drawn for the window only.
  const std::string svg = read_file("fit");
  EXPECT_EQ(strokes(svg, "#010203"), 0u);
  EXPECT_EQ(strokes(svg, "#040506"), 0u);
  Export_PostScript(G);
  const std::string ps = read_file("fit.ps");
  EXPECT_EQ(ps.find("0.004 0.008 0.012 setrgbcolor"), std::string::npos);
  // The fit's limits are those the window was drawn on.
  EXPECT_DOUBLE_EQ(G.View.Limits.drawn_xmin, 29.0);
  EXPECT_DOUBLE_EQ(G.View.Limits.drawn_xmax, 31.0);
  Plot_Redraw(G);
  Export_Graphics(G);
  const std::string after = read_file("after.svg");
  EXPECT_EQ(strokes(after, "#010203"), 0u);
  EXPECT_EQ(strokes(after, "#040506"), 0u);
  EXPECT_TRUE(session.errors().empty());
}

}  // namespace
}  // namespace graviel2006

namespace graviel2006 {
namespace {

// The listing writes the pattern title in its field of 180 characters.
TEST(CwPeakFit, TheListingTitleIsCutTo180Characters) {
  Session session("cwfit_title", {}, false);
  Graviel2006_Job& G = session.G;
  Case c{"single", {{30.0, 400.0, 0.15, 0.4}}, 1.5406, 1.5406, 0.0, 0.0, 0.0, 29.0, 31.0};
  auto pattern = simulate(c, 5u);
  pattern.title = std::string(179, 't') + "XY";
  set_up(G, c);
  G.Fitting.Peak_Fit.Fit_Settings.cycles = 1;
  cw_diffraction_pv::Lay_CW_Vector(G.Fitting.Peak_Fit);
  int status = 0;
  Fit_CW_Run(G, "title.dat", pattern, status);
  ASSERT_EQ(status, 0);
  std::istringstream in(read_file("title_pf.out"));
  std::string line;
  while (std::getline(in, line) && line.rfind(" => TITLE: ", 0) != 0) {
  }
  EXPECT_EQ(line, " => TITLE: " + std::string(179, 't') + "X");
}

// With a ratio of 0 the derivative by the ratio is the slope of the model there (the Ka2 term
// included), not 0/0 and not the Ka1 part alone.
TEST(CwPeakFit, AZeroRatioGivesTheSlopeOfTheModelByTheRatio) {
  Session session("cwfit_ratio0", {}, false);
  Graviel2006_Job& G = session.G;
  Case c{"zero", {{40.0, 300.0, 0.12, 0.5}}, 1.54056, 1.54439, 0.0, 0.0, 0.0, 39.2, 41.0};
  set_up(G, c);
  auto& v = G.Fitting.Peak_Fit.Fit_State;
  for (int k = 0; k < v.np; ++k) v.code[k] = 1;
  cw_diffraction_pv::Prepare_CW_Run(G.Fitting.Peak_Fit);
  std::vector<double> vals(v.pv.begin(), v.pv.begin() + v.np);
  ASSERT_EQ(vals[0], 0.0);
  // A point between the two lines, where both terms count.
  const double x = 40.06;
  const auto model = [&](double ratio) {
    std::vector<double> w = vals;
    w[0] = ratio;
    double y = 0.0;
    cw_diffraction_pv::Fit_CW_Model(G.Fitting.Peak_Fit, 1, x, y, w, nullptr);
    return y;
  };
  const double h = 1e-6, slope = (model(h) - model(-h)) / (2 * h);
  std::vector<double> d;
  double y = 0.0;
  cw_diffraction_pv::Fit_CW_Model(G.Fitting.Peak_Fit, 1, x, y, vals, &d);
  ASSERT_TRUE(std::isfinite(d[0]));
  EXPECT_NEAR(d[0], slope, 1e-5 * std::fabs(slope) + 1e-6);
  const double s = (x - c.x1) / (c.x2 - c.x1);
  const double background = vals[9] + s * (vals[10] - vals[9]);
  EXPECT_GT(std::fabs(d[0] + (y - background)), 1.0);  // the Ka2 part is there
}

// A peak of intensity 0 has the derivative by its intensity that any other intensity gives
// there (the model is linear in it), Ka2 included: not 0/0 and not 0.
TEST(CwPeakFit, AZeroIntensityGivesTheSlopeOfTheModelByThatIntensity) {
  Session session("cwfit_intensity0", {}, false);
  Graviel2006_Job& G = session.G;
  Case c{"zero", {{40.0, 0.0, 0.12, 0.5}}, 1.54056, 1.54439, 0.5, 0.0, 0.0, 39.2, 41.0};
  set_up(G, c);
  auto& v = G.Fitting.Peak_Fit.Fit_State;
  for (int k = 0; k < v.np; ++k) v.code[k] = 1;
  cw_diffraction_pv::Prepare_CW_Run(G.Fitting.Peak_Fit);
  std::vector<double> vals(v.pv.begin(), v.pv.begin() + v.np);
  ASSERT_EQ(vals[12], 0.0);
  const auto slope_at = [&](double intensity, double x) {
    std::vector<double> w = vals, d;
    w[12] = intensity;
    double y = 0.0;
    cw_diffraction_pv::Fit_CW_Model(G.Fitting.Peak_Fit, 1, x, y, w, &d);
    return d[12];
  };
  // On the Ka1 line and on the Ka2 line.
  for (const double x : {40.0, 40.107}) {
    const double expected = slope_at(100.0, x);
    EXPECT_GT(expected, 0.1) << x;
    EXPECT_NEAR(slope_at(0.0, x), expected, 1e-9 * expected) << x;
  }
}

// A single peak at 40 (fit range 39.2 to 41) with the parameters given changed, modelled at 40.02:
// the model less its background, and the intensity times the profile value of the Ka1 line
// there at the width fwhm (phi the profile value alone).
struct Single_Peak_Model {
  double y = 0, peak = 0, phi = 0, expected = 0;
};
Single_Peak_Model single_peak_model(Graviel2006_Job& G, std::initializer_list<std::pair<int, double>> changes, double fwhm) {
  Case c{"single", {{40.0, 300.0, 0.12, 0.5}}, 1.54056, 1.54056, 0.0, 0.0, 0.0, 39.2, 41.0};
  set_up(G, c);
  auto& v = G.Fitting.Peak_Fit.Fit_State;
  cw_diffraction_pv::Prepare_CW_Run(G.Fitting.Peak_Fit);
  for (const auto& [k, value] : changes) v.pv[k] = value;
  std::vector<double> vals;
  for (int k = 0; k < v.np; ++k)
    if (v.code[k] != 0) vals.push_back(v.pv[k]);
  const double x = 40.02;
  Single_Peak_Model m;
  cw_diffraction_pv::Fit_CW_Model(G.Fitting.Peak_Fit, 1, x, m.y, vals, nullptr);
  double dt, dg, de, ds, dd;
  KSX_PowderProfiles_Finger::prof_val(G.Fitting.Peak_Fit.cw.ka1[0].eta, fwhm, 0.0, 0.0, x, v.pv[11], dt, dg, de, ds, dd,
                                      m.phi, false, true);
  const double s = (x - c.x1) / (c.x2 - c.x1);
  m.peak = m.y - (v.pv[9] + s * (v.pv[10] - v.pv[9]));
  m.expected = m.phi * v.pv[12];
  return m;
}

// A peak whose width has gone below 0 keeps its term: the profile routine is called with that
// width as with any other (only a width of exactly 0 is left out).
TEST(CwPeakFit, ANegativeWidthKeepsItsTerm) {
  Session session("cwfit_negative_width", {}, false);
  Graviel2006_Job& G = session.G;
  // The width shift -0.2 on the Caglioti width 0.1: a FWHM of -0.1.
  const Single_Peak_Model m = single_peak_model(G, {{13, -0.2}}, -0.1);
  ASSERT_NEAR(G.Fitting.Peak_Fit.cw.ka1[0].fwhm, -0.1, 1e-12);
  ASSERT_NE(m.phi, 0.0);
  EXPECT_NEAR(m.peak, m.expected, 1e-9 * std::fabs(m.expected));
}

// A Caglioti sum below 0 has no root: its Gaussian width is taken as 0, so that the peak keeps
// a finite width (the constant and shift terms) and the model a finite value.
TEST(CwPeakFit, ANegativeCagliotiSumGivesAZeroGaussianWidth) {
  Session session("cwfit_negative_caglioti", {}, false);
  Graviel2006_Job& G = session.G;
  // W -0.01 and the width shift 0.15.
  const Single_Peak_Model m = single_peak_model(G, {{5, -0.01}, {13, 0.15}}, 0.15);
  const auto& ka1 = G.Fitting.Peak_Fit.cw.ka1[0];
  EXPECT_DOUBLE_EQ(ka1.fwhm, 0.15);
  EXPECT_EQ(ka1.wf[2], 0.0);
  EXPECT_TRUE(std::isfinite(m.y));
  // The ratio is 0: the Ka1 line holds the whole intensity.
  EXPECT_NEAR(m.peak, m.expected, 1e-9 * std::fabs(m.expected));
}

// A Ka2 sine just below 1 gives its own angle; only a sine of 1 or more is held below 1.
TEST(CwPeakFit, AKa2SineJustBelowOneGivesItsOwnAngle) {
  Session session("cwfit_ka2_sine", {}, false);
  Graviel2006_Job& G = session.G;
  Case c{"single", {{100.0, 300.0, 0.12, 0.5}}, 1.54056, 1.54439, 0.5, 0.0, 0.0, 99.0, 101.0};
  set_up(G, c);
  auto& v = G.Fitting.Peak_Fit.Fit_State;
  cw_diffraction_pv::Prepare_CW_Run(G.Fitting.Peak_Fit);
  std::vector<double> vals;
  for (int k = 0; k < v.np; ++k)
    if (v.code[k] != 0) vals.push_back(v.pv[k]);
  const double theta = v.pv[11] / 2.0 / 57.29578;
  for (const double sine : {0.9999995, 1.2}) {
    SCOPED_TRACE(sine);
    G.Fitting.Peak_Fit.Fit_Lambda_Ratio = sine / std::sin(theta);
    double y = 0.0;
    cw_diffraction_pv::Fit_CW_Model(G.Fitting.Peak_Fit, 1, 100.0, y, vals, nullptr);
    const double product = G.Fitting.Peak_Fit.Fit_Lambda_Ratio * std::sin(theta);
    const double held = product >= 1.0 ? 0.999999 : product;
    EXPECT_NEAR(G.Fitting.Peak_Fit.cw.ka2[0].twoth, std::asin(held) * 114.59156, 1e-9);
    EXPECT_TRUE(std::isfinite(y));
  }
}

// The root search ends only when half the bracket is below its tolerance: at equality it goes on.
TEST(CwPeakFit, BrentRootGoesOnWhileHalfTheBracketEqualsTheTolerance) {
  bool bracketed = false;
  // From the bracket (1, 0): half of it is 0.5, the tolerance 1 gives 0.5 at b = 0.
  const double root = Brent_Root([](double x) { return x - 0.45; }, 1.0, 0.0, 1.0, bracketed);
  EXPECT_TRUE(bracketed);
  EXPECT_EQ(root, 0.5);
}

// A fit that has not converged asks in the question box (question symbol, no title, Yes the
// default) and goes on after every answer but No: a box closed without Yes or No goes on too.
TEST(CwPeakFit, TheConvergenceQuestionStopsOnlyOnNo) {
  const std::string question = "Convergence not reached!. Do you want continue?";
  Session session("cwfit_question",
                  platform::Script{}.box(platform::Answer_Cancel).box(platform::Answer_Yes).box(platform::Answer_No),
                  false);
  Graviel2006_Job& G = session.G;
  Case c{"single", {{30.0, 400.0, 0.15, 0.4}}, 1.5406, 1.5406, 0.0, 0.0, 0.0, 29.0, 31.0};
  auto pattern = simulate(c, 5u);
  set_up(G, c);
  G.Fitting.Peak_Fit.Fit_Settings.cycles = 1;
  G.Fitting.Peak_Fit.Fit_Peak_Table[0].position = 30.1;
  cw_diffraction_pv::Lay_CW_Vector(G.Fitting.Peak_Fit);
  G.Fitting.Ask_Continue_Fit = nullptr;
  int status = 0;
  Fit_CW_Run(G, "sim.dat", pattern, status);
  EXPECT_EQ(status, 0);
  std::vector<platform::Box_Request> asked;
  for (const auto& r : platform::Scripted.of("box"))
    if (r.box.text == question) asked.push_back(r.box);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  for (const auto& b : asked) {
    EXPECT_EQ(b.buttons, platform::Buttons_Yes_No);
    EXPECT_EQ(b.icon, platform::Icon_Question);
    EXPECT_EQ(b.default_button, 1);
    EXPECT_EQ(b.title, "");
  }
}

// The chosen resolution file loses its trailing blanks only: a name with a leading blank is
// the file it names.
TEST(TofFitSetup, TheChosenResolutionFileKeepsItsLeadingBlank) {
  Session session("tof_irf_blank", platform::Script{}.push(178, 1050).file(" lead.irf  ").push(178, 2));
  Graviel2006_Job& G = session.G;
  write_file(" lead.irf", "title\nD2TOF 7000.5\n");
  write_file("lead.irf", "title\nD2TOF 1234.5\n");
  G.Fitting.Peak_Fit = Peak_Fit_Type{};
  auto& s = G.Fitting.Peak_Fit.Fit_Settings;
  s.background[0] = {19000.0, 30.0, true};
  s.background[1] = {21000.0, 40.0, true};
  s.peak_count = 1;
  int status = 0;
  Fit_TOF_Setup(G, status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(session.errors().empty());
  EXPECT_DOUBLE_EQ(s.d_to_tof, 7000.5);
}

}  // namespace
}  // namespace graviel2006
