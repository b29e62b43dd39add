// Dialogs as Qt widgets: the fields of a store (tab pages built from their child dialogs, tree
// views), shown modally or open beside the program; an open dialog writes what the user does
// into its store at once and sends its messages (push buttons, field, cell and tab changes).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>

#include "platform/core/grid.h"
#include "platform/qt/qt_images.h"
#include "platform/qt/qt_paint.h"
#include "platform/qt/qt_parts.h"
#include "platform/qt/qt_text.h"

namespace platform::qt_parts {

namespace {

// A step of a spin field by its arrows (or the up/down keys) is a change inside the field: once
// the value is stored, stepped() sends the field-changed message (typed values do not).
template <class Box>
class Stepped_Box : public Box {
 public:
  using Box::Box;
  std::function<void()> stepped;
  void stepBy(int steps) override {
    const auto before = this->value();
    Box::stepBy(steps);
    if (stepped && this->value() != before) stepped();
  }
};

// An integer field the user empties reads as 0: the spin box alone would go back to the value it
// held before, so that OK would take a value the user has cleared.
class Integer_Box : public Stepped_Box<QSpinBox> {
 public:
  using Stepped_Box<QSpinBox>::Stepped_Box;
  void fixup(QString& t) const override {
    if (emptied(t)) t = prefix() + "0" + suffix();
    else Stepped_Box<QSpinBox>::fixup(t);
  }
  bool emptied(const QString& t) const {
    QString bare = t;
    if (bare.startsWith(prefix())) bare.remove(0, prefix().size());
    if (!suffix().isEmpty() && bare.endsWith(suffix())) bare.chop(suffix().size());
    return bare.trimmed().isEmpty();
  }
};

// A real field that shows its value in the field's format (as a grid's real cell does).
class Real_Box : public Stepped_Box<QDoubleSpinBox> {
 public:
  Real_Box(std::string format, QWidget* parent) : Stepped_Box<QDoubleSpinBox>(parent), format_(std::move(format)) {}
  QString textFromValue(double v) const override {
    if (format_.empty()) return QDoubleSpinBox::textFromValue(v);
    Field f;
    f.real_value = v;
    f.format = format_;
    return platform::qt_text(real_field_text(f));
  }
  double valueFromText(const QString& t) const override {
    if (format_.empty()) return QDoubleSpinBox::valueFromText(t);
    const std::optional<double> v = cell_real(t.toStdString());
    return v ? *v : value();
  }
  QValidator::State validate(QString& t, int& pos) const override {
    if (format_.empty()) return QDoubleSpinBox::validate(t, pos);
    return cell_real(t.toStdString()) ? QValidator::Acceptable : QValidator::Intermediate;
  }

