// Marquardt fitting of a peak on a background, its cycles, constraints and listings.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lsq_test_support.h"
#include "optimization/ksx_optimization_lsq.h"
#include "tests/scratch_folders.h"

namespace LSQ = KSX_Optimization_LSQ;
using lsq_support::Listing;

namespace {

// A Gaussian peak on a flat background, 201 points, deviation 0.5 on every point.
struct Peak {
  int nobs = 201;
  std::vector<double> x, y, w, yc;
  Peak() {
    for (int i = 0; i < nobs; ++i) {
      x.push_back(-5.0 + 0.05 * i);
      y.push_back(value(x.back(), 20.0, 0.3, 0.8, 3.0) + 0.5 * lsq_support::noise(i));
      w.push_back(4.0);
    }
    yc.assign(nobs, 0.0);
  }
  static double value(double t, double h, double c, double s, double b) {
    return h * std::exp(-0.5 * (t - c) * (t - c) / (s * s)) + b;
  }
  static void derivs(double t, double h, double c, double s, double* d) {
    const double e = std::exp(-0.5 * (t - c) * (t - c) / (s * s));
    d[0] = e;
    d[1] = h * e * (t - c) / (s * s);
    d[2] = h * e * (t - c) * (t - c) / (s * s * s);
    d[3] = 1.0;
  }
};

// Free parameters in compact order: height, centre, width, background (a fixed one before
// the background).
LSQ::Marquardt_Model_V1 model_v1 = [](int, double t, double& yc, const std::vector<double>& v,
                                      std::vector<double>* d) {
  yc = Peak::value(t, v[0], v[1], v[2], v[3]);
  if (d) Peak::derivs(t, v[0], v[1], v[2], d->data());
};

LSQ::Marquardt_Model_V2 model_v2 = [](int, double t, double& yc, LSQ::Lsq_State& s,
                                      std::optional<bool> want) {
  yc = Peak::value(t, s.pv[0], s.pv[1], s.pv[2], s.pv[4]);
  if (want) {
    double d[4];
    Peak::derivs(t, s.pv[0], s.pv[1], s.pv[2], d);
    s.dpv[0] = d[0], s.dpv[1] = d[1], s.dpv[2] = d[2], s.dpv[4] = d[3];
  }
};

LSQ::Lsq_State start_state() {
  return lsq_support::state({15.0, 0.0, 1.0, 99.0, 2.0}, {1, 1, 1, 0, 1},
                            {"Height", "Centre", "Width", "Fixed", "Background"});
}

}  // namespace

