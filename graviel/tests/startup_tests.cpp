// Start-up of the plotting program: folders and limits, the settings' defaults, the command line
// and the main routine with a profile file on its command line.
#include <sys/stat.h>

#include <cmath>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/settings.h"
#include "graviel/links/links_state.h"
#include "graviel/plot/info_windows.h"
#include "graviel/shell/command_line.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"
#include "text/fixed_format.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

struct Env_Guard {
  ~Env_Guard() {
    ::unsetenv("GRAVIEL");
    ::unsetenv("TAVREL");
    ::unsetenv("HOME");
  }
};

TEST(GravielStartup, FoldersSettingsPathAndArrayLimits) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Env_Guard g;
  const fs::path dir = graviel_test::scratch("startup");
  const fs::path work = dir / "work";
  fs::create_directories(work);
  const std::string sep(1, path_separator());
  // GRAVIEL with a final separator; graviel.dir names a working folder without one.
  graviel_test::write_file(dir / "graviel.dir", work.string() + "\n");
  graviel_test::write_file(work / "graviel.set",
                           "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 20 ! patterns\nMax_Points=20000 !\nMax_Refl = x\n");
  platform::use_scripted_backend(platform::Script());
  ::setenv("GRAVIEL", (dir.string() + sep).c_str(), 1);
  ::unsetenv("TAVREL");
  read_dimensions(G);
  EXPECT_EQ(G.Plot_State.graviel_path_name, dir.string());
  EXPECT_EQ(G.Plot_State.graviel_dir, dir.string() + sep + "graviel.dir");
  EXPECT_EQ(G.Plot_State.data_directory, work.string() + sep);
  EXPECT_EQ(G.Plot_State.graviel_file_setup, work.string() + sep + "graviel.set");
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 20);
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 20000);
  EXPECT_EQ(G.Graviel_Params.MaxRefl, 6000);  // a value that does not read takes its fallback
  EXPECT_TRUE(platform::Scripted.of("box").empty());

  // A value written against the "!" or a missing section: fallbacks.
  graviel_test::write_file(work / "graviel.set", "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 7!\n");
  get_dimensions_arrays(G);
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 15);
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 50000);
  // The value runs from the "=" to the line's first "!": one before the "=" leaves none.
  graviel_test::write_file(work / "graviel.set", "[DIMENSIONS OF ARRAYS]\nMax_Patterns ! x = 30\nMax_Points = 30000 ! y\n");
  get_dimensions_arrays(G);
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 15);
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 30000);
  // Without the section the limits keep their values; at the first start-up (none yet) they take
  // the fallbacks of an unreadable file.
  graviel_test::write_file(work / "graviel.set", "[OTHER]\nMax_Patterns = 40\n");
  get_dimensions_arrays(G);
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 15);
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 30000);
  G.Graviel_Params.MaxCourbes = G.Graviel_Params.MaxPoints = G.Graviel_Params.MaxRefl = 0;
  get_dimensions_arrays(G);
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 15);
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 50000);
  EXPECT_EQ(G.Graviel_Params.MaxRefl, 6000);
  fs::remove(work / "graviel.set");
  fs::remove(dir / "graviel.dir");
  read_dimensions(G);  // no settings anywhere
  EXPECT_EQ(G.Plot_State.graviel_file_setup, dir.string() + sep + "graviel.set");
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 15);
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 15000);
  EXPECT_EQ(G.Graviel_Params.MaxRefl, 6000);

  // Only TAVREL: the program's folder is the suite's, without a message; neither: a message.
  ::unsetenv("GRAVIEL");
  ::setenv("TAVREL", dir.string().c_str(), 1);
  read_dimensions(G);
  EXPECT_EQ(G.Plot_State.graviel_path_name, dir.string());
  EXPECT_TRUE(G.Plot_State.graviel_getenv);
  EXPECT_TRUE(platform::Scripted.of("box").empty());
  // The defaults take the program's folder from GRAVIEL only: the log goes to the current folder.
  init_param(G);
  EXPECT_TRUE(fixfmt::trimmed(G.Plot_State.graviel_path_name).empty());
  EXPECT_FALSE(G.Plot_State.graviel_getenv);
  EXPECT_EQ(G.Plot_State.log_file_name, "graviel.log");
  ::unsetenv("TAVREL");
  // Neither variable (also with a home folder): a message tells what to set, and the settings
  // and the log are looked for in the current folder.
  const fs::path home = dir / "home";
  fs::create_directories(home);
  ::setenv("HOME", home.string().c_str(), 1);
  platform::use_scripted_backend(platform::Script().box());
  read_dimensions(G);
  init_param(G);
  EXPECT_FALSE(G.Plot_State.tavrel_getenv);
  EXPECT_FALSE(G.Plot_State.graviel_getenv);
  ASSERT_EQ(platform::Scripted.of("box").size(), 1u);
  EXPECT_EQ(platform::Scripted.of("box")[0].box.title, "Graviel message:");
  EXPECT_EQ(G.Plot_State.graviel_file_setup, "graviel.set");
  EXPECT_EQ(G.Plot_State.log_file_name, "graviel.log");
  EXPECT_FALSE(fs::exists(home / ".tvs"));
  ::unsetenv("HOME");
}

TEST(GravielStartup, LauncherFolder) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Env_Guard g;
  const fs::path dir = graviel_test::scratch("quorbar");
  G.Plot_State.tavrel_path_name = dir.string();
  G.Plot_State.data_directory = "unchanged";
  get_quorbar_working_directory(G);  // no file
  EXPECT_EQ(G.Plot_State.data_directory, "unchanged");
  graviel_test::write_file(dir / "quorbar.set", "[x]\nOther = 1\n  LastDirectory =/data/runs/\r\n");
  get_quorbar_working_directory(G);
  EXPECT_EQ(G.Plot_State.data_directory, "/data/runs/");
  // The folder is the rest of the line from its 16th character, without the trailing blanks.
  graviel_test::write_file(dir / "quorbar.set", "LastDirectory =/data/next/   \n");
  get_quorbar_working_directory(G);
  EXPECT_EQ(G.Plot_State.data_directory, "/data/next/");
}

// A folder named by GRAVIEL past 256 characters is taken whole: its own settings give the
// limits, not those of the folder its first 256 characters name.
TEST(GravielStartup, AFolderPastTheFieldLengthIsTakenWhole) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Env_Guard g;
  const fs::path dir = graviel_test::scratch("long_folder");
  const fs::path folder = dir / std::string(100, 'a') / std::string(200, 'b');
  const std::string sep(1, path_separator());
  ASSERT_GT(folder.string().size(), 256u);
  const fs::path cut = folder.string().substr(0, 256);
  ASSERT_EQ(cut.parent_path(), folder.parent_path());  // the cut falls inside the last name
  fs::create_directories(folder);
  fs::create_directories(cut);
  graviel_test::write_file(folder / "graviel.set", "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 20 !\n");
  graviel_test::write_file(cut / "graviel.set", "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 7 !\n");
  platform::use_scripted_backend(platform::Script());
  ::setenv("GRAVIEL", folder.string().c_str(), 1);
  ::unsetenv("TAVREL");
  read_dimensions(G);
  EXPECT_EQ(G.Plot_State.graviel_path_name, folder.string());
  EXPECT_EQ(G.Plot_State.graviel_dir, folder.string() + sep + "graviel.dir");
  EXPECT_EQ(G.Plot_State.graviel_file_setup, folder.string() + sep + "graviel.set");
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 20);
}

TEST(GravielStartup, AWorkingFolderPastTheLineLengthOfGravielDirIsTakenWhole) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Env_Guard g;
  const fs::path dir = graviel_test::scratch("long_dir_line");
  const std::string sep(1, path_separator());
  const fs::path work = dir / std::string(60, 'w') / std::string(100, 'x');
  ASSERT_GT(work.string().size(), 132u);
  const fs::path cut = work.string().substr(0, 132);
  ASSERT_EQ(cut.parent_path(), work.parent_path());  // the cut falls inside the last name
  fs::create_directories(work);
  fs::create_directories(cut);
  graviel_test::write_file(dir / "graviel.dir", work.string() + "\n");
  graviel_test::write_file(work / "graviel.set", "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 20 !\n");
  graviel_test::write_file(cut / "graviel.set", "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 7 !\n");
  platform::use_scripted_backend(platform::Script());
  ::setenv("GRAVIEL", dir.string().c_str(), 1);
  ::unsetenv("TAVREL");
  read_dimensions(G);
  EXPECT_EQ(G.Plot_State.data_directory, work.string() + sep);
  EXPECT_EQ(G.Plot_State.graviel_file_setup, work.string() + sep + "graviel.set");
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 20);
}

