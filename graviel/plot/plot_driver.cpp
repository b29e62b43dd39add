// Drawing of the main window and the default pointer (plot_driver.h).
#include "graviel/import/reading_box.h"
#include "graviel/plot/plot_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/program_hooks.h"
#include "graviel/base/settings.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/conversions.h"
#include "graviel/calc/measurements.h"
#include "graviel/import/data_import.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/legends.h"
#include "graviel/plot/locked_cursor.h"
#include "graviel/plot/point_picking.h"
#include "graviel/plot/reflection_lists.h"
#include "text/fixed_format.h"
#include "platform/core/backend.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

bool rietveld_plot(graviel::Graviel_Job& G) { return G.Plot_State.file_type.RIETVELD && G.Plot_State.Npat >= 3; }

// The profile-file kinds of a profile plot shown: the refinement program's profile file, a
// Jana file, a RIETAN pattern file, a powder CIF.
bool shown_prf(graviel::Graviel_Job& G) { return G.Plot_State.file_type.RIETVELD && G.Plot_State.prof_fit_type.Tavrel; }
bool shown_jana(graviel::Graviel_Job& G) { return G.Plot_State.file_type.RIETVELD && G.Plot_State.prof_fit_type.JANA2000_2006; }
bool shown_rietan(graviel::Graviel_Job& G) { return G.Plot_State.file_type.RIETVELD && G.Plot_State.prof_fit_type.Rietan2000; }
bool shown_cif(graviel::Graviel_Job& G) { return G.Plot_State.file_type.RIETVELD && G.Plot_State.prof_fit_type.CIF; }

// The observed-against-calculated square plot of integrated intensities.
bool square_f2_plot(graviel::Graviel_Job& G) {
  return G.Data_Import.single_crystal_prf && G.Data_Import.plot_f2calc_f2obs;
}

// A sequential-refinement result is shown.
bool sequential_plot(graviel::Graviel_Job& G) {
  return G.Plot_State.file_type.TVSEQ_SEQ || G.Plot_State.file_type.TVSEQ_hkl || G.Plot_State.file_type.TVSEQ_mic ||
         G.Plot_State.file_type.TVSEQ_dist;
}

bool in_excluded(Graviel_Job& G, int i, int p) {
  for (int r = 1; r <= G.Plot_Driver.nombre_de_regions_exclues && r <= G.Graviel_Params.ALOW.extent(1); ++r)
    if (G.Graviel_Params.X(i, p) >= G.Graviel_Params.ALOW(r) && G.Graviel_Params.X(i, p) <= G.Graviel_Params.AHIGH(r)) return true;
  return false;
}

// Data to drawing units (y upwards); fractions from the top are 1 - y.
double ux(Graviel_Job& G, double x) { return (x - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X + G.Plot_Driver.frame_left; }
double uy(Graviel_Job& G, double y) { return 1.0 - (G.Plot_Driver.frame_bottom - (y - G.Plot_Driver.first_y) * G.Plot_Driver.coef_gr_Y); }

// The height of a graduation font's characters (window fraction).
double graduation_height(const Text_Font& f) { return platform::point_size_height(f.size); }

int label_colour(const Write_Switch& labels) { return labels.color < 0 ? 0 : labels.color; }

// A graduation label's font and colour, at angle 0.
void set_text_style(platform::Drawing& d, const Write_Switch& labels) {
  use_font(d, labels.font, labels.color);
  d.text_angle = 0.0;
  d.justify = 0;
}

bool x_inside(Graviel_Job& G, double x) { return x >= G.Plot_Driver.first_X && x <= G.Plot_Driver.last_X; }

// The visible points of pattern p closed down to the frame bottom, as one polygon: filled with
// the pattern colour for style 5, else in the background colour (what lies behind the curve is
// erased, the hidden-line look of a pseudo-3D stack).
void gestion_parties_cachees(Graviel_Job& G, platform::Drawing& d, int p, int colour, bool fill_curve) {
  std::vector<platform::Point> poly;
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i) {
    if (!x_inside(G, G.Graviel_Params.X(i, p)) || (!G.Plot_Driver.plot_in_excluded_regions && G.Plot_Driver.nombre_de_regions_exclues > 0 && in_excluded(G, i, p))) continue;
    poly.push_back({ux(G, G.Graviel_Params.X(i, p)), uy(G, std::clamp(G.Graviel_Params.Y(i, p), G.Plot_Driver.first_y, G.Plot_Driver.last_y))});
  }
  if (poly.empty()) return;
  const platform::Point first = poly.front();
  poly.push_back({poly.back().x, 1.0 - G.Plot_Driver.frame_bottom});
  poly.push_back({first.x, 1.0 - G.Plot_Driver.frame_bottom});
  poly.push_back(first);
  d.colour = fill_curve ? colour : (G.Plot_State.back_plot_color < 0 ? 0xFFFFFF : G.Plot_State.back_plot_color);
  d.filled = true;
  d.polygon(poly);
  d.filled = false;
}

// One error bar of half length h (window fraction) at the pen's point, with serifs.
void plot_error_bar(platform::Drawing& d, double h) {
  const double x = d.pen.x, y = d.pen.y;
  d.line(x, y + h, x, y - h);
  d.line(x - 0.005, y + h, x + 0.005, y + h);
  d.line(x - 0.005, y - h, x + 0.005, y - h);
}

bool order_has(Graviel_Job& G, int p) { return G.Plot_Driver.step_file > 0 ? p <= G.Plot_Driver.last_file : p >= G.Plot_Driver.last_file; }

bool left_out_of_direct_draw(Graviel_Job& G, int p);

// Error bars of the drawn patterns that carry sigmas; with a single sigma column only the last
// pattern of the order gets bars (when it carries sigmas), from the sigmas stored for pattern 1.
// A direct draw over the picture gives bars only to the patterns it draws.
void trace_error_bars(Graviel_Job& G, platform::Drawing& d, bool direct) {
  // Without sigma arrays, or for a pattern or column they do not hold, no bar: the sigmas would
  // be read out of range (a crash).
  if (G.Graviel_Params.sigY.empty() || G.Graviel_Params.sigma.empty()) return;
  const bool per_pattern = G.Graviel_Params.sigY.extent(2) > 1;
  const int back = G.Plot_State.back_plot_color < 0 ? 0xFFFFFF : G.Plot_State.back_plot_color;
  for (int p = G.Plot_Driver.first_file; order_has(G, p); p += G.Plot_Driver.step_file) {
    if (p < 1 || p > G.Graviel_Params.MaxCourbes || !G.Graviel_Params.trace_pattern(p)) continue;
    if (direct && left_out_of_direct_draw(G, p)) continue;
    if (!per_pattern && p != G.Plot_Driver.last_file) continue;
    const int column = per_pattern ? p : 1;
    if (column > G.Graviel_Params.sigY.extent(2) || p > G.Graviel_Params.sigma.extent(1) || !G.Graviel_Params.sigma(p)) continue;
    const int colour = G.Graviel_Params.pattern(p).color < 0 ? 0 : G.Graviel_Params.pattern(p).color;
    d.line_width = std::max(1, G.Graviel_Params.pattern(p).pen_width);
    const int n = std::min(G.Graviel_Params.nombre_de_points(p), G.Graviel_Params.sigY.extent(1));
    const bool regions = G.Plot_Driver.nombre_de_regions_exclues > 0;
    int pen = colour;
    for (int i = 1; i <= n; ++i) {
      if (!x_inside(G, G.Graviel_Params.X(i, p))) continue;
      // As the lines: the pen changes only after a point outside the regions, so the bar of
      // the first point after a region keeps the pen of the region.
      if (regions && i > 1 && !in_excluded(G, i - 1, p))
        pen = !in_excluded(G, i, p) ? colour : G.Plot_Driver.plot_in_excluded_regions ? G.Settings.excluded_region_color : back;
      d.colour = regions ? pen : colour;
      d.move_to(ux(G, G.Graviel_Params.X(i, p)), uy(G, std::clamp(G.Graviel_Params.Y(i, p), G.Plot_Driver.first_y, G.Plot_Driver.last_y)));
      plot_error_bar(d, G.Plot_Driver.coef_gr_Y * G.Graviel_Params.sigY(i, column));
    }
  }
  d.line_width = 1;
}

