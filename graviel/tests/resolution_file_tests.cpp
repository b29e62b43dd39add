// The resolution file: files written here in each layout (constant-wavelength keywords and the
// parameter line, the table of IRESO 4 and 8, the time-of-flight keywords) read back to their
// values, the information window, the bad files with their messages naming file and line, the
// IRESO choice, and command 625 going on to the resolution curves from a table.
#include <gtest/gtest.h>

#include <memory>

#include <cmath>

#include "resolution_fixture.h"
#include "graviel/testing/all_units.h"

namespace {

using namespace graviel;
using resolution_test::read_curve;

constexpr int F(int n) { return 100 + n; }

struct Resolution_File : resolution_test::Resolution_Test {
  // Writes name with text and reads it with IRESO ireso (time of flight when tof).
  void read(const std::string& name, const std::string& text, int ireso, const std::string& show = "no",
            bool tof = false) {
    graviel_test::write_file(dir / name, text);
    G.Resolution_File.irf_file_name = (dir / name).string();
    G.Resolution.IRESO = ireso;
    G.Plot_State.data_tof = tof;
    G.Plot_State.data_2theta = !tof;
    read_irf_file(G, show);
  }
  std::vector<std::string> window_lines() const { return graviel_test::lines_of(G.Resolution_File.IRF_IRESO_window); }
};

TEST_F(Resolution_File, ParameterLineGivesTheSixParametersAndTheWindowShowsThem) {
  begin(platform::Script{}, "cw");
  read("cw.irf", "Title of the instrument\n0.004 -0.002 0.003 0.01 0 0\n", 1, "yes");
  EXPECT_TRUE(G.Resolution_File.irf_ok);
  EXPECT_TRUE(G.Resolution.IRF_known);
  EXPECT_EQ(std::vector<double>({G.Resolution.my_U, G.Resolution.my_V, G.Resolution.my_W, G.Resolution.my_X, G.Resolution.my_Y, G.Resolution.my_Z}),
            std::vector<double>({0.004, -0.002, 0.003, 0.01, 0.0, 0.0}));
  EXPECT_EQ(fit_parameter(G, 4), 0.004);
  EXPECT_EQ(fit_parameter(G, 6), 0.003);
  for (int j = 1; j <= 9; ++j) EXPECT_EQ(fit_parameter_code(G, j), 0);
  const auto w = window_lines();
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.back(), "    0.00400   -0.00200    0.00300    0.01000    0.00000    0.00000");
  EXPECT_NE(std::find(w.begin(), w.end(), " => The resolution function is IRESOL:   1"), w.end());
}

TEST_F(Resolution_File, KeywordsAreKeptAndTheParameterLineOfIresoMinus1FeedsTheFit) {
  begin(platform::Script{}, "keywords");
  read("kw.irf",
       "Title\n"
       "! a comment\n"
       "   JOBT xray\n"
       "WAVE 1.5406 1.5444\n"
       "ASYM 0.02 0.03\n"
       "GEOM BRAGG\n"
       "0.01 -0.005 0.004 0.3 0.001 0.0\n"
       "THRG ignored after the parameter line\n",
       -1, "yes");
  EXPECT_TRUE(G.Resolution_File.irf_ok);
  EXPECT_EQ(G.Resolution_File.irf_values.JOBT.text, " xray");  // from column 5
  EXPECT_EQ(G.Resolution_File.irf_values.GEOM.text, " BRAGG");
  EXPECT_FALSE(G.Resolution_File.irf_values.THRG.read);
  EXPECT_EQ(G.Settings.alpha1, 1.5406);
  EXPECT_EQ(G.Settings.ratio_I, 0.5);
  EXPECT_EQ(fit_parameter(G, 2), 0.02);
  EXPECT_EQ(fit_parameter(G, 3), 0.03);
  EXPECT_EQ(fit_parameter(G, 8), 0.3);    // Eta0
  EXPECT_EQ(fit_parameter(G, 9), 0.001);  // X
  const auto w = window_lines();
  EXPECT_NE(std::find(w.begin(), w.end(), " WAVE    1.54060   1.54440   0.50000"), w.end());
  EXPECT_NE(std::find(w.begin(), w.end(), " ASYM     0.0200    0.0300"), w.end());
  EXPECT_NE(std::find(w.begin(), w.end(), " JOBT  xray"), w.end());
}

