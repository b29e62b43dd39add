// Exports of the refined first phase for structure-solution and map programs: a SHELX
// instruction file (<code>.ins), an input file for the suite's Fourier program (<code>.inp), and
// the keyword files of a charge-flipping program (<code>.spf) and of the analysis of its
// density map (edma.input). Each is written through a temporary file that replaces the earlier
// file only when the whole file is written; a file that cannot be opened stops the run.
#pragma once

#include <string>

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The exports that the Fourier switch of pattern p asks for: |Fou| = 2 the SHELX file, 7 the
// two keyword files, 3 to 6 and above 7 the Fourier input. The structure is always that of
// phase 1; p gives the wavelength, the scattering species and the reflection-file name.
void Write_Fourier_Exports(job::Refinement_Job& J, int p);

void Write_Shelx_Ins(job::Refinement_Job& J, int p);
void Write_Fourier_Template(job::Refinement_Job& J, int p);
void Write_Superflip_Input(job::Refinement_Job& J, int p);
void Write_Edma_Input(job::Refinement_Job& J, int p);

// An operator text with its commas turned into two blanks, in a field of 48 characters.
std::string Operator_Field(const std::string& text);

}  // namespace tavrel
