// CPI and Rigaku RINT pattern files and the profile-fit (.CVX) result file
// (pattern_readers.h).
#include <algorithm>
#include <cmath>

#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/shell/settings.h"

namespace graviel {
namespace {

using readers::counts_sigma;
using readers::fail_at;
using readers::file_name;
using readers::fixed_real;
using readers::next_line;
using readers::report;

// A header line that must be there: false after the error box at a read error or the end of the
// file (a header cut short is a bad file).
bool header(std::string& line, const std::string& message, std::size_t max_length = 512) {
  if (!next_line(line, max_length)) {
    fail_at(ier > 0 ? message : message + ": the file ends here");
    return false;
  }
  Lecture_ok = true;
  return true;
}

bool header_number(double& v, const std::string& message) {
  std::string line;
  if (!header(line, message)) return false;
  std::vector<double> r;
  if (!read_numbers(line, 1, r)) {
    fail_at(message);
    return false;
  }
  v = r[0];
  return true;
}

// The number after the last ":" of a line; false without a colon.
bool after_colon(const std::string& line, double& v, bool& has_colon) {
  const std::size_t c = line.rfind(':');
  has_colon = c != std::string::npos;
  if (!has_colon) return false;
  std::vector<double> r;
  if (!read_numbers(line.substr(c + 1), 1, r)) return false;
  v = r[0];
  return true;
}

// A header value of the Rigaku files: reported when it does not read, and the header goes on.
void rigaku_value(const std::string& value, double& target, const std::string& key) {
  std::vector<double> r;
  if (read_numbers(value, 1, r)) {
    target = r[0];
    return;
  }
  fail_at("Error readind the \"" + key + "\" field");
}

}  // namespace

void data_cpi() {
  const int p = Npat;
  std::string line;
  if (!header(line, ": line 1 (comment)")) return;
  if (!header_number(x_start, ": line 2 (2Theta_min)")) return;
  if (!header_number(x_end, ": line3 (2Theta_max")) return;
  if (x_start >= x_end) {
    report("! THmin <= THmax !", " => Problem: ! THmin <= THmax !");
    return;
  }
  if (!header_number(x_step, ": line 4 (2theta_step)")) return;
  const long count = readers::points_of_range(x_start, x_step, x_end);
  if (count > MaxPoints) {
    nombre_de_points(p) = MaxPoints;
    increase_maxpoints(MaxPoints);
    return;
  }
  if (count < 2) {
    report("! Problem with THmin, step & THmax !", " => ! Problem with THmin, step & THmax !");
    return;
  }
  const int n = static_cast<int>(count);
  if (!header(line, ": line 5 (target)")) return;
  double lambda = 0.0;
  if (!header_number(lambda, ": line 6 (wavelength)")) return;
  longueur_d_onde(p) = lambda;
  for (;;) {
    if (!next_line(line)) {
      fail_at(ier > 0 ? std::string() : "No \"SCANDATA\" line before the end of the file");
      return;
    }
    if (line.rfind("SCANDATA", 0) == 0) break;
  }
  for (int i = 1; i <= n; ++i) {
    std::vector<double> v;
    if (!next_line(line)) {
      fail_at("Error reading data: the file ends before point " + std::to_string(i) + " of " + std::to_string(n));
      return;
    }
    if (!read_numbers(line, 1, v)) {
      fail_at("Error reading data");
      return;
    }
    Y(i, p) = v[0];
    X(i, p) = x_start + (i - 1) * x_step;
    sigY(i, 1) = counts_sigma(Y(i, p));
  }
  nombre_de_points(p) = n;
  Lecture_ok = true;
}

void data_rigaku_txt() {
  const int p = Npat;
  const std::string name = file_name();
  std::string line;
  // Header: key TAB value, up to the "Step" line.
  bool header_done = false;
  while (!header_done) {
    if (!next_line(line, 256)) {
      if (ier > 0) {
        fail_at("Error reading line");
        return;
      }
      reopen_data_unit(name);
      break;
    }
    line = adjustl(line);
    if (trim(line).empty()) continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab < 1) continue;
    const std::string key = trim(line.substr(0, tab));
    const std::string value = line.substr(tab + 1);
    Lecture_ok = true;
    if (key == "Sample") {
      data_title = trim(value);
    } else if (key == "Start") {
      rigaku_value(value, x_start, "Start");
    } else if (key == "Stop") {
      rigaku_value(value, x_end, "Stop");
    } else if (key == "Step") {
      rigaku_value(value, x_step, "Step");
      header_done = true;
    }
  }
  int k = 0;
  for (;;) {
    if (!next_line(line, 256)) {
      if (ier > 0) {
        fail_at("Error reading X and Y data");
        return;
      }
      break;
    }
    line = adjustl(line);
    if (trim(line).empty() || line[0] == '!' || line[0] == '#') continue;
    // A line holding a letter (an exponent too) is no data line.
    if (std::any_of(line.begin(), line.end(), [](char ch) {
          return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        }))
      continue;
    if (k >= MaxPoints) {
      // The pattern keeps the points that fit.
      increase_maxpoints(k + 1);
      break;
    }
    std::size_t sep = line.find('\t');
    if (sep == std::string::npos) sep = line.find(',');
    double x = 0.0, y = 0.0;
    if (sep != std::string::npos && sep >= 1) {
      std::vector<double> a, b;
      if (!read_numbers(line.substr(0, sep), 1, a)) {
        fail_at("Error reading X data");
        return;
      }
      if (!read_numbers(line.substr(sep + 1), 1, b)) {
        fail_at("Error reading Y data");
        return;
      }
      x = a[0];
      y = b[0];
    } else {
      std::vector<double> v;
      if (!read_numbers(line, 2, v)) {
        fail_at("Error reading X and Y data");
        return;
      }
      x = v[0];
      y = v[1];
    }
    ++k;
    X(k, p) = x;
    Y(k, p) = y;
    sigY(k, 1) = counts_sigma(y);
  }
  if (k < 1) {
    fail_at("Error reading X and Y data: no data point in the file");
    return;
  }
  nombre_de_points(p) = k;
  x_start = X(1, p);
  x_end = X(k, p);
  x_step = k > 1 ? (x_end - x_start) / (k - 1) : 0.0;
  Lecture_ok = true;
}

