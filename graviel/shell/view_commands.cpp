// The display commands (view_commands.h).
#include "graviel/shell/view_commands.h"

#include <algorithm>
#include <optional>
#include <string>

#include "graviel/calc/calc_state.h"
#include "graviel/calc/conversions.h"
#include "graviel/calc/pattern_arithmetic.h"
#include "graviel/import/data_import.h"
#include "graviel/plot/peak_editing.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/point_picking.h"
#include "graviel/plot/y_scales.h"
#include "graviel/shell/calc_dialogs.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/log_status.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/menu_state.h"
#include "graviel/shell/plot_state.h"
#include "graviel/shell/settings.h"
#include "lib/text/fixed_format.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr int Frame_Width_Dialog = 3570;
constexpr int Grid_Dialog = 3573;

void log_line(const std::string& t) {
  if (log_file) write_log_file(t);
}

void redraw_if_loaded() {
  if (Npat >= 1) dessin();
}

// Toggles a switch, logs the line of its new state and redraws.
void toggle(bool& flag, const char* on_line, const char* off_line) {
  flag = !flag;
  if (on_line) log_line(flag ? on_line : off_line);
  dessin();
}

void frame_width_dialog() {
  click_on_ok = false;
  if (pull_kit::WDialogLoad(Frame_Width_Dialog)) {
    pull_kit::WDialogSelect(Frame_Width_Dialog);
    pull_kit::WDialogPutReal(102, frame_width);
    pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
    if (pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1) {
      double w = frame_width;
      pull_kit::WDialogGetReal(102, w);
      frame_width = std::clamp(w, 0.2, 0.8);
      click_on_ok = true;
    }
    pull_kit::WDialogUnload(Frame_Width_Dialog);
  }
  log_line("> Enter frame width:" + fixfmt::F(frame_width, 6, 2));  // logged after a cancel too
  if (click_on_ok) dessin();
}

void frame_step(double delta) {
  frame_width = std::clamp(frame_width + delta, 0.2, 0.8);
  if (Npat >= 1 && nb_pattern_to_plot >= 1) {
    dessin();
  } else {
    warning_no_file();
  }
}

void excluded_regions_command() {
  dialog_box_enter_integer(nombre_de_regions_exclues, "excluded regions", 10);
  plot_in_excluded_regions = true;
  if (!click_on_ok) return;
  plot_in_excluded_regions = false;
  if (nombre_de_regions_exclues != 0) {
    dialog_box_excluded_regions();
    if (click_on_ok) dessin();
  } else {
    dessin();
  }
  if (log_file) {
    write_log_file("> Excluded regions:" + fixfmt::I(nombre_de_regions_exclues, 3));
    for (int i = 1; i <= nombre_de_regions_exclues; ++i)
      write_log_file(fixfmt::F(ALOW(i), 12, 4) + fixfmt::F(AHIGH(i), 12, 4));
  }
}

// A Y-scale command: nothing when its scale is current; else logged and applied (Y(Q).Q2 only
// in Q space).
void y_scale_case(bool current, const char* line, void (*apply)(const std::string&), bool q_only = false) {
  if (current) return;
  log_line(line);
  if (q_only && X_space != 2) return;
  apply("plot");
}

void grid_command() {
  log_line("> Grid: ");
  if (pull_kit::WDialogLoad(Grid_Dialog)) {
    pull_kit::WDialogSelect(Grid_Dialog);
    pull_kit::WDialogPutCheckBox(101, grille_X ? 1 : 0);
    pull_kit::WDialogPutCheckBox(102, grille_Y ? 1 : 0);
    pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
    if (pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1) {
      int x = 0, y = 0;
      pull_kit::WDialogGetCheckBox(101, x);
      pull_kit::WDialogGetCheckBox(102, y);
      grille_X = x != 0;
      grille_Y = y != 0;
      dessin();
    }
    pull_kit::WDialogUnload(Grid_Dialog);
  }
  log_line(grille_X ? "        grid on X axis" : "        no grid on X axis");
  log_line(grille_Y ? "        grid on Y axis" : "        no grid on Y axis");
}

