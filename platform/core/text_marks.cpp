/*
 * Keeps a window's mark as a byte range, tells the backend when it changes, and copies marked text
 * to the backend's clipboard or a string held here.
 */
#include "platform/core/text_marks.h"

#include <algorithm>

#include "platform/core/backend.h"

namespace platform {

namespace {
std::string& own_clipboard() {
  static std::string text;
  return text;
}

void mark_changed(const Window& w) {
  if (backend().mark_changed) backend().mark_changed(w);
}
}  // namespace

bool set_text_mark(int handle, std::size_t from, std::size_t to) {
  Window* w = window(handle);
  if (!w) return false;
  // Cutting the end first, then the start to it, keeps from <= to <= size: in a 10-byte text 4..50
  // becomes 4..10, and 12..50 becomes 10..10, which clears the mark.
  to = std::min(to, w->text.size());
  from = std::min(from, to);
  if (from == to)
    w->mark.reset();
  else
    w->mark = Text_Mark{from, to};
  mark_changed(*w);
  return true;
}

std::string marked_text(int handle) {
  const Window* w = window(handle);
  if (!w || !w->mark) return "";
  // The text may have shrunk since the mark was set, and substr throws when from lies past the
  // end.
  const std::size_t to = std::min(w->mark->to, w->text.size());
  const std::size_t from = std::min(w->mark->from, to);
  return w->text.substr(from, to - from);
}

bool copy_to_clipboard(int handle) {
  const std::string text = marked_text(handle);
  if (text.empty()) return false;
  set_clipboard_text(text);
  return true;
}

void cancel_drag_mark(int handle) {
  Window* w = window(handle);
  if (!w || !w->mark) return;
  w->mark.reset();
  mark_changed(*w);
}

void set_clipboard_text(const std::string& text) {
  if (backend().set_clipboard)
    backend().set_clipboard(text);
  else
    own_clipboard() = text;
}

std::string clipboard_text() { return backend().clipboard ? backend().clipboard() : own_clipboard(); }

}  // namespace platform
