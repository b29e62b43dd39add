// Hardcopy of 3-D views: a frame of the OpenGL scene model, or the kit's 3-D model store shown
// by a render method, projected onto a 2-D page, so that the PostScript, SVG, HPGL, printer and
// image writers take it as they take any drawing.
//
// The page is painted in painter's order: the background, then every facet and line far first
// (by the eye depth of its centre; equal depths keep the order drawn, so the edges of a facet
// follow its fill), then the texts. Lighting is OpenGL's fixed-function one (global ambient
// 0.2, each light's ambient, Lambert diffuse and Blinn specular term, one-sided): a flat-shaded
// facet takes the colour lit at its provoking vertex; a smooth-shaded one is cut into small
// triangles (of one depth, the facet's) whose colours run between those lit at its vertices,
// as OpenGL interpolates them, so Gouraud and Phong shading come out smooth. Hidden lines are removed in the same order: the model's facets are
// filled with the background colour and outlined, each covering what lies behind it. A facet
// with a vertex behind a perspective observer is left out. A translucent facet (blending on,
// alpha below 1) is blended with what the page shows under it, cut finer where that changes,
// so that what lies behind shows through.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/core/drawing.h"
#include "platform/core/gl_scene.h"
#include "platform/core/model3d.h"

namespace platform {

// The page of frame seen through camera in a view of width x height pixels, in the drawing
// units 0..1 x 0..1 (y up). The background is a filled rectangle flagged as background.
Drawing scene_page(const Gl_Frame& frame, const Camera& camera, const Gl_Lists& lists, int width, int height);
// The page of the model shown by method (Render_*), as render_model shows it on the screen.
Drawing model_page(const Model_Store& m, int method, int width, int height);
// The primitives of a page in the drawing units of units.
std::vector<Primitive> page_in_units(const Drawing& page, const Drawing& units);

// The hardcopy in progress: what a 3-D view adds to the window's picture. A model rendered into
// the hardcopy, or else the frame the window's OpenGL view shows, makes the page; what the
// program draws into the window during the hardcopy (the title) lies on top in the order drawn.
struct Hardcopy_3D_Part {
  bool page = false;  // a 3-D page (units 0..1), else primitives of the window (its units)
  std::vector<Primitive> primitives;
};
struct Hardcopy_3D_State {
  bool started = false;
  int window = 0;
  int width = 800, height = 600;  // pixels of the view that the projection fills
  std::size_t mark = 0;           // the window's primitives taken so far
  std::vector<Hardcopy_3D_Part> parts;
  std::vector<Primitive> shown;   // the window's primitives when the hardcopy started
};
inline Hardcopy_3D_State Hardcopy_3D;

// Starts a hardcopy of window handle; width and height (0: the window's OpenGL view size) give
// the aspect of the projection.
void start_hardcopy_3d(int handle, int width, int height);
// Renders the model into the hardcopy in progress; false when none is.
bool render_model_hardcopy(const Model_Store& m, int method);
// Ends the hardcopy: the 3-D page with what was drawn on top, nullopt when it is a 2-D hardcopy
// (no model rendered, no OpenGL frame in the window). Reported to the backend's hardcopy_3d.
// What was drawn into the window for the page is taken out of the window's drawing again.
std::optional<Drawing> end_hardcopy_3d();
// Whether what is drawn into window handle now goes onto a 3-D page: during its hardcopy, once a
// model was rendered into it or from the start when the window shows an OpenGL view. The screen
// then keeps showing the view (the backend is not told of the drawing).
bool hardcopy_3d_capturing(int handle);

}  // namespace platform
