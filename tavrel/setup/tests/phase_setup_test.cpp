// Phase stages of the set-up on the PbSO4-like job: site multiplicities, occupations, chemical
// content, ATZ and density, the listing lines a user checks.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "reflections/ksx_scattering_tables.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/setup/tests/setup_fixture.h"
#include "tavrel/structure_factors/multipole_form_factors.h"
#include "tavrel/structure_factors/scattering_tables.h"
#include "text/fixed_format.h"

namespace tavrel {
namespace {

using testing::PbSO4_Cell;
using testing::Setup_Job;

TEST_F(Setup_Job, AtomTableGivesSiteMultiplicitiesAndFullOccupations) {
  auto& J = job::Current();
  setup::Write_Atom_Table(J, 1);
  const int mult[5] = {4, 4, 4, 4, 8};
  for (int a = 1; a <= 5; ++a) {
    EXPECT_EQ(J.Control.Atom_Mult(a), mult[a - 1]) << J.Control.Atom_Label(a);
    EXPECT_NEAR(J.Setup.Occ_Ratio(a), 1.0, 1e-12) << J.Control.Atom_Label(a);
  }
  EXPECT_NEAR(J.Setup.Occ_Scale(1), 1.0, 1e-12);
  EXPECT_TRUE(has_line(" Pb     PB                 0.18790   0.25000   0.16730   1.40000   0.50000"
                       "           0    0    0    4"));
}

TEST_F(Setup_Job, ChemicalContentAtzAndDensityOfPbSO4) {
  auto& J = job::Current();
  setup::Write_Atom_Table(J, 1);
  double pb = 0, s = 0, o = 0;
  KSX_Scattering_Tables::Lookup_Chem_Weight("PB", pb);
  KSX_Scattering_Tables::Lookup_Chem_Weight("S ", s);
  KSX_Scattering_Tables::Lookup_Chem_Weight("O ", o);
  ASSERT_GT(pb * s * o, 0.0);
  const double mass = 4.0 * (pb + s + 4.0 * o);  // Z = 4 formula units PbSO4
  const double volume = PbSO4_Cell[0] * PbSO4_Cell[1] * PbSO4_Cell[2];
  const double rho = mass * 1.66058 / volume;
  EXPECT_NEAR(rho, 6.32, 0.02);
  EXPECT_NEAR(J.Control.ATZ(1), mass, 1e-9);
  EXPECT_TRUE(has_line(" => The suggested value of ATZ is" + fixfmt::F(mass, 14, 2)));
  EXPECT_TRUE(has_line(" => The density (volumic mass) of the compound is: " + fixfmt::F(rho, 8, 3) + " g/cm3"));
  EXPECT_TRUE(has_line(" => The density (volumic mass) of phase 1 is: " + fixfmt::F(rho, 8, 3) + " g/cm3", Unit::Summary));
  EXPECT_TRUE(has_line("       4.0000 PB   +   4.0000 S    +   4.0000 O    +   4.0000 O    +   8.0000 O"));
  EXPECT_TRUE(has_line("      -> Atom: PB  ,  Chemical element: PB  Atomic Mass: " + fixfmt::F(pb, 10, 4)));
}

TEST_F(Setup_Job, LayeredPhaseCoordinatesBecomeCellFractions) {
  auto& J = job::Current();
  J.Reflections.Layer_Axis(1) = 3;
  const double z[5] = {J.Control.Atom_Params.Value(1, 3), J.Control.Atom_Params.Value(2, 3), J.Control.Atom_Params.Value(3, 3),
                       J.Control.Atom_Params.Value(4, 3), J.Control.Atom_Params.Value(5, 3)};
  for (int a = 1; a <= 5; ++a) J.Control.Atom_Params.Value(a, 3) = z[a - 1] * PbSO4_Cell[2];
  setup::Write_Atom_Table(J, 1);
  for (int a = 1; a <= 5; ++a) EXPECT_NEAR(J.Control.Atom_Params.Value(a, 3), z[a - 1], 1e-12) << J.Control.Atom_Label(a);
  EXPECT_NEAR(J.Control.Atom_Params.Value(1, 1), 0.1879, 1e-12);  // the other axes stay
  // Profile matching lists its atoms without a chemical content: they stay as read, and the
  // control-file writer leaves them so too.
  J.Control.Phase_Flags(1).Jbt = 2;
  for (int a = 1; a <= 5; ++a) J.Control.Atom_Params.Value(a, 3) = z[a - 1] * PbSO4_Cell[2];
  setup::Write_Atom_Table(J, 1);
  for (int a = 1; a <= 5; ++a) EXPECT_NEAR(J.Control.Atom_Params.Value(a, 3), z[a - 1] * PbSO4_Cell[2], 1e-12);
  EXPECT_EQ(setup::Layer_Coordinate_Slot(J, 1, 1), 0);
  J.Control.Phase_Flags(1).Jbt = 0;
  J.Reflections.Layer_Axis(1) = 0;
}

TEST_F(Setup_Job, OccupationScaleRulesOfTheFirstSite) {
  auto& J = job::Current();
  struct Case {
    double occ1, occ2, x2;  // occupancy factors of atoms 1 and 2, x of atom 2
    double atz_given;
    double scale;
    double atz;  // expected ATZ after the set-up (< 0: the computed one)
  };
  const Case cases[] = {
      {0.6, 0.6, 0.0633, 0.0, 1.2, -1},   // all ratios 1.2: m/M multiplied by 1.2
      {0.3, 0.2, 0.1879, 0.0, 1.0, -1},   // atoms 1 and 2 share a site: 0.6 + 0.4
      {0.0, 0.5, 0.0633, 0.0, 1.0, -1},   // empty first site: no division by zero
      {0.5, 0.5, 0.0633, 2.0, 1.0, 2.0},  // ATZ given as 2.0 stays
  };
  for (const Case& c : cases) {
    SetUp();
    J.Control.Atom_Params.Value(1, 5) = c.occ1;
    J.Control.Atom_Params.Value(2, 5) = c.occ2;
    J.Control.Atom_Params.Value(2, 1) = c.x2;
    J.Control.Atom_Params.Value(2, 2) = 0.25;
    if (c.x2 == 0.1879) J.Control.Atom_Params.Value(2, 3) = 0.1673;
    if (c.occ1 == 0.6) {
      for (int a = 3; a <= 4; ++a) J.Control.Atom_Params.Value(a, 5) = 0.6;
      J.Control.Atom_Params.Value(5, 5) = 1.2;
    }
    J.Control.ATZ(1) = c.atz_given;
    setup::Write_Atom_Table(J, 1);
    EXPECT_NEAR(J.Setup.Occ_Scale(1), c.scale, 1e-12) << c.occ1;
    EXPECT_TRUE(std::isfinite(J.Control.ATZ(1)));
    if (c.atz > 0) {
      EXPECT_EQ(J.Control.ATZ(1), c.atz);
    }
    if (c.occ1 == 0.6) {
      EXPECT_TRUE(has_line("    The given occupation factors have been obtained mutiplying m/M by   1.2000"));
      for (int a = 1; a <= 5; ++a) EXPECT_NEAR(J.Setup.Occ_Ratio(a), 1.0, 1e-12);
    }
    TearDown();
  }
}

TEST_F(Setup_Job, PhaseConditionsAndSymmetryListing) {
  setup::Write_Phase_Conditions(job::Current(), 1);
  EXPECT_EQ(job::Current().Control.Phase_Flags(1).Laue, 3);  // mmm
  EXPECT_TRUE(has_line(" => Number of atoms:    5"));
  EXPECT_TRUE(has_line(" -> The multiplicity of the general position is:   8"));
}

// A magnetic phase holds its number of moment restraints in Mom (Ang is 0 for it).
TEST_F(Setup_Job, MagneticPhaseListsItsMomentRestraints) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).Jbt = 1;
  J.Control.Phase_Flags(1).Mom = 2;
  J.Control.Phase_Flags(1).Ang = 0;
  setup::Write_Phase_Conditions(J, 1);
  EXPECT_TRUE(has_line(" => Number of magnetic moment constraints:    2"));
}

