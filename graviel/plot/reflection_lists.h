// Lists of the reflections of the plot inside the X window: "bragg.hkl" (number, position,
// indices, phase and propagation vector of each reflection) and "reflections_positions.lst"
// (position, d, Q, sin theta/lambda, 1/d and the wavelength or intensity), both written in the
// current folder and shown in a text window.
#pragma once

#include "platform/core/drawing.h"

namespace graviel {

struct Graviel_Job;


// The wavelength of the patterns shown: the selected pattern's when one file is shown, else the
// first drawn pattern's.
double shown_wavelength(Graviel_Job& G);
// Writes the labels of the reflections into the drawing (called by the redraw while labels are on).
void display_reflexion_text(Graviel_Job& G, platform::Drawing& d);

struct Reflection_Lists_Block {
  // Labels of the reflections inside the frame: (hkl) texts, positions, d-spacings.
  bool show_hkl = false, write_position = false, show_peak_d = false;
  int hkl_colour = 0;
  int bragg_hkl_window = 0, positions_list_window = 0;
  // The pattern whose points the last point list wrote, taken again when no other applies.
  int previous_list_pattern = 0;
};

// Command 701 "(hkl) list".
void liste_hkl(Graviel_Job& G);
// Command 802 "Display reflexions list".
void display_liste_reflexions(Graviel_Job& G);

}  // namespace graviel
