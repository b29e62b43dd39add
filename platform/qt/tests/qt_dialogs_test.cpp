#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QScreen>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWindow>

#include "platform/pull_kit/pull_kit_gl.h"
#include "platform/qt/qt_parts.h"
#include "platform/tests/dialog_fixture.h"
#include "qt_test_helpers.h"

using namespace platform;
using namespace pull_kit;

namespace {

void start() {
  start_qt_backend();
  ASSERT_TRUE(parse_resources(Dialog_Fixture, "fixture.res", Resources)) << Resource_Error_Text;
}

Event take() {
  int type = 0;
  Win_Message m;
  WMessage(type, m);
  Event e;
  e.type = type, e.value = m.value, e.value2 = m.value2, e.dialog = m.dialog, e.field = m.field;
  e.column_left = m.column_left, e.row_left = m.row_left, e.column_entered = m.column_entered,
  e.row_entered = m.row_entered;
  return e;
}

}  // namespace

TEST(QtDialogs, SemiModelessTabPagesAndFieldChanges) {
  start();
  ASSERT_TRUE(WDialogLoad(326));
  WDialogShow(-1, -1, 0, Semi_Modeless);
  WMessageEnable(Field_Changed, 1);
  WMessageEnable(Tab_Changed, 1);
  QWidget* dlg = qt_parts::dialog_widget(326);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  Events = Event_Queue{};

  // The tab control's pages are the child dialogs, their fields inside them.
  auto* tabs = dlg->findChild<QTabWidget*>("field_1550");
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), "General");
  EXPECT_EQ(tabs->tabText(1), "Patterns");
  auto* text = tabs->widget(0)->findChild<QLineEdit*>("field_1514");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "abc");
  // The program writes a page's field while the dialog is open.
  WDialogSelect(108);
  WDialogPutString(1514, "xyz");
  EXPECT_EQ(text->text(), "xyz");

  // A click on the box: a change inside one field, the store set at once.
  dlg->findChild<QCheckBox*>("field_1019")->click();
  Event e = take();
  EXPECT_EQ(e.type, Event_Field_Changed);
  EXPECT_EQ(e.value, 1019);
  EXPECT_EQ(e.value2, 1019);
  EXPECT_EQ(e.dialog, 326);
  WDialogSelect(326);
  int box = 0;
  WDialogGetCheckBox(1019, box);
  EXPECT_EQ(box, 1);

  // A tick in a grid cell: the grid left and entered, with its cell.
  auto* grid = tabs->widget(0)->findChild<QTableWidget*>("field_1513");
  ASSERT_NE(grid, nullptr);
  grid->item(1, 1)->setCheckState(Qt::Checked);
  e = take();
  EXPECT_EQ(e.type, Event_Field_Changed);
  EXPECT_EQ(e.value, 1513);
  EXPECT_EQ(e.dialog, 108);
  EXPECT_EQ(e.column_entered, 2);
  EXPECT_EQ(e.row_entered, 2);
  EXPECT_EQ(e.column_left, 2);
  WDialogSelect(108);
  WGridGetCellCheckBox(1513, 2, 2, box);
  EXPECT_EQ(box, 1);

  tabs->setCurrentIndex(1);
  e = take();
  EXPECT_EQ(e.type, Event_Tab_Changed);
  EXPECT_EQ(e.field, 1550);
  EXPECT_EQ(e.value, 108);
  EXPECT_EQ(e.value2, 327);
  WDialogSelect(326);
  int page = 0;
  WDialogGetTab(1550, page);
  EXPECT_EQ(page, 327);
  WDialogTabState(1550, 108, Field_Disabled);
  EXPECT_FALSE(tabs->isTabEnabled(0));

  // The focus moving from a page's field to a field of the dialog itself: one message naming
  // both, sent by the dialog entered; a move within one field or out of the dialog sends none.
  auto* box_w = dlg->findChild<QCheckBox*>("field_1019");
  emit qApp->focusChanged(text, box_w);
  e = take();
  EXPECT_EQ(e.type, Event_Field_Changed);
  EXPECT_EQ(e.value, 1514);
  EXPECT_EQ(e.value2, 1019);
  EXPECT_EQ(e.dialog, 326);
  emit qApp->focusChanged(box_w, box_w);
  emit qApp->focusChanged(box_w, nullptr);
  EXPECT_TRUE(Events.empty());

  dlg->findChild<QPushButton*>("field_1")->click();
  e = take();
  EXPECT_EQ(e.type, Event_Push_Button);
  EXPECT_EQ(e.value, 1);
  EXPECT_EQ(e.dialog, 326);
  WDialogUnload(326);
  EXPECT_EQ(qt_parts::dialog_widget(326), nullptr);
}

