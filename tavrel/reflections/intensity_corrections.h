// The routines and types of intensity_corrections_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/intensity_corrections_types.h"
#include "tavrel/job/refinement_job.h"
