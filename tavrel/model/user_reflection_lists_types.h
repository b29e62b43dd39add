// User reflection lists: the reflections of a phase whose Irf is 1, 2 or 3 are read from a file
// (the phase's FILE_HKL name for the pattern, else the run's reflection input), kept when they
// fall inside the pattern's range, appended to the pattern's list after the phases before it,
// summarised in the listing and sorted with the list.
#pragma once

#include <array>

namespace tavrel {
}  // namespace tavrel
