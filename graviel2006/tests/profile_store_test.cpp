// Record operations of the profile store: deep copies, the slot sort and the trimming of arrays.
#include <memory>

#include "graviel2006_test_support.h"
#include "graviel2006/io/data_files.h"
#include "platform/core/backend.h"
#include "platform/core/dialogs.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

std::vector<std::string> names(Graviel2006_Job& G) {
  std::vector<std::string> out;
  for (int i = 1; i <= G.Store.nperfiles; ++i) out.push_back(Slot(G, i).display.file_name);
  return out;
}

TEST(ProfileStore, SortingOrdersTheSlotsAndKeepsEqualKeysInOrder) {
  Session session("store_sort", {}, false);
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 4; ++k) Slot(G, k).display.file_name = "p" + std::to_string(k), Slot(G, k).pattern.y = {double(k)};
  G.Store.nperfiles = 4;
  std::vector<double> key{3, 1, 2, 1};
  for (int mode : {0, 3}) {
    Sort_Profile_Slots(G, mode, key);
    EXPECT_EQ(names(G), (std::vector<std::string>{"p1", "p2", "p3", "p4"})) << mode;
  }
  Sort_Profile_Slots(G, 1, key);
  EXPECT_EQ(names(G), (std::vector<std::string>{"p2", "p4", "p3", "p1"}));
  EXPECT_EQ(key, (std::vector<double>{1, 1, 2, 3}));
  EXPECT_DOUBLE_EQ(Slot(G, 1).pattern.y[0], 2.0);  // the pattern moves with its record
  Sort_Profile_Slots(G, 2, key);
  EXPECT_EQ(names(G), (std::vector<std::string>{"p1", "p3", "p2", "p4"}));
}

TEST(ProfileStore, CopiesShareNothingAndTrimmingKeepsTheFirstPoints) {
  Session session("store_copy", {}, false);
  Diffraction_Pattern a;
  a.npts = 4000;
  for (int i = 0; i < 5000; ++i) a.x.push_back(i), a.y.push_back(2.0 * i);
  Diffraction_Pattern b;
  Copy_Pattern(a, b);
  a.y[10] = -1;
  EXPECT_DOUBLE_EQ(b.y[10], 20.0);
  Resize_Pattern_Arrays(b);
  EXPECT_EQ(b.x.size(), 4000u);
  EXPECT_EQ(b.y.size(), 4000u);
  EXPECT_TRUE(b.ycalc.empty());  // an array not present stays absent
  EXPECT_DOUBLE_EQ(b.y[3999], 7998.0);
}

// A reset slot keeps nothing of the profile it held: a reader that writes only what its file
// gives would otherwise pass the old temperature, monitor and step to the new profile.
TEST(ProfileStore, AResetSlotKeepsNoValueOfItsFormerProfile) {
  Session session("store_reset", {}, false);
  Diffraction_Pattern p;
  p.title = "old", p.npts = 3, p.x = {1, 2, 3}, p.y = {4, 5, 6};
  p.t_sample = 300, p.monitor = 1e5, p.step = 0.05, p.constant_step = true;
  Init_Pattern(p);
  EXPECT_EQ(p.npts, 0);
  EXPECT_TRUE(p.x.empty());
  EXPECT_DOUBLE_EQ(p.t_sample, 0.0);
  EXPECT_DOUBLE_EQ(p.monitor, 0.0);
  EXPECT_DOUBLE_EQ(p.step, 0.0);
  EXPECT_FALSE(p.constant_step);
}

// A point count above the arrays' size gives zeros after the values they hold, never a read past
// their end.
TEST(ProfileStore, TrimmingToMorePointsThanHeldPadsWithZeros) {
  Session session("store_trim_up", {}, false);
  Diffraction_Pattern p;
  p.npts = 5;
  p.x = {1, 2, 3};
  p.y = {4, 5, 6};
  Resize_Pattern_Arrays(p);
  EXPECT_EQ(p.x, (std::vector<double>{1, 2, 3, 0, 0}));
  EXPECT_EQ(p.y, (std::vector<double>{4, 5, 6, 0, 0}));
  EXPECT_TRUE(p.ycalc.empty());
}

