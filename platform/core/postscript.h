// PostScript writer of the windowing layer: a recorded drawing as one page, scaled from its
// drawing units into a box on the page. The file replaces any earlier one through a temporary
// file renamed into place.
#pragma once

#include <string>

#include "platform/core/drawing.h"

namespace platform {

struct Page_Box {
  double left = 36, bottom = 36, width = 720, height = 540;  // points (1/72 inch); A4 landscape margins
  bool landscape = true;
};

// The PostScript program of drawing (a complete document).
std::string postscript_text(const Drawing& drawing, const Page_Box& box = {});
// Writes it to path; false when the file cannot be written.
bool write_postscript(const Drawing& drawing, const std::string& path, const Page_Box& box = {});

}  // namespace platform
