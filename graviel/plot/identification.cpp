// Identification of the reflections under the pointer (identification.h).
#include "graviel/plot/identification.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/resolution.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/raw_readers.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/reflection_lists.h"
#include "graviel/plot/selected_points.h"
#include "text/fixed_format.h"
#include "platform/core/backend.h"
#include "platform/core/resources.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr int Red = 0xFF, Blue = 0xFF0000;

bool in_excluded(Graviel_Job& G, double x) {
  for (int r = 1; r <= G.Plot_Driver.nombre_de_regions_exclues && r <= G.Graviel_Params.ALOW.extent(1); ++r)
    if (x >= G.Graviel_Params.ALOW(r) && x <= G.Graviel_Params.AHIGH(r)) return true;
  return false;
}

std::string reflection_header(Graviel_Job& G) {
  if (G.Plot_Files.fichier_gvz_comm && G.Plot_Files.special_pat >= 1) return " number    Bragg_position   comment";
  // Microstructure plots: the reflections' coordinates of the plot.
  if (G.Plot_State.file_type.MIC && G.Menu_State.WHP_plot) return " number  1/d (\xC5-1)          beta_star x1000      (h k l)";
  if (G.Plot_State.file_type.MIC && G.Menu_State.ASS_plot) return " number  beta*/d*2 (\xC5-1)    (beta*/d*)**2        (h k l)";
  // Single-crystal results: the plotted values of each reflection.
  if (G.Data_Import.single_crystal_prf) {
    if (G.Data_Import.plot_flipping_ratio) return " number   R+/-_obs     R+/-_calc ( h k l)       phase    kx  ky  kz";
    if (G.Data_Import.plot_intensity_stl)
      return " number   sinTheta/lambda       F2obs        F2calc    (h k l)       phase    kx  ky  kz";
    return " number   F2obs        F2calc    (h k l)       phase    kx  ky  kz";
  }
  // XND profiles with reflections: phase and wavelength component.
  if (G.Calc_State.rietveld_xnd && G.Calc_State.XND_hkl_exist) {
    static const char* const header[] = {" number  Bragg position     (h k l)       phase      wave_id",
                                         " number  Q (\xC5-1)            (h k l)       phase      wave_id",
                                         " number  d (\xC5)              (h k l)       phase      wave_id",
                                         " number  sinTheta/lambda    (h k l)       phase      wave_id",
                                         " number  1/d (\xC5-1)          (h k l)       phase      wave_id"};
    return header[G.Plot_State.X_space >= 2 && G.Plot_State.X_space <= 5 ? G.Plot_State.X_space - 1 : 0];
  }
  // Jana, Rietan and powder-CIF profiles: no propagation-vector columns.
  if (G.Plot_State.prof_fit_type.JANA2000_2006 || G.Plot_State.prof_fit_type.Rietan2000 || G.Plot_State.prof_fit_type.CIF) {
    static const char* const header[] = {" number  Bragg position     (h k l)       phase",
                                         " number  Q (\xC5-1)            (h k l)       phase",
                                         " number  d (\xC5)              (h k l)       phase",
                                         " number  sinTheta/lambda    (h k l)       phase",
                                         " number  1/d (\xC5-1)          (h k l)       phase"};
    std::string h = header[G.Plot_State.X_space >= 2 && G.Plot_State.X_space <= 5 ? G.Plot_State.X_space - 1 : 0];
    if (G.Plot_State.prof_fit_type.JANA2000_2006) h += "     wave_id";
    if (G.Plot_State.prof_fit_type.CIF && G.Graviel_Params.nombre_de_points.extent(1) >= 4 && G.Graviel_Params.nombre_de_points(4) > 0)
      h += "     F2_obs     F2_calc     F_phase";
    return h;
  }
  switch (G.Plot_State.X_space) {
    case 2: return " number  Q (\xC5-1)            (h k l)       phase    kx  ky  kz";
    case 3: return " number  d (\xC5)              (h k l)       phase    kx  ky  kz";
    case 4: return " number  sinTheta/lambda    (h k l)       phase    kx  ky  kz";
    case 5: return " number  1/d (\xC5-1)          (h k l)       phase    kx  ky  kz";
    default: return " number  Bragg position     (h k l)       phase    kx  ky  kz     wave_id";
  }
}

