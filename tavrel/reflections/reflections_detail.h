// Pieces shared by the reflection-list builders of this folder.
#pragma once

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel {

// Initial widths of reflection n of phase f in pattern p for wavelength w, by the pattern's x
// unit and the phase's profile code: REFS(n, 1), and where the profile has them HALFG, HALFL,
// GAM and the time-of-flight shape constants REFS(n, 5), REFS(n, 6). main is the position term,
// D and S the strain and size terms, L the layer value, nf the cross-over fraction of time of
// flight and pos the full position. A negative squared width gives 0. listed: the widths of a
// reflection read from a user list, which take the whole strain term into the Gaussian width
// (no Lorentzian strain part), the layer term for every profile code and, for energy data, the
// full position.
void Initial_Widths(job::Refinement_Job& J, int p, int f, int n, int w, double main, double tant, double cost, double d,
                    double D, double S, double L, double nf, double pos, bool listed = false);

}  // namespace tavrel
