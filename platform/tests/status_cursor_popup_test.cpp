// Status-bar parts, a window on top, cursor shapes, pop-up menus, line style and width, text
// alignment, real field formats and multi-line text fields, through the scripted backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/core/hardcopy.h"
#include "platform/core/postscript.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/tests/dialog_fixture.h"
#include "tests/scratch_folders.h"

using namespace platform;
using namespace pull_kit;

namespace {

void start(Script script = {}) {
  use_scripted_backend(std::move(script));
  Reset_Kit();
  Resources = {};
}

std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* Popup_Resources = R"(
menu 500
  item 41 "Identify"
  item 42 "Delete" greyed
  popup "More"
    item 43 "Zoom"
  end
end
)";

}  // namespace

TEST(StatusParts, PartsTakeTheirWidthsStylesAndTexts) {
  start();
  WindowOpen("Main", 400, 100);
  WindowOutStatusBar(1, "one line");  // before the bar is divided: the one-line status
  EXPECT_EQ(window(0)->status, "one line");
  // Fewer widths than parts: the rest take what is left; missing styles are plain.
  WindowStatusBarParts(4, {4500, 2500, 1500}, {0, 1});
  const Window* w = window(0);
  ASSERT_EQ(w->status_parts.size(), 4u);
  EXPECT_EQ(w->status_parts[3].width, -1);
  EXPECT_EQ(w->status_parts[1].style, 1);
  EXPECT_EQ(w->status_parts[2].style, 0);
  WindowOutStatusBar(2, "x = 1.5");
  WindowOutStatusBar(4, "last");
  WindowOutStatusBar(5, "no such part");  // ignored
  WindowOutStatusBar(0, "no such part");
  EXPECT_EQ(w->status_parts[1].text, "x = 1.5");
  EXPECT_EQ(w->status_parts[3].text, "last");
  EXPECT_EQ(details("status-parts"), std::vector<std::string>{"0 4500/0 2500/1 1500/0 -1/0"});
  EXPECT_EQ(details("status-part"), (std::vector<std::string>{"0 2 x = 1.5", "0 4 last"}));
  // Divided anew: the texts start blank.
  WindowStatusBarParts(2, {6000, -1});
  EXPECT_EQ(window(0)->status_parts[1].text, "");

  // A child window has its own bar.
  int child = 0;
  WindowOpenChild(child, Child_Window{"Child", -1, -1, 300, 200});
  WindowStatusBarParts(2, {8000, -1});
  WindowOutStatusBar(2, "child");
  EXPECT_EQ(window(child)->status_parts[1].text, "child");
  EXPECT_EQ(window(0)->status_parts.size(), 2u);
  EXPECT_EQ(window(0)->status_parts[1].text, "");
}

TEST(WindowFlags, StaysOnTopOnlyWithItsFlag) {
  for (int flags : {103, 615, 512}) {
    SCOPED_TRACE(flags);
    start();
    WindowOpen("Bar", 985, 1, 0, flags);
    EXPECT_EQ(window(0)->on_top, (flags & Stays_On_Top) != 0);
    EXPECT_EQ(Scripted.of("on-top").size(), (flags & Stays_On_Top) ? 1u : 0u);
  }
}

TEST(CursorShapes, EachShapeIsRecordedAndKept) {
  start();
  WCursorShape(Cursor_Busy);
  WCursorShape(Cursor_Cross);
  WCursorShape(Cursor_Arrow);
  EXPECT_EQ(details("cursor"), (std::vector<std::string>{"1", "3", "0"}));
  EXPECT_EQ(Cursor_Shape, Cursor_Arrow);
}

TEST(PopupMenus, ChoiceComesAsAMenuMessageAndBadChoicesFail) {
  Script script;
  script.popup(43).popup(0).popup(42).popup(99);
  start(script);
  ASSERT_TRUE(parse_resources(Popup_Resources, "popup.res", Resources)) << Resource_Error_Text;
  WindowOpen("Main", 400, 300);
  IGrUnits(0, 0, 10, 10);
  WMenuFloating(500, 2.5, 7);
  int type = 0;
  Win_Message m;
  WMessage(type, m);  // the choice is queued, the script is not asked for an event
  EXPECT_EQ(type, Event_Menu);
  EXPECT_EQ(m.value, 43);
  WMenuFloating(500, 1, 1);  // closed without a choice: nothing queued
  EXPECT_TRUE(Events.empty());
  EXPECT_THROW(WMenuFloating(500, 1, 1), Script_Error);  // greyed item
  EXPECT_THROW(WMenuFloating(500, 1, 1), Script_Error);  // no such item
  EXPECT_EQ(details("popup-menu"), (std::vector<std::string>{"0 500 2.5,7 43", "0 500 1,1 none"}));
  // A menu that is not in the resources shows nothing and asks the script nothing.
  WMenuFloating(501, 1, 1);
  EXPECT_EQ(Scripted.remaining(), 0u);
}

