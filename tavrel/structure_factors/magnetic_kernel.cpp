// Magnetic structure-factor kernels. One core serves the moment, complex-moment and basis
// descriptions: per atom it forms the complex operator sums of the phase factors (with the
// magnetic matrices, or with the basis vectors of every operator), multiplies them by the
// atom's Fourier component, and keeps the sums that the derivatives need (positions, magnetic
// phase, moment parameters), so that every derivative is one matrix-vector product.
#include "tavrel/structure_factors/magnetic_kernel.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string_view>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/model/reflection_lists_types.h"
#include "tavrel/model/setup_data_types.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace tavrel {

namespace {

using cd = std::complex<double>;
using V3 = std::array<double, 3>;
using CV3 = std::array<cd, 3>;
using M3 = std::array<std::array<double, 3>, 3>;
using CM3 = std::array<std::array<cd, 3>, 3>;

constexpr double Two_Pi = 6.283185307179586;
constexpr double Deg = 0.017453292519943295;
constexpr double Magnetic_Form_Scale = 0.2696;

enum class Kind { Moment, Complex, Basis };

using magnetic_kernel::Cone_Axis;
using magnetic_kernel::Prepared_Atom;
using magnetic_kernel::Prepared_Phase;

std::vector<Prepared_Phase>& prepared(job::Refinement_Job& J) { return J.Caches.Magnetic.prepared; }
std::vector<Cone_Axis>& cones(job::Refinement_Job& J) { return J.Caches.Magnetic.cones; }

M3 rotation_of(int code) {
  M3 m{};
  const int k = std::abs(code);
  if (k < 1 || k > 36) return m;
  const auto& r = KSX_Crystallographic_Symmetry::Rotation_Tables[static_cast<std::size_t>(k - 1)];
  const double sg = code < 0 ? -1.0 : 1.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = sg * r[i][j];
  return m;
}

V3 mat_vec(const M3& m, const V3& v) {
  V3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// Crystallographic components (along the unit cell axes) of a Cartesian vector.
V3 crystal_components(job::Refinement_Job& J, int phase, const V3& u) {
  const auto& cell = J.Control.Phase_Cells(phase);
  const V3 v = mat_vec(cell.Orth_Cr_cel, u);
  return {cell.cell_len[0] * v[0], cell.cell_len[1] * v[1], cell.cell_len[2] * v[2]};
}

V3 spherical(double m, double phi, double theta) {
  return {m * std::sin(theta) * std::cos(phi), m * std::sin(theta) * std::sin(phi), m * std::cos(theta)};
}

double& AV(job::Refinement_Job& J, int a, int s) { return J.Control.Atom_Params.Value(a, s); }

void prepare_moments(job::Refinement_Job& J, int phase, int offset, int nat, Kind kind, Prepared_Phase& pp) {
  pp.atoms.assign(static_cast<std::size_t>(std::max(nat, 0)), Prepared_Atom{});
  const int jbt = J.Control.Phase_Flags(phase).Jbt;
  for (int j = 0; j < nat; ++j) {
    const int a = offset + 1 + j;
    if (J.Control.Atom_Params.Num(a, 12) != 0) AV(J, a, 12) -= std::trunc(AV(J, a, 12));
    Prepared_Atom& pa = pp.atoms[static_cast<std::size_t>(j)];
    if (kind == Kind::Basis) continue;
    if (kind == Kind::Complex) {
      const double mr = AV(J, a, 6), mi = AV(J, a, 7);
      const double chi = AV(J, a, 8) * Deg, Phi = AV(J, a, 9) * Deg, Th = AV(J, a, 10) * Deg;
      const double cf = std::cos(Phi), sf = std::sin(Phi), ct = std::cos(Th), st = std::sin(Th);
      const double cc = std::cos(chi), sc = std::sin(chi);
      const V3 e1 = {cf * ct * cc - sf * sc, sf * ct * cc + cf * sc, -st * cc};
      const V3 e2 = {-cf * ct * sc - sf * cc, cf * cc - sf * ct * sc, st * sc};
      // Derivatives with respect to Chi, Phi, Theta (per degree).
      const V3 e1c = {-cf * ct * sc - sf * cc, -sf * ct * sc + cf * cc, st * sc};
      const V3 e2c = {-cf * ct * cc + sf * sc, -cf * sc - sf * ct * cc, st * cc};
      const V3 e1f = {-sf * ct * cc - cf * sc, cf * ct * cc - sf * sc, 0.0};
      const V3 e2f = {sf * ct * sc - cf * cc, -sf * cc - cf * ct * sc, 0.0};
      const V3 e1t = {-cf * st * cc, -sf * st * cc, -ct * cc};
      const V3 e2t = {cf * st * sc, sf * st * sc, ct * sc};
      auto scaled = [](const V3& v, double f) { return V3{v[0] * f, v[1] * f, v[2] * f}; };
      pa.R = crystal_components(J, phase, scaled(e1, mr));
      pa.I = crystal_components(J, phase, scaled(e2, mi));
      pa.dR[0] = crystal_components(J, phase, e1);
      pa.dI[0] = crystal_components(J, phase, e2);
      pa.dR[1] = crystal_components(J, phase, scaled(e1c, mr * Deg));
      pa.dI[1] = crystal_components(J, phase, scaled(e2c, mi * Deg));
      pa.dR[2] = crystal_components(J, phase, scaled(e1f, mr * Deg));
      pa.dI[2] = crystal_components(J, phase, scaled(e2f, mi * Deg));
      pa.dR[3] = crystal_components(J, phase, scaled(e1t, mr * Deg));
      pa.dI[3] = crystal_components(J, phase, scaled(e2t, mi * Deg));
      continue;
    }
    if (jbt >= 1) {
      pa.R = {AV(J, a, 6), AV(J, a, 7), AV(J, a, 8)};
      pa.I = {AV(J, a, 9), AV(J, a, 10), AV(J, a, 11)};
      continue;
    }
    auto part = [&](int first, V3& value, std::array<V3, 4>& d) {
      const double m = AV(J, a, first), phi = AV(J, a, first + 1) * Deg, th = AV(J, a, first + 2) * Deg;
      value = crystal_components(J, phase, spherical(m, phi, th));
      d[0] = crystal_components(J, phase, spherical(1.0, phi, th));
      d[1] = crystal_components(J, phase, {-m * std::sin(th) * std::sin(phi) * Deg,
                                        m * std::sin(th) * std::cos(phi) * Deg, 0.0});
      d[2] = crystal_components(J, phase, {m * std::cos(th) * std::cos(phi) * Deg,
                                        m * std::cos(th) * std::sin(phi) * Deg, -m * std::sin(th) * Deg});
    };
    part(6, pa.R, pa.dR);
    part(9, pa.I, pa.dI);
  }
}

// The magnetic form factor of atom a for the pattern: the tabulated factor of a species among
// the pattern's tables (an entry without points leaves the factor 0), else <j0>.
double form_factor(job::Refinement_Job& J, int p, int a, double s2) {
  int k = J.Structure.Atom_Species(a, 2, p);
  if (k < 0) k = -k;  // a user-supplied magnetic object: the <j0> of its ion
  // An atom without a magnetic species (a multipole atom gets none entered): the tables have no
  // entry 0 to read its factor from (a read out of range), so it scatters with factor 0.
  if (k < 1 || k > N_SPE) return 0.0;
  if (J.Control.Nsc(p) < 0 && k <= -J.Control.Nsc(p)) {
    double f = 0.0;
    Interp_FormFactor_Table(J, p, 2000.0 * std::sqrt(s2), k, f);
    return f;
  }
  const double* c = &J.Structure.Form_Values(1, k, p);
  return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) + c[6];
}

int half_count(job::Refinement_Job& J, int phase) { return std::abs(J.Control.Phase_Flags(phase).Nvk) / 2; }
bool minus_k_added(job::Refinement_Job& J, int phase) {
  const std::string& m = J.Control.Minus_K_Flag(phase);
  return !m.empty() && m[0] == 'Y';
}
bool kmk(job::Refinement_Job& J, int phase, int n) {
  if (n < 1 || n > Max_Prop_Vectors) return false;
  return J.Setup.KmK_Flag(n, phase) != 0;
}

// K_Sign of propagation vector n.
double k_sign(job::Refinement_Job& J, int phase, int n) {
  if (n <= half_count(J, phase)) return -1.0;
  return kmk(J, phase, n) ? -1.0 : 1.0;
}

// An atom takes part in the reflections of vector n.
// With propagation vectors, the moments are the Fourier components of the listed vectors: the
// reflections of no vector (the nuclear positions) receive none of them.
bool admits(job::Refinement_Job& J, int phase, int a, int n) {
  const int nt = J.Control.Atom_N_t(a);
  if (nt == 0 || nt == 2) return false;
  if (n == 0 && J.Control.Phase_Flags(phase).Nvk != 0) return false;
  const int vek = J.Control.Atom_Ikv(a);
  if (vek == 0) return true;
  if (vek > 0) return n == vek;
  const int v = -vek;
  return n == v || n == v + (minus_k_added(J, phase) ? half_count(J, phase) : 1);
}

// The centring count of the phase (without the inversion).
double lattice_count(job::Refinement_Job& J, int phase) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(phase);
  double c = J.Reader.Cen_Lat_Factor(phase);
  if (f.MagMat == 0 && f.Cen >= 1) c /= f.Cen;
  return c >= 1.0 ? c : 1.0;
}

