// The routines and types of cell_sigmas_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/cell_sigmas_types.h"
#include "tavrel/job/refinement_job.h"
