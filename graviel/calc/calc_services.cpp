#include <string>

#include "graviel/calc/calc_state.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/plot_state.h"
#include "platform/core/backend.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {

std::string short_file_name(int p) {
  const std::string& name = data_file(p).name;
  const auto cut = name.find_last_of("\\/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

void calc_log(const std::string& line) {
  if (log_file && calc_services.write_log_file) calc_services.write_log_file(line);
}

void calc_message(const std::string& text, const std::string& title) {
  info_box = push_kit::Message_Box(text, title, platform::Buttons_OK, platform::Icon_None);
}

}  // namespace graviel
