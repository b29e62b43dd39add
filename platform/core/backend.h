// The backend seam of the windowing layer. The core keeps the models (windows, text stores,
// dialog stores, drawings, plots); a backend shows them to a person (Qt) or answers for one
// from a script (tests). Exactly one backend is active; its members are plain functions.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/contour.h"
#include "platform/core/dialogs.h"
#include "platform/core/drawing.h"
#include "platform/core/environment.h"
#include "platform/core/events.h"
#include "platform/core/help.h"
#include "platform/core/gl_scene.h"
#include "platform/core/plot.h"
#include "platform/core/resources.h"
#include "platform/core/selectors.h"
#include "platform/core/timers.h"
#include "platform/core/toolbar.h"

namespace platform {

// Button sets and icons of a message box, as the event-pulling kit numbers them.
inline constexpr int Buttons_OK = 0;
inline constexpr int Buttons_OK_Cancel = 1;
inline constexpr int Buttons_Retry_Cancel = 2;
inline constexpr int Buttons_Yes_No = 3;
inline constexpr int Buttons_Yes_No_Cancel = 4;
inline constexpr int Icon_None = 0;
inline constexpr int Icon_Stop = 1;
inline constexpr int Icon_Question = 2;
inline constexpr int Icon_Exclamation = 3;
inline constexpr int Icon_Information = 4;

// Which button closed a box or a dialog: 1 OK / Yes / Retry, 2 No, 0 Cancel or closed.
inline constexpr int Answer_Cancel = 0;
inline constexpr int Answer_Yes = 1;
inline constexpr int Answer_No = 2;

struct Box_Request {
  int buttons = Buttons_OK;
  int icon = Icon_None;
  int default_button = 1;
  std::string text;
  std::string title;
};

// File_Request flags: an open selector that takes several files; two or more come back as the
// folder, a NUL, then the names each followed by a NUL.
inline constexpr int Select_Multiple_Files = 4;
// A save selector that asks no question when an existing file is chosen (a file to edit).
inline constexpr int Save_Without_Replace_Question = 1 << 20;  // above every flag a kit passes

struct File_Request {
  std::string filter;  // "Name|pattern;pattern|..."
  int flags = 0;
  std::string name;    // initial name or folder
  std::string title;
  bool save = false;
  bool folder = false; // choose a folder
};

enum class Window_Kind { Main, Child, Pane };

// A part of a window's status bar: its width in ten-thousandths of the window's width (-1: the
// rest of the bar), its style (0 plain, 1 sunken) and its text.
struct Status_Part {
  int width = -1;
  int style = 0;
  std::string text;
};

// Cursor shapes, as the event-pulling kit numbers them (other numbers show the arrow).
inline constexpr int Cursor_Arrow = 0;
inline constexpr int Cursor_Busy = 1;
inline constexpr int Cursor_Cross = 3;
inline constexpr int Cursor_Drag = 6;
// The west-east and north-south resize cursors (the edges of a frame).
inline constexpr int Cursor_Size_West_East = 9;
inline constexpr int Cursor_Size_North_South = 10;

// Text marked by the user in a text window: bytes from..to (to excluded) of its text.
struct Text_Mark {
  std::size_t from = 0, to = 0;
};

// What changed in a window's model.
enum class Change { Text, Drawing, Plot, Menu, Status };

// A window or pane the program opened. Text windows keep their text here (the model); the
// backend shows it.
struct Window {
  int handle = 0;
  Window_Kind kind = Window_Kind::Main;
  int parent = 0;
  std::string title;
  int x = -1, y = -1, width = 0, height = 0;
  int menu = 0;           // menu resource shown by a main window
  bool editor = false;    // a text editor is bound to it
  int editor_flags = 0;
  int editor_font = 0;
  int editor_font_points = 0;  // size of the text's font in points; 0: the kit's own
  int editor_option = 0;
  std::string text;       // the editor's text
  // A text window's line colours: line k (from 0) of the text in line_colours[k], a packed RGB
  // (red in the low byte); lines past its end, and 0, are the kit's black.
  std::vector<int> line_colours;
  std::optional<Text_Mark> mark;  // the text the user marked in it (text_marks.h)
  // Where the kits route the window's text-mark events (Event_Text_Marked); none: dropped.
  std::function<void(const Event&)> mark_handler;
  std::string status;     // status-bar text of a main window
  // A status bar divided into parts (set_status_parts); empty: the one-line status above.
  std::vector<Status_Part> status_parts;
  bool on_top = false;    // the window stays above the other windows
  std::string icon;       // its icon resource (set_window_icon); empty: the program's first icon
  Drawing drawing;        // what was drawn into it
  // The window's background brush (a colour): the kits paint it under the drawing and fill a
  // clear with it; -1 is the kits' white.
  int background = -1;
  std::optional<Plot> plot;
  // OpenGL views: the scene shown when OpenGL output goes to this window.
  std::optional<Gl_Scene> gl;
  // The dialog field its OpenGL view fills (WglSelect of a dialog field); 0: the window's own
  // view area.
  int gl_dialog = 0, gl_field = 0;
};

inline std::map<int, Window> Windows;

struct Print_Request;  // hardcopy.h
struct Text_Print_Options;  // hardcopy.h

struct Backend {
  std::string name;
  std::function<int(const Box_Request&)> message_box;
  std::function<std::optional<std::string>(const File_Request&)> select_file;
  // Shows the dialog modally and writes what the user set back into it; returns the id of the
  // button that closed it (0 when it was closed otherwise).
  std::function<int(Dialog_Store&)> run_dialog;
  // The program put a value into a field of a dialog.
  std::function<void(const Dialog_Store&, const Field&)> field_changed;
  std::function<void(const Window&)> window_opened;
  std::function<void(int handle)> window_closed;
  // The text, drawing, plot or menu of a window changed.
  std::function<void(const Window&, Change)> window_changed;
  std::function<Event()> wait_event;  // blocks until an event is queued, then returns it
  // The toolkit's pending work done without waiting; then an event if one is queued.
  std::function<std::optional<Event>()> poll_event;
  std::function<std::pair<int, int>()> screen_size;  // pixels
  std::function<Process_Result(const Process_Request&)> start_process;
  std::function<void(const std::string& path)> file_written;
  // Ends the program after a fatal error (does not return).
  std::function<void(int status)> stop_program;
  std::function<bool(int handle, const std::string& png_path)> save_screenshot;
  // Text marks and the clipboard (text_marks.h): the mark of a text window was set or cleared
  // by the program; the clipboard's text is replaced or read.
  std::function<void(const Window&)> mark_changed;
  std::function<void(const std::string& text)> set_clipboard;
  std::function<std::string()> clipboard;

