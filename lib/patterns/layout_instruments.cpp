// The numbered instrument layouts: one parser each, returning the values as written.
#include <algorithm>
#include <cmath>
#include <string>

#include "patterns/ksx_layout_instruments.h"

namespace KSX_Pattern_Layouts {
namespace {

// A fixed-column field of a record: a real (F), an integer (I) or columns passed over (X).
struct Field {
  enum Kind { Real, Integer, Skip } kind;
  std::size_t width;
  int decimals = 0;
};


// The next line; at the end of the file the failure names what was awaited.
bool need(Line_Source& s, Layout_Result& r, std::string_view& line, const char* what) {
  if (s.next(line)) return true;
  return fail(r, Failure_Code::End_Of_File, s.line_number(), what);
}

// A value that is no number (key: the field) or not finite (key: the item, when free-format).
bool scan_failure(Layout_Result& r, Scan status, int line, std::string what, std::string_view item = {}) {
  if (status == Scan::Not_Finite) return fail(r, Failure_Code::Not_Finite, line, std::string(item), std::move(what));
  return fail(r, Failure_Code::Bad_Value, line, std::move(what));
}

// One fixed-column real of a line.
bool field(Layout_Result& r, const Line_Source& s, std::string_view line, std::size_t column, std::size_t width,
           int decimals, double& v, const char* what) {
  const Scan st = fixed_real(line, column, width, decimals, v);
  return st == Scan::OK || scan_failure(r, st, s.line_number(), what);
}

// n reals in free format over as many lines as needed; the rest of the last line is passed over.
bool free_reals(Line_Source& s, Layout_Result& r, std::size_t n, std::vector<double>& out, const char* what) {
  out.clear();
  out.reserve(reserve_for(static_cast<long long>(n)));
  std::string_view line, item;
  while (out.size() < n) {
    if (!s.next(line))
      return fail(r, Failure_Code::End_Of_File, s.line_number(), what,
                  "end of file after " + std::to_string(out.size()) + " of " + std::to_string(n) + " values");
    while (out.size() < n && next_item(line, item)) {
      double v = 0.0;
      const Scan st = scan_real(item, v);
      if (st != Scan::OK) return scan_failure(r, st, s.line_number(), what, item);
      out.push_back(v);
    }
  }
  return true;
}

// Thmin Step Thmax in free format with a positive step (with any_step, of either sign or 0: the
// count of the range decides).
bool free_range(Line_Source& s, Layout_Result& r, bool any_step = false) {
  std::vector<double> v;
  if (!free_reals(s, r, 3, v, "Thmin Step Thmax")) return false;
  r.xmin = v[0];
  r.step = v[1];
  r.xmax = v[2];
  if (!any_step && !(r.step > 0.0)) return fail(r, Failure_Code::Bad_Step, s.line_number(), "Step");
  return true;
}

// The points of the range, the integer part of (Thmax - Thmin) / Step + add; at least one. A step
// of 0 gives no number or no end and is refused as a range without points (a division by zero).
bool points_of_range(const Line_Source& s, Instrument_Result& r, double add, long long& n) {
  const double count = std::trunc((r.xmax - r.xmin) / r.step + add);
  if (!(count >= 1.0)) return fail(r, Failure_Code::Bad_Step, s.line_number(), "Thmin Step Thmax");
  // A count past what any file can hold is a damaged header.
  if (count > 1.0e9) return fail(r, Failure_Code::Bad_Step, s.line_number(), "Thmin Step Thmax");
  n = static_cast<long long>(count);
  r.declared_points = n;
  return true;
}

// n records of the fields of group, per_line groups a line; the real and integer fields go in
// order to the columns of out (one column per field that is not a skip). With whole_lines a
// line must reach into the last group it holds: one that ends before it is cut short (its
// blanks are no counts); without, fields past the end of a line read as blank.
bool fixed_records(Line_Source& s, Layout_Result& r, long long n, int per_line, std::span<const Field> group,
                   std::span<std::vector<double>* const> out, const char* what, bool whole_lines = true) {
  for (auto* column : out) column->reserve(column->size() + reserve_for(n));
  std::size_t width = 0;
  for (const Field& f : group) width += f.width;
  std::string_view line;
  long long done = 0;
  while (done < n) {
    if (!s.next(line))
      return fail(r, Failure_Code::End_Of_File, s.line_number(), what,
                  "the file ends after " + std::to_string(done) + " of " + std::to_string(n) + " points");
    const long long m = std::min<long long>(per_line, n - done);
    const std::size_t used = line.find_last_not_of(" \t") == std::string_view::npos ? 0 : line.find_last_not_of(" \t") + 1;
    if (whole_lines && used <= width * static_cast<std::size_t>(m - 1))
      return fail(r, Failure_Code::Count_Mismatch, s.line_number(), what,
                  "the line ends before point " + std::to_string(done + m) + " of " + std::to_string(n));
    std::size_t col = 1;
    for (long long g = 0; g < m; ++g, ++done) {
      std::size_t k = 0;
      for (const Field& f : group) {
        if (f.kind == Field::Skip) {
          col += f.width;
          continue;
        }
        double v = 0.0;
        if (f.kind == Field::Integer) {
          long long i = 0;
          if (!fixed_int(line, col, f.width, i)) return fail(r, Failure_Code::Bad_Value, s.line_number(), what);
          v = static_cast<double>(i);
        } else {
          const Scan st = fixed_real(line, col, f.width, f.decimals, v);
          if (st != Scan::OK) return scan_failure(r, st, s.line_number(), what);
        }
        out[k++]->push_back(v);
        col += f.width;
      }
    }
  }
  return true;
}

// n values of width columns (decimals implied), per_line a line, into out. A line that holds
// as many numbers as values it must give, written apart, is read as items (the values need not
// keep to their columns); any other line is read in its fixed columns. With padded a line that
// ends before its last field gives 0 for the fields it lacks; otherwise it fails.
bool value_lines(Line_Source& s, Layout_Result& r, long long n, int per_line, std::size_t width, int decimals,
                 std::vector<double>& out, const char* what, bool padded = false) {
  out.reserve(out.size() + reserve_for(n));
  std::string_view line;
  long long done = 0;
  double v[16];
  const std::span<double> values(v, static_cast<std::size_t>(std::min(per_line, 16)));
  while (done < n) {
    if (!s.next(line))
      return fail(r, Failure_Code::End_Of_File, s.line_number(), what,
                  "the file ends after " + std::to_string(done) + " of " + std::to_string(n) + " points");
    const long long m = std::min<long long>(per_line, n - done);
    const Items_Read got = scan_reals(line, values);
    std::string_view rest = line, item;
    std::size_t items = 0;
    while (next_item(rest, item)) ++items;
    // A value that is not finite is refused as a field of the layout.
    if (got.status == Scan::Not_Finite) return scan_failure(r, Scan::Not_Finite, s.line_number(), what);
    if (static_cast<long long>(got.count) == m && static_cast<long long>(items) == m) {
      out.insert(out.end(), v, v + m);
      done += m;
      continue;
    }
    const std::size_t used = line.find_last_not_of(" \t") == std::string_view::npos ? 0 : line.find_last_not_of(" \t") + 1;
    if (!padded && used <= width * static_cast<std::size_t>(m - 1))
      return fail(r, Failure_Code::Count_Mismatch, s.line_number(), what,
                  "the line ends before point " + std::to_string(done + m) + " of " + std::to_string(n));
    for (long long k = 0; k < m; ++k, ++done) {
      double x = 0.0;
      const Scan st = fixed_real(line, 1 + width * static_cast<std::size_t>(k), width, decimals, x);
      if (st != Scan::OK) return scan_failure(r, st, s.line_number(), what);
      out.push_back(x);
    }
  }
  return true;
}

// count heading lines into the header, the first also as the title.
bool heading_lines(Line_Source& s, Layout_Result& r, int count, const char* what) {
  std::string_view line;
  for (int k = 0; k < count; ++k) {
    if (!need(s, r, line, what)) return false;
    if (k == 0) r.title = std::string(line);
    r.header.emplace_back(line);
  }
  return true;
}

void grid(Layout_Result& r) {
  r.constant_step = true;
  r.x.resize(r.y.size());
  for (std::size_t i = 0; i < r.y.size(); ++i) r.x[i] = r.xmin + static_cast<double>(i) * r.step;
}

// The first two items of line as integers.
bool two_ints(std::string_view line, int& a, int& b) {
  std::string_view item;
  return next_item(line, item) && scan_int(item, a) && next_item(line, item) && scan_int(item, b);
}

constexpr Field Counter_Pair6[] = {{Field::Integer, 2}, {Field::Real, 6, 0}};
constexpr Field Counter_Pair8[] = {{Field::Integer, 2}, {Field::Real, 8, 0}};
constexpr Field Real_Counter_Pair6[] = {{Field::Real, 2, 0}, {Field::Real, 6, 0}};
constexpr Field Real_Counter_Pair8[] = {{Field::Real, 2, 0}, {Field::Real, 8, 0}};
constexpr Field Value8_0[] = {{Field::Real, 8, 0}};

}  // namespace

Instrument_Result read_old_qa7(Line_Source& s) { return read_old_qa7(s, Read_Rules{}); }

Instrument_Result read_old_qa7(Line_Source& s, const Read_Rules& rules) {
  Instrument_Result r;
  long long n = 0;
  if (!free_range(s, r, rules.any_step) || !points_of_range(s, r, 1.5, n)) return r;
  std::vector<double>* out[] = {&r.counters, &r.y};
  if (!fixed_records(s, r, n, 10, rules.real_counters ? std::span<const Field>(Real_Counter_Pair6) : std::span<const Field>(Counter_Pair6), out, "counter number and count", !rules.blank_fields)) return r;
  grid(r);
  return r;
}

Instrument_Result read_qa7(Line_Source& s) { return read_qa7(s, Read_Rules{}); }

Instrument_Result read_qa7(Line_Source& s, const Read_Rules& rules) { return read_qa7(s, Head_Read{}, rules); }

Instrument_Result read_qa7(Line_Source& s, const Head_Read& head_read, const Read_Rules& rules) {
  Instrument_Result r;
  std::string_view line;
  if (!need(s, r, line, "title")) return r;
  r.title = std::string(line);
  if (!need(s, r, line, "Step") || !field(r, s, line, 17, 8, 3, r.step, "Step")) return r;
  if (!need(s, r, line, "Thmin") || !field(r, s, line, 1, 8, 3, r.xmin, "Thmin")) return r;
  double mon1 = 0.0;
  if (!need(s, r, line, "monitors") || !field(r, s, line, 1, 8, 0, mon1, "monitors") ||
      !field(r, s, line, 9, 8, 0, r.monitor2, "monitors"))
    return r;
  r.monitor = mon1;
  if (head_read) head_read(r);
  if (!(r.step > 0.0)) return fail(r, Failure_Code::Bad_Step, s.line_number() - 2, "Step"), r;
  // The data lines cover at most 180 degrees.
  const double lines = std::round(18.0 / r.step);
  if (lines < (rules.one_line_capacity ? 1.0 : 2.0)) return fail(r, Failure_Code::Bad_Step, s.line_number() - 2, "Step"), r;
  const long long max_lines = static_cast<long long>(std::min(lines, 1.0e8));
  long long read = 0;
  bool end_line = false;
  while (read < max_lines) {
    r.failed_record = static_cast<int>(std::min<long long>(read + 1, 1 << 30));
    if (!need(s, r, line, "the end line (first count -1000)")) return r;
    double first = 0.0;
    if (!rules.end_line_as_pairs && fixed_real(line, 3, 6, 0, first) == Scan::OK && std::abs(first + 1000.0) < 0.001) {
      end_line = true;
      break;
    }
    s.back();
    // Each line is read in the layout of ten pairs, as far as it goes.
    std::vector<double>* out[] = {&r.counters, &r.y};
    if (!fixed_records(s, r, 10, 10, Counter_Pair6, out, "counter number and count", false)) return r;
    if (rules.end_line_as_pairs && std::abs(r.y[r.y.size() - 10] + 1000.0) < 0.001) {
      end_line = true;
      break;
    }
    ++read;
  }
  r.failed_record = 0;
  if (!end_line) r.notes.emplace_back("no end line");
  // The line before the end line is not part of the pattern.
  const long long n = std::max(10 * (read - 1), 0LL);
  if (n < 1) return fail(r, Failure_Code::Too_Few_Points, s.line_number(), "data lines before the end line"), r;
  r.y.resize(static_cast<std::size_t>(n));
  r.counters.resize(static_cast<std::size_t>(n));
  r.xmax = r.xmin + static_cast<double>(n - 1) * r.step;
  grid(r);
  return r;
}

Instrument_Result read_qb3(Line_Source& s) { return read_qb3(s, Read_Rules{}); }

Instrument_Result read_qb3(Line_Source& s, const Read_Rules& rules) { return read_qb3(s, Head_Read{}, rules); }

Instrument_Result read_qb3(Line_Source& s, const Head_Read& head_read, const Read_Rules& rules) {
  const bool fixed_columns = rules.fixed_scan_line;
  Instrument_Result r;
  std::string_view line;
  if (!need(s, r, line, "the number of data sets")) return r;
  r.header.emplace_back(line);
  long long sets = 0;
  if (fixed_int(line, 1, 5, sets)) r.data_sets = static_cast<int>(std::clamp<long long>(sets, -99999, 99999));
  if (!need(s, r, line, "the heading line")) return r;
  r.header.emplace_back(line);
  if (!need(s, r, line, "the run line")) return r;
  r.header.emplace_back(line);
  r.run_line = two_ints(line, r.identifier, r.numor);
  if (!r.run_line) r.identifier = r.numor = 0;
  r.scan_values.assign(12, 0.0);
  if (rules.free_headers) {
    std::vector<double> v;
    if (!free_reals(s, r, 9, v, "scan values")) return r;
    std::copy(v.begin(), v.end(), r.scan_values.begin());
  } else {
    // Twelve values: F13.0, F9.0, 1X, then ten of F8.3 each followed by a blank.
    if (!need(s, r, line, "the line of the twelve scan values")) return r;
    r.header.emplace_back(line);
    if (fixed_columns) {
      // F13.0, 10X, F8.3, 45X, 4F9.3: monitor, start, step, setting temperature, a value passed
      // over and sample temperature; the skipped columns are not read. A value that is not finite
      // in a field that is kept would give a grid or record of no numbers (a plainly wrong
      // result); the value passed over may hold anything that reads as a real.
      double monitor = 0.0, start = 0.0, step = 0.0, setting = 0.0, dropped = 0.0, sample = 0.0;
      if (!field(r, s, line, 1, 13, 0, monitor, "scan values") || !field(r, s, line, 24, 8, 3, start, "scan values") ||
          !field(r, s, line, 77, 9, 3, step, "scan values") || !field(r, s, line, 86, 9, 3, setting, "scan values"))
        return r;
      if (fixed_real(line, 95, 9, 3, dropped) == Scan::Not_Number)
        return fail(r, Failure_Code::Bad_Value, s.line_number(), "scan values"), r;
      if (!field(r, s, line, 104, 9, 3, sample, "scan values")) return r;
      r.scan_values[0] = monitor;
      r.scan_values[2] = start;
      r.scan_values[8] = step;
      r.scan_values[9] = setting;
      r.scan_values[10] = dropped;
      r.scan_values[11] = sample;
    }
    // The values are written apart from each other and read as items (at least nine of them, as
    // far as the line goes); a line that is not such a list is read in its fixed columns.
    const Items_Read items = fixed_columns ? Items_Read{} : scan_reals(line, r.scan_values);
    if (items.status == Scan::Not_Finite) return scan_failure(r, items.status, s.line_number(), "scan values", items.bad), r;
    if (!fixed_columns && (items.count < 9 || items.status != Scan::OK)) {
      r.scan_values.assign(12, 0.0);
      if (!field(r, s, line, 1, 13, 0, r.scan_values[0], "scan values") ||
          !field(r, s, line, 14, 9, 0, r.scan_values[1], "scan values"))
        return r;
      for (std::size_t k = 0; k < 10; ++k)
        if (!field(r, s, line, 24 + 9 * k, 8, 3, r.scan_values[k + 2], "scan values")) return r;
    }
  }
  r.monitor = r.scan_values[0];
  r.xmin = r.scan_values[2];
  r.step = r.scan_values[8];
  r.t_setting = r.scan_values[9];
  r.t_sample = r.scan_values[11];
  if (!need(s, r, line, "the point count")) return r;
  long long n = 0;
  if (!fixed_int(line, 1, 4, n)) return fail(r, Failure_Code::Bad_Value, s.line_number(), "the point count"), r;
  if (line.size() > 4) r.count_text = std::string(line.substr(4));
  if (n < 1) return fail(r, Failure_Code::Too_Few_Points, s.line_number(), "the point count"), r;
  r.declared_points = n;
  if (head_read) head_read(r);
  std::vector<double>* out[] = {&r.counters, &r.y};
  if (!fixed_records(s, r, n, 10, rules.real_counters ? std::span<const Field>(Real_Counter_Pair8) : std::span<const Field>(Counter_Pair8), out, "counter number and count", !rules.blank_fields)) return r;
  // The closing line: the data-set (bank) number.
  if (s.next(line)) {
    long long bank = 0;
    r.closing_bank = fixed_int(line, 1, 10, bank);  // a blank line reads as 0
    if (r.closing_bank) r.bank = static_cast<int>(std::clamp<long long>(bank, -999999999, 999999999));
    r.closing_line = !trimmed(line).empty();
    while (!r.closing_line && s.next(line)) r.closing_line = !trimmed(line).empty();
  }
  r.xmax = r.xmin + static_cast<double>(n - 1) * r.step;
  grid(r);
  return r;
}

Instrument_Result read_synchrotron_sigma(Line_Source& s) { return read_synchrotron_sigma(s, 1); }

Instrument_Result read_synchrotron_sigma(Line_Source& s, int sigma_decimals, const Read_Rules& rules) {
  Instrument_Result r;
  std::string_view line;
  double g[3];
  if (rules.free_headers) {
    std::vector<double> v;
    if (!free_reals(s, r, 3, v, "Thmin Step Thmax")) return r;
    std::copy(v.begin(), v.end(), g);
  } else {
    bool first = true;
    for (;;) {
      if (!need(s, r, line, "Thmin Step Thmax")) return r;
      line = left_adjusted(line);
      if (first) r.title = std::string(line);
      first = false;
      if (line.empty() || line[0] != '!') break;
      r.header.emplace_back(line);
    }
    const Items_Read got = scan_reals(line, g);
    if (got.count < 3) {
      if (got.status == Scan::Not_Finite) return scan_failure(r, Scan::Not_Finite, s.line_number(), "Thmin Step Thmax", got.bad), r;
      return fail(r, Failure_Code::Bad_Value, s.line_number(), "Thmin Step Thmax"), r;
    }
  }
  r.xmin = g[0];
  r.step = g[1];
  r.xmax = g[2];
  long long n = 0;
  if (!rules.any_step && !(r.step > 0.0)) return fail(r, Failure_Code::Bad_Step, s.line_number(), "Step"), r;
  if (!points_of_range(s, r, 1.5, n)) return r;
  // A line of ten counts, then a line of their deviations; the last block may be short. A
  // blank field is a gap (no count), also at the end of a line.
  const Field Sigma[] = {{Field::Real, 8, sigma_decimals}};
  for (long long done = 0; done < n; done += 10) {
    const long long m = std::min<long long>(10, n - done);
    r.failed_record = static_cast<int>(std::min<long long>(done / 10 + 1, 1 << 30));
    std::vector<double>* yo[] = {&r.y};
    std::vector<double>* eo[] = {&r.esd};
    if (!fixed_records(s, r, m, 10, Value8_0, yo, "counts", false) ||
        !fixed_records(s, r, m, 10, Sigma, eo, "standard deviations", false))
      return r;
  }
  r.failed_record = 0;
  grid(r);
  return r;
}

Instrument_Result read_synchrotron_scans(Line_Source& s) {
  Instrument_Result r;
  std::string_view line;
  if (!need(s, r, line, "date and title")) return r;
  r.date = std::string(line.substr(0, 5));
  r.title = std::string(line.size() > 5 ? line.substr(5, 56) : std::string_view());
  if (!need(s, r, line, "scan count and monitor")) return r;
  long long scans = 0;
  double unused = 0.0, r_mon = 0.0;
  if (!fixed_int(line, 1, 8, scans)) return fail(r, Failure_Code::Bad_Value, s.line_number(), "scan count"), r;
  if (!field(r, s, line, 9, 8, 0, r_mon, "monitor") || !field(r, s, line, 17, 10, 0, unused, "monitor")) return r;
  r.monitor = r_mon;
  if (scans < 1) return fail(r, Failure_Code::Too_Few_Points, s.line_number(), "scan count"), r;
  const bool oct_feb = r.date == "OCT85" || r.date == "FEB86";
  if (!oct_feb && r.date != "AUG86") return fail(r, Failure_Code::Unknown_Type, 1, r.date), r;
  for (long long k = 1; k <= scans; ++k) {
    Synchrotron_Scan sc;
    r.failed_record = static_cast<int>(std::min<long long>(k, 1 << 30));
    const auto at = [&r, k](std::string place) {
      r.failure.detail = std::move(place) + " of scan " + std::to_string(k);
      return r;
    };
    if (!need(s, r, line, "scan header")) return at("the header");
    double* h[] = {&sc.start, &sc.step, &sc.end, &sc.divisor, &sc.monitor_offset, &sc.rate_offset};
    for (std::size_t f = 0; f < 6; ++f)
      if (!field(r, s, line, 1 + 8 * f, 8, 0, *h[f], "scan header")) return at("the header");
    if (!(sc.step > 0.0)) return fail(r, Failure_Code::Bad_Step, s.line_number(), "Step"), at("the header");
    const double count = std::trunc((sc.end - sc.start) / sc.step + 1.5);
    if (!(count >= (k == 1 ? 1.0 : 2.0)) || count > 1.0e9)
      return fail(r, Failure_Code::Bad_Step, s.line_number(), "scan range"), at("the range");
    if (k == 1) r.xmin = sc.start;
    r.step = sc.step;
    r.xmax = sc.end;
    // A later scan starts at the last angle of the one before: its first point line repeats it.
    if (k > 1 && !need(s, r, line, "point line")) return at("the first point line");
    sc.points = static_cast<int>(k == 1 ? count : count - 1);
    for (int p = 0; p < sc.points; ++p) {
      if (!need(s, r, line, "point line")) return at("point " + std::to_string(p + 1));
      double c = 0.0, mon = 0.0;
      const bool ok = oct_feb ? field(r, s, line, 25, 7, 0, c, "count") && field(r, s, line, 33, 7, 0, mon, "monitor")
                              : field(r, s, line, 52, 10, 0, mon, "monitor") && field(r, s, line, 63, 10, 0, c, "count");
      if (!ok) return at("point " + std::to_string(p + 1));
      r.x.push_back(r.xmin + static_cast<double>(r.y.size()) * sc.step);
      r.y.push_back(c);
      r.monitors.push_back(mon);
    }
    r.scans.push_back(sc);
  }
  r.failed_record = 0;
  r.constant_step = true;
  return r;
}

Instrument_Result read_k53(Line_Source& s) { return read_k53(s, {}); }

Instrument_Result read_k53(Line_Source& s, const Head_Read& head_read, const Read_Rules& rules) {
  Instrument_Result r;
  std::string_view line;
  if (!heading_lines(s, r, 3, "the three heading lines")) return r;
  for (;;) {
    if (!need(s, r, line, "point count, temperatures, sigma switch and monitors")) return r;
    line = left_adjusted(line);
    if (line.empty() || line[0] != '!') break;
    r.header.emplace_back(line);
  }
  // NPTS, Tsample, Tregul, sigma switch, Mon1, Mon2 in free format.
  std::string_view rest = line, item;
  int n = 0;
  double v[5] = {0, 0, 0, 0, 0};
  bool ok = next_item(rest, item) && scan_int(item, n);
  for (int k = 0; ok && k < 5; ++k) {
    ok = next_item(rest, item);
    if (ok) {
      const Scan st = scan_real(item, v[k]);
      if (st == Scan::Not_Finite) return scan_failure(r, st, s.line_number(), "temperatures and monitors", item), r;
      ok = st == Scan::OK;
    }
  }
  if (!ok) return fail(r, Failure_Code::Bad_Value, s.line_number(), "point count, temperatures, sigma switch and monitors"), r;
  r.t_sample = v[0];
  r.t_setting = v[1];
  const bool with_sigma = std::trunc(v[2]) != 0.0;
  r.monitor = v[3];
  r.monitor2 = v[4];
  if (n < 1) return fail(r, Failure_Code::Too_Few_Points, s.line_number(), "point count"), r;
  r.declared_points = n;
  if (head_read) head_read(r);
  if (!free_range(s, r, rules.any_step)) return r;
  if (!free_reals(s, r, static_cast<std::size_t>(n), r.y, "counts")) return r;
  if (with_sigma && !free_reals(s, r, static_cast<std::size_t>(n), r.esd, "standard deviations")) return r;
  grid(r);
  return r;
}

Instrument_Result read_count_sigma_blocks(Line_Source& s) { return read_count_sigma_blocks(s, false); }

Instrument_Result read_count_sigma_blocks(Line_Source& s, bool counts_may_end) {
  return read_count_sigma_blocks(s, counts_may_end, {});
}

Instrument_Result read_count_sigma_blocks(Line_Source& s, bool counts_may_end, const Head_Read& head_read,
                                          const Read_Rules& rules) {
  Instrument_Result r;
  std::string_view line;
  if (!heading_lines(s, r, 1, "the first heading line") || !heading_lines(s, r, 1, "the second heading line")) return r;
  r.title = r.header[0];
  long long n = 0;
  if (!free_range(s, r, rules.any_step) || !points_of_range(s, r, 1.005, n)) return r;
  r.first_data_line = s.line_number() + 1;
  if (head_read) head_read(r);
  if (!value_lines(s, r, n, 10, 8, 0, r.y, "counts", counts_may_end)) return r;
  // The block of deviations is there when a line that is not blank follows the counts (with
  // counts_may_end, when the line right after them reads as ten numbers in their columns or
  // written apart: a blank line reads as ten zeros).
  // Without counts_may_end (the refinement program's reader) blank lines before the deviations
  // are passed over: read as ten zeros each, as the fixed fields would read them, they would give
  // the first points no deviation and every later point the deviation of the point ten before it,
  // without a word (the file's deviations misread).
  bool block = false;
  if (counts_may_end) block = s.next(line);
  else while (!block && s.next(line)) block = !trimmed(line).empty();
  if (block && counts_may_end) {
    double v[10];
    const Items_Read got = scan_reals(line, v);
    block = got.count == 10;
    for (std::size_t k = 0; k < 10 && !block; ++k)
      if (fixed_real(line, 1 + 8 * k, 8, 0, v[k]) != Scan::OK) break;
      else block = k == 9;
  }
  if (block) {
    s.back();
    if (!value_lines(s, r, n, 10, 8, 0, r.esd, "standard deviations", counts_may_end)) return r;
  }
  grid(r);
  return r;
}

Instrument_Result read_variable_time(Line_Source& s) { return read_variable_time(s, {}); }

Instrument_Result read_variable_time(Line_Source& s, const Head_Read& head_read, const Read_Rules& rules) {
  Instrument_Result r;
  if (!heading_lines(s, r, 4, "the four heading lines")) return r;
  long long n = 0;
  if (!free_range(s, r, rules.any_step) || !points_of_range(s, r, 1.5, n)) return r;
  constexpr Field Pair[] = {{Field::Real, 6, 0}, {Field::Real, 10, 0}};
  std::vector<double>* out[] = {&r.times, &r.y};
  r.first_data_line = s.line_number() + 1;
  if (head_read) head_read(r);
  if (!fixed_records(s, r, n, 5, Pair, out, "counting time and count", !rules.blank_fields)) return r;
  grid(r);
  return r;
}

Instrument_Result read_400_channel(Line_Source& s) { return read_400_channel(s, {}); }

Instrument_Result read_400_channel(Line_Source& s, const Head_Read& head_read) {
  constexpr int Channels = 400;
  Instrument_Result r;
  std::string_view line;
  if (!need(s, r, line, "the date line")) return r;
  r.date = std::string(line);
  if (!need(s, r, line, "the title line")) return r;
  r.title = std::string(line);
  if (!need(s, r, line, "the run line")) return r;
  if (!two_ints(line, r.identifier, r.numor)) return fail(r, Failure_Code::Bad_Value, s.line_number(), "the run line"), r;
  r.run_line = true;
  for (auto& h : r.heading) {
    if (!need(s, r, line, "the text lines")) return r;
    h = std::string(line);
  }
  r.declared_points = Channels;
  if (head_read) head_read(r);
  // Forty lines in one layout: a 7-column field (theta of channel 1 on the first line, unused
  // after it) and ten counts of six columns.
  r.y.reserve(Channels);
  for (int j = 0; j < Channels / 10; ++j) {
    double lead = 0.0;
    r.failed_record = j + 1;
    if (!need(s, r, line, "the data lines") || !field(r, s, line, 1, 7, 3, lead, "the data lines")) return r;
    if (j == 0) r.theta1 = lead;
    for (std::size_t k = 0; k < 10; ++k) {
      double v = 0.0;
      if (!field(r, s, line, 8 + 6 * k, 6, 0, v, "the data lines")) return r;
      r.y.push_back(v);
    }
  }
  r.failed_record = 0;
  r.xmin = 2.0 * r.theta1;
  r.step = 0.2;
  r.xmax = r.xmin + 0.2 * (Channels - 1);
  grid(r);
  return r;
}

Instrument_Result read_triplets(Line_Source& s) {
  Instrument_Result r;
  std::string_view line;
  if (!need(s, r, line, "the heading line")) return r;
  long long n = 0;
  double t = 0.0;
  if (!fixed_int(line, 1, 5, n)) return fail(r, Failure_Code::Bad_Value, s.line_number(), "the point count"), r;
  if (!field(r, s, line, 7, 5, 0, t, "the temperature")) return r;
  r.t_sample = t;
  if (line.size() > 12) r.title = std::string(line.substr(12, 72));
  if (n < 1) return fail(r, Failure_Code::Too_Few_Points, s.line_number(), "the point count"), r;
  r.declared_points = n;
  constexpr Field Triplet[] = {{Field::Real, 7, 2}, {Field::Skip, 1}, {Field::Real, 8, 1}, {Field::Skip, 1},
                               {Field::Real, 5, 1}};
  std::vector<double>* out[] = {&r.x, &r.y, &r.esd};
  if (!fixed_records(s, r, n, 5, Triplet, out, "the triplets x, y, sigma")) return r;
  r.constant_step = false;
  r.xmin = r.x.front();
  r.step = r.x.size() >= 2 ? r.x[1] - r.x[0] : 0.0;
  r.xmax = r.x.back();
  return r;
}

}  // namespace KSX_Pattern_Layouts