struct Call {
  int p = 0, i = 0, phase = 0, nop = 0, nat = 0, offset = 0;
  int n = 0;
  int mode = 1;  // 1 acentric (e^{i phi}), 2 centric (cos), 3 inversion with time reversal (i sin)
  double eps = 1.0, f = 1.0, sigma = -1.0, s2 = 0.0, pm = 1.0;
  V3 h{};
  bool transform_moments = false;
  M3 P{};
  bool shifted = false;
  V3 t{};
  bool deriv = false;
  const double* table = nullptr;  // form factors of the atoms (Pol variants)
  bool own_moments = false;       // the moment variant with the table: its own prepared moments
};

// Projection of the vectors A, B on the plane perpendicular to the scattering vector: value
// sum over X of N(X) - P(X), and the gradients G_X.
struct Projection {
  V3 len{};
  double cg[3][3]{};  // cosines between the axes (1 on the diagonal)
  V3 q{};
  double four_s2 = 0.0;
  double value(const V3& X) const {
    double n = 0.0, qx = 0.0;
    for (int i = 0; i < 3; ++i) {
      qx += q[i] * X[i];
      for (int j = 0; j < 3; ++j) n += X[i] * X[j] * cg[i][j];
    }
    return n - qx * qx / four_s2;
  }
  V3 gradient(const V3& X) const {
    double qx = 0.0;
    for (int i = 0; i < 3; ++i) qx += q[i] * X[i];
    V3 g{};
    for (int i = 0; i < 3; ++i) {
      double s = 0.0;
      for (int j = 0; j < 3; ++j) s += X[j] * cg[i][j];
      g[i] = 2.0 * (s - q[i] * qx / four_s2);
    }
    return g;
  }
};

Projection projection(job::Refinement_Job& J, int phase, const V3& h, double s2) {
  Projection pr;
  const auto& cell = J.Control.Phase_Cells(phase);
  pr.len = cell.cell_len;
  const double ca = std::cos(cell.cell_ang[0] * Deg), cb = std::cos(cell.cell_ang[1] * Deg),
               cgm = std::cos(cell.cell_ang[2] * Deg);
  pr.cg[0][0] = pr.cg[1][1] = pr.cg[2][2] = 1.0;
  pr.cg[0][1] = pr.cg[1][0] = cgm;
  pr.cg[0][2] = pr.cg[2][0] = cb;
  pr.cg[1][2] = pr.cg[2][1] = ca;
  for (int i = 0; i < 3; ++i) pr.q[i] = pr.len[i] > 0.0 ? h[i] / pr.len[i] : 0.0;
  pr.four_s2 = s2 > 0.0 ? 4.0 * s2 : 1.0;
  return pr;
}

