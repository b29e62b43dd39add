// The text windows' mouse handler (text_windows.h).
#include "graviel/base/text_windows.h"

#include "platform/push_kit/push_kit.h"

namespace graviel {

int drag_proc(const platform::Event& e) {
  if (e.type != platform::Event_Text_Marked) return 0;
  // The copy must come before the cancel, as it takes the text that is still marked.
  push_kit::copy_to_clipboard(e.window);
  push_kit::cancel_drag_mark(e.window);
  return 0;
}

void attach_drag_proc(int handle) {
  // The lambda drops drag_proc's result, which is 0 either way.
  push_kit::Set_Text_Mark_Handler(handle, [](const platform::Event& e) { drag_proc(e); });
}

}  // namespace graviel
