// The automatic fits of one peak and of one K-alpha1/K-alpha2 doublet (commands 616 to 620, the
// command-file keywords FIT_SINGLE_PEAK and FIT_SINGLE_DOUBLET_CU/MO/CO/FE): simulated
// pseudo-Voigt peaks of known position, intensity, FWHM and Lorentzian fraction, the doublets
// with the separation of the anode's two wavelengths and the intensity ratio 0.5; the fitted
// values of the menu command and of a command file, and the failures of a command file.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "graviel/fit/corvek.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/shell/command_file.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"
#include "graviel_samples.h"
#include "peak_fitting/ksx_peak_fitting.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;
namespace PF = KSX_Peak_Fitting;
using platform::Script;

constexpr double Pi = 3.14159265358979323846;

struct Peak {
  double position, intensity, fwhm, eta;
  double lambda1 = 0.0, lambda2 = 0.0;  // a doublet when both are set
};

double pseudo_voigt(double dx, double H, double eta) {
  const double g = 2.0 * std::sqrt(std::log(2.0) / Pi) / H * std::exp(-4.0 * std::log(2.0) * dx * dx / (H * H));
  const double l = 2.0 / (Pi * H) / (1.0 + 4.0 * dx * dx / (H * H));
  return eta * l + (1.0 - eta) * g;
}

// The K-alpha2 position of a K-alpha1 peak at two_theta.
double second_line(double two_theta, double l1, double l2) {
  return 2.0 * std::asin(l2 / l1 * std::sin(two_theta / 2.0 * Pi / 180.0)) * 180.0 / Pi;
}

// Counts of the peak on a sloping background (100 + 5 per degree from x0), every 0.01 from x0
// to x1, without noise: the fit must find the values that made them.
std::vector<std::pair<double, double>> simulate(const Peak& p, double x0, double x1) {
  std::vector<std::pair<double, double>> pts;
  const bool doublet = p.lambda1 > 0.0;
  const double r = doublet ? 0.5 : 0.0, p2 = doublet ? second_line(p.position, p.lambda1, p.lambda2) : 0.0;
  for (int i = 0; x0 + 0.01 * i <= x1 + 1e-9; ++i) {
    const double x = x0 + 0.01 * i;
    double y = 100.0 + 5.0 * (x - x0) + p.intensity / (1.0 + r) * pseudo_voigt(x - p.position, p.fwhm, p.eta);
    if (doublet) y += p.intensity * r / (1.0 + r) * pseudo_voigt(x - p2, p.fwhm, p.eta);
    pts.push_back({x, y});
  }
  return pts;
}

void write_xy(const fs::path& file, const std::vector<std::pair<double, double>>& pts) {
  std::ostringstream o;
  o.precision(17);
  for (const auto& [x, y] : pts) o << x << " " << y << "\n";
  graviel_test::write_file(file, o.str());
}

// The fitted peak against the one simulated: position, intensity, FWHM, eta.
void expect_fitted(const Peak& p, double position, double intensity, double fwhm, double eta) {
  EXPECT_NEAR(position, p.position, 2e-4);
  EXPECT_NEAR(intensity, p.intensity, 2e-3 * p.intensity);
  EXPECT_NEAR(fwhm, p.fwhm, 2e-3 * p.fwhm);
  EXPECT_NEAR(eta, p.eta, 5e-3);
}

void clear_fit_state(graviel::Graviel_Job& G) {
  G.Corvek.peak_fit = PF::Peak_Fit_Type{};
  G.Corvek.fit_cvx_file.clear();
  G.Corvek.fit_new_file.clear();
  G.Corvek.fit_out_file.clear();
  G.Menu_State.corvek_calcul = G.Plot_State.peak_search = G.Corvek.corvek_again = false;
  G.Corvek.Ask_Continue_Corvek = [] { return false; };
}

struct Case {
  const char* name;
  int command;
  const char* keyword;
  Peak peak;
  double x0, x1;
};

const Case Cases[] = {
    {"single", 616, "FIT_SINGLE_PEAK", {40.0, 5000.0, 0.12, 0.4}, 39.0, 41.0},
    {"Cu", 617, "FIT_SINGLE_DOUBLET_CU", {60.0, 8000.0, 0.10, 0.5, 1.5406, 1.54439}, 59.2, 61.0},
    {"Mo", 618, "FIT_SINGLE_DOUBLET_MO", {30.0, 6000.0, 0.08, 0.3, 0.70926, 0.71354}, 29.3, 30.9},
    {"Co", 619, "FIT_SINGLE_DOUBLET_CO", {70.0, 4000.0, 0.14, 0.6, 1.78892, 1.79285}, 69.0, 71.2},
    {"Fe", 620, "FIT_SINGLE_DOUBLET_FE", {50.0, 7000.0, 0.09, 0.5, 1.93608, 1.94002}, 49.3, 50.9},
};

