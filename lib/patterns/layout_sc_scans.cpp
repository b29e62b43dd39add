// The 9W6 single-crystal scan layout.
#include <string_view>

#include "patterns/ksx_layout_sc_scans.h"

namespace KSX_Pattern_Layouts {

namespace {

constexpr std::size_t Width = 132;  // the record length of the scan files

bool next_line(Line_Source& source, std::string_view& line) {
  if (!source.next(line)) return false;
  if (line.size() > Width) line = line.substr(0, Width);
  return true;
}

bool is_scan_start(std::string_view line) { return line.substr(0, 4) == "FILE"; }

// N of line 2: its first item, a whole number not below 0. A negative count is refused: taken as
// the scan's point count, its last point would be read before the first row of the store (out of
// range), and as the largest count it would size the store below nothing.
bool record_count(std::string_view line, int& n) {
  std::string_view item;
  return next_item(line, item) && scan_int(item, n) && n >= 0;
}

bool ends(Line_Source& source, Layout_Failure& failure, std::string key) {
  return fail(failure, Failure_Code::End_Of_File, source.line_number() + 1, std::move(key));
}

Failure_Code code_of(Scan s) { return s == Scan::Not_Finite ? Failure_Code::Not_Finite : Failure_Code::Bad_Value; }

// The header lines 1 to 7 after the FILE line.
bool read_header(Line_Source& source, Sc_Scan& scan, Layout_Failure& failure) {
  std::string_view line;
  for (int k = 1; k <= 7; ++k) {
    if (!next_line(source, line)) return ends(source, failure, "header");
    const int at = source.line_number();
    if (k == 2 && !record_count(line, scan.count)) return fail(failure, Failure_Code::Bad_Value, at, "N");
    if (k == 4) {
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) return fail(failure, Failure_Code::Missing_Key, at, ":");
      std::string_view rest = line.substr(colon + 1), item;
      if (!next_item(rest, item) || !scan_int(item, scan.kind)) scan.kind = 0;
      // Only kinds 0, 1 and 2 have records: a scan of another kind would count N points that
      // are never read, drawn from what the store held (a plainly wrong result).
      if (scan.kind < 0 || scan.kind > 2) return fail(failure, Failure_Code::Unknown_Type, at, std::to_string(scan.kind));
    }
    if (k == 7) {
      double v[7] = {};
      const Items_Read r = scan_reals(line, v);
      if (r.count < 7) return fail(failure, code_of(r.status), at, "hkl");
      scan.hkl = {v[4], v[5], v[6]};
    }
  }
  return true;
}

bool read_record(std::string_view line, int kind, Sc_Scan_Record& record, Layout_Failure& failure, int at) {
  if (kind == 0) {
    struct Field {
      std::size_t column, width;
      int decimals;
    };
    static constexpr Field fields[5] = {{1, 7, 3}, {8, 7, 3}, {15, 7, 3}, {22, 6, 0}, {28, 7, 0}};
    for (std::size_t f = 0; f < 5; ++f) {
      record.v[f] = 0.0;
      const Scan s = fixed_real(line, fields[f].column, fields[f].width, fields[f].decimals, record.v[f]);
      if (s != Scan::OK) return fail(failure, code_of(s), at, "record");
    }
    return true;
  }
  const Items_Read r = scan_reals(line, record.v);
  if (r.count < record.v.size()) return fail(failure, code_of(r.status), at, "record");
  // Four integers, then the count.
  std::string_view rest = line, item;
  for (int k = 0, whole = 0; k < 4 && next_item(rest, item); ++k)
    if (!scan_int(item, whole)) return fail(failure, Failure_Code::Bad_Value, at, "record");
  return true;
}

}  // namespace

bool count_sc_scans(Line_Source& source, Sc_Scan_Census& census, Layout_Failure& failure) {
  census = {};
  std::string_view line;
  while (next_line(source, line)) {
    if (!is_scan_start(line)) continue;
    ++census.scans;
    if (!next_line(source, line) || !next_line(source, line)) return ends(source, failure, "N");
    int n = 0;
    if (!record_count(line, n)) return fail(failure, Failure_Code::Bad_Value, source.line_number(), "N");
    if (n > census.largest) census.largest = n;
  }
  return true;
}

bool read_sc_scans(Line_Source& source, std::vector<Sc_Scan>& scans, Layout_Failure& failure) {
  scans.clear();
  std::string_view line;
  while (next_line(source, line)) {
    if (!is_scan_start(line)) continue;
    Sc_Scan scan;
    scan.title = std::string(line);
    scan.title_line = source.line_number();
    if (!read_header(source, scan, failure)) return false;
    scans.push_back(std::move(scan));
    Sc_Scan& s = scans.back();
    for (int i = 0; i < s.count && next_line(source, line); ++i) {
      Sc_Scan_Record record;
      record.line = source.line_number();
      if (!read_record(line, s.kind, record, failure, record.line)) return false;
      s.records.push_back(record);
    }
  }
  return true;
}

}  // namespace KSX_Pattern_Layouts