TEST(GravielStartup, SettingsDefaultsAndSections) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  // Without a settings file.
  EXPECT_EQ(G.Startup.window_left, 0.1);
  EXPECT_EQ(G.Startup.window_width, 0.8);
  EXPECT_FALSE(G.Plot_State.log_file);
  EXPECT_EQ(G.Plot_State.tics_shift, 20.0);
  EXPECT_EQ(G.Plot_State.prf_diff_shift, 0.1875);
  EXPECT_EQ(G.Graviel_Params.set_pattern(1).type, 4);
  EXPECT_EQ(G.Graviel_Params.set_pattern(1).size, 1.5);
  EXPECT_EQ(G.Graviel_Params.pattern(2).color, 255);       // table colour 2: red
  EXPECT_EQ(G.Graviel_Params.PRF_pattern(4).type, 8);
  // The peak-fitting plot's five curves, the fifth (the fitted peaks) included: as created it
  // holds no marker and no line, and the peaks would not be drawn.
  EXPECT_EQ(G.Graviel_Params.CVX_pattern(1).color, platform::rgb(255, 0, 0));
  EXPECT_EQ(G.Graviel_Params.CVX_pattern(4).style, 1);
  EXPECT_EQ(G.Graviel_Params.CVX_pattern(5).color, platform::rgb(0, 128, 0));
  EXPECT_EQ(G.Graviel_Params.CVX_pattern(5).type, 8);
  EXPECT_EQ(G.Plot_State.my_cmd_line_default_format_dat, 1);
  EXPECT_EQ(G.Plot_State.my_cmd_line_default_format_uxd, 56);
  EXPECT_EQ(G.Plot_State.my_cmd_line_default_format_prf, 101);
  EXPECT_EQ(G.Graviel_Params.graviel_data_file(13).extension, "*.UDF;*.XRDML;*.JCP;*.CSV");
  EXPECT_EQ(G.Graviel_Params.sigY.extent(2), 1);
  const fs::path dir = graviel_test::scratch("settings");
  graviel_test::write_file(dir / "graviel.set",
                           "[MAIN WINDOW POSITION AND SIZE]\n0.9 0.2 0.5 0.9\n"
                           "[OPTIONS]\nWrite_Log_File = yes\nsigma_arrays=1 ! comment\nhelp_files=y\n\n"
                           "[PATTERNS PLOT OPTIONS]\n! n color marker size style pen\n 1 RGB(0,128,255) 2 2.0 0 3\n"
                           " 2 255 5 1.0 1 1\n\n"
                           "[MY COMMAND LINE DEFAULT FORMATS (.dat, .prf, .uxd)]\n1 106\n"
                           "[SHIFT AND OFFSET]\nprf_tics = 30.0 2.0\nprf_diff_shift=0.25\n");
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  read_graviel_set(G, false);
  definition_couleurs(G);
  EXPECT_EQ(G.Startup.window_left, 0.1);
  EXPECT_EQ(G.Startup.window_top, 0.2);
  EXPECT_EQ(G.Startup.window_width, 0.5);
  EXPECT_DOUBLE_EQ(G.Startup.window_height, 0.8);
  EXPECT_TRUE(G.Plot_State.log_file);
  EXPECT_TRUE(G.Data_Import.keep_sigmas);
  EXPECT_FALSE(G.Settings.help_file);
  EXPECT_EQ(G.Graviel_Params.sigY.extent(2), G.Graviel_Params.MaxCourbes);
  EXPECT_EQ(G.Graviel_Params.pattern(1).color, 16744448);
  EXPECT_EQ(G.Graviel_Params.pattern(1).pen_width, 3);
  EXPECT_EQ(G.Graviel_Params.pattern(2).type, 5);
  EXPECT_EQ(G.Graviel_Params.pattern(3).color, platform::rgb(0, 128, 0));  // table colour 3 after the list
  EXPECT_EQ(G.Plot_State.my_cmd_line_default_format_uxd, 106);  // 106 is not moved to the profile format
  EXPECT_EQ(G.Plot_State.my_cmd_line_default_format_prf, 101);
  EXPECT_EQ(G.Plot_State.tics_shift, 30.0);
  EXPECT_EQ(G.Plot_State.tics_interval, 2.0);
  EXPECT_EQ(G.Plot_State.prf_diff_shift, 0.25);
  // Frame, graduations and grid.
  graviel_test::write_file(dir / "graviel.set", "[FRAME WIDTH [0.2-0.8]]\n0.9\n[FRAME FEATURES]\n2 2 1 5 10\n"
                                                "[GRADUATIONS]\n4 6\n[GRID]\n2 1\n");
  G.Plot_Driver.frame_top = 0.3, G.Plot_Driver.frame_bottom = 0.6, G.Plot_Driver.frame_width = G.Plot_Driver.frame_height = 0.3;
  read_graviel_set(G, false);
  // Every read places the frame again: top, bottom, width and height.
  EXPECT_EQ(G.Plot_Driver.frame_top, 0.15);
  EXPECT_EQ(G.Plot_Driver.frame_bottom, 0.85);
  EXPECT_EQ(G.Plot_Driver.frame_width, 0.7);
  EXPECT_EQ(G.Plot_Driver.frame_height, 0.7);
  EXPECT_EQ(G.Plot_Driver.frame_width_set, 0.7);     // 0.9 is outside 0.2-0.8
  EXPECT_EQ(G.Plot_Driver.frame_line_thickness, 3);  // a value of 10: all the defaults
  EXPECT_EQ(G.Plot_Driver.x_tick_length, 4);
  EXPECT_FALSE(G.Plot_State.grad_auto_X);
  EXPECT_EQ(G.Plot_Driver.x_nb_grad, 4);
  EXPECT_EQ(G.Plot_Driver.y_nb_grad, 6);
  EXPECT_FALSE(G.Plot_Driver.grille_X);
  EXPECT_TRUE(G.Plot_Driver.grille_Y);
  // Peak-fitting-plot styles under the older title; one bad entry gives all five their defaults.
  const std::string cvx = "[CVX FILE OPTIONS]\n! n color marker size style pen\n 1 RGB(1,2,3) 2 1.0 1 1\n 2 0 1 0 1 1\n";
  graviel_test::write_file(dir / "graviel.set", cvx + " 3 255 1 0 1 1\n 4 0 1 0 1 1\n 5 255 3 2.0 0 2\n");
  read_graviel_set(G, false);
  definition_couleurs(G);
  EXPECT_EQ(G.Graviel_Params.CVX_pattern(1).color, platform::rgb(1, 2, 3));
  EXPECT_EQ(G.Graviel_Params.CVX_pattern(5).type, 3);
  EXPECT_EQ(G.Graviel_Params.CVX_pattern(5).pen_width, 2);
  graviel_test::write_file(dir / "graviel.set", cvx + " 3 255 1 0 1 1\n bad\n 5 255 3 2.0 0 2\n");
  read_graviel_set(G, false);
  definition_couleurs(G);
  EXPECT_EQ(G.Graviel_Params.CVX_pattern(1).color, platform::rgb(255, 0, 0));
  EXPECT_EQ(G.Graviel_Params.CVX_pattern(5).type, 8);
  // A pattern entry whose colour text does not decode keeps its four numbers and the colour the
  // slot had, and ends the list: the slots after it take their defaults.
  G.Graviel_Params.set_pattern(2).color = platform::rgb(7, 8, 9);
  graviel_test::write_file(dir / "graviel.set", "[PATTERNS PLOT OPTIONS]\n! n color marker size style pen\n"
                                                " 1 255 2 2.0 0 3\n 2 RGB(1,2) 6 3.0 2 4\n 3 255 2 2.0 0 3\n");
  read_graviel_set(G, false);
  const Curve_Features kept = G.Graviel_Params.set_pattern(2), after = G.Graviel_Params.set_pattern(3);
  EXPECT_EQ(kept.color, platform::rgb(7, 8, 9));
  EXPECT_EQ(kept.type, 6);
  EXPECT_EQ(kept.size, 3.0);
  EXPECT_EQ(kept.style, 2);
  EXPECT_EQ(kept.pen_width, 4);
  EXPECT_EQ(after.color, platform::rgb(0, 128, 0));
  EXPECT_EQ(after.type, 4);
  // The colour text of an entry runs from the first character when it has no "RGB(", and an
  // entry whose number n does not read is none.
  graviel_test::write_file(dir / "graviel.set", "[PATTERNS PLOT OPTIONS]\n! n color marker size style pen\n"
                                                " 1 (1,2,3) 6 3.0 2 4\n x RGB(4,5,6) 2 2.0 0 3\n");
  read_graviel_set(G, false);
  EXPECT_EQ(G.Graviel_Params.set_pattern(1).color, platform::rgb(1, 2, 3));
  EXPECT_EQ(G.Graviel_Params.set_pattern(1).type, 6);
  EXPECT_EQ(G.Graviel_Params.set_pattern(2).color, platform::rgb(255, 0, 0));  // the default of slot 2
  EXPECT_EQ(G.Graviel_Params.set_pattern(2).type, 4);
  G.Plot_State.graviel_file_setup.clear();
  read_graviel_set(G, false);
  EXPECT_TRUE(G.Plot_State.grad_auto_X);
  EXPECT_FALSE(G.Plot_Driver.grille_Y);
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  // A commented copy of a title above the real one makes the section absent.
  graviel_test::write_file(dir / "graviel.set", "! [OPTIONS]\n[OPTIONS]\nwrite_log_file=y\n\n[MY COMMAND LINE DEFAULT FORMATS]\n1 104\n");
  read_graviel_set(G, false);
  EXPECT_FALSE(G.Plot_State.log_file);
  EXPECT_EQ(G.Plot_State.my_cmd_line_default_format_uxd, 56);
  EXPECT_EQ(G.Plot_State.my_cmd_line_default_format_prf, 104);
  // An entry line without ")" has its colour text end at its first character: the four numbers
  // are read from the rest of the line, the colour stays as it was and the list ends there. A
  // command-line formats line "2,104" is one column: only the first format is read.
  G.Graviel_Params.set_pattern(1).color = platform::rgb(7, 8, 9);
  G.Plot_State.my_cmd_line_default_format_uxd = 57;
  graviel_test::write_file(dir / "graviel.set", "[PATTERNS PLOT OPTIONS]\n! n color marker size style pen\n"
                                                "1 2 3 4 5\n 2 255 2 2.0 0 3\n[MY COMMAND LINE DEFAULT FORMATS]\n2,104\n");
  read_graviel_set(G, false);
  auto fields = [](const Curve_Features& c) { return std::make_tuple(c.color, c.type, c.size, c.style, c.pen_width); };
  EXPECT_EQ(fields(G.Graviel_Params.set_pattern(1)), std::make_tuple(platform::rgb(7, 8, 9), 2, 3.0, 4, 5));
  // After the list: the default of slot 2.
  EXPECT_EQ(fields(G.Graviel_Params.set_pattern(2)), std::make_tuple(platform::rgb(255, 0, 0), 4, 1.5, 1, 1));
  EXPECT_EQ(G.Plot_State.my_cmd_line_default_format_dat, 2);
  EXPECT_EQ(G.Plot_State.my_cmd_line_default_format_uxd, 57);
  EXPECT_EQ(G.Plot_State.my_cmd_line_default_format_prf, 104);
  // An integer is read as one: a word such as 2.0 is none, and its line does not read.
  graviel_test::write_file(dir / "graviel.set", "[FRAME FEATURES]\n2 2 1 5 3.0\n[GRADUATIONS]\n4.0 6\n[GRID]\n1.0 1\n"
                                                "[PATTERNS PLOT OPTIONS]\n! n color marker size style pen\n 1 255 2.5 2.0 0 3\n");
  read_graviel_set(G, false);
  EXPECT_EQ(G.Plot_Driver.frame_line_thickness, 3);
  EXPECT_EQ(G.Plot_Driver.x_tick_length, 4);
  EXPECT_EQ(G.Plot_Driver.x_nb_grad, 0);
  EXPECT_TRUE(G.Plot_State.grad_auto_X);
  EXPECT_FALSE(G.Plot_Driver.grille_X);
  EXPECT_FALSE(G.Plot_Driver.grille_Y);
  EXPECT_EQ(fields(G.Graviel_Params.set_pattern(1)), std::make_tuple(platform::rgb(0, 0, 255), 4, 1.5, 1, 1));
  // The frame width under the title the settings writer gives it, round brackets, is read too.
  graviel_test::write_file(dir / "graviel.set", "[FRAME WIDTH (0.2-0.8)]\n0.55\n");
  read_graviel_set(G, false);
  EXPECT_EQ(G.Plot_Driver.frame_width_set, 0.55);
  G.Plot_State.my_cmd_line_default_format_dat = 1;
  G.Plot_State.my_cmd_line_default_format_uxd = 56;
  G.Plot_State.my_cmd_line_default_format_prf = 101;
  G.Plot_State.log_file = false;
}

