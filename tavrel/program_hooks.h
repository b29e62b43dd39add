// The routines and types of program_hooks_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/program_hooks_types.h"
#include "tavrel/job/refinement_job.h"
