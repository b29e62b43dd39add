// Lists of the reflections inside the X window (reflection_lists.h).
#include "graviel/plot/reflection_lists.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <fstream>
#include <sstream>
#include <string>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/legends.h"
#include "graviel/plot/plot_driver.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "platform/core/backend.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr int List_Unit = 76;
constexpr double Pi = 3.14159265358979323846;

void message(graviel::Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message:", platform::Buttons_OK, platform::Icon_Exclamation);
}

bool excluded(Graviel_Job& G, double x) {
  for (int r = 1; r <= G.Plot_Driver.nombre_de_regions_exclues && r <= G.Graviel_Params.ALOW.extent(1); ++r)
    if (x >= G.Graviel_Params.ALOW(r) && x <= G.Graviel_Params.AHIGH(r)) return true;
  return false;
}

bool listed(Graviel_Job& G, double x) { return x >= G.Plot_Driver.first_X && x <= G.Plot_Driver.last_X && !(G.Plot_Driver.nombre_de_regions_exclues > 0 && excluded(G, x)); }

std::string k_text(Graviel_Job& G, const Reflection_Record& h) {
  if (h.i_vk >= 1 && h.i_phase >= 1 && h.i_phase <= G.Graviel_Params.vecteur_k.extent(1) && h.i_vk <= G.Graviel_Params.vecteur_k.extent(2))
    return fixfmt::pad(G.Graviel_Params.vecteur_k(h.i_phase, h.i_vk), 32);
  return std::string(32, ' ');
}

// A list that cannot be written is told and not shown: its window and the "stored" message would
// show an earlier file as this list (a failure reported as success).
bool open_list(graviel::Graviel_Job& G, const std::string& name) {
  if (open_output_unit(G, List_Unit, name, file_units::Mode::Replace) == file_units::IO_OK) return true;
  message(G, " => Error writing file: " + name + " (" + output_failure_reason(G, List_Unit) + ")");
  return false;
}

// Writes the line without its trailing blanks (and into the log when it is on).
void put(Graviel_Job& G, const std::string& line) {
  const std::string t = fixfmt::trimmed(line);
  file_units::write_line(List_Unit, t);
  if (G.Plot_State.log_file) write_log_file(G, t);
}

// Writes a header line to the file alone: only the list's own lines go to the log.
void put_header(const std::string& line) { file_units::write_line(List_Unit, fixfmt::trimmed(line)); }

// Closes the list; false (with the message) when it could not be written, the earlier file kept.
bool close_list(graviel::Graviel_Job& G, const std::string& name) {
  if (file_units::close(List_Unit) == file_units::IO_OK) return true;
  message(G, " => Error writing file: " + name + " (" + output_failure_reason(G, List_Unit) + ")");
  return false;
}

}  // namespace

bool cvx_file_shown(Graviel_Job& G) { return G.Data_Import.cvx_loaded && G.Graviel_Params.data_file(1).format == 100; }

double shown_wavelength(Graviel_Job& G) {
  if (G.Plot_State.nb_pattern_to_plot == 1 && G.Plot_State.num_file_on_screen >= 1) return G.Graviel_Params.longueur_d_onde(G.Plot_State.num_file_on_screen);
  for (int p = 1; p <= G.Plot_State.Npat && p <= G.Graviel_Params.trace_pattern.extent(1); ++p)
    if (G.Graviel_Params.trace_pattern(p)) {
      G.Reflection_Lists.first_file_on_screen = p;
      return G.Graviel_Params.longueur_d_onde(p);
    }
  const int p = G.Reflection_Lists.first_file_on_screen;
  return p >= 1 && p <= G.Graviel_Params.longueur_d_onde.extent(1) ? G.Graviel_Params.longueur_d_onde(p) : 0.0;
}

// " [d = " d " A]", d with 4 decimals in 12 columns moved to the left of its field.
std::string d_text(double x, double lambda) {
  const double d = lambda / (2.0 * std::sin(x * Pi / 360.0));
  return " [d = " + fixfmt::pad(adjustl(fixfmt::F(d, 12, 4)), 12) + " A]";
}

