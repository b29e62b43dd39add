// The main window's start screen, and the blank window the resets leave.
#pragma once

namespace graviel {

struct Graviel_Job;

// Blanks the main window and hides the optional tool-bar buttons.
void effacer_ecran(Graviel_Job& G);
// The main window's start screen in the background and text colours in force.
void start_screen(Graviel_Job& G);
// The main window cleared to its background, with nothing drawn in it.
void blank_main_window(Graviel_Job& G);

}  // namespace graviel
