/*
 * Drives the pull_kit and push_kit calls against a scripted backend and compares what comes back
 * with what was recorded. A test hands start a Script of user actions and the fixture's resources,
 * then calls the kit. Wherever a user would act, the next scripted step is taken, and Script_Error
 * is thrown when that step does not fit. With pull_kit the program asks for each message itself,
 * while push_kit runs a loop that calls a dispatcher. Toolbars, timers, queued events and records
 * are globals, so a test that uses a kit calls start before anything else.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/tests/dialog_fixture.h"
#include "tests/scratch_folders.h"

using namespace platform;

namespace {

// An atoms dialog in the shape of the editor's: a grid of label, type, value and refinement
// box pairs and a kind option; a tool bar with tips from the string table.
const char* Fixture = R"(
strings
  40005 "Quit of the Program"
  40006 "New Data"
end
toolbar 30101 size 24 24
  button 40006 "New" bitmap "new.png"
  button 40007 "Open" tip "Open a file" key "Ctrl+O"
  separator
  button 40005 "Exit" status "End the program"
end
dialog 167 "Atoms Information" size 400 200
  integer 1356 "0" at 5 5 size 30 12 range 0 500 spin
  grid 1353 at 5 20 size 390 150 rows 2 columns 5 column 1 string "Label" column 2 string "Type" column 3 real "X" column 4 check "" column 5 option "Kind" items "Isotropic" "Anisotropic" "Form Factor"
  grid 1354 at 5 20 size 390 150 columns 2
  text 1357 at 40 5 size 34 12 readonly
  button 1 "OK" at 5 180 size 40 14 default
end
)";

// Called again in the middle of a test when the rest of it needs a new script.
void start(Script s) { start_with_resources(std::move(s), Fixture, "fixture.res"); }

// Sets only these three fields; bitmap, key and status keep the defaults of Toolbar_Button.
Toolbar_Button button(int command, const std::string& text, const std::string& tip = "") {
  Toolbar_Button b;
  b.command = command;
  b.text = text;
  b.tip = tip;
  return b;
}

}  // namespace

// Columns are numbered from 1 in the resource text but held in a vector from 0, so "column 3 real"
// is checked as columns[2].
TEST(GridResources, ColumnsAndToolBarsFromTheResourceFile) {
  Resource_Set set;
  // Has to stop the test on failure, because the lookups below rely on dialog 167 and toolbar
  // 30101 being in the set.
  ASSERT_TRUE(parse_resources(Fixture, "fixture.res", set)) << Resource_Error_Text;
  const Field& g = *set.dialogs.at(167).field(1353);
  ASSERT_EQ(grid_columns(g), 5);
  EXPECT_EQ(grid_rows(g), 2);
  EXPECT_EQ(g.grid.columns[2].kind, Cell_Kind::Real);
  EXPECT_EQ(g.grid.columns[3].kind, Cell_Kind::Check);
  EXPECT_EQ(g.grid.columns[4].items, (std::vector<std::string>{"Isotropic", "Anisotropic", "Form Factor"}));
  EXPECT_EQ(g.grid.columns[0].label, "Label");
  // A grid given only its column count has string columns.
  EXPECT_EQ(grid_columns(*set.dialogs.at(167).field(1354)), 2);
  const Toolbar& t = set.toolbars.at(30101);
  EXPECT_EQ(t.button_width, 24);
  // The separator takes a place of its own among the buttons, which puts "Exit" at index 3.
  ASSERT_EQ(t.buttons.size(), 4u);
  EXPECT_EQ(t.buttons[0].bitmap, "new.png");
  EXPECT_EQ(t.buttons[1].tip, "Open a file");
  EXPECT_EQ(t.buttons[1].key, "Ctrl+O");
  // A button's own status-bar text; without one the tip stands in.
  EXPECT_EQ(t.buttons[3].status, "End the program");
  // The parsed button keeps an empty status; the tip is not copied into it.
  EXPECT_TRUE(t.buttons[1].status.empty());
  EXPECT_TRUE(t.buttons[0].key.empty());
  EXPECT_TRUE(t.buttons[2].separator());

  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"dialog 1 \"D\"\n  grid 2 column 1 colour \"x\"\nend\n", "bad.res:2: unknown cell kind \"colour\""},
      {"dialog 1 \"D\"\n  grid 2 column 0 real\nend\n", "bad.res:2: grid column 0 is out of range"},
      {"dialog 1 \"D\"\n  grid 2 rows -1\nend\n", "bad.res:2: a grid cannot have -1 rows"},
      {"toolbar 5\n  button 40001\nend\n", "bad.res:2: button 40001 has neither a text nor a bitmap"},
      {"toolbar 5\n  knob 40001 \"A\"\nend\n", "bad.res:2: unknown tool bar line \"knob\""},
      {"toolbar 5\n  button 4 \"A\" bold\nend\n", "bad.res:2: unexpected \"bold\" in a tool bar button"},
      {"toolbar 5\n  button 4 \"A\" key \"\"\nend\n", "bad.res:2: empty key of tool bar button 4"},
      {"toolbar 5\nend\ntoolbar 5\nend\n", "bad.res:3: toolbar 5 defined twice"},
      {"toolbar 5\n  button 4 \"A\"\n", "bad.res:1: block not closed by \"end\""},
  };
  // A fresh set for each text: toolbar 5 occurs in several of them and would otherwise count as
  // defined twice.
  for (const auto& c : cases) {
    Resource_Set bad;
    EXPECT_FALSE(parse_resources(c.text, "bad.res", bad)) << c.text;
    EXPECT_EQ(Resource_Error_Text, c.message) << c.text;
  }
}

// Cell calls take the column before the row, so (1353, 1, 3) is column 1 of row 3.
TEST(PullKitGrid, CellsOfEveryKindGoInAndComeBack) {
  start(Script{});
  // Loading makes 167 the current dialog; the calls after it name only the field.
  ASSERT_TRUE(pull_kit::WDialogLoad(167));
  // Must precede the writes: the resource gives the grid 2 rows, and everything below goes into
  // row 3.
  pull_kit::WGridRows(1353, 3);
  pull_kit::WGridLabelRow(1353, 3, "Atom #  3");
  pull_kit::WGridPutCellString(1353, 1, 3, "O1");
  pull_kit::WGridPutCellReal(1353, 3, 3, 0.25, "(f10.5)");
  // The check box keeps only whether it is set: 7 goes in, and both the read and the record give
  // 1.
  pull_kit::WGridPutCellCheckBox(1353, 4, 3, 7);
  pull_kit::WGridPutCellOption(1353, 5, 3, 2);
  // Column 2 holds strings, yet an integer can be written to it and read back as a number.
  pull_kit::WGridPutCellInteger(1353, 2, 3, 8);

  std::string label;
  double x = 0;
  int box = 0, kind = 0, type = 0;
  pull_kit::WGridGetCellString(1353, 1, 3, label);
  pull_kit::WGridGetCellReal(1353, 3, 3, x);
  pull_kit::WGridGetCellCheckBox(1353, 4, 3, box);
  pull_kit::WGridGetCellOption(1353, 5, 3, kind);
  pull_kit::WGridGetCellInteger(1353, 2, 3, type);
  EXPECT_EQ(label, "O1");
  EXPECT_DOUBLE_EQ(x, 0.25);
  EXPECT_EQ(box, 1);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(type, 8);
  EXPECT_EQ(pull_kit::InfoError(1), 0);
  EXPECT_EQ(pull_kit::WInfoGrid(1353, pull_kit::Grid_Rows), 3);
  EXPECT_EQ(pull_kit::WInfoGrid(1353, pull_kit::Grid_Columns), 5);
  // Three answers are possible: 1 for a filled cell, 0 for an empty one, and -1 for a cell that
  // does not exist, here row 4 of 3.
  EXPECT_EQ(pull_kit::WInfoGridCell(1353, 1, 3, pull_kit::Grid_Cell_Occupied), 1);
  EXPECT_EQ(pull_kit::WInfoGridCell(1353, 1, 2, pull_kit::Grid_Cell_Occupied), 0);
  EXPECT_EQ(pull_kit::WInfoGridCell(1353, 1, 4, pull_kit::Grid_Cell_Occupied), -1);
  // The real is shown as its format writes it.
  EXPECT_EQ(details("cell"), (std::vector<std::string>{"167/1353 rows=3 columns=5", "167/1353 row 3 \"Atom #  3\"",
                                                       "167/1353(1,3)=O1", "167/1353(3,3)=0.25000", "167/1353(4,3)=1",
                                                       "167/1353(5,3)=2", "167/1353(2,3)=8"}));
}

TEST(PullKitGrid, TextsKeepTheirLeadingBlanksAndFormattedRealsAreTrimmed) {
  start(Script{});
  ASSERT_TRUE(pull_kit::WDialogLoad(167));
  // A text field and a text cell show what the program set, a right-aligned number included.
  pull_kit::WDialogPutString(1357, "   12.00");
  pull_kit::WGridPutCellString(1353, 1, 1, "   12.00");
  // A real written in a format shows its digits without the format's leading blanks.
  pull_kit::WGridPutCellReal(1353, 3, 1, 12.0, "(F8.2)");
  std::string field, cell, real;
  pull_kit::WDialogGetString(1357, field);
  pull_kit::WGridGetCellString(1353, 1, 1, cell);
  pull_kit::WGridGetCellString(1353, 3, 1, real);
  EXPECT_EQ(field, "   12.00");
  EXPECT_EQ(cell, "   12.00");
  EXPECT_EQ(real, "12.00");
  EXPECT_EQ(details("field"), (std::vector<std::string>{"167/1357=   12.00"}));
  EXPECT_EQ(details("cell"), (std::vector<std::string>{"167/1353(1,1)=   12.00", "167/1353(3,1)=12.00"}));
}

TEST(PullKitGrid, ReadsThatFindNoNumberReportTheKitError) {
  start(Script{});
  ASSERT_TRUE(pull_kit::WDialogLoad(167));
  // 7 is a marker: a read that fails must leave the caller's variable as it was.
  double x = 7;
  int n = 7;
  pull_kit::WGridGetCellReal(1353, 3, 1, x);  // blank
  EXPECT_EQ(x, 7);
  EXPECT_EQ(pull_kit::InfoError(1), pull_kit::Error_Cell_Not_A_Number);
  EXPECT_EQ(pull_kit::InfoError(1), 0);  // read and cleared
  // A real column accepts any text when written as a string; the error comes only when it is read.
  // The whole text has to be a number, so "1.5x" does not read as 1.5.
  pull_kit::WGridPutCellString(1353, 3, 1, "1.5x");
  pull_kit::WGridGetCellReal(1353, 3, 1, x);
  pull_kit::WGridGetCellInteger(1353, 3, 1, n);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(pull_kit::InfoError(0), pull_kit::Error_Cell_Not_A_Number);
  EXPECT_EQ(pull_kit::InfoError(1), pull_kit::Error_Cell_Not_A_Number);  // item 0 does not clear
  // Blanks around the number and an exponent are accepted: -1.25E-1 reads as -0.125.
  pull_kit::WGridPutCellString(1353, 3, 1, " -1.25E-1 ");
  pull_kit::WGridGetCellReal(1353, 3, 1, x);
  EXPECT_DOUBLE_EQ(x, -0.125);
  EXPECT_EQ(pull_kit::InfoError(1), 0);
  // A cell outside the grid is an error, never a crash.
  pull_kit::WGridGetCellReal(1353, 9, 1, x);
  // The read asked for column 9 of 5 and this write goes to row 99 of 2, so both directions are
  // tried out of range.
  pull_kit::WGridPutCellReal(1353, 1, 99, 1.0);
  EXPECT_EQ(pull_kit::InfoError(1), pull_kit::Error_No_Such_Cell);
  EXPECT_EQ(x, -0.125);
}

TEST(PullKitGrid, RowsColumnsAndStatesChangeAtRunTime) {
  start(Script{});
  ASSERT_TRUE(pull_kit::WDialogLoad(167));
  pull_kit::WGridRows(1353, 4);
  for (int r = 1; r <= 4; ++r) {
    pull_kit::WGridLabelRow(1353, r, "Atom #" + std::to_string(r));
    pull_kit::WGridPutCellString(1353, 1, r, "A" + std::to_string(r));
  }
  // Deleting row 2 moves the rows below up, with their labels.
  pull_kit::WGridDeleteRows(1353, 2);
  std::string s;
  pull_kit::WGridGetCellString(1353, 1, 2, s);
  EXPECT_EQ(s, "A3");
  // Refers to the live field of the loaded dialog, so the checks further down see each later
  // change without fetching it again.
  const Field& g = *pull_kit::Current_Dialog()->field(1353);
  EXPECT_EQ(g.grid.row_labels, (std::vector<std::string>{"Atom #1", "Atom #3", "Atom #4"}));

  // A column made read-only, then one cell of it enabled; rows added later follow the column.
  pull_kit::WGridState(1353, 5, Field_Read_Only);
  pull_kit::WGridStateCell(1353, 5, 1, Field_Enabled);
  // The deletion left 3 rows, so rows 4 and 5 are new here, and row 5 has to come out read-only.
  pull_kit::WGridRows(1353, 5);
  EXPECT_EQ(pull_kit::WInfoGridCell(1353, 5, 1, pull_kit::Grid_Cell_State), Field_Enabled);
  EXPECT_EQ(pull_kit::WInfoGridCell(1353, 5, 2, pull_kit::Grid_Cell_State), Field_Read_Only);
  EXPECT_EQ(pull_kit::WInfoGridCell(1353, 5, 5, pull_kit::Grid_Cell_State), Field_Read_Only);
  // The column's state again replaces what single cells had.
  pull_kit::WGridState(1353, 5, Field_Enabled);
  pull_kit::WGridStateCell(1353, 5, 2, Field_Disabled);
  pull_kit::WGridState(1353, 5, Field_Read_Only);
  EXPECT_EQ(pull_kit::WInfoGridCell(1353, 5, 1, pull_kit::Grid_Cell_State), Field_Read_Only);
  EXPECT_EQ(pull_kit::WInfoGridCell(1353, 5, 2, pull_kit::Grid_Cell_State), Field_Read_Only);
  // A disabled grid disables every cell.
  pull_kit::WDialogFieldState(1353, Field_Disabled);
  EXPECT_EQ(pull_kit::WInfoGridCell(1353, 1, 1, pull_kit::Grid_Cell_State), Field_Disabled);

  // Columns from the resource's list: 4 columns taking columns 3, 4, 3, 4 (value and box pairs).
  pull_kit::WGridColumns(1353, 4, {3, 4, 3, 4});
  ASSERT_EQ(pull_kit::WInfoGrid(1353, pull_kit::Grid_Columns), 4);
  EXPECT_EQ(g.grid.columns[2].kind, Cell_Kind::Real);
  EXPECT_EQ(g.grid.columns[3].kind, Cell_Kind::Check);
  pull_kit::WGridLabelColumn(1353, 1, "B11");
  EXPECT_EQ(g.grid.columns[0].label, "B11");
  // Back to the resource's columns: the template's headings come back.
  pull_kit::WGridColumns(1353, 5);
  EXPECT_EQ(g.grid.columns[0].label, "Label");
  EXPECT_EQ(g.grid.columns[4].kind, Cell_Kind::Option);
  // Colour and clear.
  pull_kit::WGridPutCellReal(1353, 3, 1, 0.5);
  // Blue sits in the third byte, so rgb(0, 0, 255) is 255 * 65536 = 16711680, the number in the
  // record below.
  pull_kit::WGridColourCell(1353, 3, 1, rgb(0, 0, 255), -1);
  // Clearing empties the text but keeps the colour: the record shows nothing after "=" and still
  // has the colour pair.
  pull_kit::WGridClearCell(1353, 3, 1);
  EXPECT_EQ(Scripted.records.back().detail, "167/1353(3,1)= colour=16711680/-1");
  EXPECT_EQ(pull_kit::WInfoGridCell(1353, 3, 1, pull_kit::Grid_Cell_Occupied), 0);
  // Option lists put into a column, with a choice per row.
  pull_kit::WGridPutOptionList(1353, 2, {"Fe", "O"}, {2, 1});
  int k = 0;
  pull_kit::WGridGetCellOption(1353, 2, 1, k);
  EXPECT_EQ(k, 2);
  EXPECT_EQ(g.grid.columns[1].items, (std::vector<std::string>{"Fe", "O"}));
}

TEST(PullKitGrid, TheUserTypesIntoEditableCellsOnly) {
  // The cell steps belong to the dialog step before them and are typed while that dialog is shown.
  start(Script{}.dialog(167, {}, 1).cell(1353, 3, 1, "0.125").cell(1353, 4, 1, "1").cell(1353, 5, 2, "3"));
  ASSERT_TRUE(pull_kit::WDialogLoad(167));
  // The typing happens inside this call, so the cells can be read only after it.
  pull_kit::WDialogShow();
  double x = 0;
  int box = 0, kind = 0;
  pull_kit::WGridGetCellReal(1353, 3, 1, x);
  pull_kit::WGridGetCellCheckBox(1353, 4, 1, box);
  pull_kit::WGridGetCellOption(1353, 5, 2, kind);
  EXPECT_DOUBLE_EQ(x, 0.125);
  EXPECT_EQ(box, 1);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(details("cell"), (std::vector<std::string>{"167/1353(3,1)=0.125", "167/1353(4,1)=1", "167/1353(5,2)=3"}));

  // The option column has three items, so 4 is out of range, and the grid has two rows, so row 3
  // does not exist. The last value is refused for the cell's state, not for its text.
  const struct {
    int column, row;
    const char* value;
    const char* message;
  } refused[] = {
      {3, 1, "abc", "\"abc\" does not fit cell (3,1) of grid 1353 of dialog 167"},
      {4, 1, "2", "\"2\" does not fit cell (4,1) of grid 1353 of dialog 167"},
      {5, 1, "4", "\"4\" does not fit cell (5,1) of grid 1353 of dialog 167"},
      {1, 3, "x", "there is no cell (1,3) of grid 1353 of dialog 167"},
      {2, 2, "x", "cell (2,2) of grid 1353 of dialog 167 cannot be typed into"},
  };
  for (const auto& c : refused) {
    // Each refusal ends its dialog with an exception, so every case begins again with its own
    // script and a newly loaded dialog.
    start(Script{}.dialog(167, {}, 1).cell(1353, c.column, c.row, c.value));
    ASSERT_TRUE(pull_kit::WDialogLoad(167));
    pull_kit::WGridStateCell(1353, 2, 2, Field_Read_Only);
    // Caught by hand rather than with EXPECT_THROW because the text of the exception is compared
    // too.
    try {
      pull_kit::WDialogShow();
      ADD_FAILURE() << "no failure for " << c.value;
    } catch (const Script_Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(PullKitToolbar, ButtonsSendTheirCommandsAndFollowTheMenuStates) {
  start(Script{}.tool(40006).tool(40005));
  pull_kit::WindowOpen("Sorvik", 800, 600, 0);
  // With no second argument the bar goes into place 1 of window 0, which is where the next line
  // looks for it.
  pull_kit::WMenuToolbar(30101);
  const Toolbar& shown = Window_Toolbars.at(0).at(1);
  // The string is found by the button's command: 40006 has no tip of its own and takes string
  // 40006.
  EXPECT_EQ(shown.buttons[0].tip, "New Data");     // from the string table
  EXPECT_EQ(shown.buttons[1].tip, "Open a file");  // its own
  EXPECT_EQ(shown.buttons[3].tip, "Quit of the Program");
  int type = 0;
  pull_kit::Win_Message m;
  pull_kit::WMessage(type, m);
  EXPECT_EQ(type, Event_Menu);
  EXPECT_EQ(m.value, 40006);
  // A greyed button cannot be clicked: the script that clicks it fails.
  pull_kit::WMenuSetState(40005, 1, 0);
  EXPECT_THROW(pull_kit::WMessage(type, m), Script_Error);
  pull_kit::WMenuSetState(40007, 2, 1);
  // One record for showing the bar and one for each change of state, each giving the whole bar
  // with "|" for the separator.
  EXPECT_EQ(details("toolbar"), (std::vector<std::string>{"0 [1:30101 40006 40007 | 40005]",
                                                          "0 [1:30101 40006 40007 | 40005+greyed]",
                                                          "0 [1:30101 40006 40007+checked | 40005+greyed]"}));
  // Removing the bar; a click then fails too.
  pull_kit::WMenuToolbar(0, 1);
  EXPECT_EQ(Scripted.records.back().detail, "0 none");
  EXPECT_FALSE(toolbar_can_send(0, 40006));
  // The resource keeps the states: shown again, the button is still greyed.
  pull_kit::WMenuToolbar(30101, 2);
  EXPECT_FALSE(toolbar_can_send(0, 40005));
  EXPECT_TRUE(toolbar_can_send(0, 40006));
  // Closing the window takes its bars with it.
  close_window(0);
  EXPECT_EQ(Window_Toolbars.count(0), 0u);
}

TEST(PushKit, ToolBarButtonsAndTimersReachTheDispatcher) {
  // The steps are taken in this order. The run breaks off at the third, so the menu step is not
  // reached.
  start(Script{}.tool(612).timer(8192).tool(2001).menu(16385));
  push_kit::Open_Main_Window("Graviel", 800, 600, 0);
  push_kit::Define_Toolbar(1, {button(2001, "<", "Move left"), {}, button(612, "Zoom"), button(2013, "hkl-")});
  push_kit::Show_Toolbar(1);
  push_kit::update_toolbar_item(2013, push_kit::Toolbar_Item_Hidden);
  EXPECT_FALSE(toolbar_can_send(0, 2013));
  // Has to run before the loop starts, since a scripted tick is accepted only from a running
  // timer.
  push_kit::Start_Timer(8192, 500);
  std::vector<int> got;
  push_kit::Set_Dispatcher([&](int command) {
    got.push_back(command);
    // A change made inside the dispatcher counts from the next step on. After 612 the timer's 8192
    // still arrives, then the click on 2001 is refused.
    if (command == 612) push_kit::update_toolbar_item(2001, push_kit::Toolbar_Item_Hidden);
    if (command == 16385) push_kit::Quit_Loop();
  });
  // Button 2001 is hidden by the first command, so the script's click on it fails.
  EXPECT_THROW(push_kit::Run_Message_Loop(), Script_Error);
  EXPECT_EQ(got, (std::vector<int>{612, 8192}));
  push_kit::update_toolbar_item(2001, push_kit::Toolbar_Item_Shown);
  // Greying a menu item also blocks the toolbar button with the same command.
  push_kit::Grey_Menu_Item(612, true);
  EXPECT_TRUE(toolbar_can_send(0, 2001));
  EXPECT_FALSE(toolbar_can_send(0, 612));
}

TEST(Selectors, TheChoiceOrTheCancelComesBack) {
  // Both kits draw on the same queue of answers: the first two go to WSelectColour, the last two
  // to choose_color.
  start(Script{}.colour(rgb(255, 0, 0)).cancel_colour().colour(rgb(0, 0, 255)).cancel_colour());
  int c = rgb(1, 2, 3);
  // This selector changes its argument in place and reports the outcome through WInfoDialog,
  // whereas choose_color returns the colour, or -1 when cancelled.
  pull_kit::WSelectColour(c);
  EXPECT_EQ(c, rgb(255, 0, 0));
  EXPECT_EQ(pull_kit::WInfoDialog(pull_kit::Exit_Confirmed), 1);
  pull_kit::WSelectColour(c);
  EXPECT_EQ(c, rgb(255, 0, 0));  // cancelled: kept
  EXPECT_EQ(pull_kit::WInfoDialog(pull_kit::Exit_Confirmed), 0);
  EXPECT_EQ(push_kit::choose_color("Select color for excluded regions:"), rgb(0, 0, 255));
  // Black is a colour, cancelling is not.
  EXPECT_EQ(push_kit::choose_color("Select main legend color:"), -1);
  // WSelectColour passes no title, so its records begin with the arrow. Red sits in the lowest
  // byte and shows as 255.
  EXPECT_EQ(details("colour-dialog"),
            (std::vector<std::string>{" -> 255", " -> (cancelled)", "Select color for excluded regions: -> 16711680",
                                      "Select main legend color: -> (cancelled)"}));

  Font_Choice serif{"Serif", 12, true, false, 0};
  start(Script{}.font(serif).font(serif).font(serif).cancel_font());
  const int a = push_kit::choose_font(0, std::nullopt, "Main legend font");
  const int b = push_kit::choose_font(0, std::nullopt, "X legend font");
  // The same choice from the user, but a rotation of 90 makes it a different font with a handle of
  // its own.
  const int v = push_kit::choose_font(0, 90.0, "Y legend font");
  EXPECT_GT(a, 0);
  EXPECT_EQ(a, b);  // the same font, the same handle
  EXPECT_NE(v, a);
  ASSERT_NE(font_of(v), nullptr);
  EXPECT_EQ(font_of(v)->family, "Serif");
  EXPECT_EQ(font_of(v)->rotation, 90.0);
  // Cancelling gives 0, which font_of maps to no font; the handles of chosen fonts are above 0.
  EXPECT_EQ(push_kit::choose_font(0, std::nullopt, "(hkl) font"), 0);
  EXPECT_EQ(font_of(0), nullptr);
  // The script must answer the selector the program shows.
  start(Script{}.cancel_colour());
  // A colour answer is waiting while a font selector is shown, and the mismatch throws.
  EXPECT_THROW(push_kit::choose_font(0, std::nullopt, "t"), Script_Error);
}

TEST(Help, PagesAreShownAndMissingFilesNamed) {
  // The process number keeps test runs at the same time out of each other's folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ksx_help_test_" + std::to_string(getpid()));
  scratch_folders::make(dir);
  const std::string page = (dir / "dialog_main.htm").string();
  // The stream is a temporary, so the file is written and closed by the end of this statement,
  // before the help calls look for it.
  std::ofstream(page) << "<html><body><a name=\"grid\">Grid</a></body></html>\n";
  // The one answer is for the message box of the missing file; the two pages that exist must not
  // raise a box.
  start(Script{}.box(Answer_Yes));
  pull_kit::WHelpFile(page);
  pull_kit::WHelpFile(page, "grid");
  pull_kit::WHelpFile((dir / "dialog_none.htm").string());
  EXPECT_EQ(details("help"), (std::vector<std::string>{page, page + "#grid"}));
  ASSERT_EQ(Scripted.of("box").size(), 1u);
  EXPECT_EQ(Scripted.of("box")[0].box.text, "The help file " + (dir / "dialog_none.htm").string() + " was not found.");
  EXPECT_EQ(Scripted.of("box")[0].box.icon, Icon_Exclamation);
  std::filesystem::remove_all(dir);
}

TEST(Timers, EventsComeOnlyFromRunningTimers) {
  start(Script{}.timer(1).timer(1).timer(2).timer(2));
  pull_kit::WMessageTimer(30, 1);
  // The third argument 0 makes the timer fire once; left out, as for timer 1, it repeats.
  pull_kit::WMessageTimer(100, 2, 0);  // once
  int type = 0;
  pull_kit::Win_Message m;
  for (int id : {1, 1, 2}) {
    pull_kit::WMessage(type, m);
    EXPECT_EQ(type, Event_Timer);
    EXPECT_EQ(m.value, id);
  }
  // The one-shot timer has fired: a second event of it is a fault of the script.
  EXPECT_THROW(pull_kit::WMessage(type, m), Script_Error);
  EXPECT_EQ(Timers.count(1), 1u);
  pull_kit::WMessageTimer(0, 1);  // stops it
  EXPECT_EQ(Timers.count(1), 0u);
  // The one-shot timer ends without a record of its own; only the explicit stop of timer 1 leaves
  // one.
  EXPECT_EQ(details("timer"), (std::vector<std::string>{"start 1 30ms repeat", "start 2 100ms once", "stop 1"}));

  // A tick already queued when the timer stops is dropped with it.
  start(Script{}.menu(40001));
  pull_kit::WMessageTimer(30, 1);
  // Pushed straight into the queue, with no scripted step behind them. Stopping timer 1 must
  // remove its own tick and leave that of timer 3.
  Events.push(Event{Event_Timer, 1});
  Events.push(Event{Event_Timer, 3});
  pull_kit::WMessageTimer(0, 1);
  // Queued events come before scripted ones, so timer 3 is delivered first and the menu step only
  // with the next call.
  pull_kit::WMessage(type, m);
  EXPECT_EQ(type, Event_Timer);
  EXPECT_EQ(m.value, 3);
  pull_kit::WMessage(type, m);
  EXPECT_EQ(type, Event_Menu);
}
