// Socabim UXD pattern files, and background files (polynomial coefficients or points).
#include <algorithm>
#include <cmath>

#include "math/ksx_math_general.h"
#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/patterns_detail.h"
#include "text/file_units.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Diffraction_Patterns {

namespace {

namespace su = KSX_String_Utilities;
using detail::Line_Input;

constexpr const char* Mode_Msg = " Error on Socabim UXD Intensity file, check your mode parameter!";
constexpr const char* Instr_Msg = " Error on Socabim UXD Intensity file, check your instr parameter!";

bool starts(const std::string& l, std::string_view key) { return l.compare(0, key.size(), key) == 0; }
bool blank(const std::string& l) { return fixfmt::trim_right(l).empty(); }

// The number after the first "=" of a header line; false when there is none or it is blank.
bool header_value(const std::string& l, double& v) {
  const std::size_t eq = l.find('=');
  if (eq == std::string::npos) return false;
  const auto items = detail::free_items(l.substr(eq + 1));
  return !items.empty() && detail::parse_real(items[0], v);
}

}  // namespace

void Read_Pattern_Socabim(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  pattern.t_sample = pattern.t_setting = pattern.extra_value = pattern.monitor = 0.0;
  Line_Input in(unit, 132);
  std::string line;
  enum Kind { Counts, Cps, Theta_Counts, Theta_Cps };
  Kind kind = Counts;
  double step_time = 1.0;  // a rate without a step time is taken per second
  for (;;) {
    if (!in.next(line)) return in.fail(Mode_Msg);
    if (blank(line)) continue;
    bool data = true;
    if (starts(line, "_COUNTS")) kind = Counts;
    else if (starts(line, "_CPS")) kind = Cps;
    else if (starts(line, "_2THETACOUNTS")) kind = Theta_Counts;
    else if (starts(line, "_2THETACPS")) kind = Theta_Cps;
    else data = false;
    if (data) {
      if (line.find('=') != std::string::npos && !in.next(line)) return in.fail(Mode_Msg);
      break;
    }
    double v = 0.0;
    // Header values that are absent or not numbers leave their field as it was.
    if (starts(line, "_2THETA") || starts(line, "_START")) {
      if (header_value(line, v)) pattern.xmin = v;
    } else if (starts(line, "_STEPSIZE")) {
      if (header_value(line, v)) pattern.step = v;
    } else if (starts(line, "_STEPTIME")) {
      if (header_value(line, v)) step_time = v;
    } else if (starts(line, "_STEPCOUNT")) {
      if (header_value(line, v)) pattern.npts = detail::int_part(v);
    } else if (starts(line, "_WL1")) {
      if (header_value(line, v)) pattern.wavelength1 = v;
    } else if (starts(line, "_WL2")) {
      if (header_value(line, v)) pattern.wavelength2 = v;
    } else if (starts(line, "_WLRATIO")) {
      if (header_value(line, v)) pattern.ratio21 = v;
    }
  }
  if (pattern.npts <= 0) {
    if (pattern.step > 1e-6) pattern.npts = detail::nint((160.0 - pattern.xmin) / pattern.step + 1.0);
    if (pattern.npts <= 0) return in.fail(" Error in Intensity file, Number of points negative or zero!");
  }
  while (blank(line))
    if (!in.next(line)) return in.fail(Instr_Msg);
  if (kind != Cps && line.find('=') != std::string::npos) {
    do {
      if (!in.next(line)) return in.fail(Instr_Msg);
    } while (blank(line));
  }
  if (!detail::allocate_at(pattern, in)) return;
  do {
    if (!in.next(line)) return in.fail(Instr_Msg);
  } while (blank(line));
  const bool theta = kind == Theta_Counts || kind == Theta_Cps;
  char sep = ' ';
  if (line.find('\t') != std::string::npos) sep = '\t';
  else if (line.find(';') != std::string::npos) sep = ';';
  else if (line.find(',') != std::string::npos) sep = ',';
  std::vector<std::string> words(30);
  int nsep = 0;
  if (sep != ' ') {
    nsep = static_cast<int>(std::count(line.begin(), line.end(), sep));
  } else {
    int nw = 0;
    su::getword(line, words, nw);
    su::String_Error = false;
    if (nw < 1) return in.fail(Instr_Msg);
  }
  in.back();

  const int cap = static_cast<int>(pattern.y.size());
  int k = 0;
  auto store = [&](double v) {
    // Values beyond the allocated capacity are dropped.
    if (k < cap) pattern.y[static_cast<std::size_t>(k)] = v;
    ++k;
  };
  bool more = true;
  while (more && in.next(line)) {
    if (blank(line)) continue;
    if (sep == ' ') {
      auto items = detail::free_items(line);
      // Items are blank-separated; commas cannot occur here (the first line had none).
      if (items.empty()) return in.fail(Instr_Msg);
      std::size_t first = 0;
      bool ok = true;
      double v = 0.0;
      if (theta) {
        ok = detail::parse_real(items[0], v);
        first = 1;
      }
      std::vector<double> vals;
      for (std::size_t i = first; ok && i < items.size(); ++i) {
        ok = detail::parse_real(items[i], v);
        if (ok) vals.push_back(v);
      }
      if (!ok) {
        // The line is not counted, and the last value before it is dropped.
        k = std::max(k - 1, 0);
        more = false;
      } else {
        for (double x : vals) store(x);
      }
    } else {
      std::string rest = line;
      double v = 0.0;
      if (theta) {
        const std::size_t p = rest.find(sep);
        const auto items = detail::free_items(rest.substr(0, p));
        if (items.size() != 1 || !detail::parse_real(items[0], v)) break;
        rest = p == std::string::npos ? std::string() : rest.substr(p + 1);
      }
      for (int s = 0; s < nsep; ++s) {
        const std::size_t p = rest.find(sep);
        if (p == std::string::npos) break;
        const auto items = detail::free_items(rest.substr(0, p));
        if (items.size() != 1 || !detail::parse_real(items[0], v)) break;
        store(v);
        rest = rest.substr(p + 1);
      }
      const auto items = detail::free_items(rest);
      if (items.empty() || !detail::parse_real(items[0], v)) {
        ++k;
        k = std::min(k, cap);
        more = false;
      } else {
        store(v);
      }
    }
  }
  pattern.npts = std::min(k, cap);
  pattern.xmax = pattern.xmin + (pattern.npts - 1) * pattern.step;
  const bool cps = kind == Cps || kind == Theta_Cps;
  for (int i = 0; i < pattern.npts; ++i) {
    pattern.sigma[i] = cps ? (step_time != 0.0 ? std::abs(pattern.y[i]) / step_time : std::abs(pattern.y[i]))
                           : pattern.y[i];
    pattern.x[i] = pattern.xmin + i * pattern.step;
  }
  detail::set_y_extremes(pattern);
}

