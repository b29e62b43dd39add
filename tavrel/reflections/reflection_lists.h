// The routines and types of reflection_lists_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/reflection_lists_types.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/reader/reader_data.h"  // Pattern_More, the MORE switch of each pattern
#include "tavrel/job/refinement_job.h"
