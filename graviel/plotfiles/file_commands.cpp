// The File-menu command group of plot files, writers and exports (file_commands.h).
#include "graviel/plotfiles/file_commands.h"

#include <optional>
#include <string>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/program_hooks.h"
#include "graviel/calc/calc_state.h"
#include "graviel/dialogs/format_dialogs.h"
#include "graviel/dialogs/frame_dialogs.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/raw_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/index_inputs.h"
#include "graviel/links/links_state.h"
#include "graviel/links/program_runner.h"
#include "graviel/plot/info_windows.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/x_space.h"
#include "graviel/plot/y_scales.h"
#include "graviel/plotfiles/data_writers.h"
#include "graviel/plotfiles/plot_files.h"
#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

void log_line(Graviel_Job& G, const std::string& t) {
  if (G.Plot_State.log_file) write_log_file(G, t);
}

void titled_box(graviel::Graviel_Job& G, const std::string& text, const std::string& title) {
  G.Plot_State.info_box = push_kit::Message_Box(text, title, platform::Buttons_OK, platform::Icon_Exclamation);
}

void box(graviel::Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message: ", platform::Buttons_OK, platform::Icon_Exclamation);
}

void warn(Graviel_Job& G, const std::string& text, const std::string& logged) {
  box(G, text);
  if (G.Plot_State.log_file) {
    write_log_file(G, logged);
    write_log_file(G, " ");
  }
}

}  // namespace

void read_in_2theta(Graviel_Job& G, const std::function<void(Graviel_Job&)>& read) {
  // Read in 2theta and the linear scale, then shown again in the space and scale in force
  // (whether or not the reading succeeded). The Y scale is undone before the X space goes to
  // 2theta and made again after it is back: Y(Q).Q2 multiplies by Q squared, and undone or made
  // with the abscissae in 2theta it would scale the patterns by the wrong abscissa (a wrong
  // result).
  const int space = G.Plot_State.X_space;
  read_with_linear_y(G, [&](Graviel_Job& J) {
    if (space >= 2 && space <= 5) transf_x_space(J, x_space_name(space), "2theta");
    read(J);
    const bool ok = J.Plot_State.Lecture_ok;
    if (space >= 2 && space <= 5) transf_x_space(J, "2theta", x_space_name(space));
    J.Plot_State.Lecture_ok = ok;
  });
}

