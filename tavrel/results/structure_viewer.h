// Structure-viewer file (.vzm) of a phase: header, cell and symmetry, box, view and background
// lines taken from the phase name and the cell line, and the atom lines with the display
// instructions that the control file's atom lines carry after a "#".
#pragma once

#include <string>

namespace tavrel {

// Writes phase n (atoms offset+1 .. offset+Nat) to the open unit. mode 0 nuclear phase, -1
// magnetic phase on its own, -10 nuclear and magnetic in one, v >= 1 a magnetic phase appended
// to the file of phase v (only its magnetic block).
void Write_Phase_Vst(int n, int offset, int unit, int mode);

// The RGBA text (four F5.2 fields) of a colour of the viewer's table, found in text searched
// from the last entry down; empty when none is found. position receives where the name starts
// (0-based).
std::string Find_Colour(const std::string& text, std::size_t& position);

// The structure files of every phase at the end of a run: <code><n>.vzm on unit 130 + n, a
// magnetic phase linked by "magph<n>" in an earlier phase's name appended to that phase's file.
void Write_Structure_Files();

}  // namespace tavrel
