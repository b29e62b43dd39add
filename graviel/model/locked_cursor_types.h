// The block of locked_cursor and the types it is made of, without the routines
// (declared in graviel/plot/locked_cursor.h).
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

struct Locked_Cursor_Block {
  int npts = 0;        // 1 when the last search found a point
  std::string y_text;  // the Y read-out of the locked point, kept under the Y.Q^2 scale
};

}  // namespace graviel
