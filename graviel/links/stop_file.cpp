// The status reader and the stop request of tavrel.tmp (stop_file.h).
#include "graviel/links/stop_file.h"

#include <functional>
#include <vector>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/job/graviel_job.h"
#include "platform/core/dialogs.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "tavrel/window/stop_request_file.h"

namespace graviel {

std::string tavrel_tmp_path() {
  return tavrel_tmp::path_in(platform::environment_variable("TAVREL"), path_separator());
}

void lecture_tavrel_tmp(int& status) {
  status = 0;
  const std::optional<std::string> line = tavrel_tmp::read_line(tavrel_tmp_path());
  if (!line) return;
  if (*line == "WAITING COMMAND") return;
  status = *line == "NORMAL END OF TAVREL" ? 1 : -1;
}

namespace {

// A box of one row: a text (none when blank) and the buttons given, shown beside the program.
void show_box(int id, const std::string& caption, const std::string& text,
              const std::vector<std::pair<int, std::string>>& buttons) {
  close_if_loaded(id);
  Dialog_In_Code d(id, caption, 200);
  int y = 5;
  if (!text.empty()) {
    d.add(1, platform::Field_Kind::Label, text, 5, y, 190);
    y += 16;
  }
  const int w = buttons.size() == 1 ? 150 : 60;
  int x = buttons.size() == 1 ? 25 : 30;
  for (const auto& [field, label] : buttons) {
    platform::Field& b = d.add(field - 100, platform::Field_Kind::Button, label, x, y, w);
    b.height = 14;
    x += w + 20;
  }
  d.show_modeless(y + 20);
}

// Reads the status file every status_poll_milliseconds while box is open, until it no longer
// says "running" (true) or button_ends(button) says so for a button pressed in box (false).
bool wait_for_status(int box, const std::function<bool(int button)>& button_ends) {
  pull_kit::WMessageTimer(status_poll_milliseconds, Status_Poll_Timer);
  bool ended = false;
  for (;;) {
    int status = 0;
    lecture_tavrel_tmp(status);
    if (status != 0) {
      ended = true;
      break;
    }
    if (!platform::loaded_dialog(box)) break;  // closed by a button's action
    int type = 0;
    pull_kit::Win_Message m;
    pull_kit::WMessage(type, m);
    if (type == platform::Event_Close_Request && (m.win == box || m.dialog == box)) break;
    if (type == platform::Event_Push_Button && m.dialog == box && button_ends(m.value)) break;
    if (type == platform::Event_Push_Button && m.dialog == Stop_Box) stop_box_button(Stop_Box, m.value);
  }
  pull_kit::WMessageTimer(0, Status_Poll_Timer);
  return ended;
}

}  // namespace

bool stop_refinement() {
  platform::write_text_file(tavrel_tmp_path(), "TAVREL STOP REQUIRED\n");
  close_tmp_window();
  close_if_loaded(wait_box);
  return false;
}

void stop_dialog_box() {
  write_waiting_command();
  close_tmp_window();
  show_box(Stop_Box, "", "", {{Stop_Button, "Stop Tavrel refinement"}});
}

void stop_refinement_dialog_box() {
  write_waiting_command();
  constexpr int Yes = 103, No = 104;
  close_tmp_window();
  show_box(Stop_Question_Box, "Stop Tavrel refinement ?", "", {{Yes, "YES"}, {No, "NO"}});
  wait_for_status(Stop_Question_Box, [](int button) {
    if (button == Yes) stop_refinement();  // the status then ends the wait
    return button == No;                   // NO leaves the refinement running and the wait ends
  });
  close_tmp_window();
}

void waiting_box() {
  show_box(wait_box, "", "", {{Continue_Button, "Press button to continue"}});
  // Its button ends the wait too: while the file says "WAITING COMMAND", or there is none, no
  // line ever ends it, and the box would wait for ever (a hang).
  wait_for_status(wait_box, [](int button) { return button == Continue_Button; });
  waiting_proc();
}

void waiting_proc() {
  close_tmp_window();
  close_if_loaded(wait_box);
}

void stop_box_button(int dialog, int button) {
  if (dialog == Stop_Box && button == Stop_Button) stop_refinement();
}

void write_waiting_command() { platform::write_text_file(tavrel_tmp_path(), "WAITING COMMAND\n"); }

}  // namespace graviel
