// The refinement program's run (tavrel_run.h).
#include "graviel/links/tavrel_run.h"

#include <ctime>
#include <fstream>
#include <sstream>

#include "graviel/base/environment.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/program_hooks.h"
#include "graviel/base/settings.h"
#include "graviel/import/data_import.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/links_state.h"
#include "graviel/links/program_runner.h"
#include "graviel/plot/plot_driver.h"
#include "platform/core/environment.h"
#include "platform/push_kit/push_kit.h"
#include "text/file_names.h"
#include "text/text_lines.h"

namespace graviel {
namespace {

void message(graviel::Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message:", platform::Buttons_OK, platform::Icon_Information);
}

bool is_shortcut(Graviel_Job& G) { return G.Links.Tavrel.find(".lnk") != std::string::npos; }

std::string in_quotes(const std::string& s) { return "\"" + trim(s) + "\""; }

// A file's path: bare names live in the working folder.
std::string in_folder(graviel::Graviel_Job& G, const std::string& name) {
  if (name.empty() || name[0] == path_separator() || (name.size() > 1 && name[1] == ':')) return name;
  return trim(G.Plot_State.data_directory) + name;
}

bool exists(graviel::Graviel_Job& G, const std::string& name) { return platform::file_exists(in_folder(G, name)); }

// Reports a file error through the common error report, naming the line when there is one.
void report(Graviel_Job& G, const std::string& file, int line_number, const std::string& label) {
  G.Plot_State.ier = 1;
  gestion_des_erreurs(G, line_number > 0 ? file + " (line " + std::to_string(line_number) + ")" : file, label);
}

// Lines 1 and 2 of tavrel.dir; false when it cannot be read.
bool read_tavrel_dir(graviel::Graviel_Job& G, std::string& folder, std::string& code) {
  std::ifstream in(trim(G.Plot_State.tavrel_dir));
  if (!in || !file_units::get_line(in, folder) || !file_units::get_line(in, code)) return false;
  for (std::string* s : {&folder, &code})
    if (!s->empty() && s->back() == '\r') s->pop_back();
  folder = adjustl(trim(folder));
  code = adjustl(trim(code));
  return true;
}


// Appends the history record of the control file to <code>_pcr_history.lst; false when that file
// could not be opened (reported, and the command ends).
bool append_history(Graviel_Job& G, const std::string& code, const std::string& pcr) {
  const std::string name = code + "_pcr_history.lst", path = in_folder(G, name);
  std::ofstream out(path, std::ios::app);
  if (!out) {
    G.Plot_State.ier = 1;
    gestion_des_erreurs(G, name);
    return false;
  }
  const std::string sep = "!" + std::string(80, '#');
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char date[64];
  std::snprintf(date, sizeof date, "! Date: %02d/%02d/%04d     Time: %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1,
                t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  std::ostringstream rec;
  rec << sep << "\n" << date << "\n" << sep << "\n";
  std::ifstream in(in_folder(G, pcr));
  if (!in) {
    report(G, pcr, 0, "\"OPEN PCR file\" error");
  } else {
    for (std::string l; file_units::get_line(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      rec << trim(l) << "\n";
    }
  }
  rec << sep << "\n";
  // Said when the record could not be written: the history was asked for, and a run that
  // went on without a word would pass for recorded (a failure reported as success).
  if (!(out << rec.str()) || !out.flush()) message(G, " => Error writing file: " + path);
  return true;
}

std::string lower_ext(const std::string& name, std::size_t n) {
  return name.size() >= n ? l_case(name.substr(name.size() - n)) : std::string();
}

}  // namespace

void last_tavrel_folder(Graviel_Job& G, std::string* code) {
  if (!platform::file_exists(trim(G.Plot_State.tavrel_dir))) return;
  std::ifstream in(trim(G.Plot_State.tavrel_dir));
  // Each line is taken as it stands (its trailing blanks are the field's padding).
  auto next = [&](std::string& s) {
    if (!in || !file_units::get_line(in, s)) return false;
    if (!s.empty() && s.back() == '\r') s.pop_back();
    s = trim(s);
    return true;
  };
  std::string folder;
  if (next(folder)) {
    // The line is not cut to the folder's 256 characters: cut, a longer folder would become
    // another one, and the structure file the viewer takes from it would be another job's.
    G.Plot_State.data_directory = folder;
    // The working folder ends with its separator, as the names joined onto it need: a line
    // without one would join the run's names onto the folder's last word and read or write
    // another file than the run's. A blank line names no folder and stays blank.
    if (!G.Plot_State.data_directory.empty() && G.Plot_State.data_directory.back() != path_separator()) G.Plot_State.data_directory += path_separator();
    if (!code || next(*code)) return;
  }
  // An end of file is no error: a short file leaves what it does not hold as it was.
  if (in.is_open() && !in.bad()) return;
  G.Plot_State.ier = 1;
  gestion_des_erreurs(G, G.Plot_State.tavrel_dir);
}

void get_dernier_fichier_pcr(Graviel_Job& G) {
  // The folder line is taken whole and measured without its leading blanks: cut to its 256
  // characters first, a line that leading blanks make longer would lose the folder's end and name
  // another folder, whose profile file would be plotted as this run's (a job other than the one
  // named). A folder that fills the field is refused, as the line of 256 characters is.
  std::string folder, code;
  if (!platform::file_exists(trim(G.Plot_State.tavrel_dir)) || !read_tavrel_dir(G, folder, code) || folder.size() >= 256) {
    G.Plot_State.Lecture_ok = false;
    return;
  }
  if (folder.empty() || folder.back() != path_separator()) folder += path_separator();
  if (!is_shortcut(G)) G.Links.file_name.PCR = folder + code + ".pcr";
  const auto p = file_names::last_dot(G.Links.file_name.PCR);
  const std::string stem = G.Links.file_name.PCR.substr(0, p);
  const std::string tail = G.Links.multi_NPAT > 1 && G.Plot_State.multi_pattern ? "_1" : "";
  // The refinement program writes its profile file in lower case where names keep their case:
  // by ".PRF" alone the run's plot would be dropped without a word on such a file system.
  G.Plot_State.current_file_name = stem + tail + ".PRF";
  if (!platform::file_exists(G.Plot_State.current_file_name) && platform::file_exists(stem + tail + ".prf"))
    G.Plot_State.current_file_name = stem + tail + ".prf";
  G.Plot_State.Lecture_ok = true;
}

void trace_dernier_fichier_prf(Graviel_Job& G) {
  if (platform::file_exists(trim(G.Plot_State.current_file_name))) {
    const std::string keep_file = G.Plot_State.current_file_name, keep_pcr = G.Links.file_name.PCR;
    const int keep_npat = G.Links.multi_NPAT;
    const bool keep_multi = G.Plot_State.multi_pattern;
    call_reinitialisation(G);
    G.Plot_State.current_file_name = keep_file;
    G.Links.file_name.PCR = keep_pcr;
    G.Links.multi_NPAT = keep_npat;
    G.Plot_State.multi_pattern = keep_multi;
    G.Plot_State.Num_file_format = 101;
    G.Plot_State.index_prf = 1;
    // The reader goes by the format's number and leaves the profile's kind to its caller, as
    // the other loads of format 101 set it: the run's profile is drawn, and its menus set, as the
    // refinement program's. A failed load takes the kind back.
    G.Plot_State.file_type.RIETVELD = true;
    G.Plot_State.prof_fit_type.Tavrel = true;
    lecture_rietveld_file(G);
    G.Plot_State.sup_file = G.Plot_State.Npat + 1 != G.Graviel_Params.MaxCourbes;
    if (G.Plot_State.Lecture_ok) {
      G.Plot_State.zoom = G.Plot_Driver.focus = false;
      G.Menu_State.powder_toolbar_enabled = true;
      if (G.Links.multi_NPAT > 1) {
        G.Plot_State.PRF_buttons = false;
        modif_toolbar(G, "prf");
      }
      dessin(G);
    } else {
      G.Plot_State.file_type.RIETVELD = false;
      G.Plot_State.prof_fit_type = Prof_Fit_Switches{};
    }
    modification_menus(G);
  }
  update_menu_item(703, Item_Greyed);
}

void launch_vistrel(Graviel_Job& G, const std::string& mode) {
  std::string code;
  if (G.Plot_State.tavrel_getenv) last_tavrel_folder(G, &code);
  const std::string def = trim(G.Plot_State.data_directory) + code + "1.vzm";
  if (trim(G.Links.file_name.VZM).empty()) G.Links.file_name.VZM = def;
  if (mode.substr(0, 4) == "auto") {
    if (!platform::file_exists(trim(G.Links.file_name.VZM))) return;
    start_arguments(G, {"vistrel", trim(G.Links.file_name.VZM)}, false);
    return;
  }
  if (!platform::file_exists(trim(G.Links.file_name.VZM))) {
    start_arguments(G, {"vistrel"}, false);
    return;
  }
  // The dialog opens on the structure file named so far (the default one when none was).
  const std::optional<std::string> chosen =
      push_kit::Open_File_Dialog("Select Vistrel file", "VZM files for Vistrel|*.VZM", trim(G.Links.file_name.VZM));
  if (!chosen) return;
  G.Links.file_name.VZM = *chosen;
  start_arguments(G, {"vistrel", trim(G.Links.file_name.VZM)}, false);
}

void run_tavrel(Graviel_Job& G) {
  // 1. Last folder.
  if (G.Plot_State.tavrel_getenv) {
    last_tavrel_folder(G, nullptr);
  } else {
    message(G, "No TAVREL environment variable has been defined: ");
  }
  if (G.Plot_State.follow_quorbar_folder) get_quorbar_working_directory(G);
  const bool shortcut = is_shortcut(G);

  // 3. The control file.
  const std::optional<std::string> chosen =
      push_kit::Open_File_Dialog("Select Tavrel input file", "PCR files|*.PCR;*.NEW", G.Plot_State.data_directory);
  if (!chosen) return;
  G.Links.file_name.PCR = *chosen;
  if (!shortcut) get_name_directory(*chosen, G.Links.file_name.PCR, G.Plot_State.data_directory);
  G.Links.file_name.PCR = trim(G.Links.file_name.PCR);

  // 4. Name check. Names keep their case and the extension is compared in any case: on a file
  // system that tells cases apart, a lowered name names another file (LAB6.PCR read as
  // lab6.pcr), so the run would refine another job and write over its results.
  const std::string ext = lower_ext(G.Links.file_name.PCR, 3);
  if (ext == "new") {
    const auto dot = file_names::first_dot(G.Links.file_name.PCR);
    const std::string pcr = G.Links.file_name.PCR.substr(0, dot == std::string::npos ? G.Links.file_name.PCR.size() : dot + 1) + "pcr";
    // A failed copy ends the command: the run would read an old or missing control file.
    if (!copy_output_file(G, in_folder(G, G.Links.file_name.PCR), in_folder(G, pcr))) {
      message(G, " => Error writing file: " + in_folder(G, pcr));
      return;
    }
    G.Links.file_name.PCR = pcr;
    message(G, "Tavrel input file .NEW is copied to .PCR file before launching Tavrel");
  } else if (ext != "pcr") {
    const std::string stem = G.Links.file_name.PCR.substr(0, G.Links.file_name.PCR.size() >= 3 ? G.Links.file_name.PCR.size() - 3 : 0);
    G.Links.file_name.PCR = stem + "pcr";
    message(G, "Incorrect Tavrel input file: the corresponding " + stem + "PCR file will be used!");
  }

  // 5. The run code.
  const std::string lower = l_case(G.Links.file_name.PCR);
  const std::string code = G.Links.file_name.PCR.substr(0, lower.find(".pcr"));

  // 6. Control-file scan.
  G.Plot_State.multi_pattern = false;
  int job = 0;
  {
    std::ifstream in(in_folder(G, G.Links.file_name.PCR));
    if (!in) {
      report(G, G.Links.file_name.PCR, 0, "\"OPEN file\" error");
      return;
    }
    std::string line;
    if (!file_units::get_line(in, line)) return;  // end of file
    int number = 1;
    bool found = false;
    while (file_units::get_line(in, line)) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("!", 0) == 0 || line.rfind("W_PAT", 0) == 0) continue;
      if (line.rfind("NPATT", 0) == 0) {
        G.Plot_State.multi_pattern = true;
        const std::vector<std::string> items = free_items(line.substr(5));
        const std::optional<int> n = items.empty() ? std::nullopt : read_int(items[0]);
        if (!n) {
          report(G, G.Links.file_name.PCR, number, "\"READ line\" error");
          return;
        }
        G.Links.multi_NPAT = *n;
        continue;
      }
      const std::vector<std::string> items = free_items(line);
      const std::optional<int> j = items.empty() ? std::nullopt : read_int(items[0]);
      if (!j) {
        report(G, G.Links.file_name.PCR, number, "\"READ line\" error");
        return;
      }
      job = *j;
      found = true;
      break;
    }
    if (!found) return;  // end of file before the job line
  }

