// The block of x_space and the types it is made of, without the routines
// (declared in graviel/plot/x_space.h).
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

struct X_Space_Block {
  // True when the last transf_x_space carried out its whole chain (no wavelength or coefficient
  // gate stopped it, and the pair of spaces was one it handles).
  bool x_space_chain_done = false;
};

}  // namespace graviel
