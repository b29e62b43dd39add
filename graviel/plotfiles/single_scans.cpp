// The scans of a multiscan UXD file saved one file each (single_scans.h).
#include "graviel/plotfiles/single_scans.h"

#include <string>

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/job/graviel_job.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr int Scan_Unit = 39;

void message(graviel::Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message:", platform::Buttons_OK, platform::Icon_Information);
}

// Drops the extension from the last dot onwards, so "run.uxd" gives "run"; a path in which no dot
// is found comes back whole.
std::string stem(const std::string& path) {
  const auto dot = file_names::last_dot(path);
  return dot == std::string::npos ? path : path.substr(0, dot);
}

}  // namespace

// Returns the number of files completed, which after a failure is the count before the failing
// scan; those earlier files stay in place.
int save_as_single_scans(Graviel_Job& G) {
  int written = 0;
  std::string first, last;
  for (int q = 1; q <= G.Plot_State.Npat && q <= G.Graviel_Params.data_file.extent(1); ++q) {
    if (G.Graviel_Params.data_file(q).format != G.Plot_State.file_format.UXD_multi) continue;
    const std::string source = trim(G.Graviel_Params.data_file(q).name);
    // The number counts the scans written, not the patterns: if pattern 1 has another format and
    // patterns 2 and 3 come from a.uxd, they give a_scan_1.xy and a_scan_2.xy. It isn't restarted
    // when the source name changes.
    const std::string name = stem(source) + "_scan_" + std::to_string(written + 1) + ".xy";
    auto fail = [&] {
      message(G, " => Error writing file: " + name + " (" + output_failure_reason(G, Scan_Unit) + ")");
      return written;
    };
    if (open_output_unit(G, Scan_Unit, name, file_units::Mode::Replace) != file_units::IO_OK) return fail();
    // The heading is cut to 256 characters, so a very long source path can lose the scan number at
    // its end.
    file_units::write_line(Scan_Unit, ("! " + source + " : scan " + std::to_string(written + 1)).substr(0, 256));
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(q) && i <= G.Graviel_Params.X.extent(1); ++i)
      file_units::write_line(Scan_Unit, fixfmt::F(G.Graviel_Params.X(i, q), 14, 5) + " " + fixfmt::F(G.Graviel_Params.Y(i, q), 16, 4));
    // The count goes up only after a successful close.
    if (file_units::close(Scan_Unit) != file_units::IO_OK) return fail();
    ++written;
    if (first.empty()) first = name;
    last = name;
  }
  // Zero here means that no pattern had the multiscan format, since a failed write has already
  // returned.
  if (written == 0) {
    message(G, " No multiscan UXD file loaded !");
  } else {
    message(G, " " + std::to_string(written) + " scans saved as single files: " + first +
            (written > 1 ? " to " + last : std::string()));
  }
  return written;
}

}  // namespace graviel
