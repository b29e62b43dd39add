// The CPI and Rigaku text layouts.
#include "patterns/ksx_layout_cpi_rigaku.h"

#include <algorithm>
#include <vector>

#include "text/fixed_format.h"

namespace KSX_Pattern_Layouts {

namespace {

// The first number of a text; false when its first item is no finite number (or it has none).
bool first_number(std::string_view text, double& v) {
  std::string_view item;
  return next_item(text, item) && scan_real(item, v) == Scan::OK;
}

// The line after the last one read is missing: the file ends there.
bool ends(Line_Source& source, Layout_Failure& failure, std::string key) {
  return fail(failure, Failure_Code::End_Of_File, source.line_number() + 1, std::move(key));
}

// A header value that does not read is kept as a fault of its line; the header goes on.
void header_value(std::string_view value, std::optional<double>& target, std::string_view key, int line,
                  std::vector<Layout_Failure>& bad) {
  double v = 0.0;
  if (first_number(value, v)) {
    target = v;
    return;
  }
  bad.push_back(Layout_Failure{Failure_Code::Bad_Value, line, std::string(key), {}});
}

bool comment_or_blank(std::string_view line) {
  return trimmed(line).empty() || line[0] == '!' || line[0] == '#';
}

// Whether the data part reads a left-adjusted line as a point: a line holding a letter (an
// exponent too) is no data line.
bool point_line(std::string_view line) {
  return !comment_or_blank(line) &&
         std::none_of(line.begin(), line.end(), [](char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); });
}

// Whether a line that the data part reads as a point follows the line read last.
bool point_line_follows(Buffer_Source& source) {
  const Line_Source::Mark at = source.mark();
  std::string_view raw;
  bool found = false;
  while (!found && source.next(raw)) found = point_line(left_adjusted(raw));
  source.rewind(at);
  return found;
}

}  // namespace

bool read_cpi_header(Line_Source& source, Cpi_Part part, Cpi_Header& header, Layout_Failure& failure) {
  struct Field {
    const char* key;
    double* value;
  };
  const std::vector<Field> fields =
      part == Cpi_Part::Range ? std::vector<Field>{{"comment", nullptr}, {"2Theta_min", &header.xmin}, {"2Theta_max", &header.xmax}}
      : part == Cpi_Part::Step ? std::vector<Field>{{"2theta_step", &header.step}}
                               : std::vector<Field>{{"target", nullptr}, {"wavelength", &header.wavelength}};
  std::string_view line;
  for (const Field& f : fields) {
    // The comment and target lines are read as text, the values in free format.
    if (!(f.value ? next_filled_line(source, line) : source.next(line))) return ends(source, failure, f.key);
    if (f.value && !first_number(line, *f.value)) return fail(failure, Failure_Code::Bad_Value, source.line_number(), f.key);
  }
  if (part != Cpi_Part::Rest) return true;
  for (;;) {
    if (!source.next(line)) return ends(source, failure, "SCANDATA");
    if (line.substr(0, 8) == "SCANDATA") return true;
  }
}

bool read_cpi_counts(Line_Source& source, std::size_t n, std::vector<double>& y, Layout_Failure& failure) {
  y.clear();
  y.reserve(reserve_for(static_cast<long long>(n)));
  std::string_view line;
  for (std::size_t i = 1; i <= n; ++i) {
    if (!next_filled_line(source, line)) return ends(source, failure, std::to_string(i));
    double v = 0.0;
    // A count that is no finite number is refused as well: the pattern would hold an intensity
    // of NaN or infinity (a plainly wrong result).
    if (!first_number(line, v)) return fail(failure, Failure_Code::Bad_Value, source.line_number(), "count");
    y.push_back(v);
  }
  return true;
}