void data_rigaku_asc() {
  const int p = Npat;
  std::string line;
  int n = -1;
  bool header_done = false;
  while (!header_done) {
    if (!next_line(line, 256)) {
      if (ier > 0) {
        fail_at("Error reading line");
        return;
      }
      fail_at("No \"*COUNT\" line before the end of the file");
      return;
    }
    line = adjustl(line);
    if (trim(line).empty()) continue;
    if (line.rfind("*END", 0) == 0 || line.rfind("*EOF", 0) == 0) break;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab < 1) continue;
    const std::string key = trim(line.substr(0, tab));
    const std::size_t eq = line.find('=');
    const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    Lecture_ok = true;
    if (key == "*SAMPLE") {
      data_title = trim(adjustl(value));
    } else if (key == "*WAVE_LENGTH1") {
      rigaku_value(value, default_wavelength, "*WAVE_LENGTH1");
      longueur_d_onde(p) = default_wavelength;
    } else if (key == "*WAVE_LENGTH2") {
      rigaku_value(value, lambda2_default, "*WAVE_LENGTH2");
    } else if (key == "*START") {
      rigaku_value(value, x_start, "*START");
    } else if (key == "*STOP") {
      rigaku_value(value, x_end, "*STOP");
    } else if (key == "*STEP") {
      rigaku_value(value, x_step, "*STEP");
    } else if (key == "*COUNT") {
      double c = -1.0;
      rigaku_value(value, c, "*COUNT");
      if (!Lecture_ok) continue;
      if (!(c >= 0.0)) {  // a negative count, or not a number
        fail_at("Error reading *COUNT");
        return;
      }
      if (c >= MaxPoints) {
        increase_maxpoints(static_cast<int>(std::min(c, 2.0E9)));
        return;
      }
      n = static_cast<int>(c);
      header_done = true;
    }
  }
  if (n < 1) {
    fail_at("No \"*COUNT\" line with a point count before the data");
    return;
  }
  int k = 0;
  for (;;) {
    if (!next_line(line, 512)) {
      if (ier > 0) {
        fail_at("Error reading Y data");
        return;
      }
      break;
    }
    line = adjustl(line);
    if (trim(line).empty() || line[0] == '!' || line[0] == '#') continue;
    if (line.rfind("*END", 0) == 0) break;
    replace_car(line, ",", " ");
    std::vector<double> v;
    const std::vector<std::string> items = free_items(line);
    if (!read_numbers(line, static_cast<int>(items.size()), v)) {
      fail_at("Error reading Y data");
      return;
    }
    for (double y : v) {
      if (k >= n) break;  // the count of the header bounds the scan
      Y(++k, p) = y;
    }
  }
  if (k < n) {
    fail_at("Error reading Y data: the file ends before point " + std::to_string(k + 1) + " of " + std::to_string(n));
    return;
  }
  for (int i = 1; i <= n; ++i) {
    X(i, p) = x_start + (i - 1) * x_step;
    sigY(i, 1) = counts_sigma(Y(i, p));
  }
  nombre_de_points(p) = n;
  Lecture_ok = true;
}

