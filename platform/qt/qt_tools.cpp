#include <QAction>
#include <QColorDialog>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QFontDialog>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/qt/qt_images.h"
#include "platform/qt/qt_parts.h"
#include "platform/qt/qt_text.h"

namespace platform::qt_parts {

namespace {

QColor colour(int rgb) { return QColor(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255); }

// Keeps a button without a tip from showing one: Qt would show the action's text in its place.
class No_Tip : public QObject {
 public:
  explicit No_Tip(QObject* button) : QObject(button) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::ToolTip; }
};

QToolBar* build_toolbar(const Toolbar& bar, int position, int window) {
  auto* tb = new QToolBar;
  tb->setObjectName(QString("toolbar_%1").arg(position));
  tb->setMovable(false);
  if (bar.button_width > 0 && bar.button_height > 0) tb->setIconSize(QSize(bar.button_width, bar.button_height));
  // Every separator of the bar is drawn, whatever buttons around it are hidden; one hidden by its
  // own state is none.
  for (const Toolbar_Button& b : bar.buttons) {
    if (b.separator()) {
      if (!b.hidden) tb->addSeparator();
      continue;
    }
    QAction* a = tb->addAction(platform::qt_text(b.text.empty() ? std::to_string(b.command) : b.text));
    a->setObjectName(QString("tool_%1").arg(b.command));
    // The button's image, where it has one that can be shown; else its text stands in.
    const QSize size = bar.button_width > 0 && bar.button_height > 0 ? QSize(bar.button_width, bar.button_height)
                                                                      : QSize(16, 16);
    QPixmap image;
    if (b.bitmap_id)
      image = bitmap_pixmap(b.bitmap_id, size);
    else if (b.standard != Standard_Image::None)
      image = image_pixmap(Image_Source{{}, b.standard}, size);
    else if (const std::string path = b.bitmap.empty() ? "" : find_resource_file(b.bitmap); !path.empty())
      image = file_pixmap(path, size);
    if (!image.isNull()) a->setIcon(QIcon(image));
    // A button whose record has no tip shows none (nor a status text, where it has none either).
    a->setToolTip(platform::qt_text(b.tip));
    if (b.tip.empty())
      if (QWidget* button = tb->widgetForAction(a)) button->installEventFilter(new No_Tip(button));
    a->setStatusTip(platform::qt_text(b.status.empty() ? b.tip : b.status));
    a->setCheckable(b.checked);
    a->setChecked(b.checked);
    a->setEnabled(!b.greyed);
    a->setVisible(!b.hidden);
    // A key of the button works while its bar is shown, wherever the focus is in the window.
    if (!b.key.empty()) {
      a->setShortcut(QKeySequence(platform::qt_text(b.key)));
      a->setShortcutContext(Qt::WindowShortcut);
    }
    const int command = b.command;
    QObject::connect(a, &QAction::triggered, [command, window] { Events.push(Event{Event_Menu, command, window}); });
  }
  return tb;
}

// Tool bars that do not fit the window's width widen it, up to the screen's; a bar that still
// does not fit beside the bars before it starts a row of its own. No action hides behind the
// bar's overflow arrow then, as long as one bar fits the screen.
//
// The size a program gives its window counts one row of bars: each further row makes the window
// taller by its height, as far as the screen allows, so that the view below the bars keeps its
// height however many rows the screen's width makes of the bars (and when bars of another number
// of rows replace them).
void fit_toolbars(QMainWindow* mw, const std::vector<QToolBar*>& bars) {
  int total = 0;
  for (QToolBar* tb : bars) total += tb->sizeHint().width();
  const QScreen* screen = mw->screen();
  const int room = screen ? screen->availableGeometry().width() : total;
  if (total > mw->width()) mw->resize(std::max(mw->width(), std::min(total, room)), mw->height());
  int row = 0, row_height = 0, further_rows = 0;
  for (std::size_t k = 0; k < bars.size(); ++k) {
    const int w = bars[k]->sizeHint().width();
    if (k > 0 && row + w > mw->width()) {
      mw->insertToolBarBreak(bars[k]);
      row = 0;
      further_rows += row_height;
      row_height = 0;
    }
    row += w;
    row_height = std::max(row_height, bars[k]->sizeHint().height());
  }
  if (mw->isMaximized() || mw->isFullScreen()) return;  // the screen's size, whatever the bars
  const char* added_name = "ksx_toolbar_rows_added";
  const int added = mw->property(added_name).toInt();
  const int asked = mw->height() - added;
  const int frame = mw->isVisible() ? mw->frameGeometry().height() - mw->height() : 0;
  const int tall = screen ? screen->availableGeometry().height() - frame : asked + further_rows;
  const int height = std::max(asked, std::min(asked + further_rows, tall));
  if (height != mw->height()) mw->resize(mw->width(), height);
  mw->setProperty(added_name, height - asked);
}

// A bar wider than the screen is shown as several bars, each as wide as the screen allows, cut
// at the last separator that fits (between two buttons where a group alone is too wide); the
// first keeps the bar's name.
std::vector<QToolBar*> screen_wide_toolbars(QMainWindow* mw, const Toolbar& bar, int position, int window) {
  QToolBar* whole = build_toolbar(bar, position, window);
  const QScreen* screen = mw->screen();
  const int room = screen ? screen->availableGeometry().width() : 0;
  if (room <= 0 || whole->sizeHint().width() <= room) return {whole};
  delete whole;
  auto wide = [&](const std::vector<Toolbar_Button>& buttons) {
    std::unique_ptr<QToolBar> tb(build_toolbar(Toolbar{bar.id, bar.button_width, bar.button_height, buttons}, position, window));
    return tb->sizeHint().width() > room;
  };
  auto trim = [](std::vector<Toolbar_Button>& buttons) {
    while (!buttons.empty() && buttons.back().separator()) buttons.pop_back();
  };
  std::vector<std::vector<Toolbar_Button>> pieces;
  std::vector<Toolbar_Button> row;
  for (const Toolbar_Button& b : bar.buttons) {
    if (b.separator()) {
      if (!row.empty() && !b.hidden) row.push_back(b);  // no bar starts with a separator
      continue;
    }
    row.push_back(b);
    if (row.size() == 1 || !wide(row)) continue;
    row.pop_back();
    std::vector<Toolbar_Button> next;
    const auto cut = std::find_if(row.rbegin(), row.rend(), [](const Toolbar_Button& t) { return t.separator(); });
    if (cut != row.rend() && cut.base() - 1 != row.begin()) {
      next.assign(cut.base(), row.end());
      row.erase(cut.base() - 1, row.end());
    }
    next.push_back(b);
    if (next.size() > 1 && wide(next)) {  // the rest of the group and this button: a row each
      trim(row);
      pieces.push_back(std::move(row));
      row.assign(next.begin(), next.end() - 1);
      next.erase(next.begin(), next.end() - 1);
    }
    trim(row);
    pieces.push_back(std::move(row));
    row = std::move(next);
  }
  trim(row);
  if (!row.empty()) pieces.push_back(std::move(row));
  std::vector<QToolBar*> bars;
  for (const std::vector<Toolbar_Button>& buttons : pieces) {
    bars.push_back(build_toolbar(Toolbar{bar.id, bar.button_width, bar.button_height, buttons}, position, window));
    if (bars.size() > 1) bars.back()->setObjectName(QString("toolbar_%1_%2").arg(position).arg(bars.size()));
  }
  return bars;
}

QTextBrowser* help_viewer = nullptr;
std::map<int, QTimer*> timers;

}  // namespace

