// Adding and removing peaks or points with the mouse. After a peak search, a background search or
// a point selection the result is a pattern of its own (the list pattern) and a point list; in
// the add mode each left click inside the frame adds a point at the pointer, in the remove mode
// it marks every listed point under the pointer in X. The right click merges the edit into the
// list pattern and the point list, sorted by X, and refreshes the list's window. The points added
// or marked meanwhile are the edit pattern Npat+1.
#pragma once

#include "graviel/model/peak_editing_types.h"

namespace graviel {

struct Graviel_Job;

void add_peaks_proc(Graviel_Job& G, int event, double fx, double fy);
void remove_peaks_proc(Graviel_Job& G, int event, double fx, double fy);

// Commands 415 (add) and 416 (remove).
void start_add_peaks(Graviel_Job& G);
void start_remove_peaks(Graviel_Job& G);

}  // namespace graviel
