// Small text windows beside the plot: the background points, the peak list (also the selected
// points) and the table of the loaded patterns. The background and pattern windows show only the
// latest list; the results window accumulates every list written to it.
#pragma once

#include "graviel/model/info_windows_types.h"

namespace graviel {

struct Graviel_Job;

void write_background_window(Graviel_Job& G, int n);
void write_peaks_window(Graviel_Job& G, int n);
void write_selected_points_window(Graviel_Job& G, int n);
// Command 116 "file Infos".
void display_file_infos(Graviel_Job& G);

}  // namespace graviel
