// Which profiles are drawn: the "GRAPH SHOW" dialog and the player, through the scripted backend.
#include "graviel2006/dialogs/display_selection.h"

#include <algorithm>
#include <map>
#include <utility>

#include "graviel2006/io/preferences.h"
#include "graviel2006_test_support.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"
#include "platform/core/backend.h"

namespace graviel2006::testing {
namespace {

void load(Graviel2006_Job& G, int n) {
  for (int k = 1; k <= n; ++k) {
    Profile_Slot& s = Slot(G, k);
    s.pattern = {};
    for (int i = 0; i < 20; ++i) s.pattern.x.push_back(10 + i), s.pattern.y.push_back(100 * k + i);
    s.pattern.npts = 20, s.pattern.xmin = 10, s.pattern.xmax = 29, s.pattern.ymin = 100 * k, s.pattern.ymax = 100 * k + 19;
    s.pattern.scat_var = "2theta";
    s.pattern.title = "title " + std::to_string(k);
    s.display = {};
    s.display.file_name = "p" + std::to_string(k) + ".dat";
    s.display.kind = "DATA";
  }
  G.Store.nperfiles = n;
  G.Store.xspace = "2theta";
  Plot_ReMake(G);
}

// The frames the player showed: the profile names put into its field.
std::vector<int> frames() {
  std::vector<int> out;
  for (const auto& r : platform::Scripted.of("field"))
    if (r.detail.rfind("147/1315=p", 0) == 0) out.push_back(std::stoi(r.detail.substr(10)));
  return out;
}

TEST(DisplaySelection, ApplySetsTheCurveSwitchesAndTheShownProfiles) {
  Session session("show", platform::Script{}
                              .change(119, 1040, "0")
                              .change_cell(119, 1033, 3, 2, "0")
                              .push(119, 1)
                              .push(119, 1408)
                              .push(119, 2));
  Graviel2006_Job& G = session.G;
  load(G, 3);
  G.Store.ProfilePRFloaded = true, G.Store.ProfilePRFactive = 1;
  Slot(G, 1).display.kind = "PRF";
  Slot(G, 1).display.file_name = " calc.prf  ";
  // The texts put into the group box, as the kit is given them.
  std::vector<std::string> captions;
  const auto recorded = platform::backend().field_changed;
  platform::backend().field_changed = [&](const platform::Dialog_Store& d, const platform::Field& f) {
    if (d.id == 119 && f.id == 1032) captions.push_back(f.text);
    if (recorded) recorded(d, f);
  };
  ShowProfile_Config(G);
  platform::backend().field_changed = recorded;
  // The box names the PRF file without its trailing blanks; a leading blank stays.
  ASSERT_FALSE(captions.empty());
  EXPECT_EQ(captions.back(), "File PRF loaded :  calc.prf ");
  EXPECT_FALSE(G.Store.PRF_Curve_Switches[0]);
  EXPECT_TRUE(G.Store.PRF_Curve_Switches[1] && G.Store.PRF_Curve_Switches[2]);
  // "Deselect all" takes effect at once, even when "Return" follows.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(G.Store.ProfileShown[i]) << i;
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A PRF flag left on without a PRF slot (active profile 0) opens the dialog as with none loaded,
// instead of reading the name of slot 0, before the store.
TEST(DisplaySelection, PrfFlagWithoutItsProfileShowsNone) {
  Session session("show_noprf", platform::Script{}.push(119, 2));
  Graviel2006_Job& G = session.G;
  load(G, 2);
  G.Store.ProfilePRFloaded = true, G.Store.ProfilePRFactive = 0;
  G.Store.PRF_Curve_Switches = {true, true, true};
  ShowProfile_Config(G);
  EXPECT_EQ(G.Store.PRF_Curve_Switches, (std::array<bool, 3>{true, true, true}));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A PRF flag whose profile stands above the loaded ones still names that slot and shows its
// switches.
TEST(DisplaySelection, PrfFlagAboveTheLoadedProfilesNamesItsSlot) {
  Session session("show_prf_above", platform::Script{}.push(119, 2));
  Graviel2006_Job& G = session.G;
  load(G, 3);
  Slot(G, 3).display.file_name = "calc.prf";
  G.Store.nperfiles = 2;
  G.Store.ProfilePRFloaded = true, G.Store.ProfilePRFactive = 3;
  G.Store.PRF_Curve_Switches = {true, false, true};
  // The group box's caption and the last value and state given to each switch box.
  std::vector<std::string> captions;
  std::map<int, std::pair<int, int>> boxes;
  const auto recorded = platform::backend().field_changed;
  platform::backend().field_changed = [&](const platform::Dialog_Store& d, const platform::Field& f) {
    if (d.id == 119 && f.id == 1032) captions.push_back(f.text);
    if (d.id == 119 && (f.id == 1040 || f.id == 1042 || f.id == 1044)) boxes[f.id] = {f.int_value, f.state};
    if (recorded) recorded(d, f);
  };
  ShowProfile_Config(G);
  platform::backend().field_changed = recorded;
  ASSERT_FALSE(captions.empty());
  EXPECT_EQ(captions.back(), "File PRF loaded : calc.prf ");
  EXPECT_EQ(boxes[1040], std::make_pair(1, int(platform::Field_Enabled)));
  EXPECT_EQ(boxes[1042], std::make_pair(0, int(platform::Field_Enabled)));
  EXPECT_EQ(boxes[1044], std::make_pair(1, int(platform::Field_Enabled)));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

TEST(DisplaySelection, PlayerRepeatsOrStopsAndRestoresWhatWasShown) {
  Session session("play", platform::Script{}
                              .push(147, 1348)
                              .timer(1)
                              .timer(1)
                              .timer(1)
                              .change(147, 1353, "0")  // auto repeat off
                              .timer(1)  // the end of the run: halted on frame 2
                              .change(147, 1347, "2")
                              .push(147, 1348)
                              .change(147, 1347, "40")
                              .push(147, 1351));
  Graviel2006_Job& G = session.G;
  load(G, 2);
  G.Store.ProfileShown[1] = false;
  G.Preferences.DisplayPreferences.ProfileStyles[1].LineColour = 4242;
  Play_Profiles(G);
  EXPECT_EQ(frames(), (std::vector<int>{1, 2, 1, 2, 2}));
  EXPECT_TRUE(G.Store.ProfileShown[0]);
  EXPECT_FALSE(G.Store.ProfileShown[1]);
  EXPECT_EQ(G.Preferences.DisplayPreferences.ProfileStyles[1].LineColour, 4242);
  std::vector<std::string> starts;
  for (const auto& r : platform::Scripted.of("timer"))
    if (r.detail.rfind("start", 0) == 0) starts.push_back(r.detail);
  EXPECT_EQ(starts, (std::vector<std::string>{"start 1 1000ms repeat", "start 1 5000ms repeat", "start 1 250ms repeat"}));
}

TEST(DisplaySelection, StepInReverseFromTheFirstFrameGoesToTheLast) {
  Session session("play_reverse", platform::Script{}.change(147, 1355, "1").push(147, 1354).push(147, 1354).push(147, 1351));
  Graviel2006_Job& G = session.G;
  load(G, 3);
  // The dialog current before the player is current again after it.
  ASSERT_TRUE(pull_kit::WDialogLoad(119));
  Play_Profiles(G);
  EXPECT_EQ(frames(), (std::vector<int>{1, 3, 2}));
  ASSERT_NE(pull_kit::Current_Dialog(), nullptr);
  EXPECT_EQ(pull_kit::Current_Dialog()->id, 119);
  pull_kit::WDialogUnload(119);
}

// "Playing" is an item of the main menu's "Options".
TEST(DisplaySelection, PlayingStandsInTheOptionsMenu) {
  Session session("play_menu");
  std::map<std::string, std::vector<int>> popups;
  for (const platform::Menu_Item& p : platform::Resources.menus.at(30001).items)
    for (const platform::Menu_Item& i : p.items) popups[p.text].push_back(i.id);
  EXPECT_EQ(std::count(popups["Options"].begin(), popups["Options"].end(), 40158), 1);
  EXPECT_EQ(std::count(popups["Tools"].begin(), popups["Tools"].end(), 40158), 0);
}

// The dialog's cancel key (the kit's Cancel, button 2) closes the player as Exit does: the
// shown profiles are restored.
TEST(DisplaySelection, TheCancelKeyClosesThePlayer) {
  platform::Event cancel;
  cancel.type = platform::Event_Push_Button, cancel.value = 2, cancel.dialog = 147;
  Session session("play_cancel", platform::Script{}.push(147, 1354).event(cancel));
  Graviel2006_Job& G = session.G;
  load(G, 2);
  G.Store.ProfileShown[0] = false;
  Play_Profiles(G);
  EXPECT_EQ(frames(), (std::vector<int>{1, 2}));
  EXPECT_FALSE(G.Store.ProfileShown[0]);
  EXPECT_TRUE(G.Store.ProfileShown[1]);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A file name shows without its trailing blanks (a leading one stays) in the grid of "GRAPH SHOW"
// and in the player's "Profile :" field.
TEST(DisplaySelection, NamesLoseTheirTrailingBlanksOnly) {
  Session session("show_names", platform::Script{}.push(119, 2).push(147, 1351));
  Graviel2006_Job& G = session.G;
  load(G, 2);
  Slot(G, 1).display.file_name = " p1.dat  ";
  ShowProfile_Config(G);
  Play_Profiles(G);
  std::vector<std::string> cells, fields;
  for (const auto& r : platform::Scripted.of("cell")) cells.push_back(r.detail);
  for (const auto& r : platform::Scripted.of("field")) fields.push_back(r.detail);
  EXPECT_NE(std::find(cells.begin(), cells.end(), "119/1033(1,1)= p1.dat"), cells.end());
  EXPECT_NE(std::find(fields.begin(), fields.end(), "147/1315= p1.dat"), fields.end());
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// The slowest position of the trackbar, 1, gives one frame every 10000 ms.
TEST(DisplaySelection, SpeedOneGivesTenSecondsAFrame) {
  Session session("play_speed1", platform::Script{}.change(147, 1347, "1").push(147, 1348).push(147, 1351));
  Graviel2006_Job& G = session.G;
  load(G, 2);
  Play_Profiles(G);
  std::vector<std::string> starts;
  for (const auto& r : platform::Scripted.of("timer"))
    if (r.detail.rfind("start", 0) == 0) starts.push_back(r.detail);
  EXPECT_EQ(starts, (std::vector<std::string>{"start 1 10000ms repeat"}));
}

// A trackbar position of 0 would divide the delay by zero: the player keeps its speed.
TEST(DisplaySelection, ATrackbarPositionOfZeroKeepsTheSpeed) {
  Session session("play_speed0", platform::Script{}.push(147, 1348).change(147, 1347, "0").push(147, 1351));
  Graviel2006_Job& G = session.G;
  load(G, 2);
  Play_Profiles(G);
  std::vector<std::string> starts;
  for (const auto& r : platform::Scripted.of("timer"))
    if (r.detail.rfind("start", 0) == 0) starts.push_back(r.detail);
  EXPECT_EQ(starts, (std::vector<std::string>{"start 1 1000ms repeat"}));
}

}  // namespace
}  // namespace graviel2006::testing
