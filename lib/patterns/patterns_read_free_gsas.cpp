// The free-format pattern file.
#include <cmath>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/ksx_layout_free.h"
#include "patterns/patterns_detail.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Diffraction_Patterns {

namespace {

namespace su = KSX_String_Utilities;
using detail::cut;
using detail::Read_Status;

}  // namespace

void Read_Pattern_Free(int unit, Diffraction_Pattern& pattern) {
  namespace pl = KSX_Pattern_Layouts;
  Reset_Pattern_Error();
  pattern.t_sample = pattern.t_setting = pattern.extra_value = pattern.monitor = 0.0;
  pattern.xmin = pattern.xmax = pattern.step = 0.0;
  // The heading lines are records of 180 characters; the counts are read from whole lines, since
  // a line cut at 180 characters would lose or split counts and shift the points after them.
  pl::Unit_Source in(unit);
  // The words of a heading line are split at tabs and commas as at blanks: a grid line written
  // with tabs or commas, read as one word, would be a text line, and the first line of counts
  // would be taken for the grid (a failure reported as success).
  pl::Free_Options options;
  options.heading_width = 180;
  options.tsamp_on_text_lines = true;
  options.library_title_rules = true;
  options.grid_rules = true;
  const pl::Layout_Result r = pl::read_free_format(in, options);
  const pl::Layout_Failure& f = r.failure;
  auto fail = [&](std::string_view text) { detail::set_error(text, in.file(), f.line); };
  switch (f.code) {
    case pl::Failure_Code::None: break;
    case pl::Failure_Code::End_Of_File: return fail(" End of file *.dat");
    case pl::Failure_Code::Not_Finite: return detail::refuse_non_finite(f.key, in.file(), f.line);
    case pl::Failure_Code::Missing_Key:
      return fail(" Error on Intensity file, Number of Comment lines was exceeded ( > 7) !");
    case pl::Failure_Code::Bad_Value:
    case pl::Failure_Code::Count_Mismatch:
      if (f.key == "BANK") return fail(" Error in Intensity file, BANK line without its number of points, start and step");
      return fail(" Error in Intensity file, Number of intensities values is wrong!!");
    case pl::Failure_Code::Bad_Step:
      if (f.key == "Step") return fail(" Error in Intensity file, Step value was zero!");
      [[fallthrough]];
    default: return fail(" Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !");
  }
  // Without a text line and without a title on the header line the caller's title stays.
  if (!r.title.empty() || !r.header.empty()) pattern.title = cut(r.title, 180);
  if (r.t_sample) pattern.t_sample = *r.t_sample;
  pattern.xmin = r.xmin;
  pattern.step = r.step;
  pattern.xmax = r.xmax;
  pattern.npts = static_cast<int>(r.points());
  Allocate_Diffraction_Pattern(pattern);
  if (Pattern_Error) {
    Pattern_Error_File = in.file();
    Pattern_Error_Line = in.line_number();
    return;
  }
  for (std::size_t i = 0; i < r.points(); ++i) {
    pattern.x[i] = r.x[i];
    pattern.y[i] = r.y[i];
    pattern.sigma[i] = r.y[i];
  }
  detail::set_y_extremes(pattern);
}

}  // namespace KSX_Diffraction_Patterns
