// The settings writer: a file read, saved and read again gives the same settings; the sections
// the program does not read back are kept as they stood; a write failure keeps what was there.
#include <fstream>
#include <sstream>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/macros.h"
#include "graviel/base/settings.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/resolution.h"
#include "graviel/calc/resolution_file.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/links/links_state.h"
#include "graviel/links/system_applications.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/settings/settings_suite.h"
#include "graviel/settings/settings_writer.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/testing/all_units.h"
#include "graviel/shell/startup.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every setting the reader sets, as one comparable text.
std::string snapshot(graviel::Graviel_Job& G) {
  std::ostringstream s;
  s.precision(12);
  s << G.Startup.window_left << ' ' << G.Startup.window_top << ' ' << G.Startup.window_width << ' ' << G.Startup.window_height << '\n'
    << G.Plot_State.log_file << G.Settings.help_file << G.Data_Import.keep_sigmas << G.Plot_State.skip_exit_message << G.Settings.pcr_history << G.Settings.locked_cursor
    << G.Plot_State.follow_quorbar_folder << G.Settings.peak_search_write_d << G.Settings.peak_search_write_2t << '\n'
    << G.Settings.shift_x << ' ' << G.Settings.shift_y << ' ' << G.Settings.offset_x << ' ' << G.Settings.offset_y << ' ' << G.Plot_State.tics_shift << ' ' << G.Plot_State.tics_interval
    << ' ' << G.Plot_State.prf_diff_shift << '\n'
    << G.Calc_State.peak_critere << ' ' << G.Calc_State.shoulder_critere << ' ' << G.Calc_State.background_critere << '\n';
  auto curves = [&](const ksx::Array<Curve_Features, 1>& a) {
    for (int k = 1; k <= a.extent(1); ++k)
      s << a(k).color << ',' << a(k).type << ',' << a(k).size << ',' << a(k).style << ',' << a(k).pen_width << ' ';
    s << '\n';
  };
  curves(G.Graviel_Params.set_pattern);
  curves(G.Graviel_Params.set_PRF_pattern);
  curves(G.Graviel_Params.set_CVX_pattern);
  s << G.Plot_State.my_cmd_line_default_format_dat << ' ' << G.Plot_State.my_cmd_line_default_format_uxd << ' '
    << G.Plot_State.my_cmd_line_default_format_prf << '\n'
    << G.Plot_State.back_screen_color << ' ' << G.Plot_State.back_text_color << ' ' << G.Plot_State.back_plot_color << ' ' << G.Plot_State.frame_color << '\n'
    << G.Plot_Driver.frame_width_set << ' ' << G.Plot_Driver.frame_line_thickness << G.Plot_Driver.x_tick_width << G.Plot_Driver.y_tick_width << G.Plot_Driver.x_minor_width << G.Plot_Driver.y_minor_width
    << G.Plot_Driver.x_tick_length << G.Plot_Driver.y_tick_length << G.Plot_Driver.x_minor_length << G.Plot_Driver.y_minor_length << ' ' << G.Plot_Driver.x_nb_grad << ' ' << G.Plot_Driver.y_nb_grad
    << ' ' << G.Plot_Driver.x_minor_intervals << ' ' << G.Plot_Driver.Y_tics_number << ' ' << G.Plot_Driver.grille_X << G.Plot_Driver.grille_Y << '\n'
    << G.Settings.alpha1 << ' ' << G.Settings.alpha2 << ' ' << G.Settings.ratio_I << '\n'
    << G.Resolution.resolution_given << ' ' << G.Resolution.IRESO << ' ' << G.Resolution.my_U << ' ' << G.Resolution.my_V << ' ' << G.Resolution.my_W << ' ' << G.Resolution.my_X << ' ' << G.Resolution.my_Y
    << ' ' << G.Resolution.my_Z << ' ' << G.Resolution_File.irf_file_name << '\n';
  for (const Legend_Record* r : {&G.Text_Fonts.legend_main, &G.Text_Fonts.legend_X, &G.Text_Fonts.legend_Y, &G.Text_Fonts.legend_filename})
    s << r->color << ' ' << r->position_X << ' ' << r->position_Y << ' ' << r->rotation << ' ' << r->font.face << ' '
      << r->font.size << r->font.italic << r->font.bold << '\n';
  s << G.Plot_State.grad_X.color << ' ' << G.Plot_State.grad_Y.color << ' ' << G.Plot_State.indices_hkl.color << ' ' << G.Plot_State.grad_X.font.face
    << G.Plot_State.indices_hkl.font.size << G.Text_Fonts.dialog_box_font.face << '\n';
  s << G.Links.Tavrel << ' ' << G.Links.num_tavrel << ' ' << G.Links.my_editor << ' ' << G.Links.num_edit << ' ' << G.Links.dicvol << ' ' << G.Links.num_dicvol << ' '
    << G.Links.scribon << ' ' << G.Links.num_scribon << ' ' << G.Links.gvalsum << ' ' << G.Links.num_gvalsum << ' ' << G.Settings_Suite.n_user_programs << '\n';
  // The reader upper-cases the program lines, so a default kind text comes back in capitals.
  for (int k = 1; k <= N_Programs; ++k) s << u_case(G.Graviel_Params.version(k)) << '|';
  for (int k = 1; k <= G.Settings_Suite.n_user_programs; ++k)
    s << G.Graviel_Params.user_progr_name(k) << '|' << G.Graviel_Params.user_progr(k) << '|' << G.Graviel_Params.user_progr_help(k) << '|' << G.Graviel_Params.tavrel_progr(k) << '\n';
  s << G.Links.system_browser << '|' << G.Links.system_PDF_reader << '|' << G.Links.system_CIF_viewer << '\n' << G.Settings_Suite.n_web_sites << '\n';
  for (int k = 1; k <= G.Settings_Suite.n_web_sites; ++k)
    s << G.Graviel_Params.web_site_name(k) << '|' << G.Graviel_Params.web_site_address(k) << '|' << G.Graviel_Params.web_site_comment(k) << '\n';
  s << G.Text_Fonts.legend_PRF_filename.write << G.Plot_Driver.write_neg_grad << G.Data_Import.exclude_cell_from_title << G.Plot_Driver.colored_tics << '\n';
  s << G.Links.plot_prf << G.Links.edit_pcr << G.Links.edit_new << G.Links.edit_scribon << G.Links.draw_vzm << '\n';
  // The reader counts four user file types whenever it finds their section.
  for (int k = 1; k <= 4; ++k) s << G.Graviel_Params.user_file_extension(k) << '|' << G.Graviel_Params.user_file_name(k) << '|';
  s << '\n' << G.Graviel_Params.intrinsic_profile << ' ' << G.Data_Import.plot_f2calc_f2obs << G.Data_Import.plot_intensity_stl
    << G.Data_Import.plot_flipping_ratio << G.Pattern_Readers.sort_by_x << ' ' << G.Graviel_Params.mic_command_line_plot << ' '
    << G.Settings.excluded_region_color << '\n';
  // The reader left-adjusts a description it reads, so a built-in one comes back without its
  // leading blank.
  for (int k = 1; k <= 16; ++k)
    s << G.Graviel_Params.graviel_data_file(k).extension << '|' << trim(adjustl(G.Graviel_Params.graviel_data_file(k).type)) << '|';
  s << '\n';
  return s.str();
}

