// The raw-data format choice and the microstructure-plot question through the scripted backend.
#include "graviel/dialogs/format_dialogs.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/raw_readers.h"
#include "graviel/testing/all_units.h"
#include "graviel/base/menu_state.h"
#include "graviel/shell/option_dialogs.h"
#include "graviel/shell/settings_reader.h"
#include "graviel/base/settings.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
using platform::Script;

constexpr int OK = 1, Cancel = 2;

const platform::Field& field(int dialog, int id) { return *platform::Resources.dialogs.at(dialog).field(id); }

TEST(Format_Dialogs, RawFormatStartsAtTheDefaultThenShowsTheLastChoice) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Raw_Format_Dialog, {{108, "0"}, {110, "1"}}, OK);  // 58
  s.dialog(Raw_Format_Dialog, {}, Cancel);
  graviel_test::start(G, std::move(s));
  EXPECT_EQ(G.Settings.my_RAW_data_default_format, 56);
  std::string filter = "kept";
  dialog_box_format_raw_data(G, filter);
  EXPECT_EQ(field(Raw_Format_Dialog, 108).text, "56. UXD multiscans (Socabim)");
  EXPECT_EQ(field(Raw_Format_Dialog, 108).int_value, 1);  // the default chosen at the first showing
  const platform::Field& group = field(Raw_Format_Dialog, 102);
  for (int id = 103; id <= 110; ++id) {  // the group box surrounds every radio
    const platform::Field& radio = field(Raw_Format_Dialog, id);
    EXPECT_GE(radio.y, group.y) << id;
    EXPECT_LE(radio.y + radio.height, group.y + group.height) << id;
  }
  EXPECT_EQ(G.Plot_State.Num_file_format, 58);
  EXPECT_EQ(filter, "58. XRDML multiscans (Panalytical)|*.XRDML");
  dialog_box_format_raw_data(G, filter);
  EXPECT_EQ(field(Raw_Format_Dialog, 110).int_value, 1);  // the last choice
  EXPECT_EQ(G.Plot_State.Num_file_format, 0);
  EXPECT_EQ(filter, "58. XRDML multiscans (Panalytical)|*.XRDML");  // unchanged on Cancel
}

TEST(Format_Dialogs, MicrostructurePlotsAreNotMixed) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Microstructure_Plot_Dialog, {}, OK);                          // Williamson-Hall
  s.dialog(Microstructure_Plot_Dialog, {}, OK);                          // the same again
  s.dialog(Microstructure_Plot_Dialog, {{101, "0"}, {102, "1"}}, OK).box();  // the other kind
  s.dialog(Microstructure_Plot_Dialog, {}, Cancel);
  graviel_test::start(G, std::move(s));
  G.Menu_State.WHP_plot = G.Menu_State.ASS_plot = false;
  tvmic_dialog_box(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_TRUE(G.Menu_State.WHP_plot);
  EXPECT_FALSE(G.Menu_State.ASS_plot);
  tvmic_dialog_box(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_TRUE(G.Menu_State.WHP_plot);
  tvmic_dialog_box(G);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_TRUE(G.Menu_State.WHP_plot);
  EXPECT_EQ(graviel_test::box_texts(), std::vector<std::string>{"WHP and ASS plots can not be mixed: please Reset !!"});
  tvmic_dialog_box(G);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_EQ(field(Microstructure_Plot_Dialog, 102).int_value, 1);  // built once: the last choice shown
  G.Menu_State.WHP_plot = false;
}

}  // namespace

