// Nuclear structure-factor kernel. The atoms of the phase are laid out eight to a block
// (structure of arrays); for each block the operator loop accumulates the cosine and sine sums
// and their derivative pieces in four-double vector registers (two to a block), with a sine
// and cosine evaluated for four phases at once. Per reflection the fixed work is small: the
// scattering factors of the phase's species (four species at a time), one exponential per
// distinct Biso, the weights of each block gathered from those, and the derivatives a block at
// a time; what depends on the atoms alone is kept in tables of the phase, compared with the
// atoms once per pass.
#include "tavrel/structure_factors/nuclear_kernel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/model/reflection_lists_types.h"
#include "tavrel/structure_factors/modes_kernel.h"
#include "tavrel/structure_factors/object_form_factors.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace tavrel {

namespace {

using nuclear_kernel::Atom_Block;
using nuclear_kernel::Block_Sums;
using nuclear_kernel::Deriv_Entry;
using nuclear_kernel::Half;
using nuclear_kernel::Lanes;
using nuclear_kernel::Op_Row;
using nuclear_kernel::Op_Row_F;
using nuclear_kernel::Phase_Tables;
using nuclear_kernel::Work;

// Half a block: one 256-bit register.
typedef double vbd __attribute__((vector_size(Half * sizeof(double))));

// Vectors go through memory unaligned: the storage of the blocks has the ordinary alignment.
template <class V>
inline __attribute__((always_inline)) void load4(V& v, const double* p) {
  __builtin_memcpy(&v, p, sizeof v);
}
template <class V>
inline __attribute__((always_inline)) void store4(double* p, const V& v) {
  __builtin_memcpy(p, &v, sizeof v);
}

constexpr double Round_Magic = 6755399441055744.0;  // 1.5 2^52: adding and subtracting rounds
constexpr double Two_Pi = 6.283185307179586;

// sin and cos of 2 pi t for a vector of phases t given in cycles. The phase is reduced exactly
// to f in [-1/8, 1/8] cycles plus a quarter-turn count q; the polynomials of degree 13 and 14
// are the classic minimax kernels of [-pi/4, pi/4] (error about 1e-16).
template <class V>
inline __attribute__((always_inline)) void sincos_cycles(const V& t, V& s, V& c) {
  const V r = t - ((t + Round_Magic) - Round_Magic);
  const V q = ((4.0 * r + Round_Magic) - Round_Magic);
  const V y = Two_Pi * (r - 0.25 * q);
  const V y2 = y * y;
  // The polynomials in y2 by pairs of terms (Estrin's scheme: short dependency chains).
  const V y4 = y2 * y2, y8 = y4 * y4;
  const V s12 = -1.66666666666666324348e-01 + y2 * 8.33333333332248946124e-03;
  const V s34 = -1.98412698298579493134e-04 + y2 * 2.75573137070700676789e-06;
  const V s56 = -2.50507602534068634195e-08 + y2 * 1.58969099521155010221e-10;
  const V sp = y + y * y2 * ((s12 + y4 * s34) + y8 * s56);
  const V c12 = 4.16666666666666019037e-02 + y2 * -1.38888888888741095749e-03;
  const V c34 = 2.48015872894767294178e-05 + y2 * -2.75573143513906633035e-07;
  const V c56 = 2.08757232129817482790e-09 + y2 * -1.13596475577881948265e-11;
  const V cp = 1.0 - 0.5 * y2 + y4 * ((c12 + y4 * c34) + y8 * c56);
  // |q| by clearing the sign bit (q is a whole number: the same value as a select).
  typedef long long L __attribute__((vector_size(sizeof(V))));
  L qbits;
  __builtin_memcpy(&qbits, &q, sizeof qbits);
  qbits &= 0x7fffffffffffffffLL;
  V aq;
  __builtin_memcpy(&aq, &qbits, sizeof aq);
  const V cq = 1.0 - aq;        // cos(q pi/2) for q in -2..2
  const V sq = q * (2.0 - aq);  // sin(q pi/2)
  s = sp * cq + cp * sq;
  c = cp * cq - sp * sq;
}

// exp(x) for a vector of arguments: x = n ln 2 + r with |r| <= ln 2 / 2 (the two-part ln 2
// keeps n ln 2 exact), the Taylor series of exp(r) to degree 12, and 2^n put into the exponent
// bits. Arguments are clamped to [-700, 700]; below that the result is 0 in practice.
template <class V>
inline __attribute__((always_inline)) void exp_vec(const V& x_in, V& out) {
  typedef long long L __attribute__((vector_size(sizeof(V))));
  V x = x_in < -700.0 ? -700.0 + 0.0 * x_in : x_in;
  x = x > 700.0 ? 700.0 + 0.0 * x : x;
  // x log2(e) rounded to the integer n: n sits in the low bits of nm (the ulp of nm is 1).
  const V nm = x * 1.4426950408889634 + Round_Magic;
  const V n = nm - Round_Magic;
  const V r = (x - n * 6.93147180369123816490e-01) - n * 1.90821492927058770002e-10;
  // The Taylor polynomial by pairs of terms (Estrin's scheme: short dependency chains).
  const V r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
  const V p01 = 1.0 + r, p23 = 0.5 + r * 1.6666666666666666e-01;
  const V p45 = 4.1666666666666664e-02 + r * 8.3333333333333332e-03;
  const V p67 = 1.3888888888888889e-03 + r * 1.9841269841269841e-04;
  const V p89 = 2.4801587301587302e-05 + r * 2.7557319223985893e-06;
  const V pab = 2.7557319223985888e-07 + r * 2.5052108385441720e-08;
  const V pc = 2.0876756987868099e-09 + 0.0 * r;
  const V p = (p01 + r2 * p23 + r4 * (p45 + r2 * p67)) + r8 * ((p89 + r2 * pab) + r4 * pc);
  // 2^n from the bits of nm (integer operations only: no vector conversion to integers).
  L ni, magic_bits;
  const V magic = Round_Magic + 0.0 * x;
  __builtin_memcpy(&ni, &nm, sizeof ni);
  __builtin_memcpy(&magic_bits, &magic, sizeof ni);
  const L bits = (ni - magic_bits + 1023) << 52;
  V scale;
  __builtin_memcpy(&scale, &bits, sizeof scale);
  out = p * scale;
}


// Factors of one reflection for every atom (padded to the blocks): the scattering factor f and
// f'' and the isotropic exponential.
struct Reflection_Factors {
  const double *f, *fpp, *t;
};

// The sums of the whole phase: the cosine and sine sums weighted without (w) and with (wpp)
// the imaginary dispersion term, lane by lane over the blocks (index: half of the block).
struct Phase_Sums {
  vbd s1[2], s3[2], s7[2], s8[2];
};

// The displacement factor of lanes l0..l0+3 of a block for operator o: exp(-h beta h) of the
// rotated h, and 0 where the operator lies outside the atom's range.
inline __attribute__((always_inline)) void displacement(const Atom_Block& b, int l0,
                                                        const Op_Row& o, vbd& v) {
  double T[Half];
  for (int i = 0; i < Half; ++i) {
    const int l = l0 + i;
    if (o.reduced < b.op_first[l] || o.reduced > b.op_last[l]) {
      T[i] = 0.0;
      continue;
    }
    const auto& be = b.beta[l];
    const double arg = be[0] * o.h1 * o.h1 + be[1] * o.h2 * o.h2 + be[2] * o.h3 * o.h3 +
                       2.0 * be[3] * o.h1 * o.h2 + 2.0 * be[4] * o.h1 * o.h3 +
                       2.0 * be[5] * o.h2 * o.h3;
    T[i] = arg == 0.0 ? 1.0 : std::exp(-arg);
  }
  load4(v, T);
}

// The coordinates of one half of a block.
struct Half_Coords {
  vbd x, y, z;
};
inline __attribute__((always_inline)) Half_Coords half_coords(const Atom_Block& b, int l0) {
  Half_Coords c;
  load4(c.x, b.x + l0), load4(c.y, b.y + l0), load4(c.z, b.z + l0);
  return c;
}

// Cosine and sine terms of operator o for one half, weighted by the displacement factor
// (weighted: the block has anisotropic atoms or atoms on part of the operators).
template <bool weighted = true>
inline __attribute__((always_inline)) void half_terms(const Atom_Block& b, int l0,
                                                      const Half_Coords& x, const Op_Row& o,
                                                      vbd& c, vbd& s) {
  const vbd ph = o.h1 * x.x + o.h2 * x.y + o.h3 * x.z + o.ht;
  sincos_cycles(ph, s, c);
  if (weighted && (b.aniso || b.masked)) {
    vbd T;
    displacement(b, l0, o, T);
    c *= T;
    s *= T;
  }
}

// Weights of one half: f T_iso and f'' T_iso with the occupancy (w, wpp) and without it.
struct Half_Weights {
  vbd w, wpp, ft, fppt;
};
inline __attribute__((always_inline)) Half_Weights half_weights(const Atom_Block& b, int l0,
                                                                const Reflection_Factors& rf) {
  vbd f, fpp, t, occ;
  load4(f, rf.f + l0), load4(fpp, rf.fpp + l0), load4(t, rf.t + l0);
  load4(occ, b.occ + l0);
  Half_Weights hw;
  hw.ft = f * t, hw.fppt = fpp * t;
  hw.w = occ * hw.ft, hw.wpp = hw.fppt * occ;
  return hw;
}

// Sums of one block over the operators without derivatives: both halves in one loop, two
// operators per pass (four independent polynomial chains). The weighted sums join ps.
template <bool acentric, bool weighted>
inline __attribute__((always_inline)) void block_sums_plain(const Atom_Block& b,
                                                            const Op_Row* ops, int nops,
                                                            const Reflection_Factors& rf,
                                                            Phase_Sums& ps) {
  const Half_Coords xa = half_coords(b, 0), xb = half_coords(b, Half);
  vbd ara = {}, arb = ara, bra = ara, brb = ara;
  int j = 0;
  for (; j + 1 < nops; j += 2) {
    vbd c1a, s1a, c1b, s1b, c2a, s2a, c2b, s2b;
    half_terms<weighted>(b, 0, xa, ops[j], c1a, s1a);
    half_terms<weighted>(b, Half, xb, ops[j], c1b, s1b);
    half_terms<weighted>(b, 0, xa, ops[j + 1], c2a, s2a);
    half_terms<weighted>(b, Half, xb, ops[j + 1], c2b, s2b);
    ara += c1a, arb += c1b;
    if (acentric) bra += s1a, brb += s1b;
    ara += c2a, arb += c2b;
    if (acentric) bra += s2a, brb += s2b;
  }
  if (j < nops) {
    vbd ca, sa, cb, sb;
    half_terms<weighted>(b, 0, xa, ops[j], ca, sa);
    half_terms<weighted>(b, Half, xb, ops[j], cb, sb);
    ara += ca, arb += cb;
    if (acentric) bra += sa, brb += sb;
  }
  const Half_Weights wa = half_weights(b, 0, rf), wb = half_weights(b, Half, rf);
  ps.s1[0] += wa.w * ara, ps.s1[1] += wb.w * arb;
  ps.s3[0] += wa.wpp * ara, ps.s3[1] += wb.wpp * arb;
  if (acentric) {
    ps.s7[0] += wa.wpp * bra, ps.s7[1] += wb.wpp * brb;
    ps.s8[0] += wa.w * bra, ps.s8[1] += wb.w * brb;
  }
}

// Sums of one half of a block over the operators with the x, y, z derivative pieces, and the
// beta pieces when the block asks for them; two operators per pass. The pieces are kept in
// out for the derivatives, the weighted sums join ps.
template <bool acentric>
inline __attribute__((always_inline)) void half_sums_deriv(const Atom_Block& b, int hf,
                                                           const Op_Row* ops, int nops,
                                                           const Reflection_Factors& rf,
                                                           Block_Sums& out, Phase_Sums& ps) {
  const int l0 = hf * Half;
  const Half_Coords x = half_coords(b, l0);
  vbd ar = {}, br = ar;
  vbd g0 = ar, g1 = ar, g2 = ar, h0 = ar, h1 = ar, h2 = ar;
  vbd gb[6], hb[6];
  if (b.beta_deriv)
    for (int k = 0; k < 6; ++k) gb[k] = hb[k] = ar;
  auto accumulate = [&](const Op_Row& o, const vbd& Tc, const vbd& Ts) __attribute__((always_inline)) {
    ar += Tc;
    if (acentric) br += Ts;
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
  };
  int j = 0;
  for (; j + 1 < nops; j += 2) {
    vbd c1, s1, c2, s2;
    half_terms(b, l0, x, ops[j], c1, s1);
    half_terms(b, l0, x, ops[j + 1], c2, s2);
    accumulate(ops[j], c1, s1);
    accumulate(ops[j + 1], c2, s2);
  }
  if (j < nops) {
    vbd c1, s1;
    half_terms(b, l0, x, ops[j], c1, s1);
    accumulate(ops[j], c1, s1);
  }
  const Half_Weights hw = half_weights(b, l0, rf);
  ps.s1[hf] += hw.w * ar;
  ps.s3[hf] += hw.wpp * ar;
  if (acentric) {
    ps.s7[hf] += hw.wpp * br;
    ps.s8[hf] += hw.w * br;
  }
  store4(out.w + l0, hw.w), store4(out.wpp + l0, hw.wpp);
  store4(out.ft + l0, hw.ft), store4(out.fppt + l0, hw.fppt);
  store4(out.ar + l0, ar);
  store4(out.br + l0, br);
  store4(out.G[0] + l0, g0), store4(out.G[1] + l0, g1), store4(out.G[2] + l0, g2);
  store4(out.H[0] + l0, h0), store4(out.H[1] + l0, h1), store4(out.H[2] + l0, h2);
  if (b.beta_deriv)
    for (int q = 0; q < 6; ++q) store4(out.G[3 + q] + l0, gb[q]), store4(out.H[3 + q] + l0, hb[q]);
}

// Sums of one block over the operators. deriv: accumulate the x, y, z pieces; the beta pieces
// when the block asks for them. The two flags are constants of each instance, so that work whose
// result is not wanted (the sines of a centric group without derivatives) is not done. The
// weights of the atoms come from the reflection's factors; the weighted sums join ps.
template <bool acentric, bool deriv>
inline __attribute__((always_inline)) void block_sums(const Atom_Block& b, const Op_Row* ops,
                                                      int nops, const Reflection_Factors& rf,
                                                      Block_Sums& out, Phase_Sums& ps) {
  if (!deriv) {
    if (b.aniso || b.masked)
      block_sums_plain<acentric, true>(b, ops, nops, rf, ps);
    else
      block_sums_plain<acentric, false>(b, ops, nops, rf, ps);
    return;
  }
  half_sums_deriv<acentric>(b, 0, ops, nops, rf, out, ps);
  half_sums_deriv<acentric>(b, 1, ops, nops, rf, out, ps);
}

// Every block of the phase in one call; the weighted sums S1, S3, S7, S8 of the phase on return.
__attribute__((target_clones("avx512f", "avx2", "default"))) void all_block_sums(
    const Atom_Block* blocks, int nb, const Op_Row* ops, int nops, bool acentric, bool deriv,
    const Reflection_Factors& rf, Block_Sums* out, double S[4]) {
  Phase_Sums ps;
  const vbd zero = {};
  for (int hf = 0; hf < 2; ++hf) ps.s1[hf] = ps.s3[hf] = ps.s7[hf] = ps.s8[hf] = zero;
  // The factors of block k.
  const auto at = [&](int k) {
    const std::ptrdiff_t o = static_cast<std::ptrdiff_t>(k) * Lanes;
    return Reflection_Factors{rf.f + o, rf.fpp + o, rf.t + o};
  };
  if (acentric && deriv)
    for (int k = 0; k < nb; ++k) block_sums<true, true>(blocks[k], ops, nops, at(k), out[k], ps);
  else if (acentric)
    for (int k = 0; k < nb; ++k) block_sums<true, false>(blocks[k], ops, nops, at(k), out[k], ps);
  else if (deriv)
    for (int k = 0; k < nb; ++k) block_sums<false, true>(blocks[k], ops, nops, at(k), out[k], ps);
  else
    for (int k = 0; k < nb; ++k) block_sums<false, false>(blocks[k], ops, nops, at(k), out[k], ps);
  S[0] = S[1] = S[2] = S[3] = 0.0;
  for (int l = 0; l < Lanes; ++l) {
    const int hf = l / Half, i = l % Half;
    S[0] += ps.s1[hf][i];
    S[1] += ps.s3[hf][i];
    S[2] += ps.s7[hf][i];
    S[3] += ps.s8[hf][i];
  }
}

// Derivative slots of an atom in the table of values: x, y, z, Biso, Occ, the six betas.
constexpr int N_Dslots = 11;

// Values of the derivatives of m^2 |F|^2 of every block and slot (layout: block, slot, lane),
// before the sign of the codes. S: S1, S3, S7, S8; single: the A^2 + B^2 form.
__attribute__((target_clones("avx512f", "avx2", "default"))) void block_derivs(
    const Atom_Block* blocks, const Block_Sums* sums, int nb, const double S[4], double A,
    double B, bool single, double m2, double s2, double* vals) {
  const double S1 = S[0], S3 = S[1], S7 = S[2], S8 = S[3];
  const double c_xyz = 4.0 * M_PI * m2, c_biso = -2.0 * s2 * m2, c_occ = 2.0 * m2;
  for (int k = 0; k < nb; ++k) {
    const Block_Sums& bs = sums[k];
    double* const vb = vals + static_cast<std::ptrdiff_t>(k) * N_Dslots * Lanes;
    for (int l0 = 0; l0 < Lanes; l0 += Half) {
      double* const v = vb + l0;
      vbd W, Wpp, Wt, Wtpp, ar, br;
      load4(W, bs.w + l0), load4(Wpp, bs.wpp + l0), load4(Wt, bs.ft + l0);
      load4(Wtpp, bs.fppt + l0);
      load4(ar, bs.ar + l0), load4(br, bs.br + l0);
      for (int u = 0; u < 3; ++u) {
        vbd G, H;
        load4(G, bs.G[u] + l0), load4(H, bs.H[u] + l0);
        const vbd d = single ? -A * (W * G + Wpp * H) + B * (W * H - Wpp * G)
                             : W * (S8 * H - S1 * G) + Wpp * (S7 * H - S3 * G);
        store4(v + u * Lanes, vbd(c_xyz * d));
      }
      const vbd P = single ? A * (W * ar - Wpp * br) + B * (W * br + Wpp * ar)
                           : W * (S1 * ar + S8 * br) + Wpp * (S3 * ar + S7 * br);
      store4(v + 3 * Lanes, vbd(c_biso * P));
      const vbd P0 = single ? A * (Wt * ar - Wtpp * br) + B * (Wt * br + Wtpp * ar)
                            : Wt * (S1 * ar + S8 * br) + Wtpp * (S3 * ar + S7 * br);
      store4(v + 4 * Lanes, vbd(c_occ * P0));
      if (!blocks[k].beta_deriv) continue;
      for (int q = 0; q < 6; ++q) {
        vbd G, H;
        load4(G, bs.G[3 + q] + l0), load4(H, bs.H[3 + q] + l0);
        // d T / d beta = -T product: the cosine sum changes by -G, the sine sum by -H.
        const vbd d = single ? -2.0 * (A * (W * G - Wpp * H) + B * (W * H + Wpp * G))
                             : -2.0 * (W * (S1 * G + S8 * H) + Wpp * (S3 * G + S7 * H));
        store4(v + (5 + q) * Lanes, vbd(m2 * d * (q >= 3 ? 2.0 : 1.0)));
      }
    }
  }
}

// exp(-B s2) of the distinct isotropic factors of a phase, a block at a time.
__attribute__((target_clones("avx512f", "avx2", "default"))) void isotropic_exps(
    std::size_t nv, const double* biso, double s2, double* out) {
  for (std::size_t a = 0; a < nv; a += Half) {
    vbd b, t;
    load4(b, biso + a);
    exp_vec(vbd(-b * s2), t);
    store4(out + a, t);
  }
}


// ---- The single-precision operator loop of the fast kernel ----
//
// A whole block in one register of eight floats. The sums are taken in float, lane by lane as
// in the double loop, and handed over in double: the derivatives and the squared modulus are
// formed from them as in the full kernel.
typedef float vbf __attribute__((vector_size(Lanes * sizeof(float))));
typedef int vbi __attribute__((vector_size(Lanes * sizeof(int))));

inline __attribute__((always_inline)) void load8(vbf& v, const double* p) {
  float t[Lanes];
  for (int i = 0; i < Lanes; ++i) t[i] = static_cast<float>(p[i]);
  __builtin_memcpy(&v, t, sizeof v);
}
inline __attribute__((always_inline)) void store8(double* p, const vbf& v) {
  for (int i = 0; i < Lanes; ++i) p[i] = v[i];
}

constexpr float Round_Magic_F = 12582912.0f;  // 1.5 2^23: adding and subtracting rounds

// sin and cos of 2 pi t in single precision for phases t in cycles (|t| < 2^21): reduced
// exactly to [-1/8, 1/8] cycles and a quarter-turn count, then the minimax polynomials of
// degree 7 and 8 of [-pi/4, pi/4] (error about 1e-7).
inline __attribute__((always_inline)) void sincos_cycles_f(const vbf& t, vbf& s, vbf& c) {
  const vbf r = t - ((t + Round_Magic_F) - Round_Magic_F);
  const vbf q = (4.0f * r + Round_Magic_F) - Round_Magic_F;
  const vbf y = 6.28318548f * (r - 0.25f * q);
  const vbf y2 = y * y;
  const vbf sp = y + y * y2 * (-1.6666654611e-1f + y2 * (8.3321608736e-3f + y2 * -1.9515295891e-4f));
  const vbf cp = 1.0f - 0.5f * y2 +
                 y2 * y2 * (4.166664568298827e-2f + y2 * (-1.388731625493765e-3f + y2 * 2.443315711809948e-5f));
  vbi qbits;
  __builtin_memcpy(&qbits, &q, sizeof qbits);
  qbits &= 0x7fffffff;
  vbf aq;
  __builtin_memcpy(&aq, &qbits, sizeof aq);
  const vbf cq = 1.0f - aq;        // cos(q pi/2) for q in -2..2
  const vbf sq = q * (2.0f - aq);  // sin(q pi/2)
  s = sp * cq + cp * sq;
  c = cp * cq - sp * sq;
}

// exp(x) in single precision: x = n ln 2 + r (ln 2 in two parts), the Taylor series of exp(r)
// to degree 7, 2^n put into the exponent bits. Arguments are clamped to [-87, 87].
inline __attribute__((always_inline)) void exp_vec_f(const vbf& x_in, vbf& out) {
  vbf x = x_in < -87.0f ? -87.0f + 0.0f * x_in : x_in;
  x = x > 87.0f ? 87.0f + 0.0f * x : x;
  const vbf nm = x * 1.44269504f + Round_Magic_F;
  const vbf n = nm - Round_Magic_F;
  const vbf r = (x - n * 0.693359375f) - n * -2.12194440e-4f;
  const vbf p =
      1.0f + r * (1.0f + r * (0.5f + r * (1.66666667e-1f + r * (4.16666667e-2f + r * (8.33333333e-3f +
                                                                                     r * (1.38888889e-3f + r * 1.98412698e-4f))))));
  vbi ni, magic_bits;
  const vbf magic = Round_Magic_F + 0.0f * x;
  __builtin_memcpy(&ni, &nm, sizeof ni);
  __builtin_memcpy(&magic_bits, &magic, sizeof ni);
  const vbi bits = (ni - magic_bits + 127) << 23;
  vbf scale;
  __builtin_memcpy(&scale, &bits, sizeof scale);
  out = p * scale;
}

// A block in single precision for the operator loop: coordinates, the betas of the exponent
// (cross terms doubled) and the operator ranges of the lanes.
struct Block_F {
  vbf x, y, z;
  vbf beta[6];
  vbi first, last;
};

inline __attribute__((always_inline)) Block_F block_f(const Atom_Block& b) {
  Block_F f;
  load8(f.x, b.x), load8(f.y, b.y), load8(f.z, b.z);
  for (int q = 0; q < 6; ++q) {
    float t[Lanes] = {};
    if (b.aniso)
      for (int l = 0; l < Lanes; ++l) t[l] = static_cast<float>(b.beta[l][q] * (q >= 3 ? 2.0 : 1.0));
    __builtin_memcpy(&f.beta[q], t, sizeof t);
  }
  __builtin_memcpy(&f.first, b.op_first.data(), sizeof f.first);
  __builtin_memcpy(&f.last, b.op_last.data(), sizeof f.last);
  return f;
}

// Cosine and sine terms of operator o for the block, weighted by the displacement factor (0 on
// the lanes whose range leaves the operator out) when the block asks for it.
template <bool weighted>
inline __attribute__((always_inline)) void block_terms_f(const Block_F& b, const Op_Row_F& o, vbf& c, vbf& s) {
  const vbf ph = o.h1 * b.x + o.h2 * b.y + o.h3 * b.z + o.ht;
  sincos_cycles_f(ph, s, c);
  if (!weighted) return;
  const vbf arg = b.beta[0] * (o.h1 * o.h1) + b.beta[1] * (o.h2 * o.h2) + b.beta[2] * (o.h3 * o.h3) +
                  b.beta[3] * (o.h1 * o.h2) + b.beta[4] * (o.h1 * o.h3) + b.beta[5] * (o.h2 * o.h3);
  vbf T;
  exp_vec_f(-arg, T);
  const vbi red = o.reduced + 0 * b.first;
  const vbf zero = 0.0f * T;
  T = ((red >= b.first) & (red <= b.last)) ? T : zero;
  c *= T;
  s *= T;
}

// Weights of a block: f T_iso and f'' T_iso with the occupancy (w, wpp) and without it.
struct Block_Weights_F {
  vbf w, wpp, ft, fppt;
};
inline __attribute__((always_inline)) Block_Weights_F block_weights_f(const Atom_Block& b, const Reflection_Factors& rf) {
  vbf f, fpp, t, occ;
  load8(f, rf.f), load8(fpp, rf.fpp), load8(t, rf.t), load8(occ, b.occ);
  Block_Weights_F w;
  w.ft = f * t, w.fppt = fpp * t;
  w.w = occ * w.ft, w.wpp = w.fppt * occ;
  return w;
}

struct Phase_Sums_F {
  vbf s1, s3, s7, s8;
};

// Sums of one block over the operators without derivatives, two operators per pass.
template <bool acentric, bool weighted>
inline __attribute__((always_inline)) void block_sums_plain_f(const Atom_Block& b, const Op_Row_F* ops, int nops,
                                                              const Reflection_Factors& rf, Phase_Sums_F& ps) {
  const Block_F bf = block_f(b);
  vbf ar = 0.0f * bf.x, br = ar, ar2 = ar, br2 = ar;
  int j = 0;
  for (; j + 1 < nops; j += 2) {
    vbf c1, s1, c2, s2;
    block_terms_f<weighted>(bf, ops[j], c1, s1);
    block_terms_f<weighted>(bf, ops[j + 1], c2, s2);
    ar += c1, ar2 += c2;
    if (acentric) br += s1, br2 += s2;
  }
  if (j < nops) {
    vbf c1, s1;
    block_terms_f<weighted>(bf, ops[j], c1, s1);
    ar += c1;
    if (acentric) br += s1;
  }
  ar += ar2, br += br2;
  const Block_Weights_F w = block_weights_f(b, rf);
  ps.s1 += w.w * ar, ps.s3 += w.wpp * ar;
  if (acentric) ps.s7 += w.wpp * br, ps.s8 += w.w * br;
}

// Sums of one block over the operators with the x, y, z derivative pieces, and the beta pieces
// when the block asks for them; the pieces go to out (in double) for the derivatives.
template <bool acentric, bool weighted>
inline __attribute__((always_inline)) void block_sums_deriv_f(const Atom_Block& b, const Op_Row_F* ops, int nops,
                                                              const Reflection_Factors& rf, Block_Sums& out,
                                                              Phase_Sums_F& ps) {
  const Block_F bf = block_f(b);
  const vbf zero = 0.0f * bf.x;
  vbf ar = zero, br = zero, g0 = zero, g1 = zero, g2 = zero, h0 = zero, h1 = zero, h2 = zero;
  vbf gb[6], hb[6];
  for (int q = 0; q < 6; ++q) gb[q] = hb[q] = zero;
  for (int j = 0; j < nops; ++j) {
    const Op_Row_F& o = ops[j];
    vbf Tc, Ts;
    block_terms_f<weighted>(bf, o, Tc, Ts);
    ar += Tc;
    g0 += Ts * o.h1, g1 += Ts * o.h2, g2 += Ts * o.h3;
    if (acentric) {
      br += Ts;
      h0 += Tc * o.h1, h1 += Tc * o.h2, h2 += Tc * o.h3;
    }
    if (b.beta_deriv) {
      const float pr[6] = {o.h1 * o.h1, o.h2 * o.h2, o.h3 * o.h3, o.h1 * o.h2, o.h1 * o.h3, o.h2 * o.h3};
      for (int q = 0; q < 6; ++q) {
        gb[q] += Tc * pr[q];
        if (acentric) hb[q] += Ts * pr[q];
      }
    }
  }
  const Block_Weights_F w = block_weights_f(b, rf);
  ps.s1 += w.w * ar, ps.s3 += w.wpp * ar;
  if (acentric) ps.s7 += w.wpp * br, ps.s8 += w.w * br;
  store8(out.w, w.w), store8(out.wpp, w.wpp), store8(out.ft, w.ft), store8(out.fppt, w.fppt);
  store8(out.ar, ar), store8(out.br, br);
  store8(out.G[0], g0), store8(out.G[1], g1), store8(out.G[2], g2);
  store8(out.H[0], h0), store8(out.H[1], h1), store8(out.H[2], h2);
  if (b.beta_deriv)
    for (int q = 0; q < 6; ++q) store8(out.G[3 + q], gb[q]), store8(out.H[3 + q], hb[q]);
}

template <bool acentric, bool deriv>
inline __attribute__((always_inline)) void block_sums_f(const Atom_Block& b, const Op_Row_F* ops, int nops,
                                                        const Reflection_Factors& rf, Block_Sums& out,
                                                        Phase_Sums_F& ps) {
  const bool weighted = b.aniso || b.masked;
  if (deriv) {
    if (weighted)
      block_sums_deriv_f<acentric, true>(b, ops, nops, rf, out, ps);
    else
      block_sums_deriv_f<acentric, false>(b, ops, nops, rf, out, ps);
  } else if (weighted) {
    block_sums_plain_f<acentric, true>(b, ops, nops, rf, ps);
  } else {
    block_sums_plain_f<acentric, false>(b, ops, nops, rf, ps);
  }
}

// Every block of the phase in single precision; the weighted sums S1, S3, S7, S8 on return.
__attribute__((target_clones("avx512f", "avx2", "default"))) void all_block_sums_f(
    const Atom_Block* blocks, int nb, const Op_Row_F* ops, int nops, bool acentric, bool deriv,
    const Reflection_Factors& rf, Block_Sums* out, double S[4]) {
  Phase_Sums_F ps;
  ps.s1 = ps.s3 = ps.s7 = ps.s8 = vbf{};
  const auto at = [&](int k) {
    const std::ptrdiff_t o = static_cast<std::ptrdiff_t>(k) * Lanes;
    return Reflection_Factors{rf.f + o, rf.fpp + o, rf.t + o};
  };
  if (acentric && deriv)
    for (int k = 0; k < nb; ++k) block_sums_f<true, true>(blocks[k], ops, nops, at(k), out[k], ps);
  else if (acentric)
    for (int k = 0; k < nb; ++k) block_sums_f<true, false>(blocks[k], ops, nops, at(k), out[k], ps);
  else if (deriv)
    for (int k = 0; k < nb; ++k) block_sums_f<false, true>(blocks[k], ops, nops, at(k), out[k], ps);
  else
    for (int k = 0; k < nb; ++k) block_sums_f<false, false>(blocks[k], ops, nops, at(k), out[k], ps);
  S[0] = S[1] = S[2] = S[3] = 0.0;
  for (int l = 0; l < Lanes; ++l) {
    S[0] += ps.s1[l];
    S[1] += ps.s3[l];
    S[2] += ps.s7[l];
    S[3] += ps.s8[l];
  }
}



Work& work(job::Refinement_Job& J) { return J.Caches.Nuclear; }

// Scattering factors at s2 of the species of a phase's factor table (entries 0..nu-1): the four
// Gaussians evaluated four species at a time; species read from a table are interpolated.
__attribute__((target_clones("avx512f", "avx2", "default"))) void species_factors(job::Refinement_Job& J,
    const Phase_Tables& t, int p, double s2, double* out) {
  for (std::size_t a = 0; a < static_cast<std::size_t>(t.nu); a += Half) {
    vbd f, v, e;
    load4(f, t.sp_c.data() + a);
    for (int i = 0; i < 4; ++i) {
      load4(v, t.sp_b[i].data() + a);
      exp_vec(vbd(-v * s2), e);
      load4(v, t.sp_a[i].data() + a);
      f += v * e;
    }
    load4(v, t.sp_dfp.data() + a);
    f += v;
    if (t.electrons) {
      vbd c0;
      load4(c0, t.sp_c0.data() + a);
      f = 0.023934 * (c0 - f) / s2;
    }
    store4(out + a, f);
  }
  for (const auto& [entry, k] : t.tabulated) {
    double f = 0.0;
    Interp_FormFactor_Table(J, p, 2000.0 * std::sqrt(s2), k, f);
    out[entry] = f + J.Structure.Dfp(k, p);
  }
}

// The species table of a phase from the data model, for both kernels: a tabulated species
// holds ordinates, not the nine coefficients, and a species of 0 (unit scatterer) or below (an
// object) has no coefficients at all; the coefficient formula alone would compute F from
// other data (or read outside the tables) and give another F than the full kernel.
void pack_species(job::Refinement_Job& J, Phase_Tables& t, int p, int phase, int offset, int na) {
  const int ns = std::clamp(J.Structure.N_Species(p), 0, N_SPE);
  const int g0 = offset + 1;
  const int* csp = &J.Structure.Atom_Species(g0, 1, p);
  std::vector<int>& used = t.used;
  used.clear();
  std::array<int, N_SPE + 1> entry_of;  // entry of a species, -1 before it is met
  entry_of.fill(-1);
  for (int a = 0; a < na; ++a) {
    const int sp = csp[a];
    if (sp > 0 && sp <= ns && entry_of[static_cast<std::size_t>(sp)] < 0) {
      entry_of[static_cast<std::size_t>(sp)] = static_cast<int>(used.size());
      used.push_back(sp);
    }
  }
  t.nu = static_cast<int>(used.size());
  const std::size_t pad = (used.size() + Lanes - 1) / Lanes * Lanes;
  for (int i = 0; i < 4; ++i) t.sp_a[i].assign(pad, 0.0), t.sp_b[i].assign(pad, 0.0);
  t.sp_c.assign(pad, 0.0), t.sp_c0.assign(pad, 0.0), t.sp_dfp.assign(pad, 0.0);
  t.tabulated.clear(), t.objects.clear(), t.object_species.clear();
  t.electrons = std::abs(J.Control.Jtyp(phase, p)) == 4;
  const int ntab = J.Control.Nsc(p) < 0 ? -J.Control.Nsc(p) : 0;
  const int unit = static_cast<int>(pad);  // the unit entry (f 1, f'' 0)
  t.fpp.assign(pad + 1, 0.0);
  for (std::size_t u = 0; u < used.size(); ++u) {
    const int k = used[u];
    t.fpp[u] = J.Structure.Dfpp(k, p);
    if (k <= ntab && J.Structure.Form_Points(k, p) > 0) {
      t.tabulated.emplace_back(static_cast<int>(u), k);
      continue;
    }
    const double* fv = &J.Structure.Form_Values(1, k, p);
    for (int i = 0; i < 4; ++i) t.sp_a[i][u] = fv[2 * i], t.sp_b[i][u] = fv[2 * i + 1];
    t.sp_c[u] = fv[8];
    t.sp_c0[u] = fv[10];
    t.sp_dfp[u] = J.Structure.Dfp(k, p);
  }
  for (int a = 0; a < na; ++a) {
    const int sp = csp[a];
    Atom_Block& blk = t.blocks[static_cast<std::size_t>(a / Lanes)];
    int entry = unit;
    if (sp > 0 && sp <= ns) {
      entry = entry_of[static_cast<std::size_t>(sp)];
    } else if (sp < 0) {
      entry = unit + 1 + static_cast<int>(t.objects.size());
      t.objects.emplace_back(entry, a);
      t.object_species.push_back(sp);
      t.fpp.push_back(0.0);
    }
    blk.fidx[a % Lanes] = entry;
  }
  for (int a = na; a < static_cast<int>(t.blocks.size()) * Lanes; ++a)
    t.blocks[static_cast<std::size_t>(a / Lanes)].fidx[a % Lanes] = unit;
  // f'' of every atom (padded to the blocks): it does not depend on the reflection.
  t.fpp_atoms.resize(t.blocks.size() * Lanes);
  for (std::size_t a = 0; a < t.fpp_atoms.size(); ++a)
    t.fpp_atoms[a] = t.fpp[static_cast<std::size_t>(t.blocks[a / Lanes].fidx[a % Lanes])];
}

// The atom slots of the derivatives, in the order of the table of values.
constexpr int Deriv_Slots[N_Dslots] = {Slot_X,        Slot_Y,        Slot_Z,        Slot_Biso,
                                       Slot_Occ,      Slot_Beta,     Slot_Beta + 1, Slot_Beta + 2,
                                       Slot_Beta + 3, Slot_Beta + 4, Slot_Beta + 5};

// The list of derivatives of a phase, in the order of the atoms, then of the slots. num and
// code: the parameter numbers and code words of the slots (the atoms of a slot contiguous).
void pack_derivs(job::Refinement_Job& J, Phase_Tables& t, int offset, int na, const int* const* num,
                 const double* const* code) {
  t.derivs.clear();
  const int* nt = &J.Control.Atom_N_t(offset + 1);
  for (int a = 0; a < na; ++a) {
    const Atom_Block& blk = t.blocks[static_cast<std::size_t>(a / Lanes)];
    const int nq = blk.beta_deriv && nt[a] >= 2 ? N_Dslots : 5;
    const int base = (a / Lanes) * N_Dslots * Lanes + a % Lanes;
    for (int q = 0; q < nq; ++q) {
      const int n = num[q][a];
      // The whole multiplier, not its sign: the shift rule moves the slot by the multiplier
      // times the parameter's shift, so the sign alone is not the derivative by the parameter
      // where its places differ in size (the least squares would settle away from the minimum
      // and give a wrong sigma: a plainly wrong result).
      if (n != 0) t.derivs.push_back({base + q * Lanes, n, code[q][a]});
    }
  }
}

// The tables of a phase: found by key, compared with the data model (once per pass inside a
// pass, at every call outside one) and rebuilt when anything they hold changed.
Phase_Tables& phase_tables(job::Refinement_Job& J, Work& wk, int p, int phase, int offset, int na, int nred, bool deriv) {
  Phase_Tables* t = nullptr;
  for (auto& e : wk.tables)
    if (e.key_p == p && e.key_phase == phase && e.key_offset == offset && e.key_nat == na &&
        e.key_nred == nred && e.key_deriv == deriv) {
      t = &e;
      break;
    }
  if (t != nullptr && t->checked && wk.pass_depth > 0) return *t;
  if (t == nullptr) {
    if (wk.tables.size() >= 64) wk.tables.clear();  // bound the storage over many jobs
    t = &wk.tables.emplace_back();
    t->key_p = p, t->key_phase = phase, t->key_offset = offset, t->key_nat = na;
    t->key_nred = nred, t->key_deriv = deriv;
  }
  t->checked = wk.pass_depth > 0;
  const int nb = (na + Lanes - 1) / Lanes;
  if (na == 0) {
    t->blocks.clear(), t->biso.clear(), t->derivs.clear();
    pack_species(J, *t, p, phase, offset, na);
    return *t;
  }
  const int g0 = offset + 1;
  auto column = [&](int slot) { return &J.Control.Atom_Params.Value(g0, slot); };
  const double* dcol[11] = {column(Slot_X), column(Slot_Y), column(Slot_Z), column(Slot_Biso),
                            column(Slot_Occ)};
  for (int q = 0; q < 6; ++q) dcol[5 + q] = column(Slot_Beta + q);
  const int* icol[10] = {&J.Control.Atom_In(g0), &J.Control.Atom_Fin(g0), &J.Control.Atom_N_t(g0), &J.Structure.Atom_Species(g0, 1, p)};
  for (int q = 0; q < 6; ++q) icol[4 + q] = &J.Control.Atom_Params.Num(g0, Slot_Beta + q);
  const std::size_t nd = static_cast<std::size_t>(na) * sizeof(double);
  const std::size_t ni = static_cast<std::size_t>(na) * sizeof(int);
  bool same = t->snap_d.size() == static_cast<std::size_t>(11 * na) &&
              t->snap_i.size() == static_cast<std::size_t>(10 * na);
  for (int c = 0; c < 11 && same; ++c) same = std::memcmp(dcol[c], t->snap_d.data() + c * na, nd) == 0;
  // The parameter numbers of the betas matter only with derivatives.
  const int nic = deriv ? 10 : 4;
  for (int c = 0; c < nic && same; ++c) same = std::memcmp(icol[c], t->snap_i.data() + c * na, ni) == 0;
  // With derivatives, the parameter numbers and codes of the slots as well.
  const int* num[N_Dslots];
  const double* code[N_Dslots];
  bool same_codes = true;
  if (deriv) {
    for (int q = 0; q < N_Dslots; ++q) {
      num[q] = &J.Control.Atom_Params.Num(g0, Deriv_Slots[q]);
      code[q] = &J.Control.Atom_Params.Code(g0, Deriv_Slots[q]);
    }
    same_codes = same && t->snap_num.size() == static_cast<std::size_t>(N_Dslots * na) &&
                 t->snap_code.size() == static_cast<std::size_t>(N_Dslots * na);
    for (int q = 0; q < N_Dslots && same_codes; ++q)
      same_codes = std::memcmp(num[q], t->snap_num.data() + q * na, ni) == 0 &&
                   std::memcmp(code[q], t->snap_code.data() + q * na, nd) == 0;
    if (!same_codes) {
      t->snap_num.resize(static_cast<std::size_t>(N_Dslots * na));
      t->snap_code.resize(static_cast<std::size_t>(N_Dslots * na));
      for (int q = 0; q < N_Dslots; ++q) {
        std::memcpy(t->snap_num.data() + q * na, num[q], ni);
        std::memcpy(t->snap_code.data() + q * na, code[q], nd);
      }
    }
  }
  if (same) {
    pack_species(J, *t, p, phase, offset, na);
    if (!same_codes) pack_derivs(J, *t, offset, na, num, code);
    return *t;
  }

  t->snap_d.resize(static_cast<std::size_t>(11 * na));
  t->snap_i.resize(static_cast<std::size_t>(10 * na));
  for (int c = 0; c < 11; ++c) std::memcpy(t->snap_d.data() + c * na, dcol[c], nd);
  for (int c = 0; c < 10; ++c) std::memcpy(t->snap_i.data() + c * na, icol[c], ni);
  t->blocks.assign(static_cast<std::size_t>(nb), Atom_Block{});
  t->biso.clear();
  const int *cin = icol[0], *cfin = icol[1], *cnt = icol[2];
  for (int k = 0; k < nb; ++k) {
    Atom_Block& blk = t->blocks[static_cast<std::size_t>(k)];
    for (int l = 0; l < Lanes; ++l) {
      const int a = k * Lanes + l;
      if (a >= na) {  // padding: zero weight, every operator
        blk.x[l] = blk.y[l] = blk.z[l] = blk.occ[l] = 0.0;
        blk.tidx[l] = 0;
        blk.beta[l].fill(0.0);
        blk.op_first[l] = 1, blk.op_last[l] = nred;
        continue;
      }
      blk.x[l] = dcol[0][a], blk.y[l] = dcol[1][a], blk.z[l] = dcol[2][a];
      blk.occ[l] = dcol[4][a];
      // The distinct isotropic factors (compared by their bits).
      const double b = dcol[3][a];
      std::size_t g = 0;
      while (g < t->biso.size() && std::memcmp(&t->biso[g], &b, sizeof b) != 0) ++g;
      if (g == t->biso.size()) t->biso.push_back(b);
      blk.tidx[l] = static_cast<int>(g);
      for (int q = 0; q < 6; ++q) {
        const double v = dcol[5 + q][a];
        blk.beta[l][q] = v;
        blk.aniso = blk.aniso || v != 0.0;
        blk.beta_deriv = blk.beta_deriv || (deriv && cnt[a] >= 2 && icol[4 + q][a] != 0);
      }
      // The atom's operator range, in the fast kernel too: a sum over all Nsym operators would
      // give another F than the full kernel for the same structure (a plainly wrong result).
      int in = cin[a], fin = cfin[a];
      if (in == 0 || fin == 0) in = 1, fin = nred;
      blk.masked = blk.masked || in != 1 || fin < nred;
      blk.op_first[l] = in, blk.op_last[l] = fin;
    }
  }
  t->biso.resize((t->biso.size() + Lanes - 1) / Lanes * Lanes, 0.0);
  pack_species(J, *t, p, phase, offset, na);
  t->derivs.clear();
  if (deriv) pack_derivs(J, *t, offset, na, num, code);
  return *t;
}

}  // namespace

