// Names of the refinable parameters as the editor shows them in its constraints and restraints
// dialogs, and the place in the control data that a name denotes.
#pragma once

#include <string>
#include <string_view>

#include "tavrel/reader/parameter_names.h"

namespace scribon {

// Pattern-level name of slot (1..223) of pattern: the powder names for every pattern, 20
// characters at most (the trimmed content is returned).
void Make_Pattern_Param_Name(int slot, int pattern, std::string& name);
std::string Get_Pattern_Param_Name(int slot, int pattern);
// Atom row counted over all phases, slot 1..64, phase of the atom.
std::string Get_Atom_Param_Name(int atom, int slot, int phase);
// Phase-in-pattern slot 1..800.
std::string Get_Phase_Param_Name(int phase, int slot, int pattern);
// Propagation-vector component 1..3; "PVK_unknown" when an index is out of range.
std::string Get_Kvec_Param_Name(int phase, int vector, int component);

// Fills NAMPAR(n) for every parameter number n that a code of the control data names (the
// name of the first place carrying it) and returns the highest such number (0: none refined).
int Build_Param_Names();

// Kind (1 pattern, 2 atom, 3 phase in pattern, 4 propagation-vector component), slot (the
// component for kind 4), atom over all phases, vector, phase, pattern; 0 where not used.
using Decoded_Param = tavrel::Decoded_Name;
// status: 0 decoded, 1 not decoded (every field 0), 2 a number in the name could not be read
// (the fields set so far kept).
inline constexpr int Name_Read_Error = 2;
void Decode_Param_Name(std::string_view name, Decoded_Param& decoded, int& status);

// The code word at the place a decoded name gives; nullptr when the place is outside the data.
double* Code_At(const Decoded_Param& d);

}  // namespace scribon
