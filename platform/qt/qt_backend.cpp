#include "platform/qt/qt_backend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QHeaderView>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <qcustomplot.h>

#include "platform/core/backend.h"
#include "platform/core/hardcopy.h"
#include "platform/qt/qt_images.h"
#include "platform/qt/qt_paint.h"
#include "platform/qt/qt_parts.h"
#include "platform/qt/qt_gl.h"
#include "platform/qt/qt_text.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build: allocations that the system's D-Bus and fontconfig libraries keep until
// the process ends are theirs, not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}
// Nor is their count at the end a message of the program's: standard error stays the program's.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace platform {

namespace {

QApplication* app = nullptr;

QColor colour_of(int rgb) { return QColor(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255); }

}  // namespace

QFont text_font(const Primitive& pr, const QFont& base, int height) {
  QFont font = base;
  if (!pr.font_name.empty()) {
    font.setFamily(platform::qt_text(pr.font_name));  // Qt's nearest when missing
  } else {
    struct Face {
      const char* family;
      QFont::StyleHint hint;
    };
    std::optional<Face> face;
    switch (font_face(pr.font_family)) {
      case Font_Face::Fixed: face = Face{"Courier", QFont::TypeWriter}; break;
      case Font_Face::Sans: face = Face{"Helvetica", QFont::SansSerif}; break;
      case Font_Face::Serif: face = Face{"Times", QFont::Serif}; break;
      case Font_Face::Symbol: face = Face{"Symbol", QFont::AnyStyle}; break;
      case Font_Face::Default: break;
    }
    if (face) {
      font.setFamily(QString::fromLatin1(face->family));
      font.setStyleHint(face->hint);
      font.setFixedPitch(face->hint == QFont::TypeWriter);
    }
  }
  if (pr.char_height > 0) font.setPixelSize(std::max(1, static_cast<int>(std::lround(pr.char_height * height))));
  font.setBold(pr.bold);
  font.setItalic(pr.italic);
  font.setUnderline(pr.underline);
  font.setStrikeOut(pr.strike_out);
  return font;
}

// Replays the primitives of d onto painter over a surface of size, mapping the drawing units
// onto it (y up). A clear fills the surface white (or with background when it is a colour) when
// clear_fills, else it only starts anew (a plot under the drawing stays).
void paint_primitives(QPainter& p, const Drawing& d, QSize size, bool clear_fills, int background) {
  auto map = [&](Point pt) {
    const double fx = d.x1 != d.x0 ? (pt.x - d.x0) / (d.x1 - d.x0) : 0;
    const double fy = d.y1 != d.y0 ? (pt.y - d.y0) / (d.y1 - d.y0) : 0;
    return QPointF(fx * size.width(), (1 - fy) * size.height());
  };
  std::size_t first = 0;
  if (!clear_fills)
    for (std::size_t i = 0; i < d.primitives.size(); ++i)
      if (d.primitives[i].kind == Primitive_Kind::Clear) first = i + 1;
  p.setRenderHint(QPainter::Antialiasing, false);
  const QFont base_font = p.font();
  for (std::size_t i = first; i < d.primitives.size(); ++i) {
    const Primitive& pr = d.primitives[i];
    p.setCompositionMode(pr.xor_mode ? QPainter::RasterOp_SourceXorDestination : QPainter::CompositionMode_SourceOver);
    const QColor c = pr.xor_mode ? QColor(255, 255, 255) : colour_of(pr.colour);
    QPen pen(c, pr.line_width);
    pen.setStyle(pr.line_style == 1 ? Qt::DashLine : pr.line_style == 2 ? Qt::DotLine : pr.line_style == 3 ? Qt::DashDotLine : Qt::SolidLine);
    p.setPen(pen);
    p.setBrush(pr.filled ? QBrush(c) : Qt::NoBrush);
    switch (pr.kind) {
      case Primitive_Kind::Line: p.drawLine(map(pr.points[0]), map(pr.points[1])); break;
      case Primitive_Kind::Rectangle: p.drawRect(QRectF(map(pr.points[0]), map(pr.points[1])).normalized()); break;
      case Primitive_Kind::Polygon: {
        QPolygonF poly;
        for (const Point& pt : pr.points) poly << map(pt);
        p.drawPolygon(poly);
        break;
      }
      case Primitive_Kind::Circle: {
        const double r = d.x1 != d.x0 ? pr.radius / std::abs(d.x1 - d.x0) * size.width() : pr.radius;
        p.drawEllipse(map(pr.points[0]), r, r);
        break;
      }
      case Primitive_Kind::Text: {
        const QFont font = text_font(pr, base_font, size.height());
        p.setFont(font);
        const QString t = platform::qt_text(pr.text);
        QPointF at = map(pr.points[0]);
        // A centred or right-aligned text moves back by half or all of its width.
        const double shift = pr.justify == 1 || pr.justify == 2
                                 ? QFontMetricsF(font).horizontalAdvance(t) / (pr.justify == 1 ? 2 : 1)
                                 : 0.0;
        // A text on a box: the box of its advance and its line height, from the baseline.
        const QRectF box = pr.text_background < 0 ? QRectF()
                                                  : QRectF(-shift, -QFontMetricsF(font).ascent(),
                                                           QFontMetricsF(font).horizontalAdvance(t), QFontMetricsF(font).height());
        if (pr.angle != 0) {  // turned about its anchor (counter-clockwise on the screen)
          p.save();
          p.translate(at);
          p.rotate(-pr.angle);
          if (!box.isNull()) p.fillRect(box, colour_of(pr.text_background));
          p.drawText(QPointF(-shift, 0), t);
          p.restore();
        } else {
          if (!box.isNull()) p.fillRect(box.translated(at), colour_of(pr.text_background));
          at.rx() -= shift;
          p.drawText(at, t);
        }
        break;
      }
      case Primitive_Kind::Clear:
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.fillRect(QRect(QPoint(0, 0), size), background < 0 ? QColor(Qt::white) : colour_of(background));
        break;
      case Primitive_Kind::Image: {
        const QImage image(QString::fromStdString(pr.text));
        if (!image.isNull()) p.drawImage(QRectF(map(pr.points[0]), map(pr.points[1])).normalized(), image);
        break;
      }
    }
  }
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setFont(base_font);
}

namespace {

// A mouse action in a pane as an event, its position in the pane's drawing units.
void push_mouse(int type, const QMouseEvent* e, const Drawing& d, QSize size, int handle) {
  Event ev;
  ev.type = type;
  ev.window = handle;
  ev.value = e->button() == Qt::RightButton ? 3 : e->button() == Qt::LeftButton ? 1 : 0;
  ev.x = d.x0 + e->position().x() / std::max(1, size.width()) * (d.x1 - d.x0);
  ev.y = d.y0 + (1 - e->position().y() / std::max(1, size.height())) * (d.y1 - d.y0);
  // The mouse state of the first kit: 1 Ctrl, 2 Shift, 4 left, 8 middle, 16 right button held.
  const Qt::MouseButtons held = e->buttons();
  const Qt::KeyboardModifiers keys = e->modifiers();
  ev.value2 = (keys & Qt::ControlModifier ? 1 : 0) | (keys & Qt::ShiftModifier ? 2 : 0) |
              (held & Qt::LeftButton ? 4 : 0) | (held & Qt::MiddleButton ? 8 : 0) | (held & Qt::RightButton ? 16 : 0);
  Events.push(ev);
}

// A pane that replays a recorded drawing and reports mouse actions and resizes.
class Drawing_View : public QWidget {
 public:
  Drawing_View(int handle, QWidget* parent) : QWidget(parent), handle_(handle) { setMouseTracking(true); }
  Drawing drawing;

