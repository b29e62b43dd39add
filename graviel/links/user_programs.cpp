// User programs and chosen programs (user_programs.h).
#include "graviel/links/user_programs.h"

#include <array>
#include <fstream>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/program_hooks.h"
#include "graviel/import/data_import.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/links_state.h"
#include "graviel/links/program_runner.h"
#include "graviel/links/tavrel_run.h"
#include "graviel/plot/plot_driver.h"
#include "platform/core/environment.h"
#include "platform/push_kit/push_kit.h"
#include "text/text_lines.h"

namespace graviel {
namespace {

std::string in_graviel_folder(graviel::Graviel_Job& G, const std::string& name) { return trim(G.Plot_State.graviel_path_name) + path_separator() + name; }

// A bare name lies in the working folder, where the programs run and write their results: taken
// from the folder this program was started in, the result loaded would be another file or none
// (a job other than the one named).
std::string in_folder_of_work(graviel::Graviel_Job& G, const std::string& name) {
  if (name.empty() || name[0] == path_separator() || (name.size() > 1 && name[1] == ':')) return name;
  return trim(G.Plot_State.data_directory) + name;
}

bool starts(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Loads file in format number and draws it (the follow-up of the converting programs).
void load_result(Graviel_Job& G, const std::string& file, int format, bool menus) {
  call_reinitialisation(G);
  G.Plot_State.current_file_name = file;
  G.Plot_State.Num_file_format = format;
  lecture_fichier(G);
  if (menus) modification_menus(G);
  if (G.Plot_State.Lecture_ok) {
    G.Plot_State.zoom = G.Plot_Driver.focus = false;
    G.Menu_State.powder_toolbar_enabled = true;
    dessin(G);
  }
}

std::vector<std::string> read_lines(const std::string& path, bool& ok) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  ok = static_cast<bool>(in);
  for (std::string l; in && file_units::get_line(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

}  // namespace

void mcmaille_hkl_exist(Graviel_Job& G, const std::string& path, bool& exists) {
  const auto p = path.rfind(path_separator());
  if (p == std::string::npos) {
    exists = false;
    G.Plot_State.Lecture_ok = false;
    return;
  }
  exists = platform::file_exists(path);
  G.Plot_State.Lecture_ok = exists;
  if (!exists)
    G.Plot_State.info_box = push_kit::Message_Box("! " + path.substr(p + 1) + " file is missing in the current directory!",
                                     "Graviel message: launching McMaille", platform::Buttons_OK,
                                     platform::Icon_Exclamation);
}

void test_mcmaille_files(Graviel_Job& G) {
  for (const char* name : {"cub.hkl", "hex.hkl", "mon.hkl", "ort.hkl", "rho.hkl", "tet.hkl", "tri.hkl"}) {
    bool exists = false;
    mcmaille_hkl_exist(G, trim(G.Plot_State.data_directory) + name, exists);
    if (!G.Plot_State.Lecture_ok) return;
  }
}

void run_progr(Graviel_Job& G, int n) {
  if (n < 1 || n > N_User_Programs || G.Graviel_Params.user_progr.size() < static_cast<std::size_t>(N_User_Programs)) return;
  const std::string path = trim(G.Graviel_Params.user_progr(n));
  const auto slash = path.rfind(path_separator());
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const int number = user_program_entry(n);
  const char kind = adjustl(G.Graviel_Params.version(number)).empty() ? ' ' : adjustl(G.Graviel_Params.version(number))[0];
  const std::string name = adjustl(G.Graviel_Params.user_progr_name(n));

  // 1. The file the mpdsumw family converts.
  if (starts(file, "mpdsumw") && G.Plot_State.graviel_getenv) {
    const std::string text = G.Plot_State.file_type.MPD ? trim(G.Plot_State.current_file_name) + "\n" : std::string();
    if (!write_output_text(G, in_graviel_folder(G, "k57_mpd.tmp"), text)) {
      G.Plot_State.ier = 1;
      gestion_des_erreurs(G, in_graviel_folder(G, "k57_mpd.tmp"));
      return;
    }
  }

  // 2. The EXPO family: its configuration names the working folder; it runs in its own folder.
  if (starts(file, "expo") && !starts(file, "expo2009")) {
    const bool v2004 = starts(file, "expo2004");
    const std::string cfg = folder + (v2004 ? "expo2004.cfg" : "sirware.cfg");
    if (platform::file_exists(cfg)) {
      bool ok = false;
      std::vector<std::string> lines = read_lines(cfg, ok);
      if (v2004) {
        if (lines.size() < 4) lines.resize(4);
        lines[3] = trim(G.Plot_State.data_directory);
      } else {
        if (lines.size() < 4) lines.resize(4);
        lines[1] = trim(G.Plot_State.data_directory);
        lines[2] = "expo.in";
        lines[3] = "expo.out";
      }
      std::string text;
      for (const std::string& l : lines) text += trim(l) + "\n";
      // A configuration not rewritten is said: EXPO would start on the folder it names from
      // before, a failure shown as success.
      if (!write_output_text(G, cfg, text))
        G.Plot_State.info_box = push_kit::Message_Box(" => Error writing file: " + cfg, "Graviel message:", platform::Buttons_OK,
                                         platform::Icon_Exclamation);
    }
    // Only a full path starts the program: one with a drive, or one from the root where paths
    // have no drives, and a folder.
    const bool full = (path.size() >= 2 && path[1] == ':') || (!path.empty() && path[0] == path_separator());
    if (full && slash != std::string::npos) {
      const std::string program = v2004 ? "expo2004" : "expo";
      std::string text;
      if (path[1] == ':') text += path.substr(0, 2) + "\n";
      text += "cd " + folder + "\n" + program + "\n";
      std::string batch;
      write_batch_file(G, text, batch);
      const std::string keep = G.Plot_State.data_directory;
      G.Plot_State.data_directory = folder;
      // The batch file's lines: the program of that folder, started in it.
      start_arguments(G, {folder + program}, false);
      G.Plot_State.data_directory = keep;
    }
    return;
  }

  // 3. The command line and the program's kind.
  std::string line = "\"" + path + "\"";
  std::array<std::string, 3> args;
  if (kind == 'W') {
    std::string with = line;
    get_dos_arguments(G, number, with, args);
    if (G.Plot_State.click_on_ok) line = with;
  } else if (kind == 'D') {
    get_dos_arguments(G, number, line, args);
    if (!G.Plot_State.click_on_ok) return;
    if (starts(name, "MCMAILLE")) {
      test_mcmaille_files(G);
      if (!G.Plot_State.Lecture_ok) return;
    }
  }
  auto start = [&](bool wait) { return kind == 'D' ? start_console_line(G, line, wait) : start_command_line(G, line, wait); };

  // 4. A refinement program: waited for, then its profile file plotted.
  if (G.Graviel_Params.tavrel_progr(n)) {
    start(true);
    if (kind == 'D') {
      if (!trim(args[0]).empty() && G.Plot_State.click_on_ok) {
        const std::string a = trim(args[0]);
        const auto dot = a.rfind('.');
        G.Plot_State.current_file_name = in_folder_of_work(G, dot == std::string::npos ? a + ".PRF" : a.substr(0, dot) + ".PRF");
        trace_dernier_fichier_prf(G);
      }
    } else {
      // The profile file is plotted only when the last-run file named it: without one the file
      // last shown would be loaded as this run's result (a failure shown as success).
      get_dernier_fichier_pcr(G);
      if (G.Plot_State.Lecture_ok) trace_dernier_fichier_prf(G);
    }
    return;
  }

  // 5. The converting families, waited for and their result loaded.
  const bool mpdsumw = starts(file, "mpdsumw"), w_addet = starts(file, "w_addet");
  if (mpdsumw || w_addet) {
    start(true);
    if (!G.Plot_State.graviel_getenv) return;
    bool ok = false;
    const std::vector<std::string> lines = read_lines(in_graviel_folder(G, "sum_dat.tmp"), ok);
    int format = 7;
    if (w_addet) {
      const std::vector<std::string> items = lines.size() > 1 ? free_items(lines[1]) : std::vector<std::string>{};
      const std::optional<int> f = items.empty() ? std::nullopt : read_int(items[0]);
      if (!f) ok = false;
      else format = *f;
    }
    if (!ok || lines.empty()) {
      G.Plot_State.ier = 1;
      gestion_des_erreurs(G, in_graviel_folder(G, "sum_dat.tmp"), std::string("\"READ line\" error"));
      return;
    }
    load_result(G, trim(adjustl(lines[0])), format, true);
  } else if (starts(file, "inel")) {
    start(true);
    load_result(G, in_folder_of_work(G, trim(args[0]) + ".uxd"), 9, true);
  } else if (starts(file, "peakoc")) {
    start(true);
    const std::string a = trim(args[0]);
    const auto dot = a.rfind('.');
    // An argument without a "." keeps its name before ".txt": cut before a "." it does not have,
    // the file loaded would be one named "txt", not this run's result (a job other than the one
    // named).
    load_result(G, in_folder_of_work(G, (dot == std::string::npos ? a + "." : a.substr(0, dot + 1)) + "txt"), 2, false);
  } else {
    start(false);
  }
}

void select_exe_file_to_run(Graviel_Job& G, const std::string& kind) {
  struct Row {
    const char *kind, *filter, *title, *log;
  };
  static const Row rows[] = {
      {"exe", "executable file|*.exe", "Select an .EXE file to run", "> Selected and launch .EXE file:"},
      {"bat", "script file|*.bat", "Select a script .bat file to run", "> Selected and launch .bat file:"},
      {"cmd", "Graviel command file|*.cmd", "Select a Graviel .CMD command file to run",
       "> Selected and run Graviel command file .CMD:"},
  };
  const Row* row = nullptr;
  for (const Row& r : rows)
    if (kind == r.kind) row = &r;
  if (!row) return;
  const std::optional<std::string> chosen = push_kit::Open_File_Dialog(row->title, row->filter, G.Plot_State.data_directory);
  if (!chosen) return;
  G.Plot_State.scroll_name.selected = *chosen;
  get_name_directory(*chosen, G.Links.fichier_reduit, G.Plot_State.data_directory);
  const std::string line = kind == "cmd" ? "graviel \"" + *chosen + "\"" : "\"" + *chosen + "\"";
  start_command_line(G, line, false);
  if (G.Plot_State.log_file) {
    write_log_file(G, row->log);
    write_log_file(G, std::string(10, ' ') + *chosen);
  }
}

}  // namespace graviel
