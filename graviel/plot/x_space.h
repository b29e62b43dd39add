// The X space of the plot: every loaded pattern is shown in one space, X_space 1 the raw space
// (2theta, time of flight or energy, told by data_2theta, data_tof, data_energy), 2 Q, 3 d,
// 4 sin theta/lambda, 5 s = 1/d. transf_x_space routes between any two spaces through the
// whole-set conversions and puts the X legend of the target in place when the whole chain ran.
#pragma once

#include <string>
#include "graviel/model/x_space_types.h"

namespace graviel {

struct Graviel_Job;

// Tokens: "2theta", "tof", "energy" (the raw space), "q", "d", "stl", "1sd"; trailing blanks
// are not significant. X_space is left to the callers.
void transf_x_space(Graviel_Job& G, const std::string& from, const std::string& to);

// The token of X space 1..5 ("2theta" for the raw space), "" for any other number.
std::string x_space_name(int space);

// The X-space commands 502 (raw space) to 506 (s = 1/d).
void x_space_command(Graviel_Job& G, int id);

}  // namespace graviel