  // 7. Data-file argument.
  std::string data_arg;
  if (!(job == 2 || job == 3 || job == -3 || G.Plot_State.multi_pattern)) {
    static const char* const candidates[] = {".dat", ".uxd", ".int", "1.int", ".acq", ".udf", ".csv", ".xrdml"};
    bool found = false;
    for (const char* c : candidates) {
      if (!exists(G, code + c)) continue;
      found = true;
      G.Plot_State.current_file_name = in_folder(G, code + c);
      if (std::string(c) != "1.int") data_arg = code + c;
      break;
    }
    if (!found) {
      const std::optional<std::string> data = push_kit::Open_File_Dialog(
          "Select Tavrel data file", "data files|*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml ", G.Plot_State.data_directory);
      if (!data) return;
      data_arg = *data;
      if (!shortcut) get_name_directory(*data, data_arg, G.Plot_State.data_directory);
    }
  }

  // 8. Last-run file, only when it exists.
  if (G.Plot_State.tavrel_getenv && platform::file_exists(trim(G.Plot_State.tavrel_dir))) {
    if (!write_output_text(G, trim(G.Plot_State.tavrel_dir), trim(G.Plot_State.data_directory) + "\n" + code + "\n")) {
      G.Plot_State.ier = 1;
      gestion_des_erreurs(G, G.Plot_State.tavrel_dir);
      return;
    }
  }

