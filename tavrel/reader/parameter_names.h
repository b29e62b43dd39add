// The routines and types of parameter_names_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/parameter_names_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Writes NAMPAR(1..N), each number named after the first place that carries it (atoms phase by
// phase with their vectors and domain populations, then pattern by pattern the phase and the
// pattern parameters). The numbers are the decoded ones while Codes_Decoded is true, else
// int(|code| / 10). Numbers outside 1..N are skipped.
void Build_Param_Names(job::Refinement_Job& J, int N);

// atom numbered over all phases, slot 1..64, phase of the atom.
void Build_Atom_Param_Names(job::Refinement_Job& J, int atom, int slot, int phase, std::string& name, int length = 20);
// component 1 x, 2 y, 3 z.
void Build_PVK_Param_Names(int phase, int vector, int component, std::string& name,
                           int length = 20);
// kind 1 population, 2 chirality population.
void Build_MagDom_Param_Names(int phase, int kind, int domain, std::string& name,
                              int length = 20);
// slot 1..800 of phase in pattern.
void Build_Global_Param_Names(job::Refinement_Job& J, int phase, int slot, int pattern, std::string& name,
                              int length = 20);
// slot 1..300 of pattern.
void Build_Pattern_Param_Names(job::Refinement_Job& J, int slot, int pattern, std::string& name, int length = 20);

// Returns 0 when the name was decoded, 1 when it was not recognised (every field 0), 2 when a
// number in it cannot be read (the fields read so far kept). A name the builders above give
// decodes to the place that gave it; other names are decoded by their words.
int Decode_Param_Name(job::Refinement_Job& J, std::string_view name, Decoded_Name& decoded);

void Build_Param_Name_List(job::Refinement_Job& J, int& count);

// An integer read from text[from, to); false when none.
bool Param_Number_In(std::string_view text, std::size_t from, std::size_t to, int& v);
// True when a builder's complete name is the upper-cased name up.
bool Same_Param_Name(const std::string& built, const std::string& up);
// The number over all phases of the first atom of phase.
int First_Atom_Of_Phase(job::Refinement_Job& J, int phase);

}  // namespace tavrel
