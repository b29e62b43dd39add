// The exponential in single precision shared by the fast profile routines.
#pragma once

namespace ksx {

// exp(x) for x in [-87, 0] in single precision, for a float (I int) or a vector of floats (I
// the vector of ints of its size): x = n ln 2 + r, |r| <= ln2/2, the Taylor polynomial of degree
// 7 in r (remainder below 2e-9) times 2^n built in the exponent bits. The result is written to
// out: a vector returned by value would change the calling convention where AVX is not the
// baseline.
template <class V, class I>
[[gnu::always_inline]] inline void exp_sp(const V& x, V& out) {
  constexpr float inv_ln2 = 1.44269504f, ln2_hi = 0.693359375f, ln2_lo = -2.12194440e-4f;
  constexpr float shifter = 12582912.0f;  // 1.5 * 2^23
  const V t = x * inv_ln2 + shifter;
  const V n = t - shifter;
  const V r = (x - n * ln2_hi) - n * ln2_lo;
  // The polynomial in pairs of terms (r^2 and r^4 apart), which shortens the chain of
  // dependent operations against Horner's rule.
  const V r2 = r * r;
  const V r4 = r2 * r2;
  const V p01 = r + 1.0f, p23 = r * (1.0f / 6.0f) + 0.5f;
  const V p45 = r * (1.0f / 120.0f) + 1.0f / 24.0f, p67 = r * (1.0f / 5040.0f) + 1.0f / 720.0f;
  const V p = (p01 + r2 * p23) + r4 * (p45 + r2 * p67);
  I tb;
  static_assert(sizeof tb == sizeof t);
  __builtin_memcpy(&tb, &t, sizeof tb);
  const I e = (tb - 0x4B400000 + 127) << 23;  // 2^n
  V s;
  __builtin_memcpy(&s, &e, sizeof s);
  out = p * s;
}

}  // namespace ksx