// Help files, profile-plot display options, user file types, data-file types, default formats,
// command-line values, the excluded-region colour and the intrinsic-profile flag.
TEST(GravielStartup, SettingsOfHelpDisplayFileTypesAndFormats) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const fs::path dir = graviel_test::scratch("settings_types");
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  G.Graviel_Params.write_position_reflexion(3) = true;
  G.Graviel_Params.write_d_reflexion(1) = true;
  graviel_test::write_file(dir / "graviel.set",
                           "HELP FILES\nY myhelp\n"
                           "[PRF PLOT OPTIONS]\n! n color marker size style pen\n 1 255 4 1.5 0 1\n 2 0 1 0.0 1 1\n"
                           " 3 RGB(0,0,255) 1 0.0 1 1\n 4 0 8 2.5 0 1\nWrite_PRF_filename= 0\nexclude_CELL_from_title = y\n"
                           "colored_tics = 1\nwrite_Y_negative_graduations=1\n"
                           "[EDIT FILES]\n!    extension                            type\n  *.ins   !  SHELX file\nno mark\n"
                           "*.cif ! CIF file  \n"
                           "[DATA FILES EXTENSIONS]\n! format_number   extension                            type\n"
                           "3  *.QA7   ! Old QA7 data\n17 *.XXX ! none\n5 *.YYY ! not read\n"
                           "[MY DEFAULT FORMATS (pattern, raw, Rietveld/profile)]\n2 52\n"
                           "[DEFAULT COMMAND LINE VALUES FOR SINGLE CRYSTAL .PRF (1-3) AND .MIC (1-2)]\n-2 2\n"
                           "[EXCLUDED REGION COLOR]\nRGB(10,20,30)   \n"
                           "[DETERMINATION OF INTRINSIC PROFILE COMPONENTS]\n1\n"
                           "[BACKGROUND SCREEN]\n  background screen color: 255 ! red\n  background text color: RGB(1,2,3)\n"
                           "  background plot color: , ,\n  plot frame color: purple\n");
  G.Settings.my_PROF_default_format = 105;
  read_graviel_set(G, false);
  const Graviel_Params_Block& P = G.Graviel_Params;
  // Screen colours: an integer (what follows it aside), a colour text, a value of separators
  // alone and a value that is neither, the last two keeping their defaults.
  EXPECT_EQ(G.Plot_State.back_screen_color, 255);
  EXPECT_EQ(G.Plot_State.back_text_color, platform::rgb(1, 2, 3));
  EXPECT_EQ(G.Plot_State.back_plot_color, platform::rgb(255, 255, 255));
  EXPECT_EQ(G.Plot_State.frame_color, platform::rgb(0, 0, 0));
  EXPECT_TRUE(G.Settings.help_file);
  EXPECT_EQ(P.help_viewer, "myhelp");
  EXPECT_FALSE(G.Text_Fonts.legend_PRF_filename.write);
  EXPECT_TRUE(G.Plot_Driver.write_neg_grad);
  EXPECT_TRUE(G.Data_Import.exclude_cell_from_title);
  EXPECT_TRUE(G.Plot_Driver.colored_tics);
  EXPECT_FALSE(P.write_position_reflexion(3));
  EXPECT_FALSE(P.write_d_reflexion(1));
  EXPECT_EQ(P.n_user_files, 4);
  EXPECT_EQ(P.user_file_extension(1), "*.ins");
  EXPECT_EQ(P.user_file_name(1), "SHELX file");
  EXPECT_EQ(P.user_file_extension(2), "");  // a line without "!" uses up its entry
  EXPECT_EQ(P.user_file_extension(3), "*.cif");
  EXPECT_EQ(P.user_file_name(3), "CIF file");
  EXPECT_EQ(P.graviel_data_file(3).extension, "*.QA7");
  EXPECT_EQ(P.graviel_data_file(3).type, "Old QA7 data");
  EXPECT_EQ(P.graviel_data_file(5).extension, "*.DAT");  // after format 17 the list has ended
  EXPECT_EQ(P.graviel_data_file(5).type, " 5. INSTRM=4: Brookhaven(Synchr.)");
  EXPECT_EQ(P.MIC_file(2).extension, "*.WHP");
  EXPECT_EQ(P.MIC_file(4).type, "204: .IPC Graviel");
  EXPECT_EQ(G.Settings.my_PAT_default_format, 2);
  EXPECT_EQ(G.Settings.my_RAW_data_default_format, 52);
  EXPECT_EQ(G.Settings.my_PROF_default_format, 105);  // two values leave the third as it was
  EXPECT_TRUE(G.Data_Import.plot_intensity_stl);
  EXPECT_FALSE(G.Data_Import.plot_f2calc_f2obs);
  EXPECT_TRUE(G.Pattern_Readers.sort_by_x);
  EXPECT_EQ(P.mic_command_line_plot, 2);
  EXPECT_EQ(G.Settings.excluded_region_color, platform::rgb(10, 20, 30));
  EXPECT_TRUE(P.intrinsic_profile);

  // Default formats and command-line values on their edges.
  struct Case {
    std::string formats, values;
    int pattern, raw, profile, kind;
    bool sorted;
  };
  const Case cases[] = {
      {"2 60", "4 1", 1, 56, 101, 1, false},    // out of range: the defaults
      {"3", "3", 3, 56, 101, 3, false},         // one value each
      {"4 57 106", "-1 3", 4, 57, 106, 1, false},
      {"1 2 3 4", "", 4, 57, 106, 1, false},    // four values and an empty line: left as they were
      // Values are counted as the blank-separated columns: a line "2,52" is one value, so only
      // the first setting is read and the others stay as they were.
      {"2,52", "-3,5", 2, 57, 106, 3, true},
      {"3.0 52", "-2.0", 1, 56, 101, 1, false},  // a real where an integer is read: the defaults
  };
  for (const Case& c : cases) {
    graviel_test::write_file(dir / "graviel.set", "[MY DEFAULT FORMATS]\n" + c.formats +
                                                      "\n[DEFAULT COMMAND LINE VALUES FOR SINGLE CRYSTAL]\n" + c.values +
                                                      "\n[EXCLUDED REGION COLOR]\n255\n");
    read_graviel_set(G, false);
    EXPECT_EQ(G.Settings.my_PAT_default_format, c.pattern) << c.formats;
    EXPECT_EQ(G.Settings.my_RAW_data_default_format, c.raw) << c.formats;
    EXPECT_EQ(G.Settings.my_PROF_default_format, c.profile) << c.formats;
    EXPECT_EQ(G.Data_Import.plot_f2calc_f2obs, c.kind == 1) << c.values;
    EXPECT_EQ(G.Data_Import.plot_flipping_ratio, c.kind == 3) << c.values;
    EXPECT_EQ(G.Pattern_Readers.sort_by_x, c.sorted) << c.values;
    EXPECT_EQ(G.Settings.excluded_region_color, platform::rgb(192, 192, 192));  // an integer is not taken
  }
  // The file's absence: defaults, but the display options and the excluded colour kept.
  G.Plot_State.graviel_file_setup.clear();
  G.Text_Fonts.legend_PRF_filename.write = G.Plot_Driver.write_neg_grad = false;
  G.Settings.excluded_region_color = 7;
  read_graviel_set(G, false);
  EXPECT_FALSE(G.Settings.help_file);
  EXPECT_EQ(P.help_viewer, "winhlp32");
  EXPECT_FALSE(G.Text_Fonts.legend_PRF_filename.write);
  EXPECT_FALSE(G.Plot_Driver.write_neg_grad);
  EXPECT_EQ(G.Settings.excluded_region_color, 7);
  EXPECT_EQ(P.user_file_extension(1), "");
  EXPECT_EQ(G.Settings.my_PAT_default_format, 1);
  EXPECT_EQ(G.Settings.my_PROF_default_format, 101);
  EXPECT_FALSE(P.intrinsic_profile);
  // A help line "Y,viewer" is one column: the flag only, the viewer stays the default one.
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  graviel_test::write_file(dir / "graviel.set", "HELP FILES\nY,myhelp\n");
  read_graviel_set(G, false);
  EXPECT_TRUE(G.Settings.help_file);
  EXPECT_EQ(P.help_viewer, "winhlp32");
  G.Plot_State.graviel_file_setup.clear();
  G.Pattern_Readers.sort_by_x = false;
  G.Data_Import.exclude_cell_from_title = G.Plot_Driver.colored_tics = false;
  G.Settings.excluded_region_color = platform::rgb(192, 192, 192);
}

