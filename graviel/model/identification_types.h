// The block of identification and the types it is made of, without the routines
// (declared in graviel/plot/identification.h).
#pragma once

#include <string>
#include <vector>

namespace graviel {

struct Graviel_Job;

struct Reflection_Record;

// The pop-up menu of the plot: its resource number; entry k carries the number
// Plot_Popup_Menu + k, which the dispatcher passes over (the entries only show what was named).
inline constexpr int Plot_Popup_Menu = 30300;

struct Identification_Block {
  // ---- Reflection window ----
  int hkl_info_window = 0;  // platform handle, 0 when closed
  // The window of the fitted peaks of a profile-fit result, and its line (created on first use).
  int cvx_info_window = 0;  // platform handle, 0 when closed
  // ---- Pop-up list of the last click ----
  int popup_item_count = 0;
  std::vector<std::string> plot_popup_menu;
  // ---- Markers highlighted last (shared with the locked cursor) ----
  int tmp_integer = 0;
  // The derived pattern that holds the points named by the last click.
  int selected_tics_file = 0;
  // The phase of each point of the derived pattern of named reflections (point 1 first).
  std::vector<int> derived_phase;
};

}  // namespace graviel
