// Integrated single-crystal data in the cycle: the calculated value of a reflection, the normal
// equations, the simulations, the agreement factors with the final reflection lists, and the
// file of calculated data of a simulation.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/integrated_kernels.h"
#include "tavrel/cycle/other_data_kinds.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/reflections/merged_reflections.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/program_hooks.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/fast_structure_factors.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/run_state.h"
#include "tavrel/model/setup_data_types.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/structure_factors/magnetic_kernel.h"
#include "tavrel/structure_factors/modes_kernel.h"
#include "tavrel/structure_factors/modulated_kernel.h"
#include "tavrel/structure_factors/multipole_form_factors.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/structure_factors/rigid_bodies.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr int Lambda2_Slot = 35;

// Writes the records of a formatted text (separated by '\n') to a unit.
void put(int unit, const std::string& text) { file_units::write_line(unit, text); }

double pv(job::Refinement_Job& J, int ph, int s, int p) { return J.Control.Phase_Pattern_Params.Value(ph, s, p); }
int pnum(job::Refinement_Job& J, int ph, int s, int p) { return J.Control.Phase_Pattern_Params.Num(ph, s, p); }
// The whole multiplier, as the shift rule applies it (its sign alone would be no derivative
// by the parameter where its places differ in size: a plainly wrong result).
double pmult(job::Refinement_Job& J, int ph, int s, int p) { return J.Control.Phase_Pattern_Params.Code(ph, s, p); }

int atom_offset(job::Refinement_Job& J, int ph) {
  int n = 0;
  for (int q = 1; q < ph; ++q) n += J.Control.Phase_Flags(q).Nat;
  return n;
}

int total_integrated(job::Refinement_Job& J, int p) {
  int t = 0;
  for (int q = 1; q <= J.Control.Nph; ++q) t += J.Reflections.Int_Stats(q, p).NREF_INT;
  return t;
}

bool takes_part(job::Refinement_Job& J, int ph, int p) { return J.Control.Contrib(ph, p) != 0 && (std::abs(J.Control.Irf(ph, p)) == 4 || J.Control.Cry == Cry_Single_Crystal); }

// Indices of reflection r and its real indices and s^2 on the phase's metric in the pattern.
struct Refl_Indices {
  std::array<int, 3> hi{};
  std::array<double, 3> h{};
  double s2 = 0.0;
};

double metric_s2(job::Refinement_Job& J, int ph, int p, const std::array<double, 3>& h) {
  return 0.25 * (pv(J, ph, 6, p) * h[0] * h[0] + pv(J, ph, 7, p) * h[1] * h[1] + pv(J, ph, 8, p) * h[2] * h[2] +
                 pv(J, ph, 9, p) * h[1] * h[2] + pv(J, ph, 10, p) * h[0] * h[2] + pv(J, ph, 11, p) * h[0] * h[1]);
}

Refl_Indices indices(job::Refinement_Job& J, int ph, int p, int r) {
  Refl_Indices x;
  int f = 0, w = 0;
  Unpack_Reflection(J.Arrays.IREFS(r, p), f, w, x.hi[0], x.hi[1], x.hi[2]);
  const int v = J.Arrays.IHKL(r, p);
  for (int c = 0; c < 3; ++c) {
    x.h[static_cast<std::size_t>(c)] = x.hi[static_cast<std::size_t>(c)];
    if (v > 0) x.h[static_cast<std::size_t>(c)] += J.Control.Prop_Vectors.Value(c + 1, v, ph);
  }
  x.s2 = metric_s2(J, ph, p, x.h);
  return x;
}

// Scale of domain code cod: the scale factor of its slot, or Sc1 times the domain fraction.
double code_scale(job::Refinement_Job& J, int ph, int p, int cod) {
  const int nd = J.Control.Phase_Flags(ph).N_Domains;
  cod = std::abs(cod);
  if (nd == 0) return pv(J, ph, Scale_Slot(cod), p);
  if (cod == 0) return 0.0;
  if (cod == nd) {
    double s = 1.0;
    for (int d = 1; d < nd; ++d) s -= pv(J, ph, Scale_Slot(d + 1), p);
    return pv(J, ph, 1, p) * s;
  }
  return pv(J, ph, 1, p) * pv(J, ph, Scale_Slot(cod + 1), p);
}

// Scale derivatives of a calculated value FFv of domain cod (after DERIV was scaled). Every term
// is added to the entry of its parameter number, the scale's too: set, it would throw away the
// term of any other place that shares the number (a domain fraction, another scale slot, an
// extinction or atom parameter), and the derivative of the shared parameter would be that of the
// scale alone (a plainly wrong result). An entry of the scale alone was cleared, so adding gives it
// the same value as setting.
void scale_derivs(job::Refinement_Job& J, int ph, int p, int cod, double FFv) {
  const int nd = J.Control.Phase_Flags(ph).N_Domains;
  const int np = J.Arrays.DERIV.size() > 0 ? J.Arrays.DERIV.ubound(1) : 0;
  auto add = [&](int slot, double v) {
    const int n = pnum(J, ph, slot, p);
    if (n <= 0 || n > np) return;
    J.Arrays.DERIV(n) += pmult(J, ph, slot, p) * v;
  };
  cod = std::abs(cod);
  if (nd == 0) {
    add(Scale_Slot(cod), FFv);
    return;
  }
  if (cod == 0) return;
  const double sc1 = pv(J, ph, 1, p);
  double frac = 1.0;
  if (cod == nd) {
    for (int d = 1; d < nd; ++d) frac -= pv(J, ph, Scale_Slot(d + 1), p);
  } else {
    frac = pv(J, ph, Scale_Slot(cod + 1), p);
  }
  add(1, frac * FFv);
  if (cod == nd) {
    for (int d = 1; d < nd; ++d) add(Scale_Slot(d + 1), -sc1 * FFv);
  } else {
    add(Scale_Slot(cod + 1), sc1 * FFv);
  }
}

void write_pending_warning(job::Refinement_Job& J) {
  if (!J.Reflections.Pending_Warning_Flag) return;
  Write_Message(J, J.Status.Pending_Warning_Text.substr(0, std::min<std::size_t>(120, J.Status.Pending_Warning_Text.size())));
  J.Reflections.Pending_Warning_Flag = false;
}

// Observation variance and factor q of the weighting schemes of the normal equations (Y the
// calculated sum, Fo the observation, s sin(theta)/lambda).
void variance(job::Refinement_Job& J, int p, int ph, double sg, double Fo, double Y, double s, double p_coeff, double& V, double& q) {
  const auto& w = J.Arrays.WGHT(p).Coeff;  // w2 .. w7
  q = 1.0;
  switch (J.Control.Iwg(p)) {
    case 1: V = J.Reflections.Int_Stats(ph, p).MeanVariance; break;
    case 2: {
      const double P = (2.0 * Y + Fo) / 3.0;
      V = sg * sg + p_coeff * P * P;
      break;
    }
    case 3: {
      const double P = w[5] * Fo + (1.0 - w[5]) * Y;
      V = sg * sg + w[3] + w[4] * s + (w[0] * P) * (w[0] * P) + w[1] * P;
      if (w[2] < -0.0001) q = 1.0 - std::exp(w[2] * s * s);
      else if (w[2] > 0.0001) q = std::exp(w[2] * s * s);
      break;
    }
    default: V = sg * sg;
  }
  // The previous chi2 scales the variances only once there is one: before the first agreement
  // calculation it is 0, and every variance would collapse to the floor of 1e-10, giving all
  // observations the same enormous weight.
  if (J.Reader.RMuc(ph, p) > 0.9 && J.Reflections.Int_Stats(ph, p).Chi2 > 0.1) V *= J.Reflections.Int_Stats(ph, p).Chi2;
}

// Copies the geometric values of reflection r to its harmonic position rh (2h, lambda/2).
void prepare_harmonic(job::Refinement_Job& J, int p, int r, int rh) {
  for (int c : {1, 2, 3, 5, 6}) J.Arrays.REFS(rh, c, p) = J.Arrays.REFS(r, c, p);
  J.Arrays.REFS(rh, 1, p) = J.Arrays.REFS(r, 1, p) / 8.0;  // lambda^3 of the extinction length
  J.Arrays.REFS(rh, 4, p) = 2.0 * J.Arrays.REFS(r, 4, p);
  J.Arrays.IHKL(rh, p) = J.Arrays.IHKL(r, p);
}