 private:
  std::string format_;
};

// Dialog units to pixels. The width of a unit grows for a dialog whose texts do not fit their
// controls in the font shown (the resources were laid out for a narrower font), so that every
// caption is shown whole and the controls keep their places relative to each other.
constexpr double Unit_Y = 1.75;
constexpr double Base_Unit_X = 1.75;
constexpr double Widest_Unit_X = 1.75 * 1.6;
std::map<int, double> unit_x_of;  // by top dialog

// The room a control's caption needs beside its own parts (a box, a mark, a button's edge).
double caption_room(const Field& f, const QFont& font) {
  const QString text = platform::qt_text(f.text);
  if (text.isEmpty() || f.parts.image) return 0;
  const QFontMetricsF m(font);
  double need = 0;
  for (const QString& line : text.split('\n')) need = std::max(need, m.horizontalAdvance(line));
  switch (f.kind) {
    case Field_Kind::Label: {
      // A label high enough for several lines wraps its text; one line must fit.
      if (f.height * Unit_Y >= 2 * m.height() && !text.contains('\n')) return 0;
      return need + 2;
    }
    case Field_Kind::Check:
    case Field_Kind::Radio: return need + 24;
    case Field_Kind::Button: return need + 12;
    case Field_Kind::Group: return need + 16;
    default: return 0;
  }
}

// The width of a unit for dialog d (and its tab pages): the base width, or the one at which its
// widest caption for its control fits, up to a limit.
double measure_unit_x(const Dialog_Store& d) {
  double unit = Base_Unit_X;
  for (const Field& f : d.fields) {
    if (f.width > 0) {
      QFont font = QApplication::font();
      if (!f.font_name.empty()) {
        font = QFont(platform::qt_text(f.font_name), f.font_size);
        font.setBold(f.font_bold);
      }
      const double need = caption_room(f, font);
      if (need > 0) unit = std::max(unit, need / f.width);
    }
    if (f.kind == Field_Kind::Tab)
      for (int page : f.parts.pages)
        if (const Dialog_Store* child = loaded_dialog(page)) unit = std::max(unit, measure_unit_x(*child));
  }
  return std::min(unit, Widest_Unit_X);
}

double unit_x(int dialog) {
  const auto it = unit_x_of.find(top_dialog(dialog));
  return it == unit_x_of.end() ? Base_Unit_X : it->second;
}

const char* Dialog_Property = "ksx_dialog";
const char* Field_Property = "ksx_field";

// A number box holds its value snapped to its range and rounded to its decimals, so its value is
// not always the one the program put. Each box keeps the value put and the text it then showed:
// while it still shows that text the user has not changed it, and it gives back the value put;
// else an OK (or an Enter) that changed nothing would change a loaded value in the store.
const char* Put_Value = "ksx_put_value";

void keep_put(QAbstractSpinBox* s, const QVariant& put) {
  s->setProperty(Put_Value, put);
  s->setProperty(Shown_Text, s->text());
}

bool shows_put(const QAbstractSpinBox* s) { return s->text() == s->property(Shown_Text).toString(); }

int integer_given(const QSpinBox* s) {
  if (const auto* b = dynamic_cast<const Integer_Box*>(s); b && b->emptied(s->text())) return 0;
  return shows_put(s) ? s->property(Put_Value).toInt() : s->value();
}

double real_given(const QDoubleSpinBox* s) { return shows_put(s) ? s->property(Put_Value).toDouble() : s->value(); }

// A trackbar holds its value within its range in the same way: while it stands where the value
// put left it, it gives back the value put.
const char* Shown_Position = "ksx_shown_position";

void keep_put(QSlider* s, int put) {
  s->setProperty(Put_Value, put);
  s->setProperty(Shown_Position, s->value());
}

int trackbar_given(const QSlider* s) {
  return s->value() == s->property(Shown_Position).toInt() ? s->property(Put_Value).toInt() : s->value();
}

// A dialog left open beside the program: closing it by its frame is a Cancel (button 2) for
// the program to act on; it stays until the program hides or unloads it.
struct Open_Dialog : QDialog {
  int id = 0;
  void reject() override {
    if (Dialog_Store* d = loaded_dialog(id)) push_button_message(*d, 2);
  }
};

// The widgets of the fields of every dialog built now (pages included), by dialog and field.
std::map<int, std::map<int, QWidget*>> widgets_of;
std::map<int, Open_Dialog*> open_dialogs;

Field* live_field(int dialog, int field) {
  Dialog_Store* d = loaded_dialog(dialog);
  return d ? d->field(field) : nullptr;
}

void changed_inside(int dialog, int field) {
  if (Dialog_Store* d = loaded_dialog(dialog)) field_changed_message(*d, field, field);
}

QColor rgb_colour(int rgb) { return QColor(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255); }

void fill_tree(QTreeWidget* t, const Field& f) {
  QSignalBlocker block(t);
  t->clear();
  std::map<int, QTreeWidgetItem*> items;
  for (const Tree_Node& n : f.parts.nodes) {
    QTreeWidgetItem* parent = n.parent ? items[n.parent] : nullptr;
    auto* it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(t);
    it->setText(0, platform::qt_text(n.label));
    it->setData(0, Qt::UserRole, n.id);
    items[n.id] = it;
  }
  for (const Tree_Node& n : f.parts.nodes) items[n.id]->setExpanded(n.expanded);
  if (auto it = items.find(f.parts.selected_node); it != items.end()) t->setCurrentItem(it->second);
}

void set_tabs(QTabWidget* t, const Field& f) {
  QSignalBlocker block(t);
  for (std::size_t i = 0; i < f.parts.pages.size(); ++i) {
    t->setTabEnabled(int(i), f.parts.page_states[i] == Field_Enabled || f.parts.page_states[i] == Field_Read_Only);
    t->setTabVisible(int(i), f.parts.page_states[i] != Field_Hidden);
  }
  t->setCurrentIndex(f.int_value - 1);
}

// Sets the widget of f to what the store holds.
void show_value(QWidget* w, const Field& f) {
  QSignalBlocker block(w);
  const QString text = platform::qt_text(f.text);
  switch (f.kind) {
    case Field_Kind::Label: static_cast<QLabel*>(w)->setText(text); break;
    case Field_Kind::Text: {
      if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        if (m->toPlainText() != text) m->setPlainText(text);
        break;
      }
      // Qt's own limit when the field has none.
      auto* e = static_cast<QLineEdit*>(w);
      e->setMaxLength(f.max_length > 0 ? f.max_length : 32767);
      if (e->text() != text) e->setText(text);
      // A text longer than the box shows its start, unless the user is typing in it.
      if (!e->hasFocus()) e->setCursorPosition(0);
      break;
    }
    case Field_Kind::Integer: {
      auto* s = static_cast<QSpinBox*>(w);
      s->setRange(f.low ? int(*f.low) : INT_MIN, f.high ? int(*f.high) : INT_MAX);
      s->setSingleStep(f.parts.small_step);
      s->setValue(f.int_value);
      keep_put(s, f.int_value);
      break;
    }
    case Field_Kind::Real: {
      auto* s = static_cast<QDoubleSpinBox*>(w);
      s->setRange(f.low ? *f.low : -1e300, f.high ? *f.high : 1e300);
      if (f.real_step > 0) s->setSingleStep(f.real_step);
      s->setValue(f.real_value);
      keep_put(s, f.real_value);
      break;
    }
    case Field_Kind::Check:
    case Field_Kind::Radio: {
      auto* r = static_cast<QAbstractButton*>(w);
      r->setChecked(f.int_value != 0);
      // A picture check box or radio button shows its bitmap beside the mark, its text as the tip.
      if (f.parts.image) {
        const QPixmap image = bitmap_pixmap(f.parts.image, QSize(std::max(1, w->width() - 20), std::max(1, w->height())));
        if (!image.isNull()) {
          r->setIcon(QIcon(image));
          r->setIconSize(image.size());
          r->setText(QString());
          r->setToolTip(text);
        }
      }
      break;
    }
    case Field_Kind::Option: {
      auto* c = static_cast<QComboBox*>(w);
      c->clear();
      for (const std::string& i : f.items) c->addItem(platform::qt_text(i));
      c->setCurrentIndex(f.int_value - 1);
      break;
    }
    case Field_Kind::List: {
      auto* c = static_cast<QListWidget*>(w);
      c->clear();
      for (const std::string& i : f.items) c->addItem(platform::qt_text(i));
      c->setCurrentRow(f.int_value - 1);
      break;
    }
    case Field_Kind::Trackbar: {
      auto* s = static_cast<QSlider*>(w);
      s->setRange(f.low ? int(*f.low) : 0, f.high ? int(*f.high) : 100);
      s->setSingleStep(f.parts.small_step);
      s->setPageStep(f.parts.large_step);
      s->setValue(f.int_value);
      keep_put(s, f.int_value);
      break;
    }
    case Field_Kind::Progress: {
      auto* p = static_cast<QProgressBar*>(w);
      p->setRange(f.low ? int(*f.low) : 0, f.high ? int(*f.high) : 100);
      p->setValue(f.int_value);
      break;
    }
    case Field_Kind::Tab: set_tabs(static_cast<QTabWidget*>(w), f); break;
    case Field_Kind::Tree: fill_tree(static_cast<QTreeWidget*>(w), f); break;
    case Field_Kind::Button: {
      // A picture button shows its bitmap; where that cannot be shown its text stands in.
      auto* b = static_cast<QPushButton*>(w);
      const QPixmap image = f.parts.image ? bitmap_pixmap(f.parts.image, w->size() - QSize(8, 8)) : QPixmap();
      b->setIcon(image.isNull() ? QIcon() : QIcon(image));
      if (!image.isNull()) b->setIconSize(image.size());
      b->setText(image.isNull() ? text : QString());
      break;
    }
    case Field_Kind::Picture: w->update(); break;
    default: break;
  }
  w->setEnabled(f.state == Field_Enabled || f.state == Field_Read_Only);
  w->setVisible(f.state != Field_Hidden);
  if (!f.font_name.empty()) {
    // The field's own font, sizes in points as the resource gives them.
    QFont font(platform::qt_text(f.font_name), f.font_size);
    font.setBold(f.font_bold);
    w->setFont(font);
  }
  if (f.parts.fore >= 0 || f.parts.back >= 0) {
    QPalette p = w->palette();
    if (f.parts.fore >= 0) p.setColor(QPalette::Text, rgb_colour(f.parts.fore));
    if (f.parts.fore >= 0) p.setColor(QPalette::WindowText, rgb_colour(f.parts.fore));
    if (f.parts.back >= 0) p.setColor(QPalette::Base, rgb_colour(f.parts.back));
    if (f.parts.back >= 0 && f.kind == Field_Kind::Label) p.setColor(QPalette::Window, rgb_colour(f.parts.back));
    w->setPalette(p);
    w->setAutoFillBackground(true);
  }
}

void build_fields(Dialog_Store& d, QWidget* parent, QDialog* top, bool open);

// Connects a grid's table: typed cells go into the store, moves and changes are messages.
void connect_grid(QTableWidget* t, int dialog, int field) {
  QObject::connect(t, &QTableWidget::cellChanged, [t, dialog, field](int row, int column) {
    Field* f = live_field(dialog, field);
    if (!f) return;
    read_grid(t, *f);
    if (Dialog_Store* d = loaded_dialog(dialog))
      cell_changed_message(*d, field, column + 1, row + 1, column + 1, row + 1);
  });
  QObject::connect(t, &QTableWidget::currentCellChanged, [dialog, field](int row, int column, int prow, int pcolumn) {
    Field* f = live_field(dialog, field);
    if (!f || row < 0 || column < 0) return;
    f->parts.column = column + 1, f->parts.row = row + 1;
    if (Dialog_Store* d = loaded_dialog(dialog))
      cell_changed_message(*d, field, pcolumn + 1, prow + 1, column + 1, row + 1);
  });
}

// Replaces the table of a grid by one built from the store (after the program changed it).
void rebuild_grid(int dialog, Field& f) {
  auto& w = widgets_of[dialog][f.id];
  QWidget* old = w;
  // A change of cells or states is shown in the table the user works in: building it anew
  // would close the editor of the cell being typed into.
  if (auto* shown = qobject_cast<QTableWidget*>(old); shown && update_grid(shown, f)) {
    shown->setEnabled(f.state == Field_Enabled || f.state == Field_Read_Only);
    shown->setVisible(f.state != Field_Hidden);
    return;
  }
  auto* t = make_grid(f, old->parentWidget());
  t->setGeometry(old->geometry());
  t->setObjectName(old->objectName());
  t->setProperty(Dialog_Property, dialog);
  t->setProperty(Field_Property, f.id);
  t->setEnabled(f.state == Field_Enabled || f.state == Field_Read_Only);
  t->setVisible(f.state != Field_Hidden);
  if (open_dialogs.count(top_dialog(dialog))) connect_grid(t, dialog, f.id);
  w = t;
  old->hide();
  old->deleteLater();
}

QWidget* build_field(Dialog_Store& d, Field& f, QWidget* parent, QDialog* top, bool open) {
  const int dialog = d.id, id = f.id;
  const QString text = platform::qt_text(f.text);
  QWidget* w = nullptr;
  switch (f.kind) {
    case Field_Kind::Label: w = new QLabel(text, parent); break;
    case Field_Kind::Group: w = new QGroupBox(text, parent); break;
    case Field_Kind::Text: {
      if (f.multi_line) {
        auto* m = new QPlainTextEdit(text, parent);
        if (open)
          QObject::connect(m, &QPlainTextEdit::textChanged, [dialog, id, m] {
            if (Field* x = live_field(dialog, id)) x->text = m->toPlainText().toStdString();
          });
        w = m;
        break;
      }
      auto* e = new QLineEdit(text, parent);
      if (open)
        QObject::connect(e, &QLineEdit::textEdited, [dialog, id](const QString& s) {
          if (Field* x = live_field(dialog, id)) x->text = s.toStdString();
        });
      w = e;
      break;
    }
    case Field_Kind::Integer: {
      auto* s = new Integer_Box(parent);
      if (!f.spin) s->setButtonSymbols(QAbstractSpinBox::NoButtons);
      if (open) {
        QObject::connect(s, &QSpinBox::valueChanged, [dialog, id, s] {
          if (Field* x = live_field(dialog, id)) x->int_value = integer_given(s);
        });
        if (f.spin) s->stepped = [dialog, id] { changed_inside(dialog, id); };
      }
      w = s;
      break;
    }
    case Field_Kind::Real: {
      auto* s = new Real_Box(f.format, parent);
      s->setDecimals(6);
      if (!f.spin) s->setButtonSymbols(QAbstractSpinBox::NoButtons);
      if (open) {
        QObject::connect(s, &QDoubleSpinBox::valueChanged, [dialog, id, s] {
          if (Field* x = live_field(dialog, id)) x->real_value = real_given(s);
        });
        if (f.spin) s->stepped = [dialog, id] { changed_inside(dialog, id); };
      }
      w = s;
      break;
    }
    case Field_Kind::Check: {
      auto* c = new QCheckBox(text, parent);
      if (open)
        QObject::connect(c, &QCheckBox::clicked, [dialog, id](bool on) {
          if (Field* x = live_field(dialog, id)) x->int_value = on ? 1 : 0;
          changed_inside(dialog, id);
        });
      w = c;
      break;
    }
    case Field_Kind::Radio: {
      auto* c = new QRadioButton(text, parent);
      c->setAutoExclusive(false);  // groups are the store's, not the widgets' parents
      QObject::connect(c, &QRadioButton::clicked, [dialog, id, open] {
        Dialog_Store* dd = loaded_dialog(dialog);
        Field* x = dd ? dd->field(id) : nullptr;
        if (!x) return;
        for (Field& r : dd->fields)
          if (r.kind == Field_Kind::Radio && r.group == x->group) {
            r.int_value = &r == x ? 1 : 0;
            if (QWidget* rw = widgets_of[dialog][r.id]) show_value(rw, r);
          }
        if (open) changed_inside(dialog, id);
      });
      w = c;
      break;
    }
    case Field_Kind::Option: {
      auto* c = new QComboBox(parent);
      if (open)
        QObject::connect(c, &QComboBox::activated, [dialog, id](int i) {
          if (Field* x = live_field(dialog, id)) x->int_value = i + 1;
          changed_inside(dialog, id);
        });
      w = c;
      break;
    }
    case Field_Kind::List: {
      auto* c = new QListWidget(parent);
      if (open)
        QObject::connect(c, &QListWidget::currentRowChanged, [dialog, id](int i) {
          if (Field* x = live_field(dialog, id)) x->int_value = i + 1;
          changed_inside(dialog, id);
        });
      w = c;
      break;
    }
    case Field_Kind::Trackbar: {
      auto* s = new QSlider(Qt::Horizontal, parent);
      if (open)
        QObject::connect(s, &QSlider::valueChanged, [dialog, id, s] {
          if (Field* x = live_field(dialog, id)) x->int_value = trackbar_given(s);
          changed_inside(dialog, id);
        });
      w = s;
      break;
    }
    case Field_Kind::Progress: w = new QProgressBar(parent); break;
    case Field_Kind::Picture: w = make_picture_field(dialog, id, parent); break;
    case Field_Kind::Grid: {
      auto* t = make_grid(f, parent);
      if (open) connect_grid(t, dialog, id);
      w = t;
      break;
    }
    case Field_Kind::Tab: {
      auto* t = new QTabWidget(parent);
      for (int page : f.parts.pages) {
        auto* p = new QWidget;
        Dialog_Store* child = loaded_dialog(page);
        t->addTab(p, child ? platform::qt_text(child->caption) : QString::number(page));
        p->setObjectName(QString("page_%1").arg(page));
        if (child) build_fields(*child, p, top, open);
      }
      QObject::connect(t, &QTabWidget::currentChanged, [dialog, id, open](int i) {
        Dialog_Store* dd = loaded_dialog(dialog);
        Field* x = dd ? dd->field(id) : nullptr;
        if (!x || i < 0 || i >= int(x->parts.pages.size())) return;
        const int left = tab_page(*x);
        x->int_value = i + 1;
        if (open) tab_changed_message(*dd, id, left, x->parts.pages[i]);
      });
      w = t;
      break;
    }
    case Field_Kind::Tree: {
      auto* t = new QTreeWidget(parent);
      t->setHeaderHidden(true);
      QObject::connect(t, &QTreeWidget::currentItemChanged, [dialog, id, open](QTreeWidgetItem* now, QTreeWidgetItem*) {
        if (Field* x = live_field(dialog, id)) x->parts.selected_node = now ? now->data(0, Qt::UserRole).toInt() : 0;
        if (open) changed_inside(dialog, id);
      });
      // Folding and unfolding by the user is kept in the node, for the program to read.
      const auto keep = [dialog, id](QTreeWidgetItem* item, bool expanded) {
        if (Field* x = live_field(dialog, id)) tree_set_expanded(*x, item->data(0, Qt::UserRole).toInt(), expanded);
      };
      QObject::connect(t, &QTreeWidget::itemExpanded, [keep](QTreeWidgetItem* item) { keep(item, true); });
      QObject::connect(t, &QTreeWidget::itemCollapsed, [keep](QTreeWidgetItem* item) { keep(item, false); });
      w = t;
      break;
    }
    case Field_Kind::Button: {
      auto* b = new QPushButton(text, parent);
      b->setDefault(f.default_button);
      b->setAutoDefault(false);
      QObject::connect(b, &QPushButton::clicked, [top, dialog, id, open] {
        if (!open) {
          top->done(id);
        } else if (Dialog_Store* dd = loaded_dialog(dialog)) {
          push_button_message(*dd, id);
        }
      });
      w = b;
      break;
    }
  }
  w->setObjectName(QString("field_%1").arg(f.id));
  w->setProperty(Dialog_Property, dialog);
  w->setProperty(Field_Property, f.id);
  // An option field's height in the resources is that of its drop-down list: the closed box
  // takes its own height, so that it does not cover the fields below it.
  const int height = f.kind == Field_Kind::Option ? std::min(int(f.height * Unit_Y), w->sizeHint().height())
                                                  : int(f.height * Unit_Y);
  const double ux = unit_x(dialog);
  w->setGeometry(int(f.x * ux), int(f.y * Unit_Y), int(f.width * ux), height);
  if (f.kind == Field_Kind::Label && f.height * Unit_Y >= 2 * QFontMetrics(w->font()).height())
    static_cast<QLabel*>(w)->setWordWrap(true);
  // A caption longer than its box even in the widest units is shown whole as the box's tip.
  if (caption_room(f, w->font()) > w->width() && w->toolTip().isEmpty()) w->setToolTip(text);
  show_value(w, f);
  if (f.kind == Field_Kind::Group) w->lower();
  return w;
}

void build_fields(Dialog_Store& d, QWidget* parent, QDialog* top, bool open) {
  auto& ws = widgets_of[d.id];
  ws.clear();
  for (Field& f : d.fields) ws[f.id] = build_field(d, f, parent, top, open);
}

// What the user set in a modal dialog goes back into the store (pages included).
void read_back(Dialog_Store& d) {
  for (Field& f : d.fields) {
    QWidget* w = widgets_of[d.id][f.id];
    if (!w) continue;
    switch (f.kind) {
      case Field_Kind::Text:
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
          f.text = m->toPlainText().toStdString();
        else
          f.text = static_cast<QLineEdit*>(w)->text().toStdString();
        break;
      case Field_Kind::Integer: f.int_value = integer_given(static_cast<QSpinBox*>(w)); break;
      case Field_Kind::Real:
        f.real_value = real_given(static_cast<QDoubleSpinBox*>(w));
        f.real_unreadable = !static_cast<QDoubleSpinBox*>(w)->hasAcceptableInput();
        break;
      case Field_Kind::Check: f.int_value = static_cast<QCheckBox*>(w)->isChecked() ? 1 : 0; break;
      case Field_Kind::Radio: f.int_value = static_cast<QRadioButton*>(w)->isChecked() ? 1 : 0; break;
      case Field_Kind::Option: f.int_value = static_cast<QComboBox*>(w)->currentIndex() + 1; break;
      case Field_Kind::List: f.int_value = static_cast<QListWidget*>(w)->currentRow() + 1; break;
      case Field_Kind::Trackbar: f.int_value = trackbar_given(static_cast<QSlider*>(w)); break;
      case Field_Kind::Grid: read_grid(static_cast<QTableWidget*>(w), f); break;
      case Field_Kind::Tab:
        f.int_value = static_cast<QTabWidget*>(w)->currentIndex() + 1;
        for (int page : f.parts.pages)
          if (Dialog_Store* child = loaded_dialog(page)) read_back(*child);
        break;
      default: break;  // trees keep their pick as it happens
    }
  }
}

void forget(const Dialog_Store& d) {
  for (const Field& f : d.fields)
    if (f.kind == Field_Kind::Tab)
      for (int page : f.parts.pages)
        if (const Dialog_Store* child = loaded_dialog(page)) forget(*child);
  widgets_of.erase(d.id);
}

// The scroll area that holds the fields of a dialog too large for its screen.
const char* Body_Name = "dialog_body";

// A guess of the window manager's frame around a dialog before it is framed (its title bar).
constexpr int Frame_Width = 8;
constexpr int Frame_Height = 30;

// The room a dialog's window may take: the available area of its screen less its frame.
QSize screen_room(const QWidget& dlg) {
  const QScreen* screen = dlg.screen() ? dlg.screen() : QGuiApplication::primaryScreen();
  if (!screen) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  const QRect area = screen->availableGeometry();
  return QSize(std::max(1, area.width() - Frame_Width), std::max(1, area.height() - Frame_Height));
}

// A dialog whose fields lie in a scroll area takes their size and the scroll bars they need at
// most, and no more than its screen's room; it may be made smaller (to fit the framed window).
void hold_scrolled(QDialog& dlg, QScrollArea& scroll, QSize content) {
  scroll.widget()->setFixedSize(content);
  const QSize room = screen_room(dlg);
  const int bar = dlg.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &scroll);
  bool down = content.height() > room.height(), across = content.width() > room.width();
  if (down && content.width() + bar > room.width()) across = true;
  if (across && content.height() + bar > room.height()) down = true;
  const QSize full(content.width() + (down ? bar : 0), content.height() + (across ? bar : 0));
  dlg.setMinimumSize(std::min(full.width(), 120), std::min(full.height(), 80));
  dlg.setMaximumSize(full);
  dlg.resize(full.boundedTo(room));
}

