// The render pass recorded by the scripted backend: the spheres, bond cylinders and polyhedron
// triangles of a small scene, where the cell places them.
#include <cmath>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "platform/core/bitmaps.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "platform/scripted/scripted_backend.h"
#include "vistrel/scene.h"
#include "vistrel/state.h"
#include <memory>
#include "tests/scratch_folders.h"

namespace {

using namespace pull_kit;

// A fresh scripted kit and the scene of the file text, written as name in the test folder, read
// into it.
bool read_scene(vistrel::Vistrel_State& S, const std::string& name, const std::string& text) {
  platform::use_scripted_backend(platform::Script{});
  Reset_Kit();
  Reset_Gl_Kit();
  const std::string path = ::testing::TempDir() + name;
  scratch_folders::removed_after(path);
  std::ofstream(path) << text;
  return vistrel::Read_Vst_File(S, path);
}

// A bitmap of the kit selected for the render pass, destroyed with the frame.
struct Frame {
  int bmp = 0;
  Frame(int width, int height) {
    WBitmapCreate(bmp, width, height);
    WglSelect(Gl_Bitmap, bmp);
  }
  ~Frame() { WBitmapDestroy(bmp); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
};

// The scene rendered into the frame with its axes hidden; the frame's bitmap.
const platform::Bitmap* render_without_axes(vistrel::Vistrel_State& S, const Frame& frame) {
  S.Scene.Axes->hidden = true;
  vistrel::Render_Scene(S, {1, 0, 0, 0}, 400, 300);
  return platform::find_bitmap(frame.bmp);
}

// A carbon atom in the middle of the cell and four oxygen atoms round it at 1.5 A, bonded, with
// the polyhedron of the oxygen atoms round the carbon.
const char* const tetrahedron_scene =
    "CELL 6 6 6 90 90 90\nSPACEG P 1\nATOM C1 C 0.5 0.5 0.5\n"
    "ATOM O1 O 0.75 0.5 0.5\nATOM O2 O 0.5 0.75 0.5\nATOM O3 O 0.5 0.5 0.75\nATOM O4 O 0.4 0.4 0.4\n"
    "CONN C O 1.0 1.6\nPOLY C1 EDGE\n";

TEST(RenderPass, AtomsBondsAndPolyhedraInTheRecordedFrame) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  ASSERT_TRUE(read_scene(S, "render.vzm", tetrahedron_scene));
  S.Scene.Axes->hidden = true;  // the axes' own cylinders are counted in the next test
  const Frame frame(400, 300);
  vistrel::Render_Scene(S, {1, 0, 0, 0}, 400, 300);
  const platform::Bitmap* b = platform::find_bitmap(frame.bmp);
  ASSERT_NE(b, nullptr);
  const auto items = b->scene.items(platform::Gl.lists);
  std::vector<platform::Vec3> spheres, tube_ends, caps;
  int cylinders = 0, triangles = 0;
  for (const platform::Gl_Item& i : items) {
    if (i.op->kind == platform::Gl_Op_Kind::Sphere) spheres.push_back(i.centre());
    if (i.op->kind == platform::Gl_Op_Kind::Cylinder) {
      ++cylinders;
      tube_ends.push_back(i.matrix.point({0, 0, 0}));
      tube_ends.push_back(i.matrix.point({0, 0, i.op->v[2]}));
    }
    if (i.op->kind == platform::Gl_Op_Kind::Disk) {
      // Each bond's tube is closed by inward disks as wide as the tube.
      EXPECT_TRUE(i.op->inward);
      EXPECT_EQ(i.op->v[0], 0.0);
      EXPECT_EQ(i.op->v[1], 1.0);
      caps.push_back(i.centre());
    }
    if (i.op->kind == platform::Gl_Op_Kind::Shape && i.op->primitive == platform::Gl_Primitive::Triangles) ++triangles;
  }
  // One disk at each end of every half-cylinder.
  ASSERT_EQ(caps.size(), tube_ends.size());
  for (std::size_t k = 0; k < caps.size(); ++k) {
    EXPECT_NEAR(caps[k].x, tube_ends[k].x, 1e-9) << k;
    EXPECT_NEAR(caps[k].y, tube_ends[k].y, 1e-9) << k;
    EXPECT_NEAR(caps[k].z, tube_ends[k].z, 1e-9) << k;
  }
  ASSERT_EQ(spheres.size(), 5u);
  // The box centre (3, 3, 3) is the origin of the view: C1 there, O1 1.5 A along x.
  EXPECT_NEAR(spheres[0].x, 0.0, 1e-9);
  EXPECT_NEAR(spheres[1].x, 1.5, 1e-9);
  EXPECT_NEAR(spheres[1].y, 0.0, 1e-9);
  EXPECT_EQ(cylinders, 4 * 2);  // four bonds, each in two halves
  EXPECT_EQ(triangles, 4);      // the tetrahedron of the four oxygen atoms
}

// Two red and blue centres of one rule, each inside the box at two translations (x + 1 for the
// red, z + 1 for the blue): the translations are the outer loop, so the faces come red, blue
// (no shift), blue (z + 1), red (x + 1), each tetrahedron as four triangles.
TEST(RenderPass, PolyhedraAreDrawnTranslationByTranslation) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  ASSERT_TRUE(read_scene(S, "poly_order.vzm",
                         "CELL 10 10 10 90 90 90\nSPACEG P 1\n"
                         "ATOM C1 C 0.05 0.5 0.5 COLOR 1 0 0 1\nATOM C1 C 0.5 0.5 0.05 COLOR 0 0 1 1\n"
                         "ATOM O1 O 0.15 0.5 0.5\nATOM O2 O 0.05 0.6 0.5\nATOM O3 O 0.05 0.5 0.6\n"
                         "ATOM O4 O -0.01 0.44 0.44\nATOM O5 O 0.6 0.5 0.05\nATOM O6 O 0.5 0.6 0.05\n"
                         "ATOM O7 O 0.5 0.5 0.15\nATOM O8 O 0.44 0.44 -0.01\nCONN C O 0.9 1.1\nPOLY C1\n"));
  ASSERT_EQ(S.Scene.Polyhedron_Rules.size(), 1u);
  ASSERT_EQ(S.Scene.Polyhedron_Rules[0].centres.size(), 2u);
  S.Scene.Axes->hidden = true;
  const Frame frame(400, 300);
  vistrel::Render_Scene(S, {1, 0, 0, 0}, 400, 300);
  const platform::Bitmap* b = platform::find_bitmap(frame.bmp);
  ASSERT_NE(b, nullptr);
  std::string order;
  for (const platform::Gl_Item& i : b->scene.items(platform::Gl.lists))
    if (i.op->kind == platform::Gl_Op_Kind::Shape && i.op->primitive == platform::Gl_Primitive::Triangles)
      order += i.colour().r > i.colour().b ? 'r' : 'b';
  EXPECT_EQ(order, "rrrrbbbbbbbbrrrr");
}

