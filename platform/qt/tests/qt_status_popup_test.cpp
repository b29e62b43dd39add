// The Qt backend's status-bar parts, window on top, cursor shapes, pop-up menus, text alignment,
// real field formats and multi-line text fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "platform/core/selectors.h"
#include "platform/qt/qt_parts.h"
#include "qt_test_helpers.h"
#include "tests/scratch_folders.h"

using namespace platform;
using namespace pull_kit;

namespace {

// Takes only the labels that are direct children of the status bar, so a label nested in another
// widget is not counted as a part. They come in the order of the bar's child list, and the test
// relies on that when it reads part 1 as labels[0].
std::vector<QLabel*> part_labels(QMainWindow* w) {
  std::vector<QLabel*> out;
  for (QLabel* l : w->statusBar()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) out.push_back(l);
  return out;
}

// Hidden windows are passed over, so a window with the same title that is no longer shown cannot
// be returned; null when none matches.
QMainWindow* main_window_titled(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible() && m->windowTitle() == title) return m;
  return nullptr;
}

// The leftmost and rightmost columns holding a dark pixel.
std::pair<int, int> ink_columns(const QImage& image) {
  // The start values lie outside the image, so a blank one returns {width, -1}. A caller has to
  // check that the second value is not negative before trusting the pair.
  int lo = image.width(), hi = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) lo = std::min(lo, x), hi = std::max(hi, x);
  return {lo, hi};
}

}  // namespace

// Window parts are numbered from 1 and the labels from 0: the text for part 1 is looked for in
// labels[0]. The override cursor belongs to the whole application, not to this window.
TEST(QtStatusParts, LabelsByWidthOnTopAndCursor) {
  start_qt_backend();
  WindowOpen("Bar", 800, 200, 0, 103 | Stays_On_Top);
  QMainWindow* mw = main_window_titled("Bar");
  ASSERT_NE(mw, nullptr);
  EXPECT_TRUE(mw->windowFlags() & Qt::WindowStaysOnTopHint);
  WindowStatusBarParts(3, {2000, 6000, -1}, {0, 1, 0});
  WindowOutStatusBar(1, "Code:");
  WindowOutStatusBar(2, "abc");
  qt_process_events();
  std::vector<QLabel*> labels = part_labels(mw);
  // Fatal on purpose: the lines below index the vector and would read past its end if a part were
  // missing.
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0]->text(), "Code:");
  EXPECT_EQ(labels[1]->text(), "abc");
  EXPECT_EQ(labels[1]->frameShadow(), QFrame::Sunken);
  // The widths asked for are 2000 and 6000, a ratio of 3; asking for more than 2 leaves room for
  // margins and rounding.
  EXPECT_GT(labels[1]->width(), 2 * labels[0]->width());
  // Divided anew: the old labels go.
  WindowStatusBarParts(2, {5000, -1});
  // No events are processed between the new division and this count, so the old labels must
  // already have left the status bar; labels merely waiting for a deferred delete would still be
  // found.
  EXPECT_EQ(part_labels(mw).size(), 2u);

  WCursorShape(Cursor_Busy);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  WCursorShape(Cursor_Cross);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
  WCursorShape(Cursor_Arrow);
  // Qt keeps override cursors on a stack. Null after busy, cross and arrow shows that each shape
  // replaces the one before; had they piled up, removing one would uncover the wait cursor.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A modal dialog, box or selector opened under the program's cursor (a command's busy cursor)