struct Settings_Writer : ::testing::Test {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  fs::path dir;
  void SetUp() override {
    graviel_test::start(G, platform::Script());
    dir = graviel_test::scratch("settings_writer");
    G.Plot_State.graviel_path_name = dir.string();
    G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  }
  // Starts again with a script that answers n message boxes.
  void restart(int boxes) {
    platform::Script script;
    for (int k = 0; k < boxes; ++k) script.box();
    graviel_test::start(G, script);
    G.Plot_State.graviel_path_name = dir.string();
    G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  }
  void TearDown() override {
    G.Plot_State.graviel_path_name.clear();
    G.Plot_State.graviel_file_setup.clear();
  }
};

// A user's file with a value other than the default in every section, old titles, a section the
// program copies and one it does not know.
const char* const User_File =
    "! my own header\n"
    "[MAIN WINDOW POSITION AND SIZE]\n  0.15  0.2  0.7  0.65\n\n"
    "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 6 !\nMax_Points = 200 !\nMax_Refl = 100 !\n\n"
    "[LOG FILE]\nn\n\n"
    "[OPTIONS]\nwrite_log_file = y\nsigma_arrays = y\npcr_history = y\npeak_search_write_d = y\n\n"
    "[SHIFT AND OFFSET]\nshift_x = 0.5\nshift_y = 12.25\noffset_x = -0.1\noffset_y = 3\nprf_tics = 15 2\n"
    "shift_prf_diff = 0.3\n\n"
    "[PEAK SEARCH DETECTION THRESHOLDS]\n  0.035\n  1.5\n"
    "[BACKGROUND THRESHOLD]\n  0.08\n\n"
    "[RUN PROGRAMS]\nTAVREL = \"/opt/tv/tavrel\" ! ! DOS version\nEDITOR = \"gedit\" ! ! Windows version\n"
    "MYTOOL = \"/usr/bin/mytool\" ! tavrel helper ! DOS version\n\n"
    "[SYSTEM APPLICATIONS]\nBROWSER = firefox\nPDFREADER = evince\n\n"
    "[WEB SITES]\nhome = http://example.org/x ! my page\n\n"
    "[AFTER TAVREL RUN]\nNO_PLOT_PRF EDIT_PCR DRAW_VZM\n\n"
    "[EDIT FILES]\n! ext type\n*.abc ! ABC files\n  *.xyz!XYZ data  \n\n"
    "[PATTERNS PLOT OPTIONS]\n! header\n 1 RGB( 10, 20, 30) 3 2.5 1 2\n 2 255 5 1.0 0 1\n\n"
    "[PRF PLOT OPTIONS]\n! header\n 1 RGB(1,2,3) 4 1.5 0 1\n 2 0 1 0 1 1\n 3 255 1 0 1 2\n 4 32768 8 2.5 0 1\n"
    "write_prf_filename= 0\ncolored_tics= y\nexclude_cell_from_title= 1\nwrite_y_negative_graduations= 0\n\n"
    "[CVX PLOT OPTIONS]\n! header\n 1 RGB(9,8,7) 3 1.25 0 1\n 2 0 1 0 2 1\n 3 255 1 0 1 3\n 4 0 1 0 1 1\n"
    " 5 32768 6 2.0 0 2\n\n"
    "[GRID]\n 1 0\n\n"
    "[GRADUATIONS]\n 4 6 2 3\n\n"
    "[TEXT COLORS]\n main : RGB(255,0,0)\n x : 255\n y : RGB(0,128,0)\n gx : 0\n gy : 0\n hkl : RGB(0,0,255)\n\n"
    "[LEGENDS POSITIONS AND ROTATION]\n x: 0.5 0.9 0\n y: 0.04 0.45 90\n main: 0.3 0.03 0\n file: 0.72 0.2 0\n\n"
    "[FRAME WIDTH [0.2-0.8]]\n 0.55\n\n"
    "[FRAME FEATURES]\n 2 3 3 1 1 5 5 2 2\n\n"
    "[MY X-Rays WAVELENGTHS (A)]\n 0.70926 0.71354 0.5\n\n"
    "[MY RESOLUTION PARAMETERS (U,V,W,X,Y,Z)]\n! U V W X Y Z\n 0.01 -0.02 0.03 0.001 0.002 0.0005\n\n"
    "[MY COMMAND LINE DEFAULT FORMATS (.dat, .uxd, .prf)]\n 3 57 102\n\n"
    "[DETERMINATION OF INTRINSIC PROFILE COMPONENTS]\n Y\n\n"
    "[DATA FILES EXTENSIONS]\n! n filter type\n 3 *.QA7 ! my QA7 files\n 9 \"*.UXD, *.RAW\" !  my UXD\n\n"
    "[DEFAULT COMMAND LINE VALUES FOR SINGLE CRYSTAL .PRF (1-3) AND .MIC (1-2)]\n -3 2\n\n"
    "[EXCLUDED REGION COLOR]\nRGB(10,20,30)\n\n"
    "[BACKGROUND SCREEN]\n screen: RGB(10,20,30)\n text: 255\n plot: RGB(250,250,250)\n frame: 0\n\n"
    "[MY PRIVATE NOTES]\nkeep = me\n  as I wrote it\n";

