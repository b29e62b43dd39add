// Command-file mode runs unattended: no box, dialog or file selector waits for a user. Every
// message goes to standard error (and the log, when it is on) with the command file and the
// line being run; a warning or an error marks the run as failed.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "graviel/model/batch_mode_types.h"
#include "platform/core/backend.h"

namespace graviel {

struct Graviel_Job;

// While it lives, the backend's boxes, dialogs and file selectors are answered here, for job G;
// the previous answers come back at its end.
class Batch_Mode {
 public:
  explicit Batch_Mode(Graviel_Job& G);
  ~Batch_Mode();
  Batch_Mode(const Batch_Mode&) = delete;
  Batch_Mode& operator=(const Batch_Mode&) = delete;

 private:
  std::function<int(const platform::Box_Request&)> message_box_;
  std::function<std::optional<std::string>(const platform::File_Request&)> select_file_;
  std::function<int(platform::Dialog_Store&)> run_dialog_;
  std::function<void(platform::Dialog_Store&, int)> show_dialog_;
};

// Writes one message of the unattended run: "graviel: TEXT (FILE, line N)".
void batch_message(Graviel_Job& G, const std::string& text);
// True when the windows are drawn off screen (no display to show them on).
bool headless_display();

}  // namespace graviel