 protected:
  void paintEvent(QPaintEvent*) override {
    // Exclusive-or drawing needs a raster surface of our own.
    QImage image(size(), QImage::Format_RGB32);
    const Window* shown = platform::window(handle_);
    const int background = shown ? shown->background : -1;
    image.fill(background < 0 ? QColor(Qt::white) : colour_of(background));
    QPainter p(&image);
    paint_primitives(p, drawing, size(), true, background);
    p.end();
    QPainter w(this);
    w.drawImage(0, 0, image);
  }
  void mousePressEvent(QMouseEvent* e) override { push_mouse(Event_Mouse_Down, e, drawing, size(), handle_); }
  void mouseReleaseEvent(QMouseEvent* e) override { push_mouse(Event_Mouse_Up, e, drawing, size(), handle_); }
  void mouseMoveEvent(QMouseEvent* e) override { push_mouse(Event_Mouse_Move, e, drawing, size(), handle_); }
  void resizeEvent(QResizeEvent* e) override {
    // The first layout is no resize of the program's making to answer.
    if (e->oldSize().isValid()) Events.push(Event{Event_Resize, 0, handle_});
  }

 private:
  int handle_;
};

// A plot pane: the plotting widget with what the program drew after the plot (a zoom
// rectangle, say) on top of it; mouse actions are reported as in a drawing pane.
class Plot_View : public QCustomPlot {
 public:
  Plot_View(int handle, QWidget* parent) : QCustomPlot(parent), handle_(handle) { setMouseTracking(true); }
  Drawing overlay;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QCustomPlot::paintEvent(e);
    if (overlay.primitives.empty()) return;
    // The widget paints on a raster back buffer, on which exclusive-or drawing works.
    QPainter p(this);
    paint_primitives(p, overlay, size(), false);
  }
  void mousePressEvent(QMouseEvent* e) override {
    push_mouse(Event_Mouse_Down, e, overlay, size(), handle_);
    QCustomPlot::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    push_mouse(Event_Mouse_Up, e, overlay, size(), handle_);
    QCustomPlot::mouseReleaseEvent(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    push_mouse(Event_Mouse_Move, e, overlay, size(), handle_);
    QCustomPlot::mouseMoveEvent(e);
  }
  void resizeEvent(QResizeEvent* e) override {
    QCustomPlot::resizeEvent(e);
    if (frame) {
      place_frame();
      replot(rpQueuedReplot);
    }
    if (e->oldSize().isValid()) Events.push(Event{Event_Resize, 0, handle_});
  }

 public:
  // The frame the program gave the plot (pane units), kept at every size of the view.
  std::optional<std::array<double, 4>> frame;
  void place_frame() {
    QCPAxisRect* rect = axisRect();
    rect->setAutoMargins(frame ? QCP::msNone : QCP::msAll);
    if (!frame) return;
    // The margins take the axis rect's cell of the layout (below a title) to the frame.
    rect->setMargins(QMargins());
    plotLayout()->setOuterRect(viewport());
    plotLayout()->update(QCPLayoutElement::upLayout);
    const QRect cell = rect->outerRect();
    const auto& [left, right, bottom, top] = *frame;
    const int w = width(), h = height();
    const auto at = [](double f, int n) { return static_cast<int>(std::lround(f * n)); };
    rect->setMargins(QMargins(std::max(0, at(left, w) - cell.left()), std::max(0, at(1 - top, h) - cell.top()),
                              std::max(0, cell.right() + 1 - at(right, w)),
                              std::max(0, cell.bottom() + 1 - at(1 - bottom, h))));
  }

 private:
  int handle_;
};

// The view of one window or pane: text, drawing or plot, whichever it holds.
struct View {
  QWidget* top = nullptr;  // the top-level widget (main window, child) or the pane
  QStackedWidget* stack = nullptr;
  QPlainTextEdit* text = nullptr;
  Drawing_View* drawing = nullptr;
  Plot_View* plot = nullptr;
  QSplitter* splitter = nullptr;  // main window: holds its panes
  QSplitter* side = nullptr;      // child window: its dialog pane beside its view
  std::string shown;              // the model text the text view shows
  QWidget* gl = nullptr;          // OpenGL view, made when OpenGL output first goes here
  QStatusBar* status = nullptr;   // a child window's status bar, made when it gets parts
  std::vector<QLabel*> parts;     // the labels of the status-bar parts
  // The menu its menu bar was built from (the resource's items as they were then).
  bool menu_built = false;
  int menu_id = 0;
  std::vector<Menu_Item> menu_items;
  // Main window: its own view is hidden, the window sized to the bar across it, because it has
  // shown nothing yet; the first text, drawing, plot or OpenGL frame brings it back.
  bool idle = false;
};

std::map<int, View> views;

// Nothing has gone into window w's own view yet: no text, drawing, plot or OpenGL scene.
bool shows_nothing(const Window& w) { return w.text.empty() && w.drawing.primitives.empty() && !w.plot && !w.gl; }

// The main window v grows, as far as the screen lets it, to give its views below the bar across
// it some room (defined with the bar's room below).
void give_views_room(View& v);

// The main window's own view, hidden while it showed nothing, is shown again with some room.
void wake_view(View& v) {
  v.idle = false;
  if (!v.stack) return;
  v.stack->show();
  give_views_room(v);
}

// The scroll area of a dialog bar across the main window: as high as the bar where there is room
// (no higher), lower with a scroll bar where the window is held to the screen.
class Bar_Scroll : public QScrollArea {
 public:
  explicit Bar_Scroll(QWidget* bar) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(bar);
    setMaximumHeight(bar->height() + horizontalScrollBar()->sizeHint().height());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  }
  QSize sizeHint() const override {
    const QWidget* bar = widget();
    // Room for a vertical scroll bar too, so that a bar held lower still shows its whole width.
    return bar ? QSize(std::max(bar->minimumWidth(), bar->sizeHint().width()) + verticalScrollBar()->sizeHint().width(),
                       bar->minimumHeight())
               : QScrollArea::sizeHint();
  }
  QSize minimumSizeHint() const override { return QSize(100, 60); }
};

class Main_Window : public QMainWindow {
 protected:
  void closeEvent(QCloseEvent* e) override {
    // The program decides: a close request is an event like any other.
    e->ignore();
    Events.push(Event{Event_Close_Request, 0, 0});
  }
};

class Child_Window : public QWidget {
 public:
  explicit Child_Window(int handle) : handle_(handle) {}

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    Events.push(Event{Event_Close_Request, 0, handle_});
  }

 private:
  int handle_;
};

// Lines first.. of text view t in their colours (packed RGB, red in the low byte; 0: the plain
// black of the view).
void colour_lines(QPlainTextEdit* t, const std::vector<int>& colours, int first) {
  QTextDocument* d = t->document();
  for (int k = first; k < static_cast<int>(colours.size()) && k < d->blockCount(); ++k) {
    if (colours[k] == 0) continue;
    const QTextBlock b = d->findBlockByNumber(k);
    QTextCursor c(b);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(colour_of(colours[k]));
    c.setCharFormat(f);
  }
}

// points: the size of the text's font (0: the system's fixed font as it comes).
void build_view(View& v, int handle, QWidget* parent, int points) {
  v.stack = new QStackedWidget(parent);
  v.text = new QPlainTextEdit(v.stack);
  v.text->setReadOnly(true);
  // Listings are fixed-column tables: a line longer than the view scrolls sideways, unbroken.
  v.text->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (points > 0) fixed.setPointSize(points);
  v.text->setFont(fixed);
  qt_parts::watch_text_marks(handle, v.text);
  v.drawing = new Drawing_View(handle, v.stack);
  v.plot = new Plot_View(handle, v.stack);
  v.plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  v.stack->addWidget(v.text);
  v.stack->addWidget(v.drawing);
  v.stack->addWidget(v.plot);
}

// A popup's status text and grey state, from its resource line.
void set_popup_state(QMenu* sub, const Menu_Item& m) {
  sub->menuAction()->setStatusTip(platform::qt_text(m.status));
  sub->setEnabled(!m.greyed);
}