// The matrix of multiple-cell coordinates follows the atom table of every structure type.
TEST_F(Setup_Job, MultipleCellMatrixFollowsEveryAtomTable) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).Jdi = 2;
  for (int i = 1; i <= 3; ++i) J.Reader.Cell_Transform(1, i, i) = 2.0;
  for (int jbt : {0, 1, 4, 10}) {
    SCOPED_TRACE(jbt);
    J.Control.Phase_Flags(1).Jbt = jbt;
    const std::size_t before = listing_lines().size();
    setup::Write_Atom_Table(J, 1);
    const std::vector<std::string> lines = listing_lines();
    const auto at = std::find(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
                              " => Transformation Matrix for Multiple Cell coordinate calculations: ");
    ASSERT_NE(at, lines.end());
    ASSERT_LT(at + 2, lines.end());
    EXPECT_EQ(*(at + 2), "   2.0   0.0   0.0 0.00000");
  }
  J.Control.Phase_Flags(1).Jbt = 0;
  J.Control.Phase_Flags(1).Jdi = 0;
}

TEST_F(Setup_Job, CentreAwayFromTheOriginKeepsCenAtLeastOne) {
  set_phase("P n n n", {10.0, 11.0, 12.0}, {90.0, 90.0, 90.0});
  setup::Write_Phase_Conditions(job::Current(), 1);
  EXPECT_GE(job::Current().Control.Phase_Flags(1).Cen, 1);
}