TEST(LineStyles, StyleWidthAndJustificationReachThePrimitivesAndTheWriters) {
  start();
  WindowOpen("Main", 400, 300);
  IGrUnits(0, 0, 100, 100);
  IGrLineType(3);  // dashes
  IGrLineWidth(3);
  IGrMoveTo(0, 0);
  IGrLineTo(100, 0);
  IGrLineType(7);  // not a line type of the kit: solid
  IGrLineWidth(0);  // not a width: the default
  IGrMoveTo(0, 50);
  IGrLineTo(100, 50);
  const int types[][2] = {{0, Line_Solid}, {1, Line_Solid}, {2, Line_Dotted}, {3, Line_Dashed}, {4, Line_Dash_Dot}};
  for (const auto& t : types) {
    IGrLineType(t[0]);
    EXPECT_EQ(window(0)->drawing.line_style, t[1]) << t[0];
  }
  IGrLineType(1);
  const struct {
    const char* option;
    int justify;
  } texts[] = {{"R", 2}, {"c", 1}, {"L", 0}, {"", 0}, {"Right", 2}, {"x", 0}};
  for (const auto& t : texts) {
    IGrCharJustify(t.option);
    IGrCharOut(50, 80, "Text");
    EXPECT_EQ(window(0)->drawing.primitives.back().justify, t.justify) << t.option;
  }
  const std::vector<Primitive>& p = window(0)->drawing.primitives;
  ASSERT_EQ(p.size(), 2u + std::size(texts));
  EXPECT_EQ(p[0].line_style, Line_Dashed);
  EXPECT_EQ(p[0].line_width, 3);
  EXPECT_EQ(p[1].line_style, 0);
  EXPECT_EQ(p[1].line_width, 1);
  const std::vector<std::string> draws = details("draw");
  EXPECT_NE(draws[0].find(" style=1 width=3"), std::string::npos) << draws[0];
  EXPECT_EQ(draws[1].find("style="), std::string::npos) << draws[1];
  EXPECT_NE(draws[2].find(" right"), std::string::npos) << draws[2];

  // PostScript moves a right-aligned text back by its width, a centred one by half; SVG anchors.
  const std::string dir = (std::filesystem::temp_directory_path() / ("layer_justify_" + std::to_string(::getpid()))).string();
  scratch_folders::make(dir);
  ASSERT_TRUE(write_postscript(window(0)->drawing, dir + "/t.ps"));
  const std::string ps = read_all(dir + "/t.ps");
  EXPECT_NE(ps.find("(Text) dup stringwidth pop neg 0 rmoveto show"), std::string::npos);
  EXPECT_NE(ps.find("(Text) dup stringwidth pop 2 div neg 0 rmoveto show"), std::string::npos);
  ASSERT_TRUE(write_svg(window(0)->drawing, dir + "/t.svg"));
  const std::string svg = read_all(dir + "/t.svg");
  EXPECT_NE(svg.find("text-anchor=\"end\""), std::string::npos);
  EXPECT_NE(svg.find("text-anchor=\"middle\""), std::string::npos);
  // HPGL: the label origin 4 (centre) or 7 (right) for its label, back to 1 after it.
  ASSERT_TRUE(write_hpgl(window(0)->drawing, dir + "/t.hpgl"));
  const std::string hpgl = read_all(dir + "/t.hpgl");
  EXPECT_NE(hpgl.find(";LO7;LBText\x03;LO1;"), std::string::npos);
  EXPECT_NE(hpgl.find(";LO4;LBText\x03;LO1;"), std::string::npos);
  std::size_t origins = 0;
  for (std::size_t at = hpgl.find("LO"); at != std::string::npos; at = hpgl.find("LO", at + 1)) ++origins;
  EXPECT_EQ(origins, 6u);  // three aligned labels (right, centred, right), each set and reset
  std::filesystem::remove_all(dir);
}

