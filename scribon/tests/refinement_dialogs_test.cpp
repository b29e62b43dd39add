// The refinement hub and the parameter dialogs it opens, driven through the scripted backend on
// an example: each edit is in the saved file, as the refinement program's reader reads it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "scribon/editor.h"
#include "scribon/refine_dialogs.h"
#include "scribon/tests/editor_test_support.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "text/fixed_format.h"

namespace {

using namespace scribon;
using namespace editor_test_support;
using platform::Script;

// The text of the file saved last.
std::string Last_Saved;

// Opens the example in the editor, runs the refinement dialog on script, saves, and reads the
// saved file with the refinement program's reader. Returns the boxes the editor showed.
std::vector<std::string> edit_and_save(const std::string& folder, const std::string& file, Script script,
                                       const std::function<void()>& before = {}, int button = Btn_Refinement) {
  const fs::path dir = scratch("hub");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / folder, dir, fs::copy_options::recursive);
  std::vector<std::string> boxes;
  {
    Session s(dir, std::move(script));
    Start_Editor(Scribon(), {file});
    EXPECT_TRUE(box_texts().empty());
    if (before) before();
    try {
      Push_Button(button);
    } catch (const platform::Script_Error& e) {
      for (const auto& r : platform::Scripted.records) std::cerr << r.kind << " " << r.detail << " " << r.box.text << "\n";
      throw;
    }
    boxes = box_texts();
    EXPECT_TRUE(Save_Control_File(Scribon()));
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
  }
  const fs::path home = fs::current_path();
  Last_Saved = read_file(dir / file);
  fs::current_path(dir);
  provide_named_files(file);
  EXPECT_EQ(tavrel_read(file), "") << read_file(dir / file);
  fs::current_path(home);
  return boxes;
}

std::vector<std::string> edit_pbso4(Script script, const std::function<void()>& before = {},
                                    int button = Btn_Refinement) {
  return edit_and_save("pbso4_xray", "pbso4.pcr", std::move(script), before, button);
}

}  // namespace

TEST(RefinementHub, GlobalItemsAndTheFilledPatternPageAreStored) {
  auto& J = tavrel::job::Current();
  edit_pbso4(Script{}
                 .change(104, 1045, "12")
                 .change(104, 1041, "3")
                 .change(104, 1213, "1")
                 .change(124, 1210, "1")
                 .change(124, 1094, "2")
                 .push(104, 1));
  EXPECT_EQ(J.Control.NCY, 12);
  EXPECT_EQ(J.Control.Dum, 2);
  EXPECT_EQ(J.Control.Ias, 1);
  EXPECT_EQ(J.Control.Iwg(1), 1);
  EXPECT_EQ(J.Control.Ste(1), 2);
}

// The cycles field takes 0 to 100000 and the reduction factor 0 to 1000; an OK that changed
// nothing stores a loaded value beyond them as it was loaded.
TEST(RefinementHub, CyclesAndReductionFieldsKeepALoadedValueBeyondTheirRange) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("ranges");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray", dir, fs::copy_options::recursive);
  Session s(dir, Script{}.push(104, 1).push(104, 1));
  Start_Editor(Scribon(), {"pbso4.pcr"});
  struct Case {
    int ncy, ste;
  };
  for (const Case c : {Case{250000, 5000}, Case{30, -3}}) {
    J.Control.NCY = c.ncy;
    J.Control.Ste(1) = c.ste;
    std::optional<double> low, high;
    Field_Watch watch([&](const platform::Dialog_Store& d, const platform::Field& f) {
      if (d.id == 124 && f.id == 1094) low = f.low, high = f.high;
    });
    Push_Button(Btn_Refinement);
    watch.end();
    EXPECT_EQ(J.Control.NCY, c.ncy);
    EXPECT_EQ(J.Control.Ste(1), c.ste);
    ASSERT_TRUE(low && high);
    EXPECT_EQ(*low, 0);
    EXPECT_EQ(*high, 1000);
  }
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

TEST(RefinementHub, BraggBoxStoresStopCriterionThreeAndCancelStoresNothing) {
  auto& J = tavrel::job::Current();
  edit_pbso4(Script{}.change(104, 1059, "1").push(104, 1));
  EXPECT_EQ(J.Control.Dum, 3);
  edit_pbso4(Script{}.change(104, 1045, "77").push(104, 2));
  EXPECT_EQ(J.Control.NCY, 30);
}

// A held stop criterion 3 shows the box checked and the list without an entry; clearing the box
// enables the list, and OK stores the list entry minus 1 (none chosen: -1).
TEST(RefinementHub, ClearingTheBraggBoxStoresTheListEntryMinusOne) {
  auto& J = tavrel::job::Current();
  const auto three = [] { tavrel::job::Current().Control.Dum = 3; };
  edit_pbso4(Script{}.change(104, 1059, "0").change(104, 1041, "2").push(104, 1), three);
  EXPECT_EQ(J.Control.Dum, 1);
  edit_pbso4(Script{}.change(104, 1059, "0").push(104, 1), three);
  EXPECT_EQ(J.Control.Dum, -1);
}

// Buttons the data do not allow are disabled: pushing them is refused by the scripted user.
TEST(RefinementHub, ButtonsTheDataDoNotAllowAreDisabled) {
  struct Case {
    const char* what;
    std::function<void()> before;
    int page, button;
  };
  const Case cases[] = {
      {"run mode", [] { tavrel::job::Current().Control.Cry = 1; }, 124, 1125},
      {"Fourier filtering", [] { Set_Signed_Nba(1, -2); }, 124, 1125},
      {"neutron microabsorption", [] { tavrel::job::Current().Control.Job(1) = 1; }, 124, 1126},
      {"profile matching atoms", [] { tavrel::job::Current().Control.Phase_Flags(1).Jbt = 2; }, 263, 1034},
      {"no contribution", [] { auto& J = tavrel::job::Current(); J.Control.Contrib(1, 1) = 0; J.Control.Pattern_Count = 1; J.Control.Nph = 2; }, 263, 1383},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = scratch("disabled");
    fs::copy(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray", dir, fs::copy_options::recursive);
    Session s(dir, Script{}.push(c.page, c.button));
    Start_Editor(Scribon(), {"pbso4.pcr"});
    c.before();
    EXPECT_THROW(Push_Button(Btn_Refinement), platform::Script_Error);
  }
}

// The Chebychev-polynomial background (-5) is edited by neither background dialog: the points
// dialog would show its coefficients as the heights of five spline points.
// The file keeps the model and its coefficients (written with three decimals).
TEST(BackgroundPoints, ChebychevBackgroundOpensNoDialog) {
  auto& J = tavrel::job::Current();
  edit_pbso4(Script{}.push(124, 1125).push(104, 1), [] {
    auto& K = tavrel::job::Current();
    Set_Signed_Nba(1, -5);
    for (int s = 14; s <= 37; ++s) K.Control.Pattern_Params.Value(s, 1) = 0.01234 * (s - 13);
  });
  EXPECT_EQ(J.Control.Nba(1), 5);
  EXPECT_EQ(J.Control.Nba_Sign(1), -1);
  EXPECT_NEAR(J.Control.Pattern_Params.Value(14, 1), 0.01234, 5e-4) << Last_Saved;
  EXPECT_NEAR(J.Control.Pattern_Params.Value(37, 1), 0.01234 * 24, 5e-4);
}

TEST(BackgroundPoints, EditedHeightAndClearedBoxAreSaved) {
  auto& J = tavrel::job::Current();
  edit_pbso4(Script{}
                 .push(124, 1125)
                 .change_cell(127, 1201, 2, 3, "77.5")
                 .change_cell(127, 1201, 3, 4, "0")
                 .change_cell(127, 1201, 1, 20, "161.0")
                 .push(127, 1)
                 .push(104, 1));
  EXPECT_EQ(J.Control.Nba(1), 20);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(16, 1), 77.5);
  EXPECT_NE(tavrel::Code_Number(J.Control.Pattern_Params.Code(16, 1)), 0) << Last_Saved;
  EXPECT_EQ(J.Control.Pattern_Params.Code(17, 1), 0.0);
  EXPECT_DOUBLE_EQ(J.Control.Bkg_Pos(20, 1), 161.0);
}

TEST(BackgroundPoints, FewerPointsAndSplinesAreSavedAsTheSignedCount) {
  auto& J = tavrel::job::Current();
  edit_pbso4(Script{}
                 .push(124, 1125)
                 .change(127, 1200, "6")
                 .change(127, 1199, "1")
                 .push(127, 1)
                 .push(104, 1));
  EXPECT_EQ(J.Control.Nba(1), 6);
  EXPECT_EQ(J.Control.Nba_Sign(1), -1);
  EXPECT_DOUBLE_EQ(J.Control.Bkg_Pos(6, 1), 32.0);
}

