// PANalytical exports: comma-separated (CSV), JCAMP-style (JCP) and UDF (XRDML is in
// patterns_read_xrdml.cpp).
#include <algorithm>
#include <cmath>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/patterns_detail.h"

namespace KSX_Diffraction_Patterns {

namespace {

using detail::Line_Input;

bool starts(const std::string& l, std::string_view key) { return l.compare(0, key.size(), key) == 0; }

// Text of the line from 1-based column col to its last non-blank character, less drop columns.
std::string from_column(const std::string& l, std::size_t col, std::size_t drop = 0) {
  const std::string t = fixfmt::trimmed(l);
  if (t.size() < col - 1 + drop) return std::string();
  return t.substr(col - 1, t.size() - drop - (col - 1));
}

bool first_real(const std::string& text, double& v) {
  const auto items = detail::free_items(text);
  return !items.empty() && detail::parse_real(items[0], v);
}

void common_start(Diffraction_Pattern& p) { p.extra_value = p.monitor = p.t_sample = p.t_setting = 0.0; }

void finish(Diffraction_Pattern& p) {
  for (int i = 0; i < p.npts; ++i) p.sigma[i] = std::abs(p.y[i]);
  detail::set_y_extremes(p);
}

bool allocate(Diffraction_Pattern& p, const Line_Input& in, const char* msg) {
  Allocate_Diffraction_Pattern(p);
  if (!Pattern_Error) return true;
  in.fail(msg);
  return false;
}

}  // namespace

void Read_Pattern_CSV(int unit, Diffraction_Pattern& pattern) {
  constexpr const char* Eof_Msg = " Error reading a profile CSV-DATA file: end of file";
  Reset_Pattern_Error();
  common_start(pattern);
  pattern.constant_step = false;
  Line_Input in(unit, 180);
  std::string line;
  double v = 0.0;
  for (;;) {
    if (!in.next(line)) return in.fail(Eof_Msg);
    if (starts(line, "[Scan points]")) break;
    if (starts(line, "Title 1")) pattern.title = line.substr(std::min<std::size_t>(7, line.size()));
    else if (starts(line, "K-Alpha1 wavelength")) { if (first_real(from_column(line, 21), v)) pattern.wavelength1 = v; }
    else if (starts(line, "K-Alpha2 wavelength")) { if (first_real(from_column(line, 21), v)) pattern.wavelength2 = v; }
    else if (starts(line, "Ratio K-Alpha2/K-Alpha1")) { if (first_real(from_column(line, 25), v)) pattern.ratio21 = v; }
    else if (starts(line, "Data angle range")) {
      double r[2];
      if (detail::read_reals(from_column(line, 18), r)) {
        pattern.xmin = r[0];
        pattern.xmax = r[1];
      }
    } else if (starts(line, "Scan step size")) { if (first_real(from_column(line, 16), v)) pattern.step = v; }
    else if (starts(line, "No. of points")) {
      const auto items = detail::free_items(from_column(line, 15));
      int n = 0;
      if (!items.empty() && detail::parse_int(items[0], n)) pattern.npts = n;
    }
  }
  if (!in.next(line)) return in.fail(Eof_Msg);
  if (pattern.npts <= 0) return in.fail(" Error in (Csv)Intensity file, Number of points negative or zero!");
  if (!allocate(pattern, in, Eof_Msg)) return;
  int k = 0;
  // The points end at the announced count, at a line that does not hold them, or at the end of
  // the file.
  while (k < pattern.npts && in.next(line)) {
    double x = 0.0, y = 0.0;
    const std::size_t c = line.find(',');
    bool ok;
    if (c != std::string::npos) {
      ok = first_real(line.substr(c + 1), y);
      if (ok && !first_real(line.substr(0, c), x)) x = 0.0;
    } else {
      double r[2] = {0.0, 0.0};
      ok = detail::read_reals(line, r);
      x = r[0];
      y = r[1];
    }
    if (!ok) break;
    pattern.x[k] = x;
    pattern.y[k] = y;
    ++k;
  }
  pattern.npts = k;
  finish(pattern);
}

void Read_Pattern_JCP(int unit, Diffraction_Pattern& pattern) {
  constexpr const char* Msg = " Error reading a profile JCP-DATA file: end of file";
  Reset_Pattern_Error();
  common_start(pattern);
  pattern.constant_step = false;
  Line_Input in(unit, 132);
  std::string line;
  if (!in.next(line)) return in.fail(Msg);
  pattern.title = line;
  bool data = false;
  int data_npts = 0;
  for (;;) {
    if (!in.next(line)) return in.fail(Msg);
    double v = 0.0;
    auto value = [&](std::size_t col, double& field) {
      if (!first_real(from_column(line, col), v)) return false;
      field = v;
      return true;
    };
    if (starts(line, "##$WAVELENGTH ALPHA1=")) { if (!value(22, pattern.wavelength1)) return in.fail(Msg); }
    else if (starts(line, "##$WAVELENGTH ALPHA2=")) { if (!value(22, pattern.wavelength2)) return in.fail(Msg); }
    else if (starts(line, "##$INTENSITY RATIO ALPHA2/ALPHA1=")) { if (!value(34, pattern.ratio21)) return in.fail(Msg); }
    else if (starts(line, "## FIRSTX=")) { if (!value(11, pattern.xmin)) return in.fail(Msg); }
    else if (starts(line, "## LASTX= ")) { if (!value(11, pattern.xmax)) return in.fail(Msg); }
    else if (starts(line, "## DELTAX=")) { if (!value(11, pattern.step)) return in.fail(Msg); }
    else if (starts(line, "## NPOINTS=")) {
      const auto items = detail::free_items(from_column(line, 12));
      int n = 0;
      if (items.empty() || !detail::parse_int(items[0], n) || n <= 0) return in.fail(Msg);
      pattern.npts = n;
    } else if (starts(line, "## XYDATA= X++<Y..Y>")) {
      // The data need the announced count.
      if (pattern.npts <= 0 || !allocate(pattern, in, Msg)) return in.fail(Msg);
      int k = 0;
      while (k < pattern.npts) {
        if (!in.next(line)) return in.fail(Msg);
        double x = 0.0;
        std::array<double, 5> yv{};
        if (detail::read_data(line, "(f9.3,1x,5f11.3)", x, yv) != fixfmt::Read_OK) return in.fail(Msg);
        for (int j = 0; j < 5 && k < pattern.npts; ++j, ++k) {
          pattern.x[k] = x + j * pattern.step;
          pattern.y[k] = yv[static_cast<std::size_t>(j)];
        }
      }
      data = true;
      data_npts = pattern.npts;
    } else if (starts(line, "## END=")) {
      if (!data) return in.fail(Msg);
      pattern.npts = data_npts;  // a count announced after the data does not change them
      return finish(pattern);
    }
  }
}

void Read_Pattern_UDF(int unit, Diffraction_Pattern& pattern) {
  constexpr const char* Msg = " Error reading a profile UDF-DATA file: end of file";
  Reset_Pattern_Error();
  common_start(pattern);
  pattern.constant_step = true;
  Line_Input in(unit, 132);
  std::string line;
  if (!in.next(line)) return in.fail(Msg);
  pattern.title = line;
  bool have_npts = false;
  for (;;) {
    if (!in.next(line)) return in.fail(Msg);
    if (starts(line, "RawScan")) break;
    double v = 0.0;
    if (starts(line, "LabdaAlpha1,")) { if (first_real(from_column(line, 23, 2), v)) pattern.wavelength1 = v; }
    else if (starts(line, "LabdaAlpha2,")) { if (first_real(from_column(line, 23, 2), v)) pattern.wavelength2 = v; }
    else if (starts(line, "RatioAlpha21,")) { if (first_real(from_column(line, 14, 2), v)) pattern.ratio21 = v; }
    else if (starts(line, "DataAngleRange,")) {
      const std::string t = from_column(line, 16, 2);
      const std::size_t c = t.find(',');
      double a = 0.0, b = 0.0;
      if (c != std::string::npos && first_real(t.substr(0, c), a) && first_real(t.substr(c + 1), b)) {
        pattern.xmin = a;
        pattern.xmax = b;
      }
    } else if (starts(line, "ScanStepSize,")) {
      if (first_real(from_column(line, 14, 2), v)) pattern.step = v;
      pattern.npts = pattern.step != 0.0 ? detail::int_part((pattern.xmax - pattern.xmin) / pattern.step + 1.2) : 0;
      if (pattern.npts <= 0) return in.fail(Msg);
      have_npts = true;
    }
  }
  if (!have_npts || !allocate(pattern, in, Msg)) return in.fail(Msg);
  const int n = pattern.npts;
  for (int first = 0; first < n; first += 8) {
    const int take = std::min(8, n - first);
    std::vector<fixfmt::Target> t;
    for (int i = first; i < first + take; ++i) t.emplace_back(&pattern.y[i]);
    // A short last line that cannot be read fails as a full one does.
    if (!in.next(line) || detail::read_data_values(line, "(7(f8.0,1x),f8.0)", t) != fixfmt::Read_OK) return in.fail(Msg);
  }
  detail::fill_grid(pattern, n);
  finish(pattern);
}

}  // namespace KSX_Diffraction_Patterns
