/*
 * Runs the dialogs, menus, events, drawing and windows of both kits against a script of prepared
 * answers in place of a user. start installs the script and resets the shared state, so it comes
 * before the kit calls of a test. A question from a kit takes the next answer, and a mismatch or
 * an exhausted script raises Script_Error. With pull_kit the program fetches events itself through
 * WMessage, while push_kit's loop hands commands to a dispatcher. Results are read back from the
 * Scripted log, Resources and the windows.
 */
#include <gtest/gtest.h>

#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"
#include "platform/scripted/scripted_backend.h"

using namespace platform;

namespace {

void start(Script s) {
  use_scripted_backend(std::move(s));
  pull_kit::Reset_Kit();
  Resources = Resource_Set{};
  // Reloaded for each start because tests change the resources, for example the check marks of
  // menu items. ASSERT_TRUE returns from the enclosing function, so start has to be void.
  ASSERT_TRUE(load_resources(std::string(KSX_RESOURCES_DIR) + "/tavrelw.res", Resources)) << Resource_Error_Text;
}

}  // namespace

TEST(ScriptedBackend, FailsWhenTheScriptRunsOutOrAnswersSomethingElse) {
  start(Script{});
  EXPECT_THROW(pull_kit::WMessageBox(0, 4, 1, "Hello", "T"), Script_Error);
  start(Script{}.file("x.pcr"));
  try {
    pull_kit::WMessageBox(0, 4, 1, "Hello", "T");
    FAIL() << "no failure";
  } catch (const Script_Error& e) {
    EXPECT_STREQ(e.what(), "the script answers a file selector but the program asked for a message box: \"T\": Hello");
  }
  // A dialog answer names the dialog it is meant for. Loading 101 still succeeds, as the script is
  // consulted only when the dialog is shown.
  start(Script{}.dialog(102, {}, 1));
  ASSERT_TRUE(pull_kit::WDialogLoad(101));
  EXPECT_THROW(pull_kit::WDialogShow(), Script_Error);
  // The dialog number matches this time, but the answer fills a field the dialog does not have,
  // which must fail rather than be ignored.
  start(Script{}.dialog(101, {{9999, "x"}}, 1));
  ASSERT_TRUE(pull_kit::WDialogLoad(101));
  EXPECT_THROW(pull_kit::WDialogShow(), Script_Error);
}

TEST(PullKit, SequentialOptionsDialogAnsweredFromTheScript) {
  start(Script{}.dialog(101, {{1007, "ctl"}, {1009, "scan"}, {1014, "1"}, {1015, "3"}, {1018, "1"}}, 1));
  EXPECT_FALSE(pull_kit::WDialogLoad(999));
  ASSERT_TRUE(pull_kit::WDialogLoad(101));
  pull_kit::WDialogShow();
  EXPECT_EQ(pull_kit::WInfoDialog(pull_kit::Exit_Button), 1);
  // The starting values differ from the expected ones, so a getter that leaves its argument alone
  // is noticed: the blank field 1011 must turn "unchanged" into "", and the unticked box 1017 must
  // turn -1 into 0.
  std::string code, data, ext = "unchanged";
  int first = 0, last = 0, prf = -1, hkl = -1;
  pull_kit::WDialogGetString(1007, code);
  pull_kit::WDialogGetString(1009, data);
  pull_kit::WDialogGetString(1011, ext);
  pull_kit::WDialogGetInteger(1014, first);
  pull_kit::WDialogGetInteger(1015, last);
  pull_kit::WDialogGetCheckBox(1017, prf);
  pull_kit::WDialogGetCheckBox(1018, hkl);
  EXPECT_EQ(code, "ctl");
  EXPECT_EQ(data, "scan");
  EXPECT_EQ(ext, "");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 3);
  EXPECT_EQ(prf, 0);
  EXPECT_EQ(hkl, 1);
  pull_kit::WDialogUnload();
  EXPECT_EQ(pull_kit::Current_Dialog(), nullptr);
  // The resource itself is untouched: the next load starts from its values again.
  EXPECT_EQ(Resources.dialogs.at(101).field(1007)->text, "");
  // One entry for each of the five scripted fields, in script order; the log outlives the unloaded
  // dialog.
  const auto fields = Scripted.of("field");
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[0].detail, "101/1007=ctl");
  EXPECT_EQ(Scripted.remaining(), 0u);
}