// Bonds are repeated over the translations trunc(min) - 1 to trunc(max) of the box: in the
// default box (-0.15 to 1.15) a bond at x = 0.05 to 0.13 is drawn at translations 0 and 1, and a
// bond two cells lower would come into the box only at translation 2, which is not drawn.
TEST(RenderPass, BondTranslationsEndAtTheTruncatedBoxTop) {
  for (const double shift : {0.0, -2.0}) {
    SCOPED_TRACE(shift);
    const auto state = std::make_unique<vistrel::Vistrel_State>();
    vistrel::Vistrel_State& S = *state;
    ASSERT_TRUE(read_scene(S, "bond_range.vzm",
                           "CELL 6 6 6 90 90 90\nSPACEG P 1\nATOM C1 C 0.05 0.5 0.5\nATOM O1 O 0.13 0.5 0.5\n"
                           "CONN C O 0.4 0.6\n"));
    ASSERT_EQ(S.Scene.Bond_Rules.size(), 1u);
    vistrel::Bond_Group g = S.Scene.Bond_Rules[0].groups.at(0);
    g.bonds = {{{0.05 + shift, 0.5, 0.5}, {0.13 + shift, 0.5, 0.5}}};
    S.Scene.Bond_Rules[0].groups = {g};
    const Frame frame(400, 300);
    const platform::Bitmap* b = render_without_axes(S, frame);
    ASSERT_NE(b, nullptr);
    int cylinders = 0;
    for (const platform::Gl_Item& i : b->scene.items(platform::Gl.lists)) cylinders += i.op->kind == platform::Gl_Op_Kind::Cylinder;
    EXPECT_EQ(cylinders, shift == 0.0 ? 4 : 0);
  }
}

// A rule of radius 2.0 draws its half-cylinders 0.1 A thick, and the lamp's ambient light is a
// faint 0.05 grey.
TEST(RenderPass, BondCylinderRadiusAndAmbientLight) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  ASSERT_TRUE(read_scene(S, "bond_radius.vzm",
                         "CELL 6 6 6 90 90 90\nSPACEG P 1\nATOM C1 C 0.5 0.5 0.5\nATOM O1 O 0.75 0.5 0.5\n"
                         "CONN C O 1.0 1.6 RADIUS 2.0\n"));
  const Frame frame(400, 300);
  const platform::Bitmap* b = render_without_axes(S, frame);
  ASSERT_NE(b, nullptr);
  int cylinders = 0;
  for (const platform::Gl_Item& i : b->scene.items(platform::Gl.lists)) {
    if (i.op->kind != platform::Gl_Op_Kind::Cylinder) continue;
    ++cylinders;
    EXPECT_EQ(i.attr.lights[0].ambient, (platform::Colour4{0.05, 0.05, 0.05, 1}));
    const platform::Vec3 side = i.matrix.direction({i.op->v[0], 0, 0});
    EXPECT_NEAR(std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z), 0.1, 1e-9);
  }
  EXPECT_EQ(cylinders, 2);
}

