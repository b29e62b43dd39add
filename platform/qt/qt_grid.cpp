#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHeaderView>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>
#include <climits>
#include <vector>

#include "platform/qt/qt_parts.h"
#include "platform/qt/qt_text.h"

namespace platform::qt_parts {

namespace {

QColor cell_colour(int rgb) { return QColor(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255); }

QString cell_name(int column, int row) { return QString("cell_%1_%2").arg(column).arg(row); }

// The cell editor of a number column with a range or a spinner: a spin box within the range,
// stepping by the column's step.
struct Number_Cell_Editor : QStyledItemDelegate {
  Grid_Column column;
  Number_Cell_Editor(const Grid_Column& c, QObject* parent) : QStyledItemDelegate(parent), column(c) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    QAbstractSpinBox* editor = nullptr;
    if (column.kind == Cell_Kind::Integer) {
      auto* s = new QSpinBox(parent);
      s->setRange(column.low ? int(*column.low) : INT_MIN, column.high ? int(*column.high) : INT_MAX);
      if (column.step > 0) s->setSingleStep(int(column.step));
      editor = s;
    } else {
      auto* s = new QDoubleSpinBox(parent);
      s->setDecimals(6);
      s->setRange(column.low ? *column.low : -1e300, column.high ? *column.high : 1e300);
      if (column.step > 0) s->setSingleStep(column.step);
      editor = s;
    }
    editor->setObjectName("cell_editor");
    if (!column.spin) editor->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return editor;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const std::string text = index.data(Qt::EditRole).toString().toStdString();
    if (auto* s = qobject_cast<QSpinBox*>(editor))
      s->setValue(cell_integer(text).value_or(0));
    else if (auto* d = qobject_cast<QDoubleSpinBox*>(editor))
      d->setValue(cell_real(text).value_or(0));
    if (auto* s = qobject_cast<QAbstractSpinBox*>(editor)) s->setProperty(Shown_Text, s->text());
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    // The spin box holds the cell's number snapped to the range and rounded to its decimals: an
    // editor closed as it was opened leaves the cell's text, or looking into a cell would change
    // the loaded number in it.
    if (auto* s = qobject_cast<QAbstractSpinBox*>(editor); s && s->text() == s->property(Shown_Text).toString())
      return;
    QString text;
    if (auto* s = qobject_cast<QSpinBox*>(editor)) {
      s->interpretText();
      text = QString::number(s->value());
    } else if (auto* d = qobject_cast<QDoubleSpinBox*>(editor)) {
      d->interpretText();
      text = platform::qt_text(real_cell_text(d->value()));
    }
    model->setData(index, text, Qt::EditRole);
  }
};

}  // namespace

