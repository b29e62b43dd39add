/*
 * Records OpenGL-style drawing and builds one 3-D model, then delivers finished frames to a window
 * view or a bitmap. Wgl drawing calls become Gl_Op records or go to methods of the shared recorder
 * Gl, while the camera calls write Gl.camera directly. The W3d calls fill the model in gl_kit, and
 * W3dRender puts it into the same recorder or onto a hardcopy page. WglSelect must come before
 * WglSwapBuffers, because the swap hands the frame to the target selected at that moment and drops
 * it when there is none.
 */
#include "platform/pull_kit/pull_kit_gl.h"

#include <algorithm>
#include <map>

#include "platform/core/bitmaps.h"
#include "platform/core/hardcopy_3d.h"
#include "platform/pull_kit/pull_kit.h"

namespace pull_kit {

using namespace platform;

namespace {

// target says how to read id: the same number can be a window handle and a bitmap handle, so id
// must not be used without testing target first. The defaults mean that nothing is selected.
struct Gl_Kit_State {
  int target = Gl_Release;
  int id = 0;  // window handle or bitmap (of the layer's one bitmap table)
  Model_Store model;
};

Gl_Kit_State gl_kit;

// Handles are looked up at each use and no pointer is kept, so callers test the result for null.
Bitmap* bitmap(int handle) { return find_bitmap(handle); }

void op(Gl_Op o) { Gl.add(std::move(o)); }

Gl_Op of(Gl_Op_Kind k) {
  Gl_Op o;
  o.kind = k;
  return o;
}

Gl_Op with(Gl_Op_Kind k, std::array<double, 4> v) {
  Gl_Op o = of(k);
  o.v = v;
  return o;
}

}  // namespace

// Switches the output only when the new target can be used. A failed attach or an unknown bitmap
// leaves the previous target selected. The comma expressions keep both assignments under the one
// condition, so target and id change together.
void WglSelect(int target, int id, int /*option*/) {
  switch (target) {
    case Gl_Window:
      if (gl_attach(id)) gl_kit.target = Gl_Window, gl_kit.id = id;
      return;
    case Gl_Dialog_Field: {
      // The drawing field of a dialog shows in the window the dialog belongs to, the view
      // filling that field.
      const int w = Current_Window();
      const Dialog_Store* d = Current_Dialog();
      if (Window* win = window(w); win && d && d->field(id)) win->gl_dialog = d->id, win->gl_field = id;
      // A dialog field is stored as a plain window target, so the functions that read
      // gl_kit.target have just Gl_Window and Gl_Bitmap to tell apart.
      if (gl_attach(w)) gl_kit.target = Gl_Window, gl_kit.id = w;
      return;
    }
    case Gl_Bitmap:
      if (bitmap(id)) gl_kit.target = Gl_Bitmap, gl_kit.id = id;
      return;
    // Any other number releases the output, not just Gl_Release.
    default:
      gl_kit.target = Gl_Release;
      gl_kit.id = 0;
  }
}

int WglInfo(int item) {
  std::pair<int, int> size{0, 0};
  if (gl_kit.target == Gl_Window) size = gl_view_size(gl_kit.id);
  // The lookup runs only for a bitmap target; otherwise a window handle could be taken for a
  // bitmap of the same number. Without a target the size stays 0 by 0.
  if (Bitmap* b = gl_kit.target == Gl_Bitmap ? bitmap(gl_kit.id) : nullptr) size = {b->width, b->height};
  return item == 1 ? size.first : item == 2 ? size.second : 0;
}

void WglTextFont(int, double) {}

void WglSwapBuffers() {
  if (gl_kit.target == Gl_Window) {
    gl_swap(gl_kit.id);
  } else if (Bitmap* b = gl_kit.target == Gl_Bitmap ? bitmap(gl_kit.id) : nullptr) {
    b->scene.frame = Gl.take_frame();
    // The camera is not part of the recorded ops, so it has to be stored beside the frame. The
    // values in force at the swap apply to the whole frame.
    b->scene.camera = Gl.camera;
    ++b->scene.frames;
  } else {
    Gl.take_frame();  // no target: the frame goes nowhere
  }
}

void WBitmapCreate(int& handle, int width, int height) { handle = create_bitmap(width, height); }

void WBitmapDestroy(int handle) {
  destroy_bitmap(handle);
  // The kind is compared as well as the number, so destroying bitmap 3 does not release window 3.
  if (gl_kit.target == Gl_Bitmap && gl_kit.id == handle) gl_kit.target = Gl_Release, gl_kit.id = 0;
}

// Tries the OpenGL bitmap, then the window view, then the 2-D bitmap. A selected window without an
// OpenGL view falls through to the 2-D bitmap, but a failed save returns false at once.
bool IGrSaveImage(const std::string& path) {
  if (Bitmap* b = gl_kit.target == Gl_Bitmap ? bitmap(gl_kit.id) : nullptr) return save_bitmap_image(*b, path);
  if (gl_kit.target == Gl_Window)
    if (const Window* w = window(gl_kit.id); w && w->gl) {
      const auto [width, height] = gl_view_size(gl_kit.id);
      return save_gl_image(*w->gl, width, height, path);
    }
  // No OpenGL target: the 2-D drawing of a bitmap that is the graphics target.
  if (Bitmap* b = bitmap(Graphics_Bitmap())) return save_bitmap_image(*b, path);
  return false;
}

int WglGenLists(int n) { return Gl.gen_lists(n); }
// Every mode other than Gl_Compile_And_Execute compiles without executing.
void WglNewList(int id, int mode) { Gl.new_list(id, mode == Gl_Compile_And_Execute); }

void WglEndList() {
  // Read before end_list closes the list, so that gl_list_compiled gets the number of the list
  // just finished. It is told only when end_list returns true.
  const int id = Gl.compiling;
  if (Gl.end_list()) gl_list_compiled(id);
}

void WglDeleteLists(int first, int n) { Gl.delete_lists(first, n); }
bool WglIsList(int id) { return Gl.is_list(id); }

void WglCallList(int id) {
  Gl_Op o = of(Gl_Op_Kind::Call_List);
  o.list = id;
  op(o);
}

void WglBegin(Gl_Primitive primitive) { Gl.begin(primitive); }
void WglEnd() { Gl.end(); }
void WglVertex(double x, double y, double z) { Gl.vertex(x, y, z); }
void WglNormal(double x, double y, double z) { Gl.set_normal(x, y, z); }
void WglColour(double r, double g, double b, double a) { Gl.set_colour({r, g, b, a}); }

void WglMaterial(Gl_Face face, Gl_Material_Param param, const std::array<double, 4>& value) {
  Gl_Op o = with(Gl_Op_Kind::Material, value);
  o.face = face;
  o.material = param;
  op(o);
}

// The single value goes into the first component, so 50 is recorded as {50, 0, 0, 0}.
void WglMaterial(Gl_Face face, Gl_Material_Param param, double value) { WglMaterial(face, param, {value, 0, 0, 0}); }

void WglLight(int light, Gl_Light_Param param, const std::array<double, 4>& value) {
  Gl_Op o = with(Gl_Op_Kind::Light, value);
  o.index = light;
  o.light = param;
  op(o);
}

// The index field serves several kinds of op: a light, a capability, the shading flag or an
// attribute mask. The op's kind tells which one it holds.
void WglEnable(int capability) {
  Gl_Op o = of(Gl_Op_Kind::Enable);
  o.index = capability;
  op(o);
}

void WglDisable(int capability) {
  Gl_Op o = of(Gl_Op_Kind::Disable);
  o.index = capability;
  op(o);
}

void WglShadeModel(bool smooth) {
  Gl_Op o = of(Gl_Op_Kind::Shade_Model);
  o.index = smooth ? 1 : 0;
  op(o);
}

void WglLineWidth(double width) { op(with(Gl_Op_Kind::Line_Width, {width, 0, 0, 0})); }
void WglPointSize(double size) { op(with(Gl_Op_Kind::Point_Size, {size, 0, 0, 0})); }
void WglPushMatrix() { op(of(Gl_Op_Kind::Push_Matrix)); }
void WglPopMatrix() { op(of(Gl_Op_Kind::Pop_Matrix)); }
void WglLoadIdentity() { op(of(Gl_Op_Kind::Load_Identity)); }

// The op carries both the arguments and the finished matrix, as do rotate and scale; keep the two
// in step when changing either.
void WglTranslate(double x, double y, double z) {
  Gl_Op o = with(Gl_Op_Kind::Translate, {x, y, z, 0});
  o.matrix = Mat4::translation(x, y, z);
  op(o);
}

void WglRotate(double degrees, double x, double y, double z) {
  Gl_Op o = with(Gl_Op_Kind::Rotate, {degrees, x, y, z});
  o.matrix = Mat4::rotation(degrees, x, y, z);
  op(o);
}

void WglScale(double x, double y, double z) {
  Gl_Op o = with(Gl_Op_Kind::Scale, {x, y, z, 0});
  o.matrix = Mat4::scaling(x, y, z);
  op(o);
}

void WglMultMatrix(const std::array<double, 16>& column_major) {
  Gl_Op o = of(Gl_Op_Kind::Mult_Matrix);
  // Copied element by element without transposing, so the caller's array must already be in column
  // order.
  o.matrix.m = column_major;
  op(o);
}

void WglPushAttrib(int mask) {
  Gl_Op o = of(Gl_Op_Kind::Push_Attrib);
  o.index = mask;
  op(o);
}

void WglPopAttrib() { op(of(Gl_Op_Kind::Pop_Attrib)); }
void WglClearColour(double r, double g, double b, double a) { op(with(Gl_Op_Kind::Clear_Colour, {r, g, b, a})); }
void WglClear() { op(of(Gl_Op_Kind::Clear)); }

// Takes effect on the camera at once and is not recorded, so it does not become part of a display
// list being compiled. The same holds for the projection and look-at calls.
void WglViewport(int x, int y, int width, int height) {
  Gl.camera.vx = x, Gl.camera.vy = y, Gl.camera.vw = width, Gl.camera.vh = height;
}

// near and far are shared with WglPerspective, so whichever of the two is called last sets both
// the projection and the depth range.
void WglOrtho(double left, double right, double bottom, double top, double near, double far) {
  Camera& c = Gl.camera;
  c.projection = Gl_Projection::Orthographic;
  c.left = left, c.right = right, c.bottom = bottom, c.top = top, c.near = near, c.far = far;
}

void WglPerspective(double fovy_degrees, double aspect, double near, double far) {
  Camera& c = Gl.camera;
  c.projection = Gl_Projection::Perspective;
  c.fovy = fovy_degrees, c.aspect = aspect, c.near = near, c.far = far;
}

void WglLookAt(Vec3 eye, Vec3 target, Vec3 up) {
  Camera& c = Gl.camera;
  c.look = true;
  c.eye = eye, c.target = target, c.up = up;
}

void WglSphere(double radius, int slices, int stacks) {
  Gl_Op o = with(Gl_Op_Kind::Sphere, {radius, 0, 0, 0});
  o.slices = slices, o.stacks = stacks;
  op(o);
}

void WglCylinder(double base, double top, double height, int slices, int stacks, bool inward) {
  Gl_Op o = with(Gl_Op_Kind::Cylinder, {base, top, height, 0});
  o.slices = slices, o.stacks = stacks, o.inward = inward;
  op(o);
}

void WglDisk(double inner, double outer, int slices, int loops, bool inward) {
  Gl_Op o = with(Gl_Op_Kind::Disk, {inner, outer, 0, 0});
  // A disk has no stacks, so its loops travel in that field.
  o.slices = slices, o.stacks = loops, o.inward = inward;
  op(o);
}

void WglText(const std::string& text) {
  Gl_Op o = of(Gl_Op_Kind::Text);
  o.text = text;
  op(o);
}

void W3dNew(int vertices, int facets, int materials) { gl_kit.model.start(vertices, facets, materials); }

void W3dVertices(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z) {
  std::vector<Vec3> p;
  // Stops at the shortest of the three lists: with 4 x, 4 y and 3 z values, 3 vertices are added.
  for (std::size_t i = 0; i < x.size() && i < y.size() && i < z.size(); ++i) p.push_back({x[i], y[i], z[i]});
  gl_kit.model.add_vertices(p);
}

void W3dColour(int rgb) { gl_kit.model.colour = rgb; }
void W3dSelectMaterial(int material) { gl_kit.model.material = material; }
void W3dMaterial(int material, int rgb) { gl_kit.model.set_material(material, rgb); }
void W3dBackground(int rgb) { gl_kit.model.background = rgb; }
void W3dFacet(const std::vector<int>& vertices) { gl_kit.model.add_facet(vertices); }

void W3dFacet(const std::vector<int>& vertices, int material) {
  // The material stays selected afterwards, so later facets given without a material use it too.
  gl_kit.model.material = material;
  gl_kit.model.add_facet(vertices);
}

void W3dReset() { gl_kit.model.transform = Mat4{}; }

namespace {
// Turns the axis number into a unit vector, 2 giving (0, 1, 0). Other numbers than 1 to 3 would
// give a zero vector, which is why both callers check the range first.
Mat4 axis_rotation(int axis, double degrees) {
  return Mat4::rotation(degrees, axis == 1 ? 1 : 0, axis == 2 ? 1 : 0, axis == 3 ? 1 : 0);
}
}  // namespace

void W3dRotate(int axis, double degrees) {
  if (axis >= 1 && axis <= 3) gl_kit.model.transform = gl_kit.model.transform * axis_rotation(axis, degrees);
}

// The new step is multiplied on the right, so it acts on points before the earlier steps do. After
// W3dTranslate(10, 0, 0), W3dScale(2, 2, 2) takes the point (1, 0, 0) to (2, 0, 0) and then to
// (12, 0, 0).
void W3dScale(double x, double y, double z) { gl_kit.model.transform = gl_kit.model.transform * Mat4::scaling(x, y, z); }

void W3dTranslate(double x, double y, double z) {
  gl_kit.model.transform = gl_kit.model.transform * Mat4::translation(x, y, z);
}

void W3dRevolve(const std::vector<std::pair<double, double>>& profile, int segments) {
  gl_kit.model.add_revolution(profile, segments);
}

void W3dJustify(int horizontal) { gl_kit.model.justify = horizontal; }
void W3dText(const std::string& text) { gl_kit.model.add_text(text); }
void W3dLight(double x, double y, double z) { gl_kit.model.light = {x, y, z}; }
void W3dObserver(double x, double y, double z) { W3dObserver(x, y, z, 0, 0, 0); }

void W3dObserver(double x, double y, double z, double tx, double ty, double tz) {
  gl_kit.model.observer = {x, y, z};
  gl_kit.model.target = {tx, ty, tz};
}
void W3dViewReset() { gl_kit.model.view_rotation = Mat4{}; }

void W3dViewRotate(int axis, double degrees) {
  // Multiplied on the left, unlike the model transformation: each turn is applied after the
  // earlier ones, about the fixed axes of the view.
  if (axis >= 1 && axis <= 3) gl_kit.model.view_rotation = axis_rotation(axis, degrees) * gl_kit.model.view_rotation;
}

void W3dRender(int method) {
  // While a hardcopy is in progress the model goes onto its page; the view keeps its frame.
  if (!render_model_hardcopy(gl_kit.model, method)) render_model(gl_kit.model, method, Gl);
}

int W3dInfo(int item) {
  const Model_Store& m = gl_kit.model;
  switch (item) {
    case 1: return int(m.vertices.size());
    case 2: return int(m.facets.size());
    case 3: return m.vertex_capacity;
    // Depends on the selected target and not on the model, so it is 0 while nothing is selected.
    case 4: return WglInfo(1);
    case 5: return m.facet_capacity;
    default: return 0;
  }
}

const Model_Store& Model_3D() { return gl_kit.model; }

// The target is reset together with the bitmap table, so gl_kit does not keep the handle of a
// bitmap that has been cleared away.
void Reset_Gl_Kit() {
  gl_kit = Gl_Kit_State{};
  Bitmaps.clear();
  Gl.reset();
}

}  // namespace pull_kit
