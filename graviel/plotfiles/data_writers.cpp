// The writers of the File menu and of the point and peak commands (data_writers.h).
#include "graviel/plotfiles/data_writers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/program_hooks.h"
#include "graviel/calc/calc_state.h"
#include "graviel/dialogs/frame_dialogs.h"
#include "graviel/dialogs/saving_dialogs.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/viewers.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/point_picking.h"
#include "graviel/plotfiles/file_commands.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/core/hardcopy.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

// Writes patterns, points, peaks and pictures of the plot to files, mostly under names the user
// picks. A text writer chooses its pattern, lets a dialog leave its answers in the shared job
// state, asks for the name and hands write_file a body that prints the lines. Dialogs report
// through G.Plot_State.click_on_ok, so that flag has to be read right after the dialog returns.
// Pictures take another path: the main window is redrawn and the windowing layer writes it. Both
// paths show and log a failure, and set last_written_file only on success.
constexpr int Writer_Unit = 37;

// The texts start with their " => " already; the log takes them as the box shows them.
void message(Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message: ", platform::Buttons_OK, platform::Icon_Exclamation);
  if (G.Plot_State.log_file) {
    write_log_file(G, text);
    write_log_file(G, " ");
  }
}

// Writes the lines that body gives through a temporary file renamed into place; false (and
// the message) when the file cannot be written.
bool write_file(Graviel_Job& G, const std::string& name, const std::function<void(int)>& body) {
  // The body runs only once the unit is open, so it needs no error handling of its own. The bodies
  // all write to the same unit, so one must not call write_file again while its own file is open.
  if (open_output_unit(G, Writer_Unit, name, file_units::Mode::Replace) != file_units::IO_OK) {
    message(G, " => Error writing file: " + name + " (" + output_failure_reason(G, Writer_Unit) + ")");
    return false;
  }
  body(Writer_Unit);
  // Success is decided by the close as well as the open: until it has gone through,
  // last_written_file keeps the earlier name and the caller gets false.
  if (file_units::close(Writer_Unit) != file_units::IO_OK) {
    message(G, " => Error writing file: " + name + " (" + output_failure_reason(G, Writer_Unit) + ")");
    return false;
  }
  G.Data_Writers.last_written_file = name;
  return true;
}

// Gives the pattern on screen if its number is in use, calculated patterns (sup) included, and
// otherwise the last one loaded. 0 means that there is no usable pattern; callers test for it
// before they index the store, which counts from 1.
int current_pattern(graviel::Graviel_Job& G) {
  if (G.Plot_State.num_file_on_screen >= 1 && G.Plot_State.num_file_on_screen <= std::min(G.Plot_State.Npat + G.Plot_State.sup, G.Graviel_Params.MaxCourbes)) return G.Plot_State.num_file_on_screen;
  return G.Plot_State.Npat >= 1 && G.Plot_State.Npat <= G.Graviel_Params.MaxCourbes ? G.Plot_State.Npat : 0;
}

// The range of pattern q (the extrema the limit dialogs start from).
void pattern_range(graviel::Graviel_Job& G, int q) {
  // The extrema start inverted so that the first point replaces both. A pattern without points
  // leaves them so, with Xmini above Xmaxi. The result goes into the shared plot state,
  // overwriting the limits held there.
  G.Plot_State.Xmini = 1.0E30;
  G.Plot_State.Xmaxi = -1.0E30;
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(q); ++i) G.Plot_State.Xmini = std::min(G.Plot_State.Xmini, G.Graviel_Params.X(i, q)), G.Plot_State.Xmaxi = std::max(G.Plot_State.Xmaxi, G.Graviel_Params.X(i, q));
}

// Y of pattern q at x, linearly between its points (the nearest end outside them).
double y_at(graviel::Graviel_Job& G, int q, double x) {
  // Needs the points in ascending X: the scan stops at the first point not below x, so x then lies
  // between points i - 1 and i. With points (10, 100) and (12, 200), x = 10.5 gives 100 + 100 *
  // 0.5 / 2 = 125. Where points share an X, that X gives the Y of the first of them. Each call
  // scans from the start, so a long grid over a long pattern costs the product of the two.
  const int n = G.Graviel_Params.nombre_de_points(q);
  if (n < 1) return 0.0;
  if (x <= G.Graviel_Params.X(1, q)) return G.Graviel_Params.Y(1, q);
  for (int i = 2; i <= n; ++i)
    if (x <= G.Graviel_Params.X(i, q)) {
      const double dx = G.Graviel_Params.X(i, q) - G.Graviel_Params.X(i - 1, q);
      return dx == 0.0 ? G.Graviel_Params.Y(i, q) : G.Graviel_Params.Y(i - 1, q) + (G.Graviel_Params.Y(i, q) - G.Graviel_Params.Y(i - 1, q)) * (x - G.Graviel_Params.X(i - 1, q)) / dx;
    }
  return G.Graviel_Params.Y(n, q);
}

