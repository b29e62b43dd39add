// Symbolic names of the refinable parameters (NAMPAR): the per-cycle listing, the final table,
// the limits lines of the control file and the VARY/FIX commands name parameters by them.
//
// A name is a word, then for atoms the label, then "_ph" with the phase number; phase
// parameters end in "_ph"<p>"_pat"<n>, pattern parameters in "_pat"<n>. Each builder writes a
// field of `length` characters (NAMPAR: 20) and returns its content without trailing blanks:
// the pieces of a name are placed from the left, and when one does not fit whole it is left
// out with all that follows and the name is marked incomplete with " ..?" (as far as the field
// holds). A builder whose slot carries no named quantity gives an empty name.
#pragma once

#include <string>

namespace tavrel {

// Writes NAMPAR(1..N), each number named after the first place that carries it (atoms phase by
// phase with their vectors and domain populations, then pattern by pattern the phase and the
// pattern parameters). The numbers are the decoded ones while Codes_Decoded is true, else
// int(|code| / 10). Numbers outside 1..N are skipped.
void Build_Param_Names(int N);

// atom numbered over all phases, slot 1..64, phase of the atom.
void Build_Atom_Param_Names(int atom, int slot, int phase, std::string& name, int length = 20);
// component 1 x, 2 y, 3 z.
void Build_PVK_Param_Names(int phase, int vector, int component, std::string& name,
                           int length = 20);
// kind 1 population, 2 chirality population.
void Build_MagDom_Param_Names(int phase, int kind, int domain, std::string& name,
                              int length = 20);
// slot 1..800 of phase in pattern.
void Build_Global_Param_Names(int phase, int slot, int pattern, std::string& name,
                              int length = 20);
// slot 1..300 of pattern.
void Build_Pattern_Param_Names(int slot, int pattern, std::string& name, int length = 20);

}  // namespace tavrel
