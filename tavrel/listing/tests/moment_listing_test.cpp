// Tests of the magnetic block of the cycle listing, driven through the data model: the domain
// populations renormalised to 1, the moment forms with their clamps and angle reductions, the
// modulus of a Cartesian moment and its deviation, the helix constraint and the restraint sums.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/restraint_results.h"
#include "tavrel/global_arrays.h"
#include "tavrel/listing/later_blocks.h"
#include "tavrel/listing/listing_blocks.h"
#include "tavrel/listing/tests/listing_fixture.h"
#include "tavrel/tests/test_support.h"

namespace tavrel {
namespace {

using testing::Captured_Console;
using testing::lines_of;

class MomentListing : public Listing {
 protected:
  Captured_Console console_;
  void SetUp() override {
    auto& J = job::Current();
    Listing::SetUp();
    pbso4_model();
    J.Control.Rpa = 1;
    J.Control.Phase_Flags(1).Jbt = 1;
    for (int a = 1; a <= 5; ++a) J.Control.Atom_N_t(a) = 0;
    J.Control.Atom_N_t(1) = 1;
    cell({5.0, 6.0, 7.0}, {90.0, 100.0, 90.0});
    Reset_Listing_Call(J.Listing.Current_Listing, Listing_NPAR(J));
    J.Listing.Current_Listing.Listed = J.Listing.Current_Listing.Final = true;
  }
  static void cell(std::array<double, 3> len, std::array<double, 3> ang) {
    auto& J = job::Current();
    KSX_Crystal_Metrics::set_crystal_cell(len, ang, J.Control.Phase_Cells(1));
    for (int i = 0; i < 3; ++i) J.Control.Cell_Constants(1, i + 4, 1) = ang[static_cast<std::size_t>(i)];
  }
  static void moment(int a, int k, double v) { job::Current().Control.Atom_Params.Value(a, k) = v; }
  static void refine(int a, int k, int n, double vx, double var) {
    auto& J = job::Current();
    J.Control.Atom_Params.Num(a, k) = n;
    J.Control.Atom_Params.Code(a, k) = 1.0;
    J.Arrays.VX(n) = vx;
    J.Arrays.RJAC(n, n) = var;
  }
  void run() { List_Moment_Shifts(job::Current(), 1, job::Current().Listing.Current_Listing); }
  std::vector<std::string> out() { return lines_of(file("t.out")); }
  std::vector<std::string> sum() { return lines_of(file("t.sum")); }
  std::vector<std::string> rpa() { return lines_of(file("t.rpa")); }
};

std::size_t index_of(const std::vector<std::string>& l, const std::string& line) {
  for (std::size_t i = 0; i < l.size(); ++i)
    if (l[i] == line) return i;
  return l.size();
}

// Mx = 1 alone refined: M = 1 and sM = sigma(Mx) in a monoclinic cell; the moment phase is
// reduced to its fraction; the summary deviations are truncated.
TEST_F(MomentListing, CartesianModulusDeviationAndPhaseFraction) {
  auto& J = job::Current();
  moment(1, 6, 1.0);
  refine(1, 6, 1, 0.0, 0.0239 * 0.0239);
  moment(1, 12, 1.3);
  refine(1, 12, 2, 0.0, 0.00016 * 0.00016);
  run();
  EXPECT_NEAR(J.Control.Atom_Params.Value(1, 12), 0.3, 1e-12);
  const std::vector<std::string> r = rpa();
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r[r.size() - 2], "MOMR Pb       1.00000   0.00000   0.00000   1.00000   0.30000");
  EXPECT_EQ(r.back(), "SIGM        0.02390   0.00000   0.00000   0.02390   0.00016");
  const std::vector<std::string> m = sum();
  ASSERT_LT(index_of(m, " ==> MAGNETIC MOMENT PARAMETERS:"), m.size());
  EXPECT_EQ(m.back(), " Pb       1.000( 23)   0.000(  0)   0.000(  0)    1.0000( 239)    0.3000(   1)");
  const std::vector<std::string> o = out();
  EXPECT_EQ(o.back(),
            " Pb        1.000  0.000  0.024   0.000  0.000  0.000   0.000  0.000  0.000   1.0000   0.0239  0.3000 0.0000 0.0002");

