// Powder reflection generation: one phase's share of a pattern's reflection list, with packed
// indices, multiplicities, positions, initial widths, the Lorentz-polarisation factor, special
// reflection codes and, for phases whose intensities are free (|Jbt| = 2), starting intensities.
// Writes its summary to the listing (unit 7) and ends by sorting the pattern's list.
#pragma once

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel {

// Phases of a pattern are generated in ascending order.
void Gen_Powder_Reflections(job::Refinement_Job& J, int pattern, int maxreflx, int phase);

// Whether a 2theta pattern has Debye-Scherrer or transmission geometry (Job 1 or 3, Ilo 3 or
// -2): its SyCos term then goes with cos 2theta instead of cos theta.
bool Displacement_Geometry(job::Refinement_Job& J, int pattern);

}  // namespace tavrel
