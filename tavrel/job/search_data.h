// The state of the global search. A block of the refinement job.
#pragma once

#include "tavrel/model/global_search_types.h"

namespace tavrel::job {

struct Search_Data {
  // ---- tavrel/search/global_search.h ----
  std::array<double, NSOL + 1> Solution_Cost{};  // [j], j = 1..10; zero at the run's start
  // Whether solution j holds a configuration met by the search (an unfilled one is never
  // applied to the data model nor written).
  std::array<bool, NSOL + 1> Solution_Filled{};
  // Label of the cost in the annealing reports (15 characters with its trailing blanks).
  std::string Cost_Label = "<R-factor(F2)> ";
  // The run's cycle number (Cycle_Number of the cycle state) counts the cost evaluations of a
  // search: set to 0 before a phase is searched and raised before every evaluation, so that
  // kernels which renew per-cycle data (the rigid-body groups) follow the configuration tried.
  // Labels pending in the atom frames of the annealing movie file (first frame only).
  bool Labels_Pending = true;
  // Operators of each phase's magnetic frames in the annealing movie file.
  std::array<Frame_Ops, NPHT + 1> frame_ops;
  // Displaced positions of the mode phases, three per atom of the run, and their ready switches.
  std::vector<std::array<double, 3>> mode_positions = std::vector<std::array<double, 3>>(NATS + 1);
  std::array<bool, NPHT + 1> mode_ready{};
};

}  // namespace tavrel::job
