// The free-format pattern file and the GSAS raw-data banks.
#include <cmath>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/ksx_layout_free.h"
#include "patterns/patterns_detail.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Diffraction_Patterns {

namespace {

namespace su = KSX_String_Utilities;
using detail::cut;
using detail::Read_Status;

}  // namespace

void Read_Pattern_Free(int unit, Diffraction_Pattern& pattern) {
  namespace pl = KSX_Pattern_Layouts;
  Reset_Pattern_Error();
  pattern.t_sample = pattern.t_setting = pattern.extra_value = pattern.monitor = 0.0;
  pattern.xmin = pattern.xmax = pattern.step = 0.0;
  pl::Unit_Source in(unit, 180);
  const pl::Layout_Result r = pl::read_free_format(in);
  const pl::Layout_Failure& f = r.failure;
  auto fail = [&](std::string_view text) { detail::set_error(text, in.file(), f.line); };
  switch (f.code) {
    case pl::Failure_Code::None: break;
    case pl::Failure_Code::End_Of_File: return fail(" End of file *.dat");
    case pl::Failure_Code::Not_Finite: return detail::refuse_non_finite(f.key, in.file(), f.line);
    case pl::Failure_Code::Missing_Key:
      return fail(" Error on Intensity file, Number of Comment lines was exceeded ( > 7) !");
    case pl::Failure_Code::Bad_Value:
    case pl::Failure_Code::Count_Mismatch:
      if (f.key == "BANK") return fail(" Error in Intensity file, BANK line without its number of points, start and step");
      return fail(" Error in Intensity file, Number of intensities values is wrong!!");
    case pl::Failure_Code::Bad_Step:
      if (f.key == "Step") return fail(" Error in Intensity file, Step value was zero!");
      [[fallthrough]];
    default: return fail(" Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !");
  }
  if (r.step <= 1e-6) return detail::set_error(" Error in Intensity file, Step value was zero!", in.file(), in.line_number());
  pattern.title = cut(r.title, 180);
  if (r.t_sample) pattern.t_sample = *r.t_sample;
  pattern.xmin = r.xmin;
  pattern.step = r.step;
  pattern.xmax = r.xmax;
  pattern.npts = static_cast<int>(r.points());
  Allocate_Diffraction_Pattern(pattern);
  if (Pattern_Error) {
    Pattern_Error_File = in.file();
    Pattern_Error_Line = in.line_number();
    return;
  }
  for (std::size_t i = 0; i < r.points(); ++i) {
    pattern.x[i] = r.x[i];
    pattern.y[i] = r.y[i];
    pattern.sigma[i] = r.y[i];
  }
  detail::set_y_extremes(pattern);
}

