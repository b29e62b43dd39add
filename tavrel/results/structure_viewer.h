// Structure-viewer file (.vzm) of a phase: header, cell and symmetry, box, view and background
// lines taken from the phase name and the cell line, the atom lines with the display
// instructions that the control file's atom lines carry after a "#", and for a magnetic phase
// the magnetic block (propagation vectors, magnetic symmetry, one position and moment lines per
// magnetic atom, the moments along the unit vectors of the cell axes).
#pragma once

#include "tavrel/job/refinement_job.h"

#include <array>
#include <string>
#include <vector>

namespace tavrel {

// Writes phase n (atoms offset+1 .. offset+Nat) to the open unit. mode 0 nuclear phase, -1
// magnetic phase on its own, -10 nuclear and magnetic in one, v >= 1 a magnetic phase appended
// to the file of phase v (only its magnetic block).
void Write_Phase_Vst(job::Refinement_Job& J, int n, int offset, int unit, int mode);

// The RGBA text (four F5.2 fields) of a colour of the viewer's table, found in text searched
// from the last entry down; empty when none is found. position receives where the name starts
// (0-based).
std::string Find_Colour(const std::string& text, std::size_t& position);

// What follows the coordinates on the viewer's atom line of atom k (trimmed): its display text
// after "#" up to BOND, CONN or POLY, a colour name turned into its RGBA values.
std::string Atom_Display_Tail(job::Refinement_Job& J, int k);
// The bond, connectivity and polyhedron lines of atom k: its display text from each of BOND,
// CONN and POLY on, in that order.
std::vector<std::string> Structure_Instruction_Lines(job::Refinement_Job& J, int k);

// The moment part of a magnetic operator in u,v,w form (20 characters): the rotation, times
// the time-reversal sign (its opposite for an improper rotation), with no translation.
std::string Get_Msym_Text(const std::array<std::array<int, 3>, 3>& rotation, int sign);

// One viewer file per magnetic domain of phase p (<code>_ph<p>_dom<e>.vzm): the phase's
// magnetic block with every moment turned by the domain's rotation; with translations in the
// domain set every atom is moved by the domain operator too. Nothing for a twin set.
void Write_Domain_Vst(job::Refinement_Job& J, int p);

// Opens a structure file of its own name on a free unit, replacing an older file when the unit
// is closed (Close_Result_File); a file that cannot be opened stops the run with its name.
int Open_Structure_File(job::Refinement_Job& J, const std::string& name);

// The structure files of every phase at the end of a run: <code><n>.vzm on unit 130 + n, a
// magnetic phase linked by "magph<n>" in an earlier phase's name appended to that phase's file.
void Write_Structure_Files(job::Refinement_Job& J);

}  // namespace tavrel
