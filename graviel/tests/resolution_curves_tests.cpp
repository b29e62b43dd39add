// Resolution curves: the FWHM and resolution-function files written by commands 623 and 624,
// parsed back and compared with the width laws evaluated here; the curves loaded as patterns;
// the pseudo-Voigt solver and the Voigt integral breadth against independent computations; the
// range and parameter dialogs typed in through the script.
#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <cmath>

#include "resolution_fixture.h"
#include "graviel/testing/all_units.h"

namespace {

using namespace graviel;
using resolution_test::read_curve;
using resolution_test::tch;
using resolution_test::theta_rad;

// Item n of a dialog built in code.
constexpr int F(int n) { return 100 + n; }

// Gives these tests their own suite name; G, the folder dir and begin come from the base. Each
// test fills a script first and hands it to begin before it runs a command or opens a dialog.
struct Resolution_Curves : resolution_test::Resolution_Test {};

// The expected width, worked out apart from the program. The angle is 2theta in degrees and
// theta_rad gives half of it in radians. At 2theta = 0 the tangent is 0 and the cosine 1, which
// leaves sqrt(W + Z). A negative sum gives NaN, which fails EXPECT_NEAR, so call it only where the
// square is not negative.
double caglioti(double U, double V, double W, double Z, double tt) {
  const double t = std::tan(theta_rad(tt));
  return std::sqrt(U * t * t + V * t + W + Z / std::cos(theta_rad(tt)));
}

TEST_F(Resolution_Curves, CagliotiCurveIsWrittenLoadedAndMatchesTheLaw) {
  platform::Script s;
  // Items 4, 6, 8 and 10 take U, V, W and Z, items 12 and 14 the first and last 2theta. The
  // closing number is the button pressed: 1 for OK, 2 for Cancel.
  s.dialog(Caglioti_Dialog,
           {{F(4), "0.01"}, {F(6), "-0.005"}, {F(8), "0.004"}, {F(10), "0.001"}, {F(12), "10"}, {F(14), "150"}}, 1);
  s.box();
  begin(std::move(s), "caglioti");
  ASSERT_TRUE(rw_control(G, 623));
  const auto f = read_curve(dir / "caglioti.xy");
  ASSERT_EQ(f.header.size(), 3u);
  EXPECT_EQ(f.header[0], "! Instrumental resolution fonction: U =  0.0100 V = -0.0050 W =  0.0040 Z =  0.0010");
  EXPECT_EQ(f.header[2], "!   10.0   1.0 150.0");
  // Both ends of the range are written: 10 to 150 in steps of 1 degree gives 150 - 10 + 1 = 141
  // lines, so line i stands at 10 + i.
  ASSERT_EQ(f.lines.size(), 141u);
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    const double tt = 10.0 + static_cast<double>(i);
    EXPECT_EQ(f.lines[i].two_theta, tt);
    // The tolerance is a little over half a unit of the fourth decimal, so a width rounded to four
    // decimals still passes.
    EXPECT_NEAR(f.lines[i].width, caglioti(0.01, -0.005, 0.004, 0.001, tt), 6e-5) << tt;
  }
  // The accepted values are the profile-fit entries and the saved parameters.
  EXPECT_DOUBLE_EQ(fit_parameter(G, 5), -0.005);
  EXPECT_DOUBLE_EQ(G.Resolution.my_Z, 0.001);
  // Loaded as a pattern with the width legend.
  ASSERT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 141);
  // Points and patterns count from 1, so point 141 of pattern 1 is the last one, at 150 degrees.
  EXPECT_NEAR(G.Graviel_Params.Y(141, 1), caglioti(0.01, -0.005, 0.004, 0.001, 150.0), 6e-5);
  EXPECT_TRUE(G.Resolution.caglioti_IRF);
  EXPECT_EQ(G.Text_Fonts.legend_Y.text, G.Plot_State.legend_fwhm);
  EXPECT_EQ(graviel_test::box_texts().at(0),
            "Resolution fonction FWHM = f(theta) is stored in the \"caglioti.xy\" file");
}

