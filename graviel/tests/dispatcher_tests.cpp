// The command dispatcher, the log and the menu state of the plotting program.
#include <cmath>
#include <fstream>
#include <set>

#include "graviel_fixture.h"
#include "graviel/testing/all_units.h"
#include "patterns/tests/prf_cases.h"

namespace {

using namespace graviel;

// The lines of the log file of job G.
std::vector<std::string> log_lines(const graviel::Graviel_Job& G) {
  std::ifstream in(G.Plot_State.log_file_name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(GravielDispatcher, CommandsWithoutACaseAreReported) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // 301 lies below the Options range, 821 above the Text range, 104 is a hole of the File menu
  // and 5000 lies outside every range.
  for (int id : {301, 821, 104, 118, 124, 131, 206, 409, 1130, 2023, 2025, 2030, 5000}) {
    graviel_test::start(G, platform::Script().box());
    EXPECT_TRUE(rw_control(G, id)) << id;
    const auto boxes = platform::Scripted.of("box");
    ASSERT_EQ(boxes.size(), 1u) << id;
    EXPECT_EQ(boxes[0].box.text, "Command not yet implemented");
    EXPECT_EQ(boxes[0].box.title, "Graviel message: ");
  }
}

TEST(GravielDispatcher, EveryNumberWithoutACaseGivesOneBoxAndNothingElse) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script s;
  for (int k = 0; k < 2100; ++k) s.box();
  graviel_test::start(G, s);
  int shown = 0;
  for (int id = 1; id <= 2100; ++id) {
    if (command_has_case(id)) continue;
    EXPECT_TRUE(rw_control(G, id)) << id;
    ++shown;
    ASSERT_EQ(static_cast<int>(platform::Scripted.of("box").size()), shown) << id;
  }
  EXPECT_EQ(G.Plot_State.Npat, 0);
}

TEST(GravielDispatcher, TheKitsOwnNumbersAreLeftToTheKit) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  EXPECT_FALSE(rw_control(G, 16385));           // the File menu's Exit: the kit closes the window
  EXPECT_FALSE(rw_control(G, 16384 + 0x0100));  // a key message
  EXPECT_TRUE(platform::Scripted.of("box").empty());
}

TEST(GravielDispatcher, WithTheLogOnAnUnknownCommandAddsTwoLines) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box());
  const auto dir = graviel_test::scratch("log");
  G.Plot_State.log_file = true;
  G.Plot_State.log_file_name = (dir / "graviel.log").string();
  write_log_file(G, "> Open a data file:");
  write_log_file(G, "abc");
  write_log_file(G, "");
  rw_control(G, 301);
  const std::vector<std::string> lines = log_lines(G);
  const std::vector<std::string> expected = {" ", "> Open a data file:", "abc", " ",
                                             "=> WARNING: Command not yet implemented !", " "};
  EXPECT_EQ(lines, expected);
  // The log window holds the same lines.
  ASSERT_NE(platform::window(G.Log_Status.log_file_window), nullptr);
  EXPECT_EQ(platform::window(G.Log_Status.log_file_window)->title, "Log file:");
  EXPECT_EQ(platform::window(G.Log_Status.log_file_window)->text,
            " \n> Open a data file:\nabc\n \n=> WARNING: Command not yet implemented !\n \n");
  G.Plot_State.log_file = false;
}

TEST(GravielDispatcher, CancelledOpenChangesNothingAndIsHandled) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // The format choosers cancelled, then the file dialogs cancelled.
  graviel_test::start(G, platform::Script()
                          .dialog(3520, {}, 2)
                          .dialog(3522, {}, 2)
                          .dialog(3520, {}, 1)
                          .cancel_file()
                          .dialog(3522, {}, 1)
                          .cancel_file());
  EXPECT_TRUE(rw_control(G, 101));
  EXPECT_TRUE(rw_control(G, 103));
  EXPECT_TRUE(rw_control(G, 101));
  EXPECT_TRUE(rw_control(G, 103));
  EXPECT_EQ(G.Plot_State.Npat, 0);
}

