// Powder reflection generation: one phase's share of a pattern's reflection list.
#pragma once

namespace tavrel {

// Phases of a pattern are generated in ascending order.
void Gen_Powder_Reflections(int pattern, int maxreflx, int phase);

}  // namespace tavrel