// A colour from the kit's dialog into target; a cancel keeps the old colour.
void colour_command(const char* line, const char* title, int& target) {
  log_line(line);
  const int c = push_kit::choose_color(title, target < 0 ? 0 : target);
  if (c < 0) return;
  target = c;
  redraw_if_loaded();
}

std::string number_text(double v) {
  std::string s;
  transf_variable_text_formate(v, s);
  return trim(adjustl(s));
}

// The X range of the plot, the labels giving the data's extrema; the Y range follows the data
// inside it.
void dialog_box_focus() {
  constexpr int Focus_Dialog = 3560;
  if (!pull_kit::WDialogLoad(Focus_Dialog)) return;
  pull_kit::WDialogSelect(Focus_Dialog);
  pull_kit::WDialogPutString(101, "Xmin (" + number_text(Xmini) + "):");
  pull_kit::WDialogPutString(103, "Xmax (" + number_text(Xmaxi) + "):");
  pull_kit::WDialogPutString(102, number_text(zoom_Xmin));
  pull_kit::WDialogPutString(104, number_text(zoom_Xmax));
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const bool ok = pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
  std::string a, b;
  pull_kit::WDialogGetString(102, a);
  pull_kit::WDialogGetString(104, b);
  pull_kit::WDialogUnload(Focus_Dialog);
  double lo = 0, hi = 0;
  if (!ok || !read_real_field(a, lo) || !read_real_field(b, hi) || lo == hi) return;
  if (lo > hi) std::swap(lo, hi);
  zoom_Xmin = lo;
  zoom_Xmax = hi;
  calcul_yextrema_range();
  focus = true;
  dessin();
}

// The numbers of major and minor graduation intervals on both axes.
void graduations_command() {
  log_line("> Select number of X and Y graduations");
  constexpr int Graduation_Dialog = 3572;
  if (!pull_kit::WDialogLoad(Graduation_Dialog)) return;
  pull_kit::WDialogSelect(Graduation_Dialog);
  int* counts[] = {&x_nb_grad, &y_nb_grad, &x_minor_intervals, &Y_tics_number};
  for (int k = 0; k < 4; ++k) pull_kit::WDialogPutTrackBar(102 + 3 * k, std::clamp(*counts[k], 0, 10));
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const bool ok = pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
  if (ok) {
    for (int k = 0; k < 4; ++k) pull_kit::WDialogGetTrackBar(102 + 3 * k, *counts[k]);
    // At least one major interval: the graduations divide the frame by their number.
    x_nb_grad = std::max(1, x_nb_grad);
    y_nb_grad = std::max(1, y_nb_grad);
    grad_auto_X = grad_auto_Y = false;  // the plot divides the axes by these numbers
  }
  pull_kit::WDialogUnload(Graduation_Dialog);
  if (ok) redraw_if_loaded();
}

// The frame features: line thicknesses and tick lengths (0..9), and which frame lines are drawn.
void frame_features_command() {
  constexpr int Frame_Dialog = 3571;
  if (!pull_kit::WDialogLoad(Frame_Dialog)) return;
  pull_kit::WDialogSelect(Frame_Dialog);
  int* sizes[] = {&frame_line_thickness, &x_tick_width,   &y_tick_width,   &x_minor_width, &y_minor_width,
                  &x_tick_length,        &y_tick_length,  &x_minor_length, &y_minor_length};
  bool* lines[] = {&X_line_down, &X_line_up, &Y_line_left, &Y_line_right};
  for (int k = 0; k < 9; ++k) pull_kit::WDialogPutTrackBar(102 + 3 * k, std::clamp(*sizes[k], 0, 9));
  for (int k = 0; k < 4; ++k) pull_kit::WDialogPutCheckBox(128 + k, *lines[k] ? 1 : 0);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const bool ok = pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
  if (ok) {
    for (int k = 0; k < 9; ++k) pull_kit::WDialogGetTrackBar(102 + 3 * k, *sizes[k]);
    for (int k = 0; k < 4; ++k) {
      int on = 0;
      pull_kit::WDialogGetCheckBox(128 + k, on);
      *lines[k] = on != 0;
    }
  }
  pull_kit::WDialogUnload(Frame_Dialog);
  if (ok) dessin();
}