TEST_F(Settings_Writer, ReadSaveReadKeepsEverySetting) {
  graviel_test::write_file(dir / "graviel.set", User_File);
  read_graviel_set(G, false);
  // Checks that the file's values were taken, so that the round trip is not one of defaults.
  ASSERT_DOUBLE_EQ(G.Settings.shift_y, 12.25);
  ASSERT_DOUBLE_EQ(G.Calc_State.peak_critere, 0.035);
  ASSERT_DOUBLE_EQ(G.Calc_State.shoulder_critere, 1.5);
  ASSERT_DOUBLE_EQ(G.Calc_State.background_critere, 0.08);
  ASSERT_DOUBLE_EQ(G.Plot_Driver.frame_width_set, 0.55);
  ASSERT_DOUBLE_EQ(G.Settings.alpha1, 0.70926);
  ASSERT_EQ(G.Resolution.IRESO, 1);
  ASSERT_EQ(G.Graviel_Params.set_CVX_pattern(1).color, platform::rgb(9, 8, 7));
  ASSERT_DOUBLE_EQ(G.Graviel_Params.set_CVX_pattern(5).size, 2.0);
  ASSERT_EQ(G.Settings_Suite.n_user_programs, 1);
  ASSERT_TRUE(G.Plot_State.log_file);
  ASSERT_FALSE(G.Text_Fonts.legend_PRF_filename.write);
  ASSERT_TRUE(G.Plot_Driver.colored_tics);
  ASSERT_EQ(G.Graviel_Params.user_file_name(2), "XYZ data");
  ASSERT_TRUE(G.Graviel_Params.intrinsic_profile);
  ASSERT_EQ(G.Graviel_Params.graviel_data_file(9).extension, "*.UXD, *.RAW");
  ASSERT_TRUE(G.Data_Import.plot_flipping_ratio);
  ASSERT_TRUE(G.Pattern_Readers.sort_by_x);
  ASSERT_EQ(G.Graviel_Params.mic_command_line_plot, 2);
  ASSERT_EQ(G.Settings.excluded_region_color, platform::rgb(10, 20, 30));
  const std::string before = snapshot(G);

  ASSERT_TRUE(save_graviel_setup(G, false));
  const std::string saved = slurp(dir / "graviel.set");
  read_graviel_set(G, false);
  EXPECT_EQ(snapshot(G), before) << saved;

  // Saved a second time, the file does not change.
  ASSERT_TRUE(save_graviel_setup(G, false));
  EXPECT_EQ(slurp(dir / "graviel.set"), saved);

  // The sections the program does not read back stand as they were; older titles and the old
  // header are gone, and no temporary file is left.
  EXPECT_NE(saved.find("[EDIT FILES]\n!    extension                            type\n"
                       "     *.abc                              ! ABC files\n"
                       "     *.xyz                              ! XYZ data\n"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("\n       9          \"*.UXD, *.RAW\"                       !my UXD\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[MY PRIVATE NOTES]\nkeep = me\n  as I wrote it\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("[LOG FILE]"), std::string::npos);
  EXPECT_EQ(saved.find("X-Rays"), std::string::npos);
  EXPECT_EQ(saved.find("my own header"), std::string::npos);
  EXPECT_EQ(saved.rfind("!*****", 0), 0u);
  EXPECT_NE(saved.find("[MY WAVELENGTHS (A)]"), std::string::npos);
  EXPECT_NE(saved.find("[FRAME WIDTH (0.2-0.8)]"), std::string::npos);
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1);
}

// The graduations saved after the profile-plot option lines come back: the key line
// "write_Y_negative_graduations=" above them is no title of the graduations.
TEST_F(Settings_Writer, GraduationsComeBackAfterTheProfileOptionLines) {
  read_graviel_set(G, false);
  G.Plot_Driver.x_nb_grad = 4;
  G.Plot_Driver.y_nb_grad = 6;
  G.Plot_Driver.x_minor_intervals = 2;
  G.Plot_Driver.Y_tics_number = 3;
  G.Plot_Driver.write_neg_grad = false;
  G.Plot_Driver.colored_tics = true;
  ASSERT_TRUE(save_graviel_setup(G, false));
  read_graviel_set(G, false);
  const std::string saved = slurp(dir / "graviel.set");
  EXPECT_EQ(G.Plot_Driver.x_nb_grad, 4) << saved;
  EXPECT_EQ(G.Plot_Driver.y_nb_grad, 6);
  EXPECT_EQ(G.Plot_Driver.x_minor_intervals, 2);
  EXPECT_EQ(G.Plot_Driver.Y_tics_number, 3);
  EXPECT_FALSE(G.Plot_State.grad_auto_X);
  EXPECT_FALSE(G.Plot_Driver.write_neg_grad);
  EXPECT_TRUE(G.Plot_Driver.colored_tics);
}

// The default formats are saved under their own title and come back, also beside command-line
// formats of other values; the screen colours, the resolution comments and the command-line
// title stand in the forms the reader names.
TEST_F(Settings_Writer, DefaultFormatsAndWrittenLineForms) {
  read_graviel_set(G, false);
  G.Settings.my_PAT_default_format = 3;
  G.Settings.my_RAW_data_default_format = 57;
  G.Settings.my_PROF_default_format = 102;
  G.Plot_State.my_cmd_line_default_format_dat = 1;
  G.Plot_State.my_cmd_line_default_format_uxd = 56;
  G.Plot_State.my_cmd_line_default_format_prf = 101;
  ASSERT_TRUE(save_graviel_setup(G, false));
  read_graviel_set(G, false);
  const std::string saved = slurp(dir / "graviel.set");
  EXPECT_EQ(G.Settings.my_PAT_default_format, 3) << saved;
  EXPECT_EQ(G.Settings.my_RAW_data_default_format, 57);
  EXPECT_EQ(G.Settings.my_PROF_default_format, 102);
  EXPECT_EQ(G.Plot_State.my_cmd_line_default_format_prf, 101);
  for (const char* text : {"\n[MY DEFAULT FORMATS (pattern, raw, Rietveld/profile)]\n  3  57  102\n",
                           "\n[MY COMMAND LINE DEFAULT FORMATS (.dat, .prf, .uxd)]\n  1  56  101\n",
                           "\n[MY RESOLUTION PARAMETERS (U,V,W,X,Y,Z)]\n! HG**2= U.tan**2(theta) + V.tan(theta) + W\n"
                           "! HL   = X.tan(theta) + Y/cos(theta) + Z\n",
                           "\n[BACKGROUND SCREEN]\n  background screen color: RGB(166,202,240)\n"
                           "  background text color:   RGB(  0,  0,255)\n  background plot color:   RGB(255,255,255)\n"
                           "  plot frame color:        RGB(  0,  0,  0)\n",
                           "\nprf_tics        =     20.00000     1.00000\nprf_diff_shift  =      0.18750\n",
                           "\n[PEAK SEARCH DETECTION THRESHOLDS]\n   0.020   2.000\n\n[BACKGROUND THRESHOLD]\n   0.050\n",
                           "\n[FRAME WIDTH (0.2-0.8)]\n   0.70\n\n[FRAME FEATURES]\n    3    3    3    1    1    4    4    3    3\n",
                           "\n[AFTER TAVREL RUN]\n plot_prf no_edit_pcr no_draw_vzm\n",
                           "\n[EDIT FILES]\n!    extension                            type\n",
                           "\n[DETERMINATION OF INTRINSIC PROFILE COMPONENTS]\nn\n",
                           "\n[DATA FILES EXTENSIONS]\n! format_number   extension                            type\n"
                           "       1          *.XY;*.DAT;*.BGR;*.EPF;*.XYN         !1. X,Y data + INSTRM=10\n",
                           "      16          *.SPC                                !16. DIFFAX (.spc)\n",
                           "\n[DEFAULT COMMAND LINE VALUES FOR SINGLE CRYSTAL .PRF (1-3) AND .MIC (1-2)]\n  1  1\n",
                           "\n[EXCLUDED REGION COLOR]\nRGB(192,192,192)\n",
                           "\n[TEXT COLORS]\n  main title:      RGB(  0,  0,  0)\n  X legend:        RGB(  0,  0,  0)\n"
                           "  Y legend:        RGB(  0,  0,  0)\n  X graduations:   RGB(  0,  0,  0)\n"
                           "  Y graduations:   RGB(  0,  0,  0)\n  (hkl) indices:   RGB(  0,  0,  0)\n"})
    EXPECT_NE(saved.find(text), std::string::npos) << text << "\nin\n" << saved;
  EXPECT_LT(saved.find("[MY DEFAULT FORMATS"), saved.find("[MY COMMAND LINE DEFAULT FORMATS"));
}

// Settings changed after the file was read are saved in the sections that hold them, also
// the user file types, the intrinsic-profile flag, the file types of the pattern formats, the
// command-line plot choices and the excluded-region colour, and are read back.
TEST_F(Settings_Writer, ChangedSettingsAreSavedInEverySection) {
  graviel_test::write_file(dir / "graviel.set", User_File);
  read_graviel_set(G, false);
  Graviel_Params_Block& P = G.Graviel_Params;
  P.user_file_extension(1) = "*.new";
  P.user_file_name(1) = "New kind";
  P.user_file_extension(3) = "*.cfg";
  P.user_file_name(3) = "Configurations";
  P.intrinsic_profile = false;
  P.graviel_data_file(3) = {"*.Q7", "my own QA7"};
  P.graviel_data_file(12) = {"*.CPX", " 12. my CPI"};
  G.Data_Import.plot_flipping_ratio = false;
  G.Data_Import.plot_intensity_stl = true;
  G.Pattern_Readers.sort_by_x = false;
  P.mic_command_line_plot = 1;
  G.Settings.excluded_region_color = platform::rgb(1, 2, 3);
  G.Calc_State.peak_critere = 0.025;
  G.Calc_State.background_critere = 0.125;
  G.Plot_State.tics_shift = 12.5;
  G.Plot_State.prf_diff_shift = 0.25;
  G.Plot_Driver.frame_width_set = 0.45;
  const std::string before = snapshot(G);
  ASSERT_TRUE(save_graviel_setup(G, false));
  read_graviel_set(G, false);
  EXPECT_EQ(snapshot(G), before) << slurp(dir / "graviel.set");
  EXPECT_EQ(P.user_file_name(3), "Configurations");
  EXPECT_EQ(P.graviel_data_file(12).type, "12. my CPI");  // the reader left-adjusts it
  EXPECT_TRUE(G.Data_Import.plot_intensity_stl);
}

// The user file types are saved as four entry lines also when no file gave them (none counted):
// the reader takes the four lines after the header as entries, and with fewer the style header
// of the pattern section would come back as the name of user file type 3.
TEST_F(Settings_Writer, FourUserFileTypesAlsoWhenNoneWereRead) {
  read_graviel_set(G, false);
  ASSERT_EQ(G.Graviel_Params.n_user_files, 0);
  ASSERT_TRUE(save_graviel_setup(G, false));
  read_graviel_set(G, false);
  const std::string saved = slurp(dir / "graviel.set");
  EXPECT_EQ(G.Graviel_Params.n_user_files, 4);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(G.Graviel_Params.user_file_extension(k), "") << k << saved;
    EXPECT_EQ(G.Graviel_Params.user_file_name(k), "") << k;
  }
}

// A program line whose help text names a later section's title is no title of it: the web
// links, the viewers and the after-run words of a saved file come back whatever the help texts
// of the user programs say.
TEST_F(Settings_Writer, HelpTextsNamingATitleDoNotHideTheSection) {
  graviel_test::write_file(dir / "graviel.set",
                           "[RUN PROGRAMS]\nMYTOOL = \"/usr/bin/mytool\" ! shows the web sites, system applications"
                           " and what comes after tavrel run ! DOS version\n\n"
                           "[SYSTEM APPLICATIONS]\nBROWSER = firefox\n\n"
                           "[WEB SITES]\nhome = http://example.org/x ! my page\n\n"
                           "[AFTER TAVREL RUN]\nNO_PLOT_PRF EDIT_PCR\n");
  read_graviel_set(G, false);
  ASSERT_EQ(G.Settings_Suite.n_user_programs, 1);
  ASSERT_TRUE(save_graviel_setup(G, false));
  read_graviel_set(G, false);
  const std::string saved = slurp(dir / "graviel.set");
  EXPECT_EQ(G.Settings_Suite.n_web_sites, 1) << saved;
  EXPECT_EQ(G.Graviel_Params.web_site_address(1), "http://example.org/x");
  EXPECT_EQ(G.Links.system_browser, "firefox");
  EXPECT_FALSE(G.Links.plot_prf);
  EXPECT_TRUE(G.Links.edit_pcr);
}

// A user program read from a line without a kind text keeps its refinement-build mark after a
// save, also when its help text begins with "tavrel".
TEST_F(Settings_Writer, UserProgramWithoutKindKeepsItsMark) {
  graviel_test::write_file(dir / "graviel.set", "[RUN PROGRAMS]\nMYTOOL = \"/usr/bin/mytool\" ! tavrel helper\n"
                                                "OTHER = \"/usr/bin/other\" ! tavrel build ! DOS version\n");
  read_graviel_set(G, false);
  ASSERT_EQ(G.Graviel_Params.tavrel_progr(1), 0);
  ASSERT_EQ(G.Graviel_Params.tavrel_progr(2), 1);
  ASSERT_TRUE(save_graviel_setup(G, false));
  read_graviel_set(G, false);
  const std::string saved = slurp(dir / "graviel.set");
  EXPECT_EQ(G.Graviel_Params.tavrel_progr(1), 0) << saved;
  EXPECT_EQ(G.Graviel_Params.user_progr_help(1), "TAVREL HELPER");
  EXPECT_EQ(G.Graviel_Params.tavrel_progr(2), 1);
  EXPECT_EQ(u_case(G.Graviel_Params.version(user_program_entry(2))).rfind("DOS VERSION", 0), 0u);
}

// The after-run line holds three words, the edit choice being the one the run acts on; read
// back, the run does the same.
TEST_F(Settings_Writer, AfterRunWords) {
  const struct {
    bool plot, pcr, nw, scribon, vzm;
    const char* line;
    bool back_pcr, back_new, back_scribon;
  } cases[] = {{false, true, false, false, true, " no_plot_prf edit_pcr draw_vzm", true, false, false},
               {true, false, true, false, false, " plot_prf edit_new no_draw_vzm", false, true, false},
               {true, true, true, false, false, " plot_prf edit_new no_draw_vzm", false, true, false},
               {true, false, false, true, false, " plot_prf edit_scribon no_draw_vzm", false, false, true},
               {true, true, false, true, true, " plot_prf edit_pcr draw_vzm", true, false, false},
               {false, false, false, false, false, " no_plot_prf no_edit_pcr no_draw_vzm", false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    G.Links.plot_prf = c.plot, G.Links.edit_pcr = c.pcr, G.Links.edit_new = c.nw, G.Links.edit_scribon = c.scribon;
    G.Links.draw_vzm = c.vzm;
    ASSERT_TRUE(save_graviel_setup(G, false));
    const std::string saved = slurp(dir / "graviel.set");
    EXPECT_NE(saved.find(std::string("\n[AFTER TAVREL RUN]\n") + c.line + "\n"), std::string::npos) << saved;
    read_graviel_set(G, false);
    EXPECT_EQ(G.Links.plot_prf, c.plot);
    EXPECT_EQ(G.Links.edit_pcr, c.back_pcr);
    EXPECT_EQ(G.Links.edit_new, c.back_new);
    EXPECT_EQ(G.Links.edit_scribon, c.back_scribon);
    EXPECT_EQ(G.Links.draw_vzm, c.vzm);
  }
}

// The help choice is saved under the key the reader knows: under the key help_files the
// reader would leave it off.
TEST_F(Settings_Writer, HelpChoiceReadsBack) {
  graviel_test::write_file(dir / "graviel.set", "[OPTIONS]\nhelp_files = y\n");
  read_graviel_set(G, false);
  ASSERT_FALSE(G.Settings.help_file);
  G.Settings.help_file = true;
  ASSERT_TRUE(save_graviel_setup(G, false));
  EXPECT_NE(slurp(dir / "graviel.set").find("\nhelp_file = y\n"), std::string::npos);
  G.Settings.help_file = false;
  read_graviel_set(G, false);
  EXPECT_TRUE(G.Settings.help_file);
}

// The resolution parameters in their four-value form and the resolution file with its IRESO come
// back alike, and the array dimensions are read back by the start-up.
TEST_F(Settings_Writer, ResolutionAndDimensionsReadBack) {
  const fs::path irf = dir / "my.irf";
  graviel_test::write_file(irf, "! irf\n");
  graviel_test::write_file(dir / "graviel.set",
                           "[MY RESOLUTION PARAMETERS]\n 0.1 0.2 0.3 0.04\n\n[MY IRF FILE]\n 4 " + irf.string() + "\n");
  read_graviel_set(G, false);
  ASSERT_EQ(G.Resolution.IRESO, 4);
  ASSERT_DOUBLE_EQ(G.Resolution.my_Z, 0.04);
  const std::string before = snapshot(G);
  G.Graviel_Params.MaxCourbes = 9;
  G.Graviel_Params.MaxPoints = 1234;
  G.Graviel_Params.MaxRefl = 77;
  ASSERT_TRUE(save_graviel_setup(G, false));
  read_graviel_set(G, false);
  EXPECT_EQ(snapshot(G), before) << slurp(dir / "graviel.set");
  G.Graviel_Params.MaxCourbes = G.Graviel_Params.MaxPoints = G.Graviel_Params.MaxRefl = 0;
  get_dimensions_arrays(G);
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 9);
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 1234);
  EXPECT_EQ(G.Graviel_Params.MaxRefl, 77);
  G.Graviel_Params.MaxCourbes = 6;
  G.Graviel_Params.MaxPoints = 200;
  G.Graviel_Params.MaxRefl = 100;
}