bool flipping(job::Refinement_Job& J, int ph, int p) {
  return std::abs(J.Control.Phase_Flags(ph).Jbt) == Jbt_Crystal_Magnetic && J.Reflections.Int_Stats(ph, p).Itypdata == 2;
}

// One pass over a phase's reflections for the normal equations (np > 0) or the simulation of
// flipping ratios (np = 0, ratio returned).
double integrated_pass(job::Refinement_Job& J, int p, int ph, int np, bool twin) {
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  int first = 0, last = 0;
  Integrated_Range(J, p, ph, first, last);
  const bool l2 = pnum(J, ph, Lambda2_Slot, p) != 0 || pv(J, ph, Lambda2_Slot, p) > 0.0001;
  const double x2 = pv(J, ph, Lambda2_Slot, p);
  const int offset = atom_offset(J, ph);
  const int T = total_integrated(J, p);
  const int maxr = J.Run_Dimensions.MaxREFLX;
  const bool flip = flipping(J, ph, p);
  const int ipow = J.Reflections.Int_Data_Type(ph, p);
  std::vector<double> G(static_cast<std::size_t>(np + 1), 0.0);
  double Y = 0.0, sumFo = 0.0, sumY = 0.0;
  int m = 0;
  const double lam0 = J.Reflections.Int_Stats(ph, p).Lambda;
  auto clear_deriv = [&] {
    for (int j = 1; j <= np; ++j) J.Arrays.DERIV(j) = 0.0;
  };
  for (int r = last; r >= first; --r) {
    const Refl_Indices x = indices(J, ph, p, r);
    double lam = lam0;
    if (np > 0) clear_deriv();
    double s = 0.0;
    if (J.Arrays.ICOD(r, p) == 0) {
      J.Arrays.FF(r, p) = 0.0;
      J.Arrays.CORR(r, p) = 1.0;
      if (l2) s = code_scale(J, ph, p, Harmonic_Code(J, r, p));
      // With a wavelength per reflection the harmonic of a reflection coded 0 is at half its own
      // wavelength: the one carried over from the reflection visited before, or the phase's,
      // would give it the extinction of another wavelength (a plainly wrong result).
      if (l2 && !flip && J.Control.Jtyp(ph, p) == -1) lam = J.Arrays.REFS(r, 5, p);
    } else {
      Calc_Refl_Int(J, p, r, ph, pf.Nsym, pf.Nat, offset, pf.Cen, x.hi, x.h, x.s2, J.Arrays.FF(r, p));
      if (flip) {
        J.Arrays.CORR(r, p) = 1.0;
        s = 1.0;
        if (np == 0 && J.Control.Cry == Cry_Single_Crystal) J.Arrays.FOBS(r, p) = J.Arrays.FF(r, p);
      } else {
        s = code_scale(J, ph, p, J.Arrays.ICOD(r, p));
        if (J.Control.Jtyp(ph, p) == -1) lam = J.Arrays.REFS(r, 5, p);
        Calc_Extinction(J, p, r, ph, x.h, x.s2, lam);
        if (np > 0) {
          for (int j = 1; j <= np; ++j) J.Arrays.DERIV(j) *= s;
          scale_derivs(J, ph, p, J.Arrays.ICOD(r, p), J.Arrays.FF(r, p));
        }
      }
      if (np > 0)
        for (int j = 1; j <= np; ++j) G[static_cast<std::size_t>(j)] += J.Arrays.DERIV(j) * J.Arrays.CORR(r, p);
    }
    double H = 0.0;
    if (l2 && Harmonic_Code(J, r, p) != 0) {
      ++m;
      const int rh = maxr - T - m;
      if (rh >= 1) {
        prepare_harmonic(J, p, r, rh);
        std::array<double, 3> h2 = {2.0 * x.h[0], 2.0 * x.h[1], 2.0 * x.h[2]};
        const std::array<int, 3> hi2 = {2 * x.hi[0], 2 * x.hi[1], 2 * x.hi[2]};
        if (np > 0) clear_deriv();
        Calc_Refl_Int(J, p, r, ph, pf.Nsym, pf.Nat, offset, pf.Cen, hi2, h2, 4.0 * x.s2, J.Arrays.FF(rh, p));
        Calc_Extinction(J, p, rh, ph, h2, 4.0 * x.s2, lam / 2.0);
        if (np > 0) {
          for (int j = 1; j <= np; ++j) J.Arrays.DERIV(j) *= s;
          // The harmonic of a code-0 reflection refines its domain's scale only with twin domains.
          if (J.Arrays.ICOD(r, p) != 0) scale_derivs(J, ph, p, J.Arrays.ICOD(r, p), J.Arrays.FF(rh, p));
          else if (twin) scale_derivs(J, ph, p, Harmonic_Code(J, r, p), J.Arrays.FF(rh, p));
          for (int j = 1; j <= np; ++j) G[static_cast<std::size_t>(j)] += J.Arrays.DERIV(j) * J.Arrays.CORR(rh, p) * x2;
          const int nx = pnum(J, ph, Lambda2_Slot, p);
          if (nx > 0 && nx <= np) G[static_cast<std::size_t>(nx)] += pmult(J, ph, Lambda2_Slot, p) * J.Arrays.FF(rh, p) * s * J.Arrays.CORR(rh, p);
        }
        H = x2 * J.Arrays.FF(rh, p) * J.Arrays.CORR(rh, p);
      }
    }
    const double Fo = J.Arrays.FOBS(r, p), sg = J.Arrays.SIGM(r, p);
    if (np == 0) {
      // Simulation: the harmonic is not added to the cluster sum.
      Y += s * J.Arrays.FF(r, p) * J.Arrays.CORR(r, p);
      if (Fo >= J.Reader.RMub(ph, p) * sg) {
        sumY += Y;
        sumFo += Fo;
        Y = 0.0;
      } else if (Fo >= 0.0 || std::abs(ipow) < 1) {
        // A negative single-crystal observation is a measured intensity, not a cluster member:
        // carried into the next reflection's sum it would enter the calculated sum without its
        // observation and bias the ratio (a plainly wrong result). Only clusters continue.
        Y = 0.0;
      }
      continue;
    }
    Y += s * (J.Arrays.FF(r, p) * J.Arrays.CORR(r, p) + H);
    // A negative observation continues a peak cluster only for cluster data; a single-crystal
    // reflection measured negative is compared alone (and left out): summed into the next
    // reflection it would make that reflection's residual compare two unrelated intensities.
    const bool member = Fo < 0.0 && std::abs(ipow) >= 1;
    if (member) continue;
    // Left out below Rmub sigma together with the members gathered before it.
    if (Fo < J.Reader.RMub(ph, p) * sg) {
      std::fill(G.begin(), G.end(), 0.0);
      Y = 0.0;
      continue;
    }
    if (J.Cycle.Int_Observation_Hook) J.Cycle.Int_Observation_Hook(r, Y, G);
    const double D = Fo - Y;
    double V = 0.0, q = 1.0;
    variance(J, p, ph, sg, Fo, Y, J.Arrays.REFS(r, 4, p), 0.01, V, q);
    V = std::max(V, 1.0e-10);
    const double w = q * J.Reader.RMua(ph, p) * (twin ? 1.0 : J.Control.W_PAT(p)) / V;
    for (int j = 1; j <= np; ++j) {
      const double g = G[static_cast<std::size_t>(j)] * w;
      if (g == 0.0) continue;
      J.Arrays.VX(j) += D * g;
      for (int jj = j; jj <= np; ++jj) J.Arrays.RJAC(j, jj) += g * G[static_cast<std::size_t>(jj)];
    }
    std::fill(G.begin(), G.end(), 0.0);
    Y = 0.0;
  }
  return sumY > 0.0 ? sumFo / sumY : 0.0;
}

// ---- Kernel dispatch of one integrated reflection ----

int deriv_count(job::Refinement_Job& J) { return J.Arrays.DERIV.size() > 0 ? std::min(J.Control.Nref_Par, J.Arrays.DERIV.ubound(1)) : 0; }