TEST(MarquardtFit, BothDriversFitThePeakWithUndampedDeviations) {
  Peak p;
  LSQ::Lsq_State v1 = start_state();
  LSQ::Lsq_Conditions c1;
  c1.icyc = 30;
  double chi2_1 = 0;
  std::vector<std::string> text;
  Listing out1("marq_v1");
  LSQ::marquardt_fit_v1(model_v1, p.x, p.y, p.w, p.yc, p.nobs, c1, v1, out1.unit(), chi2_1,
                        &text);
  const auto lines = out1.lines();
  EXPECT_TRUE(c1.reached);
  EXPECT_EQ(c1.npvar, 4);
  EXPECT_NEAR(v1.pv[0], 20.0, 0.3);
  EXPECT_NEAR(v1.pv[1], 0.3, 0.02);
  EXPECT_NEAR(v1.pv[2], 0.8, 0.02);
  EXPECT_NEAR(v1.pv[4], 3.0, 0.1);
  EXPECT_EQ(v1.pv[3], 99.0);
  EXPECT_EQ(v1.spv[3], 0.0);
  // Uniform noise of half-width 0.5 against a deviation of 0.5: chi2 near 1/3.
  EXPECT_NEAR(chi2_1, 1.0 / 3.0, 0.1);
  // Deviations: sqrt of the diagonal of (J^T W J)^-1 at the final values.
  std::vector<std::vector<double>> a(4, std::vector<double>(4, 0.0));
  for (int i = 0; i < p.nobs; ++i) {
    double d[4];
    Peak::derivs(p.x[i], v1.pv[0], v1.pv[1], v1.pv[2], d);
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) a[j][k] += p.w[i] * d[j] * d[k];
  }
  const auto inv = lsq_support::inverse(a);
  const int full[4] = {0, 1, 2, 4};
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(v1.spv[full[j]] / std::sqrt(inv[j][j]), 1.0, 1e-6) << j;

  // The running lines: lambda a tenth smaller after every cycle whose first trial succeeds.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text[0].rfind(" => Cycle No.:    1  Chi2 =", 0), 0u) << text[0];
  EXPECT_NE(text[0].find("  Marquardt-Lambda:       0.000100  Ntrials:   1"), std::string::npos) << text[0];
  int m = 0;
  while (m < static_cast<int>(text.size()) && text[m].rfind(" => Cycle No.:", 0) == 0) ++m;
  ASSERT_LT(m, static_cast<int>(text.size()));
  EXPECT_EQ(text[m], " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)");

  // The listing: header, a cycle table per cycle, the final list.
  EXPECT_EQ(lines[1], " -------------------------------------------------");
  EXPECT_EQ(lines[2], " => Marquardt Least Squares Fitting for  30 cycles");
  EXPECT_TRUE(lsq_support::contains(lines, " => Number of observations   :    201"));
  EXPECT_TRUE(lsq_support::contains(lines, " => Number of free parameters:      4"));
  EXPECT_TRUE(lsq_support::contains(lines, " => Range of variable X      : (     -5.0000,      5.0000)"));
  EXPECT_EQ(lsq_support::count_prefix(lines, " => Cycle No.:"), m);
  EXPECT_TRUE(lsq_support::contains(
      lines, "    Name-Par                 No.      Old-Value          Change        New-Value         Sigma        Change/Sigma"));
  EXPECT_TRUE(lsq_support::contains(lines, "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS"));
  EXPECT_EQ(lsq_support::count_prefix(lines, "  Rfact= "), 1);
  EXPECT_EQ(lines.back().rfind(" => Final value of Chi2: ", 0), 0u);

  // The state-based driver takes the same road.
  Peak q;
  LSQ::Lsq_State v2 = start_state();
  LSQ::Lsq_Conditions c2;
  c2.icyc = 30;
  double chi2_2 = 0;
  LSQ::Lsq_Data d;
  d.nobs = q.nobs, d.x = q.x, d.y = q.y, d.sw = q.w, d.yc = q.yc;
  Listing out2("marq_v2");
  LSQ::marquardt_fit_v2(model_v2, d, c2, v2, out2.unit(), chi2_2);
  EXPECT_TRUE(c2.reached);
  // The same values to the precision of convergence: the first driver keeps the step of its
  // converging cycle, the second the values from before it.
  for (int i : {0, 1, 2, 4}) EXPECT_NEAR(v2.pv[i], v1.pv[i], 1e-5 * std::abs(v1.pv[i])) << i;
  EXPECT_NEAR(chi2_2, chi2_1, 1e-9);
  EXPECT_EQ(v2.spv[3], 0.0);
  EXPECT_GT(v2.spv[0], 0.0);
  EXPECT_NEAR(d.yc[100], Peak::value(d.x[100], v2.pv[0], v2.pv[1], v2.pv[2], v2.pv[4]), 1e-6);
}

