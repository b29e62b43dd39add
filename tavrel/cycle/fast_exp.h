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

}  // namespace fast_exp_detail

inline double fast_exp(double x) {
  using namespace fast_exp_detail;
  if (!(x > lower && x < upper)) return std::exp(x);
  const double t = x * inv_ln2 + shifter;
  const double n = t - shifter;
  const double r = (x - n * ln2_hi) - n * ln2_lo;
  double p;
  exp_poly(p, r);
  std::int64_t tb;
  std::memcpy(&tb, &t, sizeof tb);
  const std::int64_t e = (tb - shifter_bits + 1023) << 52;  // 2^n
  double s;
  std::memcpy(&s, &e, sizeof s);
  return p * s;
}

// y[a] = fast_exp(x[a]) for a < n (x and y may be the same array).
void fast_exp_n(const double* x, double* y, std::size_t n);

}  // namespace tavrel
