// Screenshots of the viewer's render pass under a virtual display: PbSO4 with its SO4 tetrahedra
// and the magnetic structure of MnO, from the structure files the refinement program writes.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_gl.h"
#include "tests/program_test_support.h"
#include "platform/core/backend.h"
#include "platform/core/resources.h"
#include "vistrel/scene.h"
#include "vistrel/state.h"
#include <memory>
#include "vistrel/view/dialogs.h"
#include "vistrel/view/shell.h"

namespace {

using namespace program_tests;
using namespace pull_kit;

std::string folder = ".";

// Pixels within tolerance of the colour (r, g, b) in 0..255.
int colour_count(const QImage& image, int r, int g, int b, int tolerance) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance && std::abs(c.blue() - b) <= tolerance) ++n;
    }
  return n;
}

QImage render(vistrel::Vistrel_State& S, const std::string& file, const vistrel::Quaternion& view, const std::string& png) {
  int bmp = 0;
  WBitmapCreate(bmp, 640, 480);
  WglSelect(Gl_Bitmap, bmp);
  vistrel::Render_Scene(S, view, 640, 480);
  EXPECT_TRUE(IGrSaveImage(folder + "/" + png)) << file;
  WBitmapDestroy(bmp);
  return QImage(QString::fromStdString(folder + "/" + png));
}

TEST(VistrelScreens, PbSO4WithSulphateTetrahedra) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const fs::path dir = scratch("vistrel_smoke_pbso4");
  ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
  ASSERT_EQ(run_program(dir, {"pbso4", "PBSO4.XRA"}).status, 0);
  write_text(dir / "tetrahedra.vzm", read_file(dir / "pbso41.vzm") +
                                         "BKG 1 1 1 1\nCONN S O 1.3 1.7 RADIUS 0.5\nPOLY S EDGE COLOR 0.95 0.85 0.1 0.8\n");
  vistrel::Quaternion view{};
  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "tetrahedra.vzm").string(), &view));
  ASSERT_EQ(S.Scene.Polyhedron_Rules.size(), 1u);
  view = vistrel::Quat_Multiply(vistrel::Quat_From_Angle_Axis(-20, {1, 0, 0}), vistrel::Quat_From_Angle_Axis(30, {0, 1, 0}));
  const QImage image = render(S, "tetrahedra.vzm", view, "vistrel_pbso4.png");
  ASSERT_EQ(image.width(), 640);
  EXPECT_GT(640 * 480 - colour_count(image, 255, 255, 255, 3), 640 * 480 / 40);  // the scene drawn in the view
  EXPECT_GT(colour_count(image, 230, 210, 30, 70), 500);                  // yellow tetrahedra
}

TEST(VistrelScreens, MnOMagneticStructure) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const fs::path dir = scratch("vistrel_smoke_mno");
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "mno_magnetic";
  for (const char* f : {"mnosim.pcr", "mnofit.pcr"}) fs::copy_file(example / f, dir / f);
  ASSERT_EQ(run_program(dir, {"mnosim"}).status, 0);
  ASSERT_EQ(run_program(dir, {"mnofit", "mnosim.sim"}).status, 0);
  write_text(dir / "magnetic.vzm", "BKG 1 1 1 1\n" + read_file(dir / "mnofit2.vzm"));
  vistrel::Quaternion view{};
  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "magnetic.vzm").string(), &view));
  ASSERT_EQ(S.Scene.Magnetic_Atoms.size(), 1u);
  EXPECT_FALSE(vistrel::Magnetic_Moments(S, S.Scene.Magnetic_Atoms[0]).empty());
  view = vistrel::Quat_Multiply(vistrel::Quat_From_Angle_Axis(-25, {1, 0, 0}), vistrel::Quat_From_Angle_Axis(35, {0, 1, 0}));
  const QImage image = render(S, "magnetic.vzm", view, "vistrel_mno_magnetic.png");
  ASSERT_EQ(image.width(), 640);
  EXPECT_GT(colour_count(image, 173, 18, 173, 80), 500);  // the manganese arrows
}