// The items' commands come as menu events of window (the main window, 0, unless a child window
// has the menu).
void add_menu_items(QMenu* menu, const std::vector<Menu_Item>& items, int window = 0) {
  for (const Menu_Item& m : items) {
    if (m.popup) {
      QMenu* sub = menu->addMenu(platform::qt_text(m.text));
      set_popup_state(sub, m);
      add_menu_items(sub, m.items, window);
    } else if (m.text.empty()) {
      menu->addSeparator();
    } else {
      QAction* a = menu->addAction(platform::qt_text(m.text));
      a->setCheckable(m.checked);
      a->setChecked(m.checked);
      a->setEnabled(!m.greyed);
      a->setStatusTip(platform::qt_text(m.status));
      if (!m.key.empty()) a->setShortcut(QKeySequence(platform::qt_text(m.key)));
      const int id = m.id;
      QObject::connect(a, &QAction::triggered, [id, window] { Events.push(Event{Event_Menu, id, window}); });
    }
  }
}

// Whether two menus differ at most in their items' checked and greyed states.
bool same_shape(const std::vector<Menu_Item>& a, const std::vector<Menu_Item>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const Menu_Item& x = a[k];
    const Menu_Item& y = b[k];
    if (x.id != y.id || x.popup != y.popup || x.text != y.text || x.status != y.status || x.key != y.key ||
        !same_shape(x.items, y.items))
      return false;
  }
  return true;
}

// Sets the items' checked and greyed states on the actions built from them, one an item in
// their order; false when the actions are not those of the items.
bool set_menu_states(const QList<QAction*>& actions, const std::vector<Menu_Item>& items) {
  if (static_cast<std::size_t>(actions.size()) != items.size()) return false;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const Menu_Item& m = items[k];
    QAction* a = actions[static_cast<qsizetype>(k)];
    if (m.popup) {
      QMenu* sub = a->menu();
      if (!sub || !set_menu_states(sub->actions(), m.items)) return false;
      sub->setEnabled(!m.greyed);
    } else if (!a->isSeparator()) {
      a->setCheckable(m.checked);
      a->setChecked(m.checked);
      a->setEnabled(!m.greyed);
    }
  }
  return true;
}

void show_menu(View& v, QMenuBar* bar, int menu_id, int window = 0) {
  auto it = Resources.menus.find(menu_id);
  // Programs set item states many at a time: a menu that differs from the one built only in
  // its states has them set in place; any other change builds the bar anew.
  if (it != Resources.menus.end() && v.menu_built && v.menu_id == menu_id && same_shape(v.menu_items, it->second.items) &&
      set_menu_states(bar->actions(), it->second.items))
    return;
  bar->clear();
  v.menu_built = false;
  if (it == Resources.menus.end()) return;
  v.menu_built = true;
  v.menu_id = menu_id;
  v.menu_items = it->second.items;
  for (const Menu_Item& m : it->second.items) {
    if (m.popup) {
      QMenu* sub = bar->addMenu(platform::qt_text(m.text));
      set_popup_state(sub, m);
      add_menu_items(sub, m.items, window);
    } else {
      QAction* a = bar->addAction(platform::qt_text(m.text));
      a->setCheckable(m.checked);
      a->setChecked(m.checked);
      a->setEnabled(!m.greyed);
      a->setStatusTip(platform::qt_text(m.status));
      if (!m.key.empty()) a->setShortcut(QKeySequence(platform::qt_text(m.key)));
      const int id = m.id;
      QObject::connect(a, &QAction::triggered, [id, window] { Events.push(Event{Event_Menu, id, window}); });
    }
  }
}

// A child window's menu: a menu bar at the top of its layout, made when it first gets a menu.
void show_child_menu(View& v, const Window& w) {
  auto* layout = v.top ? qobject_cast<QVBoxLayout*>(v.top->layout()) : nullptr;
  if (!layout) return;
  auto* bar = qobject_cast<QMenuBar*>(layout->menuBar());
  if (!bar) {
    bar = new QMenuBar(v.top);
    layout->setMenuBar(bar);
  }
  show_menu(v, bar, w.menu, w.handle);
}

void show_plot(QCustomPlot* cp, const Plot& plot) {
  cp->clearPlottables();
  cp->clearItems();
  if (cp->plotLayout()->rowCount() > 1) {
    cp->plotLayout()->removeAt(0);
    cp->plotLayout()->simplify();
  }
  if (!plot.title.empty()) {
    cp->plotLayout()->insertRow(0);
    cp->plotLayout()->addElement(0, 0, new QCPTextElement(cp, platform::qt_text(plot.title)));
  }
  cp->xAxis->setLabel(platform::qt_text(plot.x_label));
  cp->yAxis->setLabel(platform::qt_text(plot.y_label));
  for (const Curve& c : plot.curves) {
    QCPGraph* g = cp->addGraph();
    g->setName(platform::qt_text(c.name));
    g->setData(QVector<double>(c.x.begin(), c.x.end()), QVector<double>(c.y.begin(), c.y.end()), true);
    const QColor col = colour_of(c.colour);
    g->setPen(QPen(col, c.size));
    switch (c.style) {
      case Curve_Style::Line: break;
      case Curve_Style::Points:
        g->setLineStyle(QCPGraph::lsNone);
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, col, col, std::max(2.0, c.size * 3)));
        break;
      case Curve_Style::Markers:
        g->setLineStyle(QCPGraph::lsNone);
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssPlus, QPen(col, std::max(1.0, c.size / 1.5)), QBrush(col),
                                           std::max(4.0, c.size * 5)));
        break;
      case Curve_Style::Impulses: g->setLineStyle(QCPGraph::lsImpulse); break;
    }
    if (!c.error.empty() && c.error.size() == c.x.size()) {
      auto* bars = new QCPErrorBars(cp->xAxis, cp->yAxis);
      bars->setDataPlottable(g);
      bars->setData(QVector<double>(c.error.begin(), c.error.end()));
      bars->setPen(QPen(col));
    }
  }
  cp->xAxis->setRange(plot.x_min, plot.x_max);
  cp->yAxis->setRange(plot.y_min, plot.y_max);
  if (auto* view = dynamic_cast<Plot_View*>(cp)) {
    view->frame = plot.frame;
    view->place_frame();
  }
  cp->replot();
}

void update_view(const Window& w, Change what) {
  auto it = views.find(w.handle);
  if (it == views.end()) return;
  View& v = it->second;
  if (w.kind == Window_Kind::Main) {
    auto* mw = static_cast<QMainWindow*>(v.top);
    if (what == Change::Menu) {
      show_menu(v, mw->menuBar(), w.menu);
      // Menu states change through the main window; the child windows' menus show them too.
      for (auto& [handle, child] : views)
        if (const Window* c = window(handle); c && c->kind == Window_Kind::Child && c->menu) show_child_menu(child, *c);
    }
    if (what == Change::Status) mw->statusBar()->showMessage(platform::qt_text(w.status));
  } else if (w.kind == Window_Kind::Child && what == Change::Menu && w.menu) {
    show_child_menu(v, w);
  }
  if (!v.stack || what == Change::Menu || what == Change::Status) return;
  if (v.idle && !shows_nothing(w)) wake_view(v);
  if (w.plot) {
    if (what == Change::Plot) show_plot(v.plot, *w.plot);
    v.plot->overlay = w.drawing;
    v.plot->update();
    v.stack->setCurrentWidget(v.plot);
  } else if (!w.drawing.primitives.empty()) {
    v.drawing->drawing = w.drawing;
    v.drawing->update();
    v.stack->setCurrentWidget(v.drawing);
  } else {
    // Lines appended at the end (the usual case: message lines of a run) are added to the view;
    // any other change shows the text anew.
    int first_new = 0;  // the first line whose colour is set anew
    if (w.text.size() >= v.shown.size() && w.text.compare(0, v.shown.size(), v.shown) == 0) {
      first_new = static_cast<int>(std::count(v.shown.begin(), v.shown.end(), '\n'));
      if (w.text.size() > v.shown.size()) {
        QTextCursor c(v.text->document());
        c.movePosition(QTextCursor::End);
        // Plain, not in the colour of the line before.
        c.insertText(platform::qt_text(w.text.substr(v.shown.size())).remove('\r'), QTextCharFormat());
      }
    } else {
      v.text->setPlainText(platform::qt_text(w.text).remove('\r'));
    }
    colour_lines(v.text, w.line_colours, first_new);
    v.shown = w.text;
    v.text->moveCursor(QTextCursor::End);
    v.stack->setCurrentWidget(v.text);
  }
}

