#include "tavrel/data_readers/uxd_reader.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/data_file_support.h"
#include "tavrel/data_readers/free_format_input.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr const char* Uxd_Error = " Error on Socabim UXD Intensity file, check your instr parameter! ";

bool starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

std::string need_line(const char* what) {
  std::string line;
  if (!data_file::next_line(line)) data_file::stop(std::string(what) + ": the file ends here", Uxd_Error);
  return line;
}

// The value of a keyword line: the text after its first "=", read as one real; false when the
// line has no "=" or nothing after it.
bool keyword_value(const std::string& line, double& value) {
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  const std::string_view text = fixfmt::trim_right(std::string_view(line).substr(eq + 1));
  if (text.find_first_not_of(' ') == std::string_view::npos) return false;
  if (!data_file::first_real(text, value)) data_file::stop("the value of the keyword line is not a number", Uxd_Error);
  return true;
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

void Read_UXD_Data(int p) {
  data_file::listing(" ");
  data_file::listing(" => Reading intensity in a UXD file, the heading of the file is written below:");
  data_file::listing(" ");

  bool two_theta = false, per_second = false, time_given = false;
  double step_time = 1.0, value = 0.0;
  long long declared = -1;  // the _STEPCOUNT value
  for (;;) {
    const std::string line = need_line("the heading");
    data_file::listing("    " + line);
    const bool block = starts(line, "_COUNTS") || starts(line, "_CPS") || starts(line, "_2THETACOUNTS") ||
                       starts(line, "_2THETACPS");
    if (block) {
      two_theta = starts(line, "_2THETA");
      per_second = starts(line, "_2THETACPS");
      if (line.find('=') != std::string::npos) need_line("the line after the block keyword");
      break;
    }
    if (starts(line, "2THETA ") || starts(line, "_START")) {
      if (keyword_value(line, value)) Thmin(p) = value;
    } else if (starts(line, "_STEPSIZE")) {
      if (keyword_value(line, value)) Step(p) = value;
    } else if (starts(line, "_STEPTIME")) {
      if (keyword_value(line, value)) step_time = value, time_given = true;
    } else if (starts(line, "_STEPCOUNT")) {
      if (keyword_value(line, value)) {
        if (value != static_cast<double>(static_cast<long long>(value)))
          data_file::stop("the _STEPCOUNT value is not an integer", Uxd_Error);
        declared = static_cast<long long>(value);
        data_file::check_point_limit(declared);
        NPTS(p) = static_cast<int>(declared);
      }
    }
  }
  if (!(Step(p) > 0.0)) data_file::stop("the step (_STEPSIZE) is zero or negative", Uxd_Error);
  if (per_second && !time_given) data_file::stop("counts per second without a _STEPTIME line", Uxd_Error);

  // The layout of the data block, from its first line.
  const std::string probe = need_line("the first data line");
  char sep = 0;
  for (char c : {'\t', ';', ','})
    if (probe.find(c) != std::string::npos) {
      sep = c;
      break;
    }
  const long long seps = sep ? std::count(probe.begin(), probe.end(), sep) : 0;
  data_file::push_back(probe);

  const int max_point = Run_Dimensions.MaxPOINT;
  long long n = 0;
  auto store = [&](double y) {
    if (n + 1 > max_point) data_file::check_point_limit(n + 1);
    ++n;
    Y(static_cast<int>(n), p) = y;
  };
  std::string line;
  bool more = true;
  while (more && data_file::next_line(line)) {
    if (!sep) {
      const int m = Count_Line_Items(line) - (two_theta ? 1 : 0);
      std::vector<double> v(static_cast<std::size_t>(std::max(m, 0) + (two_theta ? 1 : 0)));
      if (m < 1 || !data_file::reals(line, v)) break;  // the data end; the points before stay
      for (std::size_t k = two_theta ? 1 : 0; k < v.size(); ++k) store(v[k]);
      continue;
    }
    // Fields between separators, at most as many as the first line has; an empty last field
    // (a separator closing the line) holds no value.
    std::vector<std::string_view> fields;
    std::string_view rest(line);
    for (long long k = 0; k < seps; ++k) {
      const std::size_t at = rest.find(sep);
      if (at == std::string_view::npos) break;
      fields.push_back(rest.substr(0, at));
      rest = rest.substr(at + 1);
    }
    if (fixfmt::trim_right(rest).find_first_not_of(' ') != std::string_view::npos || fields.empty())
      fields.push_back(rest);
    for (std::size_t k = 0; k < fields.size(); ++k) {
      double y = 0.0;
      if (!data_file::first_real(fields[k], y)) {
        more = false;
        break;
      }
      if (k > 0 || !two_theta) store(y);
    }
  }

  if (n < 1) data_file::stop("the data block holds no intensity", Uxd_Error);
  if (declared >= 0 && n < declared)
    data_file::stop("_STEPCOUNT announces " + std::to_string(declared) + " points, the data block holds " +
                        std::to_string(n),
                    Uxd_Error);
  const int np = static_cast<int>(n);
  NPTS(p) = np;
  Thmax(p) = Thmin(p) + (np - 1) * Step(p);
  if (per_second)
    for (int i = 1; i <= np; ++i) Y(i, p) *= step_time;
  for (int i = 1; i <= np; ++i) VAR(i, p) = Y(i, p);
  for (int i = 1; i <= max_point; ++i)
    if (VAR(i, p) <= 1.0e-5) VAR(i, p) = 1.0;
}

}  // namespace tavrel
