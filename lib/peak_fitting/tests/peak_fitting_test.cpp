// Fits held in records of their own: a second fit, of another kind of peaks, leaves the first
// record as it was, down to the shapes its model evaluated last and the listing it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "peak_fitting/ksx_peak_fitting.h"
#include "refine_support/tof_profiles.h"
#include "text/file_units.h"
#include "tests/scratch_folders.h"

namespace KSX_Peak_Fitting {
namespace {

namespace fs = std::filesystem;

struct Peak {
  double position, intensity, width;
};

// A model kind: how to lay, ready, run, store and list a record.
struct Kind {
  const char* name;
  bool tof;
  double x1, x2, step;
  std::array<double, 6> profile;
  double d_to_tof;
};

void lay(Peak_Fit_Type& fit, const Kind& k) {
  if (k.tof)
    tof_diffraction::Lay_TOF_Vector(fit);
  else
    cw_diffraction_pv::Lay_CW_Vector(fit);
}

void prepare(Peak_Fit_Type& fit, const Kind& k) {
  if (k.tof)
    tof_diffraction::Prepare_TOF_Run(fit);
  else
    cw_diffraction_pv::Prepare_CW_Run(fit);
}

void shape(const Peak_Fit_Type& fit, const Kind& k, int p, double& fwhm, double& eta) {
  if (k.tof)
    tof_diffraction::Peak_Shape(fit, p, fwhm, eta);
  else
    cw_diffraction_pv::Peak_Shape(fit, p, fwhm, eta);
}

// Settings and table of the peaks on a background of 50 counts over the kind's range; refine
// switches the peak values (position, intensity, width) and the backgrounds on.
void set_up(Peak_Fit_Type& fit, const Kind& k, const std::vector<Peak>& peaks, bool refine) {
  Reset_Peak_Fit_Table(fit);
  auto& s = fit.Fit_Settings;
  s.cycles = 40;
  s.lambda1 = s.lambda2 = 1.5406;
  s.d_to_tof = k.d_to_tof;
  s.profile = k.profile;
  s.background[0] = {k.x1, 50.0, true};
  s.background[1] = {k.x2, 50.0, true};
  s.background_flags = {refine ? 1 : 0, refine ? 1 : 0};
  s.peak_count = static_cast<int>(peaks.size());
  for (std::size_t j = 0; j < peaks.size(); ++j) {
    auto& r = fit.Fit_Peak_Table[j];
    r.position = peaks[j].position;
    r.height = peaks[j].intensity;
    r.width = peaks[j].width;
    r.refine = refine ? std::array<int, 6>{1, 1, 1, 0, 0, 0} : std::array<int, 6>{};
  }
  lay(fit, k);
}

// The counts of the peaks as the kind's own model gives them, every value held.
Fit_Work simulate(const Kind& k, const std::vector<Peak>& peaks) {
  Peak_Fit_Type truth;
  set_up(truth, k, peaks, false);
  prepare(truth, k);
  std::vector<double> x, y, var;
  for (double t = k.x1; t <= k.x2 + 1e-9; t += k.step) x.push_back(t);
  for (std::size_t i = 0; i < x.size(); ++i) {
    double v = 0.0;
    const int n = static_cast<int>(i) + 1;
    if (k.tof)
      tof_diffraction::Fit_TOF_Model(truth, n, x[i], v, {}, nullptr);
    else
      cw_diffraction_pv::Fit_CW_Model(truth, n, x[i], v, {}, nullptr);
    y.push_back(v);
    var.push_back(v);
  }
  return Work_Points(x, y, var, static_cast<int>(x.size()), k.x1 - 1.0, k.x2 + 1.0);
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream o;
  o << in.rdbuf();
  return o.str();
}

// The starting-value listing of fit as written to a file.
std::string listing(const Peak_Fit_Type& fit, const Kind& k, const fs::path& file) {
  const int u = 71;
  EXPECT_EQ(file_units::open(u, file.string(), file_units::Mode::Replace), file_units::IO_OK);
  if (k.tof)
    tof_diffraction::Write_TOF_Listing(fit, u, "title", "subtitle", Used_Peak_Count(fit));
  else
    cw_diffraction_pv::Write_CW_Listing(fit, u, "title", "subtitle", Used_Peak_Count(fit));
  EXPECT_EQ(file_units::close(u), file_units::IO_OK);
  return slurp(file);
}

// Fits the work points from the starting values of fit, its cycles listed to file.
void run(Peak_Fit_Type& fit, const Kind& k, Fit_Work& work, const fs::path& file) {
  prepare(fit, k);
  const int u = 72;
  ASSERT_EQ(file_units::open(u, file.string(), file_units::Mode::Replace), file_units::IO_OK);
  if (k.tof)
    tof_diffraction::Run_TOF_Cycles(fit, work, u, nullptr);
  else
    cw_diffraction_pv::Run_CW_Cycles(fit, work, u, nullptr);
  ASSERT_EQ(file_units::close(u), file_units::IO_OK);
}

TEST(PeakFit, EachRecordKeepsItsOwnFit) {
  const Kind kinds[] = {
      {"constant wavelength", false, 28.5, 31.5, 0.01, {0.0, 0.0, 0.01, 0.0, 0.4, 0.0}, 0.0},
      {"time of flight", true, 19500.0, 20500.0, 1.0, {0.1, 0.05, 0.0, 100.0, 20.0, 0.0}, 5000.0},
  };
  const fs::path dir = fs::path(::testing::TempDir()) / "ksx_peak_fitting_records";
  scratch_folders::make(dir);
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    // The first record fits one peak; the second two others, of other widths, in the same range.
    const double w = k.tof ? 0.0 : 0.02;  // the width field: a FWHM shift, a variance shift
    const double centre = (k.x1 + k.x2) / 2.0, span = k.x2 - k.x1;
    const std::vector<Peak> one = {{centre, 4000.0, w}};
    const std::vector<Peak> two = {{centre - 0.2 * span, 2500.0, 2.0 * w + (k.tof ? 60.0 : 0.0)},
                                   {centre + 0.2 * span, 1500.0, 2.0 * w + (k.tof ? 60.0 : 0.0)}};
    Fit_Work work_one = simulate(k, one), work_two = simulate(k, two);
    auto off = [&](std::vector<Peak> p) {
      for (Peak& q : p) q.position += 0.002 * span, q.intensity *= 0.8;
      return p;
    };

    Peak_Fit_Type first, second;
    set_up(first, k, off(one), true);
    run(first, k, work_one, dir / "first.out");
    if (k.tof)
      tof_diffraction::Store_TOF_Results(first);
    else
      cw_diffraction_pv::Store_CW_Results(first);
    const Peak_Fit_Type kept = first;
    double fwhm = 0.0, eta = 0.0;
    shape(kept, k, 0, fwhm, eta);
    ASSERT_GT(fwhm, 0.0);
    const std::string kept_listing = listing(kept, k, dir / "kept.lst");

    set_up(second, k, off(two), true);
    run(second, k, work_two, dir / "second.out");
    ASSERT_EQ(Used_Peak_Count(second), 2);

    EXPECT_EQ(Used_Peak_Count(first), 1);
    EXPECT_EQ(first.Fit_State.np, kept.Fit_State.np);
    EXPECT_EQ(first.Fit_State.pv, kept.Fit_State.pv);
    EXPECT_EQ(first.Fit_State.code, kept.Fit_State.code);
    EXPECT_EQ(first.Fit_State.nampar, kept.Fit_State.nampar);
    EXPECT_EQ(first.Fit_Conditions.npvar, kept.Fit_Conditions.npvar);
    EXPECT_EQ(first.Fit_Chi2, kept.Fit_Chi2);
    EXPECT_EQ(first.Fit_Lambda_Ratio, kept.Fit_Lambda_Ratio);
    EXPECT_EQ(first.Fit_Peak_Table[0].position, kept.Fit_Peak_Table[0].position);
    EXPECT_EQ(first.Fit_Settings.background[1].y, kept.Fit_Settings.background[1].y);
    // The shape of the first record's peak is its own, not that of the second fit's first peak.
    double f1 = 0.0, e1 = 0.0, f2 = 0.0, e2 = 0.0;
    shape(first, k, 0, f1, e1);
    shape(second, k, 0, f2, e2);
    EXPECT_EQ(f1, fwhm);
    EXPECT_EQ(e1, eta);
    EXPECT_GT(std::abs(f2 - f1), 1e-3 * f1);
    EXPECT_EQ(listing(first, k, dir / "first.lst"), kept_listing);
  }
}

// The time-of-flight model: a point left of a peak lies in the window of the rising rate alpha,
// a point right of it in that of the decaying rate beta; a negative variance with its shift
// gives the width of its absolute value; the Lorentzian switch is on only for an eta or an eta
// shift above 1e-5 or refined.
TEST(TofModel, WindowsWidthAndLorentzianSwitch) {
  Peak_Fit_Type fit;
  Reset_Peak_Fit_Table(fit);
  auto& s = fit.Fit_Settings;
  s.d_to_tof = 1000.0;
  s.background[0] = {9000.0, 10.0, true};
  s.background[1] = {11000.0, 30.0, true};
  // alpha 0.01, beta 1, Sig-0 4 only: the Gaussian FWHM 2.35482 * 2.
  s.profile = {0.01, 1.0, 0.0, 0.0, 4.0, 0.0};
  s.peak_count = 1;
  auto& r = fit.Fit_Peak_Table[0];
  r.position = 10000.0, r.height = 500.0, r.refine = {0, 0, 0, 0, 0, 0};
  tof_diffraction::Lay_TOF_Vector(fit);
  tof_diffraction::Prepare_TOF_Run(fit);
  auto& v = fit.Fit_State;
  const std::vector<double> none;
  const auto net = [&](double x) {
    double y = 0.0;
    tof_diffraction::Fit_TOF_Model(fit, 1, x, y, none, nullptr);
    return y - (10.0 + (x - 9000.0) / 2000.0 * 20.0);
  };
  const auto profile = [](double dt, double alpha, double beta, double h) {
    double phi = 0.0;
    tof_profiles::tof_jorgensen_vondreele(dt, alpha, beta, h, 0.0, phi, nullptr);
    return phi;
  };
  const double h = 2.35482 * 2.0;
  // Just beyond the beta window on each side: inside alpha's on the left, outside on the right.
  const double reach = 15.0 * (1.3862944 / 1.0 + h) + 0.5;
  EXPECT_NEAR(net(10000.0 - reach), 500.0 * profile(-reach, 0.01, 1.0, h), 1e-9);
  EXPECT_GT(net(10000.0 - reach), 0.0);
  EXPECT_EQ(net(10000.0 + reach), 0.0);
  EXPECT_FALSE(fit.tof.lorentz);

  // Sigma shift -5 on the variance 4: the FWHM of the variance 1.
  v.pv[10] = -5.0;
  EXPECT_NEAR(net(10001.0), 500.0 * profile(1.0, 0.01, 1.0, 2.35482), 1e-9);
  v.pv[10] = 0.0;

  struct Switch_Case {
    double eta, eta_shift;
    int eta_code, shift_code;
    bool on;
  };
  for (const Switch_Case& c : {Switch_Case{0.0, 0.0, 0, 0, false}, Switch_Case{1e-5, -1e-5, 0, 0, false},
                               Switch_Case{2e-5, 0.0, 0, 0, true}, Switch_Case{0.0, -2e-5, 0, 0, true},
                               Switch_Case{0.0, 0.0, 1, 0, true}, Switch_Case{0.0, 0.0, 0, 1, true}}) {
    SCOPED_TRACE(testing::Message() << c.eta << " " << c.eta_shift << " " << c.eta_code << " " << c.shift_code);
    v.pv[5] = c.eta, v.pv[13] = c.eta_shift;
    v.code[5] = c.eta_code, v.code[13] = c.shift_code;
    std::vector<double> free;
    for (int k = 0; k < v.np; ++k)
      if (v.code[k] != 0) free.push_back(v.pv[k]);
    double y = 0.0;
    tof_diffraction::Fit_TOF_Model(fit, 1, 10000.0, y, free, nullptr);
    EXPECT_EQ(fit.tof.lorentz, c.on);
    EXPECT_EQ(tof_profiles::with_lorentzian, c.on);
  }
}

}  // namespace
}  // namespace KSX_Peak_Fitting
