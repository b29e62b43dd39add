// Text marks and the clipboard through the scripted backend and the push kit's message loop.
#include <gtest/gtest.h>

#include "platform/push_kit/push_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/tests/dialog_fixture.h"

using namespace platform;

namespace {

int text_window(const std::string& title, const std::string& text) {
  Window w;
  w.kind = Window_Kind::Child;
  w.title = title;
  w.editor = true;
  w.text = text;
  return open_window(w);
}

}  // namespace

TEST(TextMarks, MarkedTextReachesTheWindowsHandlerAndTheClipboard) {
  use_scripted_backend(Script{}
                           .mark_text("List", "beta gamma")
                           .mark_text("Other", "two")
                           .event(Event{Event_Close_Request}));
  text_window("List", "alpha\r\nbeta gamma\ndelta\n");
  const int other = text_window("Other", "one two three");
  // Only the first window routes its marks; the second's is left as it is.
  std::vector<Event> seen;
  std::string copied;
  push_kit::Set_Text_Mark_Handler(1, [&](const Event& e) {
    seen.push_back(e);
    EXPECT_EQ(marked_text(e.window), "beta gamma");
    EXPECT_TRUE(push_kit::copy_to_clipboard(e.window));
    push_kit::cancel_drag_mark(e.window);
  });
  push_kit::Run_Message_Loop();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].type, Event_Text_Marked);
  EXPECT_EQ(seen[0].window, 1);
  EXPECT_EQ(clipboard_text(), "beta gamma");
  EXPECT_FALSE(window(1)->mark);
  EXPECT_EQ(marked_text(other), "two");  // marked, no handler: nothing copied
  EXPECT_EQ(details("text-mark"), (std::vector<std::string>{"1 \"beta gamma\"", "1 cleared", "2 \"two\""}));
  EXPECT_EQ(details("clipboard"), std::vector<std::string>{"beta gamma"});
}

TEST(TextMarks, NothingMarkedCopiesNothingAndRangesAreCut) {
  use_scripted_backend(Script{});
  const int h = text_window("T", "abcdef");
  set_clipboard_text("kept");
  EXPECT_FALSE(copy_to_clipboard(h));
  EXPECT_FALSE(copy_to_clipboard(99));
  EXPECT_EQ(clipboard_text(), "kept");
  EXPECT_TRUE(set_text_mark(h, 4, 100));  // cut to the text
  EXPECT_EQ(marked_text(h), "ef");
  EXPECT_TRUE(set_text_mark(h, 3, 3));  // empty: no mark
  EXPECT_FALSE(window(h)->mark);
  EXPECT_FALSE(set_text_mark(99, 0, 1));
  // The handler goes with its window: the window opened next gets a handle of its own and none.
  push_kit::Set_Text_Mark_Handler(h, [](const Event&) {});
  close_window(h);
  const int later = text_window("U", "x");
  EXPECT_NE(later, h);
  EXPECT_EQ(window(h), nullptr);
  EXPECT_FALSE(window(later)->mark_handler);
}

TEST(TextMarks, ScriptFailsOnAMissingWindowOrText) {
  use_scripted_backend(Script{}.mark_text("Nowhere", "x"));
  EXPECT_THROW(backend().wait_event(), Script_Error);
  use_scripted_backend(Script{}.mark_text("T", "zzz"));
  text_window("T", "abc");
  EXPECT_THROW(backend().wait_event(), Script_Error);
}

// Scrolling a text window to a line and column: the scripted backend records it, a line or
// column below 1 is the first, and a window that does not exist is refused.
TEST(TextWindows, ScrollToALineAndColumnIsRecorded) {
  use_scripted_backend(Script{});
  const int h = text_window("Guide", "one\ntwo\nthree\n");
  EXPECT_TRUE(scroll_text_window(h, 2, 3));
  EXPECT_TRUE(scroll_text_window(h, 0, -4));
  EXPECT_FALSE(scroll_text_window(h + 1, 1, 1));
  EXPECT_EQ(details("scroll"), (std::vector<std::string>{std::to_string(h) + " 2 3", std::to_string(h) + " 1 1"}));
  close_window(h);
}
