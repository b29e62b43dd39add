// PANalytical exports (UDF, JCP, CSV, XRDML) and the old Philips files (raw_readers.h).
#include <cmath>
#include <cstdio>
#include <limits>

#include "graviel/import/data_import.h"
#include "patterns/ksx_layout_old_philips.h"
#include "patterns/ksx_layout_panalytical.h"
#include "graviel/import/reader_support.h"
#include "graviel/import/raw_readers.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/log_status.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr std::size_t Intensities_Length = 256000;

// A header point count; false (the load fails) when it is above the store's capacity.
bool set_point_count(int slot, double count) {
  if (!(count <= MaxPoints)) {  // above, or not a number
    nombre_de_points(slot) = MaxPoints;
    increase_maxpoints(MaxPoints);
    return false;
  }
  nombre_de_points(slot) = count < 0 ? 0 : static_cast<int>(count);
  return true;
}

void sigmas_of(int slot) {
  for (int i = 1; i <= nombre_de_points(slot); ++i) sigY(i, 1) = readers::counts_sigma(Y(i, slot));
}

void max_patterns_warning() {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%3d", MaxCourbes);
  const std::string text = std::string("!! Max_Patterns = ") + buf + "in Graviel.set !!";
  info_box = push_kit::Message_Box(text, "Graviel warning:", platform::Buttons_OK, platform::Icon_Exclamation);
  if (log_file) {
    write_log_file(" => WARNING: " + text);
    write_log_file("");
  }
  open_request = false;
}

// The number between the text open (or the first ">" when open is empty) and close.
bool between(const std::string& line, const std::string& open, const std::string& close, double& value) {
  std::size_t a = open.empty() ? line.find('>') : line.find(open);
  if (a == std::string::npos) return false;
  a += open.empty() ? 1 : open.size();
  const std::size_t b = line.find(close, a);
  if (b == std::string::npos) return false;
  std::vector<double> v;
  if (!read_numbers(line.substr(a, b - a), 1, v)) return false;
  value = v[0];
  return true;
}

}  // namespace

namespace {

namespace pl = KSX_Pattern_Layouts;

// The error box of a fault: message and the line the parser names.
void fail_at_line(const std::string& message, int line) {
  ier = 1;
  gestion_des_erreurs(readers::file_name(), message + " (line " + std::to_string(line) + ")");
}

// A scan the parser read into the slot: points, deviations of counts, title, wavelengths and the
// range; false (the load fails) on a fault, with its box, or when the store is too small.
bool keep_scan(const pl::Panalytical_Scan& r, int slot, const std::string& (*message)(const pl::Layout_Failure&),
               std::string_view title_key) {
  if (!r.ok()) {
    const std::string& text = message(r.failure);
    if (text.empty()) readers::report("! Erroneous format ! (line " + std::to_string(r.failure.line) + ")",
                                      " => ! Erroneous format !");
    else fail_at_line(text, r.failure.line);
    Lecture_ok = false;
    return false;
  }
  for (const std::string& l : r.header)
    if (l.compare(0, title_key.size(), title_key) == 0) data_title = r.title;
  if (r.wavelength1) longueur_d_onde(slot) = lambda1 = *r.wavelength1;
  if (r.wavelength2) lambda2 = *r.wavelength2;
  if (r.ratio21) lambda_ratio = *r.ratio21;
  // The range as the header gives it (a headerless CSV file: its first and last points).
  if (r.first_x || r.headerless) x_start = r.xmin;
  if (r.last_x || r.headerless) x_end = r.xmax;
  if (r.step_size || r.headerless) x_step = r.step;
  if (!set_point_count(slot, static_cast<double>(r.points()))) {
    Lecture_ok = false;
    return false;
  }
  for (int i = 1; i <= nombre_de_points(slot); ++i) {
    X(i, slot) = r.x[static_cast<std::size_t>(i - 1)];
    Y(i, slot) = r.y[static_cast<std::size_t>(i - 1)];
  }
  sigmas_of(slot);
  Lecture_ok = true;
  return true;
}

// The box texts of the faults; empty: "! Erroneous format !".
const std::string& no_text() {
  static const std::string none;
  return none;
}

const std::string& udf_text(const pl::Layout_Failure& f) {
  static std::string text;
  using C = pl::Failure_Code;
  if (f.key == "RawScan" && (f.code == C::Bad_Value || f.code == C::Not_Finite)) return text = "Error reading the counts";
  if (f.code == C::Not_Finite && !f.detail.empty()) return text = "Error reading the \"" + f.detail + "\" value";
  if (f.code == C::Bad_Value && f.key == "DataAngleRange") return text = "Error reading the \"DataAngleRange\" line";
  if (f.code == C::Bad_Value || f.code == C::Bad_Step) return text = "Error reading the \"" + f.key + "\" value";
  return no_text();
}

// "## LASTX= " is named without its blank.
std::string key_name(const std::string& key) { return trim(key); }

const std::string& jcp_text(const pl::Layout_Failure& f) {
  static std::string text;
  using C = pl::Failure_Code;
  if (f.code == C::Not_Finite) return text = "Error reading the \"" + key_name(f.detail) + "\" line";
  if (f.code == C::Bad_Value || f.code == C::Bad_Step) return text = "Error reading the \"" + key_name(f.key) + "\" line";
  return no_text();
}

const std::string& csv_text(const pl::Layout_Failure& f) {
  static std::string text;
  using C = pl::Failure_Code;
  const std::string& key = f.code == C::Not_Finite ? f.detail : f.key;
  if ((f.code == C::Bad_Value || f.code == C::Not_Finite) && key == "scan point") return text = "Error reading the scan points";
  if (f.code == C::Bad_Value || f.code == C::Not_Finite || f.code == C::Bad_Step)
    return text = "Error reading the \"" + key + "\" line";
  return no_text();
}

}  // namespace

