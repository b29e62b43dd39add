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
  const pl::Layout_Result r = pl::read_free_format(in, options);
  const pl::Layout_Failure& f = r.failure;
  // The count the header announces.
  const bool header_read = r.step > 0.0;
  const long announced = header_read ? readers::points_of_range(r.xmin, r.step, r.xmax) : 0;
  // A range that gives more points than the store holds fails the load before any count is read.
  const bool range_read = header_read && f.code != pl::Failure_Code::End_Of_File && f.code != pl::Failure_Code::Missing_Key &&
                          f.code != pl::Failure_Code::Too_Few_Points && f.code != pl::Failure_Code::Bad_Step &&
                          !(f.code == pl::Failure_Code::Not_Finite && f.detail != pl::Intensity_Not_Finite);
  if (range_read && !room_for_points(G, announced)) return;
  switch (f.code) {
    case pl::Failure_Code::None: break;
    case pl::Failure_Code::End_Of_File:
    case pl::Failure_Code::Missing_Key: return readers::fail_at(G, f.line, Range_Message);
    case pl::Failure_Code::Too_Few_Points:
      if (f.key == "Thmax") return range_box(G, "! THmin <= THmax !", "Graviel message:", " => Problem: ! THmin <= THmax !", 0);
      [[fallthrough]];
    case pl::Failure_Code::Bad_Step:
      return range_box(G, "! Problem with THmin, step & THmax !", "Graviel message: ",
                       " => ! Problem with THmin, step & THmax !", f.line);
    case pl::Failure_Code::Count_Mismatch:
      return readers::fail_at(G, f.line, "Error reading intensities: the file ends before value " +
                                          std::to_string(r.y.size() + 1) + " of " + std::to_string(announced));
    case pl::Failure_Code::Not_Finite:
      if (f.detail != pl::Intensity_Not_Finite) return readers::fail_at(G, f.line, Range_Message);
      [[fallthrough]];
    default: return readers::fail_at(G, f.line, "Error reading intensities");
  }
  // The title is what follows the range on its line.
  const int n = static_cast<int>(r.points());
  if (!room_for_points(G, n)) return;
  if (!r.title.empty() && (r.header.empty() || r.title != trim(r.header.front()))) G.Text_Fonts.legend_main.text = r.title.substr(0, Title_Length);
  G.Data_Import.x_start = r.xmin;
  G.Data_Import.x_step = r.step;
  G.Data_Import.x_end = r.xmax;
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
