// The display commands (view_commands.h).
#include "graviel/shell/view_commands.h"

#include <algorithm>
#include <optional>
#include <string>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/settings.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/conversions.h"
#include "graviel/calc/pattern_arithmetic.h"
#include "graviel/dialogs/appearance_dialogs.h"
#include "graviel/dialogs/frame_dialogs.h"
#include "graviel/dialogs/plot_dialogs.h"
#include "graviel/import/data_import.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/links_state.h"
#include "graviel/plot/peak_editing.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/point_picking.h"
#include "graviel/plot/y_scales.h"
#include "graviel/shell/calc_dialogs.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/shell/start_screen.h"
#include "text/fixed_format.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

// Writes nothing unless log_file is set, so the commands can call it without testing the switch
// themselves. The text is built by the caller in either case.
void log_line(Graviel_Job& G, const std::string& t) {
  if (G.Plot_State.log_file) write_log_file(G, t);
}

// Does nothing while Npat is 0, which lets a colour be chosen before a pattern has been read.
void redraw_if_loaded(Graviel_Job& G) {
  if (G.Plot_State.Npat >= 1) dessin(G);
}

// Toggles a switch, logs the line of its new state and redraws.
void toggle(Graviel_Job& G, bool& flag, const char* on_line, const char* off_line) {
  // The flag is flipped first, because both the choice of log line and the redraw depend on the
  // new state.
  flag = !flag;
  // Only on_line is tested, so the two texts belong together: both given, or both null for a
  // switch that is not logged. A null off_line beside a real on_line would reach the string
  // conversion when the switch goes off.
  if (on_line) log_line(G, flag ? on_line : off_line);
  dessin(G);
}

// The chosen width steps: each redraw takes its frame width from it.
void frame_step(Graviel_Job& G, double delta) {
  // The width stays within 0.2 to 0.8: at 0.795 a step of 0.01 gives 0.8, and further steps up
  // leave it there. The new value is stored before the test for a pattern, so a step made with
  // nothing to plot is kept even though the warning follows.
  G.Plot_Driver.frame_width_set = std::clamp(G.Plot_Driver.frame_width_set + delta, 0.2, 0.8);
  if (G.Plot_State.Npat >= 1 && G.Plot_State.nb_pattern_to_plot >= 1) {
    dessin(G);
  } else {
    warning_no_file(G);
  }
}

// Two dialogs follow each other: the first asks for the number of regions, the second, opened when
// that number is not 0, for their limits. A cancel in the first ends the command without a log
// entry.
void excluded_regions_command(Graviel_Job& G) {
  dialog_box_enter_integer(G, G.Plot_Driver.nombre_de_regions_exclues, "excluded regions", 10);
  G.Plot_Driver.plot_in_excluded_regions = true;
  if (!G.Plot_State.click_on_ok) return;
  G.Plot_Driver.plot_in_excluded_regions = false;
  // With no regions left there are no limits to ask for, and the plot is redrawn straight away.
  // With regions, the redraw waits for the OK of the limits dialog.
  if (G.Plot_Driver.nombre_de_regions_exclues != 0) {
    dialog_box_excluded_regions(G);
    if (G.Plot_State.click_on_ok) dessin(G);
  } else {
    dessin(G);
  }
  // Reached after a cancel of the limits dialog too, so the log then lists the limits as they
  // stand at that point.
  if (G.Plot_State.log_file) {
    write_log_file(G, "> Excluded regions:" + fixfmt::I(G.Plot_Driver.nombre_de_regions_exclues, 3));
    // Regions are numbered from 1, and ALOW(i) and AHIGH(i) hold the two limits of region i. A
    // count of 0 writes the heading line alone.
    for (int i = 1; i <= G.Plot_Driver.nombre_de_regions_exclues; ++i)
      write_log_file(G, fixfmt::F(G.Graviel_Params.ALOW(i), 12, 4) + fixfmt::F(G.Graviel_Params.AHIGH(i), 12, 4));
  }
}

// A Y-scale command: nothing when its scale is current; else logged and applied (Y(Q).Q2 only
// in Q space).
void y_scale_case(Graviel_Job& G, bool current, const char* line, void (*apply)(Graviel_Job&, const std::string&),
                  bool q_only = false) {
  // The caller passes the switch of its own scale, so choosing the scale already in use costs
  // neither a log line nor a redraw.
  if (current) return;
  log_line(G, line);
  // This test comes after the logging, so a request for Y(Q).Q2 in another X space appears in the
  // log although the scale stays as it was.
  if (q_only && G.Plot_State.X_space != 2) return;
  apply(G, "plot");
}

