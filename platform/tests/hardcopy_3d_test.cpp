#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <pugixml.hpp>

#include "platform/core/hardcopy_3d.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/tests/hardcopy_files.h"

using namespace platform;
using namespace pull_kit;

namespace {

// The faces of the cube from -1 to 1, wound counter-clockwise seen from outside, with their
// outward normals; face k has material k + 1.
struct Face {
  std::vector<int> vertices;
  Vec3 normal;
};
const std::vector<Face> Cube_Faces = {{{2, 3, 7, 6}, {1, 0, 0}},  {{1, 5, 8, 4}, {-1, 0, 0}}, {{4, 8, 7, 3}, {0, 1, 0}},
                                      {{1, 2, 6, 5}, {0, -1, 0}}, {{5, 6, 7, 8}, {0, 0, 1}},  {{1, 4, 3, 2}, {0, 0, -1}}};
const int Face_Colours[6] = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 0), rgb(0, 255, 255), rgb(255, 0, 255)};
const Vec3 Observer{6, 4, 8};

void start() {
  use_scripted_backend(Script{});
  Reset_Kit();
  Reset_Gl_Kit();
}

// The cube in the kit's model store, seen from the observer towards the origin.
void cube_model() {
  W3dNew(8, 6, 6);
  W3dVertices({-1, 1, 1, -1, -1, 1, 1, -1}, {-1, -1, 1, 1, -1, -1, 1, 1}, {-1, -1, -1, -1, 1, 1, 1, 1});
  W3dColour(rgb(10, 20, 30));
  for (int k = 0; k < 6; ++k) {
    W3dMaterial(k + 1, Face_Colours[k]);
    W3dFacet(Cube_Faces[k].vertices, k + 1);
  }
  W3dObserver(Observer.x, Observer.y, Observer.z);
}

void same_material(int colour) {
  for (int k = 1; k <= 6; ++k) W3dMaterial(k, colour);
}

bool filled_facet(const Primitive& p) { return p.kind == Primitive_Kind::Polygon && p.filled && !p.background; }
bool outline(const Primitive& p) { return p.kind == Primitive_Kind::Polygon && !p.filled; }

std::vector<Primitive> facets_of(const Drawing& d) {
  std::vector<Primitive> out;
  std::copy_if(d.primitives.begin(), d.primitives.end(), std::back_inserter(out), filled_facet);
  return out;
}

double brightness(int c) { return (c & 255) + ((c >> 8) & 255) + ((c >> 16) & 255); }

// Where a model point falls on the page of the model's own camera.
Point page_point(Vec3 p, int width, int height) {
  Gl_Recorder gl;
  render_model(Model_3D(), Render_Wireframe, gl);
  const Vec3 q = *gl.camera.project(p, width, height);
  return {q.x / width, 1 - q.y / height};
}

bool inside(const std::vector<Point>& poly, Point p) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  return in;
}

bool has_point(const Primitive& p, Point q) {
  return std::any_of(p.points.begin(), p.points.end(), [&](Point a) { return std::hypot(a.x - q.x, a.y - q.y) < 1e-9; });
}

// The colour the page shows at p: that of the last filled facet over it.
std::optional<int> colour_at(const Drawing& d, Point p) {
  std::optional<int> c;
  for (const Primitive& q : d.primitives)
    if (filled_facet(q) && inside(q.points, p)) c = q.colour;
  return c;
}

}  // namespace