TEST(MarquardtFit, NoCyclesBoxConstraintsAndSingularMatrix) {
  // icyc = 0: the header and the final listing only, not converged.
  Peak p;
  LSQ::Lsq_State vs = start_state();
  LSQ::Lsq_Conditions c;
  double chi2 = -1;
  Listing out("marq_none");
  LSQ::marquardt_fit_v1(model_v1, p.x, p.y, p.w, p.yc, p.nobs, c, vs, out.unit(), chi2);
  const auto lines = out.lines();
  EXPECT_FALSE(c.reached);
  EXPECT_EQ(lsq_support::count_prefix(lines, " => Cycle No.:"), 0);
  EXPECT_EQ(lsq_support::count_prefix(lines, "  Rfact= "), 1);
  EXPECT_EQ(vs.pv[0], 15.0);

  // Box constraints: a change of 150 per cent from -10 is set back and marked; a value within
  // 1e-7 of zero is never set back.
  LSQ::Lsq_State b = lsq_support::state({-10.0, 1.0e-8, 2.0}, {1, 1, 1}, {"Shift", "Tiny", "Ok"});
  LSQ::Lsq_Free_Names[0] = "Shift";
  LSQ::Lsq_Free_Names[1] = "Tiny";
  LSQ::Lsq_Free_Names[2] = "Ok";
  std::vector<double> values = {-25.0, 5.0, 2.5}, sigmas = {1.0, 1.0, 1.0};
  LSQ::Lsq_Conditions bc;
  bc.percent = 50;
  bool fixed = false;
  LSQ::box_constraints(values, sigmas, fixed, bc, b);
  EXPECT_TRUE(fixed);
  EXPECT_EQ(values, (std::vector<double>{-10.0, 5.0, 2.5}));
  EXPECT_EQ(sigmas, (std::vector<double>{0.0, 1.0, 1.0}));
  EXPECT_EQ(LSQ::Lsq_Free_Names[0], "Shift-*");
  EXPECT_EQ(LSQ::Lsq_Free_Names[1], "Tiny");
  EXPECT_EQ(LSQ::Lsq_Shifts[0], 0.0);

  // A parameter the model does not depend on: the singular-matrix message names it.
  LSQ::Marquardt_Model_V1 blind = [](int, double t, double& yc, const std::vector<double>& v,
                                     std::vector<double>* d) {
    yc = v[0] * t;
    if (d) (*d)[0] = t, (*d)[1] = 0.0;
  };
  LSQ::Lsq_State s = lsq_support::state({1.0, 1.0}, {1, 1}, {"Slope", "Ghost"});
  LSQ::Lsq_Conditions sc;
  sc.icyc = 5;
  LSQ::Lsq_Error = false;
  std::vector<std::string> text;
  Listing out2("marq_singular");
  LSQ::marquardt_fit_v1(blind, p.x, p.y, p.w, p.yc, p.nobs, sc, s, out2.unit(), chi2, &text);
  EXPECT_FALSE(sc.reached);
  EXPECT_TRUE(LSQ::Lsq_Error);
  EXPECT_EQ(LSQ::Lsq_Error_Text, " => Singular matrix!!, problem with parameter no.:    2 -> Ghost");
  EXPECT_EQ(text[0], " => IFAIL /= 0 :   2  => Singular matrix!!, problem with parameter no.:    2 -> Ghost");
  EXPECT_EQ(text[1], " => Marquardt convergence not reached (F-lambda increased too much, see output file).");
  const auto l2 = out2.lines();
  EXPECT_TRUE(lsq_support::contains(l2, " => Marquardt convergence not reached (F-lambda increased too much)."));
  EXPECT_TRUE(lsq_support::contains(l2, "    Ghost                      (  2,  2)        0.000000"));
  LSQ::Lsq_Error = false;

  // The same in the state-based driver: the curve and chi2 of the last accepted values.
  LSQ::Marquardt_Model_V2 blind2 = [](int, double t, double& yc, LSQ::Lsq_State& st,
                                      std::optional<bool> want) {
    yc = st.pv[0] * t;
    if (want) st.dpv[0] = t, st.dpv[1] = 0.0;
  };
  LSQ::Lsq_State s2 = lsq_support::state({1.0, 1.0}, {1, 1}, {"Slope", "Ghost"});
  LSQ::Lsq_Data d;
  d.nobs = p.nobs, d.x = p.x, d.y = p.y, d.sw = p.w, d.yc.assign(p.nobs, 0.0);
  Listing out3("marq_singular2");
  LSQ::marquardt_fit_v2(blind2, d, sc, s2, out3.unit(), chi2, &text);
  EXPECT_FALSE(sc.reached);
  EXPECT_EQ(text[1].rfind(" => Marquardt convergence not reached! Cycle No.:    1  Last Chi2 =", 0), 0u)
      << text[1];
  EXPECT_NEAR(d.yc[10], p.x[10], 1e-12);
  LSQ::Lsq_Error = false;

  // More than 50 cycles asked: the cycle lines only, no per-cycle tables in the listing.
  LSQ::Lsq_State many = start_state();
  LSQ::Lsq_Conditions mc;
  mc.icyc = 51;
  Listing out4("marq_many");
  LSQ::marquardt_fit_v1(model_v1, p.x, p.y, p.w, p.yc, p.nobs, mc, many, out4.unit(), chi2,
                        &text);
  EXPECT_TRUE(mc.reached);
  EXPECT_EQ(text[0].rfind(" => Cycle No.:    1", 0), 0u);
  EXPECT_EQ(lsq_support::count_prefix(out4.lines(), " => Cycle No.:"), 0);
}