TEST_F(Resolution_File, WaveLines) {
  struct Case {
    const char* text;
    double a1, a2, ratio;
  };
  const Case cases[] = {{"1.5406", 1.5406, 1.5406, 1.0},
                        {"1.5406 1.5444", 1.5406, 1.5444, 0.5},
                        {"1.5406 1.5406", 1.5406, 1.5406, 1.0},
                        {"1.5406 1.5444 0.48", 1.5406, 1.5444, 0.48}};
  begin(platform::Script{}, "wave");
  for (const Case& c : cases) {
    read_wave(G, c.text);
    EXPECT_TRUE(G.Resolution_File.irf_ok) << c.text;
    EXPECT_EQ(G.Settings.alpha1, c.a1) << c.text;
    EXPECT_EQ(G.Settings.alpha2, c.a2) << c.text;
    EXPECT_EQ(G.Settings.ratio_I, c.ratio) << c.text;
  }
  read_wave(G, "1.0 2.0 3.0 4.0");  // four numbers change nothing
  EXPECT_EQ(G.Settings.alpha1, 1.5406);
  read_wave(G, "1.5 abc");
  EXPECT_FALSE(G.Resolution_File.irf_ok);
}

TEST_F(Resolution_File, BadConstantWavelengthFilesAreNamedInTheMessage) {
  struct Case {
    const char* text;
    bool ok;
    const char* message;  // "" when none
  };
  const Case cases[] = {
      // A blank line is taken as the parameter line.
      {"T\n\n0.1 0.2 0.3 0.4 0.5 0.6\n", false, "Problem reading {} file"},
      // A keyword in lower case is no keyword.
      {"T\njobt xray\n0.1 0.2 0.3 0.4 0.5 0.6\n", false, "Problem reading {} file"},
      {"T\n0.1 0.2 0.3 0.4 0.5\n", false, "Problem reading {} file"},
      // An indented keyword is one; the end of the file before the parameters is no error.
      {"T\n    JOBT neutron\n", true, ""},
      // A WAVE line that does not read stops the read without a message of its own.
      {"T\nWAVE x\n0.1 0.2 0.3 0.4 0.5 0.6\n", false, ""},
      {"", false, "Problem reading {} file"},
  };
  for (const Case& c : cases) {
    platform::Script s;
    s.box();
    begin(std::move(s), "badcw");
    read("bad.irf", c.text, 1);
    EXPECT_EQ(G.Resolution_File.irf_ok, c.ok) << c.text;
    std::string want = c.message;
    if (const auto at = want.find("{}"); at != std::string::npos) want.replace(at, 2, (dir / "bad.irf").string());
    const auto boxes = graviel_test::box_texts();
    EXPECT_EQ(boxes.empty() ? std::string() : boxes[0], want) << c.text;
    EXPECT_EQ(G.Resolution.my_U, 0.0);
  }
  platform::Script s;
  s.box();
  platform::use_scripted_backend(std::move(s));
  G.Resolution_File.irf_file_name = (dir / "absent.irf").string();
  read_irf_file(G, "yes");
  EXPECT_FALSE(G.Resolution_File.irf_ok);
  EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{"! ERROR OPENING THE " + G.Resolution_File.irf_file_name + " FILE !"});
}

