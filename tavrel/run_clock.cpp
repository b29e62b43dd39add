/*
 * Times a run and stamps its output with the calendar date. Run_Clock stores a start reading in
 * the job in mode 1 and subtracts it in mode 2, so mode 1 must come first. Get_Date_Time turns one
 * calendar reading into fixed-width texts, which Date_Slashed and Time_Colons cut by position.
 * Hooks in the job's status, when set, replace both clocks; random seeding reads its own.
 */
#include "tavrel/run_clock.h"

#include <ctime>

#include "refine_support/ksx_random_deviates.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

// Seconds from an arbitrary origin: only the difference of two readings has a meaning.
double elapsed_now(job::Refinement_Job& J) {
  if (J.Status.Clock_Elapsed) return J.Status.Clock_Elapsed();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Local_Time local_now(job::Refinement_Job& J) {
  if (J.Status.Clock_Now) return J.Status.Clock_Now();
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  Local_Time l;
  l.year = tm.tm_year + 1900;
  l.month = tm.tm_mon + 1;
  l.day = tm.tm_mday;
  // tm_gmtoff is in seconds east of UTC, so 3600 gives 60.
  l.zone_minutes = static_cast<int>(tm.tm_gmtoff / 60);
  l.hour = tm.tm_hour;
  l.minute = tm.tm_min;
  l.second = tm.tm_sec;
  // Taken from the same reading as the seconds above, so the two cannot straddle a second change.
  l.millisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return l;
}

// Zero-padded, 7 to "07", because the texts are later cut at fixed positions.
std::string two(int v) { return fixfmt::I(v, 2, 2); }

void write_both(const std::string& line) {
  file_units::write_line(Unit::Listing, line);
  file_units::write_line(Unit::Summary, line);
}

}  // namespace

void Run_Clock(job::Refinement_Job& J, int mode) {
  if (mode == 1) {
    J.Status.clock_start = elapsed_now(J);
    return;
  }
  if (mode != 2) return;
  std::string date, time;
  Get_Date_Time(J, date, time);
  // The monotonic clock does not wrap at midnight: adding a day per change of date, as for a
  // counter that restarts each day, would make a run over midnight a day too long.
  const double t = elapsed_now(J) - J.Status.clock_start;
  const std::string seconds = "              CPU Time:" + fixfmt::F(t, 10, 3) + " seconds";
  Write_Message(J, "");
  Write_Message(J, "");
  Write_Message(J, seconds);
  for (int unit : {Unit::Listing, Unit::Summary}) {
    file_units::write_line(unit, "");
    file_units::write_line(unit, " ");
    file_units::write_line(unit, seconds);
  }
  const std::string minutes = std::string(23, ' ') + fixfmt::F(t / 60.0, 10, 3) + " minutes";
  Write_Message(J, minutes);
  write_both(minutes);
}

void Get_Date_Time(job::Refinement_Job& J, std::string& date, std::string& time) {
  const Local_Time l = local_now(J);
  J.Status.Date_Values = {l.year, l.month, l.day, l.zone_minutes, l.hour, l.minute, l.second, l.millisecond};
  date = fixfmt::I(l.year, 4, 4) + two(l.month) + two(l.day);
  time = two(l.hour) + two(l.minute) + two(l.second) + "." + fixfmt::I(l.millisecond, 3, 3);
  J.Status.Date_Text = "    Date: " + Date_Slashed(date) + "  Time: " + Time_Colons(time);
}

std::string Date_Slashed(const std::string& date) {
  return date.substr(6, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 4);
}

// The last piece keeps seconds, point and milliseconds: "070509.042" gives "07:05:09.042".
std::string Time_Colons(const std::string& time) {
  return time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 6);
}

void Put_Random_Seed(const std::vector<int>& seed) {
  // The empty test comes first, so seed[0] is read only when it exists.
  if (seed.empty() || seed[0] == 0) {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // The masks take two successive 31-bit pieces of the tick count, so neither seed is negative;
    // the final | 1 keeps the second from being zero.
    KSX_Random_Deviates::set_uniform_seed(
        {static_cast<int>(ticks & 0x7fffffff), static_cast<int>((ticks >> 31) & 0x7fffffff) | 1});
    return;
  }
  KSX_Random_Deviates::set_uniform_seed(seed);
}

}  // namespace tavrel
