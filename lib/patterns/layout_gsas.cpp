// The GSAS raw powder data banks (ksx_layout_gsas.h).
#include <algorithm>
#include <cmath>
#include <string>

#include "patterns/ksx_layout_gsas.h"

namespace KSX_Pattern_Layouts {

namespace {

// A line of the layout is an 80-column record; the items of a BANK line start at column 5.
constexpr std::size_t Record_Width = 80;

// One field of a data record group: width, implied decimals, integer.
struct Field {
  std::size_t width;
  int decimals;
  bool integer;
};

// Reads count groups of fields, per_line groups a line, into the columns of out (one vector per
// field). A line that ends before the columns of the last group it must hold is cut short. With
// short_lines_zero such a line gives 0 for the fields it lacks. A field that is no number, or the
// end of the file, before the count is read is refused at its line: the points not read left at
// 0 with variance 0 would pass a damaged file for a pattern (a failure reported as success).
bool read_records(Line_Source& source, std::size_t count, std::size_t per_line, std::span<const Field> fields,
                  std::span<std::vector<double>*> out, Layout_Result& result, bool short_lines_zero) {
  std::size_t group = 0;
  for (const auto& f : fields) group += f.width;
  // The columns grow as the records are read: the declared count is no allocation size.
  for (auto* column : out) {
    column->clear();
    column->reserve(reserve_for(static_cast<long long>(count)));
  }
  std::string_view line;
  for (std::size_t done = 0; done < count;) {
    if (!source.next(line))
      return fail(result, Failure_Code::End_Of_File, source.line_number(), "data records",
                  "the file ends after " + std::to_string(done) + " of " + std::to_string(count) + " points");
    const std::size_t m = std::min(per_line, count - done);
    std::size_t column = 1;
    for (std::size_t k = 0; k < m; ++k) {
      for (std::size_t f = 0; f < fields.size(); ++f) {
        double v = 0.0;
        Scan s = Scan::OK;
        if (fields[f].integer) {
          long long i = 0;
          if (!fixed_int(line, column, fields[f].width, i)) s = Scan::Not_Number;
          v = static_cast<double>(i);
        } else {
          s = fixed_real(line, column, fields[f].width, fields[f].decimals, v);
        }
        if (s != Scan::OK)
          return fail(result, s == Scan::Not_Finite ? Failure_Code::Not_Finite : Failure_Code::Bad_Value,
                      source.line_number(), "data records",
                      "point " + std::to_string(done + k + 1) + " is not a number");
        out[f]->push_back(v);
        column += fields[f].width;
      }
    }
    // Checked after the fields, so that a value that is no number is named first.
    const std::size_t used = line.find_last_not_of(" \t") == std::string_view::npos ? 0 : line.find_last_not_of(" \t") + 1;
    if (!short_lines_zero && used <= group * (m - 1))
      return fail(result, Failure_Code::End_Of_File, source.line_number(), "data records",
                  "the line ends before point " + std::to_string(done + m) + " of " + std::to_string(count));
    done += m;
  }
  return true;
}

// Free-format x, y[, e] points, each from a new line (FXYE, FXY); blank lines are passed over.
// With span_lines a point that its line ends before goes on with the next line (blank ones
// passed over); the end of the file within a point fails with the key "value k", k the value
// missing.
bool read_free_points(Line_Source& source, std::size_t count, bool with_esd, bool span_lines, Layout_Result& result) {
  const std::size_t per_point = with_esd ? 3 : 2;
  result.x.clear();
  result.y.clear();
  result.esd.clear();
  std::string_view line;
  double v[3];
  for (std::size_t i = 0; i < count;) {
    if (!next_filled_line(source, line))
      return fail(result, Failure_Code::End_Of_File, source.line_number(), "data records",
                  "the file ends after " + std::to_string(i) + " of " + std::to_string(count) + " points");
    std::size_t got = 0;
    for (;;) {
      const Items_Read r = scan_reals(line, std::span<double>(v + got, per_point - got));
      got += r.count;
      if (got == per_point) break;
      if (!span_lines || r.status != Scan::OK)
        return fail(result, r.status == Scan::Not_Finite ? Failure_Code::Not_Finite : Failure_Code::Bad_Value,
                    source.line_number(), std::string(r.bad), "point " + std::to_string(i + 1) + " is not x, y" +
                    (with_esd ? ", e" : ""));
      if (!next_filled_line(source, line))
        return fail(result, Failure_Code::End_Of_File, source.line_number(), "value " + std::to_string(got + 1),
                    "the file ends within point " + std::to_string(i + 1) + " of " + std::to_string(count));
    }
    result.x.push_back(v[0]);
    result.y.push_back(v[1]);
    if (with_esd) result.esd.push_back(v[2]);
    ++i;
  }
  return true;
}

// Finds the BANK line: among the next lines_before lines, then, when a bank number is wanted, the
// first BANK line with that number.
bool find_bank_line(Line_Source& source, const Gsas_Options& options, Gsas_Bank& bank, std::string_view& line) {
  Layout_Result& result = bank.result;
  bool found = false;
  for (int k = 0; k < std::max(options.lines_before_bank, 1) && !found; ++k) {
    if (!source.next(line)) break;
    if (is_gsas_bank_line(line)) {
      found = true;
    } else {
      if (result.header.empty()) result.title = std::string(line.substr(0, Record_Width));
      result.header.emplace_back(line.substr(0, Record_Width));
    }
  }
  if (!found) {
    const int at = source.line_number();
    return fail(result, Failure_Code::Missing_Key, at, "BANK", "no BANK line where the bank must start");
  }
  if (options.bank <= 0) return true;
  for (;;) {
    std::string_view rest = line.substr(4, std::max<std::size_t>(options.bank_line_width, 4) - 4), item;
    int number = 0;
    const bool has_item = next_item(rest, item);
    if ((!has_item && !options.missing_bank_zero) || (has_item && !scan_int(item, number)))
      return fail(result, Failure_Code::Bad_Value, source.line_number(), "ibank", "the BANK line gives no bank number");
    if (number == options.bank) return true;
    do {
      if (!source.next(line))
        return fail(result, Failure_Code::Missing_Key, 0, "BANK " + std::to_string(options.bank),
                    "bank " + std::to_string(options.bank) + " is not in the file");
    } while (!is_gsas_bank_line(line));
  }
}

}  // namespace

bool is_gsas_bank_line(std::string_view line) { return line.substr(0, 4) == "BANK"; }

bool is_gsas_const(std::string_view bintyp) { return bintyp.substr(0, 4) == "CONS"; }

bool read_gsas_bank(Line_Source& source, const Gsas_Options& options, Gsas_Bank& bank) {
  bank = Gsas_Bank{};
  Layout_Result& result = bank.result;
  std::string_view line;
  if (!find_bank_line(source, options, bank, line)) return false;
  bank.bank_line = source.line_number();
  const std::size_t width = std::max<std::size_t>(options.bank_line_width, 4);
  bank.bank_text = std::string(line.substr(0, width));
  const int at = bank.bank_line;

  // The items of the BANK line; binning and coefficients left out are carried over. They are
  // separated as free-format items (blanks, commas, tabs): taken as words of blanks alone, a line
  // written "1000,5" would give its first number as C1 and the next word as the step, and the
  // grid would be built from other items than the line's (a plainly wrong result).
  bank.bintyp = options.bintyp;
  bank.coeffs = options.coeffs;
  bank.dattyp = "STD";
  std::string_view rest = line.size() > 4 ? line.substr(4, width - 4) : std::string_view(), item;
  static const char* const names[] = {"ibank", "nchan", "nrec", "bintyp", "bcoef1", "bcoef2", "bcoef3", "bcoef4", "dattyp"};
  for (int k = 0; k < 9 && next_item(rest, item); ++k) {
    ++bank.items;
    bool ok = true;
    if (k == 0) ok = scan_int(item, result.bank);
    if (k == 1) ok = scan_int(item, bank.nchan);
    if (k == 2) ok = scan_int(item, bank.nrec);
    if (k == 3) bank.bintyp = std::string(item.substr(0, 8));
    if (k >= 4 && k <= 7) ok = scan_real(item, bank.coeffs[static_cast<std::size_t>(k - 4)]) == Scan::OK;
    if (k == 8) bank.dattyp = std::string(item.substr(0, 8));
    if (!ok)
      return fail(result, Failure_Code::Bad_Value, at, names[k],
                  "item " + std::to_string(k + 1) + " of the BANK line is not " + (k < 3 ? "an integer" : "a number"));
  }
  if (bank.items < 2) return fail(result, Failure_Code::Bad_Value, at, "nchan", "the BANK line gives no number of channels");
  // An ALT bank of no channel stays refused: its last x, the end of its range, would be read
  // before the first point (a read out of range).
  const bool empty_ok = options.empty_bank && bank.nchan == 0 && bank.dattyp != "ALT";
  if (bank.nchan < 1 && !empty_ok)
    return fail(result, Failure_Code::Too_Few_Points, at, "nchan", "the BANK line gives no channel");
  if (options.points_limit && static_cast<std::size_t>(bank.nchan) > *options.points_limit)
    return fail(result, Failure_Code::Count_Mismatch, at, "nchan", "more channels than the reader holds");

  const bool tof = options.time_of_flight;
  const double unit = tof ? 1.0 : 100.0;  // centidegrees for constant wavelength
  const auto n = static_cast<std::size_t>(bank.nchan);
  const std::string& type = bank.dattyp;
  const bool ralf = bank.bintyp == "RALF";
  result.x_kind = tof ? X_Kind::Time_Of_Flight : X_Kind::Two_Theta;
  const bool free_xy = options.free_xy && (type == "FXYE" || type == "FXY");
  if (type != "STD" && type != "ESD" && type != "ALT" && !free_xy)
    return fail(result, Failure_Code::Unknown_Type, at, "DATTYP", type);
  const bool constant = options.const_word ? bank.bintyp == "CONST" : is_gsas_const(bank.bintyp);
  if (!constant && !(type == "ALT" && ralf))
    return fail(result, Failure_Code::Unknown_Type, at, "BINTYP", bank.bintyp);

  auto grid = [&] {
    result.constant_step = true;
    result.xmin = bank.coeffs[0] / unit;
    result.step = bank.coeffs[1] / unit;
    result.xmax = result.xmin + (static_cast<double>(n) - 1.0) * result.step;
  };
  // The points of STD and ESD banks stand on the grid of the coefficients: it must ascend unless
  // the reader takes any step.
  const bool step_ok = options.any_step || bank.coeffs[1] > 0.0;
  if (!options.formatted_read && (type == "STD" || type == "ESD") && !step_ok)
    return fail(result, Failure_Code::Bad_Step, at, "bcoef2", "the step of the " + type + " bank is zero or negative");
  auto grid_points = [&] {
    result.x.resize(n);
    for (std::size_t i = 0; i < n; ++i) result.x[i] = result.xmin + static_cast<double>(i) * result.step;
  };

  const bool short_ok = options.formatted_read || options.short_lines_zero;
  if (type == "STD") {
    grid();
    if (tof) {
      static constexpr Field f[] = {{8, 0, false}};
      std::vector<double>* out[] = {&result.y};
      if (!read_records(source, n, 10, f, out, result, short_ok)) return false;
    } else {
      static constexpr Field f[] = {{2, 0, true}, {6, 0, false}};
      static constexpr Field real_f[] = {{2, 0, false}, {6, 0, false}};
      std::vector<double>* out[] = {&result.counters, &result.y};
      if (!read_records(source, n, 10, options.real_counters ? std::span<const Field>(real_f) : std::span<const Field>(f), out,
                        result, short_ok))
        return false;
    }
    grid_points();
    return true;
  }
  if (type == "ESD") {
    grid();
    static constexpr Field f[] = {{8, 0, false}, {8, 0, false}};
    std::vector<double>* out[] = {&result.y, &result.esd};
    if (!read_records(source, n, 5, f, out, result, short_ok)) return false;
    grid_points();
    return true;
  }
  if (type == "FXYE" || type == "FXY") {
    grid();
    return read_free_points(source, n, type == "FXYE", options.points_span_lines, result);
  }

  // ALT: x is written times 32, in the unit of the coefficients; GSAS writes the intensity and
  // its deviation as F7.4 and F5.4, so a value without a point has four implied decimals (not so
  // in a formatted read). On constant wavelength x and the coefficients are in centidegrees and
  // are given in degrees, as for STD and ESD banks: taken as they stand, a CONST bank's
  // positions would be 2theta values a hundred times too large.
  static constexpr Field f4[] = {{8, 0, false}, {7, 4, false}, {5, 4, false}};
  static constexpr Field f0[] = {{8, 0, false}, {7, 0, false}, {5, 0, false}};
  std::vector<double>* out[] = {&result.x, &result.y, &result.esd};
  if (!read_records(source, n, 4, options.formatted_read ? f0 : f4, out, result, short_ok)) return false;
  if (!ralf) {
    for (auto& x : result.x) x /= 32.0 * unit;
    result.constant_step = true;
    result.xmin = bank.coeffs[0] / unit;
    result.step = bank.coeffs[1] / unit;
    result.xmax = result.x.back();
    return true;
  }
  // RALF: counts per bin become counts per unit of x; the last x closes the last bin.
  if (n < 2) return fail(result, Failure_Code::Too_Few_Points, at, "nchan", "a RALF bank needs two triplets at least");
  if (options.ralf_keeps_last)
    for (auto& e : result.esd)
      if (e <= 1.0E-5) e = 1.0;
  for (auto& x : result.x) x /= 32.0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double d = result.x[i + 1] - result.x[i];
    if (!(d > 0.0))
      return fail(result, Failure_Code::Bad_Step, at + 1 + static_cast<int>((i + 1) / 4), "x", "the x values of the RALF bank do not ascend");
    result.y[i] = 1000.0 * result.y[i] / d;
    result.esd[i] = 1000.0 * result.esd[i] / d;
  }
  if (options.ralf_keeps_last) {
    const double w = 1000.0 / (result.x[n - 1] - result.x[n - 2]);  // the last bin's width, checked above
    result.y[n - 1] *= w;
    result.esd[n - 1] *= w;
  } else {
    result.x.pop_back();
    result.y.pop_back();
    result.esd.pop_back();
  }
  result.constant_step = false;
  result.xmin = bank.coeffs[0] / 32.0;
  result.step = bank.coeffs[1] / 32.0;
  result.xmax = result.x.back();
  return true;
}

}  // namespace KSX_Pattern_Layouts

