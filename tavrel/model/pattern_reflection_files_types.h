// The reflection files of the final pass (tavrel/results/pattern_reflection_files.h): the lines
// of a phase's Hkl = 4 section, which wait for the phase's end.
#pragma once

namespace tavrel {

struct Hkl4_Row {
  int H, K, L, Ivk;
  double F2, Sigma;
};

}  // namespace tavrel
