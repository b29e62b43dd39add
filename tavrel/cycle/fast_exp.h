// The exponential of the profile loops, taken for many arguments at once.
//
// fast_exp agrees with std::exp to within one unit in the last place. Its vector form
// fast_exp_n gives every element the same bits as fast_exp of that element (the same
// operations, without fused ones), so that a value does not depend on how many were taken
// together. Arguments outside (-700, 700), and NaN, go to std::exp.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavrel {

namespace fast_exp_detail {

inline constexpr double inv_ln2 = 1.4426950408889634;
// ln 2 in two parts; the high part has 21 trailing zero bits, so n ln2_hi is exact.
inline constexpr double ln2_hi = 6.93147180369123816490e-01;
inline constexpr double ln2_lo = 1.90821492927058770002e-10;
// 1.5 * 2^52: adding it rounds to an integer held in the low bits of the mantissa.
inline constexpr double shifter = 6755399441055744.0;
inline constexpr std::int64_t shifter_bits = 0x4338000000000000;
inline constexpr double lower = -700.0, upper = 700.0;

// exp(r) for |r| <= ln2/2: the Taylor polynomial of degree 13 (remainder below 1e-17), by
// Horner's rule. T is double or a vector of doubles.
template <class T>
[[gnu::always_inline]] inline void exp_poly(T& p, const T& r) {
  p = r * (1.0 / 6227020800.0) + 1.0 / 479001600.0;
  p = p * r + 1.0 / 39916800.0;
  p = p * r + 1.0 / 3628800.0;
  p = p * r + 1.0 / 362880.0;
  p = p * r + 1.0 / 40320.0;
  p = p * r + 1.0 / 5040.0;
  p = p * r + 1.0 / 720.0;
  p = p * r + 1.0 / 120.0;
  p = p * r + 1.0 / 24.0;
  p = p * r + 1.0 / 6.0;
  p = p * r + 0.5;
  p = p * r + 1.0;
  p = p * r + 1.0;
}

// The steps of fast_exp for V arguments: D double and I std::int64_t, or D a vector of doubles
// and I the 64-bit integers of the same width; the V chains of the polynomial side by side.
// y may be x.
template <class D, class I, int V>
[[gnu::always_inline]] inline void exp_steps(const D (&x)[V], D (&y)[V]) {
  D t[V], r[V], p[V];
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) {
    t[v] = x[v] * inv_ln2 + shifter;
    const D n = t[v] - shifter;
    r[v] = (x[v] - n * ln2_hi) - n * ln2_lo;
  }
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) exp_poly(p[v], r[v]);
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) {
    I tb;
    std::memcpy(&tb, &t[v], sizeof tb);
    const I e = (tb - shifter_bits + 1023) << 52;  // 2^n
    D s;
    std::memcpy(&s, &e, sizeof s);
    y[v] = p[v] * s;
  }
}

}  // namespace fast_exp_detail

inline double fast_exp(double x) {
  using namespace fast_exp_detail;
  if (!(x > lower && x < upper)) return std::exp(x);
  double y[1];
  exp_steps<double, std::int64_t, 1>({x}, y);
  return y[0];
}

// y[a] = fast_exp(x[a]) for a < n (x and y may be the same array).
void fast_exp_n(const double* x, double* y, std::size_t n);

}  // namespace tavrel