void write_pairs(int unit, const ksx::Array<double, 1>& xs, const ksx::Array<double, 1>& ys, int n) {
  // The count is kept apart from the arrays, so the loop also stops at the end of the shorter
  // array and never reads past either.
  for (int i = 1; i <= n && i <= xs.extent(1) && i <= ys.extent(1); ++i)
    file_units::write_line(unit, fixfmt::F(xs(i), 14, 5) + " " + fixfmt::F(ys(i), 16, 4));
}

// Offers to save n points before they are lost.
void offer_points(Graviel_Job& G, const char* what, const ksx::Array<double, 1>& xs, const ksx::Array<double, 1>& ys, int n,
                  const std::string& ending) {
  // With no points there is no question at all. Any answer but Yes, a cancelled chooser and a
  // failed write all end here without a result, so the caller cannot tell whether the points were
  // saved.
  if (n <= 0) return;
  G.Plot_State.info_box = push_kit::Message_Box(std::string("Save the ") + what + " points?", "Graviel message: ",
                                   platform::Buttons_Yes_No, platform::Icon_Question);
  if (G.Plot_State.info_box != platform::Answer_Yes) return;
  const std::optional<std::string> name =
      ask_name(G, std::string("Save the ") + what + " points", std::string("Points file|*") + ending, ending);
  if (!name) return;
  write_file(G, *name, [&](int unit) {
    file_units::write_line(unit, std::string("! ") + what + " points: " + std::to_string(n));
    write_pairs(unit, xs, ys, n);
  });
}

bool picture(Graviel_Job& G, platform::Hardcopy_Format format, const std::string& path, bool landscape) {
  // The picture is written by the windowing layer: the check of the program's outputs comes first.
  if (const std::string clash = output_clash_text(G, path); !clash.empty()) {
    message(G, " => Error writing file: " + path + " (" + clash + ")");
    return false;
  }
  // The hardcopy is taken from window 0, so that window has to exist, and it is redrawn first so
  // that the picture shows the current state of the plot.
  if (!platform::window(0)) call_rw_main(G);
  dessin(G);
  platform::Hardcopy_Request r;
  r.format = format;
  r.landscape = landscape;
  r.path = path;
  if (!platform::hardcopy(0, r)) {
    const std::string why = platform::Write_Error_Text;
    message(G, " => Error writing file: " + path + (why.empty() ? "" : " (" + why + ")"));
    return false;
  }
  // Pictures do not pass through write_file, so the name is recorded and the output noted here,
  // and only after the hardcopy has succeeded.
  G.Data_Writers.last_written_file = path;
  note_output(G, path);
  return true;
}

std::string strip_extension(const std::string& path) {
  const auto dot = file_names::last_dot(path);
  if (dot == std::string::npos) return path;
  return path.substr(0, dot);
}

}  // namespace

std::string command_output_name(Graviel_Job& G, const std::string& ending) {
  // The pattern on screen, or else the last one read.
  const int q = G.Plot_State.num_file_on_screen >= 1 && G.Plot_State.num_file_on_screen <= G.Graviel_Params.MaxCourbes ? G.Plot_State.num_file_on_screen : G.Plot_State.Npat;
  // The names are tried in turn: the pattern's data file, then the current file, then "graviel" in
  // the data folder. For a data file run/lab6.xy and the ending _INSTRM0.dat the result is
  // run/lab6_INSTRM0.dat.
  std::string base = q >= 1 && q <= G.Graviel_Params.MaxCourbes ? trim(G.Graviel_Params.data_file(q).name) : "";
  if (base.empty()) base = trim(G.Plot_State.current_file_name);
  if (base.empty()) base = trim(G.Plot_State.data_directory) + "graviel";
  return strip_extension(base) + ending;
}

