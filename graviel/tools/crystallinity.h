// Crystallinity rate of a polymer pattern (command 627): the part of pattern 1's intensity above
// an amorphous background clicked by hand (the background-point mode of the mouse).
#pragma once

#include "graviel/model/crystallinity_types.h"

namespace graviel {

struct Graviel_Job;

void crystallinity_procedure(Graviel_Job& G);
// The rate from the background list (sorted by X) and pattern 1.
void crystallinity_rate(Graviel_Job& G);

}  // namespace graviel