void open_raw_data_file(Graviel_Job& G) {
  log_line(G, "> Open a raw data file:");
  if (G.Plot_State.file_type.MIC || G.Data_Import.single_crystal_prf || G.Plot_State.file_type.RIETVELD || G.Plot_State.file_type.multi_scans) call_reinitialisation(G);
  if (G.Plot_State.PAN_file.XRDML) call_reinitialisation(G);
  std::string file_filter;
  for (;;) {  // until a raw format that suits the loaded data is chosen, or the chooser is cancelled
    if (store_is_full(G)) return;
    G.Plot_State.sup_file = G.Plot_State.Npat + 2 != G.Graviel_Params.MaxCourbes;
    G.Plot_State.Num_file_format = 0;
    dialog_box_format_raw_data(G, file_filter);
    if (G.Plot_State.Num_file_format == 0) return;
    if (G.Plot_State.Npat == 0) break;
    if (G.Plot_State.data_tof) {
      warn(G, "! Constant wavelength data cannot be mixed with time of flight data: please reset !",
           " => ! Constant wavelength data cannot be mixed with time of flight data: please reset !");
    } else if (G.Resolution.NPROF7_IRF || G.Resolution.caglioti_IRF) {
      warn(G, "! Diffraction data can not be mixed with a IRF file: please Reset !",
           " => ! Diffraction data can not be mixed with a IRF file: please Reset !");
    } else {
      break;
    }
  }
  if (trim(G.Plot_State.scroll_name.raw).empty()) G.Plot_State.scroll_name.raw = G.Data_Import.reference_name;
  const std::optional<std::string> chosen = choose_data_file(G, "Select a data file:", file_filter, G.Plot_State.scroll_name.raw);
  if (!chosen) return;
  if (G.Plot_State.Num_file_format >= 51 && G.Plot_State.Num_file_format - 50 <= G.Graviel_Params.graviel_raw_data_file.extent(1))
    log_line(G, "          format:    " + trim(G.Graviel_Params.graviel_raw_data_file(G.Plot_State.Num_file_format - 50).type));
  log_line(G, "          file name: " + trim(G.Plot_State.current_file_name));
  // A square-root scale goes to linear and stays so; a logarithmic one is applied again.
  if (G.Plot_State.scale_Y.SQRT) linear_y_scale(G, "plot");
  else if (G.Plot_State.scale_Y.LOG) log_y_scale(G, "plot");
  // The logarithm and Y(Q).Q2 still in force are undone while the file is read and made again
  // after it: read into the scaled store, the new pattern would stand untransformed beside the
  // others on the same axis (a wrong result).
  read_in_2theta(G, lecture_fichier);
  if (!G.Plot_State.Lecture_ok) {
    G.Plot_State.Lecture_ok = G.Plot_State.Npat > 0;  // the patterns loaded before stay
    return;
  }
  G.Plot_State.file_type.RAW = true;
  if (G.Plot_State.file_type.INSTRM14) G.Plot_State.scroll_name.INSTRM14 = G.Plot_State.scroll_name.selected;
  dessin(G);
  if (G.Info_Windows.file_infos_window != 0 && platform::window(G.Info_Windows.file_infos_window)) display_file_infos(G);
  if (G.Plot_State.Num_file_format == G.Plot_State.file_format.UXD_multi || G.Plot_State.Num_file_format == G.Plot_State.file_format.XRDML_multi)
    update_menu_item(123, 0);
  G.Plot_State.sup = 0;
  G.Plot_State.peak_search = G.Plot_State.background_search = false;
  modification_menus(G);
}

namespace {

void save_gvz_command(Graviel_Job& G) {
  log_line(G, "> Save current plot as a Graviel file: " + trim(G.Plot_State.scroll_name.gvz));
  save_as_gvz(G, "save");
}

void save_sup_command(Graviel_Job& G) {
  if (G.Plot_State.sup == 1) save_as_sup_file(G, G.Plot_State.Npat + G.Plot_State.sup);
  else if (G.Plot_State.nb_pattern_to_plot == 1) save_as_sup_file(G, G.Plot_State.num_file_on_screen);
}

void save_peaks(Graviel_Job& G, bool prn) {
  G.Data_Writers.save_as_PRN = prn;
  if (G.Plot_State.peak_search) {
    log_line(G, prn ? "> Save results of automatic peak search in a .PRN file :"
                 : "> Save results of automatic peak search :");
    save_peak_search_results(G);
  }
  G.Data_Writers.save_as_PRN = false;
}

// Command 709: the features of a PRF template applied to the plot shown.
void open_template(Graviel_Job& G) {
  log_line(G, "> Open PRF template");
  const std::optional<std::string> chosen =
      push_kit::Open_File_Dialog("Select a PRF template file (.TPL)", "PRF template|*.TPL", G.Plot_State.data_directory);
  if (!chosen) return;
  G.Plot_State.scroll_name.TPL = *chosen;
  get_name_directory(*chosen, G.Links.fichier_reduit, G.Plot_State.data_directory);
  G.Plot_State.scroll_name.selected = *chosen;
  log_line(G, " PRF template file:" + trim(*chosen));
  // The reader reads current_file_name: left as it was, it would read the data file shown in
  // place of the template chosen (a result from another file than the one named). It is set
  // for the reading only, so that the name of the plot's own file stays.
  const std::string keep = G.Plot_State.current_file_name;
  G.Plot_State.current_file_name = *chosen;
  lecture_fichier_gvz(G, "TPL");
  G.Plot_State.current_file_name = keep;
  const bool read = G.Plot_State.Lecture_ok;
  // A template that cannot be read applies nothing and the plot stays as it was; the patterns
  // shown stay drawable (left false, the flag would make every later redraw return without
  // drawing, and the window would go on showing a plot that no longer follows its commands: a
  // wrong plot).
  if (!read) G.Plot_State.Lecture_ok = G.Plot_State.Npat > 0;
  if (G.Plot_State.scale_Y.SQRT) sqrt_y_scale(G, "plot");
  else if (G.Plot_State.scale_Y.LOG) log_y_scale(G, "plot");
  if (read) dessin(G);
}

// A program of the suite started by its command; in_folder: the command lies in the program's
// folder, whose name goes before it with a separator.
void run_suite_program(Graviel_Job& G, const char* log, const std::string& name, bool in_folder) {
  log_line(G, log);
  start_arguments(G, {in_folder ? trim(G.Plot_State.graviel_path_name) + path_separator() + trim(name) : trim(name)}, false);
}

}  // namespace

