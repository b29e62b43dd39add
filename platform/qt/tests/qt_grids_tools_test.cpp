#include <gtest/gtest.h>

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextBrowser>
#include <QKeySequence>
#include <QToolBar>
#include <QToolTip>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/push_kit/push_kit.h"
#include "qt_test_helpers.h"
#include "tests/scratch_folders.h"

using namespace platform;

namespace {

const char* Fixture = R"(
strings
  40006 "New Data"
end
toolbar 30101 size 24 24
  button 40006 "New"
  button 40007 "Open" tip "Open a file" key "PgUp"
  separator
  button 40005 "Exit" status "End the program"
end
toolbar 30102
  button 40011 "A long first button face"
  button 40012 "A long second button face"
  button 40013 "A long third button face"
end
toolbar 30103
  button 40021 "Another long button face"
  button 40022 "And one more long face"
  button 40023 "And the last long face"
end
toolbar 30104
  button 40100 "Face 1.1 of a long button"
  button 40101 "Face 1.2 of a long button"
  button 40102 "Face 1.3 of a long button"
  separator
  button 40110 "Face 2.1 of a long button"
  button 40111 "Face 2.2 of a long button"
  button 40112 "Face 2.3 of a long button"
  separator
  button 40120 "Face 3.1 of a long button"
  button 40121 "Face 3.2 of a long button"
  button 40122 "Face 3.3 of a long button"
  separator
  button 40130 "Face 4.1 of a long button"
  button 40131 "Face 4.2 of a long button"
  button 40132 "Face 4.3 of a long button"
  separator
  button 40140 "Face 5.1 of a long button"
  button 40141 "Face 5.2 of a long button"
  button 40142 "Face 5.3 of a long button"
  separator
  button 40150 "Face 6.1 of a long button"
  button 40151 "Face 6.2 of a long button"
  button 40152 "Face 6.3 of a long button"
  separator
  button 40160 "Face 7.1 of a long button"
  button 40161 "Face 7.2 of a long button"
  button 40162 "Face 7.3 of a long button"
  separator
  button 40170 "Face 8.1 of a long button"
  button 40171 "Face 8.2 of a long button"
  button 40172 "Face 8.3 of a long button"
end
toolbar 30105
  button 40200 "Face 1 of a group wider than the screen"
  button 40201 "Face 2 of a group wider than the screen"
  button 40202 "Face 3 of a group wider than the screen"
  button 40203 "Face 4 of a group wider than the screen"
  button 40204 "Face 5 of a group wider than the screen"
  button 40205 "Face 6 of a group wider than the screen"
  button 40206 "Face 7 of a group wider than the screen"
  button 40207 "Face 8 of a group wider than the screen"
  button 40208 "Face 9 of a group wider than the screen"
  button 40209 "Face 10 of a group wider than the screen"
end
toolbar 30106
  button 40300 "First"
  separator
  button 40301 "Hidden one" hidden
  separator
  button 40302 "Hidden two" hidden
  separator
  button 40303 "Last"
  separator
  button 40304 "Hidden three" hidden
end
dialog 168 "" size 480 60
  label 1401 "Number of Atoms:" at 8 8 size 100 10
  button 1402 "Browse..." at 420 30 size 50 14
  grid 1403 columns 4 rows 1 column 1 string "Label" column 2 real "x/a" column 3 real "y/b" column 4 real "z/c" at 260 4 size 150 30
end
dialog 167 "Atoms Information" size 400 200
  grid 1353 at 5 5 size 390 150 rows 2 columns 5 column 1 string "Label" column 2 string "Type" column 3 real "X" column 4 check "" column 5 option "Kind" items "Isotropic" "Anisotropic" "Form Factor"
  button 1 "OK" at 5 180 size 40 14 default
end
)";

void start() {
  start_qt_backend();
  ASSERT_TRUE(parse_resources(Fixture, "fixture.res", Resources)) << Resource_Error_Text;
}

// A main window of the size given with tool bar toolbar at position 1 (nullptr when none is up).
QMainWindow* window_with_bar(int width, int height, int toolbar) {
  start();
  pull_kit::WindowOpen("Bars", width, height, 0);
  pull_kit::WMenuToolbar(toolbar, 1);
  return main_window();
}

}  // namespace

