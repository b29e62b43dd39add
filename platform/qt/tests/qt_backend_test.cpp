#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include <qcustomplot.h>

#include "platform/pull_kit/pull_kit.h"
#include "platform/qt/qt_backend.h"
#include "qt_test_helpers.h"
#include "tests/scratch_folders.h"

using namespace platform;

namespace {

// Headless, with the refinement program's resources.
void start_qt() {
  start_qt_backend();
  ASSERT_TRUE(load_resources(find_resource_file("tavrelw.res"), Resources)) << Resource_Error_Text;
}

}  // namespace

// Every program on the backend keeps the window system's notes about a screen that is not there
// off standard error, a window shown on the offscreen platform included; the toolkit's other
// warnings still reach it.
TEST(QtBackend, PlatformNotesStayOffStandardError) {
  start_qt();
  const std::string err_file = "qt_backend_stderr.txt";
  scratch_folders::removed_after(err_file);
  std::fflush(stderr);
  const int saved = ::dup(2);
  ASSERT_GE(saved, 0);
  const int to_file = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(to_file, 0);
  ::dup2(to_file, 2);
  ::close(to_file);
  pull_kit::WindowOpen("Tavrel Program", 400, 300, 30001);
  qt_process_events();
  qWarning("This plugin does not support propagateSizeHints()");
  qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-x'");
  qWarning("another note of the toolkit");
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::ifstream in(err_file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(lines, std::vector<std::string>{"another note of the toolkit"});
}

TEST(QtBackend, MainWindowWithMenuTextPaneAndPlotPane) {
  start_qt();
  pull_kit::WindowOpen("Tavrel Program", 900, 700, 30001);
  int text_pane = 0, plot_pane = 0;
  pull_kit::WindowSplit(text_pane, plot_pane);
  pull_kit::WindowSelect(text_pane);
  pull_kit::WEditFile("", 8388644, 4);
  pull_kit::WEditPutTextPart(" => Cycle 1\r\n", 1);
  pull_kit::WEditPutTextPart(" => Cycle 2\r\n", pull_kit::WInfoEditor(text_pane, pull_kit::Editor_Text_Length) + 1);
  pull_kit::WEditPutTextPart(" => Start\r\n", 1);

  Plot plot;
  plot.title = "Cycle: 1  Chi2: 3.21";
  plot.x_min = 0, plot.x_max = 10, plot.y_min = -2, plot.y_max = 12;
  Curve obs{"Yobs", {}, {}, {}, rgb(255, 0, 0), Curve_Style::Points, 2};
  Curve calc{"Ycal", {}, {}, {}, rgb(0, 0, 0), Curve_Style::Line, 2};
  Curve diff{"Yobs-Ycal", {}, {}, {}, rgb(0, 0, 255), Curve_Style::Line, 2};
  for (int i = 0; i <= 200; ++i) {
    const double x = i * 0.05, y = 1 + 9 * std::exp(-(x - 5) * (x - 5) * 2);
    obs.x.push_back(x), obs.y.push_back(y + 0.2), calc.x.push_back(x), calc.y.push_back(y);
    diff.x.push_back(x), diff.y.push_back(-1 + 0.2);
  }
  Curve marks{"Bragg", {2.5, 5, 7.5}, {-0.5, -0.5, -0.5}, {}, rgb(0, 128, 0), Curve_Style::Markers, 3};
  plot.curves = {obs, calc, diff, marks};
  pull_kit::WindowSelect(plot_pane);
  pull_kit::IPgPlot(plot);

  // A rubber band drawn twice in exclusive-or mode leaves the plot as it was; one drawn once
  // shows on top of it.
  pull_kit::IGrUnits(0, 0, 1, 1);
  pull_kit::IGrPlotMode(3);
  pull_kit::IGrRectangle(0.1, 0.1, 0.3, 0.3);
  pull_kit::IGrRectangle(0.1, 0.1, 0.3, 0.3);
  pull_kit::IGrPlotMode(0);
  pull_kit::IGrColour(rgb(255, 0, 255));
  pull_kit::IGrRectangle(0.6, 0.6, 0.9, 0.9);

  const std::string png = "qt_backend_main.png";
  scratch_folders::removed_after(png);
  ASSERT_TRUE(save_screenshot(0, png));
  EXPECT_GT(png_colour_count(png, rgb(255, 0, 0)), 50);
  EXPECT_GT(png_colour_count(png, rgb(0, 0, 255)), 50);
  EXPECT_GT(png_colour_count(png, rgb(0, 128, 0)), 5);
  EXPECT_GT(png_colour_count(png, rgb(255, 0, 255), 10), 200);

  bool shown = false;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* t = qobject_cast<QPlainTextEdit*>(w); t && t->toPlainText() == " => Start\n => Cycle 1\n => Cycle 2\n")
      shown = true;
  EXPECT_TRUE(shown);

  // The menu bar shows the resource; a chosen item arrives as a menu event.
  auto* mw = qobject_cast<QMainWindow*>(QApplication::topLevelWidgets().value(0));
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMainWindow*>(w)) mw = m;
  ASSERT_NE(mw, nullptr);
  QStringList titles;
  QAction* run = nullptr;
  for (QAction* a : mw->menuBar()->actions()) {
    titles << a->text();
    if (a->text() == "Run") run = a;
  }
  EXPECT_EQ(titles, (QStringList{"Load", "Edit PCR", "Mode", "Run", "Exit"}));
  ASSERT_NE(run, nullptr);
  Events = Event_Queue{};  // what the layout reported on the way
  run->trigger();
  int type = 0;
  pull_kit::Win_Message msg;
  pull_kit::WMessage(type, msg);
  EXPECT_EQ(type, Event_Menu);
  EXPECT_EQ(msg.value, 40003);
  // Closing the window is a request the program answers.
  mw->close();
  pull_kit::WMessage(type, msg);
  EXPECT_EQ(type, Event_Close_Request);
  EXPECT_TRUE(mw->isVisible());
  close_window(plot_pane);
  close_window(text_pane);
  close_window(0);
}