// A window's own icon resource on its top-level widget (a pane: the window it lies in).
void show_window_icon(const Window& w) {
  auto it = views.find(w.handle);
  const Image_Source* src = find_icon_resource(w.icon);
  if (it == views.end() || !it->second.top || !src) return;
  if (const QPixmap icon = image_pixmap(*src, QSize(32, 32)); !icon.isNull()) it->second.top->window()->setWindowIcon(QIcon(icon));
}

// A window brought to the front: shown (also when minimised), raised and given the focus.
void raise_view(const Window& w) {
  auto it = views.find(w.handle);
  if (it == views.end() || !it->second.top) return;
  QWidget* top = it->second.top->window();
  if (top->isMinimized()) top->showNormal();
  else top->show();
  top->raise();
  top->activateWindow();
}

// The mouse captured by a window: the view it shows (drawing, plot) takes every mouse message,
// as the user's press in it would, until released; only a shown view can take it.
QPointer<QWidget> grabbed;
void capture_view(int handle, bool captured) {
  if (grabbed) grabbed->releaseMouse();
  grabbed = nullptr;
  auto it = views.find(handle);
  if (!captured || it == views.end() || !it->second.stack) return;
  QWidget* w = it->second.stack->currentWidget();
  if (!w || !w->isVisible()) return;
  grabbed = w;
  w->grabMouse();
}

// A window flashed: its task-bar entry or frame asks for the user's eye for a second (the window
// manager's urgency), the focus left where it is.
void flash_view(const Window& w) {
  auto it = views.find(w.handle);
  if (it == views.end() || !it->second.top) return;
  QApplication::alert(it->second.top->window(), 1000);
}

// A text view scrolled so that line (from 1) is its first line, the cursor at column (from 1):
// the view goes to its end first, so that bringing the cursor into sight puts its line on top.
void scroll_text_view(const Window& w, int line, int column) {
  auto it = views.find(w.handle);
  if (it == views.end() || !it->second.text) return;
  QPlainTextEdit* view = it->second.text;
  QTextBlock block = view->document()->findBlockByNumber(line - 1);
  if (!block.isValid()) block = view->document()->lastBlock();
  QTextCursor c(block);
  c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, std::min(column - 1, std::max(0, block.length() - 1)));
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  view->setTextCursor(c);
  view->ensureCursorVisible();
  if (column == 1) view->horizontalScrollBar()->setValue(0);
}

// Takes the keys of a text view while a line is typed at its end: printable keys (and a paste's
// first line) go to the end of the text, up to the line's length, Backspace takes back the last
// character typed, Enter ends the line. The text before the line cannot be changed; the keys
// that move about or copy work as in any text view.
class Line_Reader : public QObject {
 public:
  Line_Reader(QPlainTextEdit* view, int max_chars) : view_(view), max_(max_chars) {}
  bool done = false;
  QString typed;

  // Takes the typed characters back out of the view (the layer writes the line into the model).
  void take_back() {
    QTextCursor c(view_->document());
    c.movePosition(QTextCursor::End);
    c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, static_cast<int>(typed.size()));
    c.removeSelectedText();
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      done = true;
      return true;
    }
    if (k->key() == Qt::Key_Backspace) {
      if (!typed.isEmpty()) {
        typed.chop(1);
        QTextCursor c(view_->document());
        c.movePosition(QTextCursor::End);
        c.deletePreviousChar();
        show_end();
      }
      return true;
    }
    if (k->matches(QKeySequence::Paste)) {
      const QClipboard* board = QGuiApplication::clipboard();
      if (board) add(board->text().section('\n', 0, 0).remove('\r'));
      return true;
    }
    const QString t = k->text();
    if (!t.isEmpty() && t.at(0).isPrint()) {
      add(t);
      return true;
    }
    return false;
  }

 private:
  void add(QString t) {
    for (qsizetype i = t.size() - 1; i >= 0; --i)
      if (!t.at(i).isPrint()) t.remove(i, 1);
    t.truncate(std::max<qsizetype>(0, max_ - typed.size()));
    if (t.isEmpty()) return;
    typed += t;
    QTextCursor c(view_->document());
    c.movePosition(QTextCursor::End);
    c.insertText(t);
    show_end();
  }
  void show_end() {
    view_->moveCursor(QTextCursor::End);
    view_->ensureCursorVisible();
  }
  QPlainTextEdit* view_;
  int max_;
};

// A line typed at the end of window w's text, in a local event loop until Enter. The window's
// close button ends the wait without a line and closes the window; the main window's ends it
// too, its request left for the program. What else the user does stays queued.
std::optional<std::string> read_typed_line(const Window& w, int max_chars) {
  const int handle = w.handle;
  auto it = views.find(handle);
  if (it == views.end() || !it->second.text || !it->second.stack) return std::nullopt;
  QPointer<QPlainTextEdit> view = it->second.text;
  it->second.stack->setCurrentWidget(view);
  QWidget* top = view->window();
  if (!top->isVisible()) top->show();
  const Qt::TextInteractionFlags flags = view->textInteractionFlags();
  const Qt::FocusPolicy focus = view->focusPolicy();
  // The cursor is shown at the end of the text, where the line goes.
  view->setTextInteractionFlags(flags | Qt::TextSelectableByKeyboard);
  view->setFocusPolicy(Qt::StrongFocus);
  view->moveCursor(QTextCursor::End);
  view->ensureCursorVisible();
  view->setFocus();
  Line_Reader reader(view, max_chars);
  view->installEventFilter(&reader);
  bool closed = false;
  while (!reader.done && view) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    auto& pending = Events.pending;
    const auto close = std::find_if(pending.begin(), pending.end(), [&](const Event& e) {
      return e.type == Event_Close_Request && (e.window == handle || e.window == 0);
    });
    if (close != pending.end()) {
      closed = close->window == handle && handle != 0;
      if (closed) pending.erase(close);
      break;
    }
  }
  if (!view) return std::nullopt;  // gone with its window
  view->removeEventFilter(&reader);
  reader.take_back();
  view->setTextInteractionFlags(flags);
  view->setFocusPolicy(focus);
  if (closed) {
    close_window(handle);
    return std::nullopt;
  }
  if (!reader.done) return std::nullopt;
  return reader.typed.toUtf8().toStdString();
}