TEST(QtToolbar, BuiltWithItsButtonsAndAClickSendsTheCommand) {
  start();
  pull_kit::WindowOpen("Sorvik", 800, 600, 0);
  pull_kit::WMenuToolbar(30101);
  QMainWindow* mw = main_window();
  ASSERT_NE(mw, nullptr);
  auto* bar = mw->findChild<QToolBar*>("toolbar_1");
  ASSERT_NE(bar, nullptr);
  QStringList texts;
  for (QAction* a : bar->actions()) texts << (a->isSeparator() ? "|" : a->text());
  EXPECT_EQ(texts, (QStringList{"New", "Open", "|", "Exit"}));
  EXPECT_EQ(bar->findChild<QAction*>("tool_40006")->toolTip(), "New Data");
  EXPECT_EQ(bar->findChild<QAction*>("tool_40007")->toolTip(), "Open a file");
  // The status bar shows a button's own status text, else its tip.
  EXPECT_EQ(bar->findChild<QAction*>("tool_40005")->statusTip(), "End the program");
  EXPECT_EQ(bar->findChild<QAction*>("tool_40007")->statusTip(), "Open a file");
  // A button's key clicks it while its bar is shown.
  EXPECT_EQ(bar->findChild<QAction*>("tool_40007")->shortcut(), QKeySequence(Qt::Key_PageUp));
  EXPECT_TRUE(bar->findChild<QAction*>("tool_40006")->shortcut().isEmpty());

  // A greyed button is disabled in the rebuilt bar.
  pull_kit::WMenuSetState(40005, 1, 0);
  bar = mw->findChild<QToolBar*>("toolbar_1");
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->findChild<QAction*>("tool_40005")->isEnabled());
  EXPECT_TRUE(bar->findChild<QAction*>("tool_40006")->isEnabled());

  qt_process_events();
  Events = Event_Queue{};
  bar->findChild<QAction*>("tool_40006")->trigger();
  int type = 0;
  pull_kit::Win_Message m;
  pull_kit::WMessage(type, m);
  EXPECT_EQ(type, Event_Menu);
  EXPECT_EQ(m.value, 40006);

  pull_kit::WMenuToolbar(0, 1);
  EXPECT_EQ(mw->findChild<QToolBar*>("toolbar_1"), nullptr);
  close_window(0);
}