// The label of a reflection's propagation vector, blanks when it has none.
std::string k_label(Graviel_Job& G, const Reflection_Record& h) {
  if (h.i_vk >= 1 && h.i_phase >= 1 && h.i_phase <= G.Graviel_Params.vecteur_k.extent(1) && h.i_vk <= G.Graviel_Params.vecteur_k.extent(2))
    return fixfmt::pad(G.Graviel_Params.vecteur_k(h.i_phase, h.i_vk), 32);
  return std::string(32, ' ');
}

int tick_colour(graviel::Graviel_Job& G) { return G.Graviel_Params.PRF_pattern(4).color < 0 ? 0 : G.Graviel_Params.PRF_pattern(4).color; }
int derived_colour(int source) { return source == Red ? Blue : Red; }

// The window's size in pixels (the main window's as opened; a usual size when unknown).
double pixels(bool across) {
  const platform::Window* w = platform::window(0);
  const int n = w ? (across ? w->width : w->height) : 0;
  return n > 0 ? n : (across ? 800.0 : 600.0);
}

// Window fractions (from the top) to the main window's drawing units (y upwards).
void marker(Graviel_Job& G, platform::Drawing& d, double x, double y, int colour) {
  double fx = 0, fy = 0;
  get_coord_pixel(G, "X", x, fx);
  get_coord_pixel(G, "Y", y, fy);
  d.colour = colour;
  d.move_to(fx, 1.0 - fy);
  trace_symbole(d, G.Graviel_Params.PRF_pattern(4).type, G.Graviel_Params.PRF_pattern(4).size, colour);
}

// Adds the first length characters of line to the text window of handle, opened with title
// when it is not open.
void add_info_line(int& handle, const std::string& title, const std::string& line, int length) {
  if (handle == 0 || platform::window(handle) == nullptr) handle = text_window(title, "", Screen_Place{0.4, 0.0, 0.57, 0.15}, true, 8);  // courier, 8 points
  platform::Window* w = platform::window(handle);
  if (!w) return;
  w->text += cp1252_to_utf8(line.substr(0, static_cast<std::size_t>(std::max(0, length)))) + "\n";
  platform::changed(handle, platform::Change::Text);
}

}  // namespace

std::string k_columns(const Reflection_Record& h) {
  std::string t;
  for (double v : h.k_components) t += fixfmt::F(v, 10, 5);
  return t;
}

bool refinement_profile_shown(Graviel_Job& G) {
  return G.Plot_State.file_type.RIETVELD && (G.Plot_State.prof_fit_type.Tavrel || G.Data_Import.prf_loaded);
}

bool rietveld_prf(Graviel_Job& G) { return refinement_profile_shown(G) && G.Plot_State.Npat >= 4; }

void affichage_info_reflexions(Graviel_Job& G, const std::string& line, int length) {
  add_info_line(G.Identification.hkl_info_window, cp1252_to_utf8(trim(reflection_header(G))), line, length);
  push_kit::Set_Foreground(G.Identification.hkl_info_window);
}

void open_plot_popup(Graviel_Job& G, double fx, double fy, bool below) {
  if (G.Identification.popup_item_count <= 0) return;
  platform::Menu menu;
  menu.id = Plot_Popup_Menu;
  for (int k = 1; k <= G.Identification.popup_item_count && k <= static_cast<int>(G.Identification.plot_popup_menu.size()); ++k) {
    platform::Menu_Item item;
    item.id = Plot_Popup_Menu + k;
    item.text = cp1252_to_utf8(G.Identification.plot_popup_menu[static_cast<std::size_t>(k - 1)]);
    menu.items.push_back(std::move(item));
  }
  platform::Resources.menus[Plot_Popup_Menu] = std::move(menu);
  // Drawing units of the main window: x from the left, y from the bottom.
  const double x = below ? fx : fx + 10.0 / pixels(true);
  const double y = below ? 1.0 - fy - 60.0 / pixels(false) : 1.0 - fy;
  push_kit::Popup_Menu(0, Plot_Popup_Menu, x, y);
}