// shows its own cursors while it waits for the user, and the program's cursor is back when it
// closes; a box opened over a dialog leaves the dialog its own cursor when it closes.
TEST(QtCursor, ModalDialogsBoxesAndSelectorsShowTheirOwnCursor) {
  start_qt_backend();
  ASSERT_TRUE(parse_resources("dialog 160 \"Options\" size 200 80\n"
                              "  text 1001 at 10 10 size 100 14\n"
                              "end\n",
                              "cursor.res", Resources))
      << Resource_Error_Text;
  WindowOpen("Main", 400, 300);
  // One way of opening something modal. The shape is set before open() runs, and shown is the Qt
  // shape expected to be back once open() has returned.
  struct Case {
    const char* what;
    int shape;
    Qt::CursorShape shown;
    std::function<void()> open;
  };
  const std::vector<Case> cases = {
      {"message box", Cursor_Busy, Qt::WaitCursor, [] { WMessageBox(Buttons_OK, Icon_Information, 1, "Done", "Note"); }},
      {"dialog", Cursor_Busy, Qt::WaitCursor, [] { WDialogLoad(160); WDialogShow(); WDialogUnload(160); }},
      {"file selector", Cursor_Busy, Qt::WaitCursor, [] {
         std::string name;
         WSelectFile("All files|*.*|", 0, name, "Open");
       }},
      {"colour selector", Cursor_Cross, Qt::CrossCursor, [] { select_colour(Colour_Request{}); }},
      {"font selector", Cursor_Drag, Qt::SizeAllCursor, [] { select_font(Font_Request{}); }},
  };
  // The message box is tested for first because a QMessageBox is a QDialog too. It is answered
  // through its default button, the others are cancelled.
  const auto close_modal = [](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w))
      box->defaultButton()->click();
    else
      qobject_cast<QDialog*>(w)->reject();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WCursorShape(c.shape);
    // Both flags start at the failing value, so a case whose modal widget never appears fails
    // instead of passing unnoticed.
    bool shown = false, overridden = true;
    // Must be set up before c.open(), which does not return until the modal widget closes. The
    // timer runs inside that widget's own event loop, and there the cursor is sampled.
    when_modal([&](QWidget* w) {
      shown = true;
      overridden = QApplication::overrideCursor() != nullptr;
      close_modal(w);
    });
    c.open();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(overridden);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), c.shown);
  }

  WCursorShape(Cursor_Busy);
  bool overridden_after_box = true;
  // Two modal levels. The outer timer has stopped itself before this action runs, so it cannot
  // fire again while the box waits. The inner when_modal() is installed before the box opens,
  // because WMessageBox() blocks, and it closes the box as the active modal widget.
  when_modal([&](QWidget* dialog) {
    when_modal(close_modal);
    WMessageBox(Buttons_OK, Icon_Information, 1, "Inner", "Note");
    // Sampled after the box has closed and while the dialog is still open: the busy cursor may not
    // return until the dialog itself is gone.
    overridden_after_box = QApplication::overrideCursor() != nullptr;
    close_modal(dialog);
  });
  WDialogLoad(160);
  WDialogShow();
  WDialogUnload(160);
  EXPECT_FALSE(overridden_after_box);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Also leaves no override behind, since the cursor would otherwise outlast the windows of this
  // test.
  WCursorShape(Cursor_Arrow);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtPopupMenu, TheChosenItemComesAsAMenuEvent) {
  start_qt_backend();
  ASSERT_TRUE(parse_resources("menu 500\n  item 41 \"Identify\"\n  item 42 \"Delete\"\nend\n", "popup.res", Resources));
  WindowOpen("Main", 400, 300);
  IGrUnits(0, 0, 1, 1);
  QStringList shown;
  auto* timer = new QTimer;
  // A pop-up menu is not a modal widget, so when_modal() would not see it; this timer polls for
  // the active popup instead. It captures the local list by reference, which works because
  // WMenuFloating() returns only after the menu has closed.
  QObject::connect(timer, &QTimer::timeout, [timer, &shown] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      timer->stop();
      timer->deleteLater();
      for (QAction* a : menu->actions()) shown << a->text();
      menu->actions().at(1)->trigger();
      // Triggering an action from code does not close its menu, so without this the floating menu
      // would stay up and the call would go on waiting.
      menu->close();
    }
  });
  timer->start(20);
  WMenuFloating(500, 0.5, 0.5);
  EXPECT_EQ(shown, (QStringList{"Identify", "Delete"}));
  int type = 0;
  Win_Message m;
  // Item at(1) is "Delete", command 42, so the message read back must be a menu event with that
  // value.
  WMessage(type, m);
  EXPECT_EQ(type, Event_Menu);
  EXPECT_EQ(m.value, 42);
}

