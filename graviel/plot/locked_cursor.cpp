// The locked cursor (locked_cursor.h).
#include "graviel/plot/locked_cursor.h"

#include <cmath>
#include <string>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/settings.h"
#include "graviel/calc/calc_state.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/plot_driver.h"
#include "text/fixed_format.h"
#include "platform/core/backend.h"

namespace graviel {
namespace {

constexpr int Red = 0xFF, Blue = 0xFF0000;

// A number's field stripped of its leading blanks (a G field keeps the blanks it ends with).
std::string number(const std::string& field) {
  const std::size_t a = field.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : field.substr(a);
}

void marker_at(Graviel_Job& G, platform::Drawing& d, double x, double y, int type, double size, int colour) {
  double fx = 0, fy = 0;
  get_coord_pixel(G, "X", x, fx);
  get_coord_pixel(G, "Y", y, fy);
  d.colour = colour;
  d.move_to(fx, 1.0 - fy);
  trace_symbole(d, type, size, colour);
}

}  // namespace

bool cursor_locked(Graviel_Job& G) { return G.Plot_State.nb_pattern_to_plot == 1 && G.Settings.locked_cursor; }

void locked_cursor_routine(Graviel_Job& G, double fx, double fy) {
  (void)fy;
  G.Locked_Cursor.npts = 0;
  const int cur = G.Plot_State.num_file_on_screen;
  // No current pattern in the store, no search: its points would be read out of range (a crash).
  if (cur < 1 || cur > G.Graviel_Params.nombre_de_points.extent(1)) return;
  const int derived = G.Plot_State.Npat + 1;
  // With every slot loaded there is no slot Npat+1 to write (a write out of range: a crash).
  const bool room = G.Plot_State.sup_file != 0 && derived <= G.Graviel_Params.MaxCourbes;
  double lx = 0, ly = 0;
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(cur); ++i) {
    double px = 0;
    get_coord_pixel(G, "X", G.Graviel_Params.X(i, cur), px);
    if (std::fabs(fx - px) > 0.25 * G.Plot_Driver.Critere_x) continue;
    G.Locked_Cursor.npts = 1;  // the last point in index order wins
    lx = G.Graviel_Params.X(i, cur);
    ly = G.Graviel_Params.Y(i, cur);
  }
  if (G.Locked_Cursor.npts == 0) return;
  const Curve_Features& c = G.Graviel_Params.pattern(cur);
  // Marker size and line style of the current pattern; the derived pattern's pen width stays.
  Curve_Features f{c.color == Red ? Blue : Red, 5, c.size, c.style, room ? G.Graviel_Params.pattern(derived).pen_width : c.pen_width};
  if (room) {
    G.Graviel_Params.X(1, derived) = lx;
    G.Graviel_Params.Y(1, derived) = ly;
    G.Graviel_Params.pattern(derived) = f;
    G.Graviel_Params.longueur_d_onde(derived) = G.Graviel_Params.longueur_d_onde(1);
    if (G.Plot_State.data_2theta) {
      G.Graviel_Params.longueur_d_onde(derived) = G.Graviel_Params.longueur_d_onde(G.Plot_State.Npat);
      G.Calc_State.wl = 1;
    } else if (G.Plot_State.data_tof || G.Plot_State.data_energy) {
      G.Graviel_Params.p1(derived) = G.Graviel_Params.p1(cur);
      G.Graviel_Params.p2(derived) = G.Graviel_Params.p2(cur);
      G.Calc_State.coef_p1 = 1;
    }
  }
  if (G.Identification.tmp_integer > 0) {
    if (platform::Window* w = platform::window(0)) {
      platform::Drawing& d = w->drawing;
      const int back = G.Plot_State.back_plot_color < 0 ? 0xFFFFFF : G.Plot_State.back_plot_color;
      for (int pass = 0; pass < 2; ++pass)
        for (int i = 1; i <= G.Identification.tmp_integer && i <= G.Graviel_Params.tmp_X.extent(1); ++i)
          marker_at(G, d, G.Graviel_Params.tmp_X(i), G.Graviel_Params.tmp_Y(i), f.type, f.size, pass == 0 ? back : G.Graviel_Params.pattern(G.Plot_State.Npat).color);
      // The marker stands at the point found, also when no spare slot took it: the derived
      // pattern's point 1 would then be another pattern's point or one of an earlier search, a
      // marker away from the pointer (plainly wrong).
      marker_at(G, d, lx, ly, f.type, f.size, f.color);
      double px = 0, py = 0;
      get_coord_pixel(G, "X", lx, px);
      get_coord_pixel(G, "Y", ly, py);
      affichage_coordonnees_point(G, px, py);
      platform::changed(0, platform::Change::Drawing);
    }
  }
  G.Graviel_Params.tmp_X(1) = lx;
  G.Graviel_Params.tmp_Y(1) = ly;
  G.Identification.tmp_integer = 1;
}

void affichage_coordonnees_point(Graviel_Job& G, double fx, double fy) {
  double x = 0, y = 0;
  get_position_curseur(G, "X", fx, x);
  get_position_curseur(G, "Y", fy, y);
  std::string tx = "X = ";
  if (x <= G.Plot_Driver.first_X || x >= G.Plot_Driver.last_X || y <= G.Plot_Driver.first_y || y >= G.Plot_Driver.last_y) {
    G.Locked_Cursor.y_text = "Y = ";
  } else {
    tx = "X = " + number(fixfmt::F(x, 12, 5));
    const std::string sy = number(fixfmt::G(y, 12, 5));
    if (G.Plot_State.scale_Y.LOG)
      G.Locked_Cursor.y_text = "Y = " + sy + " / I = " + number(fixfmt::G(std::exp(y), 12, 5));
    else if (G.Plot_State.scale_Y.SQRT)
      G.Locked_Cursor.y_text = "Y = " + sy + " / I = " + number(fixfmt::G(y * y, 12, 5));
    else if (!G.Plot_State.scale_Y.Y_Q2)
      G.Locked_Cursor.y_text = "Y = " + sy;
  }
  int fx_field = 0;
  if (G.Log_Status.nb_status_in_status_bar == 3) fx_field = 2;
  if (G.Log_Status.nb_status_in_status_bar == 6) fx_field = 5;
  if (fx_field > 0 && static_cast<int>(G.Log_Status.status_items.size()) > fx_field) {
    G.Log_Status.status_items[static_cast<std::size_t>(fx_field - 1)].text = tx.substr(0, 48);
    G.Log_Status.status_items[static_cast<std::size_t>(fx_field)].text = G.Locked_Cursor.y_text.substr(0, 48);
    set_status_bar(G);
  }
  platform::Window* w = platform::window(0);
  if (!w) return;
  platform::Drawing& d = w->drawing;
  d.colour = G.Plot_State.back_text_color < 0 ? 0 : G.Plot_State.back_text_color;
  // On the background colour, so that each new text covers the previous one.
  d.text_background = G.Plot_State.back_plot_color < 0 ? 0xFFFFFF : G.Plot_State.back_plot_color;
  // The X text without its trailing blanks; the Y text so under the linear scale, else whole.
  d.text(G.Plot_Driver.frame_left + 0.025, 1.0 - (G.Plot_Driver.frame_top + 0.025), fixfmt::trimmed(tx));
  d.text(G.Plot_Driver.frame_left + 0.025, 1.0 - (G.Plot_Driver.frame_top + 0.045),
         G.Plot_State.scale_Y.linear ? fixfmt::trimmed(G.Locked_Cursor.y_text) : fixfmt::pad(G.Locked_Cursor.y_text, 48));
  d.text_background = -1;
}

}  // namespace graviel
