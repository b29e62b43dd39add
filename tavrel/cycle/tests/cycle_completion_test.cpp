// Tests of the cycle's additional background profiles, of profile matching at fixed scale, of the
// two ends of a singular normal matrix and of the axial-divergence derivatives of the TCH
// pseudo-Voigt with both wavelengths.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/background.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/refine_lsq.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/cycle/tests/cycle_model.h"
#include "tavrel/cycle/tests/cycle_test_support.h"
#include "tavrel/global_arrays.h"
#include "tavrel/main_program.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/tests/test_support.h"

using namespace tavrel;
using tavrel::cycle_testing::Block;
using tavrel::cycle_testing::calc_point;
using tavrel::cycle_testing::mark_refined;

namespace {

constexpr int kPoints = 1001;  // 20 to 40 degrees in steps of 0.02
constexpr int kProfileSlot = Slot_Background + 277;  // slot 290: profile k is kProfileSlot + k

// Two pseudo-Voigt peaks of set intensities on a constant background of 50 counts, with two
// additional background profiles (a broad hump and a slope) whose coefficients are c1 and c2.
void profile_model(double c1, double c2) {
  auto& J = job::Current();
  cycle_testing::Pattern_Model m;
  m.points = kPoints;
  m.thmin = 20.0;
  cycle_testing::one_pattern_model(m);
  J.Control.Lambda1(1) = 1.54;
  J.Control.Bkpos(1) = 30.0;
  J.Control.Ymax(1) = 1.0e9;
  J.Control.Nba(1) = 0;
  J.Control.Nba_Sign(1) = 1;
  J.Control.Phase_Flags(1).Jbt = 3;  // stored intensities
  auto& V = J.Control.Phase_Pattern_Params.Value;
  V(1, Slot_Scale, 1) = 2.0;
  for (int s = 0; s < 3; ++s) V(1, Slot_Cell + s, 1) = 1.0 / 16.0;  // a = 4 A
  V(1, Slot_W, 1) = 0.01;
  V(1, Slot_Shape1, 1) = 0.4;
  const int hkl[2][3] = {{1, 0, 0}, {1, 1, 0}};  // 22.2 and 31.6 degrees
  for (int k = 1; k <= 2; ++k) {
    J.Arrays.IREFS(k, 1) = Pack_Refl_Code(hkl[k - 1][0], hkl[k - 1][1], hkl[k - 1][2], 1, 1);
    J.Arrays.FF(k, 1) = 3000.0 * k;
    J.Arrays.REFS(k, 3, 1) = 1.0;
  }
  J.Control.Phase_Refl_Count(1, 1) = 2;
  J.Control.Pattern_Params.Value(Slot_Background + 1, 1) = 50.0;
  J.Reader.Pattern_More(1) = 2;
  J.Reader.Num_Bkg_Profiles(1) = 2;
  J.Setup.Bgr_Profiles = ksx::Array<double, 3>(kPoints, 2, 1);
  J.Setup.Bgr_Profiles_Allocated = true;
  for (int i = 1; i <= kPoints; ++i) {
    const double x = J.Arrays.TXV(i, 1);
    J.Setup.Bgr_Profiles(i, 1, 1) = 40.0 * std::exp(-(x - 27.0) * (x - 27.0) / 20.0);
    J.Setup.Bgr_Profiles(i, 2, 1) = (x - 20.0) / 2.0;
  }
  J.Control.Pattern_Params.Value(kProfileSlot + 1, 1) = c1;
  J.Control.Pattern_Params.Value(kProfileSlot + 2, 1) = c2;
}

// The model's counts as observations.
void observe() {
  auto& J = job::Current();
  calc_point(1);
  for (int i = 1; i <= kPoints; ++i) {
    J.Arrays.Y(i, 1) = J.Arrays.YC(i, 1) + J.Arrays.BK(i, 1);
    J.Arrays.VAR(i, 1) = std::max(1.0, J.Arrays.Y(i, 1));
  }
}

struct Refined {
  Block block;
  int slot;
};

void refine(const std::vector<Refined>& params) {
  auto& J = job::Current();
  J.Control.Nref_Par = static_cast<int>(params.size());
  for (int j = 1; j <= J.Control.Nref_Par; ++j) {
    J.Arrays.NAMPAR(j) = "p" + std::to_string(j);
    mark_refined(params[static_cast<std::size_t>(j - 1)].block, params[static_cast<std::size_t>(j - 1)].slot, j);
  }
}

int cycles_run(const tavrel::testing::Captured_Console& console) {
  int n = 0;
  for (const auto& line : console.lines)
    if (line.find("CYCLE:") != std::string::npos) ++n;
  return n;
}

TEST(AdditionalBackground, RefreshAddsTheProfilesWithTheirCoefficients) {
  auto& J = job::Current();
  profile_model(1.5, 0.7);
  Set_Background_Flags(J, 1);
  Refresh_Background(J, 1);
  for (int i : {1, 351, kPoints}) {
    const double expect = 50.0 + 1.5 * J.Setup.Bgr_Profiles(i, 1, 1) + 0.7 * J.Setup.Bgr_Profiles(i, 2, 1);
    EXPECT_NEAR(J.Arrays.BK(i, 1), expect, 1e-12 * expect) << i;
  }
  // Without the option of the zero-point line the profiles take no part.
  J.Reader.Pattern_More(1) = 1;
  Refresh_Background(J, 1);
  EXPECT_DOUBLE_EQ(J.Arrays.BK(351, 1), 50.0);
}

// A refinement from wrong coefficients returns to those that made the pattern, with the
// background model refined beside them, and also when the background itself is fixed (the
// set-up's starting background then holds the profiles with their starting coefficients).
TEST(AdditionalBackground, RefinedCoefficientsReturnToTheModel) {
  auto& J = job::Current();
  for (const bool fixed_background : {false, true}) {
    SCOPED_TRACE(fixed_background ? "fixed background" : "refined polynomial");
    profile_model(1.5, 0.7);
    observe();
    auto& P = J.Control.Pattern_Params.Value;
    P(kProfileSlot + 1, 1) = 1.0;
    P(kProfileSlot + 2, 1) = 1.2;
    std::vector<Refined> params = {{Block::Phase, Slot_Scale},
                                   {Block::Pattern, kProfileSlot + 1},
                                   {Block::Pattern, kProfileSlot + 2}};
    if (fixed_background) {
      // Two fixed background points, and the starting background as the set-up leaves it.
      J.Control.Nba(1) = 2;
      J.Control.Bkg_Pos(1, 1) = 20.0;
      J.Control.Bkg_Pos(2, 1) = 40.0;
      P(Slot_Background + 2, 1) = 50.0;
      for (int i = 1; i <= kPoints; ++i)
        J.Arrays.BK(i, 1) = 50.0 + 1.0 * J.Setup.Bgr_Profiles(i, 1, 1) + 1.2 * J.Setup.Bgr_Profiles(i, 2, 1);
    } else {
      P(Slot_Background + 1, 1) = 45.0;
      params.push_back({Block::Pattern, Slot_Background + 1});
    }
    refine(params);
    J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1) = 1.9;
    J.Control.NCY = 20;
    J.Control.Eps = 1e-3;
    tavrel::testing::Captured_Console console;
    int abnormal = 0;
    Refine_LSQ(J, abnormal);
    EXPECT_EQ(abnormal, 0);
    EXPECT_NEAR(P(kProfileSlot + 1, 1), 1.5, 1e-7);
    EXPECT_NEAR(P(kProfileSlot + 2, 1), 0.7, 1e-7);
    EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1), 2.0, 1e-8);
    if (!fixed_background) {
      EXPECT_NEAR(P(Slot_Background + 1, 1), 50.0, 1e-6);
    }
    // Every parameter is linear: the first cycle lands on the model, also for c2, which moves
    // down (a first shift is not an oscillation and is not halved), the second converges.
    EXPECT_EQ(cycles_run(console), 2);
    EXPECT_LT(J.Control.Global_Chi2, 1e-6);
    EXPECT_NEAR(J.Arrays.BK(351, 1), 50.0 + 1.5 * J.Setup.Bgr_Profiles(351, 1, 1) + 0.7 * J.Setup.Bgr_Profiles(351, 2, 1), 1e-5);
  }
}