TEST(MarquardtFit, CycleTrialLimitsAndFinalListing) {
  // Every trial raises chi2 (the model answers every trial pass with a worse curve): 2001
  // observations stop at the 20th trial, 2000 at the first lambda above 1e20 (the 25th).
  for (const auto& [nobs, trials] : {std::pair{2001, 20}, std::pair{2000, 25}}) {
    std::vector<double> x(nobs), y(nobs), w(nobs, 1.0), yc(nobs);
    for (int i = 0; i < nobs; ++i) x[i] = i * 0.001, y[i] = 1.5 * x[i] + 1.0;
    LSQ::Marquardt_Model_V1 wrong = [](int, double t, double& f, const std::vector<double>& v,
                                       std::vector<double>* d) {
      f = v[0] * t + 1.0 + (d ? 0.0 : 1.0);
      if (d) (*d)[0] = t;
    };
    LSQ::Lsq_Conditions c;
    c.npvar = 1;
    std::vector<double> values = {1.0}, sigmas = {0.0};
    double lambda = 0.001, chi2 = 0;
    int ifail = -1, ntrials = -1;
    LSQ::curfit_v1(wrong, x, y, w, nobs, c, values, sigmas, lambda, yc, chi2, ifail, ntrials);
    EXPECT_EQ(ifail, 1) << nobs;
    EXPECT_EQ(ntrials, trials) << nobs;
    EXPECT_EQ(values[0], 1.0);
    EXPECT_NEAR(lambda, 1.0e-3 * std::pow(10.0, trials - 1) / 10, 1e-6 * lambda);
  }

  // The final listing: factors of a perfect fit with weights 1/y, the lambda line, the
  // correlation lines by limit, and the curve file on request only.
  LSQ::Allocate_Lsq_Matrices();
  LSQ::Lsq_State vs = lsq_support::state({1, 2, 3}, {1, 1, 1}, {"Scale", "Shape", "Third"});
  for (int j = 0; j < 3; ++j) LSQ::Lsq_Free_Names[j] = vs.nampar[j];
  LSQ::Lsq_Conditions c;
  c.npvar = 3;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      LSQ::Lsq_Curvature(i, j) = i == j ? 1.0 : 0.0;
      LSQ::Lsq_Correlation(i, j) = i == j ? 1.0 : 0.0;
    }
  LSQ::Lsq_Correlation(1, 2) = LSQ::Lsq_Correlation(2, 1) = 0.504;
  LSQ::Lsq_Correlation(1, 3) = LSQ::Lsq_Correlation(3, 1) = 0.50;
  LSQ::Lsq_Correlation(2, 3) = LSQ::Lsq_Correlation(3, 2) = -0.97;
  const std::vector<double> x = {1, 2, 3, 4}, y = {10, 20, 30, 40}, w = {0.1, 0.05, 0.25, 0.025};
  const auto cwd = std::filesystem::current_path();
  const auto dir = std::filesystem::temp_directory_path() / "ksx_lsq_curve";
  scratch_folders::make(dir);
  std::filesystem::current_path(dir);
  std::filesystem::remove("LM_fit.xy");
  Listing out("marq_final");
  LSQ::info_lsq_output(1.5, 0.001, 4, x, y, y, w, out.unit(), c, vs);
  EXPECT_FALSE(std::filesystem::exists("LM_fit.xy"));
  const auto lines = out.lines();
  EXPECT_TRUE(lsq_support::contains(lines, "  Rfact=    0.000   Rwfact=    0.000   Rex=   10.000"));
  EXPECT_TRUE(lsq_support::contains(lines, "  Final value of Marquardt F-Lambda =            0.001"));
  EXPECT_EQ(lsq_support::count_prefix(lines, "    Correlation:"), 1);
  EXPECT_TRUE(lsq_support::contains(
      lines, "    Correlation:  50 > 50% for parameters:   " + std::string(20, ' ') + "Scale & Shape" +
                 std::string(20, ' ')));
  EXPECT_TRUE(lsq_support::contains(lines, " => There are   1 values of Correlation > 50%"));
  EXPECT_TRUE(lsq_support::contains(lines, " => Final value of Chi2:      1.50000"));

  Listing out2("marq_final2");
  std::vector<double> w0 = w;
  w0[1] = 0.0;  // a point without weight: its sigma is infinite, not zero
  LSQ::info_lsq_output(1.5, 0.001, 4, x, y, y, w0, out2.unit(), c, vs, true);
  std::ifstream xy("LM_fit.xy");
  std::vector<std::string> file;
  for (std::string l; std::getline(xy, l);) file.push_back(l);
  std::filesystem::current_path(cwd);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(file.size(), 5u);
  EXPECT_EQ(file[0], "!        X             Y-obs          Y-calc           Sigma");
  EXPECT_EQ(file[2], "          2.0000         20.0000         20.0000        Infinity");
  EXPECT_EQ(file[3], "          3.0000         30.0000         30.0000          2.0000");
}