struct Single_Peak_Fit : ::testing::Test {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  fs::path here = fs::current_path();
  // The points drawn as pattern 1 of data file scan.dat in dir, the only pattern.
  void show(Script script, const std::vector<std::pair<double, double>>& pts, const fs::path& dir) {
    graviel_test::start(G, std::move(script), 6, 400);
    clear_fit_state(G);
    G.Plot_State.zoom = false;
    G.Plot_State.X_space = 1;
    G.Plot_State.data_2theta = true;
    G.Plot_State.data_tof = false;
    int n = 0;
    for (const auto& [x, y] : pts) ++n, G.Graviel_Params.X(n, 1) = x, G.Graviel_Params.Y(n, 1) = y;
    G.Graviel_Params.nombre_de_points(1) = n;
    G.Graviel_Params.trace_pattern(1) = 1;
    G.Graviel_Params.data_file(1).name = (dir / "scan.dat").string();
    G.Graviel_Params.data_file(1).format = 1;
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = G.Plot_State.num_file_on_screen = 1;
    G.Plot_State.sup = 0;
    G.Plot_State.sup_file = 1;
    G.Plot_State.Lecture_ok = true;
    dessin(G);
  }
  void TearDown() override {
    G.Corvek.Ask_Continue_Corvek = nullptr;
    G.Plot_State.zoom = false;
    fs::current_path(here);
  }
};

// The menu commands fit the displayed range of the pattern shown and show the fit's result.
TEST_F(Single_Peak_Fit, Menu_Commands_Fit_The_Displayed_Peak) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = graviel_test::scratch(std::string("spfit_menu_") + c.name);
    fs::current_path(dir);
    show(Script(), simulate(c.peak, c.x0, c.x1), dir);
    ASSERT_TRUE(rw_control(G, c.command));
    ASSERT_TRUE(graviel_test::box_texts().empty()) << graviel_test::box_texts().front();
    // The doublet keeps the anode's wavelengths and the ratio 0.5; one peak has no second line.
    const auto& v = G.Corvek.peak_fit.Fit_State.pv;
    EXPECT_EQ(v[0], c.peak.lambda1 > 0.0 ? 0.5 : 0.0);
    EXPECT_EQ(G.Corvek.peak_fit.Fit_State.code[0], 0);
    if (c.peak.lambda1 > 0.0) {
      EXPECT_DOUBLE_EQ(G.Corvek.peak_fit.Fit_Lambda_Ratio, c.peak.lambda2 / c.peak.lambda1);
    }
    // The result shown is the fit's CVX file, its peak read back by the profile reader.
    EXPECT_TRUE(fs::equivalent(G.Corvek.fit_cvx_file, dir / "scan.CVX"));
    EXPECT_TRUE(G.Plot_State.file_type.CVX);
    ASSERT_EQ(G.Plot_State.Npat, 5);
    ASSERT_EQ(G.Pattern_Readers.cvx_peaks.size(), 1u);
    expect_fitted(c.peak, G.Graviel_Params.X(1, 5), G.Pattern_Readers.cvx_peaks[0].intensity, G.Pattern_Readers.cvx_peaks[0].fwhm, G.Pattern_Readers.cvx_peaks[0].eta);
  }
}

// A command file fits between the limits of its line, in either order, writes the fit's files
// beside the data file, keeps the patterns loaded and goes on with the next line.
TEST_F(Single_Peak_Fit, Command_File_Fits_Between_Its_Limits) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = graviel_test::scratch(std::string("spfit_cmd_") + c.name);
    // A second peak outside the limits stays out of the fit.
    auto pts = simulate(c.peak, c.x0 - 1.0, c.x1);
    const Peak other{c.x0 - 0.5, 3.0 * c.peak.intensity, 0.1, 0.0};
    for (auto& [x, y] : pts) y += other.intensity * pseudo_voigt(x - other.position, other.fwhm, other.eta);
    write_xy(dir / "scan.xy", pts);
    const std::string job = "FILE " + (dir / "scan.xy").string() + " 1\n" + c.keyword + " " + std::to_string(c.x1) +
                            " " + std::to_string(c.x0) + "\nMULTIPLY_Y 2\n";
    graviel_test::write_file(dir / "job.cmd", job);
    graviel_test::start_for_commands(G, Script());
    clear_fit_state(G);
    EXPECT_TRUE(run_command_file(G, (dir / "job.cmd").string()));
    ASSERT_TRUE(graviel_test::box_texts().empty()) << graviel_test::box_texts().front();
    ASSERT_EQ(G.Plot_State.Npat, 1);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), 2.0 * pts[0].second);  // the line after the fit ran on the pattern
    ASSERT_TRUE(fs::exists(dir / "scan_pf.out"));
    ASSERT_TRUE(fs::exists(dir / "scan.NEW"));
    // The CVX file read back as a user would open it.
    graviel_test::start_for_commands(G, Script());
    G.Plot_State.Num_file_format = 100;
    G.Plot_State.current_file_name = (dir / "scan.CVX").string();
    lecture_rietveld_file(G);
    ASSERT_TRUE(G.Plot_State.Lecture_ok);
    ASSERT_EQ(G.Pattern_Readers.cvx_peaks.size(), 1u);
    expect_fitted(c.peak, G.Graviel_Params.X(1, 5), G.Pattern_Readers.cvx_peaks[0].intensity, G.Pattern_Readers.cvx_peaks[0].fwhm, G.Pattern_Readers.cvx_peaks[0].eta);
  }
}