// A button whose record has no tip (and whose command has no string) shows no tooltip, not its
// text; nor a status text where it has none. A button with a tip shows it.
TEST(QtToolbar, AButtonWithoutATipShowsNone) {
  QMainWindow* mw = window_with_bar(800, 600, 30106);
  ASSERT_NE(mw, nullptr);
  pull_kit::WMenuToolbar(30101, 2);
  auto shown_tip = [mw](const char* name) {
    QWidget* button = nullptr;
    for (QToolBar* tb : mw->findChildren<QToolBar*>())
      if (QAction* a = tb->findChild<QAction*>(name)) button = tb->widgetForAction(a);
    if (!button) return QString("no button");
    // Qt hides a shown tip after a short delay: wait until the last one is gone.
    QToolTip::hideText();
    for (int k = 0; k < 200 && QToolTip::isVisible(); ++k) QCoreApplication::processEvents(QEventLoop::AllEvents, 10), usleep(10000);
    QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(button, &e);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(shown_tip("tool_40007"), "Open a file");
  EXPECT_EQ(shown_tip("tool_40006"), "New Data");  // the string of its command
  EXPECT_EQ(shown_tip("tool_40005"), "");
  EXPECT_EQ(shown_tip("tool_40300"), "");
  EXPECT_EQ(mw->findChild<QAction*>("tool_40300")->statusTip(), "");
  EXPECT_EQ(mw->findChild<QAction*>("tool_40005")->statusTip(), "End the program");
  close_window(0);
}

// Programs set button states many at a time: greying or checking a button, or setting a state
// it already has, changes the bar in place (the same bar, the same action); showing or hiding
// one builds the bars anew, since that changes how they fit.
TEST(QtToolbar, StatesChangeTheBarInPlaceAndHidingBuildsItAnew) {
  start();
  pull_kit::WindowOpen("Sorvik", 800, 600, 0);
  pull_kit::WMenuToolbar(30101);
  QMainWindow* mw = main_window();
  ASSERT_NE(mw, nullptr);
  QToolBar* bar = mw->findChild<QToolBar*>("toolbar_1");
  ASSERT_NE(bar, nullptr);
  QAction* exit = bar->findChild<QAction*>("tool_40005");
  ASSERT_NE(exit, nullptr);

  pull_kit::WMenuSetState(40005, 1, 0);
  EXPECT_EQ(mw->findChild<QToolBar*>("toolbar_1"), bar);
  EXPECT_EQ(bar->findChild<QAction*>("tool_40005"), exit);
  EXPECT_FALSE(exit->isEnabled());
  pull_kit::WMenuSetState(40005, 2, 1);
  EXPECT_TRUE(exit->isCheckable());
  EXPECT_TRUE(exit->isChecked());
  pull_kit::WMenuSetState(40005, 1, 1);
  pull_kit::WMenuSetState(40005, 2, 0);
  EXPECT_TRUE(exit->isEnabled());
  EXPECT_FALSE(exit->isChecked());
  platform::set_toolbar_button(40005, Button_State::Hidden, false);  // already shown
  EXPECT_EQ(mw->findChild<QToolBar*>("toolbar_1"), bar);

  platform::set_toolbar_button(40005, Button_State::Hidden, true);
  QToolBar* rebuilt = mw->findChild<QToolBar*>("toolbar_1");
  ASSERT_NE(rebuilt, nullptr);
  ASSERT_NE(rebuilt->findChild<QAction*>("tool_40005"), nullptr);
  EXPECT_FALSE(rebuilt->findChild<QAction*>("tool_40005")->isVisible());
  EXPECT_TRUE(rebuilt->findChild<QAction*>("tool_40006")->isVisible());
  close_window(0);
}

// Bars wider than the window widen it, up to the screen; one that still does not fit beside the
// others starts a row of its own, so that no button hides behind an overflow arrow.
TEST(QtToolbar, BarsThatDoNotFitWidenTheWindowOrTakeARowOfTheirOwn) {
  QMainWindow* mw = window_with_bar(200, 300, 30102);
  ASSERT_NE(mw, nullptr);
  auto* first = mw->findChild<QToolBar*>("toolbar_1");
  ASSERT_NE(first, nullptr);
  const int room = mw->screen()->availableGeometry().width();
  ASSERT_LE(first->sizeHint().width(), room);
  EXPECT_GE(mw->width(), first->sizeHint().width());
  pull_kit::WMenuToolbar(30103, 2);
  first = mw->findChild<QToolBar*>("toolbar_1");
  auto* second = mw->findChild<QToolBar*>("toolbar_2");
  ASSERT_NE(second, nullptr);
  const int both = first->sizeHint().width() + second->sizeHint().width();
  EXPECT_LE(mw->width(), std::max(room, 200));
  if (both <= room) {
    EXPECT_GE(mw->width(), both);
    EXPECT_FALSE(mw->toolBarBreak(second));
  } else {
    EXPECT_TRUE(mw->toolBarBreak(second));
  }
  EXPECT_GE(mw->width(), second->sizeHint().width());
  close_window(0);
}

// Every separator of the bar is drawn, whatever buttons around it are hidden (lines side by side
// where only hidden buttons stand between them); one hidden by its own state draws no line.
TEST(QtToolbar, EverySeparatorNotItselfHiddenIsShown) {
  QMainWindow* mw = window_with_bar(800, 600, 30106);
  ASSERT_NE(mw, nullptr);
  auto faces = [mw] {
    QStringList texts;
    for (QAction* a : mw->findChild<QToolBar*>("toolbar_1")->actions())
      if (a->isVisible()) texts << (a->isSeparator() ? "|" : a->text());
    return texts;
  };
  EXPECT_EQ(faces(), (QStringList{"First", "|", "|", "|", "Last", "|"}));
  platform::set_toolbar_button(40302, Button_State::Hidden, false);
  EXPECT_EQ(faces(), (QStringList{"First", "|", "|", "Hidden two", "|", "Last", "|"}));
  platform::set_toolbar_button(40302, Button_State::Hidden, true);
  EXPECT_EQ(faces(), (QStringList{"First", "|", "|", "|", "Last", "|"}));
  platform::set_toolbar_button_at(30106, 6, Button_State::Hidden, true);
  EXPECT_EQ(faces(), (QStringList{"First", "|", "|", "Last", "|"}));
  platform::set_toolbar_button_at(30106, 6, Button_State::Hidden, false);
  EXPECT_EQ(faces(), (QStringList{"First", "|", "|", "|", "Last", "|"}));
  close_window(0);
}

// The plotting program's powder bar before any data: 27 buttons and its 9 separators shown, the
// other 19 buttons hidden.
TEST(QtToolbar, GravielPowderBarShowsItsButtonsAndEverySeparator) {
  start_qt_backend();
  Resources = Resource_Set{};
  ASSERT_TRUE(load_program_resources("graviel.res")) << Resource_Error_Text;
  pull_kit::WindowOpen("Graviel", 800, 600, 0);
  pull_kit::WMenuToolbar(30101, 1);
  QMainWindow* mw = main_window();
  ASSERT_NE(mw, nullptr);
  int buttons = 0, separators = 0, hidden = 0;
  for (QToolBar* tb : mw->findChildren<QToolBar*>())
    if (tb->objectName().startsWith("toolbar_1"))
      for (QAction* a : tb->actions()) (a->isVisible() ? (a->isSeparator() ? separators : buttons) : hidden) += 1;
  EXPECT_EQ(buttons, 27);
  EXPECT_EQ(separators, 9);
  EXPECT_EQ(hidden, 19);
  close_window(0);
}

// The size a program gives its window counts one row of bars: a further row that the screen's
// width makes makes the window taller by its height, so that the view keeps its height; bars of
// fewer rows give that height back.
TEST(QtToolbar, FurtherRowsOfBarsMakeTheWindowTaller) {
  QMainWindow* mw = window_with_bar(200, 300, 30101);
  ASSERT_NE(mw, nullptr);
  ASSERT_EQ(mw->height(), 300);
  pull_kit::WMenuToolbar(30104, 1);
  std::vector<QToolBar*> bars;
  for (QToolBar* tb : mw->findChildren<QToolBar*>())
    if (tb->objectName().startsWith("toolbar_1")) bars.push_back(tb);
  ASSERT_GT(bars.size(), 1u);
  const int tall = mw->screen()->availableGeometry().height();
  int rows = 0;
  for (QToolBar* tb : bars)
    if (tb != bars.front()) rows += tb->sizeHint().height();
  EXPECT_EQ(mw->height(), std::min(300 + rows, std::max(300, tall)));
  EXPECT_GT(mw->height(), 300);
  pull_kit::WMenuToolbar(30101, 1);
  EXPECT_EQ(mw->height(), 300);
  close_window(0);
}

// A bar wider than the screen is shown as bars cut at its separators, one under the other, so
// that every button lies on a bar and none behind an overflow arrow.
TEST(QtToolbar, ABarWiderThanTheScreenIsCutAtItsSeparators) {
  const struct {
    int toolbar, buttons, last;
  } cases[] = {{30104, 24, 40172}, {30105, 10, 40209}};  // groups of three; one group of ten
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toolbar);
    start();
    pull_kit::WindowOpen("Wide bar", 200, 300, 0);
    pull_kit::WMenuToolbar(c.toolbar, 1);
    QMainWindow* mw = main_window();
    ASSERT_NE(mw, nullptr);
    mw->show();
    QApplication::processEvents();
    const int room = mw->screen()->availableGeometry().width();
    std::vector<QToolBar*> bars;
    for (QToolBar* tb : mw->findChildren<QToolBar*>())
      if (tb->objectName().startsWith("toolbar_1")) bars.push_back(tb);
    ASSERT_GT(bars.size(), 1u);
    int buttons = 0;
    for (QToolBar* tb : bars) {
      const std::string name = tb->objectName().toStdString();
      EXPECT_LE(tb->sizeHint().width(), room) << name;
      if (tb != bars.front()) { EXPECT_TRUE(mw->toolBarBreak(tb)) << name; }
      for (QAction* a : tb->actions()) {
        if (a->isSeparator()) continue;
        ++buttons;
        QWidget* w = tb->widgetForAction(a);
        ASSERT_NE(w, nullptr) << a->text().toStdString();
        EXPECT_TRUE(w->isVisible()) << a->text().toStdString();
        EXPECT_LE(w->geometry().right(), tb->width()) << a->text().toStdString();
      }
      ASSERT_FALSE(tb->actions().isEmpty());
      EXPECT_FALSE(tb->actions().front()->isSeparator()) << name;
      EXPECT_FALSE(tb->actions().back()->isSeparator()) << name;
    }
    EXPECT_EQ(buttons, c.buttons);
    // A click on a button of a later bar still sends its command.
    bars.back()->actions().back()->trigger();
    const std::optional<Event> m = Events.pop();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->value, c.last);
    close_window(0);
  }
}