TEST(PullKit, ProgramFieldChangesAndStatesAreRecorded) {
  start(Script{}.dialog(101, {{1011, ".dat"}}, 2));
  ASSERT_TRUE(pull_kit::WDialogLoad(101));
  pull_kit::WDialogPutString(1007, "abc");
  pull_kit::WDialogFieldState(1009, Field_Disabled);
  pull_kit::WDialogShow();
  EXPECT_EQ(pull_kit::WInfoDialog(pull_kit::Exit_Button), 2);
  const auto fields = Scripted.of("field");
  // Changes by the program and by the scripted user share one log in order of time: the text put
  // into 1007, the state of 1009, then the typed 1011.
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].detail, "101/1007=abc");
  EXPECT_EQ(fields[2].detail, "101/1011=.dat");
  // A disabled field cannot be typed into.
  start(Script{}.dialog(101, {{1009, "x"}}, 1));
  ASSERT_TRUE(pull_kit::WDialogLoad(101));
  pull_kit::WDialogFieldState(1009, Field_Disabled);
  EXPECT_THROW(pull_kit::WDialogShow(), Script_Error);
}

TEST(PullKit, FileSelectorConfirmedAndCancelled) {
  start(Script{}.file("/data/x.pcr").cancel_file());
  std::string name = "/start/";
  pull_kit::WSelectFile("PCR files|*.pcr;*.new|", 168, name, "Select input PCR file");
  EXPECT_EQ(pull_kit::WInfoDialog(pull_kit::Exit_Confirmed), 1);
  EXPECT_EQ(name, "/data/x.pcr");
  // The second answer is a cancel, which sets Exit_Confirmed to 0 and leaves the earlier name in
  // place.
  pull_kit::WSelectFile("Data files|*.dat|", 168, name, "Select data file");
  EXPECT_EQ(pull_kit::WInfoDialog(pull_kit::Exit_Confirmed), 0);
  EXPECT_EQ(name, "/data/x.pcr");
  EXPECT_EQ(Scripted.of("file-dialog")[1].detail, "Select data file -> (cancelled)");
}

TEST(PullKit, EventsMenusPanesAndDrawing) {
  start(Script{}.menu(40005).event(Event{Event_Mouse_Down, 1, 2, 0.25, 0.5}));
  pull_kit::WindowOpen("Tavrel Program", 896, 717, 30001);
  int upper = 0, lower = 0;
  pull_kit::WindowSplit(upper, lower);
  EXPECT_NE(upper, lower);
  pull_kit::WMenuSetState(40005, 2, 1);
  pull_kit::WMenuSetState(40006, 2, 0);
  EXPECT_TRUE(Resources.menus.at(30001).item(40005)->checked);
  EXPECT_FALSE(Resources.menus.at(30001).item(40006)->checked);

  int type = 0;
  pull_kit::Win_Message m;
  pull_kit::WMessage(type, m);
  EXPECT_EQ(type, Event_Menu);
  EXPECT_EQ(m.value, 40005);
  pull_kit::WMessage(type, m);
  EXPECT_EQ(type, Event_Mouse_Down);
  EXPECT_EQ(m.win, 2);
  EXPECT_DOUBLE_EQ(m.x, 0.25);
  // Events the backend queued come before the script's.
  Events.push(Event{Event_Resize, 0, lower});
  pull_kit::WMessage(type, m);
  EXPECT_EQ(type, Event_Resize);
  // Both script events were used up before the queued resize, so nothing is left to deliver and
  // the call throws instead of waiting.
  EXPECT_THROW(pull_kit::WMessage(type, m), Script_Error);

  pull_kit::WindowSelect(lower);
  pull_kit::IGrUnits(0, 0, 10, 10);
  pull_kit::IGrColour(255);
  // Plot mode and fill pattern are state that later shapes pick up, so the rectangle is XOR and
  // unfilled, and the line after the return to mode 0 is not XOR.
  pull_kit::IGrPlotMode(3);
  pull_kit::IGrFillPattern(0);
  pull_kit::IGrRectangle(1, 1, 4, 4);
  pull_kit::IGrPlotMode(0);
  pull_kit::IGrMoveTo(0, 0);
  pull_kit::IGrLineTo(10, 10);
  const Drawing& d = window(lower)->drawing;
  // Two primitives, not three: IGrMoveTo only sets where the next line starts.
  ASSERT_EQ(d.primitives.size(), 2u);
  EXPECT_TRUE(d.primitives[0].xor_mode);
  EXPECT_FALSE(d.primitives[0].filled);
  EXPECT_FALSE(d.primitives[1].xor_mode);
  EXPECT_EQ(d.primitives[1].colour, 255);
  const auto draws = Scripted.of("draw");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].detail, std::to_string(lower) + " rectangle 1,1 4,4 colour=255 xor");
  EXPECT_EQ(draws[1].detail, std::to_string(lower) + " line 0,0 10,10 colour=255");
}

