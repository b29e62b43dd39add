// The routines and types of agreement_factors_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/agreement_factors_types.h"
#include "tavrel/job/refinement_job.h"