std::optional<std::string> ask_name(Graviel_Job& G, const std::string& title, const std::string& filter, const std::string& ending) {
  const std::optional<std::string> chosen = push_kit::Save_File_Dialog(title, filter, G.Plot_State.data_directory);
  if (!chosen || trim(*chosen).empty()) return std::nullopt;
  std::string name = trim(*chosen);
  // The ending is added whole and may be more than an extension: lab6 with _INSTRM0.dat becomes
  // lab6_INSTRM0.dat, while lab6.txt stays as typed.
  if (!file_names::has_dot(name)) name += ending;
  return name;
}

void save_as_xy_interactive(Graviel_Job& G) {
  const int q = current_pattern(G);
  if (q < 1) return warning_no_file(G);
  // This must come before the dialog, which starts from the extrema it sets.
  pattern_range(G, q);
  int header = 1;
  dialog_box_2theta_limits_xy(G, header);
  if (!G.Plot_State.click_on_ok) return;
  const std::optional<std::string> name = ask_name(G, "Save data as XY file", "XY file|*.xy", ".xy");
  if (!name) return;
  write_file(G, *name, [&](int unit) {
    if (header == 1) file_units::write_line(unit, ("! " + trim(G.Graviel_Params.data_file(q).name)).substr(0, 256));
    // Points are copied as measured, without interpolation. The margin of 1.0E-9 keeps a point
    // that lies on a limit but differs from it by rounding.
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(q); ++i)
      if (G.Graviel_Params.X(i, q) >= G.Saving_Dialogs.Theta_ini - 1.0E-9 && G.Graviel_Params.X(i, q) <= G.Saving_Dialogs.Theta_fin + 1.0E-9)
        file_units::write_line(unit, fixfmt::F(G.Graviel_Params.X(i, q), 14, 5) + " " + fixfmt::F(G.Graviel_Params.Y(i, q), 16, 4));
  });
}

bool save_as_instrm_0_file(Graviel_Job& G, const std::string& mode) {
  const int q = current_pattern(G);
  if (q < 1 || G.Graviel_Params.nombre_de_points(q) < 1) {
    // Command mode shows no box here; the false result is the only sign that nothing was written.
    if (trim(mode) != "CMD") warning_no_file(G);
    return false;
  }
  pattern_range(G, q);
  int layout = 1;
  std::string name;
  if (trim(mode) == "CMD") {
    G.Saving_Dialogs.Theta_ini = G.Plot_State.Xmini;
    G.Saving_Dialogs.Theta_fin = G.Plot_State.Xmaxi;
    // The step is the mean spacing, so the grid has as many points as the pattern: 5 points from
    // 10 to 12 give 2 / 4 = 0.5. Unevenly spaced data are therefore interpolated. A single point
    // gives step 0, which the grid below turns into one value.
    G.Saving_Dialogs.Theta_step = G.Graviel_Params.nombre_de_points(q) > 1 ? (G.Plot_State.Xmaxi - G.Plot_State.Xmini) / (G.Graviel_Params.nombre_de_points(q) - 1) : 0.0;
    name = command_output_name(G, "_INSTRM0.dat");
  } else {
    dialog_box_2theta_limits(G, layout);
    if (!G.Plot_State.click_on_ok) return false;
    const std::optional<std::string> chosen =
        ask_name(G, "Save data as INSTRM_0 file", "INSTRM_0 file|*.dat", "_INSTRM0.dat");
    if (!chosen) return false;
    name = *chosen;
  }
  // The grid: one point when the step is 0 or the range empty.
  // A tiny typed step (1e-300) passes the dialog's checks and gives more points than an int
  // counts: made an integer that count is undefined behaviour, so such a grid is not written.
  int n = 1;
  if (G.Saving_Dialogs.Theta_step > 0.0 && G.Saving_Dialogs.Theta_fin > G.Saving_Dialogs.Theta_ini) {
    // The small addition makes up for rounding in the division: 0.3 / 0.1 comes out just under 3,
    // and floor alone would lose the last point. From 0 to 0.3 in steps of 0.1 the count is 3,
    // hence 4 points.
    const double count = std::floor((G.Saving_Dialogs.Theta_fin - G.Saving_Dialogs.Theta_ini) / G.Saving_Dialogs.Theta_step + 1.0E-6);
    // Written as a negated "less than" so that a count that is not a number is refused too. The
    // strict comparison also leaves room for the 1 added below.
    if (!(count < static_cast<double>(std::numeric_limits<int>::max()))) return false;
    n = static_cast<int>(count) + 1;
  }
  // Point i lies at Theta_ini + i steps; the first at Theta_ini itself. A typed step of Infinity
  // passes the dialog's checks and gives one point: 0 times it is not a number, which would put
  // the value of the last data point at the start and NaN as the end of the grid.
  const auto at = [&](int i) { return i == 0 ? G.Saving_Dialogs.Theta_ini : G.Saving_Dialogs.Theta_ini + i * G.Saving_Dialogs.Theta_step; };
  // The header gives the last grid point, which can lie below the limit asked for: from 10 to 11
  // in steps of 0.3 there are 4 points and the end is 10.9.
  const double end = at(n - 1);
  return write_file(G, name, [&](int unit) {
    std::string head = fixfmt::F(G.Saving_Dialogs.Theta_ini, 12, 6) + fixfmt::F(G.Saving_Dialogs.Theta_step, 12, 6) + fixfmt::F(end, 12, 6);
    if (layout == 1) head += "  " + trim(G.Graviel_Params.data_file(q).name);
    file_units::write_line(unit, head);
    // Layout 1 puts ten values on a line and the data file's name in the header; any other layout
    // puts one value on a line and leaves the name out.
    const int per_line = layout == 1 ? 10 : 1;
    std::string row;
    for (int i = 0; i < n; ++i) {
      row += fixfmt::F(y_at(G, q, at(i)), 12, 3);
      // The second test writes out the last, partly filled line: 23 values in layout 1 give lines
      // of 10, 10 and 3.
      if ((i + 1) % per_line == 0 || i + 1 == n) {
        file_units::write_line(unit, row);
        row.clear();
      }
    }
  });
}

