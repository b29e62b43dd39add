// The PANalytical text exports UDF, CSV and JCP: one parser each (ksx_layout_panalytical.h).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <span>
#include <string_view>

#include "patterns/ksx_layout_panalytical.h"
#include "text/fixed_format.h"

namespace KSX_Pattern_Layouts {

namespace {

bool starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

// The first item of text as a real. An empty text is "not given" (false, result untouched); text
// that is no finite number fails the result at line, naming key.
bool first_value(std::string_view text, double& value, Layout_Result& r, int line, std::string_view key,
                 bool& given) {
  given = false;
  std::string_view item;
  if (!next_item(text, item)) return true;
  const Scan s = scan_real(item, value);
  if (s == Scan::Not_Finite) return fail(r, Failure_Code::Not_Finite, line, std::string(item), std::string(key));
  if (s != Scan::OK) return fail(r, Failure_Code::Bad_Value, line, std::string(key), "not a number: " + std::string(item));
  given = true;
  return true;
}

// A value that must be there: empty text fails too.
bool needed_value(std::string_view text, double& value, Layout_Result& r, int line, std::string_view key) {
  bool given = false;
  if (!first_value(text, value, r, line, key, given)) return false;
  if (!given) return fail(r, Failure_Code::Bad_Value, line, std::string(key), "no value");
  return true;
}

// An optional header value kept in an optional field.
bool optional_value(std::string_view text, std::optional<double>& field, Layout_Result& r, int line,
                    std::string_view key) {
  double v = 0.0;
  bool given = false;
  if (!first_value(text, v, r, line, key, given)) return false;
  if (given) field = v;
  return true;
}

// The next line of a header that ends at a line starting with end_key: Line (kept in the
// result's header), End at that line, or Failed at the end of the file.
enum class Header_Line { Line, End, Failed };
Header_Line next_header_line(Line_Source& in, Layout_Result& r, std::string_view end_key, std::string_view& line) {
  if (!in.next(line)) {
    fail(r, Failure_Code::End_Of_File, in.line_number(), std::string(end_key), "the file ends within its header");
    return Header_Line::Failed;
  }
  if (starts(line, end_key)) return Header_Line::End;
  r.header.emplace_back(line);
  return Header_Line::Line;
}

// The wavelength keys of a header (K-Alpha1, K-Alpha2, their ratio) as the layout writes them,
// each with the name a fault gives it.
struct Wavelength_Keys {
  std::string_view key[3];
  std::string_view name[3];
};

// Whether the line is one of the wavelength keys; ok is false when its value is refused. value
// gives the value part of the line after the key.
bool wavelength_line(std::string_view line, const Wavelength_Keys& keys, std::string_view (*value)(std::string_view, std::string_view),
                     Layout_Result& r, int n, bool& ok) {
  std::optional<double>* fields[3] = {&r.wavelength1, &r.wavelength2, &r.ratio21};
  for (int k = 0; k < 3; ++k) {
    if (!starts(line, keys.key[k])) continue;
    ok = optional_value(value(line, keys.key[k]), *fields[k], r, n, keys.name[k]);
    return true;
  }
  return false;
}

// The first item of text as a real, for a value read quietly: Not_Number also when text holds
// no item; item is the item read.
Scan quiet_real(std::string_view text, double& value, std::string_view& item) {
  item = {};
  return next_item(text, item) ? scan_real(item, value) : Scan::Not_Number;
}

// A wavelength key line read quietly: a value that is no number gives none; false (the result
// failed) for one that is not finite. key is the key the line starts with.
bool quiet_wavelength(std::string_view text, const Wavelength_Keys& keys, int k, Layout_Result& r, int n) {
  std::optional<double>* fields[3] = {&r.wavelength1, &r.wavelength2, &r.ratio21};
  double v = 0.0;
  std::string_view item;
  const Scan s = quiet_real(text, v, item);
  if (s == Scan::Not_Finite) return fail(r, Failure_Code::Not_Finite, n, std::string(item), std::string(keys.name[k]));
  if (s == Scan::OK) *fields[k] = v;
  return true;
}

// Which of the wavelength keys the line starts with; -1 for none.
int wavelength_key(std::string_view line, const Wavelength_Keys& keys) {
  for (int k = 0; k < 3; ++k)
    if (starts(line, keys.key[k])) return k;
  return -1;
}

// ---- UDF ----

// The value part of a UDF key line "Key,value[,value],/": the text after the key, without the
// closing "/" and the comma before it.
std::string_view udf_value(std::string_view line, std::string_view key) {
  std::string_view v = trimmed(line.substr(key.size()));
  if (!v.empty() && v.back() == '/') v = trimmed(v.substr(0, v.size() - 1));
  if (!v.empty() && v.back() == ',') v = trimmed(v.substr(0, v.size() - 1));
  return v;
}

// The value part of a UDF key line in fixed columns (Udf_Options::value_columns): from the column
// after the key to two columns before the line's last non-blank one.
std::string_view udf_column_value(std::string_view line, std::string_view key) {
  const std::size_t n = fixfmt::trim_right(line).size();
  return n >= key.size() + 2 ? line.substr(key.size(), n - 2 - key.size()) : std::string_view{};
}

// The counts in fixed fields (Udf_Options::count_fields): eight a line, each an F8.0 field in
// 8 columns with one column passed over after it, the last line holding the rest. False with the
// failure set for a line that does not hold its counts in their fields; the end of the file
// leaves the counts short for the caller.
bool udf_count_fields(Line_Source& in, Panalytical_Scan& r, long long points, bool blank_zero) {
  constexpr std::size_t width = 8, per_line = 8;
  const auto of_a_number = [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'; };
  std::string_view line;
  while (static_cast<long long>(r.y.size()) < points) {
    if (!in.next(line)) return true;
    const int at = in.line_number();
    const std::size_t n = static_cast<std::size_t>(std::min<long long>(per_line, points - static_cast<long long>(r.y.size())));
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t column = k * (width + 1);
      const std::string_view item = trimmed(column < line.size() ? line.substr(column, width) : std::string_view{});
      const std::string which = "count " + std::to_string(k + 1) + " of " + std::to_string(n) + " of the line";
      if (item.empty() && blank_zero) {
        r.y.push_back(0.0);
        continue;
      }
      if (item.empty()) return fail(r, Failure_Code::Bad_Layout, at, "RawScan", which + " is blank");
      double v = 0.0;
      const Scan s = item.find_first_of(" \t") != std::string_view::npos ? Scan::Not_Number : fixed_real(line, column + 1, width, 0, v);
      if (s == Scan::Not_Finite) return fail(r, Failure_Code::Not_Finite, at, std::string(item), "RawScan");
      if (s != Scan::OK) return fail(r, Failure_Code::Bad_Value, at, "RawScan", "not a count: " + std::string(item));
      if (column + width < line.size() && of_a_number(line[column + width]))
        return fail(r, Failure_Code::Bad_Layout, at, "RawScan", which + " runs on past its 8 columns");
      r.y.push_back(v);
    }
    const std::size_t end = (n - 1) * (width + 1) + width;
    if (end < line.size() && line.find_first_of("0123456789", end) != std::string_view::npos)
      return fail(r, Failure_Code::Bad_Layout, at, "RawScan", "the line holds more than its " + std::to_string(n) + " counts");
  }
  return true;
}

}  // namespace

Panalytical_Scan parse_udf(Line_Source& in) { return parse_udf(in, Udf_Options{}); }

Panalytical_Scan parse_udf(Line_Source& in, const Udf_Options& options) {
  Panalytical_Scan r;
  r.constant_step = true;
  std::string_view line;
  bool have_range = false, have_step = false;
  int step_line = 0;
  const bool program = options.earlier.has_value();
  double program_points = 0.0;
  if (program) {
    r.xmin = options.earlier->xmin;
    r.xmax = options.earlier->xmax;
    r.step = options.earlier->step;
    program_points = static_cast<double>(options.earlier->points);
  }
  static constexpr Wavelength_Keys keys{{"LabdaAlpha1,", "LabdaAlpha2,", "RatioAlpha21,"},
                                        {"LabdaAlpha1", "LabdaAlpha2", "RatioAlpha21"}};
  std::string_view (*const key_value)(std::string_view, std::string_view) =
      options.value_columns ? udf_column_value : udf_value;
  for (;;) {
    const Header_Line got = next_header_line(in, r, "RawScan", line);
    if (got == Header_Line::Failed) return r;
    if (got == Header_Line::End) break;
    const int n = in.line_number();
    bool ok = true;
    const bool column_23 = options.wavelengths_from_column_23 && (starts(line, "LabdaAlpha1,") || starts(line, "LabdaAlpha2,"));
    if (starts(line, "SampleIdent,")) {
      r.title = std::string(key_value(line, "SampleIdent,"));
    } else if (column_23) {
      std::string_view from_23;  // none on a line that ends before column 23
      if (line.size() > 22)
        from_23 = options.value_columns ? udf_column_value(line, line.substr(0, 22)) : udf_value(line.substr(22), {});
      ok = optional_value(from_23, line[10] == '1' ? r.wavelength1 : r.wavelength2, r, n, line.substr(0, 11));
    } else if (const int k = wavelength_key(line, keys); options.quiet_wavelengths && k >= 0) {
      ok = quiet_wavelength(key_value(line, keys.key[k]), keys, k, r, n);
    } else if (wavelength_line(line, keys, key_value, r, n, ok)) {
    } else if (starts(line, "DataAngleRange,")) {
      const std::string_view v = key_value(line, "DataAngleRange,");
      const std::size_t comma = v.find(',');
      if (comma == std::string_view::npos) {
        fail(r, Failure_Code::Bad_Value, n, "DataAngleRange", "not two angles");
        return r;
      }
      ok = needed_value(v.substr(0, comma), r.xmin, r, n, "DataAngleRange") &&
           needed_value(v.substr(comma + 1), r.xmax, r, n, "DataAngleRange");
      have_range = true;
      r.first_x = r.xmin;
      r.last_x = r.xmax;
    } else if (starts(line, "ScanStepSize,")) {
      ok = needed_value(key_value(line, "ScanStepSize,"), r.step, r, n, "ScanStepSize");
      have_step = true;
      r.step_size = r.step;
      step_line = n;
      if (program) program_points = std::trunc((r.xmax - r.xmin) / r.step + 1.2);
      // The count of the range read so far, taken at this line.
      const double at_line = program ? program_points : std::trunc((r.xmax - r.xmin) / r.step + 1.5);
      if ((program || (ok && have_range)) && options.points_limit && std::isfinite(at_line) &&
          at_line > static_cast<double>(*options.points_limit)) {
        r.declared_points = static_cast<long long>(std::min(at_line, 1.0e15));
        fail(r, Failure_Code::Count_Mismatch, n, "ScanStepSize", "more points than the reader holds");
        return r;
      }
    }
    if (!ok) return r;
  }
  const int raw_line = in.line_number();
  if (!have_range && !program) {
    fail(r, Failure_Code::Missing_Key, raw_line, "DataAngleRange", "the header has no DataAngleRange line");
    return r;
  }
  if (!have_step && !program) {
    fail(r, Failure_Code::Missing_Key, raw_line, "ScanStepSize", "the header has no ScanStepSize line");
    return r;
  }
  // One point per step from the start of the range, the last one rounded to the nearest step.
  // A step of 0 (or a range that is no number) gives no count: the division has no finite value.
  // The refinement program reads no count for a count below 1 (a reversed range).
  const double want = program ? std::max(program_points, 0.0) : std::trunc((r.xmax - r.xmin) / r.step + 1.5);
  if (!(r.step != 0.0) || !std::isfinite(want) || (want < 1.0 && !program && !options.counts_from_zero)) {
    fail(r, Failure_Code::Bad_Step, step_line, "ScanStepSize", "the angle range and the step give no point");
    return r;
  }
  // A count past what any file can hold (a damaged range) is held within the integer range.
  const long long points = want < 1.0 ? 0 : static_cast<long long>(std::min(want, 1.0e15));
  r.declared_points = points;
  if (want < 1.0 && options.counts_from_zero && static_cast<long long>(std::max(want, -1.0e15)) % 8 != 0 &&
      !in.next(line)) {
    fail(r, Failure_Code::End_Of_File, in.line_number(), "RawScan", "the file ends within the counts");
    return r;
  }
  if (options.count_fields) {
    if (!udf_count_fields(in, r, points, options.blank_counts_zero)) return r;
  }
  // Otherwise the counts, separated by commas and blanks over as many lines as they take, closed
  // by "/".
  bool closed = options.count_fields;
  while (!closed && static_cast<double>(r.y.size()) < want) {
    if (!in.next(line)) break;
    std::string_view rest = line, item;
    while (static_cast<double>(r.y.size()) < want && next_item(rest, item)) {
      if (item.back() == '/') {
        closed = true;
        item.remove_suffix(1);
        if (item.empty()) break;
      }
      double v = 0.0;
      const Scan s = scan_real(item, v);
      if (s == Scan::Not_Finite) {
        fail(r, Failure_Code::Not_Finite, in.line_number(), std::string(item), "RawScan");
        return r;
      }
      if (s != Scan::OK) {
        fail(r, Failure_Code::Bad_Value, in.line_number(), "RawScan", "not a count: " + std::string(item));
        return r;
      }
      r.y.push_back(v);
      if (closed) break;
    }
  }
  if (static_cast<double>(r.y.size()) < want) {
    fail(r, Failure_Code::Count_Mismatch, in.line_number(), "RawScan",
         "the angle range and the step give " + std::to_string(points) +
             " points, the file holds " + std::to_string(r.y.size()));
    return r;
  }
  r.x.resize(r.y.size());
  for (std::size_t i = 0; i < r.x.size(); ++i) r.x[i] = r.xmin + static_cast<double>(i) * r.step;
  return r;
}

// ---- CSV ----

namespace {

enum class Point_Read { Point, Not_Point, Not_Finite };

// A scan point: an angle and an intensity, separated by a comma or by blanks.
Point_Read scan_point(std::string_view line, double& x, double& y, std::string_view& bad) {
  std::array<double, 2> v{};
  const Items_Read got = scan_reals(line, v);
  if (got.count == 2) {
    x = v[0];
    y = v[1];
    return Point_Read::Point;
  }
  bad = got.bad;
  return got.status == Scan::Not_Finite ? Point_Read::Not_Finite : Point_Read::Not_Point;
}

// A scan point of the library's reading: with a comma, x is the first value before it and y the
// first after it; without one, the line's first two values.
Point_Read column_point(std::string_view line, double& x, double& y, std::string_view& bad) {
  const std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) return scan_point(line, x, y, bad);
  double v[2];
  for (int k = 0; k < 2; ++k) {
    const Items_Read got = scan_reals(k == 0 ? line.substr(0, comma) : line.substr(comma + 1), std::span<double>(v + k, 1));
    if (got.count == 1) continue;
    bad = got.bad;
    return got.status == Scan::Not_Finite ? Point_Read::Not_Finite : Point_Read::Not_Point;
  }
  x = v[0];
  y = v[1];
  return Point_Read::Point;
}

// A scan point whose two numbers may run over lines (Csv_Options::points_over_lines), from line
// on; ended is set when the file ends before the second number.
Point_Read point_over_lines(Line_Source& in, std::string_view line, double& x, double& y, std::string_view& bad,
                            bool& ended) {
  std::array<double, 2> v{};
  std::size_t got = 0;
  for (;;) {
    const Items_Read read = scan_reals(line, std::span<double>(v.data() + got, v.size() - got));
    if (read.status != Scan::OK) {
      bad = read.bad;
      return read.status == Scan::Not_Finite ? Point_Read::Not_Finite : Point_Read::Not_Point;
    }
    got += read.count;
    if (got == v.size()) break;
    if (!in.next(line)) {
      ended = true;
      return Point_Read::Not_Point;
    }
  }
  x = v[0];
  y = v[1];
  return Point_Read::Point;
}

// The value of a CSV key line: the text after the comma that follows the key.
std::string_view csv_value(std::string_view line, std::string_view key) {
  const std::size_t comma = line.find(',', key.size());
  return comma == std::string_view::npos ? std::string_view{} : trimmed(line.substr(comma + 1));
}

// The value of a CSV key line in the library's columns: from the column after the key's comma.
std::string_view csv_column_value(std::string_view line, std::string_view key) {
  return key.size() + 1 < line.size() ? line.substr(key.size() + 1) : std::string_view{};
}

// Header values kept only when all of them read (read tells): text that is no number leaves
// values as they were; a value that is not finite fails the result at line.
bool kept_values(std::string_view text, std::span<double> values, bool& read, Layout_Result& r, int line) {
  std::array<double, 2> v{};
  const Items_Read got = scan_reals(text, std::span<double>(v.data(), std::min(values.size(), v.size())));
  read = got.count == values.size();
  if (read) std::copy_n(v.begin(), values.size(), values.begin());
  if (!read && got.status == Scan::Not_Finite)
    return fail(r, Failure_Code::Not_Finite, line, std::string(got.bad), "a value is not a finite number");
  return true;
}

// The same for one value kept in an optional field.
bool kept_value(std::string_view text, std::optional<double>& field, Layout_Result& r, int line) {
  double v[1] = {0.0};
  bool read = false;
  if (!kept_values(text, v, read, r, line)) return false;
  if (read) field = v[0];
  return true;
}

// The header of a CSV scan read in the library's columns (Csv_Options::header_columns); the
// count of points is that of the "No. of points" line, -1 without one.
bool csv_column_header(Line_Source& in, Panalytical_Scan& r, long long& declared) {
  std::string_view line;
  for (;;) {
    const Header_Line got = next_header_line(in, r, "[Scan points]", line);
    if (got == Header_Line::Failed) return false;
    if (got == Header_Line::End) return true;
    const int n = in.line_number();
    bool ok = true;
    auto value = [&](std::string_view key) { return csv_column_value(line, key); };
    if (starts(line, "Title 1")) {
      r.title = std::string(line.size() > 7 ? line.substr(7) : std::string_view{});
      r.has_title = true;
    } else if (starts(line, "K-Alpha1 wavelength")) {
      ok = kept_value(value("K-Alpha1 wavelength"), r.wavelength1, r, n);
    } else if (starts(line, "K-Alpha2 wavelength")) {
      ok = kept_value(value("K-Alpha2 wavelength"), r.wavelength2, r, n);
    } else if (starts(line, "Ratio K-Alpha2/K-Alpha1")) {
      ok = kept_value(value("Ratio K-Alpha2/K-Alpha1"), r.ratio21, r, n);
    } else if (starts(line, "Data angle range")) {
      double v[2];
      bool read = false;
      ok = kept_values(value("Data angle range"), v, read, r, n);
      if (read) {
        r.first_x = r.xmin = v[0];
        r.last_x = r.xmax = v[1];
      }
    } else if (starts(line, "Scan step size")) {
      ok = kept_value(value("Scan step size"), r.step_size, r, n);
      if (r.step_size) r.step = *r.step_size;
    } else if (starts(line, "No. of points")) {
      std::string_view rest = value("No. of points"), item;
      int count = 0;
      if (next_item(rest, item) && scan_int(item, count)) r.declared_points = declared = count;
    }
    if (!ok) return false;
  }
}

}  // namespace

