// Profile fitting (commands 612, 614, 615): simulated peaks with counting noise, made here from
// the closed-form profiles (pseudo-Voigt Ka1/Ka2 doublets, a back-to-back exponential convolved
// with a Gaussian), fitted from .PIK files and from the mouse selection; the fitted positions,
// widths and intensities against the values that made them, within their deviations; the CVX
// and .NEW files read back by the program's readers; damaged .PIK files; the fitted-peak
// identification; the menu state of 612.
#include <cmath>
#include <random>

#include "graviel/calc/peak_search.h"
#include "graviel/calc/resolution.h"
#include "graviel/calc/resolution_file.h"
#include "graviel/dialogs/resolution_dialogs.h"
#include "graviel/fit/corvek.h"
#include "graviel/shell/calc_commands.h"
#include "graviel/plot/identification.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"
#include "peak_fitting/ksx_peak_fitting.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;
namespace PF = KSX_Peak_Fitting;
using platform::Script;

constexpr double Pi = 3.14159265358979323846;

// Fixture that every test runs on. G refers into test_job, so test_job has to stay declared first;
// begin sets up the job and its folder, and TearDown undoes what would outlast the test.
struct Corvek : ::testing::Test {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // Taken when the fixture is constructed, before begin changes the working directory, so that
  // TearDown can go back to it.
  fs::path here = fs::current_path();
  fs::path dir;
  // Has to come first in a test: it makes the scratch folder the working directory, so bare names
  // such as peaks.pik resolve there, and clears fit state left by an earlier call. The
  // constant-wavelength test calls it once per case on the same job, so anything a fit leaves
  // behind and a later one reads has to be reset here.
  void begin(Script s, const std::string& name) {
    dir = graviel_test::scratch(name);
    fs::current_path(dir);
    graviel_test::start(G, std::move(s), 8, 2000, 10);
    reset_resolution_dialogs();
    G.Calc_State.fit_start = Fit_Start_Values{};
    G.Resolution_File.irf_values = Irf_Values{};
    G.Corvek.fit_from_pik = G.Corvek.fit_from_CWL_PIK = G.Corvek.fit_from_TOF_PIK = G.Corvek.corvek_again = false;
    G.Menu_State.corvek_calcul = G.Plot_State.peak_search = false;
    G.Corvek.corvek_selected_point = 0;
    G.Calc_Commands.fit_file_name.clear();
    G.Calc_Commands.fit_file_format = 0;
    G.Corvek.pik_file_name.clear();
    G.Corvek.peak_fit = PF::Peak_Fit_Type{};
    // Declines any offer to continue, so that a fit ends without waiting for an answer.
    G.Corvek.Ask_Continue_Corvek = [] { return false; };
    G.Plot_State.X_space = 1;
    G.Plot_State.data_2theta = true;
    G.Plot_State.data_tof = false;
  }
  void TearDown() override {
    G.Corvek.Ask_Continue_Corvek = nullptr;
    fs::current_path(here);
  }
  // The points as pattern 1, the one shown, read from file of the test's folder.
  void show_pattern(const std::vector<std::pair<double, double>>& pts, const std::string& file) {
    // Points are counted from 1 in Graviel_Params, hence the increment before the first store.
    int n = 0;
    for (const auto& [x, y] : pts) {
      ++n;
      G.Graviel_Params.X(n, 1) = x;
      G.Graviel_Params.Y(n, 1) = y;
    }
    G.Graviel_Params.nombre_de_points(1) = n;
    G.Graviel_Params.trace_pattern(1) = 1;
    // Only the name is set, no data file is written. Its folder and stem matter all the same: the
    // mouse tests expect bank.dat to give bank.CVX in the same folder.
    G.Graviel_Params.data_file(1).name = (dir / file).string();
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = G.Plot_State.num_file_on_screen = 1;
    G.Plot_State.sup = 0;
    G.Plot_State.sup_file = 1;
  }
};

// Both parts have unit area and the same full width H at half maximum: at dx = H/2 each falls to
// half its top, whatever eta is. A factor in front is therefore the integrated intensity, which is
// what the fit is compared with. H must not be zero.
double pseudo_voigt(double dx, double H, double eta) {
  const double g = 2.0 * std::sqrt(std::log(2.0) / Pi) / H * std::exp(-4.0 * std::log(2.0) * dx * dx / (H * H));
  const double l = 2.0 / (Pi * H) / (1.0 + 4.0 * dx * dx / (H * H));
  return eta * l + (1.0 - eta) * g;
}

