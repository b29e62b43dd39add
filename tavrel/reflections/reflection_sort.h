// Sorting of a pattern's reflection list by position (REFS column 2), every per-reflection
// array moving with its reflection; equal positions keep their order.
#pragma once

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel {

// mode 1000: the whole list of the pattern (all phases); any other mode j: the stretch of phase j.
void Sort_Reflections(job::Refinement_Job& J, int pattern, int maxreflx, int mode);

}  // namespace tavrel
