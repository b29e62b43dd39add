// What the tests of the identification under the pointer share: a profile file read and shown
// ready for clicks, the window fractions of a data point, mouse events on the main window and
// the reflection window's lines.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "graviel/base/macros.h"
#include "graviel/calc/calc_state.h"
#include "graviel/import/raw_readers.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/plot_driver.h"
#include "graviel_fixture.h"

namespace graviel_test {

// Reads the profile file p as a Rietveld profile of the given format (the caller sets its
// profile switch) and draws it with derived patterns allowed, the reflection window and the
// pop-up list empty; whether it loaded.
inline bool show_for_clicks(graviel::Graviel_Job& G, const std::filesystem::path& p, int format) {
  using namespace graviel;
  G.Plot_State.file_type.RIETVELD = true;
  G.Plot_State.current_file_name = p.string();
  G.Plot_State.Num_file_format = format;
  G.Plot_State.run_Graviel_by_command_line = true;
  lecture_rietveld_file(G);
  G.Plot_State.run_Graviel_by_command_line = false;
  if (!G.Plot_State.Lecture_ok) return false;
  G.Plot_State.sup_file = 1;
  G.Identification.hkl_info_window = 0;
  G.Identification.tmp_integer = 0;
  G.Identification.plot_popup_menu.clear();
  G.Identification.popup_item_count = 0;
  dessin(G);
  return true;
}

// Window fractions (from the top) of a data point, by the frame's mapping.
inline double frac_x(graviel::Graviel_Job& G, double x) { return G.Plot_Driver.frame_left + (x - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X; }
inline double frac_y(graviel::Graviel_Job& G, double y) { return G.Plot_Driver.frame_bottom - (y - G.Plot_Driver.first_y) * G.Plot_Driver.coef_gr_Y; }

inline void mouse(graviel::Graviel_Job& G, int type, double fx, double fy, int button = 1) {
  platform::Event e;
  e.type = type;
  e.value = button;
  e.x = fx;
  e.y = 1.0 - fy;
  graviel::main_window_mouse(G, e);
}

inline void click(graviel::Graviel_Job& G, double fx, double fy) {
  mouse(G, platform::Event_Mouse_Down, fx, fy);
  mouse(G, platform::Event_Mouse_Up, fx, fy);
}

inline std::vector<std::string> window_lines(graviel::Graviel_Job& G) { return lines_of(G.Identification.hkl_info_window); }

}  // namespace graviel_test
