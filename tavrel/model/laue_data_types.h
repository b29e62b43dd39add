// Laue and monochromatic integrated-intensity data (patterns with Uni = 10): the observations'
// counts and sums per phase and pattern, the unique reference reflections of every Laue phase,
// the per-observation listing arrays and the wavelength histogram, and the operations that read,
// assign, calculate and rate these observations.
//
// Storage of the observations: in pattern p the observations of phase ph occupy the reflection
// arrays at indices base+1 .. base+Nref_Obs(ph, p), base = max(0, MaxREFLX - sum of Nref_Obs(q, p)
// over q <= ph); the first observation read is at the top of the block.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "math/ksx_array.h"
#include "tavrel/model/control_data_types.h"

namespace tavrel {

struct Laue_Ref_List {
  std::vector<std::array<int, 3>> Hkl;
  std::vector<int> Ivk;
  std::vector<double> Stl;      // ascending
  std::vector<char> Measured;   // logical
  std::vector<double> F2calc;
};

inline constexpr const char* Lambda_Histogram_File = "exp_wavelength_histogram.dat";

}  // namespace tavrel
