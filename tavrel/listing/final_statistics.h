// The routines and types of final_statistics_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/final_statistics_types.h"
#include "tavrel/job/refinement_job.h"
