// The routines and types of file_opening_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/file_opening_types.h"
#include "tavrel/job/refinement_job.h"