// The colour of the excluded regions: the main window is defined again with its screen brush
// and the start screen as its picture, and a plot is drawn again over it.
void excluded_colour_command(Graviel_Job& G) {
  log_line(G, "> Select color for the excluded regions:");
  const int c = push_kit::choose_color("Select color for excluded regions:", G.Settings.excluded_region_color);
  // A negative result means that no colour was chosen; the old colour stays and the window is not
  // defined again.
  if (c < 0) return;
  G.Settings.excluded_region_color = c;
  // The new colour must be stored before this call, and the drawing must come after it, since the
  // redefined window starts with the start screen as its picture.
  redefine_main_window(G);
  if (G.Plot_State.Npat > 0) dessin(G);
  else start_screen(G);
}

// The two states are logged after the dialog has closed and whatever its answer was, so the log
// shows the grid switches as they are now. No redraw is requested here.
void grid_command(Graviel_Job& G) {
  log_line(G, "> Grid: ");
  dialog_box_grille(G);
  log_line(G, G.Plot_Driver.grille_X ? "        grid on X axis" : "        no grid on X axis");
  log_line(G, G.Plot_Driver.grille_Y ? "        grid on Y axis" : "        no grid on Y axis");
}

// A colour from the kit's dialog into target; a cancel keeps the old colour. True when one was
// chosen.
bool colour_command(Graviel_Job& G, const char* line, const char* title, int& target) {
  log_line(G, line);
  // A negative target cannot serve as the dialog's starting colour, so 0 is offered in its place.
  // The target itself keeps its negative value if the dialog is cancelled.
  const int c = push_kit::choose_color(title, target < 0 ? 0 : target);
  if (c < 0) return false;
  target = c;
  redraw_if_loaded(G);
  return true;
}

// The background screen and text colours: the start screen takes them at once, a plot is drawn
// again.
void screen_colour_command(Graviel_Job& G, const char* line, const char* title, int& target) {
  // The two drawings exclude each other: colour_command has already redrawn when a pattern is
  // loaded, so the start screen is needed only when Npat is below 1. A cancel returns false and
  // draws neither.
  if (colour_command(G, line, title, target) && G.Plot_State.Npat < 1) start_screen(G);
}

void reload_rietveld(Graviel_Job& G) {
  log_line(G, "> Reload PRF file");
  effacer_ecran(G);
  // The count goes back to 0 and the reload mark is set before the reader runs, so that it starts
  // from no patterns and can tell a reload from a first opening.
  G.Plot_State.Npat = 0;
  G.View_Commands.reload_PRF = true;
  // The format follows the program that wrote the profile: 101 for Tavrel, 102 for JANA2000_2006.
  // When neither switch is set, the format number already in force is used.
  if (G.Plot_State.prof_fit_type.Tavrel) {
    G.Plot_State.Num_file_format = 101;
  } else if (G.Plot_State.prof_fit_type.JANA2000_2006) {
    G.Plot_State.Num_file_format = 102;
  }
  // The name is taken from the first pattern's entry, since current_file_name may by now hold that
  // of another file.
  G.Plot_State.current_file_name = G.Graviel_Params.data_file(1).name;
  log_line(G, "format   :" + fixfmt::I(G.Plot_State.Num_file_format, 4));
  log_line(G, "file name:" + trim(G.Plot_State.current_file_name));
  lecture_rietveld_file(G);
  // After a failed read nothing is drawn, and the screen stays as effacer_ecran left it.
  if (G.Plot_State.Lecture_ok) dessin(G);
}

