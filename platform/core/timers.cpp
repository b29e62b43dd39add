/*
 * Keeps the running timers in Timers and tells the backend of starts and stops; a fired one-shot
 * leaves the map without a timer_stopped call.
 */
#include "platform/core/timers.h"

#include <algorithm>

#include "platform/core/backend.h"

namespace platform {

void start_timer(int id, int interval_ms, bool repeat) {
  if (interval_ms <= 0) {
    stop_timer(id);
    return;
  }
  Timer& t = Timers[id];
  t = Timer{id, interval_ms, repeat};
  if (backend().timer_started) backend().timer_started(t);
}

void stop_timer(int id) {
  // Comes before the Timers test because a one-shot that fired has already left the map while its
  // event may still be queued.
  auto& q = Events.pending;
  q.erase(std::remove_if(q.begin(), q.end(), [id](const Event& e) { return e.type == Event_Timer && e.value == id; }),
          q.end());
  if (!Timers.erase(id)) return;
  if (backend().timer_stopped) backend().timer_stopped(id);
}

bool timer_fired(int id) {
  auto it = Timers.find(id);
  if (it == Timers.end()) return false;
  if (!it->second.repeat) Timers.erase(it);
  return true;
}

}  // namespace platform
