// The routines and types of scattering_tables_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/scattering_tables_types.h"
#include "tavrel/file_opening.h"
#include "tavrel/job/refinement_job.h"