// Full width in degrees from the resolution coefficients, with two_theta in degrees. With U 0.01,
// V -0.01, W 0.012 at 40 degrees, t is 0.364 and the width 0.0984. The coefficients must keep the
// radicand positive; for these V*V is less than 4*U*W, so it is so at every angle.
double caglioti(double U, double V, double W, double two_theta) {
  const double t = std::tan(two_theta / 2.0 * Pi / 180.0);
  return std::sqrt((U * t + V) * t + W);
}

// The position is that of the Ka1 line in degrees two-theta; the intensity is the area of both
// lines of the doublet together.
struct Cw_Peak {
  double position, intensity;
};
// Ratio is the area of Ka2 over that of Ka1, so the lines share an intensity as 1/(1+Ratio) and
// Ratio/(1+Ratio): 4000 splits into 2666.7 and 1333.3.
constexpr double L1 = 1.54056, L2 = 1.54439, Ratio = 0.5, U = 0.01, V = -0.01, W = 0.012, Eta = 0.5;

// Counts of Ka1/Ka2 doublets on a flat background, with Poisson noise.
std::vector<std::pair<double, double>> cw_pattern(const std::vector<Cw_Peak>& peaks, double x0, double x1, double step,
                                                  double background, unsigned seed) {
  // A fixed seed repeats the same counts from run to run, so a comparison within 3.5 deviations
  // does not pass or fail by chance.
  std::mt19937 gen(seed);
  std::vector<std::pair<double, double>> out;
  // The small margin keeps the last point when the repeated addition of step has drifted just
  // above x1.
  for (double x = x0; x <= x1 + 1e-9; x += step) {
    double mu = background;
    for (const Cw_Peak& p : peaks) {
      const double th = p.position / 2.0 * Pi / 180.0;
      // Both lines come from the same lattice spacing, so the sines of their angles are in the
      // ratio of the wavelengths. A peak at 40 degrees has its Ka2 line near 40.104, about one
      // peak width away.
      const double p2 = 2.0 * std::asin(L2 / L1 * std::sin(th)) * 180.0 / Pi;
      mu += p.intensity / (1.0 + Ratio) * pseudo_voigt(x - p.position, caglioti(U, V, W, p.position), Eta);
      mu += p.intensity * Ratio / (1.0 + Ratio) * pseudo_voigt(x - p2, caglioti(U, V, W, p2), Eta);
    }
    std::poisson_distribution<int> d(mu);
    out.push_back({x, static_cast<double>(d(gen))});
  }
  return out;
}

// One "x y" pair per line, the layout that the .PIK files of these tests announce as FORMAT 1.
void write_xy(const fs::path& p, const std::vector<std::pair<double, double>>& pts) {
  std::ostringstream o;
  o.precision(10);
  for (const auto& [x, y] : pts) o << x << " " << y << "\n";
  graviel_test::write_file(p, o.str());
}