// The position and d label of reflection i by the settings of its phase.
std::string phase_label(Graviel_Job& G, int i, int j, double lambda) {
  const int p = i <= G.Graviel_Params.H_ref.extent(1) ? G.Graviel_Params.H_ref(i).i_phase : 0;
  const bool pos = p >= 1 && p <= G.Graviel_Params.write_position_reflexion.extent(1) && G.Graviel_Params.write_position_reflexion(p);
  const bool dd = p >= 1 && p <= G.Graviel_Params.write_d_reflexion.extent(1) && G.Graviel_Params.write_d_reflexion(p);
  const std::string x = fixfmt::F(G.Graviel_Params.X(i, j), 12, 4);
  if (pos && dd) return x + d_text(G.Graviel_Params.X(i, j), lambda);
  if (pos) return x;
  if (dd) return d_text(G.Graviel_Params.X(i, j), lambda);
  return "";
}

void display_reflexion_text(Graviel_Job& G, platform::Drawing& d) {
  const double lambda = shown_wavelength(G);
  const bool tavrel_profile = refinement_profile_shown(G);  // a file of format 101, a reflection list over it or not
  const bool prf = tavrel_profile && !G.Menu_State.reflexion_file;
  // Refinement, Jana, Rietan and CIF profiles draw their reflections as pattern 4; a
  // microstructure plot labels the points of the pattern shown, at their own heights.
  const bool mic = G.Plot_State.file_type.MIC;
  const bool labelled = G.Plot_Files.fichier_gvz_comm && G.Plot_Files.special_pat >= 1;  // a plot file's texts per point
  const bool rietveld = tavrel_profile || (G.Plot_State.file_type.RIETVELD &&
                                            (G.Plot_State.prof_fit_type.JANA2000_2006 ||
                                             G.Plot_State.prof_fit_type.Rietan2000 || G.Plot_State.prof_fit_type.CIF));
  const bool profile = !G.Menu_State.reflexion_file && rietveld;
  // A reflection list read over a profile plot is labelled before the peaks of a search.
  const bool list_over_profile = G.Menu_State.reflexion_file && rietveld;
  int j = mic           ? G.Plot_State.num_file_on_screen
          : profile     ? 4
          : list_over_profile ? G.Plot_State.nb_pattern_to_plot + 1
          : G.Calc_State.peaks_search_on ? G.Plot_State.Npat
          : cvx_file_shown(G) ? 5
          : labelled        ? G.Plot_Files.special_pat
                            : G.Plot_State.nb_pattern_to_plot + 1;
  if (j < 1 || j > G.Graviel_Params.MaxCourbes) return;
  const bool search_peaks = !mic && !profile && !list_over_profile && G.Calc_State.peaks_search_on;  // j holds the peaks found
  // The reflection records describe pattern j: a profile's reflections, a microstructure plot's
  // points, a plot file's texts, the texts of a reflection list read from a file. Other patterns
  // (the peaks of a search, a Corvek file's peaks) take no record: the records there are those
  // of another file's reflections, whose texts and phases would label these points (a plainly
  // wrong label).
  const bool list = G.Menu_State.reflexion_file && j == G.Plot_State.nb_pattern_to_plot + 1;
  // With fewer than four curves (a single-crystal profile file loads one or three) slot 4 is no
  // reflection list of the file: beyond the loaded and derived patterns its points are what an
  // earlier file left there, and labelled they would show that file's positions; as the derived
  // pattern its points are the ones picked, and the records, which follow pattern 1's points,
  // would give them the texts of other reflections (plainly wrong labels).
  if (profile && j > G.Plot_State.Npat + G.Plot_State.sup) return;
  const bool profile_records = profile && G.Plot_State.Npat >= 4;
  const bool records = profile_records || mic || (labelled && j == G.Plot_Files.special_pat) || list;
  auto indices_on = [&G](int p) {
    return p >= 1 && p <= G.Graviel_Params.write_indices_reflexion.extent(1) && G.Graviel_Params.write_indices_reflexion(p) != 0;
  };
  const int n1 = G.Graviel_Params.nombre_de_points(1);
  int skip = 0;
  // The (hkl) font, angle and colour of the settings.
  const Write_Switch& font = G.Plot_State.indices_hkl;
  use_font(d, font.font, font.color);
  d.text_angle = font.rotation;
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(j); ++i) {
    const Reflection_Record h = records && i <= G.Graviel_Params.H_ref.extent(1) ? G.Graviel_Params.H_ref(i) : Reflection_Record{};
    if (h.i_wave == 2) continue;
    if (prf && !indices_on(h.i_phase) && !G.Reflection_Lists.write_position) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    if (G.Plot_Driver.nombre_de_regions_exclues > 0 && excluded(G, G.Graviel_Params.X(i, j))) continue;
    const double x = (G.Graviel_Params.X(i, j) - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X + G.Plot_Driver.frame_left;
    if (x < G.Plot_Driver.frame_left || x > G.Plot_Driver.frame_right) continue;
    double y = G.Plot_Driver.frame_bottom - (G.Graviel_Params.Y(i, j) - G.Plot_Driver.first_y) * G.Plot_Driver.coef_gr_Y;
    if (!mic && !labelled) {
      int m = n1 + 1;
      for (int k = 2; k <= n1; ++k)
        if (G.Graviel_Params.X(k, 1) > G.Graviel_Params.X(i, j)) {
          m = k;
          break;
        }
      double top = -std::numeric_limits<double>::max();
      // Pattern 2 counts as the calculated curve only when it is a loaded pattern: with one
      // pattern shown it is the reflection list itself (or a slot left over), whose values at
      // the observed curve's index are no intensity (a plainly wrong height).
      auto consider = [&](int k, int p) {
        if (k >= 1 && k <= n1 && p <= G.Plot_State.Npat) top = std::max(top, G.Graviel_Params.Y(k, p));
      };
      consider(m, 1);
      consider(m, 2);
      consider(m - 1, 1);
      consider(m - 2, 1);
      if (top == -std::numeric_limits<double>::max()) top = G.Graviel_Params.Y(i, j);
      if (G.Plot_State.indices_hkl.write || G.Reflection_Lists.write_position) G.Graviel_Params.Y(i, j) = top;
      y = G.Plot_Driver.frame_bottom - (top - G.Plot_Driver.first_y) * G.Plot_Driver.coef_gr_Y;
      if (y < G.Plot_Driver.frame_top) y = 1.2 * G.Plot_Driver.frame_top;
    }
    std::string label;
    const bool raw_space = lambda >= G.Plot_State.eps && G.Plot_State.X_space == 1;
    if (!G.Plot_State.indices_hkl.write) {
      if (!G.Reflection_Lists.write_position) {
        // Without a wavelength no d is written: it would read 0 (a plainly wrong figure).
        if (G.Calc_State.peaks_search_on && G.Settings.peak_search_write_d && lambda >= G.Plot_State.eps) label = d_text(G.Graviel_Params.X(i, j), lambda).substr(1);
      } else if (!raw_space) {
        label = fixfmt::F(G.Graviel_Params.X(i, j), 12, 4);
      } else if (search_peaks) {
        label = fixfmt::F(G.Graviel_Params.X(i, j), 12, 4) + (G.Settings.peak_search_write_d ? d_text(G.Graviel_Params.X(i, j), lambda) : "");
      } else {
        label = phase_label(G, i, j, lambda);
      }
      if (tavrel_profile && !G.Reflection_Lists.write_position) label.clear();  // a reflection list over it too
    } else {
      label = trim(h.hkl);
      for (int k = i + 1; k <= G.Graviel_Params.nombre_de_points(j); ++k) {
        const int pk = records && k <= G.Graviel_Params.H_ref.extent(1) ? G.Graviel_Params.H_ref(k).i_phase : 0;
        if (std::fabs(G.Graviel_Params.X(k, j) - G.Graviel_Params.X(i, j)) < 1.0e-5 && indices_on(pk)) {
          label = trim(label) + "  " + trim(G.Graviel_Params.H_ref(k).hkl);
          ++skip;
        }
      }
      if (profile && h.i_vk != 0) label += " + k" + fixfmt::I(h.i_vk, h.i_vk < 10 ? 1 : 2);
      if (!prf && !G.Menu_State.reflexion_file && !indices_on(h.i_phase)) label.clear();
      if (G.Reflection_Lists.write_position) {
        const std::string second = raw_space ? phase_label(G, i, j, lambda) : fixfmt::F(G.Graviel_Params.X(i, j), 12, 4);
        label = trim(label) + "  " + trim(second);
      }
    }
    // Trailing blanks off: a position keeps the leading blanks of its 12 columns.
    const std::string t = trim(label);
    if (!t.empty()) d.text(x - 0.01, 1.0 - (y - 0.025), cp1252_to_utf8(t));
  }
  d.text_angle = 0;
}

