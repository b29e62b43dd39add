// The preferences file: display and environment settings kept between runs, one value at a
// fixed line and columns.
#pragma once

#include <array>
#include <string>

namespace graviel2006 {

// The values of the file beyond the start-up globals and the graph preferences they feed.
struct Preferences {
  bool always_save_context = false, internal_editor = true;
  std::string web_navigator = "firefox", pdf_reader = "acroread", cif_viewer, ps_viewer, compression_tool = "gzip";
  std::array<std::array<int, 6>, 12> styles{};
  std::array<bool, 12> style_match{};
  std::string single_title, multi_title = "Plot multi file";
  int graph_foreground = 0, exclude_colour = 0;
  bool show_excluded = true;
  std::array<std::array<int, 5>, 3> title_labels{};  // title, x label, y label
  std::array<int, 4> legend{};
  std::array<std::array<int, 5>, 2> scales{};
  std::array<std::array<int, 5>, 2> prf_curves{};
  std::array<int, 2> prf_ticks{};
  bool live_reflection_search = false, match_foreground = true, hide_negative = true;
  std::string contour_title = "Plot 2D contour multi file";
  std::array<int, 4> contour_colours{};
  int contour_type = 1, contour_granularity = 30;
  std::array<int, 20> level_colours{};
  std::string graph3d_title = "Plot 3D multi file";
  int graph3d_background = 0;
  std::string surface_title = "Plot 3D surface multi file";
  std::array<int, 4> surface_colours{};
  int surface_type = 1;
  std::array<int, 2> quick_view_colours{};
  bool quick_view_show_excluded = true;
  int quick_view_exclude_colour = 0;
};
inline Preferences Prefs;

// Every value of lines 6 and 17 to 59 to its default.
void Set_Preference_Defaults();
// Reads path; error stays true (with the reason in message) unless the whole file was read.
void Read_Preferences(const std::string& path, bool& error, std::string& message);
// Writes the global copy ($HOME/.tvs/wgrav050.set; mode is kept for the local copy of other
// systems, which here is the global one); error true on failure.
void Write_Preferences(bool& error, std::string& message, const std::string& mode);
// Where the global copy lives.
std::string Preferences_Path();

}  // namespace graviel2006
