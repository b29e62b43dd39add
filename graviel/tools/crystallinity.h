// Crystallinity rate of a polymer pattern (command 627): the part of pattern 1's intensity above
// an amorphous background clicked by hand (the background-point mode of the mouse).
#pragma once

namespace graviel {

struct Graviel_Job;

struct Crystallinity_Block {
  // Set from command 627 until the rate has been computed at the end of the selection.
  bool calcul_crystallinity_rate = false;
};

void crystallinity_procedure(Graviel_Job& G);
// The rate from the background list (sorted by X) and pattern 1.
void crystallinity_rate(Graviel_Job& G);

}  // namespace graviel
