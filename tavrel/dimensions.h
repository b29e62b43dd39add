// The routines and types of dimensions_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/dimensions_types.h"
#include "tavrel/job/refinement_job.h"