void set_up(job::Refinement_Job& J, Call& c, int pattern, int reflection, int phase, int nop, int nat, int offset,
            int centric, const V3& hkl, double s2, bool conj, const Magnetic_Domain_Arg* domain,
            std::optional<int> kvec, Kind kind) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(phase);
  c.p = pattern, c.i = reflection, c.phase = phase, c.nat = nat, c.offset = offset;
  c.nop = std::clamp(nop, 1, Max_Phase_Ops);
  c.s2 = s2;
  c.n = kvec ? *kvec : J.Arrays.IHKL(reflection, pattern);
  c.eps = conj ? -1.0 : 1.0;
  c.h = hkl;
  const char mode = domain != nullptr && domain->mode ? *domain->mode : 'N';
  if (domain != nullptr) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) c.P[i][j] = domain->P[i][j];
    if (mode == 'T') {
      for (int i = 0; i < 3; ++i) c.h[i] = c.P[0][i] * hkl[0] + c.P[1][i] * hkl[1] + c.P[2][i] * hkl[2];
    } else {
      c.transform_moments = true;
    }
    if (domain->shift) {
      c.shifted = true;
      c.t = *domain->shift;
    }
  }
  const int ajbt = std::abs(f.Jbt);
  c.mode = centric == 2 ? 2 : 1;
  // An inversion that carries time reversal pairs (r, m) with (-r, -m): the pair gives 2i m sin,
  // so the sums are of i sin. An acentric sum over the listed operators alone would leave the
  // partners out and give a wrong intensity for every reflection.
  const bool reversed_inversion = (ajbt == Jbt_Crystal_Magnetic || ajbt == Jbt_Modulated) && centric == 2 &&
                                  f.Time_Reversal[static_cast<std::size_t>(std::min(c.nop, 48))] == -1;
  if (reversed_inversion) c.mode = kind == Kind::Basis ? 1 : 3;
  if (kind == Kind::Complex) {
    c.f = 0.5;
  } else if (std::abs(f.Nvk) == 0 || c.n == 0) {
    c.f = 1.0;  // a moment of the zero vector is a real moment
  } else if (f.Hel == 1) {
    c.f = 0.5;
  } else {
    c.f = kmk(J, phase, c.n) ? 1.0 : 0.5;
  }
  c.sigma = k_sign(J, phase, c.n);
  // The centre of symmetry is counted once, in this multiplier: the centric sums are of the
  // cosines alone and the form scale stays 0.2696. Doubling the sums as well would count the
  // inversion twice for every type but +-10 and +-15 (four times the intensity).
  c.pm = lattice_count(J, phase) * (f.Cen == 2 ? 2.0 : 1.0);
  c.deriv = J.Control.Nref_Par != 0 && std::abs(J.Control.Cry) < Cry_Global_Search && J.Control.Fixed_Structure(phase) == 0;
}

// Operators of the phase: the rotated indices, the translation term and the rotation.
struct Op {
  V3 hs{};
  double tau = 0.0;
  M3 R{};
};

std::vector<Op> operators(job::Refinement_Job& J, const Call& c) {
  std::vector<Op> ops(static_cast<std::size_t>(c.nop));
  for (int s = 1; s <= c.nop; ++s) {
    Op& o = ops[static_cast<std::size_t>(s - 1)];
    if (s == 1) {
      o.R = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      o.hs = c.h;
      o.tau = 0.0;
      continue;
    }
    o.R = rotation_of(J.Reader.Sym_Op_Code(s, c.phase));
    for (int col = 0; col < 3; ++col)
      o.hs[col] = c.h[0] * o.R[0][col] + c.h[1] * o.R[1][col] + c.h[2] * o.R[2][col];
    o.tau = c.h[0] * J.Reader.Sym_Op_Trans(1, s, c.phase) + c.h[1] * J.Reader.Sym_Op_Trans(2, s, c.phase) +
            c.h[2] * J.Reader.Sym_Op_Trans(3, s, c.phase);
  }
  return ops;
}

// sin and cos of 2 pi t for a phase t in cycles: t is reduced exactly to [-1/8, 1/8] cycles
// and a quarter-turn count, then the minimax polynomials of [-pi/4, pi/4] (error about 1e-16).
inline void sincos_cycles(double t, double& s, double& c) {
  constexpr double Round_Magic = 6755399441055744.0;  // 1.5 2^52: adding and subtracting rounds
  const double r = t - ((t + Round_Magic) - Round_Magic);
  const double q = (4.0 * r + Round_Magic) - Round_Magic;
  const double y = Two_Pi * (r - 0.25 * q);
  const double y2 = y * y, y4 = y2 * y2, y8 = y4 * y4;
  const double s12 = -1.66666666666666324348e-01 + y2 * 8.33333333332248946124e-03;
  const double s34 = -1.98412698298579493134e-04 + y2 * 2.75573137070700676789e-06;
  const double s56 = -2.50507602534068634195e-08 + y2 * 1.58969099521155010221e-10;
  const double sp = y + y * y2 * ((s12 + y4 * s34) + y8 * s56);
  const double c12 = 4.16666666666666019037e-02 + y2 * -1.38888888888741095749e-03;
  const double c34 = 2.48015872894767294178e-05 + y2 * -2.75573143513906633035e-07;
  const double c56 = 2.08757232129817482790e-09 + y2 * -1.13596475577881948265e-11;
  const double cp = 1.0 - 0.5 * y2 + y4 * ((c12 + y4 * c34) + y8 * c56);
  const double aq = q < 0.0 ? -q : q;
  const double cq = 1.0 - aq, sq = q * (2.0 - aq);
  s = sp * cq + cp * sq;
  c = cp * cq - sp * sq;
}

// The phase function of the mode and its derivative with respect to the angle; the phase in
// cycles.
inline void phase_terms(int mode, double cycles, cd& e, cd& de) {
  double sn = 0.0, cs = 1.0;
  sincos_cycles(cycles, sn, cs);
  switch (mode) {
    case 2:
      e = cd(cs, 0.0), de = cd(-sn, 0.0);
      break;
    case 3:
      e = cd(0.0, sn), de = cd(0.0, cs);
      break;
    default:
      e = cd(cs, sn), de = cd(-sn, cs);
      break;
  }
}

