// The routines and types of messages_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/messages_types.h"
#include "tavrel/job/refinement_job.h"