TEST(Hardcopy3D, RenderMethodsOnThePage) {
  start();
  cube_model();
  const int grey = rgb(192, 192, 192);
  struct Case {
    int method;
    int facets, outlines;
  };
  for (const Case& c : {Case{Render_Wireframe, 0, 6}, Case{Render_Hidden_Lines, 6, 6}, Case{Render_Solid_Unlit, 6, 0},
                        Case{Render_Flat, 6, 0}, Case{Render_Gouraud, 6, 0}, Case{Render_Phong, 6, 0}}) {
    SCOPED_TRACE(c.method);
    const Drawing d = model_page(Model_3D(), c.method, 800, 600);
    // The background first, over the whole page.
    ASSERT_FALSE(d.primitives.empty());
    EXPECT_TRUE(d.primitives[0].background);
    EXPECT_EQ(d.primitives[0].colour, grey);
    // Smooth shading cuts a facet whose corners are lit unequally into many pieces.
    if (c.method >= Render_Gouraud) EXPECT_GT(int(facets_of(d).size()), 10 * c.facets);
    else EXPECT_EQ(int(facets_of(d).size()), c.facets);
    EXPECT_EQ(std::count_if(d.primitives.begin(), d.primitives.end(), outline), c.outlines);
    for (const Primitive& p : d.primitives)
      if (outline(p)) {
        EXPECT_EQ(p.colour, rgb(10, 20, 30));
      }
    if (c.method == Render_Hidden_Lines)
      for (std::size_t i = 1; i < d.primitives.size(); i += 2) {
        // Each facet filled with the background and its edges drawn right after it.
        EXPECT_TRUE(filled_facet(d.primitives[i]) && d.primitives[i].colour == grey);
        ASSERT_LT(i + 1, d.primitives.size());
        EXPECT_TRUE(outline(d.primitives[i + 1]));
        EXPECT_EQ(d.primitives[i].points.size(), d.primitives[i + 1].points.size());
      }
  }

  // Far facets first: in the material colours, by the distance of the face's centre along the
  // line of sight.
  const std::vector<Primitive> unlit = facets_of(model_page(Model_3D(), Render_Solid_Unlit, 800, 600));
  std::vector<int> order{0, 1, 2, 3, 4, 5};
  auto along = [](int k) { const Vec3 n = Cube_Faces[k].normal; return n.x * Observer.x + n.y * Observer.y + n.z * Observer.z; };
  std::sort(order.begin(), order.end(), [&](int a, int b) { return along(a) < along(b); });
  ASSERT_EQ(unlit.size(), 6u);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(unlit[k].colour, Face_Colours[order[k]]) << k;
}

TEST(Hardcopy3D, HiddenLinesHideTheBackCorner) {
  start();
  cube_model();
  // The corner far from the observer: its edges are drawn, but the near faces cover them.
  const Point far = page_point({-1, -1, -1}, 800, 600);
  for (int method : {Render_Wireframe, Render_Hidden_Lines}) {
    const Drawing d = model_page(Model_3D(), method, 800, 600);
    std::size_t last_edge = 0;
    for (std::size_t i = 0; i < d.primitives.size(); ++i)
      if (outline(d.primitives[i]) && has_point(d.primitives[i], far)) last_edge = i;
    ASSERT_GT(last_edge, 0u);
    bool covered = false;
    for (std::size_t i = last_edge + 1; i < d.primitives.size(); ++i)
      covered = covered || (filled_facet(d.primitives[i]) && inside(d.primitives[i].points, far));
    EXPECT_EQ(covered, method == Render_Hidden_Lines) << method;
  }
}