TEST_F(Setup_Job, UnknownSpaceGroupStops) {
  auto& J = job::Current();
  J.Control.Phase_Space_Groups(1).Number = 0;
  J.Control.Spg_Symbol(1) = "X 9 9";
  EXPECT_EQ(stop_of([&] { setup::Write_Phase_Conditions(J, 1); }),
            " Space Group Symbol X 9 9 is illegal: reflections cannot be generated!");
}

TEST_F(Setup_Job, ProfileBlockListsCellAndVolumeAndFixesScaleOfProfileMatching) {
  auto& J = job::Current();
  setup::Write_Phase_Profile(J, 1);
  EXPECT_NEAR(J.Setup.Phase_Cell_Volume(1, 1), PbSO4_Cell[0] * PbSO4_Cell[1] * PbSO4_Cell[2], 1e-9);
  EXPECT_TRUE(has_line(" => Direct cell parameters:    8.4804   5.3988   6.9632  90.0000  90.0000  90.0000"));
  EXPECT_TRUE(has_line(" => Cell constraints according to Laue symmetry: mmm"));
  J.Control.Phase_Flags(1).Jbt = 2;
  J.Control.Phase_Pattern_Params.Code(1, Slot_Scale, 1) = 11.0;
  setup::Write_Phase_Profile(J, 1);
  EXPECT_EQ(J.Control.Phase_Pattern_Params.Code(1, Slot_Scale, 1), 0.0);
}

// A phase in two patterns: a profile block and the Laue line in each, the metric report of the
// cell once; a pattern it does not contribute to gets nothing, not even a volume.
TEST_F(Setup_Job, CellReportOnceForAPhaseInSeveralPatterns) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 3;
  for (int p = 2; p <= 3; ++p)
    for (int k = 1; k <= 6; ++k) J.Control.Cell_Constants(1, k, p) = J.Control.Cell_Constants(1, k, 1);
  J.Control.Contrib(1, 2) = 1;
  J.Control.Contrib(1, 3) = 0;
  J.Control.Phase_Npr(1, 2) = 7;
  J.Setup.Phase_Cell_Volume(1, 3) = -1.0;
  setup::Write_Phase_Profile(J, 1);
  EXPECT_EQ(count_lines(" =>-------> PROFILE PARAMETERS FOR PATTERN:"), 2);
  EXPECT_EQ(count_lines(" => Cell constraints according to Laue symmetry: mmm"), 2);
  EXPECT_EQ(count_lines("        Metric information:"), 1);
  EXPECT_FALSE(has_line(" =>-------> PROFILE PARAMETERS FOR PATTERN:  3"));
  EXPECT_NEAR(J.Setup.Phase_Cell_Volume(1, 2), PbSO4_Cell[0] * PbSO4_Cell[1] * PbSO4_Cell[2], 1e-9);
  EXPECT_EQ(J.Setup.Phase_Cell_Volume(1, 3), -1.0);
}

