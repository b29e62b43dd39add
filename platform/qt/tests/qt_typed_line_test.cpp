// A line typed at the end of a text window in the Qt backend: the keys the user presses make the
// line, Enter ends it, the window's text keeps it as a console shows it; closing the window ends
// the wait without a line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <optional>
#include <string>

#include "platform/core/backend.h"
#include "qt_test_helpers.h"

namespace {

int text_window(const std::string& title, const std::string& text) {
  platform::Window w;
  w.kind = platform::Window_Kind::Child;
  w.title = title;
  w.text = text;
  const int h = platform::open_window(w);
  platform::changed(h, platform::Change::Text);
  return h;
}

// The backend started with one text window "Console:" holding a question; its text view.
QPlainTextEdit* console(int& handle) {
  start_qt_backend();
  handle = text_window("Console:", "   > Symbol:\n");
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == "Console:") return w->findChild<QPlainTextEdit*>();
  return nullptr;
}

void key(QWidget* to, int code, const QString& text = {}) {
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, text));
}

void type(QWidget* to, const QString& text) {
  for (const QChar c : text) key(to, c.toUpper().unicode(), QString(c));
}

TEST(QtTypedLine, TheKeysTypedMakeTheLineAndEnterEndsIt) {
  int h = 0;
  QPlainTextEdit* view = console(h);
  ASSERT_NE(view, nullptr);
  // Typing, a character taken back, one beyond the length refused, then Enter.
  type(view, "P 21/cc");
  key(view, Qt::Key_Backspace);
  type(view, "xyz");
  key(view, Qt::Key_Return);
  EXPECT_EQ(platform::read_text_line(h, 8), "P 21/cxy");
  EXPECT_EQ(platform::window(h)->text, "   > Symbol:\nP 21/cxy\n");
  EXPECT_EQ(view->toPlainText(), "   > Symbol:\nP 21/cxy\n");
  // The text before the line is not changed by Backspace; an empty line is a line.
  key(view, Qt::Key_Backspace);
  key(view, Qt::Key_Enter);
  EXPECT_EQ(platform::read_text_line(h, 8), "");
  EXPECT_EQ(view->toPlainText(), "   > Symbol:\nP 21/cxy\n\n");
  platform::close_window(h);
}

TEST(QtTypedLine, ClosingTheWindowEndsTheWaitWithoutALine) {
  int h = 0;
  QPlainTextEdit* view = console(h);
  ASSERT_NE(view, nullptr);
  type(view, "225");
  QCoreApplication::postEvent(view->window(), new QCloseEvent);
  EXPECT_EQ(platform::read_text_line(h, 128), std::nullopt);
  EXPECT_EQ(platform::window(h), nullptr);
  // The close was the read's: nothing is left queued for the program.
  EXPECT_TRUE(platform::Events.empty());
}

}  // namespace
