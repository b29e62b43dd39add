// The routines and types of listing_blocks_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/listing_blocks_types.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/codes/code_words.h"  // Code_Multiplier
#include "tavrel/file_opening.h"     // Out_Line, Sum_Line, Rpa_Line
