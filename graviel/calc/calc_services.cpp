/*
 * Serves the calculations with a pattern's bare file name, a log line and a message box; the log
 * goes through a slot that may be empty, the box straight to push_kit.
 */
#include <string>

#include "graviel/calc/calc_state.h"
#include "graviel/job/graviel_job.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/plot_state.h"
#include "platform/core/backend.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {

std::string short_file_name(Graviel_Job& G, int p) {
  const std::string& name = G.Graviel_Params.data_file(p).name;
  // Either separator counts, the last one wins: "a\b/c.dat" gives "c.dat".
  const auto cut = name.find_last_of("\\/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

void calc_log(Graviel_Job& G, const std::string& line) {
  if (G.Plot_State.log_file && G.Calc_State.calc_services.write_log_file) G.Calc_State.calc_services.write_log_file(line);
}

void calc_message(Graviel_Job& G, const std::string& text, const std::string& title) {
  G.Plot_State.info_box = push_kit::Message_Box(text, title, platform::Buttons_OK, platform::Icon_None);
}

}  // namespace graviel