TEST(QtDialogs, TreeViewAndItsPick) {
  start();
  ASSERT_TRUE(WDialogLoad(110));
  const int a = WDialogPutTreeNode(1319, 0, "a.dat", 1);
  WDialogPutTreeNode(1319, a, "No excluded regions");
  const int b = WDialogPutTreeNode(1319, 0, "b.dat", 2);
  const int region = WDialogPutTreeNode(1319, b, "( 1)     10.0000 /     25.0000", 201);
  WDialogShow(-1, -1, 0, Semi_Modeless);
  WMessageEnable(Field_Changed, 1);
  auto* tree = qt_parts::dialog_widget(110)->findChild<QTreeWidget*>("field_1319");
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(1)->text(0), "b.dat");
  ASSERT_EQ(tree->topLevelItem(1)->childCount(), 1);
  Events = Event_Queue{};
  tree->setCurrentItem(tree->topLevelItem(1)->child(0));
  Event e = take();
  EXPECT_EQ(e.type, Event_Field_Changed);
  EXPECT_EQ(e.value, 1319);
  int node = 0, data = 0;
  WDialogGetTreeNode(1319, node, data);
  EXPECT_EQ(node, region);
  EXPECT_EQ(data, 201);
  // Refilled by the program: the view follows.
  WDialogClearField(1319);
  WDialogPutTreeNode(1319, 0, "c.dat", 3);
  EXPECT_EQ(tree->topLevelItemCount(), 1);
  WDialogUnload(110);
}

TEST(QtDialogs, TreeViewShowsLabelsAndFoldingOfItsNodes) {
  start();
  ASSERT_TRUE(WDialogLoad(110));
  const int a = WDialogPutTreeNode(1319, 0, "a.dat", 1);
  const int member = WDialogPutTreeNode(1319, a, "No excluded regions");
  const int b = WDialogPutTreeNode(1319, 0, "b.dat", 2);
  WDialogPutTreeNode(1319, b, "( 1)     10.0000 /     25.0000");
  WDialogPutTreeNodeExpanded(1319, b, 0);
  WDialogShow(-1, -1, 0, Semi_Modeless);
  auto* tree = qt_parts::dialog_widget(110)->findChild<QTreeWidget*>("field_1319");
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
  EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());
  WDialogPutTreeNodeText(1319, member, "renamed");
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "renamed");
  // The user's folding reaches the program.
  tree->topLevelItem(0)->setExpanded(false);
  tree->topLevelItem(1)->setExpanded(true);
  int expanded = -1;
  WDialogGetTreeNodeExpanded(1319, a, expanded);
  EXPECT_EQ(expanded, 0);
  WDialogGetTreeNodeExpanded(1319, b, expanded);
  EXPECT_EQ(expanded, 1);
  WDialogUnload(110);
}

TEST(QtDialogs, ModalDialogReadsBackItsPages) {
  start();
  ASSERT_TRUE(WDialogLoad(326));
  when_modal([](QWidget* w) {
    auto* tabs = w->findChild<QTabWidget*>("field_1550");
    tabs->setCurrentIndex(1);
    tabs->widget(0)->findChild<QLineEdit*>("field_1514")->setText("typed");
    w->findChild<QPushButton*>("field_1")->click();
  });
  WDialogShow();
  EXPECT_EQ(WInfoDialog(Exit_Button), 1);
  EXPECT_TRUE(Events.empty());  // a modal dialog answers directly
  int page = 0;
  WDialogGetTab(1550, page);
  EXPECT_EQ(page, 327);
  WDialogSelect(108);
  std::string s;
  WDialogGetString(1514, s);
  EXPECT_EQ(s, "typed");
}

