// Automatic constraints of the phases, run once after the control file has been read and before
// the code words are decoded. For every phase: appends the vectors -k when the phase asks for
// them; reads the d-spacing limits of its name line; and, under automatic numbering outside the
// simulated annealing: reads its refinement commands, makes the six cell code words of every
// pattern agree with its Laue class and, for phases of structure type 0, +-6 and +-10, applies
// the commands atom by atom and then the site symmetry of each atom's coordinates and
// anisotropic displacement parameters. Values marked without a number get numbers above
// Highest_Code_Number; the automatic numbering after the decoding closes the gaps.
#pragma once

namespace tavrel {
}  // namespace tavrel
