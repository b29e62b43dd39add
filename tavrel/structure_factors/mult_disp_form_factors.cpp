// Form factors of a multipole expansion (MULT) and of an s-p hybrid orbital (DISP), the
// refinable spherical form factor (MPOL) and the keyword dispatch of the multipolar atoms.
#include <cmath>

#include "refine_support/ksx_console_messages.h"
#include "refine_support/ksx_harmonics.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/structure_factors/multipole_detail.h"
#include "tavrel/structure_factors/multipole_form_factors.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace tavrel {

namespace {

using namespace multipole_detail;
using KSX_Harmonics::Slater_Bessel_Integral;

// <j_1> of the overlap density R_ns,0(Z_s) R_np,1(Z_p) of hydrogen-like orbitals, also of two
// shells (np != ns), with its derivatives by Z_p and Z_s. Both orbitals are valid here (the
// caller's own radial integrals stop the run first otherwise). For np = ns it is the same-shell
// overlap of the radial integrals.
void sp_overlap(int np, int ns, double Zp, double Zs, double Q, double& v, double& dp, double& ds) {
  v = dp = ds = 0.0;
  const double bp = Zp / np / Bohr_Radius, bs = Zs / ns / Bohr_Radius;
  // (2 beta)^(3/2) sqrt((n-l-1)! (n+l)! / 2n) for each orbital, the (2 beta)^(3/2) kept in the sum.
  const double w = 8.0 * std::sqrt(fact(ns - 1) * fact(ns) / (2.0 * ns)) *
                   std::sqrt(fact(np - 2) * fact(np + 1) / (2.0 * np));
  for (int j = 0; j <= ns - 1; ++j)
    for (int jp = 0; jp <= np - 2; ++jp) {
      const int G = j + jp;
      const double f = (G % 2 ? -1.0 : 1.0) * ipow(2.0, G + 1) /
                       (fact(j) * fact(j + 1) * fact(ns - 1 - j) * fact(jp) * fact(jp + 3) * fact(np - 2 - jp));
      const double S = f * std::pow(bs, j + 1.5) * std::pow(bp, jp + 2.5);
      const double I1 = Slater_Bessel_Integral(G + 1, 1, bs + bp, Q);
      const double I2 = Slater_Bessel_Integral(G + 2, 1, bs + bp, Q);
      v += S * I1;
      dp += (jp + 2.5) / bp * S * I1 - S * I2;
      ds += (j + 1.5) / bs * S * I1 - S * I2;
    }
  v *= w;
  dp *= w / (np * Bohr_Radius);
  ds *= w / (ns * Bohr_Radius);
}

}  // namespace

void Calc_Mult_FormFactor(job::Refinement_Job& J, int atom, double s2, const std::array<double, 3>& u, double& F_re,
                          double& F_im, FF_Derivs* dF_re, FF_Derivs* dF_im) {
  F_re = F_im = 0.0;
  const bool der = dF_re != nullptr && dF_im != nullptr;
  if (der)
    for (int k = 19; k <= 50; ++k) (*dF_re)(k) = (*dF_im)(k) = 0.0;
  const double Q = 4.0 * Pi * std::sqrt(s2);
  const std::array<int, 6> pw = record_integers(J, atom);
  const Harmonic_Values Y = harmonic_values(u, 4);
  struct Term {
    int l, zslot, first, power;
  };
  // l, exponent slot, first coefficient slot (m = -l .. l), Slater power.
  const Term terms[6] = {{4, 50, 41, pw[5]}, {3, 40, 33, pw[4]}, {2, 32, 27, pw[3]},
                         {1, 26, 23, pw[2]}, {0, 22, 21, pw[1]}, {0, 20, 19, pw[0]}};
  // Radial integrals of the six terms, reused while the length of the scattering vector and
  // the term's exponent and power stay the same (the symmetry copies of an atom).
  using mult_disp_form_factors::Term_Cache;
  std::array<Term_Cache, 6>& cache = J.Caches.Mult_Disp.cache;
  for (int ti = 0; ti < 6; ++ti) {
    const Term& t = terms[ti];
    const double zed = J.Control.Atom_Params.Value(atom, t.zslot);
    if (zed < 0.0) continue;
    const double zeta = zed / Bohr_Radius;
    const int n = t.power;
    Term_Cache& tc = cache[static_cast<std::size_t>(ti)];
    if (!(tc.valid && tc.n == n && tc.zeta == zeta && tc.Q == Q)) {
      const double c = ipow(zeta, n + 3) / fact(n + 2);
      const double I0 = Slater_Bessel_Integral(n, t.l, zeta, Q);
      // d<j>/dzeta written without a division by zeta, so that zeta = 0 gives 0.
      tc = {true, n, zeta, Q, c * I0,
            (n + 3) * ipow(zeta, n + 2) / fact(n + 2) * I0 - c * Slater_Bessel_Integral(n + 1, t.l, zeta, Q)};
    }
    const double jv = tc.jv, jd = tc.jd;
    double sum = 0.0;
    std::array<double, 9> dl{};
    for (int m = -t.l; m <= t.l; ++m) {
      const double d = Y.norm(t.l, std::abs(m), m < 0 ? -1 : 1);
      dl[static_cast<std::size_t>(m + t.l)] = d;
      sum += J.Control.Atom_Params.Value(atom, t.first + m + t.l) * d;
    }
    // i^l: l = 0, 4 add to the real part, l = 2 subtracts; l = 1 adds to the imaginary part,
    // l = 3 subtracts.
    const double sgn = (t.l == 2 || t.l == 3) ? -1.0 : 1.0;
    const bool imag = t.l % 2 == 1;
    (imag ? F_im : F_re) += sgn * jv * sum;
    if (der) {
      FF_Derivs& d = imag ? *dF_im : *dF_re;
      for (int m = -t.l; m <= t.l; ++m) d(t.first + m + t.l) = sgn * jv * dl[static_cast<std::size_t>(m + t.l)];
      d(t.zslot) = sgn * sum * jd / Bohr_Radius;
    }
  }
  F_re *= Four_Pi;
  F_im *= Four_Pi;
  if (der)
    for (int k = 19; k <= 50; ++k) {
      (*dF_re)(k) *= Four_Pi;
      (*dF_im)(k) *= Four_Pi;
    }
}