void affichage_hkl(Graviel_Job& G, const std::string& mode, int& count, double fx, double fy) {
  const bool click = trim(mode) == "click";
  const int derived = G.Plot_State.Npat + 1;
  const bool room = G.Plot_State.sup_file != 0 && derived <= G.Graviel_Params.MaxCourbes;
  count = 0;
  int first_phase = 0;
  for (int k = 1; k <= G.Graviel_Params.nombre_de_points(4); ++k) {
    if (G.Plot_Driver.nombre_de_regions_exclues > 0 && in_excluded(G, G.Graviel_Params.X(k, 4))) continue;
    double px = 0, py = 0;
    get_coord_pixel(G, "X", G.Graviel_Params.X(k, 4), px);
    get_coord_pixel(G, "Y", G.Graviel_Params.Y(k, 4), py);
    if (std::fabs(fx - px) > G.Plot_Driver.Critere_x || std::fabs(fy - py) > G.Plot_Driver.critere_y) continue;
    ++count;
    const Reflection_Record& h = k <= G.Graviel_Params.H_ref.extent(1) ? G.Graviel_Params.H_ref(k) : Reflection_Record{};
    if (count == 1) first_phase = h.i_phase;
    if (click) {
      // A powder CIF gives the components of the propagation vector in place of the wavelength,
      // and its reflection's text is trimmed; the other formats write the text in its 256
      // characters. An XND reflection has no propagation vector, only its phase and wavelength
      // component.
      const bool xnd = G.Calc_State.rietveld_xnd && G.Calc_State.XND_hkl_exist;
      const bool cif = !xnd && G.Plot_State.prof_fit_type.CIF;
      const std::string head = fixfmt::X(1) + fixfmt::I(k, 6) + fixfmt::X(1) + fixfmt::F(G.Graviel_Params.X(k, 4), 12, 4) +
                               fixfmt::X(3) + (cif ? trim(h.hkl) : fixfmt::pad(h.hkl, 256));
      const std::string line =
          xnd ? head + fixfmt::X(2) + fixfmt::I(h.i_phase, 3) + fixfmt::X(2) + fixfmt::I(h.i_wave, 3)
              : head + fixfmt::X(1) + fixfmt::I(h.i_phase, 2) + fixfmt::X(4) + k_label(G, h) +
                    (cif ? k_columns(h) : fixfmt::I(h.i_wave, 3));
      affichage_info_reflexions(G, line, 128);
      if (static_cast<int>(G.Identification.plot_popup_menu.size()) < count) G.Identification.plot_popup_menu.resize(static_cast<std::size_t>(count));
      G.Identification.plot_popup_menu[static_cast<std::size_t>(count - 1)] = trim(line);
    }
    if (room && count <= G.Graviel_Params.X.extent(1)) {
      G.Graviel_Params.X(count, derived) = G.Graviel_Params.X(k, 4);
      G.Graviel_Params.Y(count, derived) = G.Graviel_Params.Y(k, 4);
      if (static_cast<int>(G.Identification.derived_phase.size()) < count) G.Identification.derived_phase.resize(static_cast<std::size_t>(count));
      G.Identification.derived_phase[static_cast<std::size_t>(count - 1)] = h.i_phase;
      Curve_Features& f = G.Graviel_Params.pattern(derived);
      f.type = G.Graviel_Params.PRF_pattern(4).type;
      f.size = G.Graviel_Params.PRF_pattern(4).size;
      f.style = 0;
      f.color = derived_colour(tick_colour(G));
      G.Graviel_Params.longueur_d_onde(derived) = G.Graviel_Params.longueur_d_onde(1);
      G.Graviel_Params.p1(derived) = G.Graviel_Params.p1(1);
      G.Graviel_Params.p2(derived) = G.Graviel_Params.p2(1);
    }
  }
  if (click) G.Identification.popup_item_count = count;
  // Without a spare slot the derived pattern got none of these reflections: markers drawn from
  // it would stand where it pointed before, not under the pointer (plainly wrong), so none is.
  if (count == 0 || !room) return;
  const bool pop = click;
  G.Graviel_Params.nombre_de_points(derived) = count;
  G.Plot_State.sup = 1;
  platform::Window* w = platform::window(0);
  if (!w) return;
  platform::Drawing& d = w->drawing;
  const int phase_colour = G.Plot_Driver.colored_tics && first_phase >= 1 && first_phase <= G.Graviel_Params.pattern.extent(1)
                               ? G.Graviel_Params.pattern(first_phase).color
                               : tick_colour(G);
  // Erase the markers highlighted last, then restore them in the tick colour.
  if (G.Identification.tmp_integer > 0) {
    const int back = G.Plot_State.back_plot_color < 0 ? 0xFFFFFF : G.Plot_State.back_plot_color;
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 1; i <= G.Identification.tmp_integer && i <= G.Graviel_Params.tmp_X.extent(1); ++i) {
        if (G.Plot_Driver.nombre_de_regions_exclues > 0 && in_excluded(G, G.Graviel_Params.tmp_X(i))) continue;
        marker(G, d, G.Graviel_Params.tmp_X(i), G.Graviel_Params.tmp_Y(i), pass == 0 ? back : phase_colour);
      }
  }
  const int highlight = G.Plot_Driver.colored_tics ? phase_colour : G.Graviel_Params.pattern(derived).color;
  for (int i = 1; i <= count; ++i) marker(G, d, G.Graviel_Params.X(i, derived), G.Graviel_Params.Y(i, derived), highlight);
  for (int i = 1; i <= count && i <= G.Graviel_Params.tmp_X.extent(1); ++i) {
    G.Graviel_Params.tmp_X(i) = G.Graviel_Params.X(i, derived);
    G.Graviel_Params.tmp_Y(i) = G.Graviel_Params.Y(i, derived);
  }
  G.Identification.tmp_integer = std::min(count, G.Graviel_Params.tmp_X.extent(1));
  platform::changed(0, platform::Change::Drawing);
  if (pop) open_plot_popup(G, fx, fy, true);
}