// A settings file picked under a path longer than 256 characters is read from that path.
TEST(GravielDispatcher, SettingsFileWithALongNameIsReadWhole) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("long_settings");
  const std::filesystem::path deep = dir / std::string(120, 'a') / std::string(120, 'b');
  std::filesystem::create_directories(deep);
  const std::filesystem::path set = deep / "other.set";
  ASSERT_GT(set.string().size(), 256u);
  graviel_test::write_file(set, "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 9\nMax_Points = 300\nMax_Refl = 50\n");
  graviel_test::start(G, platform::Script().file(set.string()));
  EXPECT_TRUE(rw_control(G, 128));
  EXPECT_EQ(G.Plot_State.graviel_file_setup, set.string());
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 9);
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 300);
  std::filesystem::remove_all(dir);
}

TEST(GravielDispatcher, ViewPrintAndSettingsCommands) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("commands");
  graviel_test::write_file(dir / "notes.txt", "line one\nline two\n");
  graviel_test::write_file(dir / "other.set", "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 9\nMax_Points = 300\nMax_Refl = 50\n"
                                              "[OPTIONS]\nskip_exit_message=y\n");
  graviel_test::start(G, platform::Script().file((dir / "notes.txt").string()).box().file((dir / "other.set").string()));
  EXPECT_TRUE(rw_control(G, 115));
  bool shown = false;
  for (const auto& [h, w] : platform::Windows)
    if (w.title == (dir / "notes.txt").string() && w.text == "line one\nline two\n")
      shown = w.editor_font == 1 && w.editor_font_points == 8;  // courier new, 8 points
  EXPECT_TRUE(shown);
  EXPECT_TRUE(rw_control(G, 130));  // nothing loaded: refused
  EXPECT_EQ(graviel_test::box_texts().at(0), "! No data on screen!");
  EXPECT_TRUE(rw_control(G, 128));  // another settings file: the arrays take its limits
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 9);
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 300);
  EXPECT_EQ(G.Graviel_Params.X.extent(2), 9);
  EXPECT_TRUE(G.Plot_State.skip_exit_message);
  G.Plot_State.skip_exit_message = false;
  // With a pattern loaded the plot goes to the printer.
  graviel_test::write_file(dir / "p.xy", "1 1\n2 4\n3 9\n");
  G.Plot_State.current_file_name = (dir / "p.xy").string();
  G.Plot_State.Num_file_format = 1;
  lecture_fichier(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_TRUE(rw_control(G, 130));
  ASSERT_EQ(platform::Scripted.of("print").size(), 1u);
}

// The open choosers start on the last file of their kind, in the data folder; a raw-data
// chooser with none starts on the pattern kept for the profile fit.
TEST(GravielDispatcher, OpenChoosersStartOnTheLastFileOfTheirKind) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("choosers");
  graviel_test::start(G, platform::Script()
                             .dialog(3520, {}, 1)
                             .cancel_file()
                             .dialog(3771, {}, 1)
                             .cancel_file()
                             .cancel_file());
  std::vector<std::string> starts;
  const auto inner = platform::backend().select_file;
  platform::backend().select_file = [&](const platform::File_Request& r) {
    starts.push_back(r.name);
    return inner(r);
  };
  G.Plot_State.data_directory = dir.string() + "/";
  G.Plot_State.scroll_name.pattern = "last.dat";
  EXPECT_TRUE(rw_control(G, 101));
  G.Plot_State.scroll_name.raw.clear();
  G.Data_Import.reference_name = "/runs/bank.raw";
  EXPECT_TRUE(rw_control(G, 102));
  G.Plot_State.scroll_name.selected = "/elsewhere/notes.txt";
  EXPECT_TRUE(rw_control(G, 115));
  platform::backend().select_file = inner;
  EXPECT_EQ(starts, (std::vector<std::string>{(dir / "last.dat").string(), "/runs/bank.raw", "/elsewhere/notes.txt"}));
  EXPECT_EQ(G.Plot_State.scroll_name.pattern, "last.dat");  // a cancelled chooser keeps the seed
}

