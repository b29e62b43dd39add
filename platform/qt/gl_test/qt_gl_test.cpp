// OpenGL views of the Qt backend on a real (virtual) display: a scene rendered off-screen into
// image files, the view of a window grabbed, and mouse actions in the view as events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QScreen>
#include <QThread>
#include <QWheelEvent>
#include <QWindow>
#include <cstdio>
#include <string>

#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_gl.h"

using namespace platform;
using namespace pull_kit;

namespace {

std::string folder = ".";

// Two spheres of radius 0.8 in a 5 x 4 box: a lit red one on the left, an unlit blue one on the
// right, a black label above them, on a light grey background.
void draw_frame(int sphere) {
  WglClearColour(0.9, 0.9, 0.9, 1);
  WglOrtho(-2.5, 2.5, -2, 2, -10, 10);
  WglClear();
  WglEnable(Gl_Depth_Test);
  WglEnable(Gl_Normalize);
  WglEnable(Gl_Lighting);
  WglEnable(Gl_Light0);
  WglLoadIdentity();
  WglLight(0, Gl_Light_Param::Ambient, {0.05, 0.05, 0.05, 1});
  WglLight(0, Gl_Light_Param::Diffuse, {0.9, 0.9, 0.9, 1});
  WglLight(0, Gl_Light_Param::Position, {0, 0, 50, 0});
  WglMaterial(Gl_Face::Front_And_Back, Gl_Material_Param::Ambient_And_Diffuse, {1, 0, 0, 1});
  WglPushMatrix();
  WglTranslate(-1, 0, 0);
  WglCallList(sphere);
  WglPopMatrix();
  WglDisable(Gl_Lighting);
  WglColour(0, 0, 1);
  WglPushMatrix();
  WglTranslate(1, 0, 0);
  WglCallList(sphere);
  WglPopMatrix();
  WglColour(0, 0, 0);
  WglPushMatrix();
  WglTranslate(0, 1.5, 0);
  WglText("a");
  WglPopMatrix();
  WglSwapBuffers();
}

int sphere_list() {
  const int id = WglGenLists(1);
  WglNewList(id, Gl_Compile);
  WglSphere(0.8, 20, 20);
  WglEndList();
  return id;
}

void start() {
  Windows.clear();
  Events = Event_Queue{};
  Reset_Kit();
  Reset_Gl_Kit();
}

// A quad from (x0, y0) to (x1, y1) at height z, in the current colour.
void rectangle(double x0, double y0, double x1, double y1, double z) {
  WglBegin(Gl_Primitive::Quads);
  for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) WglVertex(x, y, z);
  WglEnd();
}

// The view of the window last opened (a closed window's view may linger hidden).
QOpenGLWidget* shown_view() {
  QOpenGLWidget* view = nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* g = qobject_cast<QOpenGLWidget*>(w); g && g->isVisible()) view = g;
  return view;
}

// The grey (red channel) of a PNG file's pixel.
int png_grey(const std::string& png, QPoint at) { return QImage(QString::fromStdString(png)).pixelColor(at).red(); }

}  // namespace

