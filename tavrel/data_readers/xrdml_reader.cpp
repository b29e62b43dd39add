// The XRDML reader: the first 2Theta scan of the open data file, read line by line by its tags
// (start and end positions, then the list of counts) into the pattern's arrays.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/data_file_support.h"
#include "tavrel/data_readers/panalytical_readers.h"
#include "tavrel/data_readers/uxd_reader.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"

namespace tavrel {

namespace {

constexpr const char* Prefix = " Error reading a profile XRDML-DATA file: ";
constexpr std::size_t Buffer_Length = 256000;
constexpr std::size_t npos = std::string::npos;

// The reader's message, then the data file and its line named, and the stop " Program
// interrupted".
[[noreturn]] void xrdml_stop(job::Refinement_Job& J, const std::string& message, const std::string& what) {
  Write_Message(J, Prefix + message);
  data_file::stop(J, what, " Program interrupted");
}

// Reads lines (each kept to the buffer length) until one contains tag; the end of the file
// stops with message.
void line_with(job::Refinement_Job& J, std::string& line, const std::string& tag, const std::string& message) {
  for (;;) {
    if (!data_file::next_line(J, line)) xrdml_stop(J, message, "no line with " + tag);
    if (line.size() > Buffer_Length) line.resize(Buffer_Length);
    if (line.find(tag) != npos) return;
  }
}

// The text between open and close on the line (to its end without close).
std::string between(const std::string& line, const std::string& open, const std::string& close) {
  const std::size_t from = line.find(open) + open.size();
  const std::size_t to = line.find(close, from);
  return line.substr(from, to == npos ? npos : to - from);
}

// A position read in free format; an unreadable one leaves the field as it was.
void read_position(job::Refinement_Job& J, const std::string& text, double& field) {
  double v = 0.0;
  if (data_file::first_real(J, text, v)) field = v;
}

}  // namespace

void Read_XRDML_Data(job::Refinement_Job& J, int p) {
  std::string line;
  line_with(J, line, "<positions axis=\"2Theta\" unit=\"deg\">", "end of file!");
  line_with(J, line, "<startPosition>", "<startPosition> string not found!");
  read_position(J, between(line, "<startPosition>", "</startPosition>"), J.Control.Thmin(p));
  line_with(J, line, "<endPosition>", "<endPosition> string not found!");
  read_position(J, between(line, "<endPosition>", "</endPosition>"), J.Control.Thmax(p));
  const std::string tag = "<intensities unit=\"counts\">";
  line_with(J, line, tag, tag + " string not found!");
  // Counts that run on over further lines are read up to the closing tag; a file that ends
  // before it has lost counts and stops.
  std::string counts = between(line, tag, "</intensities>");
  while (line.find("</intensities>", line.find(tag)) == npos) {
    if (!data_file::next_line(J, line)) xrdml_stop(J, "error reading the intensities", "the counts end without </intensities>");
    if (line.size() > Buffer_Length) line.resize(Buffer_Length);
    const std::size_t close = line.find("</intensities>");
    counts += " " + line.substr(0, close);
    if (close != npos) break;
  }
  if (counts.size() > Buffer_Length) counts.resize(Buffer_Length);
  counts.erase(0, std::min(counts.find_first_not_of(' '), counts.size()));
  const int n = Count_Line_Items(counts);
  data_file::check_point_limit(J, n);
  // A single count, or equal positions, give a step of 0 (the text's division by a count of
  // none): the point index of a position divides by the step, so such a scan stops (a
  // division by zero). Reversed positions give a negative step, taken as written.
  const double step = n > 1 ? (J.Control.Thmax(p) - J.Control.Thmin(p)) / (n - 1) : 0.0;
  if (!(std::isfinite(step) && step != 0.0)) data_file::stop(J, "the 2Theta start and end positions: the step is zero");
  std::vector<double> y(static_cast<std::size_t>(n));
  if (!data_file::reals(J, counts, y)) xrdml_stop(J, "error reading the intensities", "the counts");
  J.Control.NPTS(p) = n;
  J.Control.Step(p) = step;
  for (int i = 1; i <= n; ++i) {
    const double c = y[static_cast<std::size_t>(i - 1)];
    J.Arrays.Y(i, p) = c;
    J.Arrays.VAR(i, p) = c > 1.0e-5 ? c : 1.0;
    J.Arrays.TXV(i, p) = J.Control.Thmin(p) + (i - 1) * step;
  }
}

}  // namespace tavrel
