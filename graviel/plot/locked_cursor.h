// The locked cursor: with the settings option on and a single data file shown, a pointer move
// marks the point of the shown pattern under the pointer in X (within a quarter of the pick
// tolerance) and shows its exact coordinates in the status bar and in the upper left corner of
// the frame, instead of the free pointer coordinates.
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

struct Locked_Cursor_Block {
  int npts = 0;        // 1 when the last search found a point
  std::string y_text;  // the Y read-out of the locked point, kept under the Y.Q^2 scale
};

// True while the lock replaces the free read-out.
bool cursor_locked(Graviel_Job& G);
void locked_cursor_routine(Graviel_Job& G, double fx, double fy);
// The coordinates of the locked point at window fractions (fx, fy).
void affichage_coordonnees_point(Graviel_Job& G, double fx, double fy);

}  // namespace graviel