namespace {

// What a table built for f is made of: its size, the kinds and choices of its columns, their
// number editors and which cells hold a choice box. A table of the same shape is updated in
// place; any other is built anew.
QString grid_shape(const Field& f) {
  const int rows = grid_rows(f), columns = grid_columns(f);
  QString s = QString("%1x%2").arg(rows).arg(columns);
  for (const Grid_Column& col : f.grid.columns) {
    s += QString("|%1:%2:%3:%4:%5:%6")
             .arg(int(col.kind))
             .arg(col.low ? *col.low : -1e300)
             .arg(col.high ? *col.high : 1e300)
             .arg(col.step)
             .arg(int(col.spin))
             .arg(col.items.size());
    for (const std::string& i : col.items) s += platform::qt_text(i) + ";";
  }
  s += "|";
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (f.grid.columns[c].kind == Cell_Kind::Option) s += grid_state_of(f, c + 1, r + 1) == Field_Hidden ? '0' : '1';
  return s;
}

Qt::ItemFlags item_flags(const Grid_Column& col, int state) {
  if (state == Field_Hidden) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsSelectable;
  if (state == Field_Enabled || state == Field_Read_Only) flags |= Qt::ItemIsEnabled;
  if (state == Field_Enabled) flags |= col.kind == Cell_Kind::Check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  return flags;
}

// Brings item in line with the cell; only what differs is set, so that an editor open on the
// cell and the user's place in the table stay.
void show_cell(QTableWidgetItem* item, const Field& f, int r, int c) {
  const Grid_Column& col = f.grid.columns[c];
  const int state = grid_state_of(f, c + 1, r + 1);
  const Cell_Style& style = f.grid.styles[r][c];
  const Qt::ItemFlags flags = item_flags(col, state);
  if (item->flags() != flags) item->setFlags(flags);
  if (state == Field_Hidden) {
    if (!item->text().isEmpty()) item->setText(QString());
    if (item->data(Qt::CheckStateRole).isValid()) item->setData(Qt::CheckStateRole, QVariant());
    return;
  }
  if (col.kind == Cell_Kind::Check) {
    const Qt::CheckState check = cell_integer(f.cells[r][c]).value_or(0) != 0 ? Qt::Checked : Qt::Unchecked;
    if (!item->data(Qt::CheckStateRole).isValid() || item->checkState() != check) item->setCheckState(check);
  } else {
    const QString text = platform::qt_text(f.cells[r][c]);
    if (item->text() != text) item->setText(text);
  }
  const QBrush fore = style.fore >= 0 ? QBrush(cell_colour(style.fore)) : QBrush();
  const QBrush back = style.back >= 0 ? QBrush(cell_colour(style.back)) : QBrush();
  if (item->foreground() != fore) item->setForeground(fore);
  if (item->background() != back) item->setBackground(back);
}

void show_option(QComboBox* box, const Field& f, int r, int c) {
  const int index = cell_integer(f.cells[r][c]).value_or(0) - 1;
  if (box->currentIndex() != index) box->setCurrentIndex(index);
  const bool enabled = grid_state_of(f, c + 1, r + 1) == Field_Enabled;
  if (box->isEnabled() != enabled) box->setEnabled(enabled);
}

void show_headings(QTableWidget* t, const Field& f) {
  for (int c = 0; c < grid_columns(f); ++c) {
    const QString label = platform::qt_text(f.grid.columns[c].label);
    QTableWidgetItem* h = t->horizontalHeaderItem(c);
    if (!h) t->setHorizontalHeaderItem(c, new QTableWidgetItem(label));
    else if (h->text() != label) h->setText(label);
  }
  for (int r = 0; r < grid_rows(f); ++r) {
    const QString label = platform::qt_text(f.grid.row_labels[r]);
    QTableWidgetItem* h = t->verticalHeaderItem(r);
    if (h && h->text() != label) h->setText(label);
    else if (!h && !label.isEmpty()) t->setVerticalHeaderItem(r, new QTableWidgetItem(label));
  }
}

}  // namespace

namespace {

// Keeps the columns of a table at the widths of their headings and values, the room left over
// shared out among them, whenever the table's view changes size.
struct Column_Fitter : QObject {
  QTableWidget* table;
  std::vector<int> content;  // the widths the headings and values need
  explicit Column_Fitter(QTableWidget* t) : QObject(t), table(t) {
    setObjectName("column_fitter");
    t->installEventFilter(this);
    t->viewport()->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize || e->type() == QEvent::Show) fit();
    return false;
  }
  void fit() {
    const int n = static_cast<int>(content.size());
    if (n == 0) return;
    int total = 0;
    for (int w : content) total += w;
    const int extra = std::max(0, table->viewport()->width() - total);
    for (int c = 0; c < n; ++c)
      table->setColumnWidth(c, content[static_cast<std::size_t>(c)] + extra / n + (c < extra % n ? 1 : 0));
  }
};

}  // namespace