TEST(BackgroundPoints, AnEmptyCellAndTooFewPointsForSplinesKeepTheDialogOpen) {
  auto& J = tavrel::job::Current();
  const auto boxes = edit_pbso4(Script{}
                                    .push(124, 1125)
                                    .change(127, 1200, "21")
                                    .push(127, 1)
                                    .box()
                                    .change(127, 1200, "4")
                                    .change(127, 1199, "1")
                                    .box()
                                    .change(127, 1200, "5")
                                    .change(127, 1199, "1")
                                    .box()
                                    .push(127, 2)
                                    .push(104, 1));
  // Four points get the dialog's own message; five would be saved as the Chebychev model (-5)
  // and get a message of their own.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "Some fields are undefined");
  EXPECT_EQ(boxes[1], "You need 5 points as minimum");
  EXPECT_NE(boxes[2].find("Chebychev"), std::string::npos) << boxes[2];
  EXPECT_EQ(J.Control.Nba(1), 20);
  EXPECT_EQ(J.Control.Nba_Sign(1), 1);
}

TEST(BackgroundPoints, ImportedFileDecidesTheModeAndCodes) {
  auto& J = tavrel::job::Current();
  struct Case {
    const char* text;
    int nba, sign;
    double code3;
  };
  const Case cases[] = {
      {"! points\n10 100\n 12 999\n20 110\n30 120 5\n40 130\n1 2 3 4\n50 140\n60 150\n", 6, -1, 5.0},
      {"10 100\n20 110\n30 120\nword\n40 130\n", 4, 1, 0.0},
  };
  const fs::path dir = scratch("imported_mode");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const fs::path bgr = dir / "import.bgr";
    std::ofstream(bgr) << c.text;
    edit_pbso4(Script{}.push(124, 1125).push(127, 1506).file(bgr.string()).push(127, 1).push(104, 1));
    EXPECT_EQ(J.Control.Nba(1), c.nba);
    EXPECT_EQ(J.Control.Nba_Sign(1), c.sign);
    EXPECT_DOUBLE_EQ(J.Control.Bkg_Pos(3, 1), 30.0) << Last_Saved;
    EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(16, 1), 120.0);
    if (c.sign > 0) {
      EXPECT_EQ(J.Control.Pattern_Params.Code(16, 1), c.code3);
    }
  }
}

// A file of one point imported as linear points would be saved as the background-file model
// (1): OK refuses it with the message of too few linear points, and the model stays.
TEST(BackgroundPoints, OneImportedLinearPointIsNotSaved) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("one_point");
  const fs::path bgr = dir / "one.bgr";
  std::ofstream(bgr) << "10 100\n";
  const auto boxes = edit_pbso4(
      Script{}.push(124, 1125).push(127, 1506).file(bgr.string()).push(127, 1).box().push(127, 2).push(104, 1));
  fs::remove_all(dir);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "You need 2 points as minimum");
  EXPECT_EQ(J.Control.Nba(1), 20);
  EXPECT_EQ(J.Control.Nba_Sign(1), 1);
}

// An import of linear points into the dialog opened for splines fills the grid without opening
// the code column or the two buttons; choosing linear interpolation (again) opens them. Choosing
// cubic splines again with too few imported spline points refuses and returns to linear.
TEST(BackgroundPoints, ImportAndRadiosSetTheCodeColumnAsTheModeSays) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("import_modes");
  const fs::path linear = dir / "linear.bgr", splines = dir / "splines.bgr";
  std::ofstream(linear) << "10 100\n20 110\n30 120\n";
  std::ofstream(splines) << "10 100 0\n20 110\n30 120\n40 130\n";
  const auto splines_8 = [] { Set_Signed_Nba(1, -8); };
  {
    const fs::path hub = scratch("import_locked");
    fs::copy(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray", hub, fs::copy_options::recursive);
    Session s(hub, Script{}.push(124, 1125).push(127, 1506).file(linear.string()).push(127, 1342));
    Start_Editor(Scribon(), {"pbso4.pcr"});
    splines_8();
    EXPECT_THROW(Push_Button(Btn_Refinement), platform::Script_Error);
  }
  edit_pbso4(Script{}
                 .push(124, 1125)
                 .push(127, 1506)
                 .file(linear.string())
                 .change(127, 1198, "1")
                 .change_cell(127, 1201, 3, 2, "1")
                 .push(127, 1)
                 .push(104, 1),
             splines_8);
  EXPECT_EQ(J.Control.Nba(1), 3);
  EXPECT_EQ(J.Control.Nba_Sign(1), 1);
  EXPECT_NE(J.Control.Pattern_Params.Code(15, 1), 0.0) << Last_Saved;
  EXPECT_EQ(J.Control.Pattern_Params.Code(16, 1), 0.0);

  const auto boxes = edit_pbso4(Script{}
                                    .push(124, 1125)
                                    .push(127, 1506)
                                    .file(splines.string())
                                    .change(127, 1199, "1")
                                    .box()
                                    .push(127, 1)
                                    .push(104, 1),
                                splines_8);
  fs::remove_all(dir);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "You need 5 points as minimum");
  EXPECT_EQ(J.Control.Nba(1), 4);
  EXPECT_EQ(J.Control.Nba_Sign(1), 1);
}

TEST(BackgroundCoefficients, PolynomialCoefficientsOfTheModel) {
  auto& J = tavrel::job::Current();
  edit_pbso4(Script{}
                 .push(124, 1125)
                 .change_cell(128, 1042, 3, 1, "12.5")
                 .change_cell(128, 1042, 4, 1, "1")
                 .push(128, 1)
                 .push(104, 1),
             [] { Set_Signed_Nba(1, 0); });
  EXPECT_EQ(J.Control.Nba(1), 0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(15, 1), 12.5);
  EXPECT_NE(tavrel::Code_Number(J.Control.Pattern_Params.Code(15, 1)), 0);
}

// The rigid-body example's TLS parameters: a renamed one, a value typed and its box ticked, a box
// cleared. Names longer than four characters, loaded or typed, are kept whole.
TEST(FurtherParameters, NamesValuesAndCodesOfARigidBodyPhase) {
  auto& J = tavrel::job::Current();
  edit_and_save("pbso4_rigid", "pbso4r.pcr",
                Script{}
                    .push(263, 1396)
                    .change_cell(172, 1350, 1, 6, "T23_X")
                    .change_cell(172, 1350, 2, 4, "0.02")
                    .change_cell(172, 1350, 3, 4, "1")
                    .change_cell(172, 1350, 2, 1, "0.03")
                    .change_cell(172, 1350, 3, 1, "0")
                    .push(172, 1)
                    .push(104, 1));
  EXPECT_EQ(J.Control.Phase_Flags(1).Furth, 21);
  EXPECT_EQ(fixfmt::trimmed(J.Control.Further_Param_Name(98, 1)), "T11_RGB1");
  EXPECT_EQ(fixfmt::trimmed(J.Control.Further_Param_Name(103, 1)), "T23_X");
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 101, 1), 0.02);
  EXPECT_NE(tavrel::Code_Number(J.Control.Phase_Pattern_Params.Code(1, 101, 1)), 0);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 98, 1), 0.03);
  EXPECT_EQ(J.Control.Phase_Pattern_Params.Code(1, 98, 1), 0.0);
  EXPECT_NE(tavrel::Code_Number(J.Control.Phase_Pattern_Params.Code(1, 99, 1)), 0);
}

// OK keeps the values as loaded, in the six decimals the file gives them, whether or not they
// were touched.
TEST(FurtherParameters, OkKeepsTheLoadedDecimals) {
  auto& J = tavrel::job::Current();
  edit_and_save("pbso4_rigid", "pbso4r.pcr", Script{}.push(263, 1396).push(172, 1).push(104, 1), [] {
    auto& edited = tavrel::job::Current();
    edited.Control.Phase_Pattern_Params.Value(1, 98, 1) = 0.012345;
    edited.Control.Phase_Pattern_Params.Value(1, 102, 1) = -123.456789;
  });
  EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 98, 1), 0.012345, 1e-9);
  EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 102, 1), -123.456789, 1e-9);
}