// The shift model of the phase: its description, parameters, axis and conditions by ModS, and
// the count of conditions with no hkl multiplier.
TEST_F(Setup_Job, ShiftModelTextsByModel) {
  auto& J = job::Current();
  struct Row {
    int mods;
    const char* first;        // the line after the model number ("" none)
    int axis, conditions, sorry;
  };
  const std::vector<Row> rows = {
      {0, "", 0, 0, 0},
      {1, " => Uniaxial shifts along a direction [S1,S2,S3] ", 1, 0, 0},
      {-1, " => Uniaxial shifts along a direction [S1,S2,S3] ", 1, 0, 0},
      {2, " =>  Shift of Bragg reflections of the form (Ishif= 2): ", 0, 0, 0},
      {-2, " =>  Shifts of Bragg reflections according to the expressions: ", 0, 2, 0},
      {-10, " =>  Shifts of Bragg reflections according to the expressions: ", 0, 10, 0},
      {3, " ==> Sorry, no shift model available!   3", 0, 0, 1},
      {-102, " =>  Shifts of Bragg reflections according to the expressions: ", 0, 10, 0},
  };
  for (int i = 1; i <= 10; ++i) J.Reader.Shift_Conditions(1, i, 1) = i == 2 ? 0 : 1;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mods);
    file_units::close(Unit::Listing);
    file_units::open(Unit::Listing, (scratch_.path() / "job.out").string(), file_units::Mode::Write);
    J.Control.ModS(1) = r.mods;
    J.Setup.Zero_Multiplier_Shifts(1) = 7;
    setup::Write_Phase_Profile(J, 1);
    const std::string head = " => The " + fixfmt::I(r.mods, 2) + "th model for hkl-dependent Shift is used";
    EXPECT_EQ(count_lines(head), r.mods == 0 ? 0 : 1);
    EXPECT_EQ(count_lines(" => Shift parameters: "), r.mods == 0 ? 0 : 1);
    if (r.first[0] != 0) {
      EXPECT_TRUE(has_line(std::string(fixfmt::trim_right(r.first))));
    }
    EXPECT_EQ(count_lines(" => Shift-cos(1) or Shift-sin(-1) axis: "), r.axis);
    EXPECT_EQ(count_lines("   Shift-param:"), r.conditions);
    EXPECT_EQ(count_lines("Sorry"), r.sorry);
    // Condition 2 has no multiplier of h, k or l.
    EXPECT_EQ(J.Setup.Zero_Multiplier_Shifts(1), r.conditions >= 2 ? 1 : 7);
  }
}

// Propagation vectors of the phase: in a list augmented with [-K] the second half drops a
// vector equivalent to its own negative ((1/2, 0, 0) in a P lattice); a plain list drops none.
TEST_F(Setup_Job, PropagationVectorsAndTheRedundantMinusK) {
  auto& J = job::Current();
  struct Row {
    int n;
    const char* mark;
    std::vector<int> used;
    const char* count_line;
  };
  const std::vector<Row> rows = {
      {3, "Y", {1, 0, 0}, " => Number of propagation vectors [K]+[-K] =   3 -> The effective number may be lower if some Ks are equivalent to -K"},
      {1, "Y", {0}, " => Number of propagation vectors [K]+[-K] =   1 -> The effective number may be lower if some Ks are equivalent to -K"},
      {2, "N", {1, 1}, " => Number of propagation vectors [K] =   2"},
      {0, "Y", {}, ""},
  };
  auto& V = J.Control.Prop_Vectors;
  for (int j = 1; j <= 3; ++j) {
    V.Value(1, j, 1) = 0.5;
    V.Value(2, j, 1) = V.Value(3, j, 1) = 0.0;
  }
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.n << r.mark);
    file_units::close(Unit::Listing);
    file_units::open(Unit::Listing, (scratch_.path() / "job.out").string(), file_units::Mode::Write);
    J.Control.Phase_Flags(1).Nvk = r.n;
    J.Control.Minus_K_Flag(1) = r.mark;
    setup::Write_Propagation_Vectors(J, 1);
    if (r.n == 0) {
      EXPECT_EQ(listing(), "");
      continue;
    }
    EXPECT_TRUE(has_line(r.count_line));
    EXPECT_EQ(has_line(" => The list of [K] vectors has been augmented with [-K]"), r.mark[0] == 'Y');
    for (int j = 1; j <= r.n; ++j) {
      EXPECT_EQ(J.Setup.Vector_Used(j, 1), r.used[static_cast<std::size_t>(j - 1)]) << j;
      EXPECT_EQ(J.Setup.KmK_Flag(j, 1), 1) << j;
      EXPECT_TRUE(has_line(" => Vector [K]: " + fixfmt::I(j, 3) + "  0.5000  0.0000  0.0000" +
                           (r.used[static_cast<std::size_t>(j - 1)] ? "" : " -> Not used (eq. to a previous k-vector)")));
    }
  }
}