void reload_rietveld() {
  log_line("> Reload PRF file");
  effacer_ecran();
  Npat = 0;
  reload_PRF = true;
  if (prof_fit_type.Tavrel) {
    Num_file_format = 101;
  } else if (prof_fit_type.JANA2000_2006) {
    Num_file_format = 102;
  }
  current_file_name = data_file(1).name;
  log_line("format   :" + fixfmt::I(Num_file_format, 4));
  log_line("file name:" + trim(current_file_name));
  lecture_rietveld_file();
  reload_PRF = false;
  if (Lecture_ok) dessin();
}

// Two reals from fields 102 and 104 of dialog id; false on Cancel or a text that is no number.
bool two_values(int id, const std::string& title, double& a, double& b) {
  click_on_ok = false;
  if (!pull_kit::WDialogLoad(id)) return false;
  pull_kit::WDialogSelect(id);
  if (!title.empty()) pull_kit::WDialogTitle(title);
  pull_kit::WDialogPutString(102, "0.");
  pull_kit::WDialogPutString(104, "0.");
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const bool ok = pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
  std::string ta, tb;
  pull_kit::WDialogGetString(102, ta);
  pull_kit::WDialogGetString(104, tb);
  pull_kit::WDialogUnload(id);
  if (!ok) return false;
  if (trim(ta).empty()) ta = "0";
  if (trim(tb).empty()) tb = "0";
  if (!read_real_field(ta, a) || !read_real_field(tb, b)) return false;
  click_on_ok = true;
  return true;
}

constexpr int Shift_Dialog = 3541;
constexpr int Offset_Dialog = 3542;

void shifts_command() {
  log_line("> Shifts X and Y values with respect to the first pattern");
  double dx = 0, dy = 0;
  if (!two_values(Shift_Dialog, "", dx, dy)) return;
  if (dx != 0.0) shift_calc("X", dx);
  if (dy != 0.0) shift_calc("Y", dy);
  dessin();
}

// The offsets of pattern p, or of every drawn pattern when p is -1.
void dialog_box_offsets(int p) {
  double dx = 0, dy = 0;
  const std::string title = p < 0 ? "" : "Offset values of pattern" + fixfmt::I(p, 3) + ":";
  if (!two_values(Offset_Dialog, title, dx, dy)) return;
  for (int q = 1; q <= Npat + sup && q <= trace_pattern.extent(1); ++q) {
    if (p < 0 ? !trace_pattern(q) : q != p) continue;
    if (dx != 0.0) offset_calc("X", dx, q);
    if (dy != 0.0) offset_calc("Y", dy, q);
  }
}

void offsets_command() {
  log_line("> Shifts X and Y values for all the patterns");
  click_on_ok = false;
  if (nb_pattern_to_plot > 1) {
    dialog_box_same_for_all("offset value");
    if (!click_on_ok) return;
    if (same_for_all) {
      dialog_box_offsets(-1);
    } else {
      for (int p = 1; p <= Npat + sup && p <= trace_pattern.extent(1); ++p)
        if (trace_pattern(p)) dialog_box_offsets(p);
    }
  } else {
    same_for_all = false;
    dialog_box_offsets(num_file_on_screen);
  }
  if (click_on_ok) dessin();
}


// The patterns a feature dialog applies to: every drawn one when same_for_all, else p.
template <typename F>
void for_targets(int p, F apply) {
  for (int q = 1; q <= Npat + sup && q <= trace_pattern.extent(1); ++q)
    if (same_for_all ? trace_pattern(q) != 0 : q == p) apply(pattern(q));
}

std::string feature_title(const char* all, const char* one, int p) {
  return same_for_all ? std::string(all) : std::string(one) + fixfmt::I(p, 3) + ":";
}

