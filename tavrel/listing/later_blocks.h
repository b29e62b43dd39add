// Blocks of the cycle listing that later work fills in: restraints, magnetic moments, mode and
// TLS amplitudes with propagation vectors, the overall and shift parameters, the multi-axial
// preferred orientation and the anisotropic size and strain. The listing calls each only when
// the phase or run has what it lists.
#pragma once

#include "tavrel/listing/listing_blocks.h"

namespace tavrel {

// Distance and angle restraints of a phase (called when it has any).
void List_Phase_Restraints(job::Refinement_Job& J, int phase, bool listed, bool final);
// Linear restraints of the run (called when NLI > 0).
void List_Linear_Restraints(job::Refinement_Job& J, bool listed, bool final);
// Magnetic moments and domain populations of a magnetic phase.
void List_Moment_Shifts(job::Refinement_Job& J, int phase, Listing_Call& call);
// Mode or TLS amplitudes of a phase (Furth > 0), listed with the first pattern it contributes to.
void List_Amplitudes(job::Refinement_Job& J, int pattern, int phase, int listing_flags, int summary_flags);
// Propagation vectors of a phase (Nvk > 0): listing, and with the summary flag summary and .rpa.
void List_Propagation_Vectors(job::Refinement_Job& J, int pattern, int phase, int listing_flags, int summary_flags);
// Overall block of an integrated-intensity phase (summary): scale factors or domain fractions
// and extinction, from the phase slots and Phase_Tables.
void List_Overall_Params(job::Refinement_Job& J, int pattern, int phase, int summary_flags);
// Phase-dependent zero and displacement shifts (called when Ph_Shift /= 0).
void List_Shift_Params(job::Refinement_Job& J, int pattern, int phase, int listing_flags, int summary_flags);
// Additional peak-shift parameters of the phase's shift model ModS (called when Sol /= 0).
void List_Additional_Shifts(job::Refinement_Job& J, int pattern, int phase, int listing_flags, int summary_flags);
// Parameters of the special reflections of the phase in the pattern, listing only (called when
// Nsp_Ref /= 0; a negative count lists the headings only).
void List_Special_Reflections(job::Refinement_Job& J, int pattern, int phase, int listing_flags);
// Multi-axial March-Dollase preferred orientation (naxes > 1).
void List_Multiaxial_Pref(job::Refinement_Job& J, int pattern, int phase, int listing_flags, int summary_flags);
// Anisotropic size and strain models of a phase.
void List_Size_Strain(job::Refinement_Job& J, int pattern, int phase, int listing_flags, int summary_flags);

}  // namespace tavrel
