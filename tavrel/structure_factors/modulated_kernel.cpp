// Kernel of commensurately modulated phases: the displacement waves summed over the
// commensurate supercell, operator by operator, atom by atom.
#include "tavrel/structure_factors/modulated_kernel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/model/reflection_lists_types.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/structure_factors/object_form_factors.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace tavrel {

namespace {

constexpr double Two_Pi = 6.283185307179586;
constexpr int Slots = 64;

// Denominator of the first fraction n/q (n 1..500, q 2..1000) within 0.001 of |k|; 1 when
// none is (the component is then taken as it stands, in one cell).
std::vector<char>& phases_reduced(job::Refinement_Job& J) { return J.Caches.Modulated.phases_reduced; }

// Denominator of the first fraction p/q within 0.001 of |k| (the smallest numerator 1..500, then
// the smallest denominator 2..1000 for it; so 0.9995 gives 2 through 2/2). A component for which
// none exists (larger than 1) takes the denominator of its fractional part, or 1.
int denominator(double k) {
  double x = std::fabs(k);
  for (int pass = 0; pass < 2; ++pass) {
    for (int p = 1; p <= 500; ++p)
      for (int q = 2; q <= 1000; ++q)
        if (std::fabs(static_cast<double>(p) / q - x) < 0.001) return q;
    x -= std::floor(x);
  }
  return 1;
}

// A wave of an atom: its vector, its seven values and the slot of the first.
struct Wave {
  int vector, slot;
  double R[3], I[3], phase;
};

// The phase's own propagation vectors: the first half of the list when it also holds the -k.
int modulation_vectors(job::Refinement_Job& J, int phase) {
  const int n = std::clamp(J.Control.Phase_Flags(phase).Nvk, 0, Max_Prop_Vectors);
  return J.Control.Minus_K_Flag(phase) == "Y" ? n / 2 : n;
}

// Magnetic phases refined as cycles: reduced once to their fractional part.
void reduce_cycle_phase(job::Refinement_Job& J, int phase, int offset, int na) {
  auto& reduced = phases_reduced(J);
  if (phase >= 1 && phase <= NPHT && reduced[static_cast<std::size_t>(phase)] == 0) {
    for (int g = offset + 1; g <= offset + na; ++g)
      if (J.Control.Atom_Params.Num(g, 12) != 0) {
        double& v = J.Control.Atom_Params.Value(g, 12);
        v -= std::trunc(v);
      }
    reduced[static_cast<std::size_t>(phase)] = 1;
  }
}

// Per operator: h R, h t, and h D_sm with the phase psi_sm of each displacement matrix.
struct Op {
  std::array<double, 3> hr;
  double ht;
  std::array<std::array<double, 3>, 8> pd;
  std::array<double, 8> psi;
};

std::vector<Op> operator_terms(job::Refinement_Job& J, int phase, const std::array<double, 3>& h, int nops, int depmat) {
  const auto& grp = J.Control.Phase_Space_Groups(phase);
  const Phase_Model_Data_Type& md = J.Control.Phase_Model_Data(phase);
  std::vector<Op> ops(static_cast<std::size_t>(nops));
  for (int s = 0; s < nops; ++s) {
    const auto& op = grp.Ops[static_cast<std::size_t>(s)];
    Op& o = ops[static_cast<std::size_t>(s)];
    o.ht = 0.0;
    for (int c = 0; c < 3; ++c) {
      o.hr[c] = h[0] * op.Rotation[0][c] + h[1] * op.Rotation[1][c] + h[2] * op.Rotation[2][c];
      o.ht += h[c] * op.Translation[c];
    }
    for (int k = 0; k < depmat; ++k) {
      const int code = s < 48 ? md.Dep_Rot[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)] : 0;
      o.psi[k] = s < 48 ? md.Dep_Phase[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)] : 0.0;
      o.pd[k] = {0.0, 0.0, 0.0};  // a code naming no matrix moves nothing
      if (code == 0 || std::abs(code) > 36) continue;
      const auto& D = KSX_Crystallographic_Symmetry::Rotation_Tables[static_cast<std::size_t>(std::abs(code) - 1)];
      const double sg = code < 0 ? -1.0 : 1.0;
      for (int c = 0; c < 3; ++c) o.pd[k][c] = sg * (h[0] * D[0][c] + h[1] * D[1][c] + h[2] * D[2][c]);
    }
  }
  return ops;
}

}  // namespace