// The raw-data command leaves the single-crystal scan switch to the loader: a scan file (format
// 57) that cannot be opened leaves it off, so that the hkl buttons and the next pattern opened
// are not taken for scans.
TEST(GravielDispatcher, AScanFileThatCannotBeOpenedLeavesTheScanSwitchOff) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("open_raw_9w6");
  graviel_test::start(G, platform::Script()
                             .dialog(3771, {{108, "0"}, {109, "1"}}, 1)
                             .file((dir / "missing.dat").string())
                             .box());
  EXPECT_TRUE(rw_control(G, 102));
  EXPECT_EQ(G.Plot_State.Num_file_format, 57);
  EXPECT_EQ(G.Plot_State.Npat, 0);
  EXPECT_FALSE(G.Plot_State.file_type.SC_9W6);
  std::filesystem::remove_all(dir);
}

// A pattern opened while the plot is in Q space with the Y(Q).Q2 scale is read in 2theta and
// linear, then shown in Q with its counts times Q squared; the patterns shown before keep their
// values.
TEST(GravielDispatcher, PatternOpenedUnderTheQSquaredScaleIsScaledByQ) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("open_q2");
  graviel_test::write_file(dir / "p1.xy", "10 100\n20 200\n30 300\n");
  graviel_test::write_file(dir / "p2.xy", "10 40\n20 50\n30 60\n");
  graviel_test::start(G, platform::Script().dialog(3520, {}, 1).file((dir / "p2.xy").string()));
  G.Plot_State.current_file_name = (dir / "p1.xy").string();
  G.Plot_State.Num_file_format = 1;
  lecture_fichier(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  transf_x_space(G, "2theta", "q");
  G.Plot_State.X_space = 2;
  y_q2_scale(G, "no_plot");
  std::vector<double> before;
  for (int i = 1; i <= 3; ++i) before.push_back(G.Graviel_Params.Y(i, 1));
  EXPECT_TRUE(rw_control(G, 101));
  ASSERT_EQ(G.Plot_State.Npat, 2);
  EXPECT_TRUE(G.Plot_State.scale_Y.Y_Q2);
  const double counts[] = {40.0, 50.0, 60.0};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(G.Graviel_Params.Y(i, 1), before[static_cast<std::size_t>(i - 1)], 1e-9 * before[static_cast<std::size_t>(i - 1)]) << i;
    const double q = G.Graviel_Params.X(i, 2);
    EXPECT_NEAR(q, G.Graviel_Params.X(i, 1), 1e-12) << i;
    EXPECT_NEAR(G.Graviel_Params.Y(i, 2), counts[i - 1] * q * q, 1e-9 * counts[i - 1] * q * q) << i;
  }
}

// A multi-counter scan in dir opened with the raw-data command (format 52) under the Y scale
// scale, with multi-bank data marked as shown or not.
prf_cases::Counter_Case open_scan_under(graviel::Graviel_Job& G, const std::filesystem::path& dir, const Scale_Y_Type& scale,
                                        bool multi_bank) {
  const prf_cases::Counter_Case c = prf_cases::counter_cases().front();
  graviel_test::write_file(dir / "scan.7w4", c.text);
  platform::Script script;
  script.dialog(3771, {{104, "1"}, {108, "0"}}, 1).file((dir / "scan.7w4").string());
  for (int i = 0; i < 5; ++i) script.box();
  graviel_test::start(G, std::move(script), 80, 1000);
  G.Plot_State.scale_Y = scale;
  G.Plot_State.file_type.INSTRM14 = multi_bank;
  EXPECT_TRUE(rw_control(G, 102));
  EXPECT_EQ(G.Plot_State.Npat, c.counters);
  return c;
}

// A raw file opened under the square-root scale leaves the plot in the linear scale, the file's
// counts as read; with multi-bank data shown, the file becomes the seed of their chooser too.
TEST(GravielDispatcher, RawFileOpenedUnderTheSquareRootScaleLeavesItLinear) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("open_raw_sqrt");
  const prf_cases::Counter_Case c = open_scan_under(G, dir, Scale_Y_Type{false, false, true, false}, true);
  EXPECT_EQ(G.Plot_State.scroll_name.INSTRM14, (dir / "scan.7w4").string());
  EXPECT_TRUE(G.Plot_State.scale_Y.linear);
  EXPECT_FALSE(G.Plot_State.scale_Y.SQRT);
  for (const auto& q : c.points) {
    if (q.index + 1 < c.npts) {
      EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(q.index + 1, q.counter), q.y) << q.counter;
    }
  }
}