namespace {

bool under(Graviel_Job& G, int i, int p, double fx, double fy, bool both_axes) {
  double px = 0, py = 0;
  get_coord_pixel(G, "X", G.Graviel_Params.X(i, p), px);
  get_coord_pixel(G, "Y", G.Graviel_Params.Y(i, p), py);
  return std::fabs(fx - px) < G.Plot_Driver.Critere_x && (!both_axes || std::fabs(fy - py) < G.Plot_Driver.critere_y);
}

void popup_entry(Graviel_Job& G, int count, const std::string& line) {
  if (static_cast<int>(G.Identification.plot_popup_menu.size()) < count) G.Identification.plot_popup_menu.resize(static_cast<std::size_t>(count));
  G.Identification.plot_popup_menu[static_cast<std::size_t>(count - 1)] = trim(line);
}

// Point n of the derived pattern Npat+1 (nothing without a free slot). Pattern 1's wavelength
// goes with it in every branch, not only the single-crystal ones: left as the slot held it, a
// change of X space would convert the named points with another curve's wavelength and draw them
// away from the points they name (a plainly wrong picture).
void derived_point(Graviel_Job& G, int n, double x, double y, const Curve_Features& style) {
  const int derived = G.Plot_State.Npat + 1;
  if (G.Plot_State.sup_file == 0 || derived > G.Graviel_Params.MaxCourbes || n < 1 || n > G.Graviel_Params.X.extent(1)) return;
  G.Graviel_Params.X(n, derived) = x;
  G.Graviel_Params.Y(n, derived) = y;
  G.Graviel_Params.pattern(derived) = style;
  G.Graviel_Params.longueur_d_onde(derived) = G.Graviel_Params.longueur_d_onde(1);
  G.Plot_State.sup = 1;
}

// The derived pattern holds n points: drawn, named, the reflection buttons shown, the picture
// redrawn (a full redraw for the single-crystal plots, else the patterns drawn again in forward
// order over the picture, in the window in force) and the pop-up list opened beside the pointer (fx, fy). Without
// a free slot no derived pattern is built and no list opens; the buttons and the redraw still come.
void show_derived(Graviel_Job& G, int n, const std::string& name, double fx, double fy, bool full_redraw) {
  const int derived = G.Plot_State.Npat + 1;
  const bool room = G.Plot_State.sup_file != 0 && derived <= G.Graviel_Params.MaxCourbes;
  if (room) {
    G.Graviel_Params.nombre_de_points(derived) = std::min(n, G.Graviel_Params.X.extent(1));
    G.Graviel_Params.trace_pattern(derived) = 1;
    G.Graviel_Params.data_file(derived).name = name;  // its file name, as every derived pattern's
  }
  if (n == 0) return;
  G.Menu_State.hkl_buttons = false;  // the reflection-list buttons come up (the switch shows them)
  modif_toolbar(G, "hkl     ");
  if (full_redraw)
    dessin(G);
  else
    trace_patterns_in_main_window(G);
  if (room) open_plot_popup(G, fx, fy, false);
}

// A single-crystal result: points of pattern 1 under the pointer (both axes in the square
// F2 plot, X only in the intensity and flipping-ratio plots).
void single_crystal_points(Graviel_Job& G, double fx, double fy, bool square) {
  int count = 0;
  const Curve_Features style{Red, 5, G.Graviel_Params.PRF_pattern(1).size, 0, 1};
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(1); ++i) {
    if (!under(G, i, 1, fx, fy, square)) continue;
    ++count;
    const Reflection_Record& h = i <= G.Graviel_Params.H_ref.extent(1) ? G.Graviel_Params.H_ref(i) : Reflection_Record{};
    std::string line = fixfmt::X(1) + fixfmt::I(i, 6) + fixfmt::X(1) + fixfmt::F(G.Graviel_Params.X(i, 1), 12, 4) + fixfmt::X(1) +
                       fixfmt::F(G.Graviel_Params.Y(i, 1), 12, 4);
    if (!square) line += fixfmt::X(1) + fixfmt::F(G.Graviel_Params.Y(i, 2), 12, 4);
    line += fixfmt::X(3) + fixfmt::pad(h.hkl, 256) + fixfmt::X(1) + fixfmt::I(h.i_phase, 2) + fixfmt::X(4) + k_label(G, h);
    affichage_info_reflexions(G, line, 128);
    popup_entry(G, count, line);
    derived_point(G, count, G.Graviel_Params.X(i, 1), G.Graviel_Params.Y(i, 1), style);
  }
  // The style goes to the profile-plot record too: the plot of three curves draws its fourth
  // slot, the derived pattern, with that record.
  const int derived = G.Plot_State.Npat + 1;
  if (count > 0 && G.Plot_State.sup_file != 0 && derived <= G.Graviel_Params.PRF_pattern.extent(1)) G.Graviel_Params.PRF_pattern(derived) = style;
  G.Identification.popup_item_count = count;
  G.Identification.selected_tics_file = G.Plot_State.Npat + 1;
  show_derived(G, count, "selected_(hkl) ", fx, fy, true);
}