// Each read of an existing settings file starts an empty log: the one of the program's folder
// (GRAVIEL's, else TAVREL's), or without that folder the current folder's; without a settings
// file the log stays.
TEST(GravielStartup, SettingsReadDeletesTheLogOfTheProgramFolder) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const fs::path dir = graviel_test::scratch("settings_log"), here = fs::current_path();
  const fs::path program = dir / "program", suite = dir / "suite", work = dir / "work";
  fs::create_directories(program);
  fs::create_directories(suite);
  fs::create_directories(work);
  graviel_test::write_file(dir / "graviel.set", "[GRID]\n1 0\n");
  fs::current_path(work);
  struct Case {
    std::string program_folder, suite_folder, settings;
    fs::path log;
    bool deleted;
  };
  const Case cases[] = {{program.string(), suite.string(), (dir / "graviel.set").string(), program / "graviel.log", true},
                        {"", suite.string(), (dir / "graviel.set").string(), suite / "graviel.log", true},
                        {"", "", (dir / "graviel.set").string(), work / "graviel.log", true},
                        {"", "", (dir / "absent.set").string(), work / "graviel.log", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log.string() + " " + c.settings);
    graviel_test::write_file(c.log, "old log\n");
    G.Plot_State.graviel_path_name = c.program_folder;
    G.Plot_State.tavrel_path_name = c.suite_folder;
    G.Plot_State.graviel_file_setup = c.settings;
    G.Plot_State.log_file_name = "kept.log";
    read_graviel_set(G, false);
    EXPECT_EQ(fs::exists(c.log), !c.deleted);
    EXPECT_EQ(G.Plot_State.log_file_name, !c.deleted ? std::string("kept.log")
                                          : c.log.parent_path() == work ? std::string("graviel.log") : c.log.string());
    fs::remove(c.log);
  }
  fs::current_path(here);
  G.Plot_State.graviel_path_name.clear();
  G.Plot_State.tavrel_path_name.clear();
  G.Plot_State.graviel_file_setup.clear();
}

// Values read in free format after a title run over line ends: blank lines and a value on the
// next line are read as one text.
TEST(GravielStartup, FreeFormatSettingsRunOverLineEnds) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const fs::path dir = graviel_test::scratch("settings_free_lines");
  graviel_test::write_file(dir / "graviel.set", "[PEAK SEARCH DETECTION THRESHOLDS]\n\n0.03\n\n3.5\n"
                                                "[BACKGROUND THRESHOLD]\n\n\n0.08\n"
                                                "[MY IRF FILE (IRESO  IRF file name)]\n  4\n  name.irf\n"
                                                "[FRAME WIDTH (0.2-0.8)]\n\n  0.5\n");
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  read_graviel_set(G, false);
  EXPECT_EQ(G.Calc_State.peak_critere, 0.03);
  EXPECT_EQ(G.Calc_State.shoulder_critere, 3.5);
  EXPECT_EQ(G.Calc_State.background_critere, 0.08);
  EXPECT_EQ(G.Resolution_File.irf_file_name, "name.irf");
  EXPECT_EQ(G.Resolution.IRESO, 4);
  EXPECT_EQ(G.Plot_Driver.frame_width_set, 0.5);
  G.Plot_State.graviel_file_setup.clear();
}

// The sections are read in their order: the column counts of the resolution line come before
// those of the frame features, and so do their warnings.
TEST(GravielStartup, SettingsSectionsAreReadInTheirOrder) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box().box());
  const fs::path dir = graviel_test::scratch("settings_order");
  graviel_test::write_file(dir / "graviel.set", "[FRAME FEATURES]\n-NaN 1 1 1 1\n"
                                                "[MY RESOLUTION PARAMETERS (U,V,W,X,Y,Z)]\n1 -NaN 2\n");
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  read_graviel_set(G, false);
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{" ==> Error reading: string  2 is -NaN !!",
                                                                 " ==> Error reading: string  1 is -NaN !!"}));
  EXPECT_FALSE(G.Resolution.resolution_given);
  EXPECT_EQ(G.Plot_Driver.frame_line_thickness, 3);
  G.Plot_State.graviel_file_setup.clear();
}

// A frame-features line of another count than 5 or 9 reads nothing: the values in force stay
// when they lie in 0-9, and give way to the defaults when one does not.
TEST(GravielStartup, FrameFeaturesOfAnotherCountKeepTheValuesInForce) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const fs::path dir = graviel_test::scratch("frame_features_count");
  graviel_test::write_file(dir / "graviel.set", "[FRAME FEATURES]\n2 5 1\n");
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  G.Plot_Driver.frame_line_thickness = 6;
  G.Plot_Driver.y_minor_length = 2;
  read_graviel_set(G, false);
  EXPECT_EQ(G.Plot_Driver.frame_line_thickness, 6);
  EXPECT_EQ(G.Plot_Driver.y_minor_length, 2);
  EXPECT_EQ(G.Plot_Driver.x_tick_width, 3);
  G.Plot_Driver.x_tick_length = 12;  // out of range: all the defaults
  read_graviel_set(G, false);
  EXPECT_EQ(G.Plot_Driver.frame_line_thickness, 3);
  EXPECT_EQ(G.Plot_Driver.x_tick_length, 4);
  EXPECT_EQ(G.Plot_Driver.y_minor_length, 3);
  // A blank line holds another count as well; the line below it is not looked at.
  graviel_test::write_file(dir / "graviel.set", "[FRAME FEATURES]\n\n8 8 8 8 8\n");
  G.Plot_Driver.frame_line_thickness = 6;
  read_graviel_set(G, false);
  EXPECT_EQ(G.Plot_Driver.frame_line_thickness, 6);
  EXPECT_EQ(G.Plot_Driver.x_tick_width, 3);
  G.Plot_State.graviel_file_setup.clear();
}

// The file is read as records of 132 characters: a title past the 132nd character of its line
// (also behind leading blanks) is cut off with the rest of the line and not found.
TEST(GravielStartup, SettingsTitlesPastTheRecordLengthAreNotFound) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const fs::path dir = graviel_test::scratch("settings_record_length");
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  struct Case {
    std::size_t blanks;
    bool grid;
  };
  for (const Case c : {Case{120, true}, Case{140, false}}) {
    graviel_test::write_file(dir / "graviel.set", std::string(c.blanks, ' ') + "[GRID]\n1 1\n");
    read_graviel_set(G, false);
    EXPECT_EQ(G.Plot_Driver.grille_X, c.grid) << c.blanks;
    EXPECT_EQ(G.Plot_Driver.grille_Y, c.grid) << c.blanks;
  }
  G.Plot_State.graviel_file_setup.clear();
}

// Without a profile-plot section (a commented title counts as none) the display options are
// read from the end of the file, that is not at all: the lines after a commented title, or
// after the other sections, leave the four options at their defaults.
TEST(GravielStartup, ProfileDisplayOptionsWithoutTheirSectionKeepTheDefaults) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const fs::path dir = graviel_test::scratch("profile_display_options");
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  for (const char* title : {"![PRF PLOT OPTIONS]", "# PRF FILE OPTIONS", "[GRID]\n1 1"}) {
    graviel_test::write_file(dir / "graviel.set", std::string(title) +
                                                      "\nwrite_PRF_filename=0\nwrite_Y_negative_graduations=0\n"
                                                      "exclude_CELL_from_title=y\ncolored_tics=1\n");
    G.Text_Fonts.legend_PRF_filename.write = G.Plot_Driver.write_neg_grad = false;
    G.Data_Import.exclude_cell_from_title = G.Plot_Driver.colored_tics = true;
    read_graviel_set(G, false);
    EXPECT_TRUE(G.Text_Fonts.legend_PRF_filename.write) << title;
    EXPECT_TRUE(G.Plot_Driver.write_neg_grad) << title;
    EXPECT_FALSE(G.Data_Import.exclude_cell_from_title) << title;
    EXPECT_FALSE(G.Plot_Driver.colored_tics) << title;
    EXPECT_EQ(G.Graviel_Params.set_PRF_pattern(4).type, 8) << title;  // the default records
  }
  G.Plot_State.graviel_file_setup.clear();
}