TEST(QtGrid, TheTableShowsTheCellsAndReturnsWhatTheUserSet) {
  start();
  ASSERT_TRUE(pull_kit::WDialogLoad(167));
  pull_kit::WGridLabelRow(1353, 1, "Atom #1");
  pull_kit::WGridPutCellString(1353, 1, 1, "Fe1");
  pull_kit::WGridPutCellString(1353, 2, 1, "FE");
  pull_kit::WGridPutCellReal(1353, 3, 1, 0.25, "(f10.5)");
  pull_kit::WGridColourCell(1353, 3, 1, rgb(0, 0, 255), -1);
  pull_kit::WGridPutCellCheckBox(1353, 4, 1, 1);
  pull_kit::WGridPutCellOption(1353, 5, 1, 2);
  pull_kit::WGridState(1353, 2, Field_Read_Only);
  when_modal([](QWidget* w) {
    auto* t = w->findChild<QTableWidget*>("field_1353");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->columnCount(), 5);
    EXPECT_EQ(t->horizontalHeaderItem(0)->text(), "Label");
    EXPECT_EQ(t->verticalHeaderItem(0)->text(), "Atom #1");
    EXPECT_EQ(t->item(0, 2)->text(), "0.25000");
    EXPECT_EQ(t->item(0, 2)->foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(t->item(0, 3)->checkState(), Qt::Checked);
    auto* kind = t->findChild<QComboBox*>("cell_5_1");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->currentText(), "Anisotropic");
    EXPECT_FALSE(t->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(t->item(0, 0)->flags() & Qt::ItemIsEditable);
    t->item(1, 0)->setText("O1");
    t->item(1, 2)->setText("1.5");
    t->item(0, 3)->setCheckState(Qt::Unchecked);
    t->findChild<QComboBox*>("cell_5_2")->setCurrentIndex(2);
    t->item(1, 1)->setText("not the user's");  // a read-only cell keeps its value
    w->findChild<QPushButton*>("field_1")->click();
  });
  pull_kit::WDialogShow();
  std::string label, type = "kept";
  double x = 0;
  int box = 1, kind = 0;
  pull_kit::WGridGetCellString(1353, 1, 2, label);
  pull_kit::WGridGetCellString(1353, 2, 2, type);
  pull_kit::WGridGetCellReal(1353, 3, 2, x);
  pull_kit::WGridGetCellCheckBox(1353, 4, 1, box);
  pull_kit::WGridGetCellOption(1353, 5, 2, kind);
  EXPECT_EQ(label, "O1");
  EXPECT_EQ(type, "");
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(box, 0);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(pull_kit::InfoError(1), 0);
}

