// The automatic sequence of single-crystal scans (hklrama.h).
#include "graviel/shell/hklrama.h"

#include <algorithm>

#include "graviel/base/dialog_builder.h"
#include "graviel/import/raw_readers.h"
#include "graviel/job/graviel_job.h"
#include "platform/core/dialogs.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel {
namespace {

void close_stop_box() { close_if_loaded(Hklrama_Box); }

void open_stop_box() {
  close_stop_box();
  Dialog_In_Code d(Hklrama_Box, "", 120);
  platform::Field& b = d.add(Hklrama_Stop_Button - 100, platform::Field_Kind::Button, "Stop HKLrama", 10, 5, 100);
  b.height = 14;
  d.show_modeless(25);
}

// The pause between two scans; the Stop button stays usable meanwhile (other commands wait).
void pause_for_stop(Graviel_Job& G) {
  pull_kit::WMessageTimer(std::max(1, static_cast<int>(G.Hklrama.hklrama_seconds * 1000.0)), Hklrama_Timer, 0);
  for (;;) {
    int type = 0;
    pull_kit::Win_Message m;
    pull_kit::WMessage(type, m);
    if (type == platform::Event_Timer && m.value == Hklrama_Timer) return;
    if ((type == platform::Event_Push_Button && m.dialog == Hklrama_Box && m.value == Hklrama_Stop_Button) ||
        (type == platform::Event_Close_Request && (m.win == Hklrama_Box || m.dialog == Hklrama_Box))) {
      proc_stop_hklrama(G);
      break;
    }
  }
  pull_kit::WMessageTimer(0, Hklrama_Timer);
}

}  // namespace

void hklrama(Graviel_Job& G, const std::string& command) {
  G.Hklrama.hklrama_stop = false;
  if (command == "stop") {
    G.Hklrama.hklrama_step = 0;
    return;
  }
  if (command == "rewind") G.Hklrama.hklrama_step = -1;
  if (command == "forward") G.Hklrama.hklrama_step = 1;
  int at_end = 0;
  bool first = true;
  do {
    plot_another_hkl(G, G.Hklrama.hklrama_step, at_end);
    if (first) open_stop_box();
    first = false;
    if (G.Hklrama.hklrama_stop) break;
    pause_for_stop(G);  // a Stop pressed here ends the sequence after the next scan shown
  } while (at_end != 1);
  close_stop_box();
}

void proc_stop_hklrama(Graviel_Job& G) {
  close_stop_box();
  G.Hklrama.hklrama_stop = true;
}

}  // namespace graviel
