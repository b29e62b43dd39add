// Command-file mode without boxes (batch_mode.h).
#include "graviel/shell/batch_mode.h"

#include <iostream>

#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "platform/core/environment.h"
#include "graviel/job/graviel_job.h"

namespace graviel {

void batch_message(Graviel_Job& G, const std::string& text) {
  // Stays empty when the file name is blank; with line number 0 the name stands alone in the
  // brackets.
  std::string where;
  if (!trim(G.Batch_Mode.batch_file).empty())
    where = " (" + trim(G.Batch_Mode.batch_file) + (G.Batch_Mode.batch_line > 0 ? ", line " + std::to_string(G.Batch_Mode.batch_line) : "") + ")";
  std::string t = trim(adjustl(text));
  // Line ends become blanks so that a box text of several lines stays one line on standard error
  // and in the log.
  for (char& c : t)
    if (c == '\n' || c == '\r') c = ' ';
  std::cerr << "graviel: " << t << where << std::endl;
  if (G.Plot_State.log_file) write_log_file(G, " => " + t + where);
}

bool headless_display() {
  const std::string p = trim(platform::environment_variable("QT_QPA_PLATFORM"));
  return p == "offscreen" || p == "minimal";
}

// The four handlers found here are saved before they are replaced. The new ones, except
// show_dialog, hold G by reference, so the job must outlive this object; nested objects must end
// in reverse order.
Batch_Mode::Batch_Mode(Graviel_Job& G) {
  platform::Backend& b = platform::backend();
  message_box_ = b.message_box;
  select_file_ = b.select_file;
  run_dialog_ = b.run_dialog;
  show_dialog_ = b.show_dialog;
  b.message_box = [&G](const platform::Box_Request& r) {
    batch_message(G, r.text);
    // Other icons are reported but leave the flag as it was; nothing here clears it.
    if (r.icon == platform::Icon_Stop || r.icon == platform::Icon_Exclamation) G.Batch_Mode.batch_error = true;
    // A question is answered by its cautious button: nothing is done that the file did not ask.
    switch (r.buttons) {
      case platform::Buttons_Yes_No: return platform::Answer_No;
      case platform::Buttons_OK_Cancel:
      case platform::Buttons_Retry_Cancel:
      case platform::Buttons_Yes_No_Cancel: return platform::Answer_Cancel;
      // Any other button set, such as a plain OK box, gets this answer.
      default: return platform::Answer_Yes;
    }
  };
  b.select_file = [&G](const platform::File_Request& r) -> std::optional<std::string> {
    batch_message(G, "a command file cannot choose a file: " + trim(r.title));
    G.Batch_Mode.batch_error = true;
    // The caller gets an empty optional, no file name.
    return std::nullopt;
  };
  // Only the caption is read; the dialog's store is left unchanged.
  b.run_dialog = [&G](platform::Dialog_Store& d) {
    batch_message(G, "a command file cannot answer the dialog \"" + trim(d.caption) + "\"");
    G.Batch_Mode.batch_error = true;
    return 2;  // cancelled
  };
  b.show_dialog = [](platform::Dialog_Store&, int) {};  // no modeless box is shown either
}

// G's batch_error is not touched, so a failure stays readable after the handlers are back.
Batch_Mode::~Batch_Mode() {
  platform::Backend& b = platform::backend();
  b.message_box = message_box_;
  b.select_file = select_file_;
  b.run_dialog = run_dialog_;
  b.show_dialog = show_dialog_;
}

}  // namespace graviel
