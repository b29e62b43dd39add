// Preset option choices, label backgrounds, text lengths and ranged grid columns, from the
// resources through the pull kit and the scripted backend.
#include <gtest/gtest.h>

#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/tests/dialog_fixture.h"

using namespace platform;

namespace {

// Most limits stand beside a case without them: option 3 has no selected word, text 6 no length,
// column 2 no max and column 4 no min. The tests repeat these ids and column numbers as literals,
// so renumbering here means changing them too.
const char* Fixture = R"(
dialog 200 "Limits" size 300 200
  option 1 items "PS" "SVG" "PNG" selected 2
  list 2 items "one" "two" selected 1
  option 3 items "a" "b"
  label 4 "Scale" background 255 255 0
  text 5 "abc" length 5
  text 6 "no limit"
  grid 7 rows 2 column 1 integer "X" range -25 25 spin column 2 real "a" min 0 column 3 real "T" range 0 180 step 0.5 readonly column 4 integer "N" max 200 step 2 spin
  button 9 "OK" default
end
)";

// May be called again within a test, since it resets the kit and reads the resources anew. A
// failed ASSERT leaves only the helper it stands in, so the calling test runs on.
void start(Script s) {
  start_with_resources(std::move(s), Fixture, "limits.res");
  ASSERT_TRUE(pull_kit::WDialogLoad(200));
}

std::string cell(int column, int row) {
  std::string s;
  pull_kit::WGridGetCellString(7, column, row, s);
  return s;
}

}  // namespace

TEST(FieldLimits, TheResourceWordsAreKept) {
  start(Script{});
  const Dialog_Store& d = *pull_kit::Current_Dialog();
  // Red is in the low byte and green in the next, so background 255 255 0 is stored as 65535.
  EXPECT_EQ(d.field(4)->parts.back, 255 | (255 << 8));
  EXPECT_EQ(d.field(5)->max_length, 5);
  EXPECT_EQ(d.field(6)->max_length, 0);
  const std::vector<Grid_Column>& c = d.field(7)->grid.columns;
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].low, -25);
  EXPECT_EQ(c[0].high, 25);
  EXPECT_TRUE(c[0].spin);
  EXPECT_EQ(c[1].low, 0);
  // No max was given, so high must test false, while the low of 0 above is a real bound that
  // clamps negative values.
  EXPECT_FALSE(c[1].high);
  EXPECT_FALSE(c[1].spin);
  EXPECT_EQ(c[2].step, 0.5);
  EXPECT_EQ(c[2].state, Field_Read_Only);
  EXPECT_FALSE(c[3].low);
  EXPECT_EQ(c[3].high, 200);
  EXPECT_EQ(c[3].step, 2);
  EXPECT_TRUE(c[3].spin);
}

TEST(FieldLimits, ThePresetChoiceIsWhatTheProgramReadsFirst) {
  start(Script{});
  int choice = 0;
  std::string text;
  pull_kit::WDialogGetOption(1, choice);
  EXPECT_EQ(choice, 2);
  pull_kit::WDialogGetMenu(2, choice, text);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(text, "one");
  // choice still holds 1 from the menu above, so the 0 expected next shows that the get writes it.
  pull_kit::WDialogGetOption(3, choice);
  EXPECT_EQ(choice, 0);  // none chosen
  pull_kit::WDialogPutOption(1, 3);
  pull_kit::WDialogGetOption(1, choice);
  EXPECT_EQ(choice, 3);
  // A fresh load starts from the resource's choice again.
  pull_kit::WDialogUnload(200);
  ASSERT_TRUE(pull_kit::WDialogLoad(200));
  pull_kit::WDialogGetOption(1, choice);
  EXPECT_EQ(choice, 2);
}

TEST(FieldLimits, PutStringAndTypingStopAtTheLength) {
  // The typed texts take effect only in WDialogShow, after the puts below; 9 is the button that
  // ends the dialog.
  start(Script{}.dialog(200, {{5, "typed too long"}, {6, "anything at all"}}, 9));
  // The last case keeps five characters in six bytes, as its first letter takes two; a cut at five
  // bytes would lose the t.
  const struct {
    std::string put, kept;
  } cases[] = {
      {"abcde", "abcde"},
      {"abcdefgh", "abcde"},
      {"", ""},
      {"\xC3\x85ngstr\xC3\xB6m", "\xC3\x85ngst"},  // characters, not bytes
  };
  for (const auto& c : cases) {
    std::string s;
    pull_kit::WDialogPutString(5, c.put);
    pull_kit::WDialogGetString(5, s);
    EXPECT_EQ(s, c.kept) << c.put;
  }
  pull_kit::WDialogShow();
  std::string typed, free;
  pull_kit::WDialogGetString(5, typed);
  pull_kit::WDialogGetString(6, free);
  EXPECT_EQ(typed, "typed");
  EXPECT_EQ(free, "anything at all");
  const std::vector<std::string> fields = details("field");
  ASSERT_GE(fields.size(), 2u);
  // The record holds the text as kept after the cut, not as typed.
  EXPECT_EQ(fields[fields.size() - 2], "200/5=typed");
  EXPECT_EQ(fields.back(), "200/6=anything at all");
}

