// Integrated single-crystal data in the cycle beside the routines of other_data_kinds.h: the
// calculated value of one reflection, the file of calculated data of a simulation, and the
// merging of equivalent reflections at the output of the agreement factors.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace tavrel {
}  // namespace tavrel
