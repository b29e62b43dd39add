/*
 * Keeps the table of off-screen bitmaps and hands drawing work to the backend, whose hooks are
 * tested before each call because a backend may leave them empty.
 */
#include "platform/core/bitmaps.h"

#include <algorithm>
#include <fstream>

#include "platform/core/gl_view.h"

namespace platform {

int create_bitmap(int width, int height) {
  // The search takes the first gap: with handles 1 and 3 in use, the next is 2, so a destroyed
  // handle can come back for another bitmap.
  int next = 1;
  while (Bitmaps.count(next)) ++next;
  Bitmap b;
  b.width = std::max(1, width);
  b.height = std::max(1, height);
  Bitmaps[next] = std::move(b);
  return next;
}

void destroy_bitmap(int handle) { Bitmaps.erase(handle); }

// The pointer refers into the map, so it lasts until that bitmap is destroyed.
Bitmap* find_bitmap(int handle) {
  auto it = Bitmaps.find(handle);
  return it == Bitmaps.end() ? nullptr : &it->second;
}

bool put_bitmap(int bitmap, int handle) {
  const Bitmap* b = find_bitmap(bitmap);
  Window* w = window(handle);
  if (!b || !w) return false;
  w->drawing = b->drawing;
  w->plot.reset();
  changed(handle, Change::Drawing);
  return true;
}

bool save_drawing_image(const Drawing& d, int width, int height, const std::string& path) {
  if (width < 1 || height < 1 || !backend().save_drawing_image || !backend().save_drawing_image(d, width, height, path))
    return false;
  if (backend().file_written) backend().file_written(path);
  return true;
}

bool save_bitmap_image(const Bitmap& b, const std::string& path) {
  if (b.scene.frames > 0) return save_gl_image(b.scene, b.width, b.height, path);
  return save_drawing_image(b.drawing, b.width, b.height, path);
}

std::optional<std::pair<int, int>> image_size(const std::string& path) {
  if (path.empty() || !std::ifstream(path, std::ios::binary)) return std::nullopt;
  return backend().image_size ? backend().image_size(path) : std::nullopt;
}

void field_drawing_changed(int dialog, int field) {
  // The subscript adds an empty drawing for a field without one, so the hook has an entry to refer
  // to.
  if (backend().field_drawing_changed) backend().field_drawing_changed(dialog, field, Field_Drawings[{dialog, field}]);
}

}  // namespace platform