CV3 cmat_vec(const CM3& m, const CV3& v) {
  CV3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

// Adds the derivative dF (complex vector derivative of the structure-factor vector) of a
// parameter to DERIV.
void add_deriv(job::Refinement_Job& J, int a, int slot, const CV3& dF, const V3& gA, const V3& gB, double pm2) {
  const int n = J.Control.Atom_Params.Num(a, slot);
  if (n <= 0 || n > J.Control.Nref_Par) return;
  double s = 0.0;
  for (int k = 0; k < 3; ++k) s += dF[k].real() * gA[k] + dF[k].imag() * gB[k];
  J.Arrays.DERIV(n) += J.Control.Atom_Params.Code(a, slot) * pm2 * s;
}

// Form factors of the species met in one call (the species of a pattern are few).
struct Species_Factors {
  std::array<double, N_SPE + 1> f{};
  std::array<bool, N_SPE + 1> known{};
};

double atom_weight(job::Refinement_Job& J, const Call& c, int a, int j, double& without_occ, Species_Factors& sf) {
  double ff = 0.0;
  if (c.table != nullptr) {
    ff = c.table[j];
  } else {
    const int k = std::abs(J.Structure.Atom_Species(a, 2, c.p));
    if (k >= 1 && k <= N_SPE) {
      if (!sf.known[static_cast<std::size_t>(k)]) {
        sf.f[static_cast<std::size_t>(k)] = form_factor(J, c.p, a, c.s2);
        sf.known[static_cast<std::size_t>(k)] = true;
      }
      ff = sf.f[static_cast<std::size_t>(k)];
    }
  }
  // One form scale for every type and centric, the centre being counted once in the phase
  // multiplier. The half scale for a centric call of a nuclear and magnetic phase would, in the
  // basis-function kernel whose sums are never doubled, give a quarter of the intensity of the
  // same moments in a magnetic phase alone (a plainly wrong intensity).
  without_occ = std::exp(-AV(J, a, Slot_Biso) * c.s2) * Magnetic_Form_Scale * ff;
  return without_occ * AV(J, a, Slot_Occ);
}

// The atom's position as it enters the phase angle, and the matrix that carries the derivative
// with respect to it to the stored coordinates.
V3 position(job::Refinement_Job& J, const Call& c, int a) {
  V3 r = {AV(J, a, 1), AV(J, a, 2), AV(J, a, 3)};
  if (c.shifted) {
    V3 pr = mat_vec(c.P, r);
    for (int k = 0; k < 3; ++k) pr[k] += c.t[k];
    r = pr;
  }
  return r;
}

// Derivative index vector of the phase angle: d(h_s . r')/dr_stored.
V3 position_gradient(const Call& c, const V3& hs) {
  if (!c.shifted) return hs;
  V3 g{};
  for (int col = 0; col < 3; ++col) g[col] = hs[0] * c.P[0][col] + hs[1] * c.P[1][col] + hs[2] * c.P[2][col];
  return g;
}

void finish(job::Refinement_Job& J, const Call& c, const CV3& F, double& value) {
  const Projection pr = projection(J, c.phase, c.h, c.s2);
  V3 A{}, B{};
  for (int k = 0; k < 3; ++k) A[k] = F[k].real(), B[k] = F[k].imag();
  value = c.pm * c.pm * (pr.value(A) + pr.value(B));
  if (J.Arrays.Mhv.size() > 0 && c.i >= J.Arrays.Mhv.lbound(2) && c.i <= J.Arrays.Mhv.ubound(2))
    for (int k = 0; k < 3; ++k) J.Arrays.Mhv(k + 1, c.i) = F[k] * c.pm;
}

// Kernels with a moment per atom (components, spherical or complex): F = sum_j w_j Q_j V_j.
void moment_kernel(job::Refinement_Job& J, Call& c, Kind kind, double& value, Mag_Vector* mperp) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(c.phase);
  const auto ph = static_cast<std::size_t>(c.phase);
  int& ready = c.own_moments ? J.Caches.Magnetic.ready_pol[ph] : J.Structure.Moments_Ready(c.phase);
  Prepared_Phase& pp = c.own_moments ? J.Caches.Magnetic.prepared_pol[ph] : prepared(J)[ph];
  if (ready == 0 || pp.atoms.size() != static_cast<std::size_t>(c.nat)) {
    prepare_moments(J, c.phase, c.offset, c.nat, kind, pp);
    ready = 1;
  }
  const auto& atoms = pp.atoms;
  const std::vector<Op> ops = operators(J, c);
  const double g = c.eps * c.f * c.sigma;
  const Projection pr = projection(J, c.phase, c.h, c.s2);
  const double pm2 = c.pm * c.pm;
  CV3 F{};

  struct Atom_Sums {
    CM3 Q{}, Qp{};
    std::array<CM3, 3> Qx{};
    std::array<CM3, 6> Qb{};  // betas, when one of them is refined
    CV3 V{};
    double w = 0.0, w0 = 0.0;
    bool used = false, betas = false;
  };
  static std::vector<Atom_Sums> sums;
  sums.resize(static_cast<std::size_t>(c.nat));
  for (Atom_Sums& x : sums) {
    x.Q = CM3{};
    if (c.deriv) x.Qp = CM3{}, x.Qx = std::array<CM3, 3>{};
    x.used = false;
  }
  Species_Factors species;
  // The magnetic matrices of every set and operator (times P for a transformed structure) and
  // their phases, once per call.
  const int nsets = std::clamp(f.MagMat, 0, 8);
  std::vector<M3> mats(static_cast<std::size_t>(nsets * c.nop));
  std::vector<double> mphase(static_cast<std::size_t>(nsets * c.nop));
  for (int m = 1; m <= nsets; ++m)
    for (int s = 1; s <= c.nop; ++s) {
      const std::size_t at = static_cast<std::size_t>((m - 1) * c.nop + s - 1);
      M3 M = rotation_of(J.Control.Phase_Model_Data(c.phase).MagMat_Code[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(m - 1)]);
      if (c.transform_moments) {
        M3 MP{};
        for (int i2 = 0; i2 < 3; ++i2)
          for (int j2 = 0; j2 < 3; ++j2)
            MP[i2][j2] = M[i2][0] * c.P[0][j2] + M[i2][1] * c.P[1][j2] + M[i2][2] * c.P[2][j2];
        M = MP;
      }
      mats[at] = M;
      mphase[at] = J.Control.Phase_Model_Data(c.phase).MagMat_Phase[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(m - 1)];
    }
  for (int j = 0; j < c.nat; ++j) {
    const int a = c.offset + 1 + j;
    if (!admits(J, c.phase, a, c.n)) continue;
    const int m = J.Control.Atom_Imag(a);
    if (m < 1 || m > nsets) continue;
    Atom_Sums& as = sums[static_cast<std::size_t>(j)];
    as.used = true;
    const V3 r = position(J, c, a);
    const double magph = AV(J, a, 12);
    double be[6];
    for (int q = 0; q < 6; ++q) be[q] = AV(J, a, Slot_Beta + q);
    const bool aniso = kind != Kind::Basis && (be[0] != 0.0 || be[1] != 0.0 || be[2] != 0.0 ||
                                               be[3] != 0.0 || be[4] != 0.0 || be[5] != 0.0);
    as.betas = false;
    if (c.deriv && kind != Kind::Basis)
      for (int q = 0; q < 6; ++q) as.betas = as.betas || J.Control.Atom_Params.Num(a, Slot_Beta + q) != 0;
    if (as.betas) as.Qb = std::array<CM3, 6>{};
    for (int s = 1; s <= c.nop; ++s) {
      const Op& o = ops[static_cast<std::size_t>(s - 1)];
      const std::size_t at = static_cast<std::size_t>((m - 1) * c.nop + s - 1);
      const M3& M = mats[at];
      const double mph = mphase[at];
      const double phi = o.hs[0] * r[0] + o.hs[1] * r[1] + o.hs[2] * r[2] + o.tau + c.sigma * (mph + magph);
      double T = 1.0;
      if (aniso) {
        const double arg = be[0] * o.hs[0] * o.hs[0] + be[1] * o.hs[1] * o.hs[1] + be[2] * o.hs[2] * o.hs[2] +
                           2.0 * (be[3] * o.hs[0] * o.hs[1] + be[4] * o.hs[0] * o.hs[2] + be[5] * o.hs[1] * o.hs[2]);
        if (arg != 0.0) T = std::exp(-arg);
      }
      cd e, de;
      phase_terms(c.mode, phi, e, de);
      e *= T;
      de *= T * Two_Pi;
      const V3 gx = position_gradient(c, o.hs);
      for (int i2 = 0; i2 < 3; ++i2)
        for (int j2 = 0; j2 < 3; ++j2) {
          as.Q[i2][j2] += e * M[i2][j2];
          if (c.deriv) {
            const cd dm = de * M[i2][j2];
            as.Qp[i2][j2] += dm;
            for (int k = 0; k < 3; ++k) as.Qx[k][i2][j2] += dm * gx[k];
          }
        }
      if (as.betas) {
        const double hh[6] = {o.hs[0] * o.hs[0], o.hs[1] * o.hs[1], o.hs[2] * o.hs[2],
                              2.0 * o.hs[0] * o.hs[1], 2.0 * o.hs[0] * o.hs[2], 2.0 * o.hs[1] * o.hs[2]};
        for (int q = 0; q < 6; ++q)
          for (int i2 = 0; i2 < 3; ++i2)
            for (int j2 = 0; j2 < 3; ++j2) as.Qb[q][i2][j2] -= e * (hh[q] * M[i2][j2]);
      }
    }
    const Prepared_Atom& pa = atoms[static_cast<std::size_t>(j)];
    for (int k = 0; k < 3; ++k)
      as.V[k] = c.mode == 2 ? cd(c.f * pa.R[k], 0.0) : cd(c.f * pa.R[k], -g * pa.I[k]);
    as.w = atom_weight(J, c, a, j, as.w0, species);
    const CV3 QV = cmat_vec(as.Q, as.V);
    for (int k = 0; k < 3; ++k) F[k] += as.w * QV[k];
  }
  finish(J, c, F, value);
  if (mperp != nullptr) {
    // M - (M . Q^)Q^ with Q^ the unit scattering vector, along the unit cell axes.
    const auto& cell = J.Control.Phase_Cells(c.phase);
    const double inv = 1.0 / (2.0 * std::sqrt(c.s2));
    const V3 e = {c.h[0] * inv, c.h[1] * inv, c.h[2] * inv};
    const V3 q = mat_vec(cell.GR, e);
    cd t = 0.0;
    for (int k = 0; k < 3; ++k) t += e[k] * F[k] / cell.cell_len[k];
    for (int k = 0; k < 3; ++k) (*mperp)[k] = c.pm * cell.cell_len[k] * (F[k] / cell.cell_len[k] - q[k] * t);
  }
  if (!c.deriv) return;
  V3 A{}, B{};
  for (int k = 0; k < 3; ++k) A[k] = F[k].real(), B[k] = F[k].imag();
  const V3 gA = pr.gradient(A), gB = pr.gradient(B);
  const auto times = [](const CV3& v, cd s) { return CV3{v[0] * s, v[1] * s, v[2] * s}; };
  for (int j = 0; j < c.nat; ++j) {
    const Atom_Sums& as = sums[static_cast<std::size_t>(j)];
    if (!as.used) continue;
    const int a = c.offset + 1 + j;
    const CV3 QV = cmat_vec(as.Q, as.V);
    for (int k = 0; k < 3; ++k) add_deriv(J, a, 1 + k, times(cmat_vec(as.Qx[k], as.V), as.w), gA, gB, pm2);
    add_deriv(J, a, Slot_Biso, times(QV, -c.s2 * as.w), gA, gB, pm2);
    add_deriv(J, a, Slot_Occ, times(QV, as.w0), gA, gB, pm2);
    add_deriv(J, a, 12, times(cmat_vec(as.Qp, as.V), as.w * c.sigma), gA, gB, pm2);
    // The betas damp the magnetic sums too: without their derivative a refined beta of a
    // magnetic atom would have a column of zeros in the normal matrix.
    if (as.betas)
      for (int q = 0; q < 6; ++q) add_deriv(J, a, Slot_Beta + q, times(cmat_vec(as.Qb[q], as.V), as.w), gA, gB, pm2);
    const Prepared_Atom& pa = atoms[static_cast<std::size_t>(j)];
    // The Fourier component of a real and an imaginary part.
    const auto real_part = [&](const V3& d) {
      CV3 v{};
      for (int k = 0; k < 3; ++k) v[k] = cd(c.f * d[k], 0.0);
      return times(cmat_vec(as.Q, v), as.w);
    };
    const auto imag_part = [&](const V3& d) {
      CV3 v{};
      if (c.mode != 2)
        for (int k = 0; k < 3; ++k) v[k] = cd(0.0, -g * d[k]);
      return times(cmat_vec(as.Q, v), as.w);
    };
    const auto sum = [](const CV3& x, const CV3& y) { return CV3{x[0] + y[0], x[1] + y[1], x[2] + y[2]}; };
    if (kind == Kind::Complex) {
      add_deriv(J, a, 6, real_part(pa.dR[0]), gA, gB, pm2);
      add_deriv(J, a, 7, imag_part(pa.dI[0]), gA, gB, pm2);
      for (int q = 1; q <= 3; ++q) add_deriv(J, a, 7 + q, sum(real_part(pa.dR[q]), imag_part(pa.dI[q])), gA, gB, pm2);
    } else if (J.Control.Phase_Flags(c.phase).Jbt >= 1) {
      for (int k = 0; k < 3; ++k) {
        V3 u{};
        u[k] = 1.0;
        add_deriv(J, a, 6 + k, real_part(u), gA, gB, pm2);
        add_deriv(J, a, 9 + k, imag_part(u), gA, gB, pm2);
      }
    } else {
      for (int q = 0; q < 3; ++q) {
        add_deriv(J, a, 6 + q, real_part(pa.dR[q]), gA, gB, pm2);
        add_deriv(J, a, 9 + q, imag_part(pa.dI[q]), gA, gB, pm2);
      }
    }
  }
}

