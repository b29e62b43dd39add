// Application of the shifts of a cycle and the listing of the cycle.
#pragma once

namespace tavrel {

// final is 0 during the cycles and 123 for the final listing after convergence.
void List_Atom_Shifts(int cycle, int final);

}  // namespace tavrel