// A raw file opened under the logarithmic scale is drawn in that scale like the patterns around
// it: its counts are stored as their logarithms.
TEST(GravielDispatcher, RawFileOpenedUnderTheLogScaleIsScaledToo) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const prf_cases::Counter_Case c =
      open_scan_under(G, graviel_test::scratch("open_raw_log"), Scale_Y_Type{false, true, false, false}, false);
  EXPECT_TRUE(G.Plot_State.scale_Y.LOG);
  for (const auto& q : c.points) {
    if (q.index + 1 < c.npts) {
      EXPECT_NEAR(G.Graviel_Params.Y(q.index + 1, q.counter), q.y > 1.0e-5 ? std::log(q.y) : 0.0, 1e-12) << q.counter;
    }
  }
}

// A buffer list whose third file cannot be read leaves no pattern loaded; the list itself stays
// as read.
TEST(GravielDispatcher, BufferListWithAnUnreadableFileLoadsNothing) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("buffer_open");
  graviel_test::write_file(dir / "a.xy", "1 1\n2 4\n3 9\n");
  graviel_test::write_file(dir / "b.xy", "1 2\n2 5\n3 8\n");
  graviel_test::write_file(dir / "set.buf", "a.xy\nb.xy\nmissing.xy\n");
  graviel_test::start(G, platform::Script().file((dir / "set.buf").string()).dialog(3520, {}, 1).box().box().box());
  EXPECT_TRUE(rw_control(G, 110));
  EXPECT_EQ(G.Plot_State.Npat, 0);
  EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 3);
  EXPECT_FALSE(G.Plot_State.fichier_tampon);
  EXPECT_EQ(G.Plot_State.scroll_name.selected, (dir / "set.buf").string());  // the chosen file, as every open
  EXPECT_EQ(G.Links.fichier_reduit, "set.buf");                               // and its name without folder
}

// The printed page is drawn anew from the patterns, also after a failed reading (which stops a
// redraw), with the printer flag set only while it is drawn.
TEST(GravielDispatcher, PrintDrawsThePictureAsItStands) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("print_page");
  graviel_test::write_file(dir / "p.xy", "1 1\n2 4\n3 9\n");
  graviel_test::start(G, platform::Script());
  graviel_test::open_main_window(G);
  G.Plot_State.current_file_name = (dir / "p.xy").string();
  G.Plot_State.Num_file_format = 1;
  lecture_fichier(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  dessin(G);
  platform::window(0)->drawing.clear();
  G.Plot_State.Lecture_ok = false;
  EXPECT_TRUE(rw_control(G, 130));
  const auto prints = platform::Scripted.of("print");
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0].detail.find("(0 primitives)"), std::string::npos) << prints[0].detail;
  EXPECT_FALSE(G.Plot_Driver.impression);
}

TEST(GravielMenus, StatesFollowWhatIsLoaded) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const auto greyed = [](int id) {
    const platform::Menu_Item* m = platform::Resources.menus.at(Main_Menu).item(id);
    return m && m->greyed;
  };
  EXPECT_TRUE(greyed(121));
  EXPECT_TRUE(greyed(202));
  // One 2theta pattern drawn in d space: no XY or INSTRM_0 export.
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 1;
  G.Plot_State.data_2theta = true;
  G.Plot_State.X_space = 3;
  modification_menus(G);
  EXPECT_TRUE(greyed(121));
  EXPECT_TRUE(greyed(122));
  EXPECT_FALSE(greyed(202));
  G.Plot_State.X_space = 1;
  modification_menus(G);
  EXPECT_FALSE(greyed(121));
  EXPECT_FALSE(greyed(601));  // one pattern: summation enabled (the one-pattern rule wins)
  // Two patterns drawn: the single-peak fit is greyed.
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 2;
  modification_menus(G);
  EXPECT_TRUE(greyed(612));
  EXPECT_FALSE(greyed(602));
}