void window_opened(const Window& w) {
  // The program's icon (the first of its icon resources) on its windows.
  if (!Resources.icons.empty())
    if (const QPixmap icon = image_pixmap(Resources.icons.begin()->second, QSize(32, 32)); !icon.isNull())
      QApplication::setWindowIcon(QIcon(icon));
  View v;
  const QString title = platform::qt_text(w.title);
  if (w.kind == Window_Kind::Main) {
    auto* mw = new Main_Window;
    mw->setWindowTitle(title);
    if (w.width > 0 && w.height > 0) mw->resize(w.width, w.height);
    if (w.x >= 0 && w.y >= 0) mw->move(w.x, w.y);  // placed by the program
    v.splitter = new QSplitter(Qt::Vertical, mw);
    build_view(v, w.handle, v.splitter, w.editor_font_points);
    v.splitter->addWidget(v.stack);
    mw->setCentralWidget(v.splitter);
    mw->statusBar();
    v.top = mw;
    if (w.on_top) mw->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    mw->show();
    qt_parts::keep_on_screen(mw);
  } else if (w.kind == Window_Kind::Child) {
    auto* cw = new Child_Window(w.handle);
    cw->setWindowTitle(title);
    cw->resize(w.width > 0 ? w.width : 600, w.height > 0 ? w.height : 400);
    if (w.x >= 0 && w.y >= 0) cw->move(w.x, w.y);  // placed by the program
    auto* layout = new QVBoxLayout(cw);
    layout->setContentsMargins(0, 0, 0, 0);
    build_view(v, w.handle, cw, w.editor_font_points);
    layout->addWidget(v.stack);
    v.top = cw;
    if (w.on_top) cw->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    cw->show();
    qt_parts::keep_on_screen(cw);
  } else {
    // A pane of the main window: the main window's own view gives way to its panes.
    auto main = views.find(w.parent);
    if (main == views.end() || !main->second.splitter) return;
    View& m = main->second;
    bool alone = true;  // no pane yet beside the main window's own view (a dialog bar aside)
    for (int i = 0; i < m.splitter->count(); ++i)
      if (QWidget* x = m.splitter->widget(i); x != m.stack && qobject_cast<QStackedWidget*>(x)) alone = false;
    if (m.stack && m.splitter->indexOf(m.stack) >= 0 && alone) m.stack->hide();
    build_view(v, w.handle, m.splitter, w.editor_font_points);
    m.splitter->addWidget(v.stack);
    v.top = v.stack;
    // A window sized to its bar grows for its panes.
    if (m.idle) {
      m.idle = false;
      give_views_room(m);
    }
  }
  views[w.handle] = v;
  if (w.kind == Window_Kind::Main) {
    update_view(w, Change::Menu);
    update_view(w, Change::Status);
  }
  update_view(w, Change::Text);
  qt_parts::show_toolbars(w.handle);
  if (!w.icon.empty()) show_window_icon(w);
}

void window_closed(int handle) {
  auto it = views.find(handle);
  if (it == views.end()) return;
  it->second.top->hide();
  it->second.top->deleteLater();
  views.erase(it);
}

// A box is as wide as its text asks, so that the frame would cut a title longer than a short
// text at its start ("...aks search results:"): the box is made wide enough for its title in the
// frame's bold face beside the frame's icon and buttons, as far as the screen allows.
void fit_title_width(QMessageBox& box) {
  QFont bold = QApplication::font();
  bold.setBold(true);
  const QFontMetrics m(bold);
  const QScreen* screen = box.screen();
  const int room = screen ? screen->availableGeometry().width() : 1 << 20;
  const int wide = std::min(room, m.horizontalAdvance(box.windowTitle()) + 5 * m.height());
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(wide, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1, grid->columnCount());
}

int message_box(const Box_Request& r) {
  QMessageBox box;
  box.setWindowTitle(platform::qt_text(r.title));
  box.setText(platform::qt_text(r.text));
  switch (r.icon) {
    case Icon_Stop: box.setIcon(QMessageBox::Critical); break;
    case Icon_Question: box.setIcon(QMessageBox::Question); break;
    case Icon_Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon_Information: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  QMessageBox::StandardButtons set = QMessageBox::Ok;
  QMessageBox::StandardButton first = QMessageBox::Ok;
  switch (r.buttons) {
    case Buttons_OK_Cancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons_Retry_Cancel: set = QMessageBox::Retry | QMessageBox::Cancel; first = QMessageBox::Retry; break;
    case Buttons_Yes_No: set = QMessageBox::Yes | QMessageBox::No; first = QMessageBox::Yes; break;
    case Buttons_Yes_No_Cancel:
      set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      first = QMessageBox::Yes;
      break;
    default: break;
  }
  box.setStandardButtons(set);
  // The default button counts from the first button of the set.
  QMessageBox::StandardButton def = first;
  if (r.default_button == 2) def = (r.buttons == Buttons_Yes_No || r.buttons == Buttons_Yes_No_Cancel) ? QMessageBox::No : QMessageBox::Cancel;
  if (r.default_button == 3 && r.buttons == Buttons_Yes_No_Cancel) def = QMessageBox::Cancel;
  box.setDefaultButton(def);
  fit_title_width(box);
  const qt_parts::Modal_Cursor own_cursor;
  switch (box.exec()) {
    case QMessageBox::Ok:
    case QMessageBox::Yes:
    case QMessageBox::Retry: return Answer_Yes;
    case QMessageBox::No: return Answer_No;
    default: return Answer_Cancel;
  }
}

// "Name|*.a;*.b|Other|*.c|" as Qt's "Name (*.a *.b);;Other (*.c)". The kit's "*.*" is every
// file, a name without a dot included; Qt reads it literally, so it becomes "*".
QString qt_filter(const std::string& filter) {
  QStringList parts = platform::qt_text(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      const QString one = p.trimmed();
      if (one.isEmpty()) continue;
      patterns << (one == "*.*" ? QString("*") : one);
    }
    out << parts[i].trimmed() + " (" + patterns.join(' ') + ")";
  }
  return out.join(";;");
}

