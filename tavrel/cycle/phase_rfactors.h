// Bragg R and RF factors of every phase of every refined pattern, from observed intensities
// shared among overlapping reflections in proportion to their calculated contributions; the
// extracted intensities of profile-matching phases (fixed scale) are updated on the way.
#pragma once

#include <algorithm>
#include <cmath>

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Agreement sums of one phase in one pattern over its reflections.
struct Phase_Rfactor_Sums {
  double SI = 0, SdI = 0, SF = 0, SdF = 0;
  // Adds a reflection: V0 times its profile sums, Sc calculated and So observed (the observed
  // counts shared by the calculated ones); ls is its Lorentz factor times the scale. Returns
  // the ratio of observed to calculated intensity (1 when the calculated one is negligible).
  double add(double V0, double Sc, double So, double ls) {
    double Ic = V0 * Sc;
    const double Io = std::max(1.0e-8, V0 * So);
    double ratio = 1.0;
    if (Ic > 1.0e-8) {
      ratio = Io / Ic;
    } else {
      Ic = 1.0e-8;
    }
    SI += Io;
    const double Fo = ls != 0.0 ? std::sqrt(std::abs(Io / ls)) : 0.0;
    const double Fc = ls != 0.0 ? std::sqrt(std::abs(Ic / ls)) : 0.0;
    SdI += std::abs(Io - Ic);
    SF += Fo;
    SdF += std::abs(Fo - Fc);
    return ratio;
  }
  double RB() const { return 100.0 * SdI / std::max(1.0, SI); }  // Bragg R-factor
  double RF() const { return 100.0 * SdF / std::max(1.0, SF); }  // RF-factor
};

// Bragg R and RF factors of phase ph on the console (and the listing when print is set); the
// magnetic R-factor alone for a magnetic phase.
void report_phase_rfactors(job::Refinement_Job& J, int ph, double RB, double RF, bool print);

// Bit 0 of print: also to the listing. flip_flag is passed to the integrated-data routine.
void Calc_Phase_Rfactors(job::Refinement_Job& J, int print, int flip_flag);

}  // namespace tavrel