// A window's background brush is painted under its drawing and by a clear; without one the
// pane stays white.
TEST(QtBackend, AWindowsBackgroundBrushIsPaintedUnderItsDrawing) {
  start_qt();
  pull_kit::WindowOpen("Background", 400, 300, 30001);
  pull_kit::IGrUnits(0, 0, 1, 1);
  pull_kit::IGrColour(rgb(255, 0, 255));
  pull_kit::IGrRectangle(0.6, 0.6, 0.9, 0.9);
  const std::string png = "qt_backend_background.png";
  scratch_folders::removed_after(png);
  ASSERT_TRUE(save_screenshot(0, png));
  EXPECT_EQ(png_colour_count(png, rgb(10, 200, 30)), 0);
  EXPECT_GT(png_colour_count(png, rgb(255, 255, 255)), 10000);
  window(0)->background = rgb(10, 200, 30);
  changed(0, Change::Drawing);
  ASSERT_TRUE(save_screenshot(0, png));
  EXPECT_GT(png_colour_count(png, rgb(10, 200, 30)), 10000);
  window(0)->drawing.clear();
  pull_kit::IGrRectangle(0.6, 0.6, 0.9, 0.9);
  changed(0, Change::Drawing);
  ASSERT_TRUE(save_screenshot(0, png));
  EXPECT_GT(png_colour_count(png, rgb(10, 200, 30)), 10000);
  close_window(0);
}

// A plot given its frame draws its axes there, so that the pane's positions (a zoom drag) and
// what the program draws over the plot (a legend) meet the data where the axes show it.
TEST(QtBackend, APlotGivenItsFrameDrawsItsAxesThere) {
  start_qt();
  pull_kit::WindowOpen("Tavrel Program", 900, 700, 30001);
  int text_pane = 0, plot_pane = 0;
  pull_kit::WindowSplit(text_pane, plot_pane);
  Plot plot;
  plot.title = "Cycle: 1";
  plot.x_min = 0, plot.x_max = 10, plot.y_min = 0, plot.y_max = 5;
  plot.curves = {Curve{"Yobs", {0, 5, 10}, {1, 4, 2}, {}, rgb(255, 0, 0), Curve_Style::Line, 1}};
  plot.frame = std::array<double, 4>{0.15, 0.85, 0.2, 0.8};
  pull_kit::WindowSelect(plot_pane);
  pull_kit::IPgPlot(plot);
  qt_process_events();
  QCustomPlot* cp = nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* p = qobject_cast<QCustomPlot*>(w); p && p->isVisible()) cp = p;
  ASSERT_NE(cp, nullptr);
  const QRect r = cp->axisRect()->rect();
  const double w = cp->width(), h = cp->height();
  EXPECT_NEAR(r.left(), 0.15 * w, 2.0);
  EXPECT_NEAR(r.right() + 1, 0.85 * w, 2.0);
  EXPECT_NEAR(r.top(), 0.2 * h, 2.0);
  EXPECT_NEAR(r.bottom() + 1, 0.8 * h, 2.0);
  close_window(plot_pane);
  close_window(text_pane);
  close_window(0);
}

