// The routines and types of rigid_bodies_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/rigid_bodies_types.h"
#include "tavrel/job/refinement_job.h"
