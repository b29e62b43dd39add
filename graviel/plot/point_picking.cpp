// Point picking with the mouse (point_picking.h).
#include "graviel/plot/point_picking.h"

#include <algorithm>
#include <string>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/program_hooks.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/curve_math.h"
#include "graviel/calc/measurements.h"
#include "graviel/import/data_import.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/peak_editing.h"
#include "graviel/plot/plot_driver.h"
#include "text/fixed_format.h"
#include "platform/core/backend.h"

namespace graviel {
namespace {

constexpr int Green = 0x8000, Red = 0xFF;

// The pointer in data units when it lies inside the frame, edges included.
bool inside_frame(Graviel_Job& G, double fx, double fy, double& x, double& y) {
  get_position_curseur(G, "X", fx, x);
  get_position_curseur(G, "Y", fy, y);
  return x >= G.Plot_Driver.first_X && x <= G.Plot_Driver.last_X && y >= G.Plot_Driver.first_y && y <= G.Plot_Driver.last_y;
}

// The point lists stand at the right edge of the screen, the selected points' a little lower.
void append_line(int& handle, const std::string& title, const std::string& line) {
  const double top = title == "Selected points:" ? 0.02 : 0.0;
  if (handle == 0 || platform::window(handle) == nullptr)
    handle = text_window(title, "", Screen_Place{0.75, top, 0.25, 0.3});
  platform::Window* w = platform::window(handle);
  if (!w) return;
  w->text += line.substr(0, 128) + "\n";
  platform::changed(handle, platform::Change::Text);
}

// A click of the background or point mode: count n, the list pattern appended at the first one.
struct List_Kind {
  int& count;
  const char* name;
  int& window;
  const char* title;
  bool background;
};

void take_point(Graviel_Job& G, List_Kind k, double fx, double fy) {
  double x = 0, y = 0;
  if (!inside_frame(G, fx, fy, x, y)) return;
  const int n = k.count + 1;
  // The list pattern needs a free slot: without one the click is counted, nothing is stored.
  bool room = G.Plot_State.sup_file != 0, appended = false;
  if (n == 1) {
    if (G.Plot_State.Npat < G.Graviel_Params.MaxCourbes)
      ++G.Plot_State.Npat, appended = true;
    else
      room = false;
  }
  k.count = n;
  const int p = G.Plot_State.Npat;
  // Later clicks store only into the list pattern itself (not into a pattern loaded since, which
  // they would overwrite: damage) and within the rows of the store (crash).
  const bool own = n > 1 ? G.Graviel_Params.data_file(p).name == k.name : appended;
  room = room && (n > 1 ? own : true) && n <= G.Graviel_Params.X.extent(1);
  if (room) {
    G.Graviel_Params.X(n, p) = x;
    G.Graviel_Params.Y(n, p) = y;
    G.Graviel_Params.nombre_de_points(p) = n;
    G.Graviel_Params.data_file(p).name = G.Graviel_Params.data_file(p).title = k.name;
    G.Graviel_Params.trace_pattern(p) = 1;
    Curve_Features& f = G.Graviel_Params.pattern(p);
    if (k.background) {
      f.color = Green;
      f.type = 5;
      f.size = 3.0;
      f.style = 1;
    } else {
      if (!G.Appearance_Dialogs.modif_pattern_color) f.color = Green;
      if (!G.Appearance_Dialogs.modif_pattern_marker) {
        f.type = 1;
        f.size = 0.0;
        f.style = 4;
      }
    }
    G.Plot_State.sup = 0;
    trace_patterns_in_main_window(G);  // the list pattern alone, over the picture
  }
  // The new pattern, and no loaded one, takes the wavelength of the pattern before it. A list
  // pattern in slot 1 has none before it: a failed re-read of a profile file leaves the profile
  // flags set with no pattern loaded, and slot 0 would be read outside the store.
  if (refinement_profile_shown(G) && p > 1 && own) G.Graviel_Params.longueur_d_onde(p) = G.Graviel_Params.longueur_d_onde(p - 1);
  if (n == 1 && k.window != 0 && platform::window(k.window) != nullptr) {
    platform::close_window(k.window);
    k.window = 0;
  }
  const std::string line = k.background
                               ? fixfmt::X(1) + fixfmt::I(n, 6) + fixfmt::X(2) + fixfmt::F(x, 12, 5) + fixfmt::X(2) +
                                     fixfmt::F(y, 12, 5)
                               : fixfmt::X(2) + fixfmt::F(x, 12, 5) + fixfmt::X(2) + fixfmt::F(y, 12, 5);
  append_line(k.window, k.title, line);
}

// The list of the mode's points, in click order. Only the list pattern itself is read: when the
// clicks found no slot the last pattern is a loaded one, whose points would be handed on as the
// picked points (a plainly wrong background or point list).
void hand_over(graviel::Graviel_Job& G, int n, ksx::Array<double, 1>& lx, ksx::Array<double, 1>& ly, const char* name) {
  lx = ksx::Array<double, 1>(std::max(0, n));
  ly = ksx::Array<double, 1>(std::max(0, n));
  const int p = G.Plot_State.Npat;
  if (p < 1 || G.Graviel_Params.data_file(p).name != name) return;
  for (int i = 1; i <= n && i <= G.Graviel_Params.nombre_de_points(p); ++i) {
    lx(i) = G.Graviel_Params.X(i, p);
    ly(i) = G.Graviel_Params.Y(i, p);
  }
}

void enable_list_entries() {
  for (int id : {113, 415, 416, 417}) update_menu_item(id, Item_Enabled);
}

}  // namespace

void mouse_background(Graviel_Job& G, int event, double fx, double fy) {
  G.Plot_State.delta_x = G.Plot_State.zoom_Xmax - G.Plot_State.zoom_Xmin;
  G.Plot_State.delta_y = G.Plot_State.zoom_Ymax - G.Plot_State.zoom_Ymin;
  if (event == Mouse_Left_Click) {
    G.Point_Picking.click_on_background_point = true;
    take_point(G, {G.Calc_State.BG_num, "background_points", G.Info_Windows.background_window, Clicked_Background_Title, true}, fx, fy);
  } else if (event == Mouse_Right_Click) {
    G.Point_Picking.click_on_background_point = false;
    G.Calc_State.create_Background = false;
    G.Plot_Driver.focus = false;
    hand_over(G, G.Calc_State.BG_num, G.Calc_State.background_X, G.Calc_State.background_Y, "background_points");
    general_status_bar(G);
    init_grad(G);
    enable_list_entries();
    if (G.Crystallinity.calcul_crystallinity_rate) {
      if (G.Calc_State.BG_num > 0) classement_par_ordre_croissant(&G.Calc_State.background_X(1), &G.Calc_State.background_Y(1), G.Calc_State.BG_num);
      call_crystallinity_rate(G);
      G.Crystallinity.calcul_crystallinity_rate = false;
    }
    dessin(G);
  } else if (event == Mouse_Move) {
    affichage_coordonnees(G, fx, fy);
  }
}

void selected_points_proc(Graviel_Job& G, int event, double fx, double fy) {
  G.Plot_State.delta_x = G.Plot_State.zoom_Xmax - G.Plot_State.zoom_Xmin;
  G.Plot_State.delta_y = G.Plot_State.zoom_Ymax - G.Plot_State.zoom_Ymin;
  if (event == Mouse_Left_Click) {
    G.Point_Picking.click_on_point = true;
    take_point(G, {G.Calc_State.selected_points_number, "selected_points", G.Point_Picking.selected_points_window, "Selected points:", false}, fx,
               fy);
  } else if (event == Mouse_Right_Click) {
    G.Point_Picking.click_on_point = false;
    G.Calc_State.select_points = false;
    G.Plot_Driver.focus = false;
    hand_over(G, G.Calc_State.selected_points_number, G.Point_Picking.select_point_X, G.Point_Picking.select_point_Y, "selected_points");
    general_status_bar(G);
    enable_list_entries();
    update_menu_item(801, Item_Enabled);
    dessin(G);
  } else if (event == Mouse_Move) {
    affichage_coordonnees(G, fx, fy);
  }
}

void integration_proc(Graviel_Job& G, int event, double fx, double fy) {
  if (event == Mouse_Left_Click) {
    double x = 0, y = 0;
    if (!inside_frame(G, fx, fy, x, y)) return;
    const int k = ++G.Calc_State.selected_points_number;
    const int cur = G.Plot_State.num_file_on_screen >= 1 ? G.Plot_State.num_file_on_screen : 1;
    const int derived = G.Plot_State.Npat + 1;
    // Without a free slot no limit is taken, and no pair is integrated either: the limits of
    // an earlier pair (or none) would be integrated (a plainly wrong result). The second click
    // still ends the pair, so that the next one starts a new pair. A current pattern without
    // points has no point to put a limit on: the second limit would be its point 0, read out of
    // range (a crash).
    if (G.Plot_State.sup_file == 0 || derived > G.Graviel_Params.MaxCourbes || G.Graviel_Params.nombre_de_points(cur) < 1) {
      if (k == 2) G.Calc_State.selected_points_number = 0;
      return;
    }
    G.Plot_State.sup = 1;
    // A click right of every point takes the last one (the index would be left unset: garbage).
    int i = G.Graviel_Params.nombre_de_points(cur);
    determine_indice(G, x, i);
    if (k == 1) {
      // The point before the first one past the click; a click left of point 1 takes point 1
      // (point 0 would be read out of range: a crash).
      i = std::max(1, i - 1);
      G.Point_Picking.integration_first = i;
    } else {
      G.Point_Picking.integration_second = i;
    }
    G.Graviel_Params.X(k, derived) = G.Graviel_Params.X(i, cur);
    G.Graviel_Params.Y(k, derived) = y;
    G.Graviel_Params.nombre_de_points(derived) = k;
    G.Graviel_Params.data_file(derived).name = "integration_limits";
    Curve_Features& f = G.Graviel_Params.pattern(derived);
    if (!G.Appearance_Dialogs.modif_pattern_color) f.color = Red;
    if (!G.Appearance_Dialogs.modif_pattern_marker) {
      f.type = 5;
      f.size = 2.5;
    }
    f.style = 1;
    G.Graviel_Params.trace_pattern(derived) = 1;
    // The picture again in the window in force: a limit clicked above the data does not move it.
    plot_patterns_in_main_window(G);
    if (k == 2) {
      calcul_integration(G, G.Point_Picking.integration_first, G.Point_Picking.integration_second);
      G.Calc_State.selected_points_number = 0;
    }
  } else if (event == Mouse_Right_Click) {
    init_grad(G);
    G.Plot_State.sup = 0;
    G.Calc_State.integration = false;
    close_integration_file(G);
    // The window of the last integration goes with the mode.
    auto& windows = G.Calc_Commands.text_windows;
    if (const auto it = windows.find("integration"); it != windows.end()) {
      if (platform::window(it->second)) platform::close_window(it->second);
      windows.erase(it);
    }
    general_status_bar(G);
    dessin(G);
  } else if (event == Mouse_Move) {
    affichage_coordonnees(G, fx, fy);
  }
}

void plot_mouse_handler(Graviel_Job& G, int event, double fx, double fy, double left, double top, double right, double bottom) {
  if (G.Calc_State.create_Background)
    mouse_background(G, event, fx, fy);
  else if (G.Calc_State.select_points)
    selected_points_proc(G, event, fx, fy);
  else if (G.Calc_State.integration)
    integration_proc(G, event, fx, fy);
  else if (G.Menu_State.corvek_calcul && (G.Plot_State.data_2theta || G.Plot_State.data_single_crystal))
    call_cwl_corvek_proc(G, event, fx, fy);
  else if (G.Menu_State.corvek_calcul)
    call_tof_corvek_proc(G, event, fx, fy);
  else if (G.Peak_Editing.registered_edit == 1)
    add_peaks_proc(G, event, fx, fy);
  else if (G.Peak_Editing.registered_edit == 2)
    remove_peaks_proc(G, event, fx, fy);
  else
    mouse_zoom(G, event, fx, fy, left, top, right, bottom);
}

}  // namespace graviel