TEST(FieldFormats, RealFieldShowsItsFormatAndTextFieldsMayHaveLines) {
  Script script;
  script.dialog(700, {{2, "first\nsecond"}}, 1);
  start(script);
  ASSERT_TRUE(parse_resources(R"(
dialog 700 "Formats" size 200 100
  real 1 "0.0" at 4 4 size 60 14 format F12.4
  text 2 at 4 24 size 180 60 multiline
  real 3 "0.0" at 4 90 size 60 14
  text 4 at 4 110 size 60 14
end
)",
                              "formats.res", Resources))
      << Resource_Error_Text;
  const Dialog_Store& d = Resources.dialogs.at(700);
  EXPECT_TRUE(d.field(2)->multi_line);
  EXPECT_FALSE(d.field(4)->multi_line);
  ASSERT_TRUE(WDialogLoad(700));
  WDialogPutReal(1, 2.5);
  WDialogPutReal(3, 2.5);
  WDialogPutString(2, "a\nb");
  const std::vector<std::string> f = details("field");
  EXPECT_EQ(f[0], "700/1=2.5 shown \"2.5000\"");
  EXPECT_EQ(f[1], "700/3=2.5");
  EXPECT_EQ(f[2], "700/2=a\nb");
  WDialogShow();
  std::string text;
  WDialogGetString(2, text);
  EXPECT_EQ(text, "first\nsecond");
  // A "multiline" on a field that is not a text field is refused with the file and line.
  Resource_Set bad;
  EXPECT_FALSE(parse_resources("dialog 701 \"Bad\" size 10 10\n  real 1 at 0 0 size 5 5 multiline\nend\n", "bad.res", bad));
  EXPECT_NE(Resource_Error_Text.find("bad.res"), std::string::npos) << Resource_Error_Text;
}

TEST(PushKitParts, PopupChoiceReachesTheDispatcherStatusFieldsAndCursors) {
  Script script;
  script.popup(41).event(Event{Event_Close_Request});
  start(script);
  ASSERT_TRUE(parse_resources(Popup_Resources, "popup.res", Resources)) << Resource_Error_Text;
  push_kit::Open_Main_Window("Plot", 800, 600, 0);
  push_kit::Set_Status_Fields({4500, 1500, -1}, {0, 1, 0});
  push_kit::Set_Status_Field(3, "Mode: zoom");
  EXPECT_EQ(window(0)->status_parts.at(2).text, "Mode: zoom");
  std::vector<int> seen;
  push_kit::Set_Dispatcher([&](int command) { seen.push_back(command); });
  push_kit::Popup_Menu(0, 500, 0.2, 0.3);
  push_kit::Run_Message_Loop();
  EXPECT_EQ(seen, std::vector<int>{41});
  push_kit::Set_Cursor(push_kit::Cursor::Cross);
  push_kit::Set_Cursor(push_kit::Cursor::Resize);
  push_kit::Set_Cursor(push_kit::Cursor::Busy);
  push_kit::Set_Cursor(push_kit::Cursor::Arrow);
  push_kit::Set_Cursor(push_kit::Cursor::Resize_West_East);
  push_kit::Set_Cursor(push_kit::Cursor::Resize_North_South);
  EXPECT_EQ(details("cursor"), (std::vector<std::string>{"3", "6", "1", "0", "9", "10"}));
}

namespace {

const char* Box_Resources = R"(
dialog 700 "" size 120 30
  button 3 "Stop" at 10 8 size 100 14
end
)";

}  // namespace

// A modeless dialog's push button reaches the push-kit program's dialog handler from the message
// loop, beside the menu commands; without a handler it is dropped.
TEST(PushKitParts, ModelessDialogButtonsReachTheDialogHandler) {
  Script script;
  script.push(700, 3).menu(41).push(700, 3).event(Event{Event_Close_Request});
  start(script);
  ASSERT_TRUE(parse_resources(Box_Resources, "box.res", Resources)) << Resource_Error_Text;
  push_kit::Open_Main_Window("Plot", 800, 600, 0);
  ASSERT_TRUE(WDialogLoad(700));
  WDialogSelect(700);
  WDialogShow(-1, -1, 0, Modeless);
  std::vector<std::pair<int, int>> pressed;
  std::vector<int> commands;
  push_kit::Set_Dispatcher([&](int command) {
    commands.push_back(command);
    push_kit::Set_Dialog_Handler(nullptr);  // from here on the buttons are dropped
  });
  push_kit::Set_Dialog_Handler([&](const Event& e) {
    if (e.type == Event_Push_Button) pressed.push_back({e.dialog, e.value});
  });
  push_kit::Run_Message_Loop();
  EXPECT_EQ(pressed, (std::vector<std::pair<int, int>>{{700, 3}}));
  EXPECT_EQ(commands, std::vector<int>{41});
}
