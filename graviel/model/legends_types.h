// The block of legends and the types it is made of, without the routines
// (declared in graviel/plot/legends.h).
#pragma once

#include "platform/core/drawing.h"

namespace graviel {

struct Graviel_Job;

struct Legends_Block {
  // Set once the user picked a font for the X legend: its Greek pieces are then drawn in that
  // font as the letters typed (q, l, m) instead of the symbol font's Greek letters.
  bool modif_font = false;
};

}  // namespace graviel