void save_as_sup_file(Graviel_Job& G, int p) {
  // The pattern number comes from the caller, so it is checked against the store before it is used
  // as an index. A bad number or an empty pattern returns without a message.
  if (p < 1 || p > G.Graviel_Params.MaxCourbes || G.Graviel_Params.nombre_de_points(p) < 1) return;
  const std::optional<std::string> name = ask_name(G, "Save the calculated pattern", "XY file|*.xy", ".xy");
  if (!name) return;
  write_file(G, *name, [&](int unit) {
    std::string title = trim(G.Calc_State.sup_comment);
    if (title.empty()) title = "! " + trim(G.Graviel_Params.data_file(p).name);
    file_units::write_line(unit, title.substr(0, 256));
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i)
      file_units::write_line(unit, fixfmt::F(G.Graviel_Params.X(i, p), 14, 5) + " " + fixfmt::F(G.Graviel_Params.Y(i, p), 16, 4));
  });
}

void save_as_multi_file(Graviel_Job& G) {
  // Calculated patterns stand after the loaded ones and are offered too; the limit keeps the loop
  // inside the store.
  const int n = std::min(G.Plot_State.Npat + G.Plot_State.sup, G.Graviel_Params.MaxCourbes);
  if (n < 1) return warning_no_file(G);
  // The flags count from 0 and the patterns from 1: pattern p is ticked at index p - 1.
  std::vector<int> x_flags(static_cast<std::size_t>(n), 0), y_flags(static_cast<std::size_t>(n), 0);
  save_colonnes_dialog_box(G, x_flags, y_flags);
  if (!G.Plot_State.click_on_ok) return;
  const std::optional<std::string> name = ask_name(G, "Save data as multicolumns file", "Multicolumns file|*.XYN", ".XYN");
  if (!name) return;
  // The columns in pattern order, X before Y; a pattern with fewer points leaves its fields blank.
  struct Column {
    int p;
    bool x;
  };
  std::vector<Column> columns;
  int rows = 0;
  for (int p = 1; p <= n; ++p) {
    const std::size_t k = static_cast<std::size_t>(p - 1);
    if (x_flags[k]) columns.push_back({p, true});
    if (y_flags[k]) columns.push_back({p, false});
    // Only ticked patterns set the number of lines, so a long pattern left out adds no blank lines
    // at the end.
    if (x_flags[k] || y_flags[k]) rows = std::max(rows, G.Graviel_Params.nombre_de_points(p));
  }
  write_file(G, *name, [&](int unit) {
    std::string head = "!";
    for (const Column& c : columns) head += (c.x ? " X(" : " Y(") + std::to_string(c.p) + ")";
    file_units::write_line(unit, head);
    for (int i = 1; i <= rows; ++i) {
      std::string row;
      // A pattern that has run out still takes up its 16 characters, otherwise the columns to its
      // right would move left under the wrong heading. Blanks at the end of the line are then
      // trimmed.
      for (const Column& c : columns)
        row += i <= G.Graviel_Params.nombre_de_points(c.p) ? fixfmt::F(c.x ? G.Graviel_Params.X(i, c.p) : G.Graviel_Params.Y(i, c.p), 16, 5) : std::string(16, ' ');
      file_units::write_line(unit, fixfmt::trim_right(row));
    }
  });
}

