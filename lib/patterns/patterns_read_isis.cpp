// The multi-bank files (ISIS profiles): the library's records of the banks read by the shared parser.
#include <algorithm>
#include <cmath>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/ksx_layout_gsas.h"
#include "patterns/patterns_detail.h"

namespace KSX_Diffraction_Patterns {

namespace {

using detail::cut;
using detail::set_error;

// The variance of a point of deviation esd, intensities scaled by factor: the factor itself when
// the scaled variance is below 0.1.
double variance_of(double factor, double esd) {
  const double var = (factor * esd) * (factor * esd);
  return var >= 0.1 ? var : factor;
}

}  // namespace

void Read_Pattern_ISIS(int unit, std::vector<Diffraction_Pattern>& patterns, int& npat) {
  namespace pl = KSX_Pattern_Layouts;
  Reset_Pattern_Error();
  const int capacity = std::min<int>(npat, static_cast<int>(patterns.size()));
  for (auto& p : patterns) {
    p.constant_step = false;
    p.t_sample = p.t_setting = p.extra_value = p.monitor = 0.0;
  }
  pl::Unit_Source source(unit, 132);
  pl::Tof_Multibank_Heading heading;
  std::vector<pl::Layout_Result> banks;
  std::vector<int> bank_lines;  // the lines of each bank read, after its BANK line
  // A line that cannot be read: the banks before it are complete, npat counts every bank of the
  // file, and every bank is allocated for its lines (all lines after its BANK line up to the next
  // one), the failing bank holding the points read before the line. The failure is reported
  // once they are stored.
  pl::Layout_Failure bad_line;
  pl::Layout_Result failed_bank;
  std::vector<int> lines_not_read;  // the failing bank's and those after it
  if (pl::read_tof_multibank_heading(source, heading, true)) {
    std::string next = heading.first_bank_line;
    // The terminating line is a point of |x|, y and sigma below 0.1; RALF data also end a bank at
    // a blank line, in other data a blank line cannot be read.
    pl::Tof_Bank_Options options;
    options.end_below = 0.1;
    options.blank_ends_bank = heading.ralf;
    options.blank_is_bad = !heading.ralf;
    while (!next.empty()) {
      pl::Layout_Result bank;
      const int bank_line_number = source.line_number();
      if (!pl::read_tof_multibank_bank(source, bank, next, options)) {
        bad_line = bank.failure;
        failed_bank = std::move(bank);
        lines_not_read.push_back(source.line_number() - bank_line_number);
        std::string_view rest;
        while (source.next(rest))
          if (pl::is_gsas_bank_line(rest)) lines_not_read.push_back(0);
          else ++lines_not_read.back();
        break;
      }
      banks.push_back(std::move(bank));
      bank_lines.push_back(source.line_number() - bank_line_number);
      std::string_view bank_line;
      if (!next.empty()) source.next(bank_line);  // the BANK line of the next bank
    }
  } else if (heading.failure.code == pl::Failure_Code::Bad_Value) {
    // A "fac_y" line without a number: the factor that scales every intensity and variance
    // would be undefined (a plainly wrong result), so the file is refused at that line.
    set_error(" Error reading an ISIS profile DATA file", source.file(), heading.failure.line);
    return;
  }
  const int count = static_cast<int>(banks.size() + lines_not_read.size());
  if (npat < 1 || count > capacity) {
    set_error(" Error in Intensity file, wrong number of patterns !", source.file());
    return;
  }
  npat = count;
  auto report_bad_line = [&] {
    if (!bad_line) return;
    if (bad_line.code == pl::Failure_Code::Not_Finite)
      detail::refuse_non_finite(bad_line.key, source.file(), bad_line.line);
    else
      set_error(" Error reading an ISIS profile DATA file", source.file(), bad_line.line);
  };
  const int read = static_cast<int>(banks.size());
  const double factor = heading.fac_y.value_or(1000.0);
  const bool ralf = heading.ralf;
  // Each bank is allocated for its lines (comment, blank and terminating lines included). A bank
  // without a line fails its allocation, and the reading goes on with the others: the report of
  // the last such bank stands after the later allocations.
  std::string bank_error;
  for (int k = 0; k < count; ++k) {
    const auto j = static_cast<std::size_t>(k);
    Allocate_Diffraction_Pattern(patterns[j], k < read ? bank_lines[j] : lines_not_read[j - banks.size()]);
    if (Pattern_Error) bank_error = Pattern_Error_Text;
  }
  // The bank of the bad line: its title and the points read before that line.
  if (bad_line) {
    auto& p = patterns[static_cast<std::size_t>(read)];
    p.title = cut(heading.title, 120);
    const int n = std::min<int>(static_cast<int>(failed_bank.points()), static_cast<int>(p.x.size()));
    for (int i = 0; i < n; ++i) {
      const auto j = static_cast<std::size_t>(i);
      p.x[i] = failed_bank.x[j];
      p.y[i] = failed_bank.y[j] * factor;
      p.sigma[i] = variance_of(factor, failed_bank.esd[j]);
    }
  }
  if (!bank_error.empty()) {
    Pattern_Error = true;
    Pattern_Error_Text = bank_error;
    Pattern_Error_File = source.file();
  }
  for (int k = 0; k < read; ++k) {
    auto& p = patterns[static_cast<std::size_t>(k)];
    const pl::Layout_Result& b = banks[static_cast<std::size_t>(k)];
    p.title = cut(heading.title, 120);  // the header lines are read 120 characters wide
    const int n = static_cast<int>(b.points());
    double sumvar = 0.0;
    for (int i = 0; i < n; ++i) {
      const auto j = static_cast<std::size_t>(i);
      p.x[i] = b.x[j];
      p.y[i] = b.y[j] * factor;
      sumvar += (factor * b.esd[j]) * (factor * b.esd[j]);
      p.sigma[i] = variance_of(factor, b.esd[j]);
    }
    if (n == 0) {
      // No point: there is no last abscissa (x(0) would be read out of range) and no spacing.
      if (!p.x.empty()) p.xmin = p.x[0];
      p.npts = 0;
      p.step = 0.0;
      detail::set_y_extremes(p);
      continue;
    }
    double spacing = 0.0;  // the running sum of the spacings, point after point
    for (int i = 1; i < n; ++i) spacing += p.x[i] - p.x[i - 1];
    const int s = n - 1;
    if (ralf) {
      for (int m = 0; m < s; ++m) {
        const double d = p.x[m + 1] - p.x[m];
        if (d != 0.0) {  // two points at one abscissa have no bin width: dividing would give no number
          p.y[m] /= d;
          p.sigma[m] /= d * d;
        }
      }
      p.npts = s;
      p.step = s > 1 ? spacing / (s - 1) : spacing;  // one spacing: dividing by 0 would give no number
    } else {
      p.npts = n;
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
  report_bad_line();
}

}  // namespace KSX_Diffraction_Patterns
