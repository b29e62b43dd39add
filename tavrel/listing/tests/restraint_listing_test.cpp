// Tests of the restraint blocks of the cycle listing, driven through the data model the
// restraint routines of the cycle leave: distance and angle tables with the phase's sums, the
// linear restraints with their equations, and which file receives what.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/restraint_results.h"
#include "tavrel/global_arrays.h"
#include "tavrel/listing/later_blocks.h"
#include "tavrel/listing/tests/listing_fixture.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/tests/test_support.h"

namespace tavrel {
namespace {

using testing::lines_of;

class RestraintListing : public Listing {
 protected:
  void SetUp() override {
    auto& J = job::Current();
    Listing::SetUp();
    pbso4_model();
    J.Control.Global_Chi2 = 2.0;
    J.Cycle.Weighted_Residual_Sum = 400.0;
  }
  std::vector<std::string> out() { return lines_of(file("t.out")); }
  std::vector<std::string> sum() { return lines_of(file("t.sum")); }
};

// A restraint whose labels the reader resolved (atoms 1 and 2, the identity operator).
Distance_Restraint distance(const char* a, const char* b, double obs, double sigma, double calc) {
  Distance_Restraint r;
  r.Label1 = a;
  r.Label2 = b;
  r.Rot = 1;
  r.Atom1 = 1;
  r.Atom2 = 2;
  r.Dist = obs;
  r.Sigma = sigma;
  r.Calc = calc;
  return r;
}

// Two distances defined, one applied in the cycle: both rows, N = 1 in the sums; listed and
// final, the block appears in both files.
TEST_F(RestraintListing, DistanceTableAndSums) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).Dis = 2;
  J.Reader.Distance_Restraints(1) = {distance("Pb", "O1", 2.5, 0.05, 2.4), distance("S", "O3", 1.47, 0.01, 1.475)};
  J.Cycle.Restraint_Sums(Restraint_Distance, 1) = {1, 4.0, 0.1};
  List_Phase_Restraints(J, 1, true, true);
  const std::vector<std::string> expected = {
      "",
      " => Distance  restraints:      Dobs     Dcalc  diff/sigma",
      "",
      "    (Pb   - O1  ):          2.50000   2.40000     2.00000",
      "    (S    - O3  ):          1.47000   1.47500    -0.50000",
      "",
      " => Restraints(dist):",
      "         Sum{W(Dobs-Dcal)**2}/  1 =    4.00         SM/S2 =     0.02000",
      "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =    8.00    ",
      "    S2=      Sum{w(yobs-ycal)**2} =    400.    ",
      "   Rms=Sqrt{Sum[Dobs-Dcal]**2/  1}=    0.1000"};
  EXPECT_EQ(out(), expected);
  EXPECT_EQ(sum(), expected);
}

// No distances, three angles; listed but not final: the angle block in .out only.
TEST_F(RestraintListing, AngleBlockAloneInAListedCycle) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).Ang = 3;
  J.Reader.Angle_Restraints(1).clear();
  const double calc[3] = {109.0, 110.5, 108.25};
  for (int i = 0; i < 3; ++i) {
    Angle_Restraint r;
    r.Label1 = "O1";
    r.Label2 = "S";
    r.Label3 = i == 0 ? "O2" : "O3";
    r.Atom1 = 3;
    r.Atom2 = 2;
    r.Atom3 = i == 0 ? 4 : 5;
    r.Rot2 = r.Rot3 = 1;
    r.Angle = 109.47;
    r.Sigma = 0.5;
    r.Calc = calc[i];
    J.Reader.Angle_Restraints(1).push_back(r);
  }
  J.Cycle.Restraint_Sums(Restraint_Angle, 1) = {3, 2.5, 0.9};
  List_Phase_Restraints(J, 1, true, false);
  const std::vector<std::string> expected = {
      "",
      " => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    ",
      "",
      "    (O1   - S    - O2  ):    109.47    109.00     0.94000",
      "    (O1   - S    - O3  ):    109.47    110.50    -2.06000",
      "    (O1   - S    - O3  ):    109.47    108.25     2.44000",
      "",
      " => Restraints(Angles):",
      "         Sum{W(Angobs-Angcal)**2}/  3 =    2.50         SM/S2 =     0.03750",
      "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =    15.0    ",
      "    S2=      Sum{w(yobs-ycal)**2}     =    400.    ",
      "   Rms=Sqrt{Sum[Angobs-Angcal]**2/  3}=    0.9000"};
  EXPECT_EQ(out(), expected);
  EXPECT_TRUE(sum().empty());
}

