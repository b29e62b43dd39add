// The Levenberg-Marquardt minimisers on the classic test problems and at their limits.
#include <gtest/gtest.h>

#include <cmath>

#include "lsq_test_problems.h"
#include "optimization/ksx_optimization_lsq.h"

namespace LSQ = KSX_Optimization_LSQ;
using lsq_problems::Problem;
using lsq_problems::Vec;

namespace {

double sum_of_squares(const Vec& f) {
  double s = 0;
  for (double v : f) s += v * v;
  return s;
}

void expect_published_minimum(const Problem& p, const Vec& x, const Vec& f, const char* how,
                              double rel) {
  const double ss = sum_of_squares(f);
  if (p.fmin == 0.0)
    EXPECT_LT(ss, 1e-10) << p.name << " " << how;
  else
    EXPECT_NEAR(ss / p.fmin, 1.0, rel) << p.name << " " << how << " " << ss;
  for (std::size_t j = 0; j < p.xmin.size(); ++j)
    EXPECT_NEAR(x[j], p.xmin[j], 2e-3 * std::max(1.0, std::abs(p.xmin[j]))) << p.name << " " << how << " x" << j + 1;
}

}  // namespace

TEST(LevenbergMarquardt, PublishedMinimaWithAnalyticJacobian) {
  for (const Problem& p : lsq_problems::problems()) {
    Vec last_jacobian_at;
    LSQ::Lmder_Fcn fcn = [&](int, int, const Vec& x, Vec& f, ksx::Matrix<double>& J, int& iflag) {
      if (iflag == 1) p.residuals(x, f);
      if (iflag == 2) {
        p.jacobian(x, J);
        last_jacobian_at = x;
      }
    };
    Vec x = p.x0, f(p.m);
    ksx::Matrix<double> fjac;
    std::vector<int> ipvt;
    int info = -9, nfev = 0, njev = 0;
    LSQ::lmder(fcn, p.m, p.n, x, f, fjac, 1e-7, 1e-7, 0.0, 100 * (p.n + 1) * 10, 1, 100.0, 0, info,
               nfev, njev, ipvt);
    EXPECT_GE(info, 1) << p.name;
    EXPECT_LE(info, 8) << p.name;
    EXPECT_NE(info, 5) << p.name;
    expect_published_minimum(p, x, f, "lmder", 1e-6);
    // The returned R factor: P^T (J^T J) P = R^T R for the last Jacobian computed.
    ksx::Matrix<double> J(p.m, p.n);
    p.jacobian(last_jacobian_at, J);
    for (int a = 1; a <= p.n; ++a)
      for (int b = a; b <= p.n; ++b) {
        double rtr = 0, jtj = 0;
        for (int k = 1; k <= std::min(a, b); ++k) rtr += fjac(k, a) * fjac(k, b);
        for (int i = 1; i <= p.m; ++i) jtj += J(i, ipvt[a - 1]) * J(i, ipvt[b - 1]);
        EXPECT_NEAR(rtr, jtj, 1e-6 * std::max(1.0, std::abs(jtj))) << p.name;
      }
  }
}

TEST(LevenbergMarquardt, PublishedMinimaWithDifferenceJacobian) {
  for (const Problem& p : lsq_problems::problems()) {
    LSQ::Lmdif_Fcn fcn = [&](int, int, const Vec& x, Vec& f, int& iflag) {
      if (iflag != 0) p.residuals(x, f);
    };
    Vec x = p.x0, f(p.m);
    std::vector<int> ipvt;
    int info = -9;
    LSQ::lmdif1(fcn, p.m, p.n, x, f, 1e-7, 0, info, ipvt);
    // The difference step of sqrt(2^-23) |x| limits the last digits: on the large residuals of
    // Brown-Dennis the evaluation limit comes first, within 1e-4 of the minimum.
    EXPECT_GE(info, 1) << p.name;
    EXPECT_LE(info, p.name == "Brown-Dennis" ? 5 : 4) << p.name;
    expect_published_minimum(p, x, f, "lmdif1", 1e-4);
  }
}

