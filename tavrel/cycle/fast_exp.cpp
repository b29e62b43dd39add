// Vector form of the exponential of the profile loops: vectors of eight where the processor
// has 512-bit vectors, of four otherwise.
#include "tavrel/cycle/fast_exp.h"

namespace tavrel {

namespace {

typedef double v4d __attribute__((vector_size(32)));
typedef long long v4i __attribute__((vector_size(32)));
typedef double v8d __attribute__((vector_size(64)));
typedef long long v8i __attribute__((vector_size(64)));

template <class D>
struct vector_types;
template <>
struct vector_types<v4d> {
  typedef v4i I;
};
template <>
struct vector_types<v8d> {
  typedef v8i I;
};

// fast_exp on the V vectors at x + at[v] side by side. All are read before any is written: y may
// be x, and the vectors may overlap.
template <class D, int V>
[[gnu::always_inline]] inline void exp_vectors(const double* x, double* y, const std::size_t* at) {
  D xv[V];
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) std::memcpy(&xv[v], x + at[v], sizeof xv[v]);
  fast_exp_detail::exp_steps<D, typename vector_types<D>::I, V>(xv, xv);
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) std::memcpy(y + at[v], &xv[v], sizeof xv[v]);
}

// Whether the sign bits of all elements are set, by halves.
[[gnu::always_inline]] inline bool all_signs(const v4i& a) {
  typedef long long v2i __attribute__((vector_size(16)));
  v2i h0, h1;
  std::memcpy(&h0, &a, sizeof h0);
  std::memcpy(&h1, reinterpret_cast<const char*>(&a) + sizeof h0, sizeof h1);
  const v2i h = h0 & h1;
  return (h[0] & h[1]) < 0;
}
[[gnu::always_inline]] inline bool all_signs(const v8i& a) {
  v4i h0, h1;
  std::memcpy(&h0, &a, sizeof h0);
  std::memcpy(&h1, reinterpret_cast<const char*>(&a) + sizeof h0, sizeof h1);
  return all_signs(h0 & h1);
}

// Whether all of the V vectors at x + at[v] are inside the range: |x| < 700 (false for NaN) is
// the sign of |x| - 700 taken as integers, tested for all at once.
template <class D, int V>
[[gnu::always_inline]] inline bool all_inside(const double* x, const std::size_t* at) {
  typedef typename vector_types<D>::I I;
  constexpr long long magnitude = 0x7fffffffffffffffll, bound = 0x4085e00000000000ll;  // 700
  static_assert(fast_exp_detail::upper == 700.0 && fast_exp_detail::lower == -700.0);
  I acc;
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) {
    I xb;
    std::memcpy(&xb, x + at[v], sizeof xb);
    const I d = (xb & magnitude) - bound;
    acc = v == 0 ? d : acc & d;
  }
  return all_signs(acc);
}

// The V vectors at x + at[v] where all are inside; otherwise the elements from x + at[0] to the
// end of the last vector, each through the scalar form.
template <class D, int V>
[[gnu::always_inline]] inline void exp_block(const double* x, double* y, const std::size_t* at) {
  constexpr std::size_t W = sizeof(D) / sizeof(double);
  if (all_inside<D, V>(x, at)) {
    exp_vectors<D, V>(x, y, at);
  } else {
    for (std::size_t a = at[0]; a < at[V - 1] + W; ++a) y[a] = fast_exp(x[a]);
  }
}

// The last V vectors from a on, the last of them ending at n (overlapping the one before it,
// whose values it takes again with the same bits).
template <class D, int V>
[[gnu::always_inline]] inline void exp_last(const double* x, double* y, std::size_t a, std::size_t n) {
  constexpr std::size_t W = sizeof(D) / sizeof(double);
  std::size_t at[V];
  for (int v = 0; v < V; ++v) at[v] = a + v * W;
  at[V - 1] = n - W;
  exp_block<D, V>(x, y, at);
}

template <class D>
[[gnu::always_inline]] inline void exp_all(const double* x, double* y, std::size_t n) {
  constexpr std::size_t W = sizeof(D) / sizeof(double);
  if (n < W) {
    // Fewer than one vector: through a vector filled up with zeros.
    double xt[W] = {}, yt[W];
    for (std::size_t q = 0; q < n; ++q) xt[q] = x[q];
    const std::size_t at[1] = {0};
    exp_block<D, 1>(xt, yt, at);
    for (std::size_t q = 0; q < n; ++q) y[q] = yt[q];
    return;
  }
  // Four vectors at a time while more than four remain, then the last one to five side by
  // side (at least one whole vector remains, so that the last never reaches back before a).
  std::size_t a = 0;
  for (; n - a >= 5 * W; a += 4 * W) {
    const std::size_t at[4] = {a, a + W, a + 2 * W, a + 3 * W};
    exp_block<D, 4>(x, y, at);
  }
  if (a == n) return;
  switch ((n - a + W - 1) / W) {
    case 1: exp_last<D, 1>(x, y, a, n); break;
    case 2: exp_last<D, 2>(x, y, a, n); break;
    case 3: exp_last<D, 3>(x, y, a, n); break;
    case 4: exp_last<D, 4>(x, y, a, n); break;
    default: exp_last<D, 5>(x, y, a, n); break;
  }
}

__attribute__((target("default"))) void exp_n(const double* x, double* y, std::size_t n) {
  exp_all<v4d>(x, y, n);
}
__attribute__((target("avx2"))) void exp_n(const double* x, double* y, std::size_t n) {
  exp_all<v4d>(x, y, n);
}
__attribute__((target("avx512f"))) void exp_n(const double* x, double* y, std::size_t n) {
  exp_all<v8d>(x, y, n);
}

}  // namespace

void fast_exp_n(const double* x, double* y, std::size_t n) { exp_n(x, y, n); }

}  // namespace tavrel
