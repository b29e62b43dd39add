// The float triangle of an open normal-equation block in the fast calculation modes (built with
// fused multiply-adds where the machine has them).
#include "tavrel/cycle/normal_block_sp.h"

namespace tavrel {

__attribute__((target_clones("arch=x86-64-v3", "default"))) void add_block_triangle4_sp(float* c,
                                                                                       const std::size_t* off,
                                                                                       const float* dzf,
                                                                                       std::size_t n) {
  typedef float v8f __attribute__((vector_size(32)));
  const std::size_t n8 = (n + 7) & ~std::size_t{7};
  const float* const gf = dzf + 4 * n8;
  const float *const d0 = dzf, *const d1 = dzf + n8, *const d2 = dzf + 2 * n8, *const d3 = dzf + 3 * n8;
  const float *const h0 = gf, *const h1 = gf + n8, *const h2 = gf + 2 * n8, *const h3 = gf + 3 * n8;
  for (std::size_t b = 0; b < n; b += 2) {
    // Columns b and b + 1 together, sharing the loads of the derivatives: column b over its
    // len0 elements, column b + 1 (when there is one) over its len1, eight more at most.
    const bool two = b + 1 < n;
    const std::size_t len0 = (b + 8) & ~std::size_t{7}, len1 = two ? (b + 9) & ~std::size_t{7} : len0;
    float* const c0 = c + off[b];
    float* const c1 = two ? c + off[b + 1] : nullptr;
    const float f00 = h0[b], f01 = h1[b], f02 = h2[b], f03 = h3[b];
    const float f10 = two ? h0[b + 1] : 0.0f, f11 = two ? h1[b + 1] : 0.0f, f12 = two ? h2[b + 1] : 0.0f,
                f13 = two ? h3[b + 1] : 0.0f;
    for (std::size_t e = 0; e < len1; e += 8) {
      v8f x, e0, e1, e2, e3;
      __builtin_memcpy(&e0, d0 + e, sizeof e0);
      __builtin_memcpy(&e1, d1 + e, sizeof e1);
      __builtin_memcpy(&e2, d2 + e, sizeof e2);
      __builtin_memcpy(&e3, d3 + e, sizeof e3);
      if (e < len0) {
        __builtin_memcpy(&x, c0 + e, sizeof x);
        x += ((e0 * f00 + e1 * f01) + e2 * f02) + e3 * f03;
        __builtin_memcpy(c0 + e, &x, sizeof x);
      }
      if (two) {
        __builtin_memcpy(&x, c1 + e, sizeof x);
        x += ((e0 * f10 + e1 * f11) + e2 * f12) + e3 * f13;
        __builtin_memcpy(c1 + e, &x, sizeof x);
      }
    }
  }
}

}  // namespace tavrel