TEST_F(Resolution_File, TableOfIreso8IgnoresTheAsymmetryColumns) {
  begin(platform::Script{}, "table8");
  read("t.irf",
       "Table\n! 2theta HG HL SL DL\nWAVE 1.2\n3\n10 0.1 0.2 0.5 0.6\n20 0.15 0.25 0.5 0.6\n30 0.2\n 0.3 9 9\n", 8,
       "yes");
  EXPECT_TRUE(G.Resolution_File.irf_ok);
  ASSERT_EQ(G.Resolution.npts_IRF, 3);
  EXPECT_EQ(G.Graviel_Params.X_IRESO_4(2), 20.0);
  EXPECT_EQ(G.Graviel_Params.HG_IRESO_4(2), 0.15);
  EXPECT_EQ(G.Graviel_Params.HL_IRESO_4(3), 0.3);  // the third point runs over two lines
  EXPECT_EQ(G.Settings.alpha1, 1.2);
  const auto w = window_lines();
  EXPECT_NE(std::find(w.begin(), w.end(), "     20.0000      0.150000       0.250000"), w.end());
}

// The count is read in free format as the value lines are: blank lines before it are passed over,
// after the comments as after a WAVE line.
TEST_F(Resolution_File, BlankLinesBeforeTheCountOfATable) {
  for (const char* text : {"Table\n! c\n\n2\n10 0.1 0.2\n20 0.15 0.25\n", "Table\nWAVE 1.5\n  \n\n2\n10 0.1 0.2\n20 0.15 0.25\n"}) {
    begin(platform::Script{}, "tableblank");
    read("b.irf", text, 4);
    EXPECT_TRUE(G.Resolution_File.irf_ok) << text;
    ASSERT_EQ(G.Resolution.npts_IRF, 2) << text;
    EXPECT_EQ(G.Graviel_Params.HL_IRESO_4(2), 0.25) << text;
    EXPECT_TRUE(graviel_test::box_texts().empty()) << text;
  }
}

// A table's WAVE line whose numbers do not read stops nothing: the points are read and shown,
// only the ok flag stays cleared.
TEST_F(Resolution_File, TableWithAnUnreadableWaveLineIsStillRead) {
  begin(platform::Script{}, "tablewave");
  G.Resolution.IRF_known = false;
  read("w.irf", "Table\nWAVE x\n2\n10 0.1 0.2\n20 0.15 0.25\n", 4, "yes");
  EXPECT_FALSE(G.Resolution_File.irf_ok);
  EXPECT_EQ(G.Resolution.npts_IRF, 2);
  EXPECT_TRUE(G.Resolution.IRF_known);
  EXPECT_TRUE(G.Resolution_File.IRF_IRESO_window != 0 && platform::window(G.Resolution_File.IRF_IRESO_window));
  EXPECT_TRUE(graviel_test::box_texts().empty());
}

TEST_F(Resolution_File, BadTablesKeepThePointsBefore) {
  struct Case {
    const char* text;
    const char* message;
    int stored;
  };
  const Case cases[] = {
      {"T\n! only comments\n", "Problem reading {} file", 0},
      {"T\nthree\n", "Problem reading number of points in {} file", 0},
      {"T\n101\n", "Problem reading number of points in {} file", 0},
      {"T\n3\n10 0.1 0.2\n20 x 0.2\n", "Problem reading values of HG,HL in {} file", 1},
      {"T\n3\n10 0.1 0.2\n20 0.1 0.2\n", "Problem reading values of HG,HL in {} file", 2},
  };
  for (const Case& c : cases) {
    platform::Script s;
    s.box();
    begin(std::move(s), "badtable");
    read("bad.irf", c.text, 4, "yes");
    EXPECT_FALSE(G.Resolution_File.irf_ok) << c.text;
    std::string want = c.message;
    want.replace(want.find("{}"), 2, (dir / "bad.irf").string());
    EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{want}) << c.text;
    EXPECT_EQ(G.Resolution.npts_IRF, c.stored) << c.text;
    EXPECT_EQ(G.Resolution_File.IRF_IRESO_window == 0 || !platform::window(G.Resolution_File.IRF_IRESO_window), true) << c.text;
  }
}