TEST(QtDialogs, AnOwnedDialogStandsOverItsOwnerWindow) {
  start();
  int child = 0;
  WindowOpen("Main", 600, 400);
  WindowOpenChild(child, Child_Window{"Generic", -1, -1, 300, 200});
  ASSERT_TRUE(WDialogLoadOwner(110, child));
  WDialogShow(-1, -1, 0, Semi_Modeless);
  QWidget* dlg = qt_parts::dialog_widget(110);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->parentWidget(), qt_parts::top_widget(child));
  EXPECT_TRUE(dlg->isWindow());  // a window of its own over the owner, not a part of it
  WDialogUnload(110);
  ASSERT_TRUE(WDialogLoad(110));
  WDialogShow(-1, -1, 0, Semi_Modeless);
  EXPECT_EQ(qt_parts::dialog_widget(110)->parentWidget(), nullptr);
  WDialogUnload(110);
}

// A dialog of no owner, modal or not, is held above the main window that opened it, not behind.
TEST(QtDialogs, ADialogOfNoOwnerStandsAboveTheWindowThatOpenedIt) {
  start();
  WindowOpen("Main", 600, 400);
  QWindow* main = qt_parts::top_widget(0)->windowHandle();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WDialogLoad(110));
  WDialogShow(-1, -1, 0, Semi_Modeless);
  QWidget* dlg = qt_parts::dialog_widget(110);
  ASSERT_NE(dlg, nullptr);
  ASSERT_NE(dlg->windowHandle(), nullptr);
  EXPECT_EQ(dlg->windowHandle()->transientParent(), main);
  EXPECT_EQ(dlg->parentWidget(), nullptr);
  WDialogUnload(110);
  ASSERT_TRUE(WDialogLoad(110));
  QWindow* modal_opener = nullptr;
  when_modal([&modal_opener](QWidget* w) {
    modal_opener = w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
    w->findChild<QPushButton*>("field_1")->click();
  });
  WDialogShow();
  EXPECT_EQ(modal_opener, main);
  WDialogUnload(110);
}

TEST(QtDialogs, ADialogInAPaneIsAPartOfItsWindowLeftOfTheView) {
  start();
  int child = 0;
  WindowOpen("Main", 600, 400);
  WindowOpenChild(child, Child_Window{"Viewer", -1, -1, 800, 500});
  ASSERT_TRUE(WDialogLoad(110));
  WDialogShowInPane(child);
  QWidget* dlg = qt_parts::dialog_widget(110);
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(dlg->isWindow());
  EXPECT_EQ(dlg->window(), qt_parts::top_widget(child));
  auto* split = qobject_cast<QSplitter*>(dlg->parentWidget());
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->indexOf(dlg), 0);
  EXPECT_EQ(split->count(), 2);  // the window's own view beside it
  WDialogUnload(110);
  WindowCloseChild(child);
}

TEST(QtDialogs, ADialogAsTheMainWindowsBarSitsAboveItsViewAndKeepsItsHeight) {
  start();
  WindowOpen("Main", 700, 900);
  WEditFile("", 0, 0);
  WEditPutTextPart(" => Cycle 1\r\n", 1);  // the window's own view holds a listing
  ASSERT_TRUE(WDialogLoad(110));
  WDialogShowInMainWindow();
  QWidget* dlg = qt_parts::dialog_widget(110);
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(dlg->isWindow());
  EXPECT_EQ(dlg->window(), qt_parts::top_widget(0));
  // The bar lies in a scroll area, the first part of the window's splitter.
  QWidget* scroll = dlg->parentWidget() ? dlg->parentWidget()->parentWidget() : nullptr;
  ASSERT_NE(qobject_cast<QScrollArea*>(scroll), nullptr);
  auto* split = qobject_cast<QSplitter*>(scroll->parentWidget());
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->orientation(), Qt::Vertical);
  EXPECT_EQ(split->indexOf(scroll), 0);
  ASSERT_EQ(split->count(), 2);
  qt_process_events();
  // The window's own view below takes the room the bar leaves.
  EXPECT_GE(split->widget(1)->geometry().top(), scroll->geometry().bottom());
  EXPECT_GT(split->widget(1)->height(), 0);
  EXPECT_GE(dlg->height(), dlg->minimumSizeHint().height());
  WDialogUnload(110);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(split->count(), 1);
}

