// The data of dialogs/smoothing: the job's block and the types it is made of.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "graviel2006/model/program_state_types.h"

namespace graviel2006 {

// Shifts and multipliers applied to each profile so far.
struct Smoothing_Block {
  // What Multiply_Shift_Profiles has applied to each slot since the start.
  std::array<double, MaxProfiles> CumulativeShift = [] {
    std::array<double, MaxProfiles> a{};
    a.fill(0.0);
    return a;
  }();
  std::array<double, MaxProfiles> CumulativeMultiplier = [] {
    std::array<double, MaxProfiles> a{};
    a.fill(1.0);
    return a;
  }();
};

}  // namespace graviel2006
