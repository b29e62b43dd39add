// The routines and types of control_file_writer_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/control_file_writer_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Writes the updated control file; Iscale and Idif go to the lines of the patterns with Ppl = 1.
void Write_Control_File(job::Refinement_Job& J, int& Iscale, int& Idif);

// The lines Write_Control_File writes (same data-model effects), without opening any file.
// A place whose multiplier has become too small for its code field (halved at a limit again
// and again) is written fixed, never as a code that reads back with a zero multiplier; a
// parameter left without places is dropped and the later numbers move down (count, limits and
// linear restraints follow).
std::vector<std::string> Control_File_Lines(job::Refinement_Job& J, int Iscale, int Idif);

// After Control_File_Lines: one warning per parameter that has a place written fixed, on the
// console and in the listing (Write_Control_File does this).
void Report_Fixed_Multipliers(job::Refinement_Job& J);

}  // namespace tavrel
