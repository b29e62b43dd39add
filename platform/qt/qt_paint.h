// Painting shared by the Qt backend's views and its hardcopy: the replay of a recorded drawing
// and the print of a picture. Inside qt/ only.
#pragma once

#include <QPainter>
#include <QSize>
#include <optional>
#include <string>

#include "platform/core/drawing.h"

namespace platform {

struct Print_Request;

// Replays the primitives of d onto painter over a surface of size, mapping the drawing units
// onto it (y up). A clear fills the surface white when clear_fills, else it only starts anew.
void paint_primitives(QPainter& p, const Drawing& d, QSize size, bool clear_fills);

// Prints picture on a printer (the print dialog first when asked) or into a PDF file; returns
// the printer's name or the file written, nullopt when cancelled or failed.
std::optional<std::string> qt_print(const Drawing& picture, const Print_Request& request);

}  // namespace platform