TEST(RenderPass, AxesAlongTheCellDirectionsFromTheirPosition) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  ASSERT_TRUE(read_scene(S, "axes.vzm", "CELL 5 6 7 90 90 120\nSPACEG P 1\n"));
  ASSERT_TRUE(S.Scene.Axes.has_value());
  S.Scene.Axes->hidden = false;  // the record lives on from file to file
  const Frame frame(400, 300);
  vistrel::Render_Scene(S, {1, 0, 0, 0}, 400, 300);
  const platform::Bitmap* b = platform::find_bitmap(frame.bmp);
  ASSERT_NE(b, nullptr);
  // Each shaft (radius 0.07) runs from the axes' origin; its frame's z = 1 is the arrow's tip,
  // 2 A along the cell direction: a along x, b at gamma = 120 degrees from it, c along z.
  const double c120 = -0.5, s120 = std::sqrt(0.75);
  const platform::Vec3 directions[3] = {{1, 0, 0}, {c120, s120, 0}, {0, 0, 1}};
  // The origin at (-0.3, -0.3, -0.3) of the cell, less the box centre (0.5, 0.5, 0.5): -0.8 of
  // each cell vector.
  const platform::Vec3 origin{-0.8 * (5 + 6 * c120), -0.8 * 6 * s120, -0.8 * 7};
  std::vector<const platform::Gl_Item*> shafts;
  const auto items = b->scene.items(platform::Gl.lists);
  for (const platform::Gl_Item& i : items)
    if (i.op->kind == platform::Gl_Op_Kind::Cylinder && std::abs(i.op->v[0] - 0.07) < 1e-12) shafts.push_back(&i);
  ASSERT_EQ(shafts.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const platform::Vec3 base = shafts[k]->matrix.point({0, 0, 0}), tip = shafts[k]->matrix.point({0, 0, 1});
    EXPECT_NEAR(base.x, origin.x, 1e-4) << k;
    EXPECT_NEAR(base.y, origin.y, 1e-4) << k;
    EXPECT_NEAR(base.z, origin.z, 1e-4) << k;
    EXPECT_NEAR(tip.x - base.x, 2 * directions[k].x, 1e-4) << k;
    EXPECT_NEAR(tip.y - base.y, 2 * directions[k].y, 1e-4) << k;
    EXPECT_NEAR(tip.z - base.z, 2 * directions[k].z, 1e-4) << k;
  }
  int letters = 0;
  for (const platform::Gl_Item& i : items) letters += i.op->kind == platform::Gl_Op_Kind::Text;
  EXPECT_EQ(letters, 3);
  S.Scene.Axes->hidden = true;
  vistrel::Render_Scene(S, {1, 0, 0, 0}, 400, 300);
  int cylinders = 0;
  for (const platform::Gl_Item& i : b->scene.items(platform::Gl.lists)) cylinders += i.op->kind == platform::Gl_Op_Kind::Cylinder;
  EXPECT_EQ(cylinders, 0);
}

// The axes stand before the cell's origin, outside the box: every part of the arrows (the rims
// of their shafts, heads and tail disks) and every letter projects inside a square drawing field
// (the viewport is a square on the field's longer side), small or large, and in a small cell.
TEST(RenderPass, WholeAxisSetLiesInsideASquareField) {
  struct Case {
    const char* cell;
    int width, height;
  };
  for (const Case& c : {Case{"CELL 5.4625 5.4625 5.4625 90 90 90", 584, 584}, Case{"CELL 5.4625 5.4625 5.4625 90 90 90", 1180, 1180},
                        Case{"CELL 5.4625 5.4625 5.4625 90 90 90", 300, 300}, Case{"CELL 2.5 3 4 90 100 120", 900, 900}}) {
    const auto state = std::make_unique<vistrel::Vistrel_State>();
    vistrel::Vistrel_State& S = *state;
    ASSERT_TRUE(read_scene(S, "axes_in_view.vzm", std::string(c.cell) + "\nSPACEG P 1\n"));
    S.Scene.Axes->hidden = false;
    S.View.Pan_X = S.View.Pan_Y = 0;
    S.View.Zoom_Factor = 1.0;
    const Frame frame(c.width, c.height);
    vistrel::Render_Scene(S, {1, 0, 0, 0}, c.width, c.height);
    const platform::Bitmap* b = platform::find_bitmap(frame.bmp);
    ASSERT_NE(b, nullptr);
    const platform::Camera& cam = b->scene.camera;
    const std::string where = std::string(c.cell) + " " + std::to_string(c.width) + "x" + std::to_string(c.height);
    int parts = 0, letters = 0;
    auto inside = [&](const platform::Vec3& p, const char* what) {
      const auto q = cam.project(p, c.width, c.height);
      ASSERT_TRUE(q.has_value()) << where;
      EXPECT_GE(q->x, 0) << what << " " << where;
      EXPECT_LE(q->x, c.width) << what << " " << where;
      EXPECT_GE(q->y, 0) << what << " " << where;
      EXPECT_LE(q->y, c.height) << what << " " << where;
    };
    for (const platform::Gl_Item& i : b->scene.items(platform::Gl.lists)) {
      if (i.op->kind == platform::Gl_Op_Kind::Text) {
        inside(i.centre(), i.op->text.c_str());
        ++letters;
      }
      if (i.list != S.Lists.axis_arrow_list) continue;
      if (i.op->kind != platform::Gl_Op_Kind::Cylinder && i.op->kind != platform::Gl_Op_Kind::Disk) continue;
      ++parts;
      const bool disk = i.op->kind == platform::Gl_Op_Kind::Disk;
      const double ends[2][2] = {{0, disk ? i.op->v[1] : i.op->v[0]}, {disk ? 0 : i.op->v[2], disk ? i.op->v[1] : i.op->v[1]}};
      for (const auto& e : ends)
        for (const platform::Vec3 rim : {platform::Vec3{e[1], 0, e[0]}, platform::Vec3{-e[1], 0, e[0]}, platform::Vec3{0, e[1], e[0]},
                                         platform::Vec3{0, -e[1], e[0]}})
          inside(i.matrix.point(rim), "arrow");
    }
    EXPECT_EQ(parts, 3 * 4) << where;  // tail disk, shaft, head disk and head of each axis
    EXPECT_EQ(letters, 3) << where;
  }
}

