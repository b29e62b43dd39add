#include <gtest/gtest.h>

#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/tests/dialog_fixture.h"

using namespace platform;
using namespace pull_kit;

namespace {

void start(Script s) { start_with_resources(std::move(s), Dialog_Fixture, "fixture.res"); }

struct Message {
  int type = 0;
  Win_Message m;
};

Message next() {
  Message x;
  WMessage(x.type, x.m);
  return x;
}

}  // namespace

TEST(DialogMessages, TypesOfTheKitAndATimerApart) {
  EXPECT_EQ(Event_Push_Button, 3);
  EXPECT_EQ(Event_Field_Changed, 10);
  for (int t : {Event_Menu, Event_Push_Button, Event_Mouse_Down, Event_Mouse_Up, Event_Mouse_Move, Event_Expose,
                Event_Resize, Event_Close_Request, Event_Field_Changed, Event_Tab_Changed})
    EXPECT_NE(Event_Timer, t);
}

TEST(DialogMessages, SemiModelessDialogFeedsTheLoopWithFieldsLeftAndEntered) {
  start(Script{}
            .change(326, 1019, "1")
            .focus(108, 1514, 1513)
            .move_cell(108, 1513, 2, 1)
            .change_cell(108, 1513, 2, 1, "1")
            .timer(1)
            .push(326, 1));
  ASSERT_TRUE(WDialogLoad(326));
  WDialogShow(-1, -1, 0, Semi_Modeless);  // returns at once
  WMessageEnable(Field_Changed, 1);
  WMessageTimer(100, 1);
  EXPECT_EQ(details("dialog-show"), std::vector<std::string>{"326 Output Options semi-modeless"});

  Message x = next();
  EXPECT_EQ(x.type, Event_Field_Changed);
  EXPECT_EQ(x.m.value, 1019);
  EXPECT_EQ(x.m.value2, 1019);
  EXPECT_EQ(x.m.dialog, 326);
  EXPECT_EQ(x.m.win, 326);
  // The program reacts while the dialog stays open: the box is set, and it clears the other.
  int box = 0;
  WDialogGetCheckBox(1019, box);
  EXPECT_EQ(box, 1);
  WDialogPutCheckBox(1020, 0);

  x = next();  // from the text field into the grid on page 108
  EXPECT_EQ(x.type, Event_Field_Changed);
  EXPECT_EQ(x.m.value, 1514);
  EXPECT_EQ(x.m.value2, 1513);
  EXPECT_EQ(x.m.dialog, 108);

  x = next();  // into cell (2,1) from no cell
  EXPECT_EQ(x.m.value, 1513);
  EXPECT_EQ(x.m.value2, 1513);
  EXPECT_EQ(x.m.column_left, 0);
  EXPECT_EQ(x.m.row_left, 0);
  EXPECT_EQ(x.m.column_entered, 2);
  EXPECT_EQ(x.m.row_entered, 1);

  x = next();  // the box of cell (2,1) ticked: a change inside one cell
  EXPECT_EQ(x.m.value, 1513);
  EXPECT_EQ(x.m.column_left, 2);
  EXPECT_EQ(x.m.row_left, 1);
  EXPECT_EQ(x.m.column_entered, 2);
  EXPECT_EQ(x.m.row_entered, 1);
  WDialogSelect(x.m.dialog);
  WGridGetCellCheckBox(1513, 2, 1, box);
  EXPECT_EQ(box, 1);

  x = next();  // the renumbered timer keeps its ticks in the same loop
  EXPECT_EQ(x.type, Event_Timer);
  EXPECT_EQ(x.m.value, 1);

  x = next();
  EXPECT_EQ(x.type, Event_Push_Button);
  EXPECT_EQ(x.m.value, 1);
  EXPECT_EQ(x.m.win, 326);
  WDialogUnload(326);  // with its pages
  EXPECT_EQ(details("dialog-close"), std::vector<std::string>{"326"});
  EXPECT_TRUE(Loaded_Dialogs.empty());
  EXPECT_EQ(Scripted.remaining(), 0u);
}

