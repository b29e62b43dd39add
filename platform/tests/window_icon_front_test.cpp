// Window icons from the icon resources and windows brought to the front, through the scripted
// backend and the command-dispatching kit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/tests/dialog_fixture.h"

using namespace platform;

namespace {

int text_window(const std::string& title, const std::string& icon = "") {
  Window w;
  w.kind = Window_Kind::Child;
  w.title = title;
  w.editor = true;
  w.icon = icon;
  return open_window(w);
}

TEST(WindowIcons, AnIconResourceByNameOnTheMainAndTextWindows) {
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  Resources = {};
  Resources.icons["main_icon"] = Image_Source{"icons/main.png"};
  Resources.icons["7"] = Image_Source{"", Standard_Image::Open};
  push_kit::Open_Main_Window("Main", 600, 400, 0);
  const int log = text_window("Log file:");
  EXPECT_TRUE(push_kit::Set_Window_Icon(0, "Main_Icon"));  // names without regard to case
  EXPECT_TRUE(push_kit::Set_Window_Icon(log, "main_icon"));
  EXPECT_TRUE(push_kit::Set_Window_Icon(log, "7"));
  EXPECT_EQ(details("icon"), (std::vector<std::string>{"0 Main_Icon", std::to_string(log) + " main_icon",
                                                       std::to_string(log) + " 7"}));
  // No such icon, or no such window: nothing changes.
  EXPECT_FALSE(push_kit::Set_Window_Icon(log, "other_icon"));
  EXPECT_FALSE(push_kit::Set_Window_Icon(log + 5, "main_icon"));
  EXPECT_EQ(window(log)->icon, "7");
  EXPECT_EQ(details("icon").size(), 3u);
  // A window opened with its icon shows it from the start.
  const int list = text_window("List:", "main_icon");
  EXPECT_EQ(details("icon").back(), std::to_string(list) + " main_icon");
}

TEST(WindowIcons, BringingAWindowToTheFront) {
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  Resources = {};
  push_kit::Open_Main_Window("Main", 600, 400, 0);
  const int a = text_window("A"), b = text_window("B");
  EXPECT_TRUE(push_kit::Set_Foreground(a));
  EXPECT_TRUE(push_kit::Set_Foreground(0));
  EXPECT_TRUE(push_kit::Set_Foreground(b));
  close_window(b);
  EXPECT_FALSE(push_kit::Set_Foreground(b));  // closed: nothing to bring forward
  EXPECT_EQ(details("front"), (std::vector<std::string>{std::to_string(a), "0", std::to_string(b)}));
}

// A fresh run with the main window and one text window, whose handle it returns.
int main_and_text_window() {
  use_scripted_backend(Script{});
  pull_kit::Reset_Kit();
  Resources = {};
  push_kit::Open_Main_Window("Main", 600, 400, 0);
  return text_window("A");
}

TEST(WindowsByHandle, ExistingWindowsAreDestroyedOnce) {
  const int a = main_and_text_window();
  EXPECT_TRUE(push_kit::window_exists(0));
  EXPECT_TRUE(push_kit::window_exists(a));
  EXPECT_FALSE(push_kit::window_exists(a + 1));
  push_kit::destroy_window(a);
  push_kit::destroy_window(a);  // gone already: nothing
  push_kit::destroy_window(a + 1);
  EXPECT_FALSE(push_kit::window_exists(a));
  EXPECT_TRUE(push_kit::window_exists(0));
  EXPECT_EQ(details("close"), std::vector<std::string>{std::to_string(a)});
}

TEST(MouseCapture, HeldByOneWindowUntilItsReleaseOrClose) {
  const int a = main_and_text_window();
  push_kit::capture_mouse_events(0);
  EXPECT_EQ(Mouse_Capture, 0);
  push_kit::release_mouse_events(a);  // not the holder: the main window keeps it
  EXPECT_EQ(Mouse_Capture, 0);
  push_kit::capture_mouse_events(a);  // taken over
  EXPECT_EQ(Mouse_Capture, a);
  push_kit::destroy_window(a);
  EXPECT_FALSE(Mouse_Capture.has_value());
  push_kit::capture_mouse_events(a);  // no such window
  EXPECT_FALSE(Mouse_Capture.has_value());
  push_kit::capture_mouse_events(0);
  push_kit::release_mouse_events(0);
  push_kit::release_mouse_events(0);
  EXPECT_FALSE(Mouse_Capture.has_value());
  EXPECT_EQ(details("mouse-capture"), (std::vector<std::string>{"0", std::to_string(a), "0"}));
  EXPECT_EQ(details("mouse-release"), (std::vector<std::string>{"0", std::to_string(a), "0"}));
}

}  // namespace
