// CPI and Rigaku RINT pattern files, read through the shared layout parsers, and the profile-fit
// (.CVX) result file (pattern_readers.h).
#include <algorithm>
#include <cmath>

#include "graviel/base/macros.h"
#include "graviel/base/settings.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "patterns/ksx_layout_cpi_rigaku.h"

namespace graviel {
namespace {

using readers::counts_sigma;
using readers::fail_at;
using readers::file_name;
using readers::fixed_real;
using readers::next_line;
using readers::report;

// A header line that must be there: false after the error box at a read error or the end of the
// file. A header cut short is a failure: read on, the lines after it would take the store's
// earlier values as header values and points (a plainly wrong result, shown as a success).
bool header(Graviel_Job& G, std::string& line, const std::string& message, std::size_t max_length = 512) {
  if (!next_line(G, line, max_length)) {
    fail_at(G, G.Plot_State.ier > 0 ? message : readers::with_reason(message, "the file ends here"));
    return false;
  }
  G.Plot_State.Lecture_ok = true;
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

namespace pl = KSX_Pattern_Layouts;

// The boxes of header values that hold no number; the header went on past them.
void bad_header_values(Graviel_Job& G, const std::vector<pl::Layout_Failure>& bad) {
  for (const auto& f : bad) fail_at(G, f.line, "Error readind the \"" + f.key + "\" field");
  if (!bad.empty()) G.Plot_State.Lecture_ok = true;
}

// The box of a CPI header fault. The end of the file within the header fails the load too: read
// on, the range, step and counts would be the store's earlier values (a plainly wrong result).
void cpi_header_failure(Graviel_Job& G, const pl::Layout_Failure& failure) {
  static const std::pair<const char*, const char*> messages[] = {
      {"comment", ": line 1 (comment)"},     {"2Theta_min", ": line 2 (2Theta_min)"},
      {"2Theta_max", ": line3 (2Theta_max"}, {"2theta_step", ": line 4 (2theta_step)"},
      {"target", ": line 5 (target)"},       {"wavelength", ": line 6 (wavelength)"}};
  if (failure.key == "SCANDATA") return fail_at(G, failure.line, "No \"SCANDATA\" line before the end of the file");
  for (const auto& [key, message] : messages)
    if (failure.key == key)
      return fail_at(G, failure.line, failure.code == pl::Failure_Code::End_Of_File
                                       ? readers::with_reason(message, "the file ends here")
                                       : std::string(message));
  fail_at(G, failure.line, failure.key);
}

}  // namespace

void data_cpi(Graviel_Job& G) {
  const int p = G.Plot_State.Npat;
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  pl::Cpi_Header h;
  pl::Layout_Failure failure;
  if (!pl::read_cpi_header(source, pl::Cpi_Part::Range, h, failure)) return cpi_header_failure(G, failure);
  G.Data_Import.x_start = h.xmin;
  G.Data_Import.x_end = h.xmax;
  if (G.Data_Import.x_start >= G.Data_Import.x_end) {
    report(G, "! THmin <= THmax !", " => Problem: ! THmin <= THmax !");
    return;
  }
  if (!pl::read_cpi_header(source, pl::Cpi_Part::Step, h, failure)) return cpi_header_failure(G, failure);
  G.Data_Import.x_step = h.step;
  const long count = readers::points_of_range(G.Data_Import.x_start, G.Data_Import.x_step, G.Data_Import.x_end);
  if (!room_for_points(G, count)) return;
  if (count < 2) {
    report(G, "! Problem with THmin, step & THmax !", " => ! Problem with THmin, step & THmax !");
    return;
  }
  const int n = static_cast<int>(count);
  if (!pl::read_cpi_header(source, pl::Cpi_Part::Rest, h, failure)) return cpi_header_failure(G, failure);
  G.Graviel_Params.longueur_d_onde(p) = h.wavelength;
  // The counts are read with their status: a file that ends early, or a count that does not
  // read, fails the load (points missing at the end would keep what the store held, a plainly
  // wrong result).
  std::vector<double> y;
  if (!pl::read_cpi_counts(source, static_cast<std::size_t>(n), y, failure)) {
    if (failure.code == pl::Failure_Code::End_Of_File)
      return fail_at(G, failure.line, "Error reading data: the file ends before point " + failure.key + " of " + std::to_string(n));
    return fail_at(G, failure.line, "Error reading data");
  }
  for (int i = 1; i <= n; ++i) {
    G.Graviel_Params.Y(i, p) = y[static_cast<std::size_t>(i - 1)];
    G.Graviel_Params.X(i, p) = G.Data_Import.x_start + (i - 1) * G.Data_Import.x_step;
    G.Graviel_Params.sigY(i, 1) = counts_sigma(G.Graviel_Params.Y(i, p));
  }
  G.Graviel_Params.nombre_de_points(p) = n;
  G.Plot_State.Lecture_ok = true;
}

void data_rigaku_txt(Graviel_Job& G) {
  const int p = G.Plot_State.Npat;
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  pl::Rigaku_Text text;
  pl::Layout_Failure failure;
  // The reading stops when the count reaches MaxPoints.
  const bool read = pl::read_rigaku_text(source, text, failure, static_cast<std::size_t>(std::max(G.Graviel_Params.MaxPoints, 1)));
  bad_header_values(G, text.bad_header_values);
  if (text.sample) G.Text_Fonts.legend_main.text = *text.sample;
  if (text.start) G.Data_Import.x_start = *text.start;
  if (text.stop) G.Data_Import.x_end = *text.stop;
  if (text.step) G.Data_Import.x_step = *text.step;
  if (!read) {
    // A file without a data point fails: the end step would take its range from point 0, out of
    // the store (a read out of range).
    if (failure.key == "no point")
      return fail_at(G, failure.line, readers::with_reason("Error reading X and Y data", "no data point in the file"));
    return fail_at(G, failure.line, "Error reading " + failure.key + " data");
  }
  std::size_t k = text.y.size();
  if (static_cast<long long>(k) >= G.Graviel_Params.MaxPoints) {
    // The reading stops when the count reaches MaxPoints: the box, and the pattern keeps the
    // points that fit (also a file of exactly MaxPoints points shows the box).
    increase_maxpoints(G, static_cast<long long>(G.Graviel_Params.MaxPoints) + 1);
    k = static_cast<std::size_t>(std::max(G.Graviel_Params.MaxPoints, 0));
    if (k < 1) return;
  }
  for (std::size_t i = 1; i <= k; ++i) {
    G.Graviel_Params.X(static_cast<int>(i), p) = text.x[i - 1];
    G.Graviel_Params.Y(static_cast<int>(i), p) = text.y[i - 1];
    G.Graviel_Params.sigY(static_cast<int>(i), 1) = counts_sigma(text.y[i - 1]);
  }
  const int n = static_cast<int>(k);
  G.Graviel_Params.nombre_de_points(p) = n;
  G.Data_Import.x_start = G.Graviel_Params.X(1, p);
  G.Data_Import.x_end = G.Graviel_Params.X(n, p);
  G.Data_Import.x_step = n > 1 ? (G.Data_Import.x_end - G.Data_Import.x_start) / (n - 1) : 0.0;
  G.Plot_State.Lecture_ok = true;
}

void data_rigaku_asc(Graviel_Job& G) {
  const int p = G.Plot_State.Npat;
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  pl::Rigaku_Asc_Header h;
  pl::Layout_Failure failure;
  const bool read = pl::read_rigaku_asc_header(source, h, failure);
  bad_header_values(G, h.bad_header_values);
  if (h.sample) G.Text_Fonts.legend_main.text = *h.sample;
  if (h.wavelength1) {
    G.Settings.alpha1 = *h.wavelength1;
    G.Graviel_Params.longueur_d_onde(p) = G.Settings.alpha1;
  }
  if (h.wavelength2) G.Settings.alpha2 = *h.wavelength2;
  if (h.start) G.Data_Import.x_start = *h.start;
  if (h.stop) G.Data_Import.x_end = *h.stop;
  if (h.step) G.Data_Import.x_step = *h.step;
  // A header without a point count fails the load: the count would be whatever the store held
  // (a plainly wrong result); so does a data part shorter than the count.
  if (!read) {
    if (failure.key == "no count") return fail_at(G, failure.line, "No \"*COUNT\" line with a point count before the data");
    if (failure.code == pl::Failure_Code::End_Of_File)
      return fail_at(G, failure.line, "No \"*COUNT\" line before the end of the file");
    return fail_at(G, failure.line, "Error reading *COUNT");
  }
  if (h.count >= G.Graviel_Params.MaxPoints) return increase_maxpoints(G, h.count);
  const int n = static_cast<int>(h.count);
  std::vector<double> y;
  // The values of each data line read are counted before they are read: the count warns of a
  // "-NaN" field, line by line, before the data end or a line is refused.
  const bool counts_read = pl::read_rigaku_asc_counts(source, static_cast<std::size_t>(n), y, failure, [&G](std::string_view line) {
    std::string counted(line);
    replace_car(counted, ",", " ");
    int c = 0;
    nombre_de_colonnes(G, counted, c);
  });
  if (!counts_read) {
    if (failure.code == pl::Failure_Code::End_Of_File)
      return fail_at(G, failure.line,
                     readers::with_reason("Error reading Y data",
                                          "the file ends before point " + failure.key + " of " + std::to_string(n)));
    return fail_at(G, failure.line, "Error reading Y data");
  }
  for (int i = 1; i <= n; ++i) {
    G.Graviel_Params.Y(i, p) = y[static_cast<std::size_t>(i - 1)];
    G.Graviel_Params.X(i, p) = G.Data_Import.x_start + (i - 1) * G.Data_Import.x_step;
    G.Graviel_Params.sigY(i, 1) = counts_sigma(G.Graviel_Params.Y(i, p));
  }
  G.Graviel_Params.nombre_de_points(p) = n;
  G.Plot_State.Lecture_ok = true;
}

void lecture_fichier_cvx(Graviel_Job& G) {
  std::string line;
  if (!header(G, line, "Error reading line 1", 256)) return;
  G.Text_Fonts.legend_main.text = line;
  if (!header(G, line, "Error reading line 2: filename")) return;
  if (!header(G, line, "Error reading line 3: format")) return;
  if (!header(G, line, "Error reading line 4: wavelength")) return;
  if (!header(G, line, "Error reading line 5: number of points")) return;
  double n_value = 0.0, m_value = 0.0;
  bool colon = false;
  if (!after_colon(line, n_value, colon)) {
    if (!colon) {
      G.Plot_State.info_box = push_kit::Message_Box("! Erroneous format !", "Graviel message:", platform::Buttons_OK,
                                       platform::Icon_Exclamation);
      G.Plot_State.Lecture_ok = false;
    } else {
      fail_at(G, "Error reading line 5: number of points");
    }
    return;
  }
  if (!header(G, line, "Error reading line 6: number of peaks")) return;
  if (!after_colon(line, m_value, colon)) {
    fail_at(G, "Error reading line 6: number of peaks");
    return;
  }
  if (!header(G, line, "Error reading line 7")) return;
  // The five curves need five slots: fewer would be written past the store.
  if (G.Graviel_Params.MaxCourbes < 5) {
    fail_at(G, "!! Max_Patterns = " + std::to_string(G.Graviel_Params.MaxCourbes) + " in Graviel.set !!");
    return;
  }
  // A negative count (or one that is not a number) is refused at its own line: the peak list
  // would be sized by it and the point counts set to it (a crash).
  if (!(n_value >= 0.0) || !(m_value >= 0.0)) {
    const int line7 = G.Data_Import.data_line;  // the column titles were read last
    if (!(n_value >= 0.0)) return fail_at(G, line7 - 2, "Error reading line 5: number of points");
    fail_at(G, line7 - 1, "Error reading line 6: number of peaks");
    return;
  }
  if (n_value > G.Graviel_Params.MaxPoints || m_value > G.Graviel_Params.MaxPoints) {
    increase_maxpoints(G, static_cast<int>(std::min(std::max(n_value, m_value), 2.0E9)));
    return;
  }
  const int n = static_cast<int>(n_value), m = static_cast<int>(m_value);
  G.Pattern_Readers.cvx_peaks.assign(static_cast<std::size_t>(m), Cvx_Peak{});
  static const int col10[] = {1, 11, 21, 31, 41, 51, 61, 72, 82, 90};
  static const int wid10[] = {10, 10, 10, 10, 10, 10, 10, 10, 8, 8};
  static const int dec10[] = {4, 2, 2, 2, 2, 4, 2, 2, 4, 4};
  // The data lines are read with their status: a line missing or a field that does not read
  // fails the load (the store's earlier values would be shown as points, a plainly wrong result).
  for (int i = 1; i <= n; ++i) {
    if (!next_line(G, line)) {
      fail_at(G, "Error reading data: the file ends before point " + std::to_string(i) + " of " + std::to_string(n));
      return;
    }
    const int fields = i <= m ? 10 : 5;
    double v[10] = {};
    bool ok = true;
    for (int f = 0; f < fields; ++f) v[f] = fixed_real(line, col10[f], wid10[f], dec10[f], ok);
    if (!ok) {
      fail_at(G, "Error reading data");
      return;
    }
    G.Graviel_Params.X(i, 1) = v[0];
    for (int k = 1; k <= 4; ++k) G.Graviel_Params.Y(i, k) = v[k];
    for (int k = 2; k <= 4; ++k) G.Graviel_Params.X(i, k) = v[0];
    if (i <= m) {
      G.Graviel_Params.X(i, 5) = v[5];
      G.Graviel_Params.Y(i, 5) = v[6];
      G.Pattern_Readers.cvx_peaks[static_cast<std::size_t>(i - 1)] = Cvx_Peak{v[7], v[8], v[9]};
    }
  }
  for (int k = 1; k <= 4; ++k) G.Graviel_Params.nombre_de_points(k) = n;
  // The peaks are read on the first n lines only: more peaks than points would show the store's
  // earlier values as peaks (a plainly wrong result), so the peak pattern keeps those read.
  G.Graviel_Params.nombre_de_points(5) = std::min(n, m);
  G.Plot_State.Lecture_ok = true;
}

}  // namespace graviel