// A form across the main window wider than the screen would be cut at the window's right edge:
// its units and its font narrow together to the screen's width (so its captions fit as before),
// down to three quarters of their size; 1 where the form fits.
double main_bar_scale(const Dialog_Store& d, double unit) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || d.width <= 0) return 1.0;
  // The screen less the window's frame and the room of the scroll bar the form's holder keeps.
  const double room = screen->availableGeometry().width() - Frame_Width -
                      QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  double scale = std::clamp(room / (d.width * unit), 0.75, 1.0);
  // Every button, check box and radio button of the form shows its face whole at that scale.
  auto faces_fit = [&d, unit](double s) {
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * s);
    for (const Field& f : d.fields) {
      if (f.width <= 0 || f.text.empty() || !f.font_name.empty() || f.parts.image) continue;
      std::unique_ptr<QAbstractButton> b;
      if (f.kind == Field_Kind::Button) b = std::make_unique<QPushButton>();
      else if (f.kind == Field_Kind::Check) b = std::make_unique<QCheckBox>();
      else if (f.kind == Field_Kind::Radio) b = std::make_unique<QRadioButton>();
      else continue;
      b->setFont(font);
      b->setText(platform::qt_text(f.text));
      if (face_width(*b) > int(f.width * unit * s)) return false;
    }
    return true;
  };
  while (scale < 1.0 && !faces_fit(scale)) scale = std::min(1.0, scale + 0.01);
  return scale;
}