TEST(DialogMessages, FieldChangesOnlyWhileEnabled) {
  start(Script{}.change(326, 1019, "1").push(326, 2).change(326, 1020, "1").change(326, 1019, "0").push(326, 1));
  ASSERT_TRUE(WDialogLoad(326));
  WDialogShow(-1, -1, 0, Semi_Modeless);
  // Off at the start: the change is made, its message is not sent.
  Message x = next();
  EXPECT_EQ(x.type, Event_Push_Button);
  EXPECT_EQ(x.m.value, 2);
  int box = 0;
  WDialogGetCheckBox(1019, box);
  EXPECT_EQ(box, 1);
  WMessageEnable(Field_Changed, 1);
  x = next();
  EXPECT_EQ(x.type, Event_Field_Changed);
  EXPECT_EQ(x.m.value, 1020);
  // Messages queued when they are switched off are dropped.
  field_changed_message(*Current_Dialog(), 1019, 1019);
  WMessageEnable(Field_Changed, 0);
  x = next();
  EXPECT_EQ(x.type, Event_Push_Button);
  EXPECT_EQ(x.m.value, 1);
}

TEST(DialogMessages, ScriptErrorsOfDialogEvents) {
  struct Case {
    const char* what;
    Script script;
  };
  const std::vector<Case> cases = {
      {"dialog not open", Script{}.push(110, 1)},
      {"disabled button", Script{}.push(326, 1342)},
      {"no such field", Script{}.change(326, 4711, "1")},
      {"value does not fit", Script{}.change(108, 1513, "x").change(326, 1019, "yes")},
      {"an integer with text after it", Script{}.change(326, 1019, "1x")},
      {"a real in an integer field", Script{}.change(326, 1019, "1.5")},
      {"no such cell", Script{}.move_cell(108, 1513, 3, 1)},
      {"not a tab page", Script{}.switch_tab(326, 1550, 315)},
      {"a click on a button, not a picture", Script{}.click_picture(326, 1)},
  };
  for (const Case& c : cases) {
    start(c.script);
    ASSERT_TRUE(WDialogLoad(326));
    WDialogShow(-1, -1, 0, Semi_Modeless);
    int type = 0;
    Win_Message m;
    EXPECT_THROW(WMessage(type, m), Script_Error) << c.what;
  }
}

TEST(DialogMessages, PictureClicksReachTheLoopWhileThePictureIsEnabled) {
  start(Script{}.click_picture(101, 1008, 3).click_picture(101, 1008));
  ASSERT_TRUE(WDialogLoad(101));
  WDialogShow(-1, -1, 0, Semi_Modeless);
  // Delivered without being switched on, as push buttons are.
  Message x = next();
  EXPECT_EQ(x.type, Event_Picture_Click);
  EXPECT_EQ(x.m.dialog, 101);
  EXPECT_EQ(x.m.field, 1008);
  EXPECT_EQ(x.m.value, 3);
  EXPECT_EQ(details("picture-click"), std::vector<std::string>{"101/1008 button 3"});
  for (int t : {Event_Menu, Event_Push_Button, Event_Mouse_Down, Event_Field_Changed, Event_Tab_Changed, Event_Timer})
    EXPECT_NE(Event_Picture_Click, t);
  // A greyed picture takes no click.
  WDialogFieldState(1008, Field_Disabled);
  int type = 0;
  Win_Message m;
  EXPECT_THROW(WMessage(type, m), Script_Error);
}

TEST(TabPages, ChildDialogsSwitchedAndAddressed) {
  start(Script{}.switch_tab(326, 1550, 327).switch_tab(327, 1552, 316).switch_tab(326, 1550, 108).push(326, 1));
  EXPECT_FALSE(WDialogLoad(120));  // a page that is not in the resources
  EXPECT_FALSE(Loaded_Dialogs.count(108));
  ASSERT_TRUE(WDialogLoad(326));
  for (int page : {108, 327, 315, 316}) EXPECT_TRUE(Loaded_Dialogs.count(page)) << page;
  int page = 0;
  WDialogGetTab(1550, page);
  EXPECT_EQ(page, 108);
  // The fields of a page are those of its child dialog, selected by its number.
  WDialogSelect(315);
  double r = 0;
  WDialogGetReal(1521, r);
  EXPECT_EQ(r, 0.5);
  WDialogPutReal(1521, 2.5);
  EXPECT_EQ(details("field").back(), "315/1521=2.5");

  // A disabled page cannot be shown; the page shown moves off a page being disabled.
  WDialogSelect(326);
  WDialogSetTab(1550, 327);
  WDialogTabState(1550, 327, 0);
  WDialogGetTab(1550, page);
  EXPECT_EQ(page, 108);
  WDialogSetTab(1550, 327);
  WDialogGetTab(1550, page);
  EXPECT_EQ(page, 108);
  WDialogTabState(1550, 327, 1);

  WDialogShow(-1, -1, 0, Semi_Modeless);
  WMessageEnable(Tab_Changed, 1);
  Message x = next();
  EXPECT_EQ(x.type, Event_Tab_Changed);
  EXPECT_EQ(x.m.field, 1550);
  EXPECT_EQ(x.m.value, 108);
  EXPECT_EQ(x.m.value2, 327);
  WDialogGetTab(1550, page);
  EXPECT_EQ(page, 327);
  x = next();  // the tabs of a page
  EXPECT_EQ(x.m.dialog, 327);
  EXPECT_EQ(x.m.value, 315);
  EXPECT_EQ(x.m.value2, 316);
  WMessageEnable(Tab_Changed, 0);
  x = next();  // switched, but no message
  EXPECT_EQ(x.type, Event_Push_Button);
  WDialogGetTab(1550, page);
  EXPECT_EQ(page, 108);
  EXPECT_EQ(details("tab"), (std::vector<std::string>{"326/1550 108->327", "327/1552 315->316", "326/1550 327->108"}));
}

