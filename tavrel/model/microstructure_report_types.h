// Microstructure report (.mic) of a phase in a pattern with an instrumental resolution file:
// per reflection the observed, instrumental and sample widths, the sample integral breadths,
// the apparent size and the maximum strain, then their averages over the reflections.
#pragma once

namespace tavrel {

// Sums of apparent size and maximum strain (and of their squares) over the reflections that gave
// one, with their counts; cleared by Open_Micro_Report.
struct Micro_Sums {
  double Size = 0.0, Strain = 0.0, Size2 = 0.0, Strain2 = 0.0;
  int Nsize = 0, Nstrain = 0;
};

}  // namespace tavrel
