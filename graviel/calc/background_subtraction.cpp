// Background points of the shown pattern (automatic or with the mouse), the background curve
// interpolated through them and the data minus that curve.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/curve_math.h"
#include "graviel/calc/pattern_arithmetic.h"
#include "graviel/calc/peak_search.h"
#include "graviel/job/graviel_job.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {

namespace {

void redraw(graviel::Graviel_Job& G) {
  if (G.Calc_State.calc_services.dessin) G.Calc_State.calc_services.dessin();
}

// The automatic background without its dialogs (also the second half of command 621's choice 1).
void run_automatic_background(Graviel_Job& G) {
  G.Plot_State.background_search = true;
  G.Calc_State.auto_background_search = true;
  automatic_search(G);
  if (G.Plot_State.Npat == 2) redraw(G);
  push_kit::Grey_Menu_Item(415, false);
  calc_log(G, "   . automatic background points selection");
}

void set_features(graviel::Graviel_Job& G, int p, int colour, int type, double size, int style) {
  for (auto* f : {&G.Graviel_Params.set_pattern(p), &G.Graviel_Params.pattern(p)}) {
    f->color = colour;
    f->type = type;
    f->size = size;
    f->style = style;
  }
}

}  // namespace

void background_points_selection(Graviel_Job& G) {
  if (G.Calc_State.BG_num != 0) return;
  std::optional<int> choice;
  if (G.Calc_State.calc_services.radio_dialog)
    choice = G.Calc_State.calc_services.radio_dialog("Select your background selection:",
                                        {"automatic background", "select background points"});
  G.Plot_State.click_on_ok = choice.has_value();
  if (!choice) return;
  if (*choice == 1) {
    G.Calc_State.peaks_search_on = false;
    const bool ok = G.Calc_State.calc_services.background_threshold_dialog && G.Calc_State.calc_services.background_threshold_dialog();
    if (!ok) {
      G.Plot_State.background_search = false;
      G.Calc_State.auto_background_search = false;
      return;
    }
    run_automatic_background(G);
    return;
  }
  G.Calc_State.select_points = G.Menu_State.corvek_calcul = G.Calc_State.integration = false;
  G.Corvek.corvek_selected_point = 0;  // the profile fit's peak marking ends too
  G.Calc_State.selected_points_number = 0;
  G.Calc_State.create_Background = true;
  if (G.Calc_State.calc_services.new_status) G.Calc_State.calc_services.new_status();
  redraw(G);
  G.Calc_State.peaks_search_on = false;
  G.Plot_State.background_search = true;
  G.Calc_State.auto_background_search = false;
  calc_log(G, "   . background points selection");
}

void remove_background_contribution(Graviel_Job& G) {
  if (G.Calc_State.BG_num == 0) {
    G.Calc_State.peaks_search_on = false;
    run_automatic_background(G);
  }
  if (G.Calc_State.BG_num == 0) {
    calc_message(G, " You have to select background points before !", "Graviel message:");
    return;
  }
  if (!G.Calc_State.auto_background_search) {
    // The points clicked with the mouse are the last pattern, when the store had a slot for it.
    // Without one the clicks were counted and not kept: the last pattern is then loaded data,
    // which would be taken for the points and replaced by the curve (loaded work destroyed).
    const int p = G.Plot_State.Npat;
    if (p < 1 || G.Graviel_Params.data_file(p).name != "background_points") {
      G.Calc_State.BG_num = 0;
      calc_message(G, " You have to select background points before !", "Graviel message:");
      return;
    }
    // Clicks past the rows of the store were not kept either (reading them would leave the store).
    G.Calc_State.BG_num = std::min(G.Calc_State.BG_num, G.Graviel_Params.nombre_de_points(p));
    G.Calc_State.background_X = ksx::Array<double, 1>(G.Calc_State.BG_num);
    G.Calc_State.background_Y = ksx::Array<double, 1>(G.Calc_State.BG_num);
    for (int j = 1; j <= G.Calc_State.BG_num; ++j) G.Calc_State.background_X(j) = G.Graviel_Params.X(j, G.Plot_State.Npat), G.Calc_State.background_Y(j) = G.Graviel_Params.Y(j, G.Plot_State.Npat);
    G.Plot_State.zoom_Xmin = G.Plot_State.Xmini;
    G.Plot_State.zoom_Xmax = G.Plot_State.Xmaxi;
    G.Plot_State.zoom_Ymin = G.Plot_State.Ymini;
    G.Plot_State.zoom_Ymax = G.Plot_State.Ymaxi;
    G.Plot_State.zoom = false;
    G.Calc_State.create_Background = false;
    if (G.Calc_State.calc_services.general_status_bar) G.Calc_State.calc_services.general_status_bar();
  }
  std::optional<int> choice;
  if (G.Calc_State.calc_services.radio_dialog)
    choice = G.Calc_State.calc_services.radio_dialog("Select your interpolation type:",
                                        {"Linear interpolation", "Spline interpolation"});
  G.Plot_State.click_on_ok = choice.has_value();
  if (!choice) return;
  interpolate_background_points(G, *choice);
  data_moins_background(G);
  redraw(G);
  if (G.Calc_State.calc_services.modification_menus) G.Calc_State.calc_services.modification_menus();
}