TEST(Hardcopy3D, LitFacetsDarkenAwayFromTheLight) {
  start();
  cube_model();
  same_material(rgb(100, 150, 200));
  // The light straight out along +x: that face lit fully, the faces turned away only by the
  // ambient term (0.2 of the material).
  W3dLight(20, 0, 0);
  const std::vector<Primitive> flat = facets_of(model_page(Model_3D(), Render_Flat, 800, 600));
  const Drawing smooth = model_page(Model_3D(), Render_Gouraud, 800, 600);
  ASSERT_EQ(flat.size(), 6u);
  // The +x face is the fifth drawn (far first), the -x face the second.
  const int plus_x = flat[4].colour, minus_x = flat[1].colour;
  EXPECT_NEAR(plus_x & 255, 120, 1);
  EXPECT_NEAR((plus_x >> 16) & 255, 239, 1);
  EXPECT_EQ(minus_x, rgb(20, 30, 40));
  // Smooth shading: the corners' normals lean away from the light, so the lit face is darker
  // than flat and the face turned away is lit a little.
  const Point plus_x_middle = page_point({1, 0, 0}, 800, 600), minus_x_middle = page_point({-1, 0, 0}, 800, 600);
  ASSERT_TRUE(colour_at(smooth, plus_x_middle) && colour_at(smooth, minus_x_middle));
  EXPECT_LT(brightness(*colour_at(smooth, plus_x_middle)), brightness(plus_x));
  EXPECT_GE(brightness(*colour_at(smooth, minus_x_middle)), brightness(minus_x));
  EXPECT_EQ(colour_at(model_page(Model_3D(), Render_Phong, 800, 600), plus_x_middle), colour_at(smooth, plus_x_middle));

  // A light above, in front and to the right: faces turned more towards it are lighter.
  W3dLight(10, 6, 3);
  const Vec3 light{10, 6, 3};
  const std::vector<Primitive> f = facets_of(model_page(Model_3D(), Render_Flat, 800, 600));
  std::vector<int> order{0, 1, 2, 3, 4, 5};
  auto along = [](int k) { const Vec3 n = Cube_Faces[k].normal; return n.x * Observer.x + n.y * Observer.y + n.z * Observer.z; };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return along(a) < along(b); });
  auto facing = [&](int k) {
    const Vec3 n = Cube_Faces[k].normal, d{light.x - n.x, light.y - n.y, light.z - n.z};
    return std::max(0.0, (n.x * d.x + n.y * d.y + n.z * d.z) / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
  };
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b < 6; ++b)
      if (facing(order[a]) > facing(order[b]) + 0.1) {
        EXPECT_GT(brightness(f[a].colour), brightness(f[b].colour)) << a << " " << b;
      }
}

TEST(Hardcopy3D, SmoothShadingRunsAcrossAFacet) {
  start();
  cube_model();
  same_material(rgb(100, 150, 200));
  // A light off the cube's axes: the corners of the +y face are lit unequally.
  W3dLight(10, 6, 3);
  const Drawing flat = model_page(Model_3D(), Render_Flat, 800, 600);
  const std::vector<Point> face = {page_point({-1, 1, -1}, 800, 600), page_point({-1, 1, 1}, 800, 600),
                                   page_point({1, 1, 1}, 800, 600), page_point({1, 1, -1}, 800, 600)};
  for (int method : {Render_Gouraud, Render_Phong}) {
    SCOPED_TRACE(method);
    const Drawing d = model_page(Model_3D(), method, 800, 600);
    // Along the diagonal between two corners, the face shows many shades, each close to the
    // one before: no step of a facet's edge, no gap showing the faces behind.
    std::vector<int> shades;
    for (int k = 1; k < 50; ++k) {
      const double t = k / 50.0;
      const std::optional<int> c = colour_at(d, {face[0].x + t * (face[2].x - face[0].x), face[0].y + t * (face[2].y - face[0].y)});
      ASSERT_TRUE(c) << k;
      if (!shades.empty()) {
        EXPECT_LT(std::abs(brightness(*c) - brightness(shades.back())), 40) << k;
      }
      if (shades.empty() || shades.back() != *c) shades.push_back(*c);
    }
    EXPECT_GT(shades.size(), 10u);
    int lo = 1000, hi = 0;
    for (int c : shades) lo = std::min(lo, int(brightness(c))), hi = std::max(hi, int(brightness(c)));
    EXPECT_GT(hi - lo, 60);
    // Next to each corner, the shade of that corner: lighter where the corner faces the light.
    auto near_corner = [&](int k) {
      const Point c = face[k], m = face[(k + 2) % 4];
      return *colour_at(d, {c.x + 0.02 * (m.x - c.x), c.y + 0.02 * (m.y - c.y)});
    };
    EXPECT_GT(brightness(near_corner(2)), brightness(near_corner(0)) + 40);
  }
  // Flat shading keeps one shade per facet.
  EXPECT_EQ(facets_of(flat).size(), 6u);
}

