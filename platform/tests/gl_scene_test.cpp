#include <gtest/gtest.h>

#include <cmath>

#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "platform/scripted/scripted_backend.h"

using namespace platform;
using namespace pull_kit;

namespace {

void expect_near(Vec3 a, Vec3 b, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

std::vector<Vec3> sphere_centres(const std::vector<Gl_Item>& items) {
  std::vector<Vec3> out;
  for (const Gl_Item& i : items)
    if (i.op->kind == Gl_Op_Kind::Sphere) out.push_back(i.centre());
  return out;
}

void start() {
  use_scripted_backend(Script{});
  Reset_Kit();
  Reset_Gl_Kit();
}

}  // namespace

TEST(GlScene, MatrixOperationsComposeAsOpenGLDoes) {
  expect_near(Mat4::rotation(90, 0, 0, 1).point({1, 0, 0}), {0, 1, 0});
  expect_near(Mat4::rotation(90, 1, 0, 0).point({0, 1, 0}), {0, 0, 1});
  // The operation called last acts first on the vertices: translate, then scale gives T(S(p)).
  expect_near((Mat4::translation(1, 2, 3) * Mat4::scaling(2, 2, 2)).point({1, 1, 1}), {3, 4, 5});
  expect_near(Mat4::look_at({0, 0, 10}, {0, 0, 0}, {0, 1, 0}).point({1, 2, 0}), {1, 2, -10});
}

TEST(GlScene, CameraProjectsKnownPoints) {
  // A 600 x 400 view with the square viewport of a structure view and an orthographic box of
  // half-width 13: the box centre lies at the view's centre, a corner above the view.
  Camera c;
  c.left = -13, c.right = 13, c.bottom = -13, c.top = 13, c.near = -130, c.far = 130;
  c.vx = 0, c.vy = -100, c.vw = 600, c.vh = 600;
  expect_near(*c.project({0, 0, 0}, 600, 400), {300, 200, 0.5});
  expect_near(*c.project({13, 13, 0}, 600, 400), {600, -100, 0.5});
  expect_near(*c.project({-13, 0, 130}, 600, 400), {0, 200, 0});  // nearest depth
  // A zoom of 2 shows half the box.
  c.zoom = 2;
  EXPECT_NEAR(c.project({6.5, 0, 0}, 600, 400)->x, 600, 1e-9);
  // A rotation of the scene about the target and a translation of the view.
  Camera r;
  r.rotation = Mat4::rotation(90, 0, 0, 1);
  r.translation = {0.5, 0, 0};
  expect_near(*r.project({1, 0, 0}, 100, 100), {75, 0, 0.5});

  // Perspective: observer at 10 on +z, 90 degrees: a point at x = 10 in the target plane is at
  // the right edge; one behind the observer is not shown.
  Camera p;
  p.projection = Gl_Projection::Perspective;
  p.fovy = 90, p.near = 1, p.far = 100;
  p.look = true, p.eye = {0, 0, 10};
  expect_near(*p.project({0, 0, 0}, 100, 100), {50, 50, p.project({0, 0, 0}, 100, 100)->z});
  EXPECT_NEAR(p.project({10, 0, 0}, 100, 100)->x, 100, 1e-9);
  EXPECT_NEAR(p.project({0, 5, 0}, 100, 100)->y, 25, 1e-9);
  EXPECT_FALSE(p.project({0, 0, 20}, 100, 100));
  p.zoom = 2;
  EXPECT_NEAR(p.project({5, 0, 0}, 100, 100)->x, 100, 1e-9);
}

TEST(GlScene, DisplayListsAreCompiledCalledReplacedAndDeleted) {
  start();
  const int atom = WglGenLists(1), master = WglGenLists(1);
  EXPECT_NE(atom, master);
  EXPECT_FALSE(WglIsList(atom));  // a name only: no list until it is compiled
  WglNewList(atom, Gl_Compile);
  for (double x : {0.0, 1.0, 2.0}) {
    WglPushMatrix();
    WglTranslate(x, 0, 0);
    WglSphere(0.3, 20, 20);
    WglPopMatrix();
  }
  WglEndList();
  WglNewList(master, Gl_Compile);
  WglPushMatrix();
  WglTranslate(0, 0, 5);
  WglCallList(atom);
  WglPopMatrix();
  WglCallList(atom);
  WglEndList();
  // Compiling draws nothing into the frame.
  EXPECT_TRUE(Gl.pending.empty());

  std::vector<Vec3> c = sphere_centres(gl_list_items(Gl.lists, master));
  ASSERT_EQ(c.size(), 6u);
  expect_near(c[2], {2, 0, 5});
  expect_near(c[3], {0, 0, 0});

  // The master list calls the atom list by name: a new content shows through it.
  WglNewList(atom, Gl_Compile);
  WglScale(2, 2, 2);
  WglSphere(0.3, 6, 6);
  WglEndList();
  c = sphere_centres(gl_list_items(Gl.lists, master));
  ASSERT_EQ(c.size(), 2u);
  expect_near(c[0], {0, 0, 5});
  // The scale of the atom list leaks into what follows the call, as in OpenGL.
  Gl_Op call;
  call.kind = Gl_Op_Kind::Call_List;
  call.list = atom;
  std::vector<double> scales;
  gl_walk(Gl_State{}, {call, call}, Gl.lists, [&](const Gl_Item& i) { scales.push_back(i.matrix.at(0, 0)); });
  EXPECT_EQ(scales, (std::vector<double>{2, 4}));

  // A deleted list draws nothing; a list that calls itself stops at the nesting limit.
  WglDeleteLists(atom, 1);
  EXPECT_FALSE(WglIsList(atom));
  EXPECT_TRUE(gl_list_items(Gl.lists, master).empty());
  WglNewList(atom, Gl_Compile);
  WglSphere(1, 6, 6);
  WglCallList(atom);
  WglEndList();
  EXPECT_EQ(gl_list_items(Gl.lists, atom).size(), 64u);

  // Compile and execute: the list is kept and its operations go into the frame as well.
  WglNewList(atom, Gl_Compile_And_Execute);
  WglSphere(1, 6, 6);
  WglNewList(master, Gl_Compile);  // a list begun inside another is ignored
  WglEndList();
  EXPECT_EQ(Gl.lists[atom].ops.size(), 1u);
  ASSERT_EQ(Gl.pending.size(), 1u);
  EXPECT_EQ(Gl.pending[0].kind, Gl_Op_Kind::Sphere);
}

TEST(GlScene, AttributesMaterialsAndLights) {
  start();
  WglColour(1, 0, 0);
  WglMaterial(Gl_Face::Front_And_Back, Gl_Material_Param::Ambient_And_Diffuse, {0, 0, 1, 1});
  WglEnable(Gl_Lighting);
  WglSphere(1, 6, 6);  // lit: the material shows
  WglPushAttrib();
  WglDisable(Gl_Lighting);
  WglLineWidth(3);
  WglBegin(Gl_Primitive::Lines);
  WglVertex(0, 0, 0);
  WglColour(0, 1, 0);  // inside a block: this vertex's colour, and the current colour after it
  WglVertex(1, 0, 0);
  WglEnd();
  EXPECT_DOUBLE_EQ(Gl.live.attr.colour.g, 1);
  WglPopAttrib();
  // Groups not saved keep what was set after the push: the lighting group brings lighting
  // back but leaves the line width.
  WglPushAttrib(0x0B50);
  WglDisable(Gl_Lighting);
  WglLineWidth(2);
  WglPopAttrib();
  EXPECT_TRUE(Gl.live.attr.on(Gl_Lighting));
  EXPECT_DOUBLE_EQ(Gl.live.attr.line_width, 2);
  WglLineWidth(1);
  WglTranslate(0, 0, 2);
  WglLight(0, Gl_Light_Param::Position, {0, 0, 50, 0});
  WglLight(1, Gl_Light_Param::Position, {1, 0, 0, 1});
  WglSphere(1, 6, 6);

  Gl_Scene s;
  s.frame = Gl.take_frame();
  const auto items = s.items(Gl.lists);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_DOUBLE_EQ(items[0].colour().b, 1);
  EXPECT_DOUBLE_EQ(items[1].colour().r, 1);
  EXPECT_DOUBLE_EQ(items[1].op->colours[1].g, 1);
  EXPECT_DOUBLE_EQ(items[1].attr.line_width, 3);
  EXPECT_TRUE(items[2].attr.on(Gl_Lighting));
  EXPECT_DOUBLE_EQ(items[2].attr.line_width, 1);
  EXPECT_DOUBLE_EQ(items[2].attr.colour.r, 1);  // the attributes popped hold the colour too
  // A directional light keeps its direction; a positional one moves with the matrix.
  EXPECT_DOUBLE_EQ(Gl.live.attr.lights[0].position[2], 50);
  EXPECT_DOUBLE_EQ(Gl.live.attr.lights[1].position[2], 2);
  // The next frame starts from the state this one left.
  EXPECT_TRUE(Gl.pending_start.attr.on(Gl_Lighting));
  EXPECT_NEAR(Gl.pending_start.matrices.back().at(2, 3), 2, 1e-12);
}

TEST(GlScene, ListWithoutColoursTakesTheColourWhereItIsCalled) {
  start();
  const int edges = WglGenLists(1);
  WglColour(1, 1, 1);
  WglNewList(edges, Gl_Compile);
  WglBegin(Gl_Primitive::Lines);
  WglVertex(0, 0, 0);
  WglVertex(1, 0, 0);
  WglEnd();
  WglBegin(Gl_Primitive::Lines);
  WglVertex(0, 0, 0);
  WglColour(1, 0, 0);
  WglVertex(0, 1, 0);
  WglEnd();
  WglEndList();
  EXPECT_DOUBLE_EQ(Gl.colour.g, 1);  // compiling changed no current colour
  WglColour(0.5, 0.5, 0.5);
  WglCallList(edges);
  WglColour(0, 0, 1);
  WglCallList(edges);
  Gl_Scene s;
  s.frame = Gl.take_frame();
  const auto items = s.items(Gl.lists);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_DOUBLE_EQ(items[0].colour().g, 0.5);
  EXPECT_DOUBLE_EQ(items[2].colour().b, 1);
  // A block that sets a colour: its earlier vertices keep the colour current where it was compiled.
  EXPECT_DOUBLE_EQ(items[1].op->colours[0].g, 1);
  EXPECT_DOUBLE_EQ(items[1].op->colours[1].g, 0);
}

TEST(GlScene, QuadricMeshes) {
  const Gl_Mesh s = gl_sphere_mesh(2, 6, 6);
  EXPECT_EQ(s.triangles.size(), 2u * 6 * (6 - 1));
  for (std::size_t i = 0; i < s.positions.size(); ++i) {
    const Vec3 p = s.positions[i], n = s.normals[i];
    EXPECT_NEAR(std::hypot(p.x, p.y, p.z), 2, 1e-12);
    EXPECT_NEAR(p.x * n.x + p.y * n.y + p.z * n.z, 2, 1e-12);  // outward unit normals
  }
  // Two slices make a flat ribbon; a cone closes at its top.
  EXPECT_EQ(gl_cylinder_mesh(0.05, 0.05, 1, 2, 1, false).triangles.size(), 4u);
  const Gl_Mesh cone = gl_cylinder_mesh(0.27, 0, 0.3, 15, 1, false);
  EXPECT_NEAR(cone.positions.back().z, 0.3, 1e-12);
  EXPECT_NEAR(std::hypot(cone.positions.back().x, cone.positions.back().y), 0, 1e-12);
  EXPECT_GT(cone.normals[0].z, 0);
  EXPECT_DOUBLE_EQ(gl_disk_mesh(0, 1, 15, 1, true).normals[0].z, -1);
  EXPECT_LT(gl_cylinder_mesh(1, 1, 1, 8, 1, true).normals[0].x, 0);
}

TEST(GlScene, ScriptedBackendRecordsViewsListsFramesAndImages) {
  start();
  WindowOpen("Vistrel", 800, 600);
  WglSelect(Gl_Window, 0);
  EXPECT_EQ(WglInfo(1), 600);
  EXPECT_EQ(WglInfo(2), 400);
  const int sphere = WglGenLists(1);
  WglNewList(sphere, Gl_Compile);
  WglSphere(0.3, 20, 20);
  WglEndList();
  WglClearColour(0.9, 0.9, 0.9, 1);
  WglViewport(0, -100, 600, 600);
  WglOrtho(-13, 13, -13, 13, -130, 130);
  WglClear();
  WglTranslate(1, 2, 3);
  WglCallList(sphere);
  WglText("a");
  WglSwapBuffers();

  ASSERT_EQ(Scripted.of("gl-view").size(), 1u);
  ASSERT_EQ(Scripted.of("gl-list").size(), 1u);
  EXPECT_EQ(Scripted.of("gl-list")[0].detail, std::to_string(sphere) + ": 1 spheres");
  ASSERT_EQ(Scripted.of("gl-frame").size(), 1u);
  EXPECT_EQ(Scripted.of("gl-frame")[0].detail, "0 1: 1 spheres, 1 texts");
  const Gl_Scene& scene = *Windows[0].gl;
  EXPECT_DOUBLE_EQ(scene.background(Gl.lists).r, 0.9);
  expect_near(sphere_centres(scene.items(Gl.lists))[0], {1, 2, 3});
  EXPECT_NEAR(scene.camera.project({0, 0, 0}, 600, 400)->x, 300, 1e-9);

  // Export: a 600 x 480 bitmap takes one frame and is saved; the window keeps its frame.
  int bmp = 0;
  WBitmapCreate(bmp, 600, 480);
  WglSelect(Gl_Bitmap, bmp);
  EXPECT_EQ(WglInfo(1), 600);
  WglClear();
  WglCallList(sphere);
  WglSwapBuffers();
  EXPECT_FALSE(IGrSaveImage("view.bmp"));  // the scripted backend writes no image
  ASSERT_EQ(Scripted.of("gl-image").size(), 1u);
  EXPECT_EQ(Scripted.of("gl-image")[0].detail, "view.bmp 600x480");
  WBitmapDestroy(bmp);
  EXPECT_FALSE(IGrSaveImage("view.bmp"));
  WglSelect(Gl_Release);
  WglSphere(1, 6, 6);
  WglSwapBuffers();  // released: the frame goes nowhere
  EXPECT_EQ(Windows[0].gl->frames, 1);
  EXPECT_TRUE(Gl.pending.empty());
  WglSelect(Gl_Window, 7);  // no such window: nothing changes
  EXPECT_EQ(WglInfo(1), 0);
}

TEST(GlModel, SurfaceGridRodsAndTextsInTheModelStore) {
  start();
  // A grid of 10 points by 4 rows: 40 vertices and 27 facets closed by their first vertex.
  const int nx = 10, ny = 4, n = nx * ny;
  std::vector<double> x, y, z;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) x.push_back(-1.5 + i * 3.0 / (nx - 1)), y.push_back(0), z.push_back(-1 + j * 2.0 / (ny - 1));
  W3dNew(3 * n, 9 * n, 30);
  W3dVertices(x, y, z);
  W3dColour(0);
  W3dSelectMaterial(1);
  for (int j = 1; j < ny; ++j)
    for (int i = 1; i < nx; ++i) {
      const int k = (j - 1) * nx + i;
      W3dFacet({k, k + 1, k + nx + 1, k + nx, k});
    }
  W3dFacet({1, 2, n + 1});  // no such vertex
  EXPECT_EQ(W3dInfo(1), 40);
  EXPECT_EQ(W3dInfo(2), 27);
  EXPECT_EQ(W3dInfo(3), 120);
  EXPECT_EQ(W3dInfo(5), 360);
  EXPECT_EQ(Model_3D().facets[0].vertices, (std::vector<int>{0, 1, 11, 10}));

