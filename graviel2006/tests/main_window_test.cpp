// The main window's dispatch: navigation of the visible window, mouse messages by plot mode,
// copying a profile, the selection modes of the Calculations menu and the consistency stops.
#include <memory>
#include <map>
#include <set>

#include "graviel2006/dialogs/calculation_commands.h"
#include "graviel2006/io/background_points.h"
#include "graviel2006/dialogs/indexing_inputs.h"
#include "graviel2006_test_support.h"
#include "platform/core/toolbar.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

void load_profiles(Graviel2006_Job& G, int n) {
  for (int k = 1; k <= n; ++k) {
    Profile_Slot& s = Slot(G, k);
    for (int i = 0; i <= 100; ++i) s.pattern.x.push_back(10.0 + i), s.pattern.y.push_back(100.0 * k + i);
    s.pattern.npts = 101;
    s.pattern.xmin = 10, s.pattern.xmax = 110, s.pattern.ymin = 100.0 * k, s.pattern.ymax = 100.0 * k + 100;
    s.pattern.scat_var = "2theta";
    s.pattern.title = "pattern";
    s.display.file_name = "p" + std::to_string(k) + ".dat";
    s.display.kind = "DATA      XYSIGMA";
  }
  G.Store.nperfiles = n;
  G.Store.xspace = "2theta";
  Plot_ReMake(G);
}

void load_two(Graviel2006_Job& G) { load_profiles(G, 2); }

TEST(MainWindow, NavigationMovesTheWindowAndComesBack) {
  Session session("nav");
  Graviel2006_Job& G = session.G;
  load_two(G);
  ASSERT_EQ(G.Store.Plot_Mode, "multi");
  const Plot_Limits start = G.View.Limits;
  const double w = start.PlotXmax - start.PlotXmin, h = start.PlotYmax - start.PlotYmin;
  Ihand_WinRoot(G, platform::Event_Menu, 40106);  // Left
  EXPECT_NEAR(G.View.Limits.PlotXmin, start.PlotXmin - 0.1 * w, 1e-9);
  Ihand_WinRoot(G, platform::Event_Menu, 40109);  // Right
  EXPECT_NEAR(G.View.Limits.PlotXmin, start.PlotXmin, 1e-9);
  EXPECT_NEAR(G.View.Limits.PlotXmax, start.PlotXmax, 1e-9);
  Ihand_WinRoot(G, platform::Event_Menu, 40137);  // Expand: 5 % in from each side
  EXPECT_NEAR(G.View.Limits.PlotXmin, start.PlotXmin + 0.05 * w, 1e-9);
  EXPECT_NEAR(G.View.Limits.PlotXmax, start.PlotXmax - 0.05 * w, 1e-9);
  const double narrowed = G.View.Limits.PlotXmax - G.View.Limits.PlotXmin;
  Ihand_WinRoot(G, platform::Event_Menu, 40133);  // All left keeps the width
  EXPECT_DOUBLE_EQ(G.View.Limits.PlotXmin, G.View.Limits.GlobalXmin);
  EXPECT_NEAR(G.View.Limits.PlotXmax, G.View.Limits.GlobalXmin + narrowed, 1e-9);
  Ihand_WinRoot(G, platform::Event_Menu, 40116);  // and so does all right
  EXPECT_DOUBLE_EQ(G.View.Limits.PlotXmax, G.View.Limits.GlobalXmax);
  EXPECT_NEAR(G.View.Limits.PlotXmin, G.View.Limits.GlobalXmax - narrowed, 1e-9);
  Ihand_WinRoot(G, platform::Event_Menu, 40118);  // Go up
  EXPECT_NEAR(G.View.Limits.PlotYmin, start.PlotYmin - 0.05 * h, 1e-9);
  Ihand_WinRoot(G, platform::Event_Menu, 40119);
  EXPECT_NEAR(G.View.Limits.PlotYmin, start.PlotYmin, 1e-9);
}

TEST(MainWindow, NavigationOutsideTheTwoDimensionalPlotsStopsTheProgram) {
  Session session("nav_fault", platform::Script{}.box());
  Graviel2006_Job& G = session.G;
  load_two(G);
  Set_Menus_Graph3D(G);
  EXPECT_THROW(Ihand_WinRoot(G, platform::Event_Menu, 40106), platform::Scripted_Stop);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"/Fault: /lgrav_win_root/ihand_winroot/035 Op. not permitted"}));
}