// A file with more further parameters than the hundred the count offers keeps them all on an
// OK that changed nothing; the count keeps its range of 0 to 100.
TEST(FurtherParameters, OkKeepsMoreThanAHundredLoaded) {
  auto& J = tavrel::job::Current();
  const auto range = std::make_shared<std::pair<double, double>>(-1, -1);
  edit_and_save("pbso4_rigid", "pbso4r.pcr", Script{}.push(263, 1396).push(172, 1).push(104, 1), [range] {
    auto& b = platform::backend();
    b.field_changed = [range, recorded = b.field_changed](const platform::Dialog_Store& d, const platform::Field& f) {
      if (d.id == 172 && f.id == 1274) *range = {f.low.value_or(-1), f.high.value_or(-1)};
      if (recorded) recorded(d, f);
    };
    auto& edited = tavrel::job::Current();
    const int furth = edited.Control.Phase_Flags(1).Furth;
    for (int i = furth + 1; i <= 120; ++i) {
      edited.Control.Further_Param_Name(97 + i, 1) = "P" + std::to_string(i);
      edited.Control.Phase_Pattern_Params.Value(1, 97 + i, 1) = 0.5 * i;
    }
    edited.Control.Phase_Flags(1).Furth = 120;
    edited.Control.Last_Further_Slot(1) = 97 + 120;
  });
  EXPECT_EQ(*range, (std::pair<double, double>(0, 100)));
  EXPECT_EQ(J.Control.Phase_Flags(1).Furth, 120);
  EXPECT_EQ(fixfmt::trimmed(J.Control.Further_Param_Name(97 + 120, 1)), "P120");
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 97 + 120, 1), 60.0);
}

TEST(FurtherParameters, EmptyValueKeepsTheDialogOpen) {
  const auto boxes = edit_pbso4(Script{}
                                    .push(263, 1396)
                                    .change(172, 1274, "1")
                                    .push(172, 1)
                                    .box()
                                    .change_cell(172, 1350, 2, 1, "3")
                                    .push(172, 1)
                                    .push(104, 1));
  EXPECT_EQ(boxes, std::vector<std::string>{"Some fields are undefined"});
  EXPECT_EQ(tavrel::job::Current().Control.Phase_Flags(1).Furth, 1);
}

TEST(ShiftParameters, RulesAreSavedAndTooFewAreRefused) {
  auto& J = tavrel::job::Current();
  Script s;
  s.push(263, 1383).change(199, 1386, "1").switch_tab(199, 1204, 207);
  const int rules[2][6] = {{1, 0, 0, 2, 0, 1}, {0, 1, 1, 2, 1, 0}};
  s.change_cell(199, 1259, 1, 1, "0.01").change_cell(199, 1259, 3, 1, "0").change_cell(199, 1259, 5, 1, "0");
  for (int c = 1; c <= 5; ++c) s.change_cell(207, 1277, c, 1, std::to_string(rules[0][c - 1]));
  s.change_cell(207, 1277, 6, 1, "0.002").change_cell(207, 1277, 7, 1, "1");
  s.push(199, 1).box();  // one rule only
  for (int c = 1; c <= 5; ++c) s.change_cell(207, 1277, c, 2, std::to_string(rules[1][c - 1]));
  s.change_cell(207, 1277, 6, 2, "-0.003");
  s.push(199, 1).push(104, 1);
  const auto boxes = edit_pbso4(std::move(s));
  EXPECT_EQ(boxes, std::vector<std::string>{"Insufficient number of relations"});
  EXPECT_EQ(J.Control.Phase_Flags(1).Sol, 1) << Last_Saved;
  EXPECT_EQ(J.Control.ModS(1), -2);
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(J.Reader.Shift_Conditions(c, r, 1), rules[r - 1][c - 1]) << r << " " << c;
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 38, 1), 0.01);
  EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 64, 1), 0.002, 1e-9);
  EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 65, 1), -0.003, 1e-9);
  EXPECT_NE(tavrel::Code_Number(J.Control.Phase_Pattern_Params.Code(1, 64, 1)), 0);
}

TEST(ShiftParameters, LaueClassCoefficientsGoToTheirSlots) {
  auto& J = tavrel::job::Current();
  Script s;
  s.push(263, 1383).change(199, 1386, "1").switch_tab(199, 1204, 261);
  for (int c : {1, 3, 5}) s.change_cell(199, 1259, c, 1, "0");
  s.change(261, 1284, "6");  // 4/mmm: D2_200 D2_002 D4_400 D4_004 D4_220 D4_202
  for (int j = 1; j <= 6; ++j) s.change_cell(261, 1412, 2 * j - 1, 1, std::to_string(j) + ".5");
  s.push(199, 1).push(104, 1);
  edit_pbso4(std::move(s));
  EXPECT_EQ(J.Control.ModS(1), 105);
  const int slots[] = {64, 65, 70, 71, 72, 73};
  for (int j = 1; j <= 6; ++j)
    EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, slots[j - 1], 1), j + 0.5, 1e-9) << slots[j - 1];
}

TEST(PropagationVectors, VectorWithRefinedComponentAndMinusK) {
  auto& J = tavrel::job::Current();
  edit_pbso4(Script{}
                 .push(263, 1273)
                 .change(170, 1347, "1")
                 .change_cell(170, 1349, 1, 1, "0.5")
                 .change_cell(170, 1349, 2, 1, "1")
                 .change_cell(170, 1349, 3, 1, "0")
                 .change_cell(170, 1349, 5, 1, "0.25")
                 .change(170, 1348, "1")
                 .push(170, 1)
                 .push(104, 1));
  // The file holds one vector with -k; the reader adds the partner.
  EXPECT_EQ(J.Control.Minus_K_Flag(1), "Y");
  EXPECT_EQ(J.Control.Phase_Flags(1).Nvk, 2) << Last_Saved;
  EXPECT_DOUBLE_EQ(J.Control.Prop_Vectors.Value(1, 2, 1), -0.5);
  EXPECT_DOUBLE_EQ(J.Control.Prop_Vectors.Value(1, 1, 1), 0.5);
  EXPECT_DOUBLE_EQ(J.Control.Prop_Vectors.Value(3, 1, 1), 0.25);
  EXPECT_NE(tavrel::Code_Number(J.Control.Prop_Vectors.Code(1, 1, 1)), 0);
  EXPECT_EQ(J.Control.Prop_Vectors.Code(2, 1, 1), 0.0);
}

TEST(PropagationVectors, TooManyVectorsWithMinusKAreRefused) {
  Script s;
  s.push(263, 1273).change(170, 1347, "25").change(170, 1348, "1").push(170, 1).box().push(170, 2).push(104, 1);
  const auto boxes = edit_pbso4(std::move(s));
  EXPECT_EQ(boxes, std::vector<std::string>{"At most 48 propagation vectors, -k partners included"});
  EXPECT_EQ(tavrel::job::Current().Control.Phase_Flags(1).Nvk, 0);
}

namespace {

// pbso4 with the x of S sharing the parameter of the x of Pb, with the factor -1.
void share_x() { tavrel::job::Current().Control.Atom_Params.Code(2, 1) = -301.0; }

Script on_atom_page() { return Script{}.switch_tab(129, 1443, 285); }

double atom_code(int atom, int slot) { return tavrel::job::Current().Control.Atom_Params.Code(atom, slot); }

}  // namespace

TEST(Constraints, AddAMemberSharesTheRelationsNumberWithItsFactor) {
  edit_pbso4(on_atom_page()
                 .pick_node(285, 1448, 1)
                 .push(129, 1454)
                 .change(246, 1046, "2")
                 .change(246, 1444, "0.5")
                 .push(246, 1)
                 .push(129, 1),
             share_x, Btn_Constraints);
  EXPECT_EQ(atom_code(2, 1), -301.0);
  EXPECT_EQ(atom_code(1, 3), 300.5) << Last_Saved;
}

TEST(Constraints, ModifyChangesTheFactorAndDeleteGivesANumberOfItsOwn) {
  edit_pbso4(on_atom_page().pick_node(285, 1448, 2).push(129, 1453).change(246, 1444, "2").push(246, 1).push(129, 1),
             share_x, Btn_Constraints);
  EXPECT_EQ(atom_code(2, 1), 302.0);
  edit_pbso4(on_atom_page().pick_node(285, 1448, 2).push(129, 1455).push(129, 1), share_x, Btn_Constraints);
  const int n = tavrel::Code_Number(atom_code(2, 1));
  EXPECT_NE(n, 0);
  EXPECT_NE(n, tavrel::Code_Number(atom_code(1, 1)));
}

// The last put of the atom page's tree: its value and the nodes the user left folded.
std::string last_atom_tree() {
  std::string last;
  for (const auto& r : platform::Scripted.records)
    if (r.kind == "field" && r.detail.rfind("285/1448=", 0) == 0) last = r.detail;
  return last;
}