void save_as_xyy_file(Graviel_Job& G) {
  const int n = std::min(G.Plot_State.Npat + G.Plot_State.sup, G.Graviel_Params.MaxCourbes);
  if (n < 1) return warning_no_file(G);
  std::vector<int> flags(static_cast<std::size_t>(n), 0);
  save_colonnes_yy_dialog_box(G, flags);
  if (!G.Plot_State.click_on_ok) return;
  const std::optional<std::string> name = ask_name(G, "Save data as XYY file", "XYY file|*.xyy", ".xyy");
  if (!name) return;
  // A column per pattern (and its sigma column); each pattern's points on lines of their own.
  struct Column {
    int p;
    bool sig;
  };
  std::vector<Column> columns;
  for (int p = 1; p <= n; ++p) {
    if (!flags[static_cast<std::size_t>(p - 1)]) continue;
    // sigY holds either one column per pattern or a single column that serves them all. The same
    // choice is made again when the rows are written, and the two must agree.
    const int c = G.Graviel_Params.sigY.extent(2) > 1 ? p : 1;
    // The order of the tests matters: emptiness and extent are checked before sigma(c) is read.
    const bool sig = !G.Graviel_Params.sigma.empty() && c <= G.Graviel_Params.sigma.extent(1) && G.Graviel_Params.sigma(c) && !G.Graviel_Params.sigY.empty() && c <= G.Graviel_Params.sigY.extent(2);
    columns.push_back({p, sig});
  }
  const auto title = [&G](int p) {
    std::string t = trim(G.Graviel_Params.data_file(p).title);
    // A pattern without a title gets its bare file name, and failing that its number, so that a
    // heading is not left blank.
    if (t.empty()) {
      std::string folder;
      get_name_directory(trim(G.Graviel_Params.data_file(p).name), t, folder);
    }
    if (t.empty()) t = "pattern " + std::to_string(p);
    return t.substr(0, 11);  // room for "sig(" and ")" in a field of 16
  };
  const auto number = [](double v) { return trim(fixfmt::F(v, 15, 5)); };
  write_file(G, *name, [&](int unit) {
    file_units::write_line(unit, "! XYY file created by Graviel");
    file_units::write_line(unit, "! " + std::to_string(columns.size()) + " patterns");
    std::string head = "!" + trim(G.Text_Fonts.legend_X.text).substr(0, 15);
    for (const Column& c : columns) {
      head += "\t" + title(c.p);
      if (c.sig) head += "\tsig(" + title(c.p) + ")";
    }
    file_units::write_line(unit, head);
    // Counts the fields after X taken by the patterns already written. If pattern 1 has a sigma
    // and pattern 2 has none, pattern 2 starts with before = 2: its rows hold X, two empty fields
    // and then Y in the fourth column, under its title. The step of 2 or 1 has to match the titles
    // in the header.
    std::size_t at = 0;
    for (const Column& c : columns) {
      const std::size_t before = at;
      at += c.sig ? 2 : 1;
      const int sc = G.Graviel_Params.sigY.extent(2) > 1 ? c.p : 1;
      for (int i = 1; i <= G.Graviel_Params.nombre_de_points(c.p); ++i) {
        std::string row = number(G.Graviel_Params.X(i, c.p));
        for (std::size_t k = 0; k < before; ++k) row += "\t";
        row += "\t" + number(G.Graviel_Params.Y(i, c.p));
        // Points beyond the stored sigmas get 0, so the sigma field is present in every row of the
        // pattern.
        if (c.sig) row += "\t" + number(i <= G.Graviel_Params.sigY.extent(1) ? G.Graviel_Params.sigY(i, sc) : 0.0);
        file_units::write_line(unit, row);
      }
    }
  });
}

void save_background_points(Graviel_Job& G) { offer_points(G, "background", G.Calc_State.background_X, G.Calc_State.background_Y, G.Calc_State.BG_num, ".bgr"); }

