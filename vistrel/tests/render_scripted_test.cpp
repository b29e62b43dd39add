// The render pass recorded by the scripted backend: the spheres, bond cylinders and polyhedron
// triangles of a small scene, where the cell places them.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/core/bitmaps.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "platform/scripted/scripted_backend.h"
#include "vistrel/scene.h"

namespace {

using namespace pull_kit;

TEST(RenderPass, AtomsBondsAndPolyhedraInTheRecordedFrame) {
  platform::use_scripted_backend(platform::Script{});
  Reset_Kit();
  Reset_Gl_Kit();
  const std::string path = ::testing::TempDir() + "render.vzm";
  // A carbon atom in the middle of the cell and four oxygen atoms round it at 1.5 A.
  std::ofstream(path) << "CELL 6 6 6 90 90 90\nSPACEG P 1\nATOM C1 C 0.5 0.5 0.5\n"
                         "ATOM O1 O 0.75 0.5 0.5\nATOM O2 O 0.5 0.75 0.5\nATOM O3 O 0.5 0.5 0.75\nATOM O4 O 0.4 0.4 0.4\n"
                         "CONN C O 1.0 1.6\nPOLY C1 EDGE\n";
  ASSERT_TRUE(vistrel::Read_Vst_File(path));
  int bmp = 0;
  WBitmapCreate(bmp, 400, 300);
  WglSelect(Gl_Bitmap, bmp);
  vistrel::Render_Scene({1, 0, 0, 0}, 400, 300);
  const platform::Bitmap* b = platform::find_bitmap(bmp);
  ASSERT_NE(b, nullptr);
  const auto items = b->scene.items(platform::Gl.lists);
  std::vector<platform::Vec3> spheres;
  int cylinders = 0, triangles = 0;
  for (const platform::Gl_Item& i : items) {
    if (i.op->kind == platform::Gl_Op_Kind::Sphere) spheres.push_back(i.centre());
    if (i.op->kind == platform::Gl_Op_Kind::Cylinder) ++cylinders;
    if (i.op->kind == platform::Gl_Op_Kind::Shape && i.op->primitive == platform::Gl_Primitive::Triangles) ++triangles;
  }
  ASSERT_EQ(spheres.size(), 5u);
  // The box centre (3, 3, 3) is the origin of the view: C1 there, O1 1.5 A along x.
  EXPECT_NEAR(spheres[0].x, 0.0, 1e-9);
  EXPECT_NEAR(spheres[1].x, 1.5, 1e-9);
  EXPECT_NEAR(spheres[1].y, 0.0, 1e-9);
  EXPECT_EQ(cylinders, 4 * 2);  // four bonds, each in two halves
  EXPECT_EQ(triangles, 4);      // the tetrahedron of the four oxygen atoms
  WBitmapDestroy(bmp);
}

}  // namespace