TEST(Constraints, ModifySetsTheEntrysTextAndDeleteKeepsTheRelationFolded) {
  // The member's text changes in place: the tree is not filled again, so the user's folding stays.
  edit_pbso4(on_atom_page()
                 .fold_node(285, 1448, 2, false)
                 .pick_node(285, 1448, 2)
                 .push(129, 1453)
                 .change(246, 1444, "2")
                 .push(246, 1)
                 .push(129, 1),
             share_x, Btn_Constraints);
  std::string tree = last_atom_tree();
  EXPECT_NE(tree.find(" folded "), std::string::npos) << tree;
  EXPECT_NE(tree.find("/X_S_ph1                    Factor:       2.0000"), std::string::npos) << tree;
  // A relation of two members loses one; it is shown folded again as the user had it.
  const auto share_two = [] {
    share_x();
    tavrel::job::Current().Control.Atom_Params.Code(3, 1) = 301.0;
  };
  edit_pbso4(on_atom_page().fold_node(285, 1448, 1, false).pick_node(285, 1448, 3).push(129, 1455).push(129, 2),
             share_two, Btn_Constraints);
  tree = last_atom_tree();
  const auto folded = tree.find(" folded ");
  ASSERT_NE(folded, std::string::npos) << tree;
  EXPECT_EQ(tree.find('/', folded), std::string::npos) << tree;  // the relation, not a member
  EXPECT_NE(tavrel::Code_Number(atom_code(3, 1)), tavrel::Code_Number(atom_code(1, 1)));
  // Removing the relation itself puts nothing back: its successor shows unfolded.
  edit_pbso4(on_atom_page().fold_node(285, 1448, 1, false).pick_node(285, 1448, 1).push(129, 1455).push(129, 2),
             share_two, Btn_Constraints);
  EXPECT_EQ(last_atom_tree().find(" folded "), std::string::npos) << last_atom_tree();
}

TEST(Constraints, RefusalsOfTheOperations) {
  // Add without a selected entry; nothing refined at all.
  auto boxes = edit_pbso4(on_atom_page().push(129, 1454).box().push(129, 2), share_x, Btn_Constraints);
  EXPECT_EQ(boxes, std::vector<std::string>{"Not found the Parent"});
  boxes = edit_pbso4(Script{}.box(),
                     [] {
                       auto& J = tavrel::job::Current();
                       J.Control.Atom_Params.Code.fill(0.0);
                       J.Control.Pattern_Params.Code.fill(0.0);
                       J.Control.Phase_Pattern_Params.Code.fill(0.0);
                     },
                     Btn_Constraints);
  EXPECT_EQ(boxes, std::vector<std::string>{"Nor refinable parameters were found!"});
}

// A relation started on a value that a Delete left without a number of its own takes no
// member: made from number 0 the member's code would share nothing with it.
TEST(Constraints, AddToAHeadingWithoutANumberIsRefused) {
  const auto boxes = edit_pbso4(on_atom_page()
                                    .pick_node(285, 1448, 1)
                                    .push(129, 1455)
                                    .push(129, 1449)
                                    .push(246, 1)
                                    .pick_node(285, 1448, 1)
                                    .push(129, 1454)
                                    .box()
                                    .push(129, 2),
                                share_x, Btn_Constraints);
  EXPECT_EQ(boxes, std::vector<std::string>{"Not found the Parent"});
  // The z of Pb keeps its own number with the multiplier 1 (not 0.5 made from number 0).
  EXPECT_NE(tavrel::Code_Number(atom_code(1, 3)), 0);
  EXPECT_EQ(std::fmod(std::fabs(atom_code(1, 3)), 10.0), 1.0);
}

TEST(Restraints, DistanceAndLinearRestraintsAreSaved) {
  auto& J = tavrel::job::Current();
  Script s = Script{}.switch_tab(139, 1508, 297).change(297, 1256, "1");
  const std::pair<int, const char*> dist[] = {{1, "Pb"}, {2, "S"}, {3, "7"}, {4, "1"}, {5, "0 1 0"}, {6, "3.5"}, {7, "0.01"}};
  for (const auto& [c, v] : dist) s.change_cell(297, 1320, c, 1, v);
  s.switch_tab(139, 1508, 296).change(296, 1371, "1");
  const std::pair<int, const char*> lin[] = {{1, "SUM1"}, {2, "2"}, {3, "1.0"}, {4, "0.01"},
                                             {5, "1.0"},  {6, "2"}, {7, "-1"},  {8, "3"}};
  for (const auto& [c, v] : lin) s.change_cell(296, 1427, c, 1, v);
  s.push(139, 1);
  edit_pbso4(std::move(s), {}, Btn_Restraints);
  ASSERT_EQ(J.Control.Phase_Flags(1).Dis, 1) << Last_Saved;
  const tavrel::Distance_Restraint& d = J.Reader.Distance_Restraints(1)[0];
  EXPECT_EQ(fixfmt::trimmed(d.Label1), "Pb");
  EXPECT_EQ(fixfmt::trimmed(d.Label2), "S");
  EXPECT_EQ(d.Rot, -5);
  EXPECT_EQ(d.Trans, (std::array<double, 3>{0.0, 1.0, 0.0}));
  EXPECT_NEAR(d.Dist, 3.5, 1e-6);
  ASSERT_EQ(J.Control.NLI, 1);
  const tavrel::Linear_Constraint& l = J.Reader.Linear_Constraints[0];
  EXPECT_EQ(fixfmt::trimmed(l.Name), "SUM1");
  ASSERT_EQ(l.N, 2);
  // The first refined names of the list: the zero point and the displacement shift of the pattern.
  EXPECT_EQ(l.Param[0], tavrel::Code_Number(J.Control.Pattern_Params.Code(1, 1)));
  EXPECT_EQ(l.Param[1], tavrel::Code_Number(J.Control.Pattern_Params.Code(2, 1)));
  EXPECT_DOUBLE_EQ(l.Coeff[1], -1.0);
}

// The number of terms of a linear restraint takes 0 to 10: more would be refused as it is typed.
TEST(Restraints, TheNumberOfTermsTakesNoMoreThanTen) {
  const fs::path dir = scratch("restraints_terms");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray", dir, fs::copy_options::recursive);
  {
    Session s(dir, Script{}.push(139, 2));
    Start_Editor(Scribon(), {"pbso4.pcr"});
    // The grid of the linear page as the dialog is shown.
    std::optional<platform::Field> grid;
    platform::Backend& b = platform::backend();
    const auto keep = b.show_dialog;
    b.show_dialog = [&grid, &keep](platform::Dialog_Store& d, int mode) {
      if (platform::Dialog_Store* page = platform::loaded_dialog(296))
        if (const platform::Field* f = page->field(1427)) grid = *f;
      if (keep) keep(d, mode);
    };
    Push_Button(Btn_Restraints);
    b.show_dialog = keep;
    ASSERT_TRUE(grid.has_value());
    ASSERT_GE(grid->grid.columns.size(), 2u);
    const platform::Grid_Column& terms = grid->grid.columns[2 - 1];
    ASSERT_TRUE(terms.low && terms.high);
    EXPECT_EQ(*terms.low, 0.0);
    EXPECT_EQ(*terms.high, 10.0);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
  }
  fs::remove_all(dir);
}

