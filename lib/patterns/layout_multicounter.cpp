// The parser of the multi-counter raw step scans (.7W4).
#include <algorithm>
#include <optional>
#include <string>

#include "patterns/ksx_layout_multicounter.h"

namespace KSX_Pattern_Layouts {
namespace {

constexpr std::size_t Header_Width = 400;  // header lines hold at most 400 characters
constexpr int Header_Lines = 12;

// The leading numbers of a text, in free format, up to the first item that is not one.
std::vector<double> leading_numbers(std::string_view text, std::size_t most) {
  std::vector<double> out;
  std::string_view item;
  double v = 0.0;
  while (out.size() < most && next_item(text, item) && scan_real(item, v) == Scan::OK) out.push_back(v);
  return out;
}

}  // namespace

Multicounter_Scan read_multicounter_scan(Line_Source& in) {
  Multicounter_Scan s;
  std::optional<double> wavelength;
  std::string_view line;
  for (int k = 1; k <= Header_Lines; ++k) {
    if (!in.next(line)) {
      fail(s.failure, Failure_Code::End_Of_File, in.line_number() + 1, "header");
      // Once the shifts are read the counters are known: they are given, without a record.
      if (k <= 5) return s;
      break;
    }
    line = line.substr(0, std::min(line.size(), Header_Width));
    if (k == 2) {
      const std::size_t key = line.find("lambda :");
      if (key != std::string_view::npos) {
        const std::vector<double> w = leading_numbers(line.substr(line.find(':') + 1), 1);
        if (!w.empty()) wavelength = w[0];
      }
    } else if (k == 4) {
      s.efficiencies = leading_numbers(line, 50);
      if (s.efficiencies.size() < 50) s.efficiencies.clear();
    } else if (k == 5) {
      s.shifts = leading_numbers(line, 50);
      s.counter_count = s.shifts.size() >= 50 ? 50 : 20;
      if (static_cast<int>(s.shifts.size()) < s.counter_count) {
        fail(s.failure, Failure_Code::Bad_Value, in.line_number(), "shifts");
        return s;
      }
      s.shifts.resize(static_cast<std::size_t>(s.counter_count));
    }
  }
  const auto n = static_cast<std::size_t>(s.counter_count);
  s.counters.resize(n);
  for (Layout_Result& c : s.counters) c.wavelength1 = c.wavelength2 = wavelength;
  // Records: the angle, n counts and the temperature; the rest of a record's last line is dropped.
  std::vector<double> record(n + 2);
  for (;;) {
    std::size_t got = 0;
    int first_line = 0;
    bool bad = false;
    while (got < record.size()) {
      if (!in.next(line)) break;
      if (first_line == 0) first_line = in.line_number();
      std::string_view rest = line, item;
      while (got < record.size() && next_item(rest, item)) {
        if (scan_real(item, record[got]) != Scan::OK) {
          bad = true;
          break;
        }
        ++got;
      }
      if (bad) break;
    }
    if (got < record.size()) {
      s.stop_line = bad || got > 0 ? first_line : 0;
      break;
    }
    s.angles.push_back(record[0]);
    for (std::size_t k = 0; k < n; ++k) {
      s.counters[k].x.push_back(record[0] - s.shifts[k]);
      s.counters[k].y.push_back(record[k + 1]);
      s.counters[k].t_sample = record[n + 1];
    }
  }
  return s;
}

}  // namespace KSX_Pattern_Layouts
