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
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using data_file::listing;
using data_file::stop;

constexpr double eps = 1.0e-5;

bool is_bank_line(std::string_view line) { return line.substr(0, 4) == "BANK"; }

// The first number of the text after position pos (the text after a keyword).
double number_after(const std::string& line, std::size_t pos, const char* what) {
  double v = 0.0;
  if (!data_file::first_real(std::string_view(line).substr(pos), v))
    stop(std::string("the heading line gives no number after ") + what);
  return v;
}

// The heading of a freshly opened file, up to its first BANK line.
void read_heading(int p) {
  Tof_Instrument.clear();
  Tof_fac_y = 1000.0;
  Tof_Ralf = false;  // the binning of a file holds for that file only
  const std::string title = data_file::need_line("the title line");
  listing(" -> Format ISIS multi-bank ");
  listing(" -> Title: " + title);
  for (;;) {
    std::string line;
    if (!data_file::next_line(line)) stop("the file ends before its first BANK line");
    if (is_bank_line(line)) {
      Tof_First_Bank_Line = line;
      return;
    }
    if (const std::size_t k = line.find("fac_y"); k != std::string::npos) Tof_fac_y = number_after(line, k + 5, "fac_y");
    if (const std::size_t k = line.find("Instrument:"); k != std::string::npos) {
      const std::string rest = line.substr(k + 11);
      const std::size_t first = rest.find_first_not_of(' ');
      Tof_Instrument = first == std::string::npos ? std::string() : fixfmt::trimmed(rest.substr(first));
    }
    if (line.find("Run number :") != std::string::npos && !Tof_Instrument.empty()) {
      if (const std::size_t k = line.find(Tof_Instrument); k != std::string::npos) {
        if (!first_free_int(std::string_view(line).substr(k + Tof_Instrument.size()), Numor(p)))
          stop("the run number after the instrument name is not an integer");
      }
    }
    if (const std::size_t k = line.find("TEMP2"); k != std::string::npos) Tsample(p) = number_after(line, k + 5, "TEMP2");
    listing(" -> COMMENT: " + line);
  }
}

int counter_number(double y, double var) {
  const double r = y / var;
  return r >= 1.0 && r < 2.0e9 ? static_cast<int>(std::lround(r)) : 1;
}

}  // namespace

void Read_TOF_Multibank_Data(int p) {
  if (Data_File_Open == 0) read_heading(p);
  Constant_Step(p) = 0;
  Variance_Ratio(p) = 1.0;
  const bool ralf = Tof_Ralf || Tof_First_Bank_Line.find("RALF") != std::string::npos;
  if (ralf) {
    Tof_Ralf = true;
    listing(" => Input Data for RALF binning type are internally modified");
    listing("    Intensities and Standard deviations are trasformed as:");
    listing("          Ycorr(i)=fac_y*Yread(i)/(TOF(i+1)-TOF(i))");
    listing("          Scorr(i)=fac_y*Sread(i)/(TOF(i+1)-TOF(i))  (with fac_y=1000 by default)");
  }

  const double fac_y = Tof_fac_y;
  const int max_point = Run_Dimensions.MaxPOINT;
  int n = 0;
  double sum_var = 0.0;
  std::string line;
  std::vector<double> xys(3);
  while (data_file::next_line(line)) {
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if (is_bank_line(line)) break;
    if (fixfmt::trim_right(line).empty()) continue;
    if (!data_file::reals(line, xys)) data_file::profile_line_error(line, "three numbers tof, y, sigma expected");
    const double x = xys[0], y = xys[1], s = xys[2];
    if ((Tof_Limit_Min(p) > 1.0 && x < Tof_Limit_Min(p)) || (Tof_Limit_Max(p) > 1.0 && x > Tof_Limit_Max(p)))
      continue;
    if (std::abs(x) < eps && y < eps && s < eps) break;
    if (n + 1 > max_point) data_file::check_point_limit(n + 1);
    ++n;
    const double yy = fac_y * y;
    double v = (fac_y * s) * (fac_y * s);
    sum_var += v;
    if (v < eps) v = fac_y;
    double& ty = Y(n, p);
    double& tv = VAR(n, p);
    TXV(n, p) = x;
    if (yy < eps) {
      ty = eps;
      tv = fac_y;
    } else {
      ty = yy;
      tv = v;
    }
    if (!ralf) IWW(n, p) = counter_number(ty, tv);
  }

  if (ralf) {
    // Counts per bin become counts per unit of time of flight; the last point closes the last bin.
    if (n < 3) stop("the RALF bank has fewer than three lines");
    for (int i = 1; i < n; ++i) {
      const double delta = TXV(i + 1, p) - TXV(i, p);
      if (!(delta > 0.0)) stop("the times of flight of the RALF bank do not ascend");
      Y(i, p) /= delta;
      VAR(i, p) /= delta * delta;
      IWW(i, p) = counter_number(Y(i, p), VAR(i, p));
    }
    --n;
  }
  if (n < 2) stop("the bank has fewer than two points");
  NPTS(p) = n;
  Thmin(p) = TXV(1, p);
  Thmax(p) = TXV(n, p);
  Step(p) = (Thmax(p) - Thmin(p)) / (n - 1);  // the mean step of the kept points
  listing("    Sum of variances: " + fixfmt::G(sum_var, 14, 6));
  if (sum_var < eps) {
    for (int i = 1; i <= n; ++i) VAR(i, p) = Y(i, p);
    Variance_Ratio(p) = 1.0;
    listing("    Warning! Problem reading variances! => Variance assumed to be equal to Intensity ");
  } else {
    double chi = 0.0;
    for (int i = 1; i <= n; ++i) chi += Y(i, p) * Y(i, p) / VAR(i, p);
    listing("    Maximum R-expected: " + fixfmt::F(100.0 * std::sqrt(n / chi), 12, 4));
  }
}

}  // namespace tavrel
