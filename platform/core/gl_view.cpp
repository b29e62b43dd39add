/*
 * Hands the recorder's finished frames to windows and passes view events to the backend, testing
 * each backend hook before calling it because a backend may leave it unset.
 */
#include "platform/core/gl_view.h"

namespace platform {

bool gl_attach(int handle) {
  Window* w = window(handle);
  if (!w) return false;
  if (!w->gl) {
    w->gl = Gl_Scene{};
    if (backend().gl_frame) backend().gl_frame(*w);
  }
  return true;
}

void gl_swap(int handle) {
  // Taken before the window is looked up, so the frame in progress ends even when there is no view
  // to show it.
  Gl_Frame f = Gl.take_frame();
  Window* w = window(handle);
  if (!w || !w->gl) return;
  w->gl->frame = std::move(f);
  w->gl->camera = Gl.camera;
  ++w->gl->frames;
  if (backend().gl_frame) backend().gl_frame(*w);
}

std::pair<int, int> gl_view_size(int handle) {
  if (backend().gl_view_size) return backend().gl_view_size(handle);
  const Window* w = window(handle);
  // Without a backend answer, a missing window or one with an empty side counts as 600 x 400.
  return w && w->width > 0 && w->height > 0 ? std::pair<int, int>{w->width, w->height} : std::pair<int, int>{600, 400};
}

void gl_list_compiled(int list) {
  if (backend().gl_list_compiled) backend().gl_list_compiled(list);
}

bool save_gl_image(const Gl_Scene& scene, int width, int height, const std::string& path) {
  if (width < 1 || height < 1 || !backend().gl_save_image || !backend().gl_save_image(scene, width, height, path))
    return false;
  if (backend().file_written) backend().file_written(path);
  return true;
}

}  // namespace platform
