// Radial integrals <j_L>(Q) of hydrogen-like, Slater-type and tabulated radial densities.
#include <algorithm>
#include <cmath>

#include "refine_support/ksx_harmonics.h"
#include "tavrel/messages.h"
#include "tavrel/structure_factors/multipole_detail.h"
#include "tavrel/structure_factors/multipole_form_factors.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace tavrel {

namespace {

using KSX_Harmonics::Slater_Bessel_Integral;

using multipole_detail::fact;
using multipole_detail::ipow;

// Fills V with radial integrals of an orbital density at one scattering vector and D with their
// derivatives by the effective charge. The hydrogen-like, Slater and tabulated routines put order
// 2i into V[i], as orbital_form_factor expects, while the s-p overlap puts its single order 1 into
// V[0]. All four zero both spans before anything else, so entries they do not reach read as zero.
// Except for the table, they sum Slater_Bessel_Integral terms, with the next higher power
// supplying the derivative of the exponential.
void clear(std::span<double> a) { std::fill(a.begin(), a.end(), 0.0); }

}  // namespace

void Hydrogenic_Radial_Integrals(job::Refinement_Job& J, int n, int l, int lmax, double Z, double Q, std::span<double> V,
                                 std::span<double> D) {
  clear(V);
  clear(D);
  // Exponent of the density, twice that of the orbital.
  const double alpha = 2.0 * Z / n / Bohr_Radius;
  if (l >= n) Write_Message_Stop(J, " Invalid n in hydrogen-like radial function", true);
  if (alpha <= 0.0)
    Write_Message_Stop(J, "Zeff smaller or equal zero in hydrogen-like radial function", true);
  const double Nf = fact(n + l) * fact(n - l - 1) * 0.5 / n;
  // Number of radial nodes, which is also the degree of the Laguerre polynomial.
  const int k = n - l - 1;
  const int a = 2 * l + 1;
  const int imax = std::min<int>(lmax / 2, static_cast<int>(V.size()) - 1);
  for (int m = 0; m <= 2 * k; ++m) {
    double S = 0.0;
    // S collects the pairs j + jp = m from the squared polynomial, with limits that keep both
    // within 0 to k. For n = 3, l = 1, m = 1 the pairs (0, 1) and (1, 0) add 1/144 each.
    for (int j = std::max(0, m - k); j <= std::min(k, m); ++j) {
      const int jp = m - j;
      S += 1.0 / (fact(j) * fact(a + j) * fact(k - j) * fact(jp) * fact(a + jp) * fact(k - jp));
    }
    const double c = (m % 2 == 0 ? 1.0 : -1.0) * S;
    const int p = m + 2 * l;
    const double ap3 = ipow(alpha, p + 3), ap2 = ipow(alpha, p + 2);
    for (int i = 0; i <= imax; ++i) {
      const int L = 2 * i;
      const double I0 = Slater_Bessel_Integral(p, L, alpha, Q);
      const double I1 = Slater_Bessel_Integral(p + 1, L, alpha, Q);
      V[static_cast<std::size_t>(i)] += c * ap3 * I0;
      if (static_cast<std::size_t>(i) < D.size())
        D[static_cast<std::size_t>(i)] += c * ((p + 3) * ap2 * I0 - ap3 * I1);
    }
  }
  for (double& v : V) v *= Nf;
  // The sums so far are derivatives by alpha; d(alpha)/dZ = 2 / (n * Bohr_Radius) converts them.
  for (double& d : D) d *= 2.0 * Nf / (n * Bohr_Radius);
}

void Slater_Radial_Integrals(int n, int lmax, double zeta, double Q, std::span<double> V,
                             std::span<double> D) {
  clear(V);
  clear(D);
  if (lmax / 2 < 0) return;
  // P / F normalises r^(2n) exp(-2 zeta r) under r^2 dr, so n is the power of r in the orbital
  // itself.
  const double P = ipow(2.0 * zeta, 2 * n + 3);
  const double F = fact(2 * n + 2);
  const int imax = std::min<int>(lmax / 2, static_cast<int>(V.size()) - 1);
  for (int i = 0; i <= imax; ++i) {
    const double v = P / F * Slater_Bessel_Integral(2 * n, 2 * i, 2.0 * zeta, Q);
    V[static_cast<std::size_t>(i)] = v;
    if (static_cast<std::size_t>(i) < D.size())
      D[static_cast<std::size_t>(i)] =
          (2 * n + 3) / zeta * v - 2.0 * P / F * Slater_Bessel_Integral(2 * n + 1, 2 * i, 2.0 * zeta, Q);
  }
}