TEST(QtGl, SceneRenderedOffscreenIntoImageFiles) {
  start();
  const int sphere = sphere_list();
  int bmp = 0;
  WBitmapCreate(bmp, 200, 160);
  WglSelect(Gl_Bitmap, bmp);
  draw_frame(sphere);
  const std::string png = folder + "/gl_spheres.png";
  ASSERT_TRUE(IGrSaveImage(png));
  QImage image(QString::fromStdString(png));
  ASSERT_EQ(image.width(), 200);
  ASSERT_EQ(image.height(), 160);
  // The unlit sphere shows its colour exactly over about pi 32^2 pixels.
  EXPECT_GT(png_colour_count(png, rgb(0, 0, 255), 10), 2500);
  EXPECT_GT(png_colour_count(png, rgb(230, 230, 230), 10), 10000);
  // The lit one is red and shaded: bright in the middle, darker towards its rim.
  EXPECT_GT(png_colour_count(png, rgb(200, 0, 0), 60), 1500);
  const QColor middle = image.pixelColor(60, 80), rim = image.pixelColor(89, 80);
  EXPECT_GT(middle.red(), 220);
  EXPECT_LT(middle.green(), 30);
  EXPECT_LT(rim.red(), middle.red() - 40);
  EXPECT_GT(png_colour_count(png, rgb(0, 0, 0), 60), 5);  // the label

  // The extension chooses the format; the file replaces an older one.
  const std::string bmp_path = folder + "/gl_spheres.bmp";
  ASSERT_TRUE(IGrSaveImage(bmp_path));
  ASSERT_TRUE(IGrSaveImage(bmp_path));
  QImage b;
  ASSERT_TRUE(b.load(QString::fromStdString(bmp_path), "BMP"));
  EXPECT_EQ(b.size(), QSize(200, 160));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(bmp_path + ".tmp")));
  EXPECT_FALSE(IGrSaveImage(folder + "/no-such-folder/x.png"));
  WBitmapDestroy(bmp);
}

TEST(QtGl, WindowViewShowsFramesAndReportsTheMouse) {
  start();
  WindowOpen("OpenGL view", 500, 400);
  WglSelect(Gl_Window, 0);
  const int sphere = sphere_list();
  draw_frame(sphere);
  qt_process_events();
  QOpenGLWidget* view = shown_view();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(WglInfo(1), view->width());
  EXPECT_EQ(WglInfo(2), view->height());
  const std::string png = folder + "/gl_window.png";
  ASSERT_TRUE(save_screenshot(0, png));
  EXPECT_GT(png_colour_count(png, rgb(0, 0, 255), 10), 1000);
  // The label, painted over the frame on the screen.
  const std::string frame = folder + "/gl_window_frame.png";
  ASSERT_TRUE(view->grabFramebuffer().save(QString::fromStdString(frame)));
  EXPECT_GT(png_colour_count(frame, rgb(0, 0, 0), 60), 5);
  // The view as the program sees it, at its own size.
  ASSERT_TRUE(IGrSaveImage(folder + "/gl_view.png"));
  EXPECT_EQ(QImage(QString::fromStdString(folder + "/gl_view.png")).width(), view->width());

  Events = Event_Queue{};
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 20), view->mapToGlobal(QPointF(10, 20)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &press);
  QMouseEvent move(QEvent::MouseMove, QPointF(30, 25), view->mapToGlobal(QPointF(30, 25)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  QWheelEvent wheel(QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);
  int type = 0;
  Win_Message m;
  WMessage(type, m);
  EXPECT_EQ(type, Event_Mouse_Down);
  EXPECT_EQ(m.value, 1);
  EXPECT_EQ(m.win, 0);
  EXPECT_DOUBLE_EQ(m.x, 10);
  EXPECT_DOUBLE_EQ(m.y, 20);
  WMessage(type, m);
  EXPECT_EQ(type, Event_Mouse_Move);
  EXPECT_DOUBLE_EQ(m.x, 30);
  WMessage(type, m);
  EXPECT_EQ(type, Event_Mouse_Down);
  EXPECT_EQ(m.value, 5);  // a step towards the user
  close_window(0);
}

TEST(QtGl, HardcopyOfTheViewIsShadedAndBlendedAsTheScreen) {
  start();
  WindowOpen("OpenGL view", 400, 320);
  WglSelect(Gl_Window, 0);
  const int sphere = sphere_list();
  // The lit sphere of draw_frame, smoothly shaded, behind a half-transparent blue pane over its
  // right half.
  WglClearColour(0.9, 0.9, 0.9, 1);
  WglOrtho(-2.5, 2.5, -2, 2, -10, 10);
  WglClear();
  WglEnable(Gl_Depth_Test);
  WglEnable(Gl_Normalize);
  WglEnable(Gl_Lighting);
  WglEnable(Gl_Light0);
  WglShadeModel(true);
  WglLoadIdentity();
  WglLight(0, Gl_Light_Param::Ambient, {0.05, 0.05, 0.05, 1});
  WglLight(0, Gl_Light_Param::Diffuse, {0.9, 0.9, 0.9, 1});
  WglLight(0, Gl_Light_Param::Position, {0, 0, 50, 0});
  WglMaterial(Gl_Face::Front_And_Back, Gl_Material_Param::Ambient_And_Diffuse, {1, 0, 0, 1});
  WglCallList(sphere);
  WglDisable(Gl_Lighting);
  WglEnable(Gl_Blend);
  WglColour(0, 0, 1, 0.5);
  rectangle(0, -1.5, 1.5, 1.5, 2);
  WglDisable(Gl_Blend);
  WglSwapBuffers();
  qt_process_events();
  QOpenGLWidget* view = shown_view();
  ASSERT_NE(view, nullptr);
  const QImage screen = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  ASSERT_TRUE(screen.save(QString::fromStdString(folder + "/gl_hardcopy_screen.png")));

  const std::string png = folder + "/gl_hardcopy.png";
  IGrHardCopySelect(1, 6);
  IGrHardCopyOptions(1, screen.width());
  IGrHardCopyOptions(2, screen.height());
  IGrHardCopy(png);
  IGrHardCopy("S");
  const QImage page = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(page.size(), screen.size());
  // Pixel by pixel the page shows what the screen shows, but along the outlines: shades that
  // run across the sphere's facets, and the sphere through the pane (about (128, 0, 128) at its
  // middle, not the pane's blue).
  int far_off = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor a = page.pixelColor(x, y), b = screen.pixelColor(x, y);
      if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24) ++far_off;
    }
  EXPECT_LT(far_off, page.width() * page.height() / 50);
  const QColor through = page.pixelColor(page.width() / 2 + 8, page.height() / 2);
  EXPECT_GT(through.red(), 90);
  EXPECT_GT(through.blue(), 90);
  close_window(0);
}

