// Form factors of single p, d and f orbitals (DIPO, QUAD, HXAP): the density Occ |R(r) sum c_i
// y_i|^2 expanded in real harmonics of even order, transformed term by term.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "refine_support/ksx_console_messages.h"
#include "refine_support/ksx_harmonics.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/structure_factors/multipole_detail.h"
#include "tavrel/structure_factors/multipole_form_factors.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace tavrel {

namespace multipole_detail {

// Computes the form factor of one p, d or f orbital in a single routine shared by the three public
// entry points. Amplitudes and phases come from the atom's parameter slots, a table of harmonic
// triple products turns their pairwise products into density harmonics, and radial integrals
// weight these by order. The list built here fixes which amplitude slot belongs to which harmonic:
// m falls from l to 1 with p = 1 ahead of p = -1, and m = 0 comes last. The triple products are
// built once, while the latest radial integrals stay in the job's cache.
std::vector<Harm> orbital_harmonics(int l) {
  std::vector<Harm> h;
  for (int m = l; m >= 1; --m) {
    h.push_back({l, m, 1});
    h.push_back({l, m, -1});
  }
  h.push_back({l, 0, 1});
  return h;
}

namespace {

// Gauss-Legendre nodes and weights on [-1, 1].
void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(static_cast<std::size_t>(n), 0.0);
  w.assign(static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; ++i) {
    // Newton iteration on the Legendre polynomial from the usual cosine estimate of root i; the
    // nodes come out in falling order, from near 1 to near -1.
    double z = std::cos(Pi * (i + 0.75) / (n + 0.5)), dp = 0.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = z;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      // The derivative follows from the last two terms of the recurrence. The weight below reuses
      // it, so it must belong to the converged root.
      dp = n * (z * p1 - p0) / (z * z - 1.0);
      const double dz = p1 / dp;
      z -= dz;
      if (std::abs(dz) < 1e-15) break;
    }
    x[static_cast<std::size_t>(i)] = z;
    w[static_cast<std::size_t>(i)] = 2.0 / ((1.0 - z * z) * dp * dp);
  }
}

Gaunt_Table build_gaunt(int l) {
  Gaunt_Table t;
  t.orb = orbital_harmonics(l);
  t.K = static_cast<int>(t.orb.size());
  // A product of two harmonics of order l holds even orders up to 2l only, which gives 6, 15 and
  // 28 density harmonics for l = 1, 2 and 3. The fixed arrays of 28 in orbital_form_factor rely on
  // this.
  for (int L = 0; L <= 2 * l; L += 2) {
    t.dens.push_back({L, 0, 1});
    for (int M = 1; M <= L; ++M) {
      t.dens.push_back({L, M, 1});
      t.dens.push_back({L, M, -1});
    }
  }
  const std::size_t ND = t.dens.size();
  t.G.assign(static_cast<std::size_t>(t.K * t.K) * ND, 0.0);
  // Exact for the polynomial degrees involved (at most 4l in each variable).
  std::vector<double> x, w;
  gauss_legendre(16, x, w);
  // 32 equal steps integrate the azimuthal terms exactly, since their frequency reaches at most 4l
  // = 12 for f orbitals.
  const int nphi = 32;
  std::vector<double> yo(static_cast<std::size_t>(t.K)), yd(ND);
  for (std::size_t a = 0; a < x.size(); ++a) {
    const double st = std::sqrt(1.0 - x[a] * x[a]);
    for (int b = 0; b < nphi; ++b) {
      const double phi = 2.0 * Pi * b / nphi;
      const std::array<double, 3> u{st * std::cos(phi), st * std::sin(phi), x[a]};
      const double wt = w[a] * 2.0 * Pi / nphi;
      for (int i = 0; i < t.K; ++i) {
        const Harm& h = t.orb[static_cast<std::size_t>(i)];
        yo[static_cast<std::size_t>(i)] = KSX_Harmonics::Real_Spher_Harmonic(h.l, h.m, h.p, u);
      }
      for (std::size_t d = 0; d < ND; ++d)
        yd[d] = KSX_Harmonics::Real_Spher_Harmonic(t.dens[d].l, t.dens[d].m, t.dens[d].p, u);
      for (int i = 0; i < t.K; ++i)
        for (int j = 0; j < t.K; ++j)
          for (std::size_t d = 0; d < ND; ++d)
            t.G[(static_cast<std::size_t>(i) * t.K + j) * ND + d] +=
                wt * yo[static_cast<std::size_t>(i)] * yo[static_cast<std::size_t>(j)] * yd[d];
    }
  }
  // Products that vanish by symmetry come out as rounding noise; zeroing them first keeps them out
  // of the nonzero list that the form factor loop walks. That list holds both (i, j) and (j, i).
  for (double& g : t.G)
    if (std::abs(g) < 1e-12) g = 0.0;
  for (int i = 0; i < t.K; ++i)
    for (int j = 0; j < t.K; ++j)
      for (std::size_t d = 0; d < ND; ++d) {
        const double g = t.G[(static_cast<std::size_t>(i) * t.K + j) * ND + d];
        if (g != 0.0) t.nonzero.push_back({i, j, static_cast<int>(d), g});
      }
  return t;
}

}  // namespace

