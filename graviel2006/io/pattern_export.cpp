// Writers of the free-format and XYS pattern exports.
#include "graviel2006/io/pattern_export.h"
#include "graviel2006/io/data_files.h"
#include "graviel2006/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "math/ksx_math_general.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {

namespace {

// The file to write: asked in the save selector, given the extension when it holds no "." and
// confirmed when it exists; blank when the user gave up.
std::string choose_file(Graviel2006_Job& G, const std::string& filter, const std::string& ext, const std::string& box_title) {
  std::string name;
  pull_kit::WSelectFile(filter, 0, name, "Export Pattern File", true);
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) return std::string();
  // The name is kept whole, not cut to its 255 characters (the extension appended included): a
  // cut name is another file, which would be written in place of the one chosen (over it, when
  // it exists and the question is answered for the name as cut).
  name = trim_right(name);
  if (name.find('.') == std::string::npos) name += ext;  // a dot anywhere, a folder's too, keeps the name
  // Not in the writers as designed: a name that is one of the profiles open would overwrite that
  // data file, an input of the session (damage to an input).
  if (Export_Refused(G, name)) return std::string();
  std::error_code ec;
  if (std::filesystem::exists(name, ec) && !Ask_Yes_No("The file exist,\rDo you want overwrite it?", box_title, platform::Icon_Stop))
    return std::string();
  return name;
}

// The lowest slot whose profile is shown; null when none is.
Diffraction_Pattern* shown_pattern(Graviel2006_Job& G) {
  for (int i = 0; i < G.Store.nperfiles && i < static_cast<int>(G.Store.Profiles.size()); ++i)
    if (G.Store.ProfileShown[i]) return &G.Store.Profiles[i].pattern;
  return nullptr;
}

}  // namespace

void Write_Free_Pattern(Graviel2006_Job& G) {
  const std::string name =
      choose_file(G, "Free Pattern File Format (Instrm=0) (*.dat)|*.dat|", ".dat", "Overwrite DAT file?");
  if (name.empty()) return;
  Diffraction_Pattern* p = shown_pattern(G);
  if (!p) return;
  const std::string title = p->title.substr(0, 180);
  const int n = p->npts;
  if (n < 2) {
    Show_Error_Box("Number of Points to Save was Wrong!");
    return;
  }
  const double step = (p->xmax - p->xmin) / (n - 1);
  std::vector<double> x(p->x.begin(), p->x.begin() + n), y(p->y.begin(), p->y.begin() + n), d2(n, 0.0),
      yr(n, 0.0);
  KSX_Math_General::second_derivative(x, y, n, d2);
  for (int k = 0; k < n; ++k) KSX_Math_General::splint(x, y, d2, n, p->xmin + k * step, yr[k]);
  double ymax = yr[0];
  for (double v : yr) ymax = std::max(ymax, v);
  const long m = std::lround(ymax);
  const int d = m < 0 ? 1 : m < 100 ? 4 : m < 1000 ? 3 : m < 10000 ? 2 : 1;
  std::string text = " " + fixfmt::F(p->xmin, 14, 6) + " " + fixfmt::F(step, 14, 6) + " " +
                     fixfmt::F(p->xmax, 14, 6) + "  " + fixfmt::trimmed(title) + "\n";
  for (int k = 0; k < n; ++k) {
    text += fixfmt::F(yr[k], 8, d);
    if (k % 10 == 9 || k == n - 1) text += "\n";
  }
  // Through a temporary file renamed into place: a failed write keeps the earlier file.
  if (!platform::write_text_file(name, text)) Show_Error_Box("Unable to write Free Format Pattern File!");
}

void Write_XYS_Pattern(Graviel2006_Job& G) {
  const std::string name = choose_file(G, "XY Pattern File Format (*.xys)|*.xys|", ".xys", "Overwrite XY file?");
  if (name.empty()) return;
  Diffraction_Pattern* p = shown_pattern(G);
  if (!p) return;
  const std::string scat_var = trim_right(p->scat_var.substr(0, 20));
  std::string text = "XYDATA\nTITLE: " + trim_right(p->title.substr(0, 180)) + "\n! File saved from Graviel-2006\n! File name: " + name +
                     "\n! Scattering variable: " + scat_var + "\n! " + scat_var +
                     "     Intensity\n";
  for (int i = 0; i < p->npts; ++i) text += fixfmt::F(p->x[i], 14, 4) + "  " + fixfmt::F(p->y[i], 14, 3) + "\n";
  if (!platform::write_text_file(name, text)) Show_Error_Box("Unable to write XY Pattern File!");
}

}  // namespace graviel2006
