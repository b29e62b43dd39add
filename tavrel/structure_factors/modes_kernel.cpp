// The plain nuclear sum (atom by atom, objects evaluated per operator) and the kernel of
// symmetry-mode phases built on it.
#include "tavrel/structure_factors/modes_kernel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/model/reflection_lists_types.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/structure_factors/object_form_factors.h"
#include "tavrel/structure_factors/scattering_tables.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr double Two_Pi = 6.283185307179586;
using modes_kernel::Slots;
using modes_kernel::Atom_Sums;


}  // namespace

void Calc_SF_Plain(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                   const std::array<double, 3>& h, double s2, double& result, const double* pos,
                   double* dpos) {
  const int p = pattern, i = reflection;
  const auto& grp = J.Control.Phase_Space_Groups(phase);
  const double m = Phase_Lattice_Count(J, phase) * (cen == 2 ? 2.0 : 1.0);
  const double m2 = m * m;
  const bool acentric = cen != 2;
  const bool deriv = J.Control.Nref_Par != 0 && std::abs(J.Control.Cry) < Cry_Global_Search && J.Control.Fixed_Structure(phase) == 0 && nat > 0;
  const int nred = std::clamp(nsym, 0, 96);
  const int nops = cen == 0 ? std::min(2 * nred, 192) : nred;
  const int na = std::max(nat, 0);

  // The derivative pieces are cleared only where they are used: slots 1-18 with derivatives,
  // and the object slots of object atoms.
  std::vector<Atom_Sums>& sums = J.Caches.Modes.sums;
  if (sums.size() < static_cast<std::size_t>(na)) sums.resize(static_cast<std::size_t>(na));
  double S[9] = {};  // S[1..8]
  Object_Derivs dffr{}, dffi{};
  for (int a = 0; a < na; ++a) {
    const int g = offset + 1 + a;
    Atom_Sums& at = sums[static_cast<std::size_t>(a)];
    at.ar = at.ai = at.br = at.bi = 0.0;
    const int k = J.Structure.Atom_Species(g, 1, p);
    if (deriv) {
      const std::size_t n = k < 0 ? Slots + 1 : 19;
      std::fill_n(at.dar.begin(), n, 0.0), std::fill_n(at.dai.begin(), n, 0.0);
      std::fill_n(at.dbr.begin(), n, 0.0), std::fill_n(at.dbi.begin(), n, 0.0);
    }
    double f = 1.0, fpp = 0.0;
    if (k > 0) species_scattering_factor(J, p, phase, k, s2, f, fpp, true);
    const bool object = k < 0;
    const bool harmonic = object && fixfmt::trimmed(J.Control.Atom_Typ(g)) == "SASH";
    const double x[3] = {pos ? pos[3 * a] : J.Control.Atom_Params.Value(g, Slot_X),
                         pos ? pos[3 * a + 1] : J.Control.Atom_Params.Value(g, Slot_Y),
                         pos ? pos[3 * a + 2] : J.Control.Atom_Params.Value(g, Slot_Z)};
    double beta[6];
    for (int q = 0; q < 6; ++q) beta[q] = J.Control.Atom_Params.Value(g, Slot_Beta + q);
    // Slots 13 to 64 (betas, object parameters) are derived for N_t 2 and above.
    const bool slot_deriv = deriv && J.Control.Atom_N_t(g) >= 2;
    int in = J.Control.Atom_In(g), fin = J.Control.Atom_Fin(g);
    if (in == 0 || fin == 0) in = 1, fin = nred;
    for (int j = 0; j < nops; ++j) {
      const int red = j % std::max(nred, 1) + 1;
      if (red < in || red > fin) continue;
      const auto& op = grp.Ops[static_cast<std::size_t>(j)];
      std::array<double, 3> hr;
      for (int c = 0; c < 3; ++c)
        hr[c] = h[0] * op.Rotation[0][c] + h[1] * op.Rotation[1][c] + h[2] * op.Rotation[2][c];
      const double ht = h[0] * op.Translation[0] + h[1] * op.Translation[1] + h[2] * op.Translation[2];
      const double pr[6] = {hr[0] * hr[0], hr[1] * hr[1], hr[2] * hr[2],
                            hr[0] * hr[1], hr[0] * hr[2], hr[1] * hr[2]};
      double arg = 0.0;
      for (int q = 0; q < 6; ++q) arg += (q < 3 ? 1.0 : 2.0) * beta[q] * pr[q];
      const double T = arg == 0.0 ? 1.0 : std::exp(-arg);
      double ffr = 1.0, ffi = 0.0;
      if (object) {
        Object_Derivs* dr = deriv ? &dffr : nullptr;
        Object_Derivs* di = deriv ? &dffi : nullptr;
        if (harmonic) Calc_Object_Harmonics(J, p, phase, k, g, s2, hr, ffr, ffi, dr, di);
        else Get_Object_FF(J, p, phase, k, g, s2, hr, ffr, ffi, dr, di);
      }
      const double phi = Two_Pi * (hr[0] * x[0] + hr[1] * x[1] + hr[2] * x[2] + ht);
      const double c = std::cos(phi), s = std::sin(phi);
      at.ar += T * ffr * c;
      at.ai += T * ffi * c;
      if (acentric) at.br += T * ffr * s, at.bi += T * ffi * s;
      if (!deriv) continue;
      // d(cos phi)/dx_u = -2 pi h'_u sin phi, d(sin phi)/dx_u = 2 pi h'_u cos phi; the sine
      // sums (and their pieces) stay 0 for a centric group.
      const double cs = acentric ? c : 0.0, sn = acentric ? s : 0.0;
      for (int u = 0; u < 3; ++u) {
        at.dar[1 + u] -= Two_Pi * hr[u] * T * ffr * s;
        at.dai[1 + u] -= Two_Pi * hr[u] * T * ffi * s;
        at.dbr[1 + u] += Two_Pi * hr[u] * T * ffr * cs;
        at.dbi[1 + u] += Two_Pi * hr[u] * T * ffi * cs;
      }
      if (slot_deriv)
        for (int q = 0; q < 6; ++q) {
          const double d = -(q < 3 ? 1.0 : 2.0) * pr[q] * T;
          at.dar[13 + q] += d * ffr * c;
          at.dai[13 + q] += d * ffi * c;
          at.dbr[13 + q] += d * ffr * sn;
          at.dbi[13 + q] += d * ffi * sn;
        }
      // An object's parameters take their derivative pieces whatever the size of its form
      // factor for the operator: left out where |ffr| or |ffi| is small (a shell at a node of
      // its form factor), the derivative would not be that of the value returned.
      if (object && slot_deriv)
        for (int q = 19; q <= Slots; ++q) {
          const double dr = dffr[static_cast<std::size_t>(q - 1)], di = dffi[static_cast<std::size_t>(q - 1)];
          if (dr == 0.0 && di == 0.0) continue;
          at.dar[q] += T * c * dr;
          at.dai[q] += T * c * di;
          at.dbr[q] += T * sn * dr;
          at.dbi[q] += T * sn * di;
        }
    }
    const double occ = J.Control.Atom_Params.Value(g, Slot_Occ);
    const double tiso = std::exp(-J.Control.Atom_Params.Value(g, Slot_Biso) * s2);
    at.ft = f * tiso, at.fppt = fpp * tiso;
    at.w = at.ft * occ, at.wpp = at.fppt * occ;
    S[1] += at.w * at.ar;
    S[2] += at.wpp * at.ai;
    S[3] += at.wpp * at.ar;
    S[4] += at.w * at.ai;
    S[5] += at.wpp * at.bi;
    S[6] += at.w * at.bi;
    S[7] += at.wpp * at.br;
    S[8] += at.w * at.br;
  }
  double A = S[1] - S[6] - S[7] - S[2], B = S[3] - S[5] + S[8] + S[4];
  const int irf = J.Control.Irf(phase, p);
  if (irf == 3 || irf == -4) {
    const double A0 = J.Arrays.ASFA(i, p) / m, B0 = J.Arrays.BSFA(i, p) / m;
    // B0 joins the sine sum S8 (not the dispersion sum S3): the fixed part of -h is the
    // conjugate of that of h, and putting B0 in S3 would drop its cross term with the atoms'
    // sine sum from the Friedel mean.
    A += A0, S[1] += A0;
    B += B0, S[8] += B0;
  } else {
    J.Arrays.ASFA(i, p) = A * m;
    J.Arrays.BSFA(i, p) = B * m;
  }
  const bool single = std::abs(irf) == 4 && std::abs(J.Reflections.Int_Data_Type(phase, p)) < 2;
  double f2 = A * A + B * B;
  if (!single) {
    f2 = 0.0;
    for (int k = 1; k <= 8; ++k) f2 += S[k] * S[k];
    f2 += 2.0 * (S[6] * S[7] - S[5] * S[8] - S[1] * S[2] + S[3] * S[4]);
  }
  if (J.Control.Fou(p) != 0 || J.Control.Rpa == -1) {
    const double q = A * A + B * B;
    const double sphi = q < 1e-5 ? 0.0 : std::clamp(B / std::sqrt(q), -1.0, 1.0);
    double ph = q >= 1e-6 ? std::asin(sphi) : 0.0;
    if (A < 0.0) ph = M_PI - ph;
    if (ph < 0.0) ph += 2.0 * M_PI;
    J.Arrays.FHASEN(i, p) = ph;
  }
  result = m2 * f2;
  if (!deriv) return;

  // d result / d S_k: the Friedel-averaged form with its cross terms, or A^2 + B^2. The cross
  // terms are kept: without them the derivatives of an object with an imaginary form factor
  // would not be those of the value returned.
  double c[9];
  if (single) {
    // A = S1 - S6 - S7 - S2, B = S3 - S5 + S8 + S4.
    const double sa[9] = {0, 1, -1, 0, 0, 0, -1, -1, 0}, sb[9] = {0, 0, 0, 1, 1, -1, 0, 0, 1};
    for (int k = 1; k <= 8; ++k) c[k] = 2.0 * (A * sa[k] + B * sb[k]);
  } else {
    c[1] = 2.0 * (S[1] - S[2]), c[2] = 2.0 * (S[2] - S[1]);
    c[3] = 2.0 * (S[3] + S[4]), c[4] = 2.0 * (S[4] + S[3]);
    c[5] = 2.0 * (S[5] - S[8]), c[8] = 2.0 * (S[8] - S[5]);
    c[6] = 2.0 * (S[6] + S[7]), c[7] = 2.0 * (S[7] + S[6]);
  }
  for (int k = 1; k <= 8; ++k) c[k] *= m2;
  for (int a = 0; a < na; ++a) {
    const int g = offset + 1 + a;
    const Atom_Sums& at = sums[static_cast<std::size_t>(a)];
    // The derivative through the operator sums of slot q with the weights held.
    const auto through_sums = [&](int q) {
      return c[1] * at.w * at.dar[q] + c[2] * at.wpp * at.dai[q] + c[3] * at.wpp * at.dar[q] +
             c[4] * at.w * at.dai[q] + c[5] * at.wpp * at.dbi[q] + c[6] * at.w * at.dbi[q] +
             c[7] * at.wpp * at.dbr[q] + c[8] * at.w * at.dbr[q];
    };
    // The derivative through the weights, dw and dw'' given.
    const auto through_weights = [&](double dw, double dwpp) {
      return c[1] * dw * at.ar + c[2] * dwpp * at.ai + c[3] * dwpp * at.ar + c[4] * dw * at.ai +
             c[5] * dwpp * at.bi + c[6] * dw * at.bi + c[7] * dwpp * at.br + c[8] * dw * at.br;
    };
    const auto add = [&](int slot, double v) {
      const int n = J.Control.Atom_Params.Num(g, slot);
      if (n != 0) J.Arrays.DERIV(n) += (J.Control.Atom_Params.Code(g, slot) < 0.0 ? -v : v);
    };
    for (int u = 1; u <= 3; ++u) {
      const double v = through_sums(u);
      if (dpos) dpos[3 * a + u - 1] = v;
      add(u, v);
    }
    add(Slot_Biso, through_weights(-s2 * at.w, -s2 * at.wpp));
    add(Slot_Occ, through_weights(at.ft, at.fppt));
    if (J.Control.Atom_N_t(g) >= 2)
      for (int q = 13; q <= (J.Structure.Atom_Species(g, 1, p) < 0 ? Slots : 18); ++q)
        if (J.Control.Atom_Params.Num(g, q) != 0) add(q, through_sums(q));
  }
}