void offsets_command(Graviel_Job& G) {
  log_line(G, "> Shifts X and Y values for all the patterns");
  // Cleared first so that an OK left over from an earlier dialog cannot be taken for an answer to
  // this command.
  G.Plot_State.click_on_ok = false;
  if (G.Plot_State.nb_pattern_to_plot > 1) {
    dialog_box_same_for_all(G, "offset value");
    if (!G.Plot_State.click_on_ok) return;
    if (G.Calc_Dialogs.same_for_all) {
      // The value -1 stands in place of a pattern number and asks for one set of offsets for all
      // patterns.
      dialog_box_offsets(G, -1);
    } else {
      // With Npat 3 and sup 1 the loop visits patterns 1 to 4. The second bound keeps p inside
      // trace_pattern, which is indexed from 1, and patterns that are not drawn are passed over.
      for (int p = 1; p <= G.Plot_State.Npat + G.Plot_State.sup && p <= G.Graviel_Params.trace_pattern.extent(1); ++p)
        if (G.Graviel_Params.trace_pattern(p)) dialog_box_offsets(G, p);
    }
  } else {
    // With a single pattern the question is not asked, so the answer of an earlier command has to
    // be cleared before the dialog opens.
    G.Calc_Dialogs.same_for_all = false;
    dialog_box_offsets(G, G.Plot_State.num_file_on_screen);
  }
  if (G.Plot_State.click_on_ok) dessin(G);
}

void open_profile_file(Graviel_Job& G) {
  log_line(G, "> Open a .PRF file:");
  reinitialisation(G);
  std::string title = "Select a Tavrel .PRF file :";
  // All the program switches are cleared before one is set below, so that two of them are never on
  // together; reload_rietveld picks its format from these switches.
  G.Plot_State.prof_fit_type = Prof_Fit_Switches{};
  if (G.Plot_State.my_cmd_line_default_format_prf == 102) {
    G.Plot_State.prof_fit_type.JANA2000_2006 = true;
    G.Plot_State.Num_file_format = 102;
    title = "Select a Jana2000/2006 .PRF file :";
  } else {
    G.Plot_State.prof_fit_type.Tavrel = true;
    G.Plot_State.Num_file_format = 101;
  }
  // The entries for profile files are found from the format number: 101 gives entry 2 and 102
  // gives entry 3. A new format number has to fit this offset of 99.
  const File_Type_Entry& e = G.Graviel_Params.prof_fit_file(G.Plot_State.Num_file_format - 99);
  const std::optional<std::string> chosen =
      push_kit::Open_File_Dialog(title, trim(adjustl(e.type)) + "|" + trim(e.extension), G.Plot_State.data_directory);
  // A cancel leaves here, before any file name or folder is replaced.
  if (!chosen) return;
  G.Plot_State.scroll_name.rietveld = *chosen;
  // Splits the chosen path into the short name and its folder. The folder becomes data_directory,
  // where the next file dialog starts.
  get_name_directory(*chosen, G.Links.fichier_reduit, G.Plot_State.data_directory);
  G.Plot_State.current_file_name = G.Plot_State.scroll_name.selected = *chosen;
  lecture_rietveld_file(G);  // a file read is marked as a Rietveld plot by the reader
  if (G.Plot_State.Lecture_ok) dessin(G);
  // These resets and the menu update run whether or not the file could be read.
  G.Plot_State.sup = 0;
  G.Plot_State.peak_search = G.Plot_State.background_search = false;
  modification_menus(G);
}

// The per-pattern dialogs of a feature: once for all drawn patterns (with the first of them),
// or once per drawn pattern; redrawn when a record changed.
void feature_command(Graviel_Job& G, const char* line, const char* word, bool& modified, void (*dialog)(Graviel_Job&, int)) {
  log_line(G, line);
  // An earlier command may have left this true. With one drawn pattern the question below is
  // skipped, and the old answer would then decide the branch.
  G.Calc_Dialogs.same_for_all = false;
  if (G.Plot_State.nb_pattern_to_plot > 1) {
    dialog_box_same_for_all(G, word);
    if (!G.Plot_State.click_on_ok) return;
  }
  // The smaller of the pattern count and the size of trace_pattern, so that the loops below cannot
  // index past its end: 12 patterns in an array of 10 give 10.
  const int n = std::min(G.Plot_State.Npat + G.Plot_State.sup, static_cast<int>(G.Graviel_Params.trace_pattern.extent(1)));
  if (G.Calc_Dialogs.same_for_all) {
    for (int p = 1; p <= n; ++p)
      if (G.Graviel_Params.trace_pattern(p)) {
        dialog(G, p);
        // One dialog serves all patterns here, so the search stops at the first drawn one; without
        // the break the same question would come back for each of them.
        break;
      }
  } else {
    // Cleared once before the loop rather than in each pass, so that a change made for an early
    // pattern still counts at the redraw test after the loop.
    modified = false;
    for (int p = 1; p <= n; ++p)
      if (G.Graviel_Params.trace_pattern(p)) dialog(G, p);
  }
  if (modified) dessin(G);
}