// A table whose count is below 1 holds no point and is no error; with neither data kind set
// nothing is read and the fit's refinement switches stay as they were.
TEST_F(Resolution_File, EmptyTableAndNoDataKind) {
  begin(platform::Script{}, "emptytable");
  read("e.irf", "T\n-2\n", 4);
  EXPECT_TRUE(G.Resolution_File.irf_ok);
  EXPECT_EQ(G.Resolution.npts_IRF, 0);
  EXPECT_TRUE(G.Resolution.IRF_known);
  EXPECT_TRUE(graviel_test::box_texts().empty());

  for (int j = 1; j <= 9; ++j) fit_parameter_code(G, j) = 1;
  graviel_test::write_file(dir / "k.irf", "T\n0.004 -0.002 0.003 0.01 0 0\n");
  G.Resolution_File.irf_file_name = (dir / "k.irf").string();
  G.Resolution.IRESO = 1;
  G.Resolution.my_U = 7.0;
  G.Plot_State.data_tof = G.Plot_State.data_2theta = false;
  read_irf_file(G, "no");
  EXPECT_EQ(G.Resolution.my_U, 7.0);
  for (int j = 1; j <= 9; ++j) EXPECT_EQ(fit_parameter_code(G, j), 1) << j;
  G.Plot_State.data_2theta = true;
}

TEST_F(Resolution_File, ATabBeforeAKeyword) {
  // Constant wavelength: a tab is no blank, so the line is the parameter line and does not read.
  platform::Script s;
  s.box();
  begin(std::move(s), "tab");
  read("tab.irf", "T\n\tJOBT xray\n0.1 0.2 0.3 0.4 0.5 0.6\n", 1);
  EXPECT_FALSE(G.Resolution_File.irf_ok);
  EXPECT_FALSE(G.Resolution_File.irf_values.JOBT.read);
  EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{"Problem reading " + (dir / "tab.irf").string() + " file"});
  // Time of flight: indented SIGMA and END lines are still read as keywords; a tab after a
  // keyword stays in the text kept from column 6.
  platform::use_scripted_backend(platform::Script{});
  read("tab.irf", "T\n\tTWOTH\t145.0\n\tSIGMA 20.0 10.0 1.0\n\tEND\nSIGMA 40.0 30.0 2.0\n", 5, "no", true);
  EXPECT_TRUE(G.Resolution_File.irf_ok);
  EXPECT_EQ(G.Resolution_File.irf_tof_fit.Sig2, 20.0);
  EXPECT_EQ(G.Resolution_File.irf_tof_fit.Sig0, 1.0);
  EXPECT_EQ(G.Resolution_File.irf_values.TWOTH.text, "\t145.0");
}