// The limits lose their fractions instead of being rounded: 10.7 starts the table at 10, not 11,
// and 20.2 ends it at 20, which makes 11 lines. With U, V and Z at 0 the width is sqrt(0.0004) =
// 0.02 at every angle.
TEST_F(Resolution_Curves, FractionalRangeWholeDegreesAndConstantWidth) {
  platform::Script s;
  s.dialog(Caglioti_Dialog, {{F(4), "0"}, {F(6), "0"}, {F(8), "0.0004"}, {F(10), "0"}, {F(12), "10.7"}, {F(14), "20.2"}},
           1);
  s.box();
  begin(std::move(s), "fractional");
  rw_control(G, 623);
  const auto f = read_curve(dir / "caglioti.xy");
  ASSERT_EQ(f.lines.size(), 11u);
  EXPECT_EQ(f.lines.front().two_theta, 10.0);
  EXPECT_EQ(f.lines.back().two_theta, 20.0);
  for (const auto& l : f.lines) EXPECT_DOUBLE_EQ(l.width, 0.02);
}

// With V = -1 alone the square is -tan(theta), already about -0.087 at the first angle of 10
// degrees, so the file holds nothing but the problem line. The range items are left untyped and
// keep their starting values.
TEST_F(Resolution_Curves, NegativeSquareEndsTheCurveWithProblemLine) {
  platform::Script s;
  s.dialog(Caglioti_Dialog, {{F(4), "0"}, {F(6), "-1"}, {F(8), "0"}, {F(10), "0"}}, 1);
  for (int k = 0; k < 4; ++k) s.box();
  begin(std::move(s), "negative");
  rw_control(G, 623);
  const auto f = read_curve(dir / "caglioti.xy");
  ASSERT_EQ(f.lines.size(), 1u);
  EXPECT_TRUE(f.lines[0].problem);
  EXPECT_EQ(f.lines[0].two_theta, 10.0);
  const auto boxes = graviel_test::box_texts();
  // The message has to come once only, since the curve stops at the first negative square.
  // Counting this text leaves the other boxes out of the check.
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "! Square of FWHM negative: check your U,V,W,Z parameters !"), 1);
}

TEST_F(Resolution_Curves, TheLinesBeforeANegativeSquareAreLoadedAllTheSame) {
  // U = 0, V = -0.01, W = 0.004: the square turns negative once tan(theta) exceeds 0.4.
  platform::Script s;
  s.dialog(Caglioti_Dialog, {{F(4), "0"}, {F(6), "-0.01"}, {F(8), "0.004"}, {F(10), "0"}}, 1);
  s.box().box();
  begin(std::move(s), "partial");
  rw_control(G, 623);
  const auto f = read_curve(dir / "caglioti.xy");
  // The square reaches 0 at tan(theta) = 0.4, that is 2theta = 43.6 degrees, so 43 is the last
  // whole degree with a width.
  const int last_good = static_cast<int>(std::floor(2.0 * std::atan(0.4) * 180.0 / M_PI));
  // Degrees 10 to 43 give 34 good lines, and the problem line at 44 makes 35.
  ASSERT_EQ(f.lines.size(), static_cast<std::size_t>(last_good - 10 + 2));
  EXPECT_TRUE(f.lines.back().problem);
  EXPECT_EQ(f.lines.back().two_theta, last_good + 1);
  ASSERT_EQ(G.Plot_State.Npat, 1);
  // The problem line does not become a point: 34 points are loaded from the 35 lines.
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), last_good - 10 + 1);
  EXPECT_NEAR(G.Graviel_Params.Y(1, 1), caglioti(0, -0.01, 0.004, 0, 10.0), 6e-5);
  EXPECT_EQ(graviel_test::box_texts().size(), 2u);  // the negative square and the stored curve
}