TEST(QtDrawing, TextsAlignLeftCentredAndRightOnTheirAnchor) {
  start_qt_backend();
  const std::string dir = (std::filesystem::temp_directory_path() / ("qt_justify_" + std::to_string(::getpid()))).string();
  scratch_folders::make(dir);
  const int width = 400;
  std::pair<int, int> ink[3];
  // The index doubles as the justify value: 0 left, 1 centred, 2 right. Each pass starts from a
  // new Drawing, so every image holds one text.
  for (int j = 0; j < 3; ++j) {
    Drawing d;
    d.set_units(0, 0, 1, 1);
    d.char_height = 0.2;
    d.justify = j;
    d.text(0.5, 0.4, "MMMM");
    const std::string path = dir + "/j" + std::to_string(j) + ".png";
    ASSERT_TRUE(backend().save_drawing_image(d, width, 100, path));
    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    ink[j] = ink_columns(image);
    // Without this check a blank image would pass the right-aligned case below, because its last
    // column of -1 is certainly left of the anchor.
    ASSERT_GE(ink[j].second, 0) << j;
  }
  // The units run from 0 to 1 across 400 pixels, so the text's x of 0.5 is column 200. The few
  // pixels of slack allow for the blank edge of the letters and for soft pixels lighter than the
  // ink limit.
  const int anchor = width / 2;
  EXPECT_GE(ink[0].first, anchor - 3);  // left: starts at the anchor
  EXPECT_LE(ink[2].second, anchor + 3);  // right: ends at it
  EXPECT_NEAR((ink[1].first + ink[1].second) / 2.0, anchor, 4);  // centred about it
  std::filesystem::remove_all(dir);
}

TEST(QtDialogs, RealFieldInItsFormatAndMultiLineText) {
  start_qt_backend();
  ASSERT_TRUE(parse_resources(R"(
dialog 700 "Formats" size 200 120
  real 1 "0.0" at 4 4 size 60 14 format F12.4
  real 3 "0.0" at 4 22 size 60 14
  text 2 at 4 40 size 180 60 multiline
end
)",
                              "formats.res", Resources))
      << Resource_Error_Text;
  ASSERT_TRUE(WDialogLoad(700));
  // The values are put while the dialog is loaded but not yet shown, so the widgets have to pick
  // them up when they appear.
  WDialogPutReal(1, 2.5);
  WDialogPutReal(3, 2.5);
  WDialogPutString(2, "line one\nline two");
  WDialogShow(-1, -1, 0, Semi_Modeless);
  QWidget* dlg = qt_parts::dialog_widget(700);
  ASSERT_NE(dlg, nullptr);
  auto* real = dlg->findChild<QDoubleSpinBox*>("field_1");
  ASSERT_NE(real, nullptr);
  // Format F12.4 gives four decimals, so 2.5 reads "2.5000"; trimmed() drops any padding to the
  // field's width.
  EXPECT_EQ(real->text().trimmed(), "2.5000");
  // The user types a value: the store takes it.
  auto* edit = real->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  edit->setText("3.25");
  // Makes the spin box take the text of its edit line as its value, as it would when the user
  // leaves the field.
  real->interpretText();
  double v = 0;
  WDialogGetReal(1, v);
  EXPECT_DOUBLE_EQ(v, 3.25);
  EXPECT_EQ(real->text().trimmed(), "3.2500");
  auto* text = dlg->findChild<QPlainTextEdit*>("field_2");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->toPlainText(), "line one\nline two");
  text->setPlainText("a\nb\nc");
  std::string s;
  WDialogGetString(2, s);
  EXPECT_EQ(s, "a\nb\nc");
  WDialogUnload(700);
}

