// Per-phase state of the reflection lists of a run beside the reflection arrays of
// global_arrays.h: counts per phase and pattern, the special-reflection list, the layer axis of
// layered phases, the d-spacing limit, and the data kind of integrated intensities. Reset by
// Init_Reflection_Lists (all zero).
#pragma once

#include <array>
#include <vector>

#include "math/ksx_array.h"
#include "tavrel/control_data/control_limits.h"

namespace tavrel {

// NREFL(phase, pattern): reflections of the phase in the pattern's list.
inline ksx::Array<int, 2> NREFL(NPHT, NPATT);
// Kind of the integrated data of a phase in a pattern (0 F^2, 1 F^2 of powders or twins, 2
// powder clusters, -2 powder clusters of time of flight).
inline ksx::Array<int, 2> Int_Data_Type(NPHT, NPATT);
// Special reflections of a phase in a pattern: h, k, l and the propagation-vector number.
inline ksx::Array<std::vector<std::array<int, 4>>, 2> Special_Hkl(NPHT, NPATT);
// Layer axis (0 none, 1 a, 2 b, 3 c) and order of a layered phase.
inline ksx::Array<int, 1> Layer_Axis(NPHT);
inline ksx::Array<int, 1> Layer_Order(NPHT);
// d-spacing limit of the generation (DLIM), per phase and pattern; 0 none.
inline ksx::Array<double, 2> DLIM(NPHT, NPATT);

void Init_Reflection_Lists();

// Packed reflection word: phase, wavelength index and indices h, k, l in -128..127.
int Pack_Reflection(int phase, int wave, int h, int k, int l);
// Unpacks a word into phase, wavelength index and indices.
void Unpack_Reflection(int word, int& phase, int& wave, int& h, int& k, int& l);

}  // namespace tavrel