// The error state is the module's and no driver or cycle clears it: a converging fit after a
// singular one leaves the flag and message set, and an IFAIL line of a cycle without
// improvement carries the text that the message held before the fit.
TEST(MarquardtFit, TheErrorStateIsNeverClearedByTheFits) {
  Peak p;
  LSQ::Marquardt_Model_V1 blind = [](int, double t, double& yc, const std::vector<double>& v,
                                     std::vector<double>* d) {
    yc = v[0] * t;
    if (d) (*d)[0] = t, (*d)[1] = 0.0;
  };
  LSQ::Marquardt_Model_V2 blind2 = [](int, double t, double& yc, LSQ::Lsq_State& st,
                                      std::optional<bool> want) {
    yc = st.pv[0] * t;
    if (want) st.dpv[0] = t, st.dpv[1] = 0.0;
  };
  struct Call {
    std::string name;
    std::function<void()> fail, succeed;
  };
  double chi2 = 0;
  bool reached = false;
  const auto v1 = [&](const LSQ::Marquardt_Model_V1& model, LSQ::Lsq_State s) {
    LSQ::Lsq_Conditions c;
    c.icyc = 30;
    Listing out("marq_state_v1");
    LSQ::marquardt_fit_v1(model, p.x, p.y, p.w, p.yc, p.nobs, c, s, out.unit(), chi2);
    reached = c.reached;
  };
  const auto v2 = [&](const LSQ::Marquardt_Model_V2& model, LSQ::Lsq_State s) {
    LSQ::Lsq_Conditions c;
    c.icyc = 30;
    LSQ::Lsq_Data d;
    d.nobs = p.nobs, d.x = p.x, d.y = p.y, d.sw = p.w, d.yc.assign(p.nobs, 0.0);
    Listing out("marq_state_v2");
    LSQ::marquardt_fit_v2(model, d, c, s, out.unit(), chi2);
    reached = c.reached;
  };
  const auto ghost = [] { return lsq_support::state({1.0, 1.0}, {1, 1}, {"Slope", "Ghost"}); };
  const std::vector<Call> calls = {
      {"marquardt_fit_v1", [&] { v1(blind, ghost()); }, [&] { v1(model_v1, start_state()); }},
      {"marquardt_fit_v2", [&] { v2(blind2, ghost()); }, [&] { v2(model_v2, start_state()); }},
  };
  const std::string singular = " => Singular matrix!!, problem with parameter no.:    2 -> Ghost";
  for (const Call& c : calls) {
    LSQ::Lsq_Error = false;
    LSQ::Lsq_Error_Text.clear();
    c.fail();
    EXPECT_TRUE(LSQ::Lsq_Error) << c.name << " did not fail";
    c.succeed();
    EXPECT_TRUE(reached) << c.name;
    EXPECT_TRUE(LSQ::Lsq_Error) << c.name;
    EXPECT_EQ(LSQ::Lsq_Error_Text, singular) << c.name;
  }

  // A cycle whose every trial raises chi2 returns ifail = 1 and writes no message: the IFAIL
  // line carries the earlier text.
  std::vector<double> x(50), y(50), w(50, 1.0), yc(50);
  for (int i = 0; i < 50; ++i) x[i] = 0.001 * i, y[i] = 1.5 * x[i] + 1.0;
  LSQ::Marquardt_Model_V1 wrong = [](int, double t, double& f, const std::vector<double>& v,
                                     std::vector<double>* d) {
    f = v[0] * t + 1.0 + (d ? 0.0 : 1.0);
    if (d) (*d)[0] = t;
  };
  LSQ::Lsq_State one = lsq_support::state({1.0}, {1}, {"Slope"});
  LSQ::Lsq_Conditions c;
  c.icyc = 3;
  LSQ::Lsq_Error = true;
  LSQ::Lsq_Error_Text = "Left from before";
  std::vector<std::string> text;
  Listing out("marq_ifail1");
  LSQ::marquardt_fit_v1(wrong, x, y, w, yc, 50, c, one, out.unit(), chi2, &text);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text[0], " => IFAIL /= 0 :   1 Left from before");
  EXPECT_TRUE(LSQ::Lsq_Error);
  LSQ::Lsq_Error = false;
  LSQ::Lsq_Error_Text.clear();
}