  // Tool bars, grids, colour and font selectors, help pages, timers.
  // The tool bars of a window (Window_Toolbars) changed.
  std::function<void(int window)> toolbars_changed;
  // A state of command's buttons was set in the window's bars: a backend that shows it in place
  // (or has nothing to change) returns true; else the window's bars are shown anew.
  std::function<bool(int window, int command)> toolbar_button_changed;
  // The program put a value, label, state or colour into a cell of a grid (column and row from 1).
  std::function<void(const Dialog_Store&, const Field&, int column, int row)> cell_changed;
  // The user's colour or font; nullopt when the selector was cancelled.
  std::function<std::optional<int>(const Colour_Request&)> select_colour;
  std::function<std::optional<Font_Choice>(const Font_Request&)> select_font;
  std::function<void(const Help_Request&)> show_help;  // the file exists
  std::function<void(const Timer&)> timer_started;
  std::function<void(int id)> timer_stopped;
  // Maps and hardcopy: a contour, filled contour or surface map was drawn into a window (its
  // primitives are in the window's drawing by then); a picture to print, which returns where it
  // went (a printer's name or the PDF file written), nullopt when cancelled or failed.
  std::function<void(const Window&, const Map_Plot&)> map_drawn;
  std::function<std::optional<std::string>(const Drawing& picture, const Print_Request&)> print;
  // Lines of a text file to print as plain text, page after page; returns as print does.
  std::function<std::optional<std::string>(const std::vector<std::string>& lines, const Print_Request&)> print_text;
  // The options of a text print asked before it; nullopt when cancelled.
  std::function<std::optional<Text_Print_Options>(const Text_Print_Options& initial)> text_print_options;
  // OpenGL views.
  // The window's scene was created (OpenGL output directed to it) or got a new frame.
  std::function<void(const Window&)> gl_frame;
  // A display list was compiled (or replaced).
  std::function<void(int list)> gl_list_compiled;
  // Pixel size of the window's OpenGL view.
  std::function<std::pair<int, int>(int handle)> gl_view_size;
  // Renders scene at width x height into an image file (format from the extension, else PNG),
  // written to a temporary file renamed into place; true when written.
  std::function<bool(const Gl_Scene& scene, int width, int height, const std::string& path)> gl_save_image;

