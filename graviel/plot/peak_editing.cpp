// Adding and removing peaks or points with the mouse (peak_editing.h).
#include "graviel/plot/peak_editing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/curve_math.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/info_windows.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/point_picking.h"
#include "text/fixed_format.h"
#include "platform/core/backend.h"

namespace graviel {
namespace {

constexpr int Red = 0xFF, Green = 0x8000;
constexpr double Removed = -2.0e20, Removed_Below = -1.9e20;

enum class Kind { None, Peaks, Points, Background };

Kind list_kind(Graviel_Job& G) {
  // The automatic search and the point selection both leave a peak list (peak_search).
  if (G.Calc_State.peaks_search_on || G.Plot_State.peak_search) return G.Peak_Editing.peaks_from_search ? Kind::Peaks : Kind::Points;
  if (G.Plot_State.background_search) return Kind::Background;
  return Kind::None;
}

// The automatic peaks and the selected points used as peaks are both peak lists.
bool peak_list(Kind k) { return k == Kind::Peaks || k == Kind::Points; }

int add_list_pattern(Graviel_Job& G) {
  if (G.Plot_State.file_type.CVX) return 5;
  if (G.Calc_State.auto_background_search) return 2;
  return G.Plot_State.Npat;
}

int remove_list_pattern(Graviel_Job& G) {
  if (G.Plot_State.file_type.CVX) return 5;
  // A single crystal's refinement profile holds one or three curves, so its list is the pattern
  // picked after them (2 or 4), not pattern 5: there the clicks would mark none of the listed
  // points, and the right click, keeping nothing, would drop the list the user picked.
  if (refinement_profile_shown(G)) return G.Data_Import.single_crystal_prf ? G.Plot_State.Npat : 5;
  const bool jana = G.Plot_State.file_type.RIETVELD && G.Plot_State.prof_fit_type.JANA2000_2006;
  return jana ? 5 : 2;
}

bool inside_frame(Graviel_Job& G, double fx, double fy, double& x, double& y) {
  get_position_curseur(G, "X", fx, x);
  get_position_curseur(G, "Y", fy, y);
  return x >= G.Plot_Driver.first_X && x <= G.Plot_Driver.last_X && y >= G.Plot_Driver.first_y && y <= G.Plot_Driver.last_y;
}

// The point list of the kind from the list pattern's points (x, y and, for peaks, the
// background under each), sorted by X; the list's window is refreshed.
void set_list(Graviel_Job& G, Kind kind, std::vector<double> x, std::vector<double> y, std::vector<double> b) {
  const int n = static_cast<int>(x.size());
  b.resize(x.size(), 0.0);
  classement_par_ordre_croissant(x.data(), y.data(), n, nullptr, b.data());
  auto fill = [&](ksx::Array<double, 1>& a, const std::vector<double>& v) {
    a = ksx::Array<double, 1>(n);
    for (int i = 1; i <= n; ++i) a(i) = v[static_cast<std::size_t>(i - 1)];
  };
  switch (kind) {
    case Kind::Peaks:
      fill(G.Graviel_Params.position_pic, x);
      fill(G.Graviel_Params.intensite_pic, y);
      fill(G.Graviel_Params.background_pic, b);
      if (G.Calc_State.calc_services.write_peaks_window)
        G.Calc_State.calc_services.write_peaks_window(n);
      else
        write_peaks_window(G, n);
      break;
    case Kind::Points:
      fill(G.Point_Picking.select_point_X, x);
      fill(G.Point_Picking.select_point_Y, y);
      write_selected_points_window(G, n);
      break;
    case Kind::Background:
      fill(G.Calc_State.background_X, x);
      fill(G.Calc_State.background_Y, y);
      G.Calc_State.BG_num = n;
      if (G.Calc_State.calc_services.write_background_window)
        G.Calc_State.calc_services.write_background_window(n);
      else
        write_background_window(G, n);
      break;
    case Kind::None:
      break;
  }
}

void edit_pattern_style(graviel::Graviel_Job& G, int list, int line_style) {
  const int e = G.Plot_State.Npat + 1;
  const Curve_Features& src = G.Plot_State.file_type.CVX ? G.Graviel_Params.CVX_pattern(list) : G.Graviel_Params.pattern(list);
  G.Graviel_Params.pattern(e).type = src.type;
  G.Graviel_Params.pattern(e).size = src.size;
  G.Graviel_Params.pattern(e).pen_width = src.pen_width;
  G.Graviel_Params.pattern(e).style = line_style;
  G.Graviel_Params.data_file(e).name = "_";
  G.Graviel_Params.trace_pattern(e) = 1;
}

// Peak n (from 0) of the profile-fitting table: position x, intensity y with its refinement
// flag set; the table grows to hold it.
void set_fit_peak(Graviel_Job& G, int n, double x, double y) {
  Fit_Start_Values& f = G.Calc_State.fit_start;
  const std::size_t j = static_cast<std::size_t>(9 + f.fit_nb_background + 4 * n);
  if (f.fit_param.size() < j + 4) f.fit_param.resize(j + 4, 0.0);
  if (f.fit_code.size() < f.fit_param.size()) f.fit_code.resize(f.fit_param.size(), 0);
  f.fit_param[j] = x;
  f.fit_param[j + 1] = y;
  f.fit_code[j + 1] = 1;
}

// The fitting table holds the k peaks (x, y) and no further ones.
void refill_fit_peaks(Graviel_Job& G, const std::vector<double>& x, const std::vector<double>& y) {
  Fit_Start_Values& f = G.Calc_State.fit_start;
  const std::size_t k = x.size(), end = static_cast<std::size_t>(9 + f.fit_nb_background) + 4 * k;
  if (f.fit_param.size() > end) f.fit_param.resize(end);
  if (f.fit_code.size() > end) f.fit_code.resize(end);
  for (std::size_t n = 0; n < k; ++n) set_fit_peak(G, static_cast<int>(n), x[n], y[n]);
}

void set_list_menu(int state) {
  for (int id : {113, 415, 416, 417}) update_menu_item(id, state);
}

}  // namespace

void add_peaks_proc(Graviel_Job& G, int event, double fx, double fy) {
  const Kind kind = list_kind(G);
  const int list = add_list_pattern(G);
  if (event == Mouse_Left_Click) {
    double x = 0, y = 0;
    if (!inside_frame(G, fx, fy, x, y)) return;
    if (peak_list(kind)) set_fit_peak(G, std::max(0, G.Calc_State.npeak), x, y);
    const int e = G.Plot_State.Npat + 1;
    // The edit pattern and the list pattern must be slots of the store and the point a row of
    // it (a write out of range: a crash).
    if (G.Plot_State.sup_file != 0 && e <= G.Graviel_Params.MaxCourbes && list >= 1 && list <= G.Graviel_Params.MaxCourbes &&
        G.Peak_Editing.edited_points_count < G.Graviel_Params.X.extent(1)) {
      G.Plot_State.sup = 1;
      const int m = ++G.Peak_Editing.edited_points_count;
      G.Graviel_Params.X(m, e) = x;
      G.Graviel_Params.Y(m, e) = y;
      int style = G.Graviel_Params.pattern(list).style;
      if (peak_list(kind) || kind == Kind::Background) {
        G.Graviel_Params.pattern(G.Plot_State.Npat) = G.Graviel_Params.set_pattern(G.Plot_State.Npat);
        style = peak_list(kind) ? 4 : 0;
      }
      edit_pattern_style(G, list, style);
      G.Graviel_Params.pattern(e).color = G.Plot_State.file_type.CVX ? G.Graviel_Params.CVX_pattern(list).color : Red;
      G.Graviel_Params.nombre_de_points(e) = m;
      plot_patterns_in_main_window(G);
      // The background window, of the clicked background points or of an automatic search.
      const int shown = G.Info_Windows.background_window;
      if (shown != 0 && platform::window(shown) != nullptr) {
        platform::Window* w = platform::window(shown);
        w->text += fixfmt::X(1) + fixfmt::I(m, 6) + fixfmt::X(2) + fixfmt::F(x, 12, 5) + fixfmt::X(2) +
                   fixfmt::F(y, 12, 5) + "\n";
        platform::changed(shown, platform::Change::Text);
      }
    }
    ++G.Calc_State.npeak;
  } else if (event == Mouse_Right_Click) {
    const int m = G.Peak_Editing.edited_points_count, e = G.Plot_State.Npat + 1;
    if (m > 0 && list >= 1 && list <= G.Graviel_Params.MaxCourbes && e <= G.Graviel_Params.MaxCourbes) {
      const int n = G.Graviel_Params.nombre_de_points(list);
      if (n + m <= G.Graviel_Params.X.extent(1)) {
        // The listed points are taken as the list pattern holds them, not from the point list:
        // an X-space change converts the pattern but not the list, and the list's old values,
        // written back into the pattern, would put the peaks at figures of another variable
        // (a plainly wrong result).
        std::vector<double> x, y, b;
        double mean_b = 0.0;
        for (int i = 1; i <= n; ++i) {
          x.push_back(G.Graviel_Params.X(i, list));
          y.push_back(G.Graviel_Params.Y(i, list));
          const double bi = kind == Kind::Peaks && i <= G.Graviel_Params.background_pic.extent(1) ? G.Graviel_Params.background_pic(i) : 0.0;
          b.push_back(bi);
          mean_b += bi;
        }
        if (n > 0) mean_b /= n;  // no old peak: a mean of none would be 0/0, NaN (garbage)
        for (int i = 1; i <= m; ++i) {
          x.push_back(G.Graviel_Params.X(i, e));
          y.push_back(G.Graviel_Params.Y(i, e));
          b.push_back(mean_b);
        }
        set_list(G, kind, x, y, b);
        // The sorted list back into the list pattern.
        std::vector<double> sx = x, sy = y;
        classement_par_ordre_croissant(sx.data(), sy.data(), n + m);
        for (int i = 1; i <= n + m; ++i) {
          G.Graviel_Params.X(i, list) = sx[static_cast<std::size_t>(i - 1)];
          G.Graviel_Params.Y(i, list) = sy[static_cast<std::size_t>(i - 1)];
        }
        G.Graviel_Params.nombre_de_points(list) = n + m;
        G.Calc_State.npeak = n + m;
      }
    }
    general_status_bar(G);
    G.Peak_Editing.add_peaks = false;
    G.Calc_State.selected_points_number = G.Graviel_Params.nombre_de_points(G.Plot_State.Npat);
    G.Plot_State.sup = 0;
    dessin(G);
  } else if (event == Mouse_Move) {
    affichage_coordonnees(G, fx, fy);
  }
}

void remove_peaks_proc(Graviel_Job& G, int event, double fx, double fy) {
  const Kind kind = list_kind(G);
  const int list = remove_list_pattern(G);
  if (list < 1 || list > G.Graviel_Params.MaxCourbes) return;  // no such slot in the store (a read out of range: a crash)
  if (event == Mouse_Left_Click) {
    const int e = G.Plot_State.Npat + 1;
    if (G.Plot_State.sup_file == 0 || e > G.Graviel_Params.MaxCourbes) return;
    bool marked = false;
    for (int j = 1; j <= G.Graviel_Params.nombre_de_points(list); ++j) {
      double px = 0;
      get_coord_pixel(G, "X", G.Graviel_Params.X(j, list), px);
      // A full edit pattern takes no further point (a write out of range: a crash).
      if (std::fabs(fx - px) >= G.Plot_Driver.Critere_x || G.Peak_Editing.edited_points_count >= G.Graviel_Params.X.extent(1)) continue;
      G.Plot_State.sup = 1;
      const int r = ++G.Peak_Editing.edited_points_count;
      G.Graviel_Params.X(r, e) = G.Graviel_Params.X(j, list);
      G.Graviel_Params.Y(r, e) = G.Graviel_Params.Y(j, list);
      int style = G.Graviel_Params.pattern(list).style;
      if (peak_list(kind)) {
        G.Graviel_Params.pattern(G.Plot_State.Npat) = Curve_Features{Green, G.Graviel_Params.pattern(G.Plot_State.Npat).type, 0.0, 4, G.Graviel_Params.pattern(G.Plot_State.Npat).pen_width};
        style = 4;
      } else if (kind == Kind::Background) {
        G.Graviel_Params.pattern(G.Plot_State.Npat) = Curve_Features{Green, 5, 3.0, 1, G.Graviel_Params.pattern(G.Plot_State.Npat).pen_width};
        style = 0;
      } else {
        G.Graviel_Params.pattern(G.Plot_State.Npat).color = G.Graviel_Params.pattern(list).color;
        G.Graviel_Params.pattern(G.Plot_State.Npat).style = G.Graviel_Params.pattern(list).style;
      }
      // The markers (type, size, pen width) come from the list pattern after the line style.
      edit_pattern_style(G, list, style);
      G.Graviel_Params.pattern(e).color = G.Plot_State.back_plot_color < 0 ? 0xFFFFFF : G.Plot_State.back_plot_color;
      G.Graviel_Params.nombre_de_points(e) = r;
      G.Graviel_Params.X(j, list) = Removed;
      marked = true;
    }
    if (marked) plot_patterns_in_main_window(G);
  } else if (event == Mouse_Right_Click) {
    general_status_bar(G);
    std::vector<double> x, y, b;
    for (int j = 1; j <= G.Graviel_Params.nombre_de_points(list); ++j) {
      if (G.Graviel_Params.X(j, list) <= Removed_Below) continue;
      x.push_back(G.Graviel_Params.X(j, list));
      // A fitted peak is kept with its integrated intensity.
      const bool fitted = G.Plot_State.file_type.CVX && j <= static_cast<int>(G.Pattern_Readers.cvx_peaks.size());
      y.push_back(fitted ? G.Pattern_Readers.cvx_peaks[static_cast<std::size_t>(j - 1)].intensity : G.Graviel_Params.Y(j, list));
      b.push_back(kind == Kind::Peaks && j <= G.Graviel_Params.background_pic.extent(1) ? G.Graviel_Params.background_pic(j) : 0.0);
    }
    const int k = static_cast<int>(x.size());
    G.Peak_Editing.edited_points_count = k;
    if (k > 0) {
      if (peak_list(kind)) refill_fit_peaks(G, x, y);
      for (int i = 1; i <= k; ++i) {
        G.Graviel_Params.X(i, list) = x[static_cast<std::size_t>(i - 1)];
        G.Graviel_Params.Y(i, list) = G.Plot_State.file_type.CVX ? 0.0 : y[static_cast<std::size_t>(i - 1)];
      }
      G.Calc_State.npeak = k;
      G.Graviel_Params.nombre_de_points(list) = k;
      G.Graviel_Params.trace_pattern(list) = 1;
      if (peak_list(kind)) {
        G.Graviel_Params.pattern(list) = Curve_Features{Red, 1, 0.0, 4, G.Graviel_Params.pattern(list).pen_width};
      } else if (kind == Kind::Background) {
        G.Graviel_Params.pattern(list).color = G.Graviel_Params.pattern(G.Plot_State.Npat).color;
        G.Graviel_Params.pattern(list).size = G.Graviel_Params.pattern(G.Plot_State.Npat).size;
        G.Graviel_Params.pattern(list).style = G.Graviel_Params.pattern(G.Plot_State.Npat).style;
        G.Graviel_Params.pattern(list).type = 5;
      }
      set_list(G, kind, x, y, b);
    }
    G.Peak_Editing.remove_peaks = false;
    G.Plot_State.sup = 0;
    if (k == 0) {
      G.Calc_State.selected_points_number = 0;
      set_list_menu(Item_Greyed);
      if (G.Plot_State.Npat > 0) --G.Plot_State.Npat;  // the empty list pattern is dropped
      // The point list is emptied too, so that no later subtraction or writer takes the
      // points that the user has just removed (a plainly wrong result).
      set_list(G, kind, {}, {}, {});
    }
    G.Calc_State.selected_points_number = k;
    dessin(G);
  } else if (event == Mouse_Move) {
    affichage_coordonnees(G, fx, fy);
  }
}

void start_add_peaks(Graviel_Job& G) {
  G.Peak_Editing.add_peaks = true;
  G.Peak_Editing.remove_peaks = false;
  new_status(G);  // the point-selection layout, whose first field tells the mode
  set_status_item(G, 1, "Mouse: Left: select position & intensity  / Right: Valid & exit");
  G.Peak_Editing.edited_points_count = 0;
  dessin(G);
  // The redraw has registered the handler; the mode flag goes, so the next redraw ends the mode.
  G.Peak_Editing.add_peaks = false;
}

void start_remove_peaks(Graviel_Job& G) {
  G.Peak_Editing.remove_peaks = true;
  G.Peak_Editing.add_peaks = false;
  new_status(G);  // the point-selection layout, whose first field tells the mode
  set_status_item(G, 1, "Mouse: Left: select peak to remove / Right: Valid & exit");
  G.Peak_Editing.edited_points_count = 0;
  dessin(G);
  G.Peak_Editing.remove_peaks = false;
}

}  // namespace graviel
