// The instrument-numbered pattern formats (pattern_readers.h): each reader turns one file into
// the pattern of slot Npat (format 14 into one pattern per bank) with x from the scan start and
// step, the intensities and a standard deviation for every point.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "graviel/import/pattern_readers.h"
#include "patterns/ksx_layout_instruments.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/import/data_import.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/file_names.h"

namespace graviel {
namespace {

namespace pl = KSX_Pattern_Layouts;

using readers::counts_sigma;
using readers::fail_at;
using readers::file_name;
using readers::Free_Numbers;
using readers::next_line;
using readers::report;

constexpr double Store_Eps = 1.0E-6;
// The title field holds 256 characters; a longer heading line is cut to it.
constexpr std::size_t Title_Length = 256;

// Fixed-column data lines: a field missing at the end of a short line reads as 0.
constexpr pl::Read_Rules Blank_Fields{.blank_fields = true};
// The pairs of formats 3 and 4: the counter number is an F2.0 field, as the intensity an F field.
constexpr pl::Read_Rules Counter_Fields{.blank_fields = true, .real_counters = true};
// QB3 as format 4: the nine numbers of line 4 in free format, over as many lines as they need.
constexpr pl::Read_Rules Qb3_Fields{.blank_fields = true, .real_counters = true, .free_headers = true};

const std::string Range_Message = " Error reading the \"2Theta_min step 2Theta_max\" line";
// The same message as formats 5, 6, 8 and 10 word it, without the leading blank.
const std::string Range_Line_Message = Range_Message.substr(1);

void set_sig(graviel::Graviel_Job& G, int i, double s) { G.Graviel_Params.sigY(i, 1) = s; }

// The checks of a start, step and end range; n the number of points.
bool range_checks(Graviel_Job& G, int fmt, bool check_order, bool check_few, int& n) {
  const std::string name = file_name(G);
  if (check_order && G.Data_Import.x_end <= G.Data_Import.x_start) {
    const std::string log = fmt == 3 ? " => Problem: THmin <= THmax !"
                            : fmt == 6 ? " => ! THmin <= THmax !"
                                       : " => Problem: ! THmin <= THmax !";
    G.Plot_State.info_box = push_kit::Message_Box("! THmin <= THmax !", (fmt == 2 ? "Graviel message:" : "Graviel message: ") + name,
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    if (G.Plot_State.log_file) {
      write_log_file(G, log);
      write_log_file(G, " ");
    }
    G.Plot_State.Lecture_ok = false;
    return false;
  }
  const long count = readers::points_of_range(G.Data_Import.x_start, G.Data_Import.x_step, G.Data_Import.x_end);
  // A zero step or a count below 1 has no pattern in any member: the count of a zero step is a
  // division by zero, and a count below 1 would leave the slot a point count of 0 or less, a
  // pattern loaded without points (a failure reported as success).
  if ((check_few && count <= 1) || count < 1) {
    G.Plot_State.info_box = push_kit::Message_Box("! Problem with THmin, step & THmax !",
                                     (fmt == 6 ? "Graviel message:" : "Graviel message: ") + name,
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    if (G.Plot_State.log_file) {
      write_log_file(G, " => ! Problem with THmin, step & THmax !");
      write_log_file(G, " ");
    }
    G.Plot_State.Lecture_ok = false;
    return false;
  }
  n = static_cast<int>(count);
  return true;
}

// A heading line whose text is the title (kept unless the file ends there); false after the
// box of a read error.
bool title_line(Graviel_Job& G, const std::string& message) {
  std::string line;
  const bool got = read_line(G, G.Data_Import.data_unit, line, 512);
  gestion_des_erreurs(G, file_name(G), message);
  if (!G.Plot_State.Lecture_ok) return false;
  if (got) G.Text_Fonts.legend_main.text = line.substr(0, Title_Length);
  return true;
}

// The start, step and end in free format (the next read starts on the line after them), their
// checks and the room for their n points. A file that ends before them is refused, as by
// range_of: its pattern would be the range and counts of the file loaded before.
bool free_range_line(Graviel_Job& G, Free_Numbers& numbers, int fmt, bool check_order, int& n) {
  std::vector<double> range;
  if (!numbers.read(G, 3, range, Range_Line_Message)) return false;
  numbers.drop_line();
  G.Data_Import.x_start = range[0];
  G.Data_Import.x_step = range[1];
  G.Data_Import.x_end = range[2];
  return range_checks(G, fmt, check_order, true, n) && room_for_points(G, n);
}

void set_x_from_range(Graviel_Job& G, int p, int n) {
  for (int i = 1; i <= n; ++i) G.Graviel_Params.X(i, p) = G.Data_Import.x_start + (i - 1) * G.Data_Import.x_step;
}

// The n counts y as pattern p's intensities, each with its counting sigma.
void put_counts(graviel::Graviel_Job& G, int p, int n, const std::vector<double>& y) {
  for (int i = 1; i <= n; ++i) {
    G.Graviel_Params.Y(i, p) = y[static_cast<std::size_t>(i - 1)];
    set_sig(G, i, counts_sigma(G.Graviel_Params.Y(i, p)));
  }
}

// The range of a parsed file as the reader's start, step and end; false (after the box) when the
// file failed before or within the range line. A file that ends before its range (or before the
// heading lines in front of it) is refused, though an end of file in a heading read counts as
// success: read on, the pattern would take the start, step, end and counts that the store holds
// from the file loaded before, and load them as this file's without a word.
bool range_of(Graviel_Job& G, const pl::Instrument_Result& r, const std::string& message) {
  const auto& f = r.failure;
  if (f.key == "Thmin Step Thmax" && f.code != pl::Failure_Code::Bad_Step) {
    fail_at(G, f.line, message);
    return false;
  }
  G.Data_Import.x_start = r.xmin;
  G.Data_Import.x_step = r.step;
  G.Data_Import.x_end = r.xmax;
  G.Plot_State.Lecture_ok = true;
  return true;
}

// The data of a parsed file were read and the store has room for its n points; otherwise the box
// of message at the failing line, with where the file ends or the line that is cut short.
// Data that end early, or a value that does not read, fail the load: read on without a check,
// the points not read would keep what the store held from the file loaded before and the load
// would end as a success (a failure reported as success).
bool data_read(Graviel_Job& G, const pl::Instrument_Result& r, int n, const std::string& message = "Error reading data") {
  // Too many points fail the load before any of the data is read.
  if (!room_for_points(G, n)) return false;
  if (r.ok()) return true;
  const auto& f = r.failure;
  std::string text = message;
  const long long declared = r.declared_points > 0 ? r.declared_points : n;
  if (f.code == pl::Failure_Code::End_Of_File) {
    const std::size_t read = !r.esd.empty() || f.key == "standard deviations" ? r.esd.size() : r.y.size();
    text += ": the file ends before point " + std::to_string(read + 1) + " of " + std::to_string(declared);
  } else if (f.code == pl::Failure_Code::Count_Mismatch) {
    text += ": " + f.detail;
  } else if (f.code == pl::Failure_Code::Bad_Step) {
    text = Range_Message;
  }
  fail_at(G, f.line, text);
  return false;
}

// Intensities and counter numbers of the old QA7 and QB3 layouts: y and counters not above
// 1.0E-5 become 1, sigma = sqrt(|y| / counter).
void counter_sigmas(graviel::Graviel_Job& G, int p, int n, const std::vector<double>& counters, const std::vector<double>& ys,
                    double* mean) {
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    double y = ys[static_cast<std::size_t>(i - 1)];
    double c = counters[static_cast<std::size_t>(i - 1)];
    if (y <= 1.0E-5) y = 1.0;
    if (c <= 1.0E-5) c = 1.0;
    sum += c;
    G.Graviel_Params.Y(i, p) = y;
    set_sig(G, i, std::sqrt(std::fabs(y) / c));
  }
  if (mean != nullptr && n > 0) *mean = sum / n;
}

}  // namespace


void lecture_fichier_instrm1(Graviel_Job& G) {
  const int p = G.Plot_State.Npat;
  auto in = readers::rest_of_data_unit(G);
  const auto r = pl::read_old_qa7(in, Counter_Fields);
  int n = 0;
  if (!range_of(G, r, " Error reading the \"2Theta_min step 2theta_max\" line") || !range_checks(G, 3, true, true, n) ||
      !data_read(G, r, n))
    return;
  counter_sigmas(G, p, n, r.counters, r.y, &G.Pattern_Readers.mean_counters);
  set_x_from_range(G, p, n);
  G.Graviel_Params.nombre_de_points(p) = n;
  G.Graviel_Params.raw_sigma(p) = 1;
  G.Plot_State.Lecture_ok = true;
}

void lecture_fichier_instrm3(Graviel_Job& G) {
  const int p = G.Plot_State.Npat;
  auto in = readers::rest_of_data_unit(G);
  const auto r = pl::read_qb3(in, Qb3_Fields);
  if (!r.ok()) {
    const auto& f = r.failure;
    const int header = f.key == "the number of data sets" ? 1
                       : f.key == "the heading line"      ? 2
                       : f.key == "the run line"          ? 3
                       : f.key == "the point count"       ? 5
                       : f.key == "counter number and count" ? 0
                                                             : 4;
    // A file that ends within these lines is refused too (as by range_of): read on, its start and
    // step would be those of the file loaded before, and its count no value read from it.
    if (header > 0 && header < 5) return fail_at(G, f.line, "Error reading line " + std::to_string(header));
  }
  G.Text_Fonts.legend_main.text = r.header.size() > 1 && r.header[1].size() > 32 ? r.header[1].substr(32, 256) : std::string();
  G.Data_Import.x_start = r.xmin;
  G.Data_Import.x_step = r.step;
  if (G.Data_Import.x_start > 180.0) {
    report(G, "! Erroneous format: THmin > 180.00 !", " => ! Erroneous format: THmin > 180.00 !");
    return;
  }
  // A count below 1 is refused with the line's message: read on, the last-point check would read
  // the abscissa of point 0 or less, outside the pattern. So is a file that ends before line 5,
  // whose count would be no value read from it.
  if (r.failure.key == "the point count") return fail_at(G, r.failure.line, "Error reading line 5");
  const int n = static_cast<int>(std::min<long long>(r.declared_points, 2000000000));
  if (!data_read(G, r, n)) return;
  G.Graviel_Params.raw_sigma(p) = 1;
  counter_sigmas(G, p, n, r.counters, r.y, nullptr);
  set_x_from_range(G, p, n);
  if (G.Graviel_Params.X(n, p) > 180.0) {
    report(G, "! Erroneous format: THmax > 180.00 !", " => ! Erroneous format: THmax > 180.00 !");
    return;
  }
  G.Graviel_Params.nombre_de_points(p) = n;
  G.Plot_State.Lecture_ok = true;
}

void lecture_fichier_instrm4(Graviel_Job& G) {
  const int p = G.Plot_State.Npat;
  auto in = readers::rest_of_data_unit(G);
  // No check of the range but its count: a step of either sign whose count gives points is read.
  // The range in free format, over as many lines as it needs.
  const auto r = pl::read_synchrotron_sigma(in, 1, pl::Read_Rules{.any_step = true, .free_headers = true});
  int n = 0;
  if (!range_of(G, r, Range_Line_Message) || !range_checks(G, 5, false, false, n)) return;
  // The message of this format names the count the file needs, and the slot keeps its count.
  if (n > G.Graviel_Params.MaxPoints) return increase_maxpoints(G, n);
  if (!data_read(G, r, n)) return;
  for (int i = 1; i <= n; ++i) {
    G.Graviel_Params.Y(i, p) = r.y[static_cast<std::size_t>(i - 1)];
    set_sig(G, i, r.esd[static_cast<std::size_t>(i - 1)]);
    // A gap (no count) takes the count of the point before; the first point has none to take.
    if (G.Graviel_Params.Y(i, p) < 1.0E-5 && i > 1) G.Graviel_Params.Y(i, p) = G.Graviel_Params.Y(i - 1, p);
    if (G.Graviel_Params.sigY(i, 1) < 1.0E-5) set_sig(G, i, 1.0);
  }
  set_x_from_range(G, p, n);
  G.Graviel_Params.nombre_de_points(p) = n;
  G.Graviel_Params.raw_sigma(p) = 1;
  G.Plot_State.Lecture_ok = true;
}

// K5.3 (format 6), read line by line in its own layout: the title, two lines passed over, the
// fixed fields (I6,1X,2F10.3,I5,2F10.1) of line 4, the range in free format, the counts in free
// format and, with the sigma switch, the deviations ten a line in F8.2 fields.
void lecture_fichier_instrm5(Graviel_Job& G) {
  const int p = G.Plot_State.Npat;
  const std::string name = file_name(G);
  std::string line;
  if (!title_line(G, "Error reading line 1")) return;
  for (int k = 2; k <= 3; ++k) {
    read_line(G, G.Data_Import.data_unit, line, 512);
    gestion_des_erreurs(G, name, std::string("Error reading lines 2 & 3"));
    if (!G.Plot_State.Lecture_ok) return;
  }
  bool ok = true;
  double flag = 0.0, m1 = 0.0, m2 = 0.0;
  if (read_line(G, G.Data_Import.data_unit, line, 512)) {
    const auto integer_field = [&](int column, int width, double& v) {
      v = readers::fixed_real(line, column, width, 0, ok);
      if (v != std::trunc(v)) ok = false;  // an I field holds no fraction
    };
    double count = 0.0;
    integer_field(1, 6, count);  // the point count of the line is not used
    readers::fixed_real(line, 8, 10, 3, ok);
    readers::fixed_real(line, 18, 10, 3, ok);
    integer_field(28, 5, flag);
    m1 = readers::fixed_real(line, 33, 10, 1, ok);
    m2 = readers::fixed_real(line, 43, 10, 1, ok);
    if (!ok) G.Plot_State.ier = 1;
  }
  gestion_des_erreurs(G, name, std::string("Error reading line 4"));
  if (!G.Plot_State.Lecture_ok) return;
  Free_Numbers numbers;
  int n = 0;
  if (!free_range_line(G, numbers, 6, true, n)) return;
  std::vector<double> y;
  // Counts or deviations that end early fail the load, as in data_read (a failure reported as
  // success).
  if (!numbers.read(G, n, y, "Error reading intensities")) return;
  numbers.drop_line();
  for (int i = 1; i <= n; ++i) G.Graviel_Params.Y(i, p) = y[static_cast<std::size_t>(i - 1)];
  if (flag != 0.0) {
    std::vector<std::vector<double>> esd;
    if (!readers::fixed_groups(G, n, 10, {8}, {2}, esd)) return;
    for (int i = 1; i <= n; ++i) set_sig(G, i, esd[0][static_cast<std::size_t>(i - 1)]);
    G.Graviel_Params.raw_sigma(p) = 1;
  } else {
    // Counts normalised to the monitors: the factor is (Mon1/Mon2) squared.
    const double c = (m1 > 1.0 && m2 > 1.0) ? (m1 / m2) * (m1 / m2) : 1.0;
    for (int i = 1; i <= n; ++i) set_sig(G, i, counts_sigma(c * G.Graviel_Params.Y(i, p)));
  }
  set_x_from_range(G, p, n);
  G.Graviel_Params.nombre_de_points(p) = n;
  G.Plot_State.Lecture_ok = true;
}

namespace {

// A fixed field of the line read last: blank reads as 0; false when it holds no number.
bool fixed_field(const std::string& line, int column, int width, double& v) {
  const std::string f = column - 1 < static_cast<int>(line.size())
                            ? trim(adjustl(line.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(width))))
                            : std::string();
  if (f.empty()) return (v = 0.0), true;
  const std::optional<double> r = read_real(f);
  if (!r) return false;
  v = *r;
  return true;
}

// One heading line and the F8.3 fields it holds (a field without a point has three decimals),
// with the message of a read error.
bool heading_line(Graviel_Job& G, std::string& line, const std::string& message,
                  std::initializer_list<std::pair<int, double*>> fields) {
  const bool got = read_line(G, G.Data_Import.data_unit, line, 512);
  if (got) {
    bool ok = true;
    for (const auto& [column, v] : fields) *v = readers::fixed_real(line, column, 8, 3, ok);
    if (!ok) G.Plot_State.ier = 1;
  }
  gestion_des_erreurs(G, file_name(G), message);
  return G.Plot_State.Lecture_ok;
}

}  // namespace

// Format 7 read line by line as its own layout says: the data lines are taken without a check,
// so a short file keeps the store's values for the points not read.
void lecture_fichier_instrm6(Graviel_Job& G) {
  const int p = G.Plot_State.Npat;
  std::string line;
  double step = 0.0, start = 0.0, m1 = 0.0, m2 = 0.0;
  if (!heading_line(G, line, "Error reading line 1", {})) return;
  G.Text_Fonts.legend_main.text = line.substr(0, Title_Length);
  if (!heading_line(G, line, "Error reading the \"Step\" parameter", {{17, &step}})) return;
  if (!heading_line(G, line, "Error reading the \"2Theta_min\" parameter", {{1, &start}})) return;
  if (!heading_line(G, line, "Error reading the \"Monitor\" parameter", {{1, &m1}, {9, &m2}})) return;
  G.Data_Import.x_step = step;
  G.Data_Import.x_start = start;
  const double ratio = m2 < 1.0 ? 1.0 : m1 / m2;
  const int max_lines = G.Graviel_Params.MaxPoints / 10;
  int lines = 0;
  for (int l = 1; l <= max_lines; ++l) {
    if (!read_line(G, G.Data_Import.data_unit, line, 512)) break;
    double first = 0.0;
    for (int k = 0; k < 10; ++k) {
      double c = 0.0, y = 0.0;
      if (!fixed_field(line, 8 * k + 1, 2, c)) c = 0.0;
      if (!fixed_field(line, 8 * k + 3, 6, y)) y = 0.0;
      if (k == 0) first = y;
      const int i = 10 * (l - 1) + k + 1;
      G.Graviel_Params.Y(i, p) = y;
      set_sig(G, i, c);
    }
    if (std::fabs(first + 1000.0) < 0.001) break;
    lines = l;
  }
  // The last full line before the end line is not counted. No line before the end line gives
  // no point, so that the count and the mean of the counters stay defined.
  const int n = std::max(0, 10 * (lines - 1));
  G.Graviel_Params.nombre_de_points(p) = n;
  G.Graviel_Params.raw_sigma(p) = 1;
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    double yi = G.Graviel_Params.Y(i, p);
    double ci = G.Graviel_Params.sigY(i, 1);
    if (yi < Store_Eps) yi = 1.0;
    if (ci < Store_Eps) ci = 1.0;
    sum += ci;
    G.Graviel_Params.Y(i, p) = yi;
    set_sig(G, i, std::sqrt(std::fabs(yi) * ratio / ci));
  }
  set_x_from_range(G, p, n);
  if (n > 0) G.Pattern_Readers.mean_counters = sum / n;
  G.Plot_State.Lecture_ok = true;
}

