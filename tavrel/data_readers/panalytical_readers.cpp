// The PANalytical text formats JCP, UDF and CSV.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/data_file_support.h"
#include "tavrel/data_readers/free_format_input.h"
#include "tavrel/data_readers/panalytical_readers.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using data_file::listing;
using Targets = std::vector<fixfmt::Target>;

bool starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// The columns first .. L - cut of the line, L its last non-blank column.
std::string_view value_columns(std::string_view line, std::size_t first, std::size_t cut = 0) {
  const std::size_t last = fixfmt::trim_right(line).size();
  return last >= first + cut ? column_range(line, first, last - cut) : std::string_view{};
}

// The end of the file where the header goes on: the format's message, then the stop.
[[noreturn]] void header_end(const char* message) {
  Write_Message(message);
  data_file::stop("the file ends within its header", " Program interrupted");
}

// Variances of counts: the count, or 1 for a count at or below 1e-5.
void count_variances(int p) {
  for (int i = 1; i <= NPTS(p); ++i) VAR(i, p) = Y(i, p) > 1.0e-5 ? Y(i, p) : 1.0;
}

void list_wavelength(const char* label, std::string_view text) {
  double v = 0.0;
  if (data_file::first_real(text, v)) listing(std::string(label) + fixfmt::F(v, 10, 5));
}

// A CSV scan point: x and intensity before and after the first comma, or blank-separated in a
// line without a comma.
bool scan_point(std::string_view line, std::vector<double>& xy) {
  const std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) return data_file::reals(line, xy);
  std::vector<double> one(1);
  if (!data_file::reals(line.substr(0, comma), one)) return false;
  xy[0] = one[0];
  if (!data_file::reals(line.substr(comma + 1), one)) return false;
  xy[1] = one[0];
  return true;
}

}  // namespace

// ---- JCP ----