bool read_rigaku_text(Buffer_Source& source, Rigaku_Text& text, Layout_Failure& failure, std::size_t max_points) {
  std::string_view raw;
  bool header_done = false;
  while (!header_done) {
    if (!source.next(raw)) {
      source.rewind();  // no Step line: every line may be a point
      break;
    }
    const std::string_view line = left_adjusted(raw.substr(0, 256));  // a header line is read into 256 characters
    if (trimmed(line).empty()) continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab < 1) continue;
    const std::string_view key = trimmed(line.substr(0, tab));
    const std::string_view value = line.substr(tab + 1);
    if (key == "Sample") {
      text.sample = fixfmt::trimmed(value);  // taken whole: leading blanks kept, trailing ones dropped
    } else if (key == "Start") {
      header_value(value, text.start, key, source.line_number(), text.bad_header_values);
    } else if (key == "Stop") {
      header_value(value, text.stop, key, source.line_number(), text.bad_header_values);
    } else if (key == "Step") {
      header_value(value, text.step, key, source.line_number(), text.bad_header_values);
      header_done = true;
    }
  }
  while (source.next(raw)) {
    const std::string_view line = left_adjusted(raw);
    if (!point_line(line)) continue;
    std::size_t sep = line.find('\t');
    if (sep == std::string_view::npos) sep = line.find(',');
    // A line whose y is missing (the line ends before it) ends the data there, the point
    // dropped, when no point line follows it. With point lines after it, it fails the load
    // rather than ending the data: those points would be dropped without a word (a failure
    // reported as success).
    double x = 0.0, y = 0.0;
    if (sep != std::string_view::npos && sep >= 1) {
      if (!first_number(line.substr(0, sep), x)) return fail(failure, Failure_Code::Bad_Value, source.line_number(), "X");
      std::string_view rest = line.substr(sep + 1), item;
      if (!next_item(rest, item) && !point_line_follows(source)) break;
      if (!first_number(line.substr(sep + 1), y)) return fail(failure, Failure_Code::Bad_Value, source.line_number(), "Y");
    } else {
      double v[2] = {};
      const Items_Read got = scan_reals(line, v);
      if (got.count == 1 && got.status == Scan::OK && !point_line_follows(source)) break;
      if (got.count < 2) return fail(failure, Failure_Code::Bad_Value, source.line_number(), "X and Y");
      x = v[0];
      y = v[1];
    }
    text.x.push_back(x);
    text.y.push_back(y);
    if (text.y.size() >= max_points) break;  // the reading stops when the count reaches the capacity
  }
  if (text.y.empty()) return fail(failure, Failure_Code::Too_Few_Points, source.line_number() + 1, "no point");
  return true;
}

bool read_rigaku_asc_header(Line_Source& source, Rigaku_Asc_Header& header, Layout_Failure& failure) {
  std::string_view raw;
  for (;;) {
    if (!source.next(raw)) return ends(source, failure, "*COUNT");
    const std::string_view line = left_adjusted(raw);
    if (trimmed(line).empty()) continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab < 1) continue;  // also an "*END" line without a TAB
    const std::string_view key = trimmed(line.substr(0, tab));
    // A key "*END..." or "*EOF..." ends the header; without a count before it the load fails,
    // since the data would be read with the count the store held (a plainly wrong result).
    if (key.substr(0, 4) == "*END" || key.substr(0, 4) == "*EOF")
      return fail(failure, Failure_Code::Missing_Key, source.line_number(), "no count");
    const std::size_t eq = line.find('=');
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
    const int at = source.line_number();
    auto& bad = header.bad_header_values;
    if (key == "*SAMPLE") {
      header.sample = fixfmt::trimmed(value);  // taken whole, as the text export's Sample
    } else if (key == "*WAVE_LENGTH1") {
      header_value(value, header.wavelength1, key, at, bad);
    } else if (key == "*WAVE_LENGTH2") {
      header_value(value, header.wavelength2, key, at, bad);
    } else if (key == "*START") {
      header_value(value, header.start, key, at, bad);
    } else if (key == "*STOP") {
      header_value(value, header.stop, key, at, bad);
    } else if (key == "*STEP") {
      header_value(value, header.step, key, at, bad);
    } else if (key == "*COUNT") {
      std::optional<double> c;
      header_value(value, c, key, at, bad);
      if (!c) continue;  // told as a bad header value; a later *COUNT line may give it
      // A negative count fails: the pattern would get a negative point count (a plainly wrong result).
      if (!(*c >= 0.0)) return fail(failure, Failure_Code::Bad_Value, at, "*COUNT");
      header.count = static_cast<long long>(std::min(*c, 2.0E9));
      return true;
    }
  }
}

bool read_rigaku_asc_counts(Line_Source& source, std::size_t count, std::vector<double>& y, Layout_Failure& failure,
                            const std::function<void(std::string_view)>& on_line) {
  y.clear();
  std::string_view raw;
  int end_line = 0;  // the line after the block: its *END line, or the one missing at the end of the file
  for (;;) {
    if (!source.next(raw)) {
      end_line = source.line_number() + 1;
      break;
    }
    const std::string_view line = left_adjusted(raw);
    if (comment_or_blank(line)) continue;
    if (line.substr(0, 4) == "*END") {
      end_line = source.line_number();
      break;
    }
    if (on_line) on_line(line);
    // Every value of the line is read, also those after a tab: a count of the line's
    // blank-separated fields would take a tab-separated line for one value, and the values after
    // the first would be dropped and the later counts put at the wrong points (a plainly wrong
    // result).
    std::string_view rest = line, item;
    while (next_item(rest, item)) {
      double v = 0.0;
      const Scan read = scan_real(item, v);
      // A count that is no finite number is refused: the pattern would hold an intensity of NaN
      // or infinity (a plainly wrong result). One past the header's count is not kept and reads
      // all the same.
      if (read == Scan::Not_Number || (read == Scan::Not_Finite && y.size() < count))
        return fail(failure, Failure_Code::Bad_Value, source.line_number(), "Y");
      if (y.size() < count) y.push_back(v);  // the count of the header bounds the scan
    }
  }
  if (y.size() < count) return fail(failure, Failure_Code::End_Of_File, end_line, std::to_string(y.size() + 1));
  return true;
}

}  // namespace KSX_Pattern_Layouts