TEST(Restraints, BadOperatorOrTranslationKeepsTheDialogOpen) {
  struct Case {
    const char* rotation;
    const char* translation;
    const char* message;
  };
  const Case cases[] = {{"27", "", "Option no valid"}, {"1", "", "Option no valid"},
                        {"3", "1 2 x", "Three reals are expected"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    Script s = Script{}.switch_tab(139, 1508, 297).change(297, 1256, "1");
    s.change_cell(297, 1320, 1, 1, "Pb").change_cell(297, 1320, 2, 1, "S").change_cell(297, 1320, 3, 1, c.rotation);
    s.change_cell(297, 1320, 5, 1, c.translation).change_cell(297, 1320, 6, 1, "3").change_cell(297, 1320, 7, 1, "0.1");
    s.push(139, 1).box().push(139, 2);
    EXPECT_EQ(edit_pbso4(std::move(s), {}, Btn_Restraints), std::vector<std::string>{c.message});
  }
}

// Two rows whose rotations are picked from their lists (the first entry of the non-hexagonal
// frames and one of the hexagonal ones) after the text cells: OK keeps both choices and saves both
// rows, with no message.
TEST(Restraints, RotationsPickedLastAreSavedForEveryRow) {
  auto& J = tavrel::job::Current();
  Script s = Script{}.switch_tab(139, 1508, 297).change(297, 1256, "2");
  for (int row = 1; row <= 2; ++row) {
    s.change_cell(297, 1320, 1, row, "Pb").change_cell(297, 1320, 2, row, row == 1 ? "S" : "O1");
    s.change_cell(297, 1320, 6, row, "3.5").change_cell(297, 1320, 7, row, "0.01");
  }
  s.change_cell(297, 1320, 3, 1, "3").change_cell(297, 1320, 3, 2, "28").push(139, 1);
  EXPECT_EQ(edit_pbso4(std::move(s), {}, Btn_Restraints), std::vector<std::string>{});
  ASSERT_EQ(J.Control.Phase_Flags(1).Dis, 2) << Last_Saved;
  EXPECT_EQ(J.Reader.Distance_Restraints(1)[0].Rot, 1);
  EXPECT_EQ(J.Reader.Distance_Restraints(1)[1].Rot, 25);
  EXPECT_EQ(fixfmt::trimmed(J.Reader.Distance_Restraints(1)[1].Label2), "O1");
  EXPECT_EQ(J.Reader.Distance_Restraints(1)[1].Trans, (std::array<double, 3>{0.0, 0.0, 0.0}));
}

// A count changed by its arrows (the scripted change: the field left and entered the same) gives
// its grid the rows to fill. A count typed and left with Tab lays out nothing: OK reads the rows
// the count asks for from a grid without them and the dialog stays open with the page's message.
TEST(Restraints, ACountSpunOpensItsGridAndOneTypedIsReadAsItStands) {
  auto& J = tavrel::job::Current();
  struct Case {
    const char* what;
    int page, count, grid, next;
    std::vector<std::pair<int, const char*>> row;
    std::function<void()> check;
    std::vector<std::string> typed_boxes;
  };
  const std::vector<std::pair<int, const char*>> dist = {{1, "Pb"}, {2, "S"}, {3, "7"}, {4, "1"}, {5, "0 1 0"}, {6, "3.5"}, {7, "0.01"}};
  const std::vector<std::pair<int, const char*>> limit = {{1, "2"}, {2, "-0.1"}, {3, "0.1"}, {4, "0.01"}};
  const auto one_distance = [] {
    ASSERT_EQ(tavrel::job::Current().Control.Phase_Flags(1).Dis, 1) << Last_Saved;
    EXPECT_NEAR(tavrel::job::Current().Reader.Distance_Restraints(1)[0].Dist, 3.5, 1e-6);
  };
  const std::vector<std::pair<int, const char*>> angle = {{1, "Pb"}, {2, "S"}, {3, "O1"}, {4, "3"}, {6, "7"},
                                                          {8, "0 0 0"}, {9, "0 1 0"}, {10, "109.5"}, {11, "0.5"}};
  const auto one_angle = [] {
    ASSERT_EQ(tavrel::job::Current().Control.Phase_Flags(1).Ang, 1) << Last_Saved;
    EXPECT_NEAR(tavrel::job::Current().Reader.Angle_Restraints(1)[0].Angle, 109.5, 1e-6);
  };
  const auto one_limit = [&J] {
    ASSERT_EQ(J.Control.Nre, 1) << Last_Saved;
    const int zero = tavrel::Code_Number(J.Control.Pattern_Params.Code(1, 1));
    EXPECT_EQ(J.Arrays.ILI(1), zero);
    EXPECT_DOUBLE_EQ(J.Arrays.VLIM1(zero), -0.1);
    EXPECT_DOUBLE_EQ(J.Arrays.VLIM2(zero), 0.1);
  };
  const Case cases[] = {
      // A typed count the grid was not given rows for: OK reads its first row past the grid, where
      // no rotation is chosen.
      {"distance count", 297, 1256, 1320, 1507, dist, one_distance, {"Option no valid"}},
      {"angle count", 311, 1257, 1319, 1507, angle, one_angle, {"Option no valid"}},
      {"limit count", 294, 1214, 1215, 1, limit, one_limit, {"There are some fields undefined"}},
  };
  // The window's message for a count typed and left with Tab: the field left, another entered.
  auto typed_then_tab = [](int count, int next) {
    return [=] {
      platform::Backend b = platform::backend();
      auto wait = b.wait_event;
      b.wait_event = [wait, count, next]() {
        platform::Event e = wait();
        if (e.type == platform::Event_Field_Changed && e.value == count && e.value2 == count) e.value2 = next;
        return e;
      };
      platform::set_backend(std::move(b));
    };
  };
  // Whether the grid was given one row while the dialog ran.
  const auto one_row_laid_out = [](int page, int grid) {
    const std::string rows = std::to_string(page) + "/" + std::to_string(grid) + " rows=1 ";
    for (const platform::Record& r : platform::Scripted.of("cell"))
      if (r.detail.rfind(rows, 0) == 0) return true;
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Script s = Script{}.switch_tab(139, 1508, c.page).change(c.page, c.count, "1");
    for (const auto& [column, value] : c.row) s.change_cell(c.page, c.grid, column, 1, value);
    s.push(139, 1);
    EXPECT_EQ(edit_pbso4(std::move(s), {}, Btn_Restraints), std::vector<std::string>{});
    EXPECT_TRUE(one_row_laid_out(c.page, c.grid));
    c.check();

    Script t = Script{}.switch_tab(139, 1508, c.page).change(c.page, c.count, "1").push(139, 1).box().push(139, 2);
    EXPECT_EQ(edit_pbso4(std::move(t), typed_then_tab(c.count, c.next), Btn_Restraints), c.typed_boxes);
    EXPECT_FALSE(one_row_laid_out(c.page, c.grid));
  }
}

// With one phase a limit relation shows the entry equal to its parameter's name, also where an
// earlier entry contains that name (x of atom QX_S before x of atom S): OK keeps the parameter.
TEST(Restraints, ALimitKeepsItsParameterBesideALongerName) {
  auto& J = tavrel::job::Current();
  const auto before = [] {
    auto& E = tavrel::job::Current();
    E.Control.Atom_Label(1) = "QX_S";
    E.Control.Atom_Params.Code(1, 1) = 291.0;
    E.Control.Atom_Params.Code(2, 1) = 301.0;
    E.Control.Nre = 1;
    E.Arrays.ILI(1) = 30;
    E.Arrays.VLIM1(30) = 0.0;
    E.Arrays.VLIM2(30) = 0.5;
  };
  EXPECT_EQ(edit_pbso4(Script{}.push(139, 1), before, Btn_Restraints), std::vector<std::string>{});
  ASSERT_EQ(J.Control.Nre, 1) << Last_Saved;
  EXPECT_EQ(J.Arrays.ILI(1), tavrel::Code_Number(J.Control.Atom_Params.Code(2, 1)));
  EXPECT_NE(J.Arrays.ILI(1), tavrel::Code_Number(J.Control.Atom_Params.Code(1, 1)));
}

// A limit on a parameter that no code refers to (a blank name) shows the blank entry, not the
// first refined name that contains the empty name: OK then stores no limit on another parameter.
TEST(Restraints, ALimitOnAnUnnamedParameterMovesToNoOtherParameter) {
  auto& J = tavrel::job::Current();
  const int unnamed = 198;
  const auto before = [] {
    auto& E = tavrel::job::Current();
    E.Control.Atom_Params.Code(1, 1) = 1991.0;  // parameter 199: the names reach past 198
    E.Control.Nre = 1;
    E.Arrays.ILI(1) = unnamed;
    E.Arrays.VLIM1(unnamed) = -3.25;
    E.Arrays.VLIM2(unnamed) = 3.25;
  };
  EXPECT_EQ(edit_pbso4(Script{}.push(139, 1), before, Btn_Restraints), std::vector<std::string>{});
  ASSERT_EQ(J.Control.Nre, 0) << Last_Saved;
  for (int k = 1; k <= static_cast<int>(J.Arrays.VLIM2.size()); ++k)
    if (k != unnamed) {
      EXPECT_NE(J.Arrays.VLIM2(k), 3.25) << k;
    }
}

// Without phases OK still reads the disabled atom pages: the first phase slot gets their
// counts, 0.
TEST(Restraints, WithoutPhasesOkReadsTheAtomPagesAsZero) {
  const fs::path dir = scratch("restraints_no_phase");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray", dir, fs::copy_options::recursive);
  Session s(dir, Script{}.push(139, 1));
  Start_Editor(Scribon(), {"pbso4.pcr"});
  auto& E = tavrel::job::Current();
  E.Control.Nph = 0;
  tavrel::Phase_Flags_Type& f = E.Control.Phase_Flags(1);
  f.Dis = 2, f.Ang = 1, f.Mom = 3;
  Push_Button(Btn_Restraints);
  EXPECT_TRUE(box_texts().empty());
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(f.Dis, 0);
  EXPECT_EQ(f.Ang, 0);
  EXPECT_EQ(f.Mom, 0);
}

// Without phases the atom pages are disabled and not filled: the phase field keeps the
// resource's range.
TEST(Restraints, WithoutPhasesTheAtomPagesAreNotFilled) {
  std::vector<double> highs;
  const auto before = [&highs] {
    auto& E = tavrel::job::Current();
    const int nph = E.Control.Nph;
    E.Control.Nph = 0;
    platform::Backend& b = platform::backend();
    const auto keep = b.show_dialog;
    b.show_dialog = [&highs, keep, nph](platform::Dialog_Store& d, int mode) {
      if (d.id == 139) {
        for (int page : {297, 311, 312}) {
          pull_kit::WDialogSelect(page);
          const platform::Field* f = pull_kit::Current_Dialog()->field(1507);
          highs.push_back(f && f->high ? *f->high : -1.0);
        }
        pull_kit::WDialogSelect(139);
        // Cancel stores nothing: the phases are back for the save that follows.
        tavrel::job::Current().Control.Nph = nph;
      }
      if (keep) keep(d, mode);
    };
  };
  edit_pbso4(Script{}.push(139, 2), before, Btn_Restraints);
  EXPECT_EQ(highs, (std::vector<double>{16.0, 16.0, 16.0}));
}

// The atom pages name the phase in 164 characters, also a longer name an imported title gave.
TEST(Restraints, ThePhaseLabelHoldsTheNameIn164Characters) {
  std::vector<std::string> labels;
  const auto before = [&labels] {
    tavrel::job::Current().Control.Phase_Name(1) = std::string(170, 'N') + "  ";
    platform::Backend& b = platform::backend();
    const auto keep = b.show_dialog;
    b.show_dialog = [&labels, keep](platform::Dialog_Store& d, int mode) {
      if (d.id == 139) {
        for (int page : {297, 311, 312}) {
          pull_kit::WDialogSelect(page);
          const platform::Field* f = pull_kit::Current_Dialog()->field(1254);
          labels.push_back(f ? f->text : "?");
        }
        pull_kit::WDialogSelect(139);
      }
      if (keep) keep(d, mode);
    };
  };
  edit_pbso4(Script{}.push(139, 2), before, Btn_Restraints);
  EXPECT_EQ(labels, std::vector<std::string>(3, std::string(164, 'N')));
}

// A count brought to 0 and back lays its rows out afresh: the variables chosen before are back
// at the blank entry, so the rows name no parameter and no limit is stored.
TEST(Restraints, ACountBackFromZeroLaysItsRowsOutAfresh) {
  auto& J = tavrel::job::Current();
  Script s = Script{}.switch_tab(139, 1508, 294).change(294, 1214, "2");
  s.change_cell(294, 1215, 1, 1, "2").change_cell(294, 1215, 1, 2, "3");
  s.change(294, 1214, "0").change(294, 1214, "2");
  for (int row = 1; row <= 2; ++row)
    s.change_cell(294, 1215, 2, row, "-0.1").change_cell(294, 1215, 3, row, "0.1").change_cell(294, 1215, 4, row, "0.01");
  s.push(139, 1);
  EXPECT_EQ(edit_pbso4(std::move(s), {}, Btn_Restraints), std::vector<std::string>{});
  EXPECT_EQ(J.Control.Nre, 0) << Last_Saved;
}

// A phase with more than 100 distance restraints keeps them all through OK.
TEST(Restraints, MoreThanAHundredDistanceRestraintsAreKept) {
  auto& J = tavrel::job::Current();
  const auto before = [] {
    auto& E = tavrel::job::Current();
    auto& list = E.Reader.Distance_Restraints(1);
    list.resize(120);
    for (std::size_t k = 0; k < list.size(); ++k) {
      list[k] = tavrel::Distance_Restraint{};
      list[k].Label1 = "Pb";
      list[k].Label2 = "S";
      list[k].Rot = 1;
      list[k].Dist = 3.0 + 0.001 * static_cast<double>(k);
      list[k].Sigma = 0.01;
    }
    E.Control.Phase_Flags(1).Dis = 120;
  };
  EXPECT_EQ(edit_pbso4(Script{}.push(139, 1), before, Btn_Restraints), std::vector<std::string>{});
  ASSERT_EQ(J.Control.Phase_Flags(1).Dis, 120) << Last_Saved;
  EXPECT_NEAR(J.Reader.Distance_Restraints(1)[119].Dist, 3.119, 1e-6);
}

// Every count keeps its range of 0 to 100; a loaded count above it (limits, distance and angle
// restraints, and the moments of a magnetic phase) is kept whole by an OK that changed nothing.
TEST(Restraints, CountsKeepTheirRangeAndOkKeepsMoreThanAHundredLoaded) {
  const fs::path dir = scratch("restraints_beyond");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray", dir, fs::copy_options::recursive);
  {
    Session s(dir, Script{}.push(139, 1).push(139, 1));
    Start_Editor(Scribon(), {"pbso4.pcr"});
    auto& J = tavrel::job::Current();
    std::map<int, std::pair<double, double>> ranges;
    Field_Watch watch([&](const platform::Dialog_Store&, const platform::Field& f) {
      if (f.low && f.high) ranges[f.id] = {*f.low, *f.high};
    });
    tavrel::Phase_Flags_Type& f = J.Control.Phase_Flags(1);
    const int p = tavrel::Code_Number(J.Control.Pattern_Params.Code(1, 1));
    J.Control.Nre = 120;
    for (int i = 1; i <= 120; ++i) J.Arrays.ILI(i) = p, J.Arrays.DVX(i) = 0.001 * i;
    auto& dist = J.Reader.Distance_Restraints(1);
    auto& angle = J.Reader.Angle_Restraints(1);
    dist.assign(120, tavrel::Distance_Restraint{});
    angle.assign(120, tavrel::Angle_Restraint{});
    for (std::size_t k = 0; k < 120; ++k) {
      dist[k].Label1 = angle[k].Label1 = "Pb";
      dist[k].Label2 = angle[k].Label2 = "S";
      angle[k].Label3 = "O1";
      dist[k].Rot = angle[k].Rot2 = angle[k].Rot3 = 1;
      dist[k].Dist = angle[k].Angle = static_cast<double>(k);
    }
    f.Dis = f.Ang = 120;
    Push_Button(Btn_Restraints);
    EXPECT_EQ(J.Control.Nre, 120);
    EXPECT_EQ(J.Arrays.ILI(120), p);
    EXPECT_NEAR(J.Arrays.DVX(120), 0.12, 1e-9);
    EXPECT_EQ(f.Dis, 120);
    EXPECT_EQ(f.Ang, 120);
    EXPECT_DOUBLE_EQ(dist[119].Dist, 119.0);
    EXPECT_DOUBLE_EQ(angle[119].Angle, 119.0);
    // A magnetic phase shows its moments instead of its angles.
    f.Jbt = -1;
    f.Mom = 120;
    auto& moment = J.Reader.Moment_Restraints(1);
    moment.assign(120, tavrel::Moment_Restraint{});
    for (std::size_t k = 0; k < 120; ++k) moment[k].Species = "PB", moment[k].Moment = 0.01 * static_cast<double>(k);
    Push_Button(Btn_Restraints);
    watch.end();
    EXPECT_TRUE(box_texts().empty());
    EXPECT_EQ(f.Mom, 120);
    EXPECT_NEAR(moment[119].Moment, 1.19, 1e-9);
    for (int field : {1214, 1256, 1257, 1258}) {
      SCOPED_TRACE(field);
      EXPECT_EQ(ranges[field], (std::pair<double, double>(0, 100)));
    }
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
  }
  fs::remove_all(dir);
}

// The annealing example's limits: kept as read, one changed.
TEST(Restraints, RangeLimitsKeepTheirParametersAndTakeAnEdit) {
  auto& J = tavrel::job::Current();
  edit_and_save("pbso4_annealing", "pbso4sa.pcr", Script{}.change_cell(294, 1215, 3, 2, "0.5").push(139, 1), {},
                Btn_Restraints);
  ASSERT_EQ(J.Control.Nre, 11) << Last_Saved;
  // Relation 2 limits z of Pb (atom 1, slot 3).
  const int z_pb = tavrel::Code_Number(J.Control.Atom_Params.Code(1, 3));
  EXPECT_EQ(J.Arrays.ILI(2), z_pb);
  EXPECT_DOUBLE_EQ(J.Arrays.VLIM2(z_pb), 0.5);
  EXPECT_DOUBLE_EQ(J.Arrays.VLIM2(J.Arrays.ILI(1)), 1.0);
  EXPECT_NEAR(J.Arrays.DVX(3), 0.1, 1e-9);
}

// A limit cell emptied before OK fails the page and leaves the parameter's limit as it was: a
// failed read takes nothing, it does not store 0 in its place.
TEST(Restraints, AnEmptyLimitCellKeepsTheStoredLimit) {
  auto& J = tavrel::job::Current();
  double high = 0.0, low = 0.0, step = 0.0;
  int z_pb = 0;
  const auto before = [&] {
    auto& E = tavrel::job::Current();
    z_pb = tavrel::Code_Number(E.Control.Atom_Params.Code(1, 3));
    high = E.Arrays.VLIM2(z_pb);
    low = E.Arrays.VLIM1(z_pb);
    step = E.Arrays.DVX(2);
  };
  const auto boxes = edit_and_save("pbso4_annealing", "pbso4sa.pcr",
                                   Script{}
                                       .change_cell(294, 1215, 3, 2, "")
                                       .change_cell(294, 1215, 4, 2, "")
                                       .change_cell(294, 1215, 2, 2, "-0.25")
                                       .push(139, 1)
                                       .box()
                                       .push(139, 2),
                                   before, Btn_Restraints);
  EXPECT_EQ(boxes, std::vector<std::string>{"There are some fields undefined"});
  ASSERT_EQ(J.Arrays.ILI(2), z_pb);
  ASSERT_NE(high, 0.0);
  EXPECT_DOUBLE_EQ(J.Arrays.VLIM2(z_pb), high);
  EXPECT_NE(low, -0.25);
  EXPECT_DOUBLE_EQ(J.Arrays.VLIM1(z_pb), -0.25);
  ASSERT_NE(step, 0.0);
  EXPECT_DOUBLE_EQ(J.Arrays.DVX(2), step);
}

// Only the pattern pages filled while the dialog was open are read back.
TEST(RefinementHub, PatternPagesNotVisitedKeepTheirValues) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("pages");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray", dir, fs::copy_options::recursive);
  Session s(dir, Script{}.switch_tab(104, 1051, 125).change(125, 1094, "4").change(124, 1094, "9").push(104, 1));
  Start_Editor(Scribon(), {"pbso4.pcr"});
  J.Control.Pattern_Count = 3;
  for (int p = 2; p <= 3; ++p) {
    J.Control.Ste(p) = 7;
    J.Control.Iwg(p) = 2;
  }
  Push_Button(Btn_Refinement);
  EXPECT_EQ(J.Control.Ste(1), 9);
  EXPECT_EQ(J.Control.Ste(2), 4);
  EXPECT_EQ(J.Control.Iwg(2), 2);
  EXPECT_EQ(J.Control.Ste(3), 7);
  EXPECT_EQ(J.Control.Iwg(3), 2);
  J.Control.Pattern_Count = 1;
}

