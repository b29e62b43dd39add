// The preferences dialog through the scripted backend: an environment text, the fill-colour
// count and its standard palette applied, saved and read back by the preferences reader.
#include "graviel2006/dialogs/preferences_dialog.h"
#include "graviel2006_test_support.h"

namespace graviel2006::testing {
namespace {

TEST(PreferencesDialog, ApplySavesAndTheFileReadsBack) {
  Session session("prefs_dialog", platform::Script{}
                                      .change(118, 1234, "mybrowser --new")
                                      .change(118, 1236, "0")
                                      .change(125, 1442, "2")  // 8 fill colours
                                      .push(125, 1506)
                                      .change(125, 1286, "Series map")
                                      .push(115, 1)
                                      .push(115, 1076)
                                      .push(115, 2));
  Set_Preference_Defaults();
  Prefs.internal_editor = true;
  Preferences_Dialog();
  EXPECT_EQ(Prefs.web_navigator, "mybrowser --new");
  EXPECT_FALSE(Prefs.internal_editor);  // the check box acts at once
  EXPECT_EQ(Graph_Prefs.contour_levels, 8);
  EXPECT_EQ(Prefs.contour_title, "Series map");
  const std::array<int, 3> second = {255, 255, 0};
  EXPECT_EQ(Prefs.level_colours[1], second[0] + 256 * second[1] + 65536 * second[2]);
  EXPECT_EQ(Prefs.level_colours[7], 255);
  // The file written is read back to the same values.
  const Preferences saved = Prefs;
  Set_Preference_Defaults();
  Graph_Prefs.contour_levels = 20;
  bool error = true;
  std::string message;
  Read_Preferences(Preferences_Path(), error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(Prefs.web_navigator, "mybrowser --new");
  EXPECT_EQ(Prefs.level_colours, saved.level_colours);
  EXPECT_EQ(Graph_Prefs.contour_levels, 8);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

}  // namespace
}  // namespace graviel2006::testing

namespace graviel2006::testing {
namespace {

TEST(PreferencesDialog, StyleRowsAllLineAndMatchedMarkerColours) {
  const int green = 256 * 200;
  Session session("prefs_rows", platform::Script{}
                                    .change(116, 1205, "1")       // row 2: no line
                                    .change(116, 1193, "4")       // all markers "custom1"
                                    .change(116, 1117, "0")       // row 2 markers no longer matched
                                    .push(116, 1188)              // same line colour for all rows
                                    .colour(green)
                                    .change(116, 1082, "9")       // row 1 marker size
                                    .change(117, 1397, "0")       // show negative values
                                    .push(115, 1)
                                    .push(115, 2));
  Set_Preference_Defaults();
  const int row2_marker = Prefs.styles[1][3];
  Preferences_Dialog();
  EXPECT_EQ(Prefs.styles[1][1], -1);
  for (std::size_t r = 0; r < 12; ++r) {
    EXPECT_EQ(Prefs.styles[r][4], 3) << r;  // the entry after "-none-" and "circle"
    EXPECT_EQ(Prefs.styles[r][0], green) << r;
  }
  EXPECT_EQ(Prefs.styles[0][3], green);      // matched: follows the line colour
  EXPECT_EQ(Prefs.styles[1][3], row2_marker);  // not matched: keeps its own
  EXPECT_EQ(Prefs.styles[0][5], 9);
  EXPECT_FALSE(Prefs.hide_negative);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

}  // namespace
}  // namespace graviel2006::testing
