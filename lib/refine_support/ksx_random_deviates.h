// KSX_Random_Deviates: deviates of the common distributions (normal, exponential, gamma,
// chi-square, beta, Student t, Cauchy, Weibull, von Mises, generalized inverse Gaussian,
// multivariate normal, Poisson, binomial, negative binomial), a random permutation, the
// log-gamma function, a binomial probability and the seed dialogue.
//
// Every deviate is built from fresh uniform deviates on [0, 1) of the program's one uniform
// generator (uniform_deviate below); the module keeps no generator state of its own.
// Routines with a logical argument `first` compute their constants when it is true and keep them
// in the module, reusing them while later calls pass false with the same parameters (a call with
// false before any set-up of its kind makes one). Reals are double.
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

// ---- Continuous deviates ----
double Normal_Deviate();
// method 2: Box-Muller; method 3: ratio of uniforms; any other method gives 0.
double Normal_Deviate_By_Method(int method);
double Exponential_Deviate();
double Gamma_Deviate(double s, bool first);
double Gamma_Large_Shape_Deviate(double s, bool first);  // s > 1
// 0 < s < 1
double Gamma_Small_Shape_Deviate(double s, bool first);
double Chi_Square_Deviate(int ndf, bool first);
double Beta_Deviate(double a, double b, bool first);
double T_Deviate(int m);
double Cauchy_Deviate();
double Weibull_Deviate(double a);
// An angle in [-pi, pi] with density proportional to exp(k cos(theta)); 0 <= k < 9.5.
double random_von_Mises(double k, bool first);
// result = integral of exp(k cos(theta)) from a to b (6-point Gauss-Legendre rule).
void Von_Mises_Integral(double a, double b, double& result, double k);
// Density proportional to x**(h-1) exp(-(b/2)(x + 1/x)).
double Inverse_Gaussian_Deviate(double h, double b, bool first);
// x = means + L y with y standard normal and L the Cholesky factor of the covariance.
// covariance holds the lower triangle by rows (s11, s21, s22, s31, ...), n(n+1)/2 values;
// factor holds L by columns, computed when first is true (it is then resized to n(n+1)/2 when
// shorter) and passed back in on later calls. x is resized to n. failure is 1 when the
// covariance is not positive definite, else 0. means (n values) and, on later calls, factor
// must be as long as the design gives.
void Multinormal_Deviate(int n, const std::vector<double>& means,
                         const std::vector<double>& covariance, std::vector<double>& factor,
                         bool first, std::vector<double>& x, int& failure);

// ---- Discrete deviates ----
int Poisson_Deviate(double mu);
int Poisson_Product_Deviate(double mu);
// method 2 or 3 as Normal_Deviate_By_Method; kind <= 0: nint(mu + z sqrt(mu)),
// kind 1: nint((sqrt(mu) + z/2)**2 - 0.33), kind >= 2: 0; never below 0.
int Poisson_Approx_Deviate(double mu, int method, int kind);
int Binomial_Inversion_Deviate(int n, double p, bool first);
int Binomial_Deviate(int n, double p, bool first);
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
