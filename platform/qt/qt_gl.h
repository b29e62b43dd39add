// OpenGL views of the Qt backend (internal to it): a widget that replays a scene with the
// fixed-function pipeline of a compatibility context, and off-screen images of a scene.
#pragma once

#include <string>
#include <utility>

#include "platform/core/gl_scene.h"

class QWidget;

namespace platform {

// The text a view shows in place of the scene where no OpenGL context can be made.
inline const std::string Gl_Unavailable_Text =
    "OpenGL is not available on this display: the 3-D view cannot be drawn.";
// A view for window handle that reports mouse actions, wheel steps and resizes as events; where
// no OpenGL context can be made, a plain view showing Gl_Unavailable_Text.
QWidget* make_gl_view(int handle, QWidget* parent);
void show_gl_frame(QWidget* view, const Gl_Scene& scene);
std::pair<int, int> gl_view_pixels(const QWidget* view);
// Renders scene off-screen at width x height and writes it to path (format from the extension,
// else PNG) through a temporary file renamed into place.
bool write_gl_image(const Gl_Scene& scene, int width, int height, const std::string& path);
// Whether an OpenGL context with the fixed-function pipeline can be made here.
bool gl_context_available();

}  // namespace platform
