// Raw step scans of multi-detector powder diffractometers (raw_readers.h).
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "graviel/import/data_import.h"
#include "graviel/import/reader_support.h"
#include "graviel/import/raw_readers.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/log_status.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "patterns/ksx_layout_multicounter.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {


void log2(const std::string& t) {
  if (log_file) {
    write_log_file(t);
    write_log_file("");
  }
}

// Numbers read free-format across as many lines as needed; false at the end of the file (eof
// set) or at an item that is not a number.
struct Free_Reader {
  std::vector<std::string> pending;
  bool eof = false;
  bool read(int n, std::vector<double>& out) {
    out.clear();
    while (static_cast<int>(out.size()) < n) {
      if (pending.empty()) {
        std::string l;
        if (!read_line(data_unit, l, 512)) {
          eof = true;
          return false;
        }
        for (char& c : l)
          if (c == '\t') c = ' ';
        pending = free_items(l);
        std::reverse(pending.begin(), pending.end());
        continue;
      }
      const std::optional<double> v = read_real(pending.back());
      pending.pop_back();
      if (!v) return false;
      out.push_back(*v);
    }
    return true;
  }
  // A new record starts on a new line (the rest of the line is dropped).
  void next_record() { pending.clear(); }
};

}  // namespace

void data_esrf_multi_analysers() {
  const char* msg = "Error reading \"ESRF multi analysers\" format";
  std::string line;
  Lecture_ok = false;
  const std::streampos start = data_unit.tellg();
  const int start_line = data_line;
  if (!read_line(data_unit, line, 132)) {
    if (ier > 0) readers::fail_at(msg);
    return;
  }
  if (trim(line).empty()) return;
  const std::vector<std::string> first = free_items(line);
  const int columns = static_cast<int>(first.size());
  const int n = columns - 6;
  if (n < 1) {
    readers::fail_at("No analyser column in the \"ESRF multi analysers\" format");
    return;
  }
  if (n > MaxCourbes) {
    readers::box(at_line("!! Max_Patterns = " + std::to_string(MaxCourbes) + " in Graviel.set !!"),
        "Graviel message: " + readers::file_name());
    return;
  }
  data_unit.clear();
  data_unit.seekg(start);
  data_line = start_line;
  int i = 0;
  while (read_line(data_unit, line, 132)) {
    if (!line.empty() && line[0] == '#') continue;
    const std::vector<std::string> items = free_items(line);
    if (static_cast<int>(items.size()) < columns) break;
    std::vector<double> v;
    for (int k = 0; k < columns; ++k) {
      const std::optional<double> r = read_real(items[static_cast<std::size_t>(k)]);
      if (!r) {
        readers::fail_at(msg);
        return;
      }
      v.push_back(*r);
    }
    if (i >= MaxPoints) {
      increase_maxpoints(MaxPoints);
      return;
    }
    ++i;
    for (int j = 1; j <= n; ++j) {
      X(i, j) = v[0];
      Y(i, j) = v[static_cast<std::size_t>(3 + j)];
    }
  }
  for (int j = 1; j <= n; ++j) nombre_de_points(j) = i;
  Npat = nb_pattern_to_plot = n;
  Lecture_ok = true;
}

void read_7w4(int& n_counters) {
  namespace pl = KSX_Pattern_Layouts;
  static const char* const labels[12] = {" line #1", " line #2", " line #3", " line #4: detectors efficiency",
                                         " line #5: detectors shift", " line #6: alpha1 divergency",
                                         " line #7: monitor", " line #8: omega", " line #9: sample temperature",
                                         " line #10: sample owner", " line #11: separator", " line 12: 2Theta_#1"};
  Lecture_ok = false;
  // The scan starts where the unit stands (after the comment lines), its lines counted on from there.
  const int before = data_line;
  pl::Buffer_Source source = readers::rest_of_data_unit();
  const pl::Multicounter_Scan scan = pl::read_multicounter_scan(source);
  if (!scan.ok()) {
    const int k = scan.failure.key == "shifts" ? 5 : std::clamp(scan.failure.line - before, 1, 12);
    readers::fail_at(scan.failure.line, labels[k - 1]);
    return;
  }
  data_line = source.line_number();
  const std::optional<double> wavelength = scan.counters.front().wavelength1;
  if (wavelength)
    for (int p = 1; p <= MaxCourbes; ++p) longueur_d_onde(p) = *wavelength;
  n_counters = scan.counter_count;
  if (n_counters > MaxCourbes) {
    readers::box(at_line("!! Max_Patterns = " + std::to_string(MaxCourbes) + " in Graviel.set !!"),
        "Graviel message: " + readers::file_name());
    return;
  }
  // Every complete record is a step; the first record that does not read whole ends the scan.
  const int npts = static_cast<int>(std::min<std::size_t>(scan.angles.size(), static_cast<std::size_t>(MaxPoints)));
  for (int k = 1; k <= n_counters; ++k) {
    const pl::Layout_Result& c = scan.counters[static_cast<std::size_t>(k - 1)];
    for (int i = 1; i <= npts; ++i) {
      X(i, k) = c.x[static_cast<std::size_t>(i - 1)];
      Y(i, k) = c.y[static_cast<std::size_t>(i - 1)];
    }
    nombre_de_points(k) = npts;
  }
  legend_filename.write = false;
  Lecture_ok = true;
}