// l must be 1, 2 or 3. Entry 0 stays empty, and call_once lets concurrent first calls share one
// build.
const Gaunt_Table& gaunt_table(int l) {
  static std::once_flag once;
  static std::array<Gaunt_Table, 4> tables;
  std::call_once(once, [] {
    for (int k = 1; k <= 3; ++k) tables[static_cast<std::size_t>(k)] = build_gaunt(k);
  });
  return tables[static_cast<std::size_t>(l)];
}

namespace {

// sqrt((2l+1)/(4 pi) (l-m)!/(l+m)!), times sqrt(2) for m > 0, computed as the library does.
double harmonic_factor(int l, int m) {
  double e = 2.0 * l + 1.0;
  if (m == 0) return std::sqrt(e / (4.0 * std::numbers::pi));
  // Divides by (l+m)!/(l-m)! factor by factor. For l = 2, m = 1 this is 5 / (2 * 3) = 0.833, and
  // dividing by 2 pi instead of 4 pi brings in the sqrt(2), giving 0.364.
  for (int i = l - m + 1; i <= l + m; ++i) e /= i;
  return std::sqrt(e / (2.0 * std::numbers::pi));
}

}  // namespace

double Harmonic_Values::norm(int l, int m, int p) const {
  return (*this)(l, m, p) * KSX_Harmonics::Harmonic_Density_Norms[p > 0 ? 0 : 1][static_cast<std::size_t>(l)]
                                                                [static_cast<std::size_t>(m)];
}

// lmax may be at most 6, the size of the factor table and of the cosine and sine arrays.
Harmonic_Values harmonic_values(const std::array<double, 3>& u, int lmax) {
  static const std::array<std::array<double, 7>, 7> factor = [] {
    std::array<std::array<double, 7>, 7> f{};
    for (int l = 0; l <= 6; ++l)
      for (int m = 0; m <= l; ++m) f[static_cast<std::size_t>(l)][static_cast<std::size_t>(m)] = harmonic_factor(l, m);
    return f;
  }();
  Harmonic_Values h;
  std::array<double, 3> v = u;
  const double r2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (std::fabs(r2 - 1.0) > 2.0e-5) {
    // A vector of almost no length has no direction, so the default-constructed values are
    // returned, order 0 included.
    if (r2 <= 1.0e-5) return h;
    const double r = std::sqrt(r2);
    for (double& c : v) c /= r;
  }
  // A vector accepted without rescaling may have a component slightly beyond 1, which the Legendre
  // functions must not receive.
  const double ct = std::clamp(v[2], -1.0, 1.0);
  double phi = 0.0;
  // At the poles the azimuth is undefined and x and y are mostly rounding noise, so phi stays 0.
  if (!(std::fabs(v[2] - 1.0) < 1.0e-5 || std::fabs(v[2] + 1.0) < 1.0e-5)) phi = std::atan2(v[1], v[0]);
  std::array<double, 7> cm{}, sm{};
  for (int m = 0; m <= lmax; ++m) {
    cm[static_cast<std::size_t>(m)] = std::cos(m * phi);
    sm[static_cast<std::size_t>(m)] = std::sin(m * phi);
  }
  for (int l = 0; l <= lmax; ++l)
    for (int m = 0; m <= l; ++m) {
      const double P = KSX_Harmonics::Assoc_Legendre(l, m, ct);
      const double f = factor[static_cast<std::size_t>(l)][static_cast<std::size_t>(m)];
      auto& y = h.y[static_cast<std::size_t>(l)][static_cast<std::size_t>(m)];
      y[0] = f * (P * cm[static_cast<std::size_t>(m)]);
      y[1] = f * (P * sm[static_cast<std::size_t>(m)]);
    }
  return h;
}

