// Time-of-flight resolution file "TOF_irf_file.irf": for the time-of-flight patterns whose
// resolution is not read from a resolution file (Res = 0), the refined peak-shape values of
// every listed reflection as a numerical look-up table (one bank block per pattern) that the
// resolution-file reader accepts once the user has put the point count in its table heading.
// The file is opened before the main pass and written as the pass goes, through a temporary
// file that replaces an earlier one when it is closed.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Opens the file when any pattern slot has Res = 0 and Uni = 1 and writes its two header lines;
// an open failure gives its message and the failure status, and nothing is written.
void Open_Tof_Resolution_File(job::Refinement_Job& J);

// The bank header of pattern u (when its switch is set).
void Tof_Resolution_Bank_Header(job::Refinement_Job& J, int u);

// The table line of listed reflection r of phase S (profile codes 7, 9, 10 and 13) at
// position xr, unless its d is not more than 0.001 above the last d written in the bank.
void Tof_Resolution_Line(job::Refinement_Job& J, int u, int S, int r, int code, double xr);

// The closing lines of the bank of pattern u.
void Tof_Resolution_Bank_End(job::Refinement_Job& J, int u);

// Closes the file (when it was opened).
void Close_Tof_Resolution_File(job::Refinement_Job& J);

}  // namespace tavrel