void read_mpd() {
  std::string line;
  Lecture_ok = false;
  for (int k = 0; k < 7; ++k)
    if (!read_line(data_unit, line, 132)) {
      ier = 1;
      gestion_des_erreurs(readers::file_name(), at_line(""));
      return;
    }
  Free_Reader in;
  int steps = 0;
  std::vector<double> a, c;
  auto problem = [&]() {
    readers::box(at_line("! Problem !"), "Graviel message: " + readers::file_name());
    log2(" => Problem !");
  };
  while (steps < MaxPoints) {
    in.next_record();
    if (!in.read(9, a)) {
      if (in.eof) break;
      problem();
      return;
    }
    if (a[2] > 360.0) {
      readers::box(at_line("! Erroneous format: 2THETA > 360. !"), "Graviel message:" + readers::file_name());
      log2(" => Problem: ! Erroneous format: 2THETA > 360. !");
      return;
    }
    in.next_record();
    if (!in.read(70, c)) {
      if (in.eof) break;
      problem();
      return;
    }
    ++steps;
    for (int m = 1; m <= 7; ++m)
      for (int j = 0; j <= 9; ++j) {
        const int counter = 10 * (m - 1) + j + 1;
        X(steps, counter) = a[static_cast<std::size_t>(1 + m)] + 2.0 * j;
        Y(steps, counter) = c[static_cast<std::size_t>(counter - 1)];
      }
  }
  for (int k = 1; k <= 70; ++k) nombre_de_points(k) = steps;
  legend_filename.write = false;
  Lecture_ok = true;
}

void data_k53_k86() {
  const int slot = Npat;
  const std::string name = readers::file_name();
  std::string line;
  Lecture_ok = false;
  // The header is read from the file's start, whatever the comment lines.
  reopen_data_unit(name);
  std::vector<std::string> header;
  for (int k = 0; k < 7; ++k) {
    if (!read_line(data_unit, line, 132)) {
      ier = 1;
      gestion_des_erreurs(name, at_line(""));
      return;
    }
    header.push_back(line);
  }
  data_title = trim(header[0].substr(0, std::min<std::size_t>(70, header[0].size())));
  int n = 0;
  while (read_line(data_unit, line, 132)) {
    if (n + 8 > MaxPoints) {
      increase_maxpoints(MaxPoints);
      return;
    }
    for (int j = 0; j < 8; ++j) {
      const std::string f = trim(adjustl(line.size() > static_cast<std::size_t>(3 + 9 * j)
                                             ? line.substr(static_cast<std::size_t>(3 + 9 * j), 9)
                                             : std::string()));
      const std::optional<double> v = f.empty() ? std::optional<double>(0.0) : read_real(f);
      if (!v) {
        ier = 1;
        gestion_des_erreurs(name, at_line(""));
        return;
      }
      Y(++n, slot) = *v;
    }
  }
  double x1 = 0.0, step = 0.0;
  if (n == 400) {
    step = 0.2;
    std::vector<double> v;
    const std::string f = header[6].size() >= 19 ? header[6].substr(18, 7) : std::string();
    if (!read_numbers(f, 1, v)) {
      readers::box("! Erroneous format: first angle of line 7 !", "Graviel message: " + name);
      return;
    }
    x1 = (v[0] + 343.0 - 22300.0) / 100.0;
  } else if (n == 800) {
    step = 0.1;
    const std::size_t p = header[5].find("DETEC. MOVE");
    std::vector<double> v;
    if (p == std::string::npos || !read_numbers(header[5].size() > p + 12 ? header[5].substr(p + 12, 8) : "", 1, v)) {
      readers::box("! Erroneous format: \"DETEC. MOVE\" of line 6 !", "Graviel message: " + name);
      return;
    }
    x1 = v[0] / 100.0;
  } else {
    readers::box("! Erroneous format: " + std::to_string(n) + " cells (400 or 800 expected) !", "Graviel message: " + name);
    return;
  }
  double r = 0.0;
  for (int i = 1; i <= n; ++i, r += 1.0) {
    X(i, slot) = x1 + r * step;
    sigY(i, 1) = readers::counts_sigma(Y(i, slot));
  }
  x_start = x1;
  x_step = step;
  nombre_de_points(slot) = n;
  Lecture_ok = true;
}

void read_9w2() {
  const int slot = Npat;
  std::string line;
  Lecture_ok = false;
  for (;;) {
    if (!read_line(data_unit, line, 132)) {
      readers::box("=> Erroneous format !", "Graviel message: 9W2 data");
      log2(" => Erroneous format !");
      return;
    }
    if (line.rfind("FILE", 0) == 0) break;
  }
  for (int k = 0; k < 6; ++k)
    if (!read_line(data_unit, line, 132)) {
      ier = 1;
      gestion_des_erreurs(readers::file_name(), at_line(""));
      return;
    }
  int n = 0;
  while (n < MaxPoints && read_line(data_unit, line, 132)) {
    std::vector<double> v;
    if (!read_numbers(line, 5, v)) {
      readers::box(at_line("! Problem !"), "Graviel message: " + readers::file_name());
      log2(" => ! Problem !");
      return;
    }
    ++n;
    X(n, slot) = v[0] * 0.01;
    Y(n, slot) = v[4];
    sigY(n, 1) = readers::counts_sigma(v[4]);
  }
  nombre_de_points(slot) = n;
  if (n > 0) {
    x_start = X(1, slot);
    x_end = X(n, slot);
    x_step = n > 1 ? (x_end - x_start) / (n - 1) : 0.0;
  }
  Lecture_ok = true;
}

}  // namespace graviel