TEST(PushKit, TheLoopCallsTheDispatcherWithEachCommand) {
  start(Script{}.menu(101).menu(205).event(Event{Event_Close_Request}).menu(7));
  push_kit::Open_Main_Window("Graviel", 800, 600, 30001);
  std::vector<int> seen;
  push_kit::Set_Dispatcher([&](int command) {
    seen.push_back(command);
    if (command == 999) push_kit::Quit_Loop();
  });
  // The close request goes to the program's quit command, which ends the loop.
  push_kit::Run_Message_Loop(999);
  EXPECT_EQ(seen, (std::vector<int>{101, 205, 999}));
  EXPECT_EQ(Scripted.remaining(), 1u);
  push_kit::Check_Menu_Item(40005, true);
  EXPECT_TRUE(Resources.menus.at(30001).item(40005)->checked);
  push_kit::Grey_Menu_Item(40003, true);
  EXPECT_TRUE(Resources.menus.at(30001).item(40003)->greyed);
}

// The close button of a window beside the main one closes that window only, whatever the
// program; the main window's still goes to the program's quit command.
TEST(PushKit, ClosingAWindowBesideTheMainOneClosesItOnly) {
  start(Script{});
  push_kit::Open_Main_Window("Graviel", 800, 600, 30001);
  Window child;
  child.kind = Window_Kind::Child;
  child.title = "Peaks found";
  const int peaks = open_window(child);
  child.title = "file Infos";
  const int infos = open_window(child);
  // The script is extended only now because its close events need the handles that open_window
  // returned. An event without a handle is meant for the main window.
  Scripted.script.event(Event{Event_Close_Request, 0, peaks}).menu(101).event(Event{Event_Close_Request, 0, infos})
      .event(Event{Event_Close_Request}).menu(7);
  std::vector<int> seen;
  push_kit::Set_Dispatcher([&](int command) {
    seen.push_back(command);
    if (command == 999) push_kit::Quit_Loop();
  });
  // Closing the two children never reaches the dispatcher, so it sees just 101 and then 999 for
  // the main window; command 7 stays for the next run.
  push_kit::Run_Message_Loop(999);
  EXPECT_EQ(seen, (std::vector<int>{101, 999}));
  EXPECT_EQ(window(peaks), nullptr);
  EXPECT_EQ(window(infos), nullptr);
  ASSERT_NE(window(0), nullptr);
  EXPECT_EQ(Scripted.remaining(), 1u);
  // Without a quit command the main window's close request ends the loop; a child's does not.
  const int log = open_window(child);
  Scripted.script.event(Event{Event_Close_Request, 0, log}).menu(5).event(Event{Event_Close_Request});
  // The dispatcher is still set and holds seen by reference, so emptying the vector is enough. The
  // second run begins with the leftover 7.
  seen.clear();
  push_kit::Run_Message_Loop();
  EXPECT_EQ(seen, (std::vector<int>{7, 5}));
  EXPECT_EQ(window(log), nullptr);
  EXPECT_EQ(Scripted.remaining(), 0u);
}

// A handle kept for a window that went reaches no window opened after it: closing it again
// (a reset closing each child it knows) leaves the new windows open.
TEST(PushKit, AHandleOfAClosedWindowReachesNoLaterWindow) {
  start(Script{});
  push_kit::Open_Main_Window("Graviel", 800, 600, 30001);
  const auto child = [](const char* title) {
    Window w;
    w.kind = Window_Kind::Child;
    w.title = title;
    return open_window(w);
  };
  // Both windows share a title, so only the handles can tell them apart.
  const int first = child("hkl list"), second = child("hkl list");
  push_kit::destroy_window(first);  // closed by the user; the program still keeps the handle
  push_kit::destroy_window(second);
  const int later = child("Peaks found"), next = child("file Infos");
  for (int h : {later, next}) {
    EXPECT_NE(h, first);
    EXPECT_NE(h, second);
  }
  EXPECT_NE(later, next);
  // The old handles are used only after new windows exist. Had a number been given out again,
  // destroy_window would close a new window here; instead it has to do nothing.
  for (int stale : {first, second}) {
    EXPECT_FALSE(push_kit::window_exists(stale));
    push_kit::destroy_window(stale);
  }
  EXPECT_NE(window(later), nullptr);
  EXPECT_NE(window(next), nullptr);
  ASSERT_NE(window(0), nullptr);
}

TEST(PushKit, BoxesAndFileDialogsAnsweredFromTheScript) {
  start(Script{}.box(Answer_No).file("/tmp/out.ps").cancel_file());
  EXPECT_EQ(push_kit::Message_Box("Quit?", "Graviel", Buttons_Yes_No, Icon_Question), Answer_No);
  EXPECT_EQ(Scripted.of("box")[0].box.buttons, Buttons_Yes_No);
  // Save and open dialogs take the same kind of file answer. A cancel comes back as an empty
  // optional, so value_or turns an unexpected cancel into a plain mismatch.
  EXPECT_EQ(push_kit::Save_File_Dialog("Save", "PS|*.ps|").value_or(""), "/tmp/out.ps");
  EXPECT_FALSE(push_kit::Open_File_Dialog("Open", "Data|*.dat|").has_value());
}
