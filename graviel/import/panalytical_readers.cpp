// PANalytical exports (UDF, JCP, CSV) and the old Philips files (raw_readers.h); XRDML is in
// xrdml_reader.cpp.
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "graviel/import/data_import.h"
#include "graviel/import/reader_support.h"
#include "graviel/import/raw_readers.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/log_status.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

// Columns from (1-based) to to (inclusive) of the line; empty when the range is empty.
std::string columns(const std::string& line, int from, int to) {
  if (to < from || from > static_cast<int>(line.size())) return std::string();
  return line.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
}

int trimmed_length(const std::string& line) {
  const std::size_t last = line.find_last_not_of(" \t");
  return last == std::string::npos ? 0 : static_cast<int>(last + 1);
}

bool number_of(const std::string& text, double& value, const std::string& message) {
  std::vector<double> v;
  if (!read_numbers(text, 1, v)) {
    readers::fail_at(message);
    return false;
  }
  value = v[0];
  return true;
}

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

// One keyword of a keyword reader: its text, the first column of its value, and what is done.
struct Keyword {
  const char* text;
  std::function<bool(const std::string& line, int n)> act;  // false ends the load
};

// Reads lines and acts on the first keyword each begins with; done() tells when the data are read.
void keyword_loop(const std::vector<Keyword>& keys, const bool& done) {
  std::string line;
  while (!done) {
    if (!read_line(data_unit, line, 132)) {
      if (ier > 0) {
        gestion_des_erreurs(readers::file_name(), at_line("Error reading the file"));
        return;
      }
      readers::erroneous_format();
      return;
    }
    const int n = trimmed_length(line);
    for (const Keyword& k : keys) {
      if (line.rfind(k.text, 0) != 0) continue;
      if (!k.act(line, n)) {
        Lecture_ok = false;
        return;
      }
      break;
    }
  }
}

}  // namespace

void data_panalytical_udf() {
  const int slot = Npat;
  bool done = false;
  Lecture_ok = true;
  const std::vector<Keyword> keys = {
      {"SampleIdent,", [&](const std::string& l, int n) { data_title = columns(l, 13, n - 2); return true; }},
      {"LabdaAlpha1,",
       [&](const std::string& l, int n) {
         if (!number_of(columns(l, 23, n - 2), lambda1, "Error reading the \"LabdaAlpha1\" value")) return false;
         longueur_d_onde(slot) = lambda1;
         return true;
       }},
      {"LabdaAlpha2,",
       [&](const std::string& l, int n) {
         return number_of(columns(l, 23, n - 2), lambda2, "Error reading the \"LabdaAlpha2\" value");
       }},
      {"RatioAlpha21,",
       [&](const std::string& l, int n) {
         return number_of(columns(l, 14, n - 2), lambda_ratio, "Error reading the \"RatioAlpha21\" value");
       }},
      {"DataAngleRange,",
       [&](const std::string& l, int n) {
         const std::string v = columns(l, 16, n - 2);
         const std::size_t c = v.find(',');
         if (c == std::string::npos) {
           readers::fail_at("Error reading the \"DataAngleRange\" line");
           return false;
         }
         return number_of(v.substr(0, c), x_start, "Error reading the \"2Thmin\" value") &&
                number_of(v.substr(c + 1), x_end, "Error reading the \"2Thmax\" value");
       }},
      {"ScanStepSize,",
       [&](const std::string& l, int n) {
         if (!number_of(columns(l, 14, n - 2), x_step, "Error reading the \"ScanStepSize\" value")) return false;
         if (std::fabs(x_step) < 1.0E-12) {
           readers::fail_at("Error reading the \"ScanStepSize\" value");
           return false;
         }
         return set_point_count(slot, std::trunc((x_end - x_start) / x_step + 1.5));
       }},
      {"RawScan",
       [&](const std::string&, int) {
         const int total = nombre_de_points(slot);
         int i = 0;
         std::string line;
         while (i < total) {
           if (!read_line(data_unit, line, 132)) {
             readers::erroneous_format();
             return false;
           }
           const int on_line = std::min(8, total - i);
           for (int j = 0; j < on_line; ++j) {
             std::vector<double> v;
             if (!read_numbers(remove_car(columns(line, 1 + 9 * j, 8 + 9 * j), ","), 1, v)) {
               readers::fail_at("Error reading the counts");
               return false;
             }
             Y(++i, slot) = v[0];
           }
         }
         double r = 0.0;
         for (int k = 1; k <= total; ++k, r += 1.0) X(k, slot) = x_start + r * x_step;
         sigmas_of(slot);
         done = true;
         return true;
       }},
  };
  keyword_loop(keys, done);
}