TEST_F(Resolution_File, TimeOfFlightKeywordsAndTheBankOfMultiBankData) {
  const std::string tof =
      "TOF instrument\n"
      "! bank 1\n"
      "D2TOF 7476.91\n"
      "TWOTH 145.0\n"
      "SIGMA 20.0 10.0 1.0\n"
      "GAMMA 0.0 3.0 0.1\n"
      "ALFBE 0.1 0.02 0.3 0.04\n"
      "END\n"
      "SIGMA 40.0 30.0 2.0\n"
      "END\n";
  begin(platform::Script{}, "tof");
  read("tof.irf", tof, 5, "yes", true);
  EXPECT_TRUE(G.Resolution_File.irf_ok);
  EXPECT_EQ(G.Resolution_File.irf_values.Dtt1, 7476.91);
  EXPECT_EQ(G.Resolution_File.irf_tof_fit.Sig2, 20.0);  // single-bank data end at the first END
  EXPECT_EQ(G.Resolution_File.irf_values.Gamma1, 3.0);
  EXPECT_EQ(G.Resolution_File.irf_values.Beta1, 0.04);
  EXPECT_EQ(G.Resolution_File.irf_values.TWOTH.text, " 145.0");  // from column 6
  const auto w = window_lines();
  EXPECT_NE(std::find(w.begin(), w.end(), "    7476.91000"), w.end());
  EXPECT_NE(std::find(w.begin(), w.end(), "      20.00000      10.00000       1.00000"), w.end());

  // Two time-of-flight files of one bank each, the second shown: not multi-bank data, the first
  // END ends the reading.
  G.Plot_State.Npat = 2;
  G.Plot_State.num_file_on_screen = 2;
  read("tof.irf", tof, 5, "no", true);
  EXPECT_TRUE(G.Resolution_File.irf_ok);
  EXPECT_EQ(G.Resolution_File.irf_tof_fit.Sig2, 20.0);
  EXPECT_TRUE(graviel_test::box_texts().empty());

  // Bank 2 of multi-bank data: read on to the second bank's END.
  G.Plot_State.file_type.INSTRM14 = true;
  read("tof.irf", tof, 5, "no", true);
  EXPECT_TRUE(G.Resolution_File.irf_ok);
  EXPECT_EQ(G.Resolution_File.irf_tof_fit.Sig2, 40.0);

  // Bank 3: no such bank in the file.
  platform::Script s;
  s.box();
  platform::use_scripted_backend(std::move(s));
  G.Plot_State.num_file_on_screen = 3;
  G.Plot_State.Npat = 3;
  read("tof.irf", tof, 5, "no", true);
  EXPECT_FALSE(G.Resolution_File.irf_ok);
  EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{"! NO IRF defined for the BANK #3 in the " +
                                                                (dir / "tof.irf").string() + " IRF file !"});
  // Banks from 10 on fill the one-digit field with an asterisk.
  platform::Script s12;
  s12.box();
  platform::use_scripted_backend(std::move(s12));
  G.Plot_State.num_file_on_screen = 12;
  read("tof.irf", tof, 5, "no", true);
  EXPECT_EQ(graviel_test::box_texts().at(0),
            "! NO IRF defined for the BANK #* in the " + (dir / "tof.irf").string() + " IRF file !");
}

TEST_F(Resolution_File, IresoChoiceAndItsCancel) {
  platform::Script s;
  s.dialog(IRESO_Dialog, {}, 1);                             // preselected: 4
  s.dialog(IRESO_Dialog, {{F(5), "0"}, {F(6), "1"}}, 1);     // 5: time of flight
  s.dialog(IRESO_Dialog, {}, 2);
  begin(std::move(s), "choice");
  select_ireso_value(G);
  EXPECT_EQ(G.Resolution.IRESO, 4);
  EXPECT_TRUE(G.Plot_State.data_2theta);
  select_ireso_value(G);
  EXPECT_EQ(G.Resolution.IRESO, 5);
  EXPECT_TRUE(G.Plot_State.data_tof);
  EXPECT_FALSE(G.Plot_State.data_2theta);
  select_ireso_value(G);
  EXPECT_EQ(G.Resolution.IRESO, 0);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  // With IRESO 0 the read takes the title only and shows no window.
  read("cw.irf", "T\n0.1 0.2 0.3 0.4 0.5 0.6\n", 0, "yes");
  EXPECT_EQ(G.Resolution.my_U, 0.0);
  EXPECT_FALSE(G.Resolution.IRF_known);
  EXPECT_TRUE(G.Resolution_File.IRF_IRESO_window == 0 || !platform::window(G.Resolution_File.IRF_IRESO_window));
}

TEST_F(Resolution_File, ALongChosenNameIsReadWhole) {
  // A file whose path runs past 256 characters, chosen in the open-file dialog.
  const resolution_test::fs::path folder = graviel_test::scratch("long_name") / std::string(150, 'a');
  const resolution_test::fs::path file = folder / (std::string(120, 'b') + ".IRF");
  ASSERT_GT(file.string().size(), 256u);
  platform::Script s;
  s.file(file.string());
  s.dialog(IRESO_Dialog, {{F(5), "0"}, {F(2), "1"}}, 1);  // 1
  begin(std::move(s), "long_name");
  resolution_test::fs::create_directories(folder);
  graviel_test::write_file(file, "Long\n0.004 -0.002 0.003 0.01 0 0\n");
  select_irf_file(G, "fit");
  EXPECT_EQ(G.Resolution_File.irf_file_name, file.string());
  EXPECT_TRUE(G.Resolution_File.irf_ok);
  EXPECT_EQ(G.Resolution.IRESO, 1);
  EXPECT_EQ(G.Resolution.my_U, 0.004);
  EXPECT_EQ(G.Resolution.my_W, 0.003);
}

