// KSX_Random_Deviates: deviates of the common distributions (normal, exponential, gamma,
// chi-square, beta, Student t, Cauchy, Weibull, von Mises, generalized inverse Gaussian,
// multivariate normal, Poisson, binomial, negative binomial), a random permutation, the
// log-gamma function, a binomial probability and the seed dialogue.
//
// Every deviate is built from fresh uniform deviates on [0, 1) of the program's one uniform
// generator (uniform_deviate below); the module keeps no generator state of its own.
// Routines with a logical argument `first` compute their constants when it is true and keep them
// in the set-up record the caller passes (Deviate_Setups_Type), reusing them while later calls
// pass false with the same parameters and the same record. Reals are double.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace KSX_Random_Deviates {

// Module error state: cleared on entry by the routines that can fail, set with the message when
// they do; the value such a call returns is not meaningful.
inline bool Random_Error = false;
inline std::string Random_Error_Text;

// ---- The program's uniform generator ----
// A 64-bit generator whose seed is made of two integers. The refinement program's seeding
// service and Seed_Random_Numbers set it; every deviate routine draws from it.

// A uniform deviate on [0, 1).
double uniform_deviate();
// The number of integers that make up the seed (two).
int uniform_seed_size();
// Sets the seed from the first uniform_seed_size() elements of seed (missing elements count
// as 0). The same seed gives the same sequence of deviates.
void set_uniform_seed(const std::vector<int>& seed);

// ---- Set-ups of the deviates ----
// The constants that the routines with `first` compute for their parameters, kept for the later
// calls of the same caller. A caller holds one record for its stream of deviates; two records
// keep their own set-ups. A set-up that fails leaves the one before it in place.
struct Deviate_Setups_Type {
  struct Large_Gamma_Setup {
    bool ready = false;
    double b = 0, q = 0;
  } large_gamma_setup;

  struct Small_Gamma_Setup {
    bool ready = false;
    double a = 0, p = 0, g = 0, lower = 0, upper = 1, d = 0;
  } small_gamma_setup;

  struct Beta_Setup {
    bool ready = false;
    bool swap = false;
    double d = 0, f = 0, h = 0, t = 0, K = 0;
  } beta_setup;

  struct Von_Mises_Setup {
    bool ready = false;
    int nk = 0;
    std::array<double, 21> theta{};  // theta(0 .. nk)
    std::array<double, 21> p{};      // p(1 .. nk)
  } von_mises_setup;

  struct Inverse_Gaussian_Setup {
    bool ready = false;
    double bound = 0, d = 0, k = 0, g = 0;
  } inverse_gaussian_setup;

  struct Multinormal_Setup {
    int n2 = -1;  // 2n of the last set-up (-1: none)
  } multinormal_setup;

  struct Binomial_Inversion_Setup {
    bool ready = false;
    int mode = 0;
    double pmode = 0, odds = 0;
  } binomial_inversion_setup;

  struct Btpe_Setup {
    bool ready = false;
    double p = 0, q = 0, xnp = 0;
    // inverse transform
    double qn = 0, r = 0, g = 0;
    // BTPE
    int m = 0;
    double ffm = 0, fm = 0, xnpq = 0, p1 = 0, xm = 0, xl = 0, xr = 0, c = 0, xll = 0, xlr = 0,
           p2 = 0, p3 = 0, p4 = 0;
  } btpe_setup;
};

// ---- Continuous deviates ----
double Normal_Deviate();
// method 2: Box-Muller; method 3: ratio of uniforms; any other method gives 0.
double Normal_Deviate_By_Method(int method);
double Exponential_Deviate();
double Gamma_Deviate(Deviate_Setups_Type& setups, double s, bool first);
double Gamma_Large_Shape_Deviate(Deviate_Setups_Type& setups, double s, bool first);  // s > 1
// 0 < s < 1
double Gamma_Small_Shape_Deviate(Deviate_Setups_Type& setups, double s, bool first);
double Chi_Square_Deviate(Deviate_Setups_Type& setups, int ndf, bool first);
double Beta_Deviate(Deviate_Setups_Type& setups, double a, double b, bool first);
double T_Deviate(int m);
double Cauchy_Deviate();
double Weibull_Deviate(double a);
// An angle in [-pi, pi] with density proportional to exp(k cos(theta)); 0 <= k < 9.5.
double random_von_Mises(Deviate_Setups_Type& setups, double k, bool first);
// result = integral of exp(k cos(theta)) from a to b (6-point Gauss-Legendre rule).
void Von_Mises_Integral(double a, double b, double& result, double k);
// Density proportional to x**(h-1) exp(-(b/2)(x + 1/x)).
double Inverse_Gaussian_Deviate(Deviate_Setups_Type& setups, double h, double b, bool first);
// x = means + L y with y standard normal and L the Cholesky factor of the covariance.
// covariance holds the lower triangle by rows (s11, s21, s22, s31, ...), n(n+1)/2 values;
// factor holds L by columns, computed when first is true (it is then resized to n(n+1)/2 when
// shorter) and passed back in on later calls. x is resized to n. failure is 1 when the
// covariance is not positive definite, else 0. means (n values) and, on later calls, factor
// must be as long as the design gives.
void Multinormal_Deviate(Deviate_Setups_Type& setups, int n, const std::vector<double>& means,
                         const std::vector<double>& covariance, std::vector<double>& factor,
                         bool first, std::vector<double>& x, int& failure);

// ---- Discrete deviates ----
int Poisson_Deviate(double mu);
int Poisson_Product_Deviate(double mu);
// method 2 or 3 as Normal_Deviate_By_Method; kind <= 0: nint(mu + z sqrt(mu)),
// kind 1: nint((sqrt(mu) + z/2)**2 - 0.33), kind >= 2: 0; never below 0.
int Poisson_Approx_Deviate(double mu, int method, int kind);
int Binomial_Inversion_Deviate(Deviate_Setups_Type& setups, int n, double p, bool first);
int Binomial_Deviate(Deviate_Setups_Type& setups, int n, double p, bool first);
// P(y) = Gamma(sk + y) / (Gamma(sk) y!) (1 - p)**sk p**y.
int Negative_Binomial_Deviate(double sk, double p);

// ---- Functions and utilities ----
// P(r) of the binomial distribution (n, p).
double Binomial_Probability(int n, double p, int r);
// ln |Gamma(x)|; 0 at 0 and the negative integers.
double Log_Gamma(double x);
// order (resized to n) becomes a random permutation of 1 .. n.
void Random_Permutation(std::vector<int>& order, int n);
// Asks on the console for the seed integers, reads them in free format from input_unit
// (default the keyboard), echoes them to output_unit (default the console) and sets them.
// When the integers cannot be read the generator is left as it was and nothing is echoed.
void Seed_Random_Numbers(std::optional<int> input_unit = std::nullopt,
                         std::optional<int> output_unit = std::nullopt);
void Reset_Random_Error();

}  // namespace KSX_Random_Deviates