// A weighting model the radios do not show (3, the user weights) is kept by an OK that left
// the radios as they stood; a radio the user checks is stored, the first one too (at once, or
// after another), also when the page was left for another and filled again before the OK.
TEST(RefinementHub, AWeightingModelTheRadiosDoNotShowIsKeptUntouched) {
  auto& J = tavrel::job::Current();
  struct Case { std::vector<int> clicked; bool revisit; int iwg; };
  const std::vector<Case> cases = {{{}, false, 3},     {{1211}, false, 2},       {{}, true, 3},
                                   {{1211}, true, 2},  {{1209}, false, 0},       {{1210, 1209}, false, 0},
                                   {{1209}, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clicked.size() << " clicks, revisit " << c.revisit);
    const fs::path dir = scratch("unshown_weights");
    fs::copy(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray", dir, fs::copy_options::recursive);
    Script script;
    for (int b : c.clicked) script.change(124, b, "1");
    if (c.revisit) script.switch_tab(104, 1051, 125).switch_tab(104, 1051, 124);
    Session s(dir, script.push(104, 1));
    Start_Editor(Scribon(), {"pbso4.pcr"});
    J.Control.Pattern_Count = 2;
    J.Control.Iwg(1) = 3;
    Push_Button(Btn_Refinement);
    EXPECT_EQ(J.Control.Iwg(1), c.iwg);
    J.Control.Pattern_Count = 1;
  }
}

// A saved vector with -k opens again as one vector with the box checked; OK keeps both.
TEST(PropagationVectors, SavedMinusKOpensAsOneVectorWithTheBoxChecked) {
  auto& J = tavrel::job::Current();
  edit_pbso4(Script{}
                 .push(263, 1273)
                 .change(170, 1347, "1")
                 .change_cell(170, 1349, 1, 1, "0.5")
                 .change_cell(170, 1349, 3, 1, "0")
                 .change_cell(170, 1349, 5, 1, "0")
                 .change(170, 1348, "1")
                 .push(170, 1)
                 .push(104, 1));
  const std::string saved = Last_Saved;
  const fs::path dir = scratch("reopen");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray", dir, fs::copy_options::recursive);
  std::ofstream(dir / "pbso4.pcr") << saved;
  Session s(dir, Script{}.push(263, 1273).change(170, 1347, "1").push(170, 1).push(104, 1));
  Start_Editor(Scribon(), {"pbso4.pcr"});
  Push_Button(Btn_Refinement);
  EXPECT_EQ(J.Control.Minus_K_Flag(1), "Y");
  EXPECT_EQ(J.Control.Phase_Flags(1).Nvk, 2);
  EXPECT_DOUBLE_EQ(J.Control.Prop_Vectors.Value(1, 1, 1), 0.5);
  bool shown_checked = false;
  for (const auto& r : platform::Scripted.of("field"))
    if (r.detail.find("170/1348=1") != std::string::npos) shown_checked = true;
  EXPECT_TRUE(shown_checked);
}

// The cubic classes show three coefficients and a read-only fourth pair; a class chosen after
// them takes that pair back.
TEST(ShiftParameters, CubicClassLeavesItsFourthPairReadOnly) {
  auto& J = tavrel::job::Current();
  Script s;
  s.push(263, 1383).change(199, 1386, "1").switch_tab(199, 1204, 261);
  for (int c : {1, 3, 5}) s.change_cell(199, 1259, c, 1, "0");
  s.change(261, 1284, "14");  // m3
  s.change(261, 1284, "4");   // mmm
  for (int j = 1; j <= 9; ++j) s.change_cell(261, 1412, 2 * j - 1, 1, std::to_string(j));
  s.push(199, 1).push(104, 1);
  edit_pbso4(std::move(s));
  EXPECT_EQ(J.Control.ModS(1), 103);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 70, 1), 4.0);
  // m3: the fourth pair cannot be typed into.
  Script cubic;
  cubic.push(263, 1383).change(199, 1386, "1").switch_tab(199, 1204, 261).change(261, 1284, "14");
  cubic.change_cell(261, 1412, 7, 1, "1");
  const fs::path dir = scratch("cubic");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray", dir, fs::copy_options::recursive);
  Session session(dir, std::move(cubic));
  Start_Editor(Scribon(), {"pbso4.pcr"});
  try {
    Push_Button(Btn_Refinement);
    ADD_FAILURE() << "the read-only cell took a value";
  } catch (const platform::Script_Error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot be typed into"), std::string::npos) << e.what();
  }
}

