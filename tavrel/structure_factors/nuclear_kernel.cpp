// Nuclear structure-factor kernel. The atoms of the phase are laid out four to a block
// (structure of arrays); for each block the operator loop accumulates the cosine and sine sums
// and their derivative pieces in vector registers, with a sine and cosine evaluated for four
// phases at once.
#include "tavrel/structure_factors/nuclear_kernel.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/structure_factors/object_form_factors.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace tavrel {

namespace {

typedef double v4d __attribute__((vector_size(32)));
constexpr int Lanes = 4;

// One block of four atoms (padding lanes have zero weight and zero coordinates).
struct Atom_Block {
  double x[4], y[4], z[4];
  std::array<std::array<double, 6>, Lanes> beta;
  std::array<int, Lanes> op_first, op_last;  // operator range (1-based, reduced set)
  bool aniso = false;      // some lane has non-zero betas
  bool masked = false;     // some lane takes only part of the operators
  bool beta_deriv = false;  // some lane needs the beta accumulators
};

// Accumulated pieces of one block: cosine and sine sums, and for each derivative slot (x, y, z,
// then the six betas) the pieces G (of the cosine sum) and H (of the sine sum).
struct Block_Sums {
  double ar[4], br[4];
  double G[9][4], H[9][4];
};

// Vectors go through memory unaligned: the storage of the blocks has the ordinary alignment.
inline __attribute__((always_inline)) void load4(v4d& v, const double* p) {
  __builtin_memcpy(&v, p, sizeof v);
}
inline __attribute__((always_inline)) void store4(double* p, const v4d& v) {
  __builtin_memcpy(p, &v, sizeof v);
}

constexpr double Round_Magic = 6755399441055744.0;  // 1.5 2^52: adding and subtracting rounds
constexpr double Two_Pi = 6.283185307179586;

// sin and cos of 2 pi t for four phases t given in cycles. The phase is reduced exactly to
// f in [-1/8, 1/8] cycles plus a quarter-turn count q; the polynomials are the Taylor series to
// the terms of degree 15 and 16 (truncation below 1e-16 on [-pi/4, pi/4]).
inline __attribute__((always_inline)) void sincos_cycles(const v4d& t, v4d& s, v4d& c) {
  const v4d r = t - ((t + Round_Magic) - Round_Magic);
  const v4d q = ((4.0 * r + Round_Magic) - Round_Magic);
  const v4d y = Two_Pi * (r - 0.25 * q);
  const v4d y2 = y * y;
  const v4d sp =
      y + y * y2 *
              (-1.6666666666666666e-01 +
               y2 * (8.3333333333333332e-03 +
                     y2 * (-1.9841269841269841e-04 +
                           y2 * (2.7557319223985893e-06 +
                                 y2 * (-2.5052108385441720e-08 +
                                       y2 * (1.6059043836821613e-10 +
                                             y2 * -7.6471637318198164e-13))))));
  const v4d cp =
      1.0 + y2 * (-0.5 +
                  y2 * (4.1666666666666664e-02 +
                        y2 * (-1.3888888888888889e-03 +
                              y2 * (2.4801587301587302e-05 +
                                    y2 * (-2.7557319223985888e-07 +
                                          y2 * (2.0876756987868099e-09 +
                                                y2 * (-1.1470745597729725e-11 +
                                                      y2 * 4.7794773323873853e-14)))))));
  const v4d aq = q < 0.0 ? -q : q;
  const v4d cq = 1.0 - aq;        // cos(q pi/2) for q in -2..2
  const v4d sq = q * (2.0 - aq);  // sin(q pi/2)
  s = sp * cq + cp * sq;
  c = cp * cq - sp * sq;
}

struct Op_Row {
  double h1, h2, h3, ht;  // h R and h t
  int reduced;            // number of the operator in the reduced set (1..Nsym)
};

// Sums of one block over the operators. deriv: accumulate the x, y, z pieces; the beta pieces
// when the block asks for them.
__attribute__((target_clones("avx2", "default"))) void block_sums(
    const Atom_Block& b, const Op_Row* ops, int nops, bool acentric, bool deriv, Block_Sums& out) {
  v4d ar = {0, 0, 0, 0}, br = ar;
  v4d g0 = ar, g1 = ar, g2 = ar, h0 = ar, h1 = ar, h2 = ar;
  v4d gb[6], hb[6];
  for (int k = 0; k < 6; ++k) gb[k] = hb[k] = ar;
  const v4d one = {1, 1, 1, 1};
  v4d x, y, z;
  load4(x, b.x), load4(y, b.y), load4(z, b.z);
  for (int j = 0; j < nops; ++j) {
    const Op_Row& o = ops[j];
    const v4d t = o.h1 * x + o.h2 * y + o.h3 * z + o.ht;
    v4d s, c;
    sincos_cycles(t, s, c);
    v4d T = one;
    if (b.aniso || b.masked) {
      for (int l = 0; l < Lanes; ++l) {
        if (o.reduced < b.op_first[l] || o.reduced > b.op_last[l]) {
          T[l] = 0.0;
          continue;
        }
        const auto& be = b.beta[l];
        const double arg = be[0] * o.h1 * o.h1 + be[1] * o.h2 * o.h2 + be[2] * o.h3 * o.h3 +
                           2.0 * be[3] * o.h1 * o.h2 + 2.0 * be[4] * o.h1 * o.h3 +
                           2.0 * be[5] * o.h2 * o.h3;
        T[l] = arg == 0.0 ? 1.0 : std::exp(-arg);
      }
    }
    const v4d Tc = T * c;
    const v4d Ts = T * s;
    ar += Tc;
    if (acentric) br += Ts;
    if (!deriv) continue;
    g0 += Ts * o.h1;
    g1 += Ts * o.h2;
    g2 += Ts * o.h3;
    if (acentric) {
      h0 += Tc * o.h1;
      h1 += Tc * o.h2;
      h2 += Tc * o.h3;
    }
    if (b.beta_deriv) {
      const double pr[6] = {o.h1 * o.h1, o.h2 * o.h2, o.h3 * o.h3,
                            o.h1 * o.h2, o.h1 * o.h3, o.h2 * o.h3};
      for (int q = 0; q < 6; ++q) {
        gb[q] += Tc * pr[q];
        if (acentric) hb[q] += Ts * pr[q];
      }
    }
  }
  store4(out.ar, ar);
  store4(out.br, br);
  store4(out.G[0], g0), store4(out.G[1], g1), store4(out.G[2], g2);
  store4(out.H[0], h0), store4(out.H[1], h1), store4(out.H[2], h2);
  for (int q = 0; q < 6; ++q) store4(out.G[3 + q], gb[q]), store4(out.H[3 + q], hb[q]);
}

// Work storage kept between calls to avoid allocation per reflection (contents are rebuilt on
// every call).
struct Work {
  std::vector<Atom_Block> blocks;
  std::vector<Block_Sums> sums;
  std::vector<double> w, wpp, f_t, fpp_t;  // per atom: weights with and without occupancy
  std::vector<Op_Row> ops;
};
Work& work() {
  static Work w;
  return w;
}

double scattering_factor(int p, int g, int phase, double s2, double& fpp) {
  const int k = Atom_Species(g, 1, p);
  fpp = 0.0;
  if (k == 0) return 1.0;
  if (k < 0) {
    // A user-supplied object: its form factor comes from the object routines.
    double ffr = 1.0, ffi = 0.0;
    Get_Object_FF(p, phase, k, g, s2, {0.0, 0.0, 0.0}, ffr, ffi);
    return ffr;
  }
  fpp = Dfpp(k, p);
  if (Nsc(p) < 0 && k <= -Nsc(p) && Form_Points(k, p) > 0) {
    double f = 0.0;
    Interp_FormFactor_Table(p, 2000.0 * std::sqrt(s2), k, f);
    return f + Dfp(k, p);
  }
  double f = Form_Values(9, k, p);
  for (int i = 0; i < 4; ++i) f += Form_Values(2 * i + 1, k, p) * std::exp(-Form_Values(2 * i + 2, k, p) * s2);
  f += Dfp(k, p);
  if (std::abs(Jtyp(phase, p)) == 4) f = 0.023934 * (Form_Values(11, k, p) - f) / s2;
  return f;
}

double code_sign(int g, int q) { return Atom_Params.Code(g, q) < 0.0 ? -1.0 : 1.0; }

}  // namespace

