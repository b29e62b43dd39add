// Crystallographic information files of a run: the structure report of every phase for a
// pattern (a submission form with the refined items filled) and the powder profile of a
// pattern (points, fit and reflections). Both write through a temporary file renamed into
// place; a file that cannot be written is reported and the older file of that name stays.
#pragma once

#include "tavrel/job/refinement_job.h"

#include <string>

namespace tavrel {

// The structure report of phases 1..nph for pattern p into the file name.
void Write_Cif_Report(job::Refinement_Job& J, const std::string& name, int nph, int p);
// The powder profile of pattern p into the file name.
void Write_Profile_Cif(job::Refinement_Job& J, const std::string& name, int p);
// The CIF files of the run's end (Rpa = -1): <code>.cif, or <code>_<n>.cif per pattern, and
// the <data file>_prof.cif of each powder pattern.
void Write_Cif_Files(job::Refinement_Job& J);

// Block name of a CIF data block: the text with every character that a data name cannot hold
// (blanks, controls, characters beyond ASCII) turned into "_"; "?" when nothing is left.
std::string Cif_Block_Name(const std::string& text);

}  // namespace tavrel