TEST(LevenbergMarquardt, ImproperInputPrintCallsAndStops) {
  const Problem p = lsq_problems::problems()[0];
  int calls = 0, prints = 0;
  std::vector<int> print_at_njev;
  int njev_seen = 0;
  LSQ::Lmder_Fcn fcn = [&](int, int, const Vec& x, Vec& f, ksx::Matrix<double>& J, int& iflag) {
    ++calls;
    if (iflag == 0) {
      ++prints;
      print_at_njev.push_back(njev_seen);
    }
    if (iflag == 1) p.residuals(x, f);
    if (iflag == 2) {
      ++njev_seen;
      p.jacobian(x, J);
    }
  };
  struct Bad {
    int m, n;
    double ftol;
    int maxfev;
    double factor;
  };
  for (const Bad& b : {Bad{1, 2, 0, 100, 100}, Bad{2, 0, 0, 100, 100}, Bad{2, 2, -1, 100, 100},
                       Bad{2, 2, 0, 0, 100}, Bad{2, 2, 0, 100, 0}}) {
    Vec x = p.x0, f(2, 7.0);
    ksx::Matrix<double> fjac;
    std::vector<int> ipvt;
    int info = -9, nfev = -1, njev = -1;
    calls = prints = 0;
    LSQ::lmder(fcn, b.m, b.n, x, f, fjac, b.ftol, 0, 0, b.maxfev, 1, b.factor, 0, info, nfev, njev, ipvt);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(nfev, 0);
    EXPECT_EQ(njev, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(x, p.x0);
    LSQ::lmder(fcn, b.m, b.n, x, f, fjac, b.ftol, 0, 0, b.maxfev, 1, b.factor, 3, info, nfev, njev, ipvt);
    EXPECT_EQ(calls, 1);  // only the final print call
    EXPECT_EQ(prints, 1);
  }

  // nprint = 2: print calls at the outer iterations 1, 3, 5, ... (after the Jacobian of that
  // iteration) and once more at the end.
  Vec x = p.x0, f(2);
  ksx::Matrix<double> fjac;
  std::vector<int> ipvt;
  int info = 0, nfev = 0, njev = 0;
  prints = 0;
  njev_seen = 0;
  print_at_njev.clear();
  LSQ::lmder(fcn, 2, 2, x, f, fjac, 1e-7, 1e-7, 0, 1000, 1, 100, 2, info, nfev, njev, ipvt);
  ASSERT_GE(print_at_njev.size(), 3u);
  for (std::size_t q = 0; q + 1 < print_at_njev.size(); ++q) EXPECT_EQ(print_at_njev[q], int(2 * q + 1));
  EXPECT_EQ(print_at_njev.back(), njev);

  // A function that stops at its first call.
  LSQ::Lmder_Fcn stop = [](int, int, const Vec&, Vec&, ksx::Matrix<double>&, int& iflag) { iflag = -1; };
  x = p.x0;
  LSQ::lmder(stop, 2, 2, x, f, fjac, 1e-7, 1e-7, 0, 1000, 1, 100, 0, info, nfev, njev, ipvt);
  EXPECT_EQ(info, -1);
  EXPECT_EQ(nfev, 1);
  EXPECT_EQ(x, p.x0);

  // The evaluation limit.
  x = p.x0;
  LSQ::lmder(fcn, 2, 2, x, f, fjac, 0, 0, 0, 3, 1, 100, 0, info, nfev, njev, ipvt);
  EXPECT_EQ(info, 5);
  EXPECT_EQ(nfev, 3);
}

// Arrays smaller than the sizes passed: the minimiser gives x and fvec their sizes, and the
// factorisation, the solve and the parameter routine return without touching arrays that cannot
// hold the sizes (the published steps would reach beyond them).
TEST(LevenbergMarquardt, ArraysSmallerThanTheSizesAreNotOverrun) {
  const Problem p = lsq_problems::problems()[0];
  LSQ::Lmder_Fcn fcn = [&](int, int, const Vec& x, Vec& f, ksx::Matrix<double>& J, int& iflag) {
    if (iflag == 1) p.residuals(x, f);
    if (iflag == 2) p.jacobian(x, J);
  };
  Vec x = {p.x0[0]}, f;
  ksx::Matrix<double> fjac;
  std::vector<int> ipvt;
  int info = 0, nfev = 0, njev = 0;
  LSQ::lmder(fcn, 2, 2, x, f, fjac, 1e-7, 1e-7, 0, 1000, 1, 100, 0, info, nfev, njev, ipvt);
  EXPECT_EQ(x.size(), 2u);
  EXPECT_EQ(f.size(), 2u);
  EXPECT_EQ(ipvt.size(), 2u);
  EXPECT_GT(info, 0);

  ksx::Matrix<double> a(2, 2);
  a.fill(3.0);
  const ksx::Matrix<double> a0 = a;
  std::vector<int> piv = {1, 2};
  Vec rdiag, acnorm, sol, sdiag;
  LSQ::qrfac(3, 2, a, true, piv, rdiag, acnorm);
  EXPECT_EQ(a, a0);
  EXPECT_TRUE(rdiag.empty());
  LSQ::qrsolv(3, a, piv, {1, 1}, {1, 1}, sol, sdiag);
  EXPECT_TRUE(sol.empty());
  double par = 0.5;
  LSQ::lmpar(2, a, {1}, {1, 1}, {1, 1}, 1.0, par, sol, sdiag);
  EXPECT_EQ(par, 0.5);
  EXPECT_TRUE(sol.empty());
  EXPECT_EQ(a, a0);
}

TEST(LevenbergMarquardt, DifferenceStepAndTooSmallTolerances) {
  // epsfcn = 0: the step is sqrt(2^-23) |x(j)|, or sqrt(2^-23) where x(j) = 0.
  LSQ::Lmdif_Fcn sq = [](int, int, const Vec& x, Vec& f, int&) {
    f[0] = x[0] * x[0];
    f[1] = x[1] * x[1];
  };
  Vec x = {2.0, 0.0}, f = {4.0, 0.0};
  ksx::Matrix<double> J;
  int iflag = 2;
  LSQ::fdjac2(sq, 2, 2, x, f, J, iflag, 0.0);
  const double h = std::sqrt(LSQ::Lsq_Epsmch);
  EXPECT_NEAR(h, 3.4527e-4, 1e-8);
  EXPECT_NEAR(J(1, 1), 4.0 + 2.0 * h, 1e-9);
  EXPECT_NEAR(J(2, 2), h, 1e-12);
  EXPECT_EQ(J(1, 2), 0.0);
  EXPECT_EQ(x, (Vec{2.0, 0.0}));

  // Tolerances below the machine precision: the minimiser says it can do no better (6, 7 or 8
  // ends; lmder1 reports 8 as 4).
  const Problem p = lsq_problems::problems()[3];  // Jennrich-Sampson: a non-zero minimum
  LSQ::Lmder_Fcn fcn = [&](int, int, const Vec& xv, Vec& fv, ksx::Matrix<double>& Jv, int& fl) {
    if (fl == 1) p.residuals(xv, fv);
    if (fl == 2) p.jacobian(xv, Jv);
  };
  x = p.x0;
  Vec fv(p.m);
  ksx::Matrix<double> fjac;
  std::vector<int> ipvt;
  int info = 0, nfev = 0, njev = 0;
  LSQ::lmder(fcn, p.m, p.n, x, fv, fjac, 1e-12, 1e-12, 0, 10000, 1, 100, 0, info, nfev, njev, ipvt);
  EXPECT_TRUE(info == 6 || info == 7 || info == 8) << info;
  EXPECT_NEAR(sum_of_squares(fv) / p.fmin, 1.0, 1e-6);
}

TEST(LevenbergMarquardt, ValuesThatAreNotFiniteAreFailures) {
  // r(x) = exp(x) - 2 (root ln 2); the model gives a NaN or an infinity in its residual or its
  // derivative in the region named by each case.
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  struct Case {
    const char* what;
    double x0;
    double residual_bad_above;  // residual not finite above this x
    double residual_bad_value;
    double jacobian_bad_above;  // derivative NaN above this x
    int info;                   // of lmder; lmdif sees only residuals
    int info_dif;
  };
  const Case cases[] = {
      {"NaN residual at the start", 3.0, 2.0, nan, 99.0, LSQ::Lsq_Info_Residuals_Not_Finite,
       LSQ::Lsq_Info_Residuals_Not_Finite},
      {"infinite residual at the start", 3.0, 2.0, inf, 99.0, LSQ::Lsq_Info_Residuals_Not_Finite,
       LSQ::Lsq_Info_Residuals_Not_Finite},
      {"NaN derivative at the start", 0.5, 99.0, nan, 0.0, LSQ::Lsq_Info_Jacobian_Not_Finite, 1},
      // The accepted steps from -0.5 pass 0.6, beyond which the derivative is NaN.
      {"NaN derivative at a later point", -0.5, 99.0, nan, 0.6, LSQ::Lsq_Info_Jacobian_Not_Finite,
       1},
      // The full step from -2 lands at 11.8, where the residual is NaN: a refused step.
      {"NaN residual at a trial point", -2.0, 1.0, nan, 99.0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto residual = [&](double x) { return x > c.residual_bad_above ? c.residual_bad_value : std::exp(x) - 2.0; };
    LSQ::Lmder_Fcn der = [&](int, int, const Vec& x, Vec& f, ksx::Matrix<double>& J, int& iflag) {
      if (iflag == 1) f[0] = residual(x[0]);
      if (iflag == 2) J(1, 1) = x[0] > c.jacobian_bad_above ? nan : std::exp(x[0]);
    };
    LSQ::Lmdif_Fcn dif = [&](int, int, const Vec& x, Vec& f, int&) { f[0] = residual(x[0]); };
    for (bool use_dif : {false, true}) {
      Vec x = {c.x0}, f(1);
      ksx::Matrix<double> fjac;
      std::vector<int> ipvt;
      int info = 0, nfev = 0, njev = 0;
      if (use_dif)
        LSQ::lmdif(dif, 1, 1, x, f, 1e-6, 1e-6, 0, 200, 0, 1, 100, 0, info, nfev, fjac, ipvt);
      else
        LSQ::lmder(der, 1, 1, x, f, fjac, 1e-6, 1e-6, 0, 200, 1, 100, 0, info, nfev, njev, ipvt);
      const int expected = use_dif ? c.info_dif : c.info;
      if (expected <= 3) {
        EXPECT_GE(info, 1) << use_dif;
        EXPECT_LE(info, 3) << use_dif;
        EXPECT_NEAR(x[0], std::log(2.0), 1e-5) << use_dif;
      } else {
        EXPECT_EQ(info, expected) << use_dif;
      }
      if (expected == LSQ::Lsq_Info_Residuals_Not_Finite) {
        EXPECT_EQ(x[0], c.x0);
        EXPECT_EQ(nfev, 1);
      }
    }
  }
}