TEST(Hardcopy3D, KitRendersTheModelIntoTheHardcopyUnderTheTitle) {
  start();
  Scratch scratch("ksx_hardcopy_3d_");
  WindowOpen("Model 3D", 800, 600);
  WglSelect(Gl_Window, 0);
  cube_model();
  same_material(rgb(100, 150, 200));
  W3dRender(Render_Gouraud);
  WglSwapBuffers();
  ASSERT_EQ(Windows.at(0).gl->frames, 1);
  IGrUnits(0, 0, 1200, 800);

  struct Case {
    int driver;
    std::string file;
    bool written;
  };
  for (const Case& c : {Case{2, "model.ps", true}, Case{3, "model.svg", true}, Case{1, "model.hgl", true},
                        Case{6, "model.png", false}, Case{10, " ", true}, Case{8, "model.dxf", true},
                        Case{9, "model.cgm", true}, Case{11, "model.wmf", true}}) {
    SCOPED_TRACE(c.driver);
    Scripted.records.clear();
    const std::string path = c.file == " " ? c.file : scratch / c.file;
    IGrHardCopySelect(1, c.driver);
    IGrHardCopyOptions(1, 640);
    IGrHardCopyOptions(2, 480);
    IGrHardCopy(path);
    W3dLight(20, 0, 0);
    W3dObserver(Observer.x, Observer.y, Observer.z);
    W3dRender(Render_Flat);
    IGrColour(rgb(0, 0, 255));
    IGrCharOut(1188, 760, "Graviel 2.0");
    IGrHardCopy("S");
    // The scripted backend writes no images; it records what was asked.
    EXPECT_EQ(Hardcopy_Written(), c.written);
    ASSERT_EQ(Scripted.of("hardcopy-3d").size(), 1u);
    EXPECT_EQ(Scripted.of("hardcopy-3d")[0].detail, "0 facets=6 lines=0 texts=1");
    // The view keeps its frame and nothing waits in the recorder; the title went onto the page
    // only, so the window goes on showing its view.
    EXPECT_EQ(Windows.at(0).gl->frames, 1);
    EXPECT_TRUE(Gl.pending.empty());
    EXPECT_TRUE(Windows.at(0).drawing.primitives.empty());
    EXPECT_TRUE(Scripted.of("draw").empty());
    if (c.driver == 6) {
      EXPECT_EQ(Scripted.of("image").at(0).detail, path + " 640x480 (8 primitives)");
    } else if (c.driver == 10) {
      EXPECT_EQ(Scripted.of("print").at(0).detail, "Model 3D -> printer scripted (8 primitives)");
    } else {
      EXPECT_EQ(Scripted.of("file").at(0).detail, path);
    }
  }
  // The files went in through temporary files renamed into place: nothing else is left.
  EXPECT_EQ(scratch.files(), 6);

  // SVG: the page, the background, six facets far first (the lit +x face fifth) and the title
  // in blue on top.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((scratch / "model.svg").c_str()));
  std::vector<pugi::xml_node> shapes;
  for (pugi::xml_node n : doc.child("svg").children()) shapes.push_back(n);
  ASSERT_EQ(shapes.size(), 9u);
  EXPECT_STREQ(shapes[1].attribute("fill").value(), "#c0c0c0");
  for (int k = 2; k < 8; ++k) EXPECT_STREQ(shapes[k].name(), "polygon");
  EXPECT_STREQ(shapes[2 + 4].attribute("fill").value(), "#78b4ef");
  EXPECT_STREQ(shapes[8].name(), "text");
  EXPECT_STREQ(shapes[8].attribute("fill").value(), "#0000ff");
  EXPECT_STREQ(shapes[8].text().get(), "Graviel 2.0");
  // The title at 99 % across and 95 % up of the 640 x 480 page.
  EXPECT_NEAR(std::stod(shapes[8].attribute("x").value()), 633.6, 0.01);
  EXPECT_NEAR(std::stod(shapes[8].attribute("y").value()), 24, 0.01);

  // PostScript: seven fills (background and facets), then the title.
  const std::string ps = read_all(scratch / "model.ps");
  std::size_t fills = 0, at = 0, last_fill = 0;
  while ((at = ps.find(" fill\n", at)) != std::string::npos) ++fills, last_fill = at++;
  EXPECT_EQ(fills, 7u);
  const std::size_t title = ps.find("(Graviel 2.0) show");
  ASSERT_NE(title, std::string::npos);
  EXPECT_GT(title, last_fill);
  EXPECT_NE(ps.rfind("0.000 0.000 1.000 setrgbcolor", title), std::string::npos);
}

