// Raw step scans of multi-detector powder diffractometers (raw_readers.h), read through the
// shared layout parsers.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/settings.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "patterns/ksx_layout_multicounter.h"
#include "patterns/ksx_layout_multidetector.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

namespace pl = KSX_Pattern_Layouts;

void log2(Graviel_Job& G, const std::string& t) {
  if (G.Plot_State.log_file) {
    write_log_file(G, t);
    write_log_file(G, "");
  }
}

// A line that does not read (or the header line missing): the read error box at that line.
void read_error_at(Graviel_Job& G, int line) {
  G.Plot_State.ier = 1;
  G.Data_Import.data_line = line;
  gestion_des_erreurs(G, readers::file_name(G), at_line(G, ""));
}

// The first npts points of each pattern into the slots 1, 2, ... of the store.
void store_patterns(graviel::Graviel_Job& G, const std::vector<pl::Layout_Result>& patterns, int npts) {
  for (std::size_t k = 0; k < patterns.size(); ++k) {
    const int slot = static_cast<int>(k) + 1;
    for (int i = 1; i <= npts; ++i) {
      G.Graviel_Params.X(i, slot) = patterns[k].x[static_cast<std::size_t>(i - 1)];
      G.Graviel_Params.Y(i, slot) = patterns[k].y[static_cast<std::size_t>(i - 1)];
    }
    G.Graviel_Params.nombre_de_points(slot) = npts;
  }
}

}  // namespace

void data_esrf_multi_analysers(Graviel_Job& G) {
  G.Plot_State.Lecture_ok = false;
  const int first_line = G.Data_Import.data_line + 1;
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  // The columns of the first line are counted as blank-separated fields (nombre_de_colonnes), not
  // as the free-format items (blanks or commas) that the steps are read as.
  const pl::Analyser_Scan scan = pl::read_analyser_scan_counted(source, [&G](std::string_view line) {
    int columns = 0;
    nombre_de_colonnes(G, std::string(line), columns);
    return columns;
  });
  G.Plot_State.Lecture_ok = false;
  const pl::Layout_Failure& f = scan.failure;
  // An empty or blank first line is no scan (no box).
  if (f.code == pl::Failure_Code::End_Of_File || f.key == "blank") return;
  if (f.key == "analysers") return readers::fail_at(G, f.line, "No analyser column in the \"ESRF multi analysers\" format");
  const int n = scan.columns - 6;
  if (n > G.Graviel_Params.MaxCourbes) {
    G.Data_Import.data_line = first_line;
    readers::box(G, at_line(G, "!! Max_Patterns = " + std::to_string(G.Graviel_Params.MaxCourbes) + " in Graviel.set !!"),
        "Graviel message: " + readers::file_name(G));
    return;
  }
  const std::size_t points = scan.analysers.front().points();
  if (!room_for_points(G, static_cast<long long>(points))) return;
  if (f) return readers::fail_at(G, f.line, "Error reading \"ESRF multi analysers\" format");
  G.Data_Import.data_line = source.line_number();
  store_patterns(G, scan.analysers, static_cast<int>(points));
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = n;
  G.Plot_State.Lecture_ok = true;
}

