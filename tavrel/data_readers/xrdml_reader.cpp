// The XRDML reader: the first 2Theta scan of the file (ksx_layout_xrdml.h) read from the open
// data file into the pattern's arrays, with this program's messages and variances.
#include <string>
#include <string_view>

#include "patterns/ksx_layout_xrdml.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/data_file_support.h"
#include "tavrel/data_readers/panalytical_readers.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"

namespace tavrel {

namespace {

namespace pl = KSX_Pattern_Layouts;

constexpr const char* Prefix = " Error reading a profile XRDML-DATA file: ";
constexpr const char* Interrupted = " Program interrupted";

// The message of the XRDML reader, then the file, the line and what was wrong.
[[noreturn]] void xrdml_stop(job::Refinement_Job& J, const pl::Layout_Failure& f, const std::string& message, const std::string& what) {
  Write_Message(J, Prefix + message);
  data_file::stop_at(J, f.line, what, Interrupted);
}

// Stops on the parser's failure with this reader's texts.
[[noreturn]] void stop_on(job::Refinement_Job& J, const pl::Layout_Failure& f) {
  using pl::Failure_Code;
  const std::string tag = "<" + f.key + ">";
  auto stop = [&J, &f](const std::string& message, const std::string& what) { xrdml_stop(J, f, message, what); };
  switch (f.code) {
    case Failure_Code::Bad_Layout:
      Write_Message(J, std::string(Prefix) + "end of file!");
      data_file::stop_in_file(J, "not well-formed XML at line " + std::to_string(f.line) + f.detail.substr(f.detail.find(':')),
                              Interrupted);
    case Failure_Code::Not_Finite:
      data_file::stop_at(J, f.line, f.detail.substr(0, f.detail.find(' ')) + ": \"" + f.key + "\" is not a finite number",
                         Interrupted);
    case Failure_Code::Missing_Key:
      if (f.key == "positions") stop("end of file!", "no <positions axis=\"2Theta\"> element");
      if (f.key == "intensities") stop("<intensities unit=\"counts\"> string not found!", f.detail);
      xrdml_stop(J, f, tag + " string not found!", f.detail);
    case Failure_Code::Bad_Step:
      if (f.key == "endPosition") data_file::stop_at(J, f.line, "the 2Theta start and end positions: the step is zero or negative");
      data_file::stop_at(J, f.line, f.detail + " (a zero or negative step)");
    default:
      if (f.key == "listPositions") stop("<startPosition> string not found!", f.detail);
      if (f.key == "startPosition" || f.key == "endPosition" || f.key == "commonCountingTime" || f.key == "kAlpha1" ||
          f.key == "kAlpha2" || f.key == "ratioKAlpha2KAlpha1")
        stop(tag + " string not found!", f.detail);
      xrdml_stop(J, f, "error reading the intensities", f.detail);
  }
}

}  // namespace

void Read_XRDML_Data(job::Refinement_Job& J, int p) {
  KSX_Pattern_Layouts::Line_Source& source = data_file::source(J);
  const pl::Xrdml_Scan scan = pl::read_xrdml(source);
  const pl::Layout_Result& r = scan.result;
  if (r.failure.code == pl::Failure_Code::Too_Few_Points || r.ok())
    data_file::check_point_limit(J, static_cast<long long>(r.points()));
  if (!r.ok()) stop_on(J, r.failure);
  const int n = static_cast<int>(r.points());
  J.Control.NPTS(p) = n;
  if (!r.constant_step) J.Control.Constant_Step(p) = 0;  // listed positions
  J.Control.Thmin(p) = r.xmin;
  J.Control.Thmax(p) = r.xmax;
  J.Control.Step(p) = r.step;
  // A count c scaled by the factor a (1 without factors): intensity c a, variance c a^2 (a count
  // at or below 1e-5 takes the variance of one count).
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    const double c = scan.counted(k), a = scan.factor(k);
    J.Arrays.TXV(i, p) = r.x[k];
    J.Arrays.Y(i, p) = r.y[k];
    J.Arrays.VAR(i, p) = (c > 1.0e-5 ? c : 1.0) * a * a;
  }
}

}  // namespace tavrel