TEST(Hardcopy3D, TranslucentFacetsLetThroughWhatLiesBehind) {
  start();
  WindowOpen("View", 400, 400);
  WglSelect(Gl_Window, 0);
  auto quad = [](double x0, double x1, double z) {
    WglBegin(Gl_Primitive::Quads);
    for (auto [x, y] : {std::pair{x0, -0.5}, {x1, -0.5}, {x1, 0.5}, {x0, 0.5}}) WglVertex(x, y, z);
    WglEnd();
  };
  WglClearColour(1, 1, 1, 1);
  WglClear();
  // A half-transparent green pane drawn first, near, over the right of an opaque red one.
  WglEnable(Gl_Blend);
  WglColour(0, 1, 0, 0.5);
  quad(-0.2, 0.6, 0.5);
  WglDisable(Gl_Blend);
  WglColour(1, 0, 0);
  quad(-0.6, 0.2, -0.5);
  WglSwapBuffers();
  const Window& w = Windows.at(0);
  const Drawing d = scene_page(w.gl->frame, w.gl->camera, Gl.lists, 400, 400);
  struct Case {
    double x;
    int colour;
  };
  for (const Case& c : {Case{0.3, rgb(255, 0, 0)}, Case{0.5, rgb(128, 128, 0)}, Case{0.7, rgb(128, 255, 128)}}) {
    SCOPED_TRACE(c.x);
    const std::optional<int> shown = colour_at(d, {c.x, 0.5});
    ASSERT_TRUE(shown);
    for (int shift : {0, 8, 16}) EXPECT_NEAR((*shown >> shift) & 255, (c.colour >> shift) & 255, 1) << shift;
  }
  // Without blending the pane hides what lies behind it.
  WglColour(0, 1, 0, 0.5);
  quad(-0.2, 0.6, 0.5);
  WglColour(1, 0, 0);
  quad(-0.6, 0.2, -0.5);
  WglSwapBuffers();
  EXPECT_EQ(colour_at(scene_page(w.gl->frame, w.gl->camera, Gl.lists, 400, 400), {0.5, 0.5}), rgb(0, 255, 0));
}

TEST(Hardcopy3D, HardcopyOfAnOpenGLViewShowsItsFrame) {
  start();
  Scratch scratch("ksx_hardcopy_3d_");
  WindowOpen("View", 400, 400);
  WglSelect(Gl_Window, 0);
  auto quad = [](double z) {
    WglBegin(Gl_Primitive::Quads);
    for (auto [x, y] : {std::pair{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}) WglVertex(x, y, z);
    WglEnd();
  };
  WglColour(0, 0, 1);
  quad(0);  // wiped by the clear below
  WglClearColour(1, 1, 1, 1);
  WglClear();
  WglColour(0, 1, 0);
  quad(0.5);  // near, drawn first
  WglColour(1, 0, 0);
  quad(-0.5);
  WglPushMatrix();
  WglTranslate(0.2, 0.2, 0.9);
  WglText("O");  // in the current colour, on top
  WglPopMatrix();
  WglSwapBuffers();

  const std::string path = scratch / "view.svg";
  IGrHardCopySelect(1, 3);
  IGrHardCopy(path);
  IGrHardCopy("S");
  ASSERT_TRUE(Hardcopy_Written());
  EXPECT_EQ(Scripted.of("hardcopy-3d").at(0).detail, "0 facets=2 lines=0 texts=1");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(path.c_str()));
  std::vector<std::string> fills;
  for (pugi::xml_node n : doc.child("svg").children()) fills.push_back(n.attribute("fill").value());
  EXPECT_EQ(fills, (std::vector<std::string>{"#ffffff", "#ffffff", "#ff0000", "#00ff00", "#ff0000"}));

  // A plain 2-D window keeps the 2-D hardcopy: its picture, no 3-D page.
  Scripted.records.clear();
  WindowOpen("Plot", 400, 300);
  IGrRectangle(0.1, 0.1, 0.2, 0.2);
  IGrHardCopy(scratch / "plot.svg");
  IGrHardCopy("S");
  EXPECT_TRUE(Hardcopy_Written());
  EXPECT_TRUE(Scripted.of("hardcopy-3d").empty());
}
