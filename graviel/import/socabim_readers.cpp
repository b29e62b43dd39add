// UXD files (one scan, or every scan of a multiscan file) and DQL exports (raw_readers.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "patterns/ksx_layout_dql.h"
#include "patterns/ksx_layout_uxd.h"

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/import/reader_support.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

namespace pl = KSX_Pattern_Layouts;

constexpr double Store_Eps = 1.0E-6;
constexpr double Sigma_Floor = 1.0E-5;

double floor_sigma(double s) { return s <= Sigma_Floor ? 1.0 : s; }


// The box of a fault of the UXD parser, naming the file and the line.
void report_failure(Graviel_Job& G, const pl::Layout_Failure& f) {
  using C = pl::Failure_Code;
  switch (f.code) {
    case C::End_Of_File:
      // The file ends before the first data line: the load fails (a scan without points would
      // be loaded as a success).
      if (f.key == "data") return readers::fail_at(G, f.line, "");
      G.Data_Import.data_line = f.line;
      return readers::erroneous_format(G);
    case C::Bad_Value:
    case C::Bad_Step:
      return readers::fail_at(G, f.line, "Error reading the \"" + f.key + "\" value");
    case C::Not_Finite:
      return readers::fail_at(G, f.line, " >>  \"" + f.key + "\" is not a finite number");
    case C::Too_Few_Points:
      return readers::fail_at(G, f.line, " >>  no count after the data keyword");
    default:
      return readers::fail_at(G, f.line, f.detail);
  }
}

// The values of a scan's header into the store and the reader's kept values.
void take_header(Graviel_Job& G, int slot, const pl::Uxd_Scan& scan) {
  const pl::Layout_Result& r = scan.pattern;
  if (!scan.drive.empty()) {
    const std::string& v = scan.drive;
    if (v.rfind("COUPLED", 0) == 0) {
      G.Text_Fonts.legend_X.text = G.Plot_State.legend_2theta;
      G.Plot_State.X_space = 1;
      G.Plot_State.data_2theta = true;
    } else if (v.rfind("PHI", 0) == 0) {
      G.Text_Fonts.legend_X.text = G.Plot_State.legend_phi;
      G.Plot_State.X_space = 8;
      G.Plot_State.data_2theta = false;
      G.Data_Import.user_legends = true;
      G.Plot_State.data_single_crystal = true;
    } else if (v.rfind("OMEGA", 0) == 0) {
      G.Text_Fonts.legend_X.text = G.Plot_State.legend_omega;
      G.Plot_State.X_space = 6;
      G.Plot_State.data_2theta = false;
      G.Data_Import.user_legends = true;
      G.Plot_State.data_single_crystal = true;
    }
  }
  // The title and the date are texts of 256 characters.
  if (scan.has_date) G.Raw_Readers.work_text = scan.date_measured.substr(0, 256);
  if (scan.has_title) G.Text_Fonts.legend_main.text = r.title.substr(0, 256);
  // Start, step and step time keep their values from an earlier scan or file that gave them.
  // A scan whose header does not give its step, step time, wavelength or temperature takes those
  // of the scan before it into its slot too: left as they were, the slot would keep the values of
  // another file (or the default wavelength), which disagree with the step and time its points
  // were read with, and a counting time of 0 there would be divided by in the multiscan
  // normalisation (a plainly wrong result, or a division by zero).
  if (scan.has_start) G.Data_Import.x_start = r.xmin;
  if (scan.has_step) G.Graviel_Params.step_size(slot) = G.Data_Import.x_step = r.step;
  if (r.count_time) G.Graviel_Params.Moniteur(slot) = G.Raw_Readers.step_time = *r.count_time;
  if (r.wavelength1) G.Graviel_Params.longueur_d_onde(slot) = *r.wavelength1;
  if (r.t_sample) G.Graviel_Params.temperature(slot) = *r.t_sample;
}

