// The start values of the plot state, which every start and reset of the program gives.
#pragma once

namespace graviel {

struct Graviel_Job;

// Gives the plot state and the per-pattern records their start values (X and Y untouched), and
// sets the job's hooks first (install_program_hooks).
void init_param(Graviel_Job& G);

// init_param for a run that starts over within a command file: the two mode flags of the
// command file are kept, since cleared, the next picture command's window would run its
// message loop and the unattended run would wait for ever.
void init_param_unattended(Graviel_Job& G);

}  // namespace graviel
