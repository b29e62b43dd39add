// The sums block of one kind of geometric restraint in the cycle listing, shared by the distance,
// angle and moment restraint listings.
#pragma once

#include <string>

#include "tavrel/cycle/restraint_results.h"

#include "tavrel/job/refinement_job.h"

namespace tavrel {

struct Sums_Texts {
  const char* Heading;  // " => Restraints(dist):"
  const char* Mean;     // "         Sum{W(Dobs-Dcal)**2}/"
  const char* Sm;       // "    SM= Chi2*Sum{W(Dobs-Dcal)**2} ="
  const char* S2;       // "    S2=      Sum{w(yobs-ycal)**2} ="
  const char* Rms;      // "   Rms=Sqrt{Sum[Dobs-Dcal]**2/"
};

// An empty line, the heading, the mean weighted square with SM/S2, SM, S2 and the r.m.s. line,
// with SM = N chi2 V from the cycle's chi2 and S2; the counts in I(count_width).
std::string Restraint_Sums_Lines(job::Refinement_Job& J, const Sums_Texts& texts, const Restraint_Stats& stats, int count_width);

}  // namespace tavrel