// Basis-function kernel: the moment of every equivalent atom from the coefficients C_i.
void basis_kernel(job::Refinement_Job& J, Call& c, double& value) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(c.phase);
  Prepared_Phase& pp = prepared(J)[static_cast<std::size_t>(c.phase)];
  if (J.Structure.Moments_Ready(c.phase) == 0 || pp.atoms.size() != static_cast<std::size_t>(c.nat)) {
    prepare_moments(J, c.phase, c.offset, c.nat, Kind::Basis, pp);
    J.Structure.Moments_Ready(c.phase) = 1;
  }
  const std::vector<Op> ops = operators(J, c);
  const auto& basis = J.Reader.Basis_Functions(c.phase);
  const int nb = std::clamp(f.N_Bas, 0, 12);
  // Coefficient slots: C1..C6 in 6-11, C7..C9 in 13-15.
  const auto coef_slot = [](int i) { return i <= 6 ? 5 + i : 6 + i; };
  const double es = c.eps * c.sigma;
  CV3 F{};
  struct Atom_Sums {
    CV3 Fj{}, Fp{};
    std::array<CV3, 3> Fx{};
    std::vector<CV3> Fc;
    double w = 0.0, w0 = 0.0;
    bool used = false;
  };
  std::vector<Atom_Sums> sums(static_cast<std::size_t>(c.nat));
  Species_Factors species;
  const M3 W = c.transform_moments ? c.P : M3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // The transformed basis vectors u_i W (BR - i eps sigma BI) of a set, operator and vector,
  // formed once per call for each set the atoms use.
  const int nsets = std::abs(f.MagMat);
  std::vector<std::vector<CV3>> set_vectors(static_cast<std::size_t>(std::max(nsets, 0)));
  const auto vectors_of = [&](int g) -> const std::vector<CV3>& {
    std::vector<CV3>& v = set_vectors[static_cast<std::size_t>(g - 1)];
    if (!v.empty() || nb == 0) return v;
    v.assign(static_cast<std::size_t>(c.nop * nb), CV3{});
    for (int s = 1; s <= c.nop && s <= static_cast<int>(basis.size()); ++s) {
      const Operator_Basis& ob = basis[static_cast<std::size_t>(s - 1)];
      for (int b = 0; b < nb; ++b) {
        V3 br{}, bi{};
        if (static_cast<std::size_t>(g - 1) < ob.Real.size() && static_cast<std::size_t>(b) < ob.Real[static_cast<std::size_t>(g - 1)].size())
          br = ob.Real[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(b)];
        if (static_cast<std::size_t>(g - 1) < ob.Imag.size() && static_cast<std::size_t>(b) < ob.Imag[static_cast<std::size_t>(g - 1)].size())
          bi = ob.Imag[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(b)];
        const cd u = f.Basis_Imag[static_cast<std::size_t>(b)] == 1 ? cd(0.0, -c.sigma) : cd(1.0, 0.0);
        CV3 vb{};
        for (int k = 0; k < 3; ++k) vb[k] = u * cd(br[k], -es * bi[k]);
        CV3& Wv = v[static_cast<std::size_t>((s - 1) * nb + b)];
        for (int k = 0; k < 3; ++k) Wv[k] = W[k][0] * vb[0] + W[k][1] * vb[1] + W[k][2] * vb[2];
      }
    }
    return v;
  };
  for (int j = 0; j < c.nat; ++j) {
    const int a = c.offset + 1 + j;
    if (!admits(J, c.phase, a, c.n)) continue;
    const int g = J.Control.Atom_Imag(a);
    if (g < 1 || g > std::abs(f.MagMat)) continue;
    Atom_Sums& as = sums[static_cast<std::size_t>(j)];
    as.used = true;
    as.Fc.assign(static_cast<std::size_t>(nb), CV3{});
    const V3 r = position(J, c, a);
    const double magph = AV(J, a, 12);
    const std::vector<CV3>& vecs = vectors_of(g);
    std::array<double, 12> C{};
    for (int b = 0; b < nb; ++b) C[static_cast<std::size_t>(b)] = c.f * AV(J, a, coef_slot(b + 1));
    for (int s = 1; s <= c.nop; ++s) {
      if (s > static_cast<int>(basis.size())) break;
      const Op& o = ops[static_cast<std::size_t>(s - 1)];
      const double phi = o.hs[0] * r[0] + o.hs[1] * r[1] + o.hs[2] * r[2] + o.tau + c.sigma * magph;
      double sn = 0.0, cs = 1.0;
      sincos_cycles(phi, sn, cs);
      const cd e(cs, sn);
      const V3 gx = position_gradient(c, o.hs);
      CV3 S{};
      for (int b = 0; b < nb; ++b) {
        const CV3& Wv = vecs[static_cast<std::size_t>((s - 1) * nb + b)];
        const double Cb = C[static_cast<std::size_t>(b)];
        for (int k = 0; k < 3; ++k) S[k] += Cb * Wv[k];
        if (c.deriv) {
          const cd fe = c.f * e;
          for (int k = 0; k < 3; ++k) as.Fc[static_cast<std::size_t>(b)][k] += Wv[k] * fe;
        }
      }
      for (int k = 0; k < 3; ++k) {
        const cd term = S[k] * e;
        as.Fj[k] += term;
        for (int x = 0; x < 3; ++x) as.Fx[x][k] += cd(0.0, Two_Pi * gx[x]) * term;
      }
    }
    as.w = atom_weight(J, c, a, j, as.w0, species);
    for (int k = 0; k < 3; ++k) F[k] += as.w * as.Fj[k];
  }
  // Centric: only the real part enters.
  const bool real_only = c.mode == 2;
  if (real_only)
    for (auto& x : F) x = cd(x.real(), 0.0);
  finish(J, c, F, value);
  if (!c.deriv) return;
  const Projection pr = projection(J, c.phase, c.h, c.s2);
  V3 A{}, B{};
  for (int k = 0; k < 3; ++k) A[k] = F[k].real(), B[k] = F[k].imag();
  const V3 gA = pr.gradient(A), gB = real_only ? V3{} : pr.gradient(B);
  const double pm2 = c.pm * c.pm;
  const auto times = [](const CV3& v, cd s) { return CV3{v[0] * s, v[1] * s, v[2] * s}; };
  for (int j = 0; j < c.nat; ++j) {
    const Atom_Sums& as = sums[static_cast<std::size_t>(j)];
    if (!as.used) continue;
    const int a = c.offset + 1 + j;
    for (int k = 0; k < 3; ++k) add_deriv(J, a, 1 + k, times(as.Fx[k], as.w), gA, gB, pm2);
    add_deriv(J, a, Slot_Biso, times(as.Fj, -c.s2 * as.w), gA, gB, pm2);
    add_deriv(J, a, Slot_Occ, times(as.Fj, as.w0), gA, gB, pm2);
    add_deriv(J, a, 12, times(as.Fj, cd(0.0, Two_Pi * c.sigma) * as.w), gA, gB, pm2);
    for (int b = 0; b < nb; ++b) add_deriv(J, a, coef_slot(b + 1), times(as.Fc[static_cast<std::size_t>(b)], as.w), gA, gB, pm2);
  }
}

