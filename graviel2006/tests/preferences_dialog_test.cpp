// The preferences dialog through the scripted backend: an environment text, the fill-colour
// count and its standard palette applied, saved and read back by the preferences reader.
#include <map>

#include "graviel2006/dialogs/preferences_dialog.h"
#include "graviel2006_test_support.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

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
  Graviel2006_Job& G = session.G;
  Set_Default_Preferences(G);
  G.Config.UseInternalEditor = true;
  Preferences_Dialog(G);
  EXPECT_EQ(G.Config.BrowserCommand, "mybrowser --new");
  EXPECT_FALSE(G.Config.UseInternalEditor);  // the check box acts at once
  EXPECT_EQ(G.Preferences.DisplayPreferences.FillColourCount, 8);
  EXPECT_EQ(G.Preferences.DisplayPreferences.ContourTitle, "Series map");
  const std::array<int, 3> second = {255, 255, 0};
  EXPECT_EQ(G.Preferences.DisplayPreferences.FillColours[1], second[0] + 256 * second[1] + 65536 * second[2]);
  EXPECT_EQ(G.Preferences.DisplayPreferences.FillColours[7], 255);
  // The file written is read back to the same values.
  const Display_Preferences saved = G.Preferences.DisplayPreferences;
  Set_Default_Preferences(G);
  G.Preferences.DisplayPreferences.FillColourCount = 20;
  bool error = true;
  std::string message;
  Read_Preferences(G, Preferences_Path(G), error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(G.Config.BrowserCommand, "mybrowser --new");
  EXPECT_EQ(G.Preferences.DisplayPreferences.FillColours, saved.FillColours);
  EXPECT_EQ(G.Preferences.DisplayPreferences.FillColourCount, 8);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// With the excluded regions matched to the frame's foreground, a foreground chosen passes to
// them; a cancelled selector changes nothing.
TEST(PreferencesDialog, ForegroundButtonMatchesTheExcludedRegionsOnlyWhenChosen) {
  const int red = 255, blue = 255 * 65536, green = 256 * 200;
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel);
    platform::Script script = platform::Script{}.push(111, 1060);
    if (cancel) script.cancel_colour();
    else script.colour(green);
    Session session("prefs_excl", script.push(115, 1).push(115, 2));
    Graviel2006_Job& G = session.G;
    Set_Default_Preferences(G);
    Display_Preferences& d = G.Preferences.DisplayPreferences;
    d.ExclMatchFore = true, d.FrameForeColour = blue, d.ExclColour = red;
    Preferences_Dialog(G);
    EXPECT_EQ(d.ExclColour, cancel ? red : green);
    EXPECT_EQ(d.FrameForeColour, cancel ? blue : green);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
  }
}

// The PRF tab names the active profile as its record holds it (leading blanks kept) and tests
// the kind's first ten characters without their trailing blanks only.
TEST(PreferencesDialog, PrfTabShowsTheActiveProfileAndItsKind) {
  const struct {
    const char* kind;
    bool mono;
  } cases[] = {{"MONO", true}, {"MONO      DATA", true}, {" MONO", false}, {"XRAY", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Session session("prefs_prf_tab", {}, false);
    Graviel2006_Job& G = session.G;
    Set_Default_Preferences(G);
    G.Store.nperfiles = 14, G.Store.ProfilePRFloaded = true, G.Store.ProfilePRFactive = 14;
    Slot(G, 14).display.file_name = "  run7.prf";
    Slot(G, 14).display.kind = c.kind;
    G.Preferences_Dialog.Working_Prefs = G.Preferences.DisplayPreferences;
    pull_kit::WDialogLoad(115);
    PutFieldSubD_Pref_PRF(G);
    const platform::Dialog_Store& d = *platform::loaded_dialog(117);
    EXPECT_EQ(d.field(1241)->text, "  run7.prf");
    EXPECT_EQ(d.field(1240)->text, "    2");
    for (int f : {1243, 1242, 1249, 1248})
      EXPECT_EQ(d.field(f)->state, c.mono ? platform::Field_Disabled : platform::Field_Enabled) << f;
  }
}

}  // namespace
}  // namespace graviel2006::testing