TEST(QtBackend, MessageBoxDefaultButton) {
  start_qt();
  when_modal([](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Question");
    box->defaultButton()->click();
  });
  pull_kit::WMessageBox(Buttons_Yes_No, Icon_Question, 2, "Overwrite?", "Question");
  EXPECT_EQ(pull_kit::WInfoDialog(pull_kit::Exit_Button), Answer_No);
}

// A box of a short text is wide enough for its title in the frame's bold face: the frame
// does not cut a long title to its end.
TEST(QtBackend, MessageBoxIsAsWideAsItsTitle) {
  start_qt();
  const QString title = "Graviel message: Automatic peaks search results:";
  int width = 0;
  when_modal([&width](QWidget* w) {
    QApplication::processEvents();
    width = w->width();
    qobject_cast<QMessageBox*>(w)->defaultButton()->click();
  });
  pull_kit::WMessageBox(Buttons_OK, Icon_Information, 1, "  2 peaks have been found", title.toStdString());
  QFont bold = QApplication::font();
  bold.setBold(true);
  EXPECT_GT(width, QFontMetrics(bold).horizontalAdvance(title) + 3 * QFontMetrics(bold).height());
}

TEST(QtBackend, DialogFromItsStoreWritesBackWhatTheUserSet) {
  start_qt();
  ASSERT_TRUE(pull_kit::WDialogLoad(101));
  pull_kit::WDialogPutString(1009, "scan");
  when_modal([](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Tavrel Sequential Options");
    auto* data = w->findChild<QLineEdit*>("field_1009");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "scan");
    w->findChild<QLineEdit*>("field_1007")->setText("ctl");
    w->findChild<QSpinBox*>("field_1015")->setValue(3);
    w->findChild<QCheckBox*>("field_1018")->setChecked(true);
    w->findChild<QPushButton*>("field_1")->click();
  });
  pull_kit::WDialogShow();
  EXPECT_EQ(pull_kit::WInfoDialog(pull_kit::Exit_Button), 1);
  std::string code;
  int last = 0, hkl = 0, prf = 1;
  pull_kit::WDialogGetString(1007, code);
  pull_kit::WDialogGetInteger(1015, last);
  pull_kit::WDialogGetCheckBox(1018, hkl);
  pull_kit::WDialogGetCheckBox(1017, prf);
  EXPECT_EQ(code, "ctl");
  EXPECT_EQ(last, 3);
  EXPECT_EQ(hkl, 1);
  EXPECT_EQ(prf, 0);
}

// A menu's key, status texts and a greyed popup reach the Qt actions.
TEST(QtBackend, MenuKeysStatusTipsAndGreyedPopups) {
  start_qt();
  ASSERT_TRUE(parse_resources("menu 39001\n"
                              "  popup \"File\" id 40001 status \"File functions\" greyed\n"
                              "    item 40010 \"Open\" key \"Ctrl+O\" status \"Open a file\"\n"
                              "  end\n"
                              "end\n",
                              "keys.res", Resources))
      << Resource_Error_Text;
  pull_kit::WindowOpen("Keys", 300, 200, 39001);
  QMainWindow* mw = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMainWindow*>(w); m && m->windowTitle() == "Keys") mw = m;
  ASSERT_NE(mw, nullptr);
  ASSERT_EQ(mw->menuBar()->actions().size(), 1);
  QAction* file = mw->menuBar()->actions()[0];
  EXPECT_EQ(file->statusTip(), "File functions");
  EXPECT_FALSE(file->isEnabled());
  ASSERT_NE(file->menu(), nullptr);
  ASSERT_EQ(file->menu()->actions().size(), 1);
  QAction* open = file->menu()->actions()[0];
  EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_EQ(open->statusTip(), "Open a file");
  close_window(0);
}