void new_dialog(QDialog& dlg, const Dialog_Store& d) {
  if (top_dialog(d.id) == d.id) {
    const double unit = measure_unit_x(d), scale = d.main_bar ? main_bar_scale(d, unit) : 1.0;
    unit_x_of[d.id] = unit * scale;
    if (scale < 1.0) {
      QFont font = QApplication::font();
      font.setPointSizeF(font.pointSizeF() * scale);
      dlg.setFont(font);
    }
  }
  const double Unit_X = unit_x(d.id);
  // A dialog with an owner window stands over it and above it.
  if (d.owner)
    if (QWidget* owner = top_widget(d.owner); owner && dlg.parentWidget() != owner) dlg.setParent(owner, Qt::Dialog);
  dlg.setWindowTitle(platform::qt_text(d.caption));
  // A bar across the main window keeps its height and its controls' places but spans the
  // window's width, so that the views below it are not held to the bar's width.
  if (d.main_bar) {
    dlg.setFixedHeight(int(d.height * Unit_Y));
    dlg.setMinimumWidth(int(d.width * Unit_X));
    dlg.setMaximumWidth(QWIDGETSIZE_MAX);
  } else if (auto* scroll = dlg.findChild<QScrollArea*>(Body_Name, Qt::FindDirectChildrenOnly)) {
    hold_scrolled(dlg, *scroll, QSize(int(d.width * Unit_X), int(d.height * Unit_Y)));
    if (dlg.isVisible()) keep_on_screen(&dlg);  // in its framed room again
  } else {
    dlg.setFixedSize(int(d.width * Unit_X), int(d.height * Unit_Y));
  }
}

