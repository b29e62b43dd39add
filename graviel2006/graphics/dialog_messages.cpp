/*
 * Runs a nested message loop that blocks until the wanted dialog gets a message, which the caller
 * then reads from type and m.
 */
#include "graviel2006/graphics/dialog_messages.h"

#include "graviel2006/graphics/plot.h"
#include "platform/core/events.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {

void Next_Dialog_Message(Graviel2006_Job& G, int id, int& type, pull_kit::Win_Message& m) {
  for (;;) {
    type = 0;
    m = pull_kit::Win_Message{};
    pull_kit::WMessage(type, m);
    // Tested before the dialog filter, which would otherwise discard the main window's repaint
    // request.
    if (type == platform::Event_Expose && m.win == 0) {
      Plot_Repaint(G);
      continue;
    }
    if (m.dialog != id) continue;
    pull_kit::WDialogSelect(id);
    return;
  }
}

}  // namespace graviel2006