// The wavelength line: one to four values as the table gives them; an empty line or one with an
// item that is no number keeps all four values; five values or no section give the start-up pair.
TEST_F(Settings_Writer, WavelengthLines) {
  const struct {
    const char* line;
    double alpha1, alpha2, ratio, fourth;
  } cases[] = {{" 0.70926", 0.70926, 0.70926, 1.0, 0.0},
               {" 0.70926 0.71354", 0.70926, 0.71354, 0.5, 0.0},
               {" 0.70926 0.70926", 0.70926, 0.70926, 1.0, 0.0},
               {" 0.70926 0.71354 0.4", 0.70926, 0.71354, 0.4, 0.0},
               {" 0.70926 0.71354 0.4 7", 0.70926, 0.71354, 0.4, 7.0},
               {"", 9.0, 8.0, 7.0, 6.0},
               {" 0.70926 x 0.4", 9.0, 8.0, 7.0, 6.0},
               {" 1 2 3 4 5", 1.540598, 1.54439, 0.5, 0.0},
               // One blank-separated column: the one-value row, whatever follows the comma.
               {" 0.70926,0.71354", 0.70926, 0.70926, 1.0, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    graviel_test::write_file(dir / "graviel.set", std::string("[MY WAVELENGTHS (A)]\n") + c.line + "\n");
    G.Settings.alpha1 = 9.0, G.Settings.alpha2 = 8.0, G.Settings.ratio_I = 7.0, G.Settings.wavelength_4 = 6.0;
    read_graviel_set(G, false);
    EXPECT_DOUBLE_EQ(G.Settings.alpha1, c.alpha1);
    EXPECT_DOUBLE_EQ(G.Settings.alpha2, c.alpha2);
    EXPECT_DOUBLE_EQ(G.Settings.ratio_I, c.ratio);
    EXPECT_DOUBLE_EQ(G.Settings.wavelength_4, c.fourth);
  }
  graviel_test::write_file(dir / "graviel.set", "[GRID]\n 1 0\n");
  G.Settings.wavelength_4 = 6.0;
  read_graviel_set(G, false);
  EXPECT_DOUBLE_EQ(G.Settings.alpha1, 1.540598);
  EXPECT_DOUBLE_EQ(G.Settings.wavelength_4, 0.0);
}

// A wavelength line's fourth value is saved with the other three, so that it reads back as
// given; without it the line would read back with a fourth value of 0.
TEST_F(Settings_Writer, FourthWavelengthValueReadsBack) {
  graviel_test::write_file(dir / "graviel.set", "[MY WAVELENGTHS (A)]\n 0.70926 0.71354 0.4 7\n");
  read_graviel_set(G, false);
  ASSERT_DOUBLE_EQ(G.Settings.wavelength_4, 7.0);
  ASSERT_TRUE(save_graviel_setup(G, false));
  G.Settings.wavelength_4 = 0.0;
  read_graviel_set(G, false);
  const std::string saved = slurp(dir / "graviel.set");
  EXPECT_DOUBLE_EQ(G.Settings.alpha1, 0.70926) << saved;
  EXPECT_DOUBLE_EQ(G.Settings.alpha2, 0.71354);
  EXPECT_DOUBLE_EQ(G.Settings.ratio_I, 0.4);
  EXPECT_DOUBLE_EQ(G.Settings.wavelength_4, 7.0);
  // The line as written; with a fourth value of 0 it keeps its three values.
  ASSERT_TRUE(save_graviel_setup(G, false));
  ASSERT_NE(slurp(dir / "graviel.set").find("[MY WAVELENGTHS (A)]\n  0.70926  0.71354  0.4  7\n"), std::string::npos);
  G.Settings.wavelength_4 = 0.0;
  ASSERT_TRUE(save_graviel_setup(G, false));
  EXPECT_NE(slurp(dir / "graviel.set").find("[MY WAVELENGTHS (A)]\n  0.70926  0.71354  0.4\n"), std::string::npos);
}

// The legend positions: each label, then x and y as a blank and F6.3 and the angle as a blank
// and F5.1; read back, they give the same places.
TEST_F(Settings_Writer, LegendPositionLines) {
  G.Text_Fonts.legend_X = placed_legend(0.6, 0.92, 0.0);
  G.Text_Fonts.legend_Y = placed_legend(0.05, 0.5, 90.0);
  G.Text_Fonts.legend_main = placed_legend(-1.0, 0.05, 0.0);
  G.Text_Fonts.legend_filename = placed_legend(0.7, 0.25, 12.5);
  ASSERT_TRUE(save_graviel_setup(G, false));
  const std::string saved = slurp(dir / "graviel.set");
  EXPECT_NE(saved.find("[LEGENDS POSITIONS AND ROTATION]\n"
                       "   X legend:       0.600  0.920   0.0\n"
                       "   Y legend:       0.050  0.500  90.0\n"
                       " main title:      -1.000  0.050   0.0\n"
                       "files names:       0.700  0.250  12.5\n"),
            std::string::npos)
      << saved;
  G.Text_Fonts.legend_filename.rotation = 0.0;
  read_graviel_set(G, false);
  EXPECT_DOUBLE_EQ(G.Text_Fonts.legend_filename.rotation, 12.5);
  EXPECT_DOUBLE_EQ(G.Text_Fonts.legend_main.position_X, -1.0);
}

// The standard programs are written under their keys of the settings file; every one reads back.
TEST_F(Settings_Writer, RunProgramKeys) {
  restart(1);
  read_graviel_set(G, false);
  ASSERT_TRUE(save_graviel_setup(G, false));
  const std::string saved = slurp(dir / "graviel.set");
  for (const char* key : {"\n Tavrel = \"", "\n      Edit = \"", "\n    Dicvol = \"", "\n Nimrax = \"", "\n     Treor = \"", "\n     ITO = \""})
    EXPECT_NE(saved.find(key), std::string::npos) << key << saved;
  // The kind text stands after "  !  ".
  EXPECT_NE(saved.find("\n Tavrel = \"tavrelw\" !  !  WINDOWS VERSION\n"), std::string::npos) << saved;
  const std::string editor = G.Links.my_editor;
  G.Links.my_editor = "changed";
  read_graviel_set(G, false);
  EXPECT_EQ(G.Links.my_editor, editor);
}

// Without a settings file the defaults are saved and read back unchanged; the menu command
// writes the file and confirms.
TEST_F(Settings_Writer, CommandSavesDefaults) {
  restart(1);
  read_graviel_set(G, false);
  const std::string before = snapshot(G);
  rw_control(G, 129);
  ASSERT_TRUE(fs::exists(dir / "graviel.set"));
  read_graviel_set(G, false);
  EXPECT_EQ(snapshot(G), before) << slurp(dir / "graviel.set");
  const std::vector<std::string> boxes = graviel_test::box_texts();
  ASSERT_FALSE(boxes.empty());
  EXPECT_NE(boxes.back().find("saved"), std::string::npos);
}

// The applications dialog's OK saves the settings: the viewers stand on their own lines of
// [SYSTEM APPLICATIONS], a blank one too, and are read back.
TEST_F(Settings_Writer, SystemApplicationsLines) {
  platform::Scripted.script = platform::Script{}
                                  .change(Applications_Dialog, item(5), "/opt/web/firefox")
                                  .change(Applications_Dialog, item(8), "gv")
                                  .change(Applications_Dialog, item(11), "")
                                  .change(Applications_Dialog, item(14), "eog")
                                  .change(Applications_Dialog, item(17), "/opt/hgl/view")
                                  .change(Applications_Dialog, item(20), "\"/opt/cif viewer\"")
                                  .push(Applications_Dialog, 1)
                                  .box();
  platform::Scripted.next = 0;
  ASSERT_TRUE(rw_control(G, 943));
  ASSERT_TRUE(G.Plot_State.click_on_ok);
  const std::string saved = slurp(dir / "graviel.set");
  EXPECT_NE(saved.find("[SYSTEM APPLICATIONS]\n"
                       "Browser          = /opt/web/firefox\n"
                       "PostScriptViewer = gv\n"
                       "PDFreader        = \n"
                       "BMPviewer        = eog\n"
                       "HGLviewer        = /opt/hgl/view\n"
                       "CIFviewer        = \"/opt/cif viewer\"\n"),
            std::string::npos)
      << saved;
  G.Links.system_browser = G.Links.system_PS_viewer = G.Links.system_BMP_viewer = G.Links.system_HGL_viewer = G.Links.system_CIF_viewer = "x";
  G.Links.system_PDF_reader = "x";
  read_graviel_set(G, false);
  // The paths come back as saved, in their own case.
  EXPECT_EQ(G.Links.system_browser, "/opt/web/firefox");
  EXPECT_EQ(G.Links.system_PS_viewer, "gv");
  EXPECT_EQ(G.Links.system_PDF_reader, "");
  EXPECT_EQ(G.Links.system_BMP_viewer, "eog");
  EXPECT_EQ(G.Links.system_HGL_viewer, "/opt/hgl/view");
  EXPECT_EQ(G.Links.system_CIF_viewer, "\"/opt/cif viewer\"");
}

// A file that cannot be written: the error names it and the thing in its place stays.
TEST_F(Settings_Writer, WriteErrorKeepsTheEarlierFile) {
  const fs::path blocked = dir / "blocked.set";
  restart(1);
  fs::create_directories(blocked / "inside");
  G.Plot_State.graviel_file_setup = blocked.string();
  EXPECT_FALSE(save_graviel_setup(G, false));
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  const std::vector<std::string> boxes = graviel_test::box_texts();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().rfind(" => Error writing file: " + blocked.string() + " (", 0), 0u) << boxes.back();
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1);
}

