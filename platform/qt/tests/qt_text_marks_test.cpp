// The Qt backend's text marks: a drag that leaves text selected in a text window marks it (as
// bytes of the window's model text), the program's mark shows as the selection, and the
// clipboard is the system's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "platform/core/text_marks.h"
#include "qt_test_helpers.h"

using namespace platform;

namespace {

QPlainTextEdit* text_view_holding(const QString& text) {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (QPlainTextEdit* e : top->findChildren<QPlainTextEdit*>())
      if (e->toPlainText() == text) return e;
  return nullptr;
}

void release_left(QPlainTextEdit* e) {
  const QPointF at(5, 5);
  QMouseEvent release(QEvent::MouseButtonRelease, at, e->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(e->viewport(), &release);
}

}  // namespace

TEST(QtTextMarks, SelectionBecomesTheMarkAndTheClipboardIsTheSystems) {
  start_qt_backend();
  Window w;
  w.kind = Window_Kind::Child;
  w.title = "Marks";
  w.editor = true;
  // Carriage returns are not shown, and a non-ASCII letter takes two bytes of the model.
  w.text = "\xC3\x85ngstr\xC3\xB6m\r\nbeta gamma\n";
  const int h = open_window(w);
  changed(h, Change::Text);
  qt_process_events();
  QPlainTextEdit* view = text_view_holding(QString::fromUtf8("\xC3\x85ngstr\xC3\xB6m\nbeta gamma\n"));
  ASSERT_NE(view, nullptr);
  // The user selects "beta" (view positions 9 to 13) and releases the button.
  QTextCursor c = view->textCursor();
  c.setPosition(9);
  c.setPosition(13, QTextCursor::KeepAnchor);
  view->setTextCursor(c);
  Events = Event_Queue{};
  release_left(view);
  qt_process_events();
  bool marked = false;
  while (std::optional<Event> e = Events.pop())
    if (e->type == Event_Text_Marked && e->window == h) marked = true;
  EXPECT_TRUE(marked);
  EXPECT_EQ(marked_text(h), "beta");
  ASSERT_TRUE(copy_to_clipboard(h));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "beta");
  EXPECT_EQ(clipboard_text(), "beta");
  cancel_drag_mark(h);
  EXPECT_FALSE(view->textCursor().hasSelection());
  // A mark the program sets is shown as the selection.
  ASSERT_TRUE(set_text_mark(h, 0, 10));  // "Ångström": ten bytes
  EXPECT_EQ(view->textCursor().selectedText(), QString::fromUtf8("\xC3\x85ngstr\xC3\xB6m"));
  // A release without a selection marks nothing.
  cancel_drag_mark(h);
  Events = Event_Queue{};
  release_left(view);
  qt_process_events();
  EXPECT_TRUE(Events.empty());
  close_window(h);
}

// A text window scrolled to a line shows that line first, with the cursor on its column; a line
// beyond the text goes to its last line.
TEST(QtTextWindows, ScrollShowsTheLineFirst) {
  start_qt_backend();
  Window w;
  w.kind = Window_Kind::Child;
  w.title = "Long guide";
  w.editor = true;
  w.width = 400, w.height = 200;
  for (int k = 1; k <= 200; ++k) w.text += "line " + std::to_string(k) + "\n";
  const int h = open_window(w);
  changed(h, Change::Text);
  qt_process_events();
  QPlainTextEdit* view = text_view_holding(QString::fromStdString(w.text));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(scroll_text_window(h, 50, 3));
  qt_process_events();
  EXPECT_EQ(view->cursorForPosition(QPoint(2, 2)).blockNumber(), 49);
  EXPECT_EQ(view->textCursor().blockNumber(), 49);
  EXPECT_EQ(view->textCursor().positionInBlock(), 2);
  ASSERT_TRUE(scroll_text_window(h, 1, 1));
  qt_process_events();
  EXPECT_EQ(view->cursorForPosition(QPoint(2, 2)).blockNumber(), 0);
  ASSERT_TRUE(scroll_text_window(h, 5000, 1));
  qt_process_events();
  EXPECT_EQ(view->textCursor().blockNumber(), view->document()->blockCount() - 1);
  close_window(h);
  qt_process_events();
}