// Restraints the cycle could not apply (a label that matched no atom, an operator outside the
// table) keep their rows but show why instead of a calculated value and a misfit in sigmas;
// the sums count only the applied one.
TEST_F(RestraintListing, RestraintsNotAppliedSayWhy) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).Dis = 3;
  J.Control.Phase_Flags(1).Ang = 1;
  Distance_Restraint lost = distance("Pb", "O9", 2.5, 0.0034, 0.0);
  lost.Atom2 = 0;
  Distance_Restraint bad_operator = distance("S", "O3", 1.47, 0.01, 0.0);
  bad_operator.Rot = 40;
  J.Reader.Distance_Restraints(1) = {lost, distance("S", "O1", 1.47, 0.01, 1.475), bad_operator};
  Angle_Restraint angle;
  angle.Label1 = "O1";
  angle.Label2 = "S";
  angle.Label3 = "O9";
  angle.Atom1 = 3;
  angle.Atom2 = 2;
  angle.Rot2 = angle.Rot3 = 1;
  angle.Angle = 109.47;
  angle.Sigma = 0.5;
  J.Reader.Angle_Restraints(1) = {angle};
  J.Cycle.Restraint_Sums(Restraint_Distance, 1) = {1, 0.5, 0.005};
  List_Phase_Restraints(J, 1, true, false);
  const std::vector<std::string> l = out();
  ASSERT_GT(l.size(), 15u);
  EXPECT_EQ(l[3], "    (Pb   - O9  ):          2.50000  not applied: no atom O9");
  EXPECT_EQ(l[4], "    (S    - O1  ):          1.47000   1.47500    -0.50000");
  EXPECT_EQ(l[5], "    (S    - O3  ):          1.47000  not applied: no operator 40");
  EXPECT_EQ(l[7], " => Restraints(dist):");
  EXPECT_EQ(l[8].substr(0, 35), "         Sum{W(Dobs-Dcal)**2}/  1 =");
  EXPECT_EQ(l[15], "    (O1   - S    - O9  ):    109.47  not applied: no atom O9");
}

// Two terms 1 x p1 - 1 x p2 with values 0.3 and 0.1 before the shift; in the final listing the
// table and equations go to .out, the sums to both files.
TEST_F(RestraintListing, LinearRestraintEquationAndSums) {
  auto& J = job::Current();
  J.Control.NLI = 1;
  Linear_Constraint c;
  c.Name = "sumocc";
  c.N = 2;
  c.Value = 0.25;
  c.Sigma = 0.05;
  c.Coeff[0] = 1.0;
  c.Coeff[1] = -1.0;
  c.Param[0] = 1;
  c.Param[1] = 2;
  c.Current = 0.2;
  J.Reader.Linear_Constraints = {c};
  J.Arrays.VALX(1) = 0.32;
  J.Arrays.DVX(1) = 0.02;
  J.Arrays.VALX(2) = 0.05;
  J.Arrays.DVX(2) = -0.05;
  J.Cycle.Linear_Restraint_Sum = 2.0;  // (chi2 / sigma^2) (0.25 - 0.2)^2
  List_Linear_Restraints(J, true, true);
  const std::vector<std::string> sums = {
      "",
      " => Sum Restraints(linear):",
      "         Sum{W(Vobs-Vcal)**2}/  1 =    1.00         LR/S2 =     0.00500",
      "    LR= Chi2*Sum{W(Vobs-Vcal)**2} =    2.00    ",
      "    S2=      Sum{w(yobs-ycal)**2} =    400.    "};
  std::vector<std::string> expected = {
      "", "", " ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm", "",
      "    Indentifier: sumocc           0.25000   0.20000     1.00000",
      "    - Equation# 1 ->    1.00000*   0.30000+  -1.00000*   0.10000 =    0.20000        Obs:   0.25000"};
  expected.insert(expected.end(), sums.begin(), sums.end());
  EXPECT_EQ(out(), expected);
  EXPECT_EQ(sum(), sums);
}

// Ten terms make a line longer than 256 characters: written whole. No linear restraints: nothing.
TEST_F(RestraintListing, LongEquationAndNoLinearRestraints) {
  auto& J = job::Current();
  J.Control.NLI = 0;
  J.Reader.Linear_Constraints.clear();
  List_Linear_Restraints(J, true, true);
  EXPECT_TRUE(out().empty());
  EXPECT_TRUE(sum().empty());

  J.Control.NLI = 1;
  Linear_Constraint c;
  c.Name = "ten";
  c.N = 10;
  c.Value = 1.0;
  c.Sigma = 0.1;
  for (int j = 0; j < 10; ++j) {
    c.Coeff[static_cast<std::size_t>(j)] = 0.1;
    c.Param[static_cast<std::size_t>(j)] = j + 1;
    J.Arrays.VALX(j + 1) = 1.0;
  }
  c.Current = 1.0;
  J.Reader.Linear_Constraints = {c};
  List_Linear_Restraints(J, true, false);
  const std::vector<std::string> o = out();
  ASSERT_GE(o.size(), 6u);
  const std::string& eq = o[5];
  EXPECT_EQ(eq.size(), 275u);
  const std::string last_term = "   0.10000*   1.00000 =    1.00000        Obs:   1.00000";
  EXPECT_EQ(eq.substr(eq.size() - last_term.size()), last_term);
}

}  // namespace
}  // namespace tavrel
