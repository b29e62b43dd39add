// Levenberg-Marquardt drivers on the parameter records, their messages and listing.
#include <gtest/gtest.h>

#include <cmath>

#include "lsq_test_support.h"
#include "optimization/ksx_optimization_lsq.h"

namespace LSQ = KSX_Optimization_LSQ;
using lsq_support::Listing;

namespace {

// y = A exp(-k t) + B with noise of deviation 0.05; residuals weighted by 1/0.05.
struct Decay {
  int m = 40;
  std::vector<double> t, y;
  // The times run from 0 to 9.75 in steps of 0.25. At the last one the decaying part is about 5
  // exp(-6.8) = 0.005, far below the noise, so the tail of the data fixes B while the early points
  // fix A and k.
  Decay() {
    for (int i = 0; i < m; ++i) {
      t.push_back(0.25 * i);
      y.push_back(5.0 * std::exp(-0.7 * t.back()) + 1.2 + 0.05 * lsq_support::noise(i));
    }
  }
  // Here i counts from 0, and x holds just the three free values in the order A, k, B, not the
  // whole parameter record.
  double f(int i, const std::vector<double>& x) const { return x[0] * std::exp(-x[1] * t[i]) + x[2]; }
  void jac(const std::vector<double>& x, ksx::Matrix<double>& J) const {
    for (int i = 0; i < m; ++i) {
      const double e = std::exp(-x[1] * t[i]);
      // These are derivatives of the weighted residual (y - f) / 0.05, not of f, hence the minus
      // signs for A and B and the plus for k. Rows and columns count from 1: the first row, at t =
      // 0, is -20, 0, -20. A sign that disagreed with the residual callbacks would send the steps
      // the wrong way.
      J(i + 1, 1) = -e / 0.05, J(i + 1, 2) = x[0] * t[i] * e / 0.05, J(i + 1, 3) = -1 / 0.05;
    }
  }
};

}  // namespace

