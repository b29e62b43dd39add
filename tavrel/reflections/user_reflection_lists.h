// The routines and types of user_reflection_lists_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/user_reflection_lists_types.h"
#include "tavrel/job/refinement_job.h"
