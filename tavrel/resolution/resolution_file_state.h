// The routines and types of resolution_file_state_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/resolution_file_state_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Number of items of text separated by runs of separator (blank when absent).
int Count_Separated_Items(std::string_view text, char separator = ' ');

}  // namespace tavrel
