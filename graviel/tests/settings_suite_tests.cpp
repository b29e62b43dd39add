// The settings' second half: text colours, positions and fonts, the outside-program table, user
// programs, system applications, web links, after-run actions and graviel.dir.
#include "graviel/links/links_state.h"
#include "graviel/settings/settings_suite.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

struct Settings_Suite : ::testing::Test {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  fs::path dir;
  std::string sep = std::string(1, path_separator());
  void SetUp() override {
    graviel_test::start(G, platform::Script());
    dir = graviel_test::scratch("settings_suite");
    G.Plot_State.graviel_path_name = dir.string();
    G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  }
  void TearDown() override {
    G.Plot_State.graviel_path_name.clear();
    G.Plot_State.graviel_file_setup.clear();
  }
  void read(const std::string& text) {
    graviel_test::write_file(dir / "graviel.set", text);
    read_graviel_set(G, false);
  }
};

TEST_F(Settings_Suite, WithoutFileEveryDefault) {
  G.Plot_State.graviel_file_setup.clear();
  G.Text_Fonts.legend_main.color = 77;
  read_graviel_set(G, false);
  EXPECT_EQ(G.Text_Fonts.legend_main.color, 0);
  EXPECT_EQ(G.Plot_State.indices_hkl.color, 0);
  EXPECT_EQ(G.Text_Fonts.legend_Y.rotation, 90.0);
  EXPECT_EQ(G.Text_Fonts.legend_main.position_X, -1.0);
  EXPECT_EQ(G.Text_Fonts.legend_filename.font.face, "Courier");
  EXPECT_EQ(G.Plot_State.indices_hkl.font.angle, 90.0);
  EXPECT_EQ(G.Text_Fonts.symbol_font.size, 14);
  const int numbers[] = {G.Links.num_tavrel, G.Links.num_tv_console, G.Links.num_edit, G.Links.num_dicvol, G.Links.num_nimrax,
                         G.Links.num_treor,  G.Links.num_ito,        G.Links.num_scribon, G.Links.num_gvalsum, G.Links.num_ombrel};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(numbers[k], k + 1);
  EXPECT_EQ(G.Links.tv_console, "tavrel");
  EXPECT_EQ(G.Graviel_Params.version(2), "DOS version");
  EXPECT_EQ(G.Links.ombrel, "ombrel");
  EXPECT_EQ(G.Links.dicvol, "Wdicvol06");  // the default path as it is written
  EXPECT_EQ(G.Settings_Suite.n_user_programs, 0);
  EXPECT_EQ(G.Settings_Suite.n_web_sites, 0);
  EXPECT_TRUE(G.Links.system_browser.empty());
  EXPECT_TRUE(G.Links.plot_prf);
  EXPECT_FALSE(G.Links.edit_pcr || G.Links.edit_new || G.Links.edit_scribon || G.Links.draw_vzm);
}

TEST_F(Settings_Suite, TextColoursPositionsAndFonts) {
  // The font line in the writer's layout: face in 20 columns, 5 blanks, the size in 3, then
  // each flag after 10 blanks.
  const std::string font_line = " main title   :  Arial" + std::string(21, ' ') +
                                "20          F          F          F          T\n";
  read("[TEXT COLORS]\n  main title:   65280\n  X legend:     RGB(255,0,0)\n  Y legend:\n"
       "  X graduations: purple\n  Y graduations: 12 ! a comment after the value\n  hkl:  RGB(0,0,1)\n"
       "[LEGENDS POSITIONS AND ROTATION]\n X legend: 0.5 0.9 10\n Y legend: bad\n"
       " main title: -1 0.3 45\n file names:\n"
       "[TEXT FONTS]   typeface   size  italic underline strike bold\n" +
       font_line + " X legend     :  Garbage" + std::string(19, ' ') + "xx\n");
  EXPECT_EQ(G.Text_Fonts.legend_main.color, 65280);
  EXPECT_EQ(G.Text_Fonts.legend_X.color, 255);
  EXPECT_EQ(G.Text_Fonts.legend_Y.color, 0);  // blank value
  EXPECT_EQ(G.Plot_State.grad_X.color, 0);    // neither an integer nor a colour text
  EXPECT_EQ(G.Plot_State.grad_Y.color, 12);
  EXPECT_EQ(G.Plot_State.indices_hkl.color, 65536);
  EXPECT_EQ(G.Text_Fonts.legend_X.position_X, 0.5);
  EXPECT_EQ(G.Text_Fonts.legend_X.rotation, 10.0);
  EXPECT_EQ(G.Text_Fonts.legend_Y.position_X, 0.05);  // did not read: defaults
  EXPECT_EQ(G.Text_Fonts.legend_main.position_Y, 0.05);  // negative x with an angle: defaults
  EXPECT_EQ(G.Text_Fonts.legend_main.rotation, 0.0);
  EXPECT_EQ(G.Text_Fonts.legend_filename.position_X, 0.7);
  EXPECT_EQ(G.Text_Fonts.legend_main.font.face, "Arial");
  EXPECT_EQ(G.Text_Fonts.legend_main.font.size, 20);
  EXPECT_TRUE(G.Text_Fonts.legend_main.font.bold);
  EXPECT_EQ(G.Text_Fonts.legend_X.font.face, "Times New Roman");  // a size that does not read keeps the default
  EXPECT_EQ(G.Text_Fonts.legend_X.font.angle, 10.0);
  EXPECT_EQ(G.Text_Fonts.symbol_font.face, "Symbol");
  EXPECT_EQ(G.Text_Fonts.bold_font.size, 12);  // follows the dialog-box font, bold on
  EXPECT_TRUE(G.Text_Fonts.bold_font.bold);
  // A positive x keeps the main title's angle.
  read("[LEGENDS POSITIONS AND ROTATION]\n X:\n Y:\n main title: 0.5 0.1 45\n");
  EXPECT_EQ(G.Text_Fonts.legend_main.rotation, 45.0);
  EXPECT_EQ(G.Text_Fonts.legend_main.font.angle, 45.0);
}

