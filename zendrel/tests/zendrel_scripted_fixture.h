// What the program's scripted tests share: a home folder of the test's own, the scripted backend
// with the program's resources, and the loop that runs a script's events.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "text/window/ksx_message_window.h"
#include "zendrel/zendrel_init.h"
#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_proc.h"

namespace zendrel_test {

// An empty folder prefix_<test name> made the home (HOME set, TAVREL unset); returns its path.
inline std::filesystem::path fresh_home(const std::string& prefix) {
  namespace fs = std::filesystem;
  const fs::path home =
      fs::absolute(prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(home);
  fs::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("TAVREL");
  return home;
}

// Goes back to the folder the test started in and removes the test's fresh home.
inline void leave_home(const std::filesystem::path& start, const std::filesystem::path& home) {
  std::filesystem::current_path(start);
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
}

// The scripted backend with script, the kit reset, the program's resources and an 800x600 view.
inline void install_scripted(zendrel::Zendrel_State& S, platform::Script script) {
  KSX_Message_Window::Info_Window_State = {};
  platform::use_scripted_backend(std::move(script));
  pull_kit::Reset_Kit();
  platform::Resources = platform::Resource_Set{};
  ASSERT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/zendrel.res", platform::Resources))
      << platform::Resource_Error_Text;
  platform::Scripted.gl_size = {800, 600};
  S.Run.Path_Sep = '/';
  S.Run.OS_Tag = "UNIX";
}

// Runs the script's events through the loop's dispatcher until it ends or they run out.
inline void run_events(zendrel::Zendrel_State& S) {
  while (platform::Scripted.remaining() > 0) {
    int type = 0;
    pull_kit::Win_Message m;
    pull_kit::WMessage(type, m);
    const int window =
        (type == platform::Event_Push_Button || type == platform::Event_Field_Changed) ? m.dialog : m.win;
    if (!zendrel::HANDLE_MESSAGE(S, type, m.value, window, m.x, m.y, m.value2, m.field)) return;
  }
}

// The texts of the message boxes shown so far.
inline std::vector<std::string> boxes() {
  std::vector<std::string> t;
  for (const auto& r : platform::Scripted.of("box")) t.push_back(r.box.text);
  return t;
}

}  // namespace zendrel_test
