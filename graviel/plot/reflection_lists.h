// Lists of the reflections of the plot inside the X window: "bragg.hkl" (number, position,
// indices, phase and propagation vector of each reflection) and "reflections_positions.lst"
// (position, d, Q, sin theta/lambda, 1/d and the wavelength or intensity), both written in the
// current folder and shown in a text window.
#pragma once

namespace graviel {

inline int bragg_hkl_window = 0, positions_list_window = 0;

// Command 701 "(hkl) list".
void liste_hkl();
// Command 802 "Display reflexions list".
void display_liste_reflexions();

}  // namespace graviel
