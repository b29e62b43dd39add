// The locked cursor: with the settings option on and a single data file shown, a pointer move
// marks the point of the shown pattern under the pointer in X (within a quarter of the pick
// tolerance) and shows its exact coordinates in the status bar and in the upper left corner of
// the frame, instead of the free pointer coordinates.
#pragma once

#include <string>
#include "graviel/model/locked_cursor_types.h"

namespace graviel {

struct Graviel_Job;

// True while the lock replaces the free read-out.
bool cursor_locked(Graviel_Job& G);
void locked_cursor_routine(Graviel_Job& G, double fx, double fy);
// The coordinates of the locked point at window fractions (fx, fy).
void affichage_coordonnees_point(Graviel_Job& G, double fx, double fy);

}  // namespace graviel