// A black quad over the middle of a white view, drawn as the case says, shows the same grey
// wherever the view is seen: on the X screen, in the window's picture, in the view's image and on
// its hardcopy page. Source-alpha blending of black at alpha 0.5 over white gives 128; the white
// around it stays white also where it was cleared with alpha 0.
TEST(QtGl, TranslucentQuadShowsOneGreyOnScreenInImagesAndOnThePage) {
  struct Case {
    double clear_alpha;
    bool blend;
    int grey;
  };
  for (const Case c : {Case{1, true, 128}, Case{0, true, 128}, Case{1, false, 0}}) {
    SCOPED_TRACE(testing::Message() << "clear alpha " << c.clear_alpha << (c.blend ? ", blended" : ", not blended"));
    start();
    WindowOpen("OpenGL view", 240, 200);
    WglSelect(Gl_Window, 0);
    WglClearColour(1, 1, 1, c.clear_alpha);
    WglOrtho(-1, 1, -1, 1, -10, 10);
    WglClear();
    WglLoadIdentity();
    if (c.blend) WglEnable(Gl_Blend);
    WglColour(0, 0, 0, 0.5);
    rectangle(-0.5, -0.5, 0.5, 0.5, 0);
    WglDisable(Gl_Blend);
    WglSwapBuffers();
    qt_process_events();
    QOpenGLWidget* view = shown_view();
    ASSERT_NE(view, nullptr);
    QWindow* window = view->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 200 && !window->isExposed(); ++i) qt_process_events();
    for (int i = 0; i < 5; ++i) qt_process_events();
    const QPoint middle(view->width() / 2, view->height() / 2), corner(4, 4);

    // The X screen itself. On a busy machine the X server may show the window's content a
    // little after the events are processed: the screen is read again until the view's cleared
    // corner has arrived there, for up to two seconds.
    QImage screen = window->screen()->grabWindow(0).toImage();
    for (int i = 0; i < 40 && screen.pixelColor(view->mapToGlobal(corner)).red() < 254; ++i) {
      QThread::msleep(50);
      qt_process_events();
      screen = window->screen()->grabWindow(0).toImage();
    }
    EXPECT_NEAR(screen.pixelColor(view->mapToGlobal(middle)).red(), c.grey, 1) << "screen";
    EXPECT_NEAR(screen.pixelColor(view->mapToGlobal(corner)).red(), 255, 1) << "screen";
    // The window's picture, as the bitmap driver writes it.
    const std::string shot = folder + "/gl_translucent_window.png";
    ASSERT_TRUE(save_screenshot(0, shot));
    const QPoint in_window = view->mapTo(view->window(), middle);
    EXPECT_NEAR(png_grey(shot, in_window), c.grey, 1) << "window picture";
    EXPECT_NEAR(png_grey(shot, view->mapTo(view->window(), corner)), 255, 1) << "window picture";
    // The view's image.
    const std::string image = folder + "/gl_translucent_view.png";
    ASSERT_TRUE(IGrSaveImage(image));
    EXPECT_NEAR(png_grey(image, middle), c.grey, 1) << "view image";
    EXPECT_NEAR(png_grey(image, corner), 255, 1) << "view image";
    // The hardcopy page of the view, at the view's size.
    const std::string page = folder + "/gl_translucent_page.png";
    IGrHardCopySelect(1, 6);
    IGrHardCopyOptions(1, view->width());
    IGrHardCopyOptions(2, view->height());
    IGrHardCopy(page);
    IGrHardCopy("S");
    EXPECT_NEAR(png_grey(page, middle), c.grey, 1) << "hardcopy";
    EXPECT_NEAR(png_grey(page, corner), 255, 1) << "hardcopy";
    close_window(0);
    for (const std::string& f : {shot, image, page}) std::remove(f.c_str());
  }
}