// Lines joining point i of successive patterns of the drawing order, every lines3D_step points.
void trace_3dlines(Graviel_Job& G, platform::Drawing& d) {
  // No last pattern in the store, no lines: its point count would be read out of range (a crash).
  if (G.Plot_Driver.last_file < 1 || G.Plot_Driver.last_file > G.Graviel_Params.MaxCourbes) return;
  d.colour = G.Plot_Series.common_color < 0 ? 0 : G.Plot_Series.common_color;
  d.line_width = std::max(1, G.Plot_State.common_pen_width);
  // A step below 1 (the step dialog leaves 0 for patterns of one point) is taken as 1: the walk
  // would never advance (a hang).
  const int step = std::max(1, G.Plot_Series.lines3D_step);
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(G.Plot_Driver.last_file); i += step) {
    bool have = false;
    double px = 0, py = 0;
    for (int p = G.Plot_Driver.first_file; order_has(G, p); p += G.Plot_Driver.step_file) {
      // A pattern shorter than i has no point i: its slot holds a value of an earlier pattern,
      // a joining line to it would be garbage (plainly wrong).
      if (p < 1 || p > G.Graviel_Params.MaxCourbes || i > G.Graviel_Params.nombre_de_points(p)) continue;
      if (!x_inside(G, G.Graviel_Params.X(i, p)) || (!G.Plot_Driver.plot_in_excluded_regions && G.Plot_Driver.nombre_de_regions_exclues > 0 && in_excluded(G, i, p))) continue;
      const double x = ux(G, G.Graviel_Params.X(i, p)), y = uy(G, std::clamp(G.Graviel_Params.Y(i, p), G.Plot_Driver.first_y, G.Plot_Driver.last_y));
      if (have) d.line(px, py, x, y);
      have = true;
      px = x;
      py = y;
    }
  }
  d.line_width = 1;
}

// The zero line of the difference curve between its first and last drawn points, and the
// user's horizontal and vertical lines. No zero line outside a Rietveld plot: the option stays
// on over the next file and the recorded points are those of the profile plot shown before, so
// the line would stand at that plot's zero over curves that are no difference (a plainly wrong
// picture). None either with no drawn point recorded (index 0) or one beyond the curve: X would
// be read out of range (a crash).
void trace_zero_difference(Graviel_Job& G, platform::Drawing& d) {
  if (!(rietveld_plot(G) && G.Plot_Driver.premier_point >= 1 && G.Plot_Driver.dernier_point >= G.Plot_Driver.premier_point &&
        G.Plot_Driver.dernier_point <= G.Graviel_Params.nombre_de_points(3)))
    return;
  d.colour = G.Graviel_Params.PRF_pattern(3).color < 0 ? 0 : G.Graviel_Params.PRF_pattern(3).color;
  const double y = uy(G, G.Calc_State.decalage_difference);
  d.line(ux(G, G.Graviel_Params.X(G.Plot_Driver.premier_point, 3)), y, ux(G, G.Graviel_Params.X(G.Plot_Driver.dernier_point, 3)), y);
}

void trace_ligne_horizontale(Graviel_Job& G, platform::Drawing& d) {
  d.colour = 0;
  d.line(G.Plot_Driver.frame_left, uy(G, G.Plot_Series.Y_line_value), ux(G, G.Plot_Driver.last_X), uy(G, G.Plot_Series.Y_line_value));
}

void trace_ligne_verticale(Graviel_Job& G, platform::Drawing& d) {
  d.colour = 0;
  d.line(ux(G, G.Plot_Series.X_line_value), 1.0 - G.Plot_Driver.frame_bottom, ux(G, G.Plot_Series.X_line_value), uy(G, G.Plot_Driver.last_y));
}

// One pattern with its features: the line (1 solid, 2 dashed, 3 dotted, 4 sticks, 5 filled,
// 0 none) and the markers. Points left or right of the frame are left out; Y is clipped into
// the frame. In excluded regions the segments and markers take the background pen.
void trace_pattern_curve(Graviel_Job& G, platform::Drawing& d, int p, const Curve_Features& f) {
  const int colour = f.color < 0 ? 0 : f.color;
  const int back = G.Plot_State.back_plot_color < 0 ? 0xFFFFFF : G.Plot_State.back_plot_color;
  const int n = G.Graviel_Params.nombre_de_points(p);
  const bool regions = G.Plot_Driver.nombre_de_regions_exclues > 0;
  auto excluded = [&](int i) { return regions && in_excluded(G, i, p); };
  auto line_style = [&](int st) {
    if (!d.primitives.empty()) d.primitives.back().line_style = st == 2 ? 1 : st == 3 ? 2 : 0;
  };
  d.line_width = std::max(1, f.pen_width);
  if (!G.Plot_State.hidden_part) gestion_parties_cachees(G, d, p, colour, false);
  if (f.style == 5) gestion_parties_cachees(G, d, p, colour, true);
  if (f.style >= 1 && f.style <= 4) {
    bool have_prev = false;
    double px = 0, py = 0;
    int pen = colour;
    // In these profile plots an excluded part of the line takes the background pen.
    const bool profile_exception = shown_prf(G) || shown_rietan(G) || shown_jana(G) || (shown_cif(G) && p == 3);
    const bool record_ends = f.style != 4 && (shown_prf(G) || (shown_jana(G) && p == 3));
    bool first_drawn = true;
    for (int i = 1; i <= n; ++i) {
      const double x = G.Graviel_Params.X(i, p);
      if (!x_inside(G, x)) continue;
      const double y = std::clamp(G.Graviel_Params.Y(i, p), G.Plot_Driver.first_y, G.Plot_Driver.last_y);
      if (regions && i > 1 && !excluded(i - 1)) {
        if (!excluded(i))
          pen = colour;
        else  // the sticks know no profile-plot exception
          pen = G.Plot_Driver.plot_in_excluded_regions && (f.style == 4 || !profile_exception) ? G.Settings.excluded_region_color : back;
      }
      d.colour = regions ? pen : colour;
      if (record_ends) {
        if (first_drawn) G.Plot_Driver.premier_point = i;
        G.Plot_Driver.dernier_point = i;
        first_drawn = false;
      }
      if (f.style == 4) {
        d.line(ux(G, x), 1.0 - G.Plot_Driver.frame_bottom, ux(G, x), uy(G, y));
      } else if (have_prev) {
        d.line(ux(G, px), uy(G, py), ux(G, x), uy(G, y));
        line_style(f.style);
      } else {
        d.line(ux(G, x), uy(G, y), ux(G, x), uy(G, y));
      }
      have_prev = true;
      px = x;
      py = y;
    }
  }
  if (std::fabs(f.size) > 1.0e-5) {
    for (int i = 1; i <= n; ++i) {
      const double x = G.Graviel_Params.X(i, p);
      if (!x_inside(G, x)) continue;
      int pen = colour;
      if (regions && excluded(i)) pen = G.Plot_Driver.plot_in_excluded_regions ? G.Settings.excluded_region_color : back;
      // A phase number with no drawing record (or a tick beyond the reflection records) keeps
      // the pen: the record would be read out of range (crash).
      if (p == 4 && (shown_prf(G) || shown_jana(G)) && G.Plot_Driver.colored_tics && i <= G.Graviel_Params.H_ref.extent(1) &&
          G.Graviel_Params.H_ref(i).i_phase >= 1 && G.Graviel_Params.H_ref(i).i_phase <= G.Graviel_Params.pattern.extent(1))
        pen = G.Graviel_Params.pattern(G.Graviel_Params.H_ref(i).i_phase).color;
      d.colour = pen;
      d.move_to(ux(G, x), uy(G, std::clamp(G.Graviel_Params.Y(i, p), G.Plot_Driver.first_y, G.Plot_Driver.last_y)));
      trace_symbole(d, f.type, f.size, pen);
    }
  }
  // Any profile file shown (formats 100 to 106), not only the refinement program's.
  if (G.Plot_State.file_type.RIETVELD && !G.View_Commands.plot_zero_difference && p == 3)
    G.Plot_Driver.premier_point = G.Plot_Driver.dernier_point = 0;
  d.line_width = 1;
}