TEST(GravielMenus, ToolbarPairsToggle) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  G.Menu_State.hkl_buttons = false;
  modif_toolbar(G, "hkl");
  EXPECT_TRUE(G.Menu_State.hkl_buttons);
  modif_toolbar(G, "hkl");
  EXPECT_FALSE(G.Menu_State.hkl_buttons);
  modif_toolbar(G, "xyz");
  EXPECT_FALSE(G.Menu_State.hkl_buttons);
  effacer_ecran(G);
  // The plot area is left blank: not even the start screen's lines are drawn.
  for (const platform::Primitive& p : platform::window(0)->drawing.primitives)
    EXPECT_NE(p.kind, platform::Primitive_Kind::Text) << p.text;
  EXPECT_FALSE(G.Menu_State.powder_toolbar_enabled);
  EXPECT_FALSE(G.Plot_State.PRF_buttons);
  EXPECT_FALSE(G.Menu_State.dist_buttons);
  // The panning buttons go with the separator after them (button 22), in the bar shown too; the
  // separator after the profile-fit button (24) stays.
  set_powder_toolbar(G);
  const std::vector<platform::Toolbar_Button>& bar = platform::Window_Toolbars.at(0).at(1).buttons;
  ASSERT_GE(bar.size(), 24u);
  ASSERT_TRUE(bar[21].separator() && bar[23].separator());
  EXPECT_EQ(bar[20].command, 2012);
  EXPECT_TRUE(bar[20].hidden && bar[21].hidden);
  EXPECT_FALSE(bar[23].hidden);
  modif_powder_toolbar(G);
  EXPECT_TRUE(G.Menu_State.powder_toolbar_enabled);
  EXPECT_FALSE(bar[9].hidden || bar[20].hidden || bar[21].hidden);
  EXPECT_EQ(bar[9].command, 2001);
  modif_powder_toolbar(G);
  EXPECT_TRUE(bar[9].hidden && bar[21].hidden);
}

// A file chosen whose full name runs past 256 characters is read whole: not the file its first
// 256 characters name.
TEST(GravielDispatcher, AChosenFileIsReadByItsWholeName) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("long_name") / std::string(100, 'f');
  const std::filesystem::path file = dir / (std::string(200, 'x') + ".xy");
  ASSERT_GT(file.string().size(), 256u);
  const std::filesystem::path cut = file.string().substr(0, 256);
  ASSERT_EQ(cut.parent_path(), dir);  // the cut falls inside the file's own name
  std::filesystem::create_directories(dir);
  graviel_test::write_file(file, "10 1\n11 2\n12 3\n");
  graviel_test::write_file(cut, "10 70\n11 80\n12 90\n");
  platform::Script s;
  s.dialog(3520, {}, 1).file(file.string());
  graviel_test::start(G, std::move(s));
  EXPECT_TRUE(rw_control(G, 101));
  ASSERT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(G.Plot_State.current_file_name, file.string());
  EXPECT_EQ(G.Graviel_Params.Y(1, 1), 1.0);
}

// With the store full (the count at the limit, or above it) the pattern and raw-data opens show
// the Max_Patterns warning and open no chooser.
TEST(GravielDispatcher, AFullStoreOpensNoChooser) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box().box().box());
  const int limit = G.Graviel_Params.MaxCourbes;
  const std::string warning = "!! Max_Patterns = " + std::to_string(limit) + " in Graviel.set !!";
  for (const auto& [command, count] : {std::pair{101, limit}, std::pair{102, limit}, std::pair{101, limit + 1}}) {
    G.Plot_State.Npat = count;
    EXPECT_TRUE(rw_control(G, command));
    EXPECT_EQ(graviel_test::box_texts().back(), warning) << command << " " << count;
    EXPECT_EQ(platform::Scripted.of("box").back().box.title, "Graviel Warning!");
  }
  EXPECT_EQ(platform::Scripted.of("box").size(), 3u);
  EXPECT_TRUE(platform::Scripted.of("dialog-show").empty());
  EXPECT_TRUE(platform::Scripted.of("file-dialog").empty());
  G.Plot_State.Npat = 0;
}