SF_Nuclear_Pass::SF_Nuclear_Pass(job::Refinement_Job& J) : J_(J) {
  Work& wk = work(J);
  for (auto& t : wk.tables) t.checked = false;
  ++wk.pass_depth;
}

SF_Nuclear_Pass::~SF_Nuclear_Pass() {
  Work& wk = work(J_);
  if (--wk.pass_depth <= 0) {
    wk.pass_depth = 0;
    for (auto& t : wk.tables) t.checked = false;
  }
}

double Phase_Lattice_Count(job::Refinement_Job& J, int phase) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(phase);
  if (f.Isy == 0) return std::max(J.Control.Phase_Space_Groups(phase).Num_Lattice, 1);
  // The symmetry block stores the lattice count times Cen, or the lattice count alone when
  // the phase has magnetic matrices.
  double c = J.Reader.Cen_Lat_Factor(phase);
  if (f.MagMat == 0 && f.Cen >= 1) c /= f.Cen;
  return c >= 1.0 ? c : 1.0;
}

namespace {

// The kernel of both precisions: fast takes the operator loop in single precision.
void nuclear_sf(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat, int offset,
                int cen, const std::array<double, 3>& h, double s2, double& result, bool fast) {
  const int p = pattern, i = reflection;
  const auto& grp = J.Control.Phase_Space_Groups(phase);
  const double lattice = Phase_Lattice_Count(J, phase);
  const double m = lattice * (cen == 2 ? 2.0 : 1.0);
  const double m2 = m * m;
  const bool acentric = cen != 2;
  // The fast kernel takes derivatives in every run mode but the searches (|Cry| 2), the full
  // one below |Cry| 2 only; a fixed structure or an empty phase has no refined atom slot.
  const bool mode_deriv = fast ? std::abs(J.Control.Cry) != Cry_Global_Search : std::abs(J.Control.Cry) < Cry_Global_Search;
  const bool deriv = J.Control.Nref_Par != 0 && mode_deriv && !J.Control.Fixed_Structure.begin()[phase - 1] && nat > 0;

  Work& wk = work(J);
  // Operators: the reduced set, and for an off-origin centre its inverted copies. The fast
  // kernel does the same for Cen 0: the cosines of the listed operators alone, scaled by a
  // centring factor of 0 (and a fixed part divided by it), would give F = 0 (or no number) for a
  // structure whose F the full kernel gives (a plainly wrong result).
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

  const int na = std::max(nat, 0);
  const int nb = (na + Lanes - 1) / Lanes;
  const Phase_Tables& tb = phase_tables(J, wk, p, phase, offset, na, nred, deriv);
  // Objects depend on the direction of each rotated h and carry derivatives of their own
  // parameters: the plain sum evaluates them per operator.
  if (!tb.objects.empty()) {
    Calc_SF_Plain(J, pattern, reflection, phase, nsym, nat, offset, cen, h, s2, result);
    return;
  }
  wk.sums.resize(static_cast<std::size_t>(nb));
  // Factors of the reflection: the species, the unit entry and the objects; the isotropic
  // exponentials of the distinct Biso values.
  wk.f.resize(tb.fpp.size());
  species_factors(J, tb, p, s2, wk.f.data());
  const std::size_t unit = static_cast<std::size_t>((tb.nu + Lanes - 1) / Lanes * Lanes);
  if (unit < wk.f.size()) wk.f[unit] = 1.0;
  for (std::size_t o = 0; o < tb.objects.size(); ++o) {
    // A user-supplied object: its form factor comes from the object routines.
    const auto [entry, a] = tb.objects[o];
    double f = 1.0, ffi = 0.0;
    Get_Object_FF(J, p, phase, tb.object_species[o], offset + 1 + a, s2, {0.0, 0.0, 0.0}, f, ffi);
    wk.f[static_cast<std::size_t>(entry)] = f;
  }
  wk.tiso.resize(tb.biso.size());
  isotropic_exps(tb.biso.size(), tb.biso.data(), s2, wk.tiso.data());
  // The factors of every atom, gathered ahead of the blocks.
  const std::size_t np = static_cast<std::size_t>(nb * Lanes);
  wk.fa.resize(np), wk.ta.resize(np);
  for (int k = 0; k < nb; ++k) {
    const Atom_Block& blk = tb.blocks[static_cast<std::size_t>(k)];
    for (int l = 0; l < Lanes; ++l) {
      const std::size_t a = static_cast<std::size_t>(k * Lanes + l);
      wk.fa[a] = wk.f[static_cast<std::size_t>(blk.fidx[l])];
      wk.ta[a] = wk.tiso[static_cast<std::size_t>(blk.tidx[l])];
    }
  }
  const Reflection_Factors rf{wk.fa.data(), tb.fpp_atoms.data(), wk.ta.data()};

  double S[4] = {0.0, 0.0, 0.0, 0.0};
  if (fast) {
    wk.ops_f.resize(wk.ops.size());
    for (std::size_t j = 0; j < wk.ops.size(); ++j) {
      const Op_Row& o = wk.ops[j];
      wk.ops_f[j] = {static_cast<float>(o.h1), static_cast<float>(o.h2), static_cast<float>(o.h3),
                     static_cast<float>(o.ht - std::nearbyint(o.ht)), o.reduced};
    }
    all_block_sums_f(tb.blocks.data(), nb, wk.ops_f.data(), nops, acentric, deriv, rf, wk.sums.data(), S);
  } else {
    all_block_sums(tb.blocks.data(), nb, wk.ops.data(), nops, acentric, deriv, rf, wk.sums.data(), S);
  }
  double S1 = S[0], S3 = S[1], S7 = S[2], S8 = S[3];

  // A fixed part read with the reflection list: F0(-h) is the conjugate of F0(h), so its
  // imaginary part joins the sine sum S8; in the dispersion sum S3 it would lose its cross
  // term with the atoms' sine sum and give a wrong Friedel mean.
  const int irf = J.Control.Irf(phase, p);
  if (irf == 3 || irf == -4) {
    S1 += J.Arrays.ASFA(i, p) / m;
    S8 += J.Arrays.BSFA(i, p) / m;
  }
  const double A = S1 - S7, B = S3 + S8;
  if (irf != 3 && irf != -4) {
    J.Arrays.ASFA(i, p) = A * m;
    J.Arrays.BSFA(i, p) = B * m;
  }
  const bool single = std::abs(irf) == 4 && std::abs(J.Reflections.Int_Data_Type(phase, p)) < 2;
  const double f2 = single ? A * A + B * B : S1 * S1 + S3 * S3 + S7 * S7 + S8 * S8;

  // Also for Rpa -1 in the fast kernel: the CIF of the run lists every reflection's phase
  // angle, which would otherwise be left as it was (a plainly wrong result).
  if (J.Control.Fou(p) != 0 || J.Control.Rpa == -1) {
    const double q = A * A + B * B;
    double sphi = q < 1e-5 ? 0.0 : std::clamp(B / std::sqrt(q), -1.0, 1.0);
    double phi = q >= 1e-6 ? std::asin(sphi) : 0.0;
    if (A < 0.0) phi = M_PI - phi;
    if (phi < 0.0) phi += 2.0 * M_PI;
    J.Arrays.FHASEN(i, p) = phi;
  }
  result = m2 * f2;
  if (!deriv) return;

  // The derivative values of every block and slot, then added to DERIV atom by atom.
  wk.dvals.resize(static_cast<std::size_t>(nb) * N_Dslots * Lanes);
  const double Sf[4] = {S1, S3, S7, S8};  // with the fixed part
  block_derivs(tb.blocks.data(), wk.sums.data(), nb, Sf, A, B, single, m2, s2, wk.dvals.data());
  double* const dv = J.Arrays.DERIV.data();
  const int dlo = J.Arrays.DERIV.lbound(1);
  const double* const vals = wk.dvals.data();
  for (const Deriv_Entry& e : tb.derivs) dv[e.number - dlo] += e.sign * vals[e.value];
}

}  // namespace

void Calc_SF_Nuclear(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat, int offset,
                     int cen, const std::array<double, 3>& h, double s2, double& result) {
  nuclear_sf(J, pattern, reflection, phase, nsym, nat, offset, cen, h, s2, result, false);
}

void Calc_SF_Nuclear_Fast(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat,
                          int offset, int cen, const std::array<double, 3>& h, double s2, double& result) {
  nuclear_sf(J, pattern, reflection, phase, nsym, nat, offset, cen, h, s2, result, true);
}

}  // namespace tavrel
