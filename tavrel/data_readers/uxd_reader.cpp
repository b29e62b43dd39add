#include "tavrel/data_readers/uxd_reader.h"

#include <string>
#include <string_view>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/data_file_support.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "patterns/ksx_layout_uxd.h"

namespace tavrel {

namespace {

namespace pl = KSX_Pattern_Layouts;

constexpr const char* Uxd_Error = " Error on Socabim UXD Intensity file, check your instr parameter! ";

// Stops the run on a fault of the parser, with the file and the line.
[[noreturn]] void stop_on(job::Refinement_Job& J, const pl::Layout_Failure& f) {
  using C = pl::Failure_Code;
  switch (f.code) {
    case C::End_Of_File:
      data_file::stop_at(J, f.line,
                         f.key == "_COUNTS"        ? "the heading: the file ends here"
                         : f.key == "column names" ? "the line after the block keyword: the file ends here"
                                                   : "the first data line: the file ends here",
                         Uxd_Error);
    case C::Bad_Value:
      data_file::stop_at(J, f.line,
                         f.key == "_STEPCOUNT" ? "the _STEPCOUNT value is not an integer"
                                               : "the value of the keyword line is not a number",
                         Uxd_Error);
    case C::Bad_Step:
      data_file::stop_at(J, f.line, "the step (_STEPSIZE) is zero or negative", Uxd_Error);
    case C::Not_Finite:
      data_file::stop_at(J, f.line, "\"" + f.key + "\" is not a finite number");
    case C::Too_Few_Points:
      data_file::stop_at(J, f.line, "the data block holds no intensity", Uxd_Error);
    default:
      data_file::stop_at(J, f.line, f.detail, Uxd_Error);
  }
}

}  // namespace

int Count_Line_Items(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return 1;
  const std::string_view t = text.substr(first);
  int count = 1;
  for (std::size_t j = 1; j < t.size(); ++j)
    if (t[j] != ' ' && t[j - 1] == ' ') ++count;
  return count;
}

void Read_UXD_Data(job::Refinement_Job& J, int p) {
  data_file::listing(" ");
  data_file::listing(" => Reading intensity in a UXD file, the heading of the file is written below:");
  data_file::listing(" ");

  KSX_Pattern_Layouts::Line_Source& source = data_file::source(J);
  // The heading is listed as it is read; a _STEPCOUNT beyond the room for the points stops the
  // run at its line. Otherwise _STEPCOUNT is only that room: the data block ends at the file's
  // end or an unreadable line, and the points read so far make the pattern. The start is
  // "_START" or "2THETA ", not "_2THETA".
  std::size_t listed = 0;
  auto list_heading = [&](const std::vector<std::string>& header) {
    for (; listed < header.size(); ++listed) data_file::listing("    " + header[listed]);
  };
  const pl::Uxd_Scan scan = pl::read_uxd(
      source, true, false,
      [&](const pl::Uxd_Scan& so_far) {
        list_heading(so_far.pattern.header);
        data_file::check_point_limit(J, *so_far.step_count);
      },
      true);
  const pl::Layout_Result& r = scan.pattern;
  list_heading(r.header);
  if (!r.ok()) stop_on(J, r.failure);

  // A file without start or step keeps the control file's.
  if (scan.has_start) J.Control.Thmin(p) = r.xmin;
  if (scan.has_step) J.Control.Step(p) = r.step;
  // A step of 0 puts every point at Thmin, and the point index of a position divides by the step
  // (no finite index, an undefined conversion): such a file stops here.
  if (J.Control.Step(p) == 0.0) data_file::stop_at(J, scan.block_line, "the step (_STEPSIZE) is zero", Uxd_Error);
  // Only the 2-theta block of rates is turned into counts; a _CPS block is taken as it stands.
  const bool per_second = scan.block == pl::Uxd_Block::Theta_Cps;
  if (per_second && !r.count_time)
    data_file::stop_at(J, scan.block_line, "counts per second without a _STEPTIME line", Uxd_Error);
  const double step_time = r.count_time.value_or(1.0);

  const long long n = static_cast<long long>(r.points());
  if (n > J.Run_Dimensions.MaxPOINT) data_file::check_point_limit(J, n);
  const int np = static_cast<int>(n);
  J.Control.NPTS(p) = np;
  J.Control.Thmax(p) = J.Control.Thmin(p) + (np - 1) * J.Control.Step(p);
  for (int i = 1; i <= np; ++i) {
    const double y = r.y[static_cast<std::size_t>(i - 1)];
    J.Arrays.Y(i, p) = per_second ? y * step_time : y;
    J.Arrays.VAR(i, p) = J.Arrays.Y(i, p);
  }
  for (int i = 1; i <= J.Run_Dimensions.MaxPOINT; ++i)
    if (J.Arrays.VAR(i, p) <= 1.0e-5) J.Arrays.VAR(i, p) = 1.0;
}

}  // namespace tavrel
