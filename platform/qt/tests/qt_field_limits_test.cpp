/*
 * Drives two resource-text dialogs through a live Qt backend and checks how field limits and
 * loaded values behave. Each test parses its fixture, loads the dialog, puts values by field
 * number, then acts on the Qt widgets, which it finds by the object name "field_" plus that
 * number. After the dialog is accepted, or while it stays open, the values are read back through
 * the same numbered calls. The put and expect helpers share one case table, so the modal and open
 * passes are held to identical results.
 */
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <iomanip>

#include "platform/qt/qt_parts.h"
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
  // Null when the column has no delegate of its own; the callers' casts then yield null and their
  // assertions stop the check.
  QAbstractItemDelegate* d = t->itemDelegateForColumn(column);
  if (!d) return nullptr;
  const QModelIndex index = t->model()->index(row, column);
  // The view never learns of this editor, so the caller owns it. Its parent is the viewport
  // because a table places its own editors there.
  QWidget* e = d->createEditor(t->viewport(), QStyleOptionViewItem(), index);
  d->setEditorData(e, index);
  return e;
}

}  // namespace

TEST(QtFieldLimits, PresetChoiceBackgroundLengthAndRangedCells) {
  start_qt_backend();
  ASSERT_TRUE(parse_resources(Fixture, "limits.res", Resources)) << Resource_Error_Text;
  ASSERT_TRUE(WDialogLoad(200));
  // The grid calls count from 1 and take column before row, while Qt's model counts from 0 and
  // takes row first. This cell is therefore (0, 0) in the checks below.
  WGridPutCellInteger(7, 1, 1, 3);
  // The callback is set up before WDialogShow because the test goes on to read results only once
  // that call has returned; the click on field_9 at its end lets the dialog finish.
  when_modal([](QWidget* w) {
    EXPECT_EQ(w->findChild<QComboBox*>("field_1")->currentText(), "SVG");

    auto* label = w->findChild<QLabel*>("field_4");
    EXPECT_TRUE(label->autoFillBackground());
    EXPECT_EQ(label->palette().color(label->backgroundRole()), QColor(255, 255, 0));

    auto* text = w->findChild<QLineEdit*>("field_5");
    EXPECT_EQ(text->maxLength(), 5);
    // Puts the cursor behind "abc" with nothing selected, so the insertion appends. Only "de" of
    // "defgh" fits into the five characters.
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
    // Commits the editor by hand, as the table would on closing it. The 40 was already clamped to
    // 25, and that 25 is what the grid getter must return after the dialog ends.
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

namespace {

const char* Loaded_Fixture = R"(
dialog 210 "Loaded" size 300 200
  integer 1 at 5 5 size 40 12 range 0 9
  integer 2 at 5 20 size 40 12 range 0 9
  integer 3 at 5 35 size 40 12 range 0 9 spin
  real 4 at 5 50 size 60 12
  real 5 at 5 65 size 60 12
  real 6 at 5 80 size 60 12 range 0 1
  real 7 at 5 95 size 60 12 format F8.3
  real 8 at 5 110 size 60 12
  real 10 at 5 125 size 60 12 range 0 1
  grid 11 rows 2 at 80 5 size 200 60 column 1 real "a" min 0
  trackbar 12 at 80 70 size 60 12 range 0 40
  trackbar 13 at 80 85 size 60 12 range 2 40
  trackbar 14 at 80 100 size 60 12 range 0 40
  trackbar 15 at 80 115 size 60 12 range 0 40
  button 9 "OK" at 5 150 size 40 14
end
)";

// A number put into a field, what the user does there (nothing, Enter alone, a text typed over
// the field's, or a trackbar's left and right keys), and what the field gives back.
struct Loaded_Case {
  int field;
  bool integer;
  double put;
  // Null sends no key at all, which differs from "\r", where Enter is pressed on an unchanged
  // field. "<" and ">" stand for the arrow keys.
  const char* typed;
  double back;
};

// For the trackbars, 150 in a range of 0 to 40 leaves the handle at 40. One step left gives 39, a
// real change, while left and then right ends at 40 again, so the 150 comes back.
const Loaded_Case Loaded_Cases[] = {
    {1, true, 40, nullptr, 40},  // outside the range, untouched
    {2, true, -3, "\r", -3},     // outside the range, Enter alone
    {3, true, 40, "5", 5},
    {4, false, 1.2345e-05, nullptr, 1.2345e-05},
    {5, false, 0.123456789, "\r", 0.123456789},
    {6, false, 2.5, nullptr, 2.5},
    {7, false, 0.123456789, "\r", 0.123456789},  // shown as F8.3
    {8, false, 0.5, "0.1234567", 0.123456},      // the box takes six decimals
    {10, false, 2.5, "0.75", 0.75},
    {12, true, 150, nullptr, 150},  // a trackbar beyond its range, untouched
    {13, true, -3, "<", -3},        // pressed towards its end, where it stands already
    {14, true, 150, "<", 39},
    {15, true, 150, "<>", 150},  // moved back to where the value put left it
};

void type_into(QWidget* field, const char* typed) {
  // Selecting everything makes the first typed character replace the old text. A lone Enter must
  // leave the text as it is, and a trackbar is no spin box, so the cast skips it.
  if (auto* box = qobject_cast<QAbstractSpinBox*>(field); box && std::string(typed) != "\r") box->selectAll();
  for (const char* c = typed; *c; ++c) {
    const bool digit = *c >= '0' && *c <= '9';
    // The last branch is right only for digits: '5' becomes Key_0 + 5, which is Key_5. A new kind
    // of character in the table needs its own branch.
    const int key = *c == '\r'  ? int(Qt::Key_Return)
                    : *c == '.' ? int(Qt::Key_Period)
                    : *c == '<' ? int(Qt::Key_Left)
                    : *c == '>' ? int(Qt::Key_Right)
                                : int(Qt::Key_0) + (*c - '0');
    // An edit box inserts the event's text, not its key code, so digits and the point carry text
    // while Enter and the arrows carry none.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, digit || *c == '.' ? QString(QChar(*c)) : QString());
    QApplication::sendEvent(field, &press);
  }
}

void put_loaded() {
  for (const Loaded_Case& c : Loaded_Cases) {
    if (c.integer) WDialogPutInteger(c.field, int(c.put));
    else WDialogPutReal(c.field, c.put);
  }
}

void expect_loaded_back(const char* how) {
  for (const Loaded_Case& c : Loaded_Cases) {
    double back = 0;
    if (c.integer) {
      int n = 0;
      WDialogGetInteger(c.field, n);
      // An int fits a double exactly, so both kinds of field can share the exact comparison below.
      back = n;
    } else {
      WDialogGetReal(c.field, back);
    }
    // Equality is exact on purpose: a value rounded to the decimals shown, such as 0.123 for
    // 0.123456789, must fail. Seventeen digits let the message tell any two doubles apart.
    EXPECT_EQ(back, c.back) << how << ", field " << c.field << std::setprecision(17) << ": " << back;
  }
}

}  // namespace

TEST(QtFieldLimits, ANumberFieldTheUserLeftGivesBackTheValuePut) {
  start_qt_backend();
  ASSERT_TRUE(parse_resources(Loaded_Fixture, "loaded.res", Resources)) << Resource_Error_Text;
  ASSERT_TRUE(WDialogLoad(210));
  put_loaded();
  when_modal([](QWidget* w) {
    for (const Loaded_Case& c : Loaded_Cases) {
      auto* box = w->findChild<QWidget*>(QString("field_%1").arg(c.field));
      ASSERT_NE(box, nullptr) << c.field;
      if (c.typed) type_into(box, c.typed);
    }
    w->findChild<QPushButton*>("field_9")->click();
  });
  WDialogShow();
  expect_loaded_back("modal");
  EXPECT_FALSE(WDialogRealUnreadable(7));
  WDialogUnload(210);

  // An open dialog keeps what the user does at once: Enter alone changes nothing there either.
  ASSERT_TRUE(WDialogLoad(210));
  // The dialog was unloaded and loaded again, so the values are put anew and nothing typed in the
  // modal pass counts here.
  put_loaded();
  // This call returns with the dialog still up, so the keys are sent from the test body instead of
  // a callback, and no button is pressed before reading back.
  WDialogShow(-1, -1, 0, Semi_Modeless);
  QWidget* dlg = qt_parts::dialog_widget(210);
  ASSERT_NE(dlg, nullptr);
  for (const Loaded_Case& c : Loaded_Cases) {
    auto* box = dlg->findChild<QWidget*>(QString("field_%1").arg(c.field));
    ASSERT_NE(box, nullptr) << c.field;
    if (c.typed) type_into(box, c.typed);
  }
  // The getters name a field but no dialog, so the dialog is selected before they run.
  WDialogSelect(210);
  expect_loaded_back("open");
  WDialogUnload(210);
}

TEST(QtFieldLimits, ARealCellEditorClosedAsOpenedLeavesTheCell) {
  start_qt_backend();
  ASSERT_TRUE(parse_resources(Loaded_Fixture, "loaded.res", Resources)) << Resource_Error_Text;
  ASSERT_TRUE(WDialogLoad(210));
  WGridPutCellReal(11, 1, 1, 0.123456789);
  WGridPutCellReal(11, 1, 2, 1.2345e-05);
  when_modal([](QWidget* w) {
    auto* t = w->findChild<QTableWidget*>("field_11");
    ASSERT_NE(t, nullptr);
    QAbstractItemDelegate* d = t->itemDelegateForColumn(0);
    ASSERT_NE(d, nullptr);
    for (int row = 0; row < 2; ++row) {
      auto* e = qobject_cast<QDoubleSpinBox*>(open_editor(t, row, 0));
      ASSERT_NE(e, nullptr);
      if (row == 1) e->setValue(0.5);  // a change goes into the cell
      // Both rows are committed, the untouched one too. Row 0 must keep 0.123456789 even though
      // its editor was opened and written back.
      d->setModelData(e, t->model(), t->model()->index(row, 0));
      delete e;
    }
    w->findChild<QPushButton*>("field_9")->click();
  });
  WDialogShow();
  double first = 0, second = 0;
  WGridGetCellReal(11, 1, 1, first);
  WGridGetCellReal(11, 1, 2, second);
  EXPECT_EQ(first, 0.123456789);
  EXPECT_EQ(second, 0.5);
  WDialogUnload(210);
}

// An integer field the user empties reads as 0, whether OK follows at once or Enter (or leaving
// the field) comes first; a spin box alone would go back to the value it held.
TEST(QtFieldLimits, AnEmptiedIntegerFieldReadsAsZero) {
  start_qt_backend();
  ASSERT_TRUE(parse_resources(Loaded_Fixture, "loaded.res", Resources)) << Resource_Error_Text;
  // Each round loads and unloads the dialog, so the second starts from 5 and 7 again and not from
  // the emptied fields.
  for (const bool enter : {false, true}) {
    ASSERT_TRUE(WDialogLoad(210));
    WDialogPutInteger(1, 5);
    WDialogPutInteger(3, 7);
    when_modal([enter](QWidget* w) {
      // Field 1 is declared without "spin" and field 3 with it, so both forms of integer field are
      // covered.
      for (int id : {1, 3}) {
        auto* box = w->findChild<QSpinBox*>(QString("field_%1").arg(id));
        ASSERT_NE(box, nullptr) << id;
        // With the whole text selected, a single Backspace empties the field whatever its length.
        box->selectAll();
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(box, &erase);
        EXPECT_TRUE(box->text().isEmpty()) << id;
        if (enter) type_into(box, "\r");
      }
      w->findChild<QPushButton*>("field_9")->click();
    });
    WDialogShow();
    for (int id : {1, 3}) {
      // Starting at -1 means a getter that leaves its argument untouched cannot pass for one that
      // read 0.
      int n = -1;
      WDialogGetInteger(id, n);
      EXPECT_EQ(n, 0) << (enter ? "after Enter" : "at once") << ", field " << id;
    }
    WDialogUnload(210);
  }
}
