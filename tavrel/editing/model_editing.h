// Editing of the pattern set and the phase set of the data model: copying a pattern or a phase
// into the first free slot, enlarging and shrinking the dynamic per-pattern arrays, deleting a
// pattern or a phase. The control-file editor calls them; the refinement programs carry them.
//
// None of them changes the counts: after a successful copy the caller raises Pattern_Count or
// Nph by one, after a deletion it lowers it. A refusal writes one message line through
// Write_Message and changes nothing; every routine returns whether it did its work, so that the
// caller knows whether to change the count. Values, refinement codes and parameter numbers are
// carried as they are: nothing is renumbered.
//
// Every array of the data model that has a pattern (phase, atom) index travels with its pattern
// (phase, atom), over the full range of its other indices (tavrel/editing/model_slots.h).
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Gives the dynamic per-pattern arrays (the reflection and point blocks, WGHT) room for pattern
// Pattern_Count + 1, keeping every column they hold; the new column holds zeros (WGHT its default
// record). Refused at 50 patterns. Allocated_Memory grows by the bytes added.
bool Increase_Patterns(job::Refinement_Job& J);

// Removes column n (1..Pattern_Count) of the dynamic per-pattern arrays: the later columns move
// down, the arrays lose one column (Y and VAR keep at least two; for Y the later columns move as
// if it had max(Pattern_Count, 2), so the old column 2 stays when pattern 1 of 2 goes) and
// Allocated_Memory falls by the bytes released. Refused with fewer than two patterns.
bool Decrease_Patterns(job::Refinement_Job& J, int n);

// Copies pattern n (1..Pattern_Count) into slot Pattern_Count + 1: every per-pattern item, then
// (after Increase_Patterns) the pattern's column of every dynamic array. The phase shifts, the
// multi-axial preferred-orientation counts and the weighting record are not copied: the new slot
// keeps what it held (the record its default). Refused at 50 patterns.
bool Copy_Pattern_Slot(job::Refinement_Job& J, int n);

// Deletes pattern n (1..Pattern_Count): the later patterns move down one slot in every item and
// Decrease_Patterns(n) drops the column of the dynamic arrays. The slot after the new last
// pattern keeps a copy of the last pattern.
bool Delete_Pattern(job::Refinement_Job& J, int n);

// Copies phase n (1..Nph) into slot Nph + 1 and its atoms after the last atom of the last
// phase, an exact duplicate: the atom slots of its restraints and its magnetic-domain set are
// those of phase n. Refused at 16 phases, or when the atoms would pass NATS.
bool Copy_Phase(job::Refinement_Job& J, int n);

// Deletes phase n (1..Nph): the later phases move down one slot and their atoms move down over
// the atoms of phase n; every value moves as it is (the atom slots of the restraints and the
// magnetic-domain set numbers included). Refused with its message when there is no phase.
void Delete_Phase(job::Refinement_Job& J, int n);

}  // namespace tavrel
