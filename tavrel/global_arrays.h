// The routines and types of global_arrays_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/global_arrays_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

void Allocate_Global_Arrays(job::Refinement_Job& J);
void Deallocate_Global_Arrays(job::Refinement_Job& J);
void Allocate_SimAnneal_Profile(job::Refinement_Job& J);
// Writes the failure report, releases everything and stops (throws Program_Stop).
[[noreturn]] void Allocation_Error(job::Refinement_Job& J, const std::string& name, std::int64_t memory);

// Whether the array of that name (as in the shapes of global_arrays_types.h) is allocated now.
bool Global_Array_Allocated(job::Refinement_Job& J, const std::string& name);
// Zero-fills every allocated array (NAMPAR to blanks) except the overlap arrays (TANN, TANN2,
// HSS, DERSTO), SOLUC, SPEC_REF and WGHT: the reset of the control data does this.
void Clear_Global_Arrays(job::Refinement_Job& J);

}  // namespace tavrel