// A time-of-flight bank with a cylinder absorption model gets the coefficients of its
// sin(theta), half of parameter 9 (2 sin(theta) = 1: c1 = 1.7133 - 0.0368 / 4, c3 = 1.697653);
// other models and 2theta patterns leave them alone.
TEST_F(Setup_Job, TimeOfFlightBankGetsItsCylinderAbsorptionCoefficients) {
  auto& J = job::Current();
  struct Row {
    int uni, iabscor, npr;
    bool filled;
  };
  for (const Row& r : std::vector<Row>{{1, 2, 9, true}, {1, 4, 10, true}, {1, 2, 7, true}, {1, 1, 9, false}, {1, 3, 9, false}, {0, 2, 7, false}}) {
    SCOPED_TRACE(::testing::Message() << "Uni " << r.uni << " Iabscor " << r.iabscor << " Npr " << r.npr);
    Init_Reflection_Lists(J);
    J.Control.Uni(1) = r.uni;
    J.Control.Iabscor(1) = r.iabscor;
    J.Control.Phase_Npr(1, 1) = r.npr;
    J.Control.Pattern_Params.Value(Slot_Lambda, 1) = 1.0;
    setup::Write_Phase_Profile(J, 1);
    EXPECT_NEAR(J.Reflections.Absorption_Coeffs(1, 1), r.filled ? 1.7041 : 0.0, 1e-12);
    EXPECT_NEAR(J.Reflections.Absorption_Coeffs(3, 1), r.filled ? 1.697653 : 0.0, 1e-12);
    EXPECT_NEAR(J.Reflections.Absorption_Coeffs(9, 1), r.filled ? 1.0942634944758978 : 0.0, 1e-12);
  }
}

// The reflection range of a pattern within its measured range 10..120: limits closer than
// 1.2 (upper minus lower, so also reversed ones) take the measured range, the others are
// clamped into it.
TEST_F(Setup_Job, ReflectionRangeWithinTheMeasuredRange) {
  auto& J = job::Current();
  J.Control.Irf(1, 1) = 0;
  J.Control.Pattern_Flag(1) = 0;
  J.Control.Phase_Flags(1).Jbt = 3;
  J.Control.Phase_Refl_Count(1, 1) = 0;
  J.Control.Thmin(1) = 10.0;
  J.Control.Thmax(1) = 120.0;
  struct Row {
    double th1, th2, want1, want2;
  };
  for (const Row& r : std::vector<Row>{{0.0, 0.0, 10.0, 120.0},
                                       {10.0, 10.5, 10.0, 120.0},
                                       {100.0, 10.0, 10.0, 120.0},
                                       {20.0, 80.0, 20.0, 80.0},
                                       {5.0, 130.0, 10.0, 120.0},
                                       {-3.0, 90.0, 10.0, 90.0}}) {
    SCOPED_TRACE(::testing::Message() << r.th1 << " " << r.th2);
    J.Control.X_Limit_1(1) = r.th1;
    J.Control.X_Limit_2(1) = r.th2;
    setup::Prepare_Phase_Reflections(J, 1);
    EXPECT_EQ(J.Control.X_Limit_1(1), r.want1);
    EXPECT_EQ(J.Control.X_Limit_2(1), r.want2);
  }
}