// The two switches of the profile-plot section are those the drawing reads: the file names of a
// profile plot and the labels of negative Y graduations.
TEST(GravielStartup, ProfileDisplayOptionsSwitchWhatTheDrawingReads) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  const fs::path dir = graviel_test::scratch("profile_display_switches");
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  const std::string styles = "[PRF PLOT OPTIONS]\n!\n 1 255 4 1.5 0 1\n 2 0 1 0.0 1 1\n 3 0 1 0.0 1 1\n 4 0 8 2.5 0 1\n";
  struct Case {
    const char* lines;
    bool file_names, negative;
  };
  const Case cases[] = {
      {"write_PRF_filename=0\nwrite_Y_negative_graduations=0\n", false, false},
      {"Write_Y_negative_graduations= 0\n", true, false},
      {"write_prf_filename=0\n", false, true},
      {"write_PRF_filename=1\nwrite_Y_negative_graduations=n\n", true, true},
  };
  for (const Case& c : cases) {
    graviel_test::write_file(dir / "graviel.set", styles + c.lines);
    G.Text_Fonts.legend_PRF_filename.write = G.Plot_Driver.write_neg_grad = !c.file_names;
    read_graviel_set(G, false);
    EXPECT_EQ(G.Text_Fonts.legend_PRF_filename.write, c.file_names) << c.lines;
    EXPECT_EQ(G.Plot_Driver.write_neg_grad, c.negative) << c.lines;
  }
  G.Plot_State.graviel_file_setup.clear();
}

// Menu entries and tool-bar tips whose texts come from the settings, defined whatever they hold.
TEST(GravielStartup, SettingsGiveTheirMenuTextsAndToolbarTips) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  struct Case {
    int format;
    std::string open, previous, next;
  };
  const Case cases[] = {
      {101, "Open a Tavrel .PRF file", "Display previous Tavrel .PRF file present in folder",
       "Display next Tavrel .PRF file present in folder"},
      {102, "Open a Jana2000/Jana2006 .PRF file", "Display previous Jana2000/Jana2006 .PRF file present in folder",
       "Display next Jana2000/Jana2006 .PRF file present in folder"},
      {105, "", "", ""},
  };
  for (const Case& c : cases) {
    graviel_test::start(G, platform::Script());
    G.Graviel_Params.user_file_extension(1) = "PCR   ", G.Graviel_Params.user_file_name(1) = "the pcr file   ";
    G.Graviel_Params.user_progr_name(2) = "MyProg  ", G.Graviel_Params.user_progr_help(2) = "Runs my program  ";
    G.Graviel_Params.web_site_name(5) = "Site ", G.Graviel_Params.web_site_comment(5) = "site of the suite  ";
    G.Links.Tavrel = "tavrelw  ";
    G.Settings.help_file = true;
    G.Settings.my_PROF_default_format = c.format;
    settings_menu_texts(G);
    platform::Menu& m = platform::Resources.menus.at(Main_Menu);
    EXPECT_EQ(m.item(910)->text, "PCR");
    EXPECT_EQ(m.item(910)->status, "Edit the pcr file");
    EXPECT_EQ(m.item(913)->text, "");  // a blank setting: an empty caption
    EXPECT_EQ(m.item(931)->text, "MyProg");
    EXPECT_EQ(m.item(931)->status, "Runs my program");
    EXPECT_EQ(m.item(1137)->text, "Site");
    EXPECT_EQ(m.item(1137)->status, "Link to the site of the suite");
    EXPECT_EQ(m.item(917)->status, "Run tavrelw Rietveld program");
    EXPECT_TRUE(m.item(1124)->checked);
    platform::Toolbar& bar = platform::Resources.toolbars.at(Powder_Toolbar);
    EXPECT_EQ(bar.button(917)->tip, "Run tavrelw Rietveld program");
    EXPECT_EQ(bar.button(2017)->tip, c.open) << c.format;
    EXPECT_EQ(bar.button(2015)->tip, c.previous) << c.format;
    EXPECT_EQ(bar.button(2016)->tip, c.next) << c.format;
  }
  // The tip holds 128 characters: a long path of the refinement program is cut there.
  G.Links.Tavrel = "C:\\" + std::string(150, 'p') + "\\tavrelw.exe";
  settings_menu_texts(G);
  const std::string tip = platform::Resources.toolbars.at(Powder_Toolbar).button(917)->tip;
  EXPECT_EQ(tip, ("Run " + G.Links.Tavrel).substr(0, 128));
  // So do the menu's captions and help texts set from the settings.
  G.Graviel_Params.user_file_extension(1) = std::string(140, 'e'), G.Graviel_Params.user_file_name(1) = std::string(200, 'n');
  G.Graviel_Params.user_progr_help(2) = std::string(200, 'h');
  G.Graviel_Params.web_site_comment(5) = std::string(200, 'c');
  settings_menu_texts(G);
  {
    platform::Menu& m = platform::Resources.menus.at(Main_Menu);
    EXPECT_EQ(m.item(917)->status, tip);
    EXPECT_EQ(m.item(910)->text, std::string(128, 'e'));
    EXPECT_EQ(m.item(910)->status, ("Edit " + std::string(200, 'n')).substr(0, 128));
    EXPECT_EQ(m.item(931)->status, std::string(128, 'h'));
    EXPECT_EQ(m.item(1137)->status, ("Link to the " + std::string(200, 'c')).substr(0, 128));
  }
  G.Settings.help_file = false;
  G.Settings.my_PROF_default_format = 101;
  G.Links.Tavrel = "tavrelw";
}

// The help switch starts as the settings give it, as its check mark does, so that pressing
// "Help Files (ON/OFF)" twice brings both back to where they started.
TEST(GravielStartup, TheHelpSwitchStartsFromTheSettingsAsItsCheckMark) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Env_Guard g;
  const fs::path dir = graviel_test::scratch("help_switch");
  graviel_test::write_file(dir / "graviel.set", "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 6\nMax_Points = 200\nMax_Refl = 100\n"
                                                "HELP FILES\nY\n");
  graviel_test::start(G, platform::Script());
  ::setenv("GRAVIEL", (dir.string() + std::string(1, path_separator())).c_str(), 1);
  start_up(G);
  settings_menu_texts(G);
  const auto checked = [] { return platform::Resources.menus.at(Main_Menu).item(1124)->checked; };
  EXPECT_TRUE(G.Text_Commands.help_files);
  EXPECT_TRUE(checked());
  ASSERT_TRUE(rw_control(G, 1124));
  EXPECT_FALSE(G.Text_Commands.help_files);
  EXPECT_FALSE(checked());
  ASSERT_TRUE(rw_control(G, 1124));
  EXPECT_TRUE(G.Text_Commands.help_files);
  EXPECT_TRUE(checked());
  G.Settings.help_file = G.Text_Commands.help_files = false;
  fs::remove_all(dir);
}

// The main window starts with the arrow cursor and its empty screen in the settings' background
// colour (by default red 166, green 202, blue 240).
TEST(GravielStartup, MainWindowStartsWithTheArrowAndTheBackgroundColour) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  platform::set_cursor_shape(platform::Cursor_Cross);
  graviel_test::open_main_window(G);
  EXPECT_EQ(platform::Cursor_Shape, platform::Cursor_Arrow);
  EXPECT_EQ(G.Plot_State.back_screen_color, platform::rgb(166, 202, 240));
  const platform::Window* w = platform::window(0);
  ASSERT_NE(w, nullptr);
  const auto& p = w->drawing.primitives;
  ASSERT_GE(p.size(), 2u);
  EXPECT_EQ(p[0].kind, platform::Primitive_Kind::Clear);
  EXPECT_TRUE(p[1].background);
  EXPECT_TRUE(p[1].filled);
  EXPECT_EQ(p[1].colour, platform::rgb(166, 202, 240));
  // A plot drawn in the window keeps that background around its frame.
  G.Plot_State.back_screen_color = platform::rgb(10, 20, 30);
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = G.Plot_State.num_file_on_screen = 1;
  G.Graviel_Params.nombre_de_points(1) = 2;
  G.Graviel_Params.X(1, 1) = 10.0, G.Graviel_Params.X(2, 1) = 20.0;
  G.Graviel_Params.Y(1, 1) = 1.0, G.Graviel_Params.Y(2, 1) = 5.0;
  G.Plot_State.Lecture_ok = true;
  dessin(G);
  const auto& q = platform::window(0)->drawing.primitives;
  ASSERT_GE(q.size(), 2u);
  EXPECT_EQ(q[0].kind, platform::Primitive_Kind::Clear);
  EXPECT_TRUE(q[1].background);
  EXPECT_EQ(q[1].colour, platform::rgb(10, 20, 30));
}