// The generic graphs are reached from every plot mode; coming back from them in a 3-D or
// contour plot rebuilds the 2-D plot of the profiles instead of stopping the program.
TEST(MainWindow, GenericGraphsFromAThreeDimensionalPlotComeBackToTheProfiles) {
  for (const char* mode : {"graph3d", "graph2dcontour", "graph3dsurf"}) {
    SCOPED_TRACE(mode);
    Session session("generic_from_3d", platform::Script{}.event(platform::Event{platform::Event_Menu, 40205, 1}));
    Graviel2006_Job& G = session.G;
    load_two(G);
    G.Store.Plot_Mode = mode;
    EXPECT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40179));
    EXPECT_TRUE(session.errors().empty());
    EXPECT_EQ(G.Store.nperfiles, 2);
    EXPECT_EQ(G.Store.Plot_Mode, "multi");
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
  }
}

TEST(MainWindow, MouseInModeNoneChangesNothingAndMouseModesAreSetByTheirCommands) {
  Session session("mouse");
  Graviel2006_Job& G = session.G;
  const Plot_Limits before = G.View.Limits;
  Ihand_WinRoot(G, platform::Event_Mouse_Down, 1, 300, 300);
  Ihand_WinRoot(G, platform::Event_Mouse_Move, 0, 400, 300);
  EXPECT_EQ(G.View.Limits.PlotXmin, before.PlotXmin);
  EXPECT_EQ(G.Store.Plot_Mode, "none");
  load_two(G);
  Ihand_WinRoot(G, platform::Event_Menu, 40105);
  EXPECT_EQ(G.Store.MoveMode, 1);
  EXPECT_EQ(platform::Cursor_Shape, platform::Cursor_Drag);  // shifting the profiles by hand
  Ihand_WinRoot(G, platform::Event_Menu, 40113);
  EXPECT_EQ(G.Store.MoveMode, 0);
  EXPECT_EQ(platform::Cursor_Shape, platform::Cursor_Arrow);
  Ihand_WinRoot(G, platform::Event_Menu, 40105);
  Set_Menus_Multi(G);  // every plot state comes back to the arrow
  EXPECT_EQ(platform::Cursor_Shape, platform::Cursor_Arrow);
  // The main window's bar: five parts, the plot mode in the fifth.
  const auto& bar = platform::window(0)->status_parts;
  ASSERT_EQ(bar.size(), 5u);
  EXPECT_EQ(platform::Scripted.of("status-parts").at(0).detail, "0 4500/0 1500/0 1500/0 1500/0 -1/0");
  EXPECT_EQ(bar[4].text, "multi");
  Ihand_WinRoot(G, platform::Event_Menu, 40110);
  EXPECT_EQ(G.Store.MoveMode, 2);
  const bool target = G.Store.ViewTargetCentre;
  Ihand_WinRoot(G, platform::Event_Menu, 40111);
  EXPECT_NE(G.Store.ViewTargetCentre, target);
  EXPECT_EQ(platform::Resources.menus.at(30001).item(40111)->checked, G.Store.ViewTargetCentre);
}

// A recent file taken from a 3-D or contour plot goes back to the profile plot, keeping what is
// loaded, instead of stopping the program.
TEST(MainWindow, ARemakeFromTheGraphModesKeepsTheProfiles) {
  for (const char* mode : {"graph3d", "graph2dcontour", "graph3dsurf"}) {
    Session session(std::string("recent_") + mode, platform::Script{}.box());
    Graviel2006_Job& G = session.G;
    load_two(G);
    G.Store.Plot_Mode = mode;
    G.Config.Recent_Files[0] = "-";
    EXPECT_NO_THROW(Ihand_WinRoot(G, platform::Event_Menu, 40038)) << mode;
    EXPECT_EQ(G.Store.nperfiles, 2) << mode;
    EXPECT_EQ(G.Store.Plot_Mode, "multi") << mode;
  }
}

// The opens and the copy are greyed in the contour and 3-D plots, in the menu and on the tool
// bar alike: one arriving there is a state the menus cannot make, and its remake stops the
// program.
TEST(MainWindow, OpensAndCopyAreGreyedInTheGraphModesWhereTheirRemakeStops) {
  for (const int command : {40014, 40016, 40015, 40157, 40102}) {
    SCOPED_TRACE(command);
    Session session("open_graph", command == 40102 ? platform::Script{}.box() : platform::Script{}.cancel_file().box());
    Graviel2006_Job& G = session.G;
    load_two(G);
    Set_Menus_Graph3D(G);
    const platform::Menu_Item* item = platform::Resources.menus.at(30001).item(command);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->greyed);
    if (const platform::Toolbar_Button* b = platform::Resources.toolbars.at(30103).button(command)) {
      EXPECT_TRUE(b->greyed);
    }
    EXPECT_THROW(Ihand_WinRoot(G, platform::Event_Menu, command), platform::Scripted_Stop);
    EXPECT_EQ(session.errors(), (std::vector<std::string>{"Fault /lgrav_graphics/Plot_ReMake/02 mode invalid por this subroutine"}));
  }
}