void size_grid_columns(QTableWidget* t) {
  // Each column as wide as its heading and its values (choice boxes included), so that no
  // column is cut or padded to a fixed width; what the table has beyond them is shared out.
  QHeaderView* h = t->horizontalHeader();
  // A value stays on one line: its column widens to it rather than breaking it.
  t->setWordWrap(false);
  h->setStretchLastSection(false);
  h->setMinimumSectionSize(24);
  t->resizeColumnsToContents();
  auto* fitter = t->findChild<Column_Fitter*>("column_fitter", Qt::FindDirectChildrenOnly);
  if (!fitter) fitter = new Column_Fitter(t);
  fitter->content.clear();
  for (int c = 0; c < t->columnCount(); ++c) fitter->content.push_back(t->columnWidth(c));
  fitter->fit();
}

QTableWidget* make_grid(const Field& f, QWidget* parent) {
  const int rows = grid_rows(f), columns = grid_columns(f);
  auto* t = new QTableWidget(rows, columns, parent);
  // Sideways by pixels: scrolling by whole columns cannot move a single column wider than the
  // grid, whose right end would stay cut with no scroll bar.
  t->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  for (int c = 0; c < columns; ++c) {
    const Grid_Column& col = f.grid.columns[c];
    const bool number = col.kind == Cell_Kind::Integer || col.kind == Cell_Kind::Real;
    if (number && (col.low || col.high || col.step > 0 || col.spin))
      t->setItemDelegateForColumn(c, new Number_Cell_Editor(col, t));
  }
  show_headings(t, f);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const Grid_Column& col = f.grid.columns[c];
      if (col.kind == Cell_Kind::Option && grid_state_of(f, c + 1, r + 1) != Field_Hidden) {
        auto* box = new QComboBox;
        for (const std::string& i : col.items) box->addItem(platform::qt_text(i));
        box->setObjectName(cell_name(c + 1, r + 1));
        show_option(box, f, r, c);
        // A pick is a change of the cell, as typing in a text cell is: an open dialog reads the
        // table back into its store and sends the cell-changed message.
        QObject::connect(box, &QComboBox::activated, t, [t, r, c] { emit t->cellChanged(r, c); });
        t->setCellWidget(r, c, box);
        continue;
      }
      auto* item = new QTableWidgetItem;
      show_cell(item, f, r, c);
      t->setItem(r, c, item);
    }
  }
  t->setProperty("grid_shape", grid_shape(f));
  size_grid_columns(t);
  return t;
}

bool update_grid(QTableWidget* t, const Field& f) {
  if (t->property("grid_shape").toString() != grid_shape(f)) return false;
  const QSignalBlocker quiet(t);
  show_headings(t, f);
  for (int r = 0; r < grid_rows(f); ++r)
    for (int c = 0; c < grid_columns(f); ++c) {
      if (auto* box = qobject_cast<QComboBox*>(t->cellWidget(r, c))) show_option(box, f, r, c);
      else if (QTableWidgetItem* item = t->item(r, c)) show_cell(item, f, r, c);
    }
  // Values put after the table was built (a job read into the form) widen their columns too.
  size_grid_columns(t);
  return true;
}

void read_grid(const QTableWidget* t, Field& f) {
  const int rows = std::min(grid_rows(f), t->rowCount()), columns = std::min(grid_columns(f), t->columnCount());
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (grid_state_of(f, c + 1, r + 1) != Field_Enabled) continue;
      std::string& cell = f.cells[r][c];
      switch (f.grid.columns[c].kind) {
        case Cell_Kind::Option:
          if (auto* box = qobject_cast<QComboBox*>(t->cellWidget(r, c))) cell = std::to_string(box->currentIndex() + 1);
          break;
        case Cell_Kind::Check:
          if (const QTableWidgetItem* it = t->item(r, c)) cell.assign(1, it->checkState() == Qt::Checked ? '1' : '0');
          break;
        default:
          // What the user typed goes back as it is: a read that finds no number reports it.
          if (const QTableWidgetItem* it = t->item(r, c)) cell = it->text().toStdString();
          break;
      }
    }
  }
}

}  // namespace platform::qt_parts
