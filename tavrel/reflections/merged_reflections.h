// Grouping of equivalent integrated reflections and their weighted means, shared by the merge
// of the Fourier list and the merged intensities of magnetic phases.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel {

struct Merge_Entry {
  std::array<int, 3> hkl{};
  int j = 0, cod = 0;          // propagation vector and domain code (magnetic merge)
  double Fcalc = 0.0, phase = 0.0, Fobs = 0.0, sig = 1.0, stl = 0.0;
};

// A group: positions (in the order sorted by sin(theta)/lambda) of its head ini, its last
// member fin and all its members; the weighted mean F and its standard deviation sigma, the
// larger of the members' typical sigma sqrt(n / sum 1/sigma^2) and the weighted spread.
// members are those found for the group, in that order; held those still its own when every
// group is formed (a later group may take a member again).
struct Merge_Group {
  int ini = 0, fin = 0;
  std::vector<int> members, held;
  double F = 0.0, sigma = 0.0;
};

struct Merge_Statistics {
  int N = 0, G = 0, Neq = 0;
  double R_internal = 0.0, R_weighted = 0.0, Average_Sigma = 0.0;
};

// Sorts the entries by sin(theta)/lambda (order[pos] = entry index; equal values keep their
// order) and groups each unassigned head with the later entries within 1e-5 of its
// sin(theta)/lambda that equivalent(entry a, entry b) accepts, assigned or not.
std::vector<Merge_Group> Merge_Groups(const std::vector<Merge_Entry>& e, const std::function<bool(int, int)>& equivalent,
                                      std::vector<int>& order, const std::function<void(int pos, int head)>& on_member);
// Internal agreement of the groups of two or more members.
Merge_Statistics Merge_Agreement(const std::vector<Merge_Entry>& e, const std::vector<int>& order,
                                 const std::vector<Merge_Group>& groups);

// Reduces the reflection lines of the Fourier list (3I4,5F14.6) to one line per unique
// reflection (3I4,2F14.8,F12.4) under the group of phase, writing the listing <code>.mrg.
std::vector<std::string> Merge_Reflections(job::Refinement_Job& J, const std::vector<std::string>& lines, int phase);
// Writes on unit the head of an integrated-data file of phase in pattern: the run title, the
// format line of the reflection lines, the header (with the polarisations and the UB matrix for
// a phase with the flipping-ratio header flag) and, when nvk > 0, the propagation vectors. With
// read_back (a file that a later run reads as its data) flipping ratios keep their
// polarisations without a UB matrix too, and X-ray peak clusters get the line of their
// monochromator term, polarisation constant and muR after the header.
void Write_Int_File_Head(job::Refinement_Job& J, int unit, int phase, int pattern, int nvk, bool read_back);
// Merges the reflections of a magnetic phase with equal sin(theta)/lambda and calculated
// intensity; writes <code>_<ph>_<p>.mrg and <code>_<ph>_<p>_merged.int; rf the R-factor.
void Write_Merged_Int(job::Refinement_Job& J, int pattern, int phase, double& rf);

}  // namespace tavrel