// The profile commands that end with a remake are greyed in the graph modes, menu and tool bar
// alike, where the remake stops the program: they remake as written.
TEST(MainWindow, ProfileCommandsThatRemakeAreGreyedInTheGraphModes) {
  for (const int command : {40141, 40026, 40037, 40034, 40151}) {
    SCOPED_TRACE(command);
    Session session("treatment_graph");
    Graviel2006_Job& G = session.G;
    load_two(G);
    Set_Menus_Graph2DContour(G);
    const platform::Menu_Item* item = platform::Resources.menus.at(30001).item(command);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->greyed);
    EXPECT_EQ(platform::Resources.toolbars.at(30103).button(command), nullptr);
  }
  // Run there all the same, "Delete" cancelled remakes as written: the remake's stop.
  Session session("treatment_graph_delete", platform::Script{}.push(138, 2).box());
  Graviel2006_Job& G = session.G;
  load_two(G);
  Set_Menus_Graph2DContour(G);
  EXPECT_THROW(Ihand_WinRoot(G, platform::Event_Menu, 40037), platform::Scripted_Stop);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Fault /lgrav_graphics/Plot_ReMake/02 mode invalid por this subroutine"}));
}

TEST(MainWindow, CopyProfileAppendsProfileOneUnderItsOwnName) {
  Session session("copy");
  Graviel2006_Job& G = session.G;
  // With nothing loaded the copy of the reset slot 1 is a profile of no points (a profile
  // left from before is not copied), plotted in the window 0 to 1.
  Reset_Program_State(G);
  Slot(G, 1).pattern.npts = 3, Slot(G, 1).pattern.x = {1, 2, 3}, Slot(G, 1).pattern.y = {4, 5, 6};
  Ihand_WinRoot(G, platform::Event_Menu, 40102);
  ASSERT_EQ(G.Store.nperfiles, 1);
  EXPECT_EQ(Slot(G, 1).pattern.npts, 0);
  EXPECT_TRUE(Slot(G, 1).pattern.x.empty());
  EXPECT_EQ(Slot(G, 1).display.file_name, "<copy>");
  EXPECT_EQ(Slot(G, 1).pattern.title, "Copy of ");
  EXPECT_EQ(G.Store.Plot_Mode, "single");
  EXPECT_DOUBLE_EQ(G.View.Limits.PlotXmin, 0.0);
  EXPECT_DOUBLE_EQ(G.View.Limits.PlotXmax, 1.0);
  Reset_Program_State(G);
  load_two(G);
  Ihand_WinRoot(G, platform::Event_Menu, 40102);
  ASSERT_EQ(G.Store.nperfiles, 3);
  EXPECT_EQ(Slot(G, 3).display.file_name, "<copy>");
  EXPECT_EQ(Slot(G, 3).display.kind, "COPY");
  EXPECT_EQ(Slot(G, 3).pattern.title, "Copy of p1.dat");
  EXPECT_EQ(Slot(G, 3).pattern.y, Slot(G, 1).pattern.y);
  // Only the trailing blanks of the file name go.
  Slot(G, 1).display.file_name = "  p1.dat  ";
  Ihand_WinRoot(G, platform::Event_Menu, 40102);
  ASSERT_EQ(G.Store.nperfiles, 4);
  EXPECT_EQ(Slot(G, 4).pattern.title, "Copy of   p1.dat");
}

// The raw-data and pattern opens remake the plot also when nothing was read: a cancelled
// selector brings a zoomed window back to the full extent.
TEST(MainWindow, OpeningRemakesThePlotAlsoWhenTheSelectorIsCancelled) {
  for (int command : {40157, 40014}) {
    SCOPED_TRACE(command);
    Session session("open_cancel", platform::Script{}.cancel_file());
    Graviel2006_Job& G = session.G;
    load_two(G);
    const Plot_Limits full = G.View.Limits;
    G.View.Limits.PlotXmin = 50, G.View.Limits.PlotXmax = 60;
    Ihand_WinRoot(G, platform::Event_Menu, command);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_EQ(G.Store.nperfiles, 2);
    EXPECT_DOUBLE_EQ(G.View.Limits.PlotXmin, full.PlotXmin);
    EXPECT_DOUBLE_EQ(G.View.Limits.PlotXmax, full.PlotXmax);
  }
}