  // A rod along x at y = -H/3, z = 0.55 D: turned -90 degrees about z, then moved in that frame.
  const double H = 2.5, D = 2, L = 3;
  W3dSelectMaterial(6);
  W3dReset();
  W3dRotate(3, -90);
  W3dTranslate(H / 3, 0, 0.55 * D);
  W3dRevolve({{0, -L / 2}, {0.025, -L / 2}, {0.025, L / 2}, {0, L / 2}}, 8);
  EXPECT_EQ(W3dInfo(1), 40 + 4 * 8);
  EXPECT_EQ(W3dInfo(2), 27 + 3 * 8);
  expect_near(Model_3D().vertices[40], {-L / 2, -H / 3, 0.55 * D}, 1e-12);
  expect_near(Model_3D().vertices[40 + 3 * 8], {L / 2, -H / 3, 0.55 * D}, 1e-12);
  EXPECT_EQ(Model_3D().facets.back().material, 6);
  // A label lying flat on the floor, centred at its reference point.
  W3dReset();
  W3dRotate(1, -90);
  W3dScale(0.05, 0.12, 0.08);
  W3dJustify(1);
  W3dText("12.5");
  ASSERT_EQ(Model_3D().texts.size(), 1u);
  expect_near(Model_3D().texts[0].place.direction({0, 1, 0}), {0, 0, -0.12}, 1e-12);