void dialog_box_select_style(int p) {
  if (!pull_kit::WDialogLoad(3504)) return;
  pull_kit::WDialogSelect(3504);
  pull_kit::WDialogTitle(feature_title("Same style for all curves", "Style of pattern", p));
  pull_kit::WDialogPutRadioButton(102 + std::clamp(pattern(p).style, 0, 5));
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  int k = 0;
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1) pull_kit::WDialogGetRadioButton(102, k);
  pull_kit::WDialogUnload(3504);
  if (k < 1) return;
  for_targets(p, [&](Curve_Features& f) { f.style = k - 1; });  // 0 points only .. 5 filled area
  modif_pattern_style = true;
}

void dialog_box_select_marker(int p) {
  if (!pull_kit::WDialogLoad(3505)) return;
  pull_kit::WDialogSelect(3505);
  pull_kit::WDialogTitle(feature_title("Same marker for all curves", "Marker of pattern", p));
  pull_kit::WDialogPutRadioButton(101 + std::clamp(pattern(p).type, 1, 8));
  pull_kit::WDialogPutReal(111, pattern(p).size);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  int k = 0;
  double size = pattern(p).size;
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1) {
    pull_kit::WDialogGetRadioButton(102, k);
    pull_kit::WDialogGetReal(111, size);
  }
  pull_kit::WDialogUnload(3505);
  if (k < 1) return;
  for_targets(p, [&](Curve_Features& f) {
    f.type = k;
    f.size = std::clamp(size, 0.0, 5.0);
  });
  modif_pattern_marker = true;
}

void dialog_box_select_pen_width(int p) {
  if (!pull_kit::WDialogLoad(3506)) return;
  pull_kit::WDialogSelect(3506);
  pull_kit::WDialogTitle(feature_title("For all curves:", "Pattern", p));
  pull_kit::WDialogPutInteger(102, std::clamp(pattern(p).pen_width, 1, 5));
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const bool ok = pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
  int w = pattern(p).pen_width;
  pull_kit::WDialogGetInteger(102, w);
  pull_kit::WDialogUnload(3506);
  if (!ok) return;
  for_targets(p, [&](Curve_Features& f) { f.pen_width = std::clamp(w, 1, 5); });
  modif_pattern_pen_width = true;
}


// The colour of pattern p, or of every drawn pattern when same_for_all.
void change_pattern_color(int p) {
  const int c = push_kit::choose_color(feature_title("Select color for all patterns:", "Select color for pattern", p),
                                       std::max(0, pattern(p).color));
  if (c < 0) return;
  for_targets(p, [&](Curve_Features& f) { f.color = c; });
  modif_pattern_color = true;
}

void open_profile_file() {
  log_line("> Open a .PRF file:");
  reinitialisation();
  std::string title = "Select a Tavrel .PRF file :";
  prof_fit_type = Prof_Fit_Switches{};
  if (my_cmd_line_default_format_prf == 102) {
    prof_fit_type.JANA2000_2006 = true;
    Num_file_format = 102;
    title = "Select a Jana2000/2006 .PRF file :";
  } else {
    prof_fit_type.Tavrel = true;
    Num_file_format = 101;
  }
  const File_Type_Entry& e = prof_fit_file(Num_file_format - 99);
  const std::optional<std::string> chosen =
      push_kit::Open_File_Dialog(title, trim(adjustl(e.type)) + "|" + trim(e.extension), data_directory);
  if (!chosen) return;
  scroll_name.rietveld = *chosen;
  std::string bare;
  get_name_directory(*chosen, bare, data_directory);
  current_file_name = scroll_name.selected = *chosen;
  file_type.RIETVELD = true;
  lecture_rietveld_file();
  if (Lecture_ok) dessin();
  sup = 0;
  peak_search = background_search = false;
  modification_menus();
}

