// The routines and types of gsas_reader_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/gsas_reader_types.h"
#include "tavrel/job/refinement_job.h"
