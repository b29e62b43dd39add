// The multi-bank files (ISIS profiles).
#include <algorithm>
#include <cmath>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/patterns_detail.h"

namespace KSX_Diffraction_Patterns {

namespace {

using detail::cut;
using detail::set_error;

}  // namespace

void Read_Pattern_ISIS(int unit, std::vector<Diffraction_Pattern>& patterns, int& npat) {
  Reset_Pattern_Error();
  double factor = 1000.0;
  const int capacity = std::min<int>(npat, static_cast<int>(patterns.size()));
  std::vector<int> counts(static_cast<std::size_t>(std::max(capacity, 0)), 0);
  detail::Line_Input in(unit, 120);
  std::string line;
  int banks = 0;
  while (in.next(line)) {
    const std::string l = detail::left_adjust(line);
    if (l.compare(0, 4, "BANK") == 0) {
      ++banks;
    } else if (banks >= 1 && banks <= capacity) {
      ++counts[static_cast<std::size_t>(banks - 1)];
    }
  }
  in.rewind();
  for (auto& p : patterns) {
    p.constant_step = false;
    p.t_sample = p.t_setting = p.extra_value = p.monitor = 0.0;
  }
  if (npat < 1 || banks > capacity) {
    set_error(" Error in Intensity file, wrong number of patterns !", in.file());
    return;
  }
  npat = banks;
  if (banks == 0) return;
  // A bank without points is reported, and the reading goes on with the others: the report of
  // the last such bank stands after the later allocations.
  std::string bank_error;
  for (int k = 0; k < npat; ++k) {
    Allocate_Diffraction_Pattern(patterns[static_cast<std::size_t>(k)], std::max(counts[static_cast<std::size_t>(k)], 0));
    if (Pattern_Error) bank_error = Pattern_Error_Text;
  }
  if (!bank_error.empty()) {
    Pattern_Error = true;
    Pattern_Error_Text = bank_error;
    Pattern_Error_File = in.file();
  }
  // Header: title, intensity factor, RALF marker of the first bank line.
  bool ralf = false;
  bool first = true;
  while (in.next(line)) {
    if (first) patterns[0].title = cut(line, 180);
    first = false;
    if (line.compare(0, 4, "BANK") == 0) {
      ralf = line.find("RALF") != std::string::npos;
      break;
    }
    const std::size_t f = line.find("fac_y");
    if (f != std::string::npos) {
      double v = 0.0;
      const auto items = detail::free_items(std::string_view(line).substr(f + 5));
      if (!items.empty() && detail::parse_real(items[0], v)) factor = v;
    }
  }
  in.set_width(132);
  for (int k = 0; k < npat; ++k) {
    auto& p = patterns[static_cast<std::size_t>(k)];
    p.title = patterns[0].title;
    const int cap = static_cast<int>(p.x.size());  // 0 for a bank without lines: nothing is stored
    double spacing = 0.0, sumvar = 0.0;
    int n = 0;
    for (int l = 0; l <= counts[static_cast<std::size_t>(k)]; ++l) {
      if (!in.next(line)) break;
      if (line.compare(0, 4, "BANK") == 0) break;
      if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
      double v[3];
      const bool blank_end = ralf && fixfmt::trim_right(line).empty();
      if (!blank_end && !detail::read_reals(line, v)) {
        in.fail(" Error reading an ISIS profile DATA file");
        return;
      }
      if (blank_end || (std::abs(v[0]) < 0.1 && v[1] < 0.1 && v[2] < 0.1)) {
        // The lines after a terminating line belong to no bank: the next bank starts after its
        // own BANK line.
        while (in.next(line) && line.compare(0, 4, "BANK") != 0) {
        }
        break;
      }
      if (n >= cap) break;
      p.x[n] = v[0];
      p.y[n] = v[1] * factor;
      const double var = (factor * v[2]) * (factor * v[2]);
      sumvar += var;
      p.sigma[n] = var >= 0.1 ? var : factor;
      if (n > 0) spacing += p.x[n] - p.x[n - 1];
      ++n;
    }
    if (n == 0) {
      p.npts = 0;
      p.step = 0.0;
      detail::set_y_extremes(p);
      continue;
    }
    const int s = n - 1;
    if (ralf) {
      for (int m = 0; m < s; ++m) {
        const double d = p.x[m + 1] - p.x[m];
        if (d != 0.0) {
          p.y[m] /= d;
          p.sigma[m] /= d * d;
        }
      }
      p.npts = s;
      p.step = s > 1 ? spacing / (s - 1) : spacing;
    } else {
      p.npts = s + 1;
      p.step = s > 0 ? spacing / s : 0.0;
    }
    if (p.npts >= 1) {
      p.xmin = p.x[0];
      p.xmax = p.x[p.npts - 1];
    }
    if (sumvar < 0.1)
      for (int i = 0; i < p.npts; ++i) p.sigma[i] = std::abs(p.y[i]);
    detail::set_y_extremes(p);
  }
}

}  // namespace KSX_Diffraction_Patterns