  // Mx = My = 1 with gamma 120: M = 1; a negative phase keeps its sign.
  cell({5.0, 5.0, 7.0}, {90.0, 90.0, 120.0});
  moment(1, 7, 1.0);
  moment(1, 12, -1.3);
  run();
  EXPECT_NEAR(J.Control.Atom_Params.Value(1, 12), -0.3, 1e-12);
  EXPECT_EQ(rpa()[rpa().size() - 2].substr(0, 51), "MOMR Pb       1.00000   1.00000   0.00000   1.00000");
}

// Spherical moments: the modulus clamp, angle reductions that keep the sign, slot 9 never
// reduced, and the helix constraint with the imaginary angles.
TEST_F(MomentListing, SphericalClampsReductionsAndHelix) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).Jbt = -1;
  moment(1, 6, 0.01);
  refine(1, 6, 1, -0.0096, 1.0e-6);  // to 0.0004
  moment(1, 7, 370.0);
  refine(1, 7, 2, 0.0, 1.0e-4);
  moment(1, 8, -370.0);
  moment(1, 9, 400.0);
  moment(1, 10, 725.0);
  run();
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, 6), 0.001);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, 7), 10.0);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, 8), -10.0);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, 9), 400.0);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, 10), 5.0);
  EXPECT_EQ(rpa()[rpa().size() - 2], "SPHR Pb       0.00100  10.00000 -10.00000   0.00000");

  // Helix: theta_R 10, theta_I 120 differ by more than 90: phi_I = phi_R, theta_I = theta_R + 90.
  J.Control.Phase_Flags(1).Hel = 1;
  moment(1, 6, 2.0);
  moment(1, 7, 30.0);
  moment(1, 8, 10.0);
  moment(1, 10, 0.0);
  moment(1, 11, 120.0);
  run();
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, 10), 30.0);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, 11), 100.0);
  // The components along the cell axes of the moment at theta 10, phi 30 go back to that Cartesian
  // vector through the cell's matrix.
  const std::vector<std::string> m = sum();
  std::size_t at = m.size();
  for (std::size_t i = 0; i < m.size(); ++i)
    if (m[i].rfind(" Pb    ", 0) == 0) at = i;
  ASSERT_LT(at + 1, m.size());
  const std::string& c = m[at + 1];
  ASSERT_EQ(c.size(), 6u + 3u * 17u - 1u) << c;
  std::array<double, 3> u{};
  for (std::size_t j = 0; j < 3; ++j) u[j] = std::stod(c.substr(6 + 17 * j, 8)) / J.Control.Phase_Cells(1).cell_len[j];
  const double d = std::acos(-1.0) / 180.0;
  const double mom = J.Control.Atom_Params.Value(1, 6);  // 2 moved by the refined shift
  const std::array<double, 3> x = {mom * std::sin(10 * d) * std::cos(30 * d), mom * std::sin(10 * d) * std::sin(30 * d),
                                   mom * std::cos(10 * d)};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& r = J.Control.Phase_Cells(1).Cr_Orth_cel[i];
    EXPECT_NEAR(r[0] * u[0] + r[1] * u[1] + r[2] * u[2], x[i], 2.0e-3) << c;
  }
}

// Mr/Mi form: the small-value clamp to +0.0001 and Phas not reduced.
TEST_F(MomentListing, MrMiClampKeepsPhas) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).Jbt = -1;
  J.Control.Phase_Flags(1).Hel = 2;
  moment(1, 6, -0.00005);
  moment(1, 7, 1.0);
  moment(1, 12, 1.3);
  run();
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, 6), 0.0001);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, 12), 1.3);
  const std::vector<std::string> o = out();
  ASSERT_GE(o.size(), 3u);
  EXPECT_EQ(o[o.size() - 3].substr(0, 37), " Pb      0.000100  0.000000  0.000000");
  EXPECT_EQ(o.back(), "");  // the layout's next line is begun
}