TEST_F(Setup_Job, ReflectionsOfThePhaseGetMultiplicityInTheirLorentzFactor) {
  auto& J = job::Current();
  // The reflections as the generator leaves them: 3 of phase 1.
  J.Control.Irf(1, 1) = 0;
  J.Control.Pattern_Flag(1) = 0;  // no generation for a pattern not in use; the rest still runs
  J.Control.Phase_Flags(1).Jbt = 3;  // no scattering tables
  J.Control.Phase_Refl_Count(1, 1) = 3;
  for (int r = 1; r <= 3; ++r) {
    J.Arrays.REFS(r, 3, 1) = 2.0;
    J.Arrays.MLT(r, 1) = 2 * r;
  }
  J.Control.Thmin(1) = 10.0;
  J.Control.Thmax(1) = 120.0;
  J.Control.Nex(1) = 1;
  J.Control.LowT(1, 1) = 0.0;
  J.Control.HighT(1, 1) = 12.0;
  J.Control.X_Limit_1(1) = 10.0;
  J.Control.X_Limit_2(1) = 10.5;
  J.Control.Ls1(1) = 1;
  J.Arrays.IREFS(1, 1) = 2 * (1 << 24) + 128 * (1 << 16) + 128 * (1 << 8) + 133;
  setup::Prepare_Phase_Reflections(J, 1);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(J.Arrays.REFS(r, 3, 1), 4.0 * r);
  EXPECT_EQ(J.Control.X_Limit_1(1), 12.0);
  EXPECT_EQ(J.Control.X_Limit_2(1), 120.0);
  const std::string l = listing();
  EXPECT_NE(l.find("    1   2      0   0   5     2"), std::string::npos);
  EXPECT_EQ(stop_of([] {
              job::Current().Control.Irf(1, 1) = 7;
              setup::Prepare_Phase_Reflections(job::Current(), 1);
            }),
            " Illegal IRF value ");
}

// The reflection table: headers every 60 numbers of the pattern's combined list, identifiers
// decoded whatever their sign and higher bits, the stored position and widths as they stand.
TEST_F(Setup_Job, ReflectionTableOfPhasesInTheCombinedList) {
  auto& J = job::Current();
  J.Control.Uni(1) = 1;  // time of flight: the stored values all the same
  J.Control.Phase_Npr(1, 1) = 9;
  J.Control.Phase_Npr(2, 1) = 7;
  J.Control.Phase_Flags(1).Nvk = 0;
  J.Control.Phase_Flags(2).Nvk = 0;
  const int id = 2 * (1 << 24) + 128 * (1 << 16) + 128 * (1 << 8) + 133;
  for (int r = 1; r <= 80; ++r) {
    J.Arrays.IREFS(r, 1) = r == 2 ? -id : r == 3 ? id + (1 << 27) : id;
    J.Arrays.MLT(r, 1) = 2;
    J.Arrays.REFS(r, 2, 1) = 1000.0 + r;
    J.Arrays.REFS(r, 4, 1) = 2.0;
    J.Arrays.HALFG(r, 1) = 4.0;
  }
  J.Control.Pattern_Params.Value(3, 1) = 1.0;  // a shift term that the plot files add
  setup::Write_Reflection_List(J, 1, 1, 1, 50);
  setup::Write_Reflection_List(J, 1, 2, 51, 80);
  setup::Write_Reflection_List(J, 1, 2, 81, 80);  // a phase without reflections writes nothing
  const std::vector<std::string> l = listing_lines();
  std::vector<std::size_t> heads;
  for (std::size_t i = 0; i < l.size(); ++i)
    if (l[i].rfind("1No.  Code", 0) == 0) heads.push_back(i);
  ASSERT_EQ(heads.size(), 2u) << listing();
  EXPECT_EQ(l[heads[0]], "1No.  Code    H   K   L   Mult       Hw     2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta");
  EXPECT_EQ(l[heads[1]], "1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor       HWL       HWG     ETA ");
  EXPECT_EQ(l[heads[0] + 1], "");
  ASSERT_GE(l.size(), heads[0] + 5);
  for (int r = 1; r <= 3; ++r)
    EXPECT_EQ(l[heads[0] + 1 + static_cast<std::size_t>(r)].substr(0, 30), "    " + std::to_string(r) + "   2      0   0   5     2");
  // Rows 51 to 60 of the second phase come before the second header, which stands before 61.
  EXPECT_EQ(l[heads[1] - 1].substr(0, 5), "   60");
  EXPECT_EQ(l[heads[1] + 2].substr(0, 5), "   61");
  EXPECT_NE(l[heads[1] + 2].find("    1061.000"), std::string::npos);
  EXPECT_NE(l[heads[1] + 2].find("   4.000"), std::string::npos);
}