bool multiple_of(const Reflection_Record& a, const Reflection_Record& b, int m) {
  return a.h == m * b.h && a.k == m * b.k && a.l == m * b.l;
}

// A microstructure plot whose points are reflections: the clicked reflections (X only), their
// multiples and the fundamental with its other multiples.
void microstructure_points(Graviel_Job& G, double fx, double fy) {
  G.Calc_State.plot_linear_fit = false;
  const int p = std::clamp(G.Plot_State.num_file_on_screen, 1, std::max(1, G.Plot_State.Npat));
  const int n = std::min(G.Graviel_Params.nombre_de_points(p), G.Graviel_Params.H_ref.extent(1));
  int count = 0, derived = 0;
  // The clicked reflection's text is written in its 256 characters; before a tag it is trimmed:
  // padded, it would push " << n = " and " << 1/n = " beyond the 128 characters that the window
  // shows, and the multiples and the fundamental would be listed as reflections under the
  // pointer, which they are not (a plainly wrong identification).
  auto line_of = [&](int j, const std::string& tail) {
    const std::string& text = G.Graviel_Params.H_ref(j).hkl;
    return fixfmt::X(1) + fixfmt::I(j, 6) + fixfmt::X(1) + fixfmt::F(G.Graviel_Params.X(j, p), 12, 4) + fixfmt::X(1) +
           fixfmt::F(G.Graviel_Params.Y(j, p), 12, 4) + fixfmt::X(5) + (tail.empty() ? fixfmt::pad(text, 256) : trim(text)) + tail;
  };
  auto list = [&](int j, const std::string& tail) {
    affichage_info_reflexions(G, line_of(j, tail), 128);
    create_selected_hkl_file(G, j, derived);
  };
  for (int k = 1; k <= n; ++k) {
    if (!under(G, k, p, fx, fy, false)) continue;
    ++count;
    const std::string line = line_of(k, "");
    affichage_info_reflexions(G, line, 128);
    popup_entry(G, count, line);
    create_selected_hkl_file(G, k, derived);
    for (int j = 1; j <= n; ++j)
      for (int m = 2; m <= 5; ++m)
        if (multiple_of(G.Graviel_Params.H_ref(j), G.Graviel_Params.H_ref(k), m)) {
          list(j, fixfmt::X(5) + " << n = " + fixfmt::I(m, 1));
          break;
        }
    int j0 = 0, m0 = 0;
    for (int j = 1; j <= n && j0 == 0; ++j)
      for (int m = 5; m >= 2; --m)
        if (multiple_of(G.Graviel_Params.H_ref(k), G.Graviel_Params.H_ref(j), m)) {
          j0 = j;
          m0 = m;
          break;
        }
    if (j0 == 0) continue;
    for (int j = n - 1; j >= 1; --j) {
      if (trim(G.Graviel_Params.H_ref(j).hkl) == trim(G.Graviel_Params.H_ref(k).hkl)) continue;
      for (int m = 2; m <= 5; ++m)
        if (multiple_of(G.Graviel_Params.H_ref(j), G.Graviel_Params.H_ref(j0), m)) {
          list(j, fixfmt::X(5) + " << 1/n = " + fixfmt::I(m, 1));
          break;
        }
    }
    list(j0, fixfmt::X(5) + " << 1/n = " + fixfmt::I(m0, 1));
  }
  G.Identification.popup_item_count = count;
  show_derived(G, derived, "selected_(hkl) ", fx, fy, false);
}