// A profile open left unfinished (its file chooser cancelled, or a file that does not read) leaves
// no profile kind on: a kind left on would make the patterns opened next a profile plot's, and
// the X focus would write the difference of patterns 1 and 2 over the third pattern's counts.
TEST(GravielDispatcher, AnUnfinishedProfileOpenLeavesNoProfileKind) {
  for (const bool cancelled : {true, false}) {
    graviel_test::Test_Job test_job;
    graviel::Graviel_Job& G = test_job.G;
    const auto dir = graviel_test::scratch("unfinished_profile");
    graviel_test::write_file(dir / "bad.prf", "not a profile file\n");
    const char* const counts[] = {"10 1\n11 2\n12 3\n", "10 4\n11 5\n12 6\n", "10 70\n11 80\n12 90\n"};
    for (int k = 0; k < 3; ++k) graviel_test::write_file(dir / ("p" + std::to_string(k + 1) + ".xy"), counts[k]);
    platform::Script s;
    s.dialog(3522, {{103, "0"}, {104, "1"}, {105, "0"}, {106, "0"}, {107, "0"}, {108, "0"}, {109, "0"}}, 1);
    if (cancelled) {
      s.cancel_file();
    } else {
      s.file((dir / "bad.prf").string());
      s.box().box();  // the reader's boxes
    }
    for (int k = 1; k <= 3; ++k) s.dialog(3520, {}, 1).file((dir / ("p" + std::to_string(k) + ".xy")).string());
    s.dialog(Focus_Dialog, {{102, "10"}, {104, "12"}}, 1);
    graviel_test::start(G, std::move(s));
    EXPECT_TRUE(rw_control(G, 103));
    EXPECT_FALSE(G.Plot_State.prof_fit_type.Tavrel) << cancelled;
    EXPECT_FALSE(G.Plot_State.file_type.RIETVELD) << cancelled;
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(rw_control(G, 101));
    ASSERT_EQ(G.Plot_State.Npat, 3) << cancelled;
    EXPECT_TRUE(rw_control(G, 201));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(G.Graviel_Params.Y(i, 3), 60.0 + 10.0 * i) << cancelled << " " << i;
  }
}

}  // namespace

// Editing a file of any kind logs its line (without a ">", so no blank line before it), also
// when the file dialog is then cancelled.
TEST(GravielDispatcher, EditAnyFileLogsItsLine) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().cancel_file());
  const auto dir = graviel_test::scratch("edit_any");
  G.Plot_State.log_file = true;
  G.Plot_State.log_file_name = (dir / "log").string();
  EXPECT_TRUE(rw_control(G, 903));
  G.Plot_State.log_file = false;
  const std::vector<std::string> lines = log_lines(G);
  EXPECT_EQ(lines, (std::vector<std::string>{" Select and edit a file"}));
}

// A case opens its block of the log with the line that names its action, also when it then
// stops at a guard (nothing loaded, no peaks, a prompt cancelled).
TEST(GravielDispatcher, CasesOpenTheirLogBlockWithTheirAction) {
  struct Case {
    int id;
    platform::Script script;
    std::string line;
  };
  const std::vector<Case> table = {
      {116, platform::Script().box(), "> Display infos about the data files:"},
      {202, platform::Script().box(), "> Zoom on plot:"},
      {410, platform::Script().box(), "> Save selected points for DICVOL06"},
      {411, platform::Script().box(), "> Save selected points for TREOR"},
      {412, platform::Script().box(), "> Save selected points for ITO"},
      {413, platform::Script().box(), "> Save selected points for McMaille (black box mode"},
      {701, platform::Script(), "> Display the Bragg reflexions"},
      {2018, platform::Script(), "> Display evolution of previous interatomic distance coming    from sequential Tavrel refinements"},
      {2019, platform::Script(), "> Display evolution of next interatomic distance coming     from sequential Tavrel refinements"},
  };
  const auto dir = graviel_test::scratch("case_logs");
  for (const Case& c : table) {
    graviel_test::Test_Job test_job;
    graviel::Graviel_Job& G = test_job.G;
    graviel_test::start(G, c.script);
    G.Plot_State.log_file = true;
    G.Plot_State.log_file_name = (dir / ("log" + std::to_string(c.id))).string();
    EXPECT_TRUE(rw_control(G, c.id)) << c.id;
    G.Plot_State.log_file = false;
    const std::vector<std::string> lines = log_lines(G);
    ASSERT_GE(lines.size(), 2u) << c.id;
    EXPECT_EQ(lines[1], c.line) << c.id;
    EXPECT_EQ(G.Plot_State.Npat, 0) << c.id;
  }
}