TEST(FieldLimits, GridPutsAreClampedIntoTheColumnRange) {
  start(Script{});
  // Column 3 is readonly, yet the program's own put is taken and clamped from 200 to 180. Columns
  // 2 and 4 let 1e6 and -500 through on their open sides.
  const struct {
    int column;
    double value;
    const char* format;  // nullptr: put as an integer
    const char* kept;
  } cases[] = {
      {1, 30, nullptr, "25"},      {1, -40, nullptr, "-25"},  {1, 7, nullptr, "7"},
      {2, -1.5, "(f6.2)", "0.00"}, {2, 1e6, "(f10.1)", "1000000.0"},
      {3, 200, "(f6.1)", "180.0"}, {4, 500, nullptr, "200"},  {4, -500, nullptr, "-500"},
  };
  for (const auto& c : cases) {
    if (c.format)
      pull_kit::WGridPutCellReal(7, c.column, 1, c.value, c.format);
    else
      pull_kit::WGridPutCellInteger(7, c.column, 1, static_cast<int>(c.value));
    EXPECT_EQ(cell(c.column, 1), c.kept) << c.column << " " << c.value;
  }
  // A number put as a string is clamped as well; a text that is no number stays for the read
  // to report.
  pull_kit::WGridPutCellString(7, 1, 2, "99");
  EXPECT_EQ(cell(1, 2), "25");
  pull_kit::WGridPutCellString(7, 2, 2, "-0.5");
  // A string put brings no format, so the clamped value reads as a bare 0, unlike the 0.00 of the
  // real put above.
  EXPECT_EQ(cell(2, 2), "0");
  pull_kit::WGridPutCellString(7, 1, 2, "x");
  EXPECT_EQ(cell(1, 2), "x");
  EXPECT_EQ(pull_kit::InfoError(1), 0);
}

TEST(FieldLimits, TypedCellsMustLieInTheColumnRange) {
  // The bounds themselves are allowed: -25 and 0 are the lowest values of columns 1 and 2. Column
  // 4 has no min, so -7 passes.
  start(Script{}.dialog(200, {}, 9).cell(7, 1, 1, "-25").cell(7, 2, 2, "0").cell(7, 4, 1, "-7"));
  pull_kit::WDialogShow();
  EXPECT_EQ(cell(1, 1), "-25");
  EXPECT_EQ(cell(2, 2), "0");
  EXPECT_EQ(cell(4, 1), "-7");
  // 4294967297 is 2^32 + 1; cut to 32 bits it would become 1 and slip under column 4's max of 200.
  const struct {
    int column;
    const char* value;
  } refused[] = {{1, "26"},  {1, "-26"}, {2, "-0.001"}, {4, "201"},
                 {1, "+-1"}, {1, "5x"},  {4, "4294967297"}};  // not an int, though a prefix is
  for (const auto& c : refused) {
    start(Script{}.dialog(200, {}, 9).cell(7, c.column, 1, c.value));
    try {
      pull_kit::WDialogShow();
      ADD_FAILURE() << "no failure for " << c.value;
    } catch (const Script_Error& e) {
      EXPECT_EQ(std::string(e.what()),
                "\"" + std::string(c.value) + "\" does not fit cell (" + std::to_string(c.column) + ",1) of grid 7 of dialog 200");
    }
  }
}

// An integer field the user empties reads as 0, as the window's does; a text that is no integer
// is still refused.
TEST(FieldLimits, AnEmptiedIntegerFieldReadsAsZero) {
  const char* integers = R"(
dialog 201 "Integers" size 100 60
  integer 1 range 0 9
  integer 2 range 0 9 spin
  button 9 "OK" default
end
)";
  start_with_resources(Script{}.dialog(201, {{1, ""}, {2, "   "}}, 9), integers, "integers.res");
  ASSERT_TRUE(pull_kit::WDialogLoad(201));
  // Nonzero values are put first, so that the zeros read later can only come from the emptied
  // fields.
  pull_kit::WDialogPutInteger(1, 5);
  pull_kit::WDialogPutInteger(2, 7);
  pull_kit::WDialogShow();
  for (int id : {1, 2}) {
    // Starting at -1 makes a get that writes nothing fail the check.
    int n = -1;
    pull_kit::WDialogGetInteger(id, n);
    EXPECT_EQ(n, 0) << "field " << id;
  }
  start_with_resources(Script{}.dialog(201, {{1, "x"}}, 9), integers, "integers.res");
  ASSERT_TRUE(pull_kit::WDialogLoad(201));
  EXPECT_THROW(pull_kit::WDialogShow(), Script_Error);
}
