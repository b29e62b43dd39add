// The command dispatcher and the cases built so far (dispatcher.h).
#include "graviel/shell/dispatcher.h"

#include <functional>
#include <map>

#include "graviel/dialogs/plot_dialogs.h"
#include "graviel/import/data_import.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/log_status.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/menu_state.h"
#include "graviel/shell/option_dialogs.h"
#include "graviel/shell/plot_state.h"
#include "graviel/shell/settings.h"
#include "graviel/shell/startup.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

struct Range {
  int first, last;
};
// The command ranges of the menus, tested in this order.
constexpr Range Ranges[] = {{101, 134}, {201, 220}, {302, 316}, {401, 417}, {501, 512}, {601, 627},
                            {701, 709}, {800, 820}, {901, 949}, {1001, 1008}, {1101, 1138}, {2001, 2033}};

void log_line(const std::string& t) {
  if (log_file) write_log_file(t);
}

void plot_all() {  // the whole data range again
  if (Npat < 1) {
    warning_no_file();
    return;
  }
  init_grad();
  dessin();
}

const std::map<int, std::function<void()>>& cases() {
  static const std::map<int, std::function<void()>> table = {
      {101, open_pattern_file},
      {103, open_rietveld_file},
      {110, open_buffer_file},
      {115, view_file},
      {128, load_setting_file},
      {130, print_plot},
      {127,
       [] {
         log_line("> Reset all the arrays and initialize parameters");
         reinitialisation();
         allocate_tmp_arrays();
       }},
      {201,
       [] {
         if (Npat < 1) return warning_no_file();
         log_line("> Focus on plot:");
         dialog_box_focus();
       }},
      {2007, plot_all},
  };
  return table;
}

}  // namespace

bool realwin_knows_command(int id) { return (id & 16384) != 0; }

bool rw_control(int id) {
  last_command = id;
  for (const Range& r : Ranges) {
    if (id < r.first || id > r.last) continue;
    const auto& table = cases();
    const auto it = table.find(id);
    if (it != table.end()) {
      it->second();
      return true;
    }
    break;
  }
  if (realwin_knows_command(id)) return false;
  info_box = push_kit::Message_Box("Command not yet implemented", "Graviel message: ", platform::Buttons_OK,
                                   platform::Icon_Information);
  if (log_file) {
    write_log_file("=> WARNING: Command not yet implemented !");
    write_log_file(" ");
  }
  return true;
}

void shutdown_check() {
  if (!skip_exit_message) {
    info_box = push_kit::Message_Box("Do you really want to quit Graviel?", "Graviel", platform::Buttons_Yes_No,
                                     platform::Icon_Question);
    if (info_box != platform::Answer_Yes) return;
  }
  push_kit::Quit_Loop();
}

void reinitialisation() {
  deallocate_arrays();
  get_dimensions_arrays();
  allocate_arrays();
  init_param();
  read_graviel_set(false);
  definition_couleurs();
  data_title.clear();
  x_label.clear();
  y_label.clear();
  n_excluded = 0;
  n_phases = 0;
  x_start = x_end = x_step = 0.0;
  prf_loaded = result_file_loaded = raw_data_loaded = false;
  redefinition_menus();
  effacer_ecran();
}

void open_pattern_file() {
  log_line("> Open a data file:");
  if (file_type.MIC || TV_Xtal) reinitialisation();
  if (file_type.UXD || data_single_crystal) reinitialisation();
  if (Npat >= MaxCourbes) {
    const std::string t = "!! Max_Patterns = " + std::to_string(MaxCourbes) + " in Graviel.set !!";
    info_box = push_kit::Message_Box(t, "Graviel Warning!", platform::Buttons_OK, platform::Icon_Exclamation);
    if (log_file) {
      write_log_file(" => WARNING: " + t);
      write_log_file(" ");
    }
    return;
  }
  sup_file = Npat + 2 != MaxCourbes;
  std::string filter;
  for (;;) {  // until a format that suits the loaded data is chosen, or the chooser is cancelled
    Num_file_format = 0;
    dialog_box_format(filter);
    if (Num_file_format == 0) return;
    if (Npat == 0 || !data_tof || Num_file_format == 1 || Num_file_format == 14 ||
        Num_file_format == file_format.GSAS)
      break;
    info_box = push_kit::Message_Box("! Constant wavelength data cannot be mixed with time of flight data !",
                                     "Graviel message: ", platform::Buttons_OK, platform::Icon_Exclamation);
    if (log_file) {
      write_log_file(" => ! Constant wavelength data can not be mixed with time of flight data !");
      write_log_file(" ");
    }
  }
  const File_Type_Entry& ft = graviel_data_file(Num_file_format);
  if (trim(scroll_name.pattern).empty()) scroll_name.pattern = ft.extension;
  const std::optional<std::string> chosen = push_kit::Open_File_Dialog("Select a data file:", filter, data_directory);
  if (!chosen) return;
  std::string bare;
  get_name_directory(*chosen, bare, data_directory);
  current_file_name = *chosen;
  scroll_name.selected = *chosen;
  scroll_name.pattern = *chosen;
  log_line("          format:    " + trim(ft.type));
  log_line("          file name: " + trim(current_file_name));
  lecture_fichier();
  if (!Lecture_ok) {
    // The patterns loaded before stay as they were.
    Lecture_ok = Npat > 0;
    modification_menus();
    return;
  }
  file_type.RIETVELD = false;
  dessin();
  sup = 0;
  peak_search = background_search = false;
  modification_menus();
}