// A profile-fit result: the fitted peaks (pattern 5) under the pointer, listed with the
// decomposition of their pseudo-Voigt width.
void fitted_peaks(Graviel_Job& G, double fx, double fy) {
  const Curve_Features& source = G.Graviel_Params.CVX_pattern(5);
  const Curve_Features style{derived_colour(source.color), source.type, source.size, 0, 1};
  const int n = std::min(G.Graviel_Params.nombre_de_points(5), static_cast<int>(G.Pattern_Readers.cvx_peaks.size()));
  int count = 0;
  for (int k = 1; k <= n; ++k) {
    if (!under(G, k, 5, fx, fy, true)) continue;
    ++count;
    const Cvx_Peak& peak = G.Pattern_Readers.cvx_peaks[static_cast<std::size_t>(k - 1)];
    const double H = peak.fwhm, eta = peak.eta;
    std::string line = fixfmt::X(1) + fixfmt::I(k, 6) + fixfmt::X(1) + fixfmt::F(G.Graviel_Params.X(k, 5), 10, 4) + fixfmt::X(3) +
                       fixfmt::F(peak.intensity, 10, 2) + fixfmt::F(H, 8, 4) + fixfmt::F(eta, 8, 4);
    if (H < 1e-6 || eta > 1.0) {
      line += "  ******  ******";
    } else {
      G.Resolution.pv_cells.eta = eta;
      G.Resolution.pv_cells.H = H;
      const double HL = zbrent(G, feta, 0.0, 1.0, 1e-6) * H;
      G.Resolution.pv_cells.HL = HL;
      const double HG = zbrent(G, fgau, 0.0, H, 1e-6);
      const double beta_g = 0.5 * HG * std::sqrt(M_PI / std::log(2.0)), beta_l = M_PI / 2.0 * HL;
      const double beta = (M_PI * H / 2.0) / (eta + (1.0 - eta) * std::sqrt(M_PI * std::log(2.0)));
      for (double v : {HG, HL, beta_g, beta_l, beta}) line += fixfmt::F(v, 8, 4);
    }
    affichage_info_reflexions_cvx(G, line, 128);
    popup_entry(G, count, line);
    derived_point(G, count, G.Graviel_Params.X(k, 5), G.Graviel_Params.Y(k, 5), style);
  }
  G.Identification.popup_item_count = count;
  show_derived(G, count, "selected_(hkl) ", fx, fy, false);
}