// Calls kernel k and keeps w times the derivatives it adds to DERIV: a term of weight w in the
// value (domain population, chiral fraction) has w times the kernel's derivatives.
template <class Kernel>
double weighted_call(job::Refinement_Job& J, double w, Kernel&& k) {
  const int np = deriv_count(J);
  if (w == 1.0 || np <= 0) return k();
  std::vector<double> before(&J.Arrays.DERIV(1), &J.Arrays.DERIV(1) + np);
  const double v = k();
  for (int j = 1; j <= np; ++j) {
    const double b = before[static_cast<std::size_t>(j - 1)];
    J.Arrays.DERIV(j) = b + w * (J.Arrays.DERIV(j) - b);
  }
  return v;
}

void add_deriv(job::Refinement_Job& J, double num, double code, double v) {
  const int n = static_cast<int>(num);
  if (n <= 0 || n > deriv_count(J)) return;
  J.Arrays.DERIV(n) += code * v;  // the whole multiplier, as pmult
}

struct Int_Call {
  int p, r, ph, nsym, nat, offset, cen;
  std::array<int, 3> hi;
  std::array<double, 3> h;
  double s2;
  int table_ref = 0;  // the simulation: the last reflection of the atom-reflection table's block
};

// One magnetic kernel call; full: the kernel of satellites (Hel 2 complex, Isy -2 basis, else
// the moment kernel); otherwise that of the magnetic part of nuclear-lattice reflections.
double magnetic_call(job::Refinement_Job& J, const Int_Call& c, bool full, bool conj, const Magnetic_Domain_Arg* dom) {
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(c.ph);
  double v = 0.0;
  if (full && pf.Hel == 2)
    Calc_SF_Magnetic_Complex(J, c.p, c.r, c.ph, c.nsym, c.nat, c.offset, c.cen, c.h, c.s2, v, conj, dom);
  else if (c.table_ref > 0 && pf.Isy == -2)  // the simulation: form factors from the table
    Calc_SF_Magnetic_Basis_Pol(J, c.p, c.table_ref, c.r, c.ph, c.nsym, c.nat, c.offset, c.cen, c.h, c.s2, v, conj, dom);
  else if (c.table_ref > 0)
    Calc_SF_Magnetic_Pol(J, c.p, c.table_ref, c.r, c.ph, c.nsym, c.nat, c.offset, c.cen, c.h, c.s2, v, conj, dom);
  else if (pf.Isy == -2)
    Calc_SF_Magnetic_Basis(J, c.p, c.r, c.ph, c.nsym, c.nat, c.offset, c.cen, c.h, c.s2, v, conj, dom);
  else
    Calc_SF_Magnetic(J, c.p, c.r, c.ph, c.nsym, c.nat, c.offset, c.cen, c.h, c.s2, v, conj, dom);
  return v;
}

const Magnetic_Domain_Set* domain_set(job::Refinement_Job& J, int ph) {
  const int k = J.Control.Phase_Flags(ph).MagDom_Set;
  if (k < 1 || k > Max_Magnetic_Domain_Sets) return nullptr;
  const Magnetic_Domain_Set& d = J.Control.Magnetic_Domain_Sets(k);
  return d.Count >= 1 ? &d : nullptr;
}

// Magnetic value of a reflection: the domain sum when the phase has a domain block (with its
// chirality domains when chiral is allowed), else one call, or the chirality mixing with the
// chiral fraction. Population and chiral-fraction derivatives are added when derivs is set.
double magnetic_value(job::Refinement_Job& J, const Int_Call& c, bool full, bool chiral, bool derivs) {
  const Magnetic_Domain_Set* d = domain_set(J, c.ph);
  if (d == nullptr) {
    if (!(chiral && J.Reader.Chiral_Flag(c.ph) != 0))
      return magnetic_call(J, c, full, false, nullptr);
    const double chi = pv(J, c.ph, 39, c.p);
    const double I1 = weighted_call(J, 1.0 - chi, [&] { return magnetic_call(J, c, full, false, nullptr); });
    const double I2 = weighted_call(J, chi, [&] { return magnetic_call(J, c, full, true, nullptr); });
    if (derivs) {
      const int n = pnum(J, c.ph, 39, c.p);
      if (n > 0 && n <= deriv_count(J)) J.Arrays.DERIV(n) += pmult(J, c.ph, 39, c.p) * (I2 - I1);
    }
    return (1.0 - chi) * I1 + chi * I2;
  }
  const int N = std::min(d->Count, Max_Magnetic_Domains);
  const bool chir = chiral && d->Chiral;
  auto& Domain_I = J.Cycle.Domain_I;
  auto& Domain_Ic = J.Cycle.Domain_Ic;
  double M = 0.0;
  for (int k = 1; k <= N; ++k) {
    Magnetic_Domain_Arg dom;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        dom.P[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = d->Rotation(i + 1, j + 1, k);
    if (d->Translated) dom.shift = std::array<double, 3>{d->Translation(1, k), d->Translation(2, k), d->Translation(3, k)};
    dom.mode = d->Twin ? 'T' : 'N';
    const double p1 = d->Population(1, k);
    Domain_I[static_cast<std::size_t>(k)] = weighted_call(J, p1, [&] { return magnetic_call(J, c, full, false, &dom); });
    M += p1 * Domain_I[static_cast<std::size_t>(k)];
    if (chir) {
      const double p2 = d->Population(2, k);
      Domain_Ic[static_cast<std::size_t>(k)] = weighted_call(J, p2, [&] { return magnetic_call(J, c, full, true, &dom); });
      M += p2 * Domain_Ic[static_cast<std::size_t>(k)];
    }
  }
  if (!derivs) return M;
  // The last population is the dependent one.
  if (!chir) {
    for (int k = 1; k < N; ++k)
      add_deriv(J, d->Num(1, k), d->Code(1, k), Domain_I[static_cast<std::size_t>(k)] - Domain_I[static_cast<std::size_t>(N)]);
  } else {
    for (int k = 1; k <= N; ++k) {
      add_deriv(J, d->Num(1, k), d->Code(1, k), Domain_I[static_cast<std::size_t>(k)] - Domain_Ic[static_cast<std::size_t>(N)]);
      add_deriv(J, d->Num(2, k), d->Code(2, k), Domain_Ic[static_cast<std::size_t>(k)] - Domain_Ic[static_cast<std::size_t>(N)]);
    }
  }
  return M;
}

// Nuclear part of a nuclear and magnetic phase: the nuclear kernel scales by the phase's own
// lattice count (that of its symbol for listed operators), so nothing is rescaled here.
double nuclear_of_magnetic(job::Refinement_Job& J, const Int_Call& c) {
  double v = 0.0;
  Calc_SF_Nuclear(J, c.p, c.r, c.ph, c.nsym, c.nat, c.offset, c.cen, c.h, c.s2, v);
  return v;
}

void store_magnetic_part(job::Refinement_Job& J, int p, int r, double M) {
  const int at = J.Run_Dimensions.MaxPOINT - J.Run_Dimensions.MaxREFLX + r;
  if (J.Arrays.BK.size() > 0 && at >= J.Arrays.BK.lbound(1) && at <= J.Arrays.BK.ubound(1) && at > J.Control.NPTS(p)) J.Arrays.BK(at, p) = M;
}

// The line of the magnetic-domain file: indices, M and the per-domain values (48 values to a
// record; a longer line continues on the next record).
void write_mdom_line(job::Refinement_Job& J, int p, int ph, const std::array<double, 3>& h, double M) {
  const Magnetic_Domain_Set* d = domain_set(J, ph);
  if (d == nullptr || J.Control.Hkl(p) != 10 || J.Cycle.Cycle_Number != 1 || !file_units::is_connected(Mdom_Unit)) return;
  const int N = std::min(d->Count, Max_Magnetic_Domains);
  std::vector<double> v{M};
  for (int k = 1; k <= N; ++k) v.push_back(J.Cycle.Domain_I[static_cast<std::size_t>(k)]);
  if (d->Chiral)
    for (int k = 1; k <= N; ++k) v.push_back(J.Cycle.Domain_Ic[static_cast<std::size_t>(k)]);
  std::string line = fixfmt::F(h[0], 7, 2) + fixfmt::F(h[1], 7, 2) + fixfmt::F(h[2], 7, 2);
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i > 0 && i % 48 == 0) {
      file_units::write_line(Mdom_Unit, line);
      line = std::string(21, ' ');
    }
    line += fixfmt::F(v[i], 10, 4);
  }
  file_units::write_line(Mdom_Unit, line);
}

