// Event queue of the windowing layer: what the toolkit reports (menu choices, buttons, mouse,
// expose, resize, close, timers) waits here until the program's loop takes it.
#pragma once

#include <deque>
#include <optional>

namespace platform {

// Message types, as the event-pulling kit numbers them.
inline constexpr int Event_Menu = 2;
inline constexpr int Event_Push_Button = 3;
inline constexpr int Event_Mouse_Down = 4;
inline constexpr int Event_Mouse_Up = 5;
inline constexpr int Event_Mouse_Move = 6;
inline constexpr int Event_Expose = 7;
inline constexpr int Event_Resize = 8;
inline constexpr int Event_Close_Request = 9;
inline constexpr int Event_Timer = 10;

struct Event {
  int type = 0;
  int value = 0;   // menu item or button id; mouse button (1 left, 3 right)
  int window = 0;  // handle of the window or pane it happened in (0 the main window)
  double x = 0;    // mouse position in the pane's drawing units
  double y = 0;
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