// A plot file's pattern with one text per point: its points under the pointer (both axes).
void labelled_points(Graviel_Job& G, double fx, double fy) {
  const int p = G.Plot_Files.special_pat;
  const int n = std::min(G.Graviel_Params.nombre_de_points(p), G.Graviel_Params.H_ref.extent(1));
  const Curve_Features& source = G.Graviel_Params.pattern(p);
  Curve_Features style{derived_colour(source.color), source.type, source.size, source.style, 1};
  if (G.Data_Import.plot_f2calc_f2obs || G.Data_Import.plot_intensity_stl || G.Data_Import.plot_flipping_ratio)
    style = Curve_Features{Red, 5, source.size, 0, 1};
  int count = 0;
  for (int k = 1; k <= n; ++k) {
    if (!under(G, k, p, fx, fy, true)) continue;
    ++count;
    const std::string line =
        fixfmt::X(1) + fixfmt::I(k, 6) + fixfmt::X(1) + fixfmt::F(G.Graviel_Params.X(k, p), 12, 4) + fixfmt::X(3) + trim(G.Graviel_Params.H_ref(k).hkl);
    affichage_info_reflexions(G, line, static_cast<int>(trim(line).size()));
    popup_entry(G, count, line);
    derived_point(G, count, G.Graviel_Params.X(k, p), G.Graviel_Params.Y(k, p), style);
  }
  G.Identification.popup_item_count = count;
  show_derived(G, count, "selected_point ", fx, fy, false);
}

}  // namespace

void affichage_info_reflexions_cvx(Graviel_Job& G, const std::string& line, int length) {
  add_info_line(G.Identification.cvx_info_window,
                cp1252_to_utf8(" number  Bragg position     Integr_int.     FWHM(\xB0)        Eta         HG(\xB0)"
                               "        HL(\xB0)     betaG(\xB0)     betaL(\xB0)      beta(\xB0)"),
                line, length);
  push_kit::Set_Foreground(G.Identification.cvx_info_window);
}