TEST(QtChildMenu, AChildWindowShowsItsMenuAndItsCommandsComeFromIt) {
  start_qt_backend();
  ASSERT_TRUE(parse_resources("menu 600\n  popup \"Render\"\n    item 41 \"Wireframe\"\n    item 42 \"Solid\"\n  end\n"
                              "  item 43 \"Exit\"\nend\n",
                              "child_menu.res", Resources));
  WindowOpen("Main", 400, 300);
  int child = 0;
  WindowOpenChild(child, Child_Window{"Model", -1, -1, 500, 400});
  // WMenu() names no window, so the child has to be selected first for the menu to become its own.
  WindowSelect(child);
  WMenu(600);
  qt_process_events();
  // The child is looked for among the top-level widgets by its title, as it is a window of its own
  // and not a widget inside the main one.
  QWidget* top = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == "Model") top = w;
  ASSERT_NE(top, nullptr);
  auto* bar = top->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  // Two entries at the top level, the popup and "Exit"; the two render commands belong to the
  // popup's menu.
  ASSERT_EQ(bar->actions().size(), 2);
  EXPECT_EQ(bar->actions().at(0)->text(), "Render");
  EXPECT_EQ(bar->actions().at(1)->text(), "Exit");
  QMenu* render = bar->actions().at(0)->menu();
  ASSERT_NE(render, nullptr);
  ASSERT_EQ(render->actions().size(), 2);
  // A command of the child's menu is a menu event of the child window.
  render->actions().at(1)->trigger();
  int type = 0;
  Win_Message m;
  WMessage(type, m);
  EXPECT_EQ(type, Event_Menu);
  EXPECT_EQ(m.value, 42);
  // The window in the message tells a command of the child from one of the main window.
  EXPECT_EQ(m.win, child);
  // Check marks set by command number show in the child's menu too.
  WMenuSetState(41, 2, 1);
  qt_process_events();
  // The menu bar is looked up again, so the test holds whether the state change alters the old bar
  // or puts a new one in its place.
  bar = top->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->actions().at(0)->menu()->actions().at(0)->isChecked());
  // Its status bar of parts.
  WindowStatusBarParts(2, {6000, -1});
  WindowOutStatusBar(2, "Model 3D");
  qt_process_events();
  QStringList texts;
  // Labels at any depth are gathered here, unlike in part_labels(), so the check does not depend
  // on where the child keeps its status bar.
  for (QLabel* l : top->findChildren<QLabel*>()) texts << l->text();
  EXPECT_TRUE(texts.contains("Model 3D"));
  WindowCloseChild(child);
}

