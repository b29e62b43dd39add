// The parsers of the multi-analyser, seven-module, 400/800-cell and "FILE" header raw scans.
#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>

#include "patterns/ksx_layout_columns.h"
#include "patterns/ksx_layout_multidetector.h"

namespace KSX_Pattern_Layouts {
namespace {

constexpr std::size_t Record_Width = 132;  // the lines of these files hold at most 132 characters

std::string_view cut(std::string_view line, std::size_t width) { return line.substr(0, std::min(line.size(), width)); }

// Whether the items of the line at the given places (0-based) are integers, as a free-format
// read into integers takes them; bad is the first that is not.
bool integers_at(std::string_view line, std::initializer_list<std::size_t> places, std::string_view& bad) {
  std::string_view item;
  int v = 0;
  for (std::size_t k = 0; next_item(line, item); ++k)
    if (std::find(places.begin(), places.end(), k) != places.end() && !scan_int(item, v)) {
      bad = item;
      return false;
    }
  return true;
}

// Skips header lines; false (and the failure) when the file ends first.
bool skip_header(Line_Source& in, int lines, Layout_Failure& failure) {
  std::string_view line;
  for (int k = 0; k < lines; ++k)
    if (!in.next(line)) return fail(failure, Failure_Code::End_Of_File, in.line_number() + 1, "header");
  return true;
}

// Numbers read in free format over as many lines as needed, each record starting on a new line;
// the lines are read whole, as a free-format read of the file takes them.
class Records {
 public:
  explicit Records(Line_Source& in) : in_(in) {}
  enum class Got { Record, End, Bad };
  // Reads values.size() numbers; End when the file ends first, Bad at an item that is no number
  // (bad_item and line() tell which), or not an integer where the first integers items stand.
  Got read(std::span<double> values, std::size_t integers = 0) {
    rest_ = {};  // the rest of the line before is dropped
    std::size_t got = 0;
    std::string_view item;
    while (got < values.size()) {
      if (!next_item(rest_, item)) {
        std::string_view line;
        if (!in_.next(line)) return Got::End;
        rest_ = line;
        continue;
      }
      int whole = 0;
      if (scan_real(item, values[got]) != Scan::OK || (got < integers && !scan_int(item, whole))) {
        bad_item = std::string(item);
        return Got::Bad;
      }
      ++got;
    }
    return Got::Record;
  }
  int line() const { return in_.line_number(); }
  std::string bad_item;