// HRPT and DMC (format 8): the title, a line passed over, the range, then the n counts and the n
// deviations, each read in free format from a line of its own on.
void lecture_fichier_instrm8(Graviel_Job& G) {
  const int p = G.Plot_State.Npat;
  std::string line;
  if (!title_line(G, "Error reading line 1")) return;
  read_line(G, G.Data_Import.data_unit, line, 512);
  gestion_des_erreurs(G, file_name(G), std::string("Error reading line 2"));
  if (!G.Plot_State.Lecture_ok) return;
  Free_Numbers numbers;
  int n = 0;
  if (!free_range_line(G, numbers, 8, false, n)) return;
  std::vector<double> y, esd;
  // Counts or deviations that end early fail the load, as in data_read (a failure reported as
  // success).
  if (!numbers.read(G, n, y, "Error reading intensities")) return;
  numbers.drop_line();
  if (!numbers.read(G, n, esd, "Error reading standard deviations")) return;
  for (int i = 1; i <= n; ++i) {
    G.Graviel_Params.Y(i, p) = y[static_cast<std::size_t>(i - 1)];
    const double si = esd[static_cast<std::size_t>(i - 1)];
    set_sig(G, i, si <= 1.0E-5 ? 1.0 : si);
  }
  set_x_from_range(G, p, n);
  G.Graviel_Params.nombre_de_points(p) = n;
  G.Graviel_Params.raw_sigma(p) = 1;
  G.Plot_State.Lecture_ok = true;
}

