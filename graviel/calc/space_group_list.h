// The names of the 230 space groups in the order of their numbers, as the hkl list tool offers
// them; every name is one that the library's space-group builder accepts.
#pragma once

namespace graviel {

struct Graviel_Job;

// (Re)writes the 230 names into the job's space_group_symbol (entry n - 1 for group n).
void definition_space_groups(Graviel_Job& G);

}  // namespace graviel
