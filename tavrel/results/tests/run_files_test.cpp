/*
 * Checks the profile value used for phase contributions and the text files written at the end of a
 * run. Small_Model fills the job state shared through job::Current(), a test then changes the few
 * settings it is about, calls one writer and compares the lines read back. The model has to be
 * built before those settings, because its constructor reallocates the arrays and resets the model
 * state. The peak-shape test writes no file and compares the computed value with a product formed
 * by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/results/final_results.h"
#include "tavrel/results/phase_contribution_files.h"
#include "tavrel/results/profile_points_output.h"
#include "tavrel/results/run_summary_files.h"
#include "tavrel/results/tests/small_model.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel {
namespace {

using testing::Captured_Console;
using testing::lines_of;
using testing::Scratch_Folder;
using testing::Small_Model;

// Holds the listing and summary units open for the length of a test. The names are relative, so it
// is declared after Scratch_Folder; destruction in reverse order then closes both units before the
// folder object goes, also when a failed ASSERT leaves the test early.
struct Listing_Open {
  Listing_Open() {
    file_units::open(Unit::Listing, "job.out", file_units::Mode::Write);
    file_units::open(Unit::Summary, "job.sum", file_units::Mode::Write);
  }
  ~Listing_Open() {
    file_units::close(Unit::Listing);
    file_units::close(Unit::Summary);
  }
};

// A phase's contribution at a point is its reflection's profile as the calculated pattern has
// it: for the axial-divergence profile the asymmetry factor of Asym1 to Asym4 too.
TEST(PhaseContributions, AxialDivergencePeakTakesTheAsymmetryFactor) {
  auto& J = job::Current();
  Small_Model m(200, 1);
  m.Add(1, 1, 0, 1, 15.0, 0.3, 80.0);
  J.Control.Phase_Npr(1, 1) = 7;
  // The limit of 40 lies above the peak at 15, so the asymmetry applies to this reflection.
  J.Control.AsyLim(1) = 40.0;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Asy1, 1) = 0.1;
  J.Arrays.GAM(1, 1) = 0.4;
  J.Arrays.HALFG(1, 1) = 0.25;
  J.Arrays.HALFL(1, 1) = 0.08;
  Profile_Context_Type& c = J.Cycle.Profile_Context;
  int compared = 0;
  // Points lie at 10 + 0.1 (i - 1), so the peak at 15.0 is point 51 and the loop runs from 13.9 to
  // 15.9, on both flanks.
  for (int i = 40; i <= 60; ++i) {
    const double x = J.Arrays.TXV(i, 1), delta = x - 15.0;
    // Taken before the context is filled by hand for this point; at most the previous point's
    // values are in it, so the expected side cannot supply the answer.
    const double value = Reflection_Profile_Value(J, 1, 1, i);
    c.Cur_Phase = 1, c.Delta = delta, c.Fwhm = 0.3, c.Asym_On = true, c.Asym_SL = 0.0, c.Asym_DL = 0.0;
    c.Two_Theta = x, c.Two_Theta_Peak = 15.0;
    J.Cycle.Peak_Eta(1, 1) = 0.4;
    double fa = 0.0, fb = 0.0;
    Calc_Asym_Terms(delta / 0.3, fa, fb);
    const double A = 1.0 - 0.1 * fa / std::tan(7.5 * 3.14159265358979323846 / 180.0);
    // The squared offset is passed in units of the squared width, 0.3 * 0.3 = 0.09. The factor has
    // a floor of 1.0e-4, which keeps the expected profile from turning zero or negative where the
    // asymmetry term is large.
    const double expected = Calc_Profile_Function(J, 1, 7, delta * delta / 0.09, 15.0) * std::max(A, 1.0e-4);
    EXPECT_NEAR(value, expected, 1e-9 * std::fabs(expected) + 1e-12) << "point " << i;
    compared += std::fabs(A - 1.0) > 0.01;
  }
  // Without enough points whose factor differs from 1 by over 1 %, the comparison would also pass
  // with the asymmetry left out.
  EXPECT_GT(compared, 5);
  J.Control.AsyLim(1) = 0.0;
}

TEST(IntegratedReflectionFile, LargeSquaredStructureFactorsWidenTheFormatLineThatReadsThemBack) {
  auto& J = job::Current();
  Scratch_Folder dir("hkl4_wide");
  Small_Model m(200, 1);
  m.Add(1, 1, 1, 1, 15.0, 0.3, 5.0e7, 1);
  m.Add(1, 2, 0, 0, 22.0, 0.3, 80.0, 1);
  // With factor 1 the observed net counts equal the calculated ones, so the squared structure
  // factors read back must be those given to Add.
  m.Set_Profiles(1.0);
  J.Control.Prf(1) = 0;
  J.Control.Hkl(1) = 4;
  Listing_Open listing;
  Captured_Console con;
  Write_Final_Results(J, 16);
  const std::vector<std::string> l = lines_of(testing::read_file("job.hkl"));
  ASSERT_EQ(l.size(), 6u);
  // F12.4 holds 9999999.9999 at most: 5e7 needs two more columns.
  ASSERT_EQ(l[2], "(3i4,2f14.4,i4,3f8.4)");
  // The wavelength line: F8.4 and the data kind and powder switch, nothing more.
  EXPECT_EQ(l[3].size(), 16u) << l[3];
  EXPECT_EQ(l[3].substr(8), "   0   0") << l[3];
  // Reflection lines end after the i4 code: 3 x 4 columns of indices, 2 x 14 of values and 4 of
  // code. The three f8.4 fields of the format stay unwritten.
  for (std::size_t i = 4; i < 6; ++i) {
    ASSERT_EQ(l[i].size(), 12u + 28u + 4u) << l[i];
    EXPECT_EQ(l[i].substr(40, 4), "   1");
  }
  EXPECT_NEAR(std::stod(l[4].substr(12, 14)), 5.0e7, 1.0e-3);
  EXPECT_NEAR(std::stod(l[5].substr(12, 14)), 80.0, 1.0e-3);
}

// The profile-points file lists the points nearest to the reflections of the profile-matching
// phase but the last, with the count of that phase's reflections.
TEST(ProfilePointsFile, AllButTheLastListedPointWithThePhaseReflectionCount) {
  auto& J = job::Current();
  Scratch_Folder dir("spr_points");
  Small_Model m(50, 1);
  J.Control.Phase_Flags(1).Jbt = 2;
  // With steps of 0.1 from 10.0 these positions fall on points 11, 21 and 31; point 31 is the one
  // left out.
  for (double pos : {11.0, 12.0, 13.0}) m.Add(1, 1, 0, 0, pos, 0.3, 100.0, 1);
  m.Set_Profiles(1.0);
  J.Reader.Spr_File_Names(1) = "job";
  Write_Spr_File(J, 1, 50);
  const std::vector<std::string> l = lines_of(testing::read_file("job.spr"));
  ASSERT_GE(l.size(), 2u);
  // Two listed points, three reflections.
  EXPECT_EQ(l[1], "     2     3     0");
  std::vector<int> listed;
  // Lines whose first 24 columns are blank carry no listed point; in the others columns 7 to 12
  // hold the point number.
  for (std::size_t i = 4; i < l.size(); ++i)
    if (l[i].substr(0, 24) != std::string(24, ' ')) listed.push_back(std::stoi(l[i].substr(6, 6)));
  EXPECT_EQ(listed, (std::vector<int>{11, 21}));
}

TEST(SequentialSummary, NewFileThenAppendedBlocksWithDoubtfulValuesAsZero) {
  auto& J = job::Current();
  Scratch_Folder dir("seq_summary");
  Small_Model m(20, 1);
  Listing_Open listing;
  J.Status.File_Names(1) = "data001";
  J.Results.Weight_Fraction(1) = 100.0;
  J.Control.Phase_Volume_Stats(1, 1, 1) = 318.5;
  J.Control.Phase_Volume_Stats(1, 2, 1) = 0.04;
  J.Control.Refined_Count = 3;
  // Pairs of value and sigma around the limit of twice the value: 1.2 > 2 x 0.5 is doubtful, 1.0 =
  // 2 x 0.5 is not, and -2.0 must be judged by its magnitude, as a signed comparison would reject
  // it.
  const double values[3][2] = {{0.5, 1.2}, {0.5, 1.0}, {-2.0, 0.1}};
  for (int b = 1; b <= 3; ++b) {
    J.Arrays.NAMPAR(b) = "Par_" + std::to_string(b);
    J.Arrays.VALX(b) = values[b - 1][0];
    J.Arrays.SVALX(b) = values[b - 1][1];
  }
  // -3 starts a new file; the call itself moves the switch on to -2.
  J.Control.Rpa = -3;
  Write_Sequential_Summary(J);
  EXPECT_EQ(J.Control.Rpa, -2);  // the next runs of the series append
  J.Control.Refined_Count = 0;
  Write_Sequential_Summary(J);
  const std::vector<std::string> l = lines_of(testing::read_file("job.seq"));
  // A block has nine fixed lines plus one per refined parameter, so the second block starts at
  // index 12.
  ASSERT_EQ(l.size(), 9u + 3u + 9u);
  EXPECT_EQ(l[0], "NEW_REFINEMENT       data001");
  EXPECT_EQ(l[1], "NUMPAR     3");
  // The second statistic is a variance: the printed 0.2 is the root of 0.04.
  EXPECT_EQ(l[7], "     1   Unit_Cell_Volume:     318.50000        0.20000000    ");
  // sigma above twice the value: 0 with the value's magnitude; exactly twice: kept.
  EXPECT_EQ(l[9], "     1Par_1                    0.0000000        0.50000000    ");
  EXPECT_EQ(l[10], "     2Par_2                   0.50000000         1.0000000    ");
  EXPECT_EQ(l[11], "     3Par_3                   -2.0000000        0.10000000    ");
  EXPECT_EQ(l[12], "NEW_REFINEMENT       data001");
  EXPECT_EQ(l[13], "NUMPAR     0");  // no parameter lines
  // A negative volume variance gives the root of its magnitude, not a NaN.
  J.Control.Phase_Volume_Stats(1, 2, 1) = -0.04;
  // Back to -3, so the file is started afresh and holds one block of nine lines; with -2 this
  // block would be appended to the earlier ones.
  J.Control.Rpa = -3;
  Write_Sequential_Summary(J);
  const std::vector<std::string> one = lines_of(testing::read_file("job.seq"));
  EXPECT_EQ(one.size(), 9u);
  EXPECT_EQ(one[7], "     1   Unit_Cell_Volume:     318.50000        0.20000000    ");
}

// A summary file that cannot be opened ends the run.
TEST(SequentialSummary, UnopenableFileStopsTheRun) {
  auto& J = job::Current();
  Scratch_Folder dir("seq_unopenable");
  Small_Model m(20, 1);
  Listing_Open listing;
  // A folder that already has the file's name makes the open fail.
  std::filesystem::create_directory("job.seq");
  J.Control.Rpa = -2;
  try {
    Write_Sequential_Summary(J);
    // Reached only if the call returns; ADD_FAILURE records the failure without throwing, so the
    // handler below does not see it.
    ADD_FAILURE() << "the run went on";
  } catch (const Program_Stop& stop) {
    EXPECT_NE(stop.Text.find("job.seq"), std::string::npos) << stop.Text;
  }
}

}  // namespace
}  // namespace tavrel
