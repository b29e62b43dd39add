// Cutting the rectangular section of the current view from the limits map, summed over the
// layer ranges with the chosen sign filter.
#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_section.h"

#include <algorithm>
#include <cmath>

#include "fourier/ombrel/ombrel_map.h"

namespace ombrel {

// Turns the dialog's positions into layer numbers by dividing by the grid step of the depth axis
// and rounding: with a step of 0.05, 0.10 to 0.25 becomes layers 2 to 5. Without add_layers the
// result is the single pair {layer, layer}, so Build_Section needs only one loop for both cases.
std::vector<std::pair<int, int>> Section_Layer_Ranges(Ombrel_Job& O) {
  const Fourier_Map& m = O.Map;
  const std::array<int, 3> n = {m.l1, m.l2, m.l3};
  const std::array<double, 3> step = {m.dx, m.dy, m.dz};
  int d = 2, layer = O.View.layer_z;
  if (O.View.view_dir == 2) d = 0, layer = O.View.layer_x;
  else if (O.View.view_dir == 3) d = 1, layer = O.View.layer_y;
  const int intervals = n[static_cast<std::size_t>(d)] - 1;
  std::vector<std::pair<int, int>> ranges;
  if (!O.View.add_layers) {
    ranges.push_back({layer, layer});
  } else {
    const double dd = step[static_cast<std::size_t>(d)];
    for (int r = 0; r < std::clamp(O.View.n_ranges, 1, 2); ++r) {
      // Both ends are held between 1 and the number of intervals: a position of 0 gives layer 1. A
      // pair whose first exceeds its last adds nothing to the section.
      const int first = std::clamp(static_cast<int>(std::lround(O.View.range_from[static_cast<std::size_t>(r)] / dd)), 1, intervals);
      const int last = std::clamp(static_cast<int>(std::lround(O.View.range_to[static_cast<std::size_t>(r)] / dd)), 1, intervals);
      ranges.push_back({first, last});
    }
  }
  return ranges;
}

void Build_Section(Ombrel_Job& O) {
  const Fourier_Map& m = O.Map;
  // Extents of the limits map along x, y, z and the section's axes for the view.
  const std::array<int, 3> n = {m.l1, m.l2, m.l3};
  int h = 0, v = 1, d = 2;
  if (O.View.view_dir == 2) h = 1, v = 2, d = 0;
  else if (O.View.view_dir == 3) h = 2, v = 0, d = 1;
  Section& s = O.Current_Section;
  s.nh = n[static_cast<std::size_t>(h)];
  s.nv = n[static_cast<std::size_t>(v)];
  // Zeroed on each call because the loops below add to it; a layer lying in both ranges is added
  // twice.
  s.values.assign(static_cast<std::size_t>(s.nh) * s.nv, 0.0);
  for (const auto& [first, last] : Section_Layer_Ranges(O))
    for (int k = first; k <= last; ++k)
      for (int j = 1; j <= s.nv; ++j)
        for (int i = 1; i <= s.nh; ++i) {
          // p puts the indices back in x, y, z order: in view 2, i runs along y, j along z and k
          // along x.
          std::array<int, 3> p{};
          p[static_cast<std::size_t>(h)] = i;
          p[static_cast<std::size_t>(v)] = j;
          p[static_cast<std::size_t>(d)] = k;
          const double value = m.limits_at(p[0], p[1], p[2]);
          // sum_all overrides the sign filters. The index runs fastest along h, as in Section::at:
          // with nh 10, i 2 and j 3 give 1 + 10 * 2 = 21.
          if (O.View.sum_all || (O.View.sum_positive && value >= 0) || (O.View.sum_negative && value < 0))
            s.values[static_cast<std::size_t>((i - 1) + s.nh * (j - 1))] += value;
        }
}

}  // namespace ombrel