// A user's file is logged with its extension and name; the refinement run keeps the control file
// and the folder chosen across its reset.
TEST(GravielDispatcher, UserFilesAndTheRefinementRunKeepTheirNames) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().cancel_file().box().cancel_file());
  const auto dir = graviel_test::scratch("user_files");
  G.Graviel_Params.user_file_extension(1) = "*.pcr";
  G.Graviel_Params.user_file_name(1) = "PCR ";
  G.Plot_State.log_file = true;
  G.Plot_State.log_file_name = (dir / "log").string();
  EXPECT_TRUE(rw_control(G, 910));
  G.Plot_State.log_file = false;
  const std::vector<std::string> lines = log_lines(G);
  EXPECT_EQ(lines, (std::vector<std::string>{" ", "> Select and edit a *.pcr PCR"}));
  G.Plot_State.tavrel_getenv = false;  // the run says so in a box, then asks for the control file
  G.Links.file_name.PCR = "lab6.pcr";
  G.Plot_State.data_directory = dir.string();
  G.Settings.pcr_history = true;  // set in this session: no settings file says so
  EXPECT_TRUE(rw_control(G, 917));
  EXPECT_EQ(G.Links.file_name.PCR, "lab6.pcr");
  EXPECT_EQ(G.Plot_State.data_directory, dir.string());
  EXPECT_TRUE(G.Settings.pcr_history);
}

// "&select section" writes its action line before the dialog is shown, and the sections chosen
// after it.
TEST(GravielDispatcher, SelectSectionsLogsItsActionBeforeTheDialog) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().dialog(Select_Sections_Dialog, {{101, "1"}}, 1));
  const auto dir = graviel_test::scratch("select_sections_log");
  G.Plot_State.log_file = true;
  G.Plot_State.log_file_name = (dir / "log").string();
  EXPECT_TRUE(rw_control(G, 114));
  G.Plot_State.log_file = false;
  const auto& records = platform::Scripted.records;
  std::size_t first_text = records.size(), first_dialog = records.size();
  for (std::size_t k = 0; k < records.size(); ++k) {
    if (records[k].kind == "text" && first_text == records.size()) first_text = k;
    if (records[k].kind == "dialog" && first_dialog == records.size()) first_dialog = k;
  }
  ASSERT_LT(first_dialog, records.size());
  EXPECT_LT(first_text, first_dialog);
  const std::vector<std::string> lines = log_lines(G);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "> Select sections:");
  EXPECT_EQ(lines[2], "section no 1: Y");
}

// The main window's commands run under the busy cursor; the window's cursor comes back after
// them, here the cross of a point-picking mode.
TEST(GravielDispatcher, CommandsRunUnderTheBusyCursor) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().menu(301).box().event(platform::Event{platform::Event_Close_Request}));
  graviel_test::open_main_window(G);
  platform::set_cursor_shape(platform::Cursor_Cross);
  platform::Scripted.records.clear();
  push_kit::Run_Message_Loop();
  std::vector<std::string> seen;
  for (const platform::Record& r : platform::Scripted.records)
    if (r.kind == "cursor" || r.kind == "box") seen.push_back(r.kind == "box" ? "box" : r.detail);
  const std::vector<std::string> expected = {std::to_string(platform::Cursor_Busy), "box",
                                             std::to_string(platform::Cursor_Cross)};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(platform::Cursor_Shape, platform::Cursor_Cross);
}
