// The routines and types of control_data_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/control_data_types.h"
#include "tavrel/job/refinement_job.h"
