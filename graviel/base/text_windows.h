// The mouse handler of the program's text windows (log, file views, lists, reports, help
// texts): the user marks text by dragging over it, and the marked text goes to the clipboard.
#pragma once

#include "platform/core/events.h"

namespace graviel {

// At the end of a text-mark drag over a text window (Event_Text_Marked): copies the window's
// marked text to the clipboard and clears the mark. Other events are ignored. Result 0.
int drag_proc(const platform::Event& e);
// Routes the text-mark events of text window handle to drag_proc.
void attach_drag_proc(int handle);

}  // namespace graviel