std::array<std::array<double, 3>, 3> local_matrix(job::Refinement_Job& J, int atom) {
  const int r = Multipole_Index(J, atom);
  if (r < 1) return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  return J.Control.Multipole_Frame_Lines(r).Matrix;
}

std::array<int, 6> record_integers(job::Refinement_Job& J, int atom) {
  const int r = Multipole_Index(J, atom);
  // Without a frame record the integers are all zero, which orbital_form_factor takes as the
  // request for tabulated radial integrals.
  if (r < 1) return {};
  return J.Control.Multipole_Frame_Lines(r).Exponents;
}

}  // namespace multipole_detail

// Gives the 1-based frame record of an atom, or 0 when its type has none or its Atom_Spc lies
// outside the records in use. Callers test for r < 1 before indexing.
int Multipole_Index(job::Refinement_Job& J, int atom) {
  const std::string& t = J.Control.Atom_Typ(atom);
  if (t != "MULT" && t != "DIPO" && t != "QUAD" && t != "HXAP" && t != "DISP") return 0;
  const int r = J.Control.Atom_Spc(atom);
  return r >= 1 && r <= J.Control.Local_Frame_Count && r <= Max_Frame_Records ? r : 0;
}

namespace {

using namespace multipole_detail;

// Reports the problem and lets the run go on with a zero contribution and cleared derivatives.
void zero_norm(FF_Derivs* dre, FF_Derivs* dim, double& F_re, double& F_im) {
  KSX_Console_Messages::Console_Error_Message("Zero norm of an orbital, nothing is calculated");
  F_re = F_im = 0.0;
  if (dre) dre->clear();
  if (dim) dim->clear();
}

// The orbital of order l of an atom: slots 19 (Occ), 20 (first amplitude), then amplitude and
// phase pairs, then Zeff.
void orbital_form_factor(job::Refinement_Job& J, int l, int pattern, int atom, double s2, const std::array<double, 3>& u,
                         double& F_re, double& F_im, FF_Derivs* dre, FF_Derivs* dim) {
  const Gaunt_Table& T = gaunt_table(l);
  const int K = T.K;
  // For l = 1, K is 3: amplitudes sit in slots 20, 21 and 23, phases in 22 and 24, and Zeff in 25.
  const int zslot = 2 * K + 19;
  auto amp_slot = [](int i) { return i == 0 ? 20 : 21 + 2 * (i - 1); };
  auto phase_slot = [](int i) { return 22 + 2 * (i - 1); };  // i >= 1
  std::array<double, 7> A{}, ph{};
  double N2 = 0.0;
  for (int i = 0; i < K; ++i) {
    A[static_cast<std::size_t>(i)] = J.Control.Atom_Params.Value(atom, amp_slot(i));
    if (i > 0) {
      double& p = J.Control.Atom_Params.Value(atom, phase_slot(i));
      // The reduced phase is written back through the reference, so the atom's stored parameter
      // changes as well. The first harmonic has no phase because only phase differences enter the
      // density.
      p = reduce_phase(p);
      ph[static_cast<std::size_t>(i)] = p * Deg;
    }
    N2 += A[static_cast<std::size_t>(i)] * A[static_cast<std::size_t>(i)];
  }
  const double NA = std::sqrt(N2);
  // Tested before the division by NA below, which would otherwise blow up for vanishing
  // amplitudes.
  if (NA <= 1e-5) {
    zero_norm(dre, dim, F_re, F_im);
    return;
  }
  std::array<double, 7> a{};
  for (int i = 0; i < K; ++i) a[static_cast<std::size_t>(i)] = A[static_cast<std::size_t>(i)] / NA;
  const double occ = J.Control.Atom_Params.Value(atom, 19);
  const double zeff = J.Control.Atom_Params.Value(atom, zslot);

  // Radial integrals of orders 0, 2, .., 2l.
  // The integrals depend on the length of the scattering vector only: the symmetry copies of
  // an atom, evaluated in a row, reuse those of the first.
  using orbital_form_factors::Radial_Cache;
  Radial_Cache& cache = J.Caches.Orbital.cache;
  // The sign and size of this integer choose the radial function. For l = 2, -4 means a Slater
  // function with n = 4, 0 to 2 mean the table, and 3 or more is the principal number of a
  // hydrogen-like function, so n > l holds there.
  const int rm = record_integers(J, atom)[1];
  const int species = std::abs(J.Structure.Atom_Species(atom, 2, pattern));
  // Tabulated integrals are read afresh each time (the species table is the caller's).
  const bool tabulated = rm >= 0 && rm <= l;
  // Pattern and species are not compared because the analytic integrals do not depend on them. The
  // match on zeff and s2 is exact, so any change of either recomputes.
  if (tabulated || !(cache.valid && cache.l == l && cache.rm == rm && cache.zeff == zeff && cache.s2 == s2)) {
    cache = Radial_Cache{true, l, rm, pattern, species, zeff, s2, {}, {}};
    std::span<double> V(cache.jv.data(), static_cast<std::size_t>(l + 1)),
        D(cache.jd.data(), static_cast<std::size_t>(l + 1));
    // With s2 = (sin theta / lambda)^2 this is Q = 4 pi sin theta / lambda.
    const double Q = 2.0 * Pi * (2.0 * std::sqrt(s2));
    if (rm < 0) {
      Slater_Radial_Integrals(-rm, 2 * l, zeff, Q, V, D);
    } else if (tabulated) {
      Tabulated_Radial_Integrals(J, pattern, species, s2, V, D);
      cache.valid = false;
    } else {
      cache.valid = false;  // a stop inside leaves no half-made entry
      Hydrogenic_Radial_Integrals(J, rm, l, 2 * l, zeff, Q, V, D);
      cache.valid = true;
    }
  }
  const std::array<double, 4>& jv = cache.jv;
  const std::array<double, 4>& jd = cache.jd;

  // w_d = (-1)^(L/2) <j_L> y_d(u) and its Zeff derivative per density harmonic.
  const std::size_t ND = T.dens.size();
  std::array<double, 28> wv{}, wz{};
  const Harmonic_Values Y = harmonic_values(u, 2 * l);
  for (std::size_t d = 0; d < ND; ++d) {
    const Harm& h = T.dens[d];
    const double y = Y(h.l, h.m, h.p);
    const double sgn = (h.l / 2) % 2 == 0 ? 1.0 : -1.0;
    wv[d] = sgn * jv[static_cast<std::size_t>(h.l / 2)] * y;
    wz[d] = sgn * jd[static_cast<std::size_t>(h.l / 2)] * y;
  }
  // E = sum_ij a_i a_j cos(ph_i - ph_j) g_ij with g_ij = sum_d G_ij^d w_d.
  // cos and sin of the phase differences from those of the phases.
  std::array<double, 7> cp{}, sp{};
  for (int i = 0; i < K; ++i) {
    cp[static_cast<std::size_t>(i)] = std::cos(ph[static_cast<std::size_t>(i)]);
    sp[static_cast<std::size_t>(i)] = std::sin(ph[static_cast<std::size_t>(i)]);
  }
  std::array<std::array<double, 7>, 7> cs{}, sn{};
  for (std::size_t i = 0; i < static_cast<std::size_t>(K); ++i)
    for (std::size_t j = 0; j < static_cast<std::size_t>(K); ++j) {
      // Addition theorems give all K * K phase differences from K cosines and K sines.
      cs[i][j] = cp[i] * cp[j] + sp[i] * sp[j];
      sn[i][j] = sp[i] * cp[j] - cp[i] * sp[j];
    }
  double E = 0.0, Ez = 0.0;
  std::array<double, 7> dEda{}, dEdph{};
  // Derivatives need both arrays; passing just one yields the value alone.
  const bool der = dre != nullptr && dim != nullptr;
  for (const Gaunt_Table::Entry& t : T.nonzero) {
    const std::size_t i = static_cast<std::size_t>(t.i), j = static_cast<std::size_t>(t.j);
    const double gw = t.g * wv[static_cast<std::size_t>(t.d)];
    const double c = cs[i][j];
    E += a[i] * a[j] * c * gw;
    if (!der) continue;
    Ez += a[i] * a[j] * c * t.g * wz[static_cast<std::size_t>(t.d)];
    // The factor 2 stands for the mirrored entry (j, i), so both derivative sums collect on index
    // i alone.
    dEda[i] += 2.0 * a[j] * c * gw;
    dEdph[i] -= 2.0 * a[i] * a[j] * sn[i][j] * gw;
  }
  F_re = Four_Pi * occ * E;
  // The density has even orders only, so its transform is real.
  F_im = 0.0;
  if (!der) return;
  if (l == 2)
    for (int k = 20; k <= 29; ++k) (*dre)(k) = (*dim)(k) = 0.0;
  if (l == 3)
    for (int k = 20; k <= 33; ++k) (*dre)(k) = 0.0;
  (*dre)(19) = Four_Pi * E;
  // Chain rule through the normalisation: da_i/dA_k = (delta_ik - a_i a_k) / NA. For amplitudes 3,
  // 4, 0 the norm is 5, a_0 is 0.6 and da_0/dA_0 = (1 - 0.36) / 5 = 0.128. Scaling all amplitudes
  // together therefore changes nothing.
  for (int k = 0; k < K; ++k) {
    double s = 0.0;
    for (int i = 0; i < K; ++i)
      s += dEda[static_cast<std::size_t>(i)] *
           ((i == k ? 1.0 : 0.0) - a[static_cast<std::size_t>(i)] * a[static_cast<std::size_t>(k)]) / NA;
    (*dre)(amp_slot(k)) = Four_Pi * occ * s;
    // Deg converts the derivative per radian to one per degree, the unit of the stored phase.
    if (k > 0) (*dre)(phase_slot(k)) = Four_Pi * occ * dEdph[static_cast<std::size_t>(k)] * Deg;
  }
  (*dre)(zslot) = Four_Pi * occ * Ez;
}

}  // namespace