void read_7w4(Graviel_Job& G, int& n_counters) {
  namespace pl = KSX_Pattern_Layouts;
  static const char* const labels[12] = {" line #1", " line #2", " line #3", " line #4: detectors efficiency",
                                         " line #5: detectors shift", " line #6: alpha1 divergency",
                                         " line #7: monitor", " line #8: omega", " line #9: sample temperature",
                                         " line #10: sample owner", " line #11: separator", " line 12: 2Theta_#1"};
  G.Plot_State.Lecture_ok = false;
  // The scan starts where the unit stands (after the comment lines), its lines counted on from there.
  const int before = G.Data_Import.data_line;
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  pl::Buffer_Source data(source.text(), readers::file_name(G), before);
  const pl::Multicounter_Scan scan = pl::read_multicounter_scan(source);
  // The end of the file after line 5 ends the reading: the counters load with no point. Before
  // the shifts are read it is refused with the missing line's label, as is line 5 without its
  // shifts: read on, the counters and their angles would come from a line the file does not hold.
  const bool ends_after_shifts = scan.failure.key == "header" && scan.failure.line - before > 5;
  if (!scan.ok() && !ends_after_shifts) {
    const int k = scan.failure.key == "shifts" ? 5 : std::clamp(scan.failure.line - before, 1, 12);
    readers::fail_at(G, scan.failure.line, labels[k - 1]);
    return;
  }
  G.Data_Import.data_line = source.line_number();
  // Line 2's wavelength becomes the current one, which every counter pattern then carries.
  const std::optional<double> wavelength = scan.counters.front().wavelength1;
  if (wavelength) G.Settings.alpha1 = *wavelength;
  n_counters = scan.counter_count;
  if (n_counters > G.Graviel_Params.MaxCourbes) {
    readers::box(G, at_line(G, "!! Max_Patterns = " + std::to_string(G.Graviel_Params.MaxCourbes) + " in Graviel.set !!"),
        "Graviel message: " + readers::file_name(G));
    return;
  }
  // The records, read to the end of the file: the angle, the counts and one more real, running
  // over lines as free format does (the rest of a record's last line is left). A record that
  // cannot be read does not stop the reading; it is left out from the line where it fails, as
  // its values taken in part would be drawn as counts. Left out without a word, the patterns
  // would be shown as the whole file when steps of it were lost (a failure reported as
  // success): the count of records left out is said, with the line of the first.
  std::string_view line;
  int left_out = 0, first_left_out = 0;
  for (int k = 0; k < 12 && data.next(line); ++k) {
  }
  const auto n = static_cast<std::size_t>(n_counters);
  std::vector<std::vector<double>> records;
  std::vector<double> record(n + 2);
  for (bool more = true; more;) {
    std::size_t got = 0;
    bool bad = false;
    while (got < record.size() && !bad) {
      if (!data.next(line)) {
        more = false;
        break;
      }
      std::string_view rest = line, item;
      while (got < record.size() && pl::next_item(rest, item)) {
        if (pl::scan_real(item, record[got]) != pl::Scan::OK) {
          bad = true;
          break;
        }
        ++got;
      }
    }
    if (!bad && got == record.size()) records.push_back(record);
    if (bad && left_out++ == 0) first_left_out = data.line_number();
  }
  G.Data_Import.data_line = data.line_number();
  // N records give N - 1 points: the last record read is not part of the patterns.
  const int npts = std::max(0, static_cast<int>(records.size()) - 1);
  if (!room_for_points(G, npts)) return;
  for (int k = 1; k <= n_counters; ++k) {
    const double shift = scan.shifts[static_cast<std::size_t>(k - 1)];
    for (int i = 1; i <= npts; ++i) {
      const std::vector<double>& r = records[static_cast<std::size_t>(i - 1)];
      G.Graviel_Params.X(i, k) = r[0] - shift;
      G.Graviel_Params.Y(i, k) = r[static_cast<std::size_t>(k)];
    }
    G.Graviel_Params.nombre_de_points(k) = npts;
    G.Graviel_Params.longueur_d_onde(k) = G.Settings.alpha1;
  }
  G.Text_Fonts.legend_filename.write = false;
  G.Plot_State.Lecture_ok = true;
  if (left_out > 0) {
    const std::string text = std::to_string(left_out) + (left_out == 1 ? " record" : " records") +
                             " of the data could not be read and " + (left_out == 1 ? "is" : "are") + " left out";
    G.Data_Import.data_line = first_left_out;
    readers::box(G, at_line(G, text), "Graviel warning: " + readers::file_name(G));
    log2(G, " => WARNING: " + text);
  }
}

void read_mpd(Graviel_Job& G) {
  G.Plot_State.Lecture_ok = false;
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  const pl::Module_Scan scan = pl::read_module_scan(source);
  // At most MaxPoints steps are read: a fault after them is not reached.
  const std::size_t limit = static_cast<std::size_t>(std::max(G.Graviel_Params.MaxPoints, 0));
  // The end of the file within the seven header lines is no read error: the reading ends there,
  // with no step.
  if (!scan.ok() && scan.steps() < limit && scan.failure.key != "header") {
    const pl::Layout_Failure& f = scan.failure;
    G.Data_Import.data_line = f.line;
    if (f.key == "2theta") {
      readers::box(G, at_line(G, "! Erroneous format: 2THETA > 360. !"), "Graviel message:" + readers::file_name(G));
      log2(G, " => Problem: ! Erroneous format: 2THETA > 360. !");
      return;
    }
    readers::box(G, at_line(G, "! Problem !"), "Graviel message: " + readers::file_name(G));
    log2(G, " => Problem !");
    return;
  }
  // At most MaxPoints steps; the later ones are left without a message.
  const int steps = static_cast<int>(std::min(scan.steps(), limit));
  G.Data_Import.data_line = source.line_number();
  store_patterns(G, scan.counters, steps);
  G.Text_Fonts.legend_filename.write = false;
  G.Plot_State.Lecture_ok = true;
}

