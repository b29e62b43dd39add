#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolBar>
#include <filesystem>
#include <unistd.h>

#include "platform/qt/qt_parts.h"
#include "qt_test_helpers.h"
#include "tests/scratch_folders.h"

using namespace platform;
using namespace pull_kit;
namespace fs = std::filesystem;

namespace {

const char* Fixture = R"(
bitmaps
  1 "red.png"
  2 standard open
  3 "missing.png"
  4 standard print
end
menu 30001
  popup "&Editor" id 40002
    item 40023 "PCR File"
  end
end
toolbar 30102 size 24 24
  button 101 "Open" standard 8
  button 102 "Red" bitmap 1
  button 103 "Gone" bitmap 3
  button 104 "Undefined" bitmap 99
  button 105 "Print" bitmap 4
  button 106 "Preview" standard 10
  button 107 "Find" standard find
  button 108 "Save" standard save
  button 109 "Delete" standard 6
end
dialog 147 "Playing control" size 200 100
  button 1348 "Play" bitmap 1 at 5 5 size 30 20
  button 1351 "Exit" bitmap 3 at 40 5 size 30 20
  picture 1287 at 80 5 size 40 40
  integer 102 "1" at 5 40 size 30 12 range 1 5 spin step 2
  trackbar 103 at 5 60 size 60 14 range 0 40 step 3
  check 1208 "Continuous" bitmap 1 at 130 5 size 36 16
end
)";

// A scratch folder holding the resource file's neighbour red.png (12 x 12, pure red).
std::string scratch_folder() {
  const fs::path dir = scratch_folders::make(fs::temp_directory_path() / ("ksx_qt_images_" + std::to_string(getpid())));
  QImage red(12, 12, QImage::Format_RGB32);
  red.fill(QColor(255, 0, 0));
  EXPECT_TRUE(red.save(QString::fromStdString((dir / "red.png").string()), "PNG"));
  return dir.string();
}

void start(const std::string& dir) {
  start_qt_backend();
  ASSERT_TRUE(parse_resources(Fixture, dir + "/images.res", Resources)) << Resource_Error_Text;
}

int pixels_of(QWidget* w, QColor colour) {
  const QImage image = w->grab().toImage();
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == colour) ++n;
  return n;
}

int red_pixels(QWidget* w) { return pixels_of(w, QColor(255, 0, 0)); }

// Pixels unlike the widget's corner pixel (its background).
int drawn_pixels(QWidget* w) {
  const QImage image = w->grab().toImage();
  const QColor back = image.pixelColor(0, 0);
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) != back) ++n;
  return n;
}

}  // namespace

// Picture buttons and picture fields show their bitmaps (an image file beside the resource
// file); a bitmap whose file is missing leaves the button's text; the resource's steps and the
// program's reach the spinner and the track bar.
TEST(QtImages, PictureButtonsFieldsAndSteps) {
  const std::string dir = scratch_folder();
  start(dir);
  ASSERT_TRUE(WDialogLoad(147));
  WDialogShow(-1, -1, 0, Modeless);
  QWidget* dlg = qt_parts::dialog_widget(147);
  ASSERT_NE(dlg, nullptr);
  qt_process_events();

  auto* play = dlg->findChild<QPushButton*>("field_1348");
  auto* exit = dlg->findChild<QPushButton*>("field_1351");
  ASSERT_TRUE(play && exit);
  EXPECT_TRUE(play->text().isEmpty());
  EXPECT_EQ(play->iconSize(), QSize(12, 12));
  EXPECT_GE(red_pixels(play), 100);
  EXPECT_EQ(exit->text(), "Exit");
  EXPECT_TRUE(exit->icon().isNull());
  // A check box with a bitmap shows it beside its mark, its text as the tip.
  auto* check = dlg->findChild<QCheckBox*>("field_1208");
  ASSERT_NE(check, nullptr);
  EXPECT_FALSE(check->icon().isNull());
  EXPECT_TRUE(check->text().isEmpty());
  EXPECT_EQ(check->toolTip(), "Continuous");

  QWidget* picture = dlg->findChild<QWidget*>("field_1287");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(red_pixels(picture), 0);
  WDialogPutImage(1287, 1);
  EXPECT_EQ(red_pixels(picture), 144);
  WDialogPutImage(1287, 3);  // missing file: nothing shown, no crash
  EXPECT_EQ(red_pixels(picture), 0);

  auto* spin = dlg->findChild<QSpinBox*>("field_102");
  auto* track = dlg->findChild<QSlider*>("field_103");
  ASSERT_TRUE(spin && track);
  EXPECT_EQ(spin->singleStep(), 2);
  EXPECT_EQ(track->singleStep(), 3);
  EXPECT_EQ(track->pageStep(), 10);
  WDialogSpinnerStep(102, 1, 4);
  WDialogSpinnerStep(103, 2, 8);
  EXPECT_EQ(spin->singleStep(), 1);
  EXPECT_EQ(track->singleStep(), 2);
  EXPECT_EQ(track->pageStep(), 8);
  WDialogUnload();
  fs::remove_all(dir);
}