// The main window lies where the settings' fractions of the screen put its left and top edges,
// with their width and height, and is created with the brush of the screen colour.
TEST(GravielStartup, MainWindowTakesThePlaceOfTheSettings) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  G.Startup.window_left = 0.25;
  G.Startup.window_top = 0.5;
  G.Startup.window_width = 0.5;
  G.Startup.window_height = 0.4;
  platform::close_window(0);  // the program makes its main window itself
  G.Plot_State.run_Graviel_by_command_line = true;  // the window without its loop
  G.Plot_State.back_screen_color = platform::rgb(1, 2, 3);
  rw_main(G);
  G.Plot_State.run_Graviel_by_command_line = false;
  const auto [sw, sh] = platform::backend().screen_size ? platform::backend().screen_size()
                                                         : std::pair<int, int>{1280, 1024};
  const platform::Window* w = platform::window(0);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->background, platform::rgb(1, 2, 3));  // created with the brush of the screen colour
  EXPECT_EQ(w->x, static_cast<int>(sw * 0.25));
  EXPECT_EQ(w->y, static_cast<int>(sh * 0.5));
  EXPECT_EQ(w->width, static_cast<int>(sw * 0.5));
  EXPECT_EQ(w->height, static_cast<int>(sh * 0.4));
  EXPECT_GT(w->x, 0);
  EXPECT_GT(w->y, 0);
}

// The main window starts with the menus and the tool bar as they are defined: before any data
// are loaded the linear fit can be chosen, and the tool bar shows 27 buttons and 9 separators.
TEST(GravielStartup, MainWindowStartsWithTheDefinedMenuAndToolbarStates) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  platform::close_window(0);  // the program makes its main window itself
  platform::Resources = platform::Resource_Set{};
  ASSERT_TRUE(platform::load_program_resources("graviel.res")) << platform::Resource_Error_Text;
  graviel_test::open_main_window(G);
  const platform::Menu_Item* fit = platform::Resources.menus.at(Main_Menu).item(626);
  ASSERT_NE(fit, nullptr);
  EXPECT_FALSE(fit->greyed);
  EXPECT_TRUE(platform::Resources.menus.at(Main_Menu).item(113)->greyed);
  const std::vector<platform::Toolbar_Button>& bar = platform::Window_Toolbars.at(0).at(1).buttons;
  ASSERT_EQ(bar.size(), 55u);
  int buttons = 0, separators = 0;
  for (const platform::Toolbar_Button& b : bar)
    if (!b.hidden) (b.separator() ? separators : buttons) += 1;
  EXPECT_EQ(buttons, 27);
  EXPECT_EQ(separators, 9);
}

// Every menu entry whose status-bar help the program's design gives carries it in the main
// window's menu, and each menu its status text.
TEST(GravielStartup, MenuEntriesCarryTheirStatusBarHelp) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  graviel_test::open_main_window(G);
  const platform::Window* w = platform::window(0);
  ASSERT_NE(w, nullptr);
  platform::Menu& m = platform::Resources.menus.at(w->menu);
  const std::vector<std::pair<int, std::string>> helps = {
      {109, "Open a multicolumns file with TAB separator (.XYY file)"},
      {110, "Buffer file contains a file name list"},
      {122, "Save data in a free format (INSTRM=0)"},
      {123, "Save individual scans from multiple scan UXD file (INSTRM10 format)"},
      {132, "Save as PostScript file (.EPS)"},
      {133, "Save as HPGL file (.HPG)"},
      {134, "Save as Bitmap file (.BMP)"},
      {201, "Change X extrema"},
      {202, "Change X and Y extrema"},
      {212, "Enter the frame width"},
      {220, "Select and display (hkl) reflexion (single crystal data)"},
      {306, "Select number of graduations"},
      {307, "Plot X,Y grid"},
      {316, "Change frame features"},
      {401, "Search Bragg peaks on pattern"},
      {404, "Automatic search of background points"},
      {410, "Save points in .DIC file for WinDICVOL06"},
      {411, "Save points in .INP file for WinTREOR90"},
      {412, "Save points in .ITO file for WinITO"},
      {413, "Save points in .DAT file for McMaille (black box mode)"},
      {414, "Save points in .SAT file for Nimrax"},
      {505, "Plot in sinTheta / lambda space"},
      {508, "Display Williamson Hall plot [beta* = f(d*)]"},
      {510, "Display Average Size Strain plot [(beta*/d*)2 = f(beta*/d*2)]"},
      {512, "Display powder pattern with another wavelength"},
      {601, "Plot the data summation"},
      {602, "Plot the difference curve"},
      {603, "Plot the averaged curve"},
      {604, "Multiply X and Y values by a constant value"},
      {605, "Derivative data calculation"},
      {606, "Conventional Smoothing"},
      {607, "Smoothing with Fourier Filtering"},
      {608, "Plot normalized data"},
      {609, "Create normalized data from multiscans data"},
      {610, "Centroid of points"},
      {611, "Integration between selected_points"},
      {623, "Fwhm calculation (Caglioti formula)"},
      {624, "Instrumental Resolution Fonction"},
      {626, "Lineat fit of the microstructural plot"},
      {627, "Determination of the crystallinity rate of a polymer"},
      {705, "Manage tics and difference curve positions"},
      {800, "Open reflexions text file"},
      {801, "Write reflexions text (hkl indices, positions)"},
      {804, "Enter legends"},
      {805, "Write or not the X and Y graduations"},
      {820, "Change positions and rotation values for legends"},
      {943, "Define system appplications (editor, PDF reader, PostScript viewer ...)"},
      {1002, "Launch script (.bat) file"},
      {1004, "get info about space group in PCR file"},
      {1005, "get info about space group"},
      {1006, "Generation of hkl list"},
      {1007, "Calculation of the volume of a unit cell"},
      {1008, "Calculation of molecular weight"},
      {1102, "Display Graviel user's guide (Graviel.pdf)"},
      {1104, "Display Tavrel user's guide (Tavrel_manual.pdf)"},
      {1105, "Display Tavrel user's guide (Tv_frame.HTML)"},
      {1106, "Display 'Tavrel and TOF data' user's guide (TOF_tavrel.pdf)"},
      {1107, "Display 'Micro-structural effects and Tavrel (microstructural_effects.pdf)"},
      {1114, "Display Modalix user's guide (Modalix.htm)"},
      {1116, "Display Sorvik user's guide (Sorvik.htm)"},
      {1122, "Graviel.set"},
      {1123, "GRAVIEL and TAVREL Environment variables"},
      {1125, "load the Graviel.HLP file"},
      {16385, "Exit the Graviel program"}};
  for (const auto& [id, help] : helps) {
    const platform::Menu_Item* it = m.item(id);
    ASSERT_NE(it, nullptr) << id;
    EXPECT_EQ(it->status, help) << id;
  }
  const char* const menus[] = {"File and high-level functions", "Plot on screen", "Graphic options",
                               "Select and save points", "Change the X space", "Calculation on the data",
                               "Rietveld files plot options", "text display", "External applications",
                               "Some crystallographic tools", "Help and About"};
  ASSERT_EQ(m.items.size(), std::size(menus));
  for (std::size_t k = 0; k < m.items.size(); ++k) EXPECT_EQ(m.items[k].status, menus[k]) << m.items[k].text;
}

TEST(GravielStartup, MainWindowWritesTheLogHeaderWhenTheLogIsOn) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  for (bool on : {false, true}) {
    graviel_test::start(G, platform::Script());
    const fs::path dir = graviel_test::scratch("header");
    G.Plot_State.log_file = on;
    G.Plot_State.log_file_name = (dir / "graviel.log").string();
    graviel_test::open_main_window(G);
    G.Plot_State.log_file = false;
    std::ifstream in(dir / "graviel.log");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (!on) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], " ");
    EXPECT_EQ(lines[1], " ");
    EXPECT_EQ(lines[2], " " + std::string(42, '*'));
    EXPECT_EQ(lines[7], lines[2]);
    for (int k = 3; k <= 6; ++k) {
      EXPECT_EQ(lines[static_cast<std::size_t>(k)].size(), 43u);
      EXPECT_EQ(lines[static_cast<std::size_t>(k)].substr(0, 2), " *");
      EXPECT_EQ(lines[static_cast<std::size_t>(k)].back(), '*');
    }
    EXPECT_NE(lines[3].find("Graviel"), std::string::npos);
    EXPECT_NE(lines[4].find("a graphic tool for powder diffraction"), std::string::npos);
    EXPECT_EQ(lines[8], " ");
    // " Date: dd/mm/yyyy     Time: hh:mm:ss"
    ASSERT_EQ(lines[9].size(), 36u) << lines[9];
    EXPECT_EQ(lines[9].substr(0, 7), " Date: ");
    EXPECT_EQ(lines[9].substr(17, 11), "     Time: ");
    EXPECT_EQ(lines[10], " ");
  }
}