TEST_F(Settings_Suite, ProgramTable) {
  read("[RUN PROGRAMS]\nTavrel = \"C:\\Suite\\TavrelW.EXE\" ! refinement ! Windows\n"
       "itotool = c:\\ito\\ito.lnk ! indexing ! windows\n"
       "Editor = c:\\ed\\edit.exe -n ! text editor ! dos version (2)\n"
       "Treor = \n"
       "[SYSTEM APPLICATIONS]\nbrowser = firefox\n"
       "Editors = c:\\my\\editors.exe ! Tavrel build ! Windows\n"
       "Plotter = plot.exe ! TAVREL help\n"
       "Bare\n"
       "Named =\n"
       "\n"
       "[SYSTEM APPLICATIONS]\nBrowser = \"Fire Fox\" ! x\nPdfReader = acro\nUnknown = z\nCIFviewer = v\n"
       "[WEB SITES]\nHome = http://a.b/c ! the home page\nNo comment = http://x.y\nOnly name\nSix = z\n"
       "[AFTER TAVREL RUN]\nno_plot_prf edit_pcr scribon edit_new draw_vzm\n");
  EXPECT_EQ(G.Links.num_tavrel, 1);
  EXPECT_EQ(G.Links.Tavrel, "C:\\Suite\\TavrelW.EXE");  // paths keep their case
  EXPECT_EQ(G.Graviel_Params.version(1), "Windows version");
  EXPECT_EQ(G.Links.num_ito, 2);
  EXPECT_TRUE(G.Graviel_Params.version(2).empty());  // a shortcut
  EXPECT_EQ(G.Links.num_edit, 3);
  EXPECT_EQ(G.Links.my_editor, "c:\\ed\\edit.exe");
  EXPECT_EQ(G.Graviel_Params.nb_dos_arg(3), 2);
  EXPECT_EQ(G.Links.num_treor, 4);
  EXPECT_EQ(G.Links.treor, "wtreor90");  // named without a path: kept
  // The programs not named follow in table order, then the two that are never named.
  EXPECT_EQ(G.Links.num_tv_console, 5);
  EXPECT_EQ(G.Links.num_dicvol, 6);
  EXPECT_EQ(G.Links.num_nimrax, 7);
  EXPECT_EQ(G.Links.num_scribon, 8);
  EXPECT_EQ(G.Links.num_gvalsum, 9);
  EXPECT_EQ(G.Links.num_ombrel, 10);
  EXPECT_EQ(G.Links.scribon, "scribon");
  // A title without "=" does not end the section: its keys become user programs.
  ASSERT_EQ(G.Settings_Suite.n_user_programs, 4);
  EXPECT_EQ(G.Graviel_Params.user_progr_name(1), "BROWSER");
  EXPECT_TRUE(G.Graviel_Params.user_progr(1).empty());  // no "!": a name only
  EXPECT_EQ(G.Graviel_Params.user_progr_name(2), "EDITORS");
  EXPECT_EQ(G.Graviel_Params.user_progr_help(2), "TAVREL BUILD");
  EXPECT_EQ(G.Graviel_Params.tavrel_progr(2), 1);
  EXPECT_EQ(G.Graviel_Params.version(user_program_entry(2)), "Windows version");
  EXPECT_EQ(G.Graviel_Params.user_progr_help(3), "TAVREL HELP");
  EXPECT_EQ(G.Graviel_Params.tavrel_progr(3), 0);  // one "!" only
  EXPECT_EQ(G.Graviel_Params.user_progr_name(4), "NAMED");
  EXPECT_TRUE(G.Graviel_Params.user_progr(4).empty());
  EXPECT_TRUE(G.Graviel_Params.user_progr_name(5).empty());
  // System applications: the first occurrence of the title, keys without case, values as written,
  // ended by an unknown key.
  EXPECT_EQ(G.Links.system_browser, "firefox");
  EXPECT_TRUE(G.Links.system_PDF_reader.empty());
  read("[SYSTEM APPLICATIONS]\nBrowser = \"Fire Fox\" ! x\nPdfReader = /opt/Acro/bin\nUnknown = z\nCIFviewer = v\n");
  EXPECT_EQ(G.Links.system_browser, "\"Fire Fox\" ! x");
  EXPECT_EQ(G.Links.system_PDF_reader, "/opt/Acro/bin");
  EXPECT_TRUE(G.Links.system_CIF_viewer.empty());
}

