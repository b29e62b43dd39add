// The one way the set-up listings write a line to the listing .out (unit 7).
#pragma once

#include <string_view>

#include "tavrel/file_opening.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel::listings {

// The line as it is made, the blanks that end its texts and fields included (a line of one
// blank stays one).
inline void lst(std::string_view line) { file_units::write_line(Unit::Listing, line); }

}  // namespace tavrel::listings
