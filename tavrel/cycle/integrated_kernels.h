// The routines and types of integrated_kernels_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/integrated_kernels_types.h"
#include "tavrel/job/refinement_job.h"