// A window given a size larger than its bar, its own view hidden under the bar, shows blank room
// below the bar, and the check of blank room sees it.
TEST(QtDialogs, BlankRoomBelowABarOverAHiddenViewIsSeen) {
  start();
  WindowOpen("Tall", 700, 900);
  ASSERT_TRUE(WDialogLoad(110));
  WDialogShowInMainWindow();
  qt_process_events();
  QWidget* dlg = qt_parts::dialog_widget(110);
  ASSERT_NE(dlg, nullptr);
  QWidget* top = dlg->window();
  ASSERT_GT(top->height(), dlg->height() + 100);  // the window kept the program's height
  EXPECT_GT(qt_blank_main_view_height(), 100);
  WDialogUnload(110);
  close_window(0);
}

// A form program's main window grows to its form after it is first shown. It opens inside the
// available screen area all the same: in the middle of it where the program gave no place, at
// the program's place where it gave one.
TEST(QtDialogs, AFormProgramsMainWindowOpensInsideTheScreenCentredOrWherePlaced) {
  const auto settle = [] {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 600) qt_process_events();
  };
  struct Case {
    const char* title;
    int x, y;
  };
  for (const Case& c : {Case{"Centred", -1, -1}, Case{"Placed", 15, 15}}) {
    SCOPED_TRACE(c.title);
    start();
    WindowOpenAt(c.title, c.x, c.y, 0, 0);
    ASSERT_TRUE(WDialogLoad(110));
    WDialogShowInMainWindow();
    settle();
    QWidget* top = qt_parts::top_widget(0);
    ASSERT_NE(top, nullptr);
    const QRect area = top->screen()->availableGeometry();
    const QRect frame = top->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    if (c.x < 0) {
      // As much room left as right; above and below the same but for a title bar's guess where
      // the frame is not known.
      EXPECT_LE(std::abs((frame.left() - area.left()) - (area.right() - frame.right())), 2);
      EXPECT_LE(std::abs((frame.top() - area.top()) - (area.bottom() - frame.bottom())), 31);
    } else {
      EXPECT_EQ(frame.topLeft(), QPoint(c.x, c.y));
    }
    WDialogUnload(110);
    close_window(0);
  }
}

// A program whose main window holds only its form shows no empty pane under it: a window opened
// with no size is as high as the bar, and the view comes back, with room, once something goes
// into it.
TEST(QtDialogs, AMainWindowsEmptyViewTakesNoRoomUnderItsBarUntilItHoldsSomething) {
  start();
  WindowOpen("Form", 0, 0);
  ASSERT_TRUE(WDialogLoad(110));
  WDialogShowInMainWindow();
  qt_process_events();
  QWidget* dlg = qt_parts::dialog_widget(110);
  ASSERT_NE(dlg, nullptr);
  QWidget* scroll = dlg->parentWidget() ? dlg->parentWidget()->parentWidget() : nullptr;
  auto* split = scroll ? qobject_cast<QSplitter*>(scroll->parentWidget()) : nullptr;
  ASSERT_NE(split, nullptr);
  ASSERT_EQ(split->count(), 2);
  EXPECT_FALSE(split->widget(1)->isVisible());
  EXPECT_EQ(qt_blank_main_view_height(), 0);
  EXPECT_EQ(split->height(), dlg->height());  // the whole bar, nothing below it
  const int bar_only = dlg->window()->height();
  WindowSelect(0);
  WEditFile("", 0, 0);
  WEditPutTextPart(" => Cycle 1\r\n", 1);
  qt_process_events();
  EXPECT_TRUE(split->widget(1)->isVisible());
  EXPECT_GT(split->widget(1)->height(), 0);
  EXPECT_GT(dlg->window()->height(), bar_only);
  EXPECT_EQ(dlg->height(), dlg->minimumHeight());  // the bar kept its height
  WDialogUnload(110);
}