// Profile matching at fixed scale (the set-up turns the least-squares switch off): the cycles
// end when chi2 changes by no more than 0.001, without the shift test and without the stop of
// Dum = 2; with the switch on the same job goes by the shifts.
TEST(ProfileMatching, ConvergesOnChi2WithoutTheShiftTest) {
  auto& J = job::Current();
  int by_shifts = 0, on_chi2 = 0;
  for (const int switch_on : {0, 1}) {
    SCOPED_TRACE(switch_on ? "least squares on" : "profile matching at fixed scale");
    profile_model(0.0, 0.0);
    J.Control.Phase_Flags(1).Jbt = 2;  // intensities extracted after each cycle
    observe();
    refine({{Block::Pattern, Slot_Zero}, {Block::Phase, Slot_W}, {Block::Pattern, Slot_Background + 1}});
    J.Control.Pattern_Params.Value(Slot_Zero, 1) = 0.01;
    J.Control.Phase_Pattern_Params.Value(1, Slot_W, 1) = 0.012;
    J.Control.Pattern_Params.Value(Slot_Background + 1, 1) = 45.0;
    J.Control.Least_Squares_On = switch_on;
    J.Control.Dum = switch_on ? 0 : 2;
    J.Control.NCY = 30;
    J.Control.Eps = 1e-9;  // the shift test would not pass before NCY
    J.Control.Ias = 1;
    tavrel::testing::Captured_Console console;
    const int abnormal = cycle_testing::refine_without_stop(J);
    EXPECT_EQ(abnormal, 0);
    int shift_lines = 0;
    for (const auto& line : console.lines)
      if (line.find("Conv. not yet reached") != std::string::npos) ++shift_lines;
    if (switch_on) {
      // Every cycle but the converged one reports its largest shift.
      EXPECT_EQ(shift_lines, cycles_run(console) - 1);
      by_shifts = cycles_run(console);
    } else {
      EXPECT_EQ(shift_lines, 0);
      EXPECT_LT(cycles_run(console), 30);
      on_chi2 = cycles_run(console);
      EXPECT_NEAR(J.Control.Pattern_Params.Value(Slot_Zero, 1), 0.0, 1e-4);
      EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, Slot_W, 1), 0.01, 1e-4);
    }
    EXPECT_TRUE(console.has_line(Message_Line(J, " Normal end, final calculations and writing...")));
  }
  EXPECT_LT(on_chi2, by_shifts);
  J.Control.Least_Squares_On = 1;
  J.Control.Dum = 0;
}