void Calc_Cell_Multipliers(job::Refinement_Job& J, int phase, int count, std::array<int, 3>& m) {
  m = {1, 1, 1};
  const int n = std::min(count, Max_Prop_Vectors);
  for (int j = 0; j < 3; ++j)
    for (int i = 1; i <= n; ++i) {
      const double k = J.Control.Prop_Vectors.Value(j + 1, i, phase);
      const int d = J.Reader.Mag_Vector_Flag(phase, i) != 0 || KSX_Math_General::zbelongn(k) ? 1 : denominator(k);
      m[static_cast<std::size_t>(j)] = KSX_Math_General::ppcm(d, m[static_cast<std::size_t>(j)]);
    }
}

std::array<int, 3> Commensurate_Cell(job::Refinement_Job& J, int phase) {
  std::array<int, 3> L;
  Calc_Cell_Multipliers(J, phase, std::max(modulation_vectors(J, phase), 1), L);
  return L;
}

void Calc_SF_Nuclear_Mag(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat, int offset,
                         int cen, const std::array<double, 3>& h, double s2, double& result) {
  const int p = pattern, i = reflection;
  const Phase_Flags_Type& fl = J.Control.Phase_Flags(phase);
  const bool deriv = J.Control.Nref_Par != 0 && std::abs(J.Control.Cry) < Cry_Global_Search && nat > 0;
  const int na = std::max(nat, 0);
  const int nops = std::clamp(nsym, 0, 48);
  const int depmat = std::clamp(fl.DepMat, 0, 8);

  reduce_cycle_phase(J, phase, offset, na);

  const std::array<int, 3> L = Commensurate_Cell(J, phase);
  const int ncell = L[0] * L[1] * L[2];
  const double norm = 1.0 / (ncell * (cen == 2 ? 2.0 : 1.0));
  const std::array<double, 3> e = J.Control.Phase_Cells(phase).cell_len;
  const int nk = modulation_vectors(J, phase);

  const std::vector<Op> ops = operator_terms(J, phase, h, nops, depmat);

  struct Atom_Sums {
    double C = 0.0, S = 0.0, w = 0.0, T = 0.0, f = 1.0, fpp = 0.0;
    std::array<double, Slots + 1> dC{}, dS{};
  };
  std::vector<Atom_Sums> sums(static_cast<std::size_t>(na));
  Object_Derivs dffr{}, dffi{};
  std::array<double, Slots + 1> dth{}, dthi{};  // d theta / d slot of the direct and image terms
  double A = 0.0, B = 0.0, App = 0.0, Bpp = 0.0;
  for (int a = 0; a < na; ++a) {
    const int g = offset + 1 + a;
    Atom_Sums& at = sums[static_cast<std::size_t>(a)];
    const int sp = J.Structure.Atom_Species(g, 1, p);
    if (sp > 0) species_scattering_factor(J, p, phase, sp, s2, at.f, at.fpp, true);
    std::vector<Wave> waves;
    for (int w = 1; w <= std::min(J.Control.Atom_Nki(g), Max_Further_K); ++w) {
      const int slot = 19 + 7 * (w - 1);
      Wave wv{J.Control.Atom_Dvek(w, g), slot, {}, {}, J.Control.Atom_Params.Value(g, slot + 6)};
      for (int c = 0; c < 3; ++c) wv.R[c] = J.Control.Atom_Params.Value(g, slot + c), wv.I[c] = J.Control.Atom_Params.Value(g, slot + 3 + c);
      if (wv.vector >= 1 && wv.vector <= nk) waves.push_back(wv);
    }
    const double x[3] = {J.Control.Atom_Params.Value(g, 1), J.Control.Atom_Params.Value(g, 2), J.Control.Atom_Params.Value(g, 3)};
    double beta[6];
    for (int q = 0; q < 6; ++q) beta[q] = J.Control.Atom_Params.Value(g, Slot_Beta + q);
    for (int s = 0; s < nops; ++s) {
      const Op& o = ops[static_cast<std::size_t>(s)];
      const auto& hr = o.hr;
      const double pr[6] = {hr[0] * hr[0], hr[1] * hr[1], hr[2] * hr[2], hr[0] * hr[1], hr[0] * hr[2], hr[1] * hr[2]};
      double arg = 0.0;
      for (int q = 0; q < 6; ++q) arg += (q < 3 ? 1.0 : 2.0) * beta[q] * pr[q];
      const double taniso = std::exp(-arg);
      double ffr = 1.0, ffi = 0.0;
      if (sp < 0) Get_Object_FF(J, p, phase, sp, g, s2, hr, ffr, ffi, deriv ? &dffr : nullptr, deriv ? &dffi : nullptr);
      const double t = taniso * ffr;
      const double th0 = Two_Pi * (hr[0] * x[0] + hr[1] * x[1] + hr[2] * x[2] + o.ht);
      for (int nx = 0; nx < L[0]; ++nx)
        for (int ny = 0; ny < L[1]; ++ny)
          for (int nz = 0; nz < L[2]; ++nz) {
            const double n[3] = {double(nx), double(ny), double(nz)};
            const double hn = Two_Pi * (h[0] * n[0] + h[1] * n[1] + h[2] * n[2]);
            double D = 0.0, Di = 0.0;
            if (deriv) dth.fill(0.0), dthi.fill(0.0);
            for (const Wave& wv : waves) {
              const int mv = wv.vector;
              // A wave of a vector beyond the phase's displacement matrices has no matrix to
              // take: it moves nothing rather than read a matrix that is not there.
              if (mv > depmat) continue;
              const auto& pd = o.pd[static_cast<std::size_t>(mv - 1)];
              const double alpha = Two_Pi * (wv.phase + o.psi[static_cast<std::size_t>(mv - 1)]);
              double kn = 0.0;
              for (int c = 0; c < 3; ++c) kn += J.Control.Prop_Vectors.Value(c + 1, mv, phase) * n[c];
              const double kappa = Two_Pi * kn;
              const double cd = std::cos(kappa + alpha), sd = std::sin(kappa + alpha);
              // The image: the inverted atom of cell -n, displaced by minus the wave there. A
              // wave phase taken at +n and shifted by the sum of the components of k would
              // place images that no inversion of the crystal produces (wrong intensities for
              // every centric modulated phase), so the image takes the wave at -n.
              const double ci = std::cos(alpha - kappa), si = std::sin(alpha - kappa);
              for (int c = 0; c < 3; ++c) {
                const double pe = Two_Pi * pd[c] / e[c];
                D += pe * (wv.R[c] * cd + wv.I[c] * sd);
                Di -= pe * (wv.R[c] * ci + wv.I[c] * si);
                if (deriv) {
                  dth[wv.slot + c] += pe * cd, dth[wv.slot + 3 + c] += pe * sd;
                  dthi[wv.slot + c] -= pe * ci, dthi[wv.slot + 3 + c] -= pe * si;
                  dth[wv.slot + 6] += Two_Pi * pe * (-wv.R[c] * sd + wv.I[c] * cd);
                  dthi[wv.slot + 6] -= Two_Pi * pe * (-wv.R[c] * si + wv.I[c] * ci);
                }
              }
            }
            const double th = th0 + hn + D;
            const double c = std::cos(th), sn = std::sin(th);
            at.C += t * c * norm, at.S += t * sn * norm;
            double ci = 0.0, si = 0.0;
            if (cen == 2) {
              const double thi = -th0 + hn + Di;
              ci = std::cos(thi), si = std::sin(thi);
              at.C += t * ci * norm, at.S += t * si * norm;
            }
            if (!deriv) continue;
            for (int u = 0; u < 3; ++u) dth[1 + u] = Two_Pi * hr[u], dthi[1 + u] = -Two_Pi * hr[u];
            for (int q = 1; q <= Slots; ++q) {
              if (dth[q] != 0.0 || dthi[q] != 0.0) {
                at.dC[q] -= t * norm * (sn * dth[q] + (cen == 2 ? si * dthi[q] : 0.0));
                at.dS[q] += t * norm * (c * dth[q] + (cen == 2 ? ci * dthi[q] : 0.0));
              }
            }
            // Betas and object parameters act on t.
            const double cc = c + (cen == 2 ? ci : 0.0), ss = sn + (cen == 2 ? si : 0.0);
            for (int q = 0; q < 6; ++q) {
              const double dt = -(q < 3 ? 1.0 : 2.0) * pr[q] * t;
              at.dC[13 + q] += dt * cc * norm, at.dS[13 + q] += dt * ss * norm;
            }
            if (sp < 0)
              for (int q = 19; q <= Slots; ++q) {
                const double dt = taniso * dffr[static_cast<std::size_t>(q - 1)];
                if (dt == 0.0) continue;
                at.dC[q] += dt * cc * norm, at.dS[q] += dt * ss * norm;
              }
          }
    }
    at.T = std::exp(-J.Control.Atom_Params.Value(g, Slot_Biso) * s2);
    at.w = J.Control.Atom_Params.Value(g, Slot_Occ) * at.T;
    A += at.w * at.f * at.C, B += at.w * at.f * at.S;
    App += at.w * at.fpp * at.C, Bpp += at.w * at.fpp * at.S;
  }

  const int irf = J.Control.Irf(phase, p);
  if (irf == 3 || irf == -4) {
    A += J.Arrays.ASFA(i, p);
    B += J.Arrays.BSFA(i, p);
  } else {
    J.Arrays.ASFA(i, p) = A - Bpp;
    J.Arrays.BSFA(i, p) = B + App;
  }
  const double P = A - Bpp, Q = B + App, Iplus = P * P + Q * Q;
  if (J.Control.Fou(p) != 0) {
    double om = Iplus >= 0.00001 ? std::asin(std::clamp(Q / std::sqrt(Iplus), -1.0, 1.0)) : 0.0;
    if (P < 0.0) om = M_PI - om;
    if (om < 0.0) om += 2.0 * M_PI;
    J.Arrays.FHASEN(i, p) = om;
  }
  const bool single = std::abs(irf) == 4 && std::abs(J.Reflections.Int_Data_Type(phase, p)) < 2;
  result = (single ? Iplus : A * A + B * B + App * App + Bpp * Bpp);
  if (!deriv) return;

  for (int a = 0; a < na; ++a) {
    const int g = offset + 1 + a;
    const Atom_Sums& at = sums[static_cast<std::size_t>(a)];
    const double wf = at.w * at.f, wfpp = at.w * at.fpp;
    // d result / dC and / dS of the atom, and / dw.
    double gC, gS, gw;
    if (single) {
      gC = 2.0 * (P * wf + Q * wfpp), gS = 2.0 * (-P * wfpp + Q * wf);
      gw = 2.0 * (P * (at.f * at.C - at.fpp * at.S) + Q * (at.f * at.S + at.fpp * at.C));
    } else {
      gC = 2.0 * (A * wf + App * wfpp), gS = 2.0 * (B * wf + Bpp * wfpp);
      gw = 2.0 * (A * at.f * at.C + B * at.f * at.S + App * at.fpp * at.C + Bpp * at.fpp * at.S);
    }
    const auto add = [&](int slot, double v) {
      const int n = J.Control.Atom_Params.Num(g, slot);
      // The whole multiplier, as the shift rule applies it (its sign alone would be no derivative
      // by the parameter where its places differ in size: a plainly wrong result).
      if (n != 0) J.Arrays.DERIV(n) += J.Control.Atom_Params.Code(g, slot) * v;
    };
    for (int q = 1; q <= Slots; ++q) {
      if (J.Control.Atom_Params.Num(g, q) == 0 || q == Slot_Biso || q == Slot_Occ) continue;
      if (q >= 6 && q <= 12) continue;  // the moment: the magnetic kernel's
      add(q, gC * at.dC[q] + gS * at.dS[q]);
    }
    add(Slot_Biso, gw * (-s2 * at.w));
    add(Slot_Occ, gw * at.T);
  }
}

}  // namespace tavrel