void Read_JCP_Data(int p) {
  listing(" ");
  listing(" => Reading a profile DATA file in format: PANalytical-JCP");
  Constant_Step(p) = 0;
  bool npoints_given = false;
  std::string line;
  for (;;) {
    if (!data_file::next_line(line)) header_end(" Error reading a profile JCP-DATA file: end of file!");
    if (starts(line, "## END=")) break;
    if (starts(line, "## TITLE=")) {
      listing(" -> Title: " + fixfmt::trimmed(column_range(line, 10, 132)));
    } else if (starts(line, "##$WAVELENGTH ALPHA1=")) {
      list_wavelength(" -> K-Alpha1 wavelength: ", value_columns(line, 22));
    } else if (starts(line, "##$WAVELENGTH ALPHA2=")) {
      list_wavelength(" -> K-Alpha2 wavelength: ", value_columns(line, 22));
    } else if (starts(line, "##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
      list_wavelength(" -> Ratio K-Alpha2/K-Alpha1: ", value_columns(line, 34));
    } else if (starts(line, "## FIRSTX=")) {
      data_file::first_real(value_columns(line, 11), Thmin(p));
      listing(" -> Initial angle: " + fixfmt::F(Thmin(p), 10, 5));
    } else if (starts(line, "## LASTX= ")) {
      data_file::first_real(value_columns(line, 11), Thmax(p));
      listing(" -> Final   angle: " + fixfmt::F(Thmax(p), 10, 5));
    } else if (starts(line, "## DELTAX=")) {
      data_file::first_real(value_columns(line, 11), Step(p));
      listing(" -> Scan step size: " + fixfmt::F(Step(p), 10, 6));
    } else if (starts(line, "## NPOINTS=")) {
      int n = NPTS(p);
      if (first_free_int(value_columns(line, 12), n)) {
        data_file::check_point_limit(n);
        NPTS(p) = n;
        npoints_given = true;
      }
      listing(" -> No. of points: " + fixfmt::I(NPTS(p), 5));
    } else if (starts(line, "## XYDATA= X++<Y..Y>")) {
      // Five intensities a line, the line's x being that of its first; every stated point is
      // kept (the last line may hold fewer than five of them).
      if (!npoints_given) data_file::stop("the data block comes before the ## NPOINTS= line");
      if (NPTS(p) < 1) data_file::stop("## NPOINTS= gives no point");
      data_file::check_step(Step(p), "the ## DELTAX= line");
      const int n = NPTS(p);
      std::vector<double> v(6);
      Targets t;
      for (double& x : v) t.emplace_back(&x);
      for (int first = 1; first <= n; first += 5) {
        data_file::read_fixed_line("(f9.3,1x,5f11.3)", t,
                                   "the data line of point " + std::to_string(first) + " of " + std::to_string(n));
        for (int j = 0; j < 5 && first + j <= n; ++j) {
          TXV(first + j, p) = v[0] + j * Step(p);
          Y(first + j, p) = v[static_cast<std::size_t>(j) + 1];
        }
      }
    }
  }
  count_variances(p);
}

// ---- UDF ----

void Read_UDF_Data(int p) {
  listing(" ");
  listing(" => Reading a profile DATA file in format: PANalytical-UDF");
  Constant_Step(p) = 1;
  bool step_given = false;
  std::string line;
  for (;;) {
    if (!data_file::next_line(line)) header_end(" Error reading a profile UDF-DATA file: end of file!");
    if (starts(line, "RawScan")) break;
    if (starts(line, "SampleIdent,")) {
      listing(" -> Sample Identification: " + fixfmt::trimmed(column_range(line, 13, 132)));
    } else if (starts(line, "LabdaAlpha1,")) {
      list_wavelength(" -> K-Alpha1 wavelength: ", value_columns(line, 23, 2));
    } else if (starts(line, "LabdaAlpha2,")) {
      list_wavelength(" -> K-Alpha2 wavelength: ", value_columns(line, 23, 2));
    } else if (starts(line, "RatioAlpha21,")) {
      list_wavelength(" -> Ratio K-Alpha2/K-Alpha1: ", value_columns(line, 14, 2));
    } else if (starts(line, "DataAngleRange,")) {
      const std::string_view work = value_columns(line, 16, 2);
      const std::size_t comma = work.find(',');
      data_file::first_real(work.substr(0, comma), Thmin(p));
      if (comma != std::string_view::npos) data_file::first_real(work.substr(comma + 1), Thmax(p));
      listing(" -> Data angle range: " + fixfmt::F(Thmin(p), 10, 5) + fixfmt::F(Thmax(p), 10, 5));
    } else if (starts(line, "ScanStepSize,")) {
      data_file::first_real(value_columns(line, 14, 2), Step(p));
      listing(" -> Scan step size: " + fixfmt::F(Step(p), 10, 6));
      data_file::check_step(Step(p), "the ScanStepSize line");
      const long long n = data_file::points_on_step(Thmin(p), Step(p), Thmax(p), 1.2);
      listing(" -> No. of points: " + fixfmt::I(n, 5));
      if (n < 1) data_file::stop("the angle range and the step give no point");
      data_file::check_point_limit(n);
      NPTS(p) = static_cast<int>(n);
      step_given = true;
    }
  }
  if (!step_given) data_file::stop("the header has no ScanStepSize line");
  data_file::read_fixed_records(NPTS(p), 8, "f8.0,1x", [p](int i, Targets& t) { t.emplace_back(&Y(i, p)); },
                                "the counts");
  count_variances(p);
  for (int i = 1; i <= NPTS(p); ++i) TXV(i, p) = Thmin(p) + (i - 1) * Step(p);
}

// ---- CSV ----

void Read_CSV_Data(int p) {
  listing(" ");
  listing(" => Reading a profile DATA file in format: Philips_Xcelerator (csv)");
  Constant_Step(p) = 0;
  long long declared = -1;  // "No. of points"; without it the data run to the end of the file
  std::string line;
  // The value of a key line: the text after the comma that follows the key.
  auto value = [&line](std::string_view key) {
    const std::size_t comma = line.find(',', key.size());
    return comma == std::string::npos ? std::string_view{} : value_columns(line, comma + 2);
  };
  // A file that starts with a scan point has no header: every line is a point.
  std::vector<double> xy(2);
  const bool got = data_file::next_line(line);
  const bool headerless = got && scan_point(line, xy);
  if (got) data_file::push_back(line);
  for (; !headerless;) {
    if (!data_file::next_line(line)) header_end(" Error reading a profile CSV-DATA file: end of file!");
    if (starts(line, "[Scan points]")) break;
    if (starts(line, "Title 1")) {
      listing(" -> Title of data file: " + fixfmt::trimmed(value("Title 1")));
    } else if (starts(line, "K-Alpha1 wavelength")) {
      list_wavelength(" -> K-Alpha1 wavelength: ", value("K-Alpha1 wavelength"));
    } else if (starts(line, "K-Alpha2 wavelength")) {
      list_wavelength(" -> K-Alpha2 wavelength: ", value("K-Alpha2 wavelength"));
    } else if (starts(line, "Ratio K-Alpha2/K-Alpha1")) {
      list_wavelength(" -> Ratio K-Alpha2/K-Alpha1: ", value("Ratio K-Alpha2/K-Alpha1"));
    } else if (starts(line, "Data angle range")) {
      std::vector<double> r(2);
      if (!data_file::reals(value("Data angle range"), r)) data_file::stop("the data angle range is not two numbers");
      Thmin(p) = r[0];
      Thmax(p) = r[1];
      listing(" -> Data angle range: " + fixfmt::F(Thmin(p), 10, 5) + fixfmt::F(Thmax(p), 10, 5));
    } else if (starts(line, "Scan step size")) {
      if (data_file::first_real(value("Scan step size"), Step(p))) data_file::check_step(Step(p), "the scan step size");
      listing(" -> Scan step size: " + fixfmt::F(Step(p), 10, 6));
    } else if (starts(line, "No. of points")) {
      int n = 0;
      if (first_free_int(value("No. of points"), n)) {
        data_file::check_point_limit(n);
        declared = n;
        NPTS(p) = n;
      }
      listing(" -> No. of points: " + fixfmt::I(NPTS(p), 5));
    }
  }
  // The column heading.
  if (!headerless && !data_file::next_line(line)) {
    if (declared > 0) data_file::stop("the file ends before its scan points");
    return;
  }
  const int max_point = Run_Dimensions.MaxPOINT;
  int n = 0;
  while (declared < 0 || n < declared) {
    if (!data_file::next_line(line)) {
      if (declared < 0) break;
      data_file::stop("\"No. of points\" announces " + std::to_string(declared) + " points, the file holds " +
                      std::to_string(n));
    }
    if (declared < 0 && fixfmt::trim_right(line).empty()) break;
    std::vector<double> xy(2);
    if (!scan_point(line, xy)) data_file::stop("a scan point is not an angle and an intensity");
    if (n + 1 > max_point) data_file::check_point_limit(n + 1);
    ++n;
    TXV(n, p) = xy[0];
    Y(n, p) = xy[1];
  }
  if (n < 1) data_file::stop("the file holds no scan point");
  NPTS(p) = n;
  if (headerless) {
    if (n < 2) data_file::stop("the file holds a single scan point");
    Thmin(p) = TXV(1, p);
    Thmax(p) = TXV(n, p);
    Step(p) = (Thmax(p) - Thmin(p)) / (n - 1);
  }
  count_variances(p);
}

}  // namespace tavrel