TEST(RenderPass, MomentEnvelopeIsTheCurveOfTheTip) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  // A helix in the ab plane: S = (2, 2i, 0), so the moment turns on a circle of 2 magnetons.
  ASSERT_TRUE(read_scene(S, "envelope.vzm",
                         "CELL 5 5 5 90 90 90\nSPACEG P 1\n{\nLATTICE P\nK 0 0 0.25\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
                         "MATOM M1 Fe 0.5 0.5 0.5 GROUP ENVELOP EDGE EDGECOL 1 0 0 RADIUS 2\n"
                         "SKP 1 1 2 0 0 0 2 0 0\n}\n"));
  ASSERT_EQ(S.Scene.Magnetic_Atoms.size(), 1u);
  ASSERT_TRUE(S.Scene.Magnetic_Atoms[0].envelope);
  S.Scene.Axes->hidden = true;
  const Frame frame(400, 300);
  vistrel::Render_Scene(S, {1, 0, 0, 0}, 400, 300);
  const platform::Bitmap* b = platform::find_bitmap(frame.bmp);
  ASSERT_NE(b, nullptr);
  std::vector<platform::Vec3> fan, edge;
  for (const platform::Gl_Item& i : b->scene.items(platform::Gl.lists)) {
    if (i.op->kind != platform::Gl_Op_Kind::Shape) continue;
    if (i.op->primitive == platform::Gl_Primitive::Triangle_Fan) fan = i.vertices();
    if (i.op->primitive == platform::Gl_Primitive::Line_Strip) edge = i.vertices();
  }
  // The site is the box centre; the tip of the centred arrow, 1 A per magneton at scale 1, runs
  // over (cos 2 pi j / 200, sin 2 pi j / 200, 0), j = 0..200.
  ASSERT_EQ(fan.size(), 202u);
  ASSERT_EQ(edge.size(), 201u);
  EXPECT_NEAR(std::hypot(fan[0].x, fan[0].y, fan[0].z), 0.0, 1e-9);
  for (int j = 0; j <= 200; ++j) {
    const double a = 2 * M_PI * j / 200;
    EXPECT_NEAR(fan[j + 1].x, std::cos(a), 1e-5) << j;
    EXPECT_NEAR(fan[j + 1].y, std::sin(a), 1e-5) << j;
    EXPECT_NEAR(fan[j + 1].z, 0.0, 1e-9) << j;
    EXPECT_NEAR(edge[j].x, fan[j + 1].x, 1e-12);
  }
  // The edge is drawn between a save of the attribute groups of mask 0x0B50 (lighting among
  // them) and their restore.
  int saves = 0;
  for (const auto& [name, list] : platform::Gl.lists) {
    bool has_edge = false;
    for (const platform::Gl_Op& op : list.ops) has_edge |= op.kind == platform::Gl_Op_Kind::Shape && op.primitive == platform::Gl_Primitive::Line_Strip;
    if (!has_edge) continue;
    for (const platform::Gl_Op& op : list.ops)
      if (op.kind == platform::Gl_Op_Kind::Push_Attrib) {
        ++saves;
        EXPECT_EQ(op.index, 0x0B50);
      }
  }
  EXPECT_EQ(saves, 1);
  S.Scene.Axes->hidden = false;
}

// A cell whose lengths or angles are not positive, or whose angles close no cell (the root of
// its volume negative), is refused and leaves the cell as it was.
TEST(SceneHelpers, CellsThatCloseNoCellChangeNothing) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  ASSERT_TRUE(vistrel::Set_Cell(S, {2, 3, 4}, {90, 90, 90}));
  const struct {
    vistrel::Vec3 lengths, angles;
  } refused[] = {{{0, 3, 4}, {90, 90, 90}}, {{2, 3, 4}, {90, -90, 90}}, {{2, 3, 4}, {10, 10, 170}}, {{2, 3, 4}, {60, 60, 150}}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.angles[2]);
    EXPECT_FALSE(vistrel::Set_Cell(S, c.lengths, c.angles));
    EXPECT_EQ(S.Scene.Cell->lengths, (vistrel::Vec3{2, 3, 4}));
    EXPECT_NEAR(S.Scene.Cell->volume, 24, 1e-6);
  }
  EXPECT_TRUE(vistrel::Set_Cell(S, {2, 3, 4}, {60, 60, 100}));
  EXPECT_TRUE(std::isfinite(S.Scene.Cell->volume) && S.Scene.Cell->volume > 0);
}

// The spheres of the frame last swapped into bitmap bmp.
int frame_spheres(int bmp) {
  const platform::Bitmap* b = platform::find_bitmap(bmp);
  int n = 0;
  if (b)
    for (const platform::Gl_Item& i : b->scene.items(platform::Gl.lists)) n += i.op->kind == platform::Gl_Op_Kind::Sphere;
  return n;
}

// Every shape of a frame is drawn with blending by alpha, smooth lines and smooth shading on, so
// that a transparent atom shows as such; an envelope turns none of them off for what follows.
TEST(RenderPass, FramesBlendByAlphaWithSmoothLinesAndShading) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  ASSERT_TRUE(read_scene(S, "blend.vzm", tetrahedron_scene));
  const Frame frame(400, 300);
  vistrel::Render_Scene(S, {1, 0, 0, 0}, 400, 300);
  const platform::Bitmap* b = platform::find_bitmap(frame.bmp);
  ASSERT_NE(b, nullptr);
  int spheres = 0;
  for (const platform::Gl_Item& i : b->scene.items(platform::Gl.lists)) {
    if (i.op->kind != platform::Gl_Op_Kind::Sphere) continue;
    ++spheres;
    EXPECT_TRUE(i.attr.on(platform::Gl_Blend));
    EXPECT_TRUE(i.attr.on(platform::Gl_Line_Smooth));
    EXPECT_TRUE(i.attr.smooth);
  }
  EXPECT_EQ(spheres, 5);
}