TEST_F(Resolution_File, ReadingATableGoesOnToTheCurvesInterpolatedBySpline) {
  // HG and HL linear in 2theta: the spline through the table gives the line back exactly.
  std::string table = "Linear table\n4\n";
  for (double tt : {10.0, 30.0, 50.0, 70.0})
    table += std::to_string(tt) + " " + std::to_string(0.01 + 0.001 * tt) + " " + std::to_string(0.02 + 0.0005 * tt) + "\n";
  const resolution_test::fs::path file = graviel_test::scratch("spline_source") / "lin.IRF";
  graviel_test::write_file(file, table);
  platform::Script s;
  s.file(file.string());
  s.dialog(IRESO_Dialog, {}, 1);  // 4
  s.dialog(IRF_Range_Dialog, {{F(3), "20"}, {F(5), "40"}}, 1);
  s.box();
  begin(std::move(s), "spline");
  rw_control(G, 625);
  EXPECT_EQ(G.Resolution_File.irf_file_name, file.string());
  ASSERT_EQ(G.Resolution.npts_IRF, 4);
  const auto hg = read_curve(dir / "IRF_HG.xy"), hl = read_curve(dir / "IRF_HL.xy");
  ASSERT_EQ(hg.lines.size(), 21u);
  EXPECT_EQ(hg.header.size(), 4u);  // title, hyphens, heading, range
  EXPECT_EQ(hl.header.size(), 5u);  // and the X, Y, Z line
  for (std::size_t i = 0; i < 21; ++i) {
    const double tt = 20.0 + static_cast<double>(i);
    EXPECT_NEAR(hg.lines[i].width, 0.01 + 0.001 * tt, 6e-5) << tt;
    EXPECT_NEAR(hl.lines[i].width, 0.02 + 0.0005 * tt, 6e-5) << tt;
  }
  EXPECT_EQ(G.Plot_State.Npat, 3);
}

}  // namespace

