// The float triangle of an open normal-equation block in the fast calculation modes.
#pragma once

#include <cstddef>

namespace tavrel {

// c(a, b) += sum over the four points p of d_p[a] h_p[b], for a <= b < n: column b of the
// triangle at c + off[b], its length b + 1 rounded up to eight (the elements beyond b take the
// zeros of the padding); d_p at dzf + p n8 and h_p (the derivatives times the weight) at
// dzf + (4 + p) n8, n8 = n rounded up to eight, zero from n on.
void add_block_triangle4_sp(float* c, const std::size_t* off, const float* dzf, std::size_t n);

}  // namespace tavrel
