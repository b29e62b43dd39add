// Helpers shared by the distance searches of the geometry module.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

namespace KSX_Structure_Geometry::geometry_detail {

// Index range of whole-cell translations t along one axis that can bring the image xs (plus
// a centring component between cmin and cmax) within reach of x, |x' - x| <= reach.
inline bool translation_range(double x, double xs, double cmin, double cmax, double reach,
                              int& lo, int& hi) {
  const double a = std::floor(x - xs - cmax - reach);
  const double b = std::ceil(x - xs - cmin + reach);
  // Coordinates too large for a whole-cell count cannot be placed near the atom.
  if (!(a >= -1.0e9 && b <= 1.0e9)) return false;
  lo = static_cast<int>(a);
  hi = static_cast<int>(b);
  return lo <= hi;
}

// The read-out format of an angle block of the distance listings: three lines of three labels
// and an angle (angle_edit, e.g. "f8.3"), then one line of two labelled positions
// (position_edit, e.g. "3f8.4").
inline std::string angle_block_format(std::string_view angle_edit,
                                      std::string_view position_edit) {
  std::string line = "\"    (\",a,\")-(\",a,\")-(\",a,\"):\",";
  line += angle_edit;
  line += '/';
  std::string f = "(" + line + line + line;
  f += "\"         (\",a,\") :\",";
  f += position_edit;
  f += ",\"  (\",a,\") :\",";
  f += position_edit;
  f += ')';
  return f;
}

}  // namespace KSX_Structure_Geometry::geometry_detail
