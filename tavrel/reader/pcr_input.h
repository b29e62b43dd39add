// The routines and types of pcr_input_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/pcr_input_types.h"
#include "tavrel/job/refinement_job.h"