TEST_F(Resolution_Curves, AFileThatCannotBeWrittenIsReportedAndNothingIsLoaded) {
  platform::Script s;
  s.box().box();
  begin(std::move(s), "unwritable");
  // Must follow begin: create_directory makes only the last folder of a path, so dir has to exist
  // already. A folder of that name keeps the curve's file from being opened for writing.
  resolution_test::fs::create_directory(dir / "caglioti.xy");  // a folder in the curve's place
  G.Graviel_Params.my_diffracto(1) = 1;
  G.Plot_State.click_on_ok = true;  // the last dialog was confirmed
  fit_parameter(G, 6) = 0.01;
  rw_control(G, 623);
  const auto boxes = graviel_test::box_texts();
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with position 0 tests only how the text begins; what follows the opening parenthesis is
  // not compared.
  EXPECT_EQ(boxes[0].rfind(" => Error writing file: caglioti.xy (", 0), 0u) << boxes[0];
  EXPECT_EQ(G.Plot_State.Npat, 0);
  // The folder is still there, so the failed write neither removed nor replaced what stood in its
  // place.
  EXPECT_TRUE(resolution_test::fs::is_directory(dir / "caglioti.xy"));
}

// With my_diffracto set for pattern 1, command 623 opens no dialog and takes its parameters from
// the profile-fit entries: 6 is W and 7 is Z. click_on_ok must be true from before, as the
// cancelled case in the next test shows.
TEST_F(Resolution_Curves, PresetDiffractometerSkipsTheDialog) {
  platform::Script s;
  s.box();
  begin(std::move(s), "preset");
  G.Graviel_Params.my_diffracto(1) = 1;
  G.Plot_State.click_on_ok = true;  // the last dialog was confirmed
  fit_parameter(G, 6) = 0.009;
  fit_parameter(G, 7) = 0.001;
  rw_control(G, 623);
  const auto f = read_curve(dir / "caglioti.xy");
  ASSERT_EQ(f.lines.size(), 1u);  // the kept range is still 0 to 0
  EXPECT_EQ(f.lines[0].two_theta, 0.0);
  // At 2theta = 0 the tangent terms vanish and the cosine is 1, so the width is sqrt(0.009 +
  // 0.001) = 0.1.
  EXPECT_DOUBLE_EQ(f.lines[0].width, 0.1);  // sqrt(W + Z)
}

// No dialog opens here to set click_on_ok afresh, so the false left by the last dialog decides,
// and both commands' calculations stop before they write a file, load a pattern or show a box.
TEST_F(Resolution_Curves, PresetDiffractometerAfterACancelledDialogDrawsNothing) {
  begin(platform::Script(), "preset_cancelled");
  G.Graviel_Params.my_diffracto(1) = 1;
  G.Plot_State.click_on_ok = false;
  fit_parameter(G, 6) = 0.01;
  // W is set both as a fit entry and as a saved parameter, so neither curve lacks a width and the
  // missing files can only come from click_on_ok.
  G.Resolution.my_W = 0.01;
  rw_control(G, 623);
  G.Resolution.IRESO = 1;
  irf_calculation(G);
  for (const char* name : {"caglioti.xy", "IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy"})
    EXPECT_FALSE(resolution_test::fs::exists(dir / name)) << name;
  EXPECT_EQ(G.Plot_State.Npat, 0);
  EXPECT_TRUE(graviel_test::box_texts().empty());
}

TEST_F(Resolution_Curves, ATableWithoutPointsGivesWidthsOfZero) {
  platform::Script s;
  s.box();  // the files created
  begin(std::move(s), "empty_table");
  G.Graviel_Params.my_diffracto(1) = 1;
  G.Plot_State.click_on_ok = true;  // the last dialog was confirmed
  // IRESO 4 takes the widths from a table, and npts_IRF is its number of points. With 0 points
  // each of the three files still gets its header and one line of width 0, not a problem line.
  G.Resolution.IRESO = 4;
  G.Resolution.npts_IRF = 0;
  irf_calculation(G);
  for (const char* name : {"IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy"}) {
    const auto f = read_curve(dir / name);
    EXPECT_EQ(f.header.size(), std::string(name) == "IRF_HL.xy" ? 5u : 4u) << name;
    ASSERT_EQ(f.lines.size(), 1u) << name;  // the kept range is 0 to 0
    EXPECT_FALSE(f.lines[0].problem);
    EXPECT_EQ(f.lines[0].width, 0.0) << name;
  }
}

