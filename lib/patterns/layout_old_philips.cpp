// The old Philips scan layout.
#include <cmath>
#include <string>

#include "patterns/ksx_layout_old_philips.h"

namespace KSX_Pattern_Layouts {

namespace {

// Reads scans back to back, one number per filled line: five header values, then the counts, until
// the file ends or a value does not read. next_value records the failure itself, so the parser
// just returns what it holds.
enum class Item { Read, End, Bad };

// The first item of the next line that is not blank, as a real.
Item next_value(Line_Source& source, const char* key, double& value, Layout_Failure& failure) {
  std::string_view line;
  if (!next_filled_line(source, line)) return Item::End;
  std::string_view item;
  next_item(line, item);
  const Scan s = scan_real(item, value);
  if (s == Scan::OK) return Item::Read;
  fail(failure, s == Scan::Not_Finite ? Failure_Code::Not_Finite : Failure_Code::Bad_Value, source.line_number(), key,
       std::string(item));
  return Item::Bad;
}

}  // namespace

Old_Philips_File parse_old_philips(Line_Source& source) {
  Old_Philips_File file;
  static const char* const keys[] = {"number of steps", "scan number", "counting time", "start angle", "end angle"};
  for (;;) {
    double head[5] = {};
    for (int k = 0; k < 5; ++k) {
      const Item got = next_value(source, keys[k], head[k], file.failure);
      // The end of the file sets no failure here, even partway through a header, whose values then
      // make no scan.
      if (got != Item::Read) return file;
    }
    Old_Philips_Scan& scan = file.scans.emplace_back();
    scan.steps = head[0];
    scan.number = head[1];
    scan.header_line = source.line_number();
    Layout_Result& r = scan.points;
    r.count_time = head[2];
    r.xmin = head[3] * 0.1;
    r.xmax = head[4] * 0.1;
    // 100 steps give 101 counts; a negative number gives none. Kept as a double, a huge count
    // cannot overflow an integer type.
    const double n = scan.steps >= 0 ? std::floor(scan.steps) + 1.0 : 0.0;
    r.step = (r.xmax - r.xmin) / (n - 1.5);
    r.constant_step = true;
    double c = 0.0;
    for (; c < n; c += 1.0) {
      double y = 0.0;
      const Item got = next_value(source, "counts", y, file.failure);
      // The scan is already in file.scans and keeps the points read before the bad value.
      if (got == Item::Bad) return file;
      if (got == Item::End) {
        scan.cut_short = true;
        return file;
      }
      r.x.push_back(r.xmin + c * r.step);
      r.y.push_back(y);
    }
  }
}

}  // namespace KSX_Pattern_Layouts
