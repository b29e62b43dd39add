// The File-menu command group of plot files, writers and exports (file_commands.h).
#include "graviel/plotfiles/file_commands.h"

#include <optional>
#include <string>

#include "graviel/calc/calc_state.h"
#include "graviel/dialogs/format_dialogs.h"
#include "graviel/dialogs/frame_dialogs.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/raw_readers.h"
#include "graviel/links/links_state.h"
#include "graviel/links/program_runner.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/y_scales.h"
#include "graviel/plotfiles/data_writers.h"
#include "graviel/plotfiles/plot_files.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/log_status.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/menu_state.h"
#include "graviel/shell/plot_state.h"
#include "graviel/shell/settings.h"
#include "platform/core/environment.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

void log_line(const std::string& t) {
  if (log_file) write_log_file(t);
}

void box(const std::string& text) {
  info_box = push_kit::Message_Box(text, "Graviel message: ", platform::Buttons_OK, platform::Icon_Exclamation);
}

// Commands 105 and 108: a microstructure file of Tavrel (.MIC) or of Graviel (.IPC), shown as
// the Williamson-Hall or size-strain plot chosen in the dialog.
void open_tvmic_kind(bool ipc) {
  log_line(ipc ? "> Open a .IPC file (created by Graviel)" : "> Open a .MIC file (created by Tavrel)");
  if (!WHP_plot && !ASS_plot) reinitialisation();
  const int kind = ipc ? 4 : 1;
  const std::string filter = MIC_file.extent(1) >= kind
                                 ? trim(MIC_file(kind).type) + "|" + trim(MIC_file(kind).extension)
                                 : (ipc ? "IPC file|*.ipc" : "MIC file|*.mic");
  plot_linear_fit = false;
  const std::optional<std::string> chosen = push_kit::Open_File_Dialog(
      ipc ? "Select a .IPC file (created by Graviel)" : "Select a .MIC file (created by Tavrel)", filter,
      data_directory);
  if (!chosen) return;
  std::string bare;
  get_name_directory(*chosen, bare, data_directory);
  current_file_name = *chosen;
  (ipc ? scroll_name.IPC : scroll_name.mic) = *chosen;
  scroll_name.selected = *chosen;
  Num_file_format = ipc ? MIC_format.IPC : MIC_format.TVMIC;
  tvmic_dialog_box();
  if (!click_on_ok) return;
  lecture_mic_file();
  if (!Lecture_ok) return;
  file_type.MIC = true;
  dessin();
  sup = 0;
  peak_search = background_search = false;
  modification_menus();
}

void save_gvz_command() {
  log_line("> Save current plot as a Graviel file: " + trim(scroll_name.gvz));
  save_as_gvz("save");
}

void save_sup_command() {
  if (sup == 1) save_as_sup_file(Npat + sup);
  else if (nb_pattern_to_plot == 1) save_as_sup_file(num_file_on_screen);
}

void excluded_colour_command() {
  log_line("> Select color for the excluded regions:");
  const int c = push_kit::choose_color("Select color for excluded regions:", excluded_region_color);
  if (c < 0) return;
  excluded_region_color = c;
  if (Npat > 0) dessin();
}

void save_peaks(bool prn) {
  save_as_PRN = prn;
  if (peak_search) {
    log_line(prn ? "> Save results of automatic peak search in a .PRN file :"
                 : "> Save results of automatic peak search :");
    save_peak_search_results();
  }
  save_as_PRN = false;
}

// Command 709: the features of a PRF template applied to the plot shown.
void open_template() {
  log_line("> Open PRF template");
  const std::optional<std::string> chosen =
      push_kit::Open_File_Dialog("Select a PRF template file (.TPL)", "PRF template|*.TPL", data_directory);
  if (!chosen) return;
  scroll_name.TPL = *chosen;
  std::string bare;
  get_name_directory(*chosen, bare, data_directory);
  scroll_name.selected = *chosen;
  log_line(" PRF template file:" + trim(*chosen));
  const std::string keep = current_file_name;
  current_file_name = *chosen;
  lecture_fichier_gvz("TPL");
  current_file_name = keep;
  if (!Lecture_ok) {
    report_gvz_error(*chosen);
    Lecture_ok = Npat > 0;
    return;
  }
  if (scale_Y.SQRT) sqrt_y_scale("plot");
  else if (scale_Y.LOG) log_y_scale("plot");
  dessin();
}