  // 9. History.
  if (G.Settings.pcr_history && !append_history(G, code, G.Links.file_name.PCR)) return;

  // 10. The run, waited for. Each name is quoted, so that a name with blanks stays one argument:
  // left bare, the line split into an argument vector would hand the refinement program another
  // run code than the one chosen, so that it would refine another job and write over its results.
  std::string line = in_quotes(G.Links.Tavrel) + " " + in_quotes(code);
  if (!trim(data_arg).empty()) line += " " + in_quotes(data_arg);
  const bool console = !G.Graviel_Params.version.empty() && G.Links.num_tavrel >= 1 && G.Links.num_tavrel <= N_Programs &&
                       adjustl(G.Graviel_Params.version(G.Links.num_tavrel)).rfind("D", 0) == 0;
  if (console) {
    std::array<std::string, 3> args;
    get_dos_arguments(G, G.Links.num_tavrel, line, args);
    start_console_line(G, line, true);
  } else {
    start_command_line(G, line, true);
  }

  // 11. After the run.
  bool plot_failed = false;
  if (G.Links.plot_prf) {
    if (G.Plot_State.tavrel_getenv) {
      get_dernier_fichier_pcr(G);
      if (G.Plot_State.Lecture_ok) trace_dernier_fichier_prf(G);
      plot_failed = !G.Plot_State.Lecture_ok;
    } else {
      message(G, "No TAVREL environment variable defined : PRF file cannot be displayed !");
    }
  }
  if (!plot_failed) {
    if (G.Links.edit_pcr || G.Links.edit_new) {
      std::string file = trim(G.Links.file_name.PCR);
      if (G.Links.edit_new) {
        const auto dot = file_names::last_dot(G.Links.file_name.PCR);
        G.Links.file_name.NEW = G.Links.file_name.PCR.substr(0, dot) + ".new";
        file = G.Links.file_name.NEW;
      }
      if (trim(file).empty()) return;
      edition_fichier(G, file);
    } else if (G.Links.edit_scribon) {
      // The file name is quoted too: the line is split into an argument vector, and a name
      // with blanks left bare would hand the editor other files than the one run (unsafe
      // handling of a path from input).
      start_command_line(G, "\"" + trim(G.Links.scribon) + "\" \"" + trim(G.Links.file_name.PCR) + "\"", false);
    }
  }
  if (G.Links.draw_vzm) launch_vistrel(G, "auto");
}

}  // namespace graviel