// Three amplitudes and two phases, with Zeff in slot 25.
void Calc_Dipo_FormFactor(job::Refinement_Job& J, int pattern, int atom, double s2, const std::array<double, 3>& u,
                          double& F_re, double& F_im, FF_Derivs* dF_re, FF_Derivs* dF_im) {
  orbital_form_factor(J, 1, pattern, atom, s2, u, F_re, F_im, dF_re, dF_im);
}

// Five amplitudes and four phases, with Zeff in slot 29.
void Calc_Quad_FormFactor(job::Refinement_Job& J, int pattern, int atom, double s2, const std::array<double, 3>& u,
                          double& F_re, double& F_im, FF_Derivs* dF_re, FF_Derivs* dF_im) {
  orbital_form_factor(J, 2, pattern, atom, s2, u, F_re, F_im, dF_re, dF_im);
}

// Seven amplitudes and six phases, with Zeff in slot 33.
void Calc_Hxap_FormFactor(job::Refinement_Job& J, int pattern, int atom, double s2, const std::array<double, 3>& u,
                          double& F_re, double& F_im, FF_Derivs* dF_re, FF_Derivs* dF_im) {
  orbital_form_factor(J, 3, pattern, atom, s2, u, F_re, F_im, dF_re, dF_im);
}

}  // namespace tavrel