namespace {

using namespace graviel;
using platform::Script;

// The pattern and profile choosers built in code: the captions of the format list, the choice
// giving the format number, its filter and (for profiles) the kind of file; the next showing
// shows the last choice; Cancel gives format 0 and leaves the filter as it was.
TEST(Format_Dialogs, PatternAndProfileChoosersGiveTheFormatAndItsFilter) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  constexpr int Pattern = 3520, Profile = 3522;
  Script s;
  s.dialog(Profile, {{103, "0"}, {104, "0"}, {105, "0"}, {106, "0"}, {107, "1"}, {108, "0"}, {109, "0"}}, OK);
  s.dialog(Profile, {}, Cancel);
  s.dialog(Pattern, {{103, "0"}, {111, "1"}}, OK);  // entry 9
  s.dialog(Pattern, {}, OK);
  graviel_test::start(G, std::move(s));
  G.Settings.my_PAT_default_format = 1;
  G.Settings.my_PROF_default_format = 101;
  G.Graviel_Params.graviel_data_file(9).type = " 9. My UXD files";  // a caption of the settings file
  G.Plot_State.prof_fit_type = Prof_Fit_Switches{};
  G.Plot_State.prof_fit_type.Tavrel = true;  // left on: the chooser turns none off
  std::string filter;
  select_rietveld_format(G, filter);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Plot_State.Num_file_format, 104);
  EXPECT_TRUE(G.Plot_State.prof_fit_type.Vavude);
  EXPECT_TRUE(G.Plot_State.prof_fit_type.Tavrel);
  EXPECT_EQ(filter, "104: Vavude GRA file|*.GRA");
  const platform::Dialog_Store& shown = platform::Resources.dialogs.at(Profile);
  EXPECT_EQ(shown.caption, "      Format of Rietveld data file      ");
  EXPECT_EQ(shown.field(101)->text, "Format of Rietveld/profile data file:");
  EXPECT_EQ(shown.field(109)->text, "106: XND profile file");
  select_rietveld_format(G, filter);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_EQ(G.Plot_State.Num_file_format, 0);
  EXPECT_EQ(filter, "104: Vavude GRA file|*.GRA");  // unchanged
  EXPECT_EQ(platform::Resources.dialogs.at(Profile).field(107)->int_value, 1);  // the last choice shown

  dialog_box_format(G, filter);
  EXPECT_EQ(G.Plot_State.Num_file_format, 9);
  EXPECT_EQ(filter, " 9. My UXD files|*.UXD;*.DQL");  // the caption with its leading blank
  EXPECT_EQ(platform::Resources.dialogs.at(Pattern).field(111)->text, " 9. My UXD files");
  dialog_box_format(G, filter);  // OK on what is shown: the last choice again
  EXPECT_EQ(G.Plot_State.Num_file_format, 9);
  G.Plot_State.prof_fit_type = Prof_Fit_Switches{};
  G.Settings.my_PAT_default_format = 1;  // the start-up defaults back for the tests that follow
  G.Settings.my_PROF_default_format = 101;
}

// The label over the list of each format chooser is written in the program's bold font.
TEST(Format_Dialogs, ChoosersLabelInTheBoldFont) {
  const struct {
    void (*open)(Graviel_Job&, std::string&);
    int dialog;
  } choosers[] = {{dialog_box_format, 3520}, {dialog_box_format_raw_data, Raw_Format_Dialog}, {select_rietveld_format, 3522}};
  for (const auto& c : choosers) {
    SCOPED_TRACE(c.dialog);
    graviel_test::Test_Job test_job;
    graviel_test::start(test_job.G, Script{}.dialog(c.dialog, {}, Cancel));
    Text_Font& bold = test_job.G.Text_Fonts.bold_font;
    bold.face = "Verdana";
    bold.size = 9;
    bold.bold = true;
    std::string filter;
    c.open(test_job.G, filter);
    const platform::Field& label = field(c.dialog, 101);
    EXPECT_EQ(std::make_tuple(label.font_name, label.font_size, label.font_bold), std::make_tuple(std::string("Verdana"), 9, true));
  }
}