// ---- Symmetry modes ----

namespace {

using modes_kernel::Mode_Table;

// What the positions are built from: a change of any of it (a shift applied after the last
// clearing, a value changed by a caller) rebuilds them as a cleared flag does.
std::vector<double> mode_inputs(job::Refinement_Job& J, int phase, int offset, int nat) {
  std::vector<double> in;
  for (int g = offset + 1; g <= offset + nat; ++g)
    for (int u = 0; u < 3; ++u) in.push_back(J.Control.Atom_Params.Value(g, Slot_X + u));
  const int namp = std::clamp(J.Control.Phase_Flags(phase).Furth, 0, MPAR - 97);
  for (int n = 1; n <= namp; ++n) {
    in.push_back(J.Control.Phase_Pattern_Params.Value(phase, 97 + n, 1));
    in.push_back(J.Control.Phase_Pattern_Params.Num(phase, 97 + n, 1));
  }
  return in;
}

std::vector<Mode_Table>& mode_tables(job::Refinement_Job& J) { return J.Caches.Modes.mode_tables; }

Mode_Table& build_positions(job::Refinement_Job& J, int phase, int offset, int nat) {
  Mode_Table& t = mode_tables(J)[static_cast<std::size_t>(phase)];
  std::vector<double> inputs = mode_inputs(J, phase, offset, nat);
  if (t.set && t.offset == offset && t.nat == nat && t.inputs == inputs) return t;
  t.offset = offset, t.nat = nat;
  t.inputs = std::move(inputs);
  t.pos.assign(static_cast<std::size_t>(3 * nat), 0.0);
  t.d.assign(static_cast<std::size_t>(3 * nat), {});
  const auto& records = J.Control.Phase_Model_Data(phase).Pol_Vectors;
  const int namp = std::clamp(J.Control.Phase_Flags(phase).Furth, 0, MPAR - 97);
  for (int a = 0; a < nat; ++a) {
    const int g = offset + 1 + a;
    const std::string label = fixfmt::trimmed(J.Control.Atom_Label(g).substr(0, std::min<std::size_t>(6, J.Control.Atom_Label(g).size())));
    for (int u = 0; u < 3; ++u) {
      double x = J.Control.Atom_Params.Value(g, Slot_X + u);
      auto& entries = t.d[static_cast<std::size_t>(3 * a + u)];
      for (const auto& r : records) {
        const std::string atm = fixfmt::trimmed(r.Atm.substr(0, std::min<std::size_t>(6, r.Atm.size())));
        if (atm != label || r.Nm < 1 || r.Nm > namp) continue;
        const double v = r.V[static_cast<std::size_t>(u)] * r.Coeff;
        x += J.Control.Phase_Pattern_Params.Value(phase, 97 + r.Nm, 1) * v;
        if (J.Control.Phase_Pattern_Params.Num(phase, 97 + r.Nm, 1) == 0) continue;
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const Mode_Table::Entry& e) { return e.amplitude == r.Nm; });
        if (it == entries.end()) entries.push_back({r.Nm, v});
        else it->d += v;
      }
      t.pos[static_cast<std::size_t>(3 * a + u)] = x;
    }
  }
  t.set = true;
  return t;
}

}  // namespace

