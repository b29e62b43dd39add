// The routines and types of formfactor_fit_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/formfactor_fit_types.h"
#include "tavrel/job/refinement_job.h"
