// Structure files of a phase at the end of a run besides the viewer files: the input of the
// structure-drawing programs (.sch), the distance, angle and bond-valence report (.dis with its
// KXF structure file, CIF geometry loops and restraints file) and the structures of the
// symmetry modes of a mode phase (listing, KXF file and one viewer file per mode or
// representation).
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// <code><p>.sch for phase p: Schakal layout for Jvi 1, STRUPLO layout for Jvi 2, empty for any
// other Jvi.
void Write_Sch_File(job::Refinement_Job& J, int p);

// For a phase with Jdi 3 or 4: <code>_<p>.kxf (not for a mode phase, whose file exists), read
// back through the library, then <code>_<p>.dis with the distances, angles and, with the
// keyword BVS, the bond-valence sums; for Jdi 3 also the restraints file
// KSX_Restraints_<p>.tpcr and, with Rpa -1, the geometry loops in <code>_<p>_dis.cif.
void Write_Distance_Report(job::Refinement_Job& J, int p);

// For a phase of symmetry modes (|Jbt| 6): the positions of single modes (or representations)
// and of all modes together in the listing and the summary, a viewer file per mode or per
// representation, the KXF file <code>_<p>.kxf with the final structure; the atoms of the phase
// then hold the final positions.
void Write_Mode_Structures(job::Refinement_Job& J, int p, int nat);

}  // namespace tavrel