void colour_of_patterns(Graviel_Job& G) {
  log_line(G, "> Change patterns colors");
  G.Calc_Dialogs.same_for_all = false;
  if (G.Plot_State.nb_pattern_to_plot > 1) {
    dialog_box_same_for_all(G, "color");
    if (!G.Plot_State.click_on_ok) return;
  }
  // Called once whatever the number of patterns, unlike the dialogs of feature_command. The answer
  // in same_for_all must therefore be settled before this call.
  change_pattern_color(G);
  if (G.Appearance_Dialogs.modif_pattern_color) dessin(G);
}

}  // namespace

void move_plot_range(Graviel_Job& G, int id) {
  // A step is a tenth of delta_x or delta_y. With delta_x 20, a window of 40 to 60 moves to 38 to
  // 58 with 2002 and to 42 to 62 with 2003.
  const double sx = 0.1 * G.Plot_State.delta_x, sy = 0.1 * G.Plot_State.delta_y;
  switch (id) {
    // The window goes to the low end of the data with width delta_x: Xmini 10 and delta_x 20 give
    // 10 to 30. Command 2004 is its mirror at the high end, where Xmaxi 150 gives 130 to 150.
    case 2001: G.Plot_State.zoom_Xmin = G.Plot_State.Xmini, G.Plot_State.zoom_Xmax = G.Plot_State.Xmini + G.Plot_State.delta_x; break;
    case 2002: G.Plot_State.zoom_Xmin -= sx, G.Plot_State.zoom_Xmax -= sx; break;
    case 2003: G.Plot_State.zoom_Xmin += sx, G.Plot_State.zoom_Xmax += sx; break;
    case 2004: G.Plot_State.zoom_Xmin = G.Plot_State.Xmaxi - G.Plot_State.delta_x, G.Plot_State.zoom_Xmax = G.Plot_State.Xmaxi; break;
    case 2005:
      // Both ends move inwards, so each press takes two steps off the width: 40 to 60 with a step
      // of 2 becomes 42 to 58. The test is made on the new ends before either is changed.
      if (G.Plot_State.zoom_Xmin + sx < G.Plot_State.zoom_Xmax - sx) G.Plot_State.zoom_Xmin += sx, G.Plot_State.zoom_Xmax -= sx;  // crossing ends: undone
      break;
    case 2006: G.Plot_State.zoom_Xmin -= sx, G.Plot_State.zoom_Xmax += sx; break;
    case 2007: G.Plot_State.zoom_Xmin = G.Plot_State.Xmini, G.Plot_State.zoom_Xmax = G.Plot_State.Xmaxi; break;
    case 2008:
      G.Plot_State.zoom_Ymax -= sy;
      // Reached when the lowered top has passed below the bottom. With a range of 100 to 105 and a
      // step of 10 the top first falls to 95; it is then put back to 105 and the bottom goes down
      // to 90.
      if (G.Plot_State.zoom_Ymin > G.Plot_State.zoom_Ymax) G.Plot_State.zoom_Ymin -= sy, G.Plot_State.zoom_Ymax += sy;
      break;
    case 2009: G.Plot_State.zoom_Ymax += sy; break;
    case 2010: calcul_yextrema_range(G); break;
    case 2011: G.Plot_State.zoom_Ymin += sy, G.Plot_State.zoom_Ymax += sy; break;
    case 2012: G.Plot_State.zoom_Ymin -= sy, G.Plot_State.zoom_Ymax -= sy; break;
    // Any other number leaves without touching the range, the graduations or the plot.
    default: return;
  }
  // Commands up to 2007 change X and the later ones change Y. Only the axis that moved gets
  // automatic first and last graduations again, so values set by hand on the other axis stay.
  if (id <= 2007) {
    G.Plot_State.auto_first_grad_X = G.Plot_State.auto_last_grad_X = true;
  } else {
    G.Plot_State.auto_first_grad_Y = G.Plot_State.auto_last_grad_Y = true;
  }
  if (id != 2011 && (G.Peak_Editing.add_peaks || G.Peak_Editing.remove_peaks)) clear_status(G);
  push_kit::release_mouse_events(0);
  // The redraw keeps the window set here: without the flag it would put back the data's whole
  // window, and the step would not be made (a wrong plot).
  G.Plot_State.zoom = true;
  dessin(G);
}