TEST(RenderPass, ObjectListsAreCompiledOnlyWhenTheirObjectOrTheBoxChanges) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  using vistrel::List_Kind;
  ASSERT_TRUE(read_scene(S, "lists.vzm", tetrahedron_scene));
  S.Scene.Axes->hidden = true;
  const Frame frame(400, 300);
  auto render = [&] { vistrel::Render_Scene(S, {1, 0, 0, 0}, 400, 300); };
  render();
  auto atoms = vistrel::Display_Lists(S, List_Kind::Atoms);
  ASSERT_EQ(atoms.objects.size(), 5u);
  EXPECT_EQ(atoms.master_calls, atoms.objects);
  // Each atom's own list holds its sphere; the master list calls them all.
  for (int list : atoms.objects) EXPECT_EQ(platform::gl_list_items(platform::Gl.lists, list).size(), 1u);
  EXPECT_EQ(platform::gl_list_items(platform::Gl.lists, atoms.master).size(), 5u);
  const int compiled = atoms.compiled, masters = atoms.master_compiled;
  const auto bonds0 = vistrel::Display_Lists(S, List_Kind::Bonds), polys0 = vistrel::Display_Lists(S, List_Kind::Polyhedra);
  ASSERT_EQ(bonds0.objects.size(), 1u);
  ASSERT_EQ(polys0.objects.size(), 1u);

  // Frames without a change compile nothing.
  render();
  render();
  atoms = vistrel::Display_Lists(S, List_Kind::Atoms);
  EXPECT_EQ(atoms.compiled, compiled);
  EXPECT_EQ(atoms.master_compiled, masters);
  EXPECT_EQ(vistrel::Display_Lists(S, List_Kind::Bonds).compiled, bonds0.compiled);
  EXPECT_EQ(frame_spheres(frame.bmp), 5);

  // Hiding an atom changes only the master list; a new radius recompiles that atom's list alone.
  vistrel::Atom_Edit hide;
  hide.hidden = true;
  vistrel::Set_Atom(S, 2, hide);
  render();
  atoms = vistrel::Display_Lists(S, List_Kind::Atoms);
  EXPECT_EQ(atoms.compiled, compiled);
  EXPECT_EQ(atoms.master_compiled, masters + 1);
  EXPECT_EQ(atoms.master_calls, (std::vector<int>{atoms.objects[0], atoms.objects[2], atoms.objects[3], atoms.objects[4]}));
  EXPECT_EQ(frame_spheres(frame.bmp), 4);
  vistrel::Atom_Edit grow;
  grow.radius = 2.0;
  vistrel::Set_Atom(S, 1, grow);
  render();
  EXPECT_EQ(vistrel::Display_Lists(S, List_Kind::Atoms).compiled, compiled + 1);

  // Hidden bonds keep their rule's list; only the master list empties.
  vistrel::Set_Bond_Rules_Hidden(S, true);
  render();
  auto bonds = vistrel::Display_Lists(S, List_Kind::Bonds);
  EXPECT_TRUE(bonds.master_calls.empty());
  EXPECT_EQ(bonds.compiled, bonds0.compiled);
  EXPECT_TRUE(WglIsList(bonds.objects[0]));
  vistrel::Set_Bond_Rules_Hidden(S, false);

  // A new box recompiles every atom, bond and polyhedron list: the doubled box holds each atom
  // at eight translations.
  vistrel::Set_Box_Limits(S, 0, 1.99, 0, 1.99, 0, 1.99);
  render();
  EXPECT_EQ(vistrel::Display_Lists(S, List_Kind::Atoms).compiled, compiled + 1 + 5);
  EXPECT_EQ(vistrel::Display_Lists(S, List_Kind::Bonds).compiled, bonds0.compiled + 1);
  EXPECT_EQ(vistrel::Display_Lists(S, List_Kind::Polyhedra).compiled, polys0.compiled + 1);
  EXPECT_EQ(frame_spheres(frame.bmp), 4 * 8);

  // A new cell alone recompiles the bond list as well: its bonds follow the atoms.
  const int bond_builds = vistrel::Display_Lists(S, List_Kind::Bonds).compiled;
  const vistrel::Vec3 longer{S.Scene.Cell->lengths[0] * 1.1, S.Scene.Cell->lengths[1] * 1.1, S.Scene.Cell->lengths[2] * 1.1};
  vistrel::Set_Cell(S, longer, S.Scene.Cell->angles);
  render();
  EXPECT_EQ(vistrel::Display_Lists(S, List_Kind::Bonds).compiled, bond_builds + 1);

  // A deleted atom's list is released with it.
  const int last = vistrel::Display_Lists(S, List_Kind::Atoms).objects.back();
  vistrel::Delete_Atom(S, 5);
  render();
  atoms = vistrel::Display_Lists(S, List_Kind::Atoms);
  EXPECT_EQ(atoms.objects.size(), 4u);
  EXPECT_FALSE(WglIsList(last));
  EXPECT_EQ(frame_spheres(frame.bmp), 3 * 8);
  S.Scene.Axes->hidden = false;
}

TEST(RenderPass, CellEdgesAreOneListCalledAtEveryCellOfTheBox) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  ASSERT_TRUE(read_scene(S, "cells.vzm", "CELL 4 5 6 90 90 90\nSPACEG P 1\n"));
  S.Scene.Axes->hidden = true;
  S.Scene.Cell->hidden = false;
  S.Scene.Cell->multiple = true;
  const Frame frame(400, 300);
  // The default box holds one whole cell; limits 0..2 on every axis hold eight.
  const std::pair<double, int> cases[] = {{1.15, 1}, {2.0, 8}};
  for (const auto& [top, cells] : cases) {
    if (top == 2.0) vistrel::Set_Box_Limits(S, 0, 2, 0, 2, 0, 2);
    vistrel::Render_Scene(S, {1, 0, 0, 0}, 400, 300);
    const platform::Bitmap* b = platform::find_bitmap(frame.bmp);
    ASSERT_NE(b, nullptr);
    std::set<int> lists;
    int edge_sets = 0;
    for (const platform::Gl_Item& i : b->scene.items(platform::Gl.lists))
      if (i.op->kind == platform::Gl_Op_Kind::Shape && i.op->primitive == platform::Gl_Primitive::Lines) {
        ++edge_sets;
        lists.insert(i.list);
        EXPECT_EQ(i.vertices().size(), 24u);  // the twelve edges
      }
    EXPECT_EQ(edge_sets, cells) << top;
    EXPECT_EQ(lists.size(), 1u);
    EXPECT_NE(*lists.begin(), 0);  // drawn from a list, not the frame itself
  }
  S.Scene.Cell->multiple = false;
  S.Scene.Axes->hidden = false;
}