void Calc_Disp_FormFactor(job::Refinement_Job& J, int atom, double s2, const std::array<double, 3>& u, double& F_re,
                          double& F_im, FF_Derivs* dF_re, FF_Derivs* dF_im) {
  F_re = F_im = 0.0;
  const bool der = dF_re != nullptr && dF_im != nullptr;
  if (der)
    for (int k = 19; k <= 28; ++k) (*dF_re)(k) = (*dF_im)(k) = 0.0;
  const double Q = 2.0 * Pi * 2.0 * std::sqrt(s2);
  // Amplitudes p_x, p_y, p_z, s and their phases (the first has none).
  const int amp_slot[4] = {20, 21, 23, 25};
  const int phase_slot[4] = {0, 22, 24, 26};
  std::array<double, 4> A{}, ph{};
  double N2 = 0.0;
  for (int i = 0; i < 4; ++i) {
    A[static_cast<std::size_t>(i)] = J.Control.Atom_Params.Value(atom, amp_slot[i]);
    if (i > 0) {
      double& p = J.Control.Atom_Params.Value(atom, phase_slot[i]);
      p = reduce_phase(p);
      ph[static_cast<std::size_t>(i)] = p * Deg;
    }
    N2 += A[static_cast<std::size_t>(i)] * A[static_cast<std::size_t>(i)];
  }
  const double e = std::sqrt(N2);
  if (e <= 1e-5) {
    KSX_Console_Messages::Console_Error_Message("Zero norm of an orbital, nothing is calculated");
    if (dF_re) dF_re->clear();
    if (dF_im) dF_im->clear();
    return;
  }
  std::array<double, 4> a{};
  for (int i = 0; i < 4; ++i) a[static_cast<std::size_t>(i)] = A[static_cast<std::size_t>(i)] / e;
  const double occ = J.Control.Atom_Params.Value(atom, 19);
  const double Zp = J.Control.Atom_Params.Value(atom, 27), Zs = J.Control.Atom_Params.Value(atom, 28);
  const std::array<int, 6> rec = record_integers(J, atom);
  const int np = std::abs(rec[0]), ns = std::abs(rec[1]);

  std::array<double, 2> jpp{}, dpp{};
  std::array<double, 1> jss{}, dss{};
  double jsp = 0.0, dsp_p = 0.0, dsp_s = 0.0;
  if (rec[2] < 0) {
    Slater_Radial_Integrals(np, 2, Zp, Q, jpp, dpp);
    Slater_Radial_Integrals(ns, 0, Zs, Q, jss, dss);
    // Product of the two normalised Slater orbitals (2 zeta)^(n+3/2) / sqrt((2n+2)!) r^n e^-zeta r,
    // the norms of the pp and ss integrals; a factor 2 alone in place of the 2^(n+3/2) of each
    // orbital would make the s-p term far too small against them.
    const double root = std::sqrt(fact(2 * ns + 2) * fact(2 * np + 2));
    const double Nsp = std::pow(2.0 * Zs, ns + 1.5) * std::pow(2.0 * Zp, np + 1.5) / root;
    const double I0 = Slater_Bessel_Integral(np + ns, 1, Zp + Zs, Q);
    jsp = Nsp * I0;
    if (Zp > 1e-4) {
      // dN_sp/dZeff written without dividing by the exponent, so that Zeff(s) = 0 gives no NaN.
      const double dN_p = 2.0 * (np + 1.5) * std::pow(2.0 * Zs, ns + 1.5) * std::pow(2.0 * Zp, np + 0.5) / root;
      const double dN_s = 2.0 * (ns + 1.5) * std::pow(2.0 * Zs, ns + 0.5) * std::pow(2.0 * Zp, np + 1.5) / root;
      const double I1 = Nsp * Slater_Bessel_Integral(np + ns + 1, 1, Zp + Zs, Q);
      dsp_p = dN_p * I0 - I1;
      dsp_s = dN_s * I0 - I1;
    }
  } else {
    Hydrogenic_Radial_Integrals(J, np, 1, 2, Zp, Q, jpp, dpp);
    Hydrogenic_Radial_Integrals(J, ns, 0, 0, Zs, Q, jss, dss);
    // The cross term is that of the two orbitals the pp and ss parts use (R_np,1 and R_ns,0);
    // taking shell ns for both would give a density that is not that of the orbital when
    // np != ns. For np = ns it is the same-shell overlap.
    sp_overlap(np, ns, Zp, Zs, Q, jsp, dsp_p, dsp_s);
  }

  // p-p part as the p orbital's density multipoles, s-s part spherical.
  const Gaunt_Table& T = gaunt_table(1);
  const std::size_t ND = T.dens.size();
  const Harmonic_Values Y = harmonic_values(u, 2);
  std::array<double, 6> wv{}, wz{};
  for (std::size_t d = 0; d < ND; ++d) {
    const Harm& h = T.dens[d];
    const double y = Y(h.l, h.m, h.p);
    const double sgn = h.l == 0 ? 1.0 : -1.0;
    wv[d] = sgn * jpp[static_cast<std::size_t>(h.l / 2)] * y;
    wz[d] = sgn * dpp[static_cast<std::size_t>(h.l / 2)] * y;
  }
  double Er = 0.0, Erz_p = 0.0;
  std::array<double, 4> dEr_da{}, dEr_dph{}, dEi_da{}, dEi_dph{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double g = 0.0, gz = 0.0;
      for (std::size_t d = 0; d < ND; ++d) {
        g += T.at(i, j, static_cast<int>(d)) * wv[d];
        gz += T.at(i, j, static_cast<int>(d)) * wz[d];
      }
      const double ai = a[static_cast<std::size_t>(i)], aj = a[static_cast<std::size_t>(j)];
      const double c = std::cos(ph[static_cast<std::size_t>(i)] - ph[static_cast<std::size_t>(j)]);
      const double s = std::sin(ph[static_cast<std::size_t>(i)] - ph[static_cast<std::size_t>(j)]);
      Er += ai * aj * c * g;
      Erz_p += ai * aj * c * gz;
      dEr_da[static_cast<std::size_t>(i)] += 2.0 * aj * c * g;
      dEr_dph[static_cast<std::size_t>(i)] -= 2.0 * ai * aj * s * g;
    }
  const double a4 = a[3];
  Er += jss[0] * a4 * a4 * Y00 * Y00;
  dEr_da[3] = 2.0 * jss[0] * a4 * Y00 * Y00;
  const double Erz_s = dss[0] * a4 * a4 * Y00 * Y00;
  // s-p cross terms: 2 y00 a_i a_s cos(ph_i - ph_s) y_1M(u), transformed with i <j_1>.
  double Ang = 0.0;
  for (int i = 0; i < 3; ++i) {
    const Harm& h = T.orb[static_cast<std::size_t>(i)];
    const double y = Y(h.l, h.m, h.p);
    const double d = ph[static_cast<std::size_t>(i)] - ph[3];
    const double ai = a[static_cast<std::size_t>(i)];
    Ang += 2.0 * Y00 * ai * a4 * std::cos(d) * y;
    dEi_da[static_cast<std::size_t>(i)] = jsp * 2.0 * Y00 * a4 * std::cos(d) * y;
    dEi_da[3] += jsp * 2.0 * Y00 * ai * std::cos(d) * y;
    dEi_dph[static_cast<std::size_t>(i)] = -jsp * 2.0 * Y00 * ai * a4 * std::sin(d) * y;
    dEi_dph[3] += jsp * 2.0 * Y00 * ai * a4 * std::sin(d) * y;
  }
  const double Ei = jsp * Ang;
  F_re = Four_Pi * occ * Er;
  F_im = Four_Pi * occ * Ei;
  if (!der) return;
  (*dF_re)(19) = Four_Pi * Er;
  (*dF_im)(19) = Four_Pi * Ei;
  for (int k = 0; k < 4; ++k) {
    double sr = 0.0, si = 0.0;
    for (int i = 0; i < 4; ++i) {
      const double jac = ((i == k ? 1.0 : 0.0) - a[static_cast<std::size_t>(i)] * a[static_cast<std::size_t>(k)]) / e;
      sr += dEr_da[static_cast<std::size_t>(i)] * jac;
      si += dEi_da[static_cast<std::size_t>(i)] * jac;
    }
    (*dF_re)(amp_slot[k]) = Four_Pi * occ * sr;
    (*dF_im)(amp_slot[k]) = Four_Pi * occ * si;
    if (k > 0) {
      (*dF_re)(phase_slot[k]) = Four_Pi * occ * dEr_dph[static_cast<std::size_t>(k)] * Deg;
      (*dF_im)(phase_slot[k]) = Four_Pi * occ * dEi_dph[static_cast<std::size_t>(k)] * Deg;
    }
  }
  (*dF_re)(27) = Four_Pi * occ * Erz_p;
  (*dF_im)(27) = Four_Pi * occ * dsp_p * Ang;
  (*dF_re)(28) = Four_Pi * occ * Erz_s;
  (*dF_im)(28) = Four_Pi * occ * dsp_s * Ang;
}

