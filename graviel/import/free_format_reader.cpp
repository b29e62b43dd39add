// The free-format pattern file (format 2): a "Thmin Step Thmax [title]" line among the first 15
// lines (a BANK line is one of the lines passed over), then the counts on that step, read by the
// shared parser.
#include <algorithm>
#include <cmath>

#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"
#include "patterns/ksx_layout_free.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

namespace pl = KSX_Pattern_Layouts;

constexpr std::size_t Title_Length = 256;  // the pattern title's field
const std::string Range_Message = " Error reading the \"2Theta_min step 2Theta_max\" line";

// The box of a range that gives no pattern (its line named when it has one).
void range_box(Graviel_Job& G, const std::string& text, const std::string& title, const std::string& log, int line) {
  const std::string name = readers::file_name(G);
  G.Data_Import.data_line = line;
  G.Plot_State.info_box = push_kit::Message_Box(line > 0 ? at_line(G, text) : text, title + name, platform::Buttons_OK,
                                   platform::Icon_Exclamation);
  if (G.Plot_State.log_file) {
    write_log_file(G, log);
    write_log_file(G, " ");
  }
  G.Plot_State.Lecture_ok = false;
}

}  // namespace

void lecture_fichier_instrm0(Graviel_Job& G) {
  const int p = G.Plot_State.Npat;
  pl::Buffer_Source in = readers::rest_of_data_unit(G);
  pl::Free_Options options;
  options.max_text_lines = 14;  // the range line is looked for among the first 15 lines
  options.bank_header = false;
  options.comments_are_text_lines = true;  // the loader passed over the comments before the first line
  options.range_unchecked = true;          // the range is checked here, in the order of its checks
  const int first_line = G.Data_Import.data_line + 1;
  pl::Layout_Result r = pl::read_free_format(in, options);
  // Every line read that is not blank has its columns counted before it is tried as the range
  // line; a count that fails (a "-NaN" column) fails the load at that line.
  int columns = 0;
  for (std::size_t k = 0; k < r.header.size(); ++k) {
    if (trim(r.header[k]).empty()) continue;
    nombre_de_colonnes(G, r.header[k], columns);
    if (!G.Plot_State.Lecture_ok) return readers::fail_at(G, first_line + static_cast<int>(k), Range_Message);
  }
  if (!r.ok()) return readers::fail_at(G, r.failure.line, Range_Message);
  const int range_line = in.line_number();
  nombre_de_colonnes(G, std::string(in.last_line()), columns);
  if (!G.Plot_State.Lecture_ok) return readers::fail_at(G, range_line, Range_Message);
  // The title is what follows the range on its line, taken as the line is read, when the line has
  // more than three blank-separated columns; otherwise the title is left as it was.
  if (columns > 3) G.Text_Fonts.legend_main.text = r.title.substr(0, Title_Length);
  G.Data_Import.x_start = r.xmin;
  G.Data_Import.x_step = r.step;
  G.Data_Import.x_end = r.xmax;
  if (r.xmax <= r.xmin) return range_box(G, "! THmin <= THmax !", "Graviel message:", " => Problem: ! THmin <= THmax !", 0);
  // A zero step has no count (a division by zero): refused as a range without points.
  const long announced = readers::points_of_range(r.xmin, r.step, r.xmax);
  if (announced <= 1)
    return range_box(G, "! Problem with THmin, step & THmax !", "Graviel message: ", " => ! Problem with THmin, step & THmax !",
                     range_line);
  // A range that gives more points than the store holds fails the load before any count is read.
  if (!room_for_points(G, announced)) return;
  // Counts that end early, or one that does not read, fail the load: read on without a check,
  // the points not read would keep the counts of the file loaded before and the load would end
  // as a success (a failure reported as success).
  if (!pl::read_free_counts(in, static_cast<std::size_t>(announced), r)) {
    const pl::Layout_Failure& f = r.failure;
    if (f.code == pl::Failure_Code::Count_Mismatch)
      return readers::fail_at(G, f.line, "Error reading intensities: the file ends before value " +
                                          std::to_string(r.y.size() + 1) + " of " + std::to_string(announced));
    return readers::fail_at(G, f.line, "Error reading intensities");
  }
  const int n = static_cast<int>(r.points());
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    G.Graviel_Params.X(i, p) = r.x[k];
    G.Graviel_Params.Y(i, p) = r.y[k];
    G.Graviel_Params.sigY(i, 1) = readers::counts_sigma(r.y[k]);
  }
  G.Graviel_Params.nombre_de_points(p) = n;
  G.Plot_State.Lecture_ok = true;
}

}  // namespace graviel