std::vector<double> table_of(job::Refinement_Job& J, int p, int table_ref, int reflection, int nat) {
  std::vector<double> t(static_cast<std::size_t>(std::max(nat, 0)), 0.0);
  const long row = static_cast<long>(table_ref) - reflection;
  for (int j = 1; j <= nat; ++j) {
    const long idx = row * nat + j;
    if (J.Arrays.VAR.size() > 0 && idx >= J.Arrays.VAR.lbound(1) && idx <= J.Arrays.VAR.ubound(1) && J.Arrays.VAR.ubound(2) >= 2)
      t[static_cast<std::size_t>(j - 1)] = J.Arrays.VAR(static_cast<int>(idx), 2);
  }
  (void)p;
  return t;
}

}  // namespace

void Clear_Moments_Ready(job::Refinement_Job& J) {
  J.Structure.Moments_Ready.fill(0);
  std::fill(J.Caches.Magnetic.ready_pol.begin(), J.Caches.Magnetic.ready_pol.end(), 0);
}

void Clear_Moments_Ready(job::Refinement_Job& J, int phase) {
  if (phase >= 1 && phase <= static_cast<int>(J.Structure.Moments_Ready.size())) J.Structure.Moments_Ready(phase) = 0;
  if (phase >= 1 && phase < static_cast<int>(J.Caches.Magnetic.ready_pol.size()))
    J.Caches.Magnetic.ready_pol[static_cast<std::size_t>(phase)] = 0;
}