std::optional<std::string> select_file(const File_Request& r) {
  QString chosen;
  const QString title = platform::qt_text(r.title);
  const QString start = QString::fromStdString(r.name);
  const qt_parts::Modal_Cursor own_cursor;
  if (r.folder)
    chosen = QFileDialog::getExistingDirectory(nullptr, title, start);
  else if (r.save)
    chosen = QFileDialog::getSaveFileName(nullptr, title, start, qt_filter(r.filter), nullptr,
                                          (r.flags & Save_Without_Replace_Question) ? QFileDialog::DontConfirmOverwrite
                                                                                   : QFileDialog::Options());
  else if (r.flags & Select_Multiple_Files) {
    const QStringList files = QFileDialog::getOpenFileNames(nullptr, title, start, qt_filter(r.filter));
    if (files.size() == 1) chosen = files[0];
    if (files.size() > 1) {
      std::string list = QFileInfo(files[0]).absolutePath().toStdString() + '\0';
      for (const QString& f : files) list += QFileInfo(f).fileName().toStdString() + '\0';
      return list;
    }
  } else
    chosen = QFileDialog::getOpenFileName(nullptr, title, start, qt_filter(r.filter));
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

// The status bar of a window divided into parts: one label a part, stretched by its width
// (ten-thousandths of the window's width; the part of width -1 takes what is left).
void show_status_parts(const Window& w, int part) {
  auto it = views.find(w.handle);
  if (it == views.end()) return;
  View& v = it->second;
  QStatusBar* bar = nullptr;
  if (w.kind == Window_Kind::Main) {
    bar = static_cast<QMainWindow*>(v.top)->statusBar();
  } else if (w.kind == Window_Kind::Child) {
    if (!v.status) {
      v.status = new QStatusBar(v.top);
      if (auto* layout = qobject_cast<QVBoxLayout*>(v.top->layout())) layout->addWidget(v.status);
    }
    bar = v.status;
  }
  if (!bar) return;
  if (part == 0) {
    for (QLabel* l : v.parts) {
      bar->removeWidget(l);
      delete l;
    }
    v.parts.clear();
    bar->clearMessage();
    int used = 0;
    for (const Status_Part& p : w.status_parts) used += std::max(p.width, 0);
    for (const Status_Part& p : w.status_parts) {
      auto* l = new QLabel(bar);
      l->setFrameStyle(p.style == 1 ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
      l->setMinimumWidth(1);
      const int stretch = p.width >= 0 ? std::max(p.width, 1) : std::max(10000 - used, 1);
      bar->addWidget(l, stretch);
      v.parts.push_back(l);
    }
  }
  for (std::size_t i = 0; i < v.parts.size() && i < w.status_parts.size(); ++i)
    if (part == 0 || static_cast<std::size_t>(part) == i + 1) {
      // A part is at least as wide as its text, so that the text is never cut.
      QLabel* l = v.parts[i];
      l->setText(platform::qt_text(w.status_parts[i].text));
      l->setMinimumWidth(std::max(1, l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->frameWidth() + 4));
    }
}

// Modal dialogs, boxes and selectors now waiting for the user.
int Modal_Loops = 0;

// The cursor over every window of the program: an override cursor for any shape but the arrow.
void apply_cursor(int shape) {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  switch (shape) {
    case Cursor_Busy: QApplication::setOverrideCursor(Qt::WaitCursor); break;
    case Cursor_Cross: QApplication::setOverrideCursor(Qt::CrossCursor); break;
    case Cursor_Drag: QApplication::setOverrideCursor(Qt::SizeAllCursor); break;
    case Cursor_Size_West_East: QApplication::setOverrideCursor(Qt::SizeHorCursor); break;
    case Cursor_Size_North_South: QApplication::setOverrideCursor(Qt::SizeVerCursor); break;
    default: break;
  }
}

void show_cursor(int shape) {
  apply_cursor(shape);
  qt_process_events();
}

// A pop-up menu of a menu resource at a point of a window's drawing. Its items queue their menu
// events themselves, as the menu bar's do, so the choice is not returned again.
std::optional<int> show_popup(const Window& w, int menu, Point at) {
  auto it = views.find(w.handle);
  auto m = Resources.menus.find(menu);
  if (it == views.end() || m == Resources.menus.end()) return std::nullopt;
  QWidget* over = it->second.stack ? static_cast<QWidget*>(it->second.stack) : it->second.top;
  const Drawing& d = w.drawing;
  const double fx = d.x1 != d.x0 ? (at.x - d.x0) / (d.x1 - d.x0) : 0;
  const double fy = d.y1 != d.y0 ? (at.y - d.y0) / (d.y1 - d.y0) : 0;
  const QPoint pixel(static_cast<int>(fx * over->width()), static_cast<int>((1 - fy) * over->height()));
  QMenu popup;
  add_menu_items(&popup, m->second.items);
  popup.exec(over->mapToGlobal(pixel));
  return std::nullopt;
}

Event wait_event() {
  while (Events.empty()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return *Events.pop();
}

std::optional<Event> poll_event() {
  if (Events.empty()) QApplication::processEvents();
  return Events.pop();
}

bool grab_window(int handle, const std::string& path) {
  auto it = views.find(handle);
  if (it == views.end()) return false;
  qt_process_events();
  // The bitmap driver's file: BMP or PCX by the extension, PNG otherwise.
  return write_image_file(it->second.top->grab().toImage(), path, bitmap_driver_format(path));
}

// The least room of a window's views below a bar across it (pixels).
constexpr int Views_Room = 60;

// Keeps a field filling its dialog from the field's place to the dialog's lower right corner. In
// a scroll area narrower or lower than the dialog (a bar wider than its window), the field fills
// what is shown of the dialog instead, and stays in view while the controls scroll: a drawing
// is never cut by the edge of the window.
class Field_Filler : public QObject {
 public:
  Field_Filler(QWidget* dialog, QWidget* field) : QObject(field), dialog_(dialog), field_(field), at_(field->pos()) {
    dialog->installEventFilter(this);
    if (QWidget* viewport = dialog->parentWidget())
      if (auto* s = qobject_cast<QScrollArea*>(viewport->parentWidget()); s && s->widget() == dialog) {
        scroll_ = s;
        viewport->installEventFilter(this);
        connect(s->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
        connect(s->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
      }
    fill();
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Resize && (o == dialog_ || (scroll_ && o == scroll_->viewport()))) fill();
    return false;
  }

 private:
  void fill() {
    // The part of the dialog shown, in the dialog's own coordinates.
    QRect shown = dialog_->rect();
    if (scroll_) shown &= QRect(-dialog_->pos(), scroll_->viewport()->size());
    const int left = std::max(at_.x(), shown.left()), top = std::max(at_.y(), shown.top());
    field_->setGeometry(left, top, std::max(1, shown.right() + 1 - left), std::max(1, shown.bottom() + 1 - top));
  }
  QWidget* dialog_;
  QWidget* field_;
  QPoint at_;
  QScrollArea* scroll_ = nullptr;
};

// A window's OpenGL view in a field of an open dialog: the view fills the field, the field the
// rest of the dialog, and a dialog that is the main window's bar takes the room of the window's
// own views, which are hidden. When the dialog closes the view goes with it and the window's
// own views come back. False when the field is not shown.
bool gl_in_field(View& v, const Window& w) {
  QWidget* field = qt_parts::field_widget(w.gl_dialog, w.gl_field);
  QWidget* dlg = qt_parts::dialog_widget(w.gl_dialog);
  if (!field || !dlg) return false;
  if (v.gl && v.gl->parentWidget() == field) return true;
  if (v.gl) delete v.gl;  // a view in the window's stack is replaced
  v.gl = make_gl_view(w.handle, field);
  auto* layout = new QVBoxLayout(field);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(v.gl);
  new Field_Filler(dlg, field);
  const int handle = w.handle;
  QObject::connect(v.gl, &QObject::destroyed, [handle, gl = v.gl] {
    auto it = views.find(handle);
    if (it == views.end() || it->second.gl != gl) return;
    it->second.gl = nullptr;
    it->second.idle = false;
    if (it->second.stack) it->second.stack->show();
  });
  if (v.splitter && v.stack) {
    QWidget* holder = dlg;
    if (QWidget* viewport = dlg->parentWidget())
      if (auto* scroll = qobject_cast<QScrollArea*>(viewport->parentWidget()); scroll && scroll->widget() == dlg) holder = scroll;
    if (const int at = v.splitter->indexOf(holder); at >= 0) {
      dlg->setMinimumHeight(field->y() + Views_Room);
      dlg->setMaximumHeight(QWIDGETSIZE_MAX);
      holder->setMaximumHeight(QWIDGETSIZE_MAX);
      holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
      v.splitter->setStretchFactor(at, 1);
      v.stack->hide();
      v.idle = false;  // the bar's field holds the window's view now
    }
  }
  v.gl->show();
  return true;
}

// OpenGL views: the view joins the window's stack on its first frame and is shown from then on
// (or fills the dialog field chosen for it).
void gl_frame(const Window& w) {
  auto it = views.find(w.handle);
  if (it == views.end() || !it->second.stack || !w.gl) return;
  View& v = it->second;
  if (w.gl_field && gl_in_field(v, w)) {
    show_gl_frame(v.gl, *w.gl);
    return;
  }
  if (v.gl && !v.stack->isAncestorOf(v.gl)) {
    delete v.gl;  // its field is no longer shown
    v.gl = nullptr;
    v.stack->show();
  }
  if (!v.gl) {
    v.gl = make_gl_view(w.handle, v.stack);
    v.stack->addWidget(v.gl);
  }
  if (v.idle) wake_view(v);
  show_gl_frame(v.gl, *w.gl);
  v.stack->setCurrentWidget(v.gl);
}

std::pair<int, int> gl_size(int handle) {
  auto it = views.find(handle);
  if (it == views.end() || !it->second.stack) return {0, 0};
  const View& v = it->second;
  return v.gl ? gl_view_pixels(v.gl) : std::pair<int, int>{v.stack->width(), v.stack->height()};
}

}  // namespace

qt_parts::Modal_Cursor::Modal_Cursor() {
  if (Modal_Loops++ == 0) apply_cursor(Cursor_Arrow);
}

qt_parts::Modal_Cursor::~Modal_Cursor() {
  if (--Modal_Loops == 0) apply_cursor(Cursor_Shape);
}

void qt_close_next_popup(const std::string& png_path) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, tries, png_path] {
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu && ++*tries < 200) return;  // polled for ten seconds at most
    timer->stop();
    timer->deleteLater();
    if (!menu) return;
    if (!png_path.empty()) write_image_file(menu->grab().toImage(), png_path);
    menu->close();
  });
  timer->start(50);
}

int png_colour_count(const std::string& png_path, int rgb, int tolerance) {
  QImage image;
  if (!image.load(QString::fromStdString(png_path), "PNG")) return -1;
  const QColor want = colour_of(rgb);
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
          std::abs(c.blue() - want.blue()) <= tolerance)
        ++n;
    }
  return n;
}

