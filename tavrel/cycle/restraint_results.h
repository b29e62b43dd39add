// The routines and types of restraint_results_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/restraint_results_types.h"
#include "tavrel/job/refinement_job.h"
