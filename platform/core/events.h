// Event queue of the windowing layer: what the toolkit reports (menu choices, buttons, mouse,
// expose, resize, close, dialog messages, timers) waits here until the program's loop takes it.
#pragma once

#include <deque>
#include <optional>

namespace platform {

// Message types, as the event-pulling kit numbers them; Event_None: a look without waiting
// (WMessagePeek) found no message pending.
inline constexpr int Event_None = -1;
inline constexpr int Event_Menu = 2;
inline constexpr int Event_Push_Button = 3;
inline constexpr int Event_Mouse_Down = 4;
inline constexpr int Event_Mouse_Up = 5;
inline constexpr int Event_Mouse_Move = 6;
inline constexpr int Event_Expose = 7;
inline constexpr int Event_Resize = 8;
inline constexpr int Event_Close_Request = 9;
// Dialog messages: a field changed (or the focus went from one field to another), a tab page
// was switched. Both are delivered only while enabled (enable_message).
inline constexpr int Event_Field_Changed = 10;
inline constexpr int Event_Tab_Changed = 11;
// Timer ticks; the kits' programs do not rely on this number.
inline constexpr int Event_Timer = 12;
// A mouse button pressed on a picture field of an open dialog: value the button (1 left,
// 3 right), dialog and field the picture, x and y the place as fractions of the field (y up).
// Always delivered, as push buttons are; a number of ours that no program relies on.
inline constexpr int Event_Picture_Click = 13;
// The user finished marking text in a text window (window the window; its mark is set, see
// text_marks.h). A number of ours, like the one above.
inline constexpr int Event_Text_Marked = 14;

struct Event {
  int type = 0;
  int value = 0;   // menu item or button id; mouse button (1 left, 3 right)
  int window = 0;  // handle of the window or pane it happened in (0 the main window)
  double x = 0;    // mouse position in the pane's drawing units
  double y = 0;
  // Dialog messages. Push button: value the button, dialog (and window) the dialog. Field
  // changed: value the field left, value2 the field entered; in a grid also the cells left and
  // entered (column, row from 1). Tab changed: field the tab control, value the page left and
  // value2 the page entered (their child dialogs).
  int value2 = 0;
  int dialog = 0;
  int field = 0;
  int column_left = 0, row_left = 0, column_entered = 0, row_entered = 0;
};

struct Event_Queue {
  std::deque<Event> pending;
  void push(const Event& e) { pending.push_back(e); }
  std::optional<Event> pop() {
    if (pending.empty()) return std::nullopt;
    Event e = pending.front();
    pending.pop_front();
    return e;
  }
  bool empty() const { return pending.empty(); }
};

// The program's one queue.
inline Event_Queue Events;

}  // namespace platform