void Hydrogenic_SP_Overlap(job::Refinement_Job& J, int n, double Z_p, double Z_s, double Q, std::span<double> V,
                           std::span<double> D) {
  clear(V);
  clear(D);
  const double bp = Z_p / n / Bohr_Radius, bs = Z_s / n / Bohr_Radius;
  // There is no p function below n = 2.
  if (n < 2) Write_Message_Stop(J, " Invalid n in hydrogen-like radial function ", true);
  if (bs <= 0.0 || bp <= 0.0)
    Write_Message_Stop(J, "Zeff smaller or equal zero in hydrogen-like radial function", true);
  const double w = 8.0 * std::sqrt(fact(n + 1) * fact(n) * fact(n - 1) * fact(n - 2)) / n;
  double v = 0.0, dp = 0.0, ds = 0.0;
  // G is the total power from both node polynomials, of degree n - 1 for s and n - 2 for p. For n
  // = 2 it runs over 0 and 1, with jp = 0 throughout.
  for (int G = 0; G <= 2 * n - 3; ++G) {
    double S = 0.0, Ts = 0.0, Tp = 0.0;
    for (int jp = std::max(0, G - n + 1); jp <= std::min(n - 2, G); ++jp) {
      const int j = G - jp;
      const double f = ipow(-2.0, G) / (fact(j) * fact(j + 1) * fact(n - 1 - j) * fact(jp) *
                                        fact(jp + 3) * fact(n - 2 - jp));
      S += f * std::pow(bs, j + 1.5) * std::pow(bp, jp + 2.5);
      Ts += f * (j + 1.5) * std::pow(bs, j + 0.5) * std::pow(bp, jp + 2.5);
      Tp += f * (jp + 2.5) * std::pow(bs, j + 1.5) * std::pow(bp, jp + 1.5);
    }
    const double I1 = Slater_Bessel_Integral(G + 1, 1, bs + bp, Q);
    const double I2 = Slater_Bessel_Integral(G + 2, 1, bs + bp, Q);
    v += S * I1;
    // Product rule: Tp differentiates the prefactor by bp, and -S * I2 the exponential in bs + bp.
    dp += Tp * I1 - S * I2;
    ds += Ts * I1 - S * I2;
  }
  if (!V.empty()) V[0] = v * w;
  // D[0] is the derivative by Z_p and D[1] the one by Z_s.
  if (!D.empty()) D[0] = dp * w / (n * Bohr_Radius);
  if (D.size() > 1) D[1] = ds * w / (n * Bohr_Radius);
}

void Tabulated_Radial_Integrals(job::Refinement_Job& J, int pattern, int species, double s2, std::span<double> V,
                                std::span<double> D) {
  clear(V);
  clear(D);
  // A species outside the table leaves all integrals at zero.
  if (species < 1 || species > N_SPE) return;
  const int ng = std::min<int>(static_cast<int>(V.size()), 4);
  for (int g = 0; g < ng; ++g) {
    // Seven coefficients per order: g = 1 reads entries 8 to 14, with the constant term in 14.
    auto c = [&](int i) { return J.Structure.Form_Values(7 * g + i, species, pattern); };
    double v = c(7) + c(1) * std::exp(-c(2) * s2) + c(3) * std::exp(-c(4) * s2) +
               c(5) * std::exp(-c(6) * s2);
    // Orders above 0 must vanish at zero scattering angle, which the factor s2 ensures. D stays
    // zero, as the table does not depend on Zeff.
    if (g > 0) v *= s2;
    V[static_cast<std::size_t>(g)] = v;
  }
}

}  // namespace tavrel
