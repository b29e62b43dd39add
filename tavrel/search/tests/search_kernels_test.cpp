// The searches' own computations: the fast nuclear kernel against a direct complex sum over
// the whole group (anomalous scattering, anisotropic atoms, Friedel and Bijvoet intensities),
// the capacity of the atom-reflection table, the grouping of observations in the annealing
// cost, the moves of parameters with several places, and the ranking of the solution store.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/cycle/tests/pbso4_phase.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/search/global_search.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace tavrel {
void Set_Scattering_Tables(job::Refinement_Job& J, int pattern, int phase, int nat, int nsc, int wave_index, int jtyp);
}

using namespace tavrel;

namespace {

const std::vector<std::array<int, 3>> Hkl = {{1, 0, 1}, {0, 2, 1}, {2, 1, 1}, {-2, 1, 1}, {4, 0, 3},
                                             {1, 3, 2}, {3, 1, -5}, {6, 2, 3}, {0, 0, 0}};

std::array<std::array<double, 3>, 3> metric_of(int ph) {
  const auto& G = job::Current().Control.Phase_Cells(ph).GR;
  std::array<std::array<double, 3>, 3> m{};
  m[0][0] = G[0][0], m[1][1] = G[1][1], m[2][2] = G[2][2];
  m[1][2] = 2 * G[1][2], m[0][2] = 2 * G[0][2], m[0][1] = 2 * G[0][1];
  return m;
}

// PbSO4 atoms in the group given, measured with X-rays; integrated reflections at the top of
// the arrays (no extinction), the last atom anisotropic.
void crystal(const std::string& group, int ipow) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  Init_Run_Globals(J);
  Init_Reflection_Lists(J);
  J.Run_Dimensions = Run_Dimensions_Type{400, 100, 40, 100};
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  J.Control.Nph = 1;
  J.Control.Cry = 3;
  J.Control.Job(1) = 0;
  const int nat = cycle_testing::pbso4_phase();
  KSX_Crystallographic_Symmetry::Set_SpaceGroup(group, J.Control.Phase_Space_Groups(1));
  J.Control.Phase_Flags(1).Nsym = J.Control.Phase_Space_Groups(1).Num_Ops;
  J.Control.Phase_Flags(1).Cen = J.Control.Phase_Space_Groups(1).Centred;
  // The phase's intensity factor as the reader sets it: (lattice points x Cen) squared.
  const int nc = J.Control.Phase_Space_Groups(1).Num_Lattice * J.Control.Phase_Flags(1).Cen;
  J.Reader.Cen_Lat_Factor_Sq(1) = nc * nc;
  J.Control.Phase_Flags(1).Jbt = 0;
  J.Control.Contrib(1, 1) = 1;
  J.Control.Irf(1, 1) = 4;
  J.Control.Jtyp(1, 1) = 0;
  J.Reflections.Int_Data_Type(1, 1) = ipow;
  Set_Scattering_Tables(J, 1, 1, nat, 0, 1, 0);
  const double b[6] = {0.004, 0.006, 0.003, 0.001, -0.0005, 0.0008};
  for (int k = 0; k < 6; ++k) J.Control.Atom_Params.Value(nat, 13 + k) = b[k];
  J.Reflections.Int_Stats(1, 1).Lambda = 1.5406;
  J.Reflections.Int_Stats(1, 1).NREF_INT = static_cast<int>(Hkl.size());
  for (int i = 1; i <= static_cast<int>(Hkl.size()); ++i) {
    const int r = J.Run_Dimensions.MaxREFLX - i + 1;
    const auto& h = Hkl[static_cast<std::size_t>(i - 1)];
    J.Arrays.IREFS(r, 1) = Pack_Reflection(1, 1, h[0], h[1], h[2]);
    J.Arrays.ICOD(r, 1) = 1;
    J.Arrays.REFS(r, 4, 1) = KSX_Reflections_Utilities::hs_r({double(h[0]), double(h[1]), double(h[2])}, J.Control.Phase_Cells(1));
  }
  J.Control.Phase_Pattern_Params.Value(1, 1, 1) = 1.0;
}