void Read_Pattern_GSAS(int unit, Diffraction_Pattern& pattern, std::optional<std::string_view> tof) {
  Reset_Pattern_Error();
  pattern.t_sample = pattern.t_setting = pattern.extra_value = pattern.monitor = 0.0;
  int wanted = 1;
  double divisor = 100.0;
  bool tof_flag = false;
  if (tof) {
    divisor = 1.0;
    tof_flag = true;
    const std::string t = fixfmt::trimmed(*tof);
    if (t.size() != 3) {
      const auto items = detail::free_items(t.size() > 3 ? std::string_view(t).substr(3) : std::string_view());
      if (items.empty() || !detail::parse_int(items[0], wanted)) wanted = 1;
    }
  }
  detail::Line_Input in(unit, 80);
  std::string line;
  bool found = false;
  for (int l = 1; l <= 7; ++l) {
    if (!in.next(line)) break;
    if (l == 1) pattern.title = line;
    if (line.compare(0, 4, "BANK") == 0) {
      found = true;
      break;
    }
  }
  if (!found) {
    in.fail(" => Error in the input GSAS-file: BANK not found!");
    return;
  }
  // The words of the BANK line, from column 5.
  auto bank_words = [](const std::string& l) {
    std::vector<std::string> w;
    const std::string rest = l.size() > 4 ? l.substr(4) : std::string();
    std::size_t i = 0;
    while (i < rest.size()) {
      while (i < rest.size() && rest[i] == ' ') ++i;
      const std::size_t b = i;
      while (i < rest.size() && rest[i] != ' ') ++i;
      if (i > b) w.push_back(rest.substr(b, i - b));
    }
    return w;
  };
  const std::string not_found = " Error in Intensity file, BANK number: " + fixfmt::I(wanted, 2) + " not found!";
  std::vector<std::string> w;
  for (;;) {
    w = bank_words(line);
    int bank = 0;
    if (w.empty() || !detail::parse_int(w[0], bank)) {
      in.fail(" Error in Intensity file, BANK line without a bank number");
      return;
    }
    if (bank == wanted) break;
    bool next_bank = false;
    while (in.next(line))
      if (line.compare(0, 4, "BANK") == 0) {
        next_bank = true;
        break;
      }
    if (!next_bank) {
      in.fail(not_found);
      return;
    }
  }
  int npts = 0, third = 0;
  std::string bintyp, dtype = "STD";
  double c[4] = {0.0, 0.0, 0.0, 0.0};
  bool ok = w.size() < 2 || detail::parse_int(w[1], npts);
  if (ok && w.size() >= 3) ok = detail::parse_int(w[2], third);
  if (w.size() >= 4) bintyp = cut(w[3], 8);
  for (std::size_t k = 0; ok && k < 4 && 4 + k < w.size(); ++k) ok = detail::parse_real(w[4 + k], c[k]);
  if (!ok) {
    in.fail(" Error in Intensity file, BANK line numbers cannot be read");
    return;
  }
  if (w.size() >= 9) dtype = cut(w[8], 8);
  pattern.npts = npts;
  if (npts <= 0) {
    in.fail(" Error in Intensity file, check your instr parameter!");
    return;
  }
  if (!detail::allocate_at(pattern, in)) return;
  const auto n = static_cast<std::size_t>(npts);
  std::vector<int> count(n, 1);
  std::vector<double> e(n, 0.0);
  std::vector<fixfmt::Target> t;
  auto grid = [&] {
    pattern.xmin = c[0] / divisor;
    pattern.step = c[1] / divisor;
    pattern.xmax = pattern.xmin + (npts - 1) * pattern.step;
  };
  if (dtype == "STD") {
    pattern.constant_step = true;
    if (bintyp != "CONST") {
      in.fail(" => Only BINTYP=CONST is allowed for standard data");
      return;
    }
    grid();
    if (tof_flag) {
      for (std::size_t i = 0; i < n; ++i) t.emplace_back(&pattern.y[i]);
      detail::read_fixed(in, "(10f8.0)", 10, t);
    } else {
      std::fill(count.begin(), count.end(), 0);
      for (std::size_t i = 0; i < n; ++i) {
        t.emplace_back(&count[i]);
        t.emplace_back(&pattern.y[i]);
      }
      detail::read_fixed(in, "(10(i2,f6.0))", 20, t);
    }
    for (std::size_t i = 0; i < n; ++i) {
      pattern.x[i] = pattern.xmin + static_cast<double>(i) * pattern.step;
      if (count[i] == 0) count[i] = 1;
      pattern.sigma[i] = std::abs(pattern.y[i]) / count[i];
    }
  } else if (dtype == "ESD") {
    if (bintyp != "CONST") {
      in.fail(" => Only BINTYP=CONST is allowed for ESD data");
      return;
    }
    pattern.constant_step = true;
    grid();
    for (std::size_t i = 0; i < n; ++i) {
      t.emplace_back(&pattern.y[i]);
      t.emplace_back(&e[i]);
    }
    detail::read_fixed(in, "(10f8.0)", 10, t);
    for (std::size_t i = 0; i < n; ++i) {
      pattern.sigma[i] = e[i] * e[i];
      pattern.x[i] = pattern.xmin + static_cast<double>(i) * pattern.step;
    }
  } else if (dtype == "ALT") {
    if (bintyp != "RALF" && bintyp != "CONST") {
      in.fail(" =>  Only BINTYP=RALF or CONST is allowed for ALT data");
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        t.emplace_back(&pattern.x[i]);
        t.emplace_back(&pattern.y[i]);
        t.emplace_back(&e[i]);
      }
      detail::read_fixed(in, "(4(f8.0,f7.0,f5.0))", 12, t);
      for (auto& xv : pattern.x) xv /= 32.0;
      if (bintyp == "RALF") {
        pattern.constant_step = false;
        for (std::size_t i = 0; i + 1 < n; ++i) {
          const double d = pattern.x[i + 1] - pattern.x[i];
          if (d == 0.0) continue;  // a zero bin width has no rate; the point keeps its counts
          pattern.y[i] = 1000.0 * pattern.y[i] / d;
          const double s = 1000.0 * e[i] / d;
          pattern.sigma[i] = s * s;
        }
        pattern.npts = npts - 1;
        pattern.xmin = c[0] / 32.0;
        pattern.step = c[1] / 32.0;
        pattern.xmax = pattern.npts >= 1 ? pattern.x[static_cast<std::size_t>(pattern.npts - 1)] : pattern.xmin;
      } else {
        pattern.constant_step = true;
        for (std::size_t i = 0; i < n; ++i) pattern.sigma[i] = e[i] * e[i];
        pattern.xmin = c[0];
        pattern.step = c[1];
        pattern.xmax = pattern.x[n - 1];
      }
    }
  }
  const bool err = Pattern_Error;
  detail::set_y_extremes(pattern);
  if (pattern.npts < 1) pattern.ymin = pattern.ymax = 0.0;
  Pattern_Error = err;
}

}  // namespace KSX_Diffraction_Patterns
