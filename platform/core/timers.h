// Timers: a running timer delivers timer events (Event_Timer, value the timer's number)
// through the event queue, once or every interval until it is stopped.
#pragma once

#include <map>

namespace platform {

struct Timer {
  int id = 0;
  int interval_ms = 0;
  bool repeat = true;
};

inline std::map<int, Timer> Timers;  // the running timers by number

// Starts timer id (restarting it when it runs); an interval of 0 or less stops it.
void start_timer(int id, int interval_ms, bool repeat);
// Stops timer id; its events not yet taken from the queue are dropped.
void stop_timer(int id);
// A backend's timer id fired: false when it does not run; a one-shot timer ends here.
bool timer_fired(int id);

}  // namespace platform
