// The free format and the x, y, sigma layout.
#include <algorithm>
#include <array>
#include <cmath>

#include "patterns/ksx_layout_free.h"

namespace KSX_Pattern_Layouts {

namespace {

bool is_comment(std::string_view adjusted) { return !adjusted.empty() && (adjusted[0] == '!' || adjusted[0] == '#'); }

std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  if (first - 1 >= line.size()) return {};
  return line.substr(first - 1, last - first + 1);
}

// The first real after the keyword at k, if there is one.
bool real_after(std::string_view line, std::size_t k, std::size_t key_length, double& v) {
  std::string_view rest = line.substr(k + key_length), item;
  return next_item(rest, item) && scan_real(item, v) == Scan::OK;
}

// The text without its trailing blanks and tabs.
std::string_view trim_right(std::string_view s) {
  const std::size_t e = s.find_last_not_of(" \t\r");
  return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

// The number of blank-separated words of a line; a word that begins with a double quote runs to
// the next one.
int word_count(std::string_view s) {
  int n = 0;
  std::size_t i = 0;
  while (true) {
    i = s.find_first_not_of(' ', i);
    if (i == std::string_view::npos) return n;
    ++n;
    if (s[i] == '"') {
      const std::size_t q = s.find('"', i + 1);
      if (q == std::string_view::npos) return n;
      i = q + 1;
    } else {
      i = s.find(' ', i);
      if (i == std::string_view::npos) return n;
    }
  }
}

// A value that is not finite among the first n items of line: the failure at line l.
bool refuse_non_finite(Layout_Result& r, const Items_Read& got, int l) {
  if (got.status != Scan::Not_Finite) return false;
  fail(r, Failure_Code::Not_Finite, l, std::string(got.bad), "a value is not a finite number");
  return true;
}

// The BANK line of the free format.
// With grid_rules the step is not checked here: the grid check decides. For the refinement
// program (program) a count below 1 reads no point and only a step of 0 is refused.
bool bank_line(std::string_view line, int l, Layout_Result& r, std::size_t& npts, bool grid_rules, bool program) {
  std::string_view ints = columns(line, 5, 41), item;
  int bank = 0, n = 0;
  double v[2];
  const bool counts = next_item(ints, item) && scan_int(item, bank) && next_item(ints, item) && scan_int(item, n);
  const Items_Read got = scan_reals(columns(line, 47, 90), v);
  if (refuse_non_finite(r, got, l)) return false;
  if (!counts || got.count < 2)
    return fail(r, Failure_Code::Bad_Value, l, "BANK", "the BANK line does not give the bank number, the point count, Thmin and Step");
  if (n < 1 && !program) return fail(r, Failure_Code::Too_Few_Points, l, "BANK", "the BANK line gives no point");
  // A step of 0 puts every point at one abscissa, and the refinement divides by the step to find
  // a position's point (no finite index): refused for every reader.
  if (program ? v[1] == 0.0 : !grid_rules && !(v[1] > 0.0))
    return fail(r, Failure_Code::Bad_Step, l, "BANK",
                program ? "the step of the BANK line is zero" : "the step of the BANK line is zero or negative");
  r.bank = bank;
  r.notes.emplace_back(Bank_Line_Note);
  r.xmin = v[0];
  r.step = v[1];
  r.xmax = r.xmin + (n - 1) * r.step;
  npts = static_cast<std::size_t>(std::max(n, 0));
  return true;
}

// The "Thmin Step Thmax [title]" line; false when the line is not one (ok stays true) or is a bad
// one (ok false, the failure set).
bool range_line(std::string_view line, int l, Layout_Result& r, std::size_t& npts, bool& ok,
                const Free_Options& options) {
  // A line whose first three items are not all numbers is text, even where one of them reads as
  // an infinity; three numbers of which one is not finite are refused (a grid of NaN or infinite
  // abscissae, every position a value that is no number).
  double g[3];
  std::string_view rest = line, item, bad;
  int k = 0;
  for (; k < 3 && next_item(rest, item); ++k) {
    const Scan s = scan_real(item, g[k]);
    if (s == Scan::Not_Number) return false;
    if (s == Scan::Not_Finite && bad.empty()) bad = item;
  }
  if (k < 3) return false;
  const std::string_view third = item;
  if (!bad.empty()) {
    ok = fail(r, Failure_Code::Not_Finite, l, std::string(bad), "a value is not a finite number");
    return false;
  }
  // The refinement program's reader refuses only a step of 0, whose count (Thmax - Thmin) / Step
  // is no number; a negative step or a Thmax below Thmin gives the count the formula gives (none
  // below 1).
  const bool program = options.first_column_header;
  double points = 0.0;  // the caller checks an unchecked range and counts its points
  if (!options.range_unchecked) {
    if (program ? g[1] == 0.0 : !(g[1] > (options.grid_rules ? 1.0e-6 : 0.0))) {
      ok = fail(r, Failure_Code::Bad_Step, l, "Step",
                program ? "the step of the header line is zero" : "the step of the header line is zero or negative");
      return false;
    }
    points = std::floor((g[2] - g[0]) / g[1] + 1.5);
    if (program && points < 1.0) points = 0.0;
    if (!(points >= 1.0) && !(program && points == 0.0)) {
      ok = fail(r, Failure_Code::Too_Few_Points, l, "Thmax",
                "the header line Thmin Step Thmax gives no point (Thmax is below Thmin)");
      return false;
    }
    // A count beyond any pattern would be read into memory before a program's point limit is
    // applied (memory exhausted): refused here.
    if (points > 2.0e9) {
      ok = fail(r, Failure_Code::Bad_Step, l, "Step", "the header line Thmin Step Thmax gives too many points");
      return false;
    }
  }
  r.xmin = g[0];
  r.step = g[1];
  r.xmax = g[2];
  npts = static_cast<std::size_t>(points);
  if (options.library_title_rules) {
    // The end of the third word is where its text first stands in the line; the title begins in
    // the second column after it.
    const std::size_t end = line.find(third) + third.size();
    const std::string_view title = end + 1 < line.size() ? trim_right(line.substr(end + 1)) : std::string_view();
    if (!trimmed(title).empty()) r.title = std::string(title);
    return true;
  }
  // The title may follow the third number (after an optional comma).
  std::string_view title = trimmed(rest);
  if (!title.empty() && title[0] == ',') title = trimmed(title.substr(1));
  if (!title.empty()) r.title = std::string(title);
  return true;
}

// The grid rules of the options: more than 10 points, Thmin not above Thmax, Step not above Thmax.
bool grid_fits(Layout_Result& r, std::size_t npts, int l, const Free_Options& options) {
  if (!options.grid_rules || (npts > 10 && r.xmin <= r.xmax && r.step <= r.xmax)) return true;
  return fail(r, Failure_Code::Too_Few_Points, l, "Thmax",
              "the grid needs more than 10 points, Thmin not above Thmax and Step not above Thmax");
}

// n free-format reals over lines into values; the rest of the last line is passed over.
bool read_counts(Line_Source& in, std::size_t n, std::vector<double>& values, Layout_Result& r) {
  values.clear();
  values.reserve(reserve_for(static_cast<long long>(n)));
  std::string_view line;
  while (values.size() < n) {
    if (!in.next(line))
      return fail(r, Failure_Code::Count_Mismatch, in.line_number(), "intensities",
                  "end of file after " + std::to_string(values.size()) + " of " + std::to_string(n) + " values");
    std::string_view rest = line, item;
    Scan s = Scan::OK;
    double v = 0.0;
    while (values.size() < n && next_real(rest, item, v, s)) {
      if (s == Scan::Not_Finite)
        return fail(r, Failure_Code::Not_Finite, in.line_number(), std::string(item), Intensity_Not_Finite);
      if (s != Scan::OK)
        return fail(r, Failure_Code::Bad_Value, in.line_number(), "intensities",
                    "\"" + std::string(item) + "\" is not a number");
      values.push_back(v);
    }
  }
  return true;
}

}  // namespace

Layout_Result read_free_format(Line_Source& in) { return read_free_format(in, Free_Options{}); }

Layout_Result read_free_format(Line_Source& in, const Free_Options& options) {
  Layout_Result r;
  r.constant_step = true;
  std::string_view line;
  int text_lines = 0;
  bool header = false;
  std::size_t npts = 0;
  while (!header) {
    if (!in.next(line)) {
      fail(r, Failure_Code::End_Of_File, in.line_number(), "Thmin Step Thmax",
           "no header line Thmin Step Thmax before the end of the file");
      return r;
    }
    line = line.substr(0, std::min(line.size(), options.heading_width));
    const int l = in.line_number();
    const std::string_view a = left_adjusted(line, " \t");
    if (!options.comments_are_text_lines && (options.first_column_header ? is_comment(line) : is_comment(a))) continue;
    const std::size_t t = a.find("TSAMP");
    if (t != std::string_view::npos && !options.tsamp_on_text_lines && !options.first_column_header) {
      double v = 0.0;
      if (real_after(a, t, 5, v)) r.t_sample = v;
    }
    if (options.bank_header && (options.first_column_header ? line : a).compare(0, 4, "BANK") == 0) {
      if (!bank_line(a, l, r, npts, options.grid_rules, options.first_column_header)) return r;
      if (!grid_fits(r, npts, l, options)) return r;
      header = true;
      break;
    }
    bool ok = true;
    if (range_line(a, l, r, npts, ok, options)) {
      if (!grid_fits(r, npts, l, options)) return r;
      if (t != std::string_view::npos && options.first_column_header) {
        double v = 0.0;
        r.t_sample = real_after(a, t, 5, v) ? v : 0.0;
      }
      header = true;
      break;
    }
    if (!ok) return r;
    if (t != std::string_view::npos && options.tsamp_on_text_lines && word_count(a) >= 3) {
      double v = 0.0;
      r.t_sample = real_after(a, t, 5, v) ? v : 0.0;
    }
    r.header.emplace_back(line);
    if (++text_lines > options.max_text_lines) {
      fail(r, Failure_Code::Missing_Key, l, "Thmin Step Thmax",
           (options.max_text_lines == 7 ? std::string("eight") : std::to_string(options.max_text_lines + 1)) +
               " lines without a header line Thmin Step Thmax");
      return r;
    }
  }
  if (r.title.empty() && !r.header.empty()) r.title = std::string(trimmed(r.header.front()));
  if (!options.range_unchecked) read_free_counts(in, npts, r);
  return r;
}

bool read_free_counts(Line_Source& in, std::size_t n, Layout_Result& r) {
  if (!read_counts(in, n, r.y, r)) return false;
  r.x.resize(r.y.size());
  for (std::size_t i = 0; i < r.y.size(); ++i) r.x[i] = r.xmin + static_cast<double>(i) * r.step;
  return true;
}

// ---------------------------------------------------------------------------------------------
// x, y, sigma

namespace {

std::string cut_trimmed(std::string_view s, std::size_t width) { return std::string(trimmed(trimmed(s).substr(0, width))); }

// The keywords that may stand anywhere on a header line.
void keywords(std::string_view line, XY_Sigma_Result& r) {
  if (std::size_t k = line.find("TITLE"); k != std::string_view::npos) r.data.title = cut_trimmed(line.substr(k + 5), 180);
  if (std::size_t k = line.find("Scattering variable:"); k != std::string_view::npos)
    r.scat_var = cut_trimmed(line.substr(k + 20), 20);
  if (std::size_t k = line.find("Legend_X"); k != std::string_view::npos) r.scat_var = cut_trimmed(line.substr(k + 8), 20);
  if (std::size_t k = line.find("Legend_Y"); k != std::string_view::npos) r.legend_y = cut_trimmed(line.substr(k + 8), 30);
}

// INTER fac_x fac_y mode step, and TEMP t, at the start of a header line.
bool inter_temp(std::string_view a, int l, XY_Sigma_Result& r, const XY_Options& options) {
  const bool any_code = options.any_inter_code;
  if (a.compare(0, 5, "INTER") == 0) {
    std::string_view rest = a.substr(5), item;
    if (options.six_comment_lines) {
      rest = a;
      next_item(rest, item);  // the word
    }
    double v[4];
    int mode = 0;
    int k = 0;
    for (; k < 4 && next_item(rest, item); ++k) {
      if (k == 2) {
        if (!scan_int(item, mode)) break;
        v[2] = mode;
        continue;
      }
      const Scan s = scan_real(item, v[k]);
      if (s == Scan::Not_Finite) return fail(r.data, Failure_Code::Not_Finite, l, std::string(item), "a value is not a finite number");
      if (s != Scan::OK) break;
    }
    if (k < 4) return fail(r.data, Failure_Code::Bad_Value, l, "INTER", "the INTER line does not give fac_x, fac_y, mode and step");
    if (!any_code && (mode < 0 || mode > 2)) return fail(r.data, Failure_Code::Bad_Value, l, "INTER", "the interpolation mode of the INTER line is not 0, 1 or 2");
    r.fac_x = v[0] > 0.0 ? v[0] : 1.0;
    r.fac_y = v[1] > 0.0 ? v[1] : 1.0;
    r.inter_mode = mode;
    r.inter_step = v[3];
    r.inter_given = true;
    r.data.constant_step = mode != 0;
    if (mode != 0) r.data.step = v[3];
  } else if (a.compare(0, 4, "TEMP") == 0) {
    double t = 0.0;
    double tv[1];
    const bool columns_5_80 = options.six_comment_lines || options.temp_unread_zero;
    const Items_Read got = scan_reals(columns_5_80 ? a.substr(4, 76) : a.substr(4), tv);
    if (got.status == Scan::Not_Finite) return fail(r.data, Failure_Code::Not_Finite, l, std::string(got.bad), "a value is not a finite number");
    if (got.count < 1 && !options.temp_unread_zero)
      return fail(r.data, Failure_Code::Bad_Value, l, "TEMP", "the TEMP line gives no temperature");
    t = got.count < 1 ? 0.0 : tv[0];
    r.data.t_sample = r.data.t_setting = t;
  }
  return true;
}

constexpr double Zero = 1e-6;

// Whether a first line that is not the heading is a point of a file without a title line: it
// holds two or three numbers and nothing else, and the line after it (read here) starts with two
// numbers. A plain file's first line is otherwise its title, even when it holds numbers.
bool headerless_start(Line_Source& in, std::string_view first) {
  std::string_view rest = first, item;
  std::size_t n = 0;
  while (next_item(rest, item)) {
    double v = 0.0;
    if (scan_real(item, v) != Scan::OK || ++n > 3) return false;
  }
  if (n < 2) return false;
  std::string_view second;
  return in.next(second) && starts_with_reals(left_adjusted(second, " \t"), 2);
}

}  // namespace

XY_Sigma_Result read_xy_sigma(Line_Source& in, const XY_Options& options) {
  XY_Sigma_Result r;
  Layout_Result& d = r.data;
  std::string_view line;
  // The first line is looked at with the one after it, then read again (the mark is let go).
  const Line_Source::Mark start = in.mark();
  if (!in.next(line)) {
    in.rewind(start);
    fail(d, Failure_Code::End_Of_File, in.line_number(), "x y sigma", "the file is empty");
    return r;
  }
  const bool point_first = options.plain_first_line_title && line.compare(0, 6, "XYDATA") != 0 && headerless_start(in, line);
  in.rewind(start);
  in.next(line);
  d.title = std::string(trimmed(line));
  d.header.emplace_back(line);
  r.heading = line.compare(0, 6, "XYDATA") == 0;
  if (r.heading) {
    for (int k = 2; k <= 6; ++k) {
      if (!in.next(line)) {
        fail(d, Failure_Code::End_Of_File, in.line_number(), "XYDATA", "the file ends within its six heading lines");
        return r;
      }
      d.header.emplace_back(line);
      keywords(line, r);
      if (!inter_temp(line, in.line_number(), r, options)) return r;
    }
  } else if (options.six_comment_lines) {
    for (int k = 2; k <= 6; ++k) {
      if (!in.next(line)) {
        fail(d, Failure_Code::End_Of_File, in.line_number(), "x y sigma", "the file ends within its six comment lines");
        return r;
      }
      d.header.emplace_back(line);
    }
  } else if (!options.plain_first_line_title || point_first) {
    // A plain file whose first two lines are both points has no title line: its first point is
    // kept (taken as the title, a measured point would be dropped without a word: a failure
    // reported as success).
    if (point_first) d.title.clear();
    in.back();
    d.header.clear();
  }
  // The points begin at the first line that starts with two numbers (from line 7 on in a plain
  // file of six comment lines).
  const bool from_line_7 = options.six_comment_lines && !r.heading;
  while (!from_line_7) {
    if (!in.next(line)) {
      fail(d, Failure_Code::End_Of_File, in.line_number(), "x y sigma", "no data line after the heading");
      return r;
    }
    const std::string_view a = left_adjusted(line, " \t");
    if (starts_with_reals(a, 2)) {
      in.back();
      break;
    }
    d.header.emplace_back(line);
    if (options.six_comment_lines) continue;
    keywords(a, r);
    if (r.heading || !options.plain_first_line_title)
      if (!is_comment(a) && !inter_temp(a, in.line_number(), r, options)) return r;
  }
  r.text_lines = in.line_number();
  const double fx = r.fac_x, fy = r.fac_y;
  while (in.next(line)) {
    std::string_view rest = line, item;
    double v[3] = {0.0, 0.0, 0.0};
    Scan s = Scan::OK;
    if (options.six_comment_lines && !line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if (!next_real(rest, item, v[0], s)) continue;
    if (!options.six_comment_lines && (item[0] == '!' || item[0] == '#')) continue;
    int k = 0;
    for (;;) {
      if (s == Scan::Not_Finite) {
        fail(d, Failure_Code::Not_Finite, in.line_number(), std::string(item), "a value is not a finite number");
        return r;
      }
      if (s != Scan::OK) {
        fail(d, Failure_Code::Bad_Value, in.line_number(), "x y sigma", "three numbers x, y, sigma expected");
        return r;
      }
      if (++k == 3 || !next_real(rest, item, v[k], s)) break;
    }
    if (k < (options.sigma_optional ? 2 : 3)) {
      fail(d, Failure_Code::Bad_Value, in.line_number(), "x y sigma", "three numbers x, y, sigma expected");
      return r;
    }
    if ((options.tof_min > 1.0 && v[0] < options.tof_min) || (options.tof_max > 1.0 && v[0] > options.tof_max)) continue;
    if (options.zero_tolerance > 0.0) {
      const double z = options.zero_tolerance;
      if (std::abs(v[0]) < z && v[1] < z && v[2] < z) continue;
    } else if (std::abs(v[0]) < Zero && v[1] < Zero && v[2] < Zero && (d.y.size() >= 10 || !options.zero_point_before_ten)) {
      if (d.y.size() >= 10) break;
      continue;
    }
    d.x.push_back(fx * v[0]);
    d.y.push_back(fy * v[1]);
    d.esd.push_back(fy * v[2]);
  }
  if (d.y.empty()) {
    fail(d, Failure_Code::Too_Few_Points, in.line_number(), "x y sigma", "no data point");
    return r;
  }
  if (options.missing_sigma_one && std::any_of(d.esd.begin(), d.esd.end(), [](double e) { return e > 0.0; }))
    for (double& e : d.esd)
      if (!(e > 0.0)) e = 1.0;
  d.xmin = d.x.front();
  d.xmax = d.x.back();
  if (!d.constant_step) d.step = d.y.size() > 1 ? (d.xmax - d.xmin) / static_cast<double>(d.y.size() - 1) : 0.0;
  return r;
}

}  // namespace KSX_Pattern_Layouts
