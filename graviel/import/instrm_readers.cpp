// The instrument-numbered pattern formats (pattern_readers.h): each reader turns one file into
// the pattern of slot Npat (format 14 into one pattern per bank) with x from the scan start and
// step, the intensities and a standard deviation for every point.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/file_names.h"

namespace graviel {
namespace {

using readers::counts_sigma;
using readers::fail_at;
using readers::file_name;
using readers::fixed_groups;
using readers::fixed_real;
using readers::Free_Numbers;
using readers::next_line;
using readers::report;

constexpr double Store_Eps = 1.0E-6;

const std::string Range_Message = " Error reading the \"2Theta_min step 2Theta_max\" line";

void set_sig(int i, double s) { sigY(i, 1) = s; }

// A header line of a fixed layout: false (after the box) at a read error; the end of the file
// counts as a good read.
bool header_line(std::string& line, const std::string& message, std::size_t max_length = 512) {
  const bool got = next_line(line, max_length);
  if (!got && ier > 0) {
    fail_at(message);
    return false;
  }
  if (!got) line.clear();
  Lecture_ok = true;
  return true;
}

// A field of a header line that must hold a number.
bool header_field(const std::string& line, int column, int width, int decimals, double& v,
                  const std::string& message) {
  bool ok = true;
  v = fixed_real(line, column, width, decimals, ok);
  if (!ok) fail_at(message);
  return ok;
}

// Start, step and end in free format (one read: the rest of the line is passed over).
bool range_line(Free_Numbers& in, const std::string& message) {
  std::vector<double> v;
  if (!in.read(3, v, message)) return false;
  in.drop_line();
  x_start = v[0];
  x_step = v[1];
  x_end = v[2];
  Lecture_ok = true;
  return true;
}

// The checks of a start, step and end range; n the number of points.
bool range_checks(int fmt, bool check_order, bool check_few, bool file_count_in_message, int& n) {
  const std::string name = file_name();
  if (check_order && x_end <= x_start) {
    const std::string log = fmt == 3 ? " => Problem: THmin <= THmax !"
                            : fmt == 6 ? " => ! THmin <= THmax !"
                                       : " => Problem: ! THmin <= THmax !";
    info_box = push_kit::Message_Box("! THmin <= THmax !", (fmt == 2 ? "Graviel message:" : "Graviel message: ") + name,
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    if (log_file) {
      write_log_file(log);
      write_log_file(" ");
    }
    Lecture_ok = false;
    return false;
  }
  const long count = readers::points_of_range(x_start, x_step, x_end);
  if (count > MaxPoints) {
    if (file_count_in_message) {
      increase_maxpoints(static_cast<int>(std::min<long>(count, 2000000000L)));
    } else {
      nombre_de_points(Npat) = MaxPoints;
      increase_maxpoints(MaxPoints);
    }
    return false;
  }
  // A zero step or a count below 1 has no pattern in any member.
  if ((check_few && count <= 1) || count < 1) {
    info_box = push_kit::Message_Box("! Problem with THmin, step & THmax !",
                                     (fmt == 6 ? "Graviel message:" : "Graviel message: ") + name,
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    if (log_file) {
      write_log_file(" => ! Problem with THmin, step & THmax !");
      write_log_file(" ");
    }
    Lecture_ok = false;
    return false;
  }
  n = static_cast<int>(count);
  return true;
}

void set_x_from_range(int p, int n) {
  for (int i = 1; i <= n; ++i) X(i, p) = x_start + (i - 1) * x_step;
}

// The n counts y as pattern p's intensities, each with its counting sigma.
void put_counts(int p, int n, const std::vector<double>& y) {
  for (int i = 1; i <= n; ++i) {
    Y(i, p) = y[static_cast<std::size_t>(i - 1)];
    set_sig(i, counts_sigma(Y(i, p)));
  }
}

// n pairs of fixed fields, per_line pairs a line: the first field to a, the second to b.
bool fixed_pairs(int n, int per_line, int w1, int d1, int w2, int d2, std::vector<double>& a,
                 std::vector<double>& b) {
  std::vector<std::vector<double>> v;
  if (!fixed_groups(n, per_line, {w1, w2}, {d1, d2}, v)) return false;
  a = v[0];
  b = v[1];
  return true;
}

// n values of fixed fields, per_line a line.
bool fixed_values(int n, int per_line, int w, int d, std::vector<double>& a) {
  std::vector<std::vector<double>> v;
  if (!fixed_groups(n, per_line, {w}, {d}, v)) return false;
  a = v[0];
  return true;
}

// Intensities and counter numbers of the old QA7 and QB3 layouts: y and counters not above
// 1.0E-5 become 1, sigma = sqrt(|y| / counter).
void counter_sigmas(int p, int n, const std::vector<double>& counters, const std::vector<double>& ys,
                    double* mean) {
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    double y = ys[static_cast<std::size_t>(i - 1)];
    double c = counters[static_cast<std::size_t>(i - 1)];
    if (y <= 1.0E-5) y = 1.0;
    if (c <= 1.0E-5) c = 1.0;
    sum += c;
    Y(i, p) = y;
    set_sig(i, std::sqrt(std::fabs(y) / c));
  }
  if (mean != nullptr && n > 0) *mean = sum / n;
}

}  // namespace


void lecture_fichier_instrm1() {
  const int p = Npat;
  Free_Numbers in;
  if (!range_line(in, " Error reading the \"2Theta_min step 2theta_max\" line")) return;
  int n = 0;
  if (!range_checks(3, true, true, false, n)) return;
  std::vector<double> c, y;
  if (!fixed_pairs(n, 10, 2, 0, 6, 0, c, y)) return;
  counter_sigmas(p, n, c, y, &mean_counters);
  set_x_from_range(p, n);
  nombre_de_points(p) = n;
  raw_sigma(p) = 1;
  Lecture_ok = true;
}

void lecture_fichier_instrm3() {
  const int p = Npat;
  std::string line;
  if (!header_line(line, "Error reading line 1")) return;
  if (!header_line(line, "Error reading line 2")) return;
  data_title = line.size() > 32 ? line.substr(32, 256) : std::string();
  if (!header_line(line, "Error reading line 3")) return;
  if (!header_line(line, "Error reading line 4")) return;
  std::vector<double> v;
  if (!read_numbers(line, 9, v)) {
    fail_at("Error reading line 4");
    return;
  }
  x_start = v[2];
  x_step = v[8];
  if (x_start > 180.0) {
    report("! Erroneous format: THmin > 180.00 !", " => ! Erroneous format: THmin > 180.00 !");
    return;
  }
  if (!header_line(line, "Error reading line 5")) return;
  bool ok = true;
  int n = static_cast<int>(fixed_real(line, 1, 4, 0, ok));
  if (!ok || n < 1) {
    fail_at("Error reading line 5");
    return;
  }
  if (n > MaxPoints) {
    nombre_de_points(p) = MaxPoints;
    increase_maxpoints(MaxPoints);
    return;
  }
  std::vector<double> c, y;
  if (!fixed_pairs(n, 10, 2, 0, 8, 0, c, y)) return;
  raw_sigma(p) = 1;
  counter_sigmas(p, n, c, y, nullptr);
  set_x_from_range(p, n);
  x_end = X(n, p);
  if (X(n, p) > 180.0) {
    report("! Erroneous format: THmax > 180.00 !", " => ! Erroneous format: THmax > 180.00 !");
    return;
  }
  nombre_de_points(p) = n;
  Lecture_ok = true;
}

void lecture_fichier_instrm4() {
  const int p = Npat;
  Free_Numbers in;
  if (!range_line(in, Range_Message)) return;
  int n = 0;
  if (!range_checks(5, false, false, true, n)) return;
  std::string line;
  bool ok = true;
  for (int i = 0; i < n; i += 10) {
    const int m = std::min(10, n - i);
    std::string ys, ss;
    if (!next_line(ys) || !next_line(ss)) {
      fail_at("Error reading data: the file ends before point " + std::to_string(i + 1) + " of " + std::to_string(n));
      return;
    }
    for (int k = 0; k < m; ++k) {
      Y(i + k + 1, p) = fixed_real(ys, 1 + 8 * k, 8, 0, ok);
      set_sig(i + k + 1, fixed_real(ss, 1 + 8 * k, 8, 1, ok));
    }
    if (!ok) {
      fail_at("Error reading data");
      return;
    }
  }
  for (int i = 1; i <= n; ++i) {
    // A gap (no count) takes the count of the point before; the first point has none to take.
    if (Y(i, p) < 1.0E-5 && i > 1) Y(i, p) = Y(i - 1, p);
    if (sigY(i, 1) < 1.0E-5) set_sig(i, 1.0);
  }
  set_x_from_range(p, n);
  nombre_de_points(p) = n;
  raw_sigma(p) = 1;
  Lecture_ok = true;
}

void lecture_fichier_instrm5() {
  const int p = Npat;
  std::string line;
  if (!header_line(line, "Error reading line 1", 256)) return;
  data_title = line;
  if (!header_line(line, "Error reading lines 2 & 3")) return;
  if (!header_line(line, "Error reading lines 2 & 3")) return;
  if (!header_line(line, "Error reading line 4")) return;
  double flag = 0.0, m1 = 0.0, m2 = 0.0, unused = 0.0;
  if (!header_field(line, 1, 6, 0, unused, "Error reading line 4") ||
      !header_field(line, 8, 10, 3, unused, "Error reading line 4") ||
      !header_field(line, 18, 10, 3, unused, "Error reading line 4") ||
      !header_field(line, 28, 5, 0, flag, "Error reading line 4") ||
      !header_field(line, 33, 10, 1, m1, "Error reading line 4") ||
      !header_field(line, 43, 10, 1, m2, "Error reading line 4"))
    return;
  Free_Numbers in;
  if (!range_line(in, Range_Message)) return;
  int n = 0;
  if (!range_checks(6, true, true, false, n)) return;
  std::vector<double> y;
  if (!in.read(n, y, "Error reading intensities")) return;
  for (int i = 1; i <= n; ++i) Y(i, p) = y[static_cast<std::size_t>(i - 1)];
  if (std::trunc(flag) != 0.0) {  // the sigma flag, read as a real
    std::vector<double> s;
    if (!fixed_values(n, 10, 8, 2, s)) return;
    for (int i = 1; i <= n; ++i) set_sig(i, s[static_cast<std::size_t>(i - 1)]);
    raw_sigma(p) = 1;
  } else {
    const double f = (m1 > 1.0 && m2 > 1.0) ? (m1 / m2) * (m1 / m2) : 1.0;
    for (int i = 1; i <= n; ++i) set_sig(i, counts_sigma(f * Y(i, p)));
  }
  set_x_from_range(p, n);
  nombre_de_points(p) = n;
  Lecture_ok = true;
}

void lecture_fichier_instrm6() {
  const int p = Npat;
  std::string line;
  if (!header_line(line, "Error reading line 1", 256)) return;
  data_title = line;
  if (!header_line(line, "Error reading the \"Step\" parameter")) return;
  if (!header_field(line, 17, 8, 3, x_step, "Error reading the \"Step\" parameter")) return;
  if (!header_line(line, "Error reading the \"2Theta_min\" parameter")) return;
  if (!header_field(line, 1, 8, 3, x_start, "Error reading the \"2Theta_min\" parameter")) return;
  double m1 = 0.0, m2 = 0.0;
  if (!header_line(line, "Error reading the \"Monitor\" parameter")) return;
  if (!header_field(line, 1, 8, 3, m1, "Error reading the \"Monitor\" parameter") ||
      !header_field(line, 9, 8, 3, m2, "Error reading the \"Monitor\" parameter"))
    return;
  const double r = m2 < 1.0 ? 1.0 : m1 / m2;
  const int max_lines = MaxPoints / 10;
  int lines = 0;
  bool end_found = false;
  std::vector<double> c, y;
  while (lines < max_lines) {
    if (!next_line(line)) break;
    bool ok = true;
    double cc[10], yy[10];
    for (int k = 0; k < 10; ++k) {
      cc[k] = fixed_real(line, 1 + 8 * k, 2, 0, ok);
      yy[k] = fixed_real(line, 3 + 8 * k, 6, 0, ok);
    }
    if (std::fabs(yy[0] + 1000.0) < 0.001) {
      end_found = true;
      break;
    }
    if (!ok) {
      fail_at("Error reading data");
      return;
    }
    ++lines;
    c.insert(c.end(), cc, cc + 10);
    y.insert(y.end(), yy, yy + 10);
  }
  (void)end_found;
  // The line before the end line is not counted.
  const int n = 10 * (lines - 1);
  if (n < 1) {
    fail_at("Error reading data: no data point before the end line");
    return;
  }
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    double yi = y[static_cast<std::size_t>(i - 1)];
    double ci = c[static_cast<std::size_t>(i - 1)];
    if (yi < Store_Eps) yi = 1.0;
    if (ci < Store_Eps) ci = 1.0;
    sum += ci;
    Y(i, p) = yi;
    set_sig(i, std::sqrt(std::fabs(yi) * r / ci));
  }
  set_x_from_range(p, n);
  nombre_de_points(p) = n;
  raw_sigma(p) = 1;
  mean_counters = sum / n;
  Lecture_ok = true;
}

void lecture_fichier_instrm8() {
  const int p = Npat;
  std::string line;
  if (!header_line(line, "Error reading line 1", 256)) return;
  data_title = line;
  if (!header_line(line, "Error reading line 2")) return;
  Free_Numbers in;
  if (!range_line(in, Range_Message)) return;
  int n = 0;
  if (!range_checks(8, false, true, false, n)) return;
  std::vector<double> y, s;
  if (!in.read(n, y, "Error reading intensities")) return;
  in.drop_line();
  if (!in.read(n, s, "Error reading standard deviations")) return;
  for (int i = 1; i <= n; ++i) {
    Y(i, p) = y[static_cast<std::size_t>(i - 1)];
    const double si = s[static_cast<std::size_t>(i - 1)];
    set_sig(i, si <= 1.0E-5 ? 1.0 : si);
  }
  set_x_from_range(p, n);
  nombre_de_points(p) = n;
  raw_sigma(p) = 1;
  Lecture_ok = true;
}

void lecture_fichier_instrm11() {
  const int p = Npat;
  int choice = 1;
  if (!instrm11_data_type(choice)) {
    Lecture_ok = false;
    return;
  }
  std::string line;
  for (int k = 0; k < 4; ++k)
    if (!header_line(line, "Error reading lines 1-4")) return;
  Free_Numbers in;
  if (!range_line(in, Range_Message)) return;
  int n = 0;
  if (!range_checks(10, true, true, false, n)) return;
  std::vector<double> t, y;
  if (!fixed_pairs(n, 5, 6, 0, 10, 0, t, y)) return;
  raw_sigma(p) = 1;
  if (choice == 1) {
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
      if (t[static_cast<std::size_t>(i - 1)] < 1.0E-6) {
        char buf[48];
        std::snprintf(buf, sizeof buf, " ! Zero time at %5dpoint !", i);
        info_box = push_kit::Message_Box(buf, "", platform::Buttons_OK, platform::Icon_Exclamation);
        Lecture_ok = false;
        return;
      }
      sum += t[static_cast<std::size_t>(i - 1)];
    }
    const double mean = sum / n;
    for (int i = 1; i <= n; ++i) {
      Y(i, p) = mean * y[static_cast<std::size_t>(i - 1)] / t[static_cast<std::size_t>(i - 1)];
      set_sig(i, std::sqrt(std::fabs(Y(i, p))));
    }
  } else {
    put_counts(p, n, y);
  }
  set_x_from_range(p, n);
  nombre_de_points(p) = n;
  Lecture_ok = true;
}

}  // namespace graviel

