// The front-ends' event loop through the scripted backend: a close request and an exit command
// end it only when the program's may_close hook agrees.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "tools/front_end/front_end.h"

namespace {

constexpr int Exit_Command = 40004;

// Runs the loop on the script's events: menu Exit_Command ends it, other menu commands are
// noted; may_close answers from answers (nullptr: no hook).
std::vector<std::string> run(platform::Script s, std::deque<bool>* answers) {
  platform::use_scripted_backend(std::move(s));
  pull_kit::Reset_Kit();
  std::vector<std::string> seen;
  auto handle = [&seen](int type, int value, int) {
    if (type != platform::Event_Menu) return true;
    seen.push_back("menu " + std::to_string(value));
    return value != Exit_Command;
  };
  if (!answers) {
    front_end::run_event_loop(handle);
    return seen;
  }
  front_end::run_event_loop(handle, [&seen, answers] {
    seen.emplace_back("may close?");
    const bool yes = answers->front();
    answers->pop_front();
    return yes;
  });
  return seen;
}

}  // namespace

TEST(Event_Loop, MayCloseDecidesOnCloseRequestsAndExitCommands) {
  const platform::Event close{platform::Event_Close_Request, 0};
  using V = std::vector<std::string>;
  // Refused on the close button and on Exit, the loop goes on; agreed, it ends there.
  std::deque<bool> answers{false, false, true};
  EXPECT_EQ(run(platform::Script{}.event(close).menu(40002).menu(Exit_Command).menu(40003).event(close).menu(40005),
                &answers),
            (V{"may close?", "menu 40002", "menu 40004", "may close?", "menu 40003", "may close?"}));
  EXPECT_TRUE(answers.empty());
  answers = {true};
  EXPECT_EQ(run(platform::Script{}.menu(Exit_Command).menu(40002), &answers), (V{"menu 40004", "may close?"}));
  // Without the hook the first close request or exit command ends it.
  EXPECT_EQ(run(platform::Script{}.menu(40002).event(close).menu(40003), nullptr), (V{"menu 40002"}));
  EXPECT_EQ(run(platform::Script{}.menu(Exit_Command).menu(40003), nullptr), (V{"menu 40004"}));
}