// The saved image stands the right way up: with the identity view an atom near the top of the
// cell (y = 0.8, b up; its image at -0.2 is outside the box) lies in the upper half of the picture.
TEST(VistrelScreens, ImageIsUpright) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const fs::path dir = scratch("vistrel_smoke_upright");
  write_text(dir / "upright.vzm", "BKG 1 1 1 1\nCELL 5 5 5 90 90 90\nSPACEG P 1\nATOM Cu1 Cu 0.5 0.8 0.5 COLOR 0 0 1 1\n");
  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "upright.vzm").string()));
  S.Scene.Axes->hidden = true;
  const QImage image = render(S, "upright.vzm", {1, 0, 0, 0}, "vistrel_upright.png");
  S.Scene.Axes->hidden = false;
  ASSERT_EQ(image.height(), 480);
  int upper = 0, lower = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.blue() > 120 && c.red() < 80 && c.green() < 80) ++(y < image.height() / 2 ? upper : lower);
    }
  EXPECT_GT(upper, 100);
  EXPECT_EQ(lower, 0);
}

// Rock salt edited through the dialogs' handlers: Cl radius and a colour of its own from the
// Display tab's track bars, the box doubled along x, and a CONN rule Na-Cl inserted.
TEST(VistrelScreens, RockSaltEditedThroughTheDialogs) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const fs::path dir = scratch("vistrel_smoke_dialogs");
  write_text(dir / "nacl.vzm",
             "BKG 1 1 1 1\nCELL 5.64 5.64 5.64 90 90 90\nSPACEG F m -3 m\nATOM Na1 Na 0 0 0 RADIUS 0.8\n"
             "ATOM Cl1 Cl 0.5 0.5 0.5\n");
  platform::Resources = {};
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/vistrel.res", platform::Resources));
  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "nacl.vzm").string()));
  vistrel::Load_Dialogs(S);
  bool continuous = false;
  WDialogSelect(114);  // Cl1, the last atom, is selected
  WDialogPutReal(1103, 1.4);
  vistrel::On_Field_Changed(S, 114, 1103, continuous);
  WDialogSelect(114);
  WDialogPutRadioButton(1108);
  vistrel::On_Field_Changed(S, 114, 1108, continuous);
  WDialogSelect(114);
  const std::pair<int, int> bars[] = {{1124, 10}, {1125, 75}, {1126, 20}, {1105, 100}};
  for (const auto& [bar, value] : bars) WDialogPutTrackBar(bar, value);
  vistrel::On_Field_Changed(S, 114, 1124, continuous);
  WDialogSelect(103);
  WDialogPutReal(1017, 2.15);
  vistrel::On_Field_Changed(S, 103, 1017, continuous);
  WDialogSelect(112);
  WDialogPutMenu(1139, vistrel::Bond_Rule_Names(S), 1, 1);  // "-New bond-"
  vistrel::On_Field_Changed(S, 112, 1139, continuous);
  WDialogSelect(115);
  WDialogPutString(1168, "Na");
  WDialogPutString(1169, "Cl");
  WDialogPutReal(1149, 2.5);
  WDialogPutReal(1150, 3.0);
  WDialogSelect(116);
  WDialogPutReal(1156, 0.8);
  vistrel::On_Push_Button(S, 112, 1142, continuous);
  ASSERT_EQ(S.Scene.Bond_Rules.size(), 1u);
  ASSERT_FALSE(S.Scene.Atoms[1].colour_from_element);
  const vistrel::Quaternion view = vistrel::Quat_Multiply(vistrel::Quat_From_Angle_Axis(-20, {1, 0, 0}),
                                                          vistrel::Quat_From_Angle_Axis(25, {0, 1, 0}));
  const QImage image = render(S, "nacl.vzm", view, "vistrel_nacl_edited.png");
  ASSERT_EQ(image.width(), 640);
  EXPECT_GT(colour_count(image, 25, 190, 50, 60), 2000);  // the green chlorine atoms
  // The atom dialog on its Display tab (Cl1's own colour) and the bond dialog after the edits.
  WindowOpen("Vistrel Ver-2.0", 400, 300);
  WDialogSelect(107);
  WDialogSetTab(1072, 114);
  for (const auto& [dialog, png] : {std::pair{107, "vistrel_atoms_dialog.png"}, std::pair{112, "vistrel_bonds_dialog.png"}}) {
    WDialogSelect(dialog);
    WDialogShow(-1, -1, 0, Modeless);
    platform::qt_process_events();
    const std::string path = folder + "/" + png;
    ASSERT_TRUE(platform::qt_save_dialog_screenshot(dialog, path)) << png;
    EXPECT_GT(platform::png_colour_count(path, platform::rgb(0, 0, 0), 60), 100) << png;  // its texts
  }
}

