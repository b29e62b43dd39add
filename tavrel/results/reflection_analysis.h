// Final reflection analysis of a phase in a pattern: the observed counts are divided among the
// overlapping reflections in proportion to their calculated profiles, giving the integrated
// observed intensities, their standard deviations and the observed structure factors; the
// reflections are listed in the listing, FOBS is updated and the phase's agreement sums become
// its entries of R_Bragg, Chi2_Intens, Sum_Iobs and R_F.
#pragma once

namespace tavrel {

// Phase S of pattern u; YC already includes the background.
void Analyse_Phase_Reflections(int u, int S);

}  // namespace tavrel
