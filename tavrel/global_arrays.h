// The routines and types of global_arrays_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/global_arrays_types.h"
#include "tavrel/job/refinement_job.h"
