// The UXD layout (ksx_layout_uxd.h).
#include <string_view>

#include "patterns/ksx_layout_uxd.h"
#include "text/fixed_format.h"

namespace KSX_Pattern_Layouts {

namespace {

bool starts(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }
bool blank(std::string_view line) { return trimmed(line).empty(); }

std::string_view after_equals(std::string_view line) {
  const std::size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
}

// A text keyword: the keyword, then blanks and "=" (so that "_SAMPLE" is not "_SAMPLENAME").
bool text_keyword(std::string_view line, std::string_view key) {
  return starts(line, key) && trimmed(line.substr(key.size())).substr(0, 1) == "=";
}

// The number of a keyword line: the first item after its "=". Empty when the line has no "=" or
// nothing after it (the line is then passed over); a failure for an item that is no number.
bool keyword_value(std::string_view line, std::string_view key, int at, std::optional<double>& value,
                   Layout_Failure& failure) {
  value.reset();
  std::string_view rest = after_equals(line), item;
  if (!next_item(rest, item)) return true;
  double v = 0.0;
  switch (scan_real(item, v)) {
    case Scan::OK:
      value = v;
      return true;
    case Scan::Not_Finite:
      return fail(failure, Failure_Code::Not_Finite, at, std::string(item), "a value is not a finite number");
    case Scan::Not_Number:
      break;
  }
  return fail(failure, Failure_Code::Bad_Value, at, std::string(key), "the value of the keyword is not a number");
}

// How the data lines are split, from the first of them.
struct Data_Layout {
  char sep = 0;           // tab, ';' or ','; 0 for blanks
  std::size_t seps = 0;   // separators on the first data line
  bool theta = false;     // a 2-theta value leads each line
};

enum class Line_Read { Values, End, Fault };

// One intensity field of a separated line: its first item.
Scan field_value(std::string_view field, double& v, std::string_view& item) {
  if (!next_item(field, item)) return Scan::Not_Number;
  return scan_real(item, v);
}

// The intensities of one data line appended to y. End: the line holds no intensities of the
// layout (values of the line before the unreadable field stay, as the separated layout reads
// field by field). In the plotting program's reading an unreadable value is a fault of the line
// (Bad_Layout, its message in the detail): the values of a blank-separated line are read
// together, " >> " and the count before the line in six digits after a 2-theta value, " >>  " and
// the line otherwise; separated fields one by one, the 2-theta field with no message, a count as
// "n = " and its number in six digits (the last of the line by its number alone).
Line_Read read_data_line(std::string_view line, const Data_Layout& d, std::vector<double>& y, int at,
                         Layout_Failure& failure, bool library, bool plotting) {
  std::string_view item;
  double v = 0.0;
  auto not_finite = [&] {
    fail(failure, Failure_Code::Not_Finite, at, std::string(item), "a value is not a finite number");
    return Line_Read::Fault;
  };
  auto unreadable = [&](std::string message) {
    if (!plotting) return Line_Read::End;
    fail(failure, Failure_Code::Bad_Layout, at, "data", std::move(message));
    return Line_Read::Fault;
  };
  if (!d.sep) {
    // Blank-separated: the whole line must read, or it ends the data; the values of the lines
    // before it are all kept: the last of them is a count of the file like the others, and
    // dropping it would lose a measured point without a word (a failure reported as success).
    // Every item is a count, also one after a comma or a tab: counting the line's fields by its
    // blanks alone (the plotting program's count) would take fewer counts than the line holds,
    // dropping the last of them without a word and drawing every count after it one step early
    // (a failure reported as success).
    const std::size_t before = y.size();
    std::string_view rest = line;
    bool first = true;
    while (next_item(rest, item)) {
      const Scan s = scan_real(item, v);
      if (s == Scan::Not_Finite) return not_finite();
      if (s == Scan::Not_Number) {
        y.resize(before);
        return unreadable(d.theta ? " >> " + fixfmt::I(static_cast<long long>(before), 6) : " >>  " + fixfmt::trimmed(line));
      }
      if (!(first && d.theta)) y.push_back(v);
      first = false;
    }
    return Line_Read::Values;
  }
  std::string_view rest = line;
  auto take_field = [&](std::string_view& field) {
    const std::size_t at_sep = rest.find(d.sep);
    if (at_sep == std::string_view::npos) return false;
    field = rest.substr(0, at_sep);
    rest.remove_prefix(at_sep + 1);
    return true;
  };
  std::string_view field;
  if (d.theta) {
    if (!take_field(field)) return unreadable("");
    const Scan s = field_value(field, v, item);
    if (s == Scan::Not_Finite) return not_finite();
    if (s == Scan::Not_Number) return unreadable("");
  }
  // At most as many fields as the first line had separators, then the rest of the line; a
  // separator closing the line leaves an empty last field, which holds no value (read as the end
  // of the data it would end a file that closes every line so after its first line, and count
  // a point that is not there).
  // (The library's reader takes as many fields as the first line had separators, after the
  // 2-theta field too.) A field that cannot be read ends the data without a point: the last
  // field read anew with it would fail too, and counting that read would add a point the file
  // does not hold (a failure reported as success).
  // The plotting program's reading takes as many fields after the 2-theta field too, and reads
  // the rest of the line as one more count even when a closing separator leaves it blank.
  const std::size_t bounded = d.theta && !library && !plotting ? d.seps - 1 : d.seps;
  bool any = false;
  for (std::size_t k = 0; k < bounded && take_field(field); ++k) {
    const Scan s = field_value(field, v, item);
    if (s == Scan::Not_Finite) return not_finite();
    if (s == Scan::Not_Number) return unreadable("n = " + fixfmt::I(static_cast<long long>(y.size()) + 1, 6));
    y.push_back(v);
    any = true;
  }
  if (any && blank(rest) && !plotting) return Line_Read::Values;
  const Scan s = field_value(rest, v, item);
  if (s == Scan::Not_Finite) return not_finite();
  if (s == Scan::Not_Number) return unreadable(fixfmt::I(static_cast<long long>(y.size()) + 1, 6));
  y.push_back(v);
  return Line_Read::Values;
}

}  // namespace

bool Uxd_Scans::next(Uxd_Scan& scan) {
  if (at_end_) {
    scan = Uxd_Scan{};
    return false;
  }
  const bool first_scan = !started_;
  started_ = true;
  scan = carried_;
  scan.step_count.reset();
  scan.pattern.y.clear();
  scan.pattern.header.clear();
  scan.pattern.failure = {};
  Layout_Result& r = scan.pattern;
  Layout_Failure& f = r.failure;
  const bool library = capacity_count_ && !program_table_;  // the library's pattern reader
  auto stop = [&] {
    at_end_ = true;
    return false;
  };

  // Header, up to the data keyword. In the plotting program's reading a further scan begins at
  // any line after the comment line that ended the scan before (that line is read again here).
  const std::size_t carried_lines = reread_comment_ ? 1 : 0;
  reread_comment_ = false;
  std::string_view line;
  bool seen = false;  // a line other than blanks and comments
  for (;;) {
    if (!source_.next(line)) {
      at_end_ = true;
      if (!first_scan && (plotting_ ? r.header.size() <= carried_lines : !seen)) {
        scan = Uxd_Scan{};
        return false;
      }
      fail(f, Failure_Code::End_Of_File, source_.line_number(), "_COUNTS", "the file ends before the data keyword");
      return false;
    }
    r.header.emplace_back(line);
    if (blank(line)) continue;
    const int at = source_.line_number();
    if (line[0] != ';') seen = true;
    bool is_block = true;
    if (starts(line, "_COUNTS")) scan.block = Uxd_Block::Counts;
    else if (starts(line, "_CPS")) scan.block = Uxd_Block::Cps;
    else if (starts(line, "_2THETACOUNTS")) scan.block = Uxd_Block::Theta_Counts;
    else if (starts(line, "_2THETACPS")) scan.block = Uxd_Block::Theta_Cps;
    else is_block = false;
    if (is_block) {
      scan.block_line = at;
      // A data keyword with a value is followed by one line that is not data (column names);
      // in the plotting program's reading not so for "_CPS", whose next line is data.
      if (line.find('=') != std::string_view::npos && !(plotting_ && scan.block == Uxd_Block::Cps)) {
        do {
          if (!source_.next(line)) {
            // The library's reader: the line right after the keyword must be there; the end of
            // the file among blank lines after it is one of the data.
            const bool after_blank = library && scan.block_line != source_.line_number();
            fail(f, Failure_Code::End_Of_File, source_.line_number(), after_blank ? "data" : "column names",
                 "the file ends after the data keyword");
            return stop();
          }
        } while (blank(line) && !program_table_);
        // The library's reader: for the count blocks and the 2-theta rate block, a line after the
        // keyword that holds "=" is followed by one more line that is not data.
        if (library && scan.block != Uxd_Block::Cps && line.find('=') != std::string_view::npos) {
          do {
            if (!source_.next(line)) {
              fail(f, Failure_Code::End_Of_File, source_.line_number(), "data", "the file ends after the data keyword");
              return stop();
            }
          } while (blank(line));
        }
      }
      break;
    }
    std::optional<double> v;
    auto number = [&](std::string_view key) { return keyword_value(line, key, at, v, f); };
    if (plotting_ && (starts(line, "_2THETA") || starts(line, "2THETA "))) {
      // Not a start for the plotting program: passed over.
    } else if ((theta_start_ && starts(line, "_2THETA")) || starts(line, "_START") || (!library && starts(line, "2THETA "))) {
      if (!number(starts(line, "_START") ? "_START" : "_2THETA")) return stop();
      if (v) r.xmin = *v, scan.has_start = true;
    } else if (starts(line, "_STEPSIZE")) {
      if (!number("_STEPSIZE")) return stop();
      if (v) {
        if (!capacity_count_ && !plotting_ && !(*v > 0.0)) {
          fail(f, Failure_Code::Bad_Step, at, "_STEPSIZE", "the step is zero or negative");
          return stop();
        }
        r.step = *v, scan.has_step = true;
      }
    } else if (starts(line, "_STEPTIME")) {
      if (!number("_STEPTIME")) return stop();
      if (v) r.count_time = *v;
    } else if (starts(line, "_STEPCOUNT")) {
      if (!number("_STEPCOUNT")) return stop();
      if (v) {
        // The plotting program reads any integer (a number written with a point or an exponent
        // is none): its own count of the data replaces it.
        std::string_view rest = after_equals(line), item;
        int whole = 0;
        const bool integer_item = next_item(rest, item) && scan_int(item, whole);
        if ((*v < 0.0 && !capacity_count_ && !plotting_) || *v < -1e15 || *v > 1e15 || *v != static_cast<double>(static_cast<long long>(*v)) ||
            (plotting_ && !integer_item)) {
          fail(f, Failure_Code::Bad_Value, at, "_STEPCOUNT", "the step count is not a whole number of points");
          return stop();
        }
        scan.step_count = static_cast<long long>(*v);
        if (step_count_read_) step_count_read_(scan);
      }
    } else if (program_table_) {
      // Not a keyword of the refinement program's table: passed over.
    } else if (starts(line, "_WL1")) {
      if (!number("_WL1")) return stop();
      if (v) r.wavelength1 = v;
    } else if (plotting_ && (starts(line, "_WL2") || starts(line, "_WLRATIO"))) {
      // Not keywords of the plotting program: passed over.
    } else if (starts(line, "_WL2")) {
      if (!number("_WL2")) return stop();
      if (v) r.wavelength2 = v;
    } else if (starts(line, "_WLRATIO")) {
      if (!number("_WLRATIO")) return stop();
      if (v) r.ratio21 = v;
    } else if (!library && starts(line, "_TEMPERATURE")) {  // not a keyword of the library's reader
      if (!number("_TEMPERATURE")) return stop();
      if (v) r.t_sample = v;
    } else if (plotting_ ? starts(line, "_SAMPLE=") : text_keyword(line, "_SAMPLE")) {  // the plotting program: "_SAMPLE=" as written
      r.title = std::string(after_equals(line));
      scan.has_title = true;
    } else if (plotting_ ? starts(line, "_DATEMEASURED") && line.find('=') != std::string_view::npos
                         : text_keyword(line, "_DATEMEASURED")) {
      scan.date_measured = std::string(after_equals(line));
      scan.has_date = true;
    } else if (plotting_ ? starts(line, "_DRIVE") && line.find('=') != std::string_view::npos
                         : text_keyword(line, "_DRIVE")) {
      // (The plotting program takes a line that begins with the keyword and holds a "=".)
      std::string_view rest = after_equals(line), item;
      const std::size_t open = rest.find_first_not_of(' ');
      if (plotting_ && open != std::string_view::npos && (rest[open] == '"' || rest[open] == '\'')) {
        // Read as a character item: a quoted value runs to its closing quote, blanks included,
        // loses its quotes and is left-adjusted.
        const std::size_t close = rest.find(rest[open], open + 1);
        item = rest.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
        item = left_adjusted(item);
      } else {
        next_item(rest, item);
      }
      if (!item.empty() && item.front() == '\'') item.remove_prefix(1);
      if (!item.empty() && item.back() == '\'') item.remove_suffix(1);
      scan.drive = std::string(item);
    }
  }
  r.per_second = scan.block == Uxd_Block::Cps || scan.block == Uxd_Block::Theta_Cps;
  r.constant_step = true;

  // The first data line decides the layout.
  Data_Layout d;
  d.theta = scan.block == Uxd_Block::Theta_Counts || scan.block == Uxd_Block::Theta_Cps;
  // (The plotting program's reading takes the line after the keyword as it is: a blank one has
  // no separator, and the data are then read in free format.)
  do {
    if (!source_.next(line)) {
      fail(f, Failure_Code::End_Of_File, source_.line_number(), "data", "the file ends before the first data line");
      return stop();
    }
  } while (blank(line) && !plotting_);
  for (char c : {'\t', ';', ','})
    if (line.find(c) != std::string_view::npos) {
      d.sep = c;
      break;
    }
  if (d.sep)
    for (char c : line) d.seps += c == d.sep;
  source_.back();

  // The data, up to the end of the file or the first line that holds no intensities.
  int ended_at = 0;
  for (;;) {
    if (!source_.next(line)) {
      scan.end = Uxd_End::End_Of_File;
      at_end_ = true;
      ended_at = source_.line_number();
      break;
    }
    if (blank(line)) continue;
    const int at = source_.line_number();
    if (line[0] == ';') {
      scan.end = Uxd_End::Comment_Line;
      ended_at = at;
      source_.back();
      reread_comment_ = true;
      break;
    }
    const std::size_t before = r.y.size();
    const Line_Read got = read_data_line(line, d, r.y, at, f, library, plotting_);
    // The plotting program reads on after a bad data line, to the next scan of the file.
    if (got == Line_Read::Fault) return plotting_ ? false : stop();
    if (r.y.size() > before) scan.last_data_line = at;
    // (Only the plotting program's reading sets a point limit; a line read there that is not a
    // fault holds values.)
    if (r.y.size() >= point_limit_) {
      scan.end = Uxd_End::Point_Limit;
      ended_at = at;
      break;
    }
    if (got == Line_Read::End) {
      scan.end = Uxd_End::Other_Line;
      ended_at = at;
      source_.back();
      break;
    }
  }
  if (r.y.empty() && !program_table_ && !plotting_) {
    fail(f, Failure_Code::Too_Few_Points, ended_at, "data", "the data block holds no intensity");
    return stop();
  }
  if (!capacity_count_ && !plotting_ && scan.step_count && static_cast<std::size_t>(*scan.step_count) > r.y.size()) {
    fail(f, Failure_Code::Count_Mismatch, scan.last_data_line, "_STEPCOUNT",
         "_STEPCOUNT announces " + std::to_string(*scan.step_count) + " points, the data block holds " +
             std::to_string(r.y.size()));
    return stop();
  }
  r.xmax = r.xmin + (static_cast<double>(r.y.size()) - 1.0) * r.step;

  // What holds for the next scan.
  carried_ = scan;
  carried_.pattern.y.clear();
  carried_.pattern.y.shrink_to_fit();
  carried_.pattern.header.clear();
  return true;
}

Uxd_Scan read_uxd(Line_Source& source) { return read_uxd(source, false); }

Uxd_Scan read_uxd(Line_Source& source, bool capacity_count, bool theta_start) {
  return read_uxd(source, capacity_count, theta_start, {});
}

Uxd_Scan read_uxd(Line_Source& source, bool capacity_count, bool theta_start, const Step_Count_Read& step_count_read,
                  bool program_table) {
  Uxd_Scans scans(source, capacity_count, theta_start, program_table);
  scans.on_step_count(step_count_read);
  Uxd_Scan scan;
  scans.next(scan);
  return scan;
}

}  // namespace KSX_Pattern_Layouts