// One scan of a UXD file into the slot; false when the load fails. over is the scan's header up
// to its _STEPCOUNT line when that count is above the store's size (the read ends there).
// scan_ended is set when the failure ended the scan's data only (a bad data line, or MaxPoints
// reached), after which a multiscan read goes on with the next scan.
bool store_scan(Graviel_Job& G, int slot, const pl::Uxd_Scan& scan, bool single, const std::optional<pl::Uxd_Scan>& over,
                bool& scan_ended) {
  scan_ended = false;
  const pl::Layout_Result& r = scan.pattern;
  if (over) {
    take_header(G, slot, *over);
    room_for_points(G, *over->step_count);
    return false;
  }
  // Faults of the header are reported before the unit question, faults of the data after it; the
  // line after a data keyword with a value (skipped as column names) is still of the header, and
  // a file that ends at its data keyword ends before its first data line, which is read after
  // the unit question and the step time.
  const bool no_first_line = r.failure.code == pl::Failure_Code::End_Of_File && r.failure.key == "data";
  const bool header_fault = !r.ok() && !no_first_line &&
                            (scan.block_line == 0 || r.failure.line <= scan.block_line || r.failure.key == "column names");
  if (header_fault) {
    report_failure(G, r.failure);
    return false;
  }
  take_header(G, slot, scan);
  if (scan.step_count) G.Graviel_Params.nombre_de_points(slot) = static_cast<int>(*scan.step_count);

  // Counts or counts per second, asked once a run.
  if (silent_mode(G)) {
    G.Raw_Readers.cps_asked = true;
  } else if (!G.Raw_Readers.cps_asked) {
    bool per_second = G.Raw_Readers.cps_display;
    if (!dialog_box_cps(G, per_second)) {
      G.Plot_State.Lecture_ok = false;
      return false;
    }
    G.Raw_Readers.cps_display = per_second;
    G.Raw_Readers.cps_asked = true;
  }
  // Rates shown, or rates turned into counts, need the step time: rates shown as counts without
  // it would all be 0 (a plainly wrong result), so they are refused as the rates shown are.
  if ((G.Raw_Readers.cps_display || r.per_second) && G.Raw_Readers.step_time < Store_Eps) {
    readers::box(G, " \"STEP_TIME\" item not defined in the .UXD file !", "Graviel message: ");
    G.Plot_State.Lecture_ok = false;
    return false;
  }
  // No value is stored beyond MaxPoints; a scan that reaches it fails the load.
  const bool full = static_cast<long long>(r.points()) >= G.Graviel_Params.MaxPoints;
  // A bad data line ends the scan with the points read before it; the load has failed. A scan
  // that reached MaxPoints before the bad line ended there: only the store's report is shown.
  const bool data_fault = !r.ok();
  if (data_fault && !full) report_failure(G, r.failure);
  // A scan that reached MaxPoints ended there, before the line that heads the next one.
  if (single && scan.end == pl::Uxd_End::Comment_Line && !full)
    readers::box(G, " ! Only the first scan of this multiple scan file can be displayed  !",
        "Graviel message: " + readers::file_name(G));

  const int n = static_cast<int>(std::min<std::size_t>(r.points(), static_cast<std::size_t>(std::max(G.Graviel_Params.MaxPoints, 0))));
  // Abscissae from the header, counts and sigmas in the unit shown.
  G.Graviel_Params.nombre_de_points(slot) = n;
  const double t = G.Raw_Readers.step_time;
  double xmin = std::numeric_limits<float>::max(), xmax = -xmin, ymin = xmin, ymax = -xmin;
  double x = 0.0;
  for (int i = 1; i <= n; ++i, x += 1.0) {
    G.Graviel_Params.X(i, slot) = G.Data_Import.x_start + x * G.Data_Import.x_step;
    double& y = G.Graviel_Params.Y(i, slot);
    y = r.y[static_cast<std::size_t>(i - 1)];
    double s;
    if (!G.Raw_Readers.cps_display) {
      if (r.per_second) y *= t;
      s = std::sqrt(std::fabs(y));
    } else if (!r.per_second) {
      y /= t;
      s = std::sqrt(std::fabs(y) * t) / t;
    } else {
      // Of the magnitude: a negative rate would give a sigma that is not a number.
      s = std::sqrt(std::fabs(t * y)) / t;
    }
    G.Graviel_Params.sigY(i, 1) = floor_sigma(s);
    xmin = std::min(xmin, G.Graviel_Params.X(i, slot));
    xmax = std::max(xmax, G.Graviel_Params.X(i, slot));
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  G.Graviel_Params.Xmin(slot) = xmin;
  G.Graviel_Params.Xmax(slot) = xmax;
  G.Graviel_Params.Ymin(slot) = ymin;
  G.Graviel_Params.Ymax(slot) = ymax;
  scan_ended = full || data_fault;
  if (full) {
    increase_maxpoints(G, G.Graviel_Params.MaxPoints);
    return false;
  }
  return !data_fault;
}

}  // namespace


