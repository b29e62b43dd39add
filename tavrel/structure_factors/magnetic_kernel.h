// The routines and types of magnetic_kernel_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/magnetic_kernel_types.h"
#include "tavrel/job/refinement_job.h"