namespace graviel2006::testing {
namespace {

// "Apply" takes each environment text as its field holds it, leading blanks too, cut to the
// setting's width.
TEST(PreferencesDialog, ApplyTakesTheEnvironmentTextsAsTyped) {
  Session session("prefs_env_texts", platform::Script{}
                                         .change(118, 1232, "  /opt/suite")
                                         .change(118, 1576, " " + std::string(40, 'p'))
                                         .push(115, 1)
                                         .push(115, 2));
  Graviel2006_Job& G = session.G;
  Set_Default_Preferences(G);
  Preferences_Dialog(G);
  EXPECT_EQ(G.Config.SuiteDir, "  /opt/suite");
  EXPECT_EQ(G.Config.ConsolePrefix, " " + std::string(29, 'p'));
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A folder or program chosen or typed for a setting with a selector is kept whole, past the
// setting's width: cut, the launches would start another program than the one set.
TEST(PreferencesDialog, ChosenAndTypedProgramPathsAreKeptWhole) {
  const std::string program = "/opt/crystallography/suite/bin/" + std::string(20, 'r') + "/tavrelw";
  const std::string browser = "/opt/" + std::string(200, 'b') + "/firefox";
  Session session("prefs_env_paths", platform::Script{}
                                         .push(118, 1564)
                                         .file(program)
                                         .change(118, 1234, browser)
                                         .push(115, 1)
                                         .push(115, 2));
  Graviel2006_Job& G = session.G;
  Set_Default_Preferences(G);
  ASSERT_GT(program.size(), 30u);
  Preferences_Dialog(G);
  EXPECT_EQ(G.Config.SuiteExeName, program);
  EXPECT_EQ(G.Config.BrowserCommand, browser);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// "Apply" with no profile loaded still takes the extent of the loaded profiles: over none, the
// x range is left empty (first above last), and the plot is redrawn without a fault.
TEST(PreferencesDialog, ApplyWithNoProfileTakesTheEmptyExtent) {
  Session session("prefs_apply_empty", platform::Script{}.push(115, 1).push(115, 2));
  Graviel2006_Job& G = session.G;
  Set_Default_Preferences(G);
  ASSERT_EQ(G.Store.nperfiles, 0);
  ASSERT_EQ(G.Store.Plot_Mode, "none");
  Preferences_Dialog(G);
  EXPECT_GT(G.View.Limits.GlobalXmin, G.View.Limits.GlobalXmax);
  EXPECT_GT(G.View.Limits.PlotXmin, G.View.Limits.PlotXmax);
  EXPECT_EQ(session.errors().size(), 0u);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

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
  Graviel2006_Job& G = session.G;
  Set_Default_Preferences(G);
  const int row2_marker = G.Preferences.DisplayPreferences.ProfileStyles[1].MarkerColour;
  Preferences_Dialog(G);
  EXPECT_EQ(G.Preferences.DisplayPreferences.ProfileStyles[1].LineStyle, -1);
  for (std::size_t r = 0; r < 12; ++r) {
    EXPECT_EQ(G.Preferences.DisplayPreferences.ProfileStyles[r].MarkerType, 3) << r;  // the entry after "-none-" and "circle"
    EXPECT_EQ(G.Preferences.DisplayPreferences.ProfileStyles[r].LineColour, green) << r;
  }
  EXPECT_EQ(G.Preferences.DisplayPreferences.ProfileStyles[0].MarkerColour, green);      // matched: follows the line colour
  EXPECT_EQ(G.Preferences.DisplayPreferences.ProfileStyles[1].MarkerColour, row2_marker);  // not matched: keeps its own
  EXPECT_EQ(G.Preferences.DisplayPreferences.ProfileStyles[0].MarkerSize, 9);
  EXPECT_FALSE(G.Preferences.DisplayPreferences.HideNegative);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

}  // namespace
}  // namespace graviel2006::testing

namespace graviel2006::testing {
namespace {

TEST(PreferencesDialog, ApplyAfterAZoomShowsTheWholeExtentOfTheProfiles) {
  Session session("prefs_apply_zoom", platform::Script{}.push(115, 1).push(115, 2));
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 2; ++k) {
    Profile_Slot& s = Slot(G, k);
    for (int i = 0; i <= 100; ++i) s.pattern.x.push_back(10.0 + i), s.pattern.y.push_back(i == 50 ? 5000.0 : 100.0 * k);
    s.pattern.npts = 101;
    s.pattern.xmin = 10, s.pattern.xmax = 110, s.pattern.ymin = 100.0 * k, s.pattern.ymax = 5000;
    s.pattern.scat_var = "2theta";
    s.display.file_name = "p" + std::to_string(k) + ".dat";
  }
  G.Store.nperfiles = 2;
  G.Store.xspace = "2theta";
  Plot_ReMake(G);
  const Plot_Limits full = G.View.Limits;
  // A zoom onto the flat part, below the peak at x = 60.
  G.View.Limits.PlotXmin = 20, G.View.Limits.PlotXmax = 30, G.View.Limits.PlotYmin = 90, G.View.Limits.PlotYmax = 250;
  Preferences_Dialog(G);
  EXPECT_DOUBLE_EQ(G.View.Limits.PlotXmin, full.PlotXmin);
  EXPECT_DOUBLE_EQ(G.View.Limits.PlotXmax, full.PlotXmax);
  EXPECT_GT(G.View.Limits.PlotYmax, 5000.0);  // the peak stands inside the window
  EXPECT_LT(G.View.Limits.PlotYmin, 100.0);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

}  // namespace
}  // namespace graviel2006::testing

namespace graviel2006::testing {
namespace {

// How often the swatches of every tab were set, in a dialog left at once with or without an
// expose message first.
std::map<std::string, int> swatch_puts(bool expose) {
  platform::Script script;
  if (expose) script.event(platform::Event{platform::Event_Expose, 0, 0});
  Session session(expose ? "prefs_expose" : "prefs_no_expose", script.push(115, 2));
  Set_Default_Preferences(session.G);
  Preferences_Dialog(session.G);
  std::map<std::string, int> puts;
  for (const platform::Record& r : platform::Scripted.of("field"))
    for (const char* swatch : {"116/1107=", "116/1110=", "111/1057=", "112/1073=", "114/1061=", "117/1251=",
                               "117/1399=", "125/1273=", "125/1444=", "113/1069="})
      if (r.detail.rfind(swatch, 0) == 0) ++puts[swatch];
  return puts;
}

// A close request ends the dialog, whichever window it comes from; nothing is applied.
TEST(PreferencesDialog, ACloseRequestEndsTheDialog) {
  Session session("prefs_close", platform::Script{}.change(125, 1286, "Not applied").event(platform::Event{platform::Event_Close_Request, 0, 0}));
  Set_Default_Preferences(session.G);
  const std::string title = session.G.Preferences.DisplayPreferences.ContourTitle;
  Preferences_Dialog(session.G);
  EXPECT_EQ(session.G.Preferences.DisplayPreferences.ContourTitle, title);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// The "Close" of the HKL Gen window, open beside the dialog, does not end it: the edits typed
// here stay, and "Apply" takes them.
TEST(PreferencesDialog, AnotherWindowsCloseButtonLeavesTheEditsInPlace) {
  Session session("prefs_other_close", platform::Script{}
                                           .change(125, 1286, "Typed here")
                                           .push(156, 2)
                                           .push(115, 1)
                                           .push(115, 2));
  Set_Default_Preferences(session.G);
  pull_kit::WDialogLoad(156);
  pull_kit::WDialogSelect(156);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modeless);
  Preferences_Dialog(session.G);
  EXPECT_EQ(session.G.Preferences.DisplayPreferences.ContourTitle, "Typed here");
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  pull_kit::WDialogUnload(156);
}

TEST(PreferencesDialog, AnExposeRepaintsTheSwatchesOfEveryTab) {
  const std::map<std::string, int> before = swatch_puts(false), after = swatch_puts(true);
  ASSERT_EQ(after.size(), 10u);
  for (const auto& [swatch, count] : after) {
    const auto b = before.find(swatch);
    EXPECT_EQ(count, (b == before.end() ? 0 : b->second) + 1) << swatch;
  }
}

}  // namespace
}  // namespace graviel2006::testing

namespace graviel2006::testing {
namespace {

// The page the dialog opens on, by the plot mode, a loaded PRF profile and an open Quick View
// window (pages in the order of the tab control: 118, 111, 112, 114, 116, 117, 113, 125).
TEST(PreferencesDialog, TheFirstPageFollowsThePlotMode) {
  const std::vector<int> pages = {118, 111, 112, 114, 116, 117, 113, 125};
  const struct {
    const char* mode;
    bool prf, quick_view;
    int page;
  } cases[] = {{"none", false, false, 118},           {"single", false, false, 111},
               {"multi", true, false, 117},           {"graph2dcontour", false, false, 125},
               {"graph_2dcontour", false, false, 125}, {"graph3d", false, false, 112},
               {"graph3dsurf", false, false, 114},     {"graph3dsurf", false, true, 113},
               {"single", true, true, 113},           {"calculation", true, false, 118}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.prf ? " prf" : "") + (c.quick_view ? " quick view" : ""));
    Session session("prefs_first_page", platform::Script{}.push(115, 2));
    Graviel2006_Job& G = session.G;
    Set_Default_Preferences(G);
    G.Store.Plot_Mode = c.mode;
    if (c.prf) G.Store.nperfiles = 1, G.Store.ProfilePRFloaded = true, G.Store.ProfilePRFactive = 1;
    G.Quick_View.QuickViewOpen = c.quick_view;
    Preferences_Dialog(G);
    std::string shown = "1";  // the control's first page unless another is chosen
    for (const platform::Record& r : platform::Scripted.of("field"))
      if (r.detail.rfind("115/1075=", 0) == 0) shown = r.detail.substr(9);
    EXPECT_EQ(pages.at(static_cast<std::size_t>(std::stoi(shown) - 1)), c.page);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
  }
}

}  // namespace
}  // namespace graviel2006::testing

namespace graviel2006::testing {
namespace {

// The contour tab when the dialog opens: the record's contour levels clamped and kept so, the
// fill colours beyond the count grey with their buttons disabled; "Palette A" of 20 colours.
TEST(PreferencesDialog, ContourTabLevelsFillCountAndPaletteA) {
  Session session("prefs_contour_tab", {}, false);
  Graviel2006_Job& G = session.G;
  Set_Default_Preferences(G);
  G.Preferences.DisplayPreferences.ContourLevels = 60;
  G.Preferences.DisplayPreferences.FillColourCount = 6;  // shown as 4
  pull_kit::WDialogLoad(115);
  Fill_Preferences_Dialog(G);
  EXPECT_EQ(G.Preferences.DisplayPreferences.ContourLevels, 50);
  const platform::Dialog_Store& d = *platform::loaded_dialog(125);
  EXPECT_EQ(d.field(1484)->int_value, 50);
  EXPECT_EQ(d.field(1442)->int_value, 1);
  const int grey = 192 + 256 * 192 + 65536 * 192;
  for (int k = 1; k <= 20; ++k) {
    EXPECT_EQ(d.field(1463 + k)->state, k <= 4 ? platform::Field_Enabled : platform::Field_Disabled) << k;
    EXPECT_EQ(d.field(1443 + k)->parts.back == grey, k > 4) << k;
  }
  G.Preferences_Dialog.Working_Prefs.FillColourCount = 20;
  Set_Palette_A(G);
  const int red = 255;
  for (int k : {16, 20}) EXPECT_EQ(G.Preferences_Dialog.Working_Prefs.FillColours[static_cast<std::size_t>(k - 1)], red) << k;
  EXPECT_EQ(G.Preferences_Dialog.Working_Prefs.FillColours[13], 255 + 65536 * 137);  // colour 14
}

// The "All" style line: "DotDotDash" sets style 4 in every row and refills the rows with six
// styles; "-None-" disables every row's pitch and the "All" pitch.
TEST(PreferencesDialog, TheAllStyleLineSetsEveryRow) {
  for (const int entry : {7, 2}) {
    SCOPED_TRACE(entry);
    Session session("prefs_all_style", {}, false);
    Graviel2006_Job& G = session.G;
    Set_Default_Preferences(G);
    pull_kit::WDialogLoad(115);
    Fill_Preferences_Dialog(G);
    pull_kit::WDialogSelect(116);
    pull_kit::WDialogPutOption(1189, entry);
    Pref_Field_Changed(G, 1189, 1189);
    const platform::Dialog_Store& d = *platform::loaded_dialog(116);
    for (int r = 0; r < 12; ++r)
      EXPECT_EQ(G.Preferences_Dialog.Working_Prefs.ProfileStyles[static_cast<std::size_t>(r)].LineStyle, entry - 3) << r;
    for (int style : {1108, 1205, 1186 - 6}) {
      EXPECT_EQ(d.field(style)->items.size(), 6u) << style;
      EXPECT_EQ(d.field(style)->int_value, entry - 1) << style;
    }
    for (int pitch : {1109, 1209, 1181, 1190})
      EXPECT_EQ(d.field(pitch)->state, entry == 2 ? platform::Field_Disabled : platform::Field_Enabled) << pitch;
    EXPECT_EQ(d.field(1189)->int_value, 1);
  }
}

}  // namespace
}  // namespace graviel2006::testing
