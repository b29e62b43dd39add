// The command line (command_line.h).
#include "graviel/shell/command_line.h"

#include "graviel/shell/batch_mode.h"
#include "graviel/shell/command_file.h"

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plotfiles/file_commands.h"
#include "graviel/plotfiles/plot_files.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/shell/startup.h"
#include "platform/core/environment.h"
#include "platform/push_kit/push_kit.h"
#include "text/file_names.h"
#include "text/file_units.h"

namespace graviel {
namespace {

void message(graviel::Graviel_Job& G, const std::string& text, const std::string& title) {
  G.Plot_State.info_box = push_kit::Message_Box(text, title, platform::Buttons_OK, platform::Icon_Exclamation);
}

bool is_int(const std::string& s) { return read_int(s).has_value(); }

}  // namespace

void get_numero_format(Graviel_Job& G, const std::string& name, int& number) {
  // The extension is what follows the last "." of the whole name, folders included: a dot
  // only in a folder gives an extension the table does not hold (999).
  const std::string t = trim(name);
  const std::size_t dot = t.rfind('.');
  if (dot == std::string::npos) return;
  const std::string ext = l_case(adjustl(t.substr(dot + 1)));
  struct Entry {
    const char* ext;
    int number;
  };
  if (ext == "uxd") {
    G.Plot_State.BAXS_file.UXD = true;
    G.Plot_State.BAXS_file.DQL = false;
    number = G.Plot_State.my_cmd_line_default_format_uxd;
    return;
  }
  if (ext == "dql") {
    G.Plot_State.BAXS_file.UXD = false;
    G.Plot_State.BAXS_file.DQL = true;
    number = 9;
    return;
  }
  for (const char* p : {"udf", "jcp", "csv", "xrdml"})
    if (ext == p) {
      G.Plot_State.PAN_file = PAN_File_Switches{};
      if (ext == "udf") G.Plot_State.PAN_file.UDF = true;
      if (ext == "jcp") G.Plot_State.PAN_file.JCP = true;
      if (ext == "csv") G.Plot_State.PAN_file.CSV = true;
      if (ext == "xrdml") G.Plot_State.PAN_file.XRDML = true;
      number = 13;
      return;
    }
  if (ext == "txt" || ext == "asc") {
    G.Plot_State.RIGAKU_file.TXT = ext == "txt";
    G.Plot_State.RIGAKU_file.ASC = ext == "asc";
    number = 15;
    return;
  }
  if (ext == "cvx") {
    G.Plot_State.file_type.CVX = true;
    number = 100;
    return;
  }
  const Entry table[] = {{"xy", 1},   {"int", 1},  {"sub", 2},   {"sim", 2},   {"cpi", 12},  {"spc", 16},
                         {"7w4", 52}, {"mpd", 53}, {"00", 54},   {"pat", 103}, {"gra", 104}, {"cif", 105},
                         {"plg", 106}, {"mic", 201}, {"whp", 202}, {"ass", 203}, {"gvz", -1}, {"xyy", -2},
                         {"seq", -10}};
  if (ext == "dat") {
    number = G.Plot_State.my_cmd_line_default_format_dat;
    return;
  }
  if (ext == "prf") {
    number = G.Plot_State.my_cmd_line_default_format_prf;
    return;
  }
  for (const Entry& e : table)
    if (ext == e.ext) {
      number = e.number;
      return;
    }
  number = 999;
}

void plot_from_cmd(Graviel_Job& G, bool ok) {
  if (!ok) {
    G.Plot_State.run_Graviel_by_command_line = false;
    return;
  }
  rw_main(G);  // the window, without its loop
  dessin(G);
  // A powder CIF with several diffractograms: the previous/next buttons step through them;
  // another profile file lists the folder's profile files for browsing.
  if (G.Plot_State.prof_fit_type.CIF && G.Plot_State.multi_pattern) {
    G.Plot_State.PRF_buttons = false;
    modif_toolbar(G, "prf");
    G.Plot_State.multi_pat = 1;
    G.Plot_State.index_prf = 1;
  } else if (G.Plot_State.file_type.RIETVELD) {
    dir_prf_files(G);
  }
  G.Plot_State.sup = 0;
  G.Plot_State.peak_search = G.Plot_State.background_search = false;
  modification_menus(G);
  // A command file run without a display draws its plot but has nobody to work in the window:
  // the loop would wait for ever and the run would never end.
  if (G.Plot_State.run_graviel_by_command_file && headless_display()) {
    batch_message(G, "PLOT: no display, the window is not shown");
    return;
  }
  graviel_message_loop();
  // A reset in the loop (Reload data file, Reset) sets the start values, which clear the mode;
  // the window was the command line's all the same, and the program ends with it (cleared, the
  // mode would open a second main window after the user closed this one).
  G.Plot_State.run_Graviel_by_command_line = true;
}

std::string unreadable_data_file(const std::string& name) {
  const file_units::Input_Failure failure = file_units::input_failure(name);
  if (failure.missing) return " ==> " + name + " does not exist in the current directory";
  return failure.reason.empty() ? std::string() : " ==> " + name + " cannot be read (" + failure.reason + ")";
}

void ligne_commande(Graviel_Job& G) {
  // The line is taken whole, not cut at 256 characters: a cut would load another file whose name
  // is the first 256 characters of the one given, or drop the items past the cut, without a word.
  const std::string line = G.Startup.command_line_text;
  if (trim(line).empty()) return;
  G.Plot_State.run_Graviel_by_command_line = true;
  int ncol = 0;
  nombre_de_colonnes(G, line, ncol);
  if (!G.Plot_State.Lecture_ok) {
    G.Plot_State.run_Graviel_by_command_line = false;
    return;
  }
  const std::vector<std::string> items = free_items(line);
  int number = 0;
  int selected = 0;
  // The count of the line's items decides: with one, the name is the first item read.
  if (ncol == 1) {
    if (!items.empty()) G.Plot_State.current_file_name = items[0];
    // The name is lowered for the comparisons only and the file opened by the name as given: on
    // a case-sensitive file system the lowered name is another file ("pbso4.xy" for "PbSO4.xy"),
    // and that file, not the one given, would be loaded as a success.
    const std::string lowered = l_case(G.Plot_State.current_file_name);
    if (lowered.rfind("last", 0) == 0) {
      number = G.Plot_State.file_format.gvz;
      // Read where the quit wrote it, the TAVREL folder when only TAVREL is set: the start values
      // blank graviel_path_name then, and a blank folder would name a last.gvz at the root of
      // the drive, another run's plot or none (a plot other than the one asked for).
      G.Plot_State.current_file_name = last_gvz_path(G);
      G.Plot_State.data_directory = G.Plot_State.graviel_path_name;
      G.Plot_State.scroll_name.gvz = G.Plot_State.current_file_name;
    } else if (lowered.size() >= 4 && lowered.substr(lowered.size() - 4) == ".cmd") {
      G.Plot_State.run_graviel_by_command_file = true;
      run_command_file(G, G.Plot_State.current_file_name);
      throw Program_Stop{};  // the program ends after its command file
    } else {
      get_numero_format(G, lowered, number);
    }
  } else {
    // The orders (file, format, pattern), (format, file, pattern), (file, format) and (format,
    // file), the first that reads taken: a file name reads from any item, a number only from an
    // integer.
    bool read = false;
    const bool third = items.size() >= 3 && is_int(items[2]);
    if (third && is_int(items[1])) {
      G.Plot_State.current_file_name = items[0];
      number = *read_int(items[1]);
      selected = *read_int(items[2]);
      read = true;
    } else if (third && is_int(items[0])) {
      number = *read_int(items[0]);
      G.Plot_State.current_file_name = items[1];
      selected = *read_int(items[2]);
      read = true;
    } else if (items.size() >= 2 && is_int(items[1])) {
      G.Plot_State.current_file_name = items[0];
      number = *read_int(items[1]);
      read = true;
    } else if (items.size() >= 2 && is_int(items[0])) {
      number = *read_int(items[0]);
      G.Plot_State.current_file_name = items[1];
      read = true;
    }
    if (!read) {
      message(G, "! Problem in reading the arguments !", "Graviel message:");
      G.Plot_State.run_Graviel_by_command_line = false;
      return;
    }
    int ok = 0;
    test_format(number, ok);
    if (ok == 0) {
      message(G, "! Erroneous Graviel format number !", "Graviel message:");
      G.Plot_State.run_Graviel_by_command_line = false;
      return;
    }
  }
  G.Command_Line.command_line_format = number;
  if (G.Plot_State.current_file_name.find('.') == std::string::npos) {
    message(G, "! No extension in the data file name !", "Graviel message:");
    G.Plot_State.run_Graviel_by_command_line = false;
    return;
  }
  // Besides a missing file, one that cannot be read as a file is named for what it is and not
  // opened: a FIFO would wait for ever for a writer, a folder or a broken link reads nothing.
  if (const std::string why = unreadable_data_file(trim(G.Plot_State.current_file_name)); !why.empty()) {
    message(G, why, "Graviel WARNING:");
    G.Plot_State.run_Graviel_by_command_line = false;
    return;
  }
  // ".buf" is looked for in the file's own name: a data file in a folder whose name holds
  // ".buf" would otherwise be read as a list of data files, its pattern misread and the run
  // started on nothing it was given (a failure reported as success). A single item's name is
  // compared lowered, two or more items' names as given.
  const std::string& name = G.Plot_State.current_file_name;
  if ((ncol == 1 ? l_case(name) : name).find(".buf", file_names::name_start(name)) != std::string::npos) {
    G.Plot_State.fichier_tampon = true;
    lecture_fichier_tampon(G);
    if (!G.Plot_State.Lecture_ok) {
      G.Plot_State.run_Graviel_by_command_line = false;
      return;
    }
  }
  int error = 0;
  lecture_fichier_cmd(G, number, error);
  // The selected pattern of the third item, once the file has given its patterns: the loaders
  // select pattern 1, which would replace it, and a number beyond the patterns read would
  // index patterns that are not there.
  if (G.Plot_State.Lecture_ok && selected >= 1 && selected <= G.Plot_State.Npat) G.Plot_State.num_file_on_screen = selected;
  G.Plot_State.scroll_name.pattern = G.Plot_State.scroll_name.selected = G.Plot_State.current_file_name;
  plot_from_cmd(G, G.Plot_State.Lecture_ok && G.Plot_State.run_Graviel_by_command_line);
}

}  // namespace graviel
