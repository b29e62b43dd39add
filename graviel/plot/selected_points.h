// Two small services of the drawing code: appending a picked point to the derived pattern of a
// microstructure plot, and the clock in seconds of the day.
#pragma once

namespace graviel {

struct Graviel_Job;

// Point i of the pattern shown becomes point n + 1 of the derived pattern (the slot after the
// loaded patterns), drawn in red with the shown pattern's marker, no line and its own pen width.
// n grows by one in any case; nothing is copied when there is no free slot. The caller sets the
// derived pattern's number of points and redraws.
void create_selected_hkl_file(Graviel_Job& G, int i, int& n);

// Seconds since midnight of the local clock, to the millisecond.
void get_time(float& t);
// The same count for a given time of day.
float seconds_of_day(int hours, int minutes, int seconds, int milliseconds);

}  // namespace graviel
