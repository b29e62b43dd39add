// Windows flashed to catch the user's eye, through the scripted backend.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/backend.h"
#include "platform/scripted/scripted_backend.h"

using namespace platform;

namespace {

TEST(FlashWindow, AnOpenWindowFlashesAMissingOneDoesNot) {
  use_scripted_backend(Script{});
  Window w;
  w.kind = Window_Kind::Child;
  w.title = "Guide:";
  const int h = open_window(w);
  EXPECT_TRUE(flash_window(h));
  ASSERT_EQ(Scripted.of("flash").size(), 1u);
  EXPECT_EQ(Scripted.of("flash")[0].detail, std::to_string(h));
  // The focus is not moved: nothing is brought to the front.
  EXPECT_TRUE(Scripted.of("front").empty());
  close_window(h);
  EXPECT_FALSE(flash_window(h));
  EXPECT_EQ(Scripted.of("flash").size(), 1u);
}

}  // namespace
