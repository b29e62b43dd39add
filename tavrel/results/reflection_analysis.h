// Final reflection analysis of a phase in a pattern: the observed counts are divided among the
// overlapping reflections in proportion to their calculated profiles, giving the integrated
// observed intensities, their standard deviations and the observed structure factors; the
// reflections are listed in the listing, FOBS is updated and the phase's agreement sums become
// its entries of R_Bragg, Chi2_Intens, Sum_Iobs and R_F.
#pragma once

#include <vector>

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The phase's reflections in list order with their extracted intensities and moduli and their
// sigmas, as the reflection table lists them (for the regrouped export).
struct Extracted_Reflections {
  std::vector<int> Refl;
  std::vector<double> Iobs, Sigma, Fobs, Sigma_F;
};

// The dashed heading " Pattern# u Phase No: S Phase name: ..." of the phase's reflection table.
void Write_Reflection_Table_Phase_Heading(job::Refinement_Job& J, int u, int S);

// Phase S of pattern u, after its heading; YC already includes the background. extracted, when given, receives
// the phase's reflections.
void Analyse_Phase_Reflections(job::Refinement_Job& J, int u, int S, Extracted_Reflections* extracted = nullptr);

}  // namespace tavrel