void Clear_Mode_Positions(job::Refinement_Job& J, int phase) {
  auto& t = mode_tables(J);
  if (phase == 0) {
    for (auto& e : t) e.set = false;
  } else if (phase > 0 && static_cast<std::size_t>(phase) < t.size()) {
    t[static_cast<std::size_t>(phase)].set = false;
  }
}

std::array<double, 3> Mode_Position(job::Refinement_Job& J, int phase, int offset, int nat, int g) {
  const Mode_Table& t = build_positions(J, phase, offset, nat);
  const int a = g - offset - 1;
  if (a < 0 || a >= nat) return {};
  const std::size_t b = static_cast<std::size_t>(3 * a);
  return {t.pos[b], t.pos[b + 1], t.pos[b + 2]};
}

void Calc_SF_Modes(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                   const std::array<double, 3>& h, double s2, double& result) {
  const int na = std::max(nat, 0);
  const Mode_Table& t = build_positions(J, phase, offset, na);
  const bool deriv = J.Control.Nref_Par != 0 && std::abs(J.Control.Cry) < Cry_Global_Search && J.Control.Fixed_Structure(phase) == 0 && na > 0;
  std::vector<double>& dpos = J.Caches.Modes.dpos;
  dpos.assign(static_cast<std::size_t>(3 * na), 0.0);
  Calc_SF_Plain(J, pattern, reflection, phase, nsym, na, offset, cen, h, s2, result, t.pos.data(),
                deriv ? dpos.data() : nullptr);
  if (!deriv) return;
  for (int a = 0; a < na; ++a) {
    const int g = offset + 1 + a;
    for (int u = 0; u < 3; ++u) {
      if (J.Control.Atom_Params.Num(g, Slot_X + u) != 0) continue;  // the coordinate's own parameter has it
      const double X = dpos[static_cast<std::size_t>(3 * a + u)];
      for (const auto& e : t.d[static_cast<std::size_t>(3 * a + u)]) {
        const int slot = 97 + e.amplitude;
        const int n = J.Control.Phase_Pattern_Params.Num(phase, slot, 1);
        if (n == 0) continue;
        // The whole multiplier, as the shift rule applies it (its sign alone would be no
        // derivative by the parameter where its places differ in size: a plainly wrong result).
        J.Arrays.DERIV(n) += J.Control.Phase_Pattern_Params.Code(phase, slot, 1) * X * e.d;
      }
    }
  }
}

}  // namespace tavrel
