// The routines and types of dimensions_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/dimensions_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The dimension file to read: tavrel.dim in the current folder, else in $TAVREL; empty when
// neither exists.
std::string Find_Dimension_File(job::Refinement_Job& J);

// Sets Run_Dimensions (messages through Write_Message; never stops).
void Read_Dimension_File(job::Refinement_Job& J);

// Width of the column in which the point-limit messages write limits and counts (numbers that
// share the column): 5, or wider so that each is written in full after a blank (70000 points,
// a count of millions).
int Point_Count_Width(std::initializer_list<long long> numbers);

}  // namespace tavrel
