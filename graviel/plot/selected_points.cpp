// The derived pattern of a reflection selection and the time of day (selected_points.h).
#include "graviel/plot/selected_points.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "graviel/base/graviel_params.h"
#include "graviel/base/plot_state.h"
#include "graviel/job/graviel_job.h"

namespace graviel {

void create_selected_hkl_file(Graviel_Job& G, int i, int& n) {
  ++n;
  if (G.Plot_State.sup_file == 0) return;
  // The upper bound is at least 1 because std::clamp needs low <= high; with Npat 3, a shown
  // number of 7 reads pattern 3 and 0 reads pattern 1.
  const int active = std::clamp(G.Plot_State.num_file_on_screen, 1, std::max(1, G.Plot_State.Npat));
  const int derived = G.Plot_State.Npat + 1;
  // Beyond the store nothing is copied: the slot or point would be written past the arrays.
  if (derived > G.Graviel_Params.MaxCourbes || derived > G.Graviel_Params.MIC_pattern.extent(1) || n < 1 || n > G.Graviel_Params.X.extent(1) || i < 1 || i > G.Graviel_Params.X.extent(1)) return;
  // Makes Npat + sup reach the derived slot, the bound the reflection lists and labels test before
  // reading a pattern.
  G.Plot_State.sup = 1;
  G.Graviel_Params.X(n, derived) = G.Graviel_Params.X(i, active);
  G.Graviel_Params.Y(n, derived) = G.Graviel_Params.Y(i, active);
  Curve_Features& style = G.Graviel_Params.MIC_pattern(derived);
  style.color = 255;
  style.type = G.Graviel_Params.MIC_pattern(active).type;
  style.size = G.Graviel_Params.MIC_pattern(active).size;
  style.style = 0;
}

// Summed in double and rounded to float once; 1, 2, 3, 500 gives 3600 + 120 + 3 + 0.5 = 3723.5.
float seconds_of_day(int hours, int minutes, int seconds, int milliseconds) {
  return static_cast<float>(3600.0 * hours + 60.0 * minutes + seconds + 0.001 * milliseconds);
}

// The count restarts at midnight, so a difference of two readings across it is negative.
void get_time(float& t) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t whole = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&whole, &local);
  // Uses the same clock reading as the whole seconds; 12345 ms leaves 345.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  t = seconds_of_day(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms));
}

}  // namespace graviel