void Calc_SF_Magnetic(job::Refinement_Job& J, int pattern, int reflection, int phase, int nop, int nat, int atom_offset,
                      int centric, const std::array<double, 3>& hkl, double s2, double& value,
                      bool conj, const Magnetic_Domain_Arg* domain, std::optional<int> kvec) {
  Call c;
  set_up(J, c, pattern, reflection, phase, nop, nat, atom_offset, centric, hkl, s2, conj, domain, kvec, Kind::Moment);
  moment_kernel(J, c, Kind::Moment, value, nullptr);
}

void Calc_SF_Magnetic_Basis(job::Refinement_Job& J, int pattern, int reflection, int phase, int nop, int nat,
                            int atom_offset, int centric, const std::array<double, 3>& hkl,
                            double s2, double& value, bool conj,
                            const Magnetic_Domain_Arg* domain, std::optional<int> kvec) {
  Call c;
  set_up(J, c, pattern, reflection, phase, nop, nat, atom_offset, centric, hkl, s2, conj, domain, kvec, Kind::Basis);
  basis_kernel(J, c, value);
}

void Calc_SF_Magnetic_Complex(job::Refinement_Job& J, int pattern, int reflection, int phase, int nop, int nat,
                              int atom_offset, int centric, const std::array<double, 3>& hkl,
                              double s2, double& value, bool conj,
                              const Magnetic_Domain_Arg* domain, Mag_Vector* mperp,
                              std::optional<int> kvec) {
  Call c;
  set_up(J, c, pattern, reflection, phase, nop, nat, atom_offset, centric, hkl, s2, conj, domain, kvec, Kind::Complex);
  moment_kernel(J, c, Kind::Complex, value, mperp);
}

void Calc_SF_Magnetic_Pol(job::Refinement_Job& J, int pattern, int table_ref, int reflection, int phase, int nop, int nat,
                          int atom_offset, int centric, const std::array<double, 3>& hkl,
                          double s2, double& value, bool conj,
                          const Magnetic_Domain_Arg* domain) {
  Call c;
  set_up(J, c, pattern, reflection, phase, nop, nat, atom_offset, centric, hkl, s2, conj, domain, std::nullopt, Kind::Moment);
  c.deriv = false;
  c.own_moments = true;
  const std::vector<double> t = table_of(J, pattern, table_ref, reflection, nat);
  c.table = t.data();
  moment_kernel(J, c, Kind::Moment, value, nullptr);
}

void Calc_SF_Magnetic_Basis_Pol(job::Refinement_Job& J, int pattern, int table_ref, int reflection, int phase, int nop,
                                int nat, int atom_offset, int centric,
                                const std::array<double, 3>& hkl, double s2, double& value,
                                bool conj, const Magnetic_Domain_Arg* domain) {
  Call c;
  set_up(J, c, pattern, reflection, phase, nop, nat, atom_offset, centric, hkl, s2, conj, domain, std::nullopt, Kind::Basis);
  c.deriv = false;
  const std::vector<double> t = table_of(J, pattern, table_ref, reflection, nat);
  c.table = t.data();
  basis_kernel(J, c, value);
}