// The extent is the largest box edge as the limits give it, also negative for a box whose
// minima exceed its maxima; a box of no size takes 1, since a projection of no width is no
// projection (its matrix divides by zero).
TEST(RenderPass, ExtentOfReversedAndEmptyBoxes) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  ASSERT_TRUE(read_scene(S, "extent0.vzm", "CELL 10 10 10 90 90 90\nSPACEG P 1\n"));
  S.View.Pan_X = S.View.Pan_Y = 0;
  S.View.Zoom_Factor = 1.0;
  const std::pair<std::array<double, 6>, double> cases[] = {
      {{1, 0, 1, 0, 1, 0}, -10}, {{0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 1}};
  for (const auto& [box, right] : cases) {
    vistrel::Set_Box_Limits(S, box[0], box[1], box[2], box[3], box[4], box[5]);
    vistrel::Render_Scene(S, {1, 0, 0, 0}, 500, 500);
    EXPECT_NEAR(platform::Gl.camera.right, right, 1e-9);
    EXPECT_NEAR(platform::Gl.camera.left, -right, 1e-9);
  }
}

TEST(RenderPass, ViewportIsASquareOnTheLongerSideOfTheField) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  ASSERT_TRUE(read_scene(S, "extent.vzm", "CELL 10 10 10 90 90 90\nSPACEG P 1\n"));
  S.View.Pan_X = S.View.Pan_Y = 0;
  S.View.Zoom_Factor = 1.0;
  // A 10 A cube in the default box: extent 1.3 x 10, the projection -13..13. The viewport is a
  // square on the longer side, its origin row (shorter - longer) / 2: centred vertically in a
  // wide field, on neither axis in a high one.
  struct Case {
    int width, height;
    std::array<int, 4> viewport;
  };
  for (const Case& c : {Case{600, 400, {0, -100, 600, 600}}, Case{400, 600, {0, -100, 600, 600}},
                        Case{500, 500, {0, 0, 500, 500}}}) {
    vistrel::Render_Scene(S, {1, 0, 0, 0}, c.width, c.height);
    const platform::Camera& cam = platform::Gl.camera;
    EXPECT_EQ((std::array<int, 4>{cam.vx, cam.vy, cam.vw, cam.vh}), c.viewport) << c.width;
    EXPECT_NEAR(cam.left, -13, 1e-9) << c.width;
    EXPECT_NEAR(cam.right, 13, 1e-9) << c.width;
    EXPECT_NEAR(cam.top, 13, 1e-9) << c.width;
    EXPECT_NEAR(cam.bottom, -13, 1e-9) << c.width;
    EXPECT_NEAR(cam.near, -130, 1e-9);
  }
  // A pan moves the viewport; a zoom of 2 widens the shown region twice.
  vistrel::Pan_View(S, 0, 0, 30, 20);
  S.View.Zoom_Factor = 2.0;
  vistrel::Render_Scene(S, {1, 0, 0, 0}, 600, 400);
  EXPECT_EQ(platform::Gl.camera.vx, 30);
  EXPECT_EQ(platform::Gl.camera.vy, -120);
  EXPECT_NEAR(platform::Gl.camera.right, 26, 1e-9);
  S.View.Pan_X = S.View.Pan_Y = 0;
  S.View.Zoom_Factor = 1.0;
}


TEST(RenderPass, MomentArrowsCallTheSharedArrowCentredOrFromTheSite) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  // A moment of 2 magnetons along a at the box centre: an arrow as long as the moment times the
  // scale (2 A at scale 1, 1 A at scale 0.5), from -0.5 to +0.5 of its length about the site,
  // or from the site with ARROW_DISP.
  struct Case {
    const char* keyword;
    double start;
    const char* scale;
    double length;
  };
  const Case cases[] = {{"", -0.5, "1.0", 2.0}, {"ARROW_DISP\n", 0.0, "1.0", 2.0}, {"", -0.5, "0.5", 1.0}};
  for (const auto& [keyword, start, scale, length] : cases) {
    SCOPED_TRACE(std::string(keyword) + scale);
    ASSERT_TRUE(read_scene(S, "arrow.vzm", std::string("CELL 5 5 5 90 90 90\nSPACEG P 1\n") + keyword +
                                            "{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
                                            "MATOM M1 Fe 0.5 0.5 0.5 SCALE " + scale + "\nSKP 1 1 2 0 0 0 0 0 0\n}\n"));
    S.Scene.Axes->hidden = true;
    S.Scene.Cell->hidden = true;
    const Frame frame(400, 300);
    vistrel::Render_Scene(S, {1, 0, 0, 0}, 400, 300);
    const platform::Bitmap* b = platform::find_bitmap(frame.bmp);
    ASSERT_NE(b, nullptr);
    std::vector<const platform::Gl_Item*> cylinders;
    int disks = 0;
    const auto items = b->scene.items(platform::Gl.lists);
    for (const platform::Gl_Item& i : items) {
      if (i.op->kind == platform::Gl_Op_Kind::Cylinder) cylinders.push_back(&i);
      disks += i.op->kind == platform::Gl_Op_Kind::Disk;
    }
    ASSERT_EQ(cylinders.size(), 2u) << keyword;  // the shaft and the head
    EXPECT_EQ(disks, 2);                          // their closing disks
    // Shaft from start to start + 0.7 of the length along x, the head on to start + 1 (the
    // moments are single-precision reals).
    const platform::Vec3 tail = cylinders[0]->matrix.point({0, 0, 0}), neck = cylinders[0]->matrix.point({0, 0, 0.7});
    const platform::Vec3 head = cylinders[1]->matrix.point({0, 0, 0}), tip = cylinders[1]->matrix.point({0, 0, 0.3});
    EXPECT_NEAR(tail.x, length * start, 1e-6);
    EXPECT_NEAR(neck.x, length * (start + 0.7), 1e-6);
    EXPECT_NEAR(head.x, length * (start + 0.7), 1e-6);
    EXPECT_NEAR(tip.x, length * (start + 1.0), 1e-6);
    for (const platform::Vec3& p : {tail, neck, tip}) {
      EXPECT_NEAR(p.y, 0.0, 1e-6);
      EXPECT_NEAR(p.z, 0.0, 1e-6);
    }
    // The shaft keeps its radius however long the arrow is.
    EXPECT_NEAR(cylinders[0]->op->v[0], 0.07, 1e-12);
    S.Scene.Axes->hidden = false;
    S.Scene.Cell->hidden = false;
  }
}