// Decimals that the graduation labels need: each value's with at most 4 places, the largest.
int label_decimals(double first, double step, int n) {
  int best = 0;
  for (int j = 0; j <= n; ++j) {
    int nd = 0;
    determ_format(first + j * step, nd, 4);
    best = std::max(best, nd);
  }
  return best;
}

// A pen width of the frame features (thousandths of the window) as the drawing's line width:
// one scale for the sides, the major and the minor ticks.
double frame_pen(int w) { return 0.67 * w; }

void new_trace_cadre(Graviel_Job& G, platform::Drawing& d) {
  const int pen = G.Plot_State.frame_color < 0 ? 0 : G.Plot_State.frame_color;
  d.colour = pen;
  const double l = G.Plot_Driver.frame_left, r = G.Plot_Driver.frame_right, t = 1.0 - G.Plot_Driver.frame_top, b = 1.0 - G.Plot_Driver.frame_bottom;
  if (G.Plot_Driver.frame_line_thickness != 0) {
    d.line_width = frame_pen(G.Plot_Driver.frame_line_thickness);
    if (G.Plot_State.X_line_up) d.line(l, t, r, t);
    if (G.Plot_State.Y_line_right) d.line(r, b, r, t);
    if (G.Plot_State.X_line_down) d.line(l, b, r, b);
    if (G.Plot_State.Y_line_left) d.line(l, b, l, t);
  }
  const bool even_x = G.Plot_State.auto_first_grad_X && G.Plot_State.auto_last_grad_X;
  const bool even_y = G.Plot_State.auto_first_grad_Y && G.Plot_State.auto_last_grad_Y;
  // A graduation's place along its axis (frame fraction from the left or bottom edge). With one
  // end at a graduation and the other at the window (one of the two flags set) the axis runs
  // from first_X to last_X, not over the window: placed by the window's width, a label would
  // stand away from the data of its value (plainly wrong), so it takes the data's own mapping.
  const bool mixed_x = G.Plot_State.auto_first_grad_X != G.Plot_State.auto_last_grad_X;
  const bool mixed_y = G.Plot_State.auto_first_grad_Y != G.Plot_State.auto_last_grad_Y;
  auto place_x = [&G, even_x, mixed_x](int j, double v) {
    if (even_x) return j * G.Plot_Driver.frame_width / G.Plot_Driver.x_nb_grad;
    if (mixed_x) return (v - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X;
    return (v - G.Plot_State.zoom_Xmin) / G.Plot_State.delta_x * G.Plot_Driver.frame_width;
  };
  auto place_y = [&G, even_y, mixed_y](int j, double v) {
    if (even_y) return j * G.Plot_Driver.frame_height / G.Plot_Driver.y_nb_grad;
    if (mixed_y) return (v - G.Plot_Driver.first_y) * G.Plot_Driver.coef_gr_Y;
    return (v - G.Plot_State.zoom_Ymin) / G.Plot_State.delta_y * G.Plot_Driver.frame_height;
  };
  set_text_style(d, G.Plot_State.grad_X);
  const int nx = label_decimals(G.Plot_Driver.borne_inf_x, G.Plot_Driver.div_x, G.Plot_Driver.x_nb_grad);
  double du = 0.0;
  for (int j = 0; j <= G.Plot_Driver.x_nb_grad; ++j) {
    const double v = G.Plot_Driver.borne_inf_x + j * G.Plot_Driver.div_x;
    const double u = place_x(j, v);
    if (j == 1) du = u - place_x(0, G.Plot_Driver.borne_inf_x);
    const double x = G.Plot_Driver.frame_left + u;
    d.colour = pen;  // ticks and grid in the frame's colour, the labels in their own
    if (G.Plot_Driver.x_tick_width != 0) {
      d.line_width = frame_pen(G.Plot_Driver.x_tick_width);
      const double len = 0.0025 * G.Plot_Driver.x_tick_length;
      if (G.Plot_Driver.grille_X) {
        d.line(x, b, x, t);
      } else {
        if (G.Plot_State.X_line_down) d.line(x, b + len, x, b);
        if (G.Plot_State.X_line_up) d.line(x, t - len, x, t);
      }
    }
    if (j >= 1 && G.Plot_Driver.x_minor_intervals != 1 && G.Plot_Driver.x_minor_width != 0) {
      d.line_width = frame_pen(G.Plot_Driver.x_minor_width);
      const double len = 0.0025 * G.Plot_Driver.x_minor_length;
      for (int m = 1; m < G.Plot_Driver.x_minor_intervals; ++m) {
        const double xm = G.Plot_Driver.frame_left + u - m * du / G.Plot_Driver.x_minor_intervals;
        if (G.Plot_State.X_line_down) d.line(xm, b + len, xm, b);
        if (G.Plot_State.X_line_up) d.line(xm, t - len, xm, t);
      }
    }
    if (G.Plot_State.grad_X.write) {
      // Centred on the graduation at 0.01 per character. The label is written whole: cut to a
      // text of 16 characters, a value written wider than that would read as another number.
      const std::string s = formatted_value(v, nx);
      d.colour = label_colour(G.Plot_State.grad_X);
      d.text(x - 0.5 * 0.01 * static_cast<double>(s.size()), b - 0.02, cp1252_to_utf8(s));  // 0.02 below the frame
    }
  }
  set_text_style(d, G.Plot_State.grad_Y);
  G.Plot_Driver.pixel_X_text = l;
  const int ny = label_decimals(G.Plot_Driver.borne_inf_y, G.Plot_Driver.div_y, G.Plot_Driver.y_nb_grad);
  double dv = 0.0;
  for (int j = 0; j <= G.Plot_Driver.y_nb_grad; ++j) {
    const double v = G.Plot_Driver.borne_inf_y + j * G.Plot_Driver.div_y;
    const double pos = place_y(j, v);
    if (j == 1) dv = pos - place_y(0, G.Plot_Driver.borne_inf_y);
    const double y = 1.0 - (G.Plot_Driver.frame_bottom - pos);
    if (G.Plot_State.grad_Y.write && (v >= 0.0 || G.Plot_Driver.write_neg_grad)) {
      // Right of it 0.02 of room at 0.01 per character; for the printer 0.01 of room and the
      // text's measured width. Written whole, as the X labels are.
      const std::string s = formatted_value(v, ny);
      const double h = graduation_height(G.Plot_State.grad_Y.font);
      const double left = G.Plot_Driver.impression ? l - 0.01 - 0.55 * h * 0.75 * static_cast<double>(s.size())
                                                   : l - 0.02 - 0.01 * static_cast<double>(s.size());
      G.Plot_Driver.pixel_X_text = std::min(G.Plot_Driver.pixel_X_text, left);
      d.colour = label_colour(G.Plot_State.grad_Y);
      d.text(left, y + 0.015, s);  // 0.015 above the graduation
    }
    d.colour = pen;
    if (G.Plot_Driver.y_tick_width != 0) {
      d.line_width = frame_pen(G.Plot_Driver.y_tick_width);
      const double len = 0.0025 * G.Plot_Driver.y_tick_length;
      if (G.Plot_Driver.grille_Y) {
        d.line(l, y, r, y);
      } else {
        if (G.Plot_State.Y_line_left) d.line(l + len, y, l, y);
        if (G.Plot_State.Y_line_right) d.line(r - len, y, r, y);
      }
    }
    if (j >= 1 && G.Plot_Driver.Y_tics_number != 1 && G.Plot_Driver.y_minor_width != 0) {
      d.line_width = frame_pen(G.Plot_Driver.y_minor_width);
      const double len = 0.0025 * G.Plot_Driver.y_minor_length;
      for (int m = 1; m < G.Plot_Driver.Y_tics_number; ++m) {
        const double ym = 1.0 - (G.Plot_Driver.frame_bottom - (pos - m * dv / G.Plot_Driver.Y_tics_number));
        if (G.Plot_State.Y_line_left) d.line(l + len, ym, l, ym);
        if (G.Plot_State.Y_line_right) d.line(r - len, ym, r, ym);
      }
    }
  }
  d.line_width = 1;
  // The texts drawn after the frame choose their own fonts.
  d.font_name.clear();
  d.bold = false;
}

}  // namespace

