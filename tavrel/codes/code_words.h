// The routines and types of code_words_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/code_words_types.h"
#include "tavrel/job/refinement_job.h"