void open_rietveld_file() {
  log_line("> Open a Rietveld file:");
  reinitialisation();
  std::string filter;
  select_rietveld_format(filter);
  if (!click_on_ok) {
    modification_menus();
    return;
  }
  const std::optional<std::string> chosen = push_kit::Open_File_Dialog("Select a Rietveld file:", filter, data_directory);
  if (!chosen) {
    prof_fit_type = Prof_Fit_Switches{};
    return;
  }
  std::string bare;
  get_name_directory(*chosen, bare, data_directory);
  current_file_name = *chosen;
  scroll_name.rietveld = *chosen;
  scroll_name.selected = *chosen;
  file_type.RIETVELD = true;
  lecture_rietveld_file();
  if (Lecture_ok) {
    dessin();
  } else {
    file_type.RIETVELD = false;
    prof_fit_type = Prof_Fit_Switches{};
  }
  sup = 0;
  peak_search = background_search = false;
  modification_menus();
}

}  // namespace graviel

namespace graviel {

void open_buffer_file() {
  log_line("> Open a buffer file:");
  reinitialisation();
  const std::optional<std::string> chosen =
      push_kit::Open_File_Dialog("Select a buffer file:", "Buffer file|*.buf", data_directory);
  if (!chosen) return;
  std::string bare;
  get_name_directory(*chosen, bare, data_directory);
  current_file_name = *chosen;
  scroll_name.buf = *chosen;
  log_line("buffer file name: " + trim(current_file_name));
  lecture_fichier_tampon();
  if (Lecture_ok) {
    std::string filter;
    Num_file_format = 0;
    dialog_box_format(filter);
    if (Num_file_format != 0) {
      log_line("format:    " + trim(graviel_data_file(Num_file_format).type));
      for (Npat = 1; Npat <= nb_pattern_to_plot; ++Npat) {
        current_file_name = trim(data_file(Npat).name);
        log_line("file name: " + current_file_name);
        lecture_fichier();
        if (!Lecture_ok) break;
      }
      if (Lecture_ok) {
        Npat = nb_pattern_to_plot;
        data_title = legend_buf_text;
        dessin();
        modification_menus();
      } else {
        Npat = 0;
        nb_pattern_to_plot = 0;
        Lecture_ok = false;
      }
    }
  }
  fichier_tampon = false;
}

}  // namespace graviel

#include <fstream>
#include <sstream>

#include "platform/core/backend.h"

namespace graviel {

void warning_no_file() {
  info_box = push_kit::Message_Box("! No data on screen!", "GRAVIEL WARNING !", platform::Buttons_OK,
                                   platform::Icon_Exclamation);
  if (log_file) {
    write_log_file(" => WARNING: ! No data on screen!");
    write_log_file(" ");
  }
}

void view_file() {
  log_line("> Open a file to view:");
  const std::optional<std::string> chosen = push_kit::Open_File_Dialog("Select a file:", "", data_directory);
  if (!chosen) return;
  log_line("file name: " + *chosen);
  std::ifstream in(*chosen, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  platform::Window w;
  w.kind = platform::Window_Kind::Child;
  w.title = *chosen;
  w.editor = true;
  w.width = 700;
  w.height = 500;
  w.text = cp1252_to_utf8(text.str());
  const int h = platform::open_window(w);
  platform::changed(h, platform::Change::Text);
}

void load_setting_file() {
  log_line("> Select and load a Graviel settings file");
  const std::optional<std::string> chosen =
      push_kit::Open_File_Dialog("Select a Graviel setting file:", "Graviel settings file|*.set", graviel_file_setup);
  if (!chosen) return;
  graviel_file_setup = *chosen;
  reinitialisation();
}

void print_plot() {
  log_line("> Print current plot");
  if (Npat == 0) {
    warning_no_file();
    return;
  }
  if (push_kit::Start_Print("Graviel")) {
    dessin();
    push_kit::End_Print();
  }
}

}  // namespace graviel