void Read_Background_File(std::string_view filename, std::string_view mode, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  const std::string name = fixfmt::trimmed(filename);
  int unit = -1;
  if (!detail::open_existing(name, unit, " Error opening the file: ")) return;
  Line_Input in(unit, 132);
  auto finish = [&] {
    if (detail::close_read(unit) != file_units::IO_OK) detail::set_error(" Problems closing data file", name);
  };
  std::string line;
  int n = 0;
  while (in.next(line))
    if (!blank(line) && line.find('!') == std::string::npos) ++n;
  in.rewind();
  std::vector<double> p(static_cast<std::size_t>(n) + 1, 0.0), v(static_cast<std::size_t>(n) + 1, 0.0);
  int m = 0;
  if (in.next(line)) in.next(line);
  for (int l = 0; l < n; ++l) {
    if (!in.next(line)) break;
    if (blank(line)) continue;
    double pv[2];
    if (!detail::read_reals(line, pv)) {
      in.fail(" Error reading background file!");
      return finish();
    }
    p[static_cast<std::size_t>(m)] = pv[0];
    v[static_cast<std::size_t>(m)] = pv[1];
    ++m;
  }
  const std::string key = su::u_case(detail::cut(mode, 3));
  const int np = pattern.npts;
  if (key == "POL") {
    pattern.bgr.assign(static_cast<std::size_t>(std::max(np, 0)), 0.0);
    pattern.bgr_allocated = pattern.bgr_present = true;
    for (int i = 0; i < np && i < static_cast<int>(pattern.x.size()); ++i) {
      const double t = pattern.x[i] / 50.0 - 1.0;
      double s = 0.0, tk = 1.0;
      for (int k = 0; k < m; ++k, tk *= t) s += p[static_cast<std::size_t>(k)] * tk;
      pattern.bgr[i] = s;
    }
  } else if (key == "INT") {
    if (m < 1) {
      in.fail(" Error reading background file!");
      return finish();
    }
    Set_Background_Inter(pattern, v, p, m);
  } else {
    detail::set_error(" Not a valid mode", name);
  }
  finish();
}

}  // namespace KSX_Diffraction_Patterns