// Item states set one at a time change the menu bar in place (the same actions); a menu whose
// items the program changed otherwise (a text, an item added) is built anew when shown.
TEST(QtBackend, MenuStatesChangeInPlaceAndOtherChangesBuildTheBarAnew) {
  start_qt();
  ASSERT_TRUE(parse_resources("menu 39002\n"
                              "  popup \"File\" id 40001\n"
                              "    item 40010 \"Open\"\n"
                              "    separator\n"
                              "    item 40011 \"Tool 1\"\n"
                              "  end\n"
                              "  item 40012 \"Run\"\n"
                              "end\n",
                              "states.res", Resources))
      << Resource_Error_Text;
  pull_kit::WindowOpen("States", 300, 200, 39002);
  QMainWindow* mw = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMainWindow*>(w); m && m->windowTitle() == "States") mw = m;
  ASSERT_NE(mw, nullptr);
  ASSERT_EQ(mw->menuBar()->actions().size(), 2);
  QAction* file = mw->menuBar()->actions()[0];
  QAction* run = mw->menuBar()->actions()[1];
  ASSERT_NE(file->menu(), nullptr);
  ASSERT_EQ(file->menu()->actions().size(), 3);
  QAction* tool = file->menu()->actions()[2];

  pull_kit::WMenuSetState(40011, 1, 0);
  pull_kit::WMenuSetState(40012, 2, 1);
  ASSERT_EQ(mw->menuBar()->actions().size(), 2);
  EXPECT_EQ(mw->menuBar()->actions()[0], file);
  EXPECT_EQ(file->menu()->actions()[2], tool);
  EXPECT_FALSE(tool->isEnabled());
  EXPECT_TRUE(run->isChecked());
  pull_kit::WMenuSetState(40011, 1, 1);
  pull_kit::WMenuSetState(40012, 2, 0);
  EXPECT_TRUE(tool->isEnabled());
  EXPECT_FALSE(run->isChecked());

  // A program that renames an item in the resource and sets a state sees the new name.
  Resources.menus[39002].item(40011)->text = "Calculator";
  pull_kit::WMenuSetState(40011, 1, 1);
  ASSERT_EQ(mw->menuBar()->actions().size(), 2);
  QMenu* menu = mw->menuBar()->actions()[0]->menu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions()[2]->text(), "Calculator");
  close_window(0);
}

// A listing's line wider than its text window stays one line, the view scrolling sideways, so
// that the columns below it line up under their headings.
TEST(QtBackend, ATextWindowKeepsALongLineWholeAndScrollsSideways) {
  start_qt();
  pull_kit::WindowOpen("Tavrel Program", 400, 300, 30001);
  int child = 0;
  pull_kit::WindowOpenChild(child, pull_kit::Child_Window{"Listing", -1, -1, 300, 200});
  pull_kit::WEditFile("", 8388644, 4);
  std::string heading = "   h   k   l";
  while (heading.size() < 300) heading += "     F2obs";
  pull_kit::WEditPutTextPart(heading + "\r\n   1   0   0\r\n", 1);
  qt_process_events();
  EXPECT_EQ(qt_wrapped_text_lines(child), 0);
  QPlainTextEdit* view = nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* t = qobject_cast<QPlainTextEdit*>(w); t && t->toPlainText().startsWith("   h   k   l")) view = t;
  ASSERT_NE(view, nullptr);
  EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
  close_window(child);
  close_window(0);
}