void data_socabim(Graviel_Job& G, const std::string& mode) {
  const bool multi = mode.substr(0, 5) == "multi";
  G.Plot_State.Lecture_ok = true;
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  source.cut_lines(512);  // the reader's line buffer
  pl::Uxd_Scans scans(source);
  // A scan's data end at the line that brings them to MaxPoints; the lines after it are read as
  // the next scan's header.
  scans.plotting_reading(static_cast<std::size_t>(std::max(G.Graviel_Params.MaxPoints, 0)));
  // A _STEPCOUNT above the store's size ends the read at its line: the header so far is kept, and
  // neither the lines after it nor a fault further on are met.
  std::optional<pl::Uxd_Scan> over;
  scans.on_step_count([&](const pl::Uxd_Scan& s) {
    if (!over && s.step_count && *s.step_count > G.Graviel_Params.MaxPoints) over = s;
  });
  pl::Uxd_Scan scan;
  if (!multi) {
    scans.next(scan);
    bool scan_ended = false;
    if (!store_scan(G, G.Plot_State.Npat, scan, true, over, scan_ended)) G.Plot_State.Lecture_ok = false;
    return;
  }
  G.Plot_State.Npat = 0;
  bool failed = false;
  for (;;) {
    over.reset();
    // The first scan is always looked for: a file that ends before it would end the load with
    // the loader's read_ok standing and no pattern read (a failure reported as success); it has
    // the header's "! Erroneous format !" report instead.
    const bool got = scans.next(scan);
    if (!got && scan.pattern.ok()) break;  // no further scan
    ++G.Plot_State.Npat;
    if (G.Plot_State.Npat >= G.Graviel_Params.MaxCourbes) {
      // The count stays at the limit; that last slot holds no scan and is given no point: the
      // points an earlier load left there would be drawn as a scan of this file (a plainly wrong
      // result).
      G.Graviel_Params.nombre_de_points(G.Plot_State.Npat) = 0;
      readers::max_patterns_warning(G);
      break;
    }
    bool scan_ended = false;
    if (!store_scan(G, G.Plot_State.Npat, scan, false, over, scan_ended)) {
      failed = true;
      // A bad data line, or MaxPoints reached, ends its scan only: the next scan is read.
      if (!scan_ended) {
        G.Plot_State.Lecture_ok = false;
        return;
      }
    }
  }
  G.Plot_State.nb_pattern_to_plot = G.Plot_State.Npat;
  G.Plot_State.Lecture_ok = !failed;
}

void data_baxs_dql(Graviel_Job& G) {
  const int slot = G.Plot_State.Npat;
  G.Plot_State.Lecture_ok = false;
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  pl::Layout_Result r;
  pl::read_dql(source, r, pl::Dql_Options{256});
  if (r.wavelength1) G.Graviel_Params.longueur_d_onde(slot) = *r.wavelength1;
  const pl::Layout_Failure& f = r.failure;
  if (f.key == "Alpha1=") return readers::fail_at(G, f.line, "Error reading the \"Alpha1=\" value");
  if (f.code == pl::Failure_Code::End_Of_File) return;  // no message
  if (!room_for_points(G, static_cast<long long>(r.points()))) return;
  const std::size_t n = r.points();
  for (std::size_t i = 0; i < n; ++i) {
    const int k = static_cast<int>(i) + 1;
    G.Graviel_Params.X(k, slot) = r.x[i];
    G.Graviel_Params.Y(k, slot) = r.y[i];
    G.Graviel_Params.sigY(k, 1) = std::sqrt(std::fabs(r.y[i]));
  }
  G.Graviel_Params.nombre_de_points(slot) = static_cast<int>(n);
  if (f.code == pl::Failure_Code::Bad_Layout) return;  // a line without a comma: no message
  // A data line that cannot be read fails the load: ended there as a success, the points after
  // it would be dropped without a word (a failure reported as success).
  if (f) return readers::fail_at(G, f.line, "Error reading the data line");
  G.Plot_State.Lecture_ok = true;
}

}  // namespace graviel
