// PANalytical exports (UDF, JCP, CSV) and the old Philips files (raw_readers.h); XRDML is in
// xrdml_reader.cpp.
#include <cmath>
#include <cstdio>
#include <limits>

#include "graviel/import/data_import.h"
#include "patterns/ksx_layout_old_philips.h"
#include "patterns/ksx_layout_panalytical.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/import/raw_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

// A header point count; false (the load fails) when the store cannot hold it.
bool set_point_count(Graviel_Job& G, int slot, double count) {
  if (!(count <= G.Graviel_Params.MaxPoints)) {  // above, or not a number
    if (!room_for_points(G, count <= 2.0E9 ? static_cast<long long>(count) : 2000000000LL)) return false;
  }
  G.Graviel_Params.nombre_de_points(slot) = count < 0 ? 0 : static_cast<int>(count);
  return true;
}

void sigmas_of(graviel::Graviel_Job& G, int slot) {
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(slot); ++i) G.Graviel_Params.sigY(i, 1) = readers::counts_sigma(G.Graviel_Params.Y(i, slot));
}

}  // namespace

namespace {

namespace pl = KSX_Pattern_Layouts;

// The error box of a fault: message and the line the parser names.
void fail_at_line(Graviel_Job& G, const std::string& message, int line) {
  G.Plot_State.ier = 1;
  gestion_des_erreurs(G, readers::file_name(G), message + "\n(line " + std::to_string(line) + ")");
}

// The title line of a layout: its key, the column its value starts in and how many characters
// before the line's last non-blank one end it.
struct Title_Key {
  std::string_view key;
  std::size_t first_column, cut_at_end;
};

// The values of the header lines read, as each line sets them, also when a later line fails the
// load: the title, the file's wavelengths as the program's two wavelengths and their ratio, and
// the range.
void take_header(Graviel_Job& G, const pl::Panalytical_Scan& r, int slot, Title_Key title) {
  // The title is taken from its fixed columns as it stands, leading blanks included.
  for (const std::string& l : r.header)
    if (l.compare(0, title.key.size(), title.key) == 0) {
      const std::size_t n = l.find_last_not_of(' ') + 1, from = title.first_column - 1;
      G.Text_Fonts.legend_main.text = n >= from + title.cut_at_end ? l.substr(from, n - title.cut_at_end - from) : std::string();
    }
  if (r.wavelength1) G.Graviel_Params.longueur_d_onde(slot) = G.Settings.alpha1 = *r.wavelength1;
  if (r.wavelength2) G.Settings.alpha2 = *r.wavelength2;
  if (r.ratio21) G.Settings.ratio_I = *r.ratio21;
  // The range as the header gives it (a headerless CSV file: its first and last points).
  if (r.first_x || r.headerless) G.Data_Import.x_start = r.xmin;
  if (r.last_x || r.headerless) G.Data_Import.x_end = r.xmax;
  if (r.step_size || r.headerless) G.Data_Import.x_step = r.step;
}

// A declared count above the store's: the header read so far is taken, the store's refusal of the
// count is shown and the load fails.
void refuse_count(Graviel_Job& G, const pl::Panalytical_Scan& r, Title_Key title) {
  take_header(G, r, G.Plot_State.Npat, title);
  room_for_points(G, *r.declared_points);
  G.Plot_State.Lecture_ok = false;
}

// A scan the parser read into the slot: points, deviations of counts, title, wavelengths and the
// range; false (the load fails) on a fault, with its box, or when the store is too small.
bool keep_scan(Graviel_Job& G, const pl::Panalytical_Scan& r, int slot, std::string (*message)(const pl::Layout_Failure&),
               Title_Key title) {
  take_header(G, r, slot, title);
  if (!r.ok()) {
    const std::string text = message(r.failure);
    if (text.empty()) readers::report(G, "! Erroneous format !\n(line " + std::to_string(r.failure.line) + ")",
                                      " => ! Erroneous format !");
    else fail_at_line(G, text, r.failure.line);
    G.Plot_State.Lecture_ok = false;
    return false;
  }
  if (!set_point_count(G, slot, static_cast<double>(r.points()))) {
    G.Plot_State.Lecture_ok = false;
    return false;
  }
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(slot); ++i) {
    G.Graviel_Params.X(i, slot) = r.x[static_cast<std::size_t>(i - 1)];
    G.Graviel_Params.Y(i, slot) = r.y[static_cast<std::size_t>(i - 1)];
  }
  sigmas_of(G, slot);
  G.Plot_State.Lecture_ok = true;
  return true;
}

// The box texts of the faults; empty: "! Erroneous format !".
std::string udf_text(const pl::Layout_Failure& f) {
  using C = pl::Failure_Code;
  if (f.key == "RawScan" && (f.code == C::Bad_Value || f.code == C::Not_Finite)) return "Error reading the counts";
  if (f.code == C::Not_Finite && !f.detail.empty()) return "Error reading the \"" + f.detail + "\" value";
  if (f.code == C::Bad_Value || f.code == C::Bad_Step) return "Error reading the \"" + f.key + "\" value";
  return "";
}

