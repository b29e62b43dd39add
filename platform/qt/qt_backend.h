// The Qt 6 Widgets backend of the windowing layer: windows, panes, text views, menus, message
// boxes, file selectors, dialogs from their field stores, drawings (with exclusive-or mode) and
// plots (QCustomPlot). Programs never include Qt: they call use_qt_backend once at start.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Creates the application object (once) and installs the Qt backend; the platform's noise is
// dropped from then on (qt_drop_platform_noise).
void use_qt_backend(int& argc, char** argv);

// The window-system plug-in's notes about what it cannot do on a screen that is not there
// ("This plugin does not support propagateSizeHints()") and the note on the run-time folder that
// only a desktop session sets are dropped; every other message of the toolkit goes to standard
// error as before. use_qt_backend installs it; a second call changes nothing.
void qt_drop_platform_noise();

// Processes pending toolkit events (layout and painting) without waiting.
void qt_process_events();

// The file selector's filter in Qt's form ("Name (*.a *.b);;Other (*)", UTF-8) for the kit's
// "Name|*.a;*.b|Other|*.*|"; the kit's "*.*" (every file) becomes "*".
std::string qt_file_filter(const std::string& filter);

// Writes a PNG image of open dialog dialog_id (shown beside the program); false when it is not
// open or the file cannot be written. Screenshot tests of dialogs use it.
bool qt_save_dialog_screenshot(int dialog_id, const std::string& png_path);

// What qt_cut_fields looks at beyond captions and grids that cut their last row.
constexpr int Cut_Edits = 1;  // one-line edit fields narrower than their texts
constexpr int Cut_Rows = 2;   // grids that show part of a row at their foot, rows below it or not
constexpr int Cut_Window = 4; // fields that run past the right edge of the window holding them

// The fields of open dialog dialog_id whose face the window cuts: a button, check box, radio
// button or one-line label narrower than its text, a grid that shows part of a row at its foot
// while it has no more rows than fit or whose columns run past its right edge with no sideways
// scroll bar to reach their end, and with the checks asked (Cut_Edits, Cut_Rows, Cut_Window)
// the fields those name; in the order of the dialog. Screenshot tests use it.
std::vector<int> qt_cut_fields(int dialog_id, int checks = 0);

// The height in pixels of the blank room a user sees below the main window's form bar: the
// window's own view where it is shown with nothing in it (no text, drawing, plot or OpenGL
// view), or, where that view is hidden, the room below the window's shown parts (a window
// given a size larger than its bar); 0 when the window is filled. Screenshot tests use it.
int qt_blank_main_view_height();

// The number of lines of window handle's text view that the view breaks onto more than one line
// of the screen; -1 when the window has no text view. Screenshot tests use it.
int qt_wrapped_text_lines(int handle);

// The number of pixels of a PNG file whose colour lies within tolerance (per component) of rgb
// (red in the lowest byte); -1 when the file cannot be read. Screenshot tests look for curves
// by their colours with it.
int png_colour_count(const std::string& png_path, int rgb, int tolerance = 40);

// Screenshot tests: the next pop-up menu shown within a few seconds is closed without a choice as
// soon as it is up, a PNG image of it written first when png_path is given. Returns at once.
void qt_close_next_popup(const std::string& png_path = "");

}  // namespace platform
