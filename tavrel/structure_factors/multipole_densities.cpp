// Magnetisation densities of single atoms (orbitals squared, s-p hybrids, multipole
// expansions) added to a grid over the cell.
#include <cmath>
#include <string>

#include "refine_support/ksx_console_messages.h"
#include "refine_support/ksx_harmonics.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/structure_factors/multipole_densities.h"
#include "tavrel/structure_factors/multipole_detail.h"
#include "tavrel/structure_factors/multipole_form_factors.h"

namespace tavrel {

namespace {

using namespace multipole_detail;
using KSX_Harmonics::Real_Harmonic_Norm;
using KSX_Harmonics::Real_Spher_Harmonic;

void message(const std::string& text) { KSX_Console_Messages::Console_Error_Message(text, 1); }

// Radial function of one orbital chosen by power n: Slater for n < 0, none for 0 <= n <= l,
// hydrogen-like of principal number n otherwise.
struct Radial {
  int kind = 0;  // 0 none, 1 Slater, 2 hydrogen-like
  int l = 0, n = 0;
  double zeta = 0.0, norm = 0.0;
  double operator()(double r) const {
    if (kind == 1) return norm * ipow(r, n) * std::exp(-zeta * r);
    if (kind == 2) return Hydrogenic_Radial_Value(l, n, zeta, r);
    return 0.0;
  }
};

Radial slater(int N, double zeta) {
  return {1, 0, N, zeta, std::sqrt(ipow(2.0 * zeta, 2 * N + 3) / fact(2 * N + 2))};
}

// Calls f(i, j, k, w, r) for every distinct grid point, w the local-frame vector from the atom.
template <class F>
void grid_loop(job::Refinement_Job& J, int phase, int atom, const std::array<double, 2>& xl, const std::array<double, 2>& yl,
               const std::array<double, 2>& zl, int Na, int Nb, int Nc, F&& f) {
  const KSX_Crystal_Metrics::Cell_Type& cell = J.Control.Phase_Cells(phase);
  const std::array<std::array<double, 3>, 3> M = local_matrix(J, atom);
  const std::array<double, 3> xa = {J.Control.Atom_Params.Value(atom, 1), J.Control.Atom_Params.Value(atom, 2),
                                    J.Control.Atom_Params.Value(atom, 3)};
  auto near = [](double d) { return d >= 0.5 ? d - 1.0 : (d < -0.5 ? d + 1.0 : d); };
  for (int i = 0; i <= Na - 2; ++i)
    for (int j = 0; j <= Nb - 2; ++j)
      for (int k = 0; k <= Nc - 2; ++k) {
        const std::array<double, 3> d = {
            near(xl[0] + (xl[1] - xl[0]) * i / (Na - 1) - xa[0]),
            near(yl[0] + (yl[1] - yl[0]) * j / (Nb - 1) - xa[1]),
            near(zl[0] + (zl[1] - zl[0]) * k / (Nc - 1) - xa[2])};
        std::array<double, 3> v{};
        for (int r = 0; r < 3; ++r)
          v[static_cast<std::size_t>(r)] = cell.Cr_Orth_cel[static_cast<std::size_t>(r)][0] * d[0] +
                                           cell.Cr_Orth_cel[static_cast<std::size_t>(r)][1] * d[1] +
                                           cell.Cr_Orth_cel[static_cast<std::size_t>(r)][2] * d[2];
        std::array<double, 3> w{};
        for (int r = 0; r < 3; ++r)
          w[static_cast<std::size_t>(r)] = M[static_cast<std::size_t>(r)][0] * v[0] +
                                           M[static_cast<std::size_t>(r)][1] * v[1] +
                                           M[static_cast<std::size_t>(r)][2] * v[2];
        const double rr = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        f(i, j, k, w, rr);
      }
}

void orbital_density(job::Refinement_Job& J, int l, int phase, int atom, const std::array<double, 2>& xl,
                     const std::array<double, 2>& yl, const std::array<double, 2>& zl, int Na,
                     int Nb, int Nc, Density_Grid& G) {
  const int K = 2 * l + 1;
  const std::vector<Harm> H = orbital_harmonics(l);
  std::array<double, 7> c{}, cp{}, sp{};
  double s = 0.0;
  for (int k = 0; k < K; ++k) {
    c[static_cast<std::size_t>(k)] = J.Control.Atom_Params.Value(atom, k == 0 ? 20 : 21 + 2 * (k - 1));
    s += c[static_cast<std::size_t>(k)] * c[static_cast<std::size_t>(k)];
  }
  s = std::sqrt(s);
  if (s < 1e-5) return;
  for (int k = 0; k < K; ++k) {
    c[static_cast<std::size_t>(k)] /= s;
    const double ph = k == 0 ? 0.0 : J.Control.Atom_Params.Value(atom, 22 + 2 * (k - 1)) * Deg;
    cp[static_cast<std::size_t>(k)] = std::cos(ph);
    sp[static_cast<std::size_t>(k)] = std::sin(ph);
  }
  const double P = J.Control.Atom_Params.Value(atom, 19);
  if (l == 1 && std::abs(P) <= 1e-15) message("    P-orbital without occupacy");
  const double occ = J.Control.Atom_Params.Value(atom, Slot_Occ);
  const double zeta = J.Control.Atom_Params.Value(atom, 2 * K + 19);
  const int n = record_integers(J, atom)[1];
  Radial R;
  if (n < 0) R = slater(-n, zeta);
  else if (n >= l + 1) R = {2, l, n, zeta, 0.0};
  if (R.kind == 0) return;
  grid_loop(J, phase, atom, xl, yl, zl, Na, Nb, Nc, [&](int i, int j, int k, const std::array<double, 3>& w, double r) {
    double re = Y00, im = 0.0;
    if (r > 1e-5) {
      const std::array<double, 3> u = {w[0] / r, w[1] / r, w[2] / r};
      re = im = 0.0;
      for (int q = 0; q < K; ++q) {
        const Harm& h = H[static_cast<std::size_t>(q)];
        const double y = Real_Spher_Harmonic(h.l, h.m, h.p, u);
        re += c[static_cast<std::size_t>(q)] * cp[static_cast<std::size_t>(q)] * y;
        im += c[static_cast<std::size_t>(q)] * sp[static_cast<std::size_t>(q)] * y;
      }
    }
    const double rad = R(r);
    G(i, j, k) += occ * P * (re * re + im * im) * rad * rad;
  });
}

}  // namespace

Density_Grid Make_Density_Grid(int Na, int Nb, int Nc) {
  return Density_Grid(ksx::Bounds{0, Na - 1}, ksx::Bounds{0, Nb - 1}, ksx::Bounds{0, Nc - 1});
}

double Hydrogenic_Radial_Value(int l, int n, double zeta, double r) {
  if (n < l + 1) return 0.0;
  const double rho = 2.0 * zeta * r / (n * Bohr_Radius);
  double sum = 0.0;
  for (int k = 0; k <= n - l - 1; ++k)
    sum += ipow(-rho, k) / (fact(k) * fact(2 * l + 1 + k) * fact(n - l - 1 - k));
  // 2 Z sqrt(Z (n-l-1)! (n+l)!) / n^2 is the norm in units of the Bohr radius; a0^(-3/2) turns
  // it into angstrom^(-3/2) (without it the orbital would hold 0.148 electrons per unit of
  // population on a grid in angstrom).
  return 2.0 * zeta * std::sqrt(zeta * fact(n - l - 1) * fact(n + l)) / (n * n) *
         std::pow(Bohr_Radius, -1.5) * std::exp(-rho / 2.0) * ipow(rho, l) * sum;
}

void Calc_Dipo_Density(job::Refinement_Job& J, int phase, int atom, const std::array<double, 2>& xl,
                       const std::array<double, 2>& yl, const std::array<double, 2>& zl, int Na,
                       int Nb, int Nc, Density_Grid& G) {
  orbital_density(J, 1, phase, atom, xl, yl, zl, Na, Nb, Nc, G);
}

void Calc_Quad_Density(job::Refinement_Job& J, int phase, int atom, const std::array<double, 2>& xl,
                       const std::array<double, 2>& yl, const std::array<double, 2>& zl, int Na,
                       int Nb, int Nc, Density_Grid& G) {
  orbital_density(J, 2, phase, atom, xl, yl, zl, Na, Nb, Nc, G);
}

void Calc_Hxap_Density(job::Refinement_Job& J, int phase, int atom, const std::array<double, 2>& xl,
                       const std::array<double, 2>& yl, const std::array<double, 2>& zl, int Na,
                       int Nb, int Nc, Density_Grid& G) {
  orbital_density(J, 3, phase, atom, xl, yl, zl, Na, Nb, Nc, G);
}

void Calc_Disp_Density(job::Refinement_Job& J, int phase, int atom, const std::array<double, 2>& xl,
                       const std::array<double, 2>& yl, const std::array<double, 2>& zl, int Na,
                       int Nb, int Nc, Density_Grid& G) {
  const double P = J.Control.Atom_Params.Value(atom, 19);
  const std::array<int, 6> rec = record_integers(J, atom);
  const int nh = rec[2];
  if (std::abs(P) <= 1e-15) message("    S-P hybrid without occupacy");
  if (nh >= 0 && nh <= 1) message("    Radial part taken from ITB not accounted in the density");
  std::array<double, 4> c = {J.Control.Atom_Params.Value(atom, 20), J.Control.Atom_Params.Value(atom, 21),
                             J.Control.Atom_Params.Value(atom, 23), J.Control.Atom_Params.Value(atom, 25)};
  const double s = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + c[3] * c[3]);
  if (s < 1e-5) return;
  for (double& v : c) v /= s;
  const std::array<double, 4> ph = {0.0, J.Control.Atom_Params.Value(atom, 22) * Deg, J.Control.Atom_Params.Value(atom, 24) * Deg,
                                    J.Control.Atom_Params.Value(atom, 26) * Deg};
  const double occ = J.Control.Atom_Params.Value(atom, Slot_Occ);
  const double zp = J.Control.Atom_Params.Value(atom, 27), zs = J.Control.Atom_Params.Value(atom, 28);
  Radial Rs, Rp;
  if (nh < 0) {
    Rs = slater(std::abs(rec[1]), zs);
    Rp = slater(std::abs(rec[0]), zp);
  } else if (nh >= 2) {
    // Hydrogen-like ns and np orbitals, as in the form factor: taking the third integer as the
    // principal number of both would draw another orbital than the one refined whenever the
    // shells differ from it.
    Rs = {2, 0, std::abs(rec[1]), zs, 0.0};
    Rp = {2, 1, std::abs(rec[0]), zp, 0.0};
  } else {
    return;
  }
  const Harm hp[3] = {{1, 1, 1}, {1, 1, -1}, {1, 0, 1}};
  grid_loop(J, phase, atom, xl, yl, zl, Na, Nb, Nc, [&](int i, int j, int k, const std::array<double, 3>& w, double r) {
    double rep = Y00, imp = 0.0;
    if (r > 1e-5) {
      const std::array<double, 3> u = {w[0] / r, w[1] / r, w[2] / r};
      rep = imp = 0.0;
      for (int q = 0; q < 3; ++q) {
        const double y = Real_Spher_Harmonic(hp[q].l, hp[q].m, hp[q].p, u);
        rep += c[static_cast<std::size_t>(q)] * std::cos(ph[static_cast<std::size_t>(q)]) * y;
        imp += c[static_cast<std::size_t>(q)] * std::sin(ph[static_cast<std::size_t>(q)]) * y;
      }
    }
    const double rs = Rs(r), rp = Rp(r);
    const double re = c[3] * std::cos(ph[3]) * rs * Y00 + rp * rep;
    const double im = c[3] * std::sin(ph[3]) * rs * Y00 + rp * imp;
    G(i, j, k) += occ * P * (re * re + im * im);
  });
}

