// Writer of the background-points file.
#include "graviel2006/io/background_points.h"
#include "graviel2006/io/data_files.h"
#include "graviel2006/text_helpers.h"

#include <filesystem>

#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {

void Write_Background_Points(Graviel2006_Job& G, int& status, std::string& message) {
  status = -1;
  if (G.Background.BackgroundPoints.empty()) {
    message = "No background points has been selected";
    return;
  }
  std::string name = "background.bgr";
  // The selector asks nothing about an existing file: the question below is the one asked.
  pull_kit::WSelectFile("Background points data file (*.bgr)|*.bgr|", platform::Save_Without_Replace_Question, name,
                        "Save Background Points Data File", true);
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) {
    message = "Cancelled";
    return;
  }
  name = trim_right(name);
  // Not in the writer as designed: a name that is one of the profiles open would overwrite that
  // data file, an input of the session, with background points (damage to an input).
  if (Export_Refused(G, name)) {
    message = "Cancelled";
    return;
  }
  std::error_code ec;
  if (std::filesystem::exists(name, ec) &&
      !Ask_Yes_No("The file exist,\rDo you want overwrite it?", "Over Write this file?", platform::Icon_Stop)) {
    message = "Cancelled";
    return;
  }
  // Profile 1 of the store, a blank slot while the store has never held one. Not Slot(G, 1): the
  // store would keep that blank slot, and the indexing inputs would then name it as profile 1.
  const Profile_Slot blank{};
  const Profile_Slot& first = G.Store.Profiles.empty() ? blank : G.Store.Profiles[0];
  std::string text = "! Data file : " + trim_right(first.display.directory) + G.Config.PathSep +
                     trim_right(first.display.file_name) + "\n";
  text += "! Format    : " + trim_right(first.pattern.source_label) + "\n";
  text += "! Position      Background_value\n";
  for (const auto& [x, y] : G.Background.BackgroundPoints)
    text += fixfmt::F(x, 15, 5) + fixfmt::F(y, 15, 5) + "\n";
  // Through a temporary file renamed into place: a failed write keeps the earlier file.
  if (!platform::write_text_file(name, text)) {
    message = "Unable to write background points data file!";
    return;
  }
  status = 0;
  message = name;
}

}  // namespace graviel2006