// The list dialogs keep their radio buttons from one showing to the next: a radio left on when
// the dialog was cancelled is the one shown, and taken by OK, the next time.
TEST(Format_Dialogs, ARadioLeftOnByCancelIsShownAgain) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  constexpr int Pattern = 3520, Profile = 3522;
  Script s;
  s.dialog(Pattern, {{103, "0"}, {105, "1"}}, Cancel);  // entry 3, cancelled
  s.dialog(Pattern, {}, OK);
  s.dialog(Profile, {{104, "0"}, {108, "1"}}, Cancel);  // 105, cancelled
  s.dialog(Profile, {}, OK);
  s.dialog(Raw_Format_Dialog, {{108, "0"}, {104, "1"}}, Cancel);  // 52, cancelled
  s.dialog(Raw_Format_Dialog, {}, OK);
  s.dialog(Microstructure_Plot_Dialog, {{101, "0"}, {102, "1"}}, Cancel);  // size-strain, cancelled
  s.dialog(Microstructure_Plot_Dialog, {}, OK);
  graviel_test::start(G, std::move(s));
  G.Settings.my_PAT_default_format = 1;
  G.Settings.my_PROF_default_format = 101;
  G.Plot_State.prof_fit_type = Prof_Fit_Switches{};
  std::string filter;
  const struct {
    void (*open)(Graviel_Job&, std::string&);
    int format;
  } cases[] = {{dialog_box_format, 3}, {select_rietveld_format, 105}, {dialog_box_format_raw_data, 52}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    c.open(G, filter);
    EXPECT_EQ(G.Plot_State.Num_file_format, 0);
    c.open(G, filter);
    EXPECT_EQ(G.Plot_State.Num_file_format, c.format);
  }
  G.Plot_State.prof_fit_type = Prof_Fit_Switches{};
  // The microstructure question likewise.
  G.Menu_State.WHP_plot = G.Menu_State.ASS_plot = false;
  tvmic_dialog_box(G);
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  tvmic_dialog_box(G);
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_TRUE(G.Menu_State.ASS_plot);
  G.Menu_State.WHP_plot = G.Menu_State.ASS_plot = false;
}

// The INSTRM = 11 and .UXD questions start from their first button at every showing; Cancel
// leaves the argument as it was.
TEST(Format_Dialogs, TwoChoiceQuestionsStartFromTheFirstButton) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Instrm11_Dialog, {{101, "0"}, {102, "1"}}, OK);
  s.dialog(Instrm11_Dialog, {}, OK);
  s.dialog(Instrm11_Dialog, {}, Cancel);
  s.dialog(Cps_Dialog, {{101, "0"}, {102, "1"}}, OK);
  s.dialog(Cps_Dialog, {}, OK);
  s.dialog(Cps_Dialog, {{101, "0"}, {102, "1"}}, Cancel);
  graviel_test::start(G, std::move(s));
  int normalised = 5;
  EXPECT_TRUE(instrm11_data_type(G, normalised));
  EXPECT_TRUE(G.Plot_State.click_on_ok);
  EXPECT_EQ(normalised, 0);  // raw counts
  EXPECT_EQ(platform::Resources.dialogs.at(Instrm11_Dialog).caption, "INSTRM = 11 data file:");
  EXPECT_EQ(field(Instrm11_Dialog, 102).text, "raw un-normalised data");
  EXPECT_TRUE(instrm11_data_type(G, normalised));
  EXPECT_EQ(field(Instrm11_Dialog, 101).int_value, 1);  // rebuilt: the first button again
  EXPECT_EQ(normalised, 1);
  EXPECT_FALSE(instrm11_data_type(G, normalised));
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_EQ(normalised, 1);

  bool per_second = false;
  EXPECT_TRUE(dialog_box_cps(G, per_second));
  EXPECT_TRUE(per_second);
  EXPECT_EQ(platform::Resources.dialogs.at(Cps_Dialog).caption, ".UXD data:");
  EXPECT_TRUE(dialog_box_cps(G, per_second));
  EXPECT_EQ(field(Cps_Dialog, 101).int_value, 1);
  EXPECT_FALSE(per_second);  // countings
  EXPECT_FALSE(dialog_box_cps(G, per_second));
  EXPECT_FALSE(G.Plot_State.click_on_ok);
  EXPECT_FALSE(per_second);
}

