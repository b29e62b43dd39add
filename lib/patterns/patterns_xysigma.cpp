// XYSIGMA pattern files: the reader (header form and plain three-column form) and the writer.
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
namespace mg = KSX_Math_General;
using detail::cut;
using detail::Line_Input;

constexpr const char* Profile_Msg = " Error reading a profile DATA file of XYSigma format";

// The keywords that may stand anywhere on a header line.
void apply_keywords(const std::string& line, Diffraction_Pattern& p) {
  std::size_t k = line.find("TITLE");
  if (k != std::string::npos) p.title = cut(detail::left_adjust(line.substr(k + 5)), 180);
  k = line.find("Scattering variable:");
  if (k != std::string::npos) p.scat_var = fixfmt::trimmed(cut(detail::left_adjust(line.substr(k + 20)), 20));
  k = line.find("Legend_X");
  if (k != std::string::npos) p.scat_var = fixfmt::trimmed(cut(detail::left_adjust(line.substr(k + 8)), 20));
  k = line.find("Legend_Y");
  if (k != std::string::npos) p.legend_y = fixfmt::trimmed(cut(detail::left_adjust(line.substr(k + 8)), 30));
}

bool comment(const std::string& l) { return !l.empty() && (l[0] == '!' || l[0] == '#'); }

}  // namespace

void Read_Pattern_XYSigma(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  pattern.extra_value = pattern.monitor = pattern.t_sample = pattern.t_setting = 0.0;
  pattern.scat_var.clear();
  double xmul = 1.0, ymul = 1.0, stepin = 0.0;
  int code = 0;
  Line_Input in(unit, 180);
  std::string line;
  int capacity = 0;
  while (in.next(line)) ++capacity;
  if (capacity < 1) return in.fail(" Error in Intensity file, Number of points negative or zero!");
  pattern.npts = capacity;
  in.rewind();
  in.next(line);
  pattern.title = line;
  std::string fmt;
  if (line.compare(0, 6, "XYDATA") == 0) {
    for (int l = 2; l <= 6; ++l) {
      if (!in.next(line)) return in.fail(Profile_Msg);
      apply_keywords(line, pattern);
      if (line.compare(0, 5, "INTER") == 0) {
        su::init_findfmt(in.line_number() - 1);
        std::string work = line;
        su::FindFMT(0, work, "5ffif", fmt);
        std::string word;
        if (su::FindFMT_Error_Number != 0 ||
            detail::read_data(work, fmt, word, xmul, ymul, code, stepin) != fixfmt::Read_OK)
          return in.fail(" Error reading");
        if (!(xmul > 0.0)) xmul = 1.0;
        if (!(ymul > 0.0)) ymul = 1.0;
      } else if (line.compare(0, 4, "TEMP") == 0) {
        const auto items = detail::free_items(line.size() > 4 ? line.substr(4, 76) : std::string());
        double t = 0.0;
        if (items.empty() || !detail::parse_real(items[0], t)) t = 0.0;
        pattern.t_sample = pattern.t_setting = t;
      }
    }
  } else {
    for (;;) {
      if (!in.next(line)) return in.fail(Profile_Msg);
      line = detail::left_adjust(line);
      apply_keywords(line, pattern);
      if (comment(line)) continue;
      double v[2];
      if (detail::read_reals(line, v)) {
        in.back();
        break;
      }
    }
  }
  pattern.constant_step = code != 0;
  Allocate_Diffraction_Pattern(pattern);
  if (Pattern_Error) return in.fail(Pattern_Error_Text);
  int n = 0;
  double sumvar = 0.0, spacing = 0.0;
  for (int l = 0; l < capacity; ++l) {
    if (!in.next(line)) break;
    if (fixfmt::trim_right(line).empty() || comment(line)) continue;
    if (!detail::finite_items(line)) return;
    std::string work = line;
    su::FindFMT(0, work, "fff", fmt);
    if (su::FindFMT_Error_Number != 0) return in.fail(" Error reading X,Y, Sigma in profile DATA file");
    double x = 0.0, y = 0.0, s = 0.0;
    if (detail::read_data(work, fmt, x, y, s) != fixfmt::Read_OK)
      return in.fail(" Error in Intensity file, check your instr parameter!");
    if (n >= 10 && std::abs(x) < 1e-6 && y < 1e-6 && s < 1e-6) break;
    if (n >= capacity) break;
    pattern.x[n] = xmul * x;
    pattern.y[n] = ymul * y;
    const double var = (ymul * s) * (ymul * s);
    sumvar += var;
    pattern.sigma[n] = var >= 1e-6 ? var : 1.0;
    if (n > 0) spacing += pattern.x[n] - pattern.x[n - 1];
    ++n;
  }
  if (n >= 1) {
    pattern.xmin = pattern.x[0];
    pattern.xmax = pattern.x[n - 1];
  }
  if (sumvar < 1e-6)
    for (int i = 0; i < n; ++i) pattern.sigma[i] = std::abs(pattern.y[i]);
  pattern.npts = n;
  pattern.step = n > 1 ? spacing / (n - 1) : 0.0;
  if (code != 0 && code != 2 && n >= 2) {
    // Resampling on the constant step StepIn (on the mean spacing when the grid would not fit,
    // or when no positive StepIn is given).
    const double range = pattern.x[n - 1] - pattern.x[0];
    const int m = stepin > 0.0 ? detail::int_part(range / stepin + 1.05) : capacity + 1;
    if (m > capacity || m < 1) {
      pattern.step = range / (n - 1);
    } else {
      pattern.npts = m;
      pattern.step = stepin;
    }
    const auto un = static_cast<std::size_t>(n);
    std::vector<double> xs(pattern.x.begin(), pattern.x.begin() + static_cast<long>(un));
    std::vector<double> ys(pattern.y.begin(), pattern.y.begin() + static_cast<long>(un));
    std::vector<double> vs(pattern.sigma.begin(), pattern.sigma.begin() + static_cast<long>(un));
    std::vector<double> d2(un, 0.0);
    mg::spline(xs, ys, n, 0.99e33, 0.99e33, d2);
    for (int k = 0; k < pattern.npts; ++k) mg::splint(xs, ys, d2, n, xs[0] + k * pattern.step, pattern.y[k]);
    mg::spline(xs, vs, n, 0.99e33, 0.99e33, d2);
    for (int k = 0; k < pattern.npts; ++k) {
      double v = 0.0;
      mg::splint(xs, vs, d2, n, xs[0] + k * pattern.step, v);
      pattern.sigma[k] = std::abs(v);
      pattern.x[k] = xs[0] + k * pattern.step;
    }
    pattern.xmax = xs[0] + (pattern.npts - 1) * pattern.step;
  }
  detail::set_y_extremes(pattern);
}

