// The command-file language (command_file.h).
#include "graviel/shell/command_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/settings.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/conversions.h"
#include "graviel/calc/pattern_arithmetic.h"
#include "graviel/fit/corvek.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/x_space.h"
#include "graviel/plotfiles/data_writers.h"
#include "graviel/shell/batch_mode.h"
#include "graviel/shell/calc_dialogs.h"
#include "graviel/shell/command_line.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/shell/startup.h"
#include "text/file_units.h"
#include "text/text_lines.h"
#include "text/fixed_format.h"
#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/core/hardcopy.h"
#include "platform/push_kit/push_kit.h"
#include "text/file_names.h"

namespace graviel {
namespace {

constexpr int Xy_Unit = 34;

void message(graviel::Graviel_Job& G, const std::string& text, const std::string& title) {
  G.Plot_State.info_box = push_kit::Message_Box(text, title, platform::Buttons_OK, platform::Icon_Exclamation);
}

// One line of a command file: the keyword in capitals, the words as written.
struct Command {
  std::string keyword;
  std::vector<std::string> words;
};

// The state of one run: the file, the line being run and the file-loaded flag. The files it
// reads and writes are kept by the check of every output (output_files.h).
struct Run {
  std::string file;
  int line_number = 0;
  bool loaded = false;
  bool stop = false;
  // Ends the run with a message; the unattended mode adds the command file and the line.
  void fail(graviel::Graviel_Job& G, const std::string& text, const std::string& title) {
    message(G, text, title);
    stop = true;
  }
};

bool needs_file(graviel::Graviel_Job& G) { return !trim(G.Plot_State.current_file_name).empty(); }

int current_pattern(graviel::Graviel_Job& G) { return G.Plot_State.num_file_on_screen >= 1 && G.Plot_State.num_file_on_screen <= G.Graviel_Params.MaxCourbes ? G.Plot_State.num_file_on_screen : G.Plot_State.Npat; }

// A command that writes a file of the current pattern (its data, its picture, its normalised
// scans) or fits it (what = "fit"). With no pattern (none read yet, or none since a RESET) the
// file asked for is not written: said at the command's line and an error, not a run that ends as
// done without it.
bool pattern_to_write(graviel::Graviel_Job& G, Run& run, const Command& c, const std::string& what = "write") {
  const int q = current_pattern(G);
  if (needs_file(G) && q >= 1 && q <= G.Graviel_Params.MaxCourbes && G.Graviel_Params.nombre_de_points(q) >= 1) return true;
  run.fail(G, " ! \"" + c.keyword + "\": no pattern to " + what + " (no FILE read since the start or the last RESET) !",
           "Graviel message:");
  return false;
}

// The X range of pattern p as the readers left it.
std::pair<double, double> x_range(graviel::Graviel_Job& G, int p) {
  double lo = 1.0E30, hi = -1.0E30;
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i) lo = std::min(lo, G.Graviel_Params.X(i, p)), hi = std::max(hi, G.Graviel_Params.X(i, p));
  return {lo, hi};
}

// Reads a file by format number; false when the run must end.
bool load(Graviel_Job& G, Run& run, int number) {
  int error = 0;
  note_input(G, G.Plot_State.current_file_name);
  lecture_fichier_cmd(G, number, error);
  for (int p = 1; p <= G.Plot_State.Npat && p <= G.Graviel_Params.MaxCourbes; ++p)
    note_input(G, G.Graviel_Params.data_file(p).name);
  if (G.Plot_State.Lecture_ok) run.loaded = true;
  if (error != 0 || G.Batch_Mode.batch_error) {
    run.stop = true;
    return false;
  }
  // A file that could not be read ends the run: the later commands would work on nothing.
  if (!G.Plot_State.Lecture_ok) {
    run.fail(G, " ! " + trim(G.Plot_State.current_file_name) + " could not be read !", "Graviel message:");
    return false;
  }
  return true;
}

// The file the XY writer of command mode writes for the current pattern: beside its data file,
// never over it, "_gvl.xy" or the tag's own ending.
std::string xy_output_name(Graviel_Job& G, const std::string& tag) {
  return command_output_name(G, trim(tag).empty() ? "_gvl.xy" : "_" + l_case(trim(tag)) + ".xy");
}

// The file the normalisation of command mode writes: beside the data file, its name up to the
// last dot followed by "_INSTRM10.dat".
std::string normalisation_output_name(Graviel_Job& G) {
  std::string bare, folder;
  get_name_directory(trim(G.Plot_State.current_file_name), bare, folder);
  const std::size_t dot = bare.rfind('.');
  return folder + (dot == std::string::npos ? std::string() : bare.substr(0, dot)) + "_INSTRM10.dat";
}

// The most arguments a keyword takes; the fewest is none, but PLOT and the fits take two limits
// or none.
std::size_t arguments_taken(const std::string& keyword) {
  if (keyword == "FILE") return 2;
  if (keyword == "SUBSTRACT") return 4;
  if (keyword == "PLOT" || keyword.rfind("FIT_SINGLE_", 0) == 0) return 2;
  for (const char* k : {"SHIFT_", "OFFSET_", "MULTIPLY_"})
    if (keyword.rfind(k, 0) == 0) return 1;
  return keyword == "WAVE" ? 1 : 0;
}

// A value of a command: a finite number (a Fortran D exponent reads as E); else the run ends
// with the keyword and the text that does not read. A value taken as 0 or left as it was would
// give an unattended run a plausible result from a mistyped line, reported as done.
std::optional<double> value_of(graviel::Graviel_Job& G, Run& run, const Command& c, std::size_t k) {
  const std::optional<double> v = read_real(c.words[k]);
  if (v && std::isfinite(*v)) return v;
  run.fail(G, " ! Error reading the value of \"" + c.keyword + "\": " + c.words[k] + " !", "Graviel message:");
  return std::nullopt;
}

// A file written by the run never replaces one it reads nor another of its results: false, with
// the message, when name is the same file (device and inode) as the command file, a data file
// read in this run or a result written under another name (output_clash_text).
bool not_an_input(graviel::Graviel_Job& G, Run& run, const std::string& name) {
  const std::string clash = output_clash_text(G, name);
  if (clash.empty()) return true;
  run.fail(G, " => Error writing file: " + name + " (" + clash + ")", "Graviel message:");
  return false;
}

bool valid_format(graviel::Graviel_Job& G, Run& run, int number) {
  int ok = 0;
  test_format(number, ok);
  if (ok == 0) run.fail(G, "! Erroneous Graviel format number !", "Graviel message:");
  return ok != 0;
}

bool exists(graviel::Graviel_Job& G, Run& run, const std::string& name) {
  const std::string why = unreadable_data_file(trim(name));
  if (why.empty()) return true;
  run.fail(G, why, "Graviel WARNING:");
  return false;
}

void file_command(Graviel_Job& G, Run& run, const Command& c) {
  std::string name;
  std::optional<int> number;
  // (file, format) first, then (format, file): a file name reads from any word.
  if (c.words.size() >= 2 && read_int(c.words[1])) {
    name = c.words[0];
    number = read_int(c.words[1]);
  } else if (c.words.size() >= 2 && read_int(c.words[0])) {
    number = read_int(c.words[0]);
    name = c.words[1];
  }
  if (!number) return run.fail(G, " ! Error reading 'FILE' arguments in " + trim(run.file) + " !", "Graviel message:");
  if (!valid_format(G, run, *number) || !exists(G, run, name)) return;
  G.Plot_State.current_file_name = name;
  if (!load(G, run, *number) || !G.Plot_State.Lecture_ok || G.Plot_State.Npat < 1) return;
  const auto [lo, hi] = x_range(G, G.Plot_State.Npat);
  G.Saving_Dialogs.Theta_ini = lo;
  G.Saving_Dialogs.Theta_fin = hi;
  G.Plot_State.zoom_Xmin = lo;
  G.Plot_State.zoom_Xmax = hi;
  G.Plot_State.num_file_on_screen = G.Plot_State.Npat;
  const int points = G.Graviel_Params.nombre_de_points(G.Plot_State.Npat);
  // One point has no step (the division by its count less one would give no number).
  G.Saving_Dialogs.Theta_step = points > 1 ? (hi - lo) / (points - 1) : 0.0;
  G.Plot_Driver.first_file = 1;
  G.Plot_Driver.last_file = G.Plot_State.Npat;
  G.Plot_Driver.step_file = 1;
  get_name_directory(G.Plot_State.current_file_name, G.Links.fichier_reduit, G.Plot_State.data_directory);
  G.Plot_State.scroll_name.selected = G.Plot_State.current_file_name;
}

void subtract_command(Graviel_Job& G, Run& run, const Command& c) {
  if (c.words.size() < 3)
    return run.fail(G, " ! \"SUBSTRACT\" keyword needs at least 3 arguments (file_1, file_2, common format) !",
                    "Graviel message:");
  const std::optional<int> number = read_int(c.words[2]);
  std::optional<double> factor = 1.0;
  if (c.words.size() == 4) factor = read_real(c.words[3]);
  if (!number || !factor || !std::isfinite(*factor))
    return run.fail(G, " ! Error reading 'REMOVE_FILES' argument in " + trim(run.file) + " !", "Graviel message:");
  if (!valid_format(G, run, *number)) return;
  if (*number == G.Plot_State.file_format.ISIS) return run.fail(G, "! Wrong format (#14) for SUBSTRACT routine !", "Graviel message:");
  if (!exists(G, run, c.words[0])) return;
  G.Plot_State.current_file_name = c.words[0];
  if (!load(G, run, *number)) return;
  const int first = G.Plot_State.Npat;
  std::tie(G.Saving_Dialogs.Theta_ini, G.Saving_Dialogs.Theta_fin) = x_range(G, first);
  G.Plot_State.current_file_name = c.words[1];
  if (!load(G, run, *number)) return;
  if (!G.Plot_State.Lecture_ok || G.Plot_State.Npat < 2 || G.Plot_State.Npat == first) {
    run.fail(G, " ! The files of \"SUBSTRACT\" could not both be read !", "Graviel message:");
    return;
  }
  soustraction(G, "CMD");
  // X scales without a common point: the subtraction has said so, and nothing is written.
  if (G.Batch_Mode.batch_error) return void(run.stop = true);
  if (G.Plot_State.sup != 1) return run.fail(G, " ! \"SUBSTRACT\" could not build the difference curve !", "Graviel message:");
  // Every point of the first file needs its point in the second: a shorter second file or other
  // X values would cut the difference.
  const int N = G.Plot_State.Npat + 1, a = G.Pattern_Arithmetic.difference_a, b = G.Pattern_Arithmetic.difference_b;
  const int kept = G.Graviel_Params.nombre_de_points(N), wanted = G.Graviel_Params.nombre_de_points(a);
  if (kept < wanted)
    return run.fail(G, " ! \"SUBSTRACT\": " + std::to_string(wanted - kept) + " of the " + std::to_string(wanted) +
                           " points of " + trim(G.Graviel_Params.data_file(a).name) + " have no point at their X in " +
                           trim(G.Graviel_Params.data_file(b).name) + " !",
                    "Graviel message:");
  G.Plot_State.num_file_on_screen = N;
  G.Graviel_Params.data_file(N).name = G.Graviel_Params.data_file(first).name;
  if (!not_an_input(G, run, xy_output_name(G, "SUBSTRACT"))) return;
  if (save_as_xy_file(G, "CMD", "SUBSTRACT", *factor).empty()) run.stop = true;
  G.Plot_State.Npat = 0;
}

// The two X limits of PLOT and the fits, ordered; false when one does not read (the run ends).
bool limits_from(graviel::Graviel_Job& G, Run& run, const Command& c) {
  if (c.words.size() != 2) return true;
  const std::optional<double> a = value_of(G, run, c, 0);
  const std::optional<double> b = a ? value_of(G, run, c, 1) : std::nullopt;
  if (!a || !b) return false;
  G.Plot_State.zoom_Xmin = *a;
  G.Plot_State.zoom_Xmax = *b;
  permut_real(G.Plot_State.zoom_Xmin, G.Plot_State.zoom_Xmax);
  return true;
}

// Writes the picture of the main window to the default file of command mode in the data's folder
// (graviel_eps.EPS, landscape, or graviel_bmp.BMP); a failure is reported by the writer. The run's
// data file stays the current one, though the writer names the picture current: a later
// normalisation names its result after the current file, and after the picture it would be
// graviel_eps_INSTRM10.dat for every data file of the folder, each run writing over the result
// of the run before.
void export_picture(Graviel_Job& G, Run& run, bool postscript) {
  const std::string path = trim(G.Plot_State.data_directory) + (postscript ? "graviel_eps.EPS" : "graviel_bmp.BMP");
  if (!not_an_input(G, run, path)) return;
  rw_main(G);
  dessin(G);
  const std::string data_file = G.Plot_State.current_file_name;
  if (postscript) {
    G.Frame_Dialogs.orientation_paysage = true;
    create_postscript_file(G, "CMD");
  } else {
    create_bmp_file(G, "CMD");
  }
  G.Plot_State.current_file_name = data_file;
}

using Action = std::function<void(Graviel_Job&, Run&, const Command&)>;

// A keyword without its value takes none (0 for a shift or an offset; no MULTIPLY): the words
// of an earlier line are not kept for it, as they would give it another command's value.
void shift_or_offset(Graviel_Job& G, Run& run, const Command& c, double& kept, const std::function<void(double)>& apply) {
  kept = 0.0;
  if (!c.words.empty()) {
    const std::optional<double> v = value_of(G, run, c, 0);
    if (!v) return;
    kept = *v;
  }
  if (std::fabs(kept) > 1.0E-6) apply(kept);
}

void multiply(graviel::Graviel_Job& G, Run& run, const Command& c, bool x_axis) {
  if (c.words.empty()) return;
  const std::optional<double> f = value_of(G, run, c, 0);
  if (!f || std::fabs(*f) <= 1.0E-6 || G.Plot_State.Npat < 1) return;
  auto& v = x_axis ? G.Graviel_Params.X : G.Graviel_Params.Y;
  const int p = G.Plot_State.Npat, n = G.Graviel_Params.nombre_de_points(p);
  // All or nothing: a product that is not finite leaves the pattern as it was.
  for (int i = 1; i <= n; ++i)
    if (!std::isfinite(v(i, p) * *f))
      return run.fail(G, " ! \"" + c.keyword + " " + c.words[0] + "\" gives a value that is not finite at point " +
                             std::to_string(i) + " !",
                      "Graviel message:");
  for (int i = 1; i <= n; ++i) v(i, p) *= *f;
}

const std::map<std::string, Action>& keywords() {
  static const std::map<std::string, Action> table = [] {
    std::map<std::string, Action> t;
    t["FILE"] = [](Graviel_Job& G, Run& run, const Command& c) { file_command(G, run, c); };
    t["SUBSTRACT"] = [](Graviel_Job& G, Run& run, const Command& c) { subtract_command(G, run, c); };
    t["SAVE_AS_XY"] = [](Graviel_Job& G, Run& run, const Command& c) {
      if (pattern_to_write(G, run, c) && not_an_input(G, run, xy_output_name(G, "")) &&
          save_as_xy_file(G, "CMD", "", 1.0).empty())
        run.stop = true;
    };
    t["SAVE_AS_INSTRM_0"] = [](Graviel_Job& G, Run& run, const Command& c) {
      if (pattern_to_write(G, run, c) && not_an_input(G, run, command_output_name(G, "_INSTRM0.dat")) &&
          !save_as_instrm_0_file(G, "CMD"))
        run.stop = true;
    };
    for (const char* k : {"NORM_UXD", "UXD_NORMA", "NORMALISATION_UXD", "UXD_NORM", "UXD_NORMALISATION", "NORM_XRDML",
                          "XRDML_NORMA", "NORMALISATION_XRDML", "XRDML_NORM", "XRDML_NORMALISATION"})
      t[k] = [](Graviel_Job& G, Run& run, const Command& c) {
        if (pattern_to_write(G, run, c) && not_an_input(G, run, normalisation_output_name(G)))
          constant_time_normalization(G, "CMD");
      };
    t["RESET"] = [](Graviel_Job& G, Run&, const Command&) { reinitialisation(G); };
    t["PLOT"] = [](Graviel_Job& G, Run& run, const Command& c) {
      if (!needs_file(G)) return;
      if (c.words.size() == 2) {
        if (!limits_from(G, run, c)) return;
        const double lo = G.Plot_State.zoom_Xmin, hi = G.Plot_State.zoom_Xmax;
        calcul_extrema(G);
        G.Plot_State.zoom_Xmin = lo;
        G.Plot_State.zoom_Xmax = hi;
        G.Plot_Driver.focus = true;
      }
      plot_from_cmd(G, run.loaded);
    };
    for (const char* k : {"BITMAP", "BMP", "CREATE_BITMAP", "CREATE_BMP", "EXPORT_AS_BITMAP", "EXPORT_AS_BMP",
                          "SAVE_AS_BITMAP", "SAVE_AS_BMP"})
      t[k] = [](Graviel_Job& G, Run& run, const Command& c) {
        if (pattern_to_write(G, run, c)) export_picture(G, run, false);
      };
    for (const char* k : {"EPS", "PS", "POSTSCRIPT", "CREATE_EPS", "CREATE_PS", "CREATE_POSTSCRIPT", "EXPORT_AS_EPS",
                          "EXPORT_AS_PS", "EXPORT_AS_POSTSCRIPT", "SAVE_AS_EPS", "SAVE_AS_PS", "SAVE_AS_POSTSCRIPT"})
      t[k] = [](Graviel_Job& G, Run& run, const Command& c) {
        if (pattern_to_write(G, run, c)) export_picture(G, run, true);
      };
    t["SHIFT_X"] = [](Graviel_Job& G, Run& run, const Command& c) { shift_or_offset(G, run, c, G.Settings.shift_x, [&G](double v) { shift_calc(G, "X", v); }); };
    t["SHIFT_Y"] = [](Graviel_Job& G, Run& run, const Command& c) { shift_or_offset(G, run, c, G.Settings.shift_y, [&G](double v) { shift_calc(G, "Y", v); }); };
    t["OFFSET_X"] = [](Graviel_Job& G, Run& run, const Command& c) {
      shift_or_offset(G, run, c, G.Settings.offset_x, [&G](double v) { offset_calc(G, "X", v, 1); });
    };
    t["OFFSET_Y"] = [](Graviel_Job& G, Run& run, const Command& c) {
      shift_or_offset(G, run, c, G.Settings.offset_y, [&G](double v) { offset_calc(G, "Y", v, 1); });
    };
    t["MULTIPLY_X"] = [](Graviel_Job& G, Run& run, const Command& c) { multiply(G, run, c, true); };
    t["MULTIPLY_Y"] = [](Graviel_Job& G, Run& run, const Command& c) { multiply(G, run, c, false); };
    // The automatic fits of one peak or one K-alpha doublet, between the limits given or kept.
    for (const auto& [k, tag] : {std::pair<const char*, const char*>{"FIT_SINGLE_PEAK", "CMD"},
                                 {"FIT_SINGLE_DOUBLET_CU", "CMD_CU"}, {"FIT_SINGLE_DOUBLET_MO", "CMD_MO"},
                                 {"FIT_SINGLE_DOUBLET_CO", "CMD_CO"}, {"FIT_SINGLE_DOUBLET_FE", "CMD_FE"}})
      t[k] = [kind = std::string(tag)](Graviel_Job& G, Run& run, const Command& c) {
        if (!pattern_to_write(G, run, c, "fit") || !limits_from(G, run, c)) return;
        const std::string error = fit_single_peak_procedure(G, kind);
        if (!error.empty()) run.fail(G, error, "Graviel message:");
      };
    // Without argument copper K-alpha 1; a wavelength given must read and be at least 0.001: one
    // that does not is an error of its line, not silently copper (the conversions would be wrong).
    t["WAVE"] = [](Graviel_Job& G, Run& run, const Command& c) {
      if (G.Plot_State.Npat < 1) return;  // no pattern: its wavelength would be written out of range
      double w = 1.5406;
      if (!c.words.empty()) {
        const std::optional<double> v = value_of(G, run, c, 0);
        if (!v) return;
        if (*v < 0.001) return run.fail(G, " ! Wrong wavelength in \"WAVE\": " + c.words[0] + " !", "Graviel message:");
        w = *v;
      }
      G.Graviel_Params.longueur_d_onde(G.Plot_State.Npat) = w;
    };
    // The X-space conversions: TRANSF_a_TO_b and TRANSF_a_b; into 2THETA only without TO.
    const std::pair<const char*, const char*> spaces[] = {
        {"2THETA", "2theta"}, {"Q", "q"}, {"D", "d"}, {"STL", "stl"}, {"S", "1sd"}};
    for (const auto& [a, from] : spaces)
      for (const auto& [b, to] : spaces) {
        if (std::string(a) == b) continue;
        const std::string f = from, d = to;
        const Action convert = [f, d](Graviel_Job& G, Run&, const Command&) {
          if (needs_file(G)) transf_x_space(G, f, d);
        };
        t[std::string("TRANSF_") + a + "_" + b] = convert;
        if (std::string(b) != "2THETA") t[std::string("TRANSF_") + a + "_TO_" + b] = convert;
      }
    return t;
  }();
  return table;
}

}  // namespace