TEST_F(Settings_Suite, TwelveUserProgramsAtMost) {
  std::string text = "[RUN PROGRAMS]\n";
  for (int k = 1; k <= 13; ++k) text += "P" + std::to_string(k) + " = p" + std::to_string(k) + ".exe ! help\n";
  read(text);
  EXPECT_EQ(G.Settings_Suite.n_user_programs, 12);
  EXPECT_EQ(G.Graviel_Params.user_progr_name(12), "P12");
  EXPECT_EQ(G.Graviel_Params.user_progr(12), "p12.exe");
  EXPECT_EQ(G.Graviel_Params.user_progr_help(1), "HELP");
  // A program named twice takes the later position, and the counter goes on from there.
  read("[RUN PROGRAMS]\nTAVREL = t1 ! x ! dos version (2)\nTAVREL = t2 ! y ! windows\nEditor = ed ! e\n");
  EXPECT_EQ(G.Links.num_tavrel, 2);
  EXPECT_EQ(G.Links.Tavrel, "t2");
  EXPECT_EQ(G.Graviel_Params.version(2), "Windows version");
  EXPECT_EQ(G.Links.num_edit, 3);
  EXPECT_EQ(G.Links.num_tv_console, 4);
  EXPECT_EQ(G.Links.num_scribon, 9);
  EXPECT_EQ(G.Links.num_ombrel, 11);
  // Named many times, it takes new positions while the standard entries keep one for each
  // program not yet named (the last path read wins).
  std::string repeated = "[RUN PROGRAMS]\n";
  for (int k = 1; k <= 30; ++k) repeated += "TAVREL = t" + std::to_string(k) + " ! x\n";
  read(repeated);
  EXPECT_EQ(G.Links.num_tavrel, N_Standard_Entries - 9);
  EXPECT_EQ(G.Links.Tavrel, "t30");
  EXPECT_EQ(G.Links.num_ombrel, N_Standard_Entries);
  // User program 1's kind and the tenth standard program's (ombrel) are kept apart.
  read("[RUN PROGRAMS]\nMine = c:\\m\\mine.exe ! my tool ! dos version (1)\n");
  EXPECT_EQ(G.Links.num_ombrel, 10);
  EXPECT_EQ(G.Graviel_Params.version(G.Links.num_ombrel), "Windows version");
  EXPECT_EQ(G.Graviel_Params.version(user_program_entry(1)), "DOS VERSION (1)");
  EXPECT_EQ(G.Graviel_Params.nb_dos_arg(user_program_entry(1)), 1);
  // Paths keep their case: the file system tells cases apart.
  read("[RUN PROGRAMS]\nScribon = /opt/Suite/bin/Scribon ! editor\nMine = /home/Ann/Tools/Fit ! fit\n");
  EXPECT_EQ(G.Links.scribon, "/opt/Suite/bin/Scribon");
  EXPECT_EQ(G.Graviel_Params.user_progr(1), "/home/Ann/Tools/Fit");
  // The path is left-adjusted before its quotes are removed: blanks inside them are kept.
  read("[RUN PROGRAMS]\nScribon =  \" /opt/s\" ! editor\nMine = \"  /t/fit\" ! fit\n");
  EXPECT_EQ(G.Links.scribon, " /opt/s");
  EXPECT_EQ(G.Graviel_Params.user_progr(1), "  /t/fit");
}