TEST(VistrelScreens, SplashViewBarAndToolBarPictures) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  platform::Resources = {};
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/vistrel.res", platform::Resources));
  WindowOpen("Vistrel Ver-2.0", 640, 480, 30001);
  WMenu(30001);
  WMenuToolbar(30102, 1);
  WMenuToolbar(30101, 2);
  vistrel::Load_Dialogs(S);
  // The splash picture: the gold centre atom and the red corner atoms of its drawing.
  WDialogSelect(119);
  WDialogShow(20, 20, 0, Modeless);
  platform::qt_process_events();
  const std::string splash = folder + "/vistrel_splash.png";
  ASSERT_TRUE(platform::qt_save_dialog_screenshot(119, splash));
  EXPECT_GT(platform::png_colour_count(splash, platform::rgb(0xF0, 0xC0, 0x20), 40), 100);
  EXPECT_GT(platform::png_colour_count(splash, platform::rgb(0xE0, 0x30, 0x20), 40), 300);
  WDialogHide();
  // The view bar, a part of the main window above the drawing: the pictures of the mouse modes
  // and of re-centring in place of their texts.
  WDialogLoad(101);
  WDialogSelect(101);
  WDialogShowInMainWindow();
  platform::qt_process_events();
  const std::string bar = folder + "/vistrel_view_bar.png";
  ASSERT_TRUE(platform::qt_save_dialog_screenshot(101, bar));
  EXPECT_GT(platform::png_colour_count(bar, platform::rgb(0x10, 0x40, 0xD0), 40), 10);  // the blue rotation arrow
  // The main window holds the view bar (its blue arrow) under its two tool bars with their
  // pictures (the red crosses of the hide buttons).
  platform::qt_process_events();
  const std::string bars = folder + "/vistrel_toolbars.png";
  ASSERT_TRUE(platform::save_screenshot(0, bars));
  EXPECT_GT(platform::png_colour_count(bars, platform::rgb(0xD0, 0x10, 0x10), 40), 50);
  EXPECT_GT(platform::png_colour_count(bars, platform::rgb(0x10, 0x40, 0xD0), 40), 10);
  // The rock salt scene drawn into the bar's drawing field, below its controls.
  const fs::path dir = scratch("vistrel_smoke_window");
  write_text(dir / "nacl.vzm", "CELL 5.64 5.64 5.64 90 90 90\nSPACEG F m -3 m\nATOM Na1 Na 0 0 0\nATOM Cl1 Cl 0.5 0.5 0.5\n");
  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "nacl.vzm").string()));
  WDialogSelect(101);
  WglSelect(Gl_Dialog_Field, 1001);
  vistrel::Render_Scene(S, vistrel::Quat_From_Angle_Axis(20, {1, 1, 0}), 640, 380);
  platform::qt_process_events();
  const std::string whole = folder + "/vistrel_window.png";
  ASSERT_TRUE(platform::save_screenshot(0, whole));
  // The bar's blue rotation arrow (at the left, under the tool bars), and the green chlorine
  // atoms below it.
  const QImage shot(QString::fromStdString(whole));
  int arrow_bottom = -1;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < 60; ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (std::abs(c.red() - 0x10) <= 40 && std::abs(c.green() - 0x40) <= 40 && std::abs(c.blue() - 0xD0) <= 40) arrow_bottom = y;
    }
  int green_below = 0;
  for (int y = arrow_bottom + 1; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.green() > 150 && c.red() < 90 && c.blue() < 90) ++green_below;
    }
  EXPECT_GT(arrow_bottom, 40);
  EXPECT_GT(green_below, 1000);
  WDialogHide();
}