// An older [HELP FILES] section is not saved again: copied back, its "Y" would switch the help
// texts on at the next read whatever the saved [OPTIONS] line says.
TEST_F(Settings_Writer, OlderHelpFilesSectionIsNotSavedAgain) {
  graviel_test::write_file(dir / "graviel.set", "[HELP FILES]\nY\n\n[OPTIONS]\nhelp_file = y\n");
  read_graviel_set(G, false);
  ASSERT_TRUE(G.Settings.help_file);
  G.Settings.help_file = false;
  ASSERT_TRUE(save_graviel_setup(G, false));
  read_graviel_set(G, false);
  EXPECT_FALSE(G.Settings.help_file) << slurp(dir / "graviel.set");
}

// A resolution file whose name holds a blank is written so that its whole name reads back.
TEST_F(Settings_Writer, IrfFileNameWithABlankReadsBack) {
  const fs::path irf = dir / "my file.irf";
  graviel_test::write_file(irf, "! irf\n");
  graviel_test::write_file(dir / "graviel.set", "[MY IRF FILE]\n 4 \"" + irf.string() + "\"\n");
  read_graviel_set(G, false);
  ASSERT_EQ(G.Resolution_File.irf_file_name, irf.string());
  ASSERT_TRUE(save_graviel_setup(G, false));
  G.Resolution_File.irf_file_name.clear();
  G.Resolution.IRESO = 0;
  read_graviel_set(G, false);
  EXPECT_EQ(G.Resolution_File.irf_file_name, irf.string()) << slurp(dir / "graviel.set");
  EXPECT_EQ(G.Resolution.IRESO, 4);
}

}  // namespace