// Runs the whole chain for one peak and for two that overlap: fit by 614, read back the CVX and
// .NEW files, fit again by 612, reload by 613. Each step works on the state left by the one
// before, so their order matters.
TEST_F(Corvek, ConstantWavelengthPeaksFromAPikFile) {
  struct Case {
    const char* name;
    std::vector<Cw_Peak> peaks;
    double x0, x1;
  };
  const Case cases[] = {
      {"single", {{40.0, 4000.0}}, 39.4, 40.8},
      {"overlapped pair", {{50.0, 3000.0}, {50.25, 2000.0}}, 49.4, 51.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    begin(Script().file("peaks.pik"), std::string("cwpik_") + (c.peaks.size() == 1 ? "1" : "2"));
    // The data go 0.2 beyond the fitted range on each side. The reload check at the end relies on
    // this surplus, since it expects more points than the fit showed.
    write_xy(dir / "data.xy", cw_pattern(c.peaks, c.x0 - 0.2, c.x1 + 0.2, 0.01, 50.0, 7));
    std::ostringstream pik;
    // PROFILE holds six values, each followed by its flag. They are 0 here, as the checks below
    // count on U, V, W and the 0.4 of Eta staying as given. The background starts at 45 and 55
    // around the true 50.
    pik << "! simulated\nTITLE simulated " << c.name << "\nDATA data.xy\nFORMAT 1\nJOB CW\nCYCLES 60\n"
        << "WAVE 1.54056 1.54439 0.5 0\nASYM 0 0 0 0\nPROFILE " << U << " 0 " << V << " 0 " << W
        << " 0 0 0 0.4 0 0 0\nBACKGROUND " << c.x0 << " 45 1 " << c.x1 << " 55 1\nPEAKS " << c.peaks.size() << "\n";
    // The start is deliberately off: a peak at 40 with 4000 starts at 40.02 with 2800. The next
    // two values are shifts of width and Eta, then come the four flags.
    for (const Cw_Peak& p : c.peaks) pik << p.position + 0.02 << " " << p.intensity * 0.7 << " 0 0.1 1 1 1 1\n";
    graviel_test::write_file(dir / "peaks.pik", pik.str());
    ASSERT_TRUE(rw_control(G, 614));
    // The streamed text is evaluated only when the assertion fails, that is when there is a box,
    // so front() is never called on an empty list.
    ASSERT_TRUE(graviel_test::box_texts().empty()) << graviel_test::box_texts().front();
    // References, not copies: after the next fit they show the new results. The values needed
    // later are therefore copied into fitted before 612 runs again.
    const auto& v = G.Corvek.peak_fit.Fit_State.pv;
    const auto& s = G.Corvek.peak_fit.Fit_State.spv;
    for (std::size_t k = 0; k < c.peaks.size(); ++k) {
      // Each constant-wavelength peak takes four parameters from index 11 on: position, intensity,
      // width shift, Eta shift. The second peak, k = 1, has 15 to 18.
      const int b = 11 + 4 * static_cast<int>(k);
      // A zero deviation would mean that the position was not refined, and would turn the
      // tolerance of the next check into zero.
      EXPECT_GT(s[b], 0.0);
      EXPECT_NEAR(v[b], c.peaks[k].position, 3.5 * s[b]) << k;
      EXPECT_NEAR(v[b + 1], c.peaks[k].intensity, 3.5 * s[b + 1]) << k;
      EXPECT_NEAR(v[b + 2], 0.0, 3.5 * s[b + 2]) << k;  // the FWHM shift of the resolution's width
      EXPECT_NEAR(0.4 + v[b + 3], Eta, 3.5 * s[b + 3]) << k;  // Eta0 of the file plus the shift
    }
    // The CVX file is shown: read back by the profile reader, its fitted peaks are the fit's.
    EXPECT_TRUE(fs::equivalent(G.Corvek.fit_cvx_file, dir / "peaks.CVX"));
    EXPECT_TRUE(G.Plot_State.file_type.CVX);
    // The profile reader gives five patterns; the checks below use 1 as observed, 2 as calculated,
    // 3 as their difference and 5 as the fitted peaks.
    ASSERT_EQ(G.Plot_State.Npat, 5);
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(5), static_cast<int>(c.peaks.size()));
    ASSERT_EQ(G.Pattern_Readers.cvx_peaks.size(), c.peaks.size());
    for (std::size_t k = 0; k < c.peaks.size(); ++k) {
      const int b = 11 + 4 * static_cast<int>(k);
      // From here the file is compared with the fit, not with the true values, so the tolerances
      // are small fixed ones instead of multiples of the deviation. Points count from 1, cvx_peaks
      // from 0.
      EXPECT_NEAR(G.Graviel_Params.X(static_cast<int>(k) + 1, 5), v[b], 1e-4);
      EXPECT_NEAR(G.Pattern_Readers.cvx_peaks[k].intensity, v[b + 1], 0.01);
      const double th = v[b] / 2.0 * Pi / 180.0;
      // The file gives the total width: the resolution's width at the fitted position, not at the
      // nominal one, plus the refined shift.
      EXPECT_NEAR(G.Pattern_Readers.cvx_peaks[k].fwhm, std::sqrt((U * std::tan(th) + V) * std::tan(th) + W) + v[b + 2], 1e-4);
      EXPECT_NEAR(G.Pattern_Readers.cvx_peaks[k].eta, 0.4 + v[b + 3], 1e-4);
    }
    // Observed minus calculated of the shown file, point by point.
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(1); i += 17) EXPECT_NEAR(G.Graviel_Params.Y(i, 3), G.Graviel_Params.Y(i, 1) - G.Graviel_Params.Y(i, 2), 0.011);
    // The .NEW file holds the refined values: read back, they start the next fit.
    const std::vector<double> fitted(v.begin() + 11, v.begin() + 11 + 4 * static_cast<int>(c.peaks.size()));
    Pik_Header h;
    // An empty string means success. The header goes to h, while the peaks go into the job's own
    // peak_fit, where the next 612 finds them.
    ASSERT_EQ(Read_PIK_File(G, G.Corvek.fit_new_file, h), "");
    EXPECT_EQ(h.data_file, "data.xy");
    EXPECT_FALSE(h.tof);
    ASSERT_EQ(G.Corvek.peak_fit.Fit_Settings.peak_count, static_cast<int>(c.peaks.size()));
    for (std::size_t k = 0; k < c.peaks.size(); ++k) {
      EXPECT_NEAR(G.Corvek.peak_fit.Fit_Peak_Table[k].position, fitted[4 * k], 1e-6);
      EXPECT_NEAR(G.Corvek.peak_fit.Fit_Peak_Table[k].width, fitted[4 * k + 2], 1e-6);
    }
    EXPECT_TRUE(fs::exists(dir / "peaks_pf.out"));
    // 612 on the result shown fits its observed profile again from the refined values.
    ASSERT_TRUE(rw_control(G, 612));
    EXPECT_FALSE(G.Menu_State.corvek_calcul);
    // v and s now belong to the second fit. Starting from refined values on the same profile it
    // should hardly move, hence a tenth of a deviation.
    for (std::size_t k = 0; k < c.peaks.size(); ++k)
      EXPECT_NEAR(v[11 + 4 * k], fitted[4 * k], 0.1 * s[11 + 4 * k]) << k;
    ASSERT_EQ(G.Plot_State.Npat, 5);
    // Reload (613) finds the data file and its format in the CVX file's head.
    const int points = G.Graviel_Params.nombre_de_points(1);
    ASSERT_TRUE(rw_control(G, 613));
    ASSERT_TRUE(G.Plot_State.Lecture_ok);
    EXPECT_EQ(G.Plot_State.Npat, 1);
    EXPECT_GT(G.Graviel_Params.nombre_de_points(1), points);  // the whole data file, not the fitted range
  }
}