// A program of the suite: in the program's folder when it is there, else by its name.
void run_suite_program(const char* log, const std::string& name) {
  log_line(log);
  const std::string folder = trim(graviel_path_name);
  const std::string in_folder = folder + path_separator() + trim(name);
  start_arguments({!folder.empty() && platform::file_exists(in_folder) ? in_folder : trim(name)}, false);
}

}  // namespace

void report_gvz_error(const std::string& name) {
  std::string bare = trim(name), folder;
  get_name_directory(trim(name), bare, folder);
  std::string text = "! Error reading the " + bare + " file ! ";
  if (gvz_error_line > 0) text += "(line " + std::to_string(gvz_error_line) + ": " + gvz_error_text + ")";
  else if (!gvz_error_text.empty()) text += "(" + gvz_error_text + ")";
  box(text);
}

void open_gvz_file() {
  log_line("> Open a Graviel graphic file:");
  const std::optional<std::string> chosen =
      push_kit::Open_File_Dialog("Select a file:", "Graviel graphic file|*.gvz", data_directory);
  if (!chosen) return;
  log_line(" ");
  log_line("file name: " + *chosen);
  const std::string keep_name = current_file_name;
  current_file_name = *chosen;
  // The file is checked whole before the reset, so that a damaged one leaves the plot shown.
  lecture_fichier_gvz("GVZ", true);
  if (!Lecture_ok) {
    if (gvz_error_line > 0 || !gvz_error_text.empty()) current_file_name = keep_name;
    report_gvz_error(*chosen);
    fichier_gvz = fichier_gvz_comm = false;
    return;
  }
  std::string bare;
  get_name_directory(*chosen, bare, data_directory);
  scroll_name.gvz = *chosen;
  Num_file_format = file_format.gvz;
  dessin();
  modification_menus();
}

const std::vector<std::pair<int, std::function<void()>>>& file_cases() {
  static const std::vector<std::pair<int, std::function<void()>>> cases = {
      {105, [] { open_tvmic_kind(false); }},
      {108, [] { open_tvmic_kind(true); }},
      {112, open_gvz_file},
      {117, save_sup_command},
      {121, save_as_xy_interactive},
      {122, [] { save_as_instrm_0_file(""); }},
      {126, save_gvz_command},
      {132,
       [] {
         orientation_box();
         create_postscript_file("");
       }},
      {133,
       [] {
         orientation_box();
         create_hpgl_file();
       }},
      {134, [] { create_bmp_file(""); }},
      {217, excluded_colour_command},
      {708,
       [] {
         log_line("> Save as PRF template");
         save_as_gvz("PRF_template");
       }},
      {709, open_template},
      {800, open_reflections_file},
      {915,
       [] {
         log_line("> Edit the WDICVOL04.ini file");
         if (!trim(wdicvol04_file_setup).empty()) edition_fichier(trim(wdicvol04_file_setup));
       }},
      {916,
       [] {
         log_line("> Edit the WTREOR90.ini file");
         if (!trim(wtreor90_file_setup).empty()) edition_fichier(trim(wtreor90_file_setup));
       }},
      {927, [] { run_suite_program("> Run Scribon program", scribon); }},
      {928, [] { run_suite_program("> Run Gvalsum program", gvalsum); }},
      {929, [] { run_suite_program("> Run Ombrel program", ombrel); }},
      {2021, [] { run_suite_program("> Launch Tavrel toolbar", "quorbar"); }},
      {2022, [] { run_suite_program("> Launch Selvane program", "selvane"); }},
      {402, [] { save_peaks(false); }},
      {403, [] { save_peaks(true); }},
      {406,
       [] {
         log_line("> Save background points");
         if (BG_num == 0) box("!No selected background points !");
         else save_background_points();
       }},
      {408,
       [] {
         log_line("> Save selected points");
         if (selected_points_number == 0) box("!No selected points !");
         else save_selected_points();
       }},
  };
  return cases;
}

}  // namespace graviel