// Command 101 is refused while a resolution curve is shown. The refusal brings the format dialog
// back, so the script needs a second answer, Cancel, to end the command.
TEST_F(Resolution_Curves, DiffractionDataAreNotMixedWithResolutionCurves) {
  platform::Script s;
  s.box();                        // the curve stored
  s.dialog(3520, {}, 1);          // a data format chosen: refused while the curve is shown
  s.box();
  s.dialog(3520, {}, 2);
  begin(std::move(s), "mixed");
  G.Graviel_Params.my_diffracto(1) = 1;
  G.Plot_State.click_on_ok = true;  // the last dialog was confirmed
  rw_control(G, 623);
  ASSERT_EQ(G.Plot_State.Npat, 1);
  rw_control(G, 101);
  EXPECT_EQ(graviel_test::box_texts().back(), "! Diffraction data can not be mixed with a IRF file: please Reset !");
  // The refused format neither added a pattern nor removed the curve.
  EXPECT_EQ(G.Plot_State.Npat, 1);
  // The reset ends the curves: the loader names the Y axis for data again.
  reinitialisation(G);
  EXPECT_FALSE(G.Resolution.caglioti_IRF);
}

// Items 5, 7 and 9 take U, V and W of the Gaussian part, items 11, 13 and 15 X, Y and Z of the
// Lorentzian part, items 17 and 19 the range. From 20 to 60 degrees each file has 41 lines.
TEST_F(Resolution_Curves, GaussianLorentzianAndTotalWidthFilesOfIreso1) {
  platform::Script s;
  s.dialog(IRF_HG_HL_Dialog,
           {{F(5), "0.004"}, {F(7), "-0.002"}, {F(9), "0.003"}, {F(11), "0.01"}, {F(13), "0.02"}, {F(15), "0.005"},
            {F(17), "20"}, {F(19), "60"}},
           1);
  s.box();
  begin(std::move(s), "ireso1");
  rw_control(G, 624);
  EXPECT_EQ(G.Resolution.IRESO, 1);
  const auto hg = read_curve(dir / "IRF_HG.xy"), hl = read_curve(dir / "IRF_HL.xy"), h = read_curve(dir / "IRF_Hpv.xy");
  ASSERT_EQ(hg.lines.size(), 41u);
  ASSERT_EQ(hl.lines.size(), 41u);
  ASSERT_EQ(h.lines.size(), 41u);
  EXPECT_EQ(hg.header[3], "!   HG**2 = U.tan**2(theta) + V.tan(theta) + W");
  EXPECT_EQ(hg.header[5], "!      U =  0.0040;  V = -0.0020;  W =  0.0030");
  EXPECT_EQ(hl.header[5], "!      X =  0.0100;  Y =  0.0200;  Z =  0.0050");
  EXPECT_EQ(h.header[5], "!   T.C.H.: H = f(HG; HL)");
  for (std::size_t i = 0; i < 41; ++i) {
    const double tt = 20.0 + static_cast<double>(i), th = theta_rad(tt), t = std::tan(th);
    const double g = std::sqrt(0.004 * t * t - 0.002 * t + 0.003);
    // The Lorentzian width is a plain sum with no square root: X goes with the tangent, Y with
    // 1/cos and Z is constant.
    const double l = 0.01 * t + 0.02 / std::cos(th) + 0.005;
    EXPECT_NEAR(hg.lines[i].width, g, 6e-5) << tt;
    EXPECT_NEAR(hl.lines[i].width, l, 6e-5) << tt;
    // The expected total is built from the unrounded g and l, not from the widths read back, so
    // rounding in the other two files does not add to the error.
    EXPECT_NEAR(h.lines[i].width, tch(g, l), 6e-5) << tt;
  }
  // Three patterns in the order HG, HL, H.
  ASSERT_EQ(G.Plot_State.Npat, 3);
  EXPECT_TRUE(G.Resolution.NPROF7_IRF);
  EXPECT_TRUE(G.Resolution.IRF_known);
  // Point 1 of pattern 3 is the total width at 20 degrees; another loading order would put HG or
  // HL here.
  EXPECT_NEAR(G.Graviel_Params.Y(1, 3), tch(std::sqrt(0.004 * std::pow(std::tan(theta_rad(20)), 2) - 0.002 * std::tan(theta_rad(20)) + 0.003),
                           0.01 * std::tan(theta_rad(20)) + 0.02 / std::cos(theta_rad(20)) + 0.005),
              6e-5);
}

