// The data of io/background_points: the job's block and the types it is made of.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace graviel2006 {

inline constexpr int Max_Background_Points = 300;
// Background points selected with the mouse.
struct Background_Block {
  // The selected background points (x, y), kept in increasing x.
  std::vector<std::pair<double, double>> BackgroundPoints;
};

}  // namespace graviel2006