// A reset also forgets the generated reflections and unloads the HKL generator and the clipboard
// dialogs that are loaded; the Quick View excluded-region switch is on again.
TEST(ProfileStore, ResetUnloadsTheGeneratorAndClipboardDialogs) {
  Session session("store_reset");
  Graviel2006_Job& G = session.G;
  for (bool loaded : {true, false}) {
    if (loaded) {
      ASSERT_TRUE(pull_kit::WDialogLoad(156));
      ASSERT_TRUE(pull_kit::WDialogLoad(128));
    }
    G.Reflection_Generator.HKLGenShown = G.Mouse_Modes.ClipBoardShown = loaded;
    G.Reflection_Generator.GenRefl = {{25, 500, " 1 0 0"}};
    G.Reflection_Generator.NGenRefl = 1;
    G.Preferences.DisplayPreferences.QuickViewShowExcl = false;
    G.Quick_View.QuickViewOpen = true;
    Close_All_Profiles(G);
    EXPECT_FALSE(G.Quick_View.QuickViewOpen);
    EXPECT_EQ(G.Reflection_Generator.NGenRefl, 0);
    EXPECT_TRUE(G.Reflection_Generator.GenRefl.empty());
    EXPECT_FALSE(G.Reflection_Generator.HKLGenShown);
    EXPECT_FALSE(G.Mouse_Modes.ClipBoardShown);
    EXPECT_TRUE(G.Preferences.DisplayPreferences.QuickViewShowExcl);
    EXPECT_EQ(platform::loaded_dialog(156), nullptr) << loaded;
    EXPECT_EQ(platform::loaded_dialog(128), nullptr) << loaded;
  }
}

// A reset while the Quick View window is open: the window still gets its own events (here its
// close request) by its number.
TEST(ProfileStore, QuickViewWindowStillClosesAfterAReset) {
  Session session("store_reset_qv", platform::Script{}
                                        .menu(40030)
                                        .menu(Cmd::Reset)
                                        .event(platform::Event{platform::Event_Close_Request, 0})
                                        .menu(Cmd::Exit)
                                        .box());
  Graviel2006_Job& G = session.G;
  platform::Scripted.script.steps[2].event.window = 1;  // the Quick View window, the first child
  EXPECT_EQ(Message_Loop(G), 0);
  EXPECT_EQ(G.Quick_View.QuickViewWindow, 1);
  EXPECT_EQ(platform::window(1), nullptr);
  EXPECT_FALSE(G.Quick_View.QuickViewOpen);
}

// Two jobs side by side: loading, settings and closing in one leave the other as it was.
TEST(Graviel2006Job, TwoJobsSideBySideKeepTheirOwnData) {
  Session session("two_jobs");
  Graviel2006_Job& a = session.G;
  const auto other = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& b = *other;
  std::string series = "Series\n";
  for (int i = 0; i < 50; ++i) series += std::to_string(10.0 + 0.1 * i) + " " + std::to_string(100 + i) + " 10\n";
  write_file(session.dir / "a.xys", series);
  Open_Data_Files(a, (session.dir / "a.xys").string());
  ASSERT_EQ(a.Store.nperfiles, 1);
  EXPECT_EQ(b.Store.nperfiles, 0);
  EXPECT_TRUE(b.Store.Profiles.empty());
  EXPECT_EQ(b.Store.Plot_Mode, "none");
  b.Peak_Search.peak_threshold = 0.5;
  b.Preferences.DisplayPreferences.ContourType = 5;
  b.Reflection_Generator.GenSpaceGroup = "F m -3 m";
  b.Config.CurrentPcrFile = "other.pcr";
  Close_All_Profiles(b);
  EXPECT_EQ(a.Store.nperfiles, 1);
  EXPECT_EQ(Slot(a, 1).pattern.npts, 50);
  EXPECT_DOUBLE_EQ(a.Peak_Search.peak_threshold, 0.02);
  EXPECT_NE(a.Preferences.DisplayPreferences.ContourType, 5);
  EXPECT_EQ(a.Reflection_Generator.GenSpaceGroup, "P b m n");
  EXPECT_TRUE(a.Config.CurrentPcrFile.empty());
}

}  // namespace
}  // namespace graviel2006::testing