// A grid disabled at load and enabled by the program takes the new state when it is rebuilt.
TEST(QtGrid, AGridDisabledAtLoadCanBeEnabledAgain) {
  start();
  ASSERT_TRUE(pull_kit::WDialogLoad(167));
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modeless);
  pull_kit::WDialogFieldState(1353, Field_Disabled);
  pull_kit::WDialogFieldState(1353, Field_Enabled);
  pull_kit::WGridRows(1353, 3);
  qt_process_events();
  QTableWidget* shown = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* t : top->findChildren<QTableWidget*>("field_1353"))
      if (t->isVisible()) shown = t;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->rowCount(), 3);
  EXPECT_TRUE(shown->isEnabled());
  pull_kit::WDialogFieldState(1353, Field_Disabled);
  pull_kit::WGridRows(1353, 2);
  qt_process_events();
  shown = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* t : top->findChildren<QTableWidget*>("field_1353"))
      if (t->isVisible()) shown = t;
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->isEnabled());
  pull_kit::WDialogUnload(167);
}

namespace {

QTableWidget* shown_grid(int id) {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* t : top->findChildren<QTableWidget*>(QString("field_%1").arg(id)))
      if (t->isVisible()) return t;
  return nullptr;
}

}  // namespace

// A program that answers each move of the user by changing cells (their states, values) must
// not close the editor of the cell being typed into: the typed text reaches the store.
TEST(QtGrid, ProgramChangesWhileACellIsEditedKeepTheEditor) {
  start();
  ASSERT_TRUE(pull_kit::WDialogLoad(167));
  pull_kit::WGridPutCellString(1353, 1, 1, "Fe1");
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modeless);
  qt_process_events();
  QTableWidget* t = shown_grid(1353);
  ASSERT_NE(t, nullptr);
  t->setCurrentCell(0, 0);
  t->editItem(t->item(0, 0));
  qt_process_events();
  auto* editor = qobject_cast<QLineEdit*>(t->indexWidget(t->model()->index(0, 0)));
  ASSERT_NE(editor, nullptr);
  editor->setText("Fe2");
  // What a program does on the move: other cells change state, value and colour.
  pull_kit::WGridStateCell(1353, 3, 2, Field_Disabled);
  pull_kit::WGridPutCellReal(1353, 3, 1, 0.5, "(f10.5)");
  pull_kit::WGridColourCell(1353, 2, 1, rgb(255, 0, 0), -1);
  qt_process_events();
  ASSERT_EQ(shown_grid(1353), t);
  EXPECT_EQ(qobject_cast<QLineEdit*>(t->indexWidget(t->model()->index(0, 0))), editor);
  EXPECT_EQ(t->item(0, 2)->text(), "0.50000");
  EXPECT_FALSE(t->item(1, 2)->flags() & Qt::ItemIsEnabled);
  EXPECT_EQ(t->item(0, 1)->foreground().color(), QColor(255, 0, 0));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(editor, &enter);
  qt_process_events();
  std::string label;
  pull_kit::WGridGetCellString(1353, 1, 1, label);
  EXPECT_EQ(label, "Fe2");
  // A change of the rows still gives a table of the new size.
  pull_kit::WGridRows(1353, 4);
  qt_process_events();
  ASSERT_NE(shown_grid(1353), nullptr);
  EXPECT_EQ(shown_grid(1353)->rowCount(), 4);
  pull_kit::WDialogUnload(167);
}

