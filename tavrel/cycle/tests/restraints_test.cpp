// Tests of the restraints on the normal equations: the residual and derivatives of each kind
// against central differences, the matrix and vector terms of hand-worked cases, the statistics
// of a phase, and a whole refinement pulled by a distance restraint.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "formats/ksx_structure_geometry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/cycle/restraint_results.h"
#include "tavrel/cycle/restraints.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/main_program.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/tests/test_support.h"

using namespace tavrel;

namespace {

constexpr int kParams = 12;

// One phase of three atoms in a triclinic cell; the coordinates of atom a are parameters
// 3(a-1)+1..3(a-1)+3 with multipliers 1, -1 and 0.5, the moment of atom 1 parameters 10..12.
void restraint_model(const std::array<double, 6>& cell = {5.1, 6.3, 7.2, 80.0, 95.0, 110.0}) {
  auto& J = job::Current();
  Init_Run_Globals(J);
  J.Run_Dimensions = {50, 10, 20, 10};
  // Arrays left by an earlier model (or another test) are freed first: allocating only fills in
  // the missing ones, which would keep their old shapes and values.
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  J.Control.Nph = 1;
  J.Control.Pattern_Count = 1;
  J.Control.Nref_Par = kParams;
  J.Control.Phase_Flags(1) = {};
  J.Control.Phase_Flags(1).Nat = 3;
  for (int i = 0; i < 6; ++i) J.Control.Cell_Constants(1, i + 1, 1) = cell[static_cast<std::size_t>(i)];
  const double xyz[3][3] = {{0.1, 0.2, 0.3}, {0.35, 0.1, 0.45}, {0.2, 0.4, 0.1}};
  const double mult[3] = {1.0, -1.0, 0.5};
  for (int a = 1; a <= 3; ++a)
    for (int s = 0; s < 3; ++s) {
      J.Control.Atom_Params.Value(a, Slot_X + s) = xyz[a - 1][s];
      J.Control.Atom_Params.Num(a, Slot_X + s) = 3 * (a - 1) + s + 1;
      J.Control.Atom_Params.Code(a, Slot_X + s) = mult[s];
    }
  J.Control.Atom_Label(1) = "Fe1";
  J.Control.Atom_Label(2) = "O1";
  J.Control.Atom_Label(3) = "O2";
  J.Control.Atom_N_t(1) = 1;
  const double m[3] = {2.0, -1.0, 0.7};
  for (int s = 0; s < 3; ++s) {
    J.Control.Atom_Params.Value(1, Slot_Moment + s) = m[s];
    J.Control.Atom_Params.Num(1, Slot_Moment + s) = 10 + s;
    J.Control.Atom_Params.Code(1, Slot_Moment + s) = mult[s];
  }
  J.Reader.Distance_Restraints(1).clear();
  J.Reader.Angle_Restraints(1).clear();
  J.Reader.Moment_Restraints(1).clear();
  J.Reader.Linear_Constraints.clear();
  J.Control.NLI = 0;
}

void clear_normal_equations() {
  auto& J = job::Current();
  J.Arrays.RJAC.fill(0.0);
  for (int i = 1; i <= kParams; ++i) J.Arrays.VX(i) = 0.0;
}

// Where parameter p lives, so that a difference can move it.
double& parameter_value(int p) {
  auto& J = job::Current();
  if (p <= 9) return J.Control.Atom_Params.Value((p - 1) / 3 + 1, Slot_X + (p - 1) % 3);
  return J.Control.Atom_Params.Value(1, Slot_Moment + p - 10);
}

struct Kind_Case {
  const char* name;
  std::function<void()> set_up;        // one restraint of the kind, target 0, sigma 0.5
  std::function<double()> calculated;  // its calculated value after Apply (sign of r = -V)
  std::vector<int> params;             // the parameters it depends on
  bool linear = false;
};

// Applies the case's restraint; the value it computed.
double apply_case(const Kind_Case& c, double chi2) {
  clear_normal_equations();
  if (c.linear)
    Apply_Linear_Restraints(job::Current(), chi2);
  else
    Apply_Distance_Restraints(job::Current(), chi2);
  return c.calculated();
}

TEST(Restraints, ResidualAndDerivativesOfEachKindMatchCentralDifferences) {
  auto& J = job::Current();
  const std::vector<Kind_Case> cases = {
      {"linear",
       [] {
         auto& current_job = job::Current();
         current_job.Control.NLI = 1;
         Linear_Constraint c;
         c.N = 3;
         c.Coeff = {1.5, -2.0, 0.25};
         c.Param = {2, 7, 2};  // two terms on one parameter
         c.Sigma = 0.5;
         current_job.Reader.Linear_Constraints = {c};
         current_job.Arrays.VALX(2) = 0.3;
         current_job.Arrays.VALX(7) = -0.8;
       },
       [] { return job::Current().Reader.Linear_Constraints[0].Current; }, {2, 7}, true},
      {"distance",
       [] {
         auto& current_job = job::Current();
         current_job.Control.Phase_Flags(1).Dis = 1;
         Distance_Restraint r;
         r.Rot = -7;  // -(-z,-x,y) plus a translation
         r.Trans = {1.0, 0.0, -1.0};
         r.Sigma = 0.5;
         r.Atom1 = 1;
         r.Atom2 = 2;
         current_job.Reader.Distance_Restraints(1) = {r};
       },
       [] { return job::Current().Reader.Distance_Restraints(1)[0].Calc; }, {1, 2, 3, 4, 5, 6}},
      {"angle",
       [] {
         auto& current_job = job::Current();
         current_job.Control.Phase_Flags(1).Ang = 1;
         Angle_Restraint r;
         r.Rot2 = 5;  // z,x,y on the vertex
         r.Rot3 = -26;
         r.Trans2 = {0.0, 1.0, 0.0};
         r.Trans3 = {1.0, 0.0, 0.0};
         r.Sigma = 0.5;
         r.Atom1 = 1;
         r.Atom2 = 2;
         r.Atom3 = 3;
         current_job.Reader.Angle_Restraints(1) = {r};
       },
       [] { return job::Current().Reader.Angle_Restraints(1)[0].Calc; }, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"moment",
       [] {
         auto& current_job = job::Current();
         current_job.Control.Phase_Flags(1).Mom = 1;
         current_job.Control.Phase_Flags(1).Jbt = 1;
         current_job.Reader.Moment_Restraints(1) = {{"Fe", 0.0, 0.5}};
       },
       [] { return job::Current().Cycle.Restraint_Sums(Restraint_Moment, 1).Rms; }, {10, 11, 12}},
  };
  const double chi2 = 2.0, w = chi2 / 0.25, h = 1.0e-6;
  for (const Kind_Case& c : cases) {
    SCOPED_TRACE(c.name);
    restraint_model();
    c.set_up();
    const double v = apply_case(c, chi2);
    const double r = -v;  // target 0
    ASSERT_GT(std::abs(v), 1.0e-3);
    std::vector<double> analytic;
    for (int p : c.params) {
      analytic.push_back(J.Arrays.VX(p) / (w * r));
      // The diagonal holds the squared derivative (each atom's own block).
      EXPECT_NEAR(J.Arrays.RJAC(p, p), w * analytic.back() * analytic.back(), 1.0e-9 * std::max(1.0, J.Arrays.RJAC(p, p)));
    }
    for (std::size_t i = 0; i < c.params.size(); ++i) {
      const int p = c.params[i];
      double& value = c.linear ? J.Arrays.VALX(p) : parameter_value(p);
      // A parameter moves its value by its multiplier.
      const double m = c.linear ? 1.0 : (p <= 9 ? std::array{1.0, -1.0, 0.5}[(p - 1) % 3]
                                                : std::array{1.0, -1.0, 0.5}[p - 10]);
      const double v0 = value;
      value = v0 + m * h;
      const double vp = apply_case(c, chi2);
      value = v0 - m * h;
      const double vm = apply_case(c, chi2);
      value = v0;
      EXPECT_NEAR(analytic[i], (vp - vm) / (2.0 * h), 1.0e-5 * std::max(1.0, std::abs(analytic[i])))
          << "parameter " << p;
    }
  }
}

TEST(Restraints, CalculatedDistanceAndAngleAgreeWithTheLibraryGeometry) {
  auto& J = job::Current();
  restraint_model();
  J.Control.Phase_Flags(1).Dis = 1;
  J.Control.Phase_Flags(1).Ang = 1;
  Distance_Restraint d;
  d.Rot = -7;
  d.Trans = {1.0, 0.0, -1.0};
  d.Sigma = 1.0;
  d.Atom1 = 1;
  d.Atom2 = 2;
  J.Reader.Distance_Restraints(1) = {d};
  Angle_Restraint a;
  a.Rot2 = 5;
  a.Rot3 = -26;
  a.Trans2 = {0.0, 1.0, 0.0};
  a.Trans3 = {1.0, 0.0, 0.0};
  a.Sigma = 1.0;
  a.Atom1 = 1;
  a.Atom2 = 2;
  a.Atom3 = 3;
  J.Reader.Angle_Restraints(1) = {a};
  Apply_Distance_Restraints(J, 1.0);

  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystal_Metrics::set_crystal_cell({5.1, 6.3, 7.2}, {80.0, 95.0, 110.0}, cell);
  // -(-z,-x,y): (x, y, z) -> (z, x, -y)
  const auto image = [](int atom, auto op, std::array<double, 3> t) {
    auto& current_job = job::Current();
    const std::array<double, 3> x{current_job.Control.Atom_Params.Value(atom, 1), current_job.Control.Atom_Params.Value(atom, 2), current_job.Control.Atom_Params.Value(atom, 3)};
    const std::array<double, 3> y = op(x);
    return std::array<double, 3>{y[0] + t[0], y[1] + t[1], y[2] + t[2]};
  };
  const std::array<double, 3> x1{0.1, 0.2, 0.3};
  const auto x2 = image(2, [](auto x) { return std::array<double, 3>{x[2], x[0], -x[1]}; }, {1.0, 0.0, -1.0});
  EXPECT_NEAR(J.Reader.Distance_Restraints(1)[0].Calc, KSX_Structure_Geometry::Calc_Distance_Frac(x1, x2, cell), 1.0e-9);
  // The vertex with z,x,y: (x, y, z) -> (z, x, y); the third atom with -(-x,y,-z) of the
  // hexagonal table's second entry.
  const auto v2 = image(2, [](auto x) { return std::array<double, 3>{x[2], x[0], x[1]}; }, {0.0, 1.0, 0.0});
  const auto& R = KSX_Crystallographic_Symmetry::Rotation_Tables[25];
  const auto v3 = image(3, [&R](auto x) {
    std::array<double, 3> y{};
    for (int i = 0; i < 3; ++i) y[i] = -(R[i][0] * x[0] + R[i][1] * x[1] + R[i][2] * x[2]);
    return y;
  }, {1.0, 0.0, 0.0});
  std::array<double, 3> u{}, v{};
  for (int i = 0; i < 3; ++i) {
    u[i] = x1[i] - v2[i];
    v[i] = v3[i] - v2[i];
  }
  ksx::Matrix<double> g(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) g(i, j) = cell.GD[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  EXPECT_NEAR(J.Reader.Angle_Restraints(1)[0].Calc, KSX_Structure_Geometry::Calc_Vector_Angle(u, v, g), 1.0e-7);
}

TEST(Restraints, LinearTermsOfAHandWorkedCase) {
  auto& J = job::Current();
  restraint_model();
  J.Control.NLI = 1;
  Linear_Constraint c;
  c.N = 2;
  c.Coeff = {1.0, -1.0};
  c.Param = {3, 5};
  c.Sigma = 0.01;
  J.Reader.Linear_Constraints = {c};
  J.Arrays.VALX(3) = 0.2;
  J.Arrays.VALX(5) = 0.1;
  clear_normal_equations();
  Apply_Linear_Restraints(J, 2.0);  // w = 20000, V = 0.1, r = -0.1
  EXPECT_DOUBLE_EQ(J.Arrays.RJAC(3, 3), 20000.0);
  EXPECT_DOUBLE_EQ(J.Arrays.RJAC(5, 5), 20000.0);
  EXPECT_DOUBLE_EQ(J.Arrays.RJAC(3, 5), -20000.0);
  EXPECT_DOUBLE_EQ(J.Arrays.RJAC(5, 3), 0.0);  // upper triangle only
  EXPECT_DOUBLE_EQ(J.Arrays.VX(3), -2000.0);
  EXPECT_DOUBLE_EQ(J.Arrays.VX(5), 2000.0);
  EXPECT_DOUBLE_EQ(J.Reader.Linear_Constraints[0].Current, 0.1);
  EXPECT_DOUBLE_EQ(J.Cycle.Linear_Restraint_Sum, 200.0);

  // A parameter that is not refined takes no part, but the value and the sum still count it;
  // a sigma of 0 gives no weight and no terms.
  J.Control.Nref_Par = 4;
  clear_normal_equations();
  Apply_Linear_Restraints(J, 2.0);
  EXPECT_DOUBLE_EQ(J.Arrays.RJAC(3, 3), 20000.0);
  EXPECT_DOUBLE_EQ(J.Arrays.VX(5), 0.0);
  EXPECT_DOUBLE_EQ(J.Cycle.Linear_Restraint_Sum, 200.0);
  J.Reader.Linear_Constraints[0].Sigma = 0.0;
  clear_normal_equations();
  Apply_Linear_Restraints(J, 2.0);
  EXPECT_DOUBLE_EQ(J.Arrays.RJAC(3, 3), 0.0);
  EXPECT_DOUBLE_EQ(J.Cycle.Linear_Restraint_Sum, 0.0);
  EXPECT_DOUBLE_EQ(J.Reader.Linear_Constraints[0].Current, 0.1);
}

struct Distance_Case {
  const char* name;
  int atom2, rot;
  std::array<double, 3> trans;
  double d;           // expected distance
  double vx1, vx2;    // expected VX of the x of atom 1 and of atom 2 (parameters 1 and 4)
  double j11, j44, j14;  // expected RJAC(1,1), RJAC(4,4), RJAC(1,4)
};

// Cell edge a = 10 A along x only; atom 1 at x = 0.1, atom 2 at x = 0.3; target 2.5, sigma 0.1,
// chi2 1 (w = 100).
TEST(Restraints, DistanceTermsOfHandWorkedCases) {
  auto& J = job::Current();
  const std::vector<Distance_Case> cases = {
      // d = 2, dd/dx1 = -10, dd/dx2 = +10, r = 0.5; no product between the two atoms.
      {"plain", 2, 1, {0.0, 0.0, 0.0}, 2.0, -500.0, 500.0, 10000.0, 10000.0, 0.0},
      // -x2 + 0.5 = 0.2: d = 1, dd/dx1 = -10, dd/dx2 = -10, r = 1.5.
      {"centrosymmetric image", 2, -1, {0.5, 0.0, 0.0}, 1.0, -1500.0, -1500.0, 10000.0, 10000.0, 0.0},
      // Atom 1 and its own image -x1: d = 2, both derivatives +10 on parameter 1, each block alone.
      {"own image", 1, -1, {0.0, 0.0, 0.0}, 2.0, 1000.0, 0.0, 20000.0, 0.0, 0.0},
  };
  for (const Distance_Case& c : cases) {
    SCOPED_TRACE(c.name);
    restraint_model({10.0, 8.0, 9.0, 90.0, 90.0, 90.0});
    for (int a = 1; a <= 2; ++a) {
      for (int s = 1; s <= 3; ++s) J.Control.Atom_Params.Value(a, s) = 0.0;
      J.Control.Atom_Params.Code(a, Slot_X) = 1.0;
    }
    J.Control.Atom_Params.Value(1, Slot_X) = 0.1;
    J.Control.Atom_Params.Value(2, Slot_X) = 0.3;
    J.Control.Phase_Flags(1).Dis = 1;
    Distance_Restraint r;
    r.Rot = c.rot;
    r.Trans = c.trans;
    r.Dist = 2.5;
    r.Sigma = 0.1;
    r.Atom1 = 1;
    r.Atom2 = c.atom2;
    J.Reader.Distance_Restraints(1) = {r};
    clear_normal_equations();
    Apply_Distance_Restraints(J, 1.0);
    EXPECT_NEAR(J.Reader.Distance_Restraints(1)[0].Calc, c.d, 1e-12);
    EXPECT_NEAR(J.Arrays.VX(1), c.vx1, 1e-8);
    EXPECT_NEAR(J.Arrays.VX(4), c.vx2, 1e-8);
    EXPECT_NEAR(J.Arrays.RJAC(1, 1), c.j11, 1e-6);
    EXPECT_NEAR(J.Arrays.RJAC(4, 4), c.j44, 1e-6);
    EXPECT_NEAR(J.Arrays.RJAC(1, 4), c.j14, 1e-6);
    const Restraint_Stats& st = J.Cycle.Restraint_Sums(Restraint_Distance, 1);
    EXPECT_EQ(st.N, 1);
    EXPECT_NEAR(st.V, 100.0 * (2.5 - c.d) * (2.5 - c.d), 1e-9);
    EXPECT_NEAR(st.Rms, std::abs(2.5 - c.d), 1e-12);
  }
}

TEST(Restraints, StatisticsOfAPhaseAndSkippedRestraints) {
  auto& J = job::Current();
  restraint_model({10.0, 8.0, 9.0, 90.0, 90.0, 90.0});
  for (int a = 1; a <= 3; ++a)
    for (int s = 1; s <= 3; ++s) J.Control.Atom_Params.Value(a, s) = 0.0;
  J.Control.Atom_Params.Value(2, Slot_X) = 0.2;  // 2 A from atom 1
  J.Control.Atom_Params.Value(3, Slot_Y) = 0.5;  // 4 A from atom 1
  J.Control.Phase_Flags(1).Dis = 3;
  J.Control.Phase_Flags(1).Ang = 1;
  Distance_Restraint a{"Fe1", "O1", 1, {}, 2.5, 0.5, 1, 2};
  Distance_Restraint b{"Fe1", "O2", 1, {}, 3.0, 0.25, 1, 3};
  Distance_Restraint lost{"Fe1", "Xx", 1, {}, 3.0, 0.25, 1, 0};
  J.Reader.Distance_Restraints(1) = {a, lost, b};
  Angle_Restraint skipped;
  skipped.Atom1 = 1;
  skipped.Atom2 = 0;
  skipped.Atom3 = 3;
  skipped.Sigma = 1.0;
  J.Reader.Angle_Restraints(1) = {skipped};
  J.Cycle.Restraint_Sums(Restraint_Angle, 1) = {5, 1.0, 1.0};  // an earlier cycle's values are cleared
  tavrel::testing::Captured_Console console;
  clear_normal_equations();
  Apply_Distance_Restraints(J, 2.0);
  EXPECT_TRUE(console.has_line(Message_Line(J, " => Warning distance constraint:   2 not applied!")));
  EXPECT_TRUE(console.has_line(Message_Line(J, " => Warning angle constraint:   1 not applied!")));
  const Restraint_Stats& st = J.Cycle.Restraint_Sums(Restraint_Distance, 1);
  EXPECT_EQ(st.N, 2);
  // w r^2: 8 x 0.25 = 2 and 32 x 1 = 32.
  EXPECT_NEAR(st.V, 17.0, 1e-12);
  EXPECT_NEAR(st.Rms, std::sqrt((0.25 + 1.0) / 2.0), 1e-12);
  EXPECT_NEAR(J.Reader.Distance_Restraints(1)[2].Calc, 4.0, 1e-12);
  const Restraint_Stats& none = J.Cycle.Restraint_Sums(Restraint_Angle, 1);
  EXPECT_EQ(none.N, 0);
  EXPECT_EQ(none.V, 0.0);
  EXPECT_EQ(none.Rms, 0.0);
}

// Moments of a phase whose first moment parameter holds the magnitude, and the moment of an
// atom with a zero moment.
TEST(Restraints, MomentOfAMagnitudePhaseAndAZeroMoment) {
  auto& J = job::Current();
  restraint_model();
  J.Control.Phase_Flags(1).Mom = 1;
  J.Control.Phase_Flags(1).Jbt = 4;
  J.Reader.Moment_Restraints(1) = {{"Fe", 3.0, 0.5}};
  clear_normal_equations();
  Apply_Distance_Restraints(J, 1.0);  // r = 3 - 2 = 1, w = 4, multiplier 1
  EXPECT_DOUBLE_EQ(J.Arrays.VX(10), 4.0);
  EXPECT_DOUBLE_EQ(J.Arrays.RJAC(10, 10), 4.0);
  EXPECT_DOUBLE_EQ(J.Arrays.RJAC(11, 11), 0.0);
  EXPECT_EQ(J.Cycle.Restraint_Sums(Restraint_Moment, 1).N, 1);

  J.Control.Phase_Flags(1).Jbt = 1;
  for (int s = 0; s < 3; ++s) J.Control.Atom_Params.Value(1, Slot_Moment + s) = 0.0;
  clear_normal_equations();
  Apply_Distance_Restraints(J, 1.0);
  for (int p = 10; p <= 12; ++p) EXPECT_EQ(J.Arrays.VX(p), 0.0);
  EXPECT_NEAR(J.Cycle.Restraint_Sums(Restraint_Moment, 1).Rms, 3.0, 1e-12);
}

// ---- A whole refinement ----

namespace fs = std::filesystem;

// The PbSO4 X-ray job with a restraint of the S-O1 distance to target (sigma sigma); the S-O1
// distance the listing gives at the end, or -1 when the job failed.
struct Job_Result {
  double dcalc = -1.0;
  std::string out;
};

Job_Result restrained_job(double target, double sigma, const std::string& tag) {
  const fs::path data = fs::path(KSX_SHARED_DATA) / "pbso4" / "PBSO4.XRA";
  const fs::path pcr = fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr";
  std::string text = tavrel::testing::read_file(pcr);
  const auto replace = [&text](const std::string& from, const std::string& to) {
    EXPECT_TRUE(tavrel::testing::replace_first(text, from, to)) << from;
  };
  replace("   5   0   0 0.0 0.0 1.0   0   0", "   5   1   0 0.0 0.0 1.0   0   0");
  replace(" 30  0.10  1.00", " 12  0.10  1.00");
  char line[128];
  std::snprintf(line, sizeof line, "S    O1     1  0.0000  0.0000  0.0000 %7.4f %7.4f\n", target, sigma);
  replace("!  2Th1/TOF1", std::string("! Soft distance constraints:\n") + line + "!  2Th1/TOF1");
  tavrel::testing::Scratch_Folder dir("restrained_" + tag);
  tavrel::testing::write_file("pbso4.pcr", text);
  fs::copy_file(data, "PBSO4.XRA");
  Job_Result res;
  {
    tavrel::testing::Captured_Console console;
    if (Main_Console({"pbso4", "PBSO4.XRA"}) != 0) return res;
  }
  res.out = tavrel::testing::read_file("pbso4.out");
  const std::regex row(R"(\(S    - O1  \):\s+(-?\d+\.\d+)\s+(-?\d+\.\d+))");
  for (auto it = std::sregex_iterator(res.out.begin(), res.out.end(), row); it != std::sregex_iterator(); ++it)
    res.dcalc = std::stod((*it)[2]);
  return res;
}

TEST(RestrainedRefinement, DistanceMovesToTheTargetAsSigmaShrinks) {
  if (!fs::exists(fs::path(KSX_SHARED_DATA) / "pbso4" / "PBSO4.XRA"))
    GTEST_SKIP() << "PBSO4.XRA is absent from " << KSX_SHARED_DATA << "/pbso4";
  const double target = 1.30;
  const Job_Result loose = restrained_job(target, 0.5, "loose");
  const Job_Result tight = restrained_job(target, 0.002, "tight");
  ASSERT_GT(loose.dcalc, 0.0) << loose.out.substr(0, 2000);
  ASSERT_GT(tight.dcalc, 0.0);
  EXPECT_LT(std::abs(tight.dcalc - target), 0.5 * std::abs(loose.dcalc - target))
      << "loose " << loose.dcalc << " tight " << tight.dcalc;
  EXPECT_LT(std::abs(tight.dcalc - target), 0.02) << tight.dcalc;
  std::printf("S-O1 %.5f (sigma 0.5) %.5f (sigma 0.002)\n", loose.dcalc, tight.dcalc);
  // The listing block with the phase's sums.
  EXPECT_NE(tight.out.find(" => Distance  restraints:      Dobs     Dcalc  diff/sigma"), std::string::npos);
  EXPECT_NE(tight.out.find(" => Restraints(dist):"), std::string::npos);
  EXPECT_NE(tight.out.find("         Sum{W(Dobs-Dcal)**2}/  1 ="), std::string::npos);
}

}  // namespace