void interpolate_background_points(Graviel_Job& G, int choice) {
  const int a = G.Plot_State.num_file_on_screen, g = G.Plot_State.Npat, n = G.Graviel_Params.nombre_de_points(a);
  // The curve is built through the points in increasing X. Clicked points come in click order:
  // taken as they come, points clicked from right to left would leave all but one out of the
  // curve (a wrong background subtracted), so they are put in increasing X first. A later point
  // at the X of an earlier one is left out, as two points at one X define no curve.
  std::vector<std::pair<double, double>> points;
  for (int j = 1; j <= G.Calc_State.BG_num; ++j) points.emplace_back(G.Calc_State.background_X(j), G.Calc_State.background_Y(j));
  std::stable_sort(points.begin(), points.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
  std::vector<double> xb, yb;
  for (const auto& [x, y] : points) {
    if (!xb.empty() && x <= xb.back()) continue;
    xb.push_back(x);
    yb.push_back(y);
  }
  const int N = static_cast<int>(xb.size());
  if (N == 0) return;
  std::vector<double> y2(N, 0.0);
  // One point gives no spline (its second derivatives would divide by zero): the curve is then
  // that point's level, as in the linear case.
  if (choice == 2 && N >= 2) derivee_seconde(xb.data(), yb.data(), N, y2.data());
  for (int i = 1; i <= n; ++i) {
    const double x = G.Graviel_Params.X(i, a);
    double y = 0.0;
    if (choice == 2 && N >= 2) {
      splint(xb.data(), yb.data(), N, y2.data(), x, y);
    } else if (x <= xb[0]) {
      y = yb[0];
    } else if (x > xb[N - 1]) {
      y = yb[N - 1];
    } else {
      int j = 0;  // the last point strictly below x
      while (j + 1 < N && xb[j + 1] < x) ++j;
      y = yb[j] + (yb[j + 1] - yb[j]) * (x - xb[j]) / (xb[j + 1] - xb[j]);
    }
    G.Graviel_Params.X(i, g) = x;
    G.Graviel_Params.Y(i, g) = y;
  }
  if (choice == 2) {
    name_calculated_curve(G, g, "background (spline interpol.)");
    calc_log(G, "   . background points determination by Spline interpolation");
  } else {
    name_calculated_curve(G, g, "background (linear interpol.)");
    calc_log(G, "   . background points determination by linear interpolation");
  }
  G.Graviel_Params.nombre_de_points(g) = n;
  G.Graviel_Params.trace_pattern(g) = 1;
  set_features(G, g, 32768, 5, 0.0, 1);
  G.Graviel_Params.data_file(g).format = 1;
  G.Calc_State.BG_num = 0;
}

void data_moins_background(Graviel_Job& G) {
  const int a = G.Plot_State.num_file_on_screen, g = G.Plot_State.Npat, r = G.Plot_State.Npat + 1;
  // With the last slot taken by the background curve there is no slot for the difference:
  // writing it would reach outside X and Y.
  if (r > G.Graviel_Params.MaxCourbes) return;
  G.Plot_State.sup = 1;
  G.Plot_State.nb_pattern_to_plot += 1;
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(a); ++i) {
    G.Graviel_Params.X(i, r) = G.Graviel_Params.X(i, a);
    G.Graviel_Params.Y(i, r) = G.Graviel_Params.Y(i, a) - G.Graviel_Params.Y(i, g);
  }
  G.Graviel_Params.nombre_de_points(r) = G.Graviel_Params.nombre_de_points(a);
  name_calculated_curve(G, r, "data - background");
  G.Graviel_Params.trace_pattern(r) = 1;
  G.Graviel_Params.data_file(r).format = 1;
  set_features(G, r, 8388608, 5, 0.0, 1);
  G.Calc_State.sup_comment = "! data - background";
  calc_log(G, "   . data - background calculation");
}

}  // namespace graviel