// A whole job whose normal matrix is singular (the Lorentzian Y of a pseudo-Voigt phase has no
// effect): the program ends with a failure status, its listing tells why, and the results of an
// earlier run (control file, profile file) stay as they were.
TEST(SingularMatrixJob, EndsWithFailureAndLeavesTheResultsAlone) {
  namespace fs = std::filesystem;
  const fs::path data = fs::path(KSX_SHARED_DATA) / "pbso4" / "PBSO4.XRA";
  const fs::path pcr = fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr";
  if (!fs::exists(data) || !fs::exists(pcr)) GTEST_SKIP() << "PBSO4.XRA or the example control file is absent";
  tavrel::testing::Scratch_Folder dir("singular_job");
  std::string text = tavrel::testing::read_file(pcr);
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"   50    !Number of refined parameters",
                                            "   51    !Number of refined parameters"},
        {"     261.00     271.00     281.00     461.00      0.000",
         "     261.00     271.00     281.00     461.00    511.000"}}) {
    ASSERT_TRUE(tavrel::testing::replace_first(text, from, to)) << from;
  }
  tavrel::testing::write_file("pbso4.pcr", text);
  tavrel::testing::write_file("pbso4.prf", "profiles of an earlier run\n");
  fs::copy_file(data, "PBSO4.XRA");
  tavrel::testing::Captured_Console console;
  EXPECT_NE(Main_Console({"pbso4", "PBSO4.XRA"}), 0);
  EXPECT_TRUE(console.has_line(Message_Line(job::Current(), " ==> Singular matrix!!, problem with Y-cos_ph1_pat1 no.:   51")));
  EXPECT_TRUE(console.has_line(Message_Line(job::Current(), " Singular Matrix!! ")));
  EXPECT_FALSE(console.has_line(Message_Line(job::Current(), " Normal end, final calculations and writing...")));
  const std::string out = tavrel::testing::read_file("pbso4.out");
  EXPECT_NE(out.find(" ==> Singular matrix!!, problem with parameter no.:   51 ->Y-cos_ph1_pat1"), std::string::npos);
  EXPECT_NE(out.find(" => Run finished at: "), std::string::npos);
  EXPECT_EQ(tavrel::testing::read_file("pbso4.pcr"), text);
  EXPECT_EQ(tavrel::testing::read_file("pbso4.prf"), "profiles of an earlier run\n");

  // The same job as the only one of a sequential series: the series ends with the failure status.
  fs::copy_file(data, "pb1.XRA");
  tavrel::testing::write_file("pbso4.pcr", text);
  tavrel::testing::Captured_Console series({"", "", ""});
  EXPECT_NE(Main_Console({"seq", "pbso4", "pb.XRA", "1", "1", "n", "n", "n", "n", "n", "n"}), 0);
  EXPECT_TRUE(series.has_line(Message_Line(job::Current(), " Singular Matrix!! ")));
}

}  // namespace