// A bar across the main window holding the window's drawing in a field, in a window narrower than
// the bar's controls: the drawing fills what is shown and shows whole wherever the controls are
// scrolled to, and the controls at the bar's right end can still be scrolled into view.
TEST(QtDialogs, ADrawingFieldOfABarWiderThanItsWindowShowsWholeWhileTheControlsScroll) {
  start_qt_backend();
  ASSERT_TRUE(parse_resources("dialog 150 \"\" size 400 124\n"
                              "  label 1001 \"\" at 0 24 size 400 100\n"
                              "  text 1006 at 174 5 size 200 14\n"
                              "  check 1208 at 380 4 size 16 16\n"
                              "end\n",
                              "bar.res", Resources))
      << Resource_Error_Text;
  WindowOpen("Viewer", 900, 700);
  ASSERT_TRUE(WDialogLoad(150));
  WDialogSelect(150);
  WDialogShowInMainWindow();
  WglSelect(Gl_Dialog_Field, 1001);
  WglSwapBuffers();
  qt_process_events();
  QWidget* dlg = qt_parts::dialog_widget(150);
  ASSERT_NE(dlg, nullptr);
  QWidget* field = dlg->findChild<QWidget*>("field_1001");
  QWidget* check = dlg->findChild<QWidget*>("field_1208");
  auto* scroll = dlg->parentWidget() ? qobject_cast<QScrollArea*>(dlg->parentWidget()->parentWidget()) : nullptr;
  ASSERT_TRUE(field && check && scroll);
  ASSERT_EQ(field->findChildren<QWidget*>().size(), 1u) << "the window's view in the field";
  QWidget* top = dlg->window();
  top->resize(dlg->minimumWidth() / 2, top->height());
  qt_process_events();
  QScrollBar* across = scroll->horizontalScrollBar();
  ASSERT_LT(scroll->viewport()->width(), dlg->minimumWidth());
  ASSERT_GT(across->maximum(), 0);
  for (const int at : {0, across->maximum() / 2, across->maximum()}) {
    SCOPED_TRACE(at);
    across->setValue(at);
    qt_process_events();
    EXPECT_EQ(field->visibleRegion().boundingRect(), field->rect());
    EXPECT_EQ(field->width(), scroll->viewport()->width());
    EXPECT_EQ(field->mapTo(scroll->viewport(), QPoint(0, 0)).x(), 0);
    if (at == 0) {
      EXPECT_TRUE(check->visibleRegion().isEmpty());
    } else if (at == across->maximum()) {
      EXPECT_FALSE(check->visibleRegion().isEmpty());
    }
  }
  // As wide as the bar again, the field spans the bar.
  top->resize(dlg->minimumWidth() + 100, top->height());
  qt_process_events();
  EXPECT_EQ(across->maximum(), 0);
  EXPECT_EQ(field->width(), dlg->width());
  EXPECT_EQ(field->visibleRegion().boundingRect(), field->rect());
  WDialogUnload(150);
  close_window(0);
}