// The drawing area is field 1001 of the view bar, and it spans the main window under the bar's
// controls, however much wider than the bar the window is.
TEST(VistrelScreens, DrawingAreaIsAFieldOfTheViewBarSpanningTheWindow) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  platform::Resources = {};
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/vistrel.res", platform::Resources));
  WindowOpen("Vistrel Ver-2.0", 1100, 700, 30001);
  WMenu(30001);
  vistrel::Load_Dialogs(S);
  WDialogLoad(101);
  WDialogSelect(101);
  WDialogShowInMainWindow();
  WglSelect(Gl_Dialog_Field, 1001);
  WDialogPutString(1006, "wide.vzm");  // a change of the bar keeps it across the window
  vistrel::Render_Scene(S, {1, 0, 0, 0}, 1100, 600);
  for (int i = 0; i < 5; ++i) platform::qt_process_events();
  EXPECT_GE(WglInfo(1), 1050);
  EXPECT_GT(WglInfo(2), 400);
  QWidget* field = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (QWidget* f = top->findChild<QWidget*>("field_1001"); f && f->isVisible()) field = f;
  ASSERT_NE(field, nullptr);
  std::vector<QWidget*> views;
  for (QWidget* w : field->findChildren<QWidget*>())
    if (w->inherits("QOpenGLWidget")) views.push_back(w);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0]->width(), WglInfo(1));
  EXPECT_EQ(views[0]->height(), WglInfo(2));
  // Below the bar's controls: the file name field lies above the drawing.
  QWidget* name = field->parentWidget()->findChild<QWidget*>("field_1006");
  ASSERT_NE(name, nullptr);
  EXPECT_LE(name->geometry().bottom(), field->geometry().top());
  ASSERT_TRUE(platform::save_screenshot(0, folder + "/vistrel_drawing_field.png"));
  WDialogHide();
  // The bar gone, the drawing is the window's own view again.
  vistrel::Render_Scene(S, {1, 0, 0, 0}, 1100, 600);
  for (int i = 0; i < 5; ++i) platform::qt_process_events();
  EXPECT_GE(WglInfo(1), 1050);
}

