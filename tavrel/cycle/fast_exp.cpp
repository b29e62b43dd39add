// Vector form of the exponential of the profile loops.
#include "tavrel/cycle/fast_exp.h"

namespace tavrel {

namespace {

typedef double v4d __attribute__((vector_size(32)));
typedef long long v4i __attribute__((vector_size(32)));

[[gnu::always_inline]] inline bool all_inside(const v4d& x) {
  using namespace fast_exp_detail;
  const v4i ok = (x > lower) & (x < upper);
  return (ok[0] & ok[1] & ok[2] & ok[3]) != 0;
}

// The steps of fast_exp on U vectors of four at once (independent chains side by side).
template <int U>
[[gnu::always_inline]] inline void exp_vectors(const double* x, double* y) {
  using namespace fast_exp_detail;
  v4d t[U], r[U], p[U];
  for (int u = 0; u < U; ++u) {
    v4d xv;
    std::memcpy(&xv, x + 4 * u, sizeof xv);
    t[u] = xv * inv_ln2 + shifter;
    const v4d n = t[u] - shifter;
    r[u] = (xv - n * ln2_hi) - n * ln2_lo;
  }
  for (int u = 0; u < U; ++u) exp_poly(p[u], r[u]);
  for (int u = 0; u < U; ++u) {
    v4i tb;
    std::memcpy(&tb, &t[u], sizeof tb);
    const v4i e = (tb - shifter_bits + 1023) << 52;
    v4d s;
    std::memcpy(&s, &e, sizeof s);
    const v4d out = p[u] * s;
    std::memcpy(y + 4 * u, &out, sizeof out);
  }
}

// Four elements, those outside the range through the scalar form.
[[gnu::always_inline]] inline void exp_four(const double* x, double* y) {
  v4d xv;
  std::memcpy(&xv, x, sizeof xv);
  if (all_inside(xv)) {
    exp_vectors<1>(x, y);
  } else {
    for (int q = 0; q < 4; ++q) y[q] = fast_exp(xv[q]);
  }
}

}  // namespace

__attribute__((target_clones("avx2", "default"))) void fast_exp_n(const double* x, double* y,
                                                                   std::size_t n) {
  std::size_t a = 0;
  // Thirty-two or sixteen at a time where all are inside: eight or four independent chains
  // hide the latency of the polynomial.
  for (; a + 32 <= n; a += 32) {
    v4i ok = {-1, -1, -1, -1};
    for (std::size_t q = 0; q < 32; q += 4) {
      v4d xv;
      std::memcpy(&xv, x + a + q, sizeof xv);
      ok &= (xv > fast_exp_detail::lower) & (xv < fast_exp_detail::upper);
    }
    if ((ok[0] & ok[1] & ok[2] & ok[3]) != 0) {
      exp_vectors<8>(x + a, y + a);
    } else {
      for (std::size_t q = 0; q < 32; q += 4) exp_four(x + a + q, y + a + q);
    }
  }
  for (; a + 16 <= n; a += 16) {
    v4d x0, x1, x2, x3;
    std::memcpy(&x0, x + a, sizeof x0);
    std::memcpy(&x1, x + a + 4, sizeof x1);
    std::memcpy(&x2, x + a + 8, sizeof x2);
    std::memcpy(&x3, x + a + 12, sizeof x3);
    if (all_inside(x0) && all_inside(x1) && all_inside(x2) && all_inside(x3)) {
      exp_vectors<4>(x + a, y + a);
    } else {
      for (std::size_t q = 0; q < 16; q += 4) exp_four(x + a + q, y + a + q);
    }
  }
  for (; a + 8 <= n; a += 8) {
    v4d x0, x1;
    std::memcpy(&x0, x + a, sizeof x0);
    std::memcpy(&x1, x + a + 4, sizeof x1);
    if (all_inside(x0) && all_inside(x1)) {
      exp_vectors<2>(x + a, y + a);
    } else {
      exp_four(x + a, y + a);
      exp_four(x + a + 4, y + a + 4);
    }
  }
  for (; a + 4 <= n; a += 4) exp_four(x + a, y + a);
  if (a < n) {
    // The last one to three through a vector filled up with zeros.
    double xt[4] = {0.0, 0.0, 0.0, 0.0}, yt[4];
    for (std::size_t q = 0; a + q < n; ++q) xt[q] = x[a + q];
    exp_four(xt, yt);
    for (std::size_t q = 0; a + q < n; ++q) y[a + q] = yt[q];
  }
}

}  // namespace tavrel
