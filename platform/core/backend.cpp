/*
 * Keeps the window table and passes each change on to the installed backend. Calls that change a
 * stored model do so before telling the backend, so a hook sees the new state. Hooks may be unset:
 * notifications are then skipped, while calls that need an answer report failure. Windows are
 * addressed by handle through window(), and Mouse_Capture and the handle counter are shared
 * between the calls.
 */
#include "platform/core/backend.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/images.h"
#include "text/file_units.h"

namespace platform {

namespace {
// A local static is built on first use, so it is ready even for calls made during static
// initialisation.
Backend& active() {
  static Backend b;
  return b;
}

// The handle the next child window gets. Handles only grow, so that a handle a program still
// keeps for a window that went can never reach a window opened later; installing a backend
// starts again from 1.
int Next_Window_Handle = 1;
}  // namespace

Backend& backend() { return active(); }

void set_backend(Backend b) {
  active() = std::move(b);
  Next_Window_Handle = 1;
}

// The main window takes handle 0, replacing an entry already there; any handle set by the caller
// is overwritten.
int open_window(Window w) {
  if (w.kind == Window_Kind::Main) {
    w.handle = 0;
  } else {
    // Windows stays filled when set_backend restarts the counter, so handles still in use are
    // skipped: with 1 and 2 open, the next is 3.
    int next = Next_Window_Handle;
    while (Windows.count(next)) ++next;
    w.handle = next;
    Next_Window_Handle = next + 1;
  }
  const int h = w.handle;
  Windows[h] = std::move(w);
  if (backend().window_opened) backend().window_opened(Windows[h]);
  return h;
}

void close_window(int handle) {
  if (!window(handle)) return;
  // Released while the window is still in the table, so the backend hears of the lost capture
  // before the closing.
  release_mouse(handle);
  Windows.erase(handle);
  Window_Toolbars.erase(handle);
  if (backend().window_closed) backend().window_closed(handle);
}

// The pointer stays valid while other windows open or close, but not after this one is erased.
Window* window(int handle) {
  auto it = Windows.find(handle);
  return it == Windows.end() ? nullptr : &it->second;
}

void changed(int handle, Change what) {
  if (Window* w = window(handle); w && backend().window_changed) backend().window_changed(*w, what);
}

void set_status_parts(int handle, const std::vector<int>& widths, const std::vector<int>& styles) {
  Window* w = window(handle);
  if (!w) return;
  // Rebuilding the parts drops their old texts.
  w->status_parts.assign(widths.size(), Status_Part{});
  for (std::size_t i = 0; i < widths.size(); ++i) {
    w->status_parts[i].width = widths[i];
    if (i < styles.size()) w->status_parts[i].style = styles[i];
  }
  if (backend().status_part_changed) backend().status_part_changed(*w, 0);
}

bool set_status_text(int handle, int part, const std::string& text) {
  Window* w = window(handle);
  // Part 0 is refused because the hook uses it to mean a new layout.
  if (!w || part < 1 || part > static_cast<int>(w->status_parts.size())) return false;
  w->status_parts[part - 1].text = text;
  if (backend().status_part_changed) backend().status_part_changed(*w, part);
  return true;
}

void set_cursor_shape(int shape) {
  Cursor_Shape = shape;
  if (backend().cursor_changed) backend().cursor_changed(shape);
}

bool show_popup_menu(int handle, int menu, Point at) {
  Window* w = window(handle);
  if (!w || !Resources.menus.count(menu) || !backend().popup_menu) return false;
  // Closing the menu without a choice queues nothing, yet the call still returns true.
  if (std::optional<int> item = backend().popup_menu(*w, menu, at)) Events.push(Event{Event_Menu, *item, handle});
  return true;
}

bool set_window_icon(int handle, const std::string& icon) {
  Window* w = window(handle);
  if (!w || !find_icon_resource(icon)) return false;
  w->icon = icon;
  if (backend().window_icon_changed) backend().window_icon_changed(*w);
  return true;
}

bool raise_window(int handle) {
  Window* w = window(handle);
  if (!w) return false;
  if (backend().window_raised) backend().window_raised(*w);
  return true;
}

bool capture_mouse(int handle) {
  if (!window(handle)) return false;
  // The old holder is told first, so the backend never sees two captures at once. Capturing again
  // from the same window skips the release but still notifies.
  if (Mouse_Capture && *Mouse_Capture != handle) release_mouse(*Mouse_Capture);
  Mouse_Capture = handle;
  if (backend().mouse_capture_changed) backend().mouse_capture_changed(handle, true);
  return true;
}

void release_mouse(int handle) {
  // With no capture the optional is empty and differs from every handle, so this returns as well.
  if (Mouse_Capture != handle) return;
  Mouse_Capture.reset();
  if (backend().mouse_capture_changed) backend().mouse_capture_changed(handle, false);
}

bool flash_window(int handle) {
  Window* w = window(handle);
  if (!w) return false;
  if (backend().window_flashed) backend().window_flashed(*w);
  return true;
}

bool scroll_text_window(int handle, int line, int column) {
  Window* w = window(handle);
  if (!w) return false;
  if (backend().text_scrolled) backend().text_scrolled(*w, std::max(1, line), std::max(1, column));
  return true;
}

std::optional<std::string> read_text_line(int handle, int max_chars) {
  Window* w = window(handle);
  if (!w || !backend().read_text_line) return std::nullopt;
  const std::size_t most = static_cast<std::size_t>(std::max(0, max_chars));
  std::optional<std::string> line = backend().read_text_line(*w, static_cast<int>(most));
  // The earlier pointer may dangle by now, so the window is looked up again.
  w = window(handle);  // closing it during the wait removed it
  if (!line || !w) return std::nullopt;
  // Without a line end the search gives npos, which min turns into the size, and nothing is
  // erased.
  line->erase(std::min(line->find_first_of("\r\n"), line->size()));
  if (line->size() > most) {
    // For a limit of 4 and "abc" followed by a two-byte character, byte 4 is a continuation byte,
    // so the cut moves back to 3 and leaves "abc".
    std::size_t cut = most;
    // A character of several bytes is not split: the cut goes before its first byte.
    while (cut > 0 && (static_cast<unsigned char>((*line)[cut]) & 0xC0) == 0x80) --cut;
    line->resize(cut);
  }
  w->text += *line + "\n";
  changed(handle, Change::Text);
  return line;
}

bool save_screenshot(int handle, const std::string& png_path) {
  // A failed save returns here, so file_written is reported just for a picture the backend says it
  // saved.
  if (!backend().save_screenshot || !backend().save_screenshot(handle, png_path)) return false;
  if (backend().file_written) backend().file_written(png_path);
  return true;
}

void stop_program(int status) {
  // Open files are closed and kept before the end, as at the console's fatal stop.
  file_units::close_all();
  if (backend().stop_program) backend().stop_program(status);
  // Reached when no stop hook is set or the hook returns, which keeps the promise that this
  // function does not return.
  std::exit(status);
}

}  // namespace platform