// Back-to-back exponentials (rise alpha, decay beta) convolved with a unit Gaussian of variance
// s2, at dt from the peak.
double back_to_back(double dt, double alpha, double beta, double s2) {
  // n gives the profile unit area: 0.02 for alpha 0.2 and beta 0.05. Without the Gaussian the area
  // is 2n(1/alpha + 1/beta) = 0.04 * (5 + 20) = 1.
  const double s = std::sqrt(s2), n = alpha * beta / (2.0 * (alpha + beta));
  // The exponentials grow where their erfc factors vanish. At dt = 300 with the test's values u is
  // about 61 while erfc(y) underflows to zero, so the product is zero. Much larger distances would
  // overflow exp and give infinity times zero.
  const double u = alpha / 2.0 * (alpha * s2 + 2.0 * dt), v = beta / 2.0 * (beta * s2 - 2.0 * dt);
  const double y = (alpha * s2 + dt) / (std::sqrt(2.0) * s), z = (beta * s2 - dt) / (std::sqrt(2.0) * s);
  return n * (std::exp(u) * std::erfc(y) + std::exp(v) * std::erfc(z));
}

// Counts of one time-of-flight peak (at Tof_P, of intensity Tof_I0, alpha 0.2, beta 0.05,
// variance 36) on a background of 20, every 2 from 19800 to 20300, with Poisson noise.
constexpr double Tof_P = 20000.0, Tof_I0 = 60000.0;
std::vector<std::pair<double, double>> tof_pattern(unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<std::pair<double, double>> pts;
  // Steps of 2 are exact in floating point, so the end is reached without a margin: 251 points.
  for (double t = 19800.0; t <= 20300.0; t += 2.0) {
    // The intensity is an area over time, not a sum of counts: with a point every 2 units the
    // peak's counts add up to about half of Tof_I0.
    std::poisson_distribution<int> d(20.0 + Tof_I0 * back_to_back(t - Tof_P, 0.2, 0.05, 36.0));
    pts.push_back({t, static_cast<double>(d(gen))});
  }
  return pts;
}