// Value of one reflection by the phase's structure type. table_ref > 0: the simulation of
// intensities, with the kernels of integrated data that read the atom-reflection table filled
// for the block ending at table_ref, no derivative terms, nothing for modulated phases and its
// own rules for the nuclear-lattice reflections of nuclear and magnetic phases.
void refl_value(job::Refinement_Job& J, int p, int r, int ph, int nsym, int nat, int offset, int cen, const std::array<int, 3>& hi,
                const std::array<double, 3>& h, double s2, int table_ref, double& value) {
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  const bool sim = table_ref > 0;
  const Int_Call c{p, r, ph, nsym, nat, offset, cen, hi, h, s2, table_ref};
  value = 0.0;
  bool has_m = false;
  double M = 0.0;
  switch (pf.Jbt) {
    case Jbt_Crystal_Structure:
      if (sim) Calc_SF_Int_Nuclear(J, p, table_ref, r, ph, nsym, nat, offset, cen, h, s2, value);
      else Calc_SF_Nuclear(J, p, r, ph, nsym, nat, offset, cen, h, s2, value);
      break;
    case Jbt_Rigid_Body:
      if (sim) Calc_SF_Rigid_Int(J, p, r, ph, nsym, nat, offset, cen, h, s2, value);
      else Calc_SF_Rigid(J, p, r, ph, nsym, nat, offset, cen, h, s2, value);
      break;
    case Jbt_Symmetry_Modes: case -Jbt_Symmetry_Modes:
      if (sim) Calc_SF_Int_Modes(J, p, table_ref, r, ph, nsym, nat, offset, cen, h, s2, value);
      else Calc_SF_Modes(J, p, r, ph, nsym, nat, offset, cen, h, s2, value);
      break;
    case Jbt_Magnetic_User_Model: case -Jbt_Magnetic_User_Model:
      Calc_SF_Magnetic_J5(J, p, r, ph, nsym, nat, offset, cen, hi, h, s2, value);
      has_m = true;
      M = value;
      break;
    case Jbt_Magnetic: case -Jbt_Magnetic:
      M = value = magnetic_value(J, c, true, true, !sim);
      has_m = true;
      break;
    case Jbt_Crystal_Magnetic: case -Jbt_Crystal_Magnetic:
      if (J.Reflections.Int_Stats(ph, p).Itypdata == 2) {
        J.Structure.Nuclear_SF_Given = J.Reflections.Flip_Nuclear_Flag == 1;
        Calc_SF_Multipole(J, p, r, ph, nsym, nat, offset, cen, h, s2, value);
      } else if (J.Arrays.IHKL(r, p) != 0) {
        M = value = magnetic_value(J, c, true, true, !sim);
        has_m = true;
      } else {
        // The simulation gives every nuclear-lattice reflection its nuclear part and takes the
        // magnetic part there only from magnetic matrices without propagation vectors. The
        // nuclear part comes from the refinement's kernel also in the simulation: the table's
        // kernel scales by the phase's factor alone, which for a centric list with magnetic
        // matrices is the lattice count without the centre, a quarter of the intensity that
        // the refinement of the same model computes.
        const bool nuclear = sim || J.Arrays.ICOD(r, p) >= 1 || Harmonic_Code(J, r, p) >= 1;
        const double N = nuclear ? nuclear_of_magnetic(J, c) : 0.0;
        const bool m0 = (pf.MagMat > 0 && pf.Nvk == 0) || (!sim && J.Reader.Mag_Symmetry_Below(ph) == 1);
        M = m0 ? magnetic_value(J, c, false, false, false) : 0.0;
        value = N + M;
        has_m = true;
      }
      break;
    case Jbt_Modulated: case -Jbt_Modulated: {
      if (sim) break;  // the simulation of intensities computes nothing for modulated phases
      const int v = J.Arrays.IHKL(r, p);
      const bool in = v >= 0 && v <= Max_Prop_Vectors;
      double N = 0.0;
      if (v == 0 || (in && J.Reader.Dep_Vector_Flag(ph, v) == 1)) Calc_SF_Nuclear_Mag(J, p, r, ph, nsym, nat, offset, cen, h, s2, N);
      if (in && J.Reader.Mag_Vector_Flag(ph, v) == 1 && pf.MagMat > 0) {
        // The magnetic part of a modulated phase comes from the moment kernel, whatever Isy.
        const auto moments = [&](bool conj) {
          double m = 0.0;
          Calc_SF_Magnetic(J, c.p, c.r, c.ph, c.nsym, c.nat, c.offset, c.cen, c.h, c.s2, m, conj, nullptr);
          return m;
        };
        if (J.Reader.Chiral_Flag(ph) != 0) {
          const double chi = pv(J, ph, 39, p);
          const double I1 = weighted_call(J, 1.0 - chi, [&] { return moments(false); });
          const double I2 = weighted_call(J, chi, [&] { return moments(true); });
          const int n = sim ? 0 : pnum(J, ph, 39, p);
          if (n > 0 && n <= deriv_count(J)) J.Arrays.DERIV(n) += pmult(J, ph, 39, p) * (I2 - I1);
          M = (1.0 - chi) * I1 + chi * I2;
        } else {
          M = moments(false);
        }
      }
      value = N + M;
      has_m = true;
      break;
    }
    default: break;  // no kernel for this structure type: nothing is computed
  }
  if (has_m) store_magnetic_part(J, p, r, M);
  write_mdom_line(J, p, ph, h, has_m ? M : 0.0);
}

void normal_eqs(job::Refinement_Job& J, int p, int np, bool twin) {
  const SF_Nuclear_Pass sf_pass(J);
  Clear_Moments_Ready(J);  // moments prepared afresh from the current parameters
  for (int ph = 1; ph <= J.Control.Nph; ++ph)
    if (takes_part(J, ph, p)) integrated_pass(J, p, ph, np, twin);
  write_pending_warning(J);
}

}  // namespace

void Calc_Refl_Int(job::Refinement_Job& J, int pattern, int r, int phase, int nsym, int nat, int offset, int cen,
                   const std::array<int, 3>& hi, const std::array<double, 3>& h, double s2, double& value) {
  refl_value(J, pattern, r, phase, nsym, nat, offset, cen, hi, h, s2, 0, value);
}

void Calc_Int_Normal_Eqs(job::Refinement_Job& J, int pattern, int np) { normal_eqs(J, pattern, np, false); }
void Calc_Int_Normal_Eqs_B(job::Refinement_Job& J, int pattern, int np) { normal_eqs(J, pattern, np, true); }

void Sim_Flipping_Ratios(job::Refinement_Job& J, int pattern, std::vector<double>& ratio) {
  const SF_Nuclear_Pass sf_pass(J);
  Clear_Moments_Ready(J);
  ratio.assign(static_cast<std::size_t>(J.Control.Nph + 1), 0.0);
  for (int ph = 1; ph <= J.Control.Nph; ++ph)
    if (takes_part(J, ph, pattern)) ratio[static_cast<std::size_t>(ph)] = integrated_pass(J, pattern, ph, 0, false);
  write_pending_warning(J);
}

void Sim_Flipping_Ratios(job::Refinement_Job& J, int pattern) {
  std::vector<double> ratio;
  Sim_Flipping_Ratios(J, pattern, ratio);
}

// The values come from the kernels of integrated data over the atom-reflection table, filled
// for each phase's block with the phase's cell coefficients of the pattern.
void Sim_SXtal_Intensities(job::Refinement_Job& J, int pattern) {
  const int p = pattern;
  const SF_Nuclear_Pass sf_pass(J);
  Clear_Moments_Ready(J);
  Clear_Int_Mode_Positions(J);  // mode positions from the amplitudes as they are now
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    if (!takes_part(J, ph, p)) continue;
    const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
    int first = 0, last = 0;
    Integrated_Range(J, p, ph, first, last);
    const int offset = atom_offset(J, ph);
    Fill_Atom_Refl_Table(J, p, ph, offset, last, first, Table_Metric(J, ph, p));
    for (int r = last; r >= first; --r) {
      const Refl_Indices x = indices(J, ph, p, r);
      double value = 0.0;
      refl_value(J, p, r, ph, pf.Nsym, pf.Nat, offset, pf.Cen, x.hi, x.h, x.s2, last, value);
      J.Arrays.FF(r, p) = value;
      if (flipping(J, ph, p)) {
        J.Arrays.CORR(r, p) = 1.0;
      } else {
        const double lam = J.Control.Jtyp(ph, p) == -1 ? J.Arrays.REFS(r, 5, p) : J.Reflections.Int_Stats(ph, p).Lambda;
        Calc_Extinction(J, p, r, ph, x.h, x.s2, lam);
      }
    }
  }
  write_pending_warning(J);
}