  // Dialog messages, tab pages and tree views.
  // Shows a loaded dialog without waiting (Dialog_Modeless or Dialog_Semi_Modeless): what the
  // user sets goes into the store at once, and its buttons and changes come as messages
  // (push_button_message, field_changed_message, ...).
  std::function<void(Dialog_Store&, int mode)> show_dialog;
  std::function<void(int id)> dialog_closed;  // an open dialog was hidden or unloaded
  std::function<void(const Dialog_Store&)> dialog_changed;  // its caption or size changed
  // Bitmaps and images.
  // Renders a 2-D drawing at width x height into an image file (format from the extension, else
  // PNG), written to a temporary file renamed into place; true when written.
  std::function<bool(const Drawing& drawing, int width, int height, const std::string& path)> save_drawing_image;
  // Pixel size of an image file; nullopt when it is missing or cannot be read as an image.
  std::function<std::optional<std::pair<int, int>>(const std::string& path)> image_size;
  // The drawing of a dialog field (a picture field, a colour swatch) changed.
  std::function<void(int dialog, int field, const Drawing& drawing)> field_drawing_changed;
  // Hardcopy of 3-D views: the page of a window's model or OpenGL view was made for a hardcopy
  // (in the window's drawing units; the writers then take it as any picture).
  std::function<void(const Window&, const Drawing& page)> hardcopy_3d;
  // The program greyed or enabled a whole popup by its number (the menus are shown anew after).
  std::function<void(const Menu_Item& popup)> popup_changed;
  // Status-bar parts, cursor shapes, pop-up menus.
  // The parts of a window's status bar were laid out anew (part 0) or the text of part (from 1)
  // changed.
  std::function<void(const Window&, int part)> status_part_changed;
  std::function<void(int shape)> cursor_changed;  // the cursor over the program's windows
  // Shows menu resource menu as a pop-up at x, y (the window's drawing units); returns the item
  // chosen, nullopt when the menu was closed without a choice.
  std::function<std::optional<int>(const Window&, int menu, Point at)> popup_menu;
  // A timed wait of the program (hundredths of a second) during which the windows stay shown
  // and painted; no message is taken from the queue.
  std::function<void(int hundredths)> timed_wait;
  // Window icons, windows brought to the front.
  std::function<void(const Window&)> window_icon_changed;  // Window::icon was set
  std::function<void(const Window&)> window_raised;        // shown above the other windows
  std::function<void(const Window&)> window_flashed;       // flashed to catch the user's eye
  // A text window scrolled so that line (from 1) is the first shown, from column (from 1).
  std::function<void(const Window&, int line, int column)> text_scrolled;
  // Waits for one line the user types at the end of text window w, ended by Enter (at most
  // max_chars characters); nullopt when none can be had: the window was closed while waiting
  // (the backend then closes it through close_window) or the run cannot wait for a user.
  std::function<std::optional<std::string>(const Window& w, int max_chars)> read_text_line;
  // The mouse is captured by window handle (captured) or given free again (not captured).
  std::function<void(int handle, bool captured)> mouse_capture_changed;
};

// The active backend; a program or test installs one before the first window call.
Backend& backend();
void set_backend(Backend b);

// Window table helpers.
int open_window(Window w);  // gives it the next handle (from 1; 0 is the main window when given 0 kind Main)
void close_window(int handle);
Window* window(int handle);
void changed(int handle, Change what);  // tells the backend that a window's model changed

// Divides the status bar of a window into parts of the widths (ten-thousandths of the window's
// width, -1 the rest) and styles (missing ones 0); the texts start blank.
void set_status_parts(int handle, const std::vector<int>& widths, const std::vector<int>& styles);
// Writes text into part (from 1) of the status bar; false when the window has no such part.
bool set_status_text(int handle, int part, const std::string& text);
// The cursor shape shown over the program's windows.
inline int Cursor_Shape = Cursor_Arrow;
void set_cursor_shape(int shape);
// Shows a menu resource as a pop-up menu over a window at x, y; a choice is queued as a menu
// event (as a choice of the menu bar). False when there is no such window or menu.
bool show_popup_menu(int handle, int menu, Point at);

// Shows icon resource icon (a name or number of the resources' icons) as the window's icon;
// false, and the window keeps its icon, when there is no such window or icon.
bool set_window_icon(int handle, const std::string& icon);
// Brings a window to the front of the program's windows and gives it the focus (a pane: the
// window it lies in); false when there is no such window.
bool raise_window(int handle);

// Flashes a window (its frame or its task-bar entry) to draw the user's eye to it, without
// changing the focus; false when there is no such window.
bool flash_window(int handle);

// Scrolls text window handle so that line (from 1) is the first line shown and column (from 1)
// the first column; values below 1 are taken as 1. False when there is no such window.
bool scroll_text_window(int handle, int line, int column);

// Reads one line typed at the end of text window handle, as a console does: the line (cut to
// max_chars bytes, at a character's boundary) without its end, which is then kept in the
// window's text followed by a line end. nullopt when there is no such window, the window was
// closed while the user was asked, or no line can be read (a run without a user never waits).
std::optional<std::string> read_text_line(int handle, int max_chars);

// Mouse capture: while a window holds it, every mouse message goes to that window, also with the
// pointer outside it. A capture replaces the one before; a release by another window than the
// one holding it changes nothing; closing the window ends its capture. False: no such window.
inline std::optional<int> Mouse_Capture;
bool capture_mouse(int handle);
void release_mouse(int handle);

// Saves a picture of a window as a PNG file (false when the backend cannot).
bool save_screenshot(int handle, const std::string& png_path);

// Ends the program (the backend's stop, then std::exit as a last resort).
[[noreturn]] void stop_program(int status);

}  // namespace platform
