// Global searches for a starting configuration: simulated annealing (Cry 3) and Monte-Carlo
// sampling (Cry 2; Cry -2 only evaluates the control file's configuration) over the parameters
// of the limit lines, judged against integrated intensities (or stored profile points).
//
// The selected parameters are the parameter numbers ILI(1..Nre) of the limit lines, with their
// limits VLIM1/VLIM2, steps DVX and boundary codes JPOUT. A place is one value of the data model
// that carries a parameter number (codes decoded: Code holds the multiplier, Num the number):
// the 64 slots of every atom of a phase, its 800 phase-pattern slots and the two populations of
// every domain of its magnetic-domain set, scanned in that order. When parameter n takes the
// value v, its first place takes v and every later place moves by its multiplier times the
// shift of the first one.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "math/ksx_array.h"
#include "tavrel/model/control_limits.h"

namespace tavrel {

// ---- Annealing movie file ----
// The operators of a phase's magnetic frames, gathered at its first frame: matrices S and
// translations t, and for each the operator j (0-based) of the phase's list whose matrices it
// takes.
struct Frame_Ops {
  bool written = false;
  int nm = 0;
  std::vector<std::array<std::array<double, 3>, 3>> S;
  std::vector<std::array<double, 3>> t;
  std::vector<int> source;
};

// ---- Solution store (SOLUC(n, j) in global_arrays.h holds the values) ----
inline constexpr int NSOL = 10;

}  // namespace tavrel