// X-ray intensities (|Irf| = 4) take f' and f'' of the wavelength of their own data line,
// whatever the pattern's wavelength (Cu here): Mo and Cr against the library's table. A
// simulation (Cry = 4) does so whatever its Irf; a Laue pattern's phase has no wavelength of its
// own (0) and takes Ag, below all the table's wavelengths.
TEST_F(Setup_Job, IntegratedXrayDataTakeAnomalousTermsAtTheirOwnWavelength) {
  auto& J = job::Current();
  const struct {
    int cry, irf, uni;
    double lambda;
    int column;
  } cases[] = {{4, 4, 0, 0.7093, 4}, {4, 4, 0, 2.2896, 1}, {4, 4, 0, 1.5406, 3}, {4, 0, 0, 0.7093, 4}, {0, 4, 10, 0.0, 5}};
  KSX_Scattering_Tables::Init_Anomalous_Table();
  const auto& pb = (*KSX_Scattering_Tables::Anomalous_Table)[82 - 1];
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Cry " << c.cry << " Irf " << c.irf << " Uni " << c.uni << " lambda " << c.lambda);
    J.Control.Cry = c.cry;
    J.Control.Job(1) = 2;
    J.Control.Irf(1, 1) = c.irf;
    J.Control.Uni(1) = c.uni;
    J.Control.Jtyp(1, 1) = 0;
    J.Control.Phase_Flags(1).Jbt = 0;
    J.Control.Lambda1(1) = 1.54056;
    J.Setup.Anom_Index(1) = 3;
    J.Control.Thmin(1) = 5.0;
    J.Control.Thmax(1) = 30.0;
    J.Reader.SX_Lambda = c.lambda;
    J.Reflections.Int_Stats(1, 1).Lambda = c.lambda;
    J.Cycle.Laue_Files_Read(1) = 1;  // the Laue pattern's files count as read: no file here
    setup::Prepare_Phase_Reflections(J, 1);
    const int k = J.Structure.Atom_Species(1, 1, 1);
    ASSERT_GT(k, 0);
    EXPECT_NEAR(J.Structure.Dfp(k, 1), pb.f_prime[c.column - 1], 1e-6);
    EXPECT_NEAR(J.Structure.Dfpp(k, 1), pb.f_double_prime[c.column - 1], 1e-6);
  }
  J.Control.Cry = 0;
  J.Control.Uni(1) = 0;
}

// A simulation of integrated data (Cry = 4) builds the phase's single-crystal list for every
// pattern the phase contributes to, always on pattern 1: once for a phase of pattern 2 alone,
// twice for a phase of both patterns.
TEST_F(Setup_Job, SimulatedListForEveryPatternOfThePhaseOnPatternOne) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 2;
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  J.Control.Cry = 4;
  J.Reader.SX_Lambda = 0.7093;
  for (const std::array<int, 3> c : {std::array<int, 3>{0, 1, 1}, std::array<int, 3>{1, 1, 2}}) {
    SCOPED_TRACE(::testing::Message() << "Contrib " << c[0] << " " << c[1]);
    for (int p = 1; p <= 2; ++p) {
      J.Control.Contrib(1, p) = c[static_cast<std::size_t>(p - 1)];
      J.Control.Irf(1, p) = 0;
      J.Control.Jtyp(1, p) = 0;
      J.Control.Thmin(p) = 5.0;
      J.Control.Thmax(p) = 30.0;
      J.Reflections.Int_Stats(1, p).NREF_INT = 0;
    }
    const int before = count_lines(" will be used to generate HKL for pattern#   1");
    setup::Prepare_Phase_Reflections(J, 1);
    EXPECT_EQ(count_lines(" will be used to generate HKL for pattern#   1") - before, c[2]);
    EXPECT_GT(J.Reflections.Int_Stats(1, 1).NREF_INT, 0);
    EXPECT_EQ(J.Reflections.Int_Stats(1, 2).NREF_INT, 0);
  }
  J.Control.Cry = 0;
}

