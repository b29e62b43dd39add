// Multi-bank time-of-flight data (Ins 14 and -14): a free heading, then one block of
// time-of-flight, intensity, sigma lines per detector bank, each opened by a BANK line.
// Consecutive patterns naming the same file read its banks in turn.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/data_file_support.h"
#include "tavrel/data_readers/free_format_input.h"
#include "tavrel/data_readers/pattern_reader.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "patterns/ksx_layout_gsas.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

namespace pl = KSX_Pattern_Layouts;

using data_file::listing;
using data_file::stop;
using data_file::stop_at;

constexpr double eps = 1.0e-5;

// The heading of a freshly opened file, up to its first BANK line.
void read_heading(job::Refinement_Job& J, int p) {
  J.Files.Tof_Instrument.clear();
  J.Files.Tof_fac_y = 1000.0;
  J.Files.Tof_Ralf = false;  // the binning of a file holds for that file only
  KSX_Pattern_Layouts::Line_Source& source = data_file::source(J);
  pl::Tof_Multibank_Heading h;
  const bool ok = pl::read_tof_multibank_heading(source, h);
  if (!ok && h.failure.key == "title") stop(J, "the title line: the file ends here");
  listing(" -> Format ISIS multi-bank ");
  listing(" -> Title: " + h.title);
  for (const auto& c : h.comments) listing(" -> COMMENT: " + c);
  if (!ok) {
    const pl::Layout_Failure& f = h.failure;
    if (f.code == pl::Failure_Code::Missing_Key) stop_at(J, f.line, "the file ends before its first BANK line");
    if (f.key == "Run number") stop_at(J, f.line, f.detail);
    stop_at(J, f.line, "the heading line gives no number after " + f.key);
  }
  J.Files.Tof_Instrument = h.instrument;
  if (h.fac_y) J.Files.Tof_fac_y = *h.fac_y;
  if (h.run_number) J.Control.Numor(p) = *h.run_number;
  if (h.temp2) J.Control.Tsample(p) = *h.temp2;
  J.Files.Tof_First_Bank_Line = h.first_bank_line;
}

int counter_number(double y, double var) {
  const double r = y / var;
  return r >= 1.0 && r < 2.0e9 ? static_cast<int>(std::lround(r)) : 1;
}

}  // namespace

void Read_TOF_Multibank_Data(job::Refinement_Job& J, int p) {
  if (J.Files.Data_File_Open == 0) read_heading(J, p);
  J.Control.Constant_Step(p) = 0;
  J.Control.Variance_Ratio(p) = 1.0;
  const bool ralf = J.Files.Tof_Ralf || J.Files.Tof_First_Bank_Line.find("RALF") != std::string::npos;
  if (ralf) {
    J.Files.Tof_Ralf = true;
    listing(" => Input Data for RALF binning type are internally modified");
    listing("    Intensities and Standard deviations are trasformed as:");
    listing("          Ycorr(i)=fac_y*Yread(i)/(TOF(i+1)-TOF(i))");
    listing("          Scorr(i)=fac_y*Sread(i)/(TOF(i+1)-TOF(i))  (with fac_y=1000 by default)");
  }

  const double fac_y = J.Files.Tof_fac_y;
  const int max_point = J.Run_Dimensions.MaxPOINT;
  // A file kept open stands before the BANK line of its next bank.
  std::string line;
  if (J.Files.Data_File_Open != 0 && data_file::next_line(J, line) && !pl::is_gsas_bank_line(line)) data_file::push_back(J);
  KSX_Pattern_Layouts::Line_Source& source = data_file::source(J);
  pl::Layout_Result bank;
  std::string next_bank;
  if (!pl::read_tof_multibank_bank(source, bank, next_bank)) {
    // The line at fault, read again for this program's own report of it.
    source.back();
    data_file::next_line(J, line);
    std::vector<double> xys(3);
    data_file::reals(J, line, xys);
    data_file::profile_line_error(J, line, "three numbers tof, y, sigma expected");
  }
  int n = 0;
  double sum_var = 0.0;
  std::vector<int> lines;  // the line of each point kept
  for (std::size_t k = 0; k < bank.points(); ++k) {
    const double x = bank.x[k], y = bank.y[k], s = bank.esd[k];
    if ((J.Control.TOF_Range1(p) > 1.0 && x < J.Control.TOF_Range1(p)) || (J.Control.TOF_Range2(p) > 1.0 && x > J.Control.TOF_Range2(p)))
      continue;
    // Reading on past MaxPOINT lines without a word would lose the rest of the bank and start
    // the next bank inside it: the point limit stops the run.
    if (n + 1 > max_point) data_file::check_point_limit(J, n + 1);
    ++n;
    const double yy = fac_y * y;
    double v = (fac_y * s) * (fac_y * s);
    sum_var += v;
    if (v < eps) v = fac_y;
    double& ty = J.Arrays.Y(n, p);
    double& tv = J.Arrays.VAR(n, p);
    J.Arrays.TXV(n, p) = x;
    if (yy < eps) {
      ty = eps;
      tv = fac_y;
    } else {
      ty = yy;
      tv = v;
    }
    lines.push_back(bank.lines[k]);
    if (ralf) continue;  // the values per unit of time of flight are checked below
    J.Arrays.IWW(n, p) = counter_number(ty, tv);
    data_file::check_point_values(J, bank.lines[k], n, ty, tv);
  }

  if (ralf) {
    // Counts per bin become counts per unit of time of flight; the last point closes the last bin.
    if (n < 3) stop(J, "the RALF bank has fewer than three lines");
    for (int i = 1; i < n; ++i) {
      const double delta = J.Arrays.TXV(i + 1, p) - J.Arrays.TXV(i, p);
      // A bin of no width divides by zero, one of negative width turns the intensity's sign
      // (a plainly wrong result): such a bank stops the run.
      if (!(delta > 0.0)) stop(J, "the times of flight of the RALF bank do not ascend");
      J.Arrays.Y(i, p) /= delta;
      J.Arrays.VAR(i, p) /= delta * delta;
      data_file::check_point_values(J, lines[static_cast<std::size_t>(i - 1)], i, J.Arrays.Y(i, p), J.Arrays.VAR(i, p));
      J.Arrays.IWW(i, p) = counter_number(J.Arrays.Y(i, p), J.Arrays.VAR(i, p));
    }
    --n;
  }
  if (n < 2) stop(J, "the bank has fewer than two points");
  J.Control.NPTS(p) = n;
  J.Control.Thmin(p) = J.Arrays.TXV(1, p);
  J.Control.Thmax(p) = J.Arrays.TXV(n, p);
  // The mean of the increments read: for a RALF bank it includes the one to the point that
  // only closed the last bin.
  J.Control.Step(p) = ((ralf ? J.Arrays.TXV(n + 1, p) : J.Control.Thmax(p)) - J.Control.Thmin(p)) / (n - 1);
  listing("    Sum of variances: " + fixfmt::G(sum_var, 14, 6));
  if (sum_var < eps) {
    for (int i = 1; i <= n; ++i) J.Arrays.VAR(i, p) = J.Arrays.Y(i, p);
    J.Control.Variance_Ratio(p) = 1.0;
    listing("    Warning! Problem reading variances! => Variance assumed to be equal to Intensity ");
  } else {
    double chi = 0.0;
    for (int i = 1; i <= n; ++i) chi += J.Arrays.Y(i, p) * J.Arrays.Y(i, p) / J.Arrays.VAR(i, p);
    listing("    Maximum R-expected: " + fixfmt::F(100.0 * std::sqrt(n / chi), 12, 4));
  }
}

}  // namespace tavrel
