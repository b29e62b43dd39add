// Start of a Qt backend test: headless unless the caller chose a platform, with an empty window
// table, event queue and kit state.
#pragma once

#include <cstdlib>

#include "platform/pull_kit/pull_kit.h"
#include "platform/qt/qt_backend.h"

inline void start_headless_qt() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "ksx_platform_qt_tests";
  static char* argv[] = {name, nullptr};
  platform::use_qt_backend(argc, argv);
  platform::Windows.clear();
  platform::Events = platform::Event_Queue{};
  pull_kit::Reset_Kit();
}