 private:
  Line_Source& in_;
  std::string_view rest_;
};

// The first number of a text in free format.
bool first_number(std::string_view text, double& v) {
  std::string_view item;
  return next_item(text, item) && scan_real(item, v) == Scan::OK;
}

}  // namespace

Analyser_Scan read_analyser_scan(Line_Source& in) { return read_analyser_scan_counted(in, {}); }

Analyser_Scan read_analyser_scan_counted(Line_Source& in, const std::function<int(std::string_view)>& count_columns) {
  Analyser_Scan s;
  std::string_view line;
  if (!in.next(line)) {
    fail(s.failure, Failure_Code::End_Of_File, 1, "first line");
    return s;
  }
  line = cut(line, Record_Width);
  if (trimmed(line).empty()) {
    fail(s.failure, Failure_Code::Bad_Layout, in.line_number(), "blank");
    return s;
  }
  s.columns = count_columns ? count_columns(line) : static_cast<int>(count_items(line));
  if (s.columns < 7) {
    fail(s.failure, Failure_Code::Bad_Layout, in.line_number(), "analysers");
    return s;
  }
  in.back();
  const auto columns = static_cast<std::size_t>(s.columns);
  s.analysers.resize(columns - 6);
  std::vector<double> v(columns);
  while (in.next(line)) {
    line = cut(line, Record_Width);
    if (!line.empty() && line[0] == '#') continue;
    const Items_Read r = scan_reals(line, v);
    if (r.count < columns) {
      if (r.status == Scan::OK) break;  // a shorter line of numbers ends the scan
      fail(s.failure, Failure_Code::Bad_Value, in.line_number(), "item", std::string(r.bad));
      return s;
    }
    // x, an integer, a real, an integer, the counts, an integer, an integer.
    if (std::string_view bad; !integers_at(line, {1, 3, columns - 2, columns - 1}, bad)) {
      fail(s.failure, Failure_Code::Bad_Value, in.line_number(), "item", std::string(bad));
      return s;
    }
    for (std::size_t j = 0; j < s.analysers.size(); ++j) {
      s.analysers[j].x.push_back(v[0]);
      s.analysers[j].y.push_back(v[4 + j]);
    }
  }
  return s;
}

Module_Scan read_module_scan(Line_Source& in) {
  Module_Scan s;
  s.counters.resize(Module_Counters);
  if (!skip_header(in, 7, s.failure)) return s;
  Records records(in);
  double angles[9], counts[Module_Counters];
  for (;;) {
    Records::Got got = records.read(angles, 1);  // an integer, a real and the seven angles
    const int angle_line = records.line();
    if (got == Records::Got::Record) got = records.read(counts);
    if (got == Records::Got::End) return s;
    if (got == Records::Got::Bad) {
      fail(s.failure, Failure_Code::Bad_Value, records.line(), "item", records.bad_item);
      return s;
    }
    // The first module's angle is checked once the step's counts are read.
    if (angles[2] > 360.0) {
      fail(s.failure, Failure_Code::Bad_Value, angle_line, "2theta");
      return s;
    }
    for (int m = 0; m < 7; ++m)
      for (int j = 0; j < 10; ++j) {
        Layout_Result& c = s.counters[static_cast<std::size_t>(10 * m + j)];
        c.x.push_back(angles[2 + m] + 2.0 * j);
        c.y.push_back(counts[10 * m + j]);
      }
  }
}

Cell_Scan read_cell_scan(Line_Source& in) {
  Cell_Scan s;
  Layout_Result& p = s.pattern;
  std::string_view line;
  std::string header[7];
  for (std::string& h : header) {
    if (!in.next(line)) {
      fail(s.failure, Failure_Code::End_Of_File, in.line_number() + 1, "header");
      return s;
    }
    h = cut(line, Record_Width);
    p.header.push_back(h);
    if (p.header.size() == 1) {
      // The title: the first 70 characters of line 1 without their trailing blanks (leading ones
      // kept), taken as soon as line 1 is read.
      p.title = h.substr(0, std::min<std::size_t>(70, h.size()));
      p.title.erase(p.title.find_last_not_of(' ') + 1);
    }
  }
  while (in.next(line)) {
    line = cut(line, Record_Width);
    long long unused = 0;  // columns 1 to 3: an integer field, read though not used
    if (!fixed_int(line, 1, 3, unused)) {
      fail(s.failure, Failure_Code::Bad_Value, in.line_number(), "cell");
      return s;
    }
    for (std::size_t j = 0; j < 8; ++j) {
      double v = 0.0;
      if (fixed_real(line, 4 + 9 * j, 9, 0, v) != Scan::OK) {
        fail(s.failure, Failure_Code::Bad_Value, in.line_number(), "cell");
        return s;
      }
      p.y.push_back(v);
    }
    s.cells_read = p.y.size();
  }
  const std::size_t n = p.y.size();
  double x1 = 0.0, v = 0.0;
  if (n == 400) {
    p.step = 0.2;
    if (header[6].size() < 19 || !first_number(std::string_view(header[6]).substr(18, 7), v)) {
      fail(s.failure, Failure_Code::Bad_Value, 7, "first angle");
      return s;
    }
    x1 = (v + 343.0 - 22300.0) / 100.0;
  } else if (n == 800) {
    p.step = 0.1;
    const std::size_t key = header[5].find("DETEC. MOVE");
    if (key == std::string::npos || header[5].size() <= key + 12 ||
        !first_number(std::string_view(header[5]).substr(key + 12, 8), v)) {
      fail(s.failure, Failure_Code::Bad_Value, 6, "DETEC. MOVE");
      return s;
    }
    x1 = v / 100.0;
  } else {
    fail(s.failure, Failure_Code::Count_Mismatch, 0, "cells", std::to_string(n));
    return s;
  }
  p.constant_step = true;
  p.xmin = x1;
  p.x.resize(n);
  double r = 0.0;
  for (std::size_t i = 0; i < n; ++i, r += 1.0) p.x[i] = x1 + r * p.step;
  p.xmax = p.x.back();
  return s;
}

File_Header_Scan read_file_header_scan(Line_Source& in) {
  File_Header_Scan s;
  std::string_view line;
  for (;;) {
    if (!in.next(line)) {
      fail(s.failure, Failure_Code::Missing_Key, in.line_number() + 1, "FILE");
      return s;
    }
    if (line.starts_with("FILE")) break;
  }
  if (!skip_header(in, 6, s.failure)) return s;
  // Each step is x, three integers and the count, read in free format from the line as it
  // stands; a blank line holds no step. A line of fewer than five numbers is refused: read on into
  // the next line, as a free-format read does, its step would take its count from the next step
  // and drop the rest of that line, and the load would end as a success with a step that is not
  // in the file (a failure reported as success).
  double v[5];
  while (in.next(line)) {
    if (trimmed(line).empty()) continue;
    std::string_view bad;
    if (scan_reals(line, v).count < 5 || !integers_at(line, {1, 2, 3}, bad)) {
      fail(s.failure, Failure_Code::Bad_Value, in.line_number(), "step");
      return s;
    }
    s.pattern.x.push_back(v[0] * 0.01);
    s.pattern.y.push_back(v[4]);
  }
  return s;
}

}  // namespace KSX_Pattern_Layouts
