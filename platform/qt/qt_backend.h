// The Qt 6 Widgets backend of the windowing layer: windows, panes, text views, menus, message
// boxes, file selectors, dialogs from their field stores, drawings (with exclusive-or mode) and
// plots (QCustomPlot). Programs never include Qt: they call use_qt_backend once at start.
#pragma once

#include <string>

namespace platform {

// Creates the application object (once) and installs the Qt backend.
void use_qt_backend(int& argc, char** argv);

// Processes pending toolkit events (layout and painting) without waiting.
void qt_process_events();

// The number of pixels of a PNG file whose colour lies within tolerance (per component) of rgb
// (red in the lowest byte); -1 when the file cannot be read. Screenshot tests look for curves
// by their colours with it.
int png_colour_count(const std::string& png_path, int rgb, int tolerance = 40);

}  // namespace platform