void data_panalytical_udf() {
  auto in = readers::rest_of_data_unit();
  keep_scan(pl::parse_udf(in), Npat, udf_text, "SampleIdent,");
}

void data_panalytical_jcp() {
  // The reader sees the file from its first line (the loader passed its "##" lines as comments).
  reopen_data_unit(readers::file_name());
  auto in = readers::rest_of_data_unit();
  keep_scan(pl::parse_jcp(in), Npat, jcp_text, "## TITLE=");
}

void data_panalytical_csv() {
  auto in = readers::rest_of_data_unit();
  keep_scan(pl::parse_csv(in), Npat, csv_text, "Title 1");
}

void data_panalytical_xrdml(const std::string& mode) {
  const bool multi = mode.substr(0, 5) == "multi";
  if (multi) Npat = 0;
  Lecture_ok = false;
  std::string line;
  // Reads lines until one holds the tag; false (with the message) at a read error or the end.
  auto search = [&](const std::string& tag, const std::string& message, const char* stop) {
    for (;;) {
      if (!read_line(data_unit, line, Intensities_Length)) {
        ier = 1;
        gestion_des_erreurs(readers::file_name(), at_line(message));
        return 0;
      }
      line = adjustl(line);
      if (stop && line.rfind(stop, 0) == 0) return -1;
      if (line.find(tag) != std::string::npos) return 1;
    }
  };
  auto bad_number = [&](const std::string& what) {
    readers::fail_at("Error reading the \"" + what + "\" value");
    Lecture_ok = false;
  };
  if (search("<kAlpha1 unit=", " \"<kAlpha1\" string has not been found ", nullptr) != 1) return;
  double first_wavelength = 0.0;
  if (!between(line, "", "</kAlpha1>", first_wavelength)) return bad_number("kAlpha1");
  for (;;) {
    if (multi) {
      std::string peek;
      const std::streampos pos = data_unit.tellg();
      const int at = data_line;
      if (!read_line(data_unit, peek, Intensities_Length)) break;
      data_unit.clear();
      data_unit.seekg(pos);
      data_line = at;
      ++Npat;
      if (Npat == MaxCourbes) {
        --Npat;
        max_patterns_warning();
        break;
      }
    }
    const int slot = Npat;
    const int found = search("<startPosition>", " \"<startPosition>\" string has not been found ", "</xrdMeasurements>");
    if (found == -1) {
      if (multi) --Npat;
      if (!multi || Npat == 0) {
        ier = 1;
        gestion_des_erreurs(readers::file_name(), at_line(" \"<startPosition>\" string has not been found "));
        Lecture_ok = false;
      }
      break;
    }
    if (found == 0) return;
    if (!between(line, "<startPosition>", "</startPosition>", x_start)) return bad_number("startPosition");
    if (search("<endPosition>", " \"<endPosition>\" string has not been found ", nullptr) != 1) return;
    if (!between(line, "<endPosition>", "</endPosition>", x_end)) return bad_number("endPosition");
    if (search("<commonCountingTime", " \"<commonCountingTime\" string has not been found ", nullptr) != 1) return;
    double counting = 0.0;
    if (!between(line, "", "</commonCountingTime>", counting)) return bad_number("commonCountingTime");
    Moniteur(slot) = counting;
    const std::string open = "<intensities unit=\"counts\">";
    if (search(open, " \"<intensities unit=\"counts\">\" string has not been found ", nullptr) != 1) return;
    // The values, on the line of the tag or continued on lines ended by "!".
    std::string values;
    std::string piece = line.substr(line.find(open) + open.size());
    for (;;) {
      const std::size_t close = piece.find("</intensities>");
      if (close != std::string::npos) {
        values += " " + piece.substr(0, close);
        break;
      }
      const std::size_t bang = piece.find('!');
      if (bang == std::string::npos) {
        Lecture_ok = false;
        readers::box(at_line("! Erroneous format !"), "Graviel message: " + readers::file_name());
        return;
      }
      values += " " + piece.substr(0, bang);
      if (!read_line(data_unit, piece, Intensities_Length)) {
        ier = 1;
        gestion_des_erreurs(readers::file_name(), at_line(" \"</intensities>\" string has not been found "));
        return;
      }
    }
    if (values.size() > Intensities_Length) values.resize(Intensities_Length);
    const std::vector<std::string> items = free_items(values);
    const int count = static_cast<int>(items.size());
    if (count > MaxPoints) {
      nombre_de_points(slot) = MaxPoints;
      increase_maxpoints(count);
      return;
    }
    if (count < 1) {
      Lecture_ok = false;
      readers::box(at_line("! Erroneous format !"), "Graviel message: " + readers::file_name());
      return;
    }
    for (int i = 1; i <= count; ++i) {
      const std::optional<double> v = read_real(items[static_cast<std::size_t>(i - 1)]);
      if (!v) return bad_number("intensities");
      Y(i, slot) = *v;
    }
    nombre_de_points(slot) = count;
    x_step = count > 1 ? (x_end - x_start) / (count - 1) : 0.0;
    step_size(slot) = x_step;
    Xmin(slot) = x_start;
    Xmax(slot) = x_end;
    Ymin(slot) = Y(1, slot);
    Ymax(slot) = Y(count, slot);
    longueur_d_onde(slot) = first_wavelength;
    Lecture_ok = true;
    double r = 0.0;
    for (int i = 1; i <= count; ++i, r += 1.0) {
      X(i, slot) = x_start + r * x_step;
      sigY(i, 1) = readers::counts_sigma(Y(i, slot));
    }
    if (!multi) break;
  }
  if (multi) nb_pattern_to_plot = Npat;
}