void trace_symbole(platform::Drawing& d, int type, double size, int colour) {
  (void)colour;
  const double r = 0.002 * size, w = 0.8 * r;
  const double x = d.pen.x, y = d.pen.y;
  switch (type) {
    case 1:
      d.line(x, y - r, x, y + r);
      d.line(x - w, y, x + w, y);
      break;
    case 2:
      d.line(x - w, y - r, x + w, y + r);
      d.line(x - w, y + r, x + w, y - r);
      break;
    case 3:
      d.line(x, y - r, x, y + r);
      d.line(x - w, y, x + w, y);
      d.line(x - w, y - r, x + w, y + r);
      d.line(x - w, y + r, x + w, y - r);
      break;
    case 4:
      d.circle(x, y, r);
      break;
    case 5:
      d.filled = true;
      d.circle(x, y, r);
      d.filled = false;
      break;
    case 6:
      d.rectangle(x - r, y - r, x + r, y + r);
      break;
    case 7:
      d.filled = true;
      d.rectangle(x - r, y - r, x + r, y + r);
      d.filled = false;
      break;
    case 8:
      d.line(x, y - 2 * r, x, y + 2 * r);
      break;
    default:
      break;
  }
}

void calcul_extrema(Graviel_Job& G) {
  G.Plot_State.Xmini = G.Plot_State.Ymini = 1.0e9;
  G.Plot_State.Xmaxi = G.Plot_State.Ymaxi = -1.0e9;
  const int n = std::min(G.Plot_State.Npat + G.Plot_State.sup, G.Graviel_Params.MaxCourbes);
  for (int p = 1; p <= n; ++p) {
    G.Graviel_Params.Xmin(p) = G.Graviel_Params.Ymin(p) = 1.0e9;
    G.Graviel_Params.Xmax(p) = G.Graviel_Params.Ymax(p) = -1.0e9;
    if (!G.Graviel_Params.trace_pattern(p) || G.Graviel_Params.nombre_de_points(p) < 1) continue;
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i) {
      if (G.Plot_Driver.nombre_de_regions_exclues > 0 && !G.Plot_Driver.plot_in_excluded_regions && in_excluded(G, i, p)) continue;
      G.Graviel_Params.Xmin(p) = std::min(G.Graviel_Params.Xmin(p), G.Graviel_Params.X(i, p));
      G.Graviel_Params.Xmax(p) = std::max(G.Graviel_Params.Xmax(p), G.Graviel_Params.X(i, p));
      G.Graviel_Params.Ymin(p) = std::min(G.Graviel_Params.Ymin(p), G.Graviel_Params.Y(i, p));
      G.Graviel_Params.Ymax(p) = std::max(G.Graviel_Params.Ymax(p), G.Graviel_Params.Y(i, p));
    }
    G.Plot_State.Xmini = std::min(G.Plot_State.Xmini, G.Graviel_Params.Xmin(p));
    G.Plot_State.Xmaxi = std::max(G.Plot_State.Xmaxi, G.Graviel_Params.Xmax(p));
    G.Plot_State.Ymini = std::min(G.Plot_State.Ymini, G.Graviel_Params.Ymin(p));
    G.Plot_State.Ymaxi = std::max(G.Plot_State.Ymaxi, G.Graviel_Params.Ymax(p));
  }
  if (G.Plot_State.Xmini > G.Plot_State.Xmaxi) {
    G.Plot_State.Xmini = -10.0;
    G.Plot_State.Xmaxi = 130.0;
  }
  // No point at all: Y too gets a window (0..1). Left at 1e9..-1e9 the window stays inverted
  // through test_min_max and the graduation rule would take the logarithm of a negative step
  // (a crash: an integer made of NaN).
  if (G.Plot_State.Ymini > G.Plot_State.Ymaxi) {
    G.Plot_State.Ymini = 0.0;
    G.Plot_State.Ymaxi = 1.0;
  }
  // A plot file being opened keeps the window it gave.
  if (!G.Plot_Files.fichier_gvl) {
    G.Plot_State.zoom_Xmin = G.Plot_State.Xmini;
    G.Plot_State.zoom_Xmax = G.Plot_State.Xmaxi;
    G.Plot_State.zoom_Ymin = G.Plot_State.Ymini;
    G.Plot_State.zoom_Ymax = G.Plot_State.Ymaxi;
    // The square plot: one range on both axes.
    if (square_f2_plot(G)) {
      G.Plot_State.zoom_Xmin = G.Plot_State.zoom_Ymin = std::min(G.Plot_State.zoom_Xmin, G.Plot_State.zoom_Ymin);
      G.Plot_State.zoom_Xmax = G.Plot_State.zoom_Ymax = std::max(G.Plot_State.zoom_Xmax, G.Plot_State.zoom_Ymax);
    }
  }
  test_min_max(G, G.Plot_State.zoom_Xmin, G.Plot_State.zoom_Xmax, G.Plot_State.zoom_Ymin, G.Plot_State.zoom_Ymax);
  double a = G.Plot_State.Xmini, b = G.Plot_State.Xmaxi, c = G.Plot_State.Ymini, e = G.Plot_State.Ymaxi;
  test_min_max(G, a, b, c, e);
  G.Plot_State.Xmini = a;
  G.Plot_State.Xmaxi = b;
  G.Plot_State.Ymini = c;
  G.Plot_State.Ymaxi = e;
  // The window to return to is the plot window until a first one was set.
  if (G.Plot_State.user_zoom_xmin > G.Plot_State.user_zoom_xmax) {
    G.Plot_State.user_zoom_xmin = G.Plot_State.zoom_Xmin;
    G.Plot_State.user_zoom_xmax = G.Plot_State.zoom_Xmax;
    G.Plot_State.user_zoom_ymin = G.Plot_State.zoom_Ymin;
    G.Plot_State.user_zoom_ymax = G.Plot_State.zoom_Ymax;
  }
  if (G.Plot_State.user_zoom_ymin > G.Plot_State.user_zoom_ymax) {
    G.Plot_State.user_zoom_ymin = G.Plot_State.zoom_Ymin;
    G.Plot_State.user_zoom_ymax = G.Plot_State.zoom_Ymax;
  }
  // Over every drawn pattern, with sigmas of its own or not.
  if (G.View_Commands.trace_sigma) G.Plot_State.max_sigY = -1.0e9;
  if (G.View_Commands.trace_sigma && !G.Graviel_Params.sigY.empty()) {
    const bool per_pattern = G.Graviel_Params.sigY.extent(2) > 1;
    for (int p = 1; p <= n; ++p) {
      const int column = per_pattern ? p : 1;
      if (!G.Graviel_Params.trace_pattern(p) || column > G.Graviel_Params.sigY.extent(2)) continue;
      for (int i = 1; i <= std::min(G.Graviel_Params.nombre_de_points(p), G.Graviel_Params.sigY.extent(1)); ++i) G.Plot_State.max_sigY = std::max(G.Plot_State.max_sigY, G.Graviel_Params.sigY(i, column));
    }
  }
}

void test_zone_exclue(Graviel_Job& G, int i, int p, int& result) {
  if (G.Plot_Driver.nombre_de_regions_exclues <= 0) return;
  result = in_excluded(G, i, p) ? 1 : 0;
}

void plot_3d_options(Graviel_Job& G, const std::string& sign) {
  const bool negative = trim(sign) == "-";
  if (!G.Plot_Series.shift_X_input) G.Settings.shift_x = (negative ? -0.01 : 0.01) * G.Plot_Driver.X_range;
  if (!G.Plot_Series.shift_Y_input) G.Settings.shift_y = (negative ? -0.02 : 0.02) * G.Plot_Driver.Y_range;
  G.Plot_Series.total_shift_x += G.Settings.shift_x;
  G.Plot_Series.total_shift_y += G.Settings.shift_y;
  for (int p = 1; p <= std::min(G.Plot_State.Npat, G.Graviel_Params.pattern.extent(1)); ++p) {
    G.Graviel_Params.pattern(p).color = 255;
    G.Graviel_Params.pattern(p).type = 1;
    G.Graviel_Params.pattern(p).size = 0.0;
    G.Graviel_Params.pattern(p).pen_width = 2;
  }
  if (std::fabs(G.Settings.shift_x) >= 1.0e-5) shift_calc(G, "X", G.Settings.shift_x);
  if (std::fabs(G.Settings.shift_y) >= 1.0e-5) shift_calc(G, "Y", G.Settings.shift_y);
  G.Plot_Series.common_color = 255;
  G.Appearance_Dialogs.modif_pattern_color = G.Appearance_Dialogs.modif_pattern_marker = G.Appearance_Dialogs.modif_pattern_pen_width = true;
  G.Plot_State.hidden_part = !negative;
  G.Plot_Series.lines_3d = false;
  G.Text_Fonts.legend_filename.write = false;  // a stack shows no file names
}