void data_panalytical_jcp() {
  const int slot = Npat;
  // The reader sees the file from its first line.
  reopen_data_unit(readers::file_name());
  bool done = false;
  Lecture_ok = true;
  auto value = [&](const std::string& l, int from, int n, double& target, const char* key) {
    return number_of(columns(l, from, n), target, std::string("Error reading the \"") + key + "\" line");
  };
  const std::vector<Keyword> keys = {
      {"## END=",
       [&](const std::string&, int) {
         sigmas_of(slot);
         done = true;
         return true;
       }},
      {"## TITLE=", [&](const std::string& l, int n) { data_title = columns(l, 10, n); return true; }},
      {"##$WAVELENGTH ALPHA1=",
       [&](const std::string& l, int n) {
         if (!value(l, 22, n, lambda1, "##$WAVELENGTH ALPHA1=")) return false;
         longueur_d_onde(slot) = lambda1;
         return true;
       }},
      {"##$WAVELENGTH ALPHA2=", [&](const std::string& l, int n) { return value(l, 22, n, lambda2, "##$WAVELENGTH ALPHA2="); }},
      {"##$INTENSITY RATIO ALPHA2/ALPHA1=",
       [&](const std::string& l, int n) { return value(l, 34, n, lambda_ratio, "##$INTENSITY RATIO ALPHA2/ALPHA1="); }},
      {"## FIRSTX=", [&](const std::string& l, int n) { return value(l, 11, n, x_start, "## FIRSTX="); }},
      {"## LASTX= ", [&](const std::string& l, int n) { return value(l, 11, n, x_end, "## LASTX="); }},
      {"## DELTAX=", [&](const std::string& l, int n) { return value(l, 11, n, x_step, "## DELTAX="); }},
      {"## NPOINTS=",
       [&](const std::string& l, int n) {
         double count = 0.0;
         return value(l, 12, n, count, "## NPOINTS=") && set_point_count(slot, count);
       }},
      {"## XYDATA= X++<Y..Y>",
       [&](const std::string&, int) {
         // Lines of one x and five counts; the count kept is the header's, none stored past it.
         const int total = nombre_de_points(slot);
         std::string line;
         for (int k = 1;; k += 5) {
           if (!read_line(data_unit, line, 132)) {
             readers::erroneous_format();
             return false;
           }
           double x = 0.0;
           if (!number_of(columns(line, 1, 9), x, "Error reading the \"## XYDATA=\" line")) return false;
           for (int j = 0; j < 5; ++j) {
             double y = 0.0;
             if (k + j > total) break;
             if (!number_of(columns(line, 11 + 11 * j, 21 + 11 * j), y, "Error reading the \"## XYDATA=\" line"))
               return false;
             X(k + j, slot) = x + j * x_step;
             Y(k + j, slot) = y;
           }
           if (k + 5 > total) break;
         }
         Lecture_ok = true;
         return true;
       }},
  };
  keyword_loop(keys, done);
}