// With IRESO -1 the U, V and W law gives the total width H, and calcul_hg_hl splits it by the
// mixing parameter eta. The results are put back into both relations: the cubic in hl / H must
// return eta, and the combined width must return H.
TEST_F(Resolution_Curves, PseudoVoigtSolverSatisfiesBothRelations) {
  begin(platform::Script{}, "solver");
  G.Resolution.IRESO = -1;
  G.Resolution.my_U = 0.004, G.Resolution.my_V = -0.002, G.Resolution.my_W = 0.003;
  for (double eta : {0.05, 0.4, 0.9}) {
    G.Resolution.pv_cells.eta = eta;
    double hg = 0.0, hl = 0.0;
    calcul_hg_hl(G, 60.0, hg, hl);
    const double t = std::tan(theta_rad(60.0));
    // At 60 degrees the tangent of theta is 0.577, so H squared is 0.00133 - 0.00115 + 0.003 =
    // 0.00318 and H is about 0.056.
    const double H = std::sqrt(0.004 * t * t - 0.002 * t + 0.003);
    const double q = hl / H;
    // The cubic runs from 0 at q = 0 to 1.36603 - 0.47719 + 0.11116 = 1 at q = 1, so an eta
    // between 0 and 1 has its root in that interval, and the 1.5 tried below has none.
    EXPECT_NEAR(1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q, eta, 1e-5) << eta;
    EXPECT_NEAR(tch(hg, hl), H, 1e-5) << eta;
  }
  // A mixing parameter above 1 has no root in [0, 1]: both messages, hg = -0.1.
  platform::Script s;
  s.box().box();
  // begin was given an empty script, so one that answers two boxes replaces it before the failing
  // call.
  platform::use_scripted_backend(std::move(s));
  G.Resolution.pv_cells.eta = 1.5;
  double hg = 0.0, hl = 0.0;
  calcul_hg_hl(G, 60.0, hg, hl);
  EXPECT_EQ(hg, -0.1);
  EXPECT_EQ(graviel_test::box_texts(),
            (std::vector<std::string>{" Wrong values to apply T.C.H. formulae !!", "! Problem to solve the TCH equations !"}));
}

TEST(GravielResolutionLaws, VoigtIntegralBreadthAgainstTheExactConvolution) {
  // Exact integral breadth of a Voigt profile: bG exp(-k^2) / erfc(k), k = bL / (sqrt(pi) bG).
  for (double ratio : {0.1, 0.5, 1.0, 2.0, 5.0}) {
    // Here k is ratio / sqrt(pi). For a ratio of 1 it is 0.564, and the exact breadth is about
    // 0.171 for two parts of 0.1 each.
    const double bg = 0.1, bl = ratio * bg, k = bl / (std::sqrt(M_PI) * bg);
    const double exact = bg * std::exp(-k * k) / std::erfc(k);
    // calcul_beta is an approximation, so the tolerance is relative: 1 percent of the exact
    // breadth.
    EXPECT_NEAR(calcul_beta(bg, bl), exact, 0.01 * exact) << ratio;
  }
  // The pure cases: without a Lorentzian part the Gaussian breadth comes back, and with a Gaussian
  // part of 1e-7 the formula, a small difference of two large terms, still tends to the Lorentzian
  // breadth.
  EXPECT_DOUBLE_EQ(calcul_beta(0.07, 0.0), 0.07);
  EXPECT_NEAR(calcul_beta(1e-7, 0.05), 0.05, 1e-4);
  // A Gaussian breadth of 0 would be a divisor in k, so the Lorentzian breadth is returned as it
  // is.
  EXPECT_DOUBLE_EQ(calcul_beta(0.0, 0.05), 0.05);
  // Only a breadth of exactly 0 leaves the formula: a negative one goes through it as given.
  const double k = 0.05 / (-0.1 * std::sqrt(M_PI));
  // k is about -0.282, so e grows above 1, to 1.85. The divisor is 1.031 + 0.25 + 0.122 = 1.403
  // and the breadth about -0.0713.
  const double e = std::exp(-2.176 * k);
  const double want = -0.1 / (0.5 * std::sqrt(M_PI * k * k + 4.0) - 0.5 * std::sqrt(M_PI) * k - 0.234 * k * e);
  EXPECT_LT(want, 0.0);
  EXPECT_DOUBLE_EQ(calcul_beta(-0.1, 0.05), want);
}

