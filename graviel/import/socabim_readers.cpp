// UXD files (one scan, or every scan of a multiscan file) and DQL exports (raw_readers.h).
#include <cmath>
#include <cstdio>
#include <limits>

#include "graviel/import/data_import.h"
#include "graviel/import/reader_support.h"
#include "graviel/import/raw_readers.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/log_status.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr double Store_Eps = 1.0E-6;
constexpr double Sigma_Floor = 1.0E-5;

double floor_sigma(double s) { return s <= Sigma_Floor ? 1.0 : s; }

// Position of the data unit before a line, to read that line again.
struct Mark {
  std::streampos pos;
  int line;
};
Mark mark() { return {data_unit.tellg(), data_line}; }
void back_to(const Mark& m) {
  data_unit.clear();
  data_unit.seekg(m.pos);
  data_line = m.line;
}

std::string after_equals(const std::string& line) {
  const std::size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

// A keyword's number; true when the text is blank (nothing read) or reads as a number.
bool keyword_number(const std::string& line, const std::string& keyword, double& value) {
  const std::string text = trim(after_equals(line));
  if (text.empty()) return true;
  const std::vector<std::string> items = free_items(text);
  const std::optional<double> v = items.empty() ? std::nullopt : read_real(items[0]);
  if (!v) {
    readers::fail_at("Error reading the \"" + keyword + "\" value");
    return false;
  }
  value = *v;
  return true;
}

enum class Block { Counts, Cps, Theta_Counts, Theta_Cps };

void max_patterns_warning() {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%3d", MaxCourbes);
  const std::string text = std::string("!! Max_Patterns = ") + buf + " in Graviel.set !!";
  info_box = push_kit::Message_Box(text, "Graviel warning:", platform::Buttons_OK, platform::Icon_Exclamation);
  if (log_file) {
    write_log_file(" => WARNING: " + text);
    write_log_file(" ");
  }
  open_request = false;
}

std::string six(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%6d", n);
  return buf;
}

// One scan of a UXD file into the slot; false when the load fails.
bool uxd_scan(int slot, bool single) {
  Block block = Block::Counts;
  std::string line, keyword;
  // Header loop, up to the data keyword.
  for (;;) {
    if (!read_line(data_unit, line, 512)) {
      readers::erroneous_format();
      return false;
    }
    if (trim(line).empty()) continue;
    auto starts = [&](const char* k) { return line.rfind(k, 0) == 0; };
    if (starts("_DRIVE")) {
      if (line.find('=') == std::string::npos) continue;
      const std::vector<std::string> items = free_items(after_equals(line));
      std::string v = items.empty() ? std::string() : adjustl(items[0]);
      if (!v.empty() && v.front() == '\'') v.erase(0, 1);
      if (!v.empty() && v.back() == '\'') v.pop_back();
      if (v.rfind("COUPLED", 0) == 0) {
        x_label = legend_2theta;
        X_space = 1;
        data_2theta = true;
      } else if (v.rfind("PHI", 0) == 0) {
        x_label = legend_phi;
        X_space = 8;
        data_2theta = false;
        user_legends = true;
        data_single_crystal = true;
      } else if (v.rfind("OMEGA", 0) == 0) {
        x_label = legend_omega;
        X_space = 6;
        data_2theta = false;
        user_legends = true;
        data_single_crystal = true;
      }
    } else if (starts("_DATEMEASURED")) {
      work_text = after_equals(line);
    } else if (starts("_COUNTS")) {
      block = Block::Counts;
      keyword = "_COUNTS";
      break;
    } else if (starts("_CPS")) {
      block = Block::Cps;
      keyword = "_CPS";
      break;
    } else if (starts("_2THETACOUNTS")) {
      block = Block::Theta_Counts;
      keyword = "_2THETACOUNTS";
      break;
    } else if (starts("_2THETACPS")) {
      block = Block::Theta_Cps;
      keyword = "_2THETACPS";
      break;
    } else if (starts("_SAMPLE=")) {
      data_title = after_equals(line);
    } else if (starts("_START")) {
      if (!keyword_number(line, "_START", x_start)) return false;
    } else if (starts("_STEPSIZE")) {
      if (!keyword_number(line, "_STEPSIZE", x_step)) return false;
      if (!trim(after_equals(line)).empty()) step_size(slot) = x_step;
    } else if (starts("_STEPTIME")) {
      if (!keyword_number(line, "_STEPTIME", step_time)) return false;
      if (!trim(after_equals(line)).empty()) Moniteur(slot) = step_time;
    } else if (starts("_STEPCOUNT")) {
      double v = nombre_de_points(slot);
      if (!keyword_number(line, "_STEPCOUNT", v)) return false;
      if (!(v <= MaxPoints)) {  // above, or not a number
        nombre_de_points(slot) = MaxPoints;
        increase_maxpoints(MaxPoints);
        return false;
      }
      nombre_de_points(slot) = v < 0 ? 0 : static_cast<int>(v);
    } else if (starts("_WL1")) {
      double v = longueur_d_onde(slot);
      if (!keyword_number(line, "_WL1", v)) return false;
      longueur_d_onde(slot) = v;
    } else if (starts("_TEMPERATURE")) {
      double v = temperature(slot);
      if (!keyword_number(line, "_TEMPERATURE", v)) return false;
      temperature(slot) = v;
    }
  }
  const bool theta = block == Block::Theta_Counts || block == Block::Theta_Cps;
  // A data keyword with a value is followed by one line that is not data.
  if (block != Block::Cps && line.find('=') != std::string::npos) {
    for (;;) {
      if (!read_line(data_unit, line, 512)) {
        readers::erroneous_format();
        return false;
      }
      if (!trim(line).empty()) break;
    }
  }
  // Counts or counts per second, asked once a run.
  if (silent_mode()) {
    cps_asked = true;
  } else if (!cps_asked) {
    bool per_second = cps_display;
    if (!dialog_box_cps(per_second)) {
      Lecture_ok = false;
      return false;
    }
    cps_display = per_second;
    cps_asked = true;
  }
  if (cps_display && step_time < Store_Eps) {
    readers::box(" \"STEP_TIME\" item not defined in the .UXD file !", "Graviel message: " + readers::file_name());
    Lecture_ok = false;
    return false;
  }
  // The separator and the field count of the first data line.
  const Mark first = mark();
  if (!read_line(data_unit, line, 512)) {
    gestion_des_erreurs(readers::file_name(), at_line(""));
    nombre_de_points(slot) = 0;
    return Lecture_ok;
  }
  char sep = 0;
  if (line.find('\t') != std::string::npos)
    sep = '\t';
  else if (line.find(';') != std::string::npos)
    sep = ';';
  else if (line.find(',') != std::string::npos)
    sep = ',';
  int k = 0;
  if (sep)
    for (char c : line) k += c == sep;
  back_to(first);

  int n = 0;
  bool ok = true;
  auto store = [&](double v) {
    if (n >= MaxPoints) return false;
    Y(++n, slot) = v;
    return true;
  };
  bool full = false;
  while (!full && read_line(data_unit, line, 512)) {
    if (trim(line).empty()) continue;
    if (line[0] == ';') {
      if (single)
        readers::box(" ! Only the first scan of this multiple scan file can be displayed  !",
            "Graviel message: " + readers::file_name());
      break;
    }
    if (!sep) {
      std::vector<std::string> items = free_items(line);
      std::size_t from = 0;
      if (theta) {
        if (items.empty() || !read_real(items[0])) {
          readers::fail_at(" >> " + six(n));
          ok = false;
          break;
        }
        from = 1;
      }
      for (std::size_t j = from; j < items.size(); ++j) {
        const std::optional<double> v = read_real(items[j]);
        if (!v) {
          readers::fail_at(" >>  " + trim(line));
          ok = false;
          break;
        }
        if (!store(*v)) {
          full = true;
          break;
        }
      }
      if (!ok) break;
    } else {
      std::string rest = line;
      if (theta) {
        const std::size_t p = rest.find(sep);
        if (p == std::string::npos || !read_real(trim(adjustl(rest.substr(0, p))))) {
          readers::fail_at("");
          ok = false;
          break;
        }
        rest.erase(0, p + 1);
      }
      for (int j = 0; j < k; ++j) {
        const std::size_t p = rest.find(sep);
        if (p == std::string::npos) break;
        const std::optional<double> v = read_real(trim(adjustl(rest.substr(0, p))));
        if (!v) {
          readers::fail_at("n = " + six(n + 1));
          ok = false;
          break;
        }
        if (!store(*v)) {
          full = true;
          break;
        }
        rest.erase(0, p + 1);
      }
      if (!ok || full) break;
      const std::vector<std::string> items = free_items(rest);
      const std::optional<double> v = items.empty() ? std::nullopt : read_real(items[0]);
      if (!v) {
        readers::fail_at(six(n + 1));
        ok = false;
        break;
      }
      if (!store(*v)) full = true;
    }
    if (n >= MaxPoints) full = true;
  }
  if (full) {
    increase_maxpoints(MaxPoints);
    ok = false;
  }
  // Abscissae from the header, counts and sigmas in the unit shown.
  nombre_de_points(slot) = n;
  const double t = step_time;
  const bool cps_block = block == Block::Cps || block == Block::Theta_Cps;
  double xmin = std::numeric_limits<float>::max(), xmax = -xmin, ymin = xmin, ymax = -xmin;
  double r = 0.0;
  for (int i = 1; i <= n; ++i, r += 1.0) {
    X(i, slot) = x_start + r * x_step;
    double& y = Y(i, slot);
    double s;
    if (!cps_display) {
      if (cps_block) y *= t;
      s = std::sqrt(std::fabs(y));
    } else if (!cps_block) {
      y /= t;
      s = std::sqrt(std::fabs(y) * t) / t;
    } else {
      s = std::sqrt(std::fabs(t * y)) / t;
    }
    sigY(i, 1) = floor_sigma(s);
    xmin = std::min(xmin, X(i, slot));
    xmax = std::max(xmax, X(i, slot));
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  Xmin(slot) = xmin;
  Xmax(slot) = xmax;
  Ymin(slot) = ymin;
  Ymax(slot) = ymax;
  if (!ok) Lecture_ok = false;
  return ok;
}

}  // namespace


void data_socabim(const std::string& mode) {
  const bool multi = mode.substr(0, 5) == "multi";
  Lecture_ok = true;
  if (!multi) {
    uxd_scan(Npat, true);
    return;
  }
  Npat = 0;
  std::string line;
  for (;;) {
    const Mark m = mark();
    if (!read_line(data_unit, line, 512)) break;
    back_to(m);
    ++Npat;
    if (Npat >= MaxCourbes) {
      --Npat;
      max_patterns_warning();
      break;
    }
    // A scan heading line (";") ends the scan before it and is passed over by the header loop.
    if (!uxd_scan(Npat, false)) return;
  }
  nb_pattern_to_plot = Npat;
  Lecture_ok = true;
}

void data_baxs_dql() {
  const int slot = Npat;
  std::string line;
  Lecture_ok = false;
  for (;;) {
    if (!read_line(data_unit, line, 256)) return;
    line = adjustl(line);
    if (line.rfind("Alpha1=", 0) == 0) {
      const std::vector<std::string> items = free_items(after_equals(line));
      const std::optional<double> v = items.empty() ? std::nullopt : read_real(items[0]);
      if (!v) {
        readers::fail_at("Error reading the \"Alpha1=\" value");
        return;
      }
      longueur_d_onde(slot) = *v;
    } else if (line.rfind("[Data]", 0) == 0) {
      break;
    }
  }
  if (!read_line(data_unit, line, 256)) return;  // the column headings
  int k = 0;
  while (read_line(data_unit, line, 256)) {
    line = adjustl(line);
    const std::size_t first = line.find(','), last = line.rfind(',');
    if (first == std::string::npos) {
      nombre_de_points(slot) = k;
      return;
    }
    const std::optional<double> x = read_real(trim(line.substr(0, first)));
    const std::vector<std::string> mid = free_items(line.substr(first + 1, last - first - 1));
    const std::optional<double> y = mid.empty() ? std::nullopt : read_real(mid[0]);
    if (!x || !y) {
      readers::fail_at("Error reading the data line");
      nombre_de_points(slot) = k;
      return;
    }
    if (k >= MaxPoints) {
      nombre_de_points(slot) = MaxPoints;
      increase_maxpoints(MaxPoints);
      return;
    }
    ++k;
    X(k, slot) = *x;
    Y(k, slot) = *y;
    sigY(k, 1) = std::sqrt(std::fabs(*y));
  }
  nombre_de_points(slot) = k;
  Lecture_ok = true;
}

}  // namespace graviel
