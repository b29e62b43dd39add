// The routines and types of multipole_form_factors_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/multipole_form_factors_types.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/job/refinement_job.h"