void Calc_SF_Magnetic_J5(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat,
                         int atom_offset, int icent, const std::array<int, 3>& hkl_int,
                         const std::array<double, 3>& hkl, double s2, double& value,
                         std::optional<int> kvec) {
  const int p = pattern;
  const int n = kvec ? *kvec : J.Arrays.IHKL(reflection, pattern);
  const double sigma = k_sign(J, phase, n);
  const int first = atom_offset + 1;
  Cone_Axis& ax = cones(J)[static_cast<std::size_t>(phase)];
  if (J.Structure.Moments_Ready(phase) == 0) {
    if (nsym != 0) Write_Listing(" Warning! NSYM should be equal to 0");
    if (icent != 1) Write_Listing(" Warning! ICENT should be equal to 1");
    const double phi = AV(J, first, 9) * Deg, th = AV(J, first, 10) * Deg;
    const auto& T = J.Control.Phase_Cells(phase).Orth_Cr_cel;
    ax.d = mat_vec(T, spherical(1.0, phi, th));
    ax.dphi = mat_vec(T, {-std::sin(th) * std::sin(phi) * Deg, std::sin(th) * std::cos(phi) * Deg, 0.0});
    ax.dtheta = mat_vec(T, {std::cos(th) * std::cos(phi) * Deg, std::cos(th) * std::sin(phi) * Deg, -std::sin(th) * Deg});
    for (int j = 0; j < nat; ++j)
      if (J.Control.Atom_Params.Num(first + j, 8) != 0) AV(J, first + j, 8) -= std::trunc(AV(J, first + j, 8));
    J.Structure.Moments_Ready(phase) = 1;
  }
  const double s = std::sqrt(s2);
  const auto dot = [&](const V3& v) { return (hkl[0] * v[0] + hkl[1] * v[1] + hkl[2] * v[2]) / (2.0 * s); };
  const double cth = dot(ax.d);
  const double P = n == 0 ? std::abs(1.0 - cth * cth) : (1.0 + cth * cth) / 4.0;
  double A = 0.0, B = 0.0;
  struct Term {
    double w, t, tp, ca, sa;
  };
  std::vector<Term> terms(static_cast<std::size_t>(std::max(nat, 0)));
  for (int j = 0; j < nat; ++j) {
    const int a = first + j;
    const double psi = AV(J, a, 7) * Deg;
    Term& tm = terms[static_cast<std::size_t>(j)];
    tm.t = n == 0 ? std::cos(psi) : std::sin(psi);
    tm.tp = n == 0 ? -std::sin(psi) * Deg : std::cos(psi) * Deg;
    const double tau = n == 0 ? 0.0 : sigma * AV(J, a, 8);
    const double alpha = Two_Pi * (hkl_int[0] * AV(J, a, 1) + hkl_int[1] * AV(J, a, 2) + hkl_int[2] * AV(J, a, 3) + tau);
    tm.ca = std::cos(alpha), tm.sa = std::sin(alpha);
    tm.w = std::exp(-AV(J, a, Slot_Biso) * s2) * Magnetic_Form_Scale * AV(J, a, Slot_Occ) * form_factor(J, p, a, s2);
    A += tm.w * AV(J, a, 6) * tm.t * tm.ca;
    B += tm.w * AV(J, a, 6) * tm.t * tm.sa;
  }
  value = P * (A * A + B * B);
  if (!(J.Control.Nref_Par != 0 && std::abs(J.Control.Cry) < Cry_Global_Search && J.Control.Fixed_Structure(phase) == 0)) return;
  const auto add = [&](int a, int slot, double d) {
    const int np = J.Control.Atom_Params.Num(a, slot);
    if (np > 0 && np <= J.Control.Nref_Par) J.Arrays.DERIV(np) += J.Control.Atom_Params.Code(a, slot) * d;
  };
  for (int j = 0; j < nat; ++j) {
    const int a = first + j;
    const Term& tm = terms[static_cast<std::size_t>(j)];
    const double M = AV(J, a, 6);
    const double aj = tm.w * M * tm.t * tm.ca, bj = tm.w * M * tm.t * tm.sa;
    for (int k = 0; k < 3; ++k) add(a, 1 + k, 2.0 * P * Two_Pi * hkl_int[static_cast<std::size_t>(k)] * (B * aj - A * bj));
    add(a, Slot_Biso, -s2 * 2.0 * P * (A * aj + B * bj));
    // Occupation and moment: the contribution per unit of each, without dividing by them.
    const double unit = tm.w * tm.t;
    const double occ = AV(J, a, Slot_Occ);
    const double w0 = occ != 0.0 ? tm.w / occ : std::exp(-AV(J, a, Slot_Biso) * s2) * Magnetic_Form_Scale * form_factor(J, p, a, s2);
    add(a, Slot_Occ, 2.0 * P * w0 * M * tm.t * (A * tm.ca + B * tm.sa));
    add(a, 6, 2.0 * P * unit * (A * tm.ca + B * tm.sa));
    add(a, 7, 2.0 * P * tm.w * M * tm.tp * (A * tm.ca + B * tm.sa));
    if (n != 0) add(a, 8, 2.0 * P * Two_Pi * sigma * (B * aj - A * bj));
    // The axis angles are the first atom's: those of the other atoms take no part in the
    // value, and a derivative on their codes would give a shift that changes nothing (a plainly
    // wrong derivative), or count the axis twice where they share its number.
    if (j == 0) {
      const double dPdc = n == 0 ? (1.0 - cth * cth >= 0.0 ? -2.0 * cth : 2.0 * cth) : cth / 2.0;
      add(a, 9, dPdc * dot(ax.dphi) * (A * A + B * B));
      add(a, 10, dPdc * dot(ax.dtheta) * (A * A + B * B));
    }
  }
}

void Magnetic_Intensity(job::Refinement_Job& J, int p, int i, int phase, const std::array<int, 3>& H,
                        const std::array<double, 3>& h, double s2, double& value) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(phase);
  int offset = 0;
  for (int q = 1; q < phase; ++q) offset += J.Control.Phase_Flags(q).Nat;
  value = 0.0;
  if (std::abs(f.Jbt) == Jbt_Magnetic_User_Model) {
    Calc_SF_Magnetic_J5(J, p, i, phase, f.Nsym, f.Nat, offset, f.Cen, H, h, s2, value);
  } else if (f.Isy == -2) {
    Calc_SF_Magnetic_Basis(J, p, i, phase, f.Nsym, f.Nat, offset, f.Cen, h, s2, value);
  } else if (f.Hel == 2) {
    Calc_SF_Magnetic_Complex(J, p, i, phase, f.Nsym, f.Nat, offset, f.Cen, h, s2, value);
  } else {
    Calc_SF_Magnetic(J, p, i, phase, f.Nsym, f.Nat, offset, f.Cen, h, s2, value);
  }
}

}  // namespace tavrel