TEST(MainWindow, SelectionModesAndTheirEditFlags) {
  Session session("calc", platform::Script{}.box());
  Graviel2006_Job& G = session.G;
  load_two(G);
  G.Store.MoveMode = 3;
  Ihand_WinRoot(G, platform::Event_Menu, 40096);  // peak detection enabled
  EXPECT_EQ(G.Store.SelectionMode, 2);
  EXPECT_EQ(G.Store.MoveMode, 0);
  EXPECT_EQ(G.Store.Plot_Mode, "calculation");
  EXPECT_FALSE(G.Mouse_Modes.InsertPeak || G.Mouse_Modes.DeletePeak);
  platform::Cursor_Shape = platform::Cursor_Arrow;
  Ihand_WinRoot(G, platform::Event_Menu, 40093);
  EXPECT_EQ(platform::Cursor_Shape, platform::Cursor_Cross);  // the selection cursor
  Ihand_WinRoot(G, platform::Event_Menu, 40094);
  EXPECT_TRUE(G.Mouse_Modes.DeletePeak);
  EXPECT_FALSE(G.Mouse_Modes.InsertPeak);
  G.Indexing.PeakList.peaks = {{20, 1, 0}};
  Ihand_WinRoot(G, platform::Event_Menu, 40147);
  EXPECT_TRUE(G.Indexing.PeakList.peaks.empty());
  EXPECT_EQ(G.Store.SelectionMode, 2);  // Clear all keeps the mode
  Ihand_WinRoot(G, platform::Event_Menu, 40097);
  EXPECT_EQ(G.Store.SelectionMode, 0);
  EXPECT_EQ(G.Store.Plot_Mode, "single");
  Ihand_WinRoot(G, platform::Event_Menu, 40138);
  EXPECT_EQ(G.Store.SelectionMode, 3);
  platform::Cursor_Shape = platform::Cursor_Arrow;
  Ihand_WinRoot(G, platform::Event_Menu, 40144);
  EXPECT_TRUE(G.Mouse_Modes.InsertBackgroundPoint);
  EXPECT_EQ(platform::Cursor_Shape, platform::Cursor_Cross);
  G.Background.BackgroundPoints = {{20, 1}};
  Ihand_WinRoot(G, platform::Event_Menu, 40148);
  EXPECT_TRUE(G.Background.BackgroundPoints.empty());
  // A fit of data that is neither 2theta nor TOF is refused.
  Slot(G, 1).pattern.scat_var = "Energy";
  Ihand_WinRoot(G, platform::Event_Menu, 40150);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Fitting procedure is not available for this type of data"}));
}


TEST(MainWindow, NumorFolderIsTakenOnceFromTheCurrentDirectory) {
  // The numor commands' selectors are cancelled: only the folder is looked at here.
  Session session("numor_dir", platform::Script{}.cancel_file().cancel_file());
  Graviel2006_Job& G = session.G;
  Ihand_WinRoot(G, platform::Event_Menu, 40210);
  const std::string first = G.Store.NumorDataDir;
  EXPECT_EQ(first, std::filesystem::current_path().string() + "/");
  std::filesystem::create_directories(session.dir / "elsewhere");
  std::filesystem::current_path(session.dir / "elsewhere");
  Ihand_WinRoot(G, platform::Event_Menu, 40212);
  EXPECT_EQ(G.Store.NumorDataDir, first);
  std::filesystem::current_path(session.dir);
}


TEST(MainWindow, ThreeDimensionalViewsOpenAtRotationZero) {
  Session session("graph3d");
  Graviel2006_Job& G = session.G;
  load_profiles(G, 5);
  const auto part = [](int k) { return platform::window(0)->status_parts.at(static_cast<std::size_t>(k - 1)).text; };
  for (int command : {Cmd::Graph_3D, Cmd::Graph_3D_Surface}) {
    G.View.Rotation3D = 40, G.View.Elevation3D = 5;
    Ihand_WinRoot(G, platform::Event_Menu, command);
    EXPECT_EQ(G.Store.Plot_Mode, command == Cmd::Graph_3D ? "graph3d" : "graph3dsurf");
    EXPECT_EQ(G.View.Rotation3D, 0.0) << command;
    EXPECT_EQ(G.View.Elevation3D, 22.0) << command;
    EXPECT_EQ(part(3), " Rotation :     0.00") << command;
    EXPECT_EQ(part(4), " Elevation :    22.00") << command;
    // The angles keep the leading blanks of their eight characters. Back to the curves: the
    // panes keep their text until the next read-out writes them.
    Ihand_WinRoot(G, platform::Event_Menu, 40027);
    EXPECT_EQ(G.Store.Plot_Mode, "multi");
    EXPECT_EQ(part(3), " Rotation :     0.00") << command;
  }
}

