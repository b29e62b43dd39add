// The routines and types of parameter_names_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/parameter_names_types.h"
#include "tavrel/job/refinement_job.h"