TEST(GravielCommandLine, ExtensionsAndFormatNumbers) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  struct Case {
    const char* name;
    int number;
  };
  const Case cases[] = {{"a.xy", 1},      {"A.INT", 1},    {"b.sub", 2},   {"c.dat", 1},   {"d.uxd", 56},
                        {"e.dql", 9},     {"f.XRDML", 13}, {"g.asc", 15},  {"h.spc", 16},  {"i.7w4", 52},
                        {"j.00", 54},     {"k.cvx", 100},  {"l.prf", 101}, {"m.cif", 105}, {"n.whp", 202},
                        {"o.gvz", -1},    {"p.xyy", -2},   {"q.seq", -10}, {"r.abc", 999}, {"dir.x/name.xy", 1},
                        // The last dot of the whole name, also when it lies in a folder.
                        {"dir.x/name", 999}};
  for (const Case& c : cases) {
    int n = -77;
    get_numero_format(G, c.name, n);
    EXPECT_EQ(n, c.number) << c.name;
  }
  int n = 5;
  get_numero_format(G, "noextension", n);
  EXPECT_EQ(n, 5);
  get_numero_format(G, "x.asc", n);
  EXPECT_TRUE(G.Plot_State.RIGAKU_file.ASC);
  EXPECT_FALSE(G.Plot_State.RIGAKU_file.TXT);
  for (const auto& [number, valid] : std::vector<std::pair<int, int>>{
           {-2, 1}, {-1, 1}, {0, 0}, {1, 1}, {16, 1}, {17, 0}, {51, 1}, {58, 1}, {59, 0}, {100, 1}, {106, 1},
           {107, 0}, {201, 1}, {204, 1}, {205, 0}, {-10, 0}}) {
    int ok = -1;
    test_format(number, ok);
    EXPECT_EQ(ok, valid) << number;
  }
}

TEST(GravielCommandLine, BadCommandLinesStartNormally) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // A dotted folder: a name whose only dot lies in it holds a "." and gets the number of its
  // extension from that dot (999, none of the table).
  const fs::path dir = graviel_test::scratch("cmd.line");
  graviel_test::write_file(dir / "a.abc", "1 2\n");
  graviel_test::write_file(dir / "sample", "1 2\n2 3\n");
  graviel_test::write_file(dir / "a.xy", "1 2\n2 3\n");
  // A data file that is there but is no file says what it is; a FIFO is not opened (it would
  // wait for a writer).
  fs::create_directory(dir / "folder.xy");
  ASSERT_EQ(::mkfifo((dir / "fifo.xy").c_str(), 0600), 0);
  fs::create_symlink(dir / "loop2.xy", dir / "loop.xy");
  fs::create_symlink(dir / "loop.xy", dir / "loop2.xy");
  struct Case {
    std::string line;
    std::string message;
  };
  const Case cases[] = {
      {(dir / "a.abc").string(), "! Erroneous format in command line !"},
      {(dir / "none.xy").string(), " ==> " + (dir / "none.xy").string() + " does not exist in the current directory"},
      {(dir / "folder.xy").string(), " ==> " + (dir / "folder.xy").string() + " cannot be read (Is a directory)"},
      {(dir / "fifo.xy").string(), " ==> " + (dir / "fifo.xy").string() + " cannot be read (not a regular file)"},
      {(dir / "loop.xy").string(),
       " ==> " + (dir / "loop.xy").string() + " cannot be read (Too many levels of symbolic links)"},
      {(dir / "a.xy").string() + " 77", "! Erroneous Graviel format number !"},
      {"1 " + dir.string() + "/noext", " ==> " + dir.string() + "/noext does not exist in the current directory"},
      {(dir / "sample").string(), "! Erroneous format in command line !"},
      // Two numbers: the first order that reads is file then format, so 500 is the file.
      {"500 1", "! No extension in the data file name !"},
      // Items are counted after the last double quote: a format before a quoted name makes one
      // item, and its name, the number, holds no ".".
      {"1 \"" + dir.string() + "/my a.xy\"", "! No extension in the data file name !"},
  };
  for (const Case& c : cases) {
    graviel_test::start(G, platform::Script().box());
    G.Startup.command_line_text = c.line;
    ligne_commande(G);
    EXPECT_FALSE(G.Plot_State.run_Graviel_by_command_line) << c.line;
    ASSERT_EQ(graviel_test::box_texts().size(), 1u) << c.line;
    EXPECT_EQ(graviel_test::box_texts()[0], c.message);
  }
  graviel_test::start(G, platform::Script());
  G.Startup.command_line_text = "   ";
  ligne_commande(G);
  EXPECT_FALSE(G.Plot_State.run_Graviel_by_command_line);
  fs::remove_all(dir);
}

// The refinement program run on the PbSO4 example in dir, which then holds its profile file.
void refine_pbso4(const fs::path& dir) {
  const fs::path src = fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray";
  fs::copy_file(src / "pbso4.pcr", dir / "pbso4.pcr");
  fs::copy_file(src / "PBSO4.XRA", dir / "PBSO4.XRA");
  platform::Process_Request r;
  r.argv = {TAVREL_EXE, "pbso4", "PBSO4.XRA"};
  r.folder = dir.string();
  r.output_file = (dir / "run.log").string();
  platform::spawn_process(r);
}

TEST(GravielCommandLine, ProfileFileOnTheCommandLineIsPlotted) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("cmdline_prf");
  refine_pbso4(dir);
  ASSERT_TRUE(fs::exists(dir / "pbso4.prf"));
  Env_Guard g;
  ::setenv("GRAVIEL", dir.string().c_str(), 1);
  // The main routine: start-up, the command line, the plot, then the loop until the close
  // request, answered Yes.
  platform::use_scripted_backend(platform::Script().event(platform::Event{platform::Event_Close_Request}).box(
      platform::Answer_Yes));
  platform::Resources = platform::Resource_Set{};
  ASSERT_TRUE(platform::load_program_resources("graviel.res"));
  EXPECT_EQ(graviel_main(G, {(dir / "pbso4.prf").string()}), 0);
  EXPECT_TRUE(G.Plot_State.run_Graviel_by_command_line);
  EXPECT_EQ(G.Plot_State.Npat, 4);
  EXPECT_TRUE(G.Plot_State.file_type.RIETVELD);
  EXPECT_EQ(G.Graviel_Params.data_file(4).title, "Bragg_position");
  ASSERT_NE(platform::window(0), nullptr);
  EXPECT_FALSE(platform::window(0)->drawing.primitives.empty());
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, "Do you really want to quit Graviel?");
  // Two items: format then file, and the selected pattern.
  ::setenv("GRAVIEL", dir.string().c_str(), 1);
  platform::use_scripted_backend(platform::Script().event(platform::Event{platform::Event_Close_Request}).box(
      platform::Answer_Yes));
  platform::Resources = platform::Resource_Set{};
  ASSERT_TRUE(platform::load_program_resources("graviel.res"));
  EXPECT_EQ(graviel_main(G, {"101", (dir / "pbso4.prf").string(), "2"}), 0);
  EXPECT_EQ(G.Plot_State.Npat, 4);
  EXPECT_EQ(G.Plot_State.num_file_on_screen, 2);
  G.Plot_State.run_Graviel_by_command_line = false;
}

// A profile read by format number (as a command file's FILE reads one after another) is of its
// own program alone: the kind of an earlier Rietan2000 profile does not stay on, which would
// refuse this refinement program's profile its reflection list as Rietan2000 data.
TEST(GravielCommandLine, AProfileReadByNumberDropsTheKindOfTheProfileBefore) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("cmdline_prf_kind");
  refine_pbso4(dir);
  ASSERT_TRUE(fs::exists(dir / "pbso4.prf"));
  graviel_test::start(G, platform::Script().box(), 6, 4000, 2000);
  G.Plot_State.prof_fit_type.Rietan2000 = true;  // the profile read before
  G.Plot_State.current_file_name = (dir / "pbso4.prf").string();
  int error = 0;
  lecture_fichier_cmd(G, 101, error);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_TRUE(G.Plot_State.prof_fit_type.Tavrel);
  EXPECT_FALSE(G.Plot_State.prof_fit_type.Rietan2000);
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  rw_control(G, 802);
  fs::current_path(here);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, "! Position list is stored in the \"reflections_positions.lst\" file");
  fs::remove_all(dir);
}

}  // namespace

namespace {

// The main routine with the given arguments, closed at once (Yes to the quit question).
int run_main(graviel::Graviel_Job& G, const fs::path& dir, const std::vector<std::string>& args) {
  ::setenv("GRAVIEL", dir.string().c_str(), 1);
  platform::use_scripted_backend(platform::Script().event(platform::Event{platform::Event_Close_Request}).box(
      platform::Answer_Yes));
  platform::Resources = platform::Resource_Set{};
  EXPECT_TRUE(platform::load_program_resources("graviel.res"));
  return graviel_main(G, args);
}

}  // namespace

