// The pseudo-Voigt (code 5) pass by reflections in double precision (the full mode, four
// points to a vector) or in single precision (the fast modes, eight), the same operations in
// both: the terms at a vector of points of a reflection's window (its value and the class
// factors), and their sums into the ring.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "tavrel/cycle/profile_functions.h"
#include "tavrel/model/profile_state_types.h"

namespace tavrel::profile_cw {

// The constants of a reflection's terms in the precision T of the vectors.
template <class T>
struct PV_Window_Consts {
  T inv_H, half_inv_H, width_c, g_val, l_val, g_der, l_der, LS, a_fa, a_fb;
  bool asym;
};

template <class T>
PV_Window_Consts<T> pv_window_consts(const Refl_Consts& r) {
  return {static_cast<T>(r.inv_H), static_cast<T>(0.5 * r.inv_H), static_cast<T>(0.5 * r.inv_H * r.inv_H),
          static_cast<T>(r.g_val), static_cast<T>(r.l_val), static_cast<T>(r.g_der), static_cast<T>(r.l_der),
          static_cast<T>(r.LS), static_cast<T>(r.a_fa), static_cast<T>(r.a_fb), r.asym};
}

// The terms at a vector of points: V Omega L A_f Scale, and the factors of the widths, the
// position (and the cell, half of it), eta and the two asymmetry classes.
template <class V>
struct PV_Window_Terms {
  V value, width2, pos, cell, eta_f, asa, asb;
};

// From z = Delta / H, x^2 = z^2, the Gaussian factors g, exp(-x^2) e (read with the asymmetry
// only) and Delta d of the points; V a vector of T, M the vector of integers of its
// comparisons. The results are written to out (vectors returned by value would change the
// calling convention where AVX is not the baseline).
template <class V, class M, class T>
[[gnu::always_inline]] inline void pv_window_terms(const V& z, const V& x2, const V& g, const V& e, const V& d,
                                                   const PV_Window_Consts<T>& c, PV_Window_Terms<V>& out) {
  const V zero = {}, one = zero + T(1), floor = zero + T(1.0e-4);
  const V lz = T(1) / (T(1) + T(4) * x2);
  const V pv = c.g_val * g + c.l_val * lz;
  const V pd = c.l_der * lz * lz + c.g_der * g;
  V Af = one, Fa = zero, Fb = zero, dA_dz = zero;
  M af_floor = {};
  if (c.asym) {
    Fa = T(2) * z * e;
    const V q = T(4) * x2 - T(3);
    Fb = Fa * q;
    const V dFa = T(2) * e * (T(1) - T(2) * x2);
    const V dFb = dFa * q + Fa * T(8) * z;
    dA_dz = dFa * c.a_fa + dFb * c.a_fb;
    Af = T(1) - (Fa * c.a_fa + Fb * c.a_fb);
    af_floor = Af <= T(0);
    Af = af_floor ? floor : Af;
  }
  const V inv_pv = pv != T(0) ? T(1) / pv : zero;
  const V Dl = pd * inv_pv;
  const V Om = pv * c.inv_H;
  out.value = Om * c.LS * Af;
  const M asym_terms = c.asym ? ~af_floor : af_floor;  // all clear without the asymmetry
  const V inv_Af = asym_terms ? T(1) / Af : zero;
  const V lnAf_P = asym_terms ? dA_dz * c.inv_H * inv_Af : zero;
  // Without the asymmetry terms a zero of the sign of Delta (none at the floor).
  const V neg_zero = zero * T(-1);
  M dbits, sign;
  __builtin_memcpy(&dbits, &d, sizeof dbits);
  __builtin_memcpy(&sign, &neg_zero, sizeof sign);
  const M zbits = af_floor ? M{} : (dbits & sign);
  V signed_zero;
  __builtin_memcpy(&signed_zero, &zbits, sizeof signed_zero);
  const V lnAf_H2 = asym_terms ? lnAf_P * z * c.half_inv_H : signed_zero;
  // The factors at every point, a small or negative profile value included (eta's is 0 where
  // the profile has underflowed to 0, as is V, instead of a division by zero).
  out.width2 = (T(2) * Dl * x2 - T(1)) * c.width_c + lnAf_H2;
  out.pos = T(2) * z * Dl * c.inv_H + lnAf_P;
  out.cell = T(0.5) * out.pos;
  out.eta_f = (T(pv_shape::two_over_pi) * lz - T(pv_shape::gauss_norm) * g) * inv_pv;
  out.asa = asym_terms ? Fa * inv_Af : zero;
  out.asb = asym_terms ? Fb * inv_Af : zero;
}

// Adds a reflection's window (L points from point pa; w.inc the points it reaches, V its terms,
// fc[class] its class factors per point) to the ring's sums D (of T, rows of w.RS): its Bragg
// term V ffc and its derivative row times V and the factors (the entries of the intensity
// class with the factor 1), one contiguous run of points for each entry. A column left by a
// point that was not taken from the ring is cleared first. Ops gives the vector loops
// c += d g (add1; add2 and add4 for two and four rows at once) and c += (d g) f (add_f).
template <class T, class Ops>
[[gnu::always_inline]] inline void window_ring_sums(Window_Pass& w, T* D, const Ring_Row& row, double ffc, int pa,
                                                    std::size_t L, const T* V, const T* const* fc) {
  const std::size_t R = w.R, RS = w.RS, mask = R - 1;
  const std::size_t rows = static_cast<std::size_t>(w.np) + 1;
  std::size_t a = 0;
  while (a < L) {
    if (!w.inc[a]) {
      ++a;
      continue;
    }
    // A run of included points within one stretch of the ring, its columns taken for its points.
    const std::size_t c0 = static_cast<std::size_t>(pa + static_cast<int>(a)) & mask;
    std::size_t len = 0;
    int* const tag = w.tag.data() + c0;
    const unsigned char* const in = w.inc.data() + a;
    const std::size_t max_len = std::min(L - a, R - c0);
    // Eight points at a time while all of them are included and their columns are theirs.
    {
      typedef int Tag8 __attribute__((vector_size(32)));
      constexpr std::uint64_t all_in = 0x0101010101010101;
      const Tag8 iota = {0, 1, 2, 3, 4, 5, 6, 7};
      const int p0 = pa + static_cast<int>(a);
      for (; len + 8 <= max_len; len += 8) {
        std::uint64_t in8;
        __builtin_memcpy(&in8, in + len, sizeof in8);
        if (in8 != all_in) break;
        Tag8 t8;
        __builtin_memcpy(&t8, tag + len, sizeof t8);
        const Tag8 other = t8 != iota + (p0 + static_cast<int>(len));
        std::uint64_t o[4];
        __builtin_memcpy(o, &other, sizeof o);
        if ((o[0] | o[1] | o[2] | o[3]) != 0) break;
      }
    }
    for (int p = pa + static_cast<int>(a + len); len < max_len && in[len]; ++len, ++p) {
      int& t = tag[len];
      if (t == p) continue;
      if (t != 0)
        for (std::size_t j = 0; j < rows; ++j) D[j * RS + c0 + len] = T(0);
      t = p;
    }
    Ops::add1(D + c0, V + a, static_cast<T>(ffc), len);
    {
      const int* const ri = row.plain_index.data();
      const double* const rv = row.plain_value.data();
      const std::size_t m_end = row.plain_index.size();
      // Four or two entries at a time share the loads of the values.
      std::size_t m = 0;
      for (; m + 3 < m_end; m += 4) {
        const T g[4] = {static_cast<T>(rv[m]), static_cast<T>(rv[m + 1]), static_cast<T>(rv[m + 2]),
                        static_cast<T>(rv[m + 3])};
        Ops::add4(D + static_cast<std::size_t>(ri[m]) * RS + c0, D + static_cast<std::size_t>(ri[m + 1]) * RS + c0,
                  D + static_cast<std::size_t>(ri[m + 2]) * RS + c0, D + static_cast<std::size_t>(ri[m + 3]) * RS + c0,
                  V + a, g, len);
      }
      for (; m + 1 < m_end; m += 2)
        Ops::add2(D + static_cast<std::size_t>(ri[m]) * RS + c0, D + static_cast<std::size_t>(ri[m + 1]) * RS + c0,
                  V + a, static_cast<T>(rv[m]), static_cast<T>(rv[m + 1]), len);
      if (m < m_end) Ops::add1(D + static_cast<std::size_t>(ri[m]) * RS + c0, V + a, static_cast<T>(rv[m]), len);
    }
    {
      const int* const ri = row.other_index.data();
      const double* const rv = row.other_value.data();
      const unsigned char* const cl = row.other_class.data();
      const std::size_t m_end = row.other_index.size();
      for (std::size_t m = 0; m < m_end; ++m)
        Ops::add_f(D + static_cast<std::size_t>(ri[m]) * RS + c0, V + a, fc[cl[m]] + a, static_cast<T>(rv[m]), len);
    }
    a += len;
  }
}

}  // namespace tavrel::profile_cw