// ---- The range and parameter dialogs ----

TEST_F(Resolution_Curves, RangeCorrections) {
  struct Case {
    const char *lo, *hi;
    double want_lo, want_hi;
  };
  // One bad limit may be corrected alone, as 200 becomes 179 while the lower 5 stays. Limits in
  // the wrong order, or only half a degree apart, drop both for 0 to 179. A lower limit of -20 is
  // accepted, so negative angles are not an error in themselves.
  const Case cases[] = {{"120", "40", 0, 179},   {"30.0", "30.5", 0, 179}, {"-200", "250", 0, 179},
                        {"-20", "100", -20, 100}, {"", "", 0, 179},        {"5", "200", 5, 179},
                        {"-Infinity", "Infinity", 0, 179}, {"Infinity", "100", 0, 179}};
  for (const Case& c : cases) {
    platform::Script s;
    s.dialog(IRF_Range_Dialog, {{F(3), c.lo}, {F(5), c.hi}}, 1);
    begin(std::move(s), "range");
    // The limits go in as the starting values and come back changed, so they are set anew for each
    // case.
    double lo = 10, hi = 150;
    dialog_box_irf_ireso_4(G, lo, hi);
    EXPECT_TRUE(G.Plot_State.click_on_ok) << c.lo << " " << c.hi;
    EXPECT_EQ(lo, c.want_lo) << c.lo << " " << c.hi;
    EXPECT_EQ(hi, c.want_hi) << c.lo << " " << c.hi;
  }
}

// A limit typed as NaN passes every correction and would be made the table's integer first or
// last degree: it ends the dialog as a field that does not read, the limits as before it.
TEST_F(Resolution_Curves, ANaNLimitEndsTheDialogAsAFieldThatDoesNotRead) {
  struct Case {
    const char *lo, *hi;
    double want_lo;
  };
  // The limits are read in order and each is stored once it reads. A NaN first leaves both as they
  // were, although 100 was typed; a NaN second leaves the 20 already stored and the upper limit at
  // 150.
  const Case cases[] = {{"NaN", "100", 10}, {"20", "nan", 20}};
  for (const Case& c : cases) {
    platform::Script s;
    s.dialog(IRF_Range_Dialog, {{F(3), c.lo}, {F(5), c.hi}}, 1);
    begin(std::move(s), "nan range");
    double lo = 10, hi = 150;
    dialog_box_irf_ireso_4(G, lo, hi);
    EXPECT_FALSE(G.Plot_State.click_on_ok) << c.lo << " " << c.hi;
    EXPECT_EQ(lo, c.want_lo) << c.lo << " " << c.hi;
    EXPECT_EQ(hi, 150) << c.lo << " " << c.hi;
  }
}

// OK and Cancel stand where the item lists place them.
TEST_F(Resolution_Curves, ButtonsOfTheParameterDialogs) {
  platform::Script s;
  s.dialog(Caglioti_Dialog, {}, 2).dialog(IRF_HG_HL_Dialog, {}, 2).dialog(IRF_Range_Dialog, {}, 2).dialog(UVW_Dialog, {}, 2);
  begin(std::move(s), "buttons");
  // The calls must follow the order of the script's dialogs. Cancel is enough, since the item
  // positions are read afterwards from the stored dialogs.
  double lo = 10, hi = 150;
  dialog_box_caglioti_params(G, lo, hi);
  dialog_box_irf_hg_hl(G, lo, hi, 1);
  dialog_box_irf_ireso_4(G, lo, hi);
  dialog_box_u_v_w(G);
  // Each row holds the dialog, the y shared by both buttons, the x of OK and the x of Cancel.
  const std::tuple<int, int, int, int> dialogs[] = {
      {Caglioti_Dialog, 130, 75, 150}, {IRF_HG_HL_Dialog, 130, 75, 150}, {IRF_Range_Dialog, 94, 75, 150}, {UVW_Dialog, 82, 50, 125}};
  for (const auto& [id, y, ok_x, cancel_x] : dialogs) {
    const platform::Dialog_Store& d = platform::Resources.dialogs.at(id);
    ASSERT_NE(d.field(1), nullptr);
    EXPECT_EQ(std::make_pair(d.field(1)->x, d.field(1)->y), std::make_pair(ok_x, y)) << id;
    EXPECT_EQ(std::make_pair(d.field(2)->x, d.field(2)->y), std::make_pair(cancel_x, y)) << id;
  }
}