Panalytical_Scan parse_csv(Line_Source& in, const Csv_Options& options) {
  Panalytical_Scan r;
  std::string_view line, bad;
  double x = 0.0, y = 0.0;
  const bool columns = options.header_columns;
  std::string_view (*const key_value)(std::string_view, std::string_view) =
      options.value_columns ? csv_column_value : csv_value;
  // A file that starts with a scan point has no header: every line is a point.
  const bool peek = !columns && !options.header_required;
  const bool headerless = peek && in.next(line) && scan_point(line, x, y, bad) == Point_Read::Point;
  if (peek && in.line_number() > 0) in.back();
  long long declared = -1;  // "No. of points"; without it the points run to the end of the file
  if (columns && !csv_column_header(in, r, declared)) return r;
  static constexpr Wavelength_Keys keys{{"K-Alpha1 wavelength", "K-Alpha2 wavelength", "Ratio K-Alpha2/K-Alpha1"},
                                        {"K-Alpha1 wavelength", "K-Alpha2 wavelength", "Ratio K-Alpha2/K-Alpha1"}};
  while (!headerless && !columns) {
    const Header_Line got = next_header_line(in, r, "[Scan points]", line);
    if (got == Header_Line::Failed) return r;
    if (got == Header_Line::End) break;
    const int n = in.line_number();
    bool ok = true;
    if (starts(line, "Title 1")) {
      r.title = std::string(key_value(line, "Title 1"));
    } else if (const int k = wavelength_key(line, keys); options.quiet_values && k >= 0) {
      ok = quiet_wavelength(key_value(line, keys.key[k]), keys, k, r, n);
    } else if (wavelength_line(line, keys, key_value, r, n, ok)) {
    } else if (starts(line, "Data angle range")) {
      std::array<double, 2> v{};
      const Items_Read range_read = scan_reals(key_value(line, "Data angle range"), v);
      if (options.short_values_kept && range_read.status == Scan::OK) {
        if (range_read.count >= 1) r.first_x = r.xmin = v[0];
        if (range_read.count >= 2) r.last_x = r.xmax = v[1];
        continue;
      }
      if (range_read.count < 2) {
        fail(r, range_read.status == Scan::Not_Finite ? Failure_Code::Not_Finite : Failure_Code::Bad_Value, n,
             range_read.status == Scan::Not_Finite ? std::string(range_read.bad) : "Data angle range", "not two angles");
        return r;
      }
      r.first_x = r.xmin = v[0];
      r.last_x = r.xmax = v[1];
    } else if (starts(line, "Scan step size")) {
      bool step_read = true;
      if (options.quiet_values) {
        double v = 0.0;
        std::string_view item;
        const Scan s = quiet_real(key_value(line, "Scan step size"), v, item);
        if (s == Scan::Not_Finite) {
          fail(r, Failure_Code::Not_Finite, n, std::string(item), "Scan step size");
          return r;
        }
        step_read = s == Scan::OK;
        if (step_read) r.step = v;
      } else if (options.short_values_kept) {
        ok = first_value(key_value(line, "Scan step size"), r.step, r, n, "Scan step size", step_read);
      } else {
        ok = needed_value(key_value(line, "Scan step size"), r.step, r, n, "Scan step size");
      }
      if (ok && !step_read) continue;
      // Read quietly, only a step of 0 is refused (a negative one is taken as written).
      if (ok && !options.any_step && (options.quiet_values ? !(r.step != 0.0) : !(r.step > 0.0))) {
        fail(r, Failure_Code::Bad_Step, n, "Scan step size", options.quiet_values ? "the step is zero" : "the step is zero or negative");
        return r;
      }
      if (ok) r.step_size = r.step;
    } else if (starts(line, "No. of points")) {
      std::string_view rest = key_value(line, "No. of points"), item;
      int count = 0;
      if (!next_item(rest, item) || !scan_int(item, count) || (count < 0 && !options.counts_from_zero)) {
        fail(r, Failure_Code::Bad_Value, n, "No. of points", "not a count of points");
        return r;
      }
      r.declared_points = count;
      declared = std::max(count, 0);
    }
    if (!ok) return r;
  }
  // The column heading.
  if (!headerless && !in.next(line)) {
    if (columns || options.counts_from_zero) {
      fail(r, Failure_Code::End_Of_File, in.line_number(), "[Scan points]", "the file ends before the column heading");
      return r;
    }
    line = {};
  }
  if (columns && declared <= 0) {
    fail(r, Failure_Code::Too_Few_Points, in.line_number(), "No. of points", "no count of points above 0");
    return r;
  }
  // Short of a declared count the file is refused at its end: the points it announces and lacks
  // would be dropped without a word (a failure reported as success).
  auto short_of_count = [&] {
    fail(r, Failure_Code::Count_Mismatch, in.line_number(), "No. of points",
         "\"No. of points\" announces " + std::to_string(declared) + " points, the file holds " +
             std::to_string(r.y.size()));
  };
  while (declared < 0 || static_cast<long long>(r.y.size()) < declared) {
    if (!in.next(line)) {
      if (declared < 0) break;
      short_of_count();
      return r;
    }
    if (declared < 0 && trimmed(line).empty()) break;
    bool ended = false;
    const Point_Read p = options.points_over_lines && declared >= 0 ? point_over_lines(in, line, x, y, bad, ended)
                         : columns                                  ? column_point(line, x, y, bad)
                                                                    : scan_point(line, x, y, bad);
    if (ended) {
      short_of_count();
      return r;
    }
    // A line that is no point ends the points quietly only where no count is declared: within a
    // declared count it is refused at its line, which would otherwise drop it and every point
    // after it (a failure reported as success).
    if (p == Point_Read::Not_Point && options.end_quietly && declared < 0) break;
    if (p == Point_Read::Not_Finite) {
      fail(r, Failure_Code::Not_Finite, in.line_number(), std::string(bad), "scan point");
      return r;
    }
    if (p != Point_Read::Point) {
      fail(r, Failure_Code::Bad_Value, in.line_number(), "scan point", "a scan point is not an angle and an intensity");
      return r;
    }
    r.x.push_back(x);
    r.y.push_back(y);
  }
  const std::size_t n = r.y.size();
  if (!columns && n < (headerless ? 2u : 1u) && !(options.counts_from_zero && declared == 0)) {
    fail(r, Failure_Code::Too_Few_Points, in.line_number(), {},
         n == 0 ? "the file holds no scan point" : "the file holds a single scan point");
    return r;
  }
  if (headerless) {
    r.headerless = true;
    r.xmin = r.x.front();
    r.xmax = r.x.back();
    r.step = (r.xmax - r.xmin) / static_cast<double>(n - 1);
  }
  return r;
}