TEST(LmDrivers, FitsFreeParametersWithDeviationsFromTheFinalJacobian) {
  const Decay d;
  // One callback serves two requests: iflag 1 fills the residuals and iflag 2 fills the Jacobian,
  // each leaving the other array alone.
  LSQ::Lmder_Fcn der = [&](int m, int, const std::vector<double>& x, std::vector<double>& fv,
                           ksx::Matrix<double>& J, int& iflag) {
    if (iflag == 1)
      for (int i = 0; i < m; ++i) fv[i] = (d.y[i] - d.f(i, x)) / 0.05;
    if (iflag == 2) d.jac(x, J);
  };
  LSQ::Lmdif_Fcn dif = [&](int m, int, const std::vector<double>& x, std::vector<double>& fv, int&) {
    for (int i = 0; i < m; ++i) fv[i] = (d.y[i] - d.f(i, x)) / 0.05;
  };
  for (bool use_dif : {false, true}) {
    // Parameter 3 is fixed and sits between free ones: it keeps its value and gets no deviation.
    LSQ::Lsq_State vs = lsq_support::state({4.0, 1.0, 7.5, 1.0}, {1, -3, 0, 1},
                                           {"Amplitude", "Rate", "Unused", "Background"});
    // A stale deviation on the fixed parameter, so that the zero expected below has to be written
    // by the driver.
    vs.spv[2] = 9.0;
    LSQ::Lsq_Conditions c;
    // Counts the codes that are not zero, so the -3 of the rate is a free parameter too. The count
    // has to agree with the state; the next test shows a mismatch being rejected.
    c.npvar = 3;
    c.tol = 1e-6;
    double chi2 = 0;
    std::string info;
    std::vector<double> res;
    if (use_dif)
      LSQ::lm_dif(dif, d.m, c, vs, chi2, info, &res);
    else
      LSQ::lm_der(der, d.m, c, vs, chi2, false, info, &res);
    EXPECT_TRUE(c.reached) << info;
    EXPECT_EQ(info.rfind("Initial Chi2:", 0), 0u) << info;
    EXPECT_NE(info.find("Convergence reached"), std::string::npos) << info;
    // The test never sets icyc, so the driver fills in the limit: 400 for lm_der and 800 for
    // lm_dif, which is 100 (n + 1) and 200 (n + 1) for n = 3.
    EXPECT_EQ(c.icyc, (use_dif ? 200 : 100) * 4);
    EXPECT_EQ(vs.pv[2], 7.5);
    EXPECT_EQ(vs.spv[2], 0.0);
    // The fit must read the code without normalising it: -3 does not become 1.
    EXPECT_EQ(vs.code[1], -3);
    EXPECT_NEAR(vs.pv[0], 5.0, 0.1);
    EXPECT_NEAR(vs.pv[1], 0.7, 0.02);
    EXPECT_NEAR(vs.pv[3], 1.2, 0.03);
    // Deviations: sqrt of the diagonal of (J^T J)^-1, no chi2 factor.
    const std::vector<double> x = {vs.pv[0], vs.pv[1], vs.pv[3]};
    // The reference Jacobian is analytic for both drivers and taken at the fitted values, with the
    // fixed parameter left out. The difference driver therefore gets wider margins in the
    // comparisons below.
    ksx::Matrix<double> J(d.m, 3);
    d.jac(x, J);
    std::vector<std::vector<double>> jtj(3, std::vector<double>(3, 0.0));
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        for (int i = 1; i <= d.m; ++i) jtj[a][b] += J(i, a + 1) * J(i, b + 1);
    const auto inv = lsq_support::inverse(jtj);
    // Maps each free parameter to its place in the state: the third free one is entry 3, because
    // entry 2 is fixed. Curvature and names use the compact order instead, counted from 1 and from
    // 0 respectively.
    const int full[3] = {0, 1, 3};
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(vs.spv[full[j]] / std::sqrt(inv[j][j]), 1.0, use_dif ? 2e-3 : 1e-4) << j;
      EXPECT_NEAR(LSQ::Lsq_Curvature(j + 1, j + 1) / jtj[j][j], 1.0, use_dif ? 2e-3 : 1e-6);
    }
    double ss = 0;
    for (double r : res) ss += r * r;
    // The residuals handed back are already weighted, so the reduced chi2 is their plain sum of
    // squares over 40 - 3 = 37 degrees of freedom.
    EXPECT_NEAR(chi2, ss / (d.m - 3), 1e-12);
    EXPECT_EQ(LSQ::Lsq_Free_Names[2], "Background");
  }
}

