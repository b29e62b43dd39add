// Export of the extracted integrated intensities of a phase with strongly overlapping
// neighbours merged into groups: the phase's intensity file (<code><ph>_cltr.int, Jvi = 11: the
// observations are j LP F^2, -11: |F|), or the .pow list and the .cdr template of a
// structure-solution job (Jvi = 12, -12). The grouping conditions go to the listing.
#pragma once

#include <vector>

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel {

// Phase p in pattern m; refl holds the reflection numbers of the phase's reflections in list
// order, fobs and sigm their extracted intensities and sigmas. fobs and sigm are regrouped in
// place: a merged member becomes -1 and the group's closing reflection carries the sum of the
// group and the root of the sum of its squared sigmas; for Jvi = +-12 every member then carries
// its group's total. Phases of other Jvi are left alone. The numbers and intensities come in
// the caller's vectors, not in FHASEN, FOBS and SIGM: the phase angles and observed values that
// the later writers (the CIF files) take from those arrays would otherwise be reflection numbers
// and group sums (a plainly wrong result).
void Write_Pow_Cdr(job::Refinement_Job& J, int p, int m, const std::vector<int>& refl, std::vector<double>& fobs,
                   std::vector<double>& sigm);

}  // namespace tavrel
