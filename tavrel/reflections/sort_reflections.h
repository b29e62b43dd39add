// Ordering of a pattern's reflection list by position.
#pragma once

namespace tavrel {

// Reorders the reflection list of pattern by position, every per-reflection array moving with
// it; mode 1000 sorts the reflections of all phases of the pattern together.
void Sort_Reflections(int pattern, int capacity, int mode);

}  // namespace tavrel
