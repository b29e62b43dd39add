// The pattern record: allocation, partial release, the module error state and the directory test.
#include <filesystem>
#include <system_error>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/patterns_detail.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Diffraction_Patterns {

namespace {

template <class T>
void free_array(std::vector<T>& a) {
  std::vector<T>().swap(a);
}

}  // namespace

void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern, std::optional<int> npts) {
  // The error state is neither cleared on entry nor on success: a caller that needs a clear
  // flag clears it.
  if (npts) pattern.npts = *npts;
  const int n = pattern.npts;
  if (n <= 0) {
    detail::set_error(" Attempt to allocate Diffraction_Pattern with 0-dimension ");
    return;
  }
  if (n > Max_Pattern_Points) {
    detail::set_error(" Attempt to allocate Diffraction_Pattern with too many points ");
    return;
  }
  const auto un = static_cast<std::size_t>(n);
  pattern.y.assign(un, 0.0);
  pattern.y_present = pattern.y_allocated = true;
  pattern.ycalc.assign(un, 0.0);
  pattern.ycalc_present = pattern.ycalc_allocated = true;
  pattern.bgr.assign(un, 0.0);
  pattern.bgr_present = pattern.bgr_allocated = true;
  pattern.x.assign(un, 0.0);
  pattern.x_allocated = true;
  pattern.sigma.assign(un, 0.0);
  pattern.sigma_present = pattern.sigma_allocated = true;
  pattern.point_status.assign(un, 1);
  pattern.status_allocated = true;
  pattern.n_contrib.assign(un, 0);
}

void Release_Pattern_Arrays(Diffraction_Pattern& pattern, std::string_view mode) {
  const std::string key = fixfmt::trimmed(KSX_String_Utilities::u_case(mode));
  const bool data = key == "DATA", datas = key == "DATAS", rietv = key == "RIETV", graph = key == "GRAPH";
  if (data || datas || graph) {
    free_array(pattern.ycalc);
    free_array(pattern.bgr);
    pattern.ycalc_present = pattern.ycalc_allocated = false;
    pattern.bgr_present = pattern.bgr_allocated = false;
  }
  if (data) {
    free_array(pattern.sigma);
    pattern.sigma_present = pattern.sigma_allocated = false;
  }
  // status_allocated stays as it was: nothing reads it after a release.
  if (data || datas || rietv) free_array(pattern.point_status);
}

void Reset_Pattern_Error() {
  Pattern_Error = false;
  Pattern_Error_Text.clear();
  Pattern_Error_File.clear();
  Pattern_Error_Line = 0;
  Pattern_Error_Reason.clear();
}

bool Directory_Exists(std::string_view directory) {
  std::string dir = detail::cut(fixfmt::trim_right(directory), 512);
  if (dir.empty()) return false;
  // The name is tested without its final separator, which the file system does not need.
  while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  std::error_code ec;
  return std::filesystem::is_directory(dir, ec);
}

std::string Pattern_Error_Message() {
  std::string msg = fixfmt::trimmed(Pattern_Error_Text);
  if (!Pattern_Error_File.empty()) {
    msg += " (file " + Pattern_Error_File;
    if (Pattern_Error_Line > 0) msg += ", line " + std::to_string(Pattern_Error_Line);
    msg += ")";
  } else if (Pattern_Error_Line > 0) {
    msg += " (line " + std::to_string(Pattern_Error_Line) + ")";
  }
  if (!Pattern_Error_Reason.empty()) msg += "\n (" + Pattern_Error_Reason + ")";
  return msg;
}

}  // namespace KSX_Diffraction_Patterns