// Three domains without chirality: the last population is 1 minus the others whatever its own
// shift; an atom with N_type 2 neither moves nor lists; the restraint sums with Mom /= 0.
TEST_F(MomentListing, DomainPopulationsSkippedAtomsAndRestraintSums) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).MagDom_Set = 1;
  Magnetic_Domain_Set& d = J.Control.Magnetic_Domain_Sets(1);
  d = Magnetic_Domain_Set{};
  d.Count = 3;
  d.Population(1, 1) = 0.4;
  d.Num(1, 1) = 1;
  d.Code(1, 1) = 1.0;
  J.Arrays.VX(1) = 0.1;
  J.Arrays.RJAC(1, 1) = 1.0e-4;
  d.Population(1, 2) = 0.3;
  d.Population(1, 3) = 0.9;
  d.Num(1, 3) = 2;
  d.Code(1, 3) = 1.0;
  J.Arrays.VX(2) = 0.5;
  J.Control.Atom_N_t(1) = 2;
  moment(1, 6, 1.0);
  refine(1, 6, 3, 0.5, 1.0e-4);
  J.Control.Phase_Flags(1).Mom = 1;
  J.Cycle.Restraint_Sums(Restraint_Moment, 1) = {2, 1.5, 0.25};
  J.Control.Global_Chi2 = 2.0;
  J.Cycle.Weighted_Residual_Sum = 100.0;
  run();
  EXPECT_NEAR(d.Population(1, 1), 0.5, 1e-12);
  EXPECT_NEAR(d.Population(1, 3), 0.2, 1e-12);
  EXPECT_NEAR(J.Arrays.VALX(2), 0.2, 1e-12) << "the record of the refined last population follows it";
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, 6), 1.0);
  const std::vector<std::string> o = out();
  const std::vector<std::string> domains = {
      " ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): ", "",
      "      Domain # 1 Pop:     0.50000     0.10000     0.01000",
      "      Domain # 2 Pop:     0.30000     0.00000     0.00000",
      "      Domain # 3 Pop:     0.20000     0.50000     0.00000", " "};
  const std::size_t at = index_of(o, domains[0]);
  ASSERT_LT(at + domains.size(), o.size() + 1);
  EXPECT_EQ(std::vector<std::string>(o.begin() + static_cast<long>(at), o.begin() + static_cast<long>(at + domains.size())),
            domains);
  for (const std::string& l : o) EXPECT_NE(l.rfind(" Pb ", 0), 0u) << l;
  const std::vector<std::string> sums = {"",
                                         " => Restraints(mag):",
                                         "         Sum{W(Mobs-Mcal)**2}/ 2 =    1.50         SM/S2 =     0.06000",
                                         "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =    6.00    ",
                                         "    S2=     Sum{w(yobs-ycal)**2} =    100.    ",
                                         "   Rms=Sqrt{Sum[Mobs-Mcal]**2/ 2}=    0.2500"};
  EXPECT_EQ(std::vector<std::string>(o.end() - static_cast<long>(sums.size()), o.end()), sums);
  const std::vector<std::string> m = sum();
  EXPECT_EQ(std::vector<std::string>(m.end() - static_cast<long>(sums.size()), m.end()), sums);

  // With chirality domains the last chirality population takes what the others leave.
  d = Magnetic_Domain_Set{};
  d.Count = 2;
  d.Chiral = true;
  d.Population(1, 1) = 0.2, d.Population(1, 2) = 0.3, d.Population(2, 1) = 0.1, d.Population(2, 2) = 0.9;
  run();
  EXPECT_NEAR(d.Population(2, 2), 0.4, 1e-12);
  EXPECT_NEAR(d.Population(1, 2), 0.3, 1e-12);
  EXPECT_NE(index_of(out(), " Chir-Domain # 2 Pop:     0.40000     0.00000     0.00000"), out().size());
}

}  // namespace
}  // namespace tavrel

namespace tavrel {
namespace {

// A magnetic phase after a phase of symmetry modes named with "magph" and its number takes the
// positions of the same atoms there, moved by the modes; without the name, or with another
// number, the positions stay.
TEST_F(MomentListing, PositionsFromTheModePhaseOfTheSameAtoms) {
  auto& J = job::Current();
  struct Case {
    const char* name;
    bool modes_present;
    bool moved;
  };
  const Case cases[] = {{"parent magph1 cell", true, true}, {"parent magph1", true, true},
                        {"parent magph12", true, false}, {"parent magph1", false, false}, {"parent", true, false}};
  for (const Case& c : cases) {
    SetUp();
    J.Control.Nph = 2;
    J.Control.Phase_Flags(1).Jbt = 6;
    J.Control.Phase_Name(1) = c.name;
    J.Reader.Modes_Present = c.modes_present;
    auto& pol = J.Control.Phase_Model_Data(1).Pol_Vectors;
    pol.clear();
    pol.push_back({1, "Pb", "GM1", 0.5, {0.0, 0.0, 0.2}});
    pol.push_back({1, "S", "GM1", 1.0, {0.1, 0.0, 0.0}});
    J.Control.Phase_Pattern_Params.Value(1, 98, 1) = 0.3;
    // Phase 2: one magnetic atom Pb.
    J.Control.Phase_Flags(2) = J.Control.Phase_Flags(1);
    J.Control.Phase_Flags(2).Jbt = 1, J.Control.Phase_Flags(2).Nat = 1;
    J.Control.Phase_Cells(2) = J.Control.Phase_Cells(1);
    const int a = 6;
    J.Control.Atom_Label(a) = "Pb";
    J.Control.Atom_N_t(a) = 1;
    for (int k = 1; k <= 3; ++k) J.Control.Atom_Params.Value(a, k) = 0.9;
    const std::array<double, 3> x1 = {J.Control.Atom_Params.Value(1, 1), J.Control.Atom_Params.Value(1, 2),
                                      J.Control.Atom_Params.Value(1, 3)};
    List_Moment_Shifts(J, 2, J.Listing.Current_Listing);
    SCOPED_TRACE(c.name);
    if (c.moved) {
      EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(a, 1), x1[0]);
      EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(a, 2), x1[1]);
      EXPECT_NEAR(J.Control.Atom_Params.Value(a, 3), x1[2] + 0.5 * 0.2 * 0.3, 1e-12);
    } else {
      for (int k = 1; k <= 3; ++k) EXPECT_EQ(J.Control.Atom_Params.Value(a, k), 0.9);
    }
    EXPECT_EQ(J.Control.Atom_Params.Value(1, 3), x1[2]) << "the mode phase keeps its stored positions";
  }
  J.Reader.Modes_Present = false;
  J.Control.Phase_Model_Data(1).Pol_Vectors.clear();
}

}  // namespace
}  // namespace tavrel
