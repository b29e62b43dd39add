// Helpers of the Qt backend's tests.
#pragma once

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>

#include "platform/pull_kit/pull_kit.h"
#include "platform/qt/qt_backend.h"

// Installs the Qt backend, headless unless the caller chose a platform, with an empty window
// table, event queue, kit state and resource set. The windows an earlier test left open are
// closed through the layer, so that their widgets (a main window still shown, say) are gone.
inline void start_qt_backend() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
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