void show_toolbars(int window) {
  QWidget* top = top_widget(window);
  if (!top) return;
  for (QToolBar* old : top->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!old->objectName().startsWith("toolbar_")) continue;
    if (auto* mw = qobject_cast<QMainWindow*>(top)) mw->removeToolBar(old);
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
  }
  auto w = Window_Toolbars.find(window);
  if (w == Window_Toolbars.end()) return;
  int row = 0;
  std::vector<QToolBar*> bars;
  for (const auto& [position, bar] : w->second) {
    if (auto* mw = qobject_cast<QMainWindow*>(top)) {
      for (QToolBar* tb : screen_wide_toolbars(mw, bar, position, window)) {
        mw->addToolBar(Qt::TopToolBarArea, tb);  // side by side, in the order of their positions
        bars.push_back(tb);
      }
    } else if (auto* layout = qobject_cast<QVBoxLayout*>(top->layout())) {
      QToolBar* tb = build_toolbar(bar, position, window);
      tb->setParent(top);
      layout->insertWidget(row, tb);
    }
    ++row;
  }
  if (auto* mw = qobject_cast<QMainWindow*>(top); mw && !bars.empty()) fit_toolbars(mw, bars);
}

bool show_toolbar_button(int window, int command) {
  QWidget* top = top_widget(window);
  auto w = Window_Toolbars.find(window);
  if (!top || w == Window_Toolbars.end()) return false;
  const Toolbar_Button* button = nullptr;
  for (auto& [position, bar] : w->second)
    if (const Toolbar_Button* b = bar.button(command); b && !button) button = b;
  if (!button) return false;
  // The bars are the window's direct children (show_toolbars); their actions are named by command.
  const QString name = QString("tool_%1").arg(command);
  QList<QAction*> actions;
  for (const QToolBar* tb : top->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
    if (tb->objectName().startsWith("toolbar_"))
      for (QAction* a : tb->actions())
        if (a->objectName() == name) actions.push_back(a);
  for (const QAction* a : actions)
    if (a->isVisible() == button->hidden) return false;
  for (QAction* a : actions) {
    a->setCheckable(button->checked);
    a->setChecked(button->checked);
    a->setEnabled(!button->greyed);
  }
  return !actions.isEmpty();
}

std::optional<int> select_colour(const Colour_Request& r) {
  const Modal_Cursor own_cursor;
  const QColor c = QColorDialog::getColor(colour(r.initial), nullptr, platform::qt_text(r.title));
  if (!c.isValid()) return std::nullopt;
  return c.red() | (c.green() << 8) | (c.blue() << 16);
}

std::optional<Font_Choice> select_font(const Font_Request& r) {
  bool ok = false;
  QFont initial(platform::qt_text(r.initial.family), r.initial.size);
  initial.setBold(r.initial.bold);
  initial.setItalic(r.initial.italic);
  initial.setUnderline(r.initial.underline);
  initial.setStrikeOut(r.initial.strike_out);
  const Modal_Cursor own_cursor;
  const QFont f = QFontDialog::getFont(&ok, initial, top_widget(r.window), platform::qt_text(r.title));
  if (!ok) return std::nullopt;
  Font_Choice c;
  c.family = f.family().toStdString();
  c.size = f.pointSize() > 0 ? f.pointSize() : r.initial.size;
  c.bold = f.bold();
  c.italic = f.italic();
  c.underline = f.underline();
  c.strike_out = f.strikeOut();
  c.rotation = r.initial.rotation;
  return c;
}

void show_help(const Help_Request& r) {
  const QString file = QString::fromStdString(r.file);
  const QString suffix = QFileInfo(file).suffix().toLower();
  QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
  if (suffix != "htm" && suffix != "html" && suffix != "txt") {
    // A document of another kind (PDF, say) goes to the desktop's viewer for it.
    QDesktopServices::openUrl(url);
    return;
  }
  if (!r.topic.empty()) url.setFragment(platform::qt_text(r.topic));
  if (!help_viewer) {
    help_viewer = new QTextBrowser;
    help_viewer->setObjectName("help_viewer");
    help_viewer->setOpenExternalLinks(true);
    help_viewer->resize(800, 600);
  }
  help_viewer->setWindowTitle(QFileInfo(file).fileName());
  help_viewer->setSource(url);
  help_viewer->show();
  help_viewer->raise();
}

void timer_started(const Timer& t) {
  timer_stopped(t.id);
  auto* q = new QTimer;
  q->setInterval(t.interval_ms);
  q->setSingleShot(!t.repeat);
  const int id = t.id;
  QObject::connect(q, &QTimer::timeout, [id] {
    if (timer_fired(id)) Events.push(Event{Event_Timer, id, 0});
    if (!Timers.count(id)) timer_stopped(id);
  });
  timers[id] = q;
  q->start();
}

void timer_stopped(int id) {
  auto it = timers.find(id);
  if (it == timers.end()) return;
  it->second->stop();
  it->second->deleteLater();
  timers.erase(it);
}

}  // namespace platform::qt_parts