void permut_real(double& a, double& b) {
  if (a > b) std::swap(a, b);
}

std::string save_as_xy_file(Graviel_Job& G, const std::string& mode, const std::string& tag, double factor) {
  if (trim(mode) != "CMD") return "";
  const int q = current_pattern(G);
  if (q < 1 || q > G.Graviel_Params.MaxCourbes) return "";
  const std::string name = xy_output_name(G, tag);
  // Every point of the pattern is written, not only those between Theta_ini and Theta_fin: FILE
  // sets those limits to the range read, and a pattern moved since by SHIFT_X or OFFSET_X, or
  // taken to another X space by TRANSF_..., would lose its points past the old range (all of
  // them after a conversion from 2theta to d) while the run ends as done (points dropped
  // without a word).
  // Every value must be a number that fits its column: nothing is written otherwise.
  std::vector<std::string> rows;
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(q); ++i) {
    const double x = G.Graviel_Params.X(i, q), y = factor * G.Graviel_Params.Y(i, q);
    const std::string row = fixfmt::F(x, 14, 5) + " " + fixfmt::F(y, 16, 4);
    if (!std::isfinite(x) || !std::isfinite(y) || row.find('*') != std::string::npos) {
      message(G, " => Error writing file: " + name + " (point " + std::to_string(i) + " is not a number that its column holds: " +
                     trim(row) + ")", "Graviel message:");
      return "";
    }
    rows.push_back(row);
  }
  if (open_output_unit(G, Xy_Unit, name, file_units::Mode::Replace) != file_units::IO_OK) {
    message(G, " => Error writing file: " + name + " (" + output_failure_reason(G, Xy_Unit) + ")", "Graviel message:");
    return "";
  }
  std::string title = trim(tag) == "SUBSTRACT" && !trim(G.Calc_State.sup_comment).empty() ? trim(G.Calc_State.sup_comment) : "";
  if (title.empty()) title = "! " + trim(G.Graviel_Params.data_file(q).name);
  file_units::write_line(Xy_Unit, title.substr(0, 256));
  for (const std::string& row : rows) file_units::write_line(Xy_Unit, row);
  if (file_units::close(Xy_Unit) != file_units::IO_OK) {
    message(G, " => Error writing file: " + name + " (" + file_units::failure_reason(Xy_Unit) + ")", "Graviel message:");
    return "";
  }
  return name;
}

