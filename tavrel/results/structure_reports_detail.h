// Pieces shared by the writers of the KXF structure files (distance report, mode structures).
#pragma once

#include <cstddef>
#include <string>

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The value with its standard deviation as the library writes it (" 0.18742(9)"; the value as
// F14.5 when the deviation is 0, left-adjusted after a blank unless negative), trailing blanks
// removed.
std::string Value_Text(double value, double sigma);
// The line keeps its first n characters (blank-padded) and continues with text.
void Continue_At(std::string& line, std::size_t n, const std::string& text);
// Standard deviation of the refined value in the atom's slot, 0 when it is not refined.
double Atom_Sigma(job::Refinement_Job& J, int k, int slot);
// The species of an atom in a KXF file: with bond-valence sums (keyword BVS) the cation or
// anion of its species index, else its scattering type.
std::string Bvs_Species(job::Refinement_Job& J, int p, int k);
// The closing lines of a KXF file: the instructions of the distance program.
void Write_Valsum_Instructions(job::Refinement_Job& J, int p, int unit);

}  // namespace tavrel