void qt_process_events() {
  if (app) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

std::string qt_file_filter(const std::string& filter) { return qt_filter(filter).toStdString(); }

bool qt_save_dialog_screenshot(int dialog_id, const std::string& png_path) {
  qt_process_events();
  QWidget* w = qt_parts::dialog_widget(dialog_id);
  return w != nullptr && write_image_file(w->grab().toImage(), png_path);
}

namespace {

QtMessageHandler toolkit_handler = nullptr;

void batch_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // The plug-in's screen-only features and the run-time folder that only a desktop session sets.
  if (type == QtWarningMsg &&
      (text.startsWith("This plugin does not support") || text.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set")))
    return;
  if (toolkit_handler) toolkit_handler(type, context, text);
}

}  // namespace

void qt_drop_platform_noise() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  toolkit_handler = qInstallMessageHandler(batch_message);
}

std::vector<int> qt_cut_fields(int dialog_id, int checks) {
  qt_process_events();
  std::vector<int> cut;
  QWidget* dialog = qt_parts::dialog_widget(dialog_id);
  if (!dialog) return cut;
  for (QWidget* w : dialog->findChildren<QWidget*>()) {
    const QVariant field = w->property("ksx_field");
    if (!field.isValid() || !w->isVisibleTo(dialog)) continue;
    bool short_face = false;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      short_face = qt_parts::face_width(*b) > w->width();
    } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && !l->text().isEmpty()) {
      short_face = l->sizeHint().width() > l->width();
    } else if (auto* t = qobject_cast<QTableWidget*>(w); t && t->rowCount() > 0) {
      // Rows that fit show whole: the last row ends inside the view, or a row lies below it;
      // with Cut_Rows the view ends between two rows wherever it is scrolled to.
      const int room = t->viewport()->height();
      const int last = t->rowCount() - 1;
      const int end = t->rowViewportPosition(last) + t->rowHeight(last);
      const int foot = t->rowAt(room - 1);
      short_face = (end > room && foot == last) ||
                   ((checks & Cut_Rows) && foot >= 0 && t->rowViewportPosition(foot) + t->rowHeight(foot) > room);
      // Columns wider than the view show whole only as far as the sideways scroll bar reaches.
      short_face = short_face ||
                   t->horizontalHeader()->length() > t->viewport()->width() + t->horizontalScrollBar()->maximum();
    } else if (auto* e = qobject_cast<QLineEdit*>(w); e && (checks & Cut_Edits)) {
      // The edit's whole text within the room its frame and margins leave.
      QStyleOptionFrame o;
      o.initFrom(e);
      o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
      const QRect room = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e)
                             .marginsRemoved(e->textMargins());
      short_face = QFontMetricsF(e->font()).horizontalAdvance(e->text()) > room.width() - 4;
    }
    // With Cut_Window, a field that runs past the right edge of the window holding the dialog,
    // or of the screen where the window is wider than that.
    if (checks & Cut_Window) {
      const QWidget* top = w->window();
      const int right = w->mapTo(top, QPoint(w->width(), 0)).x();
      const QScreen* screen = top->screen();
      short_face = short_face || right > top->width() ||
                   (screen && top->geometry().left() + right > screen->availableGeometry().right() + 1);
    }
    if (short_face) cut.push_back(field.toInt());
  }
  return cut;
}

int qt_blank_main_view_height() {
  qt_process_events();
  auto it = views.find(0);
  const Window* w = window(0);
  if (it == views.end() || !w || !it->second.stack) return 0;
  const View& v = it->second;
  if (v.stack->isVisible()) return shows_nothing(*w) ? v.stack->height() : 0;
  // The view hidden (under a bar, or given way to panes): the room of the window above its status
  // bar that its shown parts leave empty, below the last of them (a splitter of parts that
  // cannot grow is lower than the room it stands in).
  auto* mw = qobject_cast<QMainWindow*>(v.top);
  if (!mw || !v.splitter || !v.splitter->isVisible() || v.splitter->parentWidget() != mw) return 0;
  int covered = 0;
  for (int i = 0; i < v.splitter->count(); ++i)
    if (const QWidget* part = v.splitter->widget(i); part->isVisible()) covered = std::max(covered, part->geometry().bottom() + 1);
  const QStatusBar* status = mw->statusBar();
  const int room_end = status && status->isVisible() ? status->geometry().top() : mw->height();
  return std::max(0, room_end - (v.splitter->geometry().top() + covered));
}

int qt_wrapped_text_lines(int handle) {
  qt_process_events();
  auto it = views.find(handle);
  if (it == views.end() || !it->second.text) return -1;
  QTextDocument* doc = it->second.text->document();
  int wrapped = 0;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    doc->documentLayout()->blockBoundingRect(b);  // lays the block out
    if (b.layout() && b.layout()->lineCount() > 1) ++wrapped;
  }
  return wrapped;
}

void use_qt_backend(int& argc, char** argv) {
  // The notes fall while the application object is made and windows are shown; they are noise
  // on standard error of every run, windowed or not.
  qt_drop_platform_noise();
  if (!app) app = new QApplication(argc, argv);
  Backend b;
  b.name = "qt";
  b.message_box = message_box;
  b.select_file = select_file;
  b.window_opened = window_opened;
  b.window_closed = window_closed;
  b.window_changed = update_view;
  b.wait_event = wait_event;
  b.poll_event = poll_event;
  b.status_part_changed = show_status_parts;
  b.cursor_changed = show_cursor;
  b.window_icon_changed = show_window_icon;
  b.window_raised = raise_view;
  b.window_flashed = flash_view;
  b.mouse_capture_changed = capture_view;
  b.text_scrolled = scroll_text_view;
  b.read_text_line = read_typed_line;
  b.timed_wait = [](int hundredths) {
    // The windows keep painting while the program waits; what the user does stays queued.
    QElapsedTimer clock;
    clock.start();
    const qint64 until = 10LL * hundredths;
    while (clock.elapsed() < until) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(std::min<qint64>(50, until - clock.elapsed())));
      QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, std::min<qint64>(10, until - clock.elapsed()))));
    }
  };
  b.popup_menu = show_popup;
  b.screen_size = [] {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? std::pair<int, int>{s->size().width(), s->size().height()} : std::pair<int, int>{1024, 768};
  };
  b.start_process = spawn_process;
  b.save_screenshot = grab_window;
  qt_parts::install_text_marks(b);
  // Tool bars, grids, selectors, help pages, timers.
  b.toolbars_changed = qt_parts::show_toolbars;
  b.toolbar_button_changed = qt_parts::show_toolbar_button;
  b.select_colour = qt_parts::select_colour;
  b.select_font = qt_parts::select_font;
  b.show_help = qt_parts::show_help;
  b.timer_started = qt_parts::timer_started;
  b.timer_stopped = qt_parts::timer_stopped;
  // Maps and hardcopy: maps arrive as drawing primitives; printing in qt_hardcopy.cpp.
  b.print = qt_print;
  b.print_text = qt_print_text;
  b.text_print_options = qt_text_print_options;
  // OpenGL views.
  b.gl_frame = gl_frame;
  b.gl_view_size = gl_size;
  b.gl_save_image = write_gl_image;
  // Dialogs (modal and open beside the program), tab pages, tree views.
  b.run_dialog = qt_parts::run_dialog;
  b.show_dialog = qt_parts::show_dialog;
  b.dialog_closed = qt_parts::dialog_closed;
  b.dialog_changed = qt_parts::dialog_changed;
  b.field_changed = qt_parts::field_changed;
  b.cell_changed = qt_parts::cell_changed;
  // Bitmaps and images.
  b.save_drawing_image = write_drawing_image;
  b.image_size = read_image_size;
  b.field_drawing_changed = show_field_drawing;
  set_backend(std::move(b));
}

// Tool bars, grids, selectors, help pages, timers.
QWidget* qt_parts::top_widget(int handle) {
  auto it = views.find(handle);
  if (it == views.end()) return nullptr;
  const Window* w = window(handle);
  return w && w->kind != Window_Kind::Pane ? it->second.top : nullptr;
}