  // Rendered wireframe into a window: one line loop per facet in the edge colour, seen from
  // the observer towards the origin.
  W3dMaterial(1, rgb(160, 50, 192));
  W3dMaterial(6, 0);
  WindowOpen("Model", 800, 600);
  WglSelect(Gl_Window, 0);
  W3dObserver(0, 0, 20);
  W3dRender(Render_Wireframe);
  WglSwapBuffers();
  const Gl_Scene& s = *Windows[0].gl;
  int loops = 0, texts = 0;
  for (const Gl_Item& i : s.items(Gl.lists)) {
    loops += i.op->kind == Gl_Op_Kind::Shape && i.op->primitive == Gl_Primitive::Line_Loop;
    texts += i.op->kind == Gl_Op_Kind::Text;
  }
  EXPECT_EQ(loops, 27 + 24);
  EXPECT_EQ(texts, 1);
  expect_near(*s.camera.project({0, 0, 0}, 600, 400), {300, 200, s.camera.project({0, 0, 0}, 600, 400)->z});
  EXPECT_DOUBLE_EQ(s.background(Gl.lists).r, 192 / 255.0);
  // Lit: the facets are lit polygons in their material's colour.
  W3dRender(Render_Gouraud);
  WglSwapBuffers();
  const auto items = Windows[0].gl->items(Gl.lists);
  ASSERT_EQ(items.size(), 1u + 27 + 24 + 1);  // the clear, the facets, the label
  EXPECT_TRUE(items[1].attr.on(Gl_Lighting));
  EXPECT_EQ(items[1].op->primitive, Gl_Primitive::Polygon);
  EXPECT_NEAR(items[1].colour().r, 160 / 255.0, 1e-12);
  EXPECT_NEAR(items[28].colour().r, 0, 1e-12);  // the rod in material 6
  // A view rotation turns the model about the origin.
  W3dViewRotate(2, 90);
  W3dRender(Render_Gouraud);
  WglSwapBuffers();
  EXPECT_NEAR(Windows[0].gl->camera.project({1, 0, 0}, 600, 400)->x, 300, 1e-9);
  // An observer looking at another point: that point is at the middle of the view.
  W3dViewReset();
  W3dObserver(5, 5, 30, 5, 5, 2);
  W3dRender(Render_Flat);
  WglSwapBuffers();
  expect_near(*Windows[0].gl->camera.project({5, 5, 2}, 600, 400), {300, 200, Windows[0].gl->camera.project({5, 5, 2}, 600, 400)->z});

  // Beyond the capacities nothing more is taken.
  W3dNew(3, 1, 2);
  W3dVertices({0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0});
  EXPECT_EQ(W3dInfo(1), 3);
  W3dFacet({1, 2, 3});
  W3dFacet({3, 2, 1});
  EXPECT_EQ(W3dInfo(2), 1);
  EXPECT_TRUE(Model_3D().full);
}
