// KSX_Harmonics: real spherical harmonics y(l, m, p) (orthonormal, with the Condon-Shortley
// factor), their density-normalised form, cubic harmonics K(l, j) and the cubic harmonics each
// cubic point group allows; spherical Bessel functions with their derivatives and the
// Fourier-Bessel integrals of Slater-type radial functions.
//
// p > 0 selects the cosine type of the azimuthal factor, p <= 0 the sine type. Angles passed in
// are in degrees. Out-of-range selectors give 0; only pikout_lj_cubic reports an error.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "math/ksx_array.h"

namespace KSX_Harmonics {

// Module error state: set only by pikout_lj_cubic.
inline bool Harmonics_Error = false;
inline std::string Harmonics_Error_Text;

// Density normalisation constants D(l, m) for l, m = 0 .. 10:
// Harmonic_Density_Norms[0][l][m] for the cosine type, [1][l][m] for the sine type (m >= 1;
// the sine type has no m = 0 entry and holds 0 there). Entries with m > l are 0.
extern const std::array<std::array<std::array<double, 11>, 11>, 2> Harmonic_Density_Norms;

// ---- Harmonics ----
// P_l^m(x) with the factor (-1)^m; 0 when m < 0, m > l or |x| > 1.
double Assoc_Legendre(int l, int m, double x);
// y(l, m, p) at polar angles theta, phi (degrees); 0 when l < 0, m < 0 or m > l.
double Real_Spher_Harmonic_Ang(int l, int m, int p, double theta, double phi);
// y(l, m, p) in the direction of u (normalised when its squared length is not within 2e-5 of
// 1); 0 for out-of-range selectors or a squared length of at most 1e-5.
double Real_Spher_Harmonic(int l, int m, int p, const std::array<double, 3>& u);
// D(l, m, p) y(l, m, p); 0 when l > 10, m > 10, m > l or m < 0.
double Real_Harmonic_Norm(int l, int m, int p, const std::array<double, 3>& u);
// K(l, j): j = 1 the first harmonic of degree l, any other value the second. The angle form
// knows the degrees up to 10, the vector form those up to 20; other degrees give 0.
double Cubic_Harmonic_Ang(int l, int j, double theta, double phi);
double Cubic_Harmonic_Value(int l, int j, const std::array<double, 3>& u);
// The cubic harmonics allowed by the point group "23", "m3", "432", "-43m" or "m3m": their
// count n and lj(1, i) = l, lj(2, i) = j for i = 1 .. n (lj is made 2 x n when it is smaller).
// With unit >= 1 the list is also written there. An unknown symbol sets Harmonics_Error and
// leaves lj and n unchanged.
void pikout_lj_cubic(const std::string& group, ksx::Matrix<int>& lj, int& n,
                     std::optional<int> unit = std::nullopt);
void Init_Err_Harmonics();

// ---- Spherical Bessel functions and Slater-Bessel integrals ----
// 0.5 log10(6.28 n) - n log10(1.36 x / n): the decimal exponent of j_n(x) from above.
double Bessel_Envelope(int n, double x);
// Order at which |j(x)| is about 10**(-mp).
int Bessel_Start_Magnitude(double x, int mp);
// Start order of backward recurrence giving every order up to n with about mp digits.
int Bessel_Start_Precision(double x, int n, int mp);
// sj[k] = j_k(x), dj[k] = j_k'(x) for k = 0 .. nm, nm <= n the highest order computed.
// The vectors are lengthened to n + 1 elements when shorter; elements above nm are left alone.
void Spher_Bessel_J(int n, double x, int& nm, std::vector<double>& sj, std::vector<double>& dj);
// Integral of r**(n+2) exp(-zeta r) j_l(s r) dr over 0 .. infinity (zeta > 0); 0 unless
// -1 <= n and 0 <= l.
double Slater_Bessel_Integral(int n, int l, double zeta, double s);

}  // namespace KSX_Harmonics