TEST(QtGl, ModelStoreRenderedByMethod) {
  start();
  // One square facet facing the observer and a rod beside it.
  W3dNew(100, 100, 30);
  W3dVertices({-1, 1, 1, -1}, {-1, -1, 1, 1}, {0, 0, 0, 0});
  W3dFacet({1, 2, 3, 4, 1}, 1);
  W3dMaterial(1, rgb(160, 50, 192));
  W3dColour(rgb(0, 0, 0));
  W3dObserver(0, 0, 10);
  W3dLight(0, 0, 10);
  int bmp = 0;
  WBitmapCreate(bmp, 160, 120);
  WglSelect(Gl_Bitmap, bmp);
  W3dRender(Render_Solid_Unlit);
  WglSwapBuffers();
  const std::string png = folder + "/gl_model_unlit.png";
  ASSERT_TRUE(IGrSaveImage(png));
  EXPECT_GT(png_colour_count(png, rgb(160, 50, 192), 6), 1500);
  EXPECT_GT(png_colour_count(png, rgb(192, 192, 192), 6), 5000);
  // Wireframe: only the edges, in the edge colour.
  W3dRender(Render_Wireframe);
  WglSwapBuffers();
  ASSERT_TRUE(IGrSaveImage(png));
  EXPECT_EQ(png_colour_count(png, rgb(160, 50, 192), 6), 0);
  EXPECT_GT(png_colour_count(png, rgb(0, 0, 0), 30), 100);
  // Lit: the facet faces the light and shows a colour near its material's.
  W3dRender(Render_Gouraud);
  WglSwapBuffers();
  ASSERT_TRUE(IGrSaveImage(png));
  EXPECT_GT(png_colour_count(png, rgb(160, 50, 192), 60), 1500);
  WBitmapDestroy(bmp);
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc > 1) folder = argv[1];
  use_qt_backend(argc, argv);
  if (!gl_context_available()) {
    std::printf("no OpenGL context with the fixed-function pipeline can be made here; OpenGL view test skipped\n");
    return 77;
  }
  return RUN_ALL_TESTS();
}