// A phase whose intensities come from the user's reflection list (Irf = 2) has it read into
// the pattern's list, with the multiplicities then in the Lorentz factors; Irf = -2 and -3 name
// no line layout and are refused.
TEST_F(Setup_Job, ReflectionListsOfThePhaseAreReadFromItsFile) {
  auto& J = job::Current();
  J.Control.Irf(1, 1) = 2;
  J.Control.Phase_Flags(1).Jbt = 3;
  J.Control.Uni(1) = 0;
  J.Control.Lambda1(1) = 1.54056;
  J.Control.Lambda2(1) = 0.0;
  J.Control.Thmin(1) = 10.0;
  J.Control.Thmax(1) = 120.0;
  testing::write_file(scratch_.path() / "pbso4.hkl", "PbSO4 intensities\nheader\n 2 0 0 2 20.0\n 1 1 1 8 30.0\n");
  J.Control.Hkl_File(1, 1) = (scratch_.path() / "pbso4.hkl").string();
  setup::Prepare_Phase_Reflections(J, 1);
  ASSERT_EQ(J.Control.Phase_Refl_Count(1, 1), 2);
  EXPECT_TRUE(console_.has_line("    => Reading reflections for pattern:       1"));
  EXPECT_TRUE(console_.has_line(" =>                       Phase number:       1"));
  EXPECT_EQ(J.Arrays.MLT(1, 1), 2);
  EXPECT_EQ(J.Arrays.MLT(2, 1), 8);
  for (int irf : {-2, -3})
    EXPECT_EQ(stop_of([irf] {
                job::Current().Control.Irf(1, 1) = irf;
                setup::Prepare_Phase_Reflections(job::Current(), 1);
              }),
              " Reflection lists of phases with Irf = -2 or -3 cannot be read");
}


// The initial magnetic form factors of the multipolar and MPOL atoms are listed at
// sin(theta)/lambda = 0.01 .. 1.00, ten a line.
TEST_F(Setup_Job, InitialMagneticFormFactorsAreListed) {
  auto& J = job::Current();
  J.Control.Irf(1, 1) = 0;
  J.Control.Pattern_Flag(1) = 0;
  J.Control.Phase_Flags(1).Jbt = 3;
  J.Control.Phase_Flags(1).Nat = 2;
  J.Control.Atom_Typ(1) = "MPOL";
  J.Control.Atom_Label(1) = "Fe1";
  J.Structure.Atom_Species(1, 2, 1) = -2;
  for (int i = 1; i <= 28; ++i) J.Structure.Form_Values(i, 2, 1) = 0.0;
  J.Structure.Form_Values(7, 2, 1) = 1.0;  // <j0> = 1 at every s
  J.Control.Atom_Params.Value(1, 19) = 2.0;
  J.Control.Atom_Typ(2) = "DIPO";
  J.Control.Atom_Label(2) = "Cu1";
  J.Control.Atom_Spc(2) = 1;
  J.Control.Local_Frame_Count = 1;
  J.Control.Multipole_Frame_Lines(1) = Multipole_Frame_Line{};
  J.Control.Multipole_Frame_Lines(1).Exponents = {0, 3};
  J.Control.Multipole_Frame_Lines(1).Matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int k = 19; k <= 25; ++k) J.Control.Atom_Params.Value(2, k) = std::vector<double>{1.0, 0, 0, 0, 1.0, 0, 4.0}[k - 19];
  setup::Prepare_Phase_Reflections(J, 1);
  const std::vector<std::string> lines = listing_lines();
  std::size_t at = 0;
  while (at < lines.size() && lines[at].find("Initial magnetic form-factor for atom: Fe1") == std::string::npos) ++at;
  ASSERT_LE(at + 13, lines.size());
  EXPECT_NE(lines[at].find("Fe1  MPOL"), std::string::npos);
  for (int r = 0; r < 10; ++r) EXPECT_EQ(lines[at + 3 + r], [] {
      std::string s;
      for (int i = 0; i < 10; ++i) s += "     0.53920";
      return s;
    }());
  // A hydrogen-like 3p_z orbital, taken along x (the direction of the listing).
  while (at < lines.size() && lines[at].find("Cu1  DIPO") == std::string::npos) ++at;
  ASSERT_LE(at + 13, lines.size());
  double re = 0.0, im = 0.0;
  Calc_Multipole_Terms(J, 1, 2, 0.0001, {1, 0, 0}, re, im);
  EXPECT_EQ(lines[at + 3].substr(0, 12), fixfmt::F(re, 12, 5));
}

}  // namespace
}  // namespace tavrel
