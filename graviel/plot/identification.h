// What lies under the pointer: a left click of the default pointer names the reflection ticks
// under it (lines in the reflection window, entries of the plot's pop-up list, and a derived
// pattern in slot Npat+1 holding them), and a pointer move over a refinement's profile plot
// highlights the ticks under it with markers drawn straight into the main window.
#pragma once

#include <string>
#include <vector>
#include "graviel/model/identification_types.h"

namespace graviel {

struct Graviel_Job;

struct Reflection_Record;
// The components kx, ky, kz of a reflection's propagation vector, each in 10 columns with 5
// decimals (the powder-CIF lists).
std::string k_columns(const Reflection_Record& h);

// A profile file of the refinement program is shown: a powder one (observed, calculated,
// difference, reflection ticks) or a single crystal's (one or three curves, no ticks).
bool refinement_profile_shown(Graviel_Job& G);
// A refinement's powder profile plot is shown (observed, calculated, difference, reflection
// ticks).
bool rietveld_prf(Graviel_Job& G);

// Appends the first length characters of line to the reflection window, creating it with the
// column header of the data shown when it does not exist, and brings it to the front.
void affichage_info_reflexions(Graviel_Job& G, const std::string& line, int length = 128);
void affichage_info_reflexions_cvx(Graviel_Job& G, const std::string& line, int length = 128);

// Opens the entries of the last click as the plot's pop-up menu, 10 pixels right of the pointer
// (fx, fy in window fractions) or, below, 60 pixels under it; nothing when the list is empty.
void open_plot_popup(Graviel_Job& G, double fx, double fy, bool below);

// The reflection ticks (pattern 4) under the pointer (fx, fy in window fractions): in "click"
// mode listed and put in the pop-up list; in both modes highlighted and, when sup_file allows
// it, copied into the derived pattern. count receives the number of ticks under the pointer.
void affichage_hkl(Graviel_Job& G, const std::string& mode, int& count, double fx, double fy);

// The left click of the default pointer.
void identification_click(Graviel_Job& G, double fx, double fy);
// The pointer-move services of the default pointer over a profile plot (tick highlight).
void identification_move(Graviel_Job& G, double fx, double fy);

}  // namespace graviel