void report_gvz_error(Graviel_Job& G, const std::string& name) {
  std::string bare = trim(name), folder;
  get_name_directory(trim(name), bare, folder);
  std::string text = "! Error reading the " + bare + " file ! ";
  if (G.Plot_Files.gvz_error_line > 0) text += "(line " + std::to_string(G.Plot_Files.gvz_error_line) + ": " + G.Plot_Files.gvz_error_text + ")";
  else if (!G.Plot_Files.gvz_error_text.empty()) text += "(" + G.Plot_Files.gvz_error_text + ")";
  box(G, text);
}

void open_gvz_file(Graviel_Job& G) {
  log_line(G, "> Open a Graviel graphic file:");
  call_reinitialisation(G);
  const std::optional<std::string> chosen =
      choose_data_file(G, "Select a file:", "Graviel graphic file|*.gvz", G.Plot_State.scroll_name.gvz);
  if (!chosen) return;
  log_line(G, " ");
  log_line(G, "file name: " + *chosen);
  std::string bare, folder;
  get_name_directory(*chosen, bare, folder);
  G.Plot_State.Num_file_format = G.Plot_State.file_format.gvz;
  lecture_fichier_gvz(G, "GVZ");
  if (!G.Plot_State.Lecture_ok) {
    box(G, "! Error reading the " + bare + " file ! ");
    G.Plot_Files.fichier_gvz = G.Plot_Files.fichier_gvz_comm = false;
    return;
  }
  G.Plot_Files.fichier_gvz = true;
  redefine_main_window(G);
  dessin(G);
  modification_menus(G);
}

