// Lists of the reflections of the plot inside the X window: "bragg.hkl" (number, position,
// indices, phase and propagation vector of each reflection) and "reflections_positions.lst"
// (position, d, Q, sin theta/lambda, 1/d and the wavelength or intensity), both written in the
// current folder and shown in a text window.
#pragma once

#include "graviel/model/reflection_lists_types.h"
#include "platform/core/drawing.h"

namespace graviel {

struct Graviel_Job;

// A Corvek-type peak-fitting file is shown, whether the file menu, the command line or a fit
// read it: its fitted peaks are pattern 5.
bool cvx_file_shown(Graviel_Job& G);
// The wavelength of the patterns shown: the selected pattern's when one file is shown, else the
// first drawn pattern's.
double shown_wavelength(Graviel_Job& G);
// Writes the labels of the reflections into the drawing (called by the redraw while labels are on).
void display_reflexion_text(Graviel_Job& G, platform::Drawing& d);

// Command 701 "(hkl) list".
void liste_hkl(Graviel_Job& G);
// Command 802 "Display reflexions list".
void display_liste_reflexions(Graviel_Job& G);

}  // namespace graviel
