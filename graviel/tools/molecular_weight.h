// Atomic data and the molecular-weight tool: the element table (symbols and atomic weights of
// atomic numbers 1 to 103 and of deuterium in slot 201) and the command that asks, type by
// type, the symbols and counts of a molecule's atoms and lists their weights, percentages, the
// formula and the molecular weight in a window of its own. Each answer is a line typed into that
// window; a read that gets no line ends the command with the window left open.
#pragma once

#include "graviel/model/molecular_weight_types.h"

namespace graviel {

struct Graviel_Job;

// Fills the table (slots 104 to 200 stay empty) and upper-cases every symbol.
void definition_data(Graviel_Job& G);

// Command 1008.
void molecular_weight(Graviel_Job& G);
// Closes the tool's window when it is open (the program's reset).
void close_molecular_weight_window(Graviel_Job& G);

}  // namespace graviel