// The names, matrices, values and shifts of a fit are the module's, shared by every driver: the
// next fit overwrites them; curfit_v2 hands its model the module's working copy of the state.
TEST(MarquardtFit, TheModuleDataHoldTheLastFit) {
  Peak p;
  LSQ::Lsq_State s1 = start_state();
  LSQ::Lsq_Conditions c1;
  c1.icyc = 30;
  double chi2 = 0;
  Listing out1("marq_module_v1");
  LSQ::marquardt_fit_v1(model_v1, p.x, p.y, p.w, p.yc, p.nobs, c1, s1, out1.unit(), chi2);
  ASSERT_TRUE(c1.reached);
  EXPECT_EQ(LSQ::Lsq_Free_Names[0], "Height");
  EXPECT_EQ(LSQ::Lsq_New_Values[0], s1.pv[0]);

  int calls = 0, on_work_state = 0;
  const LSQ::Marquardt_Model_V2 watched = [&](int i, double t, double& yc, LSQ::Lsq_State& s,
                                              std::optional<bool> want) {
    ++calls;
    if (&s == &LSQ::Lsq_Work_State) ++on_work_state;
    model_v2(i, t, yc, s, want);
  };
  LSQ::Lsq_State s2 = lsq_support::state({25.0, 0.5, 0.6, 1.0, 4.0}, {1, 1, 1, 0, 1},
                                         {"Peak height", "Position", "Sigma", "Unused", "Level"});
  LSQ::Lsq_Conditions c2;
  c2.icyc = 30;
  LSQ::Lsq_Data d;
  d.nobs = p.nobs, d.x = p.x, d.y = p.y, d.sw = p.w, d.yc.assign(p.nobs, 0.0);
  Listing out2("marq_module_v2");
  LSQ::marquardt_fit_v2(watched, d, c2, s2, out2.unit(), chi2);
  ASSERT_TRUE(c2.reached);
  EXPECT_EQ(LSQ::Lsq_Free_Names[0], "Peak height");
  EXPECT_EQ(LSQ::Lsq_Free_Names[3], "Level");
  EXPECT_GT(calls, 0);
  EXPECT_EQ(on_work_state, calls);
  EXPECT_EQ(LSQ::Lsq_Work_State.pv[3], 1.0);
  // The listing after the fit reads the module's matrices: the correlations of this fit.
  EXPECT_NEAR(LSQ::Lsq_Correlation(4, 4), 100.0, 1e-9);
  LSQ::Lsq_Error = false;
}

// A straight line converges in a few cycles; the cycle that meets the convergence test has taken
// its trial, and the final pass starts from those values and keeps them.
TEST(MarquardtFit, FinalPassKeepsTheValuesOfTheConvergingCycle) {
  std::vector<double> x, y, w, yc;
  for (int i = 0; i < 21; ++i) {
    x.push_back(0.5 * i);
    y.push_back(3.0 + 2.0 * x.back() + 0.2 * lsq_support::noise(i));
    w.push_back(25.0);
  }
  yc.assign(x.size(), 0.0);
  struct Pass {
    bool derivatives;
    std::vector<double> values;
  };
  std::vector<Pass> passes;
  LSQ::Marquardt_Model_V1 line = [&](int i, double t, double& ycalc, const std::vector<double>& v,
                                     std::vector<double>* d) {
    if (i == 1) passes.push_back({d != nullptr, {v[0], v[1]}});
    ycalc = v[0] + v[1] * t;
    if (d) (*d)[0] = 1.0, (*d)[1] = t;
  };
  LSQ::Lsq_State vs = lsq_support::state({10.0, -1.0}, {1, 1}, {"Intercept", "Slope"});
  LSQ::Lsq_Conditions c;
  c.icyc = 20;
  double chi2 = 0;
  Listing out("marq_final_pass");
  LSQ::marquardt_fit_v1(line, x, y, w, yc, static_cast<int>(x.size()), c, vs, out.unit(),
                        chi2);
  ASSERT_TRUE(c.reached);
  ASSERT_GE(passes.size(), 3u);
  // The final pass is the last derivative pass; the trial before it was the converging cycle's.
  const Pass& final_pass = passes.back();
  const Pass& last_trial = passes[passes.size() - 2];
  const Pass& converging_cycle = passes[passes.size() - 3];
  ASSERT_TRUE(final_pass.derivatives);
  ASSERT_FALSE(last_trial.derivatives);
  ASSERT_TRUE(converging_cycle.derivatives);
  EXPECT_NE(last_trial.values, converging_cycle.values);
  EXPECT_EQ(final_pass.values, last_trial.values);
  EXPECT_EQ(vs.pv[0], last_trial.values[0]);
  EXPECT_EQ(vs.pv[1], last_trial.values[1]);
}