TEST_F(Corvek, TimeOfFlightPeakFromAPikFile) {
  begin(Script().file("tof.pik"), "tofpik");
  const double P = Tof_P, I0 = Tof_I0, s2 = 36.0;
  write_xy(dir / "tof.xy", tof_pattern(11));
  // The peak line has six values and then their six flags; only position, intensity and variance
  // shift are flagged. The start is 4 units late and at three quarters of the true intensity.
  graviel_test::write_file(dir / "tof.pik",
                           "TITLE tof\nDATA tof.xy\nFORMAT 1\nJOB TOF\nCYCLES 60\nD2TOF 5000\n"
                           "PROFILE 0.2 0 0.05 0 0 0 0 0 36 0 0 0\nBACKGROUND 19810 20 1 20290 20 1\n"
                           "PEAKS 1\n20004 45000 0 0 0 0 1 1 1 0 0 0\n");
  ASSERT_TRUE(rw_control(G, 615));
  ASSERT_TRUE(graviel_test::box_texts().empty()) << graviel_test::box_texts().front();
  const auto& v = G.Corvek.peak_fit.Fit_State.pv;
  const auto& s = G.Corvek.peak_fit.Fit_State.spv;
  // The time-of-flight parameters are laid out differently: the first peak starts at index 8, not
  // 11.
  EXPECT_NEAR(v[8], P, 3.5 * s[8]);
  EXPECT_NEAR(v[9], I0, 3.5 * s[9]);
  EXPECT_NEAR(v[10], 0.0, 3.5 * s[10]);  // the variance shift
  ASSERT_EQ(G.Pattern_Readers.cvx_peaks.size(), 1u);
  // The file's width is that of the Gaussian part alone, 2 sqrt(2 ln 2) times the standard
  // deviation: about 14.13 for a variance of 36. The exponentials do not enter it.
  EXPECT_NEAR(G.Pattern_Readers.cvx_peaks[0].fwhm, 2.35482 * std::sqrt(s2 + v[10]), 1e-3);
  Pik_Header h;
  ASSERT_EQ(Read_PIK_File(G, G.Corvek.fit_new_file, h), "");
  EXPECT_TRUE(h.tof);
  EXPECT_NEAR(G.Corvek.peak_fit.Fit_Peak_Table[0].position, v[8], 1e-5);
}