// Refine All marks the coefficients of the class chosen: under "m3" the blank, read-only fourth
// pair keeps what it holds from the class before.
TEST(ShiftParameters, RefineAllMarksTheCoefficientsOfTheClassChosen) {
  auto& J = tavrel::job::Current();
  Script s;
  s.push(263, 1383).change(199, 1386, "1").switch_tab(199, 1204, 261);
  for (int c : {1, 3, 5}) s.change_cell(199, 1259, c, 1, "0");
  s.change(261, 1284, "4");  // mmm
  for (int j = 1; j <= 9; ++j) s.change_cell(261, 1412, 2 * j - 1, 1, std::to_string(j));
  s.change(261, 1284, "14");  // m3
  s.push(199, 1342).push(199, 1).push(104, 1);
  edit_pbso4(std::move(s));
  EXPECT_EQ(J.Control.ModS(1), 113);
  for (int slot : {64, 70, 71}) EXPECT_NE(tavrel::Code_Number(J.Control.Phase_Pattern_Params.Code(1, slot, 1)), 0) << slot;
  std::vector<std::string> fourth_pair;
  for (const auto& r : platform::Scripted.of("cell"))
    if (r.detail.rfind("261/1412(8,1)=", 0) == 0) fourth_pair.push_back(r.detail);
  EXPECT_EQ(fourth_pair, std::vector<std::string>{}) << "the fourth box was marked";
}

// The rules grid names its ten rows.
TEST(ShiftParameters, RulesGridNamesItsRows) {
  const fs::path dir = scratch("rule_rows");
  Session s(dir);
  const platform::Field* grid = platform::Resources.dialogs.at(207).field(1277);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->grid.row_labels,
            (std::vector<std::string>{"#1", "#2", "#3", "#4", "#5", "#6", "#7", "#8", "#9", "#10"}));
}

// The phase page opens the parameter dialogs: an atom's coordinate typed in the atoms dialog
// and the overall B in the profile dialog reach the saved file through the hub.
TEST(RefinementHub, PhaseButtonsOpenTheParameterDialogs) {
  auto& J = tavrel::job::Current();
  edit_pbso4(Script{}
                 .push(263, 1034)
                 .change_cell(174, 1353, 3, 2, "0.0711")
                 .push(174, 1)
                 .push(263, 1271)
                 .change_cell(200, 1266, 3, 1, "0.2345")
                 .push(200, 1)
                 .push(104, 1));
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(2, tavrel::Slot_X), 0.0711);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, tavrel::Slot_Bov, 1), 0.2345) << Last_Saved;
}

