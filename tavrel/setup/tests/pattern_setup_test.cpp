// Pattern stages of the set-up: data-kind flags, calculated grids and their capacity, the
// anomalous-dispersion index, starting backgrounds, excluded regions, the correction file and
// the Fourier-filter grid.
#include <cmath>
#include <string>

#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/correction_functions.h"
#include "tavrel/setup/tests/setup_fixture.h"
#include "text/fixed_format.h"

namespace tavrel {
namespace {

using testing::Setup_Job;

// Each test edits the job behind job::Current() and calls one set-up stage on it, then reads the
// result from the job's fields and from the written lines. Here Job 0 raises the X-ray flag, Job 1
// leaves it down, and Job 5 has to end in a stop, whose text stop_of hands back.
TEST_F(Setup_Job, PatternConditionsOfXraysAndNeutrons) {
  auto& J = job::Current();
  J.Control.Job(1) = 0;
  J.Control.Nba(1) = 4;
  setup::Write_Pattern_Conditions(J, 1);
  EXPECT_EQ(J.Setup.Xray_Flag(1), 1);
  EXPECT_TRUE(has_line(" => Global Refinement of X-ray powder diffraction data", Unit::Summary));
  EXPECT_TRUE(has_line(" => Background linearly interpolated between the    4 points given"));
  EXPECT_TRUE(has_line(" => The    7th default profile function was selected", Unit::Summary));
  J.Control.Job(1) = 1;
  // The first call left the flag at 1, so it is cleared by hand. The check below therefore shows
  // that Job 1 does not raise it, not that the call clears it.
  J.Setup.Xray_Flag(1) = 0;
  setup::Write_Pattern_Conditions(J, 1);
  EXPECT_EQ(J.Setup.Xray_Flag(1), 0);
  J.Control.Job(1) = 5;
  EXPECT_EQ(stop_of([&] { setup::Write_Pattern_Conditions(J, 1); }), " Invalid JOBTYP ");
}

// The data-file line is a record of 132 characters: the contribution stands from column 40 on,
// after a short name as over the end of a long one, and the record keeps its closing blanks.
TEST_F(Setup_Job, DataFileLineIsARecordOf132Characters) {
  auto& J = job::Current();
  J.Control.W_PAT(1) = 0.5;
  const std::string contribution = " -> Relative contribution: 0.5000";
  struct Case {
    std::string name, ext, head;
  };
  const std::string long_name(40, 'x');
  // The fixed text before the name takes 19 characters, so 20 of the 40 letters of the long name
  // fill the field up to column 39. The rest of the name and its extension are cut off.
  for (const Case& c : {Case{"pbso4", ".dat", " => DAT file code: pbso4.dat"}, Case{"pbso4", "", " => DAT file code: pbso4"},
                        Case{"", "", " => DAT file code:  "}, Case{long_name, ".dat", " => DAT file code: " + long_name.substr(0, 20)}}) {
    J.Status.File_Names(1) = c.name;
    J.Status.Data_Ext(1) = c.ext;
    // The listing grows with each case, so the count taken before the call proves that exactly one
    // line was added.
    const std::size_t before = listing_lines().size();
    setup::Write_Data_File_Lines(J);
    const std::vector<std::string> l = listing_lines();
    ASSERT_EQ(l.size(), before + 1) << c.name;
    // The inner pad brings the head to 39 characters, which puts the contribution at column 40;
    // the outer one fills the record to 132.
    EXPECT_EQ(l.back(), fixfmt::pad(fixfmt::pad(c.head, 39) + contribution, 132)) << c.name;
    EXPECT_EQ(listing_lines(Unit::Summary).back(), l.back());
  }
}

// The line of the kind of data is its field of 132 characters in both files; the lines that
// follow it are written as they are.
TEST_F(Setup_Job, KindOfDataLineIsItsWholeField) {
  auto& J = job::Current();
  struct Case {
    int job, cry;
    std::string text, next;
  };
  for (const Case& c : {Case{0, 0, " => Global Refinement of X-ray powder diffraction data", ""},
                        Case{-1, 0, " => Global Refinement of neutron powder data ", " => Neutron Time-Of-Flight data"},
                        Case{4, 1, " => Refinement/Calculation of Electron Diffraction integrated intensity data", ""}}) {
    J.Control.Job(1) = c.job;
    J.Control.Cry = c.cry;
    const std::size_t out_before = listing_lines(Unit::Listing).size();
    const std::size_t sum_before = listing_lines(Unit::Summary).size();
    setup::Write_Pattern_Conditions(J, 1);
    // Both units are checked against their own earlier counts, since they need not hold the same
    // number of lines. In each of them three lines of the call come before the line of the kind of
    // data.
    for (const auto& [unit, before] : {std::pair{Unit::Listing, out_before}, std::pair{Unit::Summary, sum_before}}) {
      const std::vector<std::string> l = listing_lines(unit);
      ASSERT_GT(l.size(), before + (c.next.empty() ? 3 : 4)) << c.job;
      EXPECT_EQ(l[before + 3], fixfmt::pad(c.text, 132)) << c.job << " unit " << unit;
      if (!c.next.empty()) {
        EXPECT_EQ(l[before + 4], c.next) << c.job;
      }
    }
  }
  J.Control.Cry = 0;
}

TEST_F(Setup_Job, BackgroundFileFlagByKindAndSign) {
  auto& J = job::Current();
  struct Case {
    int nba, sign, flag;
  };
  // The sign decides as well as the kind: 1 raises the flag only when positive, 3 only when
  // negative. Nba 1 with a negative sign is the analytic Debye-like background, which needs no
  // file. Kinds 0 and 6 leave the flag at 0.
  for (const Case c : {Case{1, 1, 1}, Case{1, -1, 0}, Case{2, -1, 1}, Case{3, -1, 1}, Case{3, 1, 0},
                       Case{0, 1, 0}, Case{6, -1, 0}}) {
    J.Control.Nba(1) = c.nba;
    J.Control.Nba_Sign(1) = c.sign;
    setup::Write_Pattern_Conditions(J, 1);
    EXPECT_EQ(J.Setup.Bgr_File_Flag(1), c.flag) << c.nba << " " << c.sign;
  }
}

TEST_F(Setup_Job, CalculatedPatternGrid) {
  auto& J = job::Current();
  J.Control.Job(1) = 2;
  J.Control.Thmin(1) = 10.0;
  J.Control.Thmax(1) = 20.0;
  J.Control.Step(1) = 0.05;
  setup::Write_Pattern_Block(J, 1);
  // Both ends count: (20 - 10) / 0.05 = 200 steps give 201 points, the last of them on Thmax.
  EXPECT_EQ(J.Control.NPTS(1), 201);
  EXPECT_EQ(J.Control.Constant_Step(1), 1);
  EXPECT_NEAR(J.Arrays.TXV(201, 1), 20.0, 1e-12);
}

TEST_F(Setup_Job, CalculatedGridBeyondTheCapacityStopsBeforeFilling) {
  auto& J = job::Current();
  J.Control.Job(1) = 3;
  J.Control.Thmin(1) = 1.0;
  J.Control.Thmax(1) = 150.0;
  J.Control.Step(1) = 0.001;  // 149,001 points against 4,096
  EXPECT_EQ(stop_of([&] { setup::Write_Pattern_Block(J, 1); }), " Too many data points ");
  EXPECT_TRUE(has_line(" => Program can handle only 4096 points"));
  EXPECT_TRUE(has_line("     ***** points were input"));  // I5: a count too wide for it
  EXPECT_TRUE(console_.has_line(Message_Line(J, " Too many data points NPTS>MaxPOINT!")));
  // A zero step gives no finite number of points, so it must stop as well. Only the presence of a
  // stop is checked, not its text.
  J.Control.Step(1) = 0.0;
  EXPECT_FALSE(stop_of([&] { setup::Write_Pattern_Block(J, 1); }).empty());
  // Exactly the capacity passes.
  J.Control.Thmin(1) = 0.0;
  J.Control.Step(1) = 1.0;
  // From 0 to 4095 in steps of 1 there are 4095 intervals and so 4096 points, the largest grid
  // that is accepted.
  J.Control.Thmax(1) = 4095.0;
  EXPECT_EQ(stop_of([&] { setup::Write_Pattern_Block(J, 1); }), "");
  EXPECT_EQ(J.Control.NPTS(1), 4096);
}

TEST_F(Setup_Job, RefinedWavelengthMovesBothLinesAndKeepsTheirRatio) {
  auto& J = job::Current();
  J.Control.Job(1) = 2;
  J.Control.Thmin(1) = 10.0;
  J.Control.Thmax(1) = 11.0;
  J.Control.Step(1) = 0.5;
  J.Control.Pattern_Params.Value(Slot_Lambda, 1) = 1.5;
  // A code of 0.5 leaves the wavelengths as given, while -11 counts as refined in spite of its
  // sign. The call overwrites both wavelengths, so they are set anew on each pass.
  for (double code : {0.5, -11.0}) {
    J.Control.Lambda1(1) = 1.54056;
    J.Control.Lambda2(1) = 1.54439;
    J.Control.Pattern_Params.Code(Slot_Lambda, 1) = code;
    setup::Write_Pattern_Block(J, 1);
    if (code == 0.5) {
      EXPECT_EQ(J.Control.Lambda1(1), 1.54056);
    } else {
      EXPECT_EQ(J.Control.Lambda1(1), 1.5);
      // The second line is scaled with the first: 1.5 * 1.54439 / 1.54056 is about 1.50373.
      // Leaving it at 1.54439 would change the splitting of the two lines.
      EXPECT_NEAR(J.Control.Lambda2(1) / J.Control.Lambda1(1), 1.54439 / 1.54056, 1e-12);
    }
  }
}

// The index does not follow the nearest wavelength: 1.44 is much closer to 1.54056 (index 3) than
// to 0.70926, yet it takes index 4. Job 2 is indexed like Job 0, whereas Job 1 gets 0 whatever its
// wavelength.
TEST_F(Setup_Job, AnomalousDispersionIndexByWavelength) {
  auto& J = job::Current();
  const struct {
    int job;
    double lambda;
    int index;
  } cases[] = {{0, 1.54056, 3}, {0, 1.44, 4}, {0, 2.2, 1}, {0, 0.5, 5}, {2, 0.70926, 4}, {1, 1.909, 0}};
  for (const auto& c : cases) {
    J.Control.Job(1) = c.job;
    J.Control.Lambda1(1) = c.lambda;
    setup::Set_Anomalous_Index(J);
    EXPECT_EQ(J.Setup.Anom_Index(1), c.index) << c.lambda;
  }
}

// Supplies a uniform grid and a list of background points for pattern 1. A test calls both helpers
// as needed and sets Nba_Sign itself, because neither helper does, before it runs
// Prepare_Background.
class Background : public Setup_Job {
 protected:
  // Adding 1.5 before the floor rounds the number of steps to the nearest whole and counts the
  // first point: 10 to 20 by 1 gives floor(11.5) = 11. A quotient that falls just short of a whole
  // number thus loses no point. Positions come from the index, so rounding errors do not add up.
  void grid(double t0, double t1, double step) {
    auto& J = job::Current();
    J.Control.Thmin(1) = t0;
    J.Control.Thmax(1) = t1;
    J.Control.Step(1) = step;
    J.Control.Constant_Step(1) = 1;
    J.Control.NPTS(1) = static_cast<int>(std::floor((t1 - t0) / step + 1.5));
    for (int i = 1; i <= J.Control.NPTS(1); ++i) J.Arrays.TXV(i, 1) = t0 + (i - 1) * step;
  }
  // Writes the pairs from entry 1 on, in the order given and without sorting, and sets Nba to
  // their number. Entries beyond the new list keep what an earlier call left there, so a test that
  // looks at them must clear them first.
  void points(std::initializer_list<std::pair<double, double>> pts) {
    auto& J = job::Current();
    int k = 0;
    for (auto [x, h] : pts) {
      ++k;
      J.Control.Bkg_Pos(k, 1) = x;
      J.Control.Pattern_Params.Value(Slot_Background + k, 1) = h;
    }
    J.Control.Nba(1) = k;
  }
};

TEST_F(Background, LinearInterpolationBetweenPoints) {
  auto& J = job::Current();
  grid(10.0, 20.0, 1.0);
  points({{12.0, 100.0}, {16.0, 200.0}});
  J.Control.Nba_Sign(1) = 1;
  setup::Prepare_Background(J, 1);
  EXPECT_EQ(J.Arrays.BK(1, 1), 100.0);  // before the first position: its height
  EXPECT_EQ(J.Arrays.BK(3, 1), 100.0);
  // Index i stands at 9 + i here, so BK(5) is at 14, half way from 12 to 16: 100 + 100 * 2 / 4 =
  // 150.
  EXPECT_NEAR(J.Arrays.BK(5, 1), 150.0, 1e-12);
  EXPECT_NEAR(J.Arrays.BK(8, 1), 200.0, 1e-12);  // beyond the last position: flat to Thmax
  EXPECT_EQ(J.Arrays.BK(11, 1), J.Arrays.BK(10, 1));
}

// The end point at Thmax follows the last given point in the tables, Nba unchanged; a last
// position beyond Thmax adds none.
TEST_F(Background, EndPointFollowsTheLastGivenPoint) {
  auto& J = job::Current();
  grid(10.0, 20.0, 1.0);
  J.Control.Nba_Sign(1) = 1;
  // The last point already lies on Thmax, and an end point with the same position and height is
  // still added as entry 3.
  points({{12.0, 100.0}, {20.0, 200.0}});
  setup::Prepare_Background(J, 1);
  EXPECT_EQ(J.Control.Nba(1), 2);
  EXPECT_EQ(J.Control.Bkg_Pos(3, 1), 20.0);
  EXPECT_EQ(J.Control.Pattern_Params.Value(Slot_Background + 3, 1), 200.0);
  points({{12.0, 100.0}, {16.0, 150.0}, {25.0, 300.0}});
  // Entry 4 is zeroed so that an end point written there by mistake would show.
  J.Control.Bkg_Pos(4, 1) = 0.0;
  J.Control.Pattern_Params.Value(Slot_Background + 4, 1) = 0.0;
  setup::Prepare_Background(J, 1);
  EXPECT_EQ(J.Control.Bkg_Pos(4, 1), 0.0);
  EXPECT_EQ(J.Control.Pattern_Params.Value(Slot_Background + 4, 1), 0.0);
  // Long lists: the tables end at 278 positions, and the coefficients of the additional
  // background profiles (slot 291 on) are no place for a height.
  const struct {
    int n, more;
    bool stored;
  } cases[] = {{276, 2, true}, {277, 0, true}, {277, 2, false}, {277, 3, false}, {278, 0, false}};
  // The end point of n points needs entry n + 1. For 277 points that is the last entry, 278, which
  // is free only when More is 0; 278 points would need an entry past the table.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " points, More " << c.more);
    // The positions stay between 10.01 and 12.78, well below Thmax, so each case calls for an end
    // point.
    for (int k = 1; k <= c.n; ++k) {
      J.Control.Bkg_Pos(k, 1) = 10.0 + k * 0.01;
      J.Control.Pattern_Params.Value(Slot_Background + k, 1) = 7.0;
    }
    // The slots after the last height get 0.5, a value unlike the height 7, so any overwritten
    // coefficient can be told apart.
    for (int s = Slot_Background + c.n + 1; s <= 300; ++s) J.Control.Pattern_Params.Value(s, 1) = 0.5;
    if (c.n < Max_Background_Points) J.Control.Bkg_Pos(c.n + 1, 1) = 0.0;
    J.Control.Nba(1) = c.n;
    J.Reader.Pattern_More(1) = c.more;
    setup::Prepare_Background(J, 1);
    EXPECT_EQ(J.Control.Pattern_Params.Value(Slot_Background + c.n + 1, 1), c.stored ? 7.0 : 0.5);
    if (c.n < Max_Background_Points) {
      EXPECT_EQ(J.Control.Bkg_Pos(c.n + 1, 1), c.stored ? 20.0 : 0.0);
    }
    // BK(6) is at 15, beyond the last given position, so its value depends on the end point even
    // when the tables have no room for it.
    EXPECT_NEAR(J.Arrays.BK(6, 1), 7.0, 1e-12);  // the interpolation has its end point either way
  }
  J.Reader.Pattern_More(1) = 0;
}

TEST_F(Background, FirstPositionBeyondTheDataWritesNoPointOutsideThem) {
  auto& J = job::Current();
  grid(10.0, 20.0, 1.0);
  points({{25.0, 100.0}, {30.0, 200.0}});
  J.Control.Nba_Sign(1) = 1;
  setup::Prepare_Background(J, 1);
  for (int i = 1; i <= J.Control.NPTS(1); ++i) EXPECT_EQ(J.Arrays.BK(i, 1), 100.0);
  // The entry after the last point must stay 0: filling up to the first position, 25, would run
  // past the 11 points of the grid.
  EXPECT_EQ(J.Arrays.BK(J.Control.NPTS(1) + 1, 1), 0.0);
}

TEST_F(Background, SplinesPassThroughThePoints) {
  auto& J = job::Current();
  grid(10.0, 30.0, 0.5);
  points({{10.0, 50.0}, {15.0, 80.0}, {20.0, 60.0}, {25.0, 70.0}, {30.0, 40.0}, {27.0, 55.0}});
  // Entries 5 and 6 are rewritten so that the positions ascend: 10, 15, 20, 25, 27, 30. With the
  // sign -1, these six points select the splines.
  J.Control.Bkg_Pos(5, 1) = 27.0;
  J.Control.Pattern_Params.Value(Slot_Background + 5, 1) = 55.0;
  J.Control.Bkg_Pos(6, 1) = 30.0;
  J.Control.Pattern_Params.Value(Slot_Background + 6, 1) = 40.0;
  J.Control.Nba_Sign(1) = -1;
  setup::Prepare_Background(J, 1);
  EXPECT_NEAR(J.Arrays.BK(1, 1), 50.0, 1e-9);
  // Index i is at 10 + (i - 1) * 0.5, so 11, 21 and 41 fall on the given positions 15, 20 and 30.
  EXPECT_NEAR(J.Arrays.BK(11, 1), 80.0, 1e-9);
  EXPECT_NEAR(J.Arrays.BK(21, 1), 60.0, 1e-9);
  EXPECT_NEAR(J.Arrays.BK(41, 1), 40.0, 1e-9);
}

TEST_F(Background, AnalyticKinds) {
  auto& J = job::Current();
  grid(10.0, 110.0, 1.0);
  // Chebyshev (Nba -5): at Thmin the term n gives (-1)^n B_n.
  J.Control.Nba(1) = 5;
  J.Control.Nba_Sign(1) = -1;
  for (int n = 0; n <= 3; ++n) J.Control.Pattern_Params.Value(14 + n, 1) = 10.0 * (n + 1);
  setup::Prepare_Background(J, 1);
  EXPECT_NEAR(J.Arrays.BK(1, 1), 10 - 20 + 30 - 40, 1e-9);
  EXPECT_NEAR(J.Arrays.BK(J.Control.NPTS(1), 1), 10 + 20 + 30 + 40, 1e-9);
  // Polynomial (Nba 0) about its origin.
  J.Control.Pattern_Params.Value(14, 1) = 5.0;
  J.Control.Pattern_Params.Value(15, 1) = 2.0;
  J.Control.Pattern_Params.Value(16, 1) = 0.0;
  J.Control.Pattern_Params.Value(17, 1) = 0.0;
  J.Control.Nba(1) = 0;
  J.Control.Nba_Sign(1) = 1;
  J.Control.Bkpos(1) = 40.0;
  setup::Prepare_Background(J, 1);
  // BK(71) is at 80, twice the origin of 40, so the reduced variable is 1 and the value is 5 + 2 =
  // 7.
  EXPECT_NEAR(J.Arrays.BK(71, 1), 5.0 + 2.0 * (80.0 / 40.0 - 1.0), 1e-12);
  // Debye-like terms with zero distances add the amplitudes.
  J.Control.Nba(1) = 1;
  J.Control.Nba_Sign(1) = -1;
  for (int k = 1; k <= 6; ++k) J.Control.Pattern_Params.Value(25 + k, 1) = k;
  setup::Prepare_Background(J, 1);
  // The polynomial coefficients are still in place and add to the new terms. At 40, the origin,
  // only the constant 5 is left of them, and the amplitudes 1 to 6 sum to 21, which makes 26.
  EXPECT_NEAR(J.Arrays.BK(31, 1), 5.0 + 2.0 * (40.0 / 40.0 - 1.0) + 21.0, 1e-12);
}

TEST_F(Background, OnlyPointHeightsAreFixedInsideExcludedRegions) {
  auto& J = job::Current();
  J.Control.Nex(1) = 1;
  J.Control.LowT(1, 1) = 0.0;
  J.Control.HighT(1, 1) = 5.0;
  // Chebyshev coefficients in the same slots stay refined.
  J.Control.Nba(1) = 5;
  J.Control.Nba_Sign(1) = -1;
  for (int k = 1; k <= 5; ++k) {
    J.Control.Bkg_Pos(k, 1) = k;
    // The codes 11 to 51 are all nonzero, so a height that gets fixed shows as a change to 0.
    J.Control.Pattern_Params.Code(Slot_Background + k, 1) = 10.0 * k + 1.0;
  }
  setup::Write_Background_And_Regions(J, 1);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(J.Control.Pattern_Params.Code(Slot_Background + k, 1), 10.0 * k + 1.0);
  // A point background: the heights inside the region (limits included) are fixed.
  J.Control.Nba(1) = 6;
  J.Control.Nba_Sign(1) = 1;
  // Nba 6 needs a sixth position, and 6.0 lies outside the region 0 to 5. The fifth point sits
  // exactly on the upper limit and must still be fixed.
  J.Control.Bkg_Pos(6, 1) = 6.0;
  setup::Write_Background_And_Regions(J, 1);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(J.Control.Pattern_Params.Code(Slot_Background + k, 1), 0.0);
  EXPECT_EQ(J.Control.Pattern_Params.Code(Slot_Background + 6, 1), 0.0);  // never refined
  // The heading is written with the blank that ends its text.
  EXPECT_TRUE(has_exact_line(" => Background ==> "));
  EXPECT_TRUE(has_line(" => Excluded regions for Pattern#  1"));
  EXPECT_TRUE(has_line("      0.0000      5.0000"));
}

TEST_F(Setup_Job, CorrectionFileOfBothKinds) {
  auto& J = job::Current();
  J.Control.Cor(1) = 1;
  testing::write_file(scratch_.path() / "job.cor", "title\n10.0 1.1\n20.0 1.2\n30 1.3\n");
  setup::Read_Correction_File(J, 1);
  EXPECT_EQ(J.Setup.Cor_Count(1), 3);
  EXPECT_EQ(J.Setup.Cor_Position(3, 1), 30.0);
  EXPECT_EQ(J.Setup.Cor_Value(2, 1), 1.2);
  // The table is the pattern's correction function: 1.15 half way between 10 and 20.
  EXPECT_NEAR(Calc_Corr_Function(J, 1, 15.0), 1.15, 1e-12);
  J.Control.Cor(1) = 2;
  testing::write_file(scratch_.path() / "job.cor", "title\n2 1 2\n1.5 0.1\n0.01 0.001\n");
  setup::Read_Correction_File(J, 1);
  EXPECT_EQ(J.Setup.Cor_Kind(1), 2);
  EXPECT_EQ(J.Setup.Cor_Mode(1), 1);
  EXPECT_EQ(J.Setup.Cor_Count(1), 2);
  // The columns swap roles between the kinds: here the first number of a row goes to Cor_Value and
  // the second to Cor_Position, while the first kind gives the position first.
  EXPECT_EQ(J.Setup.Cor_Value(2, 1), 0.01);
  EXPECT_EQ(J.Setup.Cor_Position(2, 1), 0.001);
  testing::write_file(scratch_.path() / "job.cor", "title\n2 1 2\n1.5 x\n");
  EXPECT_EQ(stop_of([&] { setup::Read_Correction_File(J, 1); }), " Error reading the file *.cor");
  std::filesystem::remove(scratch_.path() / "job.cor");
  EXPECT_NE(stop_of([&] { setup::Read_Correction_File(J, 1); }).find("Error opening file"), std::string::npos);
}

TEST_F(Setup_Job, FourierFilterGridAgainstTheCapacity) {
  auto& J = job::Current();
  J.Control.NPTS(1) = 1000;
  // The padded length is 2 * (1000 + 25) = 2050, just above 2048, so the next power of two is
  // 4096. The capacity is compared with that grid and not with the 1000 data points, which is why
  // 4095 is refused.
  J.Reader.Fourier_Window(1) = 24.5;  // w = 25, M = 2050, K = 4096
  J.Run_Dimensions.MaxPOINT = 4096;
  EXPECT_EQ(stop_of([&] { setup::Check_Fourier_Grid(J, 1); }), "");
  J.Run_Dimensions.MaxPOINT = 4095;
  EXPECT_EQ(stop_of([&] { setup::Check_Fourier_Grid(J, 1); }), " You should diminish your maximum 2Theta/TOF/En ! ");
}

TEST_F(Setup_Job, OutputOptionsAndCycles) {
  auto& J = job::Current();
  J.Control.Ls3(1) = 1;
  J.Control.Prf(1) = 1;
  J.Control.Cry = 0;
  setup::Write_Output_Options(J);
  EXPECT_EQ(J.Control.Ls3(1), 0);  // one phase: no merged list
  EXPECT_TRUE(has_line(" => Generate file *.PRF for plot"));
  EXPECT_TRUE(has_line(" => Data supplied in free format for pattern:  1", Unit::Summary));
  // With Cry 3 the 20 cycles are cut to 1 in the job itself, so NCY must be set to 20 again before
  // the run with Cry 0, which keeps them.
  J.Control.NCY = 20;
  J.Control.Cry = 3;
  setup::Write_Cycle_Settings(J);
  EXPECT_EQ(J.Control.NCY, 1);
  J.Control.Cry = 0;
  J.Control.NCY = 20;
  J.Control.Job(1) = 0;
  setup::Write_Cycle_Settings(J);
  EXPECT_EQ(J.Control.NCY, 20);
  EXPECT_TRUE(has_line(" => EPS-value for convergence:    0.1"));
}

}  // namespace
}  // namespace tavrel
