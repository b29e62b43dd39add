// The previous and next calculated-pattern commands: the profiles of a powder CIF with several
// diffractograms, the numbered files of a multi-pattern refinement, or the profile files of the
// folder.
#pragma once

namespace graviel {

struct Graviel_Job;

// step -1 loads the previous one, +1 the next; nothing happens at either end of the series.
void load_previous_next_prf(Graviel_Job& G, int step);

}  // namespace graviel