void lecture_fichier_instrm11(Graviel_Job& G) {
  const int p = G.Plot_State.Npat;
  int choice = 1;
  if (!instrm11_data_type(G, choice)) {
    G.Plot_State.Lecture_ok = false;
    return;
  }
  auto in = readers::rest_of_data_unit(G);
  const auto r = pl::read_variable_time(in, {}, Blank_Fields);
  // A file that ends within its four heading lines is refused, as by range_of.
  if (r.failure.key == "the four heading lines") return fail_at(G, r.failure.line, "Error reading lines 1-4");
  int n = 0;
  if (!range_of(G, r, Range_Line_Message) || !range_checks(G, 10, true, true, n) || !data_read(G, r, n)) return;
  G.Graviel_Params.raw_sigma(p) = 1;
  if (choice == 1) {
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
      if (r.times[static_cast<std::size_t>(i - 1)] < 1.0E-6) {
        // A box without a title; the file and its line on a line of their own.
        readers::box(G, " ! Zero time at " + fixfmt::I(i, 5) + "point !\n(" + file_name(G) + ", line " +
                            std::to_string(r.first_data_line + (i - 1) / 5) + ")", "");
        G.Plot_State.Lecture_ok = false;
        return;
      }
      sum += r.times[static_cast<std::size_t>(i - 1)];
    }
    const double mean = sum / n;
    for (int i = 1; i <= n; ++i) {
      G.Graviel_Params.Y(i, p) = mean * r.y[static_cast<std::size_t>(i - 1)] / r.times[static_cast<std::size_t>(i - 1)];
      set_sig(G, i, std::sqrt(std::fabs(G.Graviel_Params.Y(i, p))));
    }
  } else {
    put_counts(G, p, n, r.y);
  }
  set_x_from_range(G, p, n);
  G.Graviel_Params.nombre_de_points(p) = n;
  G.Plot_State.Lecture_ok = true;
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

