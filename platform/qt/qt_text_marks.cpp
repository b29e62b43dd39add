// Text marks and the clipboard of the Qt backend (qt_parts.h).
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTimer>
#include <map>

#include "platform/qt/qt_parts.h"
#include "platform/qt/qt_text.h"

namespace platform::qt_parts {

namespace {

std::map<int, QPointer<QPlainTextEdit>> text_views;

// The view shows the model's text without its carriage returns, counted in UTF-16 units: the
// byte of the model's text at view position pos, and back.
// One step over the model's text: a carriage return (no unit of the view) or one UTF-8 character
// (one UTF-16 unit, two beyond the basic plane).
void step_over(const std::string& t, std::size_t& i, int& units) {
  const unsigned char c = static_cast<unsigned char>(t[i]);
  if (c == '\r') {
    ++i;
    return;
  }
  const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  units += n == 4 ? 2 : 1;
  i += static_cast<std::size_t>(n);
}

std::size_t model_offset(const std::string& t, int pos) {
  std::size_t i = 0;
  int units = 0;
  while (i < t.size() && units < pos) step_over(t, i, units);
  return std::min(i, t.size());
}

int view_position(const std::string& t, std::size_t offset) {
  std::size_t i = 0;
  int units = 0;
  while (i < t.size() && i < offset) step_over(t, i, units);
  return units;
}

void report_mark(int handle, QPlainTextEdit* view) {
  Window* w = window(handle);
  if (!w || !view) return;
  const QTextCursor c = view->textCursor();
  if (!c.hasSelection()) return;
  const std::size_t from = model_offset(w->text, c.selectionStart());
  const std::size_t to = model_offset(w->text, c.selectionEnd());
  if (from >= to) return;
  w->mark = Text_Mark{from, to};
  Event e;
  e.type = Event_Text_Marked;
  e.window = handle;
  Events.push(e);
}

// Reports the mark once the release has been handled (the selection is then final).
class Mark_Watch : public QObject {
 public:
  Mark_Watch(int handle, QPlainTextEdit* view) : QObject(view), handle_(handle), view_(view) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      const int handle = handle_;
      QPointer<QPlainTextEdit> view = view_;
      QTimer::singleShot(0, view_, [handle, view] { report_mark(handle, view); });
    }
    return false;
  }

 private:
  int handle_;
  QPlainTextEdit* view_;
};

}  // namespace

void watch_text_marks(int handle, QPlainTextEdit* view) {
  text_views[handle] = view;
  view->viewport()->installEventFilter(new Mark_Watch(handle, view));
}

void install_text_marks(Backend& b) {
  b.mark_changed = [](const Window& w) {
    auto it = text_views.find(w.handle);
    if (it == text_views.end() || !it->second) return;
    QPlainTextEdit* view = it->second;
    QTextCursor c = view->textCursor();
    if (w.mark) {
      c.setPosition(view_position(w.text, w.mark->from));
      c.setPosition(view_position(w.text, w.mark->to), QTextCursor::KeepAnchor);
    } else {
      c.clearSelection();
    }
    view->setTextCursor(c);
  };
  b.set_clipboard = [](const std::string& text) { QGuiApplication::clipboard()->setText(platform::qt_text(text)); };
  b.clipboard = [] { return QGuiApplication::clipboard()->text().toStdString(); };
}

}  // namespace platform::qt_parts
