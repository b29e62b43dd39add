// Text marks and the clipboard. The user marks text in a text window by dragging over it; when
// the drag ends the backend sets the window's mark and queues Event_Text_Marked for the window.
// The program reads the marked text, copies it to the clipboard and clears the mark.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Marks bytes from..to (to excluded, both cut to the text) of the text of window handle; an
// empty range clears the mark. False when there is no such window.
bool set_text_mark(int handle, std::size_t from, std::size_t to);
// The marked text of window handle ("" when nothing is marked or there is no such window).
std::string marked_text(int handle);
// Puts the marked text of window handle on the clipboard; false (the clipboard unchanged) when
// nothing is marked.
bool copy_to_clipboard(int handle);
// Clears the mark of window handle (the backend shows the text unmarked).
void cancel_drag_mark(int handle);

// The clipboard's text; the backend's clipboard where it has one, else one kept here.
void set_clipboard_text(const std::string& text);
std::string clipboard_text();

}  // namespace platform