// The GSAS question has OK only, keeps its last choice and refuses a second pattern of the
// other kind, in both directions.
TEST(Format_Dialogs, GsasKindRefusesMixedPatterns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  Script s;
  s.dialog(Gsas_Kind_Dialog, {{101, "0"}, {102, "1"}}, OK);          // first pattern: time of flight
  s.dialog(Gsas_Kind_Dialog, {{101, "1"}, {102, "0"}}, OK).box();    // a second, constant wavelength
  s.dialog(Gsas_Kind_Dialog, {{101, "0"}, {102, "1"}}, OK).box();    // time of flight after 2theta data
  graviel_test::start(G, std::move(s));
  G.Plot_State.Npat = 1, G.Plot_State.data_tof = false, G.Plot_State.Lecture_ok = true;
  EXPECT_TRUE(dialog_box_2theta_tof(G));
  EXPECT_EQ(platform::Resources.dialogs.at(Gsas_Kind_Dialog).caption, "      Type of GSAS data       ");
  EXPECT_EQ(platform::Resources.dialogs.at(Gsas_Kind_Dialog).field(2), nullptr);  // no Cancel
  EXPECT_TRUE(G.Plot_State.data_tof);
  EXPECT_FALSE(G.Plot_State.data_2theta);

  G.Plot_State.Npat = 2;
  EXPECT_FALSE(dialog_box_2theta_tof(G));
  EXPECT_EQ(field(Gsas_Kind_Dialog, 102).int_value, 1);  // built once: the last choice shown
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_TRUE(G.Plot_State.data_tof);  // unchanged

  G.Plot_State.Lecture_ok = true, G.Plot_State.data_tof = false, G.Plot_State.data_2theta = true;
  EXPECT_FALSE(dialog_box_2theta_tof(G));
  EXPECT_FALSE(G.Plot_State.Lecture_ok);
  EXPECT_FALSE(G.Plot_State.data_tof);
  EXPECT_EQ(graviel_test::box_texts(),
            (std::vector<std::string>{"! Constant wavelength data can not be midex with time of flight data !",
                                      "! Time of flight data cannot be mixed with constant wavelength data ! "}));
}

// The default formats of the settings file are the ones the pattern and result choosers start on.
TEST(Format_Dialogs, SettingsDefaultFormatsArePreselected) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  constexpr int Pattern = 3520, Profile = 3522;
  Script s;
  s.dialog(Pattern, {}, OK);
  s.dialog(Profile, {}, OK);
  s.dialog(Pattern, {}, OK);
  graviel_test::start(G, std::move(s));
  const auto dir = graviel_test::scratch("default_formats");
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  graviel_test::write_file(dir / "graviel.set", "[MY DEFAULT FORMATS]\n5 52 103\n");
  read_graviel_set(G, false);
  std::string filter;
  dialog_box_format(G, filter);
  EXPECT_EQ(G.Plot_State.Num_file_format, 5);
  select_rietveld_format(G, filter);
  EXPECT_EQ(G.Plot_State.Num_file_format, 103);
  // A later reading of the settings leaves the choosers on the last choice made.
  graviel_test::write_file(dir / "graviel.set", "[MY DEFAULT FORMATS]\n7 52 104\n");
  read_graviel_set(G, false);
  dialog_box_format(G, filter);
  EXPECT_EQ(G.Plot_State.Num_file_format, 5);
}

// A default format outside its group selects no radio button; OK on that choice gives format 0.
TEST(Format_Dialogs, ADefaultOutsideTheGroupSelectsNoRadio) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  constexpr int Pattern = 3520;
  Script s;
  s.dialog(Pattern, {}, OK);
  s.dialog(Raw_Format_Dialog, {}, OK);
  graviel_test::start(G, std::move(s));
  G.Settings.my_PAT_default_format = 20;
  G.Settings.my_RAW_data_default_format = 70;
  std::string filter = "kept";
  dialog_box_format(G, filter);
  for (int id = 103; id <= 118; ++id) EXPECT_EQ(field(Pattern, id).int_value, 0) << id;
  EXPECT_EQ(G.Plot_State.Num_file_format, 0);
  dialog_box_format_raw_data(G, filter);
  for (int id = 103; id <= 110; ++id) EXPECT_EQ(field(Raw_Format_Dialog, id).int_value, 0) << id;
  EXPECT_EQ(G.Plot_State.Num_file_format, 0);
  EXPECT_EQ(filter, "kept");
  G.Settings.my_PAT_default_format = 1, G.Settings.my_RAW_data_default_format = 56;
}

}  // namespace