void data_k53_k86(Graviel_Job& G) {
  const int slot = G.Plot_State.Npat;
  const std::string name = readers::file_name(G);
  G.Plot_State.Lecture_ok = false;
  // The header is read from the file's start, whatever the comment lines: a blank title or one
  // that reads as a comment, passed over, would make the first count line a header line and drop
  // its eight cells without a word (a failure reported as success).
  reopen_data_unit(G, name);
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  const pl::Cell_Scan scan = pl::read_cell_scan(source);
  const pl::Layout_Failure& f = scan.failure;
  // The end of the file within the seven header lines is no read error: no count line follows,
  // and the file is refused by its count of cells.
  G.Text_Fonts.legend_main.text = scan.pattern.title;
  // The cells are counted line by line against the store, before a line's fields are read.
  const bool bad_cell = f.key == "cell";
  if (!room_for_points(G, static_cast<long long>(scan.cells_read + (bad_cell ? 8 : 0)))) return;
  if (bad_cell) return read_error_at(G, f.line);
  if (f.key == "first angle") return readers::box(G, "! Erroneous format: first angle of line 7 !", "Graviel message: " + name);
  if (f.key == "DETEC. MOVE")
    return readers::box(G, "! Erroneous format: \"DETEC. MOVE\" of line 6 !", "Graviel message: " + name);
  if (f) {
    readers::box(G, "! Erroneous format: " + std::to_string(scan.cells_read) + " cells (400 or 800 expected) !",
                 "Graviel message: " + name);
    return;
  }
  G.Data_Import.data_line = source.line_number();
  const pl::Layout_Result& p = scan.pattern;
  const int n = static_cast<int>(p.points());
  for (int i = 1; i <= n; ++i) {
    G.Graviel_Params.X(i, slot) = p.x[static_cast<std::size_t>(i - 1)];
    G.Graviel_Params.Y(i, slot) = p.y[static_cast<std::size_t>(i - 1)];
    G.Graviel_Params.sigY(i, 1) = readers::counts_sigma(G.Graviel_Params.Y(i, slot));
  }
  G.Data_Import.x_start = p.xmin;
  G.Data_Import.x_step = p.step;
  G.Graviel_Params.nombre_de_points(slot) = n;
  G.Plot_State.Lecture_ok = true;
}

void read_9w2(Graviel_Job& G) {
  const int slot = G.Plot_State.Npat;
  G.Plot_State.Lecture_ok = false;
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  const pl::File_Header_Scan scan = pl::read_file_header_scan(source);
  // The scan stops at MaxPoints steps, without a message; a fault after them is not reached.
  const std::size_t limit = static_cast<std::size_t>(std::max(G.Graviel_Params.MaxPoints, 0));
  // The end of the file within the six lines after "FILE" is no read error: the reading ends
  // there, with no step.
  if (!scan.ok() && scan.pattern.points() < limit && scan.failure.key != "header") {
    const pl::Layout_Failure& f = scan.failure;
    if (f.key == "FILE") {
      readers::box(G, "=> Erroneous format !", "Graviel message: 9W2 data");
      log2(G, " => Erroneous format !");
      return;
    }
    G.Data_Import.data_line = f.line;
    readers::box(G, at_line(G, "! Problem !"), "Graviel message: " + readers::file_name(G));
    log2(G, " => ! Problem !");
    return;
  }
  G.Data_Import.data_line = source.line_number();
  const pl::Layout_Result& p = scan.pattern;
  const int n = static_cast<int>(std::min(p.points(), limit));
  for (int i = 1; i <= n; ++i) {
    G.Graviel_Params.X(i, slot) = p.x[static_cast<std::size_t>(i - 1)];
    G.Graviel_Params.Y(i, slot) = p.y[static_cast<std::size_t>(i - 1)];
    G.Graviel_Params.sigY(i, 1) = readers::counts_sigma(G.Graviel_Params.Y(i, slot));
  }
  G.Graviel_Params.nombre_de_points(slot) = n;
  if (n > 0) {
    G.Data_Import.x_start = G.Graviel_Params.X(1, slot);
    G.Data_Import.x_end = G.Graviel_Params.X(n, slot);
    G.Data_Import.x_step = n > 1 ? (G.Data_Import.x_end - G.Data_Import.x_start) / (n - 1) : 0.0;
  }
  G.Plot_State.Lecture_ok = true;
}

}  // namespace graviel