// The time-of-flight selection by mouse: without a resolution the fit asks its resolution file
// (kind 5) and starts from the file's d-to-TOF coefficient, variance and exponentials.
TEST_F(Corvek, TimeOfFlightMouseSelectionReadsTheResolutionFile) {
  begin(Script().dialog(Diffractometer_Dialog, {}, 1).file("tof.irf"), "tofmouse");
  graviel_test::write_file(dir / "tof.irf", "TOF bank\nD2TOF 5000\nSIGMA 0 0 36\nALFBE 0.2 0.05 0 0\nEND\n");
  const double P = Tof_P, I0 = Tof_I0;
  show_pattern(tof_pattern(13), "bank.dat");
  // begin leaves the job on two-theta, so both flags have to be switched, and before the pattern
  // is drawn.
  G.Plot_State.data_tof = true;
  G.Plot_State.data_2theta = false;
  G.Plot_State.Lecture_ok = true;
  dessin(G);
  ASSERT_TRUE(rw_control(G, 612));
  // Data to pixels with the plot's present frame and scale, read at each call because of the
  // capture by reference. Pixel y runs downwards, hence the subtraction in fy_of.
  auto fx_of = [&](double x) { return G.Plot_Driver.frame_left + (x - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X; };
  auto fy_of = [&](double y) { return G.Plot_Driver.frame_bottom - (y - G.Plot_Driver.first_y) * G.Plot_Driver.coef_gr_Y; };
  // The first click sets the lower background point, the next one the peak, and button 3 the upper
  // background point, which also ends the selection and starts the fit.
  graviel_test::button(G, 1, fx_of(19810.0), fy_of(20.0));
  graviel_test::button(G, 1, fx_of(20005.0), fy_of(1200.0));
  graviel_test::button(G, 3, fx_of(20290.0), fy_of(20.0));
  ASSERT_TRUE(graviel_test::box_texts().empty()) << graviel_test::box_texts().front();
  EXPECT_EQ(G.Resolution.IRESO, 5);
  EXPECT_DOUBLE_EQ(G.Corvek.peak_fit.Fit_Settings.d_to_tof, 5000.0);
  const auto& v = G.Corvek.peak_fit.Fit_State.pv;
  const auto& s = G.Corvek.peak_fit.Fit_State.spv;
  // Exact equality: the variance of the resolution file is taken as it is, and what the fit
  // changes goes into the shift at index 10.
  EXPECT_DOUBLE_EQ(v[4], 36.0);
  EXPECT_NEAR(v[8], P, 3.5 * s[8]);
  EXPECT_NEAR(v[9], I0, 3.5 * s[9]);
  EXPECT_TRUE(fs::equivalent(G.Corvek.fit_cvx_file, dir / "bank.CVX"));
}

TEST_F(Corvek, DamagedPikFilesNameTheFileAndLine) {
  begin(Script().file("bad.pik").box(), "pikbad");
  const std::string head = "TITLE t\nDATA d.xy\nJOB CW\nWAVE 1.54 1.54 0 0\n";
  struct Case {
    std::string text, message;
  };
  const fs::path f = dir / "bad.pik";
  const std::string n = f.string();
  const Case cases[] = {
      {head + "BACKGROUND 10 1 1 12 1 1\nPEAKS 2\n11 100 0 0 1 1 1 1\n",
       "Error reading the profile fitting file " + n + " (line 7): the file ends before peak 2 of 2"},
      {head + "PROFILE 1 0 2 0 3\n", "Error reading the profile fitting file " + n + " (line 5): PROFILE needs six values with their flags"},
      {head + "BACKGROUND 10 1 2 12 1 1\n", "Error reading the profile fitting file " + n + " (line 5): BACKGROUND needs x1 y1 flag1 x2 y2 flag2"},
      {head + "BACKGROUND 12 1 1 10 1 1\n",
       "Error reading the profile fitting file " + n + " (line 5): the second background point is not beyond the first"},
      {head + "PEAKS 101\n", "Error reading the profile fitting file " + n + " (line 5): the number of peaks is not an integer from 1 to 100"},
      {head + "FORMAT 1.5\n", "Error reading the profile fitting file " + n + " (line 5): the data format is not an integer"},
      {head + "FORMAT 24444444444444444444444\n",
       "Error reading the profile fitting file " + n + " (line 5): the data format is not an integer"},
      {head + "\n! comment\nSPEED 3\n", "Error reading the profile fitting file " + n + " (line 7): unknown keyword SPEED"},
      {"TITLE t\nPEAKS 1\n", "Error reading the profile fitting file " + n + " (line 2): PEAKS before JOB"},
      {head + "PEAKS 1\n11 100 0 0 1 1 1 1\n", "Error reading the profile fitting file " + n + ": no BACKGROUND line"},
  };
  for (const Case& c : cases) {
    graviel_test::write_file(f, c.text);
    Pik_Header h;
    EXPECT_EQ(Read_PIK_File(G, n, h), c.message) << c.text;
  }
  Pik_Header none;
  EXPECT_EQ(Read_PIK_File(G, (dir / "none.pik").string(), none), "Error opening the profile fitting file " + (dir / "none.pik").string());
  // Through the command: the message shown, nothing loaded.
  graviel_test::write_file(f, cases[1].text);
  // The command returns true even though the file is refused; the failure shows only in the box.
  // The message has the bare name given by the script, where the direct calls above had the full
  // path.
  ASSERT_TRUE(rw_control(G, 614));
  ASSERT_EQ(graviel_test::box_texts().size(), 1u);
  EXPECT_EQ(graviel_test::box_texts()[0],
            "Error reading the profile fitting file bad.pik (line 5): PROFILE needs six values with their flags");
  EXPECT_EQ(G.Plot_State.Npat, 0);
}

TEST_F(Corvek, MouseSelectionAsksTheDiffractometerThenFits) {
  // The preset first in the list (U 0.008, V -0.008, W 0.009) is the resolution of the data.
  begin(Script().dialog(Diffractometer_Dialog, {}, 1).popup(0), "cwmouse");
  const Cw_Peak peak{30.0, 5000.0};
  const double u = 0.008, v_ = -0.008, w = 0.009;
  std::mt19937 gen(5);
  std::vector<std::pair<double, double>> pts;
  // The profile is written out here because cw_pattern is tied to the constants U, V and W, and
  // these data need the preset's. No margin is needed at the end, as the selection stops at 30.7.
  for (double x = 29.3; x <= 30.8; x += 0.01) {
    const double t1 = 30.0 / 2.0 * Pi / 180.0;
    const double p2 = 2.0 * std::asin(L2 / L1 * std::sin(t1)) * 180.0 / Pi;
    const double mu = 40.0 + peak.intensity / 1.5 * pseudo_voigt(x - 30.0, caglioti(u, v_, w, 30.0), Eta) +
                      peak.intensity * 0.5 / 1.5 * pseudo_voigt(x - p2, caglioti(u, v_, w, p2), Eta);
    std::poisson_distribution<int> d(mu);
    pts.push_back({x, static_cast<double>(d(gen))});
  }
  show_pattern(pts, "sample.dat");
  G.Graviel_Params.data_file(1).title = "sample.dat";
  // No .PIK file gives the wavelengths here, so the doublet has to come from the settings.
  G.Settings.alpha1 = L1, G.Settings.alpha2 = L2, G.Settings.ratio_I = 0.5;
  G.Plot_State.Lecture_ok = true;
  dessin(G);
  ASSERT_TRUE(rw_control(G, 612));
  ASSERT_TRUE(G.Menu_State.corvek_calcul);
  auto fx_of = [&](double x) { return G.Plot_Driver.frame_left + (x - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X; };
  auto fy_of = [&](double y) { return G.Plot_Driver.frame_bottom - (y - G.Plot_Driver.first_y) * G.Plot_Driver.coef_gr_Y; };
  graviel_test::button(G, 1, fx_of(29.4), fy_of(40.0));
  graviel_test::button(G, 1, fx_of(30.0), fy_of(2500.0));
  // Background clicks count as well as peaks: one of each so far.
  EXPECT_EQ(G.Corvek.corvek_selected_point, 2);
  graviel_test::button(G, 3, fx_of(30.7), fy_of(40.0));
  EXPECT_FALSE(G.Menu_State.corvek_calcul);
  ASSERT_TRUE(graviel_test::box_texts().empty()) << graviel_test::box_texts().front();
  EXPECT_EQ(G.Graviel_Params.my_diffracto(1), 1);
  const auto& v = G.Corvek.peak_fit.Fit_State.pv;
  const auto& s = G.Corvek.peak_fit.Fit_State.spv;
  // Equal to the last digit, so the width came from the chosen preset and was not refined.
  EXPECT_DOUBLE_EQ(v[3], u);
  EXPECT_NEAR(v[11], 30.0, 3.5 * s[11]);
  EXPECT_NEAR(v[12], peak.intensity, 3.5 * s[12]);
  EXPECT_TRUE(fs::equivalent(G.Corvek.fit_cvx_file, dir / "sample.CVX"));
  ASSERT_EQ(G.Pattern_Readers.cvx_peaks.size(), 1u);

  // A click on the fitted peak lists it with the decomposition of its width: HG and HL give the
  // total width back by the Thompson-Cox-Hastings relation, and the breadths follow from them.
  double px = 0, py = 0;
  // The click is placed on the peak's own point in pattern 5, converted with the scale of the plot
  // as it stands after the fit.
  get_coord_pixel(G, "X", G.Graviel_Params.X(1, 5), px);
  get_coord_pixel(G, "Y", G.Graviel_Params.Y(1, 5), py);
  identification_click(G, px, py);
  const std::vector<std::string> lines = graviel_test::lines_of(G.Identification.cvx_info_window);
  ASSERT_EQ(lines.size(), 1u);
  std::istringstream in(lines[0]);
  int k = 0;
  double x = 0, I = 0, H = 0, eta = 0, HG = 0, HL = 0, bg = 0, bl = 0, b = 0;
  ASSERT_TRUE(in >> k >> x >> I >> H >> eta >> HG >> HL >> bg >> bl >> b) << lines[0];
  EXPECT_EQ(k, 1);
  EXPECT_NEAR(H, G.Pattern_Readers.cvx_peaks[0].fwhm, 1e-4);
  // The fifth root of this sum is the total width. The tolerances below allow for the rounding of
  // the printed columns.
  const double tch = std::pow(std::pow(HG, 5) + 2.69269 * std::pow(HG, 4) * HL + 2.42843 * std::pow(HG, 3) * HL * HL +
                                  4.47163 * HG * HG * std::pow(HL, 3) + 0.07842 * HG * std::pow(HL, 4) + std::pow(HL, 5),
                              0.2);
  EXPECT_NEAR(tch, H, 2e-4);
  // Eta follows from the Lorentzian share of the width alone: a share of 0.42 gives 0.498.
  const double q = HL / H;
  EXPECT_NEAR(1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q, eta, 2e-3);
  // Integral breadths, area over height, of the two parts: about 1.0645 HG for the Gaussian and
  // 1.5708 HL for the Lorentzian.
  EXPECT_NEAR(bg, 0.5 * HG * std::sqrt(Pi / std::log(2.0)), 1e-4);
  EXPECT_NEAR(bl, Pi / 2.0 * HL, 1e-4);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(6), 1);  // the derived pattern holds the peak
  EXPECT_EQ(G.Identification.popup_item_count, 1);
}

// Start values from the automatic peak search: its peaks and the ends of its range, fitted at
// once by 612 (Gaussian peaks with counting noise on a linear background, single wavelength).
TEST_F(Corvek, PeakSearchPeaksAreFittedAtOnce) {
  begin(Script().box().dialog(Diffractometer_Dialog, {}, 1), "cwsearch");
  // Unlike Cw_Peak this holds the height, so the area has to be worked out before it can be
  // compared: 4000 high and 0.2 wide gives about 851.6.
  struct Peak {
    double position, height, fwhm;
  };
  const Peak peaks[] = {{20.0, 4000.0, 0.2}, {24.0, 3000.0, 0.22}};
  std::mt19937 gen(3);
  std::vector<std::pair<double, double>> pts;
  for (double x = 17.0; x <= 27.0 + 1e-9; x += 0.02) {
    double mu = 100.0 + 0.5 * x;
    for (const Peak& p : peaks) mu += p.height * std::exp(-4.0 * std::log(2.0) * (x - p.position) * (x - p.position) / (p.fwhm * p.fwhm));
    std::poisson_distribution<int> d(mu);
    pts.push_back({x, static_cast<double>(d(gen))});
  }
  show_pattern(pts, "search.dat");
  G.Plot_State.peak_search_jobtyp = 1;
  // The limits have to be set before the search, since the ends of its range also serve as the
  // background points of the fit.
  G.Plot_Driver.borne_inf_x = 17.0;
  G.Plot_Driver.borne_sup_x = 27.0;
  G.Calc_State.peak_critere = 0.05;  // well above the counting noise of the background
  G.Calc_State.peaks_search_on = true;
  automatic_search(G);
  ASSERT_EQ(G.Calc_State.nb_peaks, 2);
  // Makes 612 take the peaks just found instead of waiting for clicks.
  G.Plot_State.peak_search = true;
  G.Plot_State.num_file_on_screen = 1;
  ASSERT_TRUE(rw_control(G, 612));
  EXPECT_FALSE(G.Menu_State.corvek_calcul);  // no mouse selection
  ASSERT_EQ(graviel_test::box_texts().size(), 1u);  // the search's result only
  EXPECT_EQ(G.Corvek.peak_fit.Fit_State.pv[0], 0.0);  // one wavelength
  const auto& v = G.Corvek.peak_fit.Fit_State.pv;
  const auto& s = G.Corvek.peak_fit.Fit_State.spv;
  ASSERT_EQ(G.Pattern_Readers.cvx_peaks.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    const int b = 11 + 4 * k;
    EXPECT_NEAR(v[b], peaks[k].position, 3.5 * s[b]) << k;
    // A Gaussian's integrated intensity: height times FWHM times sqrt(pi / (4 ln 2)).
    EXPECT_NEAR(v[b + 1], peaks[k].height * peaks[k].fwhm * std::sqrt(Pi / (4.0 * std::log(2.0))), 3.5 * s[b + 1]) << k;
    // The total width is compared, not the shift at b + 2, because the shift depends on the
    // resolution it is added to. The shift's deviation still serves as tolerance, with 1e-4 more
    // for the file's rounding.
    EXPECT_NEAR(G.Pattern_Readers.cvx_peaks[static_cast<std::size_t>(k)].fwhm, peaks[k].fwhm, 3.5 * s[b + 2] + 1e-4) << k;
  }
  G.Plot_State.peak_search = G.Calc_State.peaks_search_on = false;
}

// The command is open for X_space 1, 6 and 7 and greyed for 2 and 3, unless a fit result is shown:
// 3 with the Corvek flag is open again.
TEST_F(Corvek, ProfileFittingMenuState) {
  struct Case {
    int x_space;
    bool corvek;
    bool greyed;
  };
  begin(Script(), "menus");
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 1;
  G.Plot_State.data_2theta = true;
  for (const Case& c : {Case{1, false, false}, Case{6, false, false}, Case{7, false, false}, Case{3, false, true},
                        Case{2, false, true}, Case{3, true, false}}) {
    G.Plot_State.X_space = c.x_space;
    G.Plot_State.file_type.Corvek = c.corvek;
    // The greyed state is brought up to date by this call, so it has to follow each change of the
    // plot state.
    modification_menus(G);
    const platform::Menu_Item* item = platform::Resources.menus.at(Main_Menu).item(612);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->greyed, c.greyed) << c.x_space << " " << c.corvek;
  }
  G.Plot_State.file_type.Corvek = false;
}

}  // namespace