// The moment restraints of a magnetic phase outlive an open and a save: their count stays the
// third value of the phase line.
TEST(Restraints, MomentRestraintsOfAMagneticPhaseAreKeptBySaving) {
  const fs::path dir = scratch("moments");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / "mno_magnetic", dir, fs::copy_options::recursive);
  std::string text = read_file(dir / "mnofit.pcr");
  const std::string line = "   1   0   0 0.0 0.0 1.0   1   0  -1   0   0        0.00   1   7   0";
  const std::string limits = "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot";
  ASSERT_NE(text.find(line), std::string::npos);
  ASSERT_NE(text.find(limits), std::string::npos);
  text.replace(text.find(line), line.size(), "   1   0   2 0.0 0.0 1.0   1   0  -1   0   0        0.00   1   7   0");
  text.insert(text.find(limits), "MN   4.500 0.01000\nMN   4.250 0.12500\n");
  std::ofstream(dir / "mnofit.pcr") << text;
  auto check = [](const char* when) {
    auto& J = tavrel::job::Current();
    SCOPED_TRACE(when);
    EXPECT_EQ(J.Control.Phase_Flags(2).Mom, 2);
    ASSERT_EQ(J.Reader.Moment_Restraints(2).size(), 2u);
    EXPECT_NEAR(J.Reader.Moment_Restraints(2)[0].Moment, 4.5, 1e-6);
    EXPECT_NEAR(J.Reader.Moment_Restraints(2)[1].Sigma, 0.125, 1e-6);
  };
  {
    Session s(dir);
    Start_Editor(Scribon(), {"mnofit.pcr"});
    ASSERT_TRUE(box_texts().empty()) << box_texts()[0];
    check("opened");
    EXPECT_TRUE(Save_Control_File(Scribon()));
  }
  const fs::path home = fs::current_path();
  fs::current_path(dir);
  provide_named_files("mnofit.pcr");
  EXPECT_EQ(tavrel_read("mnofit.pcr"), "") << read_file(dir / "mnofit.pcr");
  fs::current_path(home);
  check("saved and read again");
  tavrel::Deallocate_Global_Arrays(tavrel::job::Current());
}

// A count raised on a page whose new rows fail on OK (left blank, or only their labels or name
// left blank), then Cancel and Save: the saved file is read back by the refinement program,
// without the failing row and with the rows read before it. The moment page is that of a
// magnetic phase.
TEST(Restraints, RowsThatFailOnOkLeaveAFileThatReadsBack) {
  auto& J = tavrel::job::Current();
  struct Case {
    const char* what;
    const char* folder;
    const char* file;
    int page, count, grid;
    const char* rows;
    std::vector<std::pair<int, const char*>> first_row;  // filled in row 1; row 2 (when any) is left blank
    const char* message;  // none for a distance or angle row with a cell without a value
    std::function<int()> stored;
    int kept;  // the count read back
  };
  const std::vector<std::pair<int, const char*>> dist = {{1, "Pb"}, {2, "S"}, {3, "7"}, {5, "0 1 0"}, {6, "3.5"}, {7, "0.01"}};
  const std::vector<std::pair<int, const char*>> angle = {{1, "S"}, {2, "Pb"}, {3, "O1"}, {4, "3"}, {6, "3"}, {10, "109.5"}, {11, "0.5"}};
  const std::vector<std::pair<int, const char*>> linear = {{1, "SUM1"}, {2, "1"}, {3, "1.0"}, {4, "0.01"}, {5, "1.0"}, {6, "2"}};
  const std::vector<std::pair<int, const char*>> moment = {{1, "MN"}, {2, "4.5"}, {3, "0.1"}};
  const auto dis = [&J] { return J.Control.Phase_Flags(1).Dis; };
  const auto ang = [&J] { return J.Control.Phase_Flags(1).Ang; };
  const auto mom = [&J] { return J.Control.Phase_Flags(1).Mom; };
  const auto nli = [&J] { return J.Control.NLI; };
  const char* undefined = "There are some fields undefined";
  const Case cases[] = {
      {"limits, one blank row", "pbso4_xray", "pbso4.pcr", 294, 1214, 1215, "1", {}, undefined, [&J] { return J.Control.Nre; }, 0},
      {"distance, one blank row", "pbso4_xray", "pbso4.pcr", 297, 1256, 1320, "1", {}, "Option no valid", dis, 0},
      {"distance, a row then a blank one", "pbso4_xray", "pbso4.pcr", 297, 1256, 1320, "2", dist, "Option no valid", dis, 1},
      {"angle, one blank row", "pbso4_xray", "pbso4.pcr", 311, 1257, 1319, "1", {}, "Option no valid", ang, 0},
      {"angle, a row then a blank one", "pbso4_xray", "pbso4.pcr", 311, 1257, 1319, "2", angle, "Option no valid", ang, 1},
      {"linear, one blank row", "pbso4_xray", "pbso4.pcr", 296, 1371, 1427, "1", {}, undefined, nli, 0},
      {"linear, a row then a blank one", "pbso4_xray", "pbso4.pcr", 296, 1371, 1427, "2", linear, undefined, nli, 1},
      {"moment, one blank row", "mno_single_crystal", "mnosx.pcr", 312, 1258, 1261, "1", {}, "Fields undefined", mom, 0},
      {"moment, a row then a blank one", "mno_single_crystal", "mnosx.pcr", 312, 1258, 1261, "2", moment, "Fields undefined", mom, 1},
      {"distance, blank labels", "pbso4_xray", "pbso4.pcr", 297, 1256, 1320, "1", {{3, "7"}, {6, "3.5"}, {7, "0.01"}}, nullptr, dis, 0},
      {"angle, blank labels", "pbso4_xray", "pbso4.pcr", 311, 1257, 1319, "1", {{4, "3"}, {6, "3"}, {10, "109.5"}, {11, "0.5"}}, nullptr, ang, 0},
      {"linear, blank name", "pbso4_xray", "pbso4.pcr", 296, 1371, 1427, "1", {{2, "1"}, {3, "1.0"}, {4, "0.01"}, {5, "1.0"}, {6, "2"}}, undefined, nli, 0},
      {"moment, blank label", "mno_single_crystal", "mnosx.pcr", 312, 1258, 1261, "1", {{2, "4.5"}, {3, "0.1"}}, "Fields undefined", mom, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Script s = Script{}.switch_tab(139, 1508, c.page).change(c.page, c.count, c.rows);
    for (const auto& [column, value] : c.first_row) s.change_cell(c.page, c.grid, column, 1, value);
    s.push(139, 1);
    std::vector<std::string> boxes;
    if (c.message) s.box(), boxes.push_back(c.message);
    s.push(139, 2);
    EXPECT_EQ(edit_and_save(c.folder, c.file, std::move(s), {}, Btn_Restraints), boxes);
    // The counts of the file read back.
    EXPECT_EQ(c.stored(), c.kept) << Last_Saved;
  }
}

// A restraint held before OK whose row is emptied and fails (labels cleared, the blank rotation):
// the row keeps what it held and the file, saved after Cancel, reads it back.
TEST(Restraints, AHeldRowThatFailsOnOkKeepsWhatItHeld) {
  auto& J = tavrel::job::Current();
  const auto one_held = [] {
    auto& E = tavrel::job::Current();
    E.Control.Phase_Flags(1).Dis = 1;
    tavrel::Distance_Restraint r;
    r.Label1 = "Pb", r.Label2 = "S", r.Rot = 1, r.Dist = 3.5, r.Sigma = 0.01;
    E.Reader.Distance_Restraints(1) = {r};
  };
  Script s = Script{}.switch_tab(139, 1508, 297);
  s.change_cell(297, 1320, 1, 1, "").change_cell(297, 1320, 2, 1, "").change_cell(297, 1320, 3, 1, "1");
  s.push(139, 1).box().push(139, 2);
  EXPECT_EQ(edit_pbso4(std::move(s), one_held, Btn_Restraints), std::vector<std::string>{"Option no valid"});
  ASSERT_EQ(J.Control.Phase_Flags(1).Dis, 1) << Last_Saved;
  EXPECT_EQ(fixfmt::trimmed(J.Reader.Distance_Restraints(1)[0].Label1), "Pb");
  EXPECT_NEAR(J.Reader.Distance_Restraints(1)[0].Dist, 3.5, 1e-6);
}

// A phase whose first contribution is to a pattern without a page (8 and above) checks no
// pattern radio: the radio of pattern 1, on from the resource, chooses the pattern.
TEST(RefinementHub, PhaseOfAPatternWithoutAPageKeepsTheFirstRadio) {
  const fs::path dir = scratch("no_radio");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray", dir, fs::copy_options::recursive);
  Session s(dir, Script{}.push(263, 1383).push(199, 2).push(104, 2));
  Start_Editor(Scribon(), {"pbso4.pcr"});
  auto& J = tavrel::job::Current();
  J.Control.Pattern_Count = 8;
  J.Control.Nph = 2;
  J.Control.Contrib(1, 1) = 0;
  J.Control.Contrib(1, 8) = 1;
  Push_Button(Btn_Refinement);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  bool shown = false;
  for (const auto& r : platform::Scripted.records)
    if (r.kind == "dialog-title" && r.detail.find("HKL Shifts: Phase    1 Pattern  1") != std::string::npos) shown = true;
  EXPECT_TRUE(shown);
}
