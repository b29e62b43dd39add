// The free-format pattern file.
#include <cmath>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/patterns_detail.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Diffraction_Patterns {

namespace {

namespace su = KSX_String_Utilities;
using detail::cut;
using detail::Read_Status;

}  // namespace

void Read_Pattern_Free(int unit, Diffraction_Pattern& pattern) {
  Reset_Pattern_Error();
  pattern.t_sample = pattern.t_setting = pattern.extra_value = pattern.monitor = 0.0;
  pattern.xmin = pattern.xmax = pattern.step = 0.0;
  detail::Line_Input in(unit, 180);
  int text_lines = 0;
  bool title_set = false;
  std::string line;
  std::vector<std::string> words(10);
  for (;;) {
    if (!in.next(line)) {
      in.fail(" End of file *.dat");
      return;
    }
    line = detail::left_adjust(line);
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if (line.compare(0, 4, "BANK") == 0) {
      int bank = 0, n = 0;
      double v[2];
      const std::string ints = line.size() > 4 ? line.substr(4, 37) : std::string();
      const std::string reals = line.size() > 46 ? line.substr(46, 44) : std::string();
      const auto items = detail::free_items(ints);
      if (items.size() < 2 || !detail::parse_int(items[0], bank) || !detail::parse_int(items[1], n) ||
          !detail::read_reals(reals, v)) {
        in.fail(" Error in Intensity file, BANK line without its number of points, start and step");
        return;
      }
      pattern.npts = n;
      pattern.xmin = v[0];
      pattern.step = v[1];
      pattern.xmax = pattern.xmin + (static_cast<double>(pattern.npts) - 1.0) * pattern.step;
      break;
    }
    int nw = 0;
    su::getword(line, words, nw);
    su::String_Error = false;
    if (nw >= 3) {
      double g[3];
      bool grid = true;
      for (int k = 0; k < 3 && grid; ++k) grid = detail::parse_real(cut(words[static_cast<std::size_t>(k)], 20), g[k]);
      if (grid) {
        pattern.xmin = g[0];
        pattern.step = g[1];
        pattern.xmax = g[2];
        if (pattern.step <= 1e-6) {
          in.fail(" Error in Intensity file, Step value was zero!");
          return;
        }
        pattern.npts = detail::nint((pattern.xmax - pattern.xmin) / pattern.step + 1.0);
        // The title after the third number starts at the second column after its end.
        const std::size_t third = line.find(words[2]);
        if (third != std::string::npos) {
          const std::size_t from = third + words[2].size() + 1;
          if (from < line.size() && !fixfmt::trim_right(line.substr(from)).empty())
            pattern.title = cut(fixfmt::trim_right(line.substr(from)), 180);
        }
        break;
      }
      const std::size_t t = line.find("TSAMP");
      if (t != std::string::npos) {
        const auto items = detail::free_items(std::string_view(line).substr(t + 5));
        double v = 0.0;
        pattern.t_sample = !items.empty() && detail::parse_real(items[0], v) ? v : 0.0;
      }
    }
    if (!title_set) {
      pattern.title = cut(fixfmt::trim_right(line), 180);
      title_set = true;
    }
    if (++text_lines > 7) {
      in.fail(" Error on Intensity file, Number of Comment lines was exceeded ( > 7) !");
      return;
    }
  }
  if (pattern.npts <= 10 || pattern.xmin > pattern.xmax || pattern.step > pattern.xmax) {
    in.fail(" Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !");
    return;
  }
  if (!detail::allocate_at(pattern, in)) return;
  const int n = pattern.npts;
  if (detail::read_free(in, std::span<double>(pattern.y.data(), static_cast<std::size_t>(n))) != Read_Status::OK) {
    in.fail(" Error in Intensity file, Number of intensities values is wrong!!");
    return;
  }
  for (int i = 0; i < n; ++i) {
    pattern.sigma[i] = pattern.y[i];
    pattern.x[i] = pattern.xmin + i * pattern.step;
  }
  detail::set_y_extremes(pattern);
}

}  // namespace KSX_Diffraction_Patterns
