// Lines typed into a text window, through the scripted backend: the lines in order, kept in the
// window's text as a console shows them, cut to their length, and the reads that get no line.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/tests/dialog_fixture.h"

using namespace platform;

namespace {

int text_window(const std::string& title, const std::string& text) {
  Window w;
  w.kind = Window_Kind::Child;
  w.title = title;
  w.text = text;
  return open_window(w);
}

TEST(TypedLines, LinesAreReadInTurnAndKeptInTheWindowsText) {
  use_scripted_backend(Script{});
  const int h = text_window("Console:", "   > Symbol:\n");
  Scripted.typed_lines = {"P 21/c", "", std::string(130, 'x'), "ab\xC3\xA9" "cd"};
  EXPECT_EQ(read_text_line(h, 128), "P 21/c");
  EXPECT_EQ(read_text_line(h, 128), "");
  EXPECT_EQ(read_text_line(h, 128), std::string(128, 'x'));  // cut to its length
  // A cut inside a character of two bytes goes before it.
  EXPECT_EQ(read_text_line(h, 3), "ab");
  EXPECT_EQ(window(h)->text, "   > Symbol:\nP 21/c\n\n" + std::string(128, 'x') + "\nab\n");
  const std::string w = std::to_string(h);
  EXPECT_EQ(details("typed-line"), (std::vector<std::string>{w + " \"P 21/c\"", w + " \"\"", w + " \"" + std::string(130, 'x') + "\"",
                                                             w + " \"ab\xC3\xA9" "cd\""}));
  // Each line changed the window's text for the backend to show.
  EXPECT_EQ(details("text").size(), 4u);
}

TEST(TypedLines, NoLineWhenNoneIsTypedTheWindowIsClosedOrMissing) {
  use_scripted_backend(Script{});
  const int h = text_window("Console:", "");
  // Nothing queued: no line, at once, and the window stays.
  EXPECT_EQ(read_text_line(h, 128), std::nullopt);
  ASSERT_NE(window(h), nullptr);
  EXPECT_EQ(window(h)->text, "");
  // The user closes the window instead of typing: no line, and the window is gone.
  Scripted.typed_lines = {std::nullopt, "late"};
  EXPECT_EQ(read_text_line(h, 128), std::nullopt);
  EXPECT_EQ(window(h), nullptr);
  EXPECT_EQ(details("close"), std::vector<std::string>{std::to_string(h)});
  // No such window: nothing is taken from the queue.
  EXPECT_EQ(read_text_line(h, 128), std::nullopt);
  EXPECT_EQ(Scripted.typed_lines.size(), 1u);
  EXPECT_EQ(details("typed-line"), (std::vector<std::string>{std::to_string(h) + " none", std::to_string(h) + " closed"}));
}

}  // namespace