// Tool-bar buttons show standard images (the style's, or drawn) and image files; texts stand in
// for a missing file or an undefined bitmap. A popup is greyed and enabled by its number.
TEST(QtImages, ToolbarImagesAndGreyedPopups) {
  const std::string dir = scratch_folder();
  start(dir);
  WindowOpen("Editor of PCR Files", 800, 600, 30001);
  WMenuToolbar(30102);
  QMainWindow* mw = main_window();
  ASSERT_NE(mw, nullptr);
  auto* bar = mw->findChild<QToolBar*>("toolbar_1");
  ASSERT_NE(bar, nullptr);
  qt_process_events();
  const auto button = [bar](int command) { return bar->widgetForAction(bar->findChild<QAction*>(QString("tool_%1").arg(command))); };
  for (int command : {101, 102, 105, 106, 107, 108, 109}) {
    EXPECT_FALSE(bar->findChild<QAction*>(QString("tool_%1").arg(command))->icon().isNull()) << command;
    EXPECT_GE(drawn_pixels(button(command)), 20) << command;
  }
  EXPECT_GE(red_pixels(button(102)), 100);
  EXPECT_GE(pixels_of(button(105), QColor(150, 150, 150)), 40);  // the drawn printer's body
  for (int command : {103, 104}) EXPECT_TRUE(bar->findChild<QAction*>(QString("tool_%1").arg(command))->icon().isNull()) << command;
  EXPECT_EQ(bar->findChild<QAction*>("tool_103")->text(), "Gone");

  QAction* editor = mw->menuBar()->actions().at(0);
  EXPECT_TRUE(editor->isEnabled());
  WMenuSetState(40002, 1, 0);
  editor = mw->menuBar()->actions().at(0);
  EXPECT_FALSE(editor->isEnabled());
  WMenuSetState(40002, 1, 1);
  EXPECT_TRUE(mw->menuBar()->actions().at(0)->isEnabled());
  close_window(0);
  fs::remove_all(dir);
}

// The play panel of the plotting program shows its own pictures on its five buttons.
TEST(QtImages, PlayPanelPictures) {
  start_qt_backend();
  ASSERT_TRUE(load_resources(find_resource_file("graviel-2006.res"), Resources)) << Resource_Error_Text;
  ASSERT_TRUE(WDialogLoad(147));
  WDialogShow(-1, -1, 0, Modeless);
  QWidget* dlg = qt_parts::dialog_widget(147);
  ASSERT_NE(dlg, nullptr);
  for (int id : {1348, 1349, 1350, 1351, 1354}) {
    auto* b = dlg->findChild<QPushButton*>(QString("field_%1").arg(id));
    ASSERT_NE(b, nullptr) << id;
    EXPECT_FALSE(b->icon().isNull()) << id;
    EXPECT_TRUE(b->text().isEmpty()) << id;
    EXPECT_GE(pixels_of(b, QColor(0, 0, 0)), 20) << id;
  }
  WDialogUnload();
}
