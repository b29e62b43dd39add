// The whole state of one run of the plotting program: its data blocks, one instance per run,
// passed to the routines that use it. The windowing layer's callbacks reach the run's instance
// through Current_Graviel, set when the run starts.
#pragma once

#include "graviel/fit/corvek.h"

namespace graviel {

struct Graviel_Job {
  Corvek_Block Corvek;
};

// The instance of the run in progress, for the windowing layer's callbacks only.
inline Graviel_Job* Current_Graviel = nullptr;

}  // namespace graviel
