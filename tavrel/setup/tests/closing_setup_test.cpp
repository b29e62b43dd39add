// Closing stages of the set-up and the whole frame on a calculated job.
#include <string>
#include <vector>

#include "tavrel/setup/run_conditions.h"
#include "tavrel/setup_listings/setup_listings.h"
#include "tavrel/setup/tests/setup_fixture.h"
#include "text/fixed_format.h"

namespace tavrel {
namespace {

using testing::Setup_Job;

TEST_F(Setup_Job, HoleCheckOverEveryNumberInUse) {
  auto& J = job::Current();
  struct Case {
    std::vector<int> numbers;  // on the atoms' x, y, z, B, occ of atom 1, then the scale
    int count;                 // the stated number of refined parameters
    bool stops;
  };
  const Case cases[] = {
      {{1, 2, 3}, 3, false},
      {{1, 2, 4}, 4, true},             // 3 is missing
      {{1, 2, 3, 4, 5, 6, 7}, 5, true},  // 6 and 7 lie beyond the stated count
  };
  for (const Case& c : cases) {
    SetUp();
    for (std::size_t i = 0; i < c.numbers.size(); ++i) {
      if (i < 5) J.Control.Atom_Params.Num(1, static_cast<int>(i) + 1) = c.numbers[i];
      else J.Control.Pattern_Params.Num(static_cast<int>(i), 1) = c.numbers[i];
    }
    J.Control.Refined_Count = c.count;
    const std::string stop = stop_of([&] { setup::Check_Normal_Matrix(J); });
    EXPECT_EQ(stop, c.stops ? " Hole(s) in the Normal Matrix " : "") << c.count;
    TearDown();
  }
  SetUp();
  J.Control.Atom_Params.Num(1, 1) = 1;
  J.Control.Atom_Params.Num(1, 2) = 3;
  J.Control.Refined_Count = 4;
  EXPECT_EQ(stop_of([&] { setup::Check_Normal_Matrix(J); }), " Hole(s) in the Normal Matrix ");
  EXPECT_TRUE(has_line(" => Hole in the matrix!, element   2in the Normal matrix is missing"));
  EXPECT_TRUE(has_line(" => Hole in the matrix!, element   4in the Normal matrix is missing"));
}

TEST_F(Setup_Job, RefinedAtomParametersCountOnlyNumbersNotFoundBefore) {
  auto& J = job::Current();
  J.Control.Atom_Params.Num(1, 1) = 1;
  J.Control.Atom_Params.Num(2, 1) = 2;
  J.Control.Pattern_Params.Num(1, 1) = 2;  // the zero point carries 2 as well
  J.Control.Refined_Count = 2;
  setup::Check_Normal_Matrix(J);
  EXPECT_EQ(J.Setup.Refined_Atom_Params(1), 1);
}

TEST_F(Setup_Job, ZeroVariancePointsAreNeutralised) {
  auto& J = job::Current();
  J.Control.NPTS(1) = 3;
  J.Arrays.VAR(1, 1) = 1.0e-6;
  J.Arrays.VAR(2, 1) = 1.1e-6;
  J.Arrays.VAR(3, 1) = 0.0;
  J.Arrays.Y(2, 1) = 7.0;
  setup::Fix_Zero_Variance_Points(J);
  EXPECT_EQ(J.Arrays.VAR(1, 1), 1.0e6);
  EXPECT_EQ(J.Arrays.Y(1, 1), 1.0);
  EXPECT_EQ(J.Arrays.VAR(2, 1), 1.1e-6);
  EXPECT_EQ(J.Arrays.Y(2, 1), 7.0);
  EXPECT_EQ(J.Arrays.VAR(3, 1), 1.0e6);
}

TEST_F(Setup_Job, PointsReflectionsAndObservationsAgainstTheCapacity) {
  auto& J = job::Current();
  // Points + reflections + integrated observations = MaxPOINT - 1 passes, = MaxPOINT stops; a
  // calculated pattern is checked as well.
  struct Case {
    int job, reflections, observations, points;
    bool stops;
  };
  const Case cases[] = {
      {0, 100, 0, 4096 - 100 - 1, false}, {0, 100, 0, 4096 - 100, true},
      {0, 100, 20, 4096 - 120 - 1, false}, {0, 100, 20, 4096 - 120, true},
      {2, 100, 0, 4096 - 100, true},
  };
  for (const Case& c : cases) {
    J.Control.Job(1) = c.job;
    J.Control.Phase_Refl_Count(1, 1) = c.reflections;
    J.Reflections.Int_Stats(1, 1).NREF_INT = c.observations;
    J.Control.NPTS(1) = c.points;
    EXPECT_EQ(stop_of([&] { setup::Check_Capacities(J); }), c.stops ? " Too many reflections or too many points! " : "")
        << c.job << " " << c.observations << " " << c.points;
  }
  J.Control.Job(1) = 0;
  J.Reflections.Int_Stats(1, 1).NREF_INT = 0;
}

TEST_F(Setup_Job, CalculationModes) {
  auto& J = job::Current();
  J.Control.Opt = false;
  setup::Set_Calculation_Modes(job::Current());
  EXPECT_EQ(J.Control.Calc_Mode(1), 0);
  EXPECT_TRUE(has_line(" => No optimization for routine tasks"));
  J.Control.Opt = true;
  J.Control.Nph = 2;
  J.Control.Contrib(2, 1) = 1;
  J.Control.Phase_Npr(2, 1) = 7;
  J.Control.Jtyp(2, 1) = 0;
  setup::Set_Calculation_Modes(job::Current());
  EXPECT_EQ(J.Control.Calc_Mode(1), 10);
  EXPECT_EQ(J.Setup.Phase_Calc_Mode(1), 5);
  EXPECT_TRUE(has_line(" => Calculation mode for patter#:   1  CM_PSEUDO_VOIGT"));
  J.Control.Phase_Npr(2, 1) = 5;
  setup::Set_Calculation_Modes(job::Current());
  EXPECT_EQ(J.Control.Calc_Mode(1), 0);
  // A pattern in which no phase takes part: the offset of profile function 7 alone.
  J.Control.Contrib(1, 1) = 0;
  J.Control.Contrib(2, 1) = 0;
  J.Control.Nph = 2;
  J.Control.Pattern_Count = 1;
  Select_Calculation_Modes(J);
  EXPECT_EQ(J.Control.Calc_Mode(1), 10);
}

TEST_F(Setup_Job, AnnealingListingNamesTheCoefficientsThatMaySwitch) {
  auto& J = job::Current();
  J.Control.Cry = 3;
  J.Control.Var_Real_Imag = 2;
  J.Reader.Real_Imag_Switch = {3, 5};
  setup::Write_Parameter_Limits(J);
  EXPECT_TRUE(has_line(" => Coefficients allowed to switch Real/Imaginary:       3       5"));
  J.Control.Var_Real_Imag = 0;
}

TEST_F(Setup_Job, SymbolicNamesShowTheCellAsLengths) {
  auto& J = job::Current();
  J.Control.Phase_Pattern_Params.Num(1, 6, 1) = 1;   // a
  J.Control.Phase_Pattern_Params.Num(1, 8, 1) = 2;   // c
  J.Control.Phase_Pattern_Params.Code(1, 6, 1) = 1.0;
  J.Control.Phase_Pattern_Params.Code(1, 8, 1) = 1.0;
  J.Codes.Codes_Decoded = true;
  J.Control.Refined_Count = 2;
  setup::Write_Parameter_Names(J);
  EXPECT_EQ(J.Arrays.VALX(1), 8.4804);
  EXPECT_EQ(J.Arrays.VALX(2), 6.9632);
  const std::string l = listing();
  EXPECT_NE(l.find("      ->  Parameter number    1   -> Symbolic Name: "), std::string::npos);
  // A search run keeps the part of a name before "_ph1", right-justified in eight characters.
  for (const auto& [cry, name] : {std::pair{0, "Cell_A_ph1_pat1"}, std::pair{3, "  Cell_A"}, std::pair{-2, "  Cell_A"}}) {
    J.Control.Cry = cry;
    setup::Write_Parameter_Names(J);
    EXPECT_EQ(fixfmt::trimmed(J.Arrays.NAMPAR(1)), name) << cry;
    const std::string want = "      ->  Parameter number    1   -> Symbolic Name: " + fixfmt::A(name, 20) + fixfmt::G(8.4804, 18, 8);
    EXPECT_TRUE(has_line(std::string(fixfmt::trim_right(want)))) << cry;
  }
  J.Control.Cry = 0;
}

// Limits are listed as read; those of cell parameters then again as the limits of their metric
// coefficients (orthorhombic a: 1/a^2), one line for each place that carries the number.
TEST_F(Setup_Job, LimitsListedAsReadThenAsMetricLimits) {
  auto& J = job::Current();
  J.Control.Nre = 2;
  J.Arrays.ILI(1) = 1, J.Arrays.ILI(2) = 2;
  J.Arrays.VLIM1(1) = 8.4, J.Arrays.VLIM2(1) = 8.6, J.Arrays.DVX(1) = 0.01, J.Arrays.JPOUT(1) = 0;
  J.Arrays.VLIM1(2) = 0.1, J.Arrays.VLIM2(2) = 0.3, J.Arrays.DVX(2) = 0.02, J.Arrays.JPOUT(2) = 1;
  J.Control.Phase_Pattern_Params.Num(1, 6, 1) = 1;
  setup::Write_Parameter_Limits(J);
  EXPECT_TRUE(has_line("  -> Parameter no.:    1 Limits:     8.4000    8.6000 Step for SA & BoundaryCond:     0.0100    0"));
  EXPECT_TRUE(has_line("  -> Parameter no.:    2 Limits:     0.1000    0.3000 Step for SA & BoundaryCond:     0.0200    1"));
  EXPECT_TRUE(has_line("  -> Modified internal limit for cell parameter no.:    1 Limits:      0.01352     0.01417"));
  EXPECT_EQ(count_lines("Modified internal limit"), 1);
}

// The settings of a search by run mode: the scale-factor line of a Monte-Carlo search only when
// the scale is computed, of an annealing run in both forms; other modes list nothing.
TEST_F(Setup_Job, SearchSettingsByRunMode) {
  auto& J = job::Current();
  J.Control.Nre = 0;
  J.Control.NCyclM = 500, J.Control.Num_Ref = 40, J.Control.Nsolu = 3;
  struct Row {
    int cry, nscalef;
    const char* line;  // a line that must be there ("" none)
    int scale_lines;
  };
  for (const Row& r : std::vector<Row>{
           {2, 0, "  => A number of     500 random configurations will be tested on   40 observations", 0},
           {2, 1, "     The scale factor will be calculated automatically", 1},
           {3, 0, "     The scale factor is fixed (or in the parameter set)", 1},
           {3, 1, "  => A number of     500 cycles/temperature will be performed on   40 observations", 1},
           {-2, 1, "", 0},
           {-3, 1, "", 0}}) {
    SCOPED_TRACE(r.cry);
    file_units::close(Unit::Listing);
    file_units::open(Unit::Listing, (scratch_.path() / "job.out").string(), file_units::Mode::Write);
    J.Control.Cry = r.cry, J.Control.Nscalef = r.nscalef;
    setup::Write_Parameter_Limits(J);
    if (r.line[0] != 0) EXPECT_TRUE(has_line(r.line));
    else EXPECT_EQ(listing(), "");
    EXPECT_EQ(count_lines("The scale factor"), r.scale_lines);
  }
  J.Control.Cry = 0;
}

// A calculated job runs every stage and ends after the end of the preliminary calculations.
class Frame : public Setup_Job {
 protected:
  void SetUp() override {
    auto& J = job::Current();
    Setup_Job::SetUp();
    J.Control.Job(1) = 2;
    J.Control.Jtyp(1, 1) = 2;
    J.Control.Contrib(1, 1) = 0;  // no reflections to generate here
    J.Control.Thmin(1) = 10.0;
    J.Control.Thmax(1) = 20.0;
    J.Control.Step(1) = 0.5;
    J.Control.Nba(1) = 3;
    J.Control.Nba_Sign(1) = 1;
    for (int k = 1; k <= 3; ++k) {
      J.Control.Bkg_Pos(k, 1) = 10.0 + 5.0 * (k - 1);
      J.Control.Pattern_Params.Value(Slot_Background + k, 1) = 100.0;
      J.Control.Pattern_Params.Code(Slot_Background + k, 1) = 10.0 * k + 1.0;
    }
    J.Control.Refined_Count = 3;
  }
};

TEST_F(Frame, StagesRunInTheirOrder) {
  auto& J = job::Current();
  EXPECT_EQ(stop_of([] { Set_Run_Conditions(job::Current()); }), "");
  const std::vector<std::string> heads = {
      " => DAT file code: pbso4.dat",
      " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  1",
      " ==> INPUT/OUTPUT OPTIONS:",
      " => Number of cycles:    1",
      " => Number of Least-Squares parameters varied:     3",
      " =>------->  PATTERN number:  1",
      " => Phase  No. 1",
      " =>-------> Data for PHASE: 1",
      "      SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:",
  };
  const std::vector<std::string> lines = listing_lines();
  std::size_t at = 0;
  for (const std::string& h : heads) {
    while (at < lines.size() && lines[at].compare(0, h.size(), h) != 0) ++at;
    EXPECT_LT(at, lines.size()) << "missing or out of order: " << h;
  }
  EXPECT_TRUE(console_.has_line(" => End of preliminary calculations !"));
  EXPECT_EQ(J.Control.NPTS(1), 21);
  EXPECT_EQ(J.Arrays.BK(5, 1), 100.0);
  EXPECT_EQ(J.Setup.Anom_Index(1), 3);
  // Calculated jobs end before the closing checks: no calculation-mode line.
  EXPECT_EQ(listing().find("optimization"), std::string::npos);
}

// The set-up fixes a refined height inside an excluded region and leaves the other numbers as
// they are: the number it carried is a hole, which the closing check stops on.
TEST_F(Frame, HeightFixedInAnExcludedRegionLeavesAHole) {
  auto& J = job::Current();
  J.Control.Nex(1) = 1;
  J.Control.LowT(1, 1) = 14.0;
  J.Control.HighT(1, 1) = 16.0;  // holds point 2, parameter 2
  EXPECT_EQ(stop_of([] { Set_Run_Conditions(job::Current()); }), "");  // calculated: no closing checks
  EXPECT_EQ(J.Control.Pattern_Params.Num(Slot_Background + 2, 1), 0);
  EXPECT_EQ(J.Control.Refined_Count, 3);
  EXPECT_EQ(J.Control.Pattern_Params.Num(Slot_Background + 1, 1), 1);
  EXPECT_EQ(J.Control.Pattern_Params.Num(Slot_Background + 3, 1), 3);
  EXPECT_EQ(stop_of([&] { setup::Check_Normal_Matrix(J); }), " Hole(s) in the Normal Matrix ");
  EXPECT_TRUE(console_.has_line(Message_Num_Line(J, " => Hole in the matrix!, missing element:", 2, 0.0, 1)));
}

TEST_F(Frame, BadCodeEndsTheSetUpWithTheCodeError) {
  auto& J = job::Current();
  J.Control.Pattern_Params.Code(Slot_Zero, 1) = 10.0 * 61 + 1.0;  // above MaxPARAM 60
  EXPECT_EQ(stop_of([] { Set_Run_Conditions(job::Current()); }), "");
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
  EXPECT_FALSE(console_.has_line(" => End of preliminary calculations !"));
  EXPECT_EQ(listing().find("CONDITIONS OF THIS RUN"), std::string::npos);
}

}  // namespace
}  // namespace tavrel
