// Run clock, date-and-time texts and the random seed of a run.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tavrel {

// Clock seam: the current local time; tests set a fixed one. Empty: the system clock.
struct Local_Time {
  int year = 0, month = 0, day = 0, zone_minutes = 0, hour = 0, minute = 0, second = 0,
      millisecond = 0;
};

}  // namespace tavrel