// The per-pattern dialogs of a feature: once for all drawn patterns, or once per drawn pattern.
void feature_command(const char* line, const char* word, bool& modified, void (*dialog)(int)) {
  log_line(line);
  same_for_all = false;
  if (nb_pattern_to_plot > 1) {
    dialog_box_same_for_all(word);
    if (!click_on_ok) return;
  }
  modified = false;
  const int n = std::min(Npat + sup, static_cast<int>(trace_pattern.extent(1)));
  for (int p = 1; p <= n; ++p) {
    if (!trace_pattern(p)) continue;
    dialog(p);
    if (same_for_all) break;  // the first drawn pattern's dialog serves them all
  }
  if (modified) dessin();
}

// The tick rows and the difference curve placement of a profile plot; the profile file is read
// again so that its curves take the new places.
void dialog_box_tics_positions() {
  constexpr int Tics_Dialog = 3575;
  if (!pull_kit::WDialogLoad(Tics_Dialog)) return;
  pull_kit::WDialogSelect(Tics_Dialog);
  double* values[] = {&tics_shift, &tics_interval, &prf_diff_shift};
  for (int k = 0; k < 3; ++k) pull_kit::WDialogPutString(102 + 2 * k, number_text(*values[k]));
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const bool ok = pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
  double read[3] = {tics_shift, tics_interval, prf_diff_shift};
  bool all = ok;
  for (int k = 0; k < 3 && all; ++k) {
    std::string t;
    pull_kit::WDialogGetString(102 + 2 * k, t);
    all = read_real_field(t, read[k]);
  }
  pull_kit::WDialogUnload(Tics_Dialog);
  // Nothing changes on Cancel or a text that is no number; a zero shift would divide the range.
  if (!all || read[0] == 0.0) return;
  for (int k = 0; k < 3; ++k) *values[k] = read[k];
  if (file_type.RIETVELD && Npat >= 1) reload_rietveld();
}

}  // namespace

void dialog_box_excluded_regions() {
  const int n = std::clamp(nombre_de_regions_exclues, 0, static_cast<int>(ALOW.extent(1)));
  std::vector<std::pair<std::string, std::string>> fields;
  auto text = [](double v) {
    std::string s;
    transf_variable_text_formate(v, s);
    return trim(adjustl(s));
  };
  for (int i = 1; i <= n; ++i) {
    fields.push_back({"Region " + std::to_string(i) + ": low limit", text(ALOW(i))});
    fields.push_back({"Region " + std::to_string(i) + ": high limit", text(AHIGH(i))});
  }
  click_on_ok = false;
  const auto texts = fields_dialog("Excluded regions:", fields);
  if (!texts) return;
  std::vector<double> v(texts->size());
  for (size_t k = 0; k < texts->size(); ++k)
    if (!read_real_field((*texts)[k], v[k])) return;  // nothing changes on a text that is no number
  for (int i = 1; i <= n; ++i) {
    ALOW(i) = std::min(v[2 * i - 2], v[2 * i - 1]);
    AHIGH(i) = std::max(v[2 * i - 2], v[2 * i - 1]);
  }
  click_on_ok = true;
}

void move_plot_range(int id) {
  const double sx = 0.1 * delta_x, sy = 0.1 * delta_y;
  switch (id) {
    case 2001: zoom_Xmin = Xmini, zoom_Xmax = Xmini + delta_x; break;
    case 2002: zoom_Xmin -= sx, zoom_Xmax -= sx; break;
    case 2003: zoom_Xmin += sx, zoom_Xmax += sx; break;
    case 2004: zoom_Xmin = Xmaxi - delta_x, zoom_Xmax = Xmaxi; break;
    case 2005:
      if (zoom_Xmin + sx < zoom_Xmax - sx) zoom_Xmin += sx, zoom_Xmax -= sx;  // crossing ends: undone
      break;
    case 2006: zoom_Xmin -= sx, zoom_Xmax += sx; break;
    case 2008:
      zoom_Ymax -= sy;
      if (zoom_Ymin > zoom_Ymax) zoom_Ymin -= sy, zoom_Ymax += sy;
      break;
    case 2009: zoom_Ymax += sy; break;
    case 2010: calcul_yextrema_range(); break;
    case 2011: zoom_Ymin += sy, zoom_Ymax += sy; break;
    case 2012: zoom_Ymin -= sy, zoom_Ymax -= sy; break;
    default: return;
  }
  if (id <= 2007) {
    auto_first_grad_X = auto_last_grad_X = true;
  } else {
    auto_first_grad_Y = auto_last_grad_Y = true;
  }
  if (id != 2011 && (add_peaks || remove_peaks)) clear_status();
  zoom = true;  // the redraw keeps the window set here
  dessin();
}

