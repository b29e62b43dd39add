// Helpers shared by the multipolar and orbital form factors and densities.
#pragma once

#include <array>
#include <cmath>
#include <vector>

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel::multipole_detail {

// A real spherical harmonic y(l, m, p): p = +1 cosine type, -1 sine type.
struct Harm {
  int l = 0, m = 0, p = 1;
};

// Orbital harmonics of order l in the order of the amplitudes: (l, l, +), (l, l, -),
// (l, l-1, +), (l, l-1, -), ..., (l, 0, +).
std::vector<Harm> orbital_harmonics(int l);

// Real Gaunt coefficients of an orbital of order l: G(i, j | d) = integral of y_i y_j y_d over
// the sphere, for the orbital harmonics i, j and the density harmonics d of orders
// L = 0, 2, ..., 2l (for each L: M = 0 cosine, then M = 1 .. L cosine and sine).
struct Gaunt_Table {
  int K = 0;                // orbital harmonics
  std::vector<Harm> orb;    // K of them
  std::vector<Harm> dens;   // density harmonics
  std::vector<double> G;    // G[(i * K + j) * dens.size() + d]
  struct Entry {
    int i, j, d;
    double g;
  };
  std::vector<Entry> nonzero;  // the non-zero coefficients
  double at(int i, int j, int d) const {
    return G[(static_cast<std::size_t>(i) * K + j) * dens.size() + d];
  }
};
const Gaunt_Table& gaunt_table(int l);

// A phase in degrees reduced modulo 360 with the sign of the angle (370 -> 10, -30 -> -30).
inline double reduce_phase(double phi) { return std::fmod(phi, 360.0); }

// n! as a real (exact far beyond the 32-bit range).
inline double fact(int n) {
  double f = 1.0;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

// x to a non-negative whole power by repeated products.
inline double ipow(double x, int n) {
  double r = 1.0;
  for (int i = 0; i < n; ++i) r *= x;
  return r;
}

inline constexpr double Pi = 3.14159265358979323846;
inline constexpr double Four_Pi = 4.0 * Pi;
inline constexpr double Deg = Pi / 180.0;
inline constexpr double Y00 = 0.28209479177387814;  // 1 / (2 sqrt(pi))

// All real harmonics y(l, m, +-1) of orders 0 .. 6 in one direction, evaluated as
// Real_Spher_Harmonic evaluates each of them (the same values), with one angle computation.
struct Harmonic_Values {
  std::array<std::array<std::array<double, 2>, 7>, 7> y{};  // y[l][m][0 cosine, 1 sine]
  double operator()(int l, int m, int p) const {
    return y[static_cast<std::size_t>(l)][static_cast<std::size_t>(m)][p > 0 ? 0 : 1];
  }
  // The density-normalised form (Real_Harmonic_Norm).
  double norm(int l, int m, int p) const;
};
Harmonic_Values harmonic_values(const std::array<double, 3>& u, int lmax);

// The local matrix of an atom's multipole record (identity when it has none).
std::array<std::array<double, 3>, 3> local_matrix(job::Refinement_Job& J, int atom);
// The six integers of an atom's multipole record (zeros when it has none).
std::array<int, 6> record_integers(job::Refinement_Job& J, int atom);

}  // namespace tavrel::multipole_detail
