// The routines and types of reflection_lists_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/reflection_lists_types.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/reader/reader_data.h"  // Pattern_More, the MORE switch of each pattern
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Packed reflection word: phase, wavelength index and indices h, k, l in -128..127.
int Pack_Reflection(int phase, int wave, int h, int k, int l);
// Unpacks a word into phase, wavelength index and indices.
void Unpack_Reflection(int word, int& phase, int& wave, int& h, int& k, int& l);

// The position of reflection r of pattern p as the plots mark it: the stored position with the
// zero and displacement terms, or the time-of-flight and energy terms.
double Prf_Reflection_Position(job::Refinement_Job& J, int p, int r);

}  // namespace tavrel