TEST(LmDrivers, RejectedInputDefaultsAndChi2Forms) {
  LSQ::Lmdif_Fcn dif = [](int m, int, const std::vector<double>& x, std::vector<double>& fv, int&) {
    for (int i = 0; i < m; ++i) fv[i] = x[0] - i;
  };
  LSQ::Lsq_State vs = lsq_support::state({1.0, 2.0}, {1, 1}, {"P1", "P2"});
  vs.spv[0] = 0.5;
  struct Bad {
    int n, m;
    double tol;
  };
  // The last case counts one free parameter fewer than the state holds.
  for (const Bad& b : {Bad{2, 10, -1.0}, Bad{0, 10, 0.1}, Bad{3, 2, 0.1}, Bad{1, 10, 0.1}}) {
    LSQ::Lsq_Conditions c;
    c.npvar = b.n;
    c.tol = b.tol;
    // Starts as true so that the false expected after the call proves that a rejected fit resets
    // the flag.
    c.reached = true;
    double chi2 = 0;
    std::string info;
    // A marker in the shared name list. Rejection has to come before the driver writes any names,
    // so that the data of an earlier fit survive; the deviation of 0.5 set above is likewise kept.
    LSQ::Lsq_Free_Names[0] = "Before";
    LSQ::lm_dif(dif, b.m, c, vs, chi2, info);
    EXPECT_EQ(LSQ::Lsq_Free_Names[0], "Before") << b.n;
    EXPECT_EQ(vs.spv[0], 0.5);
    EXPECT_FALSE(c.reached);
    EXPECT_EQ(chi2, 1.0e35);
    EXPECT_EQ(vs.pv[0], 1.0);
    EXPECT_EQ(vs.pv[1], 2.0);
    // The numbers are packed in fixed columns: 5 for n, 5 for m and 10 for the tolerance.
    // "-1.0000000" fills all ten, so no blank separates it from the 10 before it.
    if (b.tol < 0)
      EXPECT_EQ(info, "Improper input parameters in LM-optimization (n,m,tol):    2   10-1.0000000");
    else
      EXPECT_EQ(info.rfind("Improper input parameters in LM-optimization (n,m,tol):", 0), 0u);
  }

  // A residual norm of 2e5 is reported as chi2 itself, not its square; m = n divides by 1.
  LSQ::Lmder_Fcn flat = [](int, int, const std::vector<double>&, std::vector<double>& fv,
                           ksx::Matrix<double>& J, int& iflag) {
    // The residual is constant, so no step can lower it, and its norm stays 2e5. Squaring would
    // give 4e10, which the expected value rules out.
    if (iflag == 1) fv[0] = 2.0e5;
    if (iflag == 2) J(1, 1) = 1.0e-3;
  };
  LSQ::Lsq_State one = lsq_support::state({3.0}, {1}, {"Only"});
  LSQ::Lsq_Conditions c;
  c.npvar = 1;
  c.tol = 1e-6;
  double chi2 = 0;
  std::string info;
  LSQ::lm_der(flat, 1, c, one, chi2, true, info);
  EXPECT_NEAR(chi2, 2.0e5, 1e-6);
  LSQ::Lmder_Fcn small = [](int, int, const std::vector<double>& x, std::vector<double>& fv,
                            ksx::Matrix<double>& J, int& iflag) {
    // Below the large-norm case the square is used: a norm of 3 gives 9, divided by 1 because m -
    // n is 0. The term in x adds nothing, so the residual agrees with the zero derivative.
    if (iflag == 1) fv[0] = 3.0 + 0.0 * x[0];
    if (iflag == 2) J(1, 1) = 0.0;
  };
  LSQ::lm_der(small, 1, c, one, chi2, true, info);
  EXPECT_NEAR(chi2, 9.0, 1e-12);
  // A zero Jacobian column: the residuals are orthogonal to it, which counts as convergence.
  EXPECT_TRUE(c.reached);
  EXPECT_NE(info.find("Residuals vector is orthogonal"), std::string::npos) << info;
}

TEST(LmDrivers, ValuesThatAreNotFiniteAreAFailure) {
  // Residuals x - i with a NaN in residual 4 (for x > 0) or in row 3 of the Jacobian.
  auto model = [](bool nan_residual) {
    return [nan_residual](int m, int, const std::vector<double>& x, std::vector<double>& fv,
                          ksx::Matrix<double>& J, int& iflag) {
      for (int i = 0; i < m; ++i) {
        // At the starting value 2 this takes sqrt(-2), a NaN, in the fourth residual alone. One
        // bad entry among six must be enough to stop the fit.
        if (iflag == 1) fv[i] = nan_residual && i == 3 ? std::sqrt(-x[0]) : x[0] - i;
        if (iflag == 2) J(i + 1, 1) = !nan_residual && i == 2 ? std::nan("") : 1.0;
      }
    };
  };
  const std::string residuals_message =
      "Convergence NOT reached: The residuals at the starting point are not finite (NaN or "
      "infinite)";
  const std::string jacobian_message =
      "Convergence NOT reached: The Jacobian holds values that are not finite (NaN or infinite)";
  struct Row {
    bool nan_residual, use_dif;
    const std::string& message;
  };
  // There is no row for lm_dif with a bad Jacobian, since its callback supplies residuals only.
  for (const Row& row : {Row{true, false, residuals_message}, Row{true, true, residuals_message},
                         Row{false, false, jacobian_message}}) {
    SCOPED_TRACE(testing::Message() << row.nan_residual << " " << row.use_dif);
    const LSQ::Lmder_Fcn der = model(row.nan_residual);
    LSQ::Lmdif_Fcn dif = [&](int m, int n, const std::vector<double>& x, std::vector<double>& fv,
                             int& iflag) {
      // The shared callback needs a matrix argument, so it gets a scratch one of the right size
      // that is dropped on return.
      ksx::Matrix<double> J(m, n);
      der(m, n, x, fv, J, iflag);
    };
    LSQ::Lsq_State vs = lsq_support::state({2.0}, {1}, {"Offset"});
    vs.spv[0] = 5.0;
    LSQ::Lsq_Conditions c;
    c.npvar = 1;
    c.tol = 1e-6;
    double chi2 = 0;
    std::string info;
    if (row.use_dif)
      LSQ::lm_dif(dif, 6, c, vs, chi2, info);
    else
      LSQ::lm_der(der, 6, c, vs, chi2, false, info);
    EXPECT_FALSE(c.reached);
    // The whole text is compared: unlike a converged fit, this failure carries no "Initial Chi2:"
    // line in front.
    EXPECT_EQ(info, row.message);
    EXPECT_EQ(vs.pv[0], 2.0);
    // The 5.0 set before the call must be cleared. This differs from rejected input, where the old
    // deviations stay.
    EXPECT_EQ(vs.spv[0], 0.0);  // no deviations without a finite Jacobian
  }
}

