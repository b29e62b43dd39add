#include "platform/core/help.h"

#include <filesystem>

#include "platform/core/backend.h"

namespace platform {

bool show_help(const Help_Request& r) {
  std::error_code ec;
  if (r.file.empty() || !std::filesystem::is_regular_file(r.file, ec)) {
    Box_Request box;
    box.icon = Icon_Exclamation;
    box.title = "Help";
    box.text = "The help file " + (r.file.empty() ? std::string("(no name)") : r.file) + " was not found.";
    if (backend().message_box) backend().message_box(box);
    return false;
  }
  if (backend().show_help) backend().show_help(r);
  return true;
}

}  // namespace platform
