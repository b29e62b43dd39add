// OpenGL views of windows: a window's view bound to the program's OpenGL output, showing a
// frame at a buffer swap, the view's size, and images of a scene written to files.
#pragma once

#include <string>
#include <utility>

#include "platform/core/backend.h"

namespace platform {

// Directs OpenGL output to window handle (its scene is created on first use); false when the
// window does not exist.
bool gl_attach(int handle);
// Ends the frame in progress and shows it in window handle (the frame is dropped when the window
// has no OpenGL view).
void gl_swap(int handle);
// Pixel size of the window's OpenGL view.
std::pair<int, int> gl_view_size(int handle);
// Tells the backend that a display list was compiled.
void gl_list_compiled(int list);
// Writes an image of scene at width x height; false when the backend cannot.
bool save_gl_image(const Gl_Scene& scene, int width, int height, const std::string& path);

}  // namespace platform