namespace {

using namespace graviel;

struct Resolution_Settings : resolution_test::Resolution_Test {};

TEST_F(Resolution_Settings, ParametersAndFileOfTheSettings) {
  struct Case {
    const char* line;
    int ireso;  // 0: unchanged
    std::vector<double> uvwxyz;
    bool given;
  };
  const Case cases[] = {
      {"0.1 0.2 0.3", -2, {0.1, 0.2, 0.3, 0, 0, 0}, true},
      {"0.1 0.2 0.3 0.4", -2, {0.1, 0.2, 0.3, 0, 0, 0.4}, true},
      {"0.1 0.2 0.3 0.4 0.5", 1, {0.1, 0.2, 0.3, 0.4, 0.5, 0}, true},
      {"0.1 0.2 0.3 0.4 0.5 0.6 0.7", 1, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, true},
      {"0.1 0.2", 7, {0, 0, 0, 0, 0, 0}, false},
      {"0.1 x 0.3", -2, {0, 0, 0, 0, 0, 0}, false},  // the kind is taken although the values fail
      {"0.1,0.2,0.3", 7, {0, 0, 0, 0, 0, 0}, false},  // one blank-separated column: no row of the table
  };
  begin(platform::Script{}, "settings");
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  for (const Case& c : cases) {
    graviel_test::write_file(G.Plot_State.graviel_file_setup, std::string("[MY RESOLUTION PARAMETERS (U,V,W,X,Y,Z)]\n") +
                                                     "! HG**2= U.tan**2(theta) + V.tan(theta) + W\n" +
                                                     "! HL   = X.tan(theta) + Y/cos(theta) + Z\n" + c.line + "\n");
    G.Resolution.IRESO = 7;
    G.Resolution.my_U = 9;
    read_graviel_set(G, true);
    EXPECT_EQ(G.Resolution.IRESO, c.ireso) << c.line;
    EXPECT_EQ(std::vector<double>({G.Resolution.my_U, G.Resolution.my_V, G.Resolution.my_W, G.Resolution.my_X, G.Resolution.my_Y, G.Resolution.my_Z}), c.uvwxyz) << c.line;
    EXPECT_EQ(G.Resolution.resolution_given, c.given) << c.line;
  }
  // The file: its kind replaces the parameters' one; a missing file is reported and dropped.
  graviel_test::write_file(dir / "inst.irf", "T\n");
  graviel_test::write_file(G.Plot_State.graviel_file_setup, "[MY RESOLUTION PARAMETERS (U,V,W,X,Y,Z)]\n1 2 3 4 5 6\n"
                                               "[MY IRF FILE (IRESO  IRF file name)]\n 4 " +
                                                   (dir / "inst.irf").string() + "\n");
  read_graviel_set(G, true);
  EXPECT_EQ(G.Resolution.IRESO, 4);
  EXPECT_EQ(G.Resolution_File.irf_file_name, (dir / "inst.irf").string());
  platform::Script s;
  s.box();
  platform::use_scripted_backend(std::move(s));
  graviel_test::write_file(G.Plot_State.graviel_file_setup, "[MY IRF FILE (IRESO  IRF file name)]\n 8 absent.irf\n");
  read_graviel_set(G, true);
  EXPECT_EQ(G.Resolution_File.irf_file_name, "");
  EXPECT_EQ(G.Resolution.IRESO, 8);
  EXPECT_EQ(graviel_test::box_texts(),
            std::vector<std::string>{"absent.irf Erroneous IRF file defined in Graviel.set !"});
  read_graviel_set(G, false);  // without the report the name stays
  EXPECT_EQ(G.Resolution_File.irf_file_name, "absent.irf");
  G.Plot_State.graviel_file_setup.clear();
}

TEST_F(Resolution_Settings, ReloadKeepsTheResolutionFileAndReadsItAgain) {
  begin(platform::Script{}.box(), "reload");  // the box of the missing data file at the end
  graviel_test::write_file(dir / "r.xy", "10 1\n11 2\n12 3\n");
  graviel_test::write_file(dir / "cw.irf", "T\nWAVE 1.2345\n0.1 0.2 0.3 0.4 0.5 0.6\n");
  G.Plot_State.Num_file_format = 1;
  G.Plot_State.current_file_name = (dir / "r.xy").string();
  lecture_fichier(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  G.Calc_Commands.fit_file_name = (dir / "r.xy").string();  // as the file command names it
  G.Calc_Commands.fit_file_format = 1;
  G.Resolution_File.irf_file_name = (dir / "cw.irf").string();
  G.Resolution.IRESO = 1;
  G.Settings.alpha1 = 1.1;
  ASSERT_TRUE(rw_control(G, 613));
  EXPECT_EQ(G.Plot_State.Npat, 1);
  EXPECT_EQ(G.Resolution.IRESO, 1);
  EXPECT_EQ(G.Resolution_File.irf_file_name, (dir / "cw.irf").string());
  EXPECT_EQ(G.Resolution.my_W, 0.3);        // read again after the reset
  EXPECT_EQ(G.Settings.alpha1, 1.2345);   // from the file's WAVE line
  EXPECT_TRUE(G.Resolution_File.IRF_IRESO_window == 0 || !platform::window(G.Resolution_File.IRF_IRESO_window));  // read silently
  // The data file gone: the reload fails, the resolution file is read again all the same.
  graviel_test::fs::remove(dir / "r.xy");
  G.Resolution.my_W = 0.0;
  G.Settings.alpha1 = 1.1;
  ASSERT_TRUE(rw_control(G, 613));
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Resolution.my_W, 0.3);
  EXPECT_EQ(G.Settings.alpha1, 1.2345);
  EXPECT_EQ(G.Resolution_File.irf_file_name, (dir / "cw.irf").string());
}

}  // namespace