void read_pattern_format(Graviel_Job& G, int fmt) {
  switch (fmt) {
    case 2: lecture_fichier_instrm0(G); break;
    case 3: lecture_fichier_instrm1(G); break;
    case 4: lecture_fichier_instrm3(G); break;
    case 5: lecture_fichier_instrm4(G); break;
    case 6: lecture_fichier_instrm5(G); break;
    case 7: lecture_fichier_instrm6(G); break;
    case 8: lecture_fichier_instrm8(G); break;
    case 10: lecture_fichier_instrm11(G); break;
    case 11: read_gsas(G); break;
    case 12: data_cpi(G); break;
    case 14: lecture_fichier_instrm14(G); break;
    case 15: {
      const std::string name = readers::file_name(G);
      const std::size_t dot = file_names::last_dot(name);
      const std::string ext = dot == std::string::npos ? std::string() : l_case(name.substr(dot + 1));
      if (ext == "txt") {
        data_rigaku_txt(G);
      } else if (ext == "asc") {
        data_rigaku_asc(G);
      } else {
        // Also a name without extension: no reader would run, and a load that read nothing must
        // not count as done.
        G.Plot_State.info_box = push_kit::Message_Box("Extension and data file format not compatible", "Graviel warning:",
                                         platform::Buttons_OK, platform::Icon_Exclamation);
        G.Plot_State.Lecture_ok = false;
      }
      break;
    }
    default: break;
  }
}

}  // namespace graviel