void liste_hkl(Graviel_Job& G) {
  const std::string name = "bragg.hkl";
  const bool xtal = G.Data_Import.single_crystal_prf;
  const int j = xtal ? 1 : 4;
  if (!open_list(G, name)) return;
  // Slot j holds no loaded pattern: its points are whatever an earlier file left there, and
  // listing them would give reflections of another file (a plainly wrong list). The list stays
  // empty.
  const int points = G.Plot_State.Npat < j ? 0 : G.Graviel_Params.nombre_de_points(j);
  auto v = [](double x) { return fixfmt::X(1) + fixfmt::F(x, 12, 4); };
  // The second intensity is pattern 2's only when it is loaded: beyond the loaded patterns slot 2
  // holds an earlier file's curve or the points picked, which would be listed as this
  // reflection's F2calc (a plainly wrong value); 0 is written instead.
  auto second = [&G](int i) { return G.Plot_State.Npat >= 2 ? G.Graviel_Params.Y(i, 2) : 0.0; };
  for (int i = 1; i <= points; ++i) {
    if (!listed(G, G.Graviel_Params.X(i, j))) continue;
    const Reflection_Record& h = i <= G.Graviel_Params.H_ref.extent(1) ? G.Graviel_Params.H_ref(i) : Reflection_Record{};
    const std::string tail =
        fixfmt::X(3) + fixfmt::pad(h.hkl, 24) + fixfmt::X(1) + fixfmt::I(h.i_phase, 2) + fixfmt::X(4) + k_text(G, h);
    const std::string number = fixfmt::X(1) + fixfmt::I(i, 6);
    if (!xtal && G.Plot_State.prof_fit_type.CIF)
      put(G, number + v(G.Graviel_Params.X(i, j)) + tail + k_columns(h));
    else if (!xtal)
      put(G, number + v(G.Graviel_Params.X(i, j)) + tail);
    else if (G.Data_Import.plot_flipping_ratio)
      put(G, fixfmt::X(2) + v(G.Graviel_Params.X(i, 1)) + v(G.Graviel_Params.Y(i, 1)) + v(second(i)) + tail);
    else if (G.Data_Import.plot_intensity_stl)
      put(G, number + v(G.Graviel_Params.X(i, 1)) + v(G.Graviel_Params.Y(i, 1)) + v(second(i)) + tail);
    else
      put(G, number + v(G.Graviel_Params.X(i, 1)) + v(G.Graviel_Params.Y(i, 1)) + tail);
  }
  if (!close_list(G, name)) return;
  static const char* const header[] = {
      " number  Bragg position     ( h k l)             phase    kx  ky  kz",
      " number  Q (\xC5-1)            ( h k l)             phase    kx  ky  kz",
      " number  d (\xC5)              ( h k l)             phase    kx  ky  kz",
      " number  sinTheta/lambda    ( h k l)             phase    kx  ky  kz",
      " number  1/d (\xC5-1)          ( h k l)             phase    kx  ky  kz"};
  std::string title = header[G.Plot_State.X_space >= 1 && G.Plot_State.X_space <= 5 ? G.Plot_State.X_space - 1 : 0];
  if (xtal && G.Data_Import.plot_flipping_ratio)
    title = " number   R+/-_obs     R+/-_calc ( h k l)       phase    kx  ky  kz";
  else if (xtal && G.Data_Import.plot_intensity_stl)
    title = " number   sinTheta/lambda       F2obs        F2calc    ( h k l)       phase    kx  ky  kz";
  else if (xtal)
    title = " number   F2obs        F2calc    ( h k l)       phase    kx  ky  kz";
  replace_file_window(G.Reflection_Lists.liste_hkl_window, title, name, Screen_Place{0.4, 0.05, 0.57, 0.35});
}