// The widget that holds the fields of a dialog window: the dialog itself, or, when the dialog is
// larger than its screen's room, a scroll area's widget, so that every field and button stays
// within reach on the screen.
QWidget* dialog_body(QDialog& dlg) {
  const QSize content = dlg.size(), room = screen_room(dlg);
  if (content.width() <= room.width() && content.height() <= room.height()) return &dlg;
  auto* scroll = new QScrollArea(&dlg);
  scroll->setObjectName(Body_Name);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(new QWidget);
  auto* layout = new QVBoxLayout(&dlg);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
  hold_scrolled(dlg, *scroll, content);
  return scroll->widget();
}

// A dialog of no owner window stands above the window it was opened from (the active one, else
// the main window), so that the window manager does not put it behind that window. The opener
// is only its window's transient parent: the dialog stays a window of its own, owned by no one.
void stand_over_opener(QWidget& dlg) {
  if (!dlg.isWindow() || dlg.parentWidget()) return;
  QWidget* opener = QApplication::activeWindow();
  if (!opener || opener == &dlg) opener = top_widget(0);
  if (!opener || !opener->isVisible() || !opener->windowHandle()) return;
  dlg.winId();
  if (QWindow* w = dlg.windowHandle()) w->setTransientParent(opener->windowHandle());
}