// Columns are as wide as their headings and values, and the table has no blank band at the
// right: the columns fill its width.
TEST(QtGrid, ColumnsAreSizedToTheirHeadingsAndValues) {
  start();
  ASSERT_TRUE(pull_kit::WDialogLoad(167));
  pull_kit::WGridPutCellString(1353, 1, 1, "A rather long atom label");
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modeless);
  qt_process_events();
  QTableWidget* t = shown_grid(1353);
  ASSERT_NE(t, nullptr);
  const QFontMetrics fm(t->font());
  EXPECT_GE(t->columnWidth(0), fm.horizontalAdvance("A rather long atom label"));
  EXPECT_LT(t->columnWidth(3), t->columnWidth(0));  // a check column with a blank heading stays narrower
  auto* kind = t->findChild<QComboBox*>("cell_5_1");
  ASSERT_NE(kind, nullptr);
  EXPECT_GE(t->columnWidth(4), kind->sizeHint().width());
  int total = 0;
  for (int c = 0; c < t->columnCount(); ++c) total += t->columnWidth(c);
  EXPECT_GE(total, t->viewport()->width()) << t->width() << " " << t->verticalScrollBar()->isVisible();

  // A value put into the shown table (a job read into the form) widens its column as well and
  // stays on one line.
  const std::string coordinate = "5.640200000 (a long coordinate)";
  pull_kit::WGridPutCellString(1353, 2, 2, coordinate);
  qt_process_events();
  t = shown_grid(1353);
  ASSERT_NE(t, nullptr);
  EXPECT_GE(t->columnWidth(1), fm.horizontalAdvance(QString::fromStdString(coordinate)));
  EXPECT_FALSE(t->wordWrap());
  pull_kit::WDialogUnload(167);
}

// The screenshot tests' look at grid rows: a row cut at the foot of a grid counts as cut when it
// is the last (nothing to scroll to), and with Cut_Rows wherever the view ends inside a row.
TEST(QtGrid, ARowCutAtTheFootOfAGridIsFound) {
  start();
  ASSERT_TRUE(pull_kit::WDialogLoad(167));
  pull_kit::WGridRows(1353, 5);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modeless);
  qt_process_events();
  QTableWidget* t = shown_grid(1353);
  ASSERT_NE(t, nullptr);
  const int row = t->rowHeight(0);
  auto box_for = [t](int room) { t->resize(t->width(), t->height() - t->viewport()->height() + room); };
  struct Case {
    int room_in_rows_tenths;
    int checks;
    bool cut;
  };
  for (const Case& c : {Case{34, 0, false}, Case{34, Cut_Rows, true}, Case{30, Cut_Rows, false},
                        Case{46, 0, true}, Case{50, Cut_Rows, false}, Case{60, Cut_Rows, false}}) {
    box_for(row * c.room_in_rows_tenths / 10);
    qt_process_events();
    const std::vector<int> cut = qt_cut_fields(167, c.checks);
    EXPECT_EQ(std::count(cut.begin(), cut.end(), 1353) == 1, c.cut) << c.room_in_rows_tenths << " " << c.checks;
  }
  pull_kit::WDialogUnload(167);
}

