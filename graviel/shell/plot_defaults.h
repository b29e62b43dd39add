// The start values of the plot state, which every start and reset of the program gives.
#pragma once

namespace graviel {

struct Graviel_Job;

// Gives the plot state and the per-pattern records their start values (X and Y untouched), and
// sets the job's hooks first (install_program_hooks).
void init_param(Graviel_Job& G);

}  // namespace graviel