const std::vector<std::pair<int, std::function<void(Graviel_Job&)>>>& file_cases() {
  static const std::vector<std::pair<int, std::function<void(Graviel_Job&)>>> cases = {
      {102, [](Graviel_Job& G) { open_raw_data_file(G); }},
      {111, [](Graviel_Job& G) { open_gvl_file(G); }},
      {112, [](Graviel_Job& G) { open_gvz_file(G); }},
      {117, [](Graviel_Job& G) { save_sup_command(G); }},
      {119, [](Graviel_Job& G) { save_as_multi_file(G); }},
      {120, [](Graviel_Job& G) { save_as_xyy_file(G); }},
      {121, [](Graviel_Job& G) { save_as_xy_interactive(G); }},
      {122, [](Graviel_Job& G) { save_as_instrm_0_file(G, ""); }},
      {125,
       [](Graviel_Job& G) {
         log_line(G, "> Save current plot as a Graviel file: " + trim(G.Plot_State.scroll_name.gvl));
         save_as_gvl(G);
       }},
      {126, [](Graviel_Job& G) { save_gvz_command(G); }},
      {132,
       [](Graviel_Job& G) {
         orientation_box(G);
         create_postscript_file(G, "");
       }},
      {133,
       [](Graviel_Job& G) {
         orientation_box(G);
         create_hpgl_file(G);
       }},
      {134, [](Graviel_Job& G) { create_bmp_file(G, ""); }},
      {708,
       [](Graviel_Job& G) {
         log_line(G, "> Save as PRF template");
         save_as_gvz(G, "PRF_template");
       }},
      {709, [](Graviel_Job& G) { open_template(G); }},
      {800, [](Graviel_Job& G) { open_reflections_file(G); }},
      {915,
       [](Graviel_Job& G) {
         log_line(G, "> Edit the WDICVOL04.ini file");
         if (!trim(G.Plot_State.wdicvol04_file_setup).empty()) edition_fichier(G, trim(G.Plot_State.wdicvol04_file_setup));
       }},
      {916,
       [](Graviel_Job& G) {
         log_line(G, "> Edit the WTREOR90.ini file");
         if (!trim(G.Plot_State.wtreor90_file_setup).empty()) edition_fichier(G, trim(G.Plot_State.wtreor90_file_setup));
       }},
      {927, [](Graviel_Job& G) { run_suite_program(G, "> Run Scribon program", G.Links.scribon, true); }},
      {928, [](Graviel_Job& G) { run_suite_program(G, "> Run Gvalsum program", G.Links.gvalsum, false); }},
      {929, [](Graviel_Job& G) { run_suite_program(G, "> Run Ombrel program", G.Links.ombrel, false); }},
      {2021, [](Graviel_Job& G) { run_suite_program(G, "> Launch Tavrel toolbar", "quorbar", false); }},
      {2022, [](Graviel_Job& G) { run_suite_program(G, "> Launch Selvane program", "selvane", false); }},
      {402, [](Graviel_Job& G) { save_peaks(G, false); }},
      {403, [](Graviel_Job& G) { save_peaks(G, true); }},
      {406,
       [](Graviel_Job& G) {
         log_line(G, "> Save background points");
         if (G.Calc_State.BG_num == 0) point_refusal(G, "!No selected background points !");
         else save_background_points(G);
       }},
      {408,
       [](Graviel_Job& G) {
         log_line(G, "> Save selected points");
         if (G.Calc_State.selected_points_number == 0) point_refusal(G, "!No selected points !");
         else save_selected_points(G);
       }},
  };
  return cases;
}

// Full when the count equals the limit; a count above it (which no reader leaves) counts as full
// too, so that no reader is started on a slot past the store's end.
bool store_is_full(Graviel_Job& G) {
  if (G.Plot_State.Npat < G.Graviel_Params.MaxCourbes) return false;
  const std::string t = "!! Max_Patterns = " + std::to_string(G.Graviel_Params.MaxCourbes) + " in Graviel.set !!";
  G.Plot_State.info_box = push_kit::Message_Box(t, "Graviel Warning!", platform::Buttons_OK, platform::Icon_Exclamation);
  if (G.Plot_State.log_file) {
    write_log_file(G, " => WARNING: " + t);
    write_log_file(G, " ");
  }
  return true;
}

std::string dialog_start(const Graviel_Job& G, const std::string& seed) {
  const std::string name = trim(seed), folder = trim(G.Plot_State.data_directory);
  if (name.empty()) return folder;
  if (folder.empty() || name.find_first_of("/\\") != std::string::npos) return name;
  const char last = folder.back();
  return last == '/' || last == '\\' ? folder + name : folder + path_separator() + name;
}

std::optional<std::string> choose_data_file(Graviel_Job& G, const std::string& title, const std::string& filter,
                                            std::string& seed) {
  const std::optional<std::string> chosen = push_kit::Open_File_Dialog(title, filter, dialog_start(G, seed));
  if (!chosen) return std::nullopt;
  // The name chosen is kept whole, not cut to 256 characters: cut, a long name would have the
  // reader load another file than the one chosen, and the plot show its data as this file's.
  seed = *chosen;
  get_name_directory(*chosen, G.Links.fichier_reduit, G.Plot_State.data_directory);
  G.Plot_State.current_file_name = *chosen;
  G.Plot_State.scroll_name.selected = *chosen;
  return chosen;
}

