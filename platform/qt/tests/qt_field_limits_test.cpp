#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTableWidget>

#include "qt_test_helpers.h"

using namespace platform;
using namespace pull_kit;

namespace {

const char* Fixture = R"(
dialog 200 "Limits" size 300 200
  option 1 items "PS" "SVG" "PNG" selected 2 at 5 5 size 60 12
  label 4 "Scale" background 255 255 0 at 5 20 size 60 12
  text 5 "abc" length 5 at 5 35 size 60 12
  grid 7 rows 1 at 5 50 size 250 60 column 1 integer "X" range -25 25 spin column 2 real "a" min 0 column 3 real "T" range 0 180 step 0.5
  button 9 "OK" at 5 150 size 40 14 default
end
)";

// The editor the table gives cell (row, column), with the cell's value in it.
QWidget* open_editor(QTableWidget* t, int row, int column) {
  QAbstractItemDelegate* d = t->itemDelegateForColumn(column);
  if (!d) return nullptr;
  const QModelIndex index = t->model()->index(row, column);
  QWidget* e = d->createEditor(t->viewport(), QStyleOptionViewItem(), index);
  d->setEditorData(e, index);
  return e;
}

}  // namespace

TEST(QtFieldLimits, PresetChoiceBackgroundLengthAndRangedCells) {
  start_qt_backend();
  ASSERT_TRUE(parse_resources(Fixture, "limits.res", Resources)) << Resource_Error_Text;
  ASSERT_TRUE(WDialogLoad(200));
  WGridPutCellInteger(7, 1, 1, 3);
  when_modal([](QWidget* w) {
    EXPECT_EQ(w->findChild<QComboBox*>("field_1")->currentText(), "SVG");

    auto* label = w->findChild<QLabel*>("field_4");
    EXPECT_TRUE(label->autoFillBackground());
    EXPECT_EQ(label->palette().color(label->backgroundRole()), QColor(255, 255, 0));

    auto* text = w->findChild<QLineEdit*>("field_5");
    EXPECT_EQ(text->maxLength(), 5);
    text->end(false);
    text->insert("defgh");  // typing stops at the length
    EXPECT_EQ(text->text(), "abcde");

    auto* t = w->findChild<QTableWidget*>("field_7");
    ASSERT_NE(t, nullptr);
    auto* x = qobject_cast<QSpinBox*>(open_editor(t, 0, 0));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->value(), 3);
    EXPECT_EQ(x->minimum(), -25);
    EXPECT_EQ(x->maximum(), 25);
    EXPECT_NE(x->buttonSymbols(), QAbstractSpinBox::NoButtons);
    x->setValue(40);  // the spin box keeps it within the range
    t->itemDelegateForColumn(0)->setModelData(x, t->model(), t->model()->index(0, 0));
    EXPECT_EQ(t->item(0, 0)->text(), "25");

    auto* a = qobject_cast<QDoubleSpinBox*>(open_editor(t, 0, 1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->minimum(), 0);
    EXPECT_EQ(a->buttonSymbols(), QAbstractSpinBox::NoButtons);
    auto* angle = qobject_cast<QDoubleSpinBox*>(open_editor(t, 0, 2));
    ASSERT_NE(angle, nullptr);
    EXPECT_EQ(angle->maximum(), 180);
    EXPECT_EQ(angle->singleStep(), 0.5);
    delete x;
    delete a;
    delete angle;
    w->findChild<QPushButton*>("field_9")->click();
  });
  WDialogShow();
  int choice = 0, cell = 0;
  std::string s;
  WDialogGetOption(1, choice);
  WDialogGetString(5, s);
  WGridGetCellInteger(7, 1, 1, cell);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(s, "abcde");
  EXPECT_EQ(cell, 25);
}