TEST(LmDrivers, ListingOfCorrelationsAndParameters) {
  const Decay d;
  LSQ::Lmdif_Fcn dif = [&](int m, int, const std::vector<double>& x, std::vector<double>& fv, int&) {
    for (int i = 0; i < m; ++i) fv[i] = (d.y[i] - d.f(i, x)) / 0.05;
  };
  const std::string long_name = "An amplitude with a name of forty chars.";
  // The column positions checked below count on exactly 40 characters, so a changed name stops the
  // test here.
  ASSERT_EQ(long_name.size(), 40u);
  LSQ::Lsq_State vs = lsq_support::state({4.0, 1.0, 1.0}, {1, 1, 1}, {long_name, "Rate", "Bck"});
  LSQ::Lsq_Conditions c;
  c.npvar = 3;
  c.tol = 1e-6;
  // The listing threshold in per cent: pairs correlated more strongly than this get a line of
  // their own.
  c.corrmax = 10;
  double chi2 = 0;
  std::string info;
  LSQ::lm_dif(dif, d.m, c, vs, chi2, info);
  Listing out("lm_listing");
  LSQ::info_lsq_lm(chi2, out.unit(), c, vs);
  const auto lines = out.lines();
  // Guards the direct uses of lines[1] and lines.back() below, which would be invalid on a short
  // listing.
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[1], " => Correlation Matrix: ");
  // Rate and background are positively correlated in a decay fit.
  int listed = 0;
  for (const auto& l : lines)
    if (l.rfind("    Correlation:", 0) == 0) {
      ++listed;
      EXPECT_EQ(l.substr(20, 22), " > 10% for parameters:") << l;
      // The widths add up to 98: a 16-column label, 4 for the value, 25 for the " > 10% for
      // parameters:" text and the blanks after it, then two 25-column names with 3 columns between
      // them.
      EXPECT_EQ(l.size(), 16u + 4 + 3 + 2 + 20 + 25 + 3 + 25) << l;
    }
  EXPECT_GE(listed, 1);
  // The count is right-justified in 4 columns: for 2 listed pairs the padding is 3 - 1 + 1 = 3
  // blanks before the digit. Three free parameters form at most three pairs.
  EXPECT_TRUE(lsq_support::contains(
      lines, " => There are" + std::string(3 - std::to_string(listed).size() + 1, ' ') +
                 std::to_string(listed) + " values of Correlation > 10%"));
  // The correlation matrix now holds per cent, 100 on its diagonal.
  EXPECT_NEAR(LSQ::Lsq_Correlation(2, 2), 100.0, 1e-9);
  // Final list: the whole 40-character name, index and values.
  bool found = false;
  for (const auto& l : lines)
    if (l.find(long_name) != std::string::npos) {
      found = true;
      EXPECT_EQ(l.substr(0, 9), "    1    ");
      // The 95 columns are a 5-column number, 4 blanks and the 40-character name, a 6-column index
      // starting at column 49, and two values of 20 columns.
      EXPECT_EQ(l.size(), 5u + 44 + 6 + 20 + 20);
      EXPECT_EQ(l.substr(49, 6), "     1");
    }
  EXPECT_TRUE(found);
  EXPECT_EQ(lines.back().rfind(" => Final value of Chi2: ", 0), 0u);
  EXPECT_EQ(lines.back().size(), 25u + 10);
  // The correlation list cuts names to 25 characters.
  // 25 characters, the trailing blank dropped.
  EXPECT_EQ(LSQ::Lsq_Free_Names[0], "An amplitude with a name");

  // One free parameter: no pair to list.
  LSQ::Lsq_State one = lsq_support::state({4.0, 0.7, 1.2}, {1, 0, 0}, {"Amplitude", "Rate", "Bck"});
  LSQ::Lsq_Conditions c1;
  c1.npvar = 1;
  c1.tol = 1e-6;
  LSQ::Lmdif_Fcn amplitude = [&](int m, int, const std::vector<double>& x, std::vector<double>& fv,
                                 int&) {
    // With one free parameter x has a single element, so the fixed rate and background are put in
    // by hand to give the model its three values.
    for (int i = 0; i < m; ++i) fv[i] = (d.y[i] - d.f(i, {x[0], 0.7, 1.2})) / 0.05;
  };
  LSQ::lm_dif(amplitude, d.m, c1, one, chi2, info);
  EXPECT_TRUE(c1.reached);
  EXPECT_NEAR(one.pv[0], 5.0, 0.1);
  Listing out1("lm_listing1");
  LSQ::info_lsq_lm(chi2, out1.unit(), c1, one);
  // Here corrmax was left unset, so the 50 in this message is the default threshold.
  EXPECT_TRUE(lsq_support::contains(out1.lines(), " => There is no correlations greater than 50% "));
}

