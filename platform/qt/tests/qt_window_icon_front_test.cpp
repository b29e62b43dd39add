// The Qt backend's window icons from the icon resources and windows brought to the front.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/core/backend.h"
#include "platform/core/resources.h"
#include "platform/push_kit/push_kit.h"
#include "qt_test_helpers.h"
#include "tests/scratch_folders.h"

using namespace platform;

namespace {

// Hidden windows are passed over, so a closed window that Qt still holds is not found by its
// title. With two visible windows of one title the first in Qt's list is returned.
QWidget* top_level_titled(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == title) return w;
  return nullptr;
}

int child_window(const std::string& title) {
  Window w;
  w.kind = Window_Kind::Child;
  w.title = title;
  w.editor = true;
  return open_window(w);
}

// An icon file of one colour.
std::string icon_file(const std::string& name, const char* colour) {
  // The process id in the name keeps test programs that run at the same time out of each other's
  // folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ksx_qt_icon_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  scratch_folders::removed_after(dir);
  const std::string path = (dir / name).string();
  std::ofstream out(path);
  // The XPM header "4 4 1 1" means 4 wide, 4 high, one colour and one character per pixel; the
  // colour line then gives "x" the colour asked for.
  out << "/* XPM */\nstatic const char* icon[] = {\n\"4 4 1 1\",\n\"x c " << colour << "\",\n";
  for (int k = 0; k < 4; ++k) out << "\"xxxx\"" << (k < 3 ? ",\n" : "\n");
  out << "};\n";
  return path;
}

// The colour at the middle of the window's icon; 0 when it has none.
QRgb icon_colour(QWidget* w) {
  // An empty icon gives a null image. The 0 returned for it cannot be taken for an opaque colour,
  // since qRgb sets the alpha bits: red is 0xFFFF0000.
  const QImage image = w->windowIcon().pixmap(QSize(16, 16)).toImage();
  return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 2);
}

}  // namespace

TEST(QtMouseCapture, TheWindowsViewTakesTheMouseUntilReleased) {
  start_qt_backend();
  const int a = child_window("Captured");
  // Qt lets only a visible widget grab the mouse, so the window's pending show events are handled
  // before the capture.
  QApplication::processEvents();
  push_kit::capture_mouse_events(a);
  QWidget* grabber = QWidget::mouseGrabber();
  ASSERT_NE(grabber, nullptr);
  EXPECT_EQ(grabber->window()->windowTitle(), "Captured");
  push_kit::release_mouse_events(a);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  // The mouse is captured a second time so that destroying the window has a grab to end.
  push_kit::capture_mouse_events(a);
  push_kit::destroy_window(a);  // closing ends it too
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST(QtWindowIcons, EachWindowShowsItsIconResource) {
  start_qt_backend();
  Resources.icons["red_icon"] = Image_Source{icon_file("red.xpm", "#FF0000")};
  Resources.icons["blue_icon"] = Image_Source{icon_file("blue.xpm", "#0000FF")};
  push_kit::Open_Main_Window("Icons main", 500, 300, 0);
  const int text = child_window("Icons text");
  ASSERT_TRUE(push_kit::Set_Window_Icon(0, "red_icon"));
  // The resource was stored as "blue_icon"; asking for it in capitals checks that the lookup
  // ignores case.
  ASSERT_TRUE(push_kit::Set_Window_Icon(text, "BLUE_ICON"));
  qt_process_events();
  QWidget* main = top_level_titled("Icons main");
  QWidget* child = top_level_titled("Icons text");
  ASSERT_NE(main, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(icon_colour(main), qRgb(255, 0, 0));
  EXPECT_EQ(icon_colour(child), qRgb(0, 0, 255));
  // An unknown icon leaves the window's icon as it was.
  EXPECT_FALSE(push_kit::Set_Window_Icon(text, "green_icon"));
  EXPECT_EQ(icon_colour(child), qRgb(0, 0, 255));
  close_window(text);
  close_window(0);
  qt_process_events();
}

TEST(QtWindowIcons, ABroughtForwardWindowIsActive) {
  start_qt_backend();
  push_kit::Open_Main_Window("Front main", 500, 300, 0);
  const int a = child_window("Front A"), b = child_window("Front B");
  qt_process_events();
  QWidget* wa = top_level_titled("Front A");
  QWidget* wb = top_level_titled("Front B");
  ASSERT_NE(wa, nullptr);
  ASSERT_NE(wb, nullptr);
  // The order A, B, A makes each round change the active window, and the last one brings back a
  // window that had already been in front and was then covered.
  for (const auto& [handle, widget] : {std::pair{a, wa}, std::pair{b, wb}, std::pair{a, wa}}) {
    ASSERT_TRUE(push_kit::Set_Foreground(handle));
    qt_process_events();
    EXPECT_EQ(QApplication::activeWindow(), widget) << handle;
  }
  // A minimised window comes back.
  wb->showMinimized();
  qt_process_events();
  ASSERT_TRUE(push_kit::Set_Foreground(b));
  qt_process_events();
  EXPECT_FALSE(wb->isMinimized());
  EXPECT_EQ(QApplication::activeWindow(), wb);
  close_window(a);
  close_window(b);
  close_window(0);
  qt_process_events();
}
