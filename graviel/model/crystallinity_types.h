// The block of crystallinity and the types it is made of, without the routines
// (declared in graviel/tools/crystallinity.h).
#pragma once

namespace graviel {

struct Graviel_Job;

struct Crystallinity_Block {
  // Set from command 627 until the rate has been computed at the end of the selection.
  bool calcul_crystallinity_rate = false;
};

}  // namespace graviel