void data_old_philips() {
  const int first = Npat;
  Lecture_ok = false;
  pl::Buffer_Source source = readers::rest_of_data_unit();
  const pl::Old_Philips_File file = pl::parse_old_philips(source);
  // A fault in the counts lies in the last scan listed: that scan is checked but not stored.
  const bool counts_fault = !file.ok() && file.failure.key == "counts";
  int last_scan = 0, last_slot = first;
  for (std::size_t k = 0; k < file.scans.size(); ++k) {
    const pl::Old_Philips_Scan& scan = file.scans[k];
    const pl::Layout_Result& r = scan.points;
    const double s = scan.number, m = scan.steps;
    if (!(s >= 1 && s <= MaxCourbes) || first + static_cast<int>(s) - 1 > MaxCourbes) {
      readers::fail_at(scan.header_line, "Error reading the scan number");
      Lecture_ok = false;
      return;
    }
    if (!(m >= 0 && m + 1 <= MaxPoints)) {
      increase_maxpoints(MaxPoints);
      return;
    }
    x_start = r.xmin;
    x_end = r.xmax;
    x_step = r.step;
    if (counts_fault && k + 1 == file.scans.size()) break;
    const int slot = first + static_cast<int>(s) - 1;
    const int npts = static_cast<int>(r.points());
    nombre_de_points(slot) = npts;
    Moniteur(slot) = *r.count_time;
    for (int i = 1; i <= npts; ++i) {
      X(i, slot) = r.x[static_cast<std::size_t>(i - 1)];
      Y(i, slot) = r.y[static_cast<std::size_t>(i - 1)];
      sigY(i, 1) = readers::counts_sigma(Y(i, slot));
    }
    last_scan = static_cast<int>(s);
    last_slot = slot;
    Lecture_ok = true;
  }
  if (!file.ok()) return readers::fail_at(file.failure.line, "Error reading the " + file.failure.key);
  if (last_scan == 0) {
    data_line = source.line_number() + 1;  // the read that met the end of the file
    readers::box(at_line("! Erroneous format !"), "Graviel message: " + readers::file_name());
    return;
  }
  philips_multiscan = last_scan != 1;
  Npat = last_slot;
  if (Npat > nb_pattern_to_plot) nb_pattern_to_plot = Npat;
}

}  // namespace graviel