TEST_F(Settings_Suite, WebSitesAndAfterRun) {
  read("[WEB SITES]\nHome = http://a.b/c ! the home page\nNo comment = http://x.y\n"
       "3=c\n4=d\n5=e\n6=f\nOnly name\n"
       "[AFTER TAVREL RUN]\nno_plot_prf edit_pcr\n");
  ASSERT_EQ(G.Settings_Suite.n_web_sites, 5);
  EXPECT_EQ(G.Graviel_Params.web_site_name(1), "Home");
  EXPECT_EQ(G.Graviel_Params.web_site_address(1), "http://a.b/c");
  EXPECT_EQ(G.Graviel_Params.web_site_comment(1), "the home page");
  EXPECT_EQ(G.Graviel_Params.web_site_address(2), "http://x.y");
  EXPECT_TRUE(G.Graviel_Params.web_site_comment(2).empty());
  EXPECT_EQ(G.Graviel_Params.web_site_address(5), "e");
  EXPECT_FALSE(G.Links.plot_prf);
  EXPECT_TRUE(G.Links.edit_pcr);
  const struct {
    const char* words;
    bool pcr, fresh, scribon;
  } cases[] = {{"SCRIBON EDIT_NEW", false, true, true},
               {"EDIT_NEW SCRIBON", false, false, true},
               {"edit_pcr edit_scribon", false, false, true},
               {"PLOT_PRF NO_EDIT_PCR", false, false, false},
               // One blank-separated item: one word is read, the one before the comma.
               {"EDIT_NEW,SCRIBON", false, true, false}};
  for (const auto& c : cases) {
    read(std::string("[AFTER TAVREL RUN]\n") + c.words + "\n");
    EXPECT_EQ(G.Links.edit_pcr, c.pcr) << c.words;
    EXPECT_EQ(G.Links.edit_new, c.fresh) << c.words;
    EXPECT_EQ(G.Links.edit_scribon, c.scribon) << c.words;
    EXPECT_TRUE(G.Links.plot_prf) << c.words;
  }
  // The first "!" of the line ends the address, also one before the "=".
  read("[WEB SITES]\nHome!x = http://q\n");
  EXPECT_EQ(G.Graviel_Params.web_site_name(1), "Home!x");
  EXPECT_TRUE(G.Graviel_Params.web_site_address(1).empty());
  EXPECT_EQ(G.Graviel_Params.web_site_comment(1), "x = http://q");
}

TEST_F(Settings_Suite, LastWorkingFolderFile) {
  const struct {
    const char* format;
    int* target_format;
    std::string* target_name;
  } cases[] = {{"56", &G.Settings.my_RAW_data_default_format, &G.Settings_Suite.last_raw_file},
               {"104", &G.Settings.my_PROF_default_format, &G.Settings_Suite.last_profile_file},
               {"-1", nullptr, &G.Settings_Suite.last_gvz_file},
               {"9", &G.Settings.my_PAT_default_format, &G.Settings_Suite.last_pattern_file}};
  for (const auto& c : cases) {
    G.Settings_Suite.last_pattern_file = G.Settings_Suite.last_raw_file = G.Settings_Suite.last_profile_file = G.Settings_Suite.last_gvz_file = "old";
    graviel_test::write_file(dir / "graviel.dir", "  /data/work\nrun1.dat\n" + std::string(c.format) + "\n");
    read("");
    EXPECT_EQ(G.Data_Import.current_folder, "/data/work" + sep) << c.format;
    EXPECT_EQ(*c.target_name, "run1.dat") << c.format;
    if (c.target_format) {
      EXPECT_EQ(*c.target_format, std::stoi(c.format)) << c.format;
    }
    if (c.target_name != &G.Settings_Suite.last_pattern_file) {
      EXPECT_TRUE(G.Settings_Suite.last_pattern_file.empty()) << c.format;
    }
  }
  // One line: the folder alone.
  graviel_test::write_file(dir / "graviel.dir", "/only/" + std::string("\n"));
  G.Settings_Suite.last_pattern_file = "kept";
  read("");
  EXPECT_EQ(G.Data_Import.current_folder, "/only/");
  EXPECT_EQ(G.Settings_Suite.last_pattern_file, "kept");
}

// Lines are records of at most 132 characters: a title standing past the 132nd character of a
// long line is no title, in the second half of the file as in the first.
TEST_F(Settings_Suite, TitlesPastTheRecordLengthAreNotFound) {
  read(std::string(140, 'x') + " [WEB SITES]\nhome = http://example.org\n\n" +
       std::string(140, 'x') + " [TEXT COLORS]\n x : 255\n");
  EXPECT_EQ(G.Settings_Suite.n_web_sites, 0);
  EXPECT_EQ(G.Text_Fonts.legend_main.color, 0);
}

}  // namespace