// The number of selected points is kept in Calc_State, apart from the coordinates in
// Point_Picking.
void save_selected_points(Graviel_Job& G) {
  offer_points(G, "selected", G.Point_Picking.select_point_X, G.Point_Picking.select_point_Y, G.Calc_State.selected_points_number, ".sel");
}

void save_peak_search_results(Graviel_Job& G) {
  // Takes the smallest of the peak count and the two array lengths, so that position and intensity
  // exist for each row written.
  const int n = std::min({G.Calc_State.nb_peaks, G.Graviel_Params.position_pic.extent(1), G.Graviel_Params.intensite_pic.extent(1)});
  if (n <= 0) return;
  // save_as_PRN is a switch the caller sets beforehand; it decides the file type here and the
  // header and background column below.
  const std::optional<std::string> name = G.Data_Writers.save_as_PRN ? ask_name(G, "Save peaks as .PRN file", "PRN file|*.prn", ".prn")
                                                      : ask_name(G, "Save peaks", "Peaks file|*.pks", ".pks");
  if (!name) return;
  write_file(G, *name, [&](int unit) {
    if (!G.Data_Writers.save_as_PRN) file_units::write_line(unit, "! peak_position   peak_intensity   background");
    for (int k = 1; k <= n; ++k) {
      std::string row = fixfmt::F(G.Graviel_Params.position_pic(k), 15, 5) + fixfmt::F(G.Graviel_Params.intensite_pic(k), 15, 5);
      if (!G.Data_Writers.save_as_PRN && k <= G.Graviel_Params.background_pic.extent(1)) row += fixfmt::F(G.Graviel_Params.background_pic(k), 15, 5);
      file_units::write_line(unit, row);
    }
  });
}

void create_postscript_file(Graviel_Job& G, const std::string& name) {
  if (G.Plot_State.Npat < 1) return warning_no_file(G);
  std::string path = trim(name);
  // "CMD" is a marker and not a file name: it has to be recognised before path is replaced by the
  // default name, and it also keeps the viewer closed at the end.
  const bool cmd = path == "CMD";
  if (cmd) {
    path = trim(G.Plot_State.data_directory) + "graviel_eps.EPS";
  } else if (path.empty()) {
    const std::optional<std::string> chosen = ask_name(G, "Export as PostScript file", "PostScript file|*.eps", ".eps");
    if (!chosen) return;
    path = *chosen;
  }
  if (!picture(G, platform::Hardcopy_Format::PostScript, path, G.Frame_Dialogs.orientation_paysage)) return;
  // The names change only once the picture is written; after a failure or a cancelled chooser they
  // stay as they were.
  G.Plot_State.scroll_name.ps = path;
  G.Plot_State.current_file_name = path;
  if (!cmd && !G.Plot_State.run_graviel_by_command_file) launch_appli(G, "PS");
}

void create_hpgl_file(Graviel_Job& G) {
  if (G.Plot_State.Npat < 1) return warning_no_file(G);
  const std::optional<std::string> chosen = ask_name(G, "Export as HPGL file", "HPGL file|*.hgl", ".hgl");
  if (!chosen) return;
  if (!picture(G, platform::Hardcopy_Format::HPGL, *chosen, true)) return;
  G.Plot_State.scroll_name.hgl = *chosen;
  G.Plot_State.current_file_name = *chosen;
  launch_appli(G, "HGL");
}

void create_bmp_file(Graviel_Job& G, const std::string& name) {
  if (G.Plot_State.Npat < 1) return warning_no_file(G);
  std::string path = trim(name);
  // Noted before path is filled in, because afterwards a chosen name and a given one look alike.
  // "CMD" counts as given, so the viewer opens only for a name picked in the chooser.
  const bool given = !path.empty();
  if (path == "CMD") {
    path = trim(G.Plot_State.data_directory) + "graviel_bmp.BMP";
  } else if (path.empty()) {
    const std::optional<std::string> chosen = ask_name(G, "Export as BMP file", "Bitmap file|*.bmp", ".bmp");
    if (!chosen) return;
    path = *chosen;
  }
  if (!picture(G, platform::Hardcopy_Format::PNG, path, true)) return;
  G.Plot_State.scroll_name.bmp = path;
  G.Plot_State.current_file_name = path;
  if (!given) launch_appli(G, "BMP");
}

}  // namespace graviel