// "## LASTX= " is named without its blank.
std::string key_name(const std::string& key) { return trim(key); }

std::string jcp_text(const pl::Layout_Failure& f) {
  using C = pl::Failure_Code;
  if (f.code == C::Not_Finite) return "Error reading the \"" + key_name(f.detail) + "\" line";
  if (f.code == C::Bad_Value || f.code == C::Bad_Step) return "Error reading the \"" + key_name(f.key) + "\" line";
  return "";
}

std::string csv_text(const pl::Layout_Failure& f) {
  using C = pl::Failure_Code;
  const std::string& key = f.code == C::Not_Finite ? f.detail : f.key;
  if ((f.code == C::Bad_Value || f.code == C::Not_Finite) && key == "scan point") return "Error reading the scan points";
  if (f.code == C::Bad_Value || f.code == C::Not_Finite || f.code == C::Bad_Step)
    return "Error reading the \"" + key + "\" line";
  return "";
}

}  // namespace

// The angle of a "DataAngleRange," line that does not read as a number: its value (columns 16
// to n - 2) is split at its first comma into the 2Thmin before and the 2Thmax after it; empty for
// a value without a comma.
std::string range_angle_text(const pl::Panalytical_Scan& r) {
  for (auto l = r.header.rbegin(); l != r.header.rend(); ++l) {
    if (l->compare(0, 15, "DataAngleRange,") != 0) continue;
    const std::size_t n = l->find_last_not_of(' ') + 1;
    const std::string v = n >= 17 ? l->substr(15, n - 2 - 15) : std::string();
    const std::size_t comma = v.find(',');
    if (comma == std::string::npos) return "";  // the load fails without a box
    const std::vector<std::string> first = free_items(v.substr(0, comma));
    const bool min_ok = !first.empty() && read_real(first[0]).has_value() && std::isfinite(*read_real(first[0]));
    return min_ok ? "Error reading the \"2Thmax\" value" : "Error reading the \"2Thmin\" value";
  }
  return "Error reading the \"DataAngleRange\" line";
}

void data_panalytical_udf(Graviel_Job& G) {
  auto in = readers::rest_of_data_unit(G);
  in.cut_lines(132);  // the reader's line buffer
  // The counts in their fixed fields, eight a line: a blank field reads as 0. A field that holds
  // no one number, or a line with counts past its fields, fails the load: read in part, the
  // counts would be drawn from pieces of others (a plainly wrong result). The count of points is
  // that of the file's own range, also where its DataAngleRange line follows the ScanStepSize
  // one, and a header without either fails: the range or count held from before would give
  // points of another file (a plainly wrong result).
  // A count above the store's fails the load at the ScanStepSize line.
  const pl::Panalytical_Scan r = pl::parse_udf(
      in, {.wavelengths_from_column_23 = true, .earlier = std::nullopt, .count_fields = true, .blank_counts_zero = true,
           .points_limit = G.Graviel_Params.MaxPoints, .value_columns = true, .counts_from_zero = true});
  const pl::Layout_Failure& f = r.failure;
  const Title_Key title{"SampleIdent,", 13, 2};
  if (f.code == pl::Failure_Code::Count_Mismatch && f.key == "ScanStepSize") return refuse_count(G, r, title);
  const bool range_fault = (f.code == pl::Failure_Code::Bad_Value && f.key == "DataAngleRange") ||
                           (f.code == pl::Failure_Code::Not_Finite && f.detail == "DataAngleRange");
  if (range_fault) {
    take_header(G, r, G.Plot_State.Npat, title);
    const std::string text = range_angle_text(r);
    if (!text.empty()) fail_at_line(G, text, f.line);
    G.Plot_State.Lecture_ok = false;
    return;
  }
  keep_scan(G, r, G.Plot_State.Npat, udf_text, title);
}

void data_panalytical_jcp(Graviel_Job& G) {
  // The reader sees the file from its first line (the loader skips no comment lines of it; a
  // caller that did is undone here).
  reopen_data_unit(G, readers::file_name(G));
  auto in = readers::rest_of_data_unit(G);
  in.cut_lines(132);  // the reader's line buffer
  // A wavelength, ratio or range line with only blanks after its key leaves its value as it was. An
  // empty "## DELTAX=" or "## NPOINTS=", and a data block without a step, fail the load: the step
  // or count held from before would place or count the points of this file by another's (a
  // plainly wrong result). A step of 0 is the file's own and is taken as written.
  const pl::Panalytical_Scan r =
      pl::parse_jcp(in, {.keywords_after_data = true, .points_limit = G.Graviel_Params.MaxPoints,
                         .blank_fields_zero = true,  // fixed columns: a blank field reads as 0
                         .counts_from_zero = true, .empty_values_kept = true, .zero_step_kept = true});
  // A point count above the store's, also one after the data, fails the load at its line. A data
  // block before any "## NPOINTS=" line, and a file without a data block, fail the load: read
  // with the count the slot held from before, the pattern would take another pattern's count of
  // points (a plainly wrong result).
  const Title_Key title{"## TITLE=", 10, 0};
  if (r.failure.code == pl::Failure_Code::Count_Mismatch && r.failure.key == "## NPOINTS=") return refuse_count(G, r, title);
  keep_scan(G, r, G.Plot_State.Npat, jcp_text, title);
}

