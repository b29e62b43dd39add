// The routines and types of microstructure_report_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/microstructure_report_types.h"
#include "tavrel/job/refinement_job.h"
