// The plot extrema and graduations dialog (command 202): the X and Y limits of the plot window,
// the number of major intervals and the first and last graduation of each axis, each with an Auto
// box handing the choice back to the automatic rules, and the numbers of minor intervals. Values
// are stored as they are read; an unreadable one ends the dialog with a message and no redraw.
#pragma once

namespace graviel {

struct Graviel_Job;

inline constexpr int Zoom_Dialog = 3595;

void new_dialog_box_zoom(Graviel_Job& G);

}  // namespace graviel