namespace graviel {

int instrm_code_of_format(int fmt) {
  switch (fmt) {
    case 2: return 0;
    case 3: return 1;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    case 7: return 6;
    case 8: return 8;
    case 10: return 11;
    case 11: return 12;
    case 12: return -2;
    case 14: return 14;
    case 15: return -2;
    default: return -1;
  }
}

void read_pattern_format(int fmt) {
  switch (fmt) {
    case 2: lecture_fichier_instrm0(); break;
    case 3: lecture_fichier_instrm1(); break;
    case 4: lecture_fichier_instrm3(); break;
    case 5: lecture_fichier_instrm4(); break;
    case 6: lecture_fichier_instrm5(); break;
    case 7: lecture_fichier_instrm6(); break;
    case 8: lecture_fichier_instrm8(); break;
    case 10: lecture_fichier_instrm11(); break;
    case 11: read_gsas(); break;
    case 12: data_cpi(); break;
    case 14: lecture_fichier_instrm14(); break;
    case 15: {
      const std::string name = readers::file_name();
      const std::size_t dot = file_names::last_dot(name);
      const std::string ext = dot == std::string::npos ? std::string() : l_case(name.substr(dot + 1));
      if (ext == "txt") {
        data_rigaku_txt();
      } else if (ext == "asc") {
        data_rigaku_asc();
      } else {
        info_box = push_kit::Message_Box("Extension and data file format not compatible", "Graviel warning:",
                                         platform::Buttons_OK, platform::Icon_Exclamation);
        Lecture_ok = false;
      }
      break;
    }
    default: break;
  }
}

}  // namespace graviel