// The focus went from one field to another of the same open dialog: a field-changed message
// with both (sent by the dialog holding the field entered).
void focus_moved(QWidget* old_w, QWidget* now_w) {
  auto field_of = [](QWidget* w) -> std::pair<int, int> {
    for (; w; w = w->parentWidget())
      if (w->property(Field_Property).isValid())
        return {w->property(Dialog_Property).toInt(), w->property(Field_Property).toInt()};
    return {0, 0};
  };
  const auto [dl, fl] = field_of(old_w);
  const auto [de, fe] = field_of(now_w);
  if (!fl || !fe || fl == fe || top_dialog(dl) != top_dialog(de) || !open_dialogs.count(top_dialog(de))) return;
  if (Dialog_Store* d = loaded_dialog(de)) field_changed_message(*d, fl, fe);
}

}  // namespace

int run_dialog(Dialog_Store& d) {
  QDialog dlg;
  new_dialog(dlg, d);
  build_fields(d, dialog_body(dlg), &dlg, false);
  stand_over_opener(dlg);
  QTimer::singleShot(0, &dlg, [&dlg] { keep_on_screen(&dlg); });
  int button = 0;
  {
    const Modal_Cursor own_cursor;
    button = dlg.exec();
  }
  read_back(d);
  forget(d);
  return button;
}