void calcul_yextrema_range(Graviel_Job& G) {
  double lo = 1.0e9, hi = -1.0e9;
  const int n = std::min(G.Plot_State.Npat + G.Plot_State.sup, G.Graviel_Params.MaxCourbes);
  for (int p = 1; p <= n; ++p) {
    if (!G.Graviel_Params.trace_pattern(p)) continue;
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i)
      if (G.Graviel_Params.X(i, p) > G.Plot_State.zoom_Xmin && G.Graviel_Params.X(i, p) < G.Plot_State.zoom_Xmax) {
        lo = std::min(lo, G.Graviel_Params.Y(i, p));
        hi = std::max(hi, G.Graviel_Params.Y(i, p));
      }
  }
  // A window with no point inside keeps its Y range: the empty one (1e9 above -1e9) would give
  // the frame an inverted axis, its graduation step the logarithm of a negative number (a crash:
  // an integer made of NaN).
  if (lo <= hi) {
    G.Plot_State.zoom_Ymin = lo;
    G.Plot_State.zoom_Ymax = hi;
  }
}

void init_grad(Graviel_Job& G) {
  // Every graduation choice back to automatic, and no zoom window; a focus range is left to the
  // callers that end it.
  G.Plot_State.grad_auto_X = G.Plot_State.grad_auto_Y = true;
  G.Plot_State.auto_first_grad_X = G.Plot_State.auto_last_grad_X = true;
  G.Plot_State.auto_first_grad_Y = G.Plot_State.auto_last_grad_Y = true;
  G.Plot_State.zoom = false;
  // The plot limits take the extrema of the plotted data as they stand (the extrema calculation
  // is the redraw's).
  G.Plot_State.zoom_Xmin = G.Plot_State.Xmini;
  G.Plot_State.zoom_Xmax = G.Plot_State.Xmaxi;
  G.Plot_State.zoom_Ymin = G.Plot_State.Ymini;
  G.Plot_State.zoom_Ymax = G.Plot_State.Ymaxi;
}

void graduations_automatiques(Graviel_Job& G, double xmin, double xmax, double& step, int& n, double& first, double& last) {
  step = 0.1 * (xmax - xmin);
  int e = static_cast<int>(std::trunc(std::log10(step)));
  int k = 0;
  // A range of no width never reaches a step of 10: without the bound the rescaling would not end.
  while (e < 1 && k < 40) {
    xmin *= 10.0;
    xmax *= 10.0;
    step = 0.1 * (xmax - xmin);
    e = static_cast<int>(std::trunc(std::log10(step)));
    ++k;
  }
  // The step: the smallest whole multiple of its leading power of ten p that is not below it;
  // the first graduation: a multiple of p at or below xmin.
  const double p = std::pow(10.0, e);
  double g = std::trunc(step / p);
  if (std::fabs(step / p - g) > G.Plot_State.eps) g += 1.0;
  step = p * g;
  first = p * std::floor(xmin / p);
  // The smallest count of steps from first that reaches xmax.
  n = std::max(1, static_cast<int>(std::ceil((xmax - first) / step)));
  while (n > 1 && first + (n - 1) * step >= xmax) --n;
  while (first + n * step < xmax) ++n;
  last = first + n * step;
  if (k > 0) {
    const double f = std::pow(10.0, k);
    step /= f;
    first /= f;
    last /= f;
  }
}

// The step rule from a given first graduation: the rule's step, as many steps from first as
// reach xmax. The axis ends at the last graduation, so a last graduation before xmax (n - 2
// steps) would leave the points past it out of the frame, undrawn without a word (data of the
// window dropped from the plot): the count reaches xmax instead.
void new_graduations_automatiques(Graviel_Job& G, double xmin, double xmax, double& step, int& n, const double& first, double& last) {
  double own_first = 0;
  graduations_automatiques(G, xmin, xmax, step, n, own_first, last);
  n = std::max(1, static_cast<int>(std::ceil((xmax - first) / step - G.Plot_State.eps)));
  last = first + n * step;
}

void new_graduations(Graviel_Job& G) {
  auto axis = [&G](bool automatic, bool auto_first, bool auto_last, double zmin, double zmax, double user_first,
                 double user_last, double& lo, double& hi, double& div, int& n) {
    if (automatic) {
      double step = 0, first = user_first, last = 0;
      if (auto_first)
        graduations_automatiques(G, zmin, zmax, step, n, first, last);
      else
        new_graduations_automatiques(G, zmin, zmax, step, n, first, last);
      div = step;
      lo = first;
      hi = last;
    } else {
      const double a = auto_first ? zmin : user_first;
      const double b = auto_last ? zmax : user_last;
      if (n == 0) n = 5;  // no count of intervals: the division would be by zero (crash)
      div = (b - a) / n;
      lo = a;
      hi = b;
    }
  };
  axis(G.Plot_State.grad_auto_X, G.Plot_State.auto_first_grad_X, G.Plot_State.auto_last_grad_X, G.Plot_State.zoom_Xmin, G.Plot_State.zoom_Xmax, G.Plot_Driver.first_grad_X, G.Plot_Driver.last_grad_X,
       G.Plot_Driver.borne_inf_x, G.Plot_Driver.borne_sup_x, G.Plot_Driver.div_x, G.Plot_Driver.x_nb_grad);
  axis(G.Plot_State.grad_auto_Y, G.Plot_State.auto_first_grad_Y, G.Plot_State.auto_last_grad_Y, G.Plot_State.zoom_Ymin, G.Plot_State.zoom_Ymax, G.Plot_Driver.first_grad_Y, G.Plot_Driver.last_grad_Y,
       G.Plot_Driver.borne_inf_y, G.Plot_Driver.borne_sup_y, G.Plot_Driver.div_y, G.Plot_Driver.y_nb_grad);
  G.Plot_Driver.first_X = G.Plot_State.auto_first_grad_X ? G.Plot_Driver.borne_inf_x : G.Plot_State.zoom_Xmin;
  G.Plot_Driver.last_X = G.Plot_State.auto_last_grad_X ? G.Plot_Driver.borne_sup_x : G.Plot_State.zoom_Xmax;
  G.Plot_Driver.first_y = G.Plot_State.auto_first_grad_Y ? G.Plot_Driver.borne_inf_y : G.Plot_State.zoom_Ymin;
  G.Plot_Driver.last_y = G.Plot_State.auto_last_grad_Y ? G.Plot_Driver.borne_sup_y : G.Plot_State.zoom_Ymax;
  G.Plot_Driver.coef_gr_X = G.Plot_Driver.frame_width / (G.Plot_Driver.last_X - G.Plot_Driver.first_X);
  G.Plot_Driver.coef_gr_Y = G.Plot_Driver.frame_height / (G.Plot_Driver.last_y - G.Plot_Driver.first_y);
}