// |F(h)|^2 by a direct sum over every operator of the group, centring translations included,
// with the complex scattering factor f + f' + i f''.
double direct_intensity(const std::array<int, 3>& h, double s2) {
  auto& J = job::Current();
  const auto& g = J.Control.Phase_Space_Groups(1);
  std::complex<double> F = 0.0;
  for (int a = 1; a <= J.Control.Phase_Flags(1).Nat; ++a) {
    const int n = J.Structure.Atom_Species(a, 1, 1);
    double f0 = J.Structure.Form_Values(9, n, 1) + J.Structure.Dfp(n, 1);
    for (int k = 0; k < 4; ++k) f0 += J.Structure.Form_Values(2 * k + 1, n, 1) * std::exp(-J.Structure.Form_Values(2 * k + 2, n, 1) * s2);
    const std::complex<double> f(f0, J.Structure.Dfpp(n, 1));
    const double T = J.Control.Atom_Params.Value(a, 5) * std::exp(-J.Control.Atom_Params.Value(a, 4) * s2);
    std::array<double, 6> be{};
    for (int k = 0; k < 6; ++k) be[k] = J.Control.Atom_Params.Value(a, 13 + k);
    for (int j = 0; j < g.Multiplicity; ++j) {
      const auto& op = g.Ops[static_cast<std::size_t>(j)];
      std::array<double, 3> x{};
      for (int r = 0; r < 3; ++r) {
        x[r] = op.Translation[r];
        for (int c = 0; c < 3; ++c) x[r] += op.Rotation[r][c] * J.Control.Atom_Params.Value(a, 1 + c);
      }
      // The anisotropic factor of the atom's image: h rotated by the operator's rotation.
      std::array<double, 3> hr{};
      for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) hr[c] += h[r] * op.Rotation[r][c];
      const double q = be[0] * hr[0] * hr[0] + be[1] * hr[1] * hr[1] + be[2] * hr[2] * hr[2] +
                       2 * be[3] * hr[0] * hr[1] + 2 * be[4] * hr[0] * hr[2] + 2 * be[5] * hr[1] * hr[2];
      const double phi = 2 * M_PI * (h[0] * x[0] + h[1] * x[1] + h[2] * x[2]);
      F += f * T * std::exp(-q) * std::polar(1.0, phi);
    }
  }
  return std::norm(F);
}

struct Kernel_Case {
  const char* name;
  const char* group;
  int ipow;      // 0: the intensity of h itself; 2: the Friedel mean
};

class FastKernel : public ::testing::TestWithParam<Kernel_Case> {};

TEST_P(FastKernel, EqualsTheDirectSumOverTheWholeGroup) {
  auto& J = job::Current();
  const Kernel_Case& c = GetParam();
  crystal(c.group, c.ipow);
  int first = 0, last = 0;
  Integrated_Range(job::Current(), 1, 1, first, last);
  Fill_Atom_Refl_Table(J, 1, 1, 0, last, first, metric_of(1));
  bool bijvoet_seen = false;
  for (int r = last; r >= first; --r) {
    const auto& h = Hkl[static_cast<std::size_t>(J.Run_Dimensions.MaxREFLX - r)];
    const double s2 = J.Arrays.REFS(r, 4, 1) * J.Arrays.REFS(r, 4, 1);
    double I = 0.0;
    const Phase_Flags_Type& f = J.Control.Phase_Flags(1);
    Calc_SF_Int_Nuclear(J, 1, last, r, 1, f.Nsym, f.Nat, 0, f.Cen, {double(h[0]), double(h[1]), double(h[2])}, s2, I);
    const double plus = direct_intensity(h, s2), minus = direct_intensity({-h[0], -h[1], -h[2]}, s2);
    const double expected = c.ipow >= 2 ? 0.5 * (plus + minus) : plus;
    EXPECT_NEAR(I, expected, 1e-9 * std::max(1.0, expected)) << c.name << " " << h[0] << h[1] << h[2];
    if (std::abs(plus - minus) > 1e-3 * plus + 1e-6) bijvoet_seen = true;
    // The parts of the structure factor kept for the reflection lists are the sums over the
    // operators used: |A + iB|^2 times the intensity factor is I(h).
    EXPECT_NEAR(J.Reader.Cen_Lat_Factor_Sq(1) * (J.Arrays.ASFA(r, 1) * J.Arrays.ASFA(r, 1) + J.Arrays.BSFA(r, 1) * J.Arrays.BSFA(r, 1)), plus,
                1e-9 * std::max(1.0, plus));
    if (c.ipow < 2) {
      EXPECT_EQ(J.Arrays.CORR(r, 1), 1.0);  // no extinction model
    }
  }
  EXPECT_EQ(bijvoet_seen, std::string(c.group) != "P n m a") << "the anomalous term must separate h and -h";
}