// ---- Agreement factors, final lists and the simulated file ----

namespace {

struct Plot_Row {
  std::array<double, 5> v{};
  std::array<int, 4> hkl{};
  std::string text;
};

std::string trimmed(const std::string& s) { return fixfmt::trimmed(s); }

}  // namespace

void Write_Simulated_Int(job::Refinement_Job& J, int phase, int pattern) {
  const int ph = phase, p = pattern;
  const int nvk = std::min(std::abs(J.Control.Phase_Flags(ph).Nvk), Max_Prop_Vectors);
  Close_Result_File(J, Unit::Hkl_Input);  // a merged-intensity file may still be open on the unit
  const std::string name = trimmed(J.Status.File_Names(0)) + ".int";
  // A file that cannot be opened is said: its lines would go nowhere without a word (a failure
  // reported as success).
  if (Open_Output_Unit(J, Unit::Hkl_Input, name, file_units::Mode::Replace) != file_units::IO_OK) {
    Write_Message(J, " => Error opening file: " + name + Open_Failure_Text(J, Unit::Hkl_Input));
    return;
  }
  const int u = Unit::Hkl_Input;
  Write_Int_File_Head(J, u, ph, p, nvk, true);
  put(u, nvk > 0 ? "!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)"
                 : "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
  int first = 0, last = 0;
  Integrated_Range(J, p, ph, first, last);
  // Every reflection is written, whatever its q: without a UB matrix every q is 1, and with one
  // q = 1 is every reflection of the scattering plane normal to the field, the usual geometry.
  // Keeping only 0 < q < 1 would leave the file without those reflections, or without any, while
  // the run ends as if the data set were written (a failure reported as success).
  for (int i = last; i >= first; --i) {
    int f = 0, w = 0, h = 0, k = 0, l = 0;
    Unpack_Reflection(J.Arrays.IREFS(i, p), f, w, h, k, l);
    if (nvk > 0) {
      // The satellite's position follows the two fields of the format line that stay blank, so
      // that the file's own format reads y and q and nothing of the position.
      const int v = J.Arrays.IHKL(i, p);
      std::array<double, 3> hk = {double(h), double(k), double(l)};
      if (v > 0)
        for (int c = 0; c < 3; ++c) hk[static_cast<std::size_t>(c)] += J.Control.Prop_Vectors.Value(c + 1, v, ph);
      put(u, fixfmt::write("(4I4,2F13.4,I3,2F8.4,16X,3F9.4)", h, k, l, v, J.Arrays.FOBS(i, p), 0.1, 1, J.Arrays.CORR(i, p),
                           J.Arrays.GAM(i, p), hk));
    } else {
      put(u, fixfmt::write("(3I4,2F13.4,I3,2F8.4)", h, k, l, J.Arrays.FOBS(i, p), 0.1, 1, J.Arrays.CORR(i, p), J.Arrays.GAM(i, p)));
    }
  }
  Close_Run_File(J, u);
}

namespace {

// What the steps of one evaluation of the agreement factors of integrated data share.
struct Flip_Evaluation {
  job::Refinement_Job& J;
  int p = 0, n = 0, mode = 0;
  Integrated_Stats_Type& st;
  const Phase_Flags_Type& pf;
  int ipow = 0;
  bool flip = false, final_mode = false;
  int maxr = 0, maxp = 0, first = 0, last = 0, T = 0;
  std::array<double, 25> frac{};  // the domain fractions
  bool l2 = false;                // the lambda/2 correction
  double x2 = 0.0, max_dif = 0.0;
  std::vector<Plot_Row> rows{};
  bool bad_open = false;
  // The sums of the loop: the open cluster and the agreement sums, all and by part.
  double Isum = 0.0, A1 = 0.0, A2 = 0.0, W = 0.0;
  std::array<double, 2> A1p{}, A2p{}, Wp{};
  int k2 = 0, start = 0;
  int shown = 0;  // observed reflections stored for the live display
};

// The live display shows the observed reflections of a pattern listed with Ls2 = 4.
bool live_points(const Flip_Evaluation& e) { return e.J.Control.Ls2(e.p) == Ls2_Plot_Each_Cycle && e.J.Control.Ipr(e.p) >= 0; }

// Domain fractions: 1 less the others for the last domain.
void domain_fractions(Flip_Evaluation& e) {
  if (e.pf.N_Domains == 0) return;
  for (int d = 1; d <= 23; ++d) e.frac[static_cast<std::size_t>(d)] = pv(e.J, e.n, Scale_Slot(d + 1), e.p);
  double s = 1.0;
  for (int d = 1; d < e.pf.N_Domains; ++d) s -= e.frac[static_cast<std::size_t>(d)];
  if (e.pf.N_Domains <= 24) e.frac[static_cast<std::size_t>(e.pf.N_Domains)] = s;
}

double scale_of(const Flip_Evaluation& e, int cod) {
  cod = std::abs(cod);
  if (e.pf.N_Domains == 0) return pv(e.J, e.n, Scale_Slot(cod), e.p);
  return pv(e.J, e.n, 1, e.p) * (cod <= 24 ? e.frac[static_cast<std::size_t>(cod)] : 0.0);
}

// Mode 1: the headers of the reflection listing and the files it writes beside it.
void listing_header(Flip_Evaluation& e) {
  job::Refinement_Job& J = e.J;
  if (e.ipow == 2) {
    put(Unit::Listing, " => Ical= scale*j*LP*Corr*F2  (C.W.)");
    put(Unit::Listing, "   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)      Dif/sig        F2cal(Nuc+Mag)        jLP     Sinthet/lamb");
  } else if (e.ipow == -2) {
    put(Unit::Listing, " => Ical=  j*F2  (T.O.F.)");
    put(Unit::Listing, "   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)      Dif/sig        F2cal(Nuc+Mag)        j      Sinthet/lamb");
  } else if (e.flip) {
    put(Unit::Listing, " => Flipping Ratios (I+/I-):");
    put(Unit::Listing, "   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)");
    if (J.Control.Hkl(e.p) == 2) {
      // The final output opens the pattern's .hkl before its phases and leaves it open: the file
      // then holds the lines of the phases before this one, which a new file would destroy. It is
      // written on; a new one is opened only where none is open.
      if (!file_units::is_connected(Unit::Hkl)) {
        J.Status.Run_Error = false;
        Open_Run_File(J, 8, e.p, 1);
        if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
      }
      put(Unit::Hkl, " => Flipping Ratios (I+/I-):");
      put(Unit::Hkl, "   h   k   l   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)      Mag(A)      Mag(B)   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)");
    }
  } else {
    put(Unit::Listing, " => F2cal= scale*Corr*F2");
    put(Unit::Listing, "   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)     Dif/sig   Extinction(y)      Sinthet/lamb  Lambda/2-Contr");
  }
}

// Mode 1: the headers and files before the reflection loop.
void open_final_files(Flip_Evaluation& e) {
  job::Refinement_Job& J = e.J;
  const int p = e.p;
  const std::string code = trimmed(J.Status.File_Names(0));
  if (J.Control.Prf(p) != 0) {
    J.Status.Run_Error = false;
    Open_Run_File(J, 11, p, -e.n);
    if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
    const std::string t = trimmed(J.Control.Title);
    put(Unit::Prf, t.rfind("COMM", 0) == 0 ? t.substr(4) : t);
    put(Unit::Prf, std::string(" Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv") +
                       "        Additional information            ");
  }
  if ((std::abs(J.Control.Fou(p)) == 1 || std::abs(J.Control.Fou(p)) == 2) && file_units::is_connected(Unit::Fou))
    put(Unit::Fou, fixfmt::write("(A,I3,1X,A30)", " Phase no.: ", e.n, fixfmt::pad(J.Control.Phase_Name(e.n), 30)));
  listing_header(e);
  if (J.Control.Cry != Cry_Single_Crystal) {
    Close_Run_File(J, 77);
    e.bad_open = Open_Result_Unit(J, 77, code + "_bad_refl.hkl", file_units::Mode::Replace);
    if (e.bad_open) {
      put(77, "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
      put(77, "  ------------------------------------------------------------");
      put(77, "  => PCR-file:" + code + ".pcr");
      put(77, "  => F2cal= scale*Corr*F2");
      put(77, "   h   k   l ivk   cod      F2obs         F2cal       Dif/sig   ");
    }
  }
}

// One reflection of the loop: its indices, code, calculated values and mark.
struct Flip_Reflection {
  int i = 0, h = 0, k = 0, l = 0, ivk = 0, cod = 0;
  double Ic = 0.0, Imag = 0.0, L = 0.0;
  std::string mark, text;
};

// The calculated value of reflection r (with its lambda/2 partner) and its magnetic part.
void calculated_value(Flip_Evaluation& e, Flip_Reflection& r) {
  job::Refinement_Job& J = e.J;
  const int p = e.p, i = r.i;
  double s_i = scale_of(e, r.cod);
  if (r.cod == 0 && !e.l2) {
    r.mark = " Excl";
    return;
  }
  if (r.cod == 0) s_i = scale_of(e, Harmonic_Code(J, i, p));
  if (e.l2 && Harmonic_Code(J, i, p) != 0) {
    ++e.k2;
    const int j = e.maxr - e.T - e.k2;
    if (j >= 1) r.L = s_i * e.x2 * J.Arrays.CORR(j, p) * J.Arrays.FF(j, p);
  }
  // Flipping ratios are fitted with scale 1 (the normal equations and the simulation), so they
  // are compared unscaled: a scale slot holding anything but 1 would make the factors describe
  // another fit than the one made.
  const double fs = e.flip ? 1.0 : s_i;
  r.Ic = fs * J.Arrays.CORR(i, p) * J.Arrays.FF(i, p) + r.L;
  const int bk = i + e.maxp - e.maxr;
  r.Imag = bk >= 1 && bk <= e.maxp ? fs * J.Arrays.BK(bk, p) * J.Arrays.CORR(i, p) : 0.0;
  if (J.Control.Cry == Cry_Single_Crystal) J.Arrays.FOBS(i, p) = r.Ic;
  r.mark = "     ";
}

// Mode 1: the listing line of a member of a peak cluster.
void member_line(Flip_Evaluation& e, const Flip_Reflection& r) {
  job::Refinement_Job& J = e.J;
  const int p = e.p, i = r.i;
  if (std::abs(e.ipow) == 2)
    put(Unit::Listing, fixfmt::write("(4I4,I6,13X,F13.4,F14.4,20X,2F14.4,F14.5,A)", r.h, r.k, r.l, r.ivk, J.Arrays.MLT(i, p), r.Ic, r.Imag,
                                     J.Arrays.FF(i, p), J.Arrays.CORR(i, p), J.Arrays.REFS(i, 4, p), trimmed(r.text)));
  else
    put(Unit::Listing, fixfmt::write("(4I4,I6,13X,F13.4,F14.4,14X,F12.5,A,2F14.5,A)", r.h, r.k, r.l, r.ivk, r.cod, r.Ic, r.Imag,
                                     J.Arrays.CORR(i, p), r.mark, J.Arrays.REFS(i, 4, p), r.L, trimmed(r.text)));
}

// The comparison of an observation with the calculated sum of its cluster.
struct Flip_Comparison {
  double Fo = 0.0, sg = 0.0, D = 0.0, V = 1.0e20, q = 1.0, dif = 0.0;
  bool left_out = false;
};

// The observation closing the open cluster: left out, or added into the agreement sums.
Flip_Comparison compare_observation(Flip_Evaluation& e, Flip_Reflection& r) {
  job::Refinement_Job& J = e.J;
  const int p = e.p, i = r.i;
  Flip_Comparison c;
  c.Fo = J.Arrays.FOBS(i, p), c.sg = J.Arrays.SIGM(i, p);
  c.D = c.Fo - e.Isum;
  r.mark = " Excl";
  c.left_out = c.Fo < J.Reader.RMub(e.n, p) * c.sg || r.cod == 0;
  if (c.left_out) {
    c.D = 0.0;
  } else {
    r.mark = "     ";
    if (live_points(e) && e.shown < e.maxp) {
      ++e.shown;
      J.Arrays.Y(e.shown, p) = c.Fo;
      J.Arrays.YC(e.shown, p) = e.Isum;
      J.Arrays.TXV(e.shown, p) = J.Arrays.REFS(i, 4, p);
    }
    const std::size_t part = r.ivk == 0 ? 0 : 1;
    // A negative observation passes a negative Rmub; its square root would be no number and
    // make RF none: it counts as |F| = 0.
    const double dF = std::fabs(std::sqrt(std::max(c.Fo, 0.0)) - std::sqrt(std::fabs(e.Isum)));
    e.A1 += dF;
    e.A2 += std::fabs(c.D);
    e.A1p[part] += dF;
    e.A2p[part] += std::fabs(c.D);
    variance(J, p, e.n, c.sg, c.Fo, e.Isum, J.Arrays.REFS(i, 4, p), 0.04, c.V, c.q);
    c.V = std::max(c.V, 1.0e-10);
    e.W += c.q * c.D * c.D / c.V;
    e.Wp[part] += c.q * c.D * c.D / c.V;
    const double o = e.flip ? (c.Fo - 1.0) : c.Fo;
    e.st.SumWFo2 += c.q * o * o / c.V;
    e.st.SumWFo2_Part[part] += c.q * o * o / c.V;
  }
  c.dif = c.left_out ? 0.0 : c.D * std::sqrt(c.q / c.V);
  return c;
}

// Mode 1: the listing lines of an observation, its row of the .prf file and its line of the
// file of bad reflections.
void reflection_lines(Flip_Evaluation& e, const Flip_Reflection& r, Flip_Comparison& c) {
  job::Refinement_Job& J = e.J;
  const int p = e.p, i = r.i, h = r.h, k = r.k, l = r.l, ivk = r.ivk, cod = r.cod;
  const double Fo = c.Fo;
  const double calc = e.flip ? J.Arrays.FF(i, p) : e.Isum;
  if (e.flip && !c.left_out) c.dif = (Fo - J.Arrays.FF(i, p)) / c.sg;
  const double dif = c.dif;
  if (J.Control.Prf(p) != 0 && r.mark == "     ")
    e.rows.push_back({{J.Arrays.REFS(i, 4, p), Fo, calc, c.sg, dif}, {h, k, l, ivk}, r.text.substr(0, std::min<std::size_t>(60, r.text.size()))});
  if (e.ipow == 1) {
    put(Unit::Listing, fixfmt::write("(4I4,I6,13X,F13.4,F14.4,14X,F12.5,A,2F14.5)", h, k, l, ivk, cod, r.Ic, r.Imag, J.Arrays.CORR(i, p), r.mark,
                                     J.Arrays.REFS(i, 4, p), r.L));
    put(Unit::Listing, fixfmt::write("(22X,2F13.4,14X,F14.4)", Fo, e.Isum, dif));
  } else if (std::abs(e.ipow) == 2) {
    put(Unit::Listing, fixfmt::write("(4I4,I6,13X,F13.4,F14.4,20X,2F14.4,F14.5)", h, k, l, ivk, J.Arrays.MLT(i, p), r.Ic, r.Imag, J.Arrays.FF(i, p),
                                     J.Arrays.CORR(i, p), J.Arrays.REFS(i, 4, p)));
    put(Unit::Listing, fixfmt::write("(22X,2F13.4,14X,F14.4,A)", Fo, e.Isum, dif, r.mark));
  } else if (e.flip) {
    put(Unit::Listing, fixfmt::write("(4I4,I6,8F12.4,A,2F14.5)", h, k, l, ivk, cod, Fo, J.Arrays.FF(i, p), dif, J.Arrays.GGI(i, p), J.Arrays.CCI(i, p),
                                     J.Arrays.ASFA(i, p), J.Arrays.BSFA(i, p), J.Arrays.CORR(i, p), r.mark, J.Arrays.REFS(i, 4, p), J.Arrays.GAM(i, p)));
    if (J.Control.Hkl(p) == 2)
      put(Unit::Hkl, fixfmt::write("(3I4,I6,8F12.4,A,2F14.5)", h, k, l, cod, Fo, J.Arrays.FF(i, p), dif, J.Arrays.GGI(i, p), J.Arrays.CCI(i, p),
                                   J.Arrays.ASFA(i, p), J.Arrays.BSFA(i, p), J.Arrays.CORR(i, p), r.mark, J.Arrays.REFS(i, 4, p), J.Arrays.GAM(i, p)));
  } else {
    put(Unit::Listing, fixfmt::write("(4I4,I6,2F13.4,2F14.4,F12.5,A,2F14.5)", h, k, l, ivk, cod, Fo, r.Ic, r.Imag, dif, J.Arrays.CORR(i, p),
                                     r.mark, J.Arrays.REFS(i, 4, p), r.L));
  }
  if (e.ipow == 0 && e.bad_open && std::fabs(dif) > 0.60 * e.max_dif)
    put(77, fixfmt::write("(4I4,I6,2F13.4,F14.4)", h, k, l, ivk, cod, Fo, r.Ic, dif));
}

// Mode 1: the entries of the Fourier file of an observation: its cluster's members, each
// with its share of the observation, or the magnetic structure factor of a flipping ratio.
void fourier_entries(Flip_Evaluation& e, const Flip_Reflection& r, const Flip_Comparison& c) {
  job::Refinement_Job& J = e.J;
  const int p = e.p, i = r.i;
  struct Entry {
    int h, k, l;
    double A, B, Fc, Fo, phi, sig, stl;
  };
  std::vector<Entry> entries;
  if (e.flip) {
    const double a = J.Arrays.ASFA(i, p), b = J.Arrays.BSFA(i, p), m = std::sqrt(a * a + b * b);
    entries.push_back({r.h, r.k, r.l, a, b, m, m, J.Arrays.FHASEN(i, p) * 57.29578, 1.0e-6, J.Arrays.REFS(i, 4, p)});
  } else {
    const double Fo = c.Fo, sg = c.sg;
    const double ratio = e.Isum > 0.0 ? std::sqrt(std::max(Fo, 0.0) / e.Isum) : 1.0;
    for (int j = e.start != 0 ? e.start : i; j >= i; --j) {
      if (J.Arrays.ICOD(j, p) == 0) continue;
      int f2 = 0, w2 = 0, hj = 0, kj = 0, lj = 0;
      Unpack_Reflection(J.Arrays.IREFS(j, p), f2, w2, hj, kj, lj);
      const double Fc = std::sqrt(std::max(J.Arrays.FF(j, p), 0.0)), Fom = Fc * ratio;
      // sigma(|Fo|) = |Fo| sigma(Fo^2) / (2 Fo^2): propagated from the closing observation. A
      // sigma divided again by the scale and correction of the member would no longer be in
      // units of |Fo| and would shrink as |Fc| grows.
      const double sig = Fo > 0.0 ? std::max(0.001 * Fom, Fom * sg / (2.0 * Fo)) : 0.001 * Fom;
      entries.push_back({hj, kj, lj, J.Arrays.ASFA(j, p), J.Arrays.BSFA(j, p), Fc, Fom, J.Arrays.FHASEN(j, p) * 57.29578, sig, J.Arrays.REFS(j, 4, p)});
    }
  }
  for (const Entry& x : entries) {
    switch (std::abs(J.Control.Fou(p))) {
      case 1: put(Unit::Fou, fixfmt::write("(3I5,4F10.4)", x.h, x.k, x.l, x.Fc, x.phi, x.Fo, x.sig)); break;
      case 2: put(Unit::Fou, fixfmt::write("(3I4,2F8.2)", x.h, x.k, x.l, x.Fo, x.sig)); break;
      case 3: put(Unit::Fou, fixfmt::write("(3I4,3F10.4,F8.5)", x.h, x.k, x.l, x.A, x.B, x.Fo, x.stl)); break;
      case 4: put(Unit::Fou, fixfmt::write("(3I4,3F12.4)", x.h, x.k, x.l, x.Fo, x.Fc, x.phi)); break;
      case 5:
        if (J.Control.Fou(p) == 5)
          J.Cycle.Fourier_Merge_Lines.push_back(fixfmt::write("(3I4,5F14.6)", x.h, x.k, x.l, x.Fc, x.phi, x.Fo, x.sig, x.stl));
        else
          put(Unit::Fou, fixfmt::write("(3I4,5F14.6)", x.h, x.k, x.l, x.Fc, x.phi, x.Fo, x.sig, x.stl));
        break;
      default: break;
    }
  }
}

// Reflection i: its calculated value into the open cluster; a member of a cluster waits for
// the observation that closes it.
void visit_reflection(Flip_Evaluation& e, int i) {
  job::Refinement_Job& J = e.J;
  const int p = e.p;
  Flip_Reflection r;
  r.i = i;
  int f = 0, wv = 0;
  Unpack_Reflection(J.Arrays.IREFS(i, p), f, wv, r.h, r.k, r.l);
  r.ivk = J.Arrays.IHKL(i, p), r.cod = J.Arrays.ICOD(i, p);
  calculated_value(e, r);
  e.Isum += r.Ic;
  r.text = "  " + Extra_SX_Info_Text(J, p, i);
  if (J.Arrays.FOBS(i, p) < 0.0 && std::abs(e.ipow) >= 1) {
    if (e.start == 0) e.start = i;
    if (e.final_mode) member_line(e, r);
    return;
  }
  Flip_Comparison c = compare_observation(e, r);
  if (e.mode == 0) J.Reflections.Max_Dif_Sig = std::max(J.Reflections.Max_Dif_Sig, std::fabs(c.dif));
  if (e.final_mode) {
    reflection_lines(e, r, c);
    if (J.Control.Fou(p) != 0 && J.Control.Cry != Cry_Powder_Refinement && file_units::is_connected(Unit::Fou)) fourier_entries(e, r, c);
  }
  e.Isum = 0.0;
  e.start = 0;
}

// After the loop: the sorted .prf rows (mode 1), the live display, then the merged Fourier
// file and the closings (mode 1).
void close_final_files(Flip_Evaluation& e, int progress) {
  job::Refinement_Job& J = e.J;
  const int p = e.p;
  if (e.final_mode && J.Control.Prf(p) != 0 && !e.rows.empty()) {
    std::vector<std::size_t> idx(e.rows.size());
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return e.rows[a].v[0] < e.rows[b].v[0]; });
    for (std::size_t a : idx) {
      const Plot_Row& rw = e.rows[a];
      put(Unit::Prf, fixfmt::write(e.flip ? "(F12.5,4F12.6,3I4,I5,A)" : "(F12.5,4F12.2,3I4,I5,A)", rw.v, rw.hkl, trimmed(rw.text)));
    }
  }
  if (live_points(e) && p == std::max(1, J.Reader.Plot_Pattern)) {
    J.Control.NPTS(p) = e.shown;
    Show_Progress(J, progress);
  }
  if (!e.final_mode) return;
  if (J.Control.Fou(p) == 5 && J.Control.Cry != Cry_Powder_Refinement && e.n == J.Control.Nph && file_units::is_connected(Unit::Fou)) {
    for (const std::string& l : Merge_Reflections(J, J.Cycle.Fourier_Merge_Lines, 1)) put(Unit::Fou, l);
    J.Cycle.Fourier_Merge_Lines.clear();
    Close_Result_File(J, Unit::Fou);
  }
  if (e.bad_open) Close_Result_File(J, 77);
  if (J.Control.Prf(p) != 0) Close_Result_File(J, Unit::Prf);
}

// The agreement factors of the evaluation, all and by part (fundamental, satellite).
struct Flip_Factors {
  double RF2 = 0.0, RF2w = 0.0, RF = 0.0, chi2 = 0.0, RFlip = 0.0, RFlipW = 0.0;
  std::array<double, 2> pRF{}, pRF2{}, pRF2w{};
};

// The factors, stored with the phase and pattern.
Flip_Factors agreement_factors(Flip_Evaluation& e) {
  job::Refinement_Job& J = e.J;
  Integrated_Stats_Type& st = e.st;
  // P: the refined parameters that belong to the phase, as the set-up counts them.
  const int N = st.Nobs, P = J.Setup.Refined_Atom_Params(e.n);
  auto ratio = [](double a, double b) { return b != 0.0 ? a / b : 0.0; };
  Flip_Factors f;
  f.RF2 = 100.0 * ratio(e.A2, st.SumF2);
  f.RF2w = 100.0 * std::sqrt(ratio(e.W, st.SumWFo2));
  f.RF = 100.0 * ratio(e.A1, st.SumF);
  // Without degrees of freedom (N <= P) the sum itself stands for chi2: the quotient would be
  // infinite or negative, and it scales the next variances and joins the global chi2.
  f.chi2 = N - P > 0 ? e.W / (N - P) : e.W;
  st.Chi2 = f.chi2;
  st.RF2 = f.RF2;
  for (std::size_t q = 0; q < 2; ++q)
    if (st.SumF_Part[q] > 1.0) {
      f.pRF[q] = 100.0 * e.A1p[q] / st.SumF_Part[q];
      f.pRF2[q] = 100.0 * ratio(e.A2p[q], st.SumF2_Part[q]);
      f.pRF2w[q] = 100.0 * std::sqrt(ratio(e.Wp[q], st.SumWFo2_Part[q]));
    }
  f.RFlip = 100.0 * e.A2 / std::max(1.0, st.SumFlip);
  f.RFlipW = 100.0 * std::sqrt(e.W / std::max(1.0, st.SumFlipW));
  if (e.final_mode)
    J.Results.Int_Agreement(e.n, e.p) = {.Known = true, .With_RF = !e.flip && std::abs(e.ipow) < 2, .Flipping = e.flip,
                                         .Nobs = N, .RF = f.RF, .RF2 = f.RF2, .RF2w = f.RF2w, .Chi2 = f.chi2};
  return f;
}

// The block of factors of the listing and the summary.
std::string factor_block(const Flip_Evaluation& e, const Flip_Factors& f) {
  if (std::abs(e.ipow) >= 2)
    return fixfmt::write("(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    Chi2(Intens): ',g10.3)",
                         e.n, f.RF2, f.RF2w, f.chi2);
  if (e.flip)
    return fixfmt::write(
        "(' => Phase:',i3/' =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        = ',g11.4/"
        "' =>    RFlipW-factor     = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})     = ',g11.4/"
        "' =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}    = ',g11.4/"
        "' =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|1.0-Flipobs|^2}) = ',g11.4/"
        "' =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  = ',g11.4)",
        e.n, f.RFlip, f.RFlipW, f.RF2, f.RF2w, f.chi2);
  return fixfmt::write(
      "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    RF  -factor : ',g10.3/' =>    Chi2(Intens): ',g10.3)",
      e.n, f.RF2, f.RF2w, f.RF, f.chi2);
}

bool with_vectors(const Flip_Evaluation& e) { return e.pf.Nvk > 0 && !e.flip && std::abs(e.ipow) < 2; }

// Mode 0: the factors on the screen and in the listing.
void cycle_factors(Flip_Evaluation& e, const Flip_Factors& f) {
  job::Refinement_Job& J = e.J;
  Write_Message_Num(J, " => Phase:", e.n, 0.0, 1);
  if (e.flip && std::abs(e.ipow) < 2) {
    Write_Message_Num(J, " =>    R(Flip)   -factor : ", 0, f.RFlip, 2);
    Write_Message_Num(J, " =>    R(Flip)W  -factor : ", 0, f.RFlipW, 2);
    Write_Message_Num(J, " =>    R(1-Flip) -factor : ", 0, f.RF2, 2);
    Write_Message_Num(J, " =>    R(1-Flip)W-factor : ", 0, f.RF2w, 2);
    Write_Message_Num(J, " =>    Chi2(I+/I-)       : ", 0, f.chi2, 2);
  } else {
    Write_Message_Num(J, " =>    RF2 -factor : ", 0, f.RF2, 2);
    Write_Message_Num(J, " =>    RF2w-factor : ", 0, f.RF2w, 2);
    if (std::abs(e.ipow) < 2) Write_Message_Num(J, " =>    RF  -factor : ", 0, f.RF, 2);
    Write_Message_Num(J, " =>    Chi2(Intens): ", 0, f.chi2, 2);
    if (with_vectors(e)) {
      Write_Message_Num(J, " => RF2-satellites : ", 0, f.pRF2[1], 2);
      Write_Message_Num(J, " => RF -satellites : ", 0, f.pRF[1], 2);
    }
  }
  put(Unit::Listing, factor_block(e, f));
}

// Mode 1: the factors in the summary and the listing, and the merge of a magnetic phase.
void final_factors(Flip_Evaluation& e, const Flip_Factors& f) {
  job::Refinement_Job& J = e.J;
  const std::string head = fixfmt::write("(/,A)", "     -----------------------------------------------------") + "\n" +
                           fixfmt::write("(A,I3)", "     R-Factors and Chi2 for Integrated Intensity Pattern #", e.p) + "\n" +
                           "     -----------------------------------------------------";
  put(Unit::Listing, head);
  put(Unit::Summary, head);
  const std::string block = factor_block(e, f);
  put(Unit::Summary, block);
  put(Unit::Listing, block);
  if (with_vectors(e)) {
    for (int u : {Unit::Summary, Unit::Listing}) {
      put(u, fixfmt::write("(A,G10.3)", " =>    RF2 - fundamental reflections: ", f.pRF2[0]));
      put(u, fixfmt::write("(A,G10.3)", " =>    RF  - fundamental reflections: ", f.pRF[0]));
      put(u, fixfmt::write("(A,G10.3)", " =>    RF2w- fundamental reflections: ", f.pRF2w[0]));
    }
    for (int u : {Unit::Summary, Unit::Listing}) {
      put(u, fixfmt::write("(A,G10.3)", " =>    RF2 - satellite   reflections: ", f.pRF2[1]));
      put(u, fixfmt::write("(A,G10.3)", " =>    RF  - satellite   reflections: ", f.pRF[1]));
      put(u, fixfmt::write("(A,G10.3)", " =>    RF2w- satellite   reflections: ", f.pRF2w[1]));
    }
  }
  if ((std::abs(e.pf.Jbt) == Jbt_Magnetic || std::abs(e.pf.Jbt) == Jbt_Magnetic_User_Model) && J.Reader.Mag_Merge(e.n) != 0) {
    double rf = 0.0;
    Write_Merged_Int(J, e.p, e.n, rf);
  }
}

}  // namespace