void get_coord_pixel(Graviel_Job& G, const std::string& axis, double value, double& result, int length) {
  // The axis text over `length` characters, blank-padded as a fixed field compares.
  const std::string a = fixfmt::trimmed(axis.substr(0, static_cast<std::size_t>(std::max(0, length))));
  if (a == "X") {
    result = (value - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X + G.Plot_Driver.frame_left;
  } else if (a == "Y") {
    const double t = G.Plot_Driver.frame_bottom - (value - G.Plot_Driver.first_y) * G.Plot_Driver.coef_gr_Y;
    result = std::clamp(t, G.Plot_Driver.frame_top, G.Plot_Driver.frame_bottom);
  }
}

void get_position_curseur(Graviel_Job& G, const std::string& axis, double fraction, double& result, int length) {
  (void)length;
  if (axis.empty()) return;
  if (axis[0] == 'X')
    result = (fraction - G.Plot_Driver.frame_left) / G.Plot_Driver.coef_gr_X + G.Plot_Driver.first_X;
  else if (axis[0] == 'Y')
    result = (G.Plot_Driver.frame_bottom - fraction) / G.Plot_Driver.coef_gr_Y + G.Plot_Driver.first_y;
}

void modif_curseur_type(Graviel_Job& G, double fx, double fy) {
  if (std::fabs(fx - G.Plot_Driver.frame_left) < G.Plot_Driver.Critere_x || std::fabs(fx - G.Plot_Driver.frame_right) < G.Plot_Driver.Critere_x) {
    if (!G.Plot_Driver.modif_curseur) push_kit::Set_Cursor(push_kit::Cursor::Resize_West_East);
    G.Plot_Driver.modif_curseur = true;
  } else if (std::fabs(fy - G.Plot_Driver.frame_top) < G.Plot_Driver.critere_y || std::fabs(fy - G.Plot_Driver.frame_bottom) < G.Plot_Driver.critere_y) {
    if (!G.Plot_Driver.modif_curseur) push_kit::Set_Cursor(push_kit::Cursor::Resize_North_South);
    G.Plot_Driver.modif_curseur = true;
  } else if (G.Plot_Driver.modif_curseur) {
    push_kit::Set_Cursor(push_kit::Cursor::Arrow);
    G.Plot_Driver.modif_curseur = false;
  }
}

void affichage_coordonnees(Graviel_Job& G, double fx, double fy) {
  double x = 0, y = 0;
  get_position_curseur(G, "X", fx, x);
  get_position_curseur(G, "Y", fy, y);
  std::string tx = "X = ", ty = "Y = ";
  bool keep_y = false;
  if (G.Plot_Driver.first_X < x && x < G.Plot_Driver.last_X && G.Plot_Driver.first_y < y && y < G.Plot_Driver.last_y) {
    tx = "X = " + fixfmt::F(x, 12, 5);
    if (G.Plot_State.scale_Y.LOG)
      ty = "Y = " + fixfmt::G(y, 12, 5) + " / I = " + fixfmt::G(std::exp(y), 12, 5);
    else if (G.Plot_State.scale_Y.SQRT)
      ty = "Y = " + fixfmt::G(y, 12, 5) + " / I = " + fixfmt::G(y * y, 12, 5);
    else if (G.Plot_State.scale_Y.Y_Q2)
      keep_y = true;
    else
      ty = "Y = " + fixfmt::G(y, 12, 5);
  }
  int fx_field = 0, fy_field = 0;
  if (G.Log_Status.nb_status_in_status_bar == 3) {
    fx_field = 2;
    fy_field = 3;
  } else if (G.Log_Status.nb_status_in_status_bar == 6) {
    fx_field = 5;
    fy_field = 6;
  } else {
    return;
  }
  G.Log_Status.status_items[static_cast<std::size_t>(fx_field - 1)].text = tx.substr(0, 48);
  if (!keep_y) G.Log_Status.status_items[static_cast<std::size_t>(fy_field - 1)].text = ty.substr(0, 48);
  set_status_bar(G);
}

void mouse_zoom(Graviel_Job& G, int event, double fx, double fy, double left, double top, double right, double bottom) {
  switch (event) {
    case Mouse_Drag_End:
      G.Plot_State.zoom_Xmin = (left - G.Plot_Driver.frame_left) / G.Plot_Driver.coef_gr_X + G.Plot_Driver.first_X;
      G.Plot_State.zoom_Xmax = (right - G.Plot_Driver.frame_left) / G.Plot_Driver.coef_gr_X + G.Plot_Driver.first_X;
      G.Plot_State.zoom_Ymin = (G.Plot_Driver.frame_bottom - bottom) / G.Plot_Driver.coef_gr_Y + G.Plot_Driver.first_y;
      G.Plot_State.zoom_Ymax = (G.Plot_Driver.frame_bottom - top) / G.Plot_Driver.coef_gr_Y + G.Plot_Driver.first_y;
      if (square_f2_plot(G)) {  // the square plot keeps one range on both axes
        G.Plot_State.zoom_Xmin = G.Plot_State.zoom_Ymin = std::min(G.Plot_State.zoom_Xmin, G.Plot_State.zoom_Ymin);
        G.Plot_State.zoom_Xmax = G.Plot_State.zoom_Ymax = std::max(G.Plot_State.zoom_Xmax, G.Plot_State.zoom_Ymax);
        G.Plot_State.delta_x = G.Plot_State.zoom_Xmax - G.Plot_State.zoom_Xmin;
        G.Plot_State.delta_y = G.Plot_State.zoom_Ymax - G.Plot_State.zoom_Ymin;
      }
      test_min_max(G, G.Plot_State.zoom_Xmin, G.Plot_State.zoom_Xmax, G.Plot_State.zoom_Ymin, G.Plot_State.zoom_Ymax);
      G.Plot_State.zoom = true;
      // The boxed window gets automatic graduations again on both axes.
      G.Plot_State.grad_auto_X = G.Plot_State.grad_auto_Y = true;
      G.Plot_State.auto_first_grad_X = G.Plot_State.auto_last_grad_X = true;
      G.Plot_State.auto_first_grad_Y = G.Plot_State.auto_last_grad_Y = true;
      dessin(G);
      break;
    case Mouse_Right_Click:
      G.Plot_Driver.click_on_tic = false;
      G.Identification.popup_item_count = 0;
      G.Identification.plot_popup_menu.clear();
      init_grad(G);
      general_status_bar(G);
      dessin(G);
      break;
    case Mouse_Move: {
      if (!cursor_locked(G)) affichage_coordonnees(G, fx, fy);
      identification_move(G, fx, fy);
      double x = 0;
      get_position_curseur(G, "X", fx, x);
      if (cursor_locked(G) && x >= G.Plot_Driver.first_X && x <= G.Plot_Driver.last_X) locked_cursor_routine(G, fx, fy);
      break;
    }
    case Mouse_Left_Click:
      G.Plot_Driver.click_on_tic = true;
      identification_click(G, fx, fy);
      break;
    default:
      break;
  }
}

namespace {
constexpr double Drag_Distance = 0.006;

// The zoom pointer takes the events (no picking mode holds the mouse): only its handler asks
// for the finished left-button drag, so only then does a drag show the rubber rectangle.
bool zoom_pointer_registered(const Graviel_Job& G) {
  return !(G.Calc_State.create_Background || G.Calc_State.select_points || G.Calc_State.integration ||
           G.Menu_State.corvek_calcul || G.Peak_Editing.registered_edit != 0);
}

void rubber_rectangle(Plot_Driver_Block& P, double x1, double y1) {
  Drag_State& drag = P.drag;
  std::size_t& rubber_index = P.rubber_index;
  platform::Window* w = platform::window(0);
  if (!w) return;
  platform::Drawing& d = w->drawing;
  if (drag.rubber && rubber_index < d.primitives.size()) {
    d.primitives[rubber_index].points = {{drag.x0, 1.0 - drag.y0}, {x1, 1.0 - y1}};
  } else {
    const bool old = d.xor_mode;
    d.xor_mode = true;
    d.colour = 0xFFFFFF;
    d.rectangle(drag.x0, 1.0 - drag.y0, x1, 1.0 - y1);
    d.xor_mode = old;
    rubber_index = d.primitives.size() - 1;
  }
  platform::changed(0, platform::Change::Drawing);
}

void remove_rubber(Plot_Driver_Block& P) {
  Drag_State& drag = P.drag;
  const std::size_t rubber_index = P.rubber_index;
  platform::Window* w = platform::window(0);
  if (!w || !drag.rubber) return;
  platform::Drawing& d = w->drawing;
  if (rubber_index < d.primitives.size()) d.primitives.erase(d.primitives.begin() + static_cast<long>(rubber_index));
  drag.rubber = false;
  platform::changed(0, platform::Change::Drawing);
}

}  // namespace

void main_window_mouse(Graviel_Job& G, const platform::Event& e) {
  if (e.window != 0) return;
  const double fx = e.x, fy = 1.0 - e.y;
  Drag_State& drag = G.Plot_Driver.drag;
  if (e.type == platform::Event_Mouse_Down) {
    drag = Drag_State{true, e.value, fx, fy, false, fx, fy};
  } else if (e.type == platform::Event_Mouse_Move) {
    if (drag.down && drag.button == 1 && zoom_pointer_registered(G) &&
        (std::fabs(fx - drag.x0) > Drag_Distance || std::fabs(fy - drag.y0) > Drag_Distance)) {
      rubber_rectangle(G.Plot_Driver, fx, fy);
      drag.rubber = true;
      drag.rx = fx;
      drag.ry = fy;
    }
    plot_mouse_handler(G, Mouse_Move, fx, fy, 0, 0, 0, 0);
  } else if (e.type == platform::Event_Mouse_Up) {
    if (!drag.down) return;
    drag.down = false;
    const bool moved = std::fabs(fx - drag.x0) > Drag_Distance || std::fabs(fy - drag.y0) > Drag_Distance;
    remove_rubber(G.Plot_Driver);
    if (drag.button == 1 && moved) {
      if (zoom_pointer_registered(G))
        plot_mouse_handler(G, Mouse_Drag_End, fx, fy, std::min(fx, drag.x0), std::min(fy, drag.y0), std::max(fx, drag.x0),
                 std::max(fy, drag.y0));
    } else if (!moved) {
      plot_mouse_handler(G, drag.button == 3 ? Mouse_Right_Click : Mouse_Left_Click, drag.x0, drag.y0, 0, 0, 0, 0);
    }
  }
}

namespace {

// The drawing features of pattern p for the plot's kind, as its legend shows them: a
// peak-fitting plot's five curves, a Rietveld plot's observed, calculated, difference and ticks,
// a microstructure plot's points, else the pattern's own.
const Curve_Features& get_plot_features(Graviel_Job& G, int p) {
  return p <= 5 && cvx_shown(G)              ? G.Graviel_Params.CVX_pattern(p)
         : rietveld_plot(G) && p <= 4        ? G.Graviel_Params.PRF_pattern(p)
         : G.Plot_State.file_type.MIC        ? G.Graviel_Params.MIC_pattern(p)
                                             : G.Graviel_Params.pattern(p);
}

// A profile file (refinement, Rietan, Jana or powder CIF) is shown.
bool profile_file_shown(Graviel_Job& G) {
  return rietveld_prf(G) || (G.Plot_State.file_type.RIETVELD && (G.Plot_State.prof_fit_type.JANA2000_2006 ||
                                                                 G.Plot_State.prof_fit_type.Rietan2000 ||
                                                                 G.Plot_State.prof_fit_type.CIF));
}

// Patterns a direct draw over the picture on screen leaves out: after a click on the ticks of a
// profile plot only the ticks (which cover the reflections marked before) and the pattern of
// the selected reflections, the derived pattern Npat+1; in a plot of single-crystal results that
// pattern alone; after a click that picks a background point or a point, the list pattern Npat.
bool left_out_of_direct_draw(Graviel_Job& G, int p) {
  const int selected_tics_file = G.Plot_State.Npat + 1;
  if (G.Plot_Driver.click_on_tic) {
    if (profile_file_shown(G)) return p != 4 && p != selected_tics_file;
    if (G.Data_Import.single_crystal_prf && (G.Data_Import.plot_f2calc_f2obs || G.Data_Import.plot_intensity_stl || G.Data_Import.plot_flipping_ratio))
      return p != selected_tics_file;
  }
  if (G.Point_Picking.click_on_background_point || G.Point_Picking.click_on_point) return p != G.Plot_State.Npat;
  return false;
}

// Every drawn pattern in the drawing order with the features of the plot's kind, the pseudo-3D
// joining lines and the error bars. direct: drawn over the picture on screen after a click,
// with the patterns that left_out_of_direct_draw names left out. A full redraw draws them all:
// it clears the tick and background-point selectors, and the point selector, which stays set
// between the clicks of a point selection, is not consulted there, so that a redraw during the
// selection still shows every curve (else the data would vanish from the picture: a plainly wrong
// picture).
void trace_des_points(Graviel_Job& G, platform::Drawing& d, bool direct = false) {
  // The integrated-intensity plots show open circles and no lines unless the user chose
  // otherwise: at every drawing in forward order, a direct one over the picture too.
  if (G.Plot_Driver.step_file > 0 && G.Data_Import.single_crystal_prf && G.Plot_State.sup == 0 && !G.Appearance_Dialogs.modif_pattern_style) {
    for (int p = 1; p <= std::min(3, G.Graviel_Params.PRF_pattern.extent(1)); ++p) {
      G.Graviel_Params.PRF_pattern(p).style = 0;
      if (!G.Appearance_Dialogs.modif_pattern_marker) {
        G.Graviel_Params.PRF_pattern(p).type = 4;
        G.Graviel_Params.PRF_pattern(p).size = 2.5;
      }
    }
  }
  for (int p = G.Plot_Driver.first_file; order_has(G, p); p += G.Plot_Driver.step_file) {
    if (p < 1 || p > G.Graviel_Params.MaxCourbes || !G.Graviel_Params.trace_pattern(p)) continue;
    if (direct && left_out_of_direct_draw(G, p)) continue;
    trace_pattern_curve(G, d, p, get_plot_features(G, p));
  }
  if (G.Plot_Series.lines_3d) trace_3dlines(G, d);
  if (G.View_Commands.trace_sigma) trace_error_bars(G, d, direct);
}

}  // namespace

void plot_patterns(Graviel_Job& G, platform::Drawing& d) {
  d.x0 = 0;
  d.y0 = 0;
  d.x1 = 1;
  d.y1 = 1;
  d.xor_mode = false;
  d.filled = true;
  d.colour = G.Plot_State.back_plot_color < 0 ? 0xFFFFFF : G.Plot_State.back_plot_color;
  d.rectangle(G.Plot_Driver.frame_left, 1.0 - G.Plot_Driver.frame_bottom, G.Plot_Driver.frame_right, 1.0 - G.Plot_Driver.frame_top);
  d.filled = false;

  trace_des_points(G, d);
  new_trace_cadre(G, d);
  // The y = x diagonal of the square plot.
  if (square_f2_plot(G) && G.Plot_State.plot_equiF2_line) {
    d.colour = G.Plot_State.frame_color < 0 ? 0 : G.Plot_State.frame_color;
    d.line_width = 1;
    d.line(G.Plot_Driver.frame_left, 1.0 - G.Plot_Driver.frame_bottom, G.Plot_Driver.frame_right, 1.0 - G.Plot_Driver.frame_top);
  }
  // The zero line of the difference and the user's reference lines, with or without patterns.
  if (G.View_Commands.plot_zero_difference) trace_zero_difference(G, d);
  if (G.Plot_Series.draw_horiz_line) trace_ligne_horizontale(G, d);
  if (G.Plot_Series.draw_vert_line) trace_ligne_verticale(G, d);
  // The legends and the main title, then the file names when they are switched on.
  display_legendes(G, d);
  // No list of more than 17 names; a profile plot (any profile file, formats 100 to 106)
  // follows its own option.
  if (G.Plot_State.Npat > 17) G.Text_Fonts.legend_filename.write = false;
  if (G.Plot_State.file_type.RIETVELD) G.Text_Fonts.legend_filename.write = G.Text_Fonts.legend_PRF_filename.write;
  if (G.Text_Fonts.legend_filename.write) display_file_name(G, d);
  // The reflection texts on top of the frame and legends; their font's menu entry with them.
  const bool texts = G.Plot_State.indices_hkl.write || G.Reflection_Lists.write_position || G.Settings.peak_search_write_d;
  if (texts) display_reflexion_text(G, d);
  update_menu_item(819, texts ? Item_Enabled : Item_Greyed);
  if (G.Calc_State.centroide) calcul_centroide(G, 0);  // the centroid of the displayed points
  // Nothing stale over the new picture: the reading box and the stop and waiting boxes close.
  close_reading_data_box();
  call_waiting_proc(G);
}

namespace {

// A mode in which the mouse picks points on the plot (background, points, integration, Corvek,
// peaks), not the zoom.
bool picking_mode(const Graviel_Job& G) {
  return G.Calc_State.create_Background || G.Calc_State.select_points || G.Calc_State.integration ||
         G.Menu_State.corvek_calcul || G.Peak_Editing.add_peaks || G.Peak_Editing.remove_peaks;
}

}  // namespace

namespace {

// One paint cycle of the main window around plot_patterns; false without a main window.
bool paint_main_window(Graviel_Job& G) {
  platform::Window* w = platform::window(0);
  if (!w) return false;
  w->plot.reset();
  platform::Drawing& d = w->drawing;
  // The main window's background is the screen colour of the settings around the plot too.
  d.x0 = 0;
  d.y0 = 0;
  d.x1 = 1;
  d.y1 = 1;
  if (G.Plot_State.back_screen_color >= 0)
    d.clear_to(G.Plot_State.back_screen_color);
  else
    d.clear();
  plot_patterns(G, d);
  return true;
}

// The patterns of the order set drawn over the main window's picture, without clearing it.
void trace_over_picture(Graviel_Job& G) {
  platform::Window* w = platform::window(0);
  if (!w || G.Plot_State.Npat < 1) return;
  trace_des_points(G, w->drawing, true);
  platform::changed(0, platform::Change::Drawing);
}

}  // namespace

void redefine_main_window(Graviel_Job& G) {
  platform::Window* w = platform::window(0);
  if (!w) return;
  w->background = G.Plot_State.back_screen_color;
  platform::changed(0, platform::Change::Drawing);
}

void plot_patterns_in_main_window(Graviel_Job& G) {
  G.Plot_Driver.first_file = 1;
  G.Plot_Driver.last_file = std::min(G.Plot_State.Npat + G.Plot_State.sup, G.Graviel_Params.MaxCourbes);
  G.Plot_Driver.step_file = 1;
  if (paint_main_window(G)) platform::changed(0, platform::Change::Drawing);
}

void trace_patterns_in_main_window(Graviel_Job& G) {
  G.Plot_Driver.first_file = 1;
  G.Plot_Driver.last_file = std::min(G.Plot_State.Npat + G.Plot_State.sup, G.Graviel_Params.MaxCourbes);
  G.Plot_Driver.step_file = 1;
  trace_over_picture(G);
}

namespace {

// The drawing order of the redraw: 1..Npat+sup forward, or backward.
void set_drawing_order(Graviel_Job& G) {
  const int n_all = std::min(G.Plot_State.Npat + G.Plot_State.sup, G.Graviel_Params.MaxCourbes);
  G.Plot_Driver.first_file = G.Plot_State.plot_in_positive_order ? 1 : n_all;
  G.Plot_Driver.last_file = G.Plot_State.plot_in_positive_order ? n_all : 1;
  G.Plot_Driver.step_file = G.Plot_State.plot_in_positive_order ? 1 : -1;
}

}  // namespace

void trace_patterns_in_drawing_order(Graviel_Job& G) {
  set_drawing_order(G);
  trace_over_picture(G);
}

void dessin(Graviel_Job& G) {
  set_drawing_order(G);
  if (!G.Plot_State.zoom && !G.Plot_Driver.focus) {
    calcul_extrema(G);
    if (!G.Plot_State.Lecture_ok) return;  // the last reading failed: the picture stays
    // The zoom button of the powder tool bar is released.
    if (G.Menu_State.powder_toolbar_enabled) modif_powder_toolbar(G);
    if (G.Plot_State.file_type.MIC) {
      // The microstructure plots start at the origin.
      G.Plot_State.Xmini = G.Plot_State.Ymini = 0.0;
      G.Plot_State.zoom_Xmin = G.Plot_State.zoom_Ymin = G.Plot_State.user_zoom_xmin = G.Plot_State.user_zoom_ymin = 0.0;
    } else if (sequential_plot(G)) {
      // Room around the sequential results: 10 % on the left, then 10 % of the widened range.
      G.Plot_State.Xmini -= 0.1 * (G.Plot_State.Xmaxi - G.Plot_State.Xmini);
      G.Plot_State.Xmaxi += 0.1 * (G.Plot_State.Xmaxi - G.Plot_State.Xmini);
      G.Plot_State.zoom_Xmin = G.Plot_State.user_zoom_xmin = G.Plot_State.Xmini;
      G.Plot_State.zoom_Xmax = G.Plot_State.user_zoom_xmax = G.Plot_State.Xmaxi;
    }
    // Room for the error bars: the largest sigma on both sides, then 10 % of the range (not
    // when no drawn point had a sigma: the largest, still -1e9, would make a garbage window).
    if (G.View_Commands.trace_sigma && G.Plot_State.max_sigY >= 0.0) {
      G.Plot_State.Ymini -= G.Plot_State.max_sigY;
      G.Plot_State.Ymaxi += G.Plot_State.max_sigY;
      G.Plot_State.Ymini -= 0.1 * (G.Plot_State.Ymaxi - G.Plot_State.Ymini);
      G.Plot_State.Ymaxi += 0.1 * (G.Plot_State.Ymaxi - G.Plot_State.Ymini);
      G.Plot_State.zoom_Ymin = G.Plot_State.user_zoom_ymin = G.Plot_State.Ymini;
      G.Plot_State.zoom_Ymax = G.Plot_State.user_zoom_ymax = G.Plot_State.Ymaxi;
    }
  } else if (!G.Menu_State.powder_toolbar_enabled) {
    modif_powder_toolbar(G);  // a zoom or focus holds the window: the zoom button shows pressed
  }
  // The result-file buttons for several profiles, the single-crystal tool bar for a scan.
  if (G.Plot_State.multi_pattern || G.Data_Import.prf_browse) {
    G.Plot_State.PRF_buttons = false;
    modif_toolbar(G, "prf");
  }
  // A loaded reflection file: the previous/next reflection buttons and their menu entries.
  if (G.Pattern_Readers.hkl_file_loaded) {
    G.Menu_State.hkl_buttons = false;
    modif_toolbar(G, "hkl");
    update_menu_item(2013, Item_Enabled);
    update_menu_item(2014, Item_Enabled);
  }
  if (G.Plot_State.data_single_crystal && platform::window(0)) set_single_crystal_toolbar(G);
  G.Plot_Driver.frame_width = square_f2_plot(G) ? 0.5 : G.Plot_Driver.frame_width_set;
  G.Plot_Driver.frame_left = 0.5 - 0.5 * G.Plot_Driver.frame_width;
  G.Plot_Driver.frame_right = 0.5 + 0.5 * G.Plot_Driver.frame_width;
  G.Plot_Driver.Critere_x = 0.005 * G.Plot_Driver.frame_width;
  G.Plot_Driver.critere_y = 0.01 * G.Plot_Driver.frame_height;
  new_graduations(G);
  G.Plot_State.delta_x = G.Plot_State.zoom_Xmax - G.Plot_State.zoom_Xmin;
  G.Plot_State.delta_y = G.Plot_State.zoom_Ymax - G.Plot_State.zoom_Ymin;
  if (G.Plot_Driver.X_range < 0.0) G.Plot_Driver.X_range = G.Plot_State.delta_x;
  if (G.Plot_Driver.Y_range < 0.0) G.Plot_Driver.Y_range = G.Plot_State.delta_y;
  if (G.Reflection_Lists.liste_hkl_window != 0 && platform::window(G.Reflection_Lists.liste_hkl_window)) liste_hkl(G);
  G.Plot_Driver.click_on_tic = false;
  G.Point_Picking.click_on_background_point = false;

  G.Peak_Editing.registered_edit = G.Peak_Editing.add_peaks ? 1 : G.Peak_Editing.remove_peaks ? 2 : 0;
  if (!paint_main_window(G)) return;
  // The cursor of the mouse mode (plot_mouse_handler takes the events of that mode): the cross
  // while points are picked, else the arrow, unless a resize cursor is shown.
  if (picking_mode(G))
    push_kit::Set_Cursor(push_kit::Cursor::Cross);
  else if (!G.Plot_Driver.modif_curseur)
    push_kit::Set_Cursor(push_kit::Cursor::Arrow);
  platform::changed(0, platform::Change::Drawing);
}

}  // namespace graviel