TEST(QtDialogs, PictureClicksAndTheScreenPositionOfAModelessDialog) {
  start();
  ASSERT_TRUE(WDialogLoad(101));
  WDialogShow(40, 50, 0, Modeless);
  QWidget* dlg = qt_parts::dialog_widget(101);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->pos(), QPoint(40, 50));
  auto* picture = dlg->findChild<QWidget*>("field_1008");
  ASSERT_NE(picture, nullptr);
  picture->resize(40, 20);
  Events = Event_Queue{};
  // A right press a quarter across and at the bottom of the picture.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 20), picture->mapToGlobal(QPointF(10, 20)), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(picture, &press);
  int type = 0;
  Win_Message m;
  WMessage(type, m);
  EXPECT_EQ(type, Event_Picture_Click);
  EXPECT_EQ(m.dialog, 101);
  EXPECT_EQ(m.field, 1008);
  EXPECT_EQ(m.value, 3);
  EXPECT_NEAR(m.x, 0.25, 1e-9);
  EXPECT_NEAR(m.y, 0.0, 1e-9);
  // A greyed picture takes no click.
  WDialogFieldState(1008, Field_Disabled);
  Events = Event_Queue{};
  QMouseEvent again(QEvent::MouseButtonPress, QPointF(5, 5), picture->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(picture, &again);
  EXPECT_TRUE(Events.empty());
  WDialogHide();
}

namespace {

// Dialogs larger than the headless screen (800 x 600): one tall, one wide, one both; and one
// that fits.
const char* Large_Dialogs = R"(
dialog 901 "Tall" size 200 600
  text 11 "" at 5 5 size 100 12
  button 1 "OK" at 5 570 size 40 14 default
  button 2 "Cancel" at 60 570 size 40 14
end
dialog 902 "Wide" size 700 100
  text 11 "" at 5 5 size 100 12
  button 1 "OK" at 5 80 size 40 14 default
  button 2 "Cancel" at 640 80 size 40 14
end
dialog 903 "Both" size 700 600
  text 11 "" at 5 5 size 100 12
  button 1 "OK" at 5 570 size 40 14 default
  button 2 "Cancel" at 640 570 size 40 14
end
dialog 904 "Small" size 200 100
  button 1 "OK" at 5 80 size 40 14 default
  button 2 "Cancel" at 60 80 size 40 14
end
)";

// The dialog window lies in the available area of its screen, and its last button can be
// scrolled into view and is then seen whole.
void expect_within_reach(QWidget* dlg) {
  const QRect area = dlg->screen()->availableGeometry();
  EXPECT_TRUE(area.contains(dlg->frameGeometry())) << dlg->windowTitle().toStdString();
  auto* cancel = dlg->findChild<QPushButton*>("field_2");
  ASSERT_NE(cancel, nullptr);
  auto* scroll = dlg->findChild<QScrollArea*>("dialog_body");
  ASSERT_NE(scroll, nullptr) << dlg->windowTitle().toStdString();
  scroll->ensureWidgetVisible(cancel);
  const QRect seen(cancel->mapTo(scroll->viewport(), QPoint(0, 0)), cancel->size());
  EXPECT_TRUE(scroll->viewport()->rect().contains(seen)) << dlg->windowTitle().toStdString();
  EXPECT_TRUE(dlg->rect().contains(QRect(cancel->mapTo(dlg, QPoint(0, 0)), cancel->size())));
}

}  // namespace