void display_liste_reflexions(Graviel_Job& G) {
  const std::string name = "reflections_positions.lst";
  const bool prf = refinement_profile_shown(G);  // a file of format 101
  const double lambda0 = shown_wavelength(G);
  if (!open_list(G, name)) return;
  if (lambda0 < G.Plot_State.eps)
    put_header(" number  2Theta(deg.)        intensity");
  else if (prf)
    put_header(" number  2Theta(deg.)             d(\xC5)           Q(\xC5-1)   sin_Th/l (A-1)        1/d (A-1)        wave");
  else
    put_header(" number  2Theta(deg.)             d(\xC5)           Q(\xC5-1)   sin_Th/l (A-1)        i/d (A-1)        intensity");
  put_header(std::string(110, '-'));
  std::string refusal;
  if (G.Data_Import.single_crystal_prf)
    refusal = "! Option not available with single crystal data !";
  else if (G.Plot_State.prof_fit_type.Rietan2000)
    refusal = "! Option not available with Rietan2000 data !";
  else if (G.Plot_State.prof_fit_type.JANA2000_2006)
    refusal = "! Option not available with Jana2000/Jana2006 data !";
  if (!refusal.empty()) {
    close_list(G, name);
    message(G, refusal);
    return;
  }
  int j = G.Reflection_Lists.previous_list_pattern;
  if (prf)
    j = 4;
  else if (cvx_file_shown(G))
    j = 5;
  else if (G.Calc_State.peaks_search_on)
    j = 2;
  G.Reflection_Lists.previous_list_pattern = j;
  // Without four curves slot 4 is no reflection list of the file but a derived pattern: the
  // records' wavelengths belong to other points and would give them a wrong d (a plainly wrong
  // value).
  const bool own_records = rietveld_prf(G);
  // The slot of the call before may hold no loaded pattern any more: its points are what an
  // earlier file left there, and listing them would give positions of another file (a plainly
  // wrong list).
  if (j >= 1 && j <= G.Plot_State.Npat + G.Plot_State.sup && j <= G.Graviel_Params.MaxCourbes) {
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(j); ++i) {
      const double x = G.Graviel_Params.X(i, j);
      if (!listed(G, x)) continue;
      // A fitted peak's integrated intensity; else the point's height.
      const bool fitted = j == 5 && cvx_file_shown(G) && i <= static_cast<int>(G.Pattern_Readers.cvx_peaks.size());
      const double intensity = fitted ? G.Pattern_Readers.cvx_peaks[static_cast<std::size_t>(i - 1)].intensity : G.Graviel_Params.Y(i, j);
      const double lambda = own_records && i <= G.Graviel_Params.H_ref.extent(1) ? G.Graviel_Params.H_ref(i).wave : lambda0;
      std::string line = fixfmt::X(1) + fixfmt::I(i, 3);
      auto add = [&](double v) { line += fixfmt::X(1) + fixfmt::F(v, 16, 5); };
      if (lambda >= G.Plot_State.eps) {
        const double s = std::sin(x * Pi / 360.0), d = lambda / (2.0 * s);
        for (double v : {x, d, 4.0 * Pi * s / lambda, s / lambda, 1.0 / d, prf ? lambda : intensity}) add(v);
      } else {
        add(x);
        add(intensity);
      }
      put(G, line);
    }
  }
  if (!close_list(G, name)) return;
  replace_file_window(G.Reflection_Lists.reflexions_list_window, "Reflections positions list:", name, Screen_Place{0.3, 0.05, 0.65, 0.45});
  message(G, "! Position list is stored in the \"" + name + "\" file");
}

}  // namespace graviel
