// Final-output driver: at the end of a run, the calculated patterns with their background, the
// integrated observed intensities and Bragg R-factors, the weight fractions, the updated control
// file and the result files the output switches ask for.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Called once per run by the run driver after a job that ended without an error status;
// max_phases is the number of phase slots (16).
void Write_Final_Results(job::Refinement_Job& J, int max_phases);

// The save decision of the control file: true when the parameters must go to the .new file
// because the final chi2 is not below 1.2 times the initial one (or either is not a number).
bool Parameters_To_New_File(double initial_chi2, double final_chi2);

}  // namespace tavrel