void lecture_fichier_cvx() {
  std::string line;
  if (!header(line, "Error reading line 1", 256)) return;
  data_title = line;
  if (!header(line, "Error reading line 2: filename")) return;
  if (!header(line, "Error reading line 3: format")) return;
  if (!header(line, "Error reading line 4: wavelength")) return;
  if (!header(line, "Error reading line 5: number of points")) return;
  double n_value = 0.0, m_value = 0.0;
  bool colon = false;
  if (!after_colon(line, n_value, colon)) {
    if (!colon) {
      info_box = push_kit::Message_Box("! Erroneous format !", "Graviel message:", platform::Buttons_OK,
                                       platform::Icon_Exclamation);
      Lecture_ok = false;
    } else {
      fail_at("Error reading line 5: number of points");
    }
    return;
  }
  if (!header(line, "Error reading line 6: number of peaks")) return;
  if (!after_colon(line, m_value, colon)) {
    fail_at("Error reading line 6: number of peaks");
    return;
  }
  if (!header(line, "Error reading line 7")) return;
  if (MaxCourbes < 5) {
    fail_at("!! Max_Patterns = " + std::to_string(MaxCourbes) + " in Graviel.set !!");
    return;
  }
  if (!(n_value >= 1.0) || !(m_value >= 0.0)) {  // also when not a number
    fail_at("Error reading line 5: number of points");
    return;
  }
  if (n_value > MaxPoints || m_value > MaxPoints) {
    increase_maxpoints(static_cast<int>(std::min(std::max(n_value, m_value), 2.0E9)));
    return;
  }
  const int n = static_cast<int>(n_value), m = static_cast<int>(m_value);
  cvx_peaks.assign(static_cast<std::size_t>(m), Cvx_Peak{});
  static const int col10[] = {1, 11, 21, 31, 41, 51, 61, 72, 82, 90};
  static const int wid10[] = {10, 10, 10, 10, 10, 10, 10, 10, 8, 8};
  static const int dec10[] = {4, 2, 2, 2, 2, 4, 2, 2, 4, 4};
  for (int i = 1; i <= n; ++i) {
    if (!next_line(line)) {
      fail_at("Error reading data: the file ends before point " + std::to_string(i) + " of " + std::to_string(n));
      return;
    }
    const int fields = i <= m ? 10 : 5;
    double v[10] = {};
    bool ok = true;
    for (int f = 0; f < fields; ++f) v[f] = fixed_real(line, col10[f], wid10[f], dec10[f], ok);
    if (!ok) {
      fail_at("Error reading data");
      return;
    }
    X(i, 1) = v[0];
    for (int k = 1; k <= 4; ++k) Y(i, k) = v[k];
    for (int k = 2; k <= 4; ++k) X(i, k) = v[0];
    if (i <= m) {
      X(i, 5) = v[5];
      Y(i, 5) = v[6];
      cvx_peaks[static_cast<std::size_t>(i - 1)] = Cvx_Peak{v[7], v[8], v[9]};
    }
  }
  for (int k = 1; k <= 4; ++k) nombre_de_points(k) = n;
  nombre_de_points(5) = std::min(n, m);
  Lecture_ok = true;
}

}  // namespace graviel