// Two Fourier terms of one atom, 2 magnetons along a and 4 along b: without GROUP each term has
// its own arrow along its own moment; with GROUP one arrow shows their sum.
TEST(RenderPass, MomentArrowPerFourierTermUnlessGrouped) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::pair<const char*, std::vector<platform::Vec3>> cases[] = {
      {"", {{2.0, 0, 0}, {0, 4.0, 0}}}, {" GROUP", {{2.0, 4.0, 0}}}};
  for (const auto& [flag, tips] : cases) {
    ASSERT_TRUE(read_scene(S, "terms.vzm", std::string("CELL 5 5 5 90 90 90\nSPACEG P 1\nARROW_DISP\n"
                                                    "{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
                                                    "MATOM M1 Fe 0.5 0.5 0.5 SCALE 1.0") +
                                            flag + "\nSKP 1 1 2 0 0 0 0 0 0\nSKP 1 1 0 4 0 0 0 0 0\n}\n"));
    S.Scene.Axes->hidden = true;
    S.Scene.Cell->hidden = true;
    const Frame frame(400, 300);
    vistrel::Render_Scene(S, {1, 0, 0, 0}, 400, 300);
    const platform::Bitmap* b = platform::find_bitmap(frame.bmp);
    ASSERT_NE(b, nullptr);
    // The tip of every arrow head (its cone's end), relative to the site at the box centre.
    std::vector<platform::Vec3> found;
    const auto items = b->scene.items(platform::Gl.lists);
    for (const platform::Gl_Item& i : items)
      if (i.op->kind == platform::Gl_Op_Kind::Cylinder && i.op->v[1] < 0.01) found.push_back(i.matrix.point({0, 0, i.op->v[2]}));
    ASSERT_EQ(found.size(), tips.size()) << flag;
    for (std::size_t k = 0; k < tips.size(); ++k) {
      EXPECT_NEAR(found[k].x, tips[k].x, 1e-5) << flag << " arrow " << k;
      EXPECT_NEAR(found[k].y, tips[k].y, 1e-5) << flag << " arrow " << k;
      EXPECT_NEAR(found[k].z, 0.0, 1e-5) << flag << " arrow " << k;
    }
    S.Scene.Axes->hidden = false;
    S.Scene.Cell->hidden = false;
  }
}


// The rotation by angle (radians) about the unit axis n applied to v (Rodrigues' formula).
vistrel::Vec3 rodrigues(const vistrel::Vec3& n, double angle, const vistrel::Vec3& v) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double d = n[0] * v[0] + n[1] * v[1] + n[2] * v[2];
  const vistrel::Vec3 x{n[1] * v[2] - n[2] * v[1], n[2] * v[0] - n[0] * v[2], n[0] * v[1] - n[1] * v[0]};
  vistrel::Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = v[i] * c + x[i] * s + n[i] * d * (1 - c);
  return r;
}

TEST(ViewRotation, QuaternionMatrixTurnsVectorsAsTheRotationDoes) {
  const vistrel::Vec3 n = vistrel::Vec3_Normalize({1.0, -2.0, 0.5});
  const double angle = 0.7;
  const vistrel::Quaternion q{std::cos(angle / 2), n[0] * std::sin(angle / 2), n[1] * std::sin(angle / 2),
                              n[2] * std::sin(angle / 2)};
  const auto m = vistrel::Quat_To_Matrix(q);
  for (const vistrel::Vec3& v : {vistrel::Vec3{1, 0, 0}, vistrel::Vec3{0.3, 2.0, -1.1}}) {
    const vistrel::Vec3 want = rodrigues(n, angle, v);
    for (int i = 0; i < 3; ++i)  // column order: element (row i, column j) at 4 j + i
      EXPECT_NEAR(m[i] * v[0] + m[4 + i] * v[1] + m[8 + i] * v[2], want[i], 1e-12);
    vistrel::Vec3 turned = v;
    vistrel::Quat_Rotate_Vector(q, turned);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(turned[i], want[i], 1e-12);
  }
  EXPECT_DOUBLE_EQ(m[3] + m[7] + m[11] + m[12] + m[13] + m[14], 0.0);
  EXPECT_DOUBLE_EQ(m[15], 1.0);
}

