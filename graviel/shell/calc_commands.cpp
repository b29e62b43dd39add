// The calculation, points-selection and X-space commands and the calculations' services
// (calc_commands.h).
#include "graviel/shell/calc_commands.h"

#include "graviel/plotfiles/data_writers.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/conversions.h"
#include "graviel/calc/hkl_generation.h"
#include "graviel/calc/measurements.h"
#include "graviel/calc/pattern_arithmetic.h"
#include "graviel/calc/peak_search.h"
#include "graviel/calc/resolution.h"
#include "graviel/calc/resolution_file.h"
#include "graviel/dialogs/resolution_commands.h"
#include "graviel/fit/corvek.h"
#include "graviel/import/data_import.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/help_texts.h"
#include "graviel/plot/info_windows.h"
#include "graviel/plot/peak_editing.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/x_space.h"
#include "graviel/shell/calc_dialogs.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/shell/text_commands.h"
#include "graviel/shell/view_commands.h"
#include "text/fixed_format.h"
#include "platform/core/backend.h"
#include "platform/push_kit/push_kit.h"
#include "text/text_lines.h"

namespace graviel {
namespace {

void log_line(Graviel_Job& G, const std::string& t) {
  if (G.Plot_State.log_file) write_log_file(G, t);
}

// The result step: a stored result curve is drawn and can be selected and saved. The
// background-search flag is not set: the curve of a sum, difference or average (the
// supplementary slot) or of the derivative and the filters (the calculated curve) is no search
// result, and with the flag set the next peak or background search would remove the last loaded
// pattern as an earlier search result and write its own result over that pattern's data.
void result_step(Graviel_Job& G) {
  if (G.Plot_State.sup != 1) return;
  dessin(G);
  update_menu_item(113, 0);
  update_menu_item(117, 0);
  // The peak-search switch ends in the calculations as in the dispatcher's copy: the labels,
  // lists and background window no longer take the result curve's plot for a search's.
  G.Plot_State.peak_search = G.Calc_State.peaks_search_on = false;
  // The background-search flag is left as it is (see above).
}

// The result step with the result curve marked as drawn first. Only a stored curve is marked:
// without one (sup 0) the index Npat + sup names the last loaded pattern, which would be drawn
// from then on though nobody chose it (a plot of other data than intended).
void result_step_drawn(Graviel_Job& G) {
  if (G.Plot_State.sup == 1 && G.Plot_State.Npat + G.Plot_State.sup <= G.Graviel_Params.trace_pattern.extent(1)) G.Graviel_Params.trace_pattern(G.Plot_State.Npat + G.Plot_State.sup) = 1;
  result_step(G);
}

bool one_drawn_with_room(graviel::Graviel_Job& G) { return G.Plot_State.nb_pattern_to_plot == 1 && G.Plot_State.sup_file != 0; }

void multiply_patterns(Graviel_Job& G) {
  log_line(G, "> Multiply X and Y data by a given coefficient");
  for (int p = 1; p <= G.Plot_State.Npat + G.Plot_State.sup && p <= G.Graviel_Params.trace_pattern.extent(1); ++p) {
    if (!G.Graviel_Params.trace_pattern(p)) continue;
    enter_coef(G, p);
    if (!G.Plot_State.click_on_ok) break;  // a cancelled dialog ends the loop: later curves stay as they are
  }
  if (G.Plot_State.click_on_ok) dessin(G);
}

// The result file of the integrations of the current pattern: its title up to the first "."
// and "_INT"; for 9W6 raw data the comment's part after the last "\" and "_INT".
std::string integration_file_name(graviel::Graviel_Job& G) {
  const int q = G.Plot_State.num_file_on_screen >= 1 && G.Plot_State.num_file_on_screen <= G.Graviel_Params.MaxCourbes ? G.Plot_State.num_file_on_screen : 1;
  const std::string title = trim(G.Graviel_Params.data_file(q).title);
  const auto dot = title.find('.');
  if (dot != std::string::npos) return title.substr(0, dot) + "_INT";
  if (G.Plot_State.file_type.SC_9W6) {
    const std::string comment = trim(G.Graviel_Params.data_file(q).comment);
    const auto cut = comment.find_last_of('\\');
    if (cut != std::string::npos) return comment.substr(cut + 1) + "_INT";
  }
  return "gvl_integration.int";
}

void integration_command(Graviel_Job& G) {
  log_line(G, "> Integration calculation");
  G.Calc_State.create_Background = G.Menu_State.corvek_calcul = G.Calc_State.select_points = G.Peak_Editing.add_peaks = G.Peak_Editing.remove_peaks = false;
  G.Calc_State.selected_points_number = 0;
  G.Corvek.corvek_selected_point = 0;
  G.Calc_State.BG_num = 0;
  new_status(G);
  G.Calc_State.integration = true;
  G.Calc_State.selected_points_number = 0;
  open_integration_file(G, integration_file_name(G));
  dessin(G);
}

void x_space_case(Graviel_Job& G, int id, const char* line) {
  log_line(G, line);
  x_space_command(G, id);
}

void profile_fitting_command(Graviel_Job& G) {
  if (G.Text_Commands.help_files) {
    graviel_ins_text(G, "6.9 Profile fitting", "6.10", 19, 4);
    push_kit::Set_Foreground(0);  // the main window back in front of the guide's text
  }
  log_line(G, "> Fit calculation");
  G.View_Commands.trace_sigma = false;
  // The fit's data type is the profile-format code (INSTRM) the loader gave the current pattern.
  G.Corvek.itype = G.Graviel_Params.TV_format(std::clamp(G.Plot_State.num_file_on_screen, 1, G.Graviel_Params.MaxCourbes));
  if (G.Plot_State.Num_file_format == 100) G.Corvek.corvek_again = true;
  if (!G.Corvek.corvek_again) {
    const int q = G.Plot_State.file_type.SC_9W6 ? 1 : std::clamp(G.Plot_State.num_file_on_screen, 1, G.Graviel_Params.MaxCourbes);
    G.Calc_Commands.fit_file_name = G.Graviel_Params.data_file(q).name;
    // The format goes with the name: the Reload reads the fit's data file by it, and left unset
    // it would read that file with no format at all or with an earlier file's (the reload would
    // fail, or misread the file).
    G.Calc_Commands.fit_file_format = G.Plot_State.Num_file_format;
  }
  if (G.Plot_State.X_space != 1 && G.Plot_State.X_space != 6 && G.Plot_State.X_space != 7) {
    G.Plot_State.info_box = push_kit::Message_Box("=> Plot in 2Theta space !", "Graviel message: Corvek not available",
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    log_line(G, " => Corvek not available: Plot in 2Theta space !");
    return;
  }
  if (G.Corvek.corvek_again || G.Plot_State.peak_search) {
    if (G.Plot_State.data_2theta || G.Plot_State.data_single_crystal)
      cwl_corvek_procedure(G, "", 1);
    else
      tof_corvek_procedure(G);
    // The fit again on a fit file's values is for this command only: left set, every later fit
    // would start at once from those values on whatever pattern is shown, under the fit file's
    // data name (a fit of other data than the pattern shown).
    G.Corvek.corvek_again = false;
    return;
  }
  start_mouse_selection(G);  // the peaks of the fit are picked with the mouse
}

// ---- Result text windows by name ----
void open_text_window(Graviel_Job& G, const std::string& name, const std::string& title, double left, double top, double width,
                      double height, bool replace, bool monospaced) {
  auto& w = G.Calc_Commands.text_windows;
  const auto it = w.find(name);
  if (it != w.end() && platform::window(it->second)) {
    if (!replace) return;
    platform::close_window(it->second);
  }
  // A window written before it was placed takes the usual place.
  const Screen_Place place = width > 0.0 && height > 0.0 ? Screen_Place{left, top, width, height} : Screen_Place{};
  w[name] = text_window(cp1252_to_utf8(title), "", place, monospaced);
}

void write_text_window(Graviel_Job& G, const std::string& name, const std::string& line, int colour) {
  auto& w = G.Calc_Commands.text_windows;
  if (!w.count(name) || !platform::window(w[name])) open_text_window(G, name, name, 0, 0, 0, 0, false, false);
  const int h = w[name];
  if (platform::Window* win = platform::window(h)) {
    // The line written is the one after the last line end of the text, in its colour. The lines
    // are counted only where a colour is given or was given before: a window in the default
    // colour throughout is not counted again at each line.
    if (colour != 0 || !win->line_colours.empty()) {
      const auto k = static_cast<std::size_t>(std::count(win->text.begin(), win->text.end(), '\n'));
      if (colour != 0 || k < win->line_colours.size()) {
        if (win->line_colours.size() <= k) win->line_colours.resize(k + 1, 0);
        win->line_colours[k] = colour;
      }
    }
    win->text += cp1252_to_utf8(line) + "\n";
    platform::changed(h, platform::Change::Text);
  }
}

// A line of the peak search in its results window (a dropped peak's report): the window is
// made first when it does not exist, with a blank line.
void write_results_line(Graviel_Job& G, const std::string& line) {
  int& h = G.Info_Windows.peaks_window;
  if (h == 0 || platform::window(h) == nullptr) {
    h = text_window("Automatic peaks search results:", "", Screen_Place{0.6, 0.05, 0.4, 0.3});
    if (platform::Window* w = platform::window(h)) w->text += " \n";
  }
  if (platform::Window* w = platform::window(h)) {
    w->text += cp1252_to_utf8(line.substr(0, 128)) + "\n";
    platform::changed(h, platform::Change::Text);
  }
}

void close_results_window(Graviel_Job& G) {
  int& h = G.Info_Windows.peaks_window;
  if (h != 0 && platform::window(h)) platform::close_window(h);
  h = 0;
}

int show_file_window(const std::string& title, const std::string& path, double left, double top, double width,
                     double height) {
  return text_window(cp1252_to_utf8(title), file_window_text(path), Screen_Place{left, top, width, height});
}

// ---- Drawing on the plot, in the data units of the last redraw ----
double plot_x(Graviel_Job& G, double x) { return (x - G.Plot_Driver.first_X) * G.Plot_Driver.coef_gr_X + G.Plot_Driver.frame_left; }
double plot_y(Graviel_Job& G, double y) { return 1.0 - (G.Plot_Driver.frame_bottom - (y - G.Plot_Driver.first_y) * G.Plot_Driver.coef_gr_Y); }

void draw_data_line(Graviel_Job& G, int, double x1, double y1, double x2, double y2, int rgb) {
  platform::Window* w = platform::window(0);
  if (!w) return;
  w->drawing.colour = rgb;
  w->drawing.line(plot_x(G, x1), plot_y(G, y1), plot_x(G, x2), plot_y(G, y2));
  platform::changed(0, platform::Change::Drawing);
}

// The area of pattern p between points i1 and i2 above the integration's base line (points 2
// and 1 of the computed curve Npat+1), shaded in light grey. Limits outside the pattern, or a
// base line without its two points, draw nothing: they would be read out of range (a crash).
void filled_polygone(Graviel_Job& G, int p, int, int i1, int i2) {
  platform::Window* w = platform::window(0);
  const int base = G.Plot_State.Npat + 1;
  if (!w || p < 1 || p > G.Graviel_Params.MaxCourbes || i1 < 1 || i2 < i1 || i2 > G.Graviel_Params.nombre_de_points(p) ||
      base > G.Graviel_Params.MaxCourbes || G.Graviel_Params.nombre_de_points(base) < 2)
    return;
  std::vector<platform::Point> poly;
  for (int i = i1; i <= i2; ++i) {
    const double x = G.Graviel_Params.X(i, p);
    if (x < G.Plot_Driver.first_X || x > G.Plot_Driver.last_X) continue;
    poly.push_back({plot_x(G, x), plot_y(G, std::clamp(G.Graviel_Params.Y(i, p), G.Plot_Driver.first_y, G.Plot_Driver.last_y))});
  }
  // With no point of the interval inside the window the base line alone is drawn.
  poly.push_back({plot_x(G, G.Graviel_Params.X(2, base)), plot_y(G, G.Graviel_Params.Y(2, base))});
  poly.push_back({plot_x(G, G.Graviel_Params.X(1, base)), plot_y(G, G.Graviel_Params.Y(1, base))});
  poly.push_back(poly.front());
  const bool filled = w->drawing.filled;
  const int colour = w->drawing.colour;
  w->drawing.filled = true;
  w->drawing.colour = 0xC0C0C0;  // light grey
  w->drawing.polygon(poly);
  w->drawing.filled = filled;
  w->drawing.colour = colour;
  platform::changed(0, platform::Change::Drawing);
}

}  // namespace

void reload_data_file(Graviel_Job& G) {
  Resolution_File_Block& RF = G.Resolution_File;
  Settings_Block& S = G.Settings;
  log_line(G, "> Reload data file");
  std::string name = G.Calc_Commands.fit_file_name;
  int format = G.Calc_Commands.fit_file_format;
  if (G.Plot_State.file_type.CVX) {  // a fit file names its data file and format on its first two lines
    std::ifstream in(trim(G.Plot_State.current_file_name));
    std::string l1, l2;
    file_units::get_line(in, l1);
    file_units::get_line(in, l2);
    auto after_colon = [](const std::string& l) {
      const auto c = l.find(':');
      return c == std::string::npos ? std::string() : trim(adjustl(l.substr(c + 1)));
    };
    name = after_colon(l1);
    // The format number is read in free format: the first item after the ":".
    const std::vector<std::string> items = free_items(after_colon(l2));
    format = items.empty() ? 0 : read_int(items[0]).value_or(0);
  }
  // 9W6 raw data and INSTRM=14 banks are read again from the file last chosen of their kind.
  const bool raw_9w6 = G.Plot_State.file_type.SC_9W6, isis = G.Plot_State.file_type.INSTRM14;
  if (raw_9w6) name = G.Plot_State.scroll_name.raw;
  if (isis) name = G.Plot_State.scroll_name.INSTRM14;
  const int regions = G.Plot_Driver.nombre_de_regions_exclues;
  std::vector<std::pair<double, double>> limits;
  for (int i = 1; i <= regions && i <= G.Graviel_Params.ALOW.extent(1); ++i) limits.push_back({G.Graviel_Params.ALOW(i), G.Graviel_Params.AHIGH(i)});
  const bool in_regions = G.Plot_Driver.plot_in_excluded_regions;
  const int on_screen = G.Plot_State.num_file_on_screen;
  // The wavelengths, the resolution kind and file are kept across the reset.
  const double wave1 = S.alpha1, wave2 = S.alpha2, ratio = S.ratio_I;
  const int ireso = G.Resolution.IRESO;
  const std::string irf = RF.irf_file_name;
  reinitialisation(G);
  S.alpha1 = wave1, S.alpha2 = wave2, S.ratio_I = ratio;
  G.Resolution.IRESO = ireso;
  RF.irf_file_name = irf;
  if (!trim(RF.irf_file_name).empty()) read_irf_file(G, "no");
  G.Plot_State.Num_file_format = format;
  G.Plot_State.current_file_name = G.Plot_State.scroll_name.pattern = name;
  G.Calc_Commands.fit_file_name = name;
  G.Calc_Commands.fit_file_format = format;
  if (raw_9w6 || isis) {  // these data bring their own ranges
    G.Plot_Driver.plot_in_excluded_regions = false;
    G.Plot_Driver.nombre_de_regions_exclues = 0;
  } else {
    G.Plot_Driver.nombre_de_regions_exclues = static_cast<int>(limits.size());
    for (size_t i = 0; i < limits.size(); ++i) {
      G.Graviel_Params.ALOW(static_cast<int>(i) + 1) = limits[i].first;
      G.Graviel_Params.AHIGH(static_cast<int>(i) + 1) = limits[i].second;
    }
    G.Plot_Driver.plot_in_excluded_regions = in_regions;
  }
  log_line(G, "format   :" + fixfmt::I(format, 4));
  log_line(G, "file name:" + trim(name));
  G.Plot_State.file_type.SC_9W6 = raw_9w6;
  G.Plot_State.file_type.INSTRM14 = isis;
  G.Plot_State.num_file_on_screen = on_screen;
  // Every kind is read again from its file: the store's copies of pattern 1 are those of the
  // first pattern loaded, which need not be the file named here (a fit file opened alone, another
  // pattern drawn), and put back they would show another pattern under this name.
  lecture_fichier(G);
  if (!G.Plot_State.Lecture_ok) return;
  G.Plot_State.sup_file = G.Plot_State.Npat + 1 < G.Graviel_Params.MaxCourbes;
  dessin(G);
  modification_menus(G);
}

void close_result_windows(Graviel_Job& G) {
  for (const auto& [name, handle] : G.Calc_Commands.text_windows)
    if (platform::window(handle)) platform::close_window(handle);
  G.Calc_Commands.text_windows.clear();
}

void install_calc_services(Graviel_Job& G) {
  // The calculations call back into the shell on the run's job, which holds these services.
  Current_Graviel = &G;
  Calc_Services& s = G.Calc_State.calc_services;
  s.select_longueurdonde = [&G](int p) { select_longueurdonde(G, p); };
  s.coefficient_passage = [&G](int p) { coefficient_passage(G, p); };
  s.dialog_box_enter_integer = [&G](int& value, const std::string& what, int max) {
    dialog_box_enter_integer(G, value, what, max);
  };
  s.radio_dialog = radio_dialog;
  s.fields_dialog = fields_dialog;
  s.background_threshold_dialog = [&G] {
    dialog_box_background_threshold(G);
    return G.Plot_State.click_on_ok;
  };
  s.write_log_file = [&G](const std::string& line) { write_log_file(G, line); };
  s.write_results_line = [&G](const std::string& line) { write_results_line(G, line); };
  s.write_background_window = [&G](int n) { write_background_window(G, n); };
  s.write_peaks_window = [&G](int n) { write_peaks_window(G, n); };
  s.close_peaks_window = [&G] { close_results_window(G); };
  s.general_status_bar = [&G] { general_status_bar(G); };
  s.new_status = [&G] { new_status(G); };
  s.dessin = [&G] { dessin(G); };
  s.trace_patterns = [&G] { trace_patterns_in_main_window(G); };
  s.modification_menus = [&G] { modification_menus(G); };
  s.calcul_extrema = [&G] { calcul_extrema(G); };
  s.open_text_window = [&G](const std::string& name, const std::string& title, double left, double top, double width,
                          double height, bool replace, bool monospaced) {
    open_text_window(G, name, title, left, top, width, height, replace, monospaced);
  };
  s.write_text_window = [&G](const std::string& name, const std::string& line, int colour) {
    write_text_window(G, name, line, colour);
  };
  s.draw_data_line = [&G](int context, double x1, double y1, double x2, double y2, int rgb) {
    draw_data_line(G, context, x1, y1, x2, y2, rgb);
  };
  s.filled_polygone = [&G](int p, int n, int i1, int i2) { filled_polygone(G, p, n, i1, i2); };
  s.fit_all_points_dialog_box = [] {
    int all = 0;
    fit_all_points_dialog_box(all);
    return all == 1;
  };
  s.fit_points_dialog_box = [&G] { fit_points_dialog_box(G); };
  s.fields_and_list_dialog = [&G](const std::string& title, const std::vector<std::pair<std::string, std::string>>& fields,
                                  const std::vector<std::string>& list, int selection) {
    return hkl_generation_dialog(G, title, fields, list, selection);  // the hkl list generation's dialog
  };
  s.show_file_window = show_file_window;
}

void enter_wavelength(Graviel_Job& G) {
  log_line(G, "> Enter wavelength (A)");
  G.Calc_Dialogs.same_for_all = false;
  G.Plot_State.click_on_ok = true;
  if (G.Plot_State.nb_pattern_to_plot > 1) {
    dialog_box_same_for_all(G, "wavelength");
    if (!G.Plot_State.click_on_ok) return;
  }
  const int n = std::min(G.Plot_State.Npat + G.Plot_State.sup, static_cast<int>(G.Graviel_Params.trace_pattern.extent(1)));
  for (int p = 1; p <= n; ++p) {
    if (!G.Graviel_Params.trace_pattern(p)) continue;
    select_longueurdonde(G, p);
    if (G.Calc_Dialogs.same_for_all) {
      // Only a wavelength entered is passed on: after a cancel the first pattern's old value would
      // overwrite the wavelengths of the other patterns.
      if (G.Calc_State.wl != 0)
        for (int q = p + 1; q <= n; ++q)
          if (G.Graviel_Params.trace_pattern(q)) G.Graviel_Params.longueur_d_onde(q) = G.Graviel_Params.longueur_d_onde(p);
      break;
    }
  }
}

void automatic_peak_search(Graviel_Job& G) {
  log_line(G, "> Automatic peak search procedure:");
  if (G.Plot_State.peak_search || G.Plot_State.background_search) --G.Plot_State.Npat;  // the previous results go
  G.Plot_State.peak_search = G.Plot_State.background_search = false;
  if (!one_drawn_with_room(G)) return;
  G.Plot_State.peak_search = G.Calc_State.peaks_search_on = true;
  G.Peak_Editing.peaks_from_search = true;  // the add and remove modes edit the found peaks
  G.Plot_State.click_on_ok = false;
  dialog_box_peak_thresholds(G);
  if (!G.Plot_State.click_on_ok) {
    G.Plot_State.peak_search = G.Calc_State.peaks_search_on = false;
    return;
  }
  automatic_search(G);
  if (!G.Plot_State.peak_search) return;
  if (G.Plot_State.Npat == 2) dessin(G);
  for (int item : {113, 415, 416, 417, 801}) update_menu_item(item, 0);
  if (G.Plot_State.X_space == 1 && G.Plot_State.data_2theta) update_menu_item(802, 0);
}

void automatic_background(Graviel_Job& G) {
  log_line(G, "> Automatic search for background points: ");
  if (G.Plot_State.peak_search || G.Plot_State.background_search) --G.Plot_State.Npat;
  // The automatic-search flag of an earlier peak search goes with the peak-search flag: left set,
  // the background points found are taken for peaks (their window stays empty, 406 finds none to
  // save, and the add and remove modes edit the peak list), a wrong result.
  G.Plot_State.peak_search = G.Calc_State.peaks_search_on = false;
  G.Plot_State.click_on_ok = false;
  dialog_box_background_threshold(G);
  if (!G.Plot_State.click_on_ok) {
    G.Plot_State.background_search = G.Calc_State.auto_background_search = false;
    return;
  }
  G.Plot_State.background_search = true;
  automatic_search(G);
  if (G.Plot_State.Npat == 2) dessin(G);
  for (int item : {113, 415, 416, 417}) update_menu_item(item, 0);
  G.Calc_State.auto_background_search = true;
}

// Background points (405) or peaks (407) picked with the mouse from now on.
void select_points_mode(Graviel_Job& G, bool background) {
  log_line(G, background ? "> Select background points" : "> Select points");
  G.Calc_State.select_points = G.Menu_State.corvek_calcul = G.Calc_State.integration = G.Calc_State.create_Background = G.Peak_Editing.add_peaks = G.Peak_Editing.remove_peaks = false;
  // The points of the other kind picked so far are offered for saving before they are dropped.
  if (background) {
    save_selected_points(G);
    G.Calc_State.selected_points_number = 0;
  } else {
    save_background_points(G);
    G.Calc_State.BG_num = 0;
  }
  G.Corvek.corvek_selected_point = 0;
  (background ? G.Calc_State.create_Background : G.Calc_State.select_points) = true;
  G.Peak_Editing.peaks_from_search = false;
  new_status(G);
  dessin(G);
  G.Plot_State.peak_search = !background;
  G.Calc_State.peaks_search_on = false;
  G.Plot_State.background_search = background;
  G.Calc_State.auto_background_search = false;
}

void cancel_peak_display(Graviel_Job& G) {
  log_line(G, "> Cancel display of peak/background points");
  G.Plot_State.sup = G.Calc_State.selected_points_number = G.Calc_State.BG_num = G.Peak_Editing.edited_points_count = 0;
  G.Calc_State.select_points = G.Calc_State.create_Background = false;
  if (G.Plot_State.Npat <= 1) return;
  --G.Plot_State.Npat;
  if (G.Plot_State.Npat == 1) G.Plot_State.num_file_on_screen = 1;
  // The automatic-search flag goes with the two search flags: left set, the reflexion texts
  // (801 stays enabled) would label the last data pattern as the peaks found (a wrong result).
  G.Plot_State.peak_search = G.Calc_State.peaks_search_on = G.Plot_State.background_search = false;
  for (int item : {113, 415, 416, 417}) update_menu_item(item, 1);
  dessin(G);
}

const std::vector<std::pair<int, std::function<void(Graviel_Job&)>>>& calculation_cases() {
  static const std::vector<std::pair<int, std::function<void(Graviel_Job&)>>> cases = {
      {401, [](Graviel_Job& G) { automatic_peak_search(G); }},
      {404, [](Graviel_Job& G) { automatic_background(G); }},
      {405, [](Graviel_Job& G) { select_points_mode(G, true); }},
      {407, [](Graviel_Job& G) { select_points_mode(G, false); }},
      {417, [](Graviel_Job& G) { cancel_peak_display(G); }},
      {501, [](Graviel_Job& G) { enter_wavelength(G); }},
      {502, [](Graviel_Job& G) { x_space_case(G, 502, "> Plot in 2Theta/tof/energy space"); }},
      {503, [](Graviel_Job& G) { x_space_case(G, 503, "> Plot in Q space"); }},
      {504, [](Graviel_Job& G) { x_space_case(G, 504, "> Plot in d space"); }},
      {505, [](Graviel_Job& G) { x_space_case(G, 505, "> Plot in sin(Theta)/l space"); }},
      {506, [](Graviel_Job& G) { x_space_case(G, 506, "> Plot in 1/d space"); }},
      {507, [](Graviel_Job& G) { change_x_space_from_x1_to_x2(G); }},
      {512,
       [](Graviel_Job& G) {
         G.Calc_State.change_wl = true;
         change_wave_length(G);
         G.Calc_State.change_wl = false;
         if (G.Plot_State.click_on_ok) dessin(G);
       }},
      {601,
       [](Graviel_Job& G) {
         log_line(G, "> Add Y data");
         if (!G.Plot_State.sup_file) return;
         addition(G);
         result_step(G);
       }},
      {602,
       [](Graviel_Job& G) {
         log_line(G, "> Plot difference curve");
         if (!G.Plot_State.sup_file) return;
         if (G.Plot_State.nb_pattern_to_plot == 2) soustraction(G, " ");
         result_step(G);
       }},
      {603,
       [](Graviel_Job& G) {
         log_line(G, "> Plot averaged curve");
         if (!G.Plot_State.sup_file) return;
         moyenne(G);
         result_step(G);
       }},
      {604, [](Graviel_Job& G) { multiply_patterns(G); }},
      {605,
       [](Graviel_Job& G) {
         log_line(G, "> Plot derivatived curve");
         if (!one_drawn_with_room(G)) return;
         calcul_derivative(G);
         result_step_drawn(G);
       }},
      {606,
       [](Graviel_Job& G) {
         log_line(G, "> Plot smoothed curve");
         if (!one_drawn_with_room(G)) return;
         calcul_smoothing(G);
         if (G.Plot_State.click_on_ok) result_step_drawn(G);
       }},
      {607,
       [](Graviel_Job& G) {
         log_line(G, "> Plot Fourier filtered curve");
         if (!one_drawn_with_room(G)) return;
         calcul_fourier_filtering(G);
         if (G.Plot_State.click_on_ok) result_step_drawn(G);
       }},
      {608,
       [](Graviel_Job& G) {
         log_line(G, "> Normalization of data");
         data_normalization(G);
         if (G.Plot_State.click_on_ok) dessin(G);
       }},
      {610,
       [](Graviel_Job& G) {
         log_line(G, "> Centroid calculation");
         G.Calc_State.centroide = true;
         dessin(G);
         G.Calc_State.centroide = false;
       }},
      {611, [](Graviel_Job& G) { integration_command(G); }},
      {612, [](Graviel_Job& G) { profile_fitting_command(G); }},
      {613, [](Graviel_Job& G) { reload_data_file(G); }},
      {616, [](Graviel_Job& G) { log_line(G, "> Automatic fit of a single peak:"); fit_single_peak_procedure(G, ""); }},
      {617, [](Graviel_Job& G) { log_line(G, "> Automatic fit of a cupper Kalpha doublet:"); fit_single_peak_procedure(G, "CU"); }},
      {618, [](Graviel_Job& G) { log_line(G, "> Automatic fit of a molybenum Kalpha doublet:"); fit_single_peak_procedure(G, "MO"); }},
      {619, [](Graviel_Job& G) { log_line(G, "> Automatic fit of a cobalt Kalpha doublet:"); fit_single_peak_procedure(G, "CO"); }},
      {620, [](Graviel_Job& G) { log_line(G, "> Automatic fit of a iron Kalpha doublet:"); fit_single_peak_procedure(G, "FE"); }},
      {621,
       [](Graviel_Job& G) {
         log_line(G, "> Background points selection:");
         background_points_selection(G);
       }},
      {622,
       [](Graviel_Job& G) {
         log_line(G, "> Remove background contribution:");
         remove_background_contribution(G);
       }},
      {623, [](Graviel_Job& G) { log_line(G, "> FWHM calculation (Caglioti formula)"); fwhm_calculation(G); }},
      {624, [](Graviel_Job& G) { log_line(G, "> IRF calculation"); G.Resolution.IRESO = 1; irf_calculation(G); }},
      {625, [](Graviel_Job& G) { log_line(G, "> Select and read IRF file"); select_irf_file(G, "calc"); }},
      {626,
       [](Graviel_Job& G) {
         log_line(G, "> Linear fit of microstructural data");
         linear_fit(G);
       }},
      {1006,
       [](Graviel_Job& G) {
         log_line(G, " > Hkl list generation:");
         hkl_generation(G);
       }},
  };
  return cases;
}

}  // namespace graviel