// Lines appended to a text window in a colour show in it; a line after them without one is the
// view's own black, not the colour of the line before.
TEST(QtBackend, ATextWindowShowsTheColoursOfItsLines) {
  start_qt();
  pull_kit::WindowOpen("Graviel", 400, 300, 30001);
  int child = 0;
  pull_kit::WindowOpenChild(child, pull_kit::Child_Window{"Centroid", -1, -1, 300, 200});
  const std::pair<std::string, int> lines[] = {{"", 0}, {"=> CENTROID:", 255}, {"   . position", 0}, {"=> MAX.", 65280}, {"   . intensity", 0}};
  for (const auto& [line, colour] : lines) {
    platform::Window* w = platform::window(child);
    ASSERT_NE(w, nullptr);
    const auto k = static_cast<std::size_t>(std::count(w->text.begin(), w->text.end(), '\n'));
    w->line_colours.resize(k + 1, 0);
    w->line_colours[k] = colour;
    w->text += line + "\n";
    platform::changed(child, platform::Change::Text);
    qt_process_events();
  }
  QPlainTextEdit* view = nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* t = qobject_cast<QPlainTextEdit*>(w); t && t->toPlainText().startsWith("\n=> CENTROID:")) view = t;
  ASSERT_NE(view, nullptr);
  auto colour_of = [view](int block) {
    QTextCursor c(view->document()->findBlockByNumber(block));
    c.movePosition(QTextCursor::Right);  // the format of the line's first character
    return c.charFormat().foreground();
  };
  EXPECT_EQ(colour_of(1).color(), QColor(255, 0, 0));
  EXPECT_EQ(colour_of(3).color(), QColor(0, 255, 0));
  for (int b : {2, 4}) {
    SCOPED_TRACE(b);
    EXPECT_EQ(colour_of(b).style(), Qt::NoBrush);  // no colour of its own: the view's text colour
  }
  // The text shown anew keeps its colours.
  platform::window(child)->text.insert(0, "\n");
  platform::window(child)->line_colours.insert(platform::window(child)->line_colours.begin(), 0);
  platform::changed(child, platform::Change::Text);
  qt_process_events();
  EXPECT_EQ(colour_of(2).color(), QColor(255, 0, 0));
  EXPECT_EQ(colour_of(3).style(), Qt::NoBrush);
  close_window(child);
  close_window(0);
}

// The kit's filters in Qt's form: its "*.*" is every file, a name without a dot included.
TEST(QtFileSelector, KitFiltersBecomeQtFilters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"PCR files|*.pcr;*.new|", "PCR files (*.pcr *.new)"},
      {"Numor Data File |*.*;*.Z|", "Numor Data File (* *.Z)"},
      {"All|*.*|Data|*.dat|", "All (*);;Data (*.dat)"},
      {"Programs files|*.exe;*|", "Programs files (*.exe *)"},
      {"Odd| *.a ;;*.b.*|", "Odd (*.a *.b.*)"},
  };
  for (const auto& [kit, qt] : cases) EXPECT_EQ(qt_file_filter(kit), qt) << kit;
}

// The numor selector: three names without a dot typed quoted into a multiple-selection selector
// whose filter is every file come back as the folder and the three names.
TEST(QtFileSelector, SeveralTypedNamesWithoutADotComeBackWhole) {
  start_qt_backend();
  const std::filesystem::path dir = std::filesystem::absolute(
      std::filesystem::temp_directory_path() / ("qt_numors_" + std::to_string(::getpid())));
  scratch_folders::make(dir);
  for (const char* n : {"001001", "001002", "001003", "other.Z"}) std::ofstream(dir / n) << "1\n";
  bool open_enabled = false;
  when_modal([&open_enabled](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    if (!dialog) {
      w->close();
      return;
    }
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    if (!edit || !buttons) {
      dialog->reject();
      return;
    }
    edit->setText("\"001001\" \"001002\" \"001003\"");
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    open_enabled = open && open->isEnabled();
    if (open_enabled) open->click();
    if (dialog->isVisible()) dialog->reject();
  });
  std::string name = dir.string();
  pull_kit::WSelectFile("Numor Data File |*.*;*.Z|", Select_Multiple_Files, name, "Select Numors to open");
  EXPECT_TRUE(open_enabled);
  ASSERT_EQ(pull_kit::WInfoDialog(pull_kit::Exit_Confirmed), 1);
  std::string want = dir.string() + '\0';
  for (const char* n : {"001001", "001002", "001003"}) want += std::string(n) + '\0';
  EXPECT_EQ(name, want);
}