TEST(ViewRotation, RenderPassTurnsTheSceneByTheViewQuaternionAndMasterListsRebuild) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  ASSERT_TRUE(read_scene(S, "turned.vzm", "CELL 6 6 6 90 90 90\nSPACEG P 1\nATOM C1 C 0.5 0.5 0.5\nATOM O1 O 0.75 0.5 0.5\n"));
  S.Scene.Axes->hidden = true;
  const Frame frame(400, 300);
  // A quarter turn about z takes O1, 1.5 A along x from the box centre, to 1.5 A along y.
  const double h = std::sqrt(0.5);
  vistrel::Render_Scene(S, {h, 0, 0, h}, 400, 300);
  const platform::Bitmap* b = platform::find_bitmap(frame.bmp);
  ASSERT_NE(b, nullptr);
  std::vector<platform::Vec3> spheres;
  for (const platform::Gl_Item& i : b->scene.items(platform::Gl.lists))
    if (i.op->kind == platform::Gl_Op_Kind::Sphere) spheres.push_back(i.centre());
  ASSERT_EQ(spheres.size(), 2u);
  EXPECT_NEAR(spheres[1].x, 0.0, 1e-9);
  EXPECT_NEAR(spheres[1].y, 1.5, 1e-9);
  EXPECT_NEAR(S.View.View_Rotation[1], 1.0, 1e-12);  // x turned onto y: column 1 is (0, 1, 0)
  vistrel::Init_View_Matrices(S);
  EXPECT_EQ(S.View.View_Rotation, (std::array<double, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

  // A hidden atom leaves the master list once it is compiled again.
  const auto before = vistrel::Display_Lists(S, vistrel::List_Kind::Atoms);
  ASSERT_EQ(before.master_calls.size(), 2u);
  S.Scene.Atoms[0].hidden = true;
  vistrel::Rebuild_Atom_Master_List(S);
  const auto after = vistrel::Display_Lists(S, vistrel::List_Kind::Atoms);
  EXPECT_EQ(after.master_calls, std::vector<int>{before.objects[1]});
  EXPECT_EQ(after.master_compiled, before.master_compiled + 1);
}

TEST(SceneHelpers, BoxCrossingsAndDeletionsByPosition) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  vistrel::Set_Box_Limits(S, -0.5, 1.5, 0.0, 2.0, 0.25, 0.75);
  const auto c = vistrel::Box_Crossing_Points(S, {0.1, 0.2, 0.3}, {1, 0, 2});
  const vistrel::Vec3 want[6] = {{-0.5, 0.2, 0.3}, {1.5, 0.2, 0.3}, {0, 0, 0}, {0, 0, 0}, {0.1, 0.2, 0.25}, {0.1, 0.2, 0.75}};
  for (int n = 0; n < 6; ++n) EXPECT_EQ(c[n], want[n]) << n;
  vistrel::Set_Cell(S, {2, 3, 4}, {90, 90, 90});
  const vistrel::Vec3 t = vistrel::Lattice_To_Cart(S, 1, -1, 2);
  EXPECT_NEAR(t[0], 2, 1e-4);
  EXPECT_NEAR(t[1], -3, 1e-4);
  EXPECT_NEAR(t[2], 8, 1e-4);

  vistrel::Free_Magnetic_Atoms(S);
  for (const char* l : {"M1", "M2", "M3"}) {
    vistrel::Magnetic_Atom m;
    m.label = l;
    vistrel::Add_Magnetic_Atom(S, m);
  }
  vistrel::Delete_Magnetic_Atom(S, 4);  // past the end: nothing
  vistrel::Delete_Magnetic_Atom(S, 0);
  vistrel::Delete_Magnetic_Atom(S, 2);
  ASSERT_EQ(S.Scene.Magnetic_Atoms.size(), 2u);
  EXPECT_EQ(S.Scene.Magnetic_Atoms[0].label, "M1");
  EXPECT_EQ(S.Scene.Magnetic_Atoms[1].label, "M3");
  vistrel::Free_Polyhedra(S);
  S.Scene.Polyhedron_Rules.resize(2);
  S.Scene.Polyhedron_Rules[1].label = "S1";
  vistrel::Delete_Polyhedron(S, 1);
  ASSERT_EQ(S.Scene.Polyhedron_Rules.size(), 1u);
  EXPECT_EQ(S.Scene.Polyhedron_Rules[0].label, "S1");
  vistrel::Free_Polyhedra(S);
  vistrel::Free_Magnetic_Atoms(S);
}

TEST(ViewRotation, EveryAtomListCompiledAgainOnRequest) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  ASSERT_TRUE(read_scene(S, "rebuild.vzm", "CELL 6 6 6 90 90 90\nSPACEG P 1\nATOM C1 C 0.5 0.5 0.5\nATOM O1 O 0.75 0.5 0.5\n"));
  const Frame frame(200, 200);
  vistrel::Render_Scene(S, {1, 0, 0, 0}, 200, 200);
  const auto before = vistrel::Display_Lists(S, vistrel::List_Kind::Atoms);
  vistrel::Rebuild_All_Atom_Lists(S);
  const auto after = vistrel::Display_Lists(S, vistrel::List_Kind::Atoms);
  EXPECT_EQ(after.compiled, before.compiled + 2);
  EXPECT_EQ(after.objects, before.objects);  // the same list names, compiled again
  vistrel::Render_Scene(S, {1, 0, 0, 0}, 200, 200);  // nothing changed since: nothing compiled
  EXPECT_EQ(vistrel::Display_Lists(S, vistrel::List_Kind::Atoms).compiled, after.compiled);
}

}  // namespace