void identification_click(Graviel_Job& G, double fx, double fy) {
  // Reflection ticks of a refinement, Jana, Rietan or powder-CIF profile, or of an XND profile
  // with its reflection file.
  const bool profile = rietveld_prf(G) || (G.Plot_State.file_type.RIETVELD && G.Plot_State.Npat >= 4 &&
                                          (G.Plot_State.prof_fit_type.JANA2000_2006 || G.Plot_State.prof_fit_type.Rietan2000 ||
                                           G.Plot_State.prof_fit_type.CIF || (G.Calc_State.rietveld_xnd && G.Calc_State.XND_hkl_exist)));
  const bool ticks = G.Graviel_Params.trace_pattern.extent(1) >= 4 && G.Graviel_Params.trace_pattern(4) && profile;
  const bool crystal = G.Data_Import.single_crystal_prf;
  if (ticks && !crystal) {
    int count = 0;
    affichage_hkl(G, "click", count, fx, fy);
  } else if (crystal && G.Data_Import.plot_f2calc_f2obs) {
    single_crystal_points(G, fx, fy, true);
  } else if (crystal && (G.Data_Import.plot_intensity_stl || G.Data_Import.plot_flipping_ratio)) {
    single_crystal_points(G, fx, fy, false);
  } else if (G.Graviel_Params.trace_pattern.extent(1) >= 5 && G.Graviel_Params.trace_pattern(5) && cvx_file_shown(G)) {
    fitted_peaks(G, fx, fy);
  } else if (G.Plot_State.nb_pattern_to_plot == 1 && G.Plot_State.file_type.MIC && G.Raw_Readers.hkl_columns) {
    microstructure_points(G, fx, fy);
  } else if (G.Plot_Files.fichier_gvz_comm && G.Plot_Files.special_pat >= 1 && G.Plot_Files.special_pat <= std::min(G.Plot_State.Npat, G.Graviel_Params.MaxCourbes)) {
    // Only a labelled pattern that is still in the store and shown: a slot past the patterns
    // (the derived pattern, or one taken away) would name its points with the labelled
    // pattern's texts, which are not theirs (a plainly wrong identification).
    labelled_points(G, fx, fy);
  }
}

void identification_move(Graviel_Job& G, double fx, double fy) {
  double x = 0;
  get_position_curseur(G, "X", fx, x);
  if (x < G.Plot_Driver.first_X || x > G.Plot_Driver.last_X) return;
  if (!refinement_profile_shown(G)) return;
  // A profile file rewritten since it was read (a refinement run) is read again and redrawn. The
  // time is compared as its calendar fields are, down to the millisecond.
  std::error_code time_error;
  const auto t = std::filesystem::last_write_time(trim(G.Graviel_Params.data_file(1).name), time_error);
  const auto to_ms = [](std::filesystem::file_time_type f) { return std::chrono::floor<std::chrono::milliseconds>(f); };
  if (!time_error && to_ms(t) != to_ms(G.Data_Import.prf_file_time)) {
    G.Data_Import.prf_file_time = t;
    G.Plot_State.current_file_name = trim(G.Graviel_Params.data_file(1).name);
    G.Plot_State.Num_file_format = 101;
    G.Plot_State.Npat = 0;
    // The count of patterns read goes back with the store: the reader counts the file's patterns
    // onto it, and each re-read would add them again to a count of one file (plainly wrong).
    G.Plot_State.nb_pattern_to_plot = 0;
    lecture_rietveld_file(G);
    if (G.Plot_State.Lecture_ok) dessin(G);
  }
  // The ticks under the pointer, also in the picture just read again, drawn or not; only with the
  // four curves of a powder profile. A single-crystal result has no ticks: its slot 4 is the
  // derived pattern or holds nothing of this file, and its points would be highlighted and taken
  // into the derived pattern as reflections (a plainly wrong picture). The same holds for the
  // store a failed re-read leaves empty: the ticks of before would be taken into slot 1.
  if (!rietveld_prf(G)) return;
  int count = 0;
  affichage_hkl(G, "move", count, fx, fy);
}

}  // namespace graviel