const std::vector<std::pair<int, std::function<void()>>>& view_cases() {
  static const std::vector<std::pair<int, std::function<void()>>> cases = [] {
    std::vector<std::pair<int, std::function<void()>>> c = {
        {201,
         [] {
           log_line("> Focus on plot:");
           if (Npat >= 1) {
             dialog_box_focus();
           } else {
             warning_no_file();
           }
         }},
        {204, shifts_command},
        {205, offsets_command},
        {209, [] { toggle(hidden_part, "> Plot hidden parts", "> Don't plot hidden parts"); }},
        {211,
         [] {
           toggle(plot_in_positive_order, "> Change plot order: => positive order ",
                  "> Change plot order: => negative order ");
         }},
        {212, frame_width_dialog},
        {213,
         [] {
           trace_sigma = !trace_sigma;
           log_line(trace_sigma ? "> Plot error barrs" : "> Don't plot error barrs");
           update_menu_item(213, trace_sigma ? Item_Checked : 0);
           dessin();
         }},
        {214, [] { frame_step(0.01); }},
        {215, [] { frame_step(-0.01); }},
        {216, excluded_regions_command},
        {302, [] { y_scale_case(scale_Y.linear, "> Change Y scale to linear Y", linear_y_scale); }},
        {303, [] { y_scale_case(scale_Y.LOG, "> Change Y scale to log(Y)", log_y_scale); }},
        {304, [] { y_scale_case(scale_Y.SQRT, "> Change Y scale to SQRT(Y)", sqrt_y_scale); }},
        {305, [] { y_scale_case(scale_Y.Y_Q2, "> Change Y scale to Y(Q).Q2", y_q2_scale, true); }},
        {306, graduations_command},
        {307, grid_command},
        {308, [] { feature_command("> Change patterns colors", "color", modif_pattern_color, change_pattern_color); }},
        {309, [] { feature_command("> Change patterns markers", "marker", modif_pattern_marker, dialog_box_select_marker); }},
        {310, [] { feature_command("> Change patterns styles:", "style", modif_pattern_style, dialog_box_select_style); }},
        {311,
         [] {
           feature_command("> Change pen width:", "pen width", modif_pattern_pen_width, dialog_box_select_pen_width);
         }},
        {316, frame_features_command},
        {312,
         [] {
           colour_command("> Change background color:", "Select color for background:", back_screen_color);
         }},
        {313,
         [] {
           colour_command("> Change color of the background text:", "Select color for background text:",
                          back_text_color);
         }},
        {314,
         [] {
           colour_command("> Change color of the background plot area:", "Select color for plot area:",
                          back_plot_color);
         }},
        {315, [] { colour_command("> Change color of plot frame:", "Select color for the plot frame:", frame_color); }},
        {702,
         [] {
           log_line("> Plot an horizontal line as Yobs-Ycalc = 0");
           plot_zero_difference = !plot_zero_difference;
           dessin();
         }},
        {703, reload_rietveld},
        {704,
         [] {
           toggle(plot_in_excluded_regions, "> Plot in excluded regions", "> Don't plot in excluded regions");
         }},
        {705, dialog_box_tics_positions},
        {706, [] { toggle(colored_tics, nullptr, nullptr); }},
        {707, [] { toggle(plot_equiF2_line, "> Plot the y = x line", "> Don't plot the y = x line"); }},
    };
    c.push_back({2017, open_profile_file});
    for (int id = 2001; id <= 2012; ++id)
      if (id != 2007) c.push_back({id, [id] { move_plot_range(id); }});
    return c;
  }();
  return cases;
}

}  // namespace graviel