void Calc_Mult_Density(job::Refinement_Job& J, int phase, int atom, const std::array<double, 2>& xl,
                       const std::array<double, 2>& yl, const std::array<double, 2>& zl, int Na,
                       int Nb, int Nc, Density_Grid& G) {
  // Shells c, 0 .. 4: first population slot, population count, exponent slot, order. The
  // angular functions and exponents are those of the form factor (density-normalised
  // harmonics, exponents per bohr), so that density and form factor describe one another:
  // with the plain harmonics and the exponents taken per angstrom the map would hold 3.5 times
  // the monopole's population and a density 1.9 times too wide.
  struct Shell {
    int first, l, zslot;
  };
  const Shell sh[6] = {{19, 0, 20}, {21, 0, 22}, {23, 1, 26}, {27, 2, 32}, {33, 3, 40}, {41, 4, 50}};
  const std::array<int, 6> pw = record_integers(J, atom);
  std::array<double, 6> zeta{}, norm{};
  for (int s = 0; s < 6; ++s) {
    zeta[static_cast<std::size_t>(s)] = J.Control.Atom_Params.Value(atom, sh[s].zslot) / Bohr_Radius;
    const int n = pw[static_cast<std::size_t>(s)];
    norm[static_cast<std::size_t>(s)] =
        n >= 1 ? ipow(zeta[static_cast<std::size_t>(s)], n + 3) / fact(n + 2) : 0.0;
  }
  const double occ = J.Control.Atom_Params.Value(atom, Slot_Occ);
  grid_loop(J, phase, atom, xl, yl, zl, Na, Nb, Nc, [&](int i, int j, int k, const std::array<double, 3>& w, double r) {
    double sum = 0.0;
    const std::array<double, 3> u = r > 1e-5 ? std::array<double, 3>{w[0] / r, w[1] / r, w[2] / r}
                                             : std::array<double, 3>{0, 0, 1};
    for (int s = 0; s < 6; ++s) {
      const int n = pw[static_cast<std::size_t>(s)];
      // A shell without power, or with a negative exponent (left out of the form factor, and a
      // density growing across the cell), adds nothing.
      if (n <= 0 || zeta[static_cast<std::size_t>(s)] < 0.0) continue;
      double T = Y00;
      if (r > 1e-5) {
        T = 0.0;
        const int l = sh[s].l;
        for (int m = -l; m <= l; ++m)
          T += J.Control.Atom_Params.Value(atom, sh[s].first + m + l) * Real_Harmonic_Norm(l, std::abs(m), m < 0 ? -1 : 1, u);
      }
      sum += norm[static_cast<std::size_t>(s)] * ipow(r, n) * std::exp(-zeta[static_cast<std::size_t>(s)] * r) * T;
    }
    G(i, j, k) += occ * sum;
  });
}

}  // namespace tavrel