// The names and matrices of a fit are the module's: the next fit, of either family, replaces
// them, and a listing made after it describes that fit.
TEST(LmDrivers, TheNextFitReplacesTheModuleData) {
  const Decay d;
  LSQ::Lmdif_Fcn three = [&](int m, int, const std::vector<double>& x, std::vector<double>& fv,
                             int&) {
    for (int i = 0; i < m; ++i) fv[i] = (d.y[i] - d.f(i, x)) / 0.05;
  };
  LSQ::Lmdif_Fcn one = [&](int m, int, const std::vector<double>& x, std::vector<double>& fv, int&) {
    for (int i = 0; i < m; ++i) fv[i] = (d.y[i] - d.f(i, {x[0], 0.7, 1.2})) / 0.05;
  };
  LSQ::Lsq_State vs = lsq_support::state({4.0, 1.0, 1.0}, {1, 1, 1}, {"Amplitude", "Rate", "Bck"});
  LSQ::Lsq_Conditions c;
  c.npvar = 3, c.tol = 1e-6;
  double chi2 = 0;
  std::string info;
  LSQ::lm_dif(three, d.m, c, vs, chi2, info);
  // Copied by value, because the second fit overwrites the shared matrix.
  const double curvature_of_three = LSQ::Lsq_Curvature(1, 1);
  EXPECT_EQ(LSQ::Lsq_Free_Names[2], "Bck");

  LSQ::Lsq_State vs1 = lsq_support::state({3.0}, {1}, {"Scale only"});
  LSQ::Lsq_Conditions c1;
  c1.npvar = 1, c1.tol = 1e-6;
  LSQ::lm_dif(one, d.m, c1, vs1, chi2, info);
  EXPECT_EQ(LSQ::Lsq_Free_Names[0], "Scale only");
  // The two values lie close together: both are the sum of exp(-2kt) / 0.0025, about 1350 for k
  // near 0.7. They differ because the first fit found its own rate while the second holds 0.7,
  // hence a test for plain inequality.
  EXPECT_NE(LSQ::Lsq_Curvature(1, 1), curvature_of_three);
  Listing out("lm_module");
  LSQ::info_lsq_lm(chi2, out.unit(), c1, vs1);
  EXPECT_TRUE(lsq_support::contains(out.lines(), " => There is no correlations greater than 50% "));
  // The listing scales the diagonal to per cent even when there is no pair to report.
  EXPECT_NEAR(LSQ::Lsq_Correlation(1, 1), 100.0, 1e-9);
}