void Write_Pattern_XYSigma(std::string_view filename, const Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  const std::string name = fixfmt::trimmed(filename);
  int unit = -1;
  su::get_logunit(unit);
  if (unit < 1 || file_units::open(unit, name, file_units::Mode::Replace) != file_units::IO_OK)
    return detail::set_error(" Error opening the file: " + name + " for writing!");
  auto put = [&](const std::string& s) { file_units::write_line(unit, s); };
  put("XYDATA");
  put("TITLE " + fixfmt::trimmed(pattern.title));
  put("COND: " + fixfmt::trimmed(pattern.pattern_kind) + "-" + fixfmt::trimmed(pattern.scat_var) + "-" +
      fixfmt::trimmed(pattern.source_label));
  put("FILE: " + name);
  put(fixfmt::write("(a,2f10.3)", "TEMP", pattern.t_sample, pattern.t_setting));
  put(fixfmt::write("(a,2f8.4,i3,f8.5,a)", "INTER ", 1.0, 1.0, pattern.constant_step ? 2 : 0, 0.0,
                    " <- internal multipliers for X, Y-Sigma, Interpol, StepIn"));
  put(fixfmt::write("(a,f12.2,i8)", "! MONITOR & N POINTS ", pattern.monitor, pattern.npts));
  put("! Scatt. Var., Profile Intensity, Standard Deviation ");
  put(fixfmt::write("(a,a10,a)", "!     ", detail::cut(pattern.scat_var, 10), "        Y          Sigma "));
  const int n = std::min<int>(pattern.npts, static_cast<int>(std::min({pattern.x.size(), pattern.y.size(), pattern.sigma.size()})));
  for (int i = 0; i < n; ++i)
    put(fixfmt::F(pattern.x[i], 14, 5) + fixfmt::F(pattern.y[i], 14, 5) +
        fixfmt::F(std::sqrt(std::max(pattern.sigma[i], 0.0)), 14, 5));
  file_units::close(unit);
}

}  // namespace KSX_Diffraction_Patterns
