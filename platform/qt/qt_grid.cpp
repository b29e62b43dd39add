#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <climits>

#include "platform/qt/qt_parts.h"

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
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    QString text;
    if (auto* s = qobject_cast<QSpinBox*>(editor)) {
      s->interpretText();
      text = QString::number(s->value());
    } else if (auto* d = qobject_cast<QDoubleSpinBox*>(editor)) {
      d->interpretText();
      text = QString::fromStdString(real_cell_text(d->value()));
    }
    model->setData(index, text, Qt::EditRole);
  }
};

}  // namespace

QTableWidget* make_grid(const Field& f, QWidget* parent) {
  const int rows = grid_rows(f), columns = grid_columns(f);
  auto* t = new QTableWidget(rows, columns, parent);
  for (int c = 0; c < columns; ++c) {
    const Grid_Column& col = f.grid.columns[c];
    t->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromStdString(col.label)));
    const bool number = col.kind == Cell_Kind::Integer || col.kind == Cell_Kind::Real;
    if (number && (col.low || col.high || col.step > 0 || col.spin))
      t->setItemDelegateForColumn(c, new Number_Cell_Editor(col, t));
  }
  for (int r = 0; r < rows; ++r)
    if (!f.grid.row_labels[r].empty())
      t->setVerticalHeaderItem(r, new QTableWidgetItem(QString::fromStdString(f.grid.row_labels[r])));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const Grid_Column& col = f.grid.columns[c];
      const std::string& text = f.cells[r][c];
      const int state = grid_state_of(f, c + 1, r + 1);
      const Cell_Style& style = f.grid.styles[r][c];
      if (state == Field_Hidden) {
        auto* item = new QTableWidgetItem;
        item->setFlags(Qt::NoItemFlags);
        t->setItem(r, c, item);
        continue;
      }
      if (col.kind == Cell_Kind::Option) {
        auto* box = new QComboBox;
        for (const std::string& i : col.items) box->addItem(QString::fromStdString(i));
        box->setCurrentIndex(cell_integer(text).value_or(0) - 1);
        box->setEnabled(state == Field_Enabled);
        box->setObjectName(cell_name(c + 1, r + 1));
        t->setCellWidget(r, c, box);
        continue;
      }
      auto* item = new QTableWidgetItem;
      Qt::ItemFlags flags = Qt::ItemIsSelectable;
      if (state == Field_Enabled || state == Field_Read_Only) flags |= Qt::ItemIsEnabled;
      if (col.kind == Cell_Kind::Check) {
        if (state == Field_Enabled) flags |= Qt::ItemIsUserCheckable;
        item->setCheckState(cell_integer(text).value_or(0) != 0 ? Qt::Checked : Qt::Unchecked);
      } else {
        item->setText(QString::fromStdString(text));
        if (state == Field_Enabled) flags |= Qt::ItemIsEditable;
      }
      item->setFlags(flags);
      if (style.fore >= 0) item->setForeground(cell_colour(style.fore));
      if (style.back >= 0) item->setBackground(cell_colour(style.back));
      t->setItem(r, c, item);
    }
  }
  return t;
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