void show_dialog(Dialog_Store& d, int) {
  static bool watching = false;
  if (!watching) {
    QObject::connect(qApp, &QApplication::focusChanged, focus_moved);
    watching = true;
  }
  dialog_closed(d.id);
  auto* dlg = new Open_Dialog;
  dlg->id = d.id;
  new_dialog(*dlg, d);
  // A dialog in a pane or across the main window is held by its window, not by the screen.
  build_fields(d, d.pane || d.main_bar ? dlg : dialog_body(*dlg), dlg, true);
  open_dialogs[d.id] = dlg;
  // A dialog shown in a pane becomes a part of its window, at the left of the window's view.
  if (d.pane) {
    dlg->setWindowFlags(Qt::Widget);
    if (!dock_left(d.pane, dlg)) dlg->setWindowFlags(Qt::Dialog);
  } else if (d.main_bar) {
    dlg->setWindowFlags(Qt::Widget);
    if (!dock_top(dlg)) dlg->setWindowFlags(Qt::Dialog);
  }
  if (d.screen_x >= 0 && d.screen_y >= 0) dlg->move(d.screen_x, d.screen_y);
  stand_over_opener(*dlg);
  dlg->show();
  if (dlg->isWindow()) keep_on_screen(dlg);
}

void dialog_closed(int id) {
  auto it = open_dialogs.find(id);
  if (it == open_dialogs.end()) return;
  if (const Dialog_Store* d = loaded_dialog(id))
    forget(*d);
  else
    widgets_of.erase(id);
  // A bar of the main window goes with the scroll area that holds it.
  QWidget* holder = it->second;
  if (QWidget* viewport = holder->parentWidget())
    if (auto* scroll = qobject_cast<QScrollArea*>(viewport->parentWidget()); scroll && scroll->widget() == holder) holder = scroll;
  holder->hide();
  holder->deleteLater();
  open_dialogs.erase(it);
}