// The program's own loop with continuous reading ticked in the view bar: the picture follows a
// file that another program rewrites, with no message coming in meanwhile.
TEST(VistrelScreens, ContinuousReadingFollowsAFileRewrittenByAnotherProgram) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const fs::path dir = scratch("vistrel_smoke_continuous");
  const fs::path file = dir / "moving.vzm";
  const std::string cell = "CELL 6 6 6 90 90 90\nBKG 1 1 1 1\n";
  write_text(file, cell + "ATOM Fe1 Fe 0.5 0.5 0.5\n");
  platform::Resources = {};
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/vistrel.res", platform::Resources));
  int step = 0, ticks = 0;
  std::string shown;
  std::size_t atoms_seen = 0;
  double x_max = 0;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    ++ticks;
    if (step == 0) {
      // The user ticks the box of the view bar.
      for (QWidget* top : QApplication::topLevelWidgets())
        for (QCheckBox* c : top->findChildren<QCheckBox*>("field_1208"))
          if (c->isVisible()) {
            c->click();
            step = 1, ticks = 0;
          }
    } else if (step == 1 && ticks > 3) {
      // The user types a wider x range into the box-limits dialog; the re-read keeps it.
      pull_kit::WDialogSelect(103);
      pull_kit::WDialogPutReal(1017, 2.0);
      // Another program writes the file anew: an oxygen atom beside the iron.
      write_text(dir / "moving.tmp", cell + "ATOM Fe1 Fe 0.5 0.5 0.5\nATOM O1 O 0.8 0.5 0.5\n");
      fs::rename(dir / "moving.tmp", file);
      step = 2, ticks = 0;
    } else if (step == 2 && (S.Scene.Atoms.size() == 2 || ticks > 100)) {
      atoms_seen = S.Scene.Atoms.size();
      if (S.Scene.Box) x_max = (*S.Scene.Box)[1];
      for (QWidget* top : QApplication::topLevelWidgets())
        for (QLineEdit* e : top->findChildren<QLineEdit*>("field_1006"))
          if (e->isVisible()) shown = e->text().toStdString();
      platform::save_screenshot(0, folder + "/vistrel_continuous.png");
      platform::Events.push(platform::Event{platform::Event_Close_Request});
      step = 3;
    } else if (ticks > 300) {
      platform::Events.push(platform::Event{platform::Event_Close_Request});
    }
  });
  driver.start(100);
  EXPECT_EQ(vistrel::Main_Viewer(S, {file.string()}), 0);
  driver.stop();
  EXPECT_EQ(step, 3);
  EXPECT_EQ(atoms_seen, 2u);
  EXPECT_DOUBLE_EQ(x_max, 2.0);
  EXPECT_EQ(shown, "READ CONTINUOUS");
  // The red oxygen atom drawn beside the iron.
  const QImage shot(QString::fromStdString(folder + "/vistrel_continuous.png"));
  EXPECT_GT(colour_count(shot, 230, 20, 20, 80), 200);
}

// Without an OpenGL context (the offscreen platform) the window opens and its drawing area says
// why it shows no scene, and the program goes on taking events instead of crashing.
TEST(VistrelWithoutOpenGl, DrawingAreaShowsAMessage) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  if (platform::gl_context_available()) GTEST_SKIP() << "an OpenGL context can be made here";
  platform::Resources = {};
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/vistrel.res", platform::Resources));
  WindowOpen("Vistrel Ver-2.0", 640, 480, 30001);
  WMenu(30001);
  vistrel::Load_Dialogs(S);
  WDialogLoad(101);
  WDialogSelect(101);
  WDialogShowInMainWindow();
  WglSelect(Gl_Window, 0);
  vistrel::Render_Scene(S, {1, 0, 0, 0}, 640, 380);
  for (int i = 0; i < 5; ++i) platform::qt_process_events();
  int shown = 0;
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QLabel* l : top->findChildren<QLabel*>("gl_unavailable"))
      if (l->isVisible() && l->text().toStdString() == platform::Gl_Unavailable_Text) ++shown;
  EXPECT_EQ(shown, 1);
  vistrel::Render_Scene(S, {1, 0, 0, 0}, 640, 380);
  platform::qt_process_events();
  EXPECT_TRUE(platform::save_screenshot(0, folder + "/vistrel_without_gl.png"));
}

}  // namespace

// vistrel_smoke [folder for the images] [--without-gl]: with --without-gl only the test of a
// display without OpenGL runs, and its result is the exit status.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  bool without_gl = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--without-gl")
      without_gl = true;
    else
      folder = argv[i];
  }
  platform::use_qt_backend(argc, argv);
  if (without_gl) {
    GTEST_FLAG_SET(filter, "VistrelWithoutOpenGl.*");
    return RUN_ALL_TESTS();
  }
  if (!platform::gl_context_available()) {
    std::printf("no OpenGL context with the fixed-function pipeline can be made here; screenshots skipped\n");
    return 77;
  }
  return RUN_ALL_TESTS();
}