TEST(QtDialogs, ADialogLargerThanTheScreenIsHeldToItAndItsFieldsScroll) {
  start_qt_backend();
  ASSERT_TRUE(parse_resources(Large_Dialogs, "large.res", Resources)) << Resource_Error_Text;
  for (int id : {901, 902, 903}) {
    // Open beside the program: the button's message still comes.
    ASSERT_TRUE(WDialogLoad(id));
    WDialogShow(-1, -1, 0, Semi_Modeless);
    QWidget* dlg = qt_parts::dialog_widget(id);
    ASSERT_NE(dlg, nullptr);
    qt_process_events();
    expect_within_reach(dlg);
    // A new caption from the program keeps the dialog held to the screen.
    WDialogTitle("Renamed");
    qt_process_events();
    expect_within_reach(dlg);
    Events = Event_Queue{};
    dlg->findChild<QPushButton*>("field_2")->click();
    Event e = take();
    EXPECT_EQ(e.type, Event_Push_Button);
    EXPECT_EQ(e.value, 2);
    WDialogUnload(id);
    // Modal: the same, the text typed in it read back.
    ASSERT_TRUE(WDialogLoad(id));
    when_modal([](QWidget* w) {
      expect_within_reach(w);
      w->findChild<QLineEdit*>("field_11")->setText("kept");
      w->findChild<QPushButton*>("field_2")->click();
    });
    WDialogShow();
    EXPECT_EQ(WInfoDialog(Exit_Button), 2) << id;
    std::string text;
    WDialogGetString(11, text);
    EXPECT_EQ(text, "kept");
    WDialogUnload(id);
  }
  // A dialog that fits keeps its size and its fields as they are.
  ASSERT_TRUE(WDialogLoad(904));
  WDialogShow(-1, -1, 0, Semi_Modeless);
  QWidget* dlg = qt_parts::dialog_widget(904);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->findChild<QScrollArea*>("dialog_body"), nullptr);
  EXPECT_EQ(dlg->findChild<QPushButton*>("field_2")->parentWidget(), dlg);
  EXPECT_EQ(dlg->size(), dlg->minimumSize());
  EXPECT_EQ(dlg->size(), dlg->maximumSize());
  WDialogUnload(904);
}

TEST(QtDialogs, AStepOfASpinFieldIsAChangeInsideItTypingIsNot) {
  start();
  ASSERT_TRUE(parse_resources("dialog 160 \"Counts\" size 200 80\n"
                              "  integer 1601 \"2\" at 5 5 size 40 12 range 0 9 spin\n"
                              "  real 1602 \"0.5\" at 5 20 size 40 12 step 0.25 spin\n"
                              "  integer 1603 \"4\" at 5 35 size 40 12\n"
                              "end\n",
                              "spin.res", Resources))
      << Resource_Error_Text;
  ASSERT_TRUE(WDialogLoad(160));
  WDialogShow(-1, -1, 0, Semi_Modeless);
  WMessageEnable(Field_Changed, 1);
  QWidget* dlg = qt_parts::dialog_widget(160);
  ASSERT_NE(dlg, nullptr);
  auto* count = dlg->findChild<QSpinBox*>("field_1601");
  auto* real = dlg->findChild<QDoubleSpinBox*>("field_1602");
  auto* plain = dlg->findChild<QSpinBox*>("field_1603");
  ASSERT_TRUE(count && real && plain);
  Events = Event_Queue{};

  // An arrow's step: the value is in the store when the message (both fields the same) comes.
  count->stepBy(1);
  ASSERT_FALSE(Events.empty());
  Event e = take();
  EXPECT_EQ(e.type, Event_Field_Changed);
  EXPECT_EQ(e.dialog, 160);
  EXPECT_EQ(e.value, 1601);
  EXPECT_EQ(e.value2, 1601);
  WDialogSelect(160);
  int n = 0;
  WDialogGetInteger(1601, n);
  EXPECT_EQ(n, 3);
  real->stepBy(-1);
  ASSERT_FALSE(Events.empty());
  e = take();
  EXPECT_EQ(e.type, Event_Field_Changed);
  EXPECT_EQ(e.value, 1602);
  EXPECT_EQ(e.value2, 1602);
  double x = 0;
  WDialogGetReal(1602, x);
  EXPECT_DOUBLE_EQ(x, 0.25);
  EXPECT_TRUE(Events.empty());

  // Typed values are stored and send nothing (leaving the field does); a step that stays at
  // the limit changes nothing and sends nothing; a field without arrows sends nothing.
  for (const auto& [key, text] : {std::pair{Qt::Key_End, ""}, {Qt::Key_Backspace, ""}, {Qt::Key_7, "7"}}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(count, &press);
  }
  WDialogGetInteger(1601, n);
  EXPECT_EQ(n, 7);
  real->setValue(1.5);
  count->setValue(9);
  count->stepBy(1);
  plain->stepBy(1);
  EXPECT_TRUE(Events.empty());
  WDialogUnload(160);
}
