#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/core/hardcopy.h"
#include "platform/core/hardcopy_3d.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "qt_test_helpers.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct Qt_Hardcopy_3D : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("ksx_qt_hardcopy_3d_" + std::to_string(::getpid()));
  void SetUp() override {
    start_qt_backend();
    pull_kit::Reset_Gl_Kit();
    fs::create_directories(dir);
    // A red cube from -1 to 1 in the model window, seen from (6, 4, 8); no OpenGL context is
    // needed for its hardcopy.
    pull_kit::WindowOpen("Model 3D", 400, 300);
    pull_kit::IGrUnits(0, 0, 1200, 800);
    pull_kit::W3dNew(8, 6, 1);
    pull_kit::W3dVertices({-1, 1, 1, -1, -1, 1, 1, -1}, {-1, -1, 1, 1, -1, -1, 1, 1}, {-1, -1, -1, -1, 1, 1, 1, 1});
    pull_kit::W3dMaterial(1, rgb(255, 0, 0));
    for (const std::vector<int>& f : {std::vector<int>{2, 3, 7, 6}, {1, 5, 8, 4}, {4, 8, 7, 3}, {1, 2, 6, 5}, {5, 6, 7, 8}, {1, 4, 3, 2}})
      pull_kit::W3dFacet(f, 1);
    pull_kit::W3dObserver(6, 4, 8);
  }
  void TearDown() override {
    close_window(0);
    fs::remove_all(dir);
  }
  // A PNG hardcopy of the model by method, with a blue title on top.
  QImage png(int method, const std::string& name) {
    const std::string path = (dir / name).string();
    pull_kit::IGrHardCopySelect(1, 6);
    pull_kit::IGrHardCopyOptions(1, 400);
    pull_kit::IGrHardCopyOptions(2, 300);
    pull_kit::IGrHardCopy(path);
    pull_kit::W3dRender(method);
    pull_kit::IGrColour(rgb(0, 0, 255));
    pull_kit::IGrCharOut(900, 760, "Graviel 2.0");
    pull_kit::IGrHardCopy("S");
    EXPECT_TRUE(pull_kit::Hardcopy_Written());
    return QImage(QString::fromStdString(path));
  }
  // Pixel of a model point on the 400 x 300 page.
  QPoint pixel(Vec3 p) {
    Gl_Recorder gl;
    render_model(pull_kit::Model_3D(), Render_Wireframe, gl);
    const Vec3 q = *gl.camera.project(p, 400, 300);
    return {int(q.x), int(q.y)};
  }
};

int count(const QImage& image, QColor want, int tolerance) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
    }
  return n;
}

}  // namespace

TEST_F(Qt_Hardcopy_3D, PngPageOfTheModel) {
  const QImage solid = png(Render_Solid_Unlit, "solid.png");
  ASSERT_EQ(solid.size(), QSize(400, 300));
  EXPECT_EQ(solid.pixelColor(3, 297), QColor(192, 192, 192));  // the background
  EXPECT_EQ(solid.pixelColor(200, 150), QColor(255, 0, 0));    // the cube at the centre
  EXPECT_GT(count(solid, QColor(0, 0, 255), 60), 10);          // the title on top
  // The title lies near the top of the page, where the background was.
  int top_blue = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 290; x < 400; ++x) top_blue += solid.pixelColor(x, y).blue() > 200 && solid.pixelColor(x, y).red() < 120;
  EXPECT_GT(top_blue, 10);

  // The back corner: its edges show in the wireframe, the near faces hide them with hidden lines.
  const QPoint corner = pixel({-1, -1, -1});
  const QImage wire = png(Render_Wireframe, "wire.png");
  const QImage hidden = png(Render_Hidden_Lines, "hidden.png");
  EXPECT_LT(wire.pixelColor(corner).lightness(), 120);
  EXPECT_EQ(hidden.pixelColor(corner), QColor(192, 192, 192));
  // Lit flat: the faces take three shades of red, none brighter than the material.
  const QImage flat = png(Render_Flat, "flat.png");
  EXPECT_EQ(flat.pixelColor(200, 150).green(), 0);
  EXPECT_GT(flat.pixelColor(200, 150).red(), 40);
}

TEST_F(Qt_Hardcopy_3D, PrintOfTheModelGoesToAPdfFile) {
  start_hardcopy_3d(0, 400, 300);
  ASSERT_TRUE(render_model_hardcopy(pull_kit::Model_3D(), Render_Gouraud));
  Hardcopy_Request r;
  r.picture = end_hardcopy_3d();
  ASSERT_TRUE(r.picture);
  r.format = Hardcopy_Format::Printer;
  r.print.title = "Model 3D";
  r.print.dialog = false;
  r.print.pdf_path = (dir / "model.pdf").string();
  ASSERT_TRUE(hardcopy(0, r));
  std::ifstream in(r.print.pdf_path, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  EXPECT_GT(fs::file_size(r.print.pdf_path), 1000u);
}
