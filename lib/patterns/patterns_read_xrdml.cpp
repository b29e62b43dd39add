// PANalytical XRDML exports: the first 2Theta scan of the document (ksx_layout_xrdml.h) mapped
// into the pattern record.
#include <cmath>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/ksx_layout_xrdml.h"
#include "patterns/patterns_detail.h"

namespace KSX_Diffraction_Patterns {

namespace pl = KSX_Pattern_Layouts;

void Read_Pattern_XRDML(int unit, Diffraction_Pattern& pattern) {
  constexpr const char* Msg = " Error reading a profile XRDML-DATA file: end of file";
  Reset_Pattern_Error();
  pattern.extra_value = pattern.monitor = pattern.t_sample = pattern.t_setting = 0.0;
  pl::Unit_Source source(unit);
  const pl::Xrdml_Scan scan = pl::read_xrdml(source);
  const pl::Layout_Result& r = scan.result;
  if (!r.ok()) {
    if (r.failure.code == pl::Failure_Code::Not_Finite) detail::refuse_non_finite(r.failure.key, source.file(), r.failure.line);
    else detail::set_error(Msg, source.file(), r.failure.line);
    return;
  }
  // The two wavelengths and their ratio are required, as the end of the file before them is.
  // The document is read as XML rather than line by line: counts over several lines, and the
  // <counts> of later schemas with their attenuation factors, belong to the scan too.
  if (!r.wavelength1 || !r.wavelength2 || !r.ratio21) return detail::set_error(Msg, source.file(), source.line_number());
  pattern.npts = static_cast<int>(r.points());
  Allocate_Diffraction_Pattern(pattern);
  if (Pattern_Error) return detail::set_error(Msg, source.file(), source.line_number());
  pattern.xmin = r.xmin;
  pattern.xmax = r.xmax;
  pattern.step = r.step;
  pattern.wavelength1 = *r.wavelength1;
  pattern.wavelength2 = *r.wavelength2;
  pattern.ratio21 = *r.ratio21;
  if (r.count_time) pattern.count_time = *r.count_time;
  // The variance of an attenuated count c with factor a is c a^2 (|y| without factors).
  for (std::size_t i = 0; i < r.points(); ++i) {
    pattern.x[i] = r.x[i];
    pattern.y[i] = r.y[i];
    pattern.sigma[i] = std::abs(scan.counted(i)) * scan.factor(i) * scan.factor(i);
  }
  detail::set_y_extremes(pattern);
}

}  // namespace KSX_Diffraction_Patterns