// When the first four fields are all empty or zero, W becomes 0.05, so that the curve does not
// have a width of zero. The value is also written back into the W field and, for the Caglioti
// dialog, into fit entry 6.
TEST_F(Resolution_Curves, EmptyAndZeroParametersGiveWOf005AndABadFieldStops) {
  platform::Script s;
  s.dialog(Caglioti_Dialog, {{F(4), ""}, {F(6), "0.0"}, {F(8), ""}, {F(10), ""}}, 1);
  // The fourth field here is X, so the 0.1 typed for Y does not count and W still becomes 0.05.
  s.dialog(IRF_HG_HL_Dialog, {{F(5), "0.0"}, {F(7), "0.0"}, {F(9), "0.0"}, {F(11), "0.0"}, {F(13), "0.1"}}, 1);
  // Fields are stored one by one as they read, so the unreadable W stops the dialog after U and V
  // have taken 0.3 and 0.2, and W keeps its earlier 0.05.
  s.dialog(IRF_HG_HL_Dialog, {{F(5), "0.3"}, {F(7), "0.2"}, {F(9), "abc"}}, 1);
  begin(std::move(s), "params");
  double lo = 10, hi = 150;
  dialog_box_caglioti_params(G, lo, hi);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(platform::loaded_dialog(Caglioti_Dialog)->field(F(8))->text, "0.05");
  EXPECT_DOUBLE_EQ(fit_parameter(G, 6), 0.05);
  EXPECT_DOUBLE_EQ(G.Resolution.my_W, 0.05);
  EXPECT_DOUBLE_EQ(G.Resolution.my_U, 0.0);
  dialog_box_irf_hg_hl(G, lo, hi, 1);  // only the first four fields are tested
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_DOUBLE_EQ(G.Resolution.my_W, 0.05);
  EXPECT_DOUBLE_EQ(G.Resolution.my_Y, 0.1);
  dialog_box_irf_hg_hl(G, lo, hi, 1);  // W unreadable: U and V stay stored
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_DOUBLE_EQ(G.Resolution.my_U, 0.3);
  EXPECT_DOUBLE_EQ(G.Resolution.my_V, 0.2);
  EXPECT_DOUBLE_EQ(G.Resolution.my_W, 0.05);
}

TEST_F(Resolution_Curves, CagliotiDialogStartsFromTheFitEntriesOnlyWhenAllFourAreRefined) {
  for (int refined : {3, 4}) {
    platform::Script s;
    s.dialog(Caglioti_Dialog, {}, 2);
    begin(std::move(s), "start");
    // The four saved values differ from each other and from the 0.75 of the fit entries, so a
    // field's text tells where it came from.
    G.Resolution.my_U = 0.5, G.Resolution.my_V = 0.25, G.Resolution.my_W = 0.125, G.Resolution.my_Z = 0.0625;
    for (int j = 4; j <= 7; ++j) {
      fit_parameter(G, j) = 0.75;
      // Fit entries 4 to 7 are U, V, W and Z. With refined = 3 only entry 7 gets code 0, and that
      // one is enough to make all four fields start from the saved parameters.
      fit_parameter_code(G, j) = j - 4 < refined ? 1 : 0;
    }
    double lo = 10, hi = 150;
    dialog_box_caglioti_params(G, lo, hi);
    const platform::Dialog_Store* d = platform::loaded_dialog(Caglioti_Dialog);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->field(F(4))->text, refined == 4 ? "0.75" : "0.5") << refined;
    EXPECT_EQ(d->field(F(10))->text, refined == 4 ? "0.75" : "0.0625") << refined;
    EXPECT_EQ(d->field(F(12))->text, "10") << refined;
  }
}