// A form across the main window wider than the screen narrows its units and its font together
// to the screen's width: every field lies inside the window and shows its face whole.
TEST(QtGrid, AFormWiderThanTheScreenFitsTheMainWindow) {
  start();
  const int room = QGuiApplication::primaryScreen()->availableGeometry().width();
  ASSERT_GT(480 * 1.75, room);  // the form, at the units of a form that fits
  ASSERT_LT(480 * 1.75 * 0.75, room);
  pull_kit::WindowOpen("Form", 400, 300, 0);
  ASSERT_TRUE(pull_kit::WDialogLoad(168));
  pull_kit::WGridPutCellString(1403, 1, 1, "Sr");
  pull_kit::WGridPutCellReal(1403, 2, 1, 0.5, "(f8.4)");
  pull_kit::WDialogShowInMainWindow();
  QMainWindow* mw = main_window();
  ASSERT_NE(mw, nullptr);
  mw->resize(room, 300);
  qt_process_events();
  EXPECT_EQ(qt_cut_fields(168, Cut_Rows | Cut_Window), std::vector<int>{});
  EXPECT_LE(mw->width(), room);
  pull_kit::WDialogUnload(168);
  close_window(0);
}

TEST(QtHelp, AWindowShowsTheLocalPageAndAMissingFileIsNamed) {
  start();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ksx_qt_help_test_" + std::to_string(getpid()));
  scratch_folders::make(dir);
  const std::string page = (dir / "dialog_main.htm").string();
  std::ofstream(page) << "<html><body><h1>Main dialog</h1><p>Help of the main dialog.</p></body></html>\n";
  pull_kit::WHelpFile(page);
  QTextBrowser* viewer = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "help_viewer") viewer = qobject_cast<QTextBrowser*>(w);
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_TRUE(viewer->toPlainText().contains("Help of the main dialog."));

  QString shown;
  when_modal([&shown](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    shown = box->text();
    box->accept();
  });
  pull_kit::WHelpFile((dir / "none.htm").string());
  EXPECT_TRUE(shown.contains("none.htm")) << shown.toStdString();
  viewer->close();
  std::filesystem::remove_all(dir);
}

TEST(QtTimer, RunningTimersDeliverEventsThroughTheQueue) {
  start();
  Events = Event_Queue{};
  pull_kit::WMessageTimer(5, 1);
  int type = 0;
  pull_kit::Win_Message m;
  for (int i = 0; i < 2; ++i) {
    pull_kit::WMessage(type, m);
    EXPECT_EQ(type, Event_Timer);
    EXPECT_EQ(m.value, 1);
  }
  pull_kit::WMessageTimer(0, 1);
  pull_kit::WMessageTimer(5, 2, 0);
  pull_kit::WMessage(type, m);
  EXPECT_EQ(type, Event_Timer);
  EXPECT_EQ(m.value, 2);
  EXPECT_TRUE(Timers.empty());
  // Nothing more comes from either.
  for (int i = 0; i < 3; ++i) qt_process_events();
  EXPECT_TRUE(Events.empty());
}

TEST(QtSelectors, ColourAndFontChosenOrCancelled) {
  start();
  when_modal([](QWidget* w) {
    auto* d = qobject_cast<QColorDialog*>(w);
    ASSERT_NE(d, nullptr);
    d->setCurrentColor(QColor(0, 128, 255));
    d->accept();
  });
  int c = rgb(1, 2, 3);
  pull_kit::WSelectColour(c);
  EXPECT_EQ(c, rgb(0, 128, 255));
  when_modal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(push_kit::choose_color("Select color:"), -1);

  when_modal([](QWidget* w) {
    auto* d = qobject_cast<QFontDialog*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Main legend font");
    d->accept();
  });
  const int f = push_kit::choose_font(0, 45.0, "Main legend font");
  ASSERT_NE(font_of(f), nullptr);
  EXPECT_EQ(font_of(f)->rotation, 45.0);
  when_modal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(push_kit::choose_font(0, std::nullopt, "X legend font"), 0);
}