bool qt_parts::dock_left(int handle, QWidget* pane) {
  auto it = views.find(handle);
  const Window* w = window(handle);
  if (it == views.end() || !w || w->kind != Window_Kind::Child || !it->second.top || !it->second.stack) return false;
  View& v = it->second;
  if (!v.side) {
    QLayout* layout = v.top->layout();
    if (!layout) return false;
    // The view moves into a splitter that the dialog pane shares, left of it.
    v.side = new QSplitter(Qt::Horizontal, v.top);
    delete layout->replaceWidget(v.stack, v.side);
    v.side->addWidget(v.stack);
    v.side->setStretchFactor(0, 0);
  }
  v.side->insertWidget(0, pane);
  v.side->setStretchFactor(0, 0);
  v.side->setStretchFactor(1, 1);
  return true;
}

namespace {

// A main window whose bar has no view shown below it is as high as the whole bar, as far as the
// screen lets it; a window the program gave no size shrinks to it too. s is the window's
// splitter, scroll the bar's scroll area at its top.
void fit_to_bar(QSplitter* s, QScrollArea* scroll) {
  QWidget* top = s->window();
  const QWidget* bar = scroll->widget();
  const Window* w = window(0);
  if (!top || !bar || !w) return;
  if (top->layout()) top->layout()->activate();
  // The bar's height, and a scroll bar's under it where the window is narrower than the bar.
  const int need = bar->height() + (bar->minimumWidth() > scroll->viewport()->width() ? scroll->horizontalScrollBar()->sizeHint().height() : 0);
  const int extra = need - s->height();
  if (extra > 0 || (extra < 0 && (w->width <= 0 || w->height <= 0))) {
    top->resize(top->width(), top->height() + extra);
    qt_parts::keep_on_screen(top);
  }
}

// The bar's scroll area at the top of splitter s gets its whole height where the views below keep
// some room, else all but that room (a bar holding the window's view has it all, and so has a bar
// with no view shown below it).
void share_bar_room(QSplitter* s, QWidget* scroll) {
  if (s->count() < 2 || s->indexOf(scroll) != 0 || scroll->maximumHeight() == QWIDGETSIZE_MAX) return;
  bool below = false;
  for (int i = 1; i < s->count(); ++i) below = below || !s->widget(i)->isHidden();
  if (!below) {
    fit_to_bar(s, static_cast<QScrollArea*>(scroll));
    return;
  }
  QWidget* top = s->window();
  auto total_height = [s, top] {
    if (top && top->layout()) top->layout()->activate();
    const QList<int> now = s->sizes();
    return std::accumulate(now.begin(), now.end(), 0);
  };
  int total = total_height();
  // The window grows (as far as the screen lets it) until the whole bar and the views' least
  // heights fit.
  int views_least = 0;
  for (int i = 1; i < s->count(); ++i)
    if (!s->widget(i)->isHidden()) views_least += std::max(s->widget(i)->minimumSizeHint().height(), s->widget(i)->minimumHeight());
  const int want = scroll->maximumHeight() + std::max(views_least, Views_Room);
  if (top && total < want) {
    top->resize(top->width(), top->height() + want - total);
    qt_parts::keep_on_screen(top);
    total = total_height();
  }
  const int bar = std::min(scroll->maximumHeight(), std::max(scroll->minimumHeight(), total - std::max(views_least, Views_Room)));
  QList<int> sizes{bar};
  for (int i = 1; i < s->count(); ++i) sizes << std::max(1, (total - bar) / (s->count() - 1));
  s->setSizes(sizes);
}

void give_views_room(View& v) {
  if (!v.splitter || v.splitter->count() < 2) return;
  if (auto* scroll = dynamic_cast<Bar_Scroll*>(v.splitter->widget(0))) share_bar_room(v.splitter, scroll);
}

}  // namespace

bool qt_parts::dock_top(QWidget* bar) {
  auto it = views.find(0);
  const Window* w = window(0);
  if (it == views.end() || !w || w->kind != Window_Kind::Main || !it->second.splitter) return false;
  QSplitter* s = it->second.splitter;
  // The bar keeps its own height; the views below it take the rest. It lies in a scroll area,
  // so that a window held to the screen keeps all of the bar's controls reachable.
  auto* scroll = new Bar_Scroll(bar);
  s->insertWidget(0, scroll);
  s->setCollapsible(0, false);
  s->setStretchFactor(0, 0);
  for (int i = 1; i < s->count(); ++i) s->setStretchFactor(i, 1);
  if (QWidget* top = it->second.top) {
    View& v = it->second;
    // The window's own view takes no room while it shows nothing (the form is all a program of
    // one form shows); it comes back with what is first put into it.
    if (v.stack && !v.stack->isHidden() && shows_nothing(*w)) {
      v.stack->hide();
      v.idle = true;
    }
    // The window grows to show the whole bar, then is held to the screen, the bar scrolling.
    scroll->setMinimumSize(scroll->sizeHint());
    if (top->layout()) top->layout()->activate();
    if (!v.idle) top->resize(top->width(), top->height() + Views_Room);  // and the views below some room
    scroll->setMinimumSize(scroll->minimumSizeHint());
    keep_on_screen(top);
    // Where the window is held, the bar keeps what height the views below can spare (once the
    // window has its size on the screen).
    share_bar_room(s, scroll);
    // Once the tool bars and the menu have their places too (a window sized to its bar).
    QTimer::singleShot(0, s, [s, scroll] { share_bar_room(s, scroll); });
    QTimer::singleShot(350, s, [s, scroll] { share_bar_room(s, scroll); });
  }
  return true;
}

namespace {

// The frame's place a window was centred at by fit_on_screen, and how far the window manager's
// framing may shift it without the window counting as moved.
constexpr const char* Centred_At = "ksx_centred_at";
constexpr int Centred_Slack = 40;

// Holds top to the available area of its screen now (see keep_on_screen).
void fit_on_screen(QWidget* top) {
  const QScreen* screen = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // The frame of the window manager, once it is known (a guess of a title bar before).
  const QRect frame = top->frameGeometry(), inner = top->geometry();
  const int extra_w = frame.width() > inner.width() ? frame.width() - inner.width() : 0;
  const int extra_h = frame.height() > inner.height() ? frame.height() - inner.height() : 30;
  const QSize room(std::max(1, area.width() - extra_w), std::max(1, area.height() - extra_h));
  if (top->width() > room.width() || top->height() > room.height())
    top->resize(std::min(top->width(), room.width()), std::min(top->height(), room.height()));
  const int w = top->width() + extra_w, h = top->height() + extra_h;
  int x = frame.x(), y = frame.y();
  // A window that neither the program nor the user placed, and that stands over no other,
  // opens in the middle of the area. It stays in the middle while it takes its size (a form
  // program's window grows to its form after it was first shown): a window still where it was
  // centred is centred again; one the user has moved away from there keeps its place.
  const QVariant centred = top->property(Centred_At);
  const bool still_centred = centred.isValid() && (centred.toPoint() - frame.topLeft()).manhattanLength() <= Centred_Slack;
  const bool unplaced = still_centred || (!centred.isValid() && !top->testAttribute(Qt::WA_Moved) && !top->parentWidget());
  if (unplaced) x = area.left() + (area.width() - w) / 2, y = area.top() + (area.height() - h) / 2;
  x = std::max(area.left(), std::min(x, area.right() + 1 - w));
  y = std::max(area.top(), std::min(y, area.bottom() + 1 - h));
  if (x != frame.x() || y != frame.y() || unplaced) top->move(x, y);  // the frame's place
  if (unplaced) top->setProperty(Centred_At, QPoint(x, y));
}

}  // namespace

void qt_parts::keep_on_screen(QWidget* top) {
  fit_on_screen(top);
  // Once more when the window manager has framed and placed it.
  QTimer::singleShot(300, top, [top] { fit_on_screen(top); });
}

}  // namespace platform