void data_panalytical_csv(Graviel_Job& G) {
  auto in = readers::rest_of_data_unit(G);
  in.cut_lines(132);  // the reader's line buffer
  // The points carry their angles: the step is kept as the file gives it, whatever its value.
  // Without a "No. of points" line the points run to the end of the file, and one whose value
  // holds no count fails the load: read as the count the slot held from before, the points would
  // be cut or padded by another pattern's count (a plainly wrong result). A range or step value
  // short of its numbers keeps those it holds and leaves the others as they were.
  const pl::Panalytical_Scan r =
      pl::parse_csv(in, {.header_required = true, .any_step = true, .value_columns = true, .counts_from_zero = true,
                         .points_over_lines = true, .short_values_kept = true});
  // A count above the store's ends the load at its line, before the points after it are read.
  const Title_Key title{"Title 1", 9, 0};
  if (r.declared_points && *r.declared_points > G.Graviel_Params.MaxPoints) return refuse_count(G, r, title);
  keep_scan(G, r, G.Plot_State.Npat, csv_text, title);
}

void data_old_philips(Graviel_Job& G) {
  const int first = G.Plot_State.Npat;
  G.Plot_State.Lecture_ok = false;
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  const pl::Old_Philips_File file = pl::parse_old_philips(source);
  // A fault in the counts lies in the last scan listed: that scan is checked but not stored.
  const bool counts_fault = !file.ok() && file.failure.key == "counts";
  int last_scan = 0, last_slot = first;
  for (std::size_t k = 0; k < file.scans.size(); ++k) {
    const pl::Old_Philips_Scan& scan = file.scans[k];
    const pl::Layout_Result& r = scan.points;
    const double s = scan.number, m = scan.steps;
    // A scan number below 1 names a slot before this file's first one, which is a pattern loaded
    // before (written over: loaded work changed) or no slot at all, and one past the store's
    // patterns no slot either (a write out of range): the load fails there.
    if (!(s >= 1 && s <= G.Graviel_Params.MaxCourbes) || first + static_cast<int>(s) - 1 > G.Graviel_Params.MaxCourbes) {
      readers::fail_at(G, scan.header_line, "Error reading the scan number");
      G.Plot_State.Lecture_ok = false;
      return;
    }
    // A count of steps below 0 gives a scan of no points (none of its counts is read).
    if (m + 1 > G.Graviel_Params.MaxPoints) {
      increase_maxpoints(G, G.Graviel_Params.MaxPoints);
      return;
    }
    G.Data_Import.x_start = r.xmin;
    G.Data_Import.x_end = r.xmax;
    // The number of points less 1.5, also for a count of steps below 0 (whose scan has no point).
    G.Data_Import.x_step = (r.xmax - r.xmin) / (std::floor(m) + 1.0 - 1.5);
    if (counts_fault && k + 1 == file.scans.size()) break;
    const int slot = first + static_cast<int>(s) - 1;
    // A scan that the end of the file cuts short keeps the counts read: counted as its m + 1
    // points, those the file does not hold would be drawn from the store's old values (a plainly
    // wrong result); a header the file ends in gives no scan, for the same reason.
    const int npts = static_cast<int>(r.points());
    G.Graviel_Params.nombre_de_points(slot) = npts;
    G.Graviel_Params.Moniteur(slot) = *r.count_time;
    for (int i = 1; i <= npts; ++i) {
      G.Graviel_Params.X(i, slot) = r.x[static_cast<std::size_t>(i - 1)];
      G.Graviel_Params.Y(i, slot) = r.y[static_cast<std::size_t>(i - 1)];
      G.Graviel_Params.sigY(i, 1) = readers::counts_sigma(G.Graviel_Params.Y(i, slot));
    }
    last_scan = static_cast<int>(s);
    last_slot = slot;
    G.Plot_State.Lecture_ok = true;
  }
  if (!file.ok()) return readers::fail_at(G, file.failure.line, "Error reading the " + file.failure.key);
  if (last_scan == 0) {
    // No scan read whole: the load fails (it would end as a success with no scan loaded).
    G.Data_Import.data_line = source.line_number() + 1;  // the read that met the end of the file
    readers::box(G, at_line(G, "! Erroneous format !"), "Graviel message: " + readers::file_name(G));
    return;
  }
  G.Raw_Readers.philips_multiscan = last_scan != 1;
  G.Plot_State.Npat = last_slot;
  if (G.Plot_State.Npat > G.Plot_State.nb_pattern_to_plot) G.Plot_State.nb_pattern_to_plot = G.Plot_State.Npat;
}

}  // namespace graviel
