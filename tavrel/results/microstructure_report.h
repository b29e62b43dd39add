// The routines and types of microstructure_report_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/microstructure_report_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Opens <code><q><sfx>.mic (stops the run when it cannot) and writes the header of the pattern's
// unit (2theta, or the one-line note of time of flight).
void Open_Micro_Report(job::Refinement_Job& J, int n, int q);
// One reflection line for reflection k of pattern n with its listed intensities; adds its size
// and strain to the sums and sets no_size / no_strain to 1 when it gave none.
void Write_Micro_Report(job::Refinement_Job& J, int n, int k, double icalc, double iobs, Micro_Sums& sums, int& no_size,
                        int& no_strain);
// Write_Micro_Report into Micro_Report_Sums, when the report of the pattern is open.
void Micro_Report_Reflection(job::Refinement_Job& J, int n, int k, double icalc, double iobs);
// The averages (profile code 7), then closes the file.
void Close_Micro_Report(job::Refinement_Job& J, int n, int q);

}  // namespace tavrel
