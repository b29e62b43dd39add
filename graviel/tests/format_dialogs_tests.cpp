// The raw-data format choice and the microstructure-plot question through the scripted backend.
#include "graviel/dialogs/format_dialogs.h"
#include "graviel/shell/menu_state.h"
#include "graviel/shell/settings.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
using platform::Script;

constexpr int OK = 1, Cancel = 2;

const platform::Field& field(int dialog, int id) { return *platform::Resources.dialogs.at(dialog).field(id); }

TEST(Format_Dialogs, RawFormatStartsAtTheDefaultThenShowsTheLastChoice) {
  Script s;
  s.dialog(Raw_Format_Dialog, {{108, "0"}, {110, "1"}}, OK);  // 58
  s.dialog(Raw_Format_Dialog, {}, Cancel);
  graviel_test::start(std::move(s));
  EXPECT_EQ(default_raw_format, 56);
  std::string filter = "kept";
  dialog_box_format_raw_data(filter);
  EXPECT_EQ(field(Raw_Format_Dialog, 108).text, "56. UXD multiscans (Socabim)");
  EXPECT_EQ(field(Raw_Format_Dialog, 108).int_value, 1);  // the default chosen at the first showing
  EXPECT_EQ(Num_file_format, 58);
  EXPECT_EQ(filter, "58. XRDML multiscans (Panalytical)|*.XRDML");
  dialog_box_format_raw_data(filter);
  EXPECT_EQ(field(Raw_Format_Dialog, 110).int_value, 1);  // the last choice
  EXPECT_EQ(Num_file_format, 0);
  EXPECT_EQ(filter, "58. XRDML multiscans (Panalytical)|*.XRDML");  // unchanged on Cancel
}

TEST(Format_Dialogs, MicrostructurePlotsAreNotMixed) {
  Script s;
  s.dialog(Microstructure_Plot_Dialog, {}, OK);                          // Williamson-Hall
  s.dialog(Microstructure_Plot_Dialog, {}, OK);                          // the same again
  s.dialog(Microstructure_Plot_Dialog, {{101, "0"}, {102, "1"}}, OK).box();  // the other kind
  s.dialog(Microstructure_Plot_Dialog, {}, Cancel);
  graviel_test::start(std::move(s));
  WHP_plot = ASS_plot = false;
  tvmic_dialog_box();
  EXPECT_TRUE(click_on_ok);
  EXPECT_TRUE(WHP_plot);
  EXPECT_FALSE(ASS_plot);
  tvmic_dialog_box();
  EXPECT_TRUE(click_on_ok);
  EXPECT_TRUE(WHP_plot);
  tvmic_dialog_box();
  EXPECT_FALSE(click_on_ok);
  EXPECT_TRUE(WHP_plot);
  EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{"WHP and ASS plots can not be mixed: please Reset !!"});
  tvmic_dialog_box();
  EXPECT_FALSE(click_on_ok);
  EXPECT_EQ(field(Microstructure_Plot_Dialog, 102).int_value, 1);  // built once: the last choice shown
  WHP_plot = false;
}

}  // namespace
