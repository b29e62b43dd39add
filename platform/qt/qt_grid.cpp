#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>

#include "platform/qt/qt_parts.h"

namespace platform::qt_parts {

namespace {

QColor cell_colour(int rgb) { return QColor(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255); }

QString cell_name(int column, int row) { return QString("cell_%1_%2").arg(column).arg(row); }

}  // namespace

QTableWidget* make_grid(const Field& f, QWidget* parent) {
  const int rows = grid_rows(f), columns = grid_columns(f);
  auto* t = new QTableWidget(rows, columns, parent);
  for (int c = 0; c < columns; ++c)
    t->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromStdString(f.grid.columns[c].label)));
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
