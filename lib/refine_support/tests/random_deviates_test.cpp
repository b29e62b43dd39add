/*
 * Draws long samples from the random deviate routines and compares their moments, bin counts or
 * distribution values with exact ones, then checks error reports, reuse of set-ups, edge cases and
 * the seed dialogue. The routines draw on one uniform stream that set_uniform_seed restarts, so
 * tests that replay a sequence seed it again with the same pair. Many routines take a flag that is
 * true when constants must be computed and false when the kept ones are reused, which is why loops
 * pass i == 0. Failures arrive in Random_Error and Random_Error_Text. Statistical bounds are five
 * standard errors, wider where a method is approximate.
 */
#include "refine_support/ksx_random_deviates.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "text/file_units.h"

namespace {

using namespace KSX_Random_Deviates;
namespace fs = std::filesystem;

// The statistical bounds are computed from this number and tighten as it grows, but the bias
// allowances in the moment table are fixed. For a proportion near 0.5 the bound is 5 sqrt(0.25 /
// 100000) = 0.0079.
constexpr int Draws = 100000;

struct Moments {
  double mean = 0, var = 0, m4 = 0;  // m4: fourth central moment
};

// Takes two passes, as the central moments need the final mean. At least two values are required:
// with one, var would be 0 / 0.
Moments moments_of(const std::vector<double>& v) {
  Moments m;
  for (double x : v) m.mean += x;
  m.mean /= v.size();
  for (double x : v) {
    const double d = (x - m.mean) * (x - m.mean);
    m.var += d;
    m.m4 += d * d;
  }
  m.var /= (v.size() - 1);
  m.m4 /= v.size();
  return m;
}

// A distribution drawn Draws times, with its exact mean and variance. An approximate method
// (the normal approximations of the Poisson deviate) has a known bias allowed on top of the
// statistical bound.
struct Moment_Case {
  const char* name;
  std::function<double(bool first)> draw;
  double mean;
  double var;
  double bias = 0;
  double var_bias = 0;
};

double gamma_fn(double x) { return std::tgamma(x); }

// Mean and second moment of the generalized inverse Gaussian with density
// x**(h-1) exp(-(b/2)(x + 1/x)).
double gig_moment(double h, double b, int k) {
  // The integral of x**(h-1) exp(-(b/2)(x + 1/x)) is 2 K_h(b), and a factor x**k raises the order
  // by k, so the moment is a ratio of two Bessel functions in which the 2 cancels.
  return std::cyl_bessel_k(h + k, b) / std::cyl_bessel_k(h, b);
}

TEST(RandomDeviates, MeansAndVariancesOnManyDraws) {
  // A Weibull deviate of shape 2 has mean Gamma(1 + 1/2) = 0.886 and second moment Gamma(2) = 1,
  // hence the variance 1 - mean**2 = 0.215 in the table.
  const double w2_mean = gamma_fn(1.5);
  const double gig_m1 = gig_moment(1.5, 2.0, 1);
  const double gig_m2 = gig_moment(1.5, 2.0, 2);
  const double gig2_m1 = gig_moment(0.4, 0.8, 1);
  const double gig2_m2 = gig_moment(0.4, 0.8, 2);
  // Mean and variance come from the closed forms. Beta(2,3) has 2 / 5 = 0.4 and 2 * 3 / (5**2 * 6)
  // = 0.04; Student's t with 10 degrees has variance 10 / 8 = 1.25. The negative binomial has sk p
  // / (1 - p) and sk p / (1 - p)**2, so 2.5 and 0.8 give 10 and 50. Poisson means sit just below
  // and at 30, 87 and 500, and the fixed allowances differ on the two sides of 30 and 500, so a
  // case moved across either needs another allowance.
  const std::vector<Moment_Case> cases = {
      {"normal", [](bool) { return Normal_Deviate(); }, 0, 1},
      {"normal box-muller", [](bool) { return Normal_Deviate_By_Method(2); }, 0, 1},
      {"normal ratio", [](bool) { return Normal_Deviate_By_Method(3); }, 0, 1},
      {"exponential", [](bool) { return Exponential_Deviate(); }, 1, 1},
      {"gamma 3.7", [&](bool f) { return Gamma_Deviate(3.7, f); }, 3.7, 3.7},
      {"gamma 0.35", [&](bool f) { return Gamma_Deviate(0.35, f); }, 0.35, 0.35},
      {"gamma 1", [&](bool f) { return Gamma_Deviate(1.0, f); }, 1, 1},
      {"gamma large 2.5", [&](bool f) { return Gamma_Large_Shape_Deviate(2.5, f); }, 2.5, 2.5},
      {"gamma small 0.6", [&](bool f) { return Gamma_Small_Shape_Deviate(0.6, f); }, 0.6, 0.6},
      {"chi-square 7", [&](bool f) { return Chi_Square_Deviate(7, f); }, 7, 14},
      {"chi-square 1", [&](bool f) { return Chi_Square_Deviate(1, f); }, 1, 2},
      {"chi-square 2", [&](bool f) { return Chi_Square_Deviate(2, f); }, 2, 4},
      {"beta 2,3", [&](bool f) { return Beta_Deviate(2, 3, f); }, 0.4, 0.04},
      {"beta 5,1.5", [&](bool f) { return Beta_Deviate(5, 1.5, f); }, 5 / 6.5, 7.5 / (6.5 * 6.5 * 7.5)},
      {"beta 0.5,0.7", [&](bool f) { return Beta_Deviate(0.5, 0.7, f); }, 0.5 / 1.2,
       0.35 / (1.2 * 1.2 * 2.2)},
      {"beta 0.3,4", [&](bool f) { return Beta_Deviate(0.3, 4, f); }, 0.3 / 4.3,
       1.2 / (4.3 * 4.3 * 5.3)},
      {"t 10", [](bool) { return T_Deviate(10); }, 0, 1.25},
      {"weibull 2", [](bool) { return Weibull_Deviate(2.0); }, w2_mean, 1.0 - w2_mean * w2_mean},
      {"inverse gaussian 1.5,2", [&](bool f) { return Inverse_Gaussian_Deviate(1.5, 2.0, f); },
       gig_m1, gig_m2 - gig_m1 * gig_m1},
      {"inverse gaussian 0.4,0.8", [&](bool f) { return Inverse_Gaussian_Deviate(0.4, 0.8, f); },
       gig2_m1, gig2_m2 - gig2_m1 * gig2_m1},
      {"poisson 3.2", [](bool) { return double(Poisson_Deviate(3.2)); }, 3.2, 3.2},
      {"poisson 29.9", [](bool) { return double(Poisson_Deviate(29.9)); }, 29.9, 29.9},
      {"poisson 30", [](bool) { return double(Poisson_Deviate(30)); }, 30, 30, 0.1, 0.3},
      {"poisson 86.9", [](bool) { return double(Poisson_Deviate(86.9)); }, 86.9, 86.9, 0.1, 0.3},
      {"poisson 87", [](bool) { return double(Poisson_Deviate(87)); }, 87, 87, 0.1, 0.3},
      {"poisson 499.9", [](bool) { return double(Poisson_Deviate(499.9)); }, 499.9, 499.9, 0.1, 0.3},
      {"poisson 500", [](bool) { return double(Poisson_Deviate(500)); }, 500, 500, 0, 0.1},
      {"poisson 5000", [](bool) { return double(Poisson_Deviate(5000)); }, 5000, 5000, 0, 0.1},
      {"poisson product 12", [](bool) { return double(Poisson_Product_Deviate(12)); }, 12, 12},
      {"poisson product 800", [](bool) { return double(Poisson_Product_Deviate(800)); }, 800, 800},
      {"poisson approx 40 bm", [](bool) { return double(Poisson_Approx_Deviate(40, 2, 0)); }, 40,
       40, 0, 0.1},
      {"poisson approx 40 ru", [](bool) { return double(Poisson_Approx_Deviate(40, 3, 1)); }, 40,
       40, 0.1, 0.3},
      {"binomial inversion 20,0.3",
       [&](bool f) { return double(Binomial_Inversion_Deviate(20, 0.3, f)); }, 6, 4.2},
      {"binomial inversion 51,0.5",
       [&](bool f) { return double(Binomial_Inversion_Deviate(51, 0.5, f)); }, 25.5, 12.75},
      {"binomial 40,0.25", [&](bool f) { return double(Binomial_Deviate(40, 0.25, f)); }, 10, 7.5},
      {"binomial 30,0.9", [&](bool f) { return double(Binomial_Deviate(30, 0.9, f)); }, 27, 2.7},
      {"binomial 1000,0.4", [&](bool f) { return double(Binomial_Deviate(1000, 0.4, f)); }, 400,
       240},
      {"binomial 200,0.85", [&](bool f) { return double(Binomial_Deviate(200, 0.85, f)); }, 170,
       25.5},
      {"binomial 100000,0.02", [&](bool f) { return double(Binomial_Deviate(100000, 0.02, f)); },
       2000, 1960},
      {"negative binomial 3.5,0.4", [](bool) { return double(Negative_Binomial_Deviate(3.5, 0.4)); },
       3.5 * 0.4 / 0.6, 3.5 * 0.4 / 0.36},
      {"negative binomial 2.5,0.8", [](bool) { return double(Negative_Binomial_Deviate(2.5, 0.8)); },
       10, 50},
  };
  // One seed serves the whole table, so adding or moving a case changes the numbers the later
  // cases receive.
  set_uniform_seed({12345, 678});
  for (const auto& c : cases) {
    std::vector<double> v(Draws);
    for (int i = 0; i < Draws; ++i) v[i] = c.draw(i == 0);
    EXPECT_FALSE(Random_Error) << c.name;
    const Moments m = moments_of(v);
    // The standard error of the mean is sqrt(var / n). For a Poisson mean of 500 the bound is 5
    // sqrt(500 / 100000) = 0.35.
    const double mean_tol = 5.0 * std::sqrt(c.var / Draws) + c.bias;
    // The sample variance has a standard error of about sqrt((m4 - var**2) / n). The fourth moment
    // is taken from the sample because the table holds no exact one; a normal deviate with m4 near
    // 3 gets 5 sqrt(2 / 100000) = 0.022.
    const double var_tol = 5.0 * std::sqrt((m.m4 - m.var * m.var) / Draws) + c.var_bias;
    EXPECT_NEAR(m.mean, c.mean, mean_tol) << c.name;
    EXPECT_NEAR(m.var, c.var, var_tol) << c.name;
  }
}

// Frequencies of the counts against the probabilities, in every bin expected 100 times or more.
TEST(RandomDeviates, DiscreteFrequencies) {
  struct Pmf_Case {
    const char* name;
    std::function<int(bool first)> draw;
    std::function<double(int k)> pmf;
  };
  // Logarithms keep the gamma functions from overflowing and allow a real sk. y is the count whose
  // probability carries p**y, the same convention as the mean sk p / (1 - p) above.
  auto negbin = [](double sk, double p, int y) {
    return std::exp(std::lgamma(sk + y) - std::lgamma(sk) - std::lgamma(y + 1.0) +
                    sk * std::log(1 - p) + y * std::log(p));
  };
  auto poisson = [](double mu, int k) { return std::exp(k * std::log(mu) - mu - std::lgamma(k + 1.0)); };
  const std::vector<Pmf_Case> cases = {
      {"btpe 1000,0.4", [&](bool f) { return Binomial_Deviate(1000, 0.4, f); },
       [](int k) { return Binomial_Probability(1000, 0.4, k); }},
      {"btpe 200,0.85", [&](bool f) { return Binomial_Deviate(200, 0.85, f); },
       [](int k) { return Binomial_Probability(200, 0.85, k); }},
      {"binomial inverse 40,0.25", [&](bool f) { return Binomial_Deviate(40, 0.25, f); },
       [](int k) { return Binomial_Probability(40, 0.25, k); }},
      {"binomial inversion 20,0.3", [&](bool f) { return Binomial_Inversion_Deviate(20, 0.3, f); },
       [](int k) { return Binomial_Probability(20, 0.3, k); }},
      {"negative binomial 2.5,0.8", [](bool) { return Negative_Binomial_Deviate(2.5, 0.8); },
       [&](int k) { return negbin(2.5, 0.8, k); }},
      {"negative binomial 3.5,0.4", [](bool) { return Negative_Binomial_Deviate(3.5, 0.4); },
       [&](int k) { return negbin(3.5, 0.4, k); }},
      {"poisson 12.5", [](bool) { return Poisson_Deviate(12.5); }, [&](int k) { return poisson(12.5, k); }},
      {"poisson product 750", [](bool) { return Poisson_Product_Deviate(750); },
       [&](int k) { return poisson(750, k); }},
  };
  set_uniform_seed({31, 41});
  for (const auto& c : cases) {
    std::vector<int> count(2000, 0);
    for (int i = 0; i < Draws; ++i) {
      const int k = c.draw(i == 0);
      ASSERT_GE(k, 0) << c.name;
      // Counts of 2000 or more are dropped. The largest mean in the table is 750 with a standard
      // deviation of 27, so practically none should occur.
      if (k < 2000) ++count[k];
    }
    int bins = 0;
    for (int k = 0; k < 2000; ++k) {
      const double expected = Draws * c.pmf(k);
      // Small bins are skipped because their counts are too far from normal for a bound in
      // standard deviations. At an expected 100 the bound is 5 sqrt(100) = 50 counts.
      if (expected < 100) continue;
      ++bins;
      EXPECT_NEAR(count[k], expected, 5.0 * std::sqrt(expected)) << c.name << ", k = " << k;
    }
    // Guards against a case that passes because no bin was large enough to compare.
    EXPECT_GT(bins, 5) << c.name;
  }
}

// Cauchy deviates have no moments: their quartiles are -1 and 1.
TEST(RandomDeviates, CauchyQuartiles) {
  set_uniform_seed({7, 7});
  int inside = 0;
  for (int i = 0; i < Draws; ++i)
    if (std::fabs(Cauchy_Deviate()) < 1.0) ++inside;
  EXPECT_NEAR(inside / double(Draws), 0.5, 5.0 * std::sqrt(0.25 / Draws));
}

// P(|t| < x) of Student's t with m degrees of freedom, by quadrature of its density.
double t_central_probability(int m, double x) {
  const double c = std::tgamma((m + 1) / 2.0) / (std::sqrt(m * std::numbers::pi) * std::tgamma(m / 2.0));
  const int K = 20000;
  const double h = 2 * x / K;
  double sum = 0;
  for (int i = 0; i < K; ++i) {
    const double t = -x + (i + 0.5) * h;
    sum += c * std::pow(1 + t * t / m, -(m + 1) / 2.0) * h;
  }
  return sum;
}

// The whole distribution, tails included, also for one and two degrees of freedom (no variance).
TEST(RandomDeviates, StudentTDistribution) {
  set_uniform_seed({21, 22});
  for (int m : {1, 2, 3, 10}) {
    std::array<int, 3> inside{};
    const std::array<double, 3> x = {0.3, 1.0, 2.5};
    for (int i = 0; i < Draws; ++i) {
      const double t = std::fabs(T_Deviate(m));
      // The counts are cumulative: |t| = 0.5 adds to the limits 1.0 and 2.5 but not to 0.3.
      for (int k = 0; k < 3; ++k)
        if (t < x[k]) ++inside[k];
    }
    for (int k = 0; k < 3; ++k) {
      const double p = t_central_probability(m, x[k]);
      EXPECT_NEAR(inside[k] / double(Draws), p, 5.0 * std::sqrt(p * (1 - p) / Draws))
          << "m = " << m << ", x = " << x[k];
    }
  }
}

TEST(RandomDeviates, VonMisesAnglesAndMeanCosine) {
  set_uniform_seed({99, 1});
  // k = 0 makes the angle uniform, and 9.4 gives int(2k + 1) = 19, near the limit of 20 tested
  // further down.
  for (double k : {0.0, 0.3, 0.5, 2.0, 9.4}) {
    double sum_cos = 0, sum_cos2 = 0, sum_sin = 0;
    int inside = 0;
    for (int i = 0; i < Draws; ++i) {
      const double th = random_von_Mises(k, i == 0);
      ASSERT_FALSE(Random_Error) << k;
      ASSERT_LE(std::fabs(th), std::numbers::pi) << k;
      if (std::fabs(th) < 1.0) ++inside;
      sum_cos += std::cos(th);
      sum_cos2 += std::cos(th) * std::cos(th);
      sum_sin += std::sin(th);
    }
    const double mean_cos = sum_cos / Draws;
    const double sd = std::sqrt(sum_cos2 / Draws - mean_cos * mean_cos);
    // The mean of cos(theta) under a density proportional to exp(k cos(theta)) is I1(k) / I0(k),
    // which is 0 at k = 0.
    const double expected = std::cyl_bessel_i(1.0, k) / std::cyl_bessel_i(0.0, k);
    EXPECT_NEAR(mean_cos, expected, 5.0 * sd / std::sqrt(Draws) + 1e-12) << k;
    EXPECT_NEAR(sum_sin / Draws, 0.0, 5.0 / std::sqrt(Draws)) << k;
    // P(|theta| < 1) by quadrature of the density.
    double p = 0;
    // 20000 midpoints of width 1e-4 cover -1 to 1; the division by 2 pi I0(k) follows after the
    // loop. For k = 0 this gives 2 / (2 pi) = 0.318.
    for (int i = 0; i < 20000; ++i) p += std::exp(k * std::cos(-1.0 + (i + 0.5) * 1e-4)) * 1e-4;
    p /= 2 * std::numbers::pi * std::cyl_bessel_i(0.0, k);
    EXPECT_NEAR(inside / double(Draws), p, 5.0 * std::sqrt(p * (1 - p) / Draws)) << k;
  }
}

TEST(RandomDeviates, VonMisesIntegralAgainstBessel) {
  // The integral over [0, pi] is pi I0(k); one 6-point rule over it comes within 4e-6.
  double r = 0;
  Von_Mises_Integral(0.0, std::numbers::pi, r, 1.0);
  EXPECT_NEAR(r, std::numbers::pi * std::cyl_bessel_i(0.0, 1.0), 4e-6 * r);
  Von_Mises_Integral(-0.4, 1.1, r, 0.0);
  EXPECT_NEAR(r, 1.5, 1e-14);
  Von_Mises_Integral(0.3, 0.5, r, 4.0);
  const double h = 0.2 / 2000;
  double ref = 0;
  for (int i = 0; i < 2000; ++i) ref += std::exp(4.0 * std::cos(0.3 + (i + 0.5) * h)) * h;
  EXPECT_NEAR(r, ref, 1e-7 * ref);
}

TEST(RandomDeviates, MultinormalMeansAndCovariances) {
  const std::vector<double> means = {1.0, -2.0, 0.5};
  // Lower triangle by rows: s11, s21, s22, s31, s32, s33.
  const std::vector<double> cov = {4.0, 1.2, 2.0, -0.8, 0.5, 1.5};
  std::vector<double> factor, x;
  int failure = -1;
  set_uniform_seed({3, 4});
  std::array<double, 3> sum{};
  std::array<std::array<double, 3>, 3> sum2{};
  for (int i = 0; i < Draws; ++i) {
    Multinormal_Deviate(3, means, cov, factor, i == 0, x, failure);
    ASSERT_EQ(failure, 0);
    ASSERT_EQ(x.size(), 3u);
    for (int a = 0; a < 3; ++a) {
      sum[a] += x[a];
      for (int b = 0; b < 3; ++b) sum2[a][b] += x[a] * x[b];
    }
  }
  // Looks up the symmetric matrix in its stored lower triangle, with the larger index as the row:
  // a = 1, b = 2 reads cov[2 * 3 / 2 + 1] = cov[4] = 0.5.
  auto s = [&](int a, int b) { return a >= b ? cov[a * (a + 1) / 2 + b] : cov[b * (b + 1) / 2 + a]; };
  for (int a = 0; a < 3; ++a) {
    const double mean = sum[a] / Draws;
    EXPECT_NEAR(mean, means[a], 5.0 * std::sqrt(s(a, a) / Draws));
    for (int b = 0; b < 3; ++b) {
      const double c = sum2[a][b] / Draws - mean * (sum[b] / Draws);
      // For normal variables the sample covariance has variance (s_aa s_bb + s_ab**2) / n. On the
      // diagonal this is 2 s_aa**2 / n, so s11 = 4 gets a standard error of 0.018.
      const double se = std::sqrt((s(a, a) * s(b, b) + s(a, b) * s(a, b)) / Draws);
      EXPECT_NEAR(c, s(a, b), 5.0 * se) << a << b;
    }
  }
}

TEST(RandomDeviates, MultinormalReusesFactorAndReportsBadCovariance) {
  std::vector<double> factor, x;
  int failure = -1;
  // Set-up with n = 2 keeps 2n = 4; the factor passed back in is what the draws use.
  Multinormal_Deviate(2, {0, 0}, {1, 0, 1}, factor, true, x, failure);
  ASSERT_EQ(failure, 0);
  // These values do not belong to the covariance given above, so the checks below can hold only if
  // the draw reads the caller's vector. The covariance is passed empty since a call with first
  // false does not use it.
  factor = {2.0, 0.5, 3.0};  // L11, L21, L22
  set_uniform_seed({8, 8});
  Multinormal_Deviate(2, {10, 20}, {}, factor, false, x, failure);
  set_uniform_seed({8, 8});
  // The same two normal deviates that the draw took, in the same order, which makes x = mean + L y
  // checkable by hand.
  const double y1 = Normal_Deviate();
  const double y2 = Normal_Deviate();
  EXPECT_DOUBLE_EQ(x[0], 10 + 2.0 * y1);
  EXPECT_DOUBLE_EQ(x[1], 20 + 0.5 * y1 + 3.0 * y2);

  // Not positive definite: a negative first pivot, a negative later pivot, and a zero pivot
  // that would divide the rest of its column.
  for (const auto& cov : std::vector<std::vector<double>>{
           {-1, 0, 1}, {1, 2, 1}, {0, 0, 1}, {1, 1, 1, 0, 0, 1}}) {
    failure = 0;
    // Three elements are the triangle of a 2 by 2 matrix, six that of a 3 by 3. For {1, 2, 1} the
    // second pivot is 1 - 2 * 2 = -3; for {1, 1, 1, 0, 0, 1} it is 1 - 1 * 1 = 0 with a row still
    // to be divided.
    const int n = cov.size() == 3 ? 2 : 3;
    Multinormal_Deviate(n, std::vector<double>(n, 0.0), cov, factor, true, x, failure);
    EXPECT_EQ(failure, 1);
    EXPECT_FALSE(Random_Error);
  }
  // A zero last pivot divides nothing: a degenerate but valid covariance.
  Multinormal_Deviate(2, {0, 5}, {1, 0, 0}, factor, true, x, failure);
  EXPECT_EQ(failure, 0);
  EXPECT_EQ(x[1], 5.0);
  for (double v : x) EXPECT_TRUE(std::isfinite(v));
}

TEST(RandomDeviates, SameSeedGivesSameSequence) {
  auto draw_mix = [&] {
    std::vector<double> v;
    v.push_back(uniform_deviate());
    v.push_back(Normal_Deviate());
    v.push_back(Gamma_Deviate(2.2, true));
    v.push_back(Poisson_Deviate(700.0));
    v.push_back(Binomial_Deviate(500, 0.3, true));
    v.push_back(random_von_Mises(3.0, true));
    return v;
  };
  set_uniform_seed({2024, 11});
  const auto a = draw_mix();
  set_uniform_seed({2024, 11});
  const auto b = draw_mix();
  set_uniform_seed({2024, 12});
  const auto c = draw_mix();
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  for (int i = 0; i < 1000; ++i) {
    const double u = uniform_deviate();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

TEST(RandomDeviates, FirstFalseReusesTheKeptSetUps) {
  // Draws with first false follow the set-ups kept by the last call with first true of each
  // kind, whatever other kinds were set up for in between: the same stream as a set-up afresh.
  auto draw = [](bool first) {
    std::vector<double> v;
    for (int i = 0; i < 50; ++i) {
      const bool f = first && i == 0;
      v.push_back(Gamma_Deviate(3.7, f));
      v.push_back(Beta_Deviate(2, 3, f));
      v.push_back(random_von_Mises(3.0, f));
      v.push_back(Binomial_Deviate(1000, 0.4, f));
      v.push_back(Binomial_Inversion_Deviate(40, 0.25, f));
      v.push_back(Inverse_Gaussian_Deviate(1.5, 2.0, f));
    }
    return v;
  };
  draw(true);
  Normal_Deviate();
  T_Deviate(4);
  set_uniform_seed({5, 6});
  // Must come before draw(true), which computes the set-ups anew. Equality also shows that a
  // set-up takes nothing from the uniform stream.
  const auto kept = draw(false);
  set_uniform_seed({5, 6});
  EXPECT_EQ(kept, draw(true));

  // The gamma set-ups are shared: a chi-square of 7 degrees sets up shape 3.5 for the gamma
  // routines too.
  Chi_Square_Deviate(7, true);
  set_uniform_seed({8, 9});
  // The 9.0 is ignored, since with first false the kept shape 3.5 applies.
  const double shared = Gamma_Deviate(9.0, false);
  set_uniform_seed({8, 9});
  EXPECT_EQ(shared, Gamma_Deviate(3.5, true));
}

TEST(RandomDeviates, ShapeOneGammaAndTwoDegreeChiSquareAreExponential) {
  set_uniform_seed({5, 6});
  const double e1 = Exponential_Deviate();
  const double e2 = Exponential_Deviate();
  set_uniform_seed({5, 6});
  EXPECT_EQ(Gamma_Deviate(1.0, true), e1);
  // Matches e2 because the gamma draw before it used exactly the numbers of one exponential
  // deviate. Two degrees give shape 1, and a chi-square is twice such a gamma deviate.
  EXPECT_EQ(Chi_Square_Deviate(2, true), 2.0 * e2);
}

TEST(RandomDeviates, PoissonBranchEdges) {
  set_uniform_seed({1, 2});
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Poisson_Deviate(0.0), 0);
  // A negative mean is cut toward zero and returned, so a result below 0 is possible here: -2.7
  // gives -2.
  EXPECT_EQ(Poisson_Deviate(-2.7), -2);
  EXPECT_EQ(Poisson_Deviate(-0.4), 0);
  // The normal forms never go below 0, also where the normal tail reaches far below it.
  for (int i = 0; i < 20000; ++i) {
    ASSERT_GE(Poisson_Approx_Deviate(0.5, 2, 0), 0);
    ASSERT_GE(Poisson_Approx_Deviate(0.5, 3, 1), 0);
    ASSERT_GE(Poisson_Deviate(30.0), 0);
  }
  // Without a normal method z = 0; kinds 2 and above give 0.
  EXPECT_EQ(Poisson_Approx_Deviate(7.4, 1, 0), 7);
  EXPECT_EQ(Poisson_Approx_Deviate(7.4, 0, 1), 7);
  EXPECT_EQ(Poisson_Approx_Deviate(7.4, 2, 2), 0);
  EXPECT_EQ(Normal_Deviate_By_Method(1), 0.0);
  // A mean beyond the integer range gives the largest count, not a wrapped one.
  EXPECT_EQ(Poisson_Deviate(1e12), INT_MAX);
  EXPECT_EQ(Poisson_Deviate(-1e12), INT_MIN);
}

TEST(RandomDeviates, ErrorsSetTheMessageAndSuccessClearsIt) {
  struct Error_Case {
    const char* message;
    std::function<void()> call;
  };
  std::vector<double> f, x;
  int failure = 0;
  // Texts are compared for equality, so the lower-case and the leading-blank variants must be kept
  // as they are. The second beta case passes false, which shows that its parameters are also
  // checked when no set-up is asked for.
  const std::vector<Error_Case> cases = {
      {"Shape Parameter Value Must Be Positive", [&] { Gamma_Deviate(0.0, true); }},
      {"Impermissible Shape Parameter Value", [&] { Gamma_Large_Shape_Deviate(1.0, true); }},
      {"Shape Parameter Value Outside Permitted Range", [&] { Gamma_Small_Shape_Deviate(1.0, true); }},
      {"Shape Parameter Value Outside Permitted Range", [&] { Gamma_Small_Shape_Deviate(0.0, true); }},
      {"Shape Parameter Value Too Small", [&] { Gamma_Small_Shape_Deviate(1e-39, true); }},
      {"Shape Parameter Value Too Small", [&] { Gamma_Deviate(1e-39, true); }},
      {"Shape Parameter Value Must Be Positive", [&] { Chi_Square_Deviate(0, true); }},
      {"Impermissible Shape Parameter Value(s)", [&] { Beta_Deviate(0.0, 1.0, true); }},
      {"Impermissible Shape Parameter Value(s)", [&] { Beta_Deviate(1.0, -1.0, false); }},
      {"Impermissible Degrees Of Freedom", [] { T_Deviate(0); }},
      {"Error in argument k for random_von_Mises", [&] { random_von_Mises(-0.1, true); }},
      {"Error in argument k for random_von_Mises", [&] { random_von_Mises(10.0, true); }},
      {"Impermissible Distribution Parameter Values", [&] { Inverse_Gaussian_Deviate(-1, 1, true); }},
      {"Impermissible Distribution Parameter Values", [&] { Inverse_Gaussian_Deviate(1, 0, true); }},
      {"The Ratio H:B Is Too Small", [&] { Inverse_Gaussian_Deviate(1e20, 1.0, true); }},
      {"The Value Of B Is Too Small", [&] { Inverse_Gaussian_Deviate(0.0, 1e-39, true); }},
      // Far beyond its working range the normaliser of the method underflows.
      {"The Value Of H Is Too Large", [&] { Inverse_Gaussian_Deviate(1e5, 1e20, true); }},
      {"Size Of Vector Is Non Positive",
       [&] { Multinormal_Deviate(0, {}, {}, f, true, x, failure); }},
      {"impermissible distribution parameter values", [] { Negative_Binomial_Deviate(0.0, 0.5); }},
      {"impermissible distribution parameter values", [] { Negative_Binomial_Deviate(1.0, 1.0); }},
      {" P Is Too Large For This Value Of Sk", [] { Negative_Binomial_Deviate(200.0, 0.5); }},
  };
  for (const auto& c : cases) {
    Reset_Random_Error();
    c.call();
    EXPECT_TRUE(Random_Error) << c.message;
    EXPECT_EQ(Random_Error_Text, c.message);
  }
  // Routines that cannot fail leave the state alone; routines that can fail clear it.
  Normal_Deviate();
  Poisson_Deviate(3.0);
  EXPECT_TRUE(Random_Error);
  Gamma_Deviate(2.0, true);
  EXPECT_FALSE(Random_Error);
  EXPECT_EQ(Random_Error_Text, "");
  T_Deviate(0);
  Reset_Random_Error();
  EXPECT_FALSE(Random_Error);
  EXPECT_EQ(Random_Error_Text, "");
}

TEST(RandomDeviates, VonMisesConcentrationLimits) {
  // nk = int(2k + 1) may be at most 20.
  for (double k : {0.5, 9.49, 9.5}) {
    // 9.49 gives int(19.98) = 19 and 9.5 gives int(20.0) = 20, both accepted; the 12.0 below gives
    // 25 and is refused.
    random_von_Mises(k, true);
    EXPECT_FALSE(Random_Error) << k;
  }
  // A failed set-up keeps the previous one for later calls with first false.
  random_von_Mises(2.0, true);
  random_von_Mises(12.0, true);
  EXPECT_TRUE(Random_Error);
  for (int i = 0; i < 100; ++i) {
    const double th = random_von_Mises(2.0, false);
    EXPECT_FALSE(Random_Error);
    EXPECT_LE(std::fabs(th), std::numbers::pi);
  }
}

// std::lgamma is infinite at the poles, so those are compared with 0 and kept out of the
// comparison with it. That comparison is relative for values above 1 and absolute below, where a
// relative bound would be too tight near a zero of the logarithm.
TEST(RandomDeviates, LogGamma) {
  for (double x : {0.0, -1.0, -2.0}) EXPECT_EQ(Log_Gamma(x), 0.0) << x;
  EXPECT_NEAR(Log_Gamma(1.0), 0.0, 1e-14);
  EXPECT_NEAR(Log_Gamma(2.0), 0.0, 1e-14);
  EXPECT_NEAR(Log_Gamma(0.5), std::log(std::sqrt(std::numbers::pi)), 1e-14);
  // Negative non-integers on both signs of Gamma (negative on (-1, 0), (-3, -2), ...):
  // the value is ln |Gamma(x)|.
  for (double x : {1e-3, 0.3, 3.7, 9.99, 10.5, 57.2, 1234.5, -1.5, -3.25, -0.5, -1e-3, -2.5,
                   -2.999, -4.75, -170.5})
    EXPECT_NEAR(Log_Gamma(x), std::lgamma(x), 1e-13 * std::max(1.0, std::fabs(std::lgamma(x)))) << x;
  // The poles at 0 and the negative integers give 0, also far out.
  for (double x : {-0.0, -7.0, -1e6}) EXPECT_EQ(Log_Gamma(x), 0.0) << x;
}

TEST(RandomDeviates, BinomialProbabilities) {
  for (auto [n, p] : std::vector<std::pair<int, double>>{{10, 0.3}, {57, 0.82}, {1, 0.5}}) {
    double sum = 0;
    for (int r = 0; r <= n; ++r) sum += Binomial_Probability(n, p, r);
    EXPECT_NEAR(sum, 1.0, 1e-12);
  }
  EXPECT_NEAR(Binomial_Probability(10, 0.3, 3), 120 * std::pow(0.3, 3) * std::pow(0.7, 7), 1e-14);
  // Certain outcomes: p = 0 and p = 1 (0 ln 0 taken as 0).
  EXPECT_NEAR(Binomial_Probability(8, 0.0, 0), 1.0, 1e-14);
  EXPECT_NEAR(Binomial_Probability(8, 1.0, 8), 1.0, 1e-14);
  EXPECT_EQ(Binomial_Probability(8, 0.0, 3), 0.0);
}

TEST(RandomDeviates, BinomialCertainOutcomes) {
  set_uniform_seed({4, 4});
  for (int i = 0; i < 200; ++i) {
    // p changes between the loops, so each must begin with first true or it would go on with the
    // constants of the loop before.
    EXPECT_EQ(Binomial_Inversion_Deviate(9, 1.0, i == 0), 9);
  }
  for (int i = 0; i < 200; ++i) EXPECT_EQ(Binomial_Inversion_Deviate(9, 0.0, i == 0), 0);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(Binomial_Deviate(9, 1.0, i == 0), 9);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(Binomial_Deviate(9, 0.0, i == 0), 0);
  // Counts stay within 0 .. n.
  for (int i = 0; i < 20000; ++i) {
    const int k = Binomial_Deviate(70, 0.5, i == 0);
    ASSERT_GE(k, 0);
    ASSERT_LE(k, 70);
  }
}

TEST(RandomDeviates, RandomPermutation) {
  std::vector<int> order;
  Random_Permutation(order, 0);
  EXPECT_TRUE(order.empty());
  Random_Permutation(order, 1);
  EXPECT_EQ(order, std::vector<int>{1});
  set_uniform_seed({10, 20});
  const int n = 9;
  double first_sum = 0;
  for (int t = 0; t < 20000; ++t) {
    Random_Permutation(order, n);
    // Sorting a copy shows that 1 to 9 each occur once, and leaves order[0] for the mean.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(sorted[i], i + 1);
    first_sum += order[0];
  }
  // The first element is uniform on 1 .. 9: mean 5, variance 20/3.
  EXPECT_NEAR(first_sum / 20000, 5.0, 5.0 * std::sqrt(20.0 / 3 / 20000));
}

// Runs Seed_Random_Numbers on files: unit 71 supplies the typed input, unit 72 takes the echo, and
// the prompt is captured from standard output. The folder is named by the process id, made before
// each test and removed after it.
class SeedDialogue : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ksx_rs2_seed_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // run closes both units itself; closing here covers a run left early by an exception, so
    // closing a closed unit has to be accepted.
    file_units::close(71);
    file_units::close(72);
    fs::remove_all(dir_);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  // Returns the echo and leaves the prompt in console_. The echo file is opened for writing anew
  // on each call, so a second run in a test does not see the first one's line.
  std::string run(const std::string& input) {
    { std::ofstream(path("in.txt")) << input; }
    // The temporary stream above ended with its statement, so the input has been written out
    // before the unit opens it.
    file_units::open(71, path("in.txt"), file_units::Mode::Read);
    file_units::open(72, path("out.txt"), file_units::Mode::Write);
    testing::internal::CaptureStdout();
    Seed_Random_Numbers(71, 72);
    console_ = testing::internal::GetCapturedStdout();
    file_units::close(71);
    file_units::close(72);
    std::ifstream in(path("out.txt"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
  std::string console_;
};

TEST_F(SeedDialogue, ReadsEchoesAndSetsTheSeeds) {
  EXPECT_EQ(run("12345  678\n"), " Random no. seeds:      12345       678\n");
  EXPECT_EQ(console_, " Enter  2 integers for random no. seeds: \n");
  const double after = uniform_deviate();
  set_uniform_seed({12345, 678});
  EXPECT_EQ(uniform_deviate(), after);
  // Free format: commas, and values on more than one line.
  EXPECT_EQ(run("  -5,\n 17\n"), " Random no. seeds:         -5        17\n");
}

// The inputs fail in the second number or lack it, and one is empty; 2147483648 is one more than
// the largest int. If the first seed were stored before the second is read, the uniform check
// would fail, so both must be read before anything is set.
TEST_F(SeedDialogue, UnreadableSeedsLeaveTheGenerator) {
  set_uniform_seed({1, 1});
  const double expected = uniform_deviate();
  for (const char* input : {"12 abc\n", "12\n", "", "12 +-1\n", "12 3x\n", "12 2147483648\n"}) {
    // Seeded again in each round because the check itself draws a number.
    set_uniform_seed({1, 1});
    EXPECT_EQ(run(input), "") << input;
    EXPECT_EQ(uniform_deviate(), expected) << input;
  }
}

}  // namespace
