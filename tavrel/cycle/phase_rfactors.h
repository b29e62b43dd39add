// Bragg R and RF factors of every phase of every refined pattern, from observed intensities
// shared among overlapping reflections in proportion to their calculated contributions; the
// extracted intensities of profile-matching phases (fixed scale) are updated on the way.
#pragma once

namespace tavrel {

// Bit 0 of print: also to the listing. flip_flag is passed to the integrated-data routine.
void Calc_Phase_Rfactors(int print, int flip_flag);

}  // namespace tavrel