bool run_command_file(Graviel_Job& G, const std::string& name) {
  G.Plot_State.run_Graviel_by_command_line = G.Plot_State.run_graviel_by_command_file = true;
  G.Command_File.command_file_ok = false;
  const Batch_Mode unattended(G);
  G.Batch_Mode.batch_error = false;
  G.Batch_Mode.batch_file = name;
  G.Batch_Mode.batch_line = 0;
  // A folder, a FIFO (never opened: it would wait for a writer) or a link that leads nowhere is
  // named for what it is.
  if (const file_units::Input_Failure failure = file_units::input_failure(trim(name)); failure.missing) {
    message(G, "! " + trim(name) + " command file does not exist !", "Graviel message:");
    return false;
  } else if (!failure.reason.empty()) {
    message(G, "! " + trim(name) + " command file cannot be read (" + failure.reason + ") !", "Graviel message:");
    return false;
  }
  std::ifstream in(trim(name), std::ios::binary);
  Run run;
  run.file = name;
  begin_output_check(G);
  // The record ends with the run, however it ends: the menu's writers afterwards are not a run's.
  struct Check_Scope {
    Graviel_Job& job;
    ~Check_Scope() { end_output_check(job); }
  } check_scope{G};
  note_input(G, name);
  // A line is read whole, not cut at 256 characters: a value past the cut would be dropped
  // without a word (a SUBSTRACT factor taken as 1, a MULTIPLY not done) and the run end as done.
  std::string line;
  while (!run.stop && file_units::get_line(in, line)) {
    G.Batch_Mode.batch_line = ++run.line_number;
    const std::vector<std::string> items = free_items(line);
    if (items.empty()) break;  // an empty line ends the file
    Command c;
    // The keyword is compared in capitals; file names keep their case: raised to capitals on a
    // case-sensitive file system they would name another file, so that the run would read a file
    // other than the one named, or fail on one that is there.
    c.keyword = u_case(items[0]);
    // The arguments are the items after the keyword wherever it stands: cut at the keyword's
    // length from the first column, an indented line would lose or misread them and the run
    // would end as done without what it asked.
    c.words.assign(items.begin() + 1, items.end());
    if (c.words.size() > 10) {
      run.fail(G, " Too much arguments in the command" + trim(c.keyword) + " !!", "Graviel message");
      break;
    }
    // A command with more values than it takes is refused: a decimal comma would otherwise
    // shift them ("MULTIPLY_Y 2,5" read as 2).
    if (c.keyword[0] != '!' && keywords().count(c.keyword)) {
      const std::size_t most = arguments_taken(c.keyword), given = c.words.size();
      const bool two_or_none = most == 2 && c.keyword != "FILE";
      if (given > most || (two_or_none && given == 1)) {
        run.fail(G, " ! \"" + c.keyword + "\" takes " + (two_or_none ? std::string("two values or none") : std::to_string(most) + (most == 1 ? " argument" : " arguments")) +
                        ", the line holds " + std::to_string(given) + " !",
                 "Graviel message:");
        break;
      }
    }
    G.Plot_State.Lecture_ok = run.loaded;
    const auto& table = keywords();
    const auto it = table.find(c.keyword);
    if (it != table.end())
      it->second(G, run, c);
    // "!" starts a comment; a mistyped keyword is an error, not skipped: skipped, the run would
    // end as done without the command the user asked for (a failure reported as success).
    else if (c.keyword[0] != '!')
      run.fail(G, " ! Unknown keyword in the command file: " + trim(c.keyword) + " !", "Graviel message:");
    if (G.Batch_Mode.batch_error) run.stop = true;  // a command's own warning or error ends the run
  }
  G.Command_File.command_file_ok = !run.stop && !G.Batch_Mode.batch_error;
  return G.Command_File.command_file_ok;
}

}  // namespace graviel
