// The routines and types of run_clock_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/run_clock_types.h"
#include "tavrel/job/refinement_job.h"
