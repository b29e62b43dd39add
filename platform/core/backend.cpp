#include "platform/core/backend.h"

#include <cstdlib>

#include "text/file_units.h"

namespace platform {

namespace {
Backend& active() {
  static Backend b;
  return b;
}
}  // namespace

Backend& backend() { return active(); }

void set_backend(Backend b) { active() = std::move(b); }

int open_window(Window w) {
  if (w.kind == Window_Kind::Main) {
    w.handle = 0;
  } else {
    int next = 1;
    while (Windows.count(next)) ++next;
    w.handle = next;
  }
  const int h = w.handle;
  Windows[h] = std::move(w);
  if (backend().window_opened) backend().window_opened(Windows[h]);
  return h;
}

void close_window(int handle) {
  if (!Windows.erase(handle)) return;
  Window_Toolbars.erase(handle);
  if (backend().window_closed) backend().window_closed(handle);
}

Window* window(int handle) {
  auto it = Windows.find(handle);
  return it == Windows.end() ? nullptr : &it->second;
}

void changed(int handle, Change what) {
  if (Window* w = window(handle); w && backend().window_changed) backend().window_changed(*w, what);
}

bool save_screenshot(int handle, const std::string& png_path) {
  if (!backend().save_screenshot || !backend().save_screenshot(handle, png_path)) return false;
  if (backend().file_written) backend().file_written(png_path);
  return true;
}

void stop_program(int status) {
  // Open files are closed and kept before the end, as at the console's fatal stop.
  file_units::close_all();
  if (backend().stop_program) backend().stop_program(status);
  std::exit(status);
}

}  // namespace platform