// ---- JCP ----

Panalytical_Scan parse_jcp(Line_Source& in) { return parse_jcp(in, Jcp_Options{}); }

Panalytical_Scan parse_jcp(Line_Source& in, const Jcp_Options& options) {
  Panalytical_Scan r;
  std::string_view line;
  long long declared = -1;
  bool have_step = false, data = false;
  for (;;) {
    if (!in.next(line)) {
      fail(r, Failure_Code::End_Of_File, in.line_number(), "## END=", "the file ends before its ## END= line");
      return r;
    }
    const int n = in.line_number();
    if (options.first_line_title && n == 1) {
      r.header.emplace_back(line);
      continue;
    }
    if (starts(line, "## END=")) break;
    if (data && !options.keywords_after_data) continue;  // what follows the data block changes nothing
    bool ok = true;
    auto value = [&](std::string_view key, double& field) {
      return needed_value(line.substr(key.size()), field, r, n, key);
    };
    // A value of only blanks leaves the field as it was (Jcp_Options::empty_values_kept).
    auto kept = [&](std::string_view key, double& field, bool& got) {
      return first_value(line.substr(key.size()), field, r, n, key, got);
    };
    // A value read quietly (Jcp_Options::quiet_values): got tells whether there was one.
    auto quiet = [&](std::string_view key, double& field, bool& got) {
      got = false;
      std::string_view item;
      double v = 0.0;
      const Scan s = quiet_real(line.substr(key.size()), v, item);
      if (s == Scan::Not_Finite) return fail(r, Failure_Code::Not_Finite, n, std::string(item), std::string(key));
      if (s == Scan::OK) field = v, got = true;
      return true;
    };
    auto optional = [&](std::string_view key, std::optional<double>& field) {
      double v = 0.0;
      bool got = true;
      if (options.quiet_values ? !quiet(key, v, got) : options.empty_values_kept ? !kept(key, v, got) : !value(key, v))
        return false;
      if (got) field = v;
      return true;
    };
    auto edge = [&](std::string_view key, double& field, std::optional<double>& given) {
      bool got = true;
      const bool read = options.quiet_values      ? quiet(key, field, got)
                        : options.empty_values_kept ? kept(key, field, got)
                                                    : value(key, field);
      if (got) given = field;
      return read;
    };
    if (!starts(line, "## XYDATA= X++<Y..Y>")) r.header.emplace_back(line);
    if (starts(line, "## TITLE=")) {
      r.title = std::string(trimmed(line.substr(9)));
    } else if (starts(line, "##$WAVELENGTH ALPHA1=")) {
      ok = optional("##$WAVELENGTH ALPHA1=", r.wavelength1);
    } else if (starts(line, "##$WAVELENGTH ALPHA2=")) {
      ok = optional("##$WAVELENGTH ALPHA2=", r.wavelength2);
    } else if (starts(line, "##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
      ok = optional("##$INTENSITY RATIO ALPHA2/ALPHA1=", r.ratio21);
    } else if (starts(line, "## FIRSTX=")) {
      ok = edge("## FIRSTX=", r.xmin, r.first_x);
    } else if (starts(line, "## LASTX= ")) {
      ok = edge("## LASTX= ", r.xmax, r.last_x);
    } else if (starts(line, "## DELTAX=")) {
      ok = value("## DELTAX=", r.step);
      have_step = ok;
      r.step_size = r.step;
    } else if (starts(line, "## NPOINTS=")) {
      std::string_view rest = line.substr(11), item;
      int count = 0;
      if (!next_item(rest, item) || !scan_int(item, count) || (count < 1 && !options.counts_from_zero)) {
        fail(r, Failure_Code::Bad_Value, n, "## NPOINTS=", "not a count of points");
        return r;
      }
      r.declared_points = count;
      declared = std::max(count, 0);
      if (options.points_limit && count > *options.points_limit) {
        fail(r, Failure_Code::Count_Mismatch, n, "## NPOINTS=", "more points than the reader holds");
        return r;
      }
    } else if (starts(line, "## XYDATA= X++<Y..Y>")) {
      if (declared < 0) {
        fail(r, Failure_Code::Missing_Key, n, "## NPOINTS=", "the data block comes before the ## NPOINTS= line");
        return r;
      }
      // Lines of one x (columns 1-9, f9.3) and five intensities (f11.3 from column 11); the
      // line's x is that of its first intensity, the others a step apart, so the step must be
      // there once a line holds a second point: without it (or with a step of 0) the points of
      // a line would stand at one angle without a word (a failure reported as success). The
      // last line may hold fewer than five.
      r.x.clear();
      r.y.clear();
      // A count of no points still reads the one line that covers it.
      if (declared == 0 && !in.next(line)) {
        fail(r, Failure_Code::End_Of_File, in.line_number(), "## XYDATA=", "the file ends within the data block");
        return r;
      }
      r.x.reserve(reserve_for(declared));
      r.y.reserve(reserve_for(declared));
      while (static_cast<long long>(r.y.size()) < declared) {
        if (!in.next(line)) {
          fail(r, Failure_Code::End_Of_File, in.line_number(), "## XYDATA=",
               "the file ends within the data block");
          return r;
        }
        auto field = [&](std::size_t column, std::size_t width, double& v) {
          const std::string_view text = trimmed(line.substr(std::min(line.size(), column - 1), width));
          if (text.empty() && options.blank_fields_zero) {
            v = 0.0;
            return true;
          }
          Scan s = text.empty() ? Scan::Not_Number : fixed_real(line, column, width, 3, v);
          double named = 0.0;  // an infinity or NaN by name
          if (s == Scan::Not_Number && scan_real(text, named) == Scan::Not_Finite) s = Scan::Not_Finite;
          if (s == Scan::OK) return true;
          if (s == Scan::Not_Finite) fail(r, Failure_Code::Not_Finite, in.line_number(), {}, "## XYDATA=");
          else fail(r, Failure_Code::Bad_Value, in.line_number(), "## XYDATA=", "a data line does not hold its x and intensities");
          return false;
        };
        double x0 = 0.0;
        if (!field(1, 9, x0)) return r;
        for (int j = 0; j < 5 && static_cast<long long>(r.y.size()) < declared; ++j) {
          double v = 0.0;
          if (!field(11 + 11 * static_cast<std::size_t>(j), 11, v)) return r;
          if (j == 1 && (!have_step || (!options.zero_step_kept && !(r.step != 0.0)))) {
            fail(r, Failure_Code::Bad_Step, in.line_number(), "## DELTAX=", "the data block has no step");
            return r;
          }
          r.x.push_back(x0 + j * r.step);
          r.y.push_back(v);
        }
      }
      data = true;
    }
    if (!ok) return r;
  }
  if (!data) {
    fail(r, Failure_Code::Missing_Key, in.line_number(), "## XYDATA=", "the file has no ## XYDATA= block");
    return r;
  }
  // A count set after the data keeps that many points; one above the points read keeps those
  // read, as points never read would be drawn from whatever the store held.
  if (declared < static_cast<long long>(r.y.size())) {
    r.x.resize(static_cast<std::size_t>(declared));
    r.y.resize(static_cast<std::size_t>(declared));
  }
  return r;
}

}  // namespace KSX_Pattern_Layouts
