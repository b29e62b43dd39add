// The diffractometer dialogs typed in through the script: the presets and the user's values
// stored in the profile-fit entries and per pattern, the choice kept for the next use, the
// replacements of empty fields, a bad field, and the log lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "resolution_fixture.h"

namespace {

using namespace graviel;

constexpr int F(int n) { return 100 + n; }

struct Diffractometer : resolution_test::Resolution_Test {};

TEST_F(Diffractometer, FirstUseOkTakesTheConventionalPreset) {
  platform::Script s;
  s.dialog(Diffractometer_Dialog, {}, 1);
  begin(std::move(s), "preset1");
  G.Plot_State.num_file_on_screen = 2;
  fit_parameter(G, 7) = 0.123;
  dialog_box_diffractometer(G);
  EXPECT_EQ(G.Graviel_Params.my_diffracto(2), 1);
  EXPECT_EQ(G.Graviel_Params.my_diffracto(1), 0);
  EXPECT_EQ(fit_parameter(G, 4), 0.008);
  EXPECT_EQ(fit_parameter(G, 5), -0.008);
  EXPECT_EQ(fit_parameter(G, 6), 0.009);
  EXPECT_EQ(fit_parameter(G, 7), 0.123);  // Z kept
  EXPECT_EQ(G.Resolution.my_U, 0.0);
}

// No pattern number on screen (0): the preset still goes into the entries, and no element of the
// per-pattern record is written (element 0 lies outside it).
TEST_F(Diffractometer, NoPatternOnScreenWritesNoPatternRecord) {
  platform::Script s;
  s.dialog(Diffractometer_Dialog, {}, 1);
  begin(std::move(s), "nopattern");
  G.Plot_State.num_file_on_screen = 0;
  dialog_box_diffractometer(G);
  EXPECT_EQ(fit_parameter(G, 4), 0.008);
  for (int p = 1; p <= G.Graviel_Params.my_diffracto.extent(1); ++p) EXPECT_EQ(G.Graviel_Params.my_diffracto(p), 0) << p;
}

TEST_F(Diffractometer, TheNextUseOpensWithTheLastChoiceAndCancelClearsThePattern) {
  platform::Script s;
  s.dialog(Diffractometer_Dialog, {{F(2), "0"}, {F(8), "1"}}, 1);  // K53
  s.dialog(Diffractometer_Dialog, {}, 1);
  s.dialog(Diffractometer_Dialog, {}, 2);
  begin(std::move(s), "kept");
  dialog_box_diffractometer(G);
  EXPECT_EQ(G.Graviel_Params.my_diffracto(1), 5);
  EXPECT_EQ(fit_parameter(G, 4), 0.81);
  fit_parameter(G, 4) = 0.0;
  dialog_box_diffractometer(G);
  EXPECT_EQ(G.Graviel_Params.my_diffracto(1), 5);
  EXPECT_EQ(fit_parameter(G, 4), 0.81);
  fit_parameter(G, 4) = 0.0;
  dialog_box_diffractometer(G);  // Cancel: no resolution for the pattern, the set untouched
  EXPECT_EQ(G.Graviel_Params.my_diffracto(1), 0);
  EXPECT_EQ(fit_parameter(G, 4), 0.0);
}

TEST_F(Diffractometer, UserValues) {
  struct Case {
    std::vector<std::pair<int, std::string>> fields;
    int code;
    std::vector<double> entries;  // 4-7 after the dialog
    std::vector<std::string> texts;  // the four fields after the dialog
  };
  const Case cases[] = {
      {{{F(4), ""}, {F(6), ""}, {F(8), ""}, {F(10), ""}}, 8, {0, 0, 0.05, 0}, {"0.0", "0.0", "0.05", "0.0"}},
      {{{F(4), "0"}, {F(6), "0"}, {F(8), "0"}, {F(10), "0"}}, 8, {0, 0, 0, 0}, {"0", "0", "0", "0"}},
      {{{F(4), "0.2"}, {F(6), "-0.1"}, {F(8), "0.3"}, {F(10), "0.01"}}, 8, {0.2, -0.1, 0.3, 0.01}, {}},
      // A leading blank: not exactly "0.0", so W stays.
      {{{F(4), " 0.0"}, {F(6), "0.0"}, {F(8), "0.0"}, {F(10), "0.0"}}, 8, {0, 0, 0, 0}, {" 0.0", "0.0", "0.0", "0.0"}},
      // Letters in V: U stored, the rest as it was, no code.
      {{{F(4), "0.2"}, {F(6), "abc"}, {F(8), "0.3"}, {F(10), "0.01"}}, 0, {0.2, 9, 9, 9}, {}},
  };
  for (const Case& c : cases) {
    platform::Script s;
    s.dialog(Diffractometer_Dialog, {{F(2), "0"}, {F(12), "1"}}, 1);
    s.dialog(UVW_Dialog, c.fields, 1);
    begin(std::move(s), "user");
    for (int j = 4; j <= 7; ++j) fit_parameter(G, j) = 9;
    dialog_box_diffractometer(G);
    EXPECT_EQ(G.Graviel_Params.my_diffracto(1), c.code);
    for (int j = 4; j <= 7; ++j) EXPECT_DOUBLE_EQ(fit_parameter(G, j), c.entries[static_cast<std::size_t>(j - 4)]) << j;
    if (c.code == 8) {
      EXPECT_EQ(G.Resolution.my_U, c.entries[0]);
      EXPECT_EQ(G.Resolution.my_W, c.entries[2]);
    } else {
      EXPECT_EQ(G.Resolution.my_U, 0.0);  // the saved parameters change only when all four were read
    }
    const platform::Dialog_Store* d = platform::loaded_dialog(UVW_Dialog);
    for (std::size_t k = 0; k < c.texts.size(); ++k) EXPECT_EQ(d->field(F(4 + 2 * static_cast<int>(k)))->text, c.texts[k]);
  }
}

TEST_F(Diffractometer, LogLinesOfTheChoice) {
  platform::Script s;
  s.dialog(Diffractometer_Dialog, {{F(2), "0"}, {F(10), "1"}}, 1);  // QC5, code 7
  begin(std::move(s), "log");
  G.Plot_State.log_file = true;
  dialog_box_diffractometer(G);
  G.Plot_State.log_file = false;
  EXPECT_EQ(G.Graviel_Params.my_diffracto(1), 7);
  const auto log = graviel_test::lines_of(G.Log_Status.log_file_window);
  ASSERT_GE(log.size(), 5u);
  const std::vector<std::string> tail(log.end() - 5, log.end());
  EXPECT_EQ(tail[0], " => diffractometer:   QC5 (Ostrel) l=1.59A  (U=0.086; V=-0.229; W=0.254)");
  EXPECT_EQ(tail[2], std::string(17, ' ') + "U:   0.08600");
  EXPECT_EQ(tail[4], std::string(17, ' ') + "W:   0.25400");
}

// The headings of the resolution dialogs (and the group box of the X-ray presets) are in the
// program's bold font; the other texts are not bold.
TEST_F(Diffractometer, HeadingsAreInTheBoldFont) {
  struct Case {
    int dialog;
    void (*show)(Graviel_Job&);
    std::vector<int> bold;
  };
  const Case cases[] = {
      {Diffractometer_Dialog, dialog_box_diffractometer, {1, 6}},
      {UVW_Dialog, dialog_box_u_v_w, {1}},
      {Caglioti_Dialog, [](Graviel_Job& J) { double a = 10, b = 150; dialog_box_caglioti_params(J, a, b); }, {1}},
      {IRF_HG_HL_Dialog, [](Graviel_Job& J) { double a = 10, b = 150; dialog_box_irf_hg_hl(J, a, b, 1); }, {1}},
      {IRF_Range_Dialog, [](Graviel_Job& J) { double a = 10, b = 150; dialog_box_irf_ireso_4(J, a, b); }, {1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    platform::Script s;
    s.dialog(c.dialog, {}, 2);
    begin(std::move(s), "bold");
    G.Text_Fonts.bold_font.face = "Verdana";
    G.Text_Fonts.bold_font.size = 9;
    G.Text_Fonts.bold_font.bold = true;
    c.show(G);
    const platform::Dialog_Store& d = platform::Resources.dialogs.at(c.dialog);
    for (const platform::Field& f : d.fields) {
      if (f.kind != platform::Field_Kind::Label && f.kind != platform::Field_Kind::Group) continue;
      SCOPED_TRACE(f.text);
      const bool bold = std::find(c.bold.begin(), c.bold.end(), f.id - 100) != c.bold.end();
      EXPECT_EQ(f.font_bold, bold);
      if (bold) {
        EXPECT_EQ(std::make_pair(f.font_name, f.font_size), std::make_pair(std::string("Verdana"), 9));
      }
    }
  }
}

}  // namespace
