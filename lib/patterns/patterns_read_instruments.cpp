// Instrument pattern files: the counter-pair layouts (QA7, old QA7, QB3) and the block and
// free-header layouts (NLS, K53, HRPT, variable counting time).
#include <cmath>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/patterns_detail.h"

namespace KSX_Diffraction_Patterns {

namespace {

using detail::Line_Input;
using detail::Read_Status;

constexpr const char* Instr_Msg = " Error in Intensity file, check your instr parameter!";
constexpr const char* Instr2_Msg = " Error in  Intensity file, check your instr parameter!";
constexpr const char* Npts_Msg = " Error in Intensity file, Number of points negative or zero!";

// Targets of pairs (count, intensity) for points first..first+n-1.
std::vector<fixfmt::Target> pair_targets(std::vector<int>& c, std::vector<double>& y, std::size_t first, std::size_t n) {
  std::vector<fixfmt::Target> t;
  for (std::size_t i = first; i < first + n; ++i) {
    t.emplace_back(&c[i]);
    t.emplace_back(&y[i]);
  }
  return t;
}

// x on the grid and variances |y| f / c for the npts points.
void finish_pairs(Diffraction_Pattern& p, std::vector<int>& c, double f, bool nonpositive_is_one) {
  for (int i = 0; i < p.npts; ++i) {
    if (c[i] == 0 || (nonpositive_is_one && c[i] < 0)) c[i] = 1;
    p.sigma[i] = std::abs(p.y[i]) * f / c[i];
    p.x[i] = p.xmin + i * p.step;
  }
  detail::set_y_extremes(p);
}

}  // namespace

void Read_Pattern_QA7(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  Line_Input in(unit, 180);
  std::string line;
  if (!in.next(line)) return in.fail(Instr_Msg);
  pattern.title = line;
  pattern.t_sample = pattern.t_setting = pattern.extra_value = pattern.monitor = 0.0;
  double a = 0.0, b = 0.0;
  if (!in.next(line) || detail::read_data(line, "(16x,f8.3)", pattern.step) != fixfmt::Read_OK) return in.fail(Instr_Msg);
  if (!in.next(line) || detail::read_data(line, "(f8.3)", pattern.xmin) != fixfmt::Read_OK) return in.fail(Instr_Msg);
  if (!in.next(line) || detail::read_data(line, "(2f8.0)", a, b) != fixfmt::Read_OK) return in.fail(Instr_Msg);
  pattern.monitor = a;
  const double f = b >= 1.0 ? a / b : 1.0;
  const int m = pattern.step != 0.0 ? detail::nint(18.0 / pattern.step) : 0;
  if (m <= 0 || m > Max_Pattern_Points / 10) return in.fail(Npts_Msg);
  pattern.npts = 10 * m;
  if (!detail::allocate_at(pattern, in)) return;
  std::vector<int> c(static_cast<std::size_t>(pattern.npts), 0);
  int offset = 10 * m;
  for (int k = 1; k <= m; ++k) {
    const auto t = pair_targets(c, pattern.y, static_cast<std::size_t>(10 * (k - 1)), 10);
    if (!in.next(line) || detail::read_data_values(line, "(10(i2,f6.0))", t) != fixfmt::Read_OK) return in.fail(Instr_Msg);
    if (std::abs(pattern.y[static_cast<std::size_t>(10 * (k - 1))] + 1000.0) < 0.001) {
      offset = 10 * (k - 1);
      break;
    }
  }
  pattern.npts = std::max(offset - 10, 0);
  pattern.xmax = pattern.xmin + (pattern.npts - 1) * pattern.step;
  finish_pairs(pattern, c, f, false);
}

void Read_Pattern_Old_QA7(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  Line_Input in(unit, 180);
  double g[3] = {0.0, 0.0, 0.0};
  if (detail::read_free(in, g) != Read_Status::OK) return in.fail(Instr_Msg);
  pattern.xmin = g[0];
  pattern.step = g[1];
  pattern.xmax = g[2];
  pattern.title = " No title: data format -> old QA7";
  pattern.t_sample = pattern.t_setting = pattern.extra_value = pattern.monitor = 0.0;
  pattern.npts = pattern.step != 0.0 ? detail::int_part((pattern.xmax - pattern.xmin) / pattern.step + 1.5) : 0;
  if (pattern.npts <= 0) return in.fail(Npts_Msg);
  if (!detail::allocate_at(pattern, in)) return;
  std::vector<int> c(static_cast<std::size_t>(pattern.npts), 0);
  if (detail::read_fixed(in, "(10(i2,f6.0))", 20, pair_targets(c, pattern.y, 0, c.size())) != Read_Status::OK)
    return in.fail(Instr_Msg);
  finish_pairs(pattern, c, 1.0, false);
}

void Read_Pattern_QB3(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  Line_Input in(unit, 180);
  std::string l1, l2, l3, line;
  if (!in.next(l1) || !in.next(l2)) return in.fail(Instr2_Msg);
  pattern.title = l2;
  if (!in.next(l3)) return in.fail(Instr2_Msg);
  pattern.title = detail::cut(fixfmt::trimmed(l2) + " " + fixfmt::trimmed(l3), 180);
  double dropped = 0.0;
  if (!in.next(line) || detail::read_data(line, "(f13.0,10x,f8.3,45x,4f9.3)", pattern.monitor, pattern.xmin, pattern.step,
                                     pattern.t_setting, dropped, pattern.t_sample) != fixfmt::Read_OK)
    return in.fail(Instr_Msg);
  if (!in.next(line) || detail::read_data(line, "(i4)", pattern.npts) != fixfmt::Read_OK) return in.fail(Instr_Msg);
  if (pattern.npts <= 0) return in.fail(Npts_Msg);
  if (!detail::allocate_at(pattern, in)) return;
  std::vector<int> c(static_cast<std::size_t>(pattern.npts), 0);
  if (detail::read_fixed(in, "(10(i2,f8.0))", 20, pair_targets(c, pattern.y, 0, c.size())) != Read_Status::OK)
    return in.fail(Instr2_Msg);
  pattern.xmax = pattern.xmin + (pattern.npts - 1) * pattern.step;
  // One more item must follow the data.
  bool more = false;
  while (!more && in.next(line)) more = !fixfmt::trim_right(line).empty();
  if (!more) return in.fail(Instr_Msg);
  finish_pairs(pattern, c, 1.0, true);
}

void Read_Pattern_NLS(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  pattern.t_sample = pattern.t_setting = pattern.extra_value = pattern.monitor = 0.0;
  Line_Input in(unit, 132);
  std::string line;
  bool first = true;
  for (;;) {
    if (!in.next(line)) return in.fail(Instr2_Msg);
    line = detail::left_adjust(line);
    if (first) pattern.title = line;
    first = false;
    if (line.empty() || line[0] != '!') break;
  }
  double g[3];
  if (!detail::read_reals(line, g)) return in.fail(Instr2_Msg);
  pattern.xmin = g[0];
  pattern.step = g[1];
  pattern.xmax = g[2];
  pattern.npts = pattern.step != 0.0 ? detail::int_part((pattern.xmax - pattern.xmin) / pattern.step + 1.5) : 0;
  if (pattern.npts <= 0) return in.fail(Npts_Msg);
  if (!detail::allocate_at(pattern, in)) return;
  std::vector<double> e(static_cast<std::size_t>(pattern.npts), 0.0);
  for (int k = 1; k <= pattern.npts / 10 - 1; ++k) {
    const auto first_pt = static_cast<std::size_t>(10 * (k - 1));
    std::vector<fixfmt::Target> ty, te;
    for (std::size_t i = first_pt; i < first_pt + 10; ++i) {
      ty.emplace_back(&pattern.y[i]);
      te.emplace_back(&e[i]);
    }
    if (!in.next(line) || detail::read_data_values(line, "(10f8.0)", ty) != fixfmt::Read_OK)
      return in.fail(" Error in (NLS) Intensity file, check your instr parameter!1");
    if (!in.next(line) || detail::read_data_values(line, "(10f8.0)", te) != fixfmt::Read_OK)
      return in.fail(" Error in (NLS) Intensity file, check your instr parameter!2");
  }
  pattern.x[0] = pattern.xmin;
  pattern.sigma[0] = e[0] * e[0];
  for (int i = 1; i < pattern.npts; ++i) {
    if (e[i] < 1e-5) e[i] = 1.0;
    pattern.sigma[i] = e[i] * e[i];
    pattern.x[i] = pattern.xmin + i * pattern.step;
  }
  detail::set_y_extremes(pattern);
}

void Read_Pattern_K53(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  constexpr const char* Msg = " Error in Intensity file, check your instr parameter! ";
  Line_Input in(unit, 180);
  std::string line;
  if (!in.next(line)) return in.fail(Msg);
  pattern.title = line;
  if (!in.next(line) || !in.next(line)) return in.fail(Msg);
  do {
    if (!in.next(line)) return in.fail(Msg);
    line = detail::left_adjust(line);
  } while (!line.empty() && line[0] == '!');
  const auto items = detail::free_items(line);
  int n = 0, sflag = 0;
  double h[6] = {0, 0, 0, 0, 0, 0};
  if (items.size() < 6 || !detail::parse_int(items[0], n) || !detail::parse_real(items[1], h[1]) ||
      !detail::parse_real(items[2], h[2]) || !detail::parse_int(items[3], sflag) ||
      !detail::parse_real(items[4], h[4]) || !detail::parse_real(items[5], h[5]))
    return in.fail(Msg);
  pattern.npts = n;
  pattern.t_sample = h[1];
  pattern.t_setting = h[2];
  pattern.monitor = h[4];
  const double norm = h[5];
  if (pattern.npts < 1) return in.fail(Npts_Msg);
  if (!detail::allocate_at(pattern, in)) return;
  double g[3];
  if (detail::read_free(in, g) != Read_Status::OK) return in.fail(Msg);
  pattern.xmin = g[0];
  pattern.step = g[1];
  pattern.xmax = g[2];
  const auto un = static_cast<std::size_t>(n);
  if (detail::read_free(in, std::span<double>(pattern.y.data(), un)) != Read_Status::OK) return in.fail(Msg);
  if (sflag != 0) {
    std::vector<double> e(un, 0.0);
    if (detail::read_free(in, e) != Read_Status::OK) return in.fail(Msg);
    for (std::size_t i = 0; i < un; ++i) {
      pattern.x[i] = pattern.xmin + static_cast<double>(i) * pattern.step;
      pattern.sigma[i] = e[i] * e[i] < 1e-6 ? 1.0 : e[i] * e[i];
    }
  } else {
    const double f = pattern.monitor > 1.0 && norm > 1.0 ? pattern.monitor / norm : 1.0;
    for (std::size_t i = 0; i < un; ++i) {
      pattern.x[i] = pattern.xmin + static_cast<double>(i) * pattern.step;
      pattern.sigma[i] = f * pattern.y[i];
    }
  }
  detail::set_y_extremes(pattern);
}

void Read_Pattern_HRPT(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  Line_Input in(unit, 180);
  std::string line;
  if (!in.next(line)) return in.fail(" Error in Intensity file (first line), check your instr parameter!");
  pattern.title = line;
  pattern.t_sample = pattern.t_setting = pattern.extra_value = pattern.monitor = 0.0;
  if (!in.next(line)) return in.fail(" Error in Intensity file (second line), check your instr parameter!");
  double g[3];
  if (detail::read_free(in, g) != Read_Status::OK)
    return in.fail(" Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!");
  pattern.xmin = g[0];
  pattern.step = g[1];
  pattern.xmax = g[2];
  pattern.npts = pattern.step != 0.0 ? detail::int_part((pattern.xmax - pattern.xmin) / pattern.step + 1.005) : 0;
  if (pattern.npts < 20) return in.fail(" Number of points too low! check your instr parameter!");
  if (!detail::allocate_at(pattern, in)) return;
  const auto n = static_cast<std::size_t>(pattern.npts);
  std::vector<fixfmt::Target> t;
  for (std::size_t i = 0; i < n; ++i) t.emplace_back(&pattern.y[i]);
  if (detail::read_fixed(in, "(10f8.0)", 10, t) == Read_Status::Bad)
    return in.fail(" Error in Intensity file (intensities), check your instr parameter!");
  // A block of deviations is there when a non-blank line of ten numbers follows.
  std::vector<double> probe(10, 0.0);
  bool block = in.next(line) && detail::read_data(line, "(10f8.0)", probe) == fixfmt::Read_OK &&
               !fixfmt::trim_right(line).empty();
  if (!block) {
    // A negative intensity has no deviation; its variance is its magnitude.
    for (std::size_t i = 0; i < n; ++i) pattern.sigma[i] = std::abs(pattern.y[i]);
  } else {
    in.back();
    t.clear();
    for (std::size_t i = 0; i < n; ++i) t.emplace_back(&pattern.sigma[i]);
    if (detail::read_fixed(in, "(10f8.0)", 10, t) != Read_Status::OK)
      return in.fail(" Error in Intensity file (sigmas), check your instr parameter!");
    for (std::size_t i = 0; i < n; ++i) pattern.sigma[i] *= pattern.sigma[i];
  }
  detail::fill_grid(pattern, pattern.npts);
  detail::set_y_extremes(pattern);
}

void Read_Pattern_TimeVar(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  Line_Input in(unit, 180);
  std::string line;
  if (!in.next(line)) return in.fail(Instr2_Msg);
  pattern.title = line;
  pattern.t_sample = pattern.t_setting = pattern.extra_value = pattern.monitor = 0.0;
  for (int k = 0; k < 3; ++k)
    if (!in.next(line)) return in.fail(Instr2_Msg);
  double g[3];
  if (detail::read_free(in, g) != Read_Status::OK) return in.fail(Instr2_Msg);
  pattern.xmin = g[0];
  pattern.step = g[1];
  pattern.xmax = g[2];
  pattern.npts = pattern.step != 0.0 ? detail::int_part((pattern.xmax - pattern.xmin) / pattern.step + 1.5) : 0;
  if (pattern.npts <= 0) return in.fail(Instr2_Msg);
  if (!detail::allocate_at(pattern, in)) return;
  const auto n = static_cast<std::size_t>(pattern.npts);
  std::vector<double> time(n, 0.0);
  std::vector<fixfmt::Target> t;
  for (std::size_t i = 0; i < n; ++i) {
    t.emplace_back(&time[i]);
    t.emplace_back(&pattern.y[i]);
  }
  if (detail::read_fixed(in, "(5(f6.0,f10.0))", 10, t) != Read_Status::OK) return in.fail(Instr2_Msg);
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (time[i] < 1e-6) return in.fail(" Zero time in *.DAT ");
    pattern.x[i] = pattern.xmin + static_cast<double>(i) * pattern.step;
    sum += time[i];
  }
  const double mean = sum / static_cast<double>(n);
  for (std::size_t i = 0; i < n; ++i) {
    pattern.y[i] = pattern.y[i] * mean / time[i];
    pattern.sigma[i] = pattern.y[i];
  }
  detail::set_y_extremes(pattern);
}

}  // namespace KSX_Diffraction_Patterns
