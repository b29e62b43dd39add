// The placed texts of the plot, drawn on every redraw: the X legend (its standard 2theta,
// time-of-flight and sinTheta/lambda forms with Greek letters), the Y legend, the main title, and
// the list of the drawn patterns' file names, each with a sample of the pattern's line and marker.
#pragma once

#include "graviel/model/legends_types.h"
#include "graviel/model/text_fonts_types.h"
#include "platform/core/drawing.h"

namespace graviel {

struct Graviel_Job;

// The stored font f (face, point size, italic, underline, strike-out, bold) and the colour made
// current in d for the texts drawn next.
void use_font(platform::Drawing& d, const Text_Font& f, int colour);

// A peak-fitting result is shown (a CVX file or the last fit): its five curves take the
// peak-fitting plot's features.
bool cvx_shown(Graviel_Job& G);

// The X legend, the Y legend and the main title (blank texts draw nothing).
void display_legendes(Graviel_Job& G, platform::Drawing& d);
// The heading (the profile file's name) and one row per drawn pattern, in the drawing order.
void display_file_name(Graviel_Job& G, platform::Drawing& d);

}  // namespace graviel