INSTANTIATE_TEST_SUITE_P(Groups, FastKernel,
                         ::testing::Values(Kernel_Case{"centric", "P n m a", 0},
                                           Kernel_Case{"acentric_bijvoet", "P 21 21 21", 0},
                                           Kernel_Case{"acentric_friedel_mean", "P 21 21 21", 2}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// A symmetry-mode phase: the intensity is that of the atoms moved by their modes, and the cost
// follows a new amplitude (its displaced positions are renewed at every evaluation).
TEST(FastModeKernel, MovesTheAtomsByTheirModesAtEveryEvaluation) {
  auto& J = job::Current();
  crystal("P n m a", 0);
  int first = 0, last = 0;
  Integrated_Range(job::Current(), 1, 1, first, last);
  Fill_Atom_Refl_Table(J, 1, 1, 0, last, first, metric_of(1));
  auto& model = J.Control.Phase_Model_Data(1);
  model.Pol_Vectors.clear();
  model.Pol_Vectors.push_back({1, "Pb", "GM1+", 0.5, {0.1, 0.0, -0.2}});
  model.Pol_Vectors.push_back({1, "O3", "GM1+", 1.0, {0.02, 0.03, 0.0}});
  const Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  auto intensities = [&](bool modes) {
    auto& current_job = job::Current();
    std::vector<double> v;
    for (int r = last; r >= first; --r) {
      const auto& h = Hkl[static_cast<std::size_t>(current_job.Run_Dimensions.MaxREFLX - r)];
      const std::array<double, 3> hr = {double(h[0]), double(h[1]), double(h[2])};
      double I = 0.0;
      if (modes) Calc_SF_Int_Modes(current_job, 1, last, r, 1, f.Nsym, f.Nat, 0, f.Cen, hr, current_job.Arrays.REFS(r, 4, 1) * current_job.Arrays.REFS(r, 4, 1), I);
      else Calc_SF_Int_Nuclear(current_job, 1, last, r, 1, f.Nsym, f.Nat, 0, f.Cen, hr, current_job.Arrays.REFS(r, 4, 1) * current_job.Arrays.REFS(r, 4, 1), I);
      v.push_back(I);
    }
    return v;
  };
  for (double q : {0.3, -0.6}) {
    J.Control.Phase_Pattern_Params.Value(1, 98, 1) = q;
    Clear_Int_Mode_Positions(J, 1);
    const std::vector<double> by_modes = intensities(true);
    // The same atoms moved by hand.
    const double pb_x = J.Control.Atom_Params.Value(1, 1), pb_z = J.Control.Atom_Params.Value(1, 3);
    const double o3_x = J.Control.Atom_Params.Value(5, 1), o3_y = J.Control.Atom_Params.Value(5, 2);
    J.Control.Atom_Params.Value(1, 1) += 0.5 * 0.1 * q, J.Control.Atom_Params.Value(1, 3) -= 0.5 * 0.2 * q;
    J.Control.Atom_Params.Value(5, 1) += 0.02 * q, J.Control.Atom_Params.Value(5, 2) += 0.03 * q;
    const std::vector<double> moved = intensities(false);
    J.Control.Atom_Params.Value(1, 1) = pb_x, J.Control.Atom_Params.Value(1, 3) = pb_z, J.Control.Atom_Params.Value(5, 1) = o3_x,
    J.Control.Atom_Params.Value(5, 2) = o3_y;
    for (std::size_t i = 0; i < moved.size(); ++i) EXPECT_NEAR(by_modes[i], moved[i], 1e-9 * (1.0 + moved[i])) << q << " " << i;
  }
  // Through the cost: a new amplitude gives new intensities without any explicit clearing.
  J.Control.Phase_Flags(1).Jbt = 6;
  double cost = 0.0;
  J.Control.Phase_Pattern_Params.Value(1, 98, 1) = 0.0;
  Calc_SA_Cost(J, 1, 1, 0, last, first, 1.0, cost);
  const double ff0 = J.Arrays.FF(last, 1);
  J.Control.Phase_Pattern_Params.Value(1, 98, 1) = 0.5;
  Calc_SA_Cost(J, 1, 1, 0, last, first, 1.0, cost);
  EXPECT_NE(J.Arrays.FF(last, 1), ff0);
  J.Control.Phase_Flags(1).Jbt = 0;
  model.Pol_Vectors.clear();
}

TEST(AtomReflectionTable, TakesMaxPointEntriesAndStopsBeyond) {
  auto& J = job::Current();
  crystal("P n m a", 0);
  std::vector<std::string> lines;
  J.Status.Message_Output = [&](job::Refinement_Job&, const std::string& l) { lines.push_back(l); };
  // 5 atoms: 80 reflections fill 400 entries exactly, 81 one block more.
  const int top = J.Run_Dimensions.MaxREFLX;
  EXPECT_NO_THROW(Fill_Atom_Refl_Table(J, 1, 1, 0, top, top - 79, metric_of(1)));
  try {
    Fill_Atom_Refl_Table(J, 1, 1, 0, top, top - 80, metric_of(1));
    ADD_FAILURE() << "no stop";
  } catch (const Program_Stop& s) {
    EXPECT_NE(s.Text.find("increase MaxPOINT above NATM x NREF in tavrel.dim"), std::string::npos);
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("Number of atoms x Reflections too big!: NATM x NREF =     405"), std::string::npos) << lines[0];
  J.Status.Message_Output = nullptr;
}

TEST(AnnealingCost, GroupsObservationsAndSkipsUnusedReflections) {
  auto& J = job::Current();
  crystal("P n m a", 0);
  int first = 0, last = 0;
  Integrated_Range(job::Current(), 1, 1, first, last);
  Fill_Atom_Refl_Table(J, 1, 1, 0, last, first, metric_of(1));
  J.Control.Phase_Pattern_Params.Value(1, 1, 1) = 2.0;
  // From the top: observed, a negative one joining the next, observed (closes both), unused
  // (ICOD 0, whatever its FOBS), observed, ..., and two negative ones at the bottom that no
  // observation closes.
  for (int r = first; r <= last; ++r) J.Arrays.FOBS(r, 1) = 100.0 + r, J.Arrays.SIGM(r, 1) = 1.0;
  J.Arrays.FOBS(last - 1, 1) = -1.0;
  J.Arrays.ICOD(last - 3, 1) = 0;
  J.Arrays.FOBS(first, 1) = J.Arrays.FOBS(first + 1, 1) = -1.0;
  double cost = 0.0;
  Calc_SA_Cost(J, 1, 1, 0, last, first, 1000.0, cost);
  auto Ic = [](int r) { return 2.0 * job::Current().Arrays.FF(r, 1); };  // CORR 1, scale 2
  double num = std::abs(J.Arrays.FOBS(last, 1) - Ic(last)) + std::abs(J.Arrays.FOBS(last - 2, 1) - Ic(last - 1) - Ic(last - 2));
  for (int r = last - 4; r >= first + 2; --r) num += std::abs(J.Arrays.FOBS(r, 1) - Ic(r));
  EXPECT_NEAR(cost, 100.0 * num / 1000.0, 1e-9 * cost);
  // Without the automatic scale nothing moves the scales; with it, the calculated sum of the
  // block takes the sum of the observations given.
  EXPECT_EQ(J.Control.Phase_Pattern_Params.Value(1, 1, 1), 2.0);
  J.Control.Nscalef = 1;
  Calc_SA_Cost(J, 1, 1, 0, last, first, 1000.0, cost);
  double sum = 0.0;
  for (int r = first; r <= last; ++r)
    if (J.Arrays.ICOD(r, 1) != 0) sum += J.Control.Phase_Pattern_Params.Value(1, 1, 1) * J.Arrays.FF(r, 1);
  EXPECT_NEAR(sum, 1000.0, 1e-9);
  J.Control.Nscalef = 0;
  // The chi-square over (observations of the phase - refined parameters of its atoms), not the
  // run's count of refined parameters.
  const double scale = J.Control.Phase_Pattern_Params.Value(1, 1, 1);
  auto Ic2 = [&](int r) { return scale * job::Current().Arrays.FF(r, 1); };
  double chi = std::pow(J.Arrays.FOBS(last, 1) - Ic2(last), 2) +
               std::pow(J.Arrays.FOBS(last - 2, 1) - Ic2(last - 1) - Ic2(last - 2), 2);
  for (int r = last - 4; r >= first + 2; --r) chi += std::pow(J.Arrays.FOBS(r, 1) - Ic2(r), 2);
  J.Reader.Accept_Negative = true;
  J.Reflections.Int_Stats(1, 1).Nobs = 40;
  J.Setup.Refined_Atom_Params(1) = 4;
  J.Control.Refined_Count = 30;
  Calc_SA_Cost(J, 1, 1, 0, last, first, 1000.0, cost);
  EXPECT_NEAR(cost, chi / 36.0, 1e-9 * cost);
  J.Reader.Accept_Negative = false;
  J.Setup.Refined_Atom_Params(1) = 0;
  J.Control.Refined_Count = 0;
}

TEST(AnnealingCost, ProfilePointsTakeTheirReflectionsWeightsInReverseAndChi2ItsDegreesOfFreedom) {
  auto& J = job::Current();
  crystal("P n m a", 0);
  int first = 0, last = 0;
  Integrated_Range(job::Current(), 1, 1, first, last);
  Fill_Atom_Refl_Table(J, 1, 1, 0, last, first, metric_of(1));
  double cost = 0.0;
  Calc_SA_Cost(J, 1, 1, 0, last, first, 1.0, cost);  // FF of every reflection
  // Three points: two reflections (weights 0.3, 0.7), none, one.
  J.Control.Ipr(1) = -1;
  J.Reader.Spr_Points.assign(3, Spr_Point{});
  J.Reader.Spr_Points[0].Yobs = 50.0, J.Reader.Spr_Points[0].Var = 4.0, J.Reader.Spr_Points[0].N_Contrib = 2, J.Reader.Spr_Points[0].Last_From_End = first;
  J.Reader.Spr_Points[0].Contrib = {0.3, 0.7};
  J.Reader.Spr_Points[1].Yobs = 5.0, J.Reader.Spr_Points[1].Var = 1.0, J.Reader.Spr_Points[1].N_Contrib = 0, J.Reader.Spr_Points[1].Last_From_End = first;
  J.Reader.Spr_Points[2].Yobs = 80.0, J.Reader.Spr_Points[2].Var = 9.0, J.Reader.Spr_Points[2].N_Contrib = 1, J.Reader.Spr_Points[2].Last_From_End = first + 2;
  J.Reader.Spr_Points[2].Contrib = {1.0};
  J.Reader.Spr_Sum_Yobs = 135.0;
  J.Control.Phase_Pattern_Params.Value(1, 1, 1) = 0.5;
  Calc_SA_Cost(J, 1, 1, 0, last, first, 1.0, cost);
  const double y0 = 0.5 * (0.7 * J.Arrays.FF(first, 1) + 0.3 * J.Arrays.FF(first + 1, 1)), y2 = 0.5 * J.Arrays.FF(first + 2, 1);
  EXPECT_NEAR(J.Reader.Spr_Points[0].Ycal, y0, 1e-12);
  EXPECT_EQ(J.Reader.Spr_Points[1].Ycal, 0.0);
  EXPECT_NEAR(J.Reader.Spr_Points[2].Ycal, y2, 1e-12);
  EXPECT_NEAR(cost, 100.0 * (std::abs(50.0 - y0) + 5.0 + std::abs(80.0 - y2)) / 135.0, 1e-9);
  // The chi-square: variances of the points over (points - search parameters).
  J.Reader.Accept_Negative = true;
  J.Control.Nre = 1;
  Calc_SA_Cost(J, 1, 1, 0, last, first, 1.0, cost);
  EXPECT_NEAR(cost, ((50.0 - y0) * (50.0 - y0) / 4.0 + 25.0 + (80.0 - y2) * (80.0 - y2) / 9.0) / 2.0, 1e-9);
  J.Reader.Accept_Negative = false;
  J.Control.Ipr(1) = 0;
  J.Reader.Spr_Points.clear();
}

TEST(AnnealingMoves, EveryPlaceOfAParameterFollowsAndARejectionRestoresThem) {
  auto& J = job::Current();
  crystal("P n m a", 0);
  // Parameter 1 on x of Pb (multiplier 1) and of S (-1), parameter 2 on z of O3 and on the
  // scale slot 1 (a phase place never reached: atoms come first), parameter 3 on Biso of O1.
  auto code = [](int a, int s, int n, double m) {
    auto& current_job = job::Current();
    current_job.Control.Atom_Params.Num(a, s) = n;
    current_job.Control.Atom_Params.Code(a, s) = m;
  };
  code(1, 1, 1, 1.0);
  code(2, 1, 1, -1.0);
  code(5, 3, 2, 1.0);
  code(3, 4, 3, 0.5);
  J.Control.Nre = 3;
  for (int i = 1; i <= 3; ++i) J.Arrays.ILI(i) = i, J.Arrays.NUMPAR(i) = 1;
  ksx::Array<int, 1> atoms(2490), phases(830), domains(830);
  // The lists as the driver builds them: first places at 1..3, the further place of
  // parameter 1 in the overflow after them.
  atoms(1) = 65 * 1 + 1, atoms(4) = 65 * 2 + 1, atoms(2) = 65 * 5 + 3, atoms(3) = 65 * 3 + 4;
  const double x_pb = J.Control.Atom_Params.Value(1, 1), x_s = J.Control.Atom_Params.Value(2, 1), z_o3 = J.Control.Atom_Params.Value(5, 3),
               b_o1 = J.Control.Atom_Params.Value(3, 4);
  int cursor = 3;
  double d = 0.01;
  bool halved = true;
  Apply_SA_Move(J, 1, 1, 1, cursor, 2, atoms, phases, domains, d, halved);
  EXPECT_FALSE(halved);
  EXPECT_EQ(cursor, 4);
  EXPECT_NEAR(J.Control.Atom_Params.Value(1, 1), x_pb + 0.01, 1e-15);
  EXPECT_NEAR(J.Control.Atom_Params.Value(2, 1), x_s - 0.01, 1e-15);
  // Rejected: the cursor goes back and the opposite shift restores both places; the next
  // parameter then moves its own place only.
  cursor -= 1;
  double back = -d;
  Apply_SA_Move(J, 1, 1, 1, cursor, 2, atoms, phases, domains, back, halved);
  EXPECT_EQ(J.Control.Atom_Params.Value(1, 1), x_pb);
  EXPECT_EQ(J.Control.Atom_Params.Value(2, 1), x_s);
  double d2 = 0.02;
  Apply_SA_Move(J, 1, 1, 2, cursor, 1, atoms, phases, domains, d2, halved);
  EXPECT_NEAR(J.Control.Atom_Params.Value(5, 3), z_o3 + 0.02, 1e-15);
  // A first place with a multiplier other than 1 takes the shift itself, as the rule of first
  // and later places sets it.
  double d3 = 0.2;
  Apply_SA_Move(J, 1, 1, 3, cursor, 1, atoms, phases, domains, d3, halved);
  EXPECT_NEAR(J.Control.Atom_Params.Value(3, 4), b_o1 + 0.2, 1e-15);
  EXPECT_EQ(cursor, 4);
}

TEST(AnnealingMoves, ADomainPopulationMoveIsHalvedUntilTheRemainderStaysInZeroToOne) {
  auto& J = job::Current();
  crystal("P n m a", 0);
  Magnetic_Domain_Set& set = J.Control.Magnetic_Domain_Sets(1);
  set = Magnetic_Domain_Set{};
  set.Count = 2;
  set.Population(1, 1) = 0.6, set.Population(1, 2) = 0.4;  // domain 2 holds the remainder
  set.Num(1, 1) = 1, set.Code(1, 1) = 1.0;
  J.Control.Phase_Flags(1).MagDom_Set = 1;
  ksx::Array<int, 1> atoms(2490), phases(830), domains(830);
  domains(1) = 1;
  int cursor = 1;
  double d = 0.7;
  bool halved = false;
  Apply_SA_Move(J, 1, 1, 1, cursor, -1, atoms, phases, domains, d, halved);
  EXPECT_TRUE(halved);
  EXPECT_EQ(d, 0.35);
  EXPECT_NEAR(set.Population(1, 1), 0.95, 1e-15);
  EXPECT_NEAR(set.Population(1, 2), 0.05, 1e-15);
  EXPECT_EQ(cursor, 1);
  // A population with a multiplier other than 1 is the parameter's first place all the same:
  // it takes the shift itself, as the value of the search's state vector does.
  set.Population(1, 1) = 0.6, set.Population(1, 2) = 0.4;
  set.Code(1, 1) = -1.0;
  double d2 = 0.1;
  Apply_SA_Move(J, 1, 1, 1, cursor, -1, atoms, phases, domains, d2, halved);
  EXPECT_FALSE(halved);
  EXPECT_NEAR(set.Population(1, 1), 0.7, 1e-15);
  EXPECT_NEAR(set.Population(1, 2), 0.3, 1e-15);
  J.Control.Phase_Flags(1).MagDom_Set = 0;
}

TEST(SolutionStore, InsertsShiftsTheLaterOnesAndAppliesTheBest) {
  auto& J = job::Current();
  crystal("P n m a", 0);
  J.Control.Atom_Params.Num(1, 1) = 1, J.Control.Atom_Params.Code(1, 1) = 1.0;
  J.Control.Atom_Params.Num(2, 1) = 1, J.Control.Atom_Params.Code(2, 1) = -1.0;
  J.Control.Nre = 1, J.Arrays.ILI(1) = 1, J.Arrays.NUMPAR(1) = 1;
  J.Control.Nsolu = 4;
  Reset_Search_State(J);
  for (int j = 1; j <= 4; ++j) {
    J.Control.Atom_Params.Value(1, 1) = 0.1 * j;
    Store_Solution(J, 1, j, j, 1, 0, 5, 10.0 * j, 0);
  }
  J.Control.Atom_Params.Value(1, 1) = 0.05;
  Store_Solution(J, 1, 2, 9, 1, 0, 5, 15.0, 0);
  const std::array<double, 5> cost = {0, 10, 15, 20, 30}, value = {0, 0.1, 0.05, 0.2, 0.3};
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(J.Search.Solution_Cost[static_cast<std::size_t>(j)], cost[static_cast<std::size_t>(j)]) << j;
    EXPECT_NEAR(J.Arrays.SOLUC(1, j), value[static_cast<std::size_t>(j)], 1e-15) << j;
  }
  // Applying solution 1: the first place takes its value, the later one moves by -1 x shift.
  const double x_s = J.Control.Atom_Params.Value(2, 1);
  Apply_Solution(J, 1, 1, 0, 5);
  EXPECT_NEAR(J.Control.Atom_Params.Value(1, 1), 0.1, 1e-15);
  EXPECT_NEAR(J.Control.Atom_Params.Value(2, 1), x_s - (0.1 - 0.05), 1e-15);
}

}  // namespace