void Calc_Exp_FormFactor(job::Refinement_Job& J, int pattern, int species, int atom, double s2, double& f, int& status,
                         FF_Derivs* dF, FF_Derivs* W) {
  std::array<double, 4> j{};
  for (int g = 0; g < 4; ++g) {
    auto c = [&](int i) { return J.Structure.Form_Values(7 * g + i, species, pattern); };
    const double v = c(1) * std::exp(-c(2) * s2) + c(3) * std::exp(-c(4) * s2) +
                     c(5) * std::exp(-c(6) * s2) + c(7);
    j[static_cast<std::size_t>(g)] = g == 0 ? v : s2 * v;
  }
  f = 0.0;
  for (int g = 0; g < 4; ++g) f += J.Control.Atom_Params.Value(atom, 19 + g) * j[static_cast<std::size_t>(g)];
  f *= Magnetic_Length;
  status = 0;
  if (dF) {
    dF->clear();
    for (int g = 0; g < 4; ++g)
      if (J.Control.Atom_Params.Num(atom, 19 + g) != 0) (*dF)(19 + g) = Magnetic_Length * j[static_cast<std::size_t>(g)];
  }
  if (W) W->clear();
}

void Calc_Multipole_Terms(job::Refinement_Job& J, int pattern, int atom, double s2, const std::array<double, 3>& u,
                          double& F_re, double& F_im, FF_Derivs* dF_re, FF_Derivs* dF_im) {
  if (dF_re) dF_re->clear();
  if (dF_im) dF_im->clear();
  const std::string& t = J.Control.Atom_Typ(atom);
  bool called = true;
  if (t == "DIPO") {
    Calc_Dipo_FormFactor(J, pattern, atom, s2, u, F_re, F_im, dF_re, dF_im);
  } else if (t == "QUAD") {
    Calc_Quad_FormFactor(J, pattern, atom, s2, u, F_re, F_im, dF_re, dF_im);
  } else if (t == "HXAP") {
    Calc_Hxap_FormFactor(J, pattern, atom, s2, u, F_re, F_im, dF_re, dF_im);
  } else if (t == "DISP") {
    Calc_Disp_FormFactor(J, atom, s2, u, F_re, F_im, dF_re, dF_im);
  } else if (t == "MULT") {
    Calc_Mult_FormFactor(J, atom, s2, u, F_re, F_im, dF_re, dF_im);
  } else {
    called = false;
  }
  if (called && dF_re && dF_im)
    for (int p = 19; p <= 32; ++p)
      if (J.Control.Atom_Params.Num(atom, p) == 0) (*dF_re)(p) = (*dF_im)(p) = 0.0;
  F_re *= Magnetic_Length;
  F_im *= Magnetic_Length;
  if (called && dF_re && dF_im)
    for (int p = 1; p <= 64; ++p) {
      (*dF_re)(p) *= Magnetic_Length;
      (*dF_im)(p) *= Magnetic_Length;
    }
}

}  // namespace tavrel
