// The routines and types of code_words_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/code_words_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The multiplier held in a code array entry of parameter n. While the codes are decoded the
// entry is the multiplier itself; an encoded code word sign(m) (10 n + |m|) is read as well.
double Code_Multiplier(double code, int n);

}  // namespace tavrel