// Arguments holding blanks, commas or quotes each stay one item of the command line, and the
// file is opened by the name as spelt (mixed case on a case-sensitive file system).
TEST(GravielCommandLine, FileNamesWithBlanksAndCaseAreOneItem) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Env_Guard g;
  const fs::path dir = graviel_test::scratch("cmdline_names");
  const fs::path run = dir / "my run";
  fs::create_directories(run);
  const std::string plain = (run / "PbSO4 a.xy").string();
  const std::string comma = (run / "Scan,2.xy").string();
  const std::string quote = (run / "it's B.xy").string();
  graviel_test::write_file(plain, "10.0 100\n10.5 250\n11.0 400\n");
  graviel_test::write_file(comma, "20.0 7\n20.5 9\n");
  graviel_test::write_file(quote, "30.0 1\n30.5 2\n31.0 3\n31.5 4\n");
  struct Case {
    std::vector<std::string> args;
    std::string file;
    int points;
    double y2;
  };
  const Case cases[] = {
      {{plain}, plain, 3, 250.0},
      {{plain, "1"}, plain, 3, 250.0},
      {{plain, "1", "1"}, plain, 3, 250.0},
      {{comma}, comma, 2, 9.0},
      {{quote, "1"}, quote, 4, 2.0},
  };
  for (const Case& c : cases) {
    const std::string label = c.args.back();
    EXPECT_EQ(run_main(G, dir, c.args), 0) << label;
    EXPECT_TRUE(G.Plot_State.run_Graviel_by_command_line) << label;
    EXPECT_EQ(G.Plot_State.current_file_name, c.file) << label;
    ASSERT_EQ(G.Plot_State.Npat, 1) << label;
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), c.points) << label;
    EXPECT_DOUBLE_EQ(G.Graviel_Params.Y(2, 1), c.y2) << label;
    EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{"Do you really want to quit Graviel?"}) << label;
  }
  // A command file in such a folder, its extension in capitals, runs and stops the program.
  const fs::path cmd = run / "Run A.CMD";
  graviel_test::write_file(cmd, "FILE \"" + plain + "\" 1\nMULTIPLY_Y 2\nSAVE_AS_XY\n");
  G.Plot_State.run_graviel_by_command_file = false;
  EXPECT_EQ(run_main(G, dir, {cmd.string()}), 0);
  EXPECT_TRUE(G.Plot_State.run_graviel_by_command_file);
  EXPECT_TRUE(fs::exists(run / "PbSO4 a_gvl.xy"));
  G.Plot_State.run_graviel_by_command_file = G.Plot_State.run_Graviel_by_command_line = false;
}

namespace {

// A pattern of two peaks on a flat background, written as an XY file.
void write_two_peaks(const fs::path& file) {
  std::string text;
  for (int i = 0; i <= 1500; ++i) {
    const double x = 10.0 + 0.02 * i;
    double y = 10.0;
    for (const auto& [centre, height] : {std::pair{20.0, 1000.0}, std::pair{30.0, 400.0}})
      y += height * std::exp(-0.5 * std::pow((x - centre) / 0.085, 2));
    text += std::to_string(x) + " " + std::to_string(y) + "\n";
  }
  graviel_test::write_file(file, text);
}

platform::Event menu(int item) { return platform::Event{platform::Event_Menu, item}; }

}  // namespace

// A pattern given on the command line leaves room for the search results: the automatic peak
// search opens its dialog and finds the peaks.
TEST(GravielCommandLine, AutomaticPeakSearchOnThePatternOfTheCommandLine) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Env_Guard g;
  const fs::path dir = graviel_test::scratch("cmdline_peaks");
  write_two_peaks(dir / "peaks.xy");
  ::setenv("GRAVIEL", dir.string().c_str(), 1);
  platform::use_scripted_backend(platform::Script()
                                     .event(menu(401))
                                     .dialog(3620, {}, 1)
                                     .box()  // the count of peaks found
                                     .event(platform::Event{platform::Event_Close_Request})
                                     .box(platform::Answer_Yes)
                                     .box(platform::Answer_No));  // the peaks are not saved
  platform::Resources = platform::Resource_Set{};
  ASSERT_TRUE(platform::load_program_resources("graviel.res"));
  EXPECT_EQ(graviel_main(G, {(dir / "peaks.xy").string()}), 0);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);  // the dialog was shown and answered
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{"  2 peaks have been found",
                                                                 "Do you really want to quit Graviel?",
                                                                 "Save the selected points?"}));
  EXPECT_TRUE(G.Plot_State.peak_search);
  EXPECT_EQ(G.Plot_State.Npat, 2);  // the pattern and the peaks found
  EXPECT_EQ(G.Calc_State.nb_peaks, 2);
  G.Plot_State.run_Graviel_by_command_line = false;
}

// A buffer file on the command line plots its files; its title is not taken as the plot's (the
// File menu's buffer command does that).
TEST(GravielCommandLine, BufferFileOfTheCommandLinePlotsItsFiles) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Env_Guard g;
  const fs::path dir = graviel_test::scratch("cmdline_buffer");
  write_two_peaks(dir / "a.xy");
  write_two_peaks(dir / "b.xy");
  graviel_test::write_file(dir / "runs.buf", "! two runs\nTITLE Two runs of PbSO4\na.xy\nb.xy\n");
  EXPECT_EQ(run_main(G, dir, {(dir / "runs.buf").string(), "1"}), 0);
  EXPECT_EQ(G.Plot_State.Npat, 2);
  EXPECT_FALSE(G.Plot_State.fichier_tampon);
  EXPECT_NE(G.Text_Fonts.legend_main.text, "Two runs of PbSO4");
  ASSERT_NE(platform::window(0), nullptr);
  G.Plot_State.run_Graviel_by_command_line = false;
}

// With a format number given, the name is taken as spelt: "RUNS.BUF" holds no ".buf" and is read
// as a pattern file of that format (which it is not), not as a buffer list.
TEST(GravielCommandLine, BufferNameInCapitalsWithAFormatIsNoBufferList) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const fs::path dir = graviel_test::scratch("cmdline_buffer_caps");
  write_two_peaks(dir / "a.xy");
  write_two_peaks(dir / "b.xy");
  graviel_test::write_file(dir / "RUNS.BUF", "! two runs\na.xy\nb.xy\n");
  graviel_test::start(G, platform::Script().box());
  G.Startup.command_line_text = (dir / "RUNS.BUF").string() + " 1";
  ligne_commande(G);
  EXPECT_FALSE(G.Plot_State.run_Graviel_by_command_line);
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_NE(G.Plot_State.Npat, 2);
  ASSERT_EQ(graviel_test::box_texts().size(), 1u);
  EXPECT_EQ(graviel_test::box_texts()[0].rfind("Error reading X and Y data", 0), 0u) << graviel_test::box_texts()[0];
  fs::remove_all(dir);
}

// A command line longer than 256 characters loads the file it names, not the one whose name is
// its first 256 characters.
TEST(GravielCommandLine, LongCommandLineLoadsTheFileItNames) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Env_Guard g;
  const fs::path dir = graviel_test::scratch("cmdline_long");
  const fs::path deep = dir / std::string(80, 'd') / std::string(60, 'e');
  fs::create_directories(deep);
  const std::size_t room = 256 - (deep.string().size() + 1) - 3;
  const fs::path cut = deep / (std::string(room, 'x') + ".xy");
  const fs::path given = deep / (std::string(room, 'x') + ".xy1.xy");
  ASSERT_EQ(cut.string().size(), 256u);
  graviel_test::write_file(cut, "10.0 1\n10.5 2\n");
  graviel_test::write_file(given, "10.0 1\n10.5 2\n11.0 3\n");
  EXPECT_EQ(run_main(G, dir, {given.string()}), 0);
  ASSERT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  G.Plot_State.run_Graviel_by_command_line = false;
  fs::remove_all(dir);
}

// A data file in a folder whose name holds ".buf" is the pattern given, not a buffer list.
TEST(GravielCommandLine, DataFileInAFolderNamedBufIsReadAsAPattern) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Env_Guard g;
  const fs::path dir = graviel_test::scratch("cmdline_buf_folder");
  fs::create_directories(dir / "runs.buf");
  write_two_peaks(dir / "runs.buf" / "peaks.xy");
  EXPECT_EQ(run_main(G, dir, {(dir / "runs.buf" / "peaks.xy").string(), "1"}), 0);
  EXPECT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 1501);
  G.Plot_State.run_Graviel_by_command_line = false;
}

// Fit single peak, Reload data file and a K-alpha doublet's fit, one after the other in the
// window, leave the program to end when the window is closed and the quit answered Yes.
TEST(GravielCommandLine, PeakFitsAndReloadThenTheProgramEndsWhenClosed) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Env_Guard g;
  const fs::path dir = graviel_test::scratch("cmdline_fits");
  write_two_peaks(dir / "peaks.xy");
  for (const int doublet : {617, 618, 619, 620}) {  // Cu, Mo, Co, Fe
    SCOPED_TRACE(doublet);
    ::setenv("GRAVIEL", dir.string().c_str(), 1);
    platform::use_scripted_backend(platform::Script()
                                       .event(menu(616))
                                       .event(menu(613))
                                       .event(menu(doublet))
                                       .event(platform::Event{platform::Event_Close_Request})
                                       .box(platform::Answer_Yes));
    platform::Resources = platform::Resource_Set{};
    ASSERT_TRUE(platform::load_program_resources("graviel.res"));
    EXPECT_EQ(graviel_main(G, {(dir / "peaks.xy").string()}), 0);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{"Do you really want to quit Graviel?"});
    EXPECT_TRUE(G.Plot_State.file_type.CVX);  // the doublet's fit is shown
    EXPECT_TRUE(fs::exists(dir / "peaks.CVX"));
  }
  G.Plot_State.run_Graviel_by_command_line = false;
}

namespace {

// The close button of a result window closes that window; the main window's still asks the quit
// question, once.
TEST(GravielMessageLoop, ClosingAResultWindowClosesItOnly) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script());
  display_file_infos(G);
  const int infos = G.Info_Windows.file_infos_window;
  ASSERT_NE(platform::window(infos), nullptr);
  platform::Scripted.script.event(platform::Event{platform::Event_Close_Request, 0, infos})
      .event(platform::Event{platform::Event_Close_Request})
      .box(platform::Answer_Yes);
  G.Plot_State.skip_exit_message = false;
  rw_main(G);
  EXPECT_EQ(platform::window(infos), nullptr);
  ASSERT_NE(platform::window(0), nullptr);
  EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{"Do you really want to quit Graviel?"});
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

}  // namespace