void data_panalytical_csv() {
  const int slot = Npat;
  bool done = false;
  Lecture_ok = true;
  auto value = [&](const std::string& l, int from, int n, double& target, const char* key) {
    return number_of(columns(l, from, n), target, std::string("Error reading the \"") + key + "\" line");
  };
  const std::vector<Keyword> keys = {
      {"Title 1", [&](const std::string& l, int n) { data_title = columns(l, 9, n); return true; }},
      {"K-Alpha1 wavelength",
       [&](const std::string& l, int n) {
         if (!value(l, 21, n, lambda1, "K-Alpha1 wavelength")) return false;
         longueur_d_onde(slot) = lambda1;
         return true;
       }},
      {"K-Alpha2 wavelength", [&](const std::string& l, int n) { return value(l, 21, n, lambda2, "K-Alpha2 wavelength"); }},
      {"Ratio K-Alpha2/K-Alpha1",
       [&](const std::string& l, int n) { return value(l, 25, n, lambda_ratio, "Ratio K-Alpha2/K-Alpha1"); }},
      {"Data angle range",
       [&](const std::string& l, int n) {
         std::vector<double> v;
         if (!read_numbers(columns(l, 18, n), 2, v)) {
           readers::fail_at("Error reading the \"Data angle range\" line");
           return false;
         }
         x_start = v[0];
         x_end = v[1];
         return true;
       }},
      {"Scan step size", [&](const std::string& l, int n) { return value(l, 16, n, x_step, "Scan step size"); }},
      {"No. of points",
       [&](const std::string& l, int n) {
         double count = 0.0;
         return value(l, 15, n, count, "No. of points") && set_point_count(slot, count);
       }},
      {"[Scan points]",
       [&](const std::string&, int) {
         std::string line;
         if (!read_line(data_unit, line, 132)) {
           readers::erroneous_format();
           return false;
         }
         for (int k = 1; k <= nombre_de_points(slot); ++k) {
           if (!read_line(data_unit, line, 132)) {
             readers::erroneous_format();
             return false;
           }
           std::vector<double> v;
           if (!read_numbers(line, 2, v)) {
             readers::fail_at("Error reading the scan points");
             return false;
           }
           X(k, slot) = v[0];
           Y(k, slot) = v[1];
         }
         sigmas_of(slot);
         done = true;
         return true;
       }},
  };
  keyword_loop(keys, done);
}

void data_old_philips() {
  const int first = Npat;
  int last_scan = 0, last_slot = first;
  std::string line;
  Lecture_ok = false;
  // The next item; 1 read, 0 end of the file, -1 not a number (the load fails).
  auto item = [&](double& v, const char* what) {
    for (;;) {
      if (!read_line(data_unit, line, 512)) return 0;
      if (!trim(line).empty()) break;
    }
    std::vector<double> got;
    if (!read_numbers(line, 1, got)) {
      readers::fail_at(std::string("Error reading the ") + what);
      return -1;
    }
    v = got[0];
    return 1;
  };
  for (;;) {
    double m = 0.0, s = 0.0, monitor = 0.0, a = 0.0, b = 0.0;
    int r = item(m, "number of steps");
    if (r == 0) break;
    if (r < 0) return;
    if ((r = item(s, "scan number")) <= 0 || (r = item(monitor, "counting time")) <= 0 ||
        (r = item(a, "start angle")) <= 0 || (r = item(b, "end angle")) <= 0) {
      if (r == 0) break;
      return;
    }
    if (!(s >= 1 && s <= MaxCourbes) || first + static_cast<int>(s) - 1 > MaxCourbes) {
      readers::fail_at("Error reading the scan number");
      Lecture_ok = false;
      return;
    }
    if (!(m >= 0 && m + 1 <= MaxPoints)) {
      increase_maxpoints(MaxPoints);
      return;
    }
    const int npts = static_cast<int>(m) + 1;
    const int slot = first + static_cast<int>(s) - 1;
    nombre_de_points(slot) = npts;
    Moniteur(slot) = monitor;
    x_start = a * 0.1;
    x_end = b * 0.1;
    x_step = (x_end - x_start) / (npts - 1.5);
    double c = 0.0;
    for (int i = 1; i <= npts; ++i, c += 1.0) {
      X(i, slot) = x_start + c * x_step;
      double y = 0.0;
      r = item(y, "counts");
      if (r < 0) return;
      if (r == 0) {
        nombre_de_points(slot) = i - 1;
        break;
      }
      Y(i, slot) = y;
      sigY(i, 1) = readers::counts_sigma(y);
    }
    last_scan = static_cast<int>(s);
    last_slot = slot;
    Lecture_ok = true;
    if (r == 0) break;
  }
  if (last_scan == 0) {
    readers::box(at_line("! Erroneous format !"), "Graviel message: " + readers::file_name());
    return;
  }
  philips_multiscan = last_scan != 1;
  Npat = last_slot;
  if (Npat > nb_pattern_to_plot) nb_pattern_to_plot = Npat;
}

}  // namespace graviel
