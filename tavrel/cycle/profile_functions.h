// The routines and types of profile_functions_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/profile_functions_types.h"
#include "tavrel/job/refinement_job.h"