void warning_no_file(Graviel_Job& G) {
  G.Plot_State.info_box = push_kit::Message_Box("! No data on screen!", "GRAVIEL WARNING !", platform::Buttons_OK,
                                   platform::Icon_Exclamation);
  if (G.Plot_State.log_file) {
    write_log_file(G, " => WARNING: ! No data on screen!");
    write_log_file(G, " ");
  }
}

void test_format(int number, int& ok) {
  ok = (number == -2 || number == -1 || (number >= 1 && number <= 16) || (number >= 51 && number <= 58) ||
        (number >= 100 && number <= 106) || (number >= 201 && number <= 204))
           ? 1
           : 0;
}

void lecture_fichier_cmd(Graviel_Job& G, int number, int& error) {
  if (number >= 100 && number <= 106) {
    G.Plot_State.file_type.RIETVELD = true;
    G.Plot_State.Num_file_format = number;
    // One kind at a time: the kind of a profile read before (a command file reads one after
    // another) left on, this file's labels and lists would be made as that program's, a
    // refinement program's profile refused its reflection list as Rietan2000 data.
    G.Plot_State.prof_fit_type = Prof_Fit_Switches{};
    switch_on_profile_kind(G.Plot_State.prof_fit_type, number);
    lecture_rietveld_file(G);
    return;
  }
  if (number >= 201 && number <= 204) {
    G.Plot_State.file_type.MIC = true;
    G.Plot_State.Num_file_format = number;
    G.Plot_State.click_on_ok = true;
    lecture_mic_file(G);
    return;
  }
  if (number >= 1 && number <= 16) {
    G.Plot_State.Num_file_format = number;
    if (G.Plot_State.fichier_tampon) {
      for (int k = 1; k <= G.Plot_State.nb_pattern_to_plot; ++k) {
        G.Plot_State.Npat = k;
        G.Plot_State.current_file_name = trim(G.Graviel_Params.data_file(k).name);
        lecture_fichier(G);
        if (!G.Plot_State.Lecture_ok) break;
      }
      G.Plot_State.Npat = G.Plot_State.Lecture_ok ? G.Plot_State.nb_pattern_to_plot : 0;
      // The list is read: left on, the switch would make the next file of a command file load
      // the list again in its place.
      G.Plot_State.fichier_tampon = false;
    } else {
      lecture_fichier(G);
    }
    return;
  }
  if (number >= 51 && number <= 58) {
    G.Plot_State.Num_file_format = number;
    if (number == 57) G.Plot_State.file_type.SC_9W6 = true;
    lecture_fichier(G);
    return;
  }
  if (number == -2) {
    lecture_fichier_xyy(G);
    return;
  }
  if (number == -1) {
    lecture_fichier_gvz(G, "GVZ");
    return;
  }
  // Where nothing is read, Lecture_ok says so: left from an earlier file, it would report a
  // reading that did not take place as a success.
  if (number > 204 || number < -2) {
    titled_box(G, "! Erroneous format in command line !", "Graviel message:");
    G.Plot_State.run_Graviel_by_command_line = false;
    error = 1;
    G.Plot_State.Lecture_ok = false;
    return;
  }
  if (number == 0) {
    titled_box(G, "!! Undetermined format !! (complete the line [MY COMMAND LINE DEFAULT FORMATS] in graviel.set)",
            "Graviel WARNING:");
    G.Plot_State.run_Graviel_by_command_line = false;
    G.Plot_State.Lecture_ok = false;
    return;
  }
  G.Plot_State.Lecture_ok = false;  // numbers between the ranges: nothing is read
}

}  // namespace graviel
