// The modeless box that tells the user a file is being read and processed for the plot: shown
// by the readers while they load, closed once the plot is drawn.
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

inline constexpr int reading_data_box = 3484;
// The stop box and the stop question of the refinement status file share one parent window with
// the reading-data box: closing that window (close_tmp_window) closes whichever of the three is
// open.
inline constexpr int Stop_Box = 3647, Stop_Question_Box = 3648;
void close_tmp_window();

// The modeless box shown while a file is loaded: mode "read" ("Graviel is reading the data"),
// "process" ("Processing data for plot. Please wait ...") or any other ("Reading and process
// the data"), titled with the current file and ":". It closes the parent window first, with an
// earlier reading box or a stop box in it.
void create_reading_data_box(Graviel_Job& G, const std::string& mode);
// The reading box around one load of a reader: "read" while the file is read, then "process"
// until the drawing closes it; a load that fails closes it at once, or, with close_on_failure
// false (the result files), leaves it as it stands. With shown false it shows nothing (a load of
// a command line or a command file).
struct Reading_Box {
  explicit Reading_Box(Graviel_Job& G, bool close_on_failure = true, bool shown = true);
  ~Reading_Box();
  Reading_Box(const Reading_Box&) = delete;
  Reading_Box& operator=(const Reading_Box&) = delete;

 private:
  Graviel_Job& G;
  bool close_on_failure, shown;
};
// Closes the reading-data box when it is open.
void close_reading_data_box();

}  // namespace graviel