TEST_F(Resolution_Curves, ASecondUseShowsWhatTheCancelledOneLeft) {
  platform::Script s;
  s.dialog(IRF_HG_HL_Dialog, {{F(5), ""}, {F(17), ""}}, 2);
  s.dialog(IRF_HG_HL_Dialog, {}, 1);
  begin(std::move(s), "second");
  G.Resolution.my_V = 0.25;
  double lo = 10, hi = 150;
  dialog_box_irf_hg_hl(G, lo, hi, -1);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_EQ(lo, 10.0);
  const platform::Dialog_Store* d = platform::loaded_dialog(IRF_HG_HL_Dialog);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->field(F(5))->text, "0.0");
  EXPECT_EQ(d->field(F(17))->text, "0.0");
  EXPECT_EQ(d->field(F(10))->text, "Eta0:");  // the form of mode -1
  G.Resolution.my_V = 0.5;  // not shown: the dialog keeps its texts
  lo = 10, hi = 150;
  dialog_box_irf_hg_hl(G, lo, hi, 1);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  // OK stores what the field shows, the 0.25 from the first filling, over the 0.5 set in between.
  // In the same way the lower limit becomes the 0.0 left by the emptied field.
  EXPECT_DOUBLE_EQ(G.Resolution.my_V, 0.25);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 150.0);
  // The second call asks for mode 1, yet the label from mode -1 stays, because the items are not
  // made again.
  EXPECT_EQ(d->field(F(10))->text, "Eta0:");
}

// Every edit field of the resolution dialogs holds 16 characters: typing stops there, so
// "1.00000000000000E1" is read as 1 and "2.00000000000000E1" as 2.
TEST_F(Resolution_Curves, EditFieldsHoldSixteenCharacters) {
  // Read whole, these would be 10 and 20; cut before the exponent they are 1 and 2. Each value
  // checked below therefore shows whether the cut took place.
  const std::string ten = "1.00000000000000E1", twenty = "2.00000000000000E1";
  platform::Script s;
  s.dialog(UVW_Dialog, {{F(4), ten}}, 1);
  s.dialog(Caglioti_Dialog, {{F(6), ten}, {F(12), twenty}}, 1);
  // The lower limit stays at 10 while the cut upper one reads 2, which puts the limits in the
  // wrong order on purpose.
  s.dialog(IRF_HG_HL_Dialog, {{F(15), ten}, {F(19), twenty}}, 1);
  s.dialog(IRF_Range_Dialog, {{F(3), twenty}, {F(5), "100"}}, 1);
  begin(std::move(s), "sixteen");
  dialog_box_u_v_w(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_DOUBLE_EQ(G.Resolution.my_U, 1.0);
  double lo = 10, hi = 150;
  dialog_box_caglioti_params(G, lo, hi);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_DOUBLE_EQ(fit_parameter(G, 5), 1.0);
  EXPECT_EQ(lo, 2.0);
  lo = 10, hi = 150;
  dialog_box_irf_hg_hl(G, lo, hi, 1);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_DOUBLE_EQ(G.Resolution.my_Z, 1.0);
  EXPECT_EQ(hi, 179.0);  // 2 is below the lower limit: the range becomes 0 to 179
  lo = 10, hi = 150;
  dialog_box_irf_ireso_4(G, lo, hi);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(lo, 2.0);
  // The edit items of each dialog. The values above test only some of them, so the limit of 16 is
  // also checked on each item listed here.
  const std::pair<int, std::vector<int>> edits[] = {{UVW_Dialog, {4, 6, 8, 10}},
                                                    {Caglioti_Dialog, {4, 6, 8, 10, 12, 14}},
                                                    {IRF_HG_HL_Dialog, {5, 7, 9, 11, 13, 15, 17, 19}},
                                                    {IRF_Range_Dialog, {3, 5}}};
  for (const auto& [id, items] : edits)
    for (int n : items) EXPECT_EQ(platform::loaded_dialog(id)->field(F(n))->max_length, 16) << id << " " << n;
}

}  // namespace