// A fit that cannot be made ends the command file with a message naming the file and the line;
// no file of a fit is written and the pattern is left as it was.
TEST_F(Single_Peak_Fit, Command_File_Failures_End_The_Run) {
  const fs::path dir = graviel_test::scratch("spfit_fail");
  const Peak p{40.0, 5000.0, 0.12, 0.4};
  const auto pts = simulate(p, 39.0, 41.0);
  write_xy(dir / "scan.xy", pts);
  const std::string cmd = (dir / "bad.cmd").string();
  struct Failure {
    std::string lines;
    std::string message;
  };
  const Failure failures[] = {
      {"FIT_SINGLE_PEAK 40 40.04", "Not enough points to fit a peak between   40.0000 -   40.0400 !"},
      // Only the falling side of the peak: its top is the end of the range.
      {"FIT_SINGLE_PEAK 40.3 41", "No peak stands out of the background between   40.3000 -   41.0000 !"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.lines);
    fs::remove(dir / "scan.CVX");
    graviel_test::write_file(dir / "bad.cmd",
                             "FILE " + (dir / "scan.xy").string() + " 1\n" + f.lines + "\nMULTIPLY_Y 3\n");
    graviel_test::start_for_commands(G, Script());
    clear_fit_state(G);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run_command_file(G, cmd));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(graviel_test::box_texts().empty()) << "a command file shows no box";
    const int line = 2 + static_cast<int>(std::count(f.lines.begin(), f.lines.end(), '\n'));
    EXPECT_NE(err.find("graviel: " + f.message + " (" + cmd + ", line " + std::to_string(line) + ")\n"),
              std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "scan.CVX"));
    ASSERT_EQ(G.Plot_State.Npat, 1);
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(1, 1), pts[0].second) << "the run ended at the fit";
  }
}

}  // namespace

namespace {

// Zoomed in on one peak, the menu command fits that peak, not the taller one outside the view.
TEST_F(Single_Peak_Fit, Menu_Command_Fits_The_Zoomed_Range_Only) {
  const fs::path dir = graviel_test::scratch("spfit_zoom");
  fs::current_path(dir);
  const Peak p{40.0, 5000.0, 0.12, 0.4};
  auto pts = simulate(p, 39.0, 42.5);
  for (auto& [x, y] : pts) y += 20000.0 * pseudo_voigt(x - 42.0, 0.1, 0.0);
  show(Script(), pts, dir);
  G.Plot_State.zoom = true;
  G.Plot_State.zoom_Xmin = 39.0;
  G.Plot_State.zoom_Xmax = 41.0;
  calcul_yextrema_range(G);
  dessin(G);
  ASSERT_TRUE(rw_control(G, 616));
  ASSERT_TRUE(graviel_test::box_texts().empty()) << graviel_test::box_texts().front();
  ASSERT_EQ(G.Pattern_Readers.cvx_peaks.size(), 1u);
  expect_fitted(p, G.Graviel_Params.X(1, 5), G.Pattern_Readers.cvx_peaks[0].intensity, G.Pattern_Readers.cvx_peaks[0].fwhm, G.Pattern_Readers.cvx_peaks[0].eta);
}

// A doublet is fitted on a 2theta scale only: in the d-spacing space the menu command says so.
TEST_F(Single_Peak_Fit, Menu_Doublet_Outside_2Theta_Space_Is_Refused) {
  const fs::path dir = graviel_test::scratch("spfit_space");
  fs::current_path(dir);
  show(Script().box(), simulate(Cases[1].peak, Cases[1].x0, Cases[1].x1), dir);
  G.Plot_State.X_space = 3;
  ASSERT_TRUE(rw_control(G, 617));
  ASSERT_EQ(graviel_test::box_texts().size(), 1u);
  EXPECT_EQ(graviel_test::box_texts()[0], "A K-alpha doublet is fitted in 2Theta space only !");
  EXPECT_FALSE(fs::exists(dir / "scan.CVX"));
  EXPECT_EQ(G.Plot_State.Npat, 1);
}

}  // namespace