void Calc_Rfactors_Flip(job::Refinement_Job& J, int pattern, int phase, int mode, int n_arg, double& chi2_out) {
  const int p = pattern, n = phase;
  Flip_Evaluation e{J, p, n, mode, J.Reflections.Int_Stats(n, p), J.Control.Phase_Flags(n)};
  e.ipow = J.Reflections.Int_Data_Type(n, p);
  e.flip = e.st.Itypdata == 2;
  e.maxr = J.Run_Dimensions.MaxREFLX, e.maxp = J.Run_Dimensions.MaxPOINT;
  Integrated_Range(J, p, n, e.first, e.last);
  e.T = total_integrated(J, p);
  domain_fractions(e);
  e.st.SumWFo2 = 0.0;
  e.st.SumWFo2_Part = {0.0, 0.0};
  if (mode == 0) J.Reflections.Max_Dif_Sig = 0.0;
  e.max_dif = J.Reflections.Max_Dif_Sig;
  e.l2 = pnum(J, n, Lambda2_Slot, p) != 0 || pv(J, n, Lambda2_Slot, p) > 0.0001;
  e.x2 = pv(J, n, Lambda2_Slot, p);
  e.final_mode = mode == 1;
  if (e.final_mode) open_final_files(e);
  for (int i = e.last; i >= e.first; --i) visit_reflection(e, i);
  close_final_files(e, n_arg);
  const Flip_Factors f = agreement_factors(e);
  chi2_out = f.chi2;
  if (mode == 0) cycle_factors(e, f);
  else if (mode == 1) final_factors(e, f);
  // The file of calculated data of a simulation.
  if (J.Control.Cry == Cry_Single_Crystal) Write_Simulated_Int(J, n, p);
}

}  // namespace tavrel