// Captions are shown whole: a dialog whose label, check box or button text is wider than its
// box in the font shown is laid out with wider units (its controls keep their order and do not
// overlap); a dialog whose texts fit keeps the base units. Status-bar parts are as wide as their
// texts.
TEST(QtDialogs, CaptionsAndStatusTextsAreShownWhole) {
  start_qt_backend();
  ASSERT_TRUE(parse_resources(R"(
dialog 701 "Narrow" size 200 60
  label 1 "SpaceGroup (HM or Hall symbol):" at 4 4 size 80 10
  text 2 at 86 2 size 60 14
  check 3 "Distances Output and more words" at 4 24 size 90 10
  label 4 "Number of Divisions along x,y,z, Atom Name and Drmax" at 4 40 size 30 10
end
dialog 702 "Roomy" size 200 40
  label 1 "Code:" at 4 4 size 60 10
end
)",
                              "captions.res", Resources))
      << Resource_Error_Text;
  ASSERT_TRUE(WDialogLoad(701));
  WDialogShow(-1, -1, 0, Semi_Modeless);
  QWidget* dlg = qt_parts::dialog_widget(701);
  ASSERT_NE(dlg, nullptr);
  auto* label = dlg->findChild<QLabel*>("field_1");
  auto* text = dlg->findChild<QWidget*>("field_2");
  auto* check = dlg->findChild<QWidget*>("field_3");
  ASSERT_TRUE(label && text && check);
  // Measured in the font actually shown, so the check holds whatever font the machine supplies.
  EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
  // The 16 extra pixels stand for the check mark, which shares the box with the text.
  EXPECT_GE(check->width(), check->fontMetrics().horizontalAdvance("Distances Output and more words") + 16);
  // In the resource the label ends at 4 + 80 = 84 and the text field starts at 86. Widening the
  // label alone would cover the field, so positions have to grow with the widths.
  EXPECT_LE(label->geometry().right(), text->geometry().left());
  EXPECT_GE(dlg->width(), text->geometry().right());
  // A caption too long for its box even then is the box's tip.
  auto* too_long = dlg->findChild<QLabel*>("field_4");
  ASSERT_NE(too_long, nullptr);
  EXPECT_EQ(too_long->toolTip(), too_long->text());
  // The tip is only for a caption that is cut off; one that fits gets none.
  EXPECT_TRUE(label->toolTip().isEmpty());
  WDialogUnload(701);
  ASSERT_TRUE(WDialogLoad(702));
  WDialogShow(-1, -1, 0, Semi_Modeless);
  dlg = qt_parts::dialog_widget(702);
  ASSERT_NE(dlg, nullptr);
  // The base unit is 1.75 pixels across, so 200 units make 350; any widening would show as a
  // larger number.
  EXPECT_EQ(dlg->width(), int(200 * 1.75));
  WDialogUnload(702);

  WindowOpen("Status", 300, 200);
  set_status_parts(0, {1000, 1000, -1}, {});
  const std::string long_text = "Cell Parameters  5.4625 5.4625 5.4625";
  set_status_text(0, 1, long_text);
  qt_process_events();
  auto* top = qt_parts::top_widget(0);
  ASSERT_NE(top, nullptr);
  // Starts false, so a label that is missing altogether fails the check just as one that is too
  // narrow does.
  bool whole = false;
  for (QLabel* l : top->findChildren<QLabel*>())
    if (l->text().toStdString() == long_text) whole = l->width() >= l->fontMetrics().horizontalAdvance(l->text());
  EXPECT_TRUE(whole);
  close_window(0);
}

// Every window opens inside the available area of its screen: a main window asked larger than
// the screen is held to it, a child placed beyond its edge is moved inside.
TEST(QtWindows, WindowsOpenInsideTheAvailableScreen) {
  start_qt_backend();
  // The available area leaves out what the desktop keeps for itself, such as a task bar, so it can
  // be smaller than the screen.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  WindowOpen("Huge", area.width() + 800, area.height() + 600);
  int child = 0;
  Child_Window spec;
  spec.title = "Far";
  // Both the left and the top edge start 200 pixels past the far corner, so the child would be
  // wholly out of sight if its place were taken as given.
  spec.x = area.right() + 200;
  spec.y = area.bottom() + 200;
  spec.width = 300;
  spec.height = 200;
  WindowOpenChild(child, spec);
  qt_process_events();
  for (int h : {0, child}) {
    QWidget* top = qt_parts::top_widget(h);
    ASSERT_NE(top, nullptr);
    // frameGeometry() includes the title bar and borders; the inner area alone could fit while the
    // frame still stuck out.
    EXPECT_TRUE(area.contains(top->frameGeometry())) << h << ": " << top->frameGeometry().x() << ","
                                                    << top->frameGeometry().y() << " " << top->frameGeometry().width()
                                                    << "x" << top->frameGeometry().height();
  }
  WindowCloseChild(child);
  close_window(0);
}