TEST(MainWindow, TheSelectionTogglesOfTheSingleToolBarSayWhatTheyEnableOrDisable) {
  Session session("toolbar_tips");
  const auto& bar = platform::Resources.toolbars.at(30102);
  std::map<int, std::string> tips;
  for (const auto& b : bar.buttons) tips[b.command] = b.text;
  const std::map<int, std::string> want = {{40095, "Enable profile fitting"},   {40099, "Disable profile fitting"},
                                           {40096, "Enable peak detection"},    {40097, "Disable peak detection"},
                                           {40138, "Enable background points"}, {40139, "Disable background points"}};
  for (const auto& [command, tip] : want) EXPECT_EQ(tips[command], tip) << command;
}

// The buttons of the main window's bars show short faces; their tips keep the whole texts.
TEST(MainWindow, ToolBarTipsKeepTheWholeTextsOfTheirCommands) {
  Session session("toolbar_whole_tips");
  const std::map<int, std::string> want = {{40014, "Open Pattern file (*.dat)"},
                                           {40044, "Save Graphic into file..."},
                                           {40016, "Open Rietveld/Profile file (*.prf)"},
                                           {40161, "Run Tavrel sequential refinement"},
                                           {40155, "View result of sequential refinements"},
                                           {40130, "Go Graviel-2006 home page"},
                                           {40105, "Shift all profiles graphically"}};
  for (int id : {30101, 30102, 30103, 30104}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(platform::show_toolbar(0, 1, id));
    for (const platform::Toolbar_Button& b : platform::Window_Toolbars.at(0).at(1).buttons) {
      if (b.separator()) continue;
      const std::string tip = b.tip.empty() ? b.text : b.tip;  // a button without a tip shows its face
      if (auto w = want.find(b.command); w != want.end()) { EXPECT_EQ(tip, w->second) << b.command; }
    }
  }
  platform::show_toolbar(0, 1, 0);
}

// A face says something to the user, never the bare command number. Of the buttons the window
// does not act on only "Crystalographic Calc" stays greyed; the others send their command like
// every button, and it does nothing.
TEST(MainWindow, ToolBarFacesAreWordsAndOnlyTheCalculatorIsGreyed) {
  Session session("toolbar_faces");
  const std::set<int> no_action = {40112, 40140, 40143, 40153};
  for (int id : {30101, 30102, 30103, 30104}) {
    SCOPED_TRACE(id);
    for (const platform::Toolbar_Button& b : platform::Resources.toolbars.at(id).buttons) {
      if (b.separator()) continue;
      EXPECT_NE(b.text, std::to_string(b.command)) << b.command;
      if (no_action.count(b.command)) {
        EXPECT_EQ(b.greyed, b.command == 40140) << b.command;
      }
    }
  }
  const platform::Toolbar_Button* unused = platform::Resources.toolbars.at(30101).button(40112);
  ASSERT_NE(unused, nullptr);
  EXPECT_EQ(unused->text, "Not used");
  EXPECT_EQ(unused->tip, "This button has no action");
}

// Every grid of the program's dialogs heads its columns, so that a user can tell the file names,
// the ticks and the numbers apart.
TEST(MainWindow, EveryGridOfTheDialogsHeadsItsColumns) {
  Session session("grid_headings");
  int grids = 0;
  for (const auto& [id, dialog] : platform::Resources.dialogs)
    for (const platform::Field& f : dialog.fields) {
      if (f.kind != platform::Field_Kind::Grid) continue;
      ++grids;
      bool headed = false;
      for (const platform::Grid_Column& c : f.grid.templates) headed = headed || !c.label.empty();
      EXPECT_TRUE(headed) << "dialog " << id << ", grid " << f.id;
    }
  EXPECT_GT(grids, 0);
}

}  // namespace
}  // namespace graviel2006::testing
