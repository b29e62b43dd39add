// Symmetry listing of a phase: where its operators come from, the multiplicity of the general
// position, centrosymmetry, lattice type and every operator with its International Tables row,
// element symbol, rotation part and translation. For phases whose operators are generated from
// the space-group symbol it also sets the phase's Laue and Cen and the symmetry module's
// hexagonal-axes flag and lattice type. A phase whose symbol was not recognised stops the run.
#pragma once

namespace tavrel::job { struct Refinement_Job; }

namespace tavrel {

// phase 1..Nph; unit the listing (7) or the symmetry file (3).
void Write_Symmetry_Listing(job::Refinement_Job& J, int phase, int unit);

}  // namespace tavrel