namespace KSX_Pattern_Layouts {

namespace {

// The first number after position pos of the line.
bool number_after(std::string_view line, std::size_t pos, double& v) {
  std::string_view rest = line.substr(pos), item;
  return next_item(rest, item) && scan_real(item, v) == Scan::OK;
}

bool is_comment(std::string_view line) { return !line.empty() && (line[0] == '!' || line[0] == '#'); }

}  // namespace

bool read_tof_multibank_heading(Line_Source& source, Tof_Multibank_Heading& heading) {
  return read_tof_multibank_heading(source, heading, false);
}

bool read_tof_multibank_heading(Line_Source& source, Tof_Multibank_Heading& heading, bool fac_y_only) {
  heading = Tof_Multibank_Heading{};
  std::string_view line;
  if (!source.next(line)) return fail(heading.failure, Failure_Code::End_Of_File, source.line_number(), "title", "the file is empty");
  heading.title = std::string(line);
  for (;;) {
    if (!source.next(line))
      return fail(heading.failure, Failure_Code::Missing_Key, source.line_number(), "BANK",
                  "the file ends before its first BANK line");
    if (is_gsas_bank_line(line)) {
      heading.first_bank_line = std::string(line);
      heading.first_bank_at = source.line_number();
      heading.ralf = line.find("RALF") != std::string_view::npos;
      return true;
    }
    const int at = source.line_number();
    double v = 0.0;
    if (const std::size_t k = line.find("fac_y"); k != std::string_view::npos) {
      if (!number_after(line, k + 5, v)) return fail(heading.failure, Failure_Code::Bad_Value, at, "fac_y", "no number after fac_y");
      heading.fac_y = v;
    }
    if (fac_y_only) {
      heading.comments.emplace_back(line);
      continue;
    }
    if (const std::size_t k = line.find("Instrument:"); k != std::string_view::npos)
      heading.instrument = std::string(trimmed(line.substr(k + 11)));
    if (line.find("Run number :") != std::string_view::npos && !heading.instrument.empty()) {
      if (const std::size_t k = line.find(heading.instrument); k != std::string_view::npos) {
        std::string_view rest = line.substr(k + heading.instrument.size()), item;
        int n = 0;
        if (!next_item(rest, item) || !scan_int(item, n))
          return fail(heading.failure, Failure_Code::Bad_Value, at, "Run number",
                      "the run number after the instrument name is not an integer");
        heading.run_number = n;
      }
    }
    if (const std::size_t k = line.find("TEMP2"); k != std::string_view::npos) {
      if (!number_after(line, k + 5, v)) return fail(heading.failure, Failure_Code::Bad_Value, at, "TEMP2", "no number after TEMP2");
      heading.temp2 = v;
    }
    heading.comments.emplace_back(line);
  }
}

bool read_tof_multibank_bank(Line_Source& source, Layout_Result& bank, std::string& next_bank_line) {
  return read_tof_multibank_bank(source, bank, next_bank_line, Tof_Bank_Options{});
}

bool read_tof_multibank_bank(Line_Source& source, Layout_Result& bank, std::string& next_bank_line,
                             const Tof_Bank_Options& options) {
  bank = Layout_Result{};
  bank.x_kind = X_Kind::Time_Of_Flight;
  next_bank_line.clear();
  const double eps = options.end_below;
  std::string_view line;
  bool ended = false;  // after the "0 0 0" line
  double v[3];
  while (source.next(line)) {
    if (is_gsas_bank_line(line)) {
      next_bank_line = std::string(line);
      source.back();
      break;
    }
    if (ended || is_comment(line)) continue;
    if (trimmed(line).empty()) {
      if (options.blank_is_bad)
        return fail(bank, Failure_Code::Bad_Value, source.line_number(), "", "three numbers tof, y, sigma expected");
      if (options.blank_ends_bank) ended = true;
      continue;
    }
    const Items_Read r = scan_reals(line, std::span<double>(v, 3));
    if (r.count < 3)
      return fail(bank, r.status == Scan::Not_Finite ? Failure_Code::Not_Finite : Failure_Code::Bad_Value,
                  source.line_number(), std::string(r.bad), "three numbers tof, y, sigma expected");
    if (std::abs(v[0]) < eps && v[1] < eps && v[2] < eps) {
      ended = true;
      continue;
    }
    bank.x.push_back(v[0]);
    bank.y.push_back(v[1]);
    bank.esd.push_back(v[2]);
    bank.lines.push_back(source.line_number());
  }
  if (!bank.x.empty()) {
    bank.xmin = bank.x.front();
    bank.xmax = bank.x.back();
  }
  return true;
}

}  // namespace KSX_Pattern_Layouts