// A one-column grid whose values are wider than the grid (a 3x3 matrix a row) scrolls sideways:
// its last number is reachable, not cut at the grid's right edge.
TEST(QtGrid, AValueWiderThanItsGridScrollsSideways) {
  start_qt_backend();
  ASSERT_TRUE(parse_resources("dialog 190 \"Twins\" size 300 120\n"
                              "  grid 1038 columns 1 rows 100 disabled at 8 8 size 219 72\n"
                              "end\n",
                              "twins.res", Resources));
  ASSERT_TRUE(pull_kit::WDialogLoad(190));
  pull_kit::WDialogFieldState(1038, 1);
  pull_kit::WGridRows(1038, 3);
  const std::string matrix = "    1.0000    0.0000    0.0000    0.0000   -1.0000    0.0000    0.0000    0.0000    1.0000";
  for (int n = 1; n <= 2; ++n) {
    pull_kit::WGridLabelRow(1038, n, "Domain " + std::to_string(n));
    pull_kit::WGridStateCell(1038, 1, n, 1);
    pull_kit::WGridPutCellString(1038, 1, n, matrix);
  }
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modeless);
  qt_process_events();
  QTableWidget* t = shown_grid(1038);
  ASSERT_NE(t, nullptr);
  const QFontMetrics fm(t->font());
  EXPECT_GE(t->columnWidth(0), fm.horizontalAdvance(QString::fromStdString(matrix)));
  EXPECT_TRUE(t->horizontalScrollBar()->isVisibleTo(t));
  EXPECT_GE(t->horizontalScrollBar()->maximum(), t->columnWidth(0) - t->viewport()->width());
  const std::vector<int> cut = qt_cut_fields(190);
  EXPECT_EQ(std::count(cut.begin(), cut.end(), 1038), 0);
  // Scrolled by whole columns, the one column cannot move: the screenshot tests' look finds it cut.
  t->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  const std::vector<int> stuck = qt_cut_fields(190);
  EXPECT_EQ(std::count(stuck.begin(), stuck.end(), 1038), 1);
  pull_kit::WDialogUnload(190);
}

// A pick in a drop-down cell of an open dialog goes into the store at once and is a cell change
// for the program, as typing is; a later change of another cell keeps the pick shown.
TEST(QtGrid, APickInADropDownCellOfAnOpenDialogReachesTheStore) {
  start();
  ASSERT_TRUE(pull_kit::WDialogLoad(167));
  pull_kit::WGridPutCellOption(1353, 5, 1, 1);
  pull_kit::WGridPutCellOption(1353, 5, 2, 1);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  pull_kit::WMessageEnable(pull_kit::Field_Changed, 1);
  qt_process_events();
  QTableWidget* t = shown_grid(1353);
  ASSERT_NE(t, nullptr);
  Events = Event_Queue{};
  auto* box = t->findChild<QComboBox*>("cell_5_2");
  ASSERT_NE(box, nullptr);
  // The user's pick, by the keyboard on the closed box.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(box, &down);
  qt_process_events();
  EXPECT_EQ(box->currentIndex(), 1);
  int kind = 0;
  pull_kit::WGridGetCellOption(1353, 5, 2, kind);
  EXPECT_EQ(kind, 2);
  int type = 0;
  pull_kit::Win_Message m;
  pull_kit::WMessage(type, m);
  EXPECT_EQ(type, Event_Field_Changed);
  EXPECT_EQ(m.value, 1353);
  EXPECT_EQ(m.dialog, 167);
  EXPECT_EQ(m.column_entered, 5);
  EXPECT_EQ(m.row_entered, 2);
  // The program then writes another cell: the table is brought up to date, the pick stays.
  pull_kit::WGridPutCellString(1353, 1, 1, "Pb1");
  qt_process_events();
  ASSERT_EQ(shown_grid(1353), t);
  EXPECT_EQ(t->findChild<QComboBox*>("cell_5_2")->currentIndex(), 1);
  EXPECT_EQ(t->findChild<QComboBox*>("cell_5_1")->currentIndex(), 0);
  pull_kit::WGridGetCellOption(1353, 5, 2, kind);
  EXPECT_EQ(kind, 2);
  pull_kit::WMessageEnable(pull_kit::Field_Changed, 0);
  pull_kit::WDialogUnload(167);
}