TEST(TabPages, ModalDialogTakesTheFieldsOfItsPages) {
  start(Script{}.dialog(326, {{1521, "2.25"}, {1514, "xyz"}}, 1));
  ASSERT_TRUE(WDialogLoad(326));
  WDialogShow();
  EXPECT_EQ(WInfoDialog(Exit_Button), 1);
  WDialogSelect(315);
  double r = 0;
  WDialogGetReal(1521, r);
  EXPECT_EQ(r, 2.25);
  EXPECT_EQ(details("field"), (std::vector<std::string>{"315/1521=2.25", "108/1514=xyz"}));
}

TEST(TreeViews, NodesPickedByTheUser) {
  start(Script{}.pick_node(110, 1319, 3).push(110, 1322).pick_node(110, 1319, 1));
  ASSERT_TRUE(WDialogLoad(110));
  const int a = WDialogPutTreeNode(1319, 0, "a.dat", 1);
  const int none = WDialogPutTreeNode(1319, a, "No excluded regions", 0);
  const int b = WDialogPutTreeNode(1319, 0, "b.dat", 2);
  const int region = WDialogPutTreeNode(1319, b, "( 1)     10.0000 /     25.0000", 201);
  EXPECT_EQ((std::vector<int>{a, none, b, region}), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(WDialogPutTreeNode(1319, 9, "orphan"), 0);
  int node = -1, data = -1;
  WDialogGetTreeNode(1319, node, data);
  EXPECT_EQ(node, 0);

  WDialogShow(-1, -1, 0, Semi_Modeless);
  WMessageEnable(Field_Changed, 1);
  Message x = next();
  EXPECT_EQ(x.type, Event_Field_Changed);
  EXPECT_EQ(x.m.value, 1319);
  EXPECT_EQ(x.m.value2, 1319);
  x = next();
  EXPECT_EQ(x.type, Event_Push_Button);
  EXPECT_EQ(x.m.value, 1322);
  WDialogGetTreeNode(1319, node, data);
  EXPECT_EQ(node, b);
  EXPECT_EQ(data, 2);
  // Refilled: the old nodes are gone, and so is the pick.
  WDialogClearField(1319);
  WDialogGetTreeNode(1319, node, data);
  EXPECT_EQ(node, 0);
  int type = 0;
  Win_Message m;
  EXPECT_THROW(WMessage(type, m), Script_Error);
  EXPECT_EQ(details("tree"), std::vector<std::string>{"110/1319 b.dat"});
  EXPECT_EQ(tree_path(*Current_Dialog()->field(1319), 0), "");
}

TEST(TreeViews, LabelsSetAndFoldingKeptByNode) {
  start(Script{}.fold_node(110, 1319, 1, false).push(110, 1322).fold_node(110, 1319, 3, true));
  ASSERT_TRUE(WDialogLoad(110));
  const int a = WDialogPutTreeNode(1319, 0, "a.dat", 1);
  const int member = WDialogPutTreeNode(1319, a, "No excluded regions", 0);
  int expanded = -1;
  WDialogGetTreeNodeExpanded(1319, a, expanded);
  EXPECT_EQ(expanded, 1);  // a new node shows its children
  WDialogPutTreeNodeText(1319, member, "( 1)     10.0000 /     25.0000");
  EXPECT_EQ(tree_path(*Current_Dialog()->field(1319), member), "a.dat/( 1)     10.0000 /     25.0000");
  // Unknown nodes change nothing and read folded.
  WDialogPutTreeNodeText(1319, 7, "none");
  WDialogPutTreeNodeExpanded(1319, 7, 1);
  WDialogGetTreeNodeExpanded(1319, 7, expanded);
  EXPECT_EQ(expanded, 0);
  EXPECT_EQ(Current_Dialog()->field(1319)->parts.nodes.size(), 2u);

  WDialogShow(-1, -1, 0, Semi_Modeless);
  WMessageEnable(Field_Changed, 1);
  Message x = next();  // the fold sends nothing: the button comes first
  EXPECT_EQ(x.type, Event_Push_Button);
  WDialogGetTreeNodeExpanded(1319, a, expanded);
  EXPECT_EQ(expanded, 0);
  // Refilled: the program puts the state back on the new node.
  WDialogClearField(1319);
  const int again = WDialogPutTreeNode(1319, 0, "a.dat", 1);
  WDialogPutTreeNodeExpanded(1319, again, 0);
  WDialogGetTreeNodeExpanded(1319, again, expanded);
  EXPECT_EQ(expanded, 0);
  int type = 0;
  Win_Message m;
  EXPECT_THROW(WMessage(type, m), Script_Error);  // node 3 does not exist
  EXPECT_EQ(details("tree-fold"), std::vector<std::string>{"110/1319 a.dat"});
}

TEST(DialogOperations, FieldsOfTheFurtherKinds) {
  start(Script{});
  ASSERT_TRUE(WDialogLoad(101));
  int which = -1;
  WDialogGetRadioButton(1002, which);
  EXPECT_EQ(which, 1);
  WDialogPutRadioButton(1002);
  WDialogGetRadioButton(1001, which);
  EXPECT_EQ(which, 2);
  WDialogGetRadioButton(1003, which);  // another group keeps its button
  EXPECT_EQ(which, 1);

  int choice = -1;
  std::string text;
  WDialogPutOption(1004, 3);
  WDialogGetOption(1004, choice);
  EXPECT_EQ(choice, 3);
  WDialogPutOption(1004, 4);  // beyond the list: none
  WDialogGetOption(1004, choice);
  EXPECT_EQ(choice, 0);
  WDialogPutMenu(1005, {"a", "b", "c", "d"}, 3, 2);
  WDialogGetMenu(1005, choice, text);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(text, "b");
  EXPECT_EQ(Current_Dialog()->field(1005)->items.size(), 3u);
  WDialogClearField(1005);
  WDialogGetMenu(1005, choice, text);
  EXPECT_EQ(choice, 0);
  EXPECT_EQ(text, "");

  int v = 0;
  WDialogPutTrackBar(1006, 40);
  WDialogGetTrackBar(1006, v);
  EXPECT_EQ(v, 40);
  WDialogRangeInteger(1007, 0, 25);  // the value is kept within the new range
  WDialogGetInteger(1007, v);
  EXPECT_EQ(v, 25);
  WDialogSpinnerStep(1007, 1, 5);
  WDialogColour(1007, -1, 65535);
  WDialogPutImage(1008, 1287);
  const Dialog_Store& d = *Current_Dialog();
  EXPECT_EQ(d.field(1007)->parts.large_step, 5);
  EXPECT_EQ(d.field(1007)->parts.back, 65535);
  EXPECT_EQ(d.field(1008)->parts.image, 1287);

  WDialogFieldState(1004, Field_Disabled);
  EXPECT_EQ(WInfoField(1004, Field_State), Field_Disabled);
  EXPECT_EQ(WInfoField(4711, Field_State), -1);
  WDialogTitle("Atoms Information: Phase    1");
  WDialogSize(0, 70);
  EXPECT_EQ(details("dialog-title"), (std::vector<std::string>{"101 Atoms Information: Phase    1 200x100",
                                                               "101 Atoms Information: Phase    1 200x70"}));

  // Hidden, the dialog stays loaded; shown again it is open once more.
  WDialogShow(-1, -1, 0, Modeless);
  WDialogHide();
  EXPECT_TRUE(Loaded_Dialogs.count(101));
  EXPECT_FALSE(dialog_open(101));
  EXPECT_EQ(details("dialog-close"), std::vector<std::string>{"101"});
}

TEST(DialogMessages, MouseMovesSwitchedOffAreNotTheProgramsMessages) {
  start(Script{}.event(Event{Event_Mouse_Move, 0, 2, 0.1, 0.2}).event(Event{Event_Mouse_Down, 1, 2}));
  WMessageEnable(Event_Mouse_Move, 0);
  EXPECT_EQ(next().type, Event_Mouse_Down);
  WMessageEnable(Event_Mouse_Move, 1);
  Events.push(Event{Event_Mouse_Move, 0, 2});
  EXPECT_EQ(next().type, Event_Mouse_Move);
}

TEST(DialogMessages, ALookWithoutWaitingTakesWhatIsPendingOrReportsNone) {
  // The scripted user's field change, a look that finds nothing, a mouse move switched off.
  start(Script{}.change(326, 1019, "1").idle().event(Event{Event_Mouse_Move, 0, 2}).idle());
  ASSERT_TRUE(WDialogLoad(326));
  WDialogShow(-1, -1, 0, Semi_Modeless);
  WMessageEnable(Field_Changed, 1);
  WMessageEnable(Event_Mouse_Move, 0);
  Events.push(Event{Event_Menu, 40001});
  int type = 0;
  Win_Message m;
  WMessagePeek(type, m);  // queued first
  EXPECT_EQ(type, Event_Menu);
  EXPECT_EQ(m.value, 40001);
  WMessagePeek(type, m);
  EXPECT_EQ(type, Event_Field_Changed);
  EXPECT_EQ(m.dialog, 326);
  for (int k = 0; k < 2; ++k) {
    m.value = 7;
    WMessagePeek(type, m);
    EXPECT_EQ(type, Event_None) << k;
    EXPECT_EQ(m.value, 0) << k;
  }
  EXPECT_EQ(Scripted.remaining(), 0u);
}

TEST(DialogMessages, ADialogLoadedForAnOwnerWindowNamesIt) {
  start(Script{}.dialog(326, {}, 1));
  int child = 0;
  WindowOpen("Main", 600, 400);
  WindowOpenChild(child, Child_Window{"Generic", -1, -1, 300, 200});
  ASSERT_TRUE(WDialogLoadOwner(326, child));
  EXPECT_EQ(Loaded_Dialogs.at(326).owner, child);
  WDialogShow(-1, -1, 0, Semi_Modeless);
  EXPECT_EQ(details("dialog-show"), std::vector<std::string>{"326 Output Options semi-modeless owner " + std::to_string(child)});
  WDialogUnload(326);
  // A window that is not open owns nothing: the dialog is the program's, as after WDialogLoad.
  ASSERT_TRUE(WDialogLoadOwner(326, 999));
  EXPECT_EQ(Loaded_Dialogs.at(326).owner, 0);
  WDialogShow();
  EXPECT_EQ(details("dialog"), std::vector<std::string>{"326 Output Options"});
  EXPECT_FALSE(WDialogLoadOwner(4242, child));  // no such dialog
}

TEST(DialogMessages, ADialogShownInAPaneOfAChildWindowSendsItsMessagesAsBefore) {
  start(Script{}.push(326, 1));
  int child = 0;
  WindowOpen("Main", 600, 400);
  WindowOpenChild(child, Child_Window{"Viewer", -1, -1, 600, 400});
  ASSERT_TRUE(WDialogLoad(326));
  WDialogShowInPane(child);
  EXPECT_EQ(details("dialog-show"), std::vector<std::string>{"326 Output Options modeless pane " + std::to_string(child)});
  int type = 0;
  Win_Message m;
  WMessage(type, m);
  EXPECT_EQ(type, Event_Push_Button);
  EXPECT_EQ(m.dialog, 326);
  WDialogUnload(326);
  // Not a child window (the main window): beside the program, as WDialogShow.
  ASSERT_TRUE(WDialogLoad(110));
  WDialogShowInPane(0);
  EXPECT_EQ(details("dialog-show").back(), "110 Admin. Excluded Regions modeless");
}

TEST(DialogMessages, ADialogShownAsTheMainWindowsBarSendsItsMessagesAsBefore) {
  // No main window yet: beside the program, as WDialogShow.
  start(Script{}.push(326, 1));
  ASSERT_TRUE(WDialogLoad(326));
  WDialogShowInMainWindow();
  EXPECT_EQ(details("dialog-show"), std::vector<std::string>{"326 Output Options modeless"});
  WDialogUnload(326);
  WindowOpen("Main", 600, 400);
  ASSERT_TRUE(WDialogLoad(326));
  WDialogShowInMainWindow();
  WDialogShowInMainWindow();  // shown again while open: stays as it is
  EXPECT_EQ(details("dialog-show").back(), "326 Output Options modeless main window");
  EXPECT_EQ(details("dialog-show").size(), 2u);
  int type = 0;
  Win_Message m;
  WMessage(type, m);
  EXPECT_EQ(type, Event_Push_Button);
  EXPECT_EQ(m.dialog, 326);
  EXPECT_EQ(m.value, 1);
  // Shown the ordinary way after being hidden, it is a separate dialog again.
  WDialogHide();
  WDialogShow(-1, -1, 0, Modeless);
  EXPECT_EQ(details("dialog-show").back(), "326 Output Options modeless");
}
