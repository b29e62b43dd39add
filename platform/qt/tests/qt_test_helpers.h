// Helpers of the Qt backend's tests.
#pragma once

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/pull_kit/pull_kit.h"
#include "platform/qt/qt_backend.h"

// Qt makes a runtime folder of its own in the temporary folder when the session names none; the
// tests name one of theirs, removed when the test program ends (by the process that made it), so
// that a run leaves nothing in the temporary folder.
struct Qt_Test_Runtime_Folder {
  std::string path;
  pid_t owner = ::getpid();
  Qt_Test_Runtime_Folder() {
    if (std::getenv("XDG_RUNTIME_DIR") != nullptr) return;
    std::error_code ec;
    std::string t = (std::filesystem::temp_directory_path(ec) / "ksxqtruntimeXXXXXX").string();
    if (::mkdtemp(t.data()) == nullptr) return;  // Qt then makes its own
    path = t;
    setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
  }
  ~Qt_Test_Runtime_Folder() {
    std::error_code ec;
    if (!path.empty() && ::getpid() == owner) std::filesystem::remove_all(path, ec);
  }
};

// Installs the Qt backend, headless unless the caller chose a platform, with an empty window
// table, event queue, kit state and resource set. The windows an earlier test left open are
// closed through the layer, so that their widgets (a main window still shown, say) are gone.
inline void start_qt_backend() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static const Qt_Test_Runtime_Folder runtime_folder;
  static int argc = 1;
  static char name[] = "ksx_platform_qt_tests";
  static char* argv[] = {name, nullptr};
  platform::use_qt_backend(argc, argv);
  while (!platform::Windows.empty()) platform::close_window(platform::Windows.rbegin()->first);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  platform::Window_Toolbars.clear();
  platform::Windows.clear();
  platform::Events = platform::Event_Queue{};
  pull_kit::Reset_Kit();
  platform::Resources = platform::Resource_Set{};
}

// Runs action on the modal widget once it is up.
inline void when_modal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      action(w);
    }
  });
  timer->start(20);
}

// The visible main window.
inline QMainWindow* main_window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible()) return m;
  return nullptr;
}