void Calc_SF_Nuclear(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                     const std::array<double, 3>& h, double s2, double& result) {
  const int p = pattern, i = reflection;
  const auto& grp = Phase_Space_Groups(phase);
  const double lattice = std::max(grp.Num_Lattice, 1);
  const double m = lattice * (cen == 2 ? 2.0 : 1.0);
  const double m2 = m * m;
  const bool acentric = cen != 2;
  const bool deriv = Nref_Par != 0 && std::abs(Cry) < 2 && !Fixed_Structure.begin()[phase - 1] && nat > 0;

  Work& wk = work();
  // Operators: the reduced set, and for an off-origin centre its inverted copies.
  const int nred = std::clamp(nsym, 0, 96);
  const int nops = cen == 0 ? std::min(2 * nred, 192) : nred;
  wk.ops.resize(static_cast<std::size_t>(nops));
  for (int j = 0; j < nops; ++j) {
    const auto& op = grp.Ops[static_cast<std::size_t>(j)];
    Op_Row& o = wk.ops[static_cast<std::size_t>(j)];
    o.h1 = h[0] * op.Rotation[0][0] + h[1] * op.Rotation[1][0] + h[2] * op.Rotation[2][0];
    o.h2 = h[0] * op.Rotation[0][1] + h[1] * op.Rotation[1][1] + h[2] * op.Rotation[2][1];
    o.h3 = h[0] * op.Rotation[0][2] + h[1] * op.Rotation[1][2] + h[2] * op.Rotation[2][2];
    o.ht = h[0] * op.Translation[0] + h[1] * op.Translation[1] + h[2] * op.Translation[2];
    o.reduced = j % std::max(nred, 1) + 1;
  }

  // Atoms four to a block.
  const int na = std::max(nat, 0);
  const int nb = (na + Lanes - 1) / Lanes;
  wk.blocks.assign(static_cast<std::size_t>(nb), Atom_Block{});
  wk.sums.resize(static_cast<std::size_t>(nb));
  wk.w.assign(static_cast<std::size_t>(nb * Lanes), 0.0);
  wk.wpp = wk.w, wk.f_t = wk.w, wk.fpp_t = wk.w;
  for (int a = 0; a < na; ++a) {
    const int g = offset + a + 1;
    Atom_Block& b = wk.blocks[static_cast<std::size_t>(a / Lanes)];
    const int l = a % Lanes;
    b.x[l] = Atom_Params.Value(g, Slot_X);
    b.y[l] = Atom_Params.Value(g, Slot_Y);
    b.z[l] = Atom_Params.Value(g, Slot_Z);
    for (int q = 0; q < 6; ++q) {
      b.beta[l][q] = Atom_Params.Value(g, Slot_Beta + q);
      if (b.beta[l][q] != 0.0) b.aniso = true;
      if (deriv && Atom_N_t(g) >= 2 && Atom_Params.Num(g, Slot_Beta + q) != 0) b.beta_deriv = true;
    }
    int in = Atom_In(g), fin = Atom_Fin(g);
    if (in == 0 || fin == 0) in = 1, fin = nred;
    if (in != 1 || fin < nred) b.masked = true;
    b.op_first[l] = in;
    b.op_last[l] = fin;
    double fpp = 0.0;
    const double f = scattering_factor(p, g, phase, s2, fpp);
    const double tiso = std::exp(-Atom_Params.Value(g, Slot_Biso) * s2);
    const double occ = Atom_Params.Value(g, Slot_Occ);
    wk.f_t[static_cast<std::size_t>(a)] = f * tiso;
    wk.fpp_t[static_cast<std::size_t>(a)] = fpp * tiso;
    wk.w[static_cast<std::size_t>(a)] = f * occ * tiso;
    wk.wpp[static_cast<std::size_t>(a)] = fpp * occ * tiso;
  }
  // Padding lanes have zero weight: they may take every operator.
  for (int a = na; a < nb * Lanes; ++a) {
    Atom_Block& b = wk.blocks[static_cast<std::size_t>(a / Lanes)];
    b.op_first[a % Lanes] = 1;
    b.op_last[a % Lanes] = nred;
  }

  double S1 = 0, S3 = 0, S7 = 0, S8 = 0;
  for (int k = 0; k < nb; ++k) {
    Block_Sums& bs = wk.sums[static_cast<std::size_t>(k)];
    block_sums(wk.blocks[static_cast<std::size_t>(k)], wk.ops.data(), nops, acentric, deriv, bs);
    for (int l = 0; l < Lanes; ++l) {
      const std::size_t a = static_cast<std::size_t>(k * Lanes + l);
      S1 += wk.w[a] * bs.ar[l];
      S3 += wk.wpp[a] * bs.ar[l];
      S7 += wk.wpp[a] * bs.br[l];
      S8 += wk.w[a] * bs.br[l];
    }
  }

  // A fixed part read with the reflection list: F0(-h) is the conjugate of F0(h), so its
  // imaginary part joins the sine sum S8.
  const int irf = Irf(phase, p);
  if (irf == 3 || irf == -4) {
    S1 += ASFA(i, p) / m;
    S8 += BSFA(i, p) / m;
  }
  const double A = S1 - S7, B = S3 + S8;
  if (irf != 3 && irf != -4) {
    ASFA(i, p) = A * m;
    BSFA(i, p) = B * m;
  }
  const bool single = std::abs(irf) == 4 && std::abs(Int_Data_Type(phase, p)) < 2;
  const double f2 = single ? A * A + B * B : S1 * S1 + S3 * S3 + S7 * S7 + S8 * S8;

  if (Fou(p) != 0 || Rpa == -1) {
    const double q = A * A + B * B;
    double sphi = q < 1e-5 ? 0.0 : std::clamp(B / std::sqrt(q), -1.0, 1.0);
    double phi = q >= 1e-6 ? std::asin(sphi) : 0.0;
    if (A < 0.0) phi = M_PI - phi;
    if (phi < 0.0) phi += 2.0 * M_PI;
    FHASEN(i, p) = phi;
  }
  result = m2 * f2;
  if (!deriv) return;

  const double four_pi = 4.0 * M_PI;
  for (int a = 0; a < na; ++a) {
    const int g = offset + a + 1;
    const Block_Sums& bs = wk.sums[static_cast<std::size_t>(a / Lanes)];
    const Atom_Block& blk = wk.blocks[static_cast<std::size_t>(a / Lanes)];
    const int l = a % Lanes;
    const double W = wk.w[static_cast<std::size_t>(a)], Wpp = wk.wpp[static_cast<std::size_t>(a)];
    const double ar = bs.ar[l], br = bs.br[l];
    auto add = [&](int q, double v) {
      const int n = Atom_Params.Num(g, q);
      if (n != 0) DERIV(n) += code_sign(g, q) * v;
    };
    for (int u = 0; u < 3; ++u) {
      if (Atom_Params.Num(g, u + 1) == 0) continue;
      const double G = bs.G[u][l], H = bs.H[u][l];
      const double v = single ? -A * (W * G + Wpp * H) + B * (W * H - Wpp * G)
                              : W * (S8 * H - S1 * G) + Wpp * (S7 * H - S3 * G);
      add(u + 1, four_pi * m2 * v);
    }
    const double P = single ? A * (W * ar - Wpp * br) + B * (W * br + Wpp * ar)
                            : W * (S1 * ar + S8 * br) + Wpp * (S3 * ar + S7 * br);
    add(Slot_Biso, -2.0 * s2 * m2 * P);
    const double Wt = wk.f_t[static_cast<std::size_t>(a)], Wtpp = wk.fpp_t[static_cast<std::size_t>(a)];
    const double P0 = single ? A * (Wt * ar - Wtpp * br) + B * (Wt * br + Wtpp * ar)
                             : Wt * (S1 * ar + S8 * br) + Wtpp * (S3 * ar + S7 * br);
    add(Slot_Occ, 2.0 * m2 * P0);
    if (!blk.beta_deriv || Atom_N_t(g) < 2) continue;
    for (int q = 0; q < 6; ++q) {
      const double G = bs.G[3 + q][l], H = bs.H[3 + q][l];
      // d T / d beta = -T product: the cosine sum changes by -G, the sine sum by -H.
      const double v = single ? -2.0 * (A * (W * G - Wpp * H) + B * (W * H + Wpp * G))
                              : -2.0 * (W * (S1 * G + S8 * H) + Wpp * (S3 * G + S7 * H));
      add(Slot_Beta + q, m2 * v * (q >= 3 ? 2.0 : 1.0));
    }
  }
}

}  // namespace tavrel