void dialog_changed(const Dialog_Store& d) {
  if (auto it = open_dialogs.find(d.id); it != open_dialogs.end()) new_dialog(*it->second, d);
}

void field_changed(const Dialog_Store& d, const Field& f) {
  auto ws = widgets_of.find(d.id);
  if (ws == widgets_of.end()) return;
  auto w = ws->second.find(f.id);
  if (w == ws->second.end() || !w->second) return;
  if (f.kind == Field_Kind::Grid) {
    if (Field* live = live_field(d.id, f.id)) rebuild_grid(d.id, *live);
    return;
  }
  show_value(w->second, f);
}

void cell_changed(const Dialog_Store& d, const Field& f, int, int) {
  auto ws = widgets_of.find(d.id);
  if (ws == widgets_of.end() || !ws->second.count(f.id)) return;
  if (Field* live = live_field(d.id, f.id)) rebuild_grid(d.id, *live);
}

QWidget* dialog_widget(int id) {
  auto it = open_dialogs.find(top_dialog(id));
  return it == open_dialogs.end() ? nullptr : it->second;
}

QWidget* field_widget(int dialog, int field) {
  auto ws = widgets_of.find(dialog);
  if (ws == widgets_of.end()) return nullptr;
  auto w = ws->second.find(field);
  return w == ws->second.end() ? nullptr : w->second;
}

int face_width(const QAbstractButton& b) {
  const auto* push = qobject_cast<const QPushButton*>(&b);
  if (!push) return b.sizeHint().width();
  // The push button's own parts (margin, frame, default indicator) around its text and icon, as
  // the style adds them before it rounds a short button up to its least width.
  QStyleOptionButton option;
  option.initFrom(push);
  option.text = push->text();
  option.icon = push->icon();
  option.iconSize = push->iconSize();
  option.features = push->isDefault() || push->autoDefault() ? QStyleOptionButton::AutoDefaultButton : QStyleOptionButton::None;
  const QFontMetrics m = push->fontMetrics();
  QSize content(m.horizontalAdvance(push->text()), m.height());
  if (!push->icon().isNull()) content.rwidth() += push->iconSize().width() + 4;
  const int margin = push->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, push);
  const int frame = push->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, push);
  const int indicator = option.features & QStyleOptionButton::AutoDefaultButton
                            ? push->style()->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, push)
                            : 0;
  return std::min(push->sizeHint().width(), content.width() + margin + 2 * (frame + indicator));
}

}  // namespace platform::qt_parts