const std::vector<std::pair<int, std::function<void(Graviel_Job&)>>>& view_cases() {
  // The table is built once, on the first call, by the lambda called at its end. Being static, it
  // outlives the call, so the returned reference stays valid. The routines receive the job as an
  // argument and keep none, so one table serves any job.
  static const std::vector<std::pair<int, std::function<void(Graviel_Job&)>>> cases = [] {
    std::vector<std::pair<int, std::function<void(Graviel_Job&)>>> c = {
        {201,
         [](Graviel_Job& G) {
           log_line(G, "> Focus on plot:");
           if (G.Plot_State.Npat >= 1) {
             dialog_box_focus(G);
           } else {
             warning_no_file(G);
           }
         }},
        {203,
         [](Graviel_Job& G) {
           log_line(G, "> Zero shift on 2theta: constant, COS, SIN");
           dialog_box_zero_shifts(G);
         }},
        {204,
         [](Graviel_Job& G) {
           log_line(G, "> Shifts X and Y values with respect to the first pattern");
           dialog_box_shifts(G);
         }},
        {205, [](Graviel_Job& G) { offsets_command(G); }},
        {210,
         [](Graviel_Job& G) {
           dialog_box_3dlines_step(G);
           // A cancel stops here, so neither the log line nor the redraw follows. The log line is
           // chosen after the dialog because it reports the switch and the step as the dialog left
           // them.
           if (!G.Plot_State.click_on_ok) return;
           log_line(G, G.Plot_Series.lines_3d ? "> Plot 3d lines: step = " + std::to_string(G.Plot_Series.lines3D_step) : "> Don't plot 3d lines");
           dessin(G);
         }},
        {209, [](Graviel_Job& G) { toggle(G, G.Plot_State.hidden_part, "> Plot hidden parts", "> Don't plot hidden parts"); }},
        {211,
         [](Graviel_Job& G) {
           toggle(G, G.Plot_State.plot_in_positive_order, "> Change plot order: => positive order ",
                  "> Change plot order: => negative order ");
         }},
        {212,
         [](Graviel_Job& G) {
           dialog_box_frame_width(G);
           if (G.Plot_State.click_on_ok) G.Plot_Driver.frame_width = G.Plot_Driver.frame_width_set;  // the width the next drawing uses
           log_line(G, "> Enter frame width:" + fixfmt::F(G.Plot_Driver.frame_width, 6, 2));  // logged after a cancel too
           if (G.Plot_State.click_on_ok) dessin(G);
         }},
        {213,
         [](Graviel_Job& G) {
           // Written out instead of using toggle, because the check mark of menu item 213 has to
           // follow the switch and toggle does not touch the menu.
           G.View_Commands.trace_sigma = !G.View_Commands.trace_sigma;
           log_line(G, G.View_Commands.trace_sigma ? "> Plot error barrs" : "> Don't plot error barrs");
           update_menu_item(213, G.View_Commands.trace_sigma ? Item_Checked : 0);
           dessin(G);
         }},
        {214, [](Graviel_Job& G) { frame_step(G, 0.01); }},
        {215, [](Graviel_Job& G) { frame_step(G, -0.01); }},
        {216, [](Graviel_Job& G) { excluded_regions_command(G); }},
        {217, [](Graviel_Job& G) { excluded_colour_command(G); }},
        {218,
         [](Graviel_Job& G) {
           log_line(G, "> Draw an horizontal line (Y constant):");
           select_xy_line_value(G, "Y");
           if (G.Plot_State.click_on_ok) dessin(G);
         }},
        {219,
         [](Graviel_Job& G) {
           log_line(G, "> Draw a vertical line (X constant):");
           select_xy_line_value(G, "X");
           if (G.Plot_State.click_on_ok) dessin(G);
         }},
        {302, [](Graviel_Job& G) { y_scale_case(G, G.Plot_State.scale_Y.linear, "> Change Y scale to linear Y", linear_y_scale); }},
        {303, [](Graviel_Job& G) { y_scale_case(G, G.Plot_State.scale_Y.LOG, "> Change Y scale to log(Y)", log_y_scale); }},
        {304, [](Graviel_Job& G) { y_scale_case(G, G.Plot_State.scale_Y.SQRT, "> Change Y scale to SQRT(Y)", sqrt_y_scale); }},
        {305, [](Graviel_Job& G) { y_scale_case(G, G.Plot_State.scale_Y.Y_Q2, "> Change Y scale to Y(Q).Q2", y_q2_scale, true); }},
        {306,
         [](Graviel_Job& G) {
           log_line(G, "> Select number of X and Y graduations");
           dialog_box_graduations(G);
         }},
        {307, [](Graviel_Job& G) { grid_command(G); }},
        {308, [](Graviel_Job& G) { colour_of_patterns(G); }},
        {309, [](Graviel_Job& G) { feature_command(G, "> Change patterns markers", "marker", G.Appearance_Dialogs.modif_pattern_marker, dialog_box_select_marker); }},
        {310, [](Graviel_Job& G) { feature_command(G, "> Change patterns styles:", "style", G.Appearance_Dialogs.modif_pattern_style, dialog_box_select_style); }},
        {311,
         [](Graviel_Job& G) {
           feature_command(G, "> Change pen width:", "pen width", G.Appearance_Dialogs.modif_pattern_pen_width, dialog_box_select_pen_width);
         }},
        {316,
         [](Graviel_Job& G) {
           dialog_box_frame_features(G);
           if (G.Plot_State.click_on_ok) dessin(G);
         }},
        {312,
         [](Graviel_Job& G) {
           log_line(G, "> Change background color:");
           const int chosen = push_kit::choose_color("Select color for background:", G.Plot_State.back_screen_color < 0 ? 0 : G.Plot_State.back_screen_color);
           if (chosen < 0) return;
           // The colour is stored, the window is defined again, and only then is its content
           // drawn. The redefinition between the two is why screen_colour_command is not used
           // here.
           G.Plot_State.back_screen_color = chosen;
           redefine_main_window(G);
           if (G.Plot_State.Npat < 1) start_screen(G);
           else redraw_if_loaded(G);
         }},
        {313,
         [](Graviel_Job& G) {
           screen_colour_command(G, "> Change color of the background text:", "Select color for background text:",
                          G.Plot_State.back_text_color);
         }},
        {314,
         [](Graviel_Job& G) {
           // The result is not needed: with no pattern loaded the colour is only stored, and the
           // next plot can use it.
           colour_command(G, "> Change color of the background plot area:", "Select color for plot area:",
                          G.Plot_State.back_plot_color);
         }},
        {315, [](Graviel_Job& G) { colour_command(G, "> Change color of plot frame:", "Select color for the plot frame:", G.Plot_State.frame_color); }},
        {702,
         [](Graviel_Job& G) {
           log_line(G, "> Plot an horizontal line as Yobs-Ycalc = 0");
           G.View_Commands.plot_zero_difference = !G.View_Commands.plot_zero_difference;
           dessin(G);
         }},
        {703, [](Graviel_Job& G) { reload_rietveld(G); }},
        {704,
         [](Graviel_Job& G) {
           // This is the same switch that excluded_regions_command turns off once a number of
           // regions has been accepted, so entering regions overrides an earlier choice made here.
           toggle(G, G.Plot_Driver.plot_in_excluded_regions, "> Plot in excluded regions", "> Don't plot in excluded regions");
         }},
        {705, [](Graviel_Job& G) { dialog_box_tics_positions(G); }},
        {706, [](Graviel_Job& G) { toggle(G, G.Plot_Driver.colored_tics, nullptr, nullptr); }},
        {707, [](Graviel_Job& G) { toggle(G, G.Plot_State.plot_equiF2_line, "> Plot the y = x line", "> Don't plot the y = x line"); }},
    };
    c.push_back({2017, [](Graviel_Job& G) { open_profile_file(G); }});
    // Each routine keeps its own copy of id. A reference to the loop variable would dangle once
    // the loop has ended, long before a button is pressed.
    for (int id = 2001; id <= 2012; ++id) c.push_back({id, [id](Graviel_Job& G) { move_plot_range(G, id); }});
    return c;
  }();
  return cases;
}

}  // namespace graviel
