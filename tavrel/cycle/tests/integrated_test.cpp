// Integrated single-crystal data: derivatives of the calculated values of every parameter class
// against central differences through the normal equations; extinction against the published
// formulas; the .int reader on good and bad files; the merge of equivalents against a
// brute-force average.
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/cycle/integrated_kernels.h"
#include "tavrel/cycle/other_data_kinds.h"
#include "tavrel/cycle/tests/cycle_test_support.h"
#include "tavrel/cycle/tests/pbso4_phase.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/run_state.h"
#include "tavrel/tests/test_support.h"
#include "tavrel/structure_factors/scattering_tables.h"
#include "tavrel/reflections/merged_reflections.h"
#include "text/file_units.h"

namespace tavrel {
void Set_Scattering_Tables(job::Refinement_Job& J, int pattern, int phase, int nat, int nsc, int wave_index, int jtyp);
}

using namespace tavrel;
using tavrel::cycle_testing::Block;

namespace {

constexpr double Rad = M_PI / 180.0;
constexpr double Lambda = 0.8;

using cycle_testing::O3;
using cycle_testing::Pb;
const std::vector<std::array<int, 3>> Hkl = {{1, 0, 1}, {0, 2, 0}, {2, 1, 1}, {4, 0, 0}, {1, 3, 2}, {0, 4, 0}, {3, 1, 5}, {6, 2, 3}};

// A PbSO4 crystal (P n m a) measured with neutrons of 0.8 A: integrated reflections at the top of
// the arrays, with the Becker-Coppens geometry of the reader for the extinction models.
void crystal_model(int ext_model, int domains = 0, bool half_lambda = false) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  tavrel::testing::Reset_Model_State();
  Init_Reflection_Lists(J);
  J.Run_Dimensions = Run_Dimensions_Type{600, 200, 40, 100};
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  J.Control.Nph = 1;
  J.Control.Cry = 1;
  J.Control.Pattern_Flag(1) = 1;
  J.Control.W_PAT(1) = 1.0;
  J.Control.Job(1) = 1;
  J.Control.Uni(1) = 0;
  J.Control.Iwg(1) = 0;
  J.Reflections.Int_Stats(1, 1) = Integrated_Stats_Type{};  // no data kind or sums of another test
  Phase_Flags_Type& pf = J.Control.Phase_Flags(1);
  pf.Jbt = 0;
  pf.Ext_Model = ext_model;
  pf.N_Domains = domains;
  J.Control.Contrib(1, 1) = 1;
  J.Control.Irf(1, 1) = 4;
  J.Control.Jtyp(1, 1) = 1;
  J.Reader.RMua(1, 1) = 1.0;
  const int nat = cycle_testing::pbso4_phase();
  // The operator list's factor as the reader gives it from the symbol: lattice count times Cen.
  const int m = std::max(1, J.Control.Phase_Space_Groups(1).Num_Lattice) * J.Control.Phase_Flags(1).Cen;
  J.Reader.Cen_Lat_Factor(1) = m;
  J.Reader.Cen_Lat_Factor_Sq(1) = m * m;
  Set_Scattering_Tables(J, 1, 1, nat, 0, 3, 1);
  auto& V = J.Control.Phase_Pattern_Params.Value;
  V.fill(0.0);
  V(1, 1, 1) = 2.0;
  if (domains) V(1, 2, 1) = 0.3;  // fraction of domain 1
  const auto& G = J.Control.Phase_Cells(1).GR;
  V(1, 6, 1) = G[0][0], V(1, 7, 1) = G[1][1], V(1, 8, 1) = G[2][2];
  V(1, 9, 1) = 2 * G[1][2], V(1, 10, 1) = 2 * G[0][2], V(1, 11, 1) = 2 * G[0][1];
  // Extinction parameters large enough that the strongest reflections lose 20 to 40 %.
  V(1, 13, 1) = ext_model == 1 ? 40.0 : ext_model == 4 ? 20.0 : 3.0;
  V(1, 14, 1) = ext_model == 4 ? 15.0 : 2.5;
  V(1, 15, 1) = 10.0, V(1, 16, 1) = 3.0, V(1, 17, 1) = -2.0, V(1, 18, 1) = 1.5;
  if (half_lambda) V(1, 35, 1) = 0.1;
  J.Reflections.Int_Stats(1, 1).Lambda = Lambda;
  const int n = static_cast<int>(Hkl.size());
  J.Reflections.Int_Stats(1, 1).NREF_INT = n;
  const double vol = J.Control.Phase_Cells(1).cell_volume;
  for (int i = 1; i <= n; ++i) {
    const int r = J.Run_Dimensions.MaxREFLX - i + 1;
    const auto& h = Hkl[static_cast<std::size_t>(i - 1)];
    J.Arrays.IREFS(r, 1) = Pack_Reflection(1, 1, h[0], h[1], h[2]);
    J.Arrays.IHKL(r, 1) = 0;
    J.Arrays.ICOD(r, 1) = domains ? 1 + i % 2 : 1;
    J.Arrays.IWW(r, 1) = half_lambda ? 1 : 0;
    J.Arrays.FOBS(r, 1) = 1000.0;
    J.Arrays.SIGM(r, 1) = 1.0;
    const double s = KSX_Reflections_Utilities::hs_r({double(h[0]), double(h[1]), double(h[2])}, J.Control.Phase_Cells(1));
    J.Arrays.REFS(r, 4, 1) = s;
    const double th = std::asin(s * Lambda);
    J.Arrays.REFS(r, 1, 1) = 2000.0 * Lambda * Lambda * Lambda / (std::sin(2 * th) * vol * vol);
    double A = 0, B = 0;
    BC_Coefficients(ext_model == 3 ? 2 : 1, std::cos(2 * th), A, B);
    J.Arrays.REFS(r, 2, 1) = A;
    J.Arrays.REFS(r, 3, 1) = B;
  }
  J.Control.Nref_Par = 0;
}

struct Int_Case {
  std::string name;
  int ext_model = 0, domains = 0;
  bool half_lambda = false;
  Block block = Block::Phase;
  int slot = 0, atom = 0;
  double step = 1e-4;
  double tof_factor = 0.0;  // time of flight with this per-reflection factor of the correction
  double mult = 1.0;        // the place's multiplier: the shift rule moves it by mult times the shift
};
void PrintTo(const Int_Case& c, std::ostream* os) { *os << c.name; }

// The calculated sums of the observations and their derivatives, from the normal equations.
std::map<int, std::pair<double, double>> observations(const Int_Case& c) {
  auto& J = job::Current();
  std::map<int, std::pair<double, double>> out;
  J.Cycle.Int_Observation_Hook = [&](int r, double Y, const std::vector<double>& G) { out[r] = {Y, G.size() > 1 ? G[1] : 0.0}; };
  for (int j = 1; j <= 1; ++j) J.Arrays.DERIV(j) = 0.0;
  c.domains ? Calc_Int_Normal_Eqs_B(J, 1, 1) : Calc_Int_Normal_Eqs(J, 1, 1);
  J.Cycle.Int_Observation_Hook = nullptr;
  return out;
}

class IntegratedDerivatives : public ::testing::TestWithParam<Int_Case> {};

TEST_P(IntegratedDerivatives, AgreeWithCentralDifferences) {
  auto& J = job::Current();
  const Int_Case& c = GetParam();
  tavrel::testing::Captured_Console console;
  crystal_model(c.ext_model, c.domains, c.half_lambda);
  if (c.tof_factor > 0.0) {
    J.Control.Jtyp(1, 1) = -1;
    for (int i = 1; i <= static_cast<int>(Hkl.size()); ++i) {
      const int r = J.Run_Dimensions.MaxREFLX - i + 1;
      J.Arrays.REFS(r, 5, 1) = Lambda;
      J.Arrays.REFS(r, 6, 1) = c.tof_factor;
    }
  }
  J.Control.Nref_Par = 1;
  J.Arrays.NAMPAR(1) = c.name;
  cycle_testing::mark_refined(c.block, c.slot, 1, c.atom, c.mult);
  double& value = cycle_testing::value_of(c.block, c.slot, c.atom);
  const auto base = observations(c);
  ASSERT_EQ(base.size(), Hkl.size());
  const double v0 = value;
  value = v0 + c.step;
  const auto up = observations(c);
  value = v0 - c.step;
  const auto down = observations(c);
  value = v0;
  double largest = 0.0, worst = 0.0;
  for (const auto& [r, yg] : base) {
    const double numeric = c.mult * (up.at(r).first - down.at(r).first) / (2.0 * c.step);
    largest = std::max(largest, std::abs(numeric));
    worst = std::max(worst, std::abs(yg.second - numeric));
  }
  ASSERT_GT(largest, 0.0) << c.name << ": the values do not depend on the parameter";
  EXPECT_LE(worst / largest, 1e-5) << c.name;
  char text[32];
  std::snprintf(text, sizeof text, "%.2e", worst / largest);
  RecordProperty("worst_relative_error", text);
}

INSTANTIATE_TEST_SUITE_P(
    EveryClass, IntegratedDerivatives,
    ::testing::Values(Int_Case{"scale", 1, 0, false, Block::Phase, 1, 0, 1e-4},
                      Int_Case{"ext1_shelx_isotropic", 1, 0, false, Block::Phase, 13, 0, 1e-3},
                      Int_Case{"ext1_becker_coppens_gaussian", 2, 0, false, Block::Phase, 13, 0, 1e-4},
                      Int_Case{"ext2_becker_coppens_gaussian", 2, 0, false, Block::Phase, 14, 0, 1e-4},
                      Int_Case{"ext1_becker_coppens_lorentzian", 3, 0, false, Block::Phase, 13, 0, 1e-4},
                      Int_Case{"ext2_becker_coppens_lorentzian", 3, 0, false, Block::Phase, 14, 0, 1e-4},
                      Int_Case{"ext1_shelx_anisotropic", 4, 0, false, Block::Phase, 13, 0, 1e-3},
                      Int_Case{"ext6_shelx_anisotropic", 4, 0, false, Block::Phase, 18, 0, 1e-3},
                      // A correction prefactor other than 1 multiplies the extinction derivatives too.
                      Int_Case{"ext1_shelx_isotropic_tof_factor", 1, 0, false, Block::Phase, 13, 0, 1e-3, 2.5},
                      Int_Case{"ext2_becker_coppens_tof_factor", 2, 0, false, Block::Phase, 14, 0, 1e-4, 2.5},
                      Int_Case{"x_O3_shelx_isotropic", 1, 0, false, Block::Atom, Slot_X, O3, 1e-6},
                      Int_Case{"Biso_Pb_becker_coppens", 2, 0, false, Block::Atom, Slot_Biso, Pb, 1e-4},
                      Int_Case{"half_lambda_fraction", 1, 0, true, Block::Phase, 35, 0, 1e-4},
                      Int_Case{"z_Pb_half_lambda", 1, 0, true, Block::Atom, Slot_Z, Pb, 1e-6},
                      Int_Case{"twin_scale", 1, 2, false, Block::Phase, 1, 0, 1e-4},
                      Int_Case{"twin_fraction", 1, 2, false, Block::Phase, 2, 0, 1e-4},
                      // Multipliers other than 1: the derivative by the parameter is the multiplier times that by the place.
                      Int_Case{"scale_multiplier_half", 1, 0, false, Block::Phase, 1, 0, 1e-4, 0.0, 0.5},
                      Int_Case{"ext2_becker_coppens_multiplier_half", 2, 0, false, Block::Phase, 14, 0, 1e-4, 0.0, 0.5},
                      Int_Case{"half_lambda_fraction_multiplier_half", 1, 0, true, Block::Phase, 35, 0, 1e-4, 0.0, 0.5},
                      Int_Case{"twin_fraction_multiplier_half", 1, 2, false, Block::Phase, 2, 0, 1e-4, 0.0, 0.5}),
    [](const auto& case_info) { return case_info.param.name; });

// Places that share one parameter number move together: the derivative by the parameter is the
// sum of every place's multiplier times its own derivative, the scale's term among them.
struct Shared_Place {
  Block block;
  int slot, atom;
  double mult;
};
struct Shared_Case {
  std::string name;
  int ext_model = 1, domains = 0;
  bool half_lambda = false;
  std::vector<Shared_Place> places;
  double step = 1e-4;
};
void PrintTo(const Shared_Case& c, std::ostream* os) { *os << c.name; }

class SharedParameterNumbers : public ::testing::TestWithParam<Shared_Case> {};

TEST_P(SharedParameterNumbers, DerivativesAreTheSumsOfThePlaces) {
  auto& J = job::Current();
  const Shared_Case& c = GetParam();
  tavrel::testing::Captured_Console console;
  crystal_model(c.ext_model, c.domains, c.half_lambda);
  J.Control.Nref_Par = 1;
  J.Arrays.NAMPAR(1) = c.name;
  for (const Shared_Place& q : c.places) cycle_testing::mark_refined(q.block, q.slot, 1, q.atom, q.mult);
  Int_Case run;
  run.domains = c.domains;
  const auto base = observations(run);
  ASSERT_EQ(base.size(), Hkl.size());
  auto move = [&](double by) {
    for (const Shared_Place& q : c.places) cycle_testing::value_of(q.block, q.slot, q.atom) += q.mult * by;
  };
  move(c.step);
  const auto up = observations(run);
  move(-2.0 * c.step);
  const auto down = observations(run);
  move(c.step);
  double largest = 0.0, worst = 0.0;
  for (const auto& [r, yg] : base) {
    const double numeric = (up.at(r).first - down.at(r).first) / (2.0 * c.step);
    largest = std::max(largest, std::abs(numeric));
    worst = std::max(worst, std::abs(yg.second - numeric));
  }
  ASSERT_GT(largest, 0.0) << c.name;
  EXPECT_LE(worst / largest, 1e-5) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    ScaleAndOthers, SharedParameterNumbers,
    ::testing::Values(Shared_Case{"scale_and_extinction", 1, 0, false, {{Block::Phase, 1, 0, 1.0}, {Block::Phase, 13, 0, 1.0}}, 1e-4},
                      Shared_Case{"scale_and_displacement", 1, 0, false, {{Block::Phase, 1, 0, 1.0}, {Block::Atom, Slot_Biso, Pb, 0.5}}, 1e-4},
                      Shared_Case{"scale_and_extinction_half_lambda", 1, 0, true, {{Block::Phase, 1, 0, 1.0}, {Block::Phase, 13, 0, -0.5}}, 1e-4},
                      Shared_Case{"twin_scale_and_fraction", 1, 2, false, {{Block::Phase, 1, 0, 1.0}, {Block::Phase, 2, 0, 1.0}}, 1e-4},
                      Shared_Case{"twin_scale_and_fraction_opposite", 1, 2, false, {{Block::Phase, 1, 0, 1.0}, {Block::Phase, 2, 0, -0.25}}, 1e-4},
                      Shared_Case{"twin_scale_and_extinction", 1, 2, false, {{Block::Phase, 1, 0, 1.0}, {Block::Phase, 13, 0, 1.0}}, 1e-4}),
    [](const auto& case_info) { return case_info.param.name; });

// ---- Extinction against the published formulas ----

TEST(Extinction, ShelxAndBeckerCoppensAgainstTheirPublishedForms) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  for (int model : {1, 2, 3}) {
    crystal_model(model);
    Sim_SXtal_Intensities(J, 1);
    const double x1 = J.Control.Phase_Pattern_Params.Value(1, 13, 1), x2 = J.Control.Phase_Pattern_Params.Value(1, 14, 1);
    for (int i = 1; i <= static_cast<int>(Hkl.size()); ++i) {
      const int r = J.Run_Dimensions.MaxREFLX - i + 1;
      const double s = J.Arrays.REFS(r, 4, 1), th = std::asin(s * Lambda), c2 = std::cos(2 * th), s2t = std::sin(2 * th);
      const double F2 = J.Arrays.FF(r, 1);
      double y = 0.0;
      if (model == 1) {
        // SHELXL: Fc* = k Fc (1 + 0.001 x Fc^2 lambda^3 / sin 2theta)^(-1/4), i.e. y on Fc^2.
        y = 1.0 / std::sqrt(1.0 + 0.001 * x1 * F2 * std::pow(Lambda, 3) / s2t);
      } else {
        // Becker & Coppens (1974), type I: A(theta), B(theta) on cos 2theta with its sign.
        const double A = model == 2 ? 0.58 + 0.48 * c2 + 0.24 * c2 * c2 : 0.025 + 0.285 * c2;
        const double B = model == 2 ? 0.02 - 0.025 * c2 : (c2 > 0 ? 0.15 - 0.2 * (0.75 - c2) * (0.75 - c2) : -0.45 * c2);
        const double Q = 2000.0 * Lambda * Lambda * Lambda / (s2t * std::pow(J.Control.Phase_Cells(1).cell_volume, 2));
        const double g = 1.5 * x1 * s2t / Lambda;
        const double phi = model == 2 ? 1.0 / std::sqrt(1.0 + g * g / (2 * x2 * x2)) : 1.0 / (1.0 + g / (1.5 * x2));
        const double x = Q * F2 * g * phi / 1.5;
        y = 1.0 / std::sqrt(1.0 + 2 * x + A * x * x / (1 + B * x));
      }
      EXPECT_NEAR(J.Arrays.CORR(r, 1), y, 1e-12) << "model " << model << " reflection " << i;
    }
  }
}

TEST(Extinction, EdgeCasesOfTheCorrection) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  crystal_model(1);
  const int r = J.Run_Dimensions.MaxREFLX;
  J.Arrays.FF(r, 1) = 50.0;
  // The origin gets the prefactor without any model.
  Calc_Extinction(J, 1, r, 1, {0.0, 0.0, 0.0}, 0.0, Lambda);
  EXPECT_EQ(J.Arrays.CORR(r, 1), 1.0);
  // A negative isotropic parameter is set to 1e-5 and kept.
  J.Control.Phase_Pattern_Params.Value(1, 13, 1) = -3.0;
  Calc_Extinction(J, 1, r, 1, {1, 0, 1}, 0.01, Lambda);
  EXPECT_EQ(J.Control.Phase_Pattern_Params.Value(1, 13, 1), 1.0e-5);
  // sin(theta) above 1: no correction and the warning with the indices.
  J.Reflections.Pending_Warning_Flag = false;
  Calc_Extinction(J, 1, r, 1, {9, 9, 9}, 4.0, Lambda);
  EXPECT_EQ(J.Arrays.CORR(r, 1), 1.0);
  EXPECT_TRUE(J.Reflections.Pending_Warning_Flag);
  EXPECT_NE(J.Status.Pending_Warning_Text.find("    9.00    9.00    9.00  Check cell parameters"), std::string::npos);
  // Powder clusters take the reader's cluster factor whatever the model.
  J.Reflections.Int_Data_Type(1, 1) = 2;
  J.Arrays.REFS(r, 1, 1) = 0.37;
  Calc_Extinction(J, 1, r, 1, {1, 0, 1}, 0.01, Lambda);
  EXPECT_EQ(J.Arrays.CORR(r, 1), 0.37);
}

// ---- The .int reader ----

struct Reader_Run {
  std::string stop;     // the stop message, empty when the file was read
  std::string console;
};

// Reads `text` as the .int file of phase 1 of the crystal model, changed by `model` first.
Reader_Run read_int(const std::string& text, int max_reflx = 200, const std::function<void()>& model = {}) {
  auto& J = job::Current();
  tavrel::testing::Scratch_Folder folder("int_reader");
  tavrel::testing::write_file("job.int", text);
  crystal_model(1);
  if (model) model();
  J.Run_Dimensions.MaxREFLX = max_reflx;
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  J.Reflections.Int_Stats(1, 1) = Integrated_Stats_Type{};
  J.Status.File_Names(0) = "job";
  J.Status.File_Names(1) = "job";
  Reader_Run out;
  tavrel::testing::Captured_Console console;
  try {
    Read_Integrated_Intensities(J, 1, 1);
  } catch (const Program_Stop& s) {
    out.stop = s.Text;
  }
  for (const auto& l : console.lines) out.console += l + "\n";
  Close_Run_File(J, Unit::Hkl_Input);
  return out;
}

const std::string Head = "PbSO4 test data\n! a comment before the format\n(3i4,2f12.2,i5,f8.4)\n";
const std::string Header_F2 = "  0.8000  0  0  0.0  0.0  0  0  0\n";

TEST(IntReader, GoodFilesAndTheirValues) {
  auto& J = job::Current();
  // F data: converted to F^2 with sigma(F^2) = 2 F sigma(F); the format is completed with the
  // two missing reals; 1 0 0 is forbidden in P n m a and kept with code 0.
  const Reader_Run r = read_int(Head + "  0.8000  1  0  0.0  0.0  0  0  0\n"
                                       "   1   0   1       10.00        0.50    1  0.5000\n"
                                       "   1   0   0        3.00        0.20    1  0.5000\n"
                                       "   0   2   0       -2.00        0.40    1  0.5000\n"
                                       "   0   0   0\n   2   0   0       9.00    1.00    1\n");
  ASSERT_EQ(r.stop, "");
  EXPECT_NE(r.console.find("(3i4,2f12.2,i5,f8.4,2f8.0)"), std::string::npos);
  EXPECT_NE(r.console.find("expect to read 3 final real numbers"), std::string::npos);
  const int top = 200;
  EXPECT_EQ(J.Reflections.Int_Stats(1, 1).NREF_INT, 3);
  EXPECT_DOUBLE_EQ(J.Arrays.FOBS(top, 1), 100.0);
  EXPECT_DOUBLE_EQ(J.Arrays.SIGM(top, 1), 10.0);
  EXPECT_EQ(J.Arrays.ICOD(top - 1, 1), 0);
  EXPECT_DOUBLE_EQ(J.Arrays.FOBS(top - 2, 1), -2.0);  // a negative F keeps its value and sigma
  EXPECT_DOUBLE_EQ(J.Arrays.SIGM(top - 2, 1), 0.4);
  EXPECT_EQ(J.Reflections.Int_Stats(1, 1).Nobs, 1);  // the forbidden reflection is not observed
}

TEST(IntReader, FlippingRatiosWithAnOrientationMatrix) {
  auto& J = job::Current();
  // Polarisations of 0 become 1; the format is completed to five reals after the domain; with a
  // UB matrix q = sin^2 of the angle between the scattering vector and z of the UB frame.
  const Reader_Run r = read_int("Flipping ratios\n(3i4,2f12.4,i5)\n  0.8000  2  0  0.0  0.0  1  0  0\n"
                                " 1.0 0.0 0.0\n 0.0 1.0 0.0\n 0.0 0.0 1.0\n"
                                "   1   0   1      1.2000      0.0100    1\n"
                                "   0   0   2      0.8000      0.0200    1\n");
  ASSERT_EQ(r.stop, "");
  EXPECT_NE(r.console.find("(3i4,2f12.4,i5,5f8.0)"), std::string::npos) << r.console;
  EXPECT_EQ(J.Reader.Polarp, 1.0);
  EXPECT_EQ(J.Reader.Polarm, 1.0);
  EXPECT_EQ(J.Reflections.Int_Stats(1, 1).Itypdata, 2);
  EXPECT_NEAR(J.Arrays.GAM(200, 1), 0.5, 1e-12);  // (1 0 1) at 45 degrees from z
  EXPECT_NEAR(J.Arrays.GAM(199, 1), 0.0, 1e-12);  // (0 0 2) along z
  // Observed sums on |R - 1|.
  EXPECT_NEAR(J.Reflections.Int_Stats(1, 1).SumF2, 0.4, 1e-12);
}

TEST(IntReader, FlippingRatioSumsTakeEachRatioWithItsSign) {
  auto& J = job::Current();
  // A ratio below 0 (a noisy weak I-) is observed on |R - 1| and enters the sum of R as read.
  const Reader_Run r = read_int("Flipping ratios\n(3i4,2f12.4,i5,5f8.4)\n  0.8000  2  0  0.0  0.0  0  0  0\n"
                                "   1   0   1      1.2000      0.0100    1  0.5000  0.0000  0.0000  0.0000  0.0000\n"
                                "   0   0   2     -0.5000      0.0200    1  0.5000  0.0000  0.0000  0.0000  0.0000\n");
  ASSERT_EQ(r.stop, "");
  const auto& st = J.Reflections.Int_Stats(1, 1);
  EXPECT_EQ(st.Nobs, 2);
  EXPECT_NEAR(st.SumF2, 0.2 + 1.5, 1e-12);
  EXPECT_NEAR(st.SumFlip, 1.2 - 0.5, 1e-12);
  EXPECT_NEAR(st.SumFlipW, 1.2 * 1.2 / 1e-4 + 0.25 / 4e-4, 1e-6);
}

TEST(IntReader, BadFilesStop) {
  struct Bad {
    const char* what;
    std::string text;
    std::string expected;  // in the stop message
    int max_reflx = 200;
  };
  const std::string good = "   1   0   1      100.00        5.00    1\n";
  const std::vector<Bad> bad = {
      {"no format line", "title\nno format\n", "Error reading the format item in the integrated intensity file"},
      {"truncated header", Head + "  0.8000  0\n", "(file job.int, line 4)"},
      {"non-numeric header", Head + "  0.8000  x  0  0.0  0.0  0  0  0\n", "(file job.int, line 4)"},
      {"header integer beyond any integer", Head + "  0.8000  0  0  0.0  0.0  0  99999999999  0\n", "Error reading the header line (file job.int, line 4)"},
      {"non-numeric reflection", Head + Header_F2 + good + "   2   0   0      1a0.00        5.00    1\n",
       "(file job.int, line 6)"},
      {"too many reflections", Head + Header_F2 + good + good + good + good + good, " Too many reflections ", 4},
      {"no reflection", Head + Header_F2, " Zero reflections!! "},
  };
  for (const Bad& b : bad) {
    const Reader_Run r = read_int(b.text, b.max_reflx);
    // The stops of the file's layout say their texts as they stand; those of unreadable
    // lines name the line.
    if (b.expected.find("(file") == std::string::npos) {
      EXPECT_EQ(r.stop, b.expected) << b.what;
      // A line before the stop names the file (and the line at fault).
      EXPECT_NE(r.console.find(" => Integrated intensity file job.int"), std::string::npos) << b.what << ": " << r.console;
    } else
      EXPECT_NE(r.stop.find(b.expected), std::string::npos) << b.what << ": " << r.stop;
  }
  // The header's own message counts its line from 2 at the format line, whatever came before
  // it; the line naming the place of the stop gives the line of the file.
  const Reader_Run header = read_int(Head + "  0.8000  x  0  0.0  0.0  0  0  0\n");
  EXPECT_NE(header.console.find(" => Please check your input file at line:      3 !"), std::string::npos) << header.console;
  EXPECT_NE(header.stop.find("(file job.int, line 4)"), std::string::npos) << header.stop;
  // The line of the stop for too many reflections is that of the reflection that found no room.
  const Reader_Run full = read_int(Head + Header_F2 + good + good + good + good + good, 4);
  EXPECT_NE(full.console.find(" => Integrated intensity file job.int, line 9:"), std::string::npos) << full.console;
}

// A phase with a propagation vector: the file gives their number and each vector, in the built
// format or as three reals alone; a vector unlike the phase's is said and the reading goes on.
TEST(IntReader, PropagationVectorsOfTheFile) {
  auto& J = job::Current();
  const auto one_vector = [&J] {
    J.Control.Phase_Flags(1).Nvk = 1;
    J.Control.Prop_Vectors.Value(1, 1, 1) = 0.5;
  };
  const std::string fmt = "Magnetic\n(4i4,2f12.2,i5,3f8.4)\n" + Header_F2;
  const std::string refl = "   1   0   1   1      100.00        5.00    1\n";
  struct Case {
    const char* what;
    std::string vectors;
    std::string stop;
    bool differs = false;
  } cases[] = {{"built format", " 1\n 1 0.5 0.0 0.0\n", ""},
               {"three reals", " 1\n 0.5 0.0 0.0\n", ""},
               {"another vector", " 1\n 1 0.25 0.0 0.0\n", "", true},
               {"two vectors", " 2\n 1 0.5 0.0 0.0\n", " Wrong number of k-vectors!! "},
               {"no count", " x\n 1 0.5 0.0 0.0\n", " Wrong number of k-vectors!! "},
               {"unreadable vector", " 1\n one half\n", " Error reading the k-vectors!! "}};
  for (const Case& c : cases) {
    const Reader_Run r = read_int(fmt + c.vectors + refl, 200, one_vector);
    EXPECT_EQ(r.stop, c.stop) << c.what;
    EXPECT_EQ(r.console.find("Difference between read and supplied K-vectors") != std::string::npos, c.differs) << c.what;
    if (c.stop.empty()) {
      EXPECT_EQ(J.Reflections.Int_Stats(1, 1).NREF_INT, 1) << c.what;
    }
  }
}

// Neutron peak clusters: a muR of 0 in the header is no absorption (the 1.0 of a zero
// polarisation is for flipping ratios), and the cluster factor is M / (2 sin^2 cos).
TEST(IntReader, PeakClustersTakeTheirMuRAsItStands) {
  auto& J = job::Current();
  const Reader_Run r = read_int(Head + "  0.8000  0  2  0.0  0.0  0  0  0\n   1   0   1      100.00        5.00    1\n");
  ASSERT_EQ(r.stop, "");
  EXPECT_EQ(J.Reader.Polarp, 0.0);
  const double s = J.Arrays.REFS(200, 4, 1), sin2 = 0.64 * s * s;
  EXPECT_NEAR(J.Arrays.REFS(200, 2, 1), J.Arrays.MLT(200, 1) / (2.0 * sin2 * std::sqrt(1.0 - sin2)), 1e-9);
}

// Time-of-flight peak clusters: the bank angle is the header's wavelength field and the ninth
// global parameter g of the pattern becomes 2 sin(g/2).
TEST(IntReader, TimeOfFlightClustersSetTheBankAngle) {
  auto& J = job::Current();
  const Reader_Run r = read_int(Head + "  0.9000  0 -2  0.0  0.0  0  0  0\n   1   0   1      100.00        5.00    1\n", 200, [&J] {
    J.Control.Jtyp(1, 1) = -1;
    J.Control.Pattern_Params.Value(Slot_Lambda, 1) = 90.0;
  });
  ASSERT_EQ(r.stop, "");
  EXPECT_DOUBLE_EQ(J.Reader.Bank_Angle(1), 0.9);
  EXPECT_NEAR(J.Control.Pattern_Params.Value(Slot_Lambda, 1), 2.0 * std::sin(45.0 * M_PI / 180.0), 1e-12);
  EXPECT_DOUBLE_EQ(J.Arrays.REFS(200, 1, 1), 1.0);
}

TEST(IntReader, AZeroSigmaBecomesTwo) {
  auto& J = job::Current();
  // Intensities and flipping ratios alike: sigma below 1e-8 is read as 2.0 (no propagation vectors).
  const std::vector<std::string> files = {
      Head + Header_F2 + "   1   0   1      100.00        5.00    1\n   2   0   0      100.00        0.00    1\n",
      "Flipping ratios\n(3i4,2f12.4,i5)\n  0.8000  2  0  0.9  0.9  0  0  0\n   1   0   1      1.2000      0.0100    1\n"
      "   2   0   0      1.2000      0.0000    1\n"};
  for (const std::string& text : files) {
    const Reader_Run r = read_int(text);
    ASSERT_EQ(r.stop, "") << text;
    EXPECT_DOUBLE_EQ(J.Arrays.SIGM(199, 1), 2.0) << text;
    EXPECT_GT(J.Arrays.SIGM(200, 1), 0.001) << text;
  }
  // F data: F = 0 gives sigma(F^2) = 2 F sigma(F) = 0, which takes the same fixed sigma; the
  // weighted sum stays finite.
  const Reader_Run r = read_int(Head + "  0.8000  1  0  0.0  0.0  0  0  0\n   1   0   1       10.00        0.50    1\n"
                                       "   2   0   0        0.00        0.50    1\n");
  ASSERT_EQ(r.stop, "");
  EXPECT_DOUBLE_EQ(J.Arrays.FOBS(199, 1), 0.0);
  EXPECT_DOUBLE_EQ(J.Arrays.SIGM(199, 1), 2.0);
  EXPECT_TRUE(std::isfinite(J.Reflections.Int_Stats(1, 1).SumF2w));
}

TEST(IntReader, TwoPhasesFollowEachOtherDownwards) {
  auto& J = job::Current();
  tavrel::testing::Scratch_Folder folder("int_two_phases");
  crystal_model(1);
  J.Control.Nph = 2;
  J.Control.Phase_Flags(2) = J.Control.Phase_Flags(1);
  J.Control.Phase_Space_Groups(2) = J.Control.Phase_Space_Groups(1);
  J.Control.Phase_Cells(2) = J.Control.Phase_Cells(1);
  J.Control.Contrib(2, 1) = 1;
  J.Control.Irf(2, 1) = 4;
  J.Control.Jtyp(2, 1) = 1;
  J.Reflections.Int_Stats(1, 1) = J.Reflections.Int_Stats(2, 1) = Integrated_Stats_Type{};
  J.Status.File_Names(0) = "job";
  J.Status.File_Names(1) = "job";
  tavrel::testing::write_file("job1.hkl", Head + Header_F2 + "   1   0   1      100.00        5.00    1\n"
                                                            "   0   2   0       50.00        5.00    1\n");
  tavrel::testing::write_file("job2.hkl", Head + Header_F2 + "   2   1   1       70.00        5.00    1\n");
  tavrel::testing::Captured_Console console;
  J.Files.Pattern_Suffix_On = false;
  // Each phase has its own file, <code><phase>.hkl.
  Read_Integrated_Intensities(J, 1, 1);
  Read_Integrated_Intensities(J, 1, 2);
  int first = 0, last = 0;
  Integrated_Range(J, 1, 2, first, last);
  EXPECT_EQ(last, 198 + 0);
  EXPECT_EQ(first, 198);
  int f = 0, w = 0, h = 0, k = 0, l = 0;
  Unpack_Reflection(J.Arrays.IREFS(198, 1), f, w, h, k, l);
  EXPECT_EQ(f, 2);
  EXPECT_EQ(h, 2);
  EXPECT_DOUBLE_EQ(J.Arrays.FOBS(199, 1), 50.0);
  // A second phase whose file gives no reflection, after the first phase's: kept with none.
  tavrel::testing::write_file("job2.hkl", Head + Header_F2);
  J.Reflections.Int_Stats(2, 1) = Integrated_Stats_Type{};
  EXPECT_NO_THROW(Read_Integrated_Intensities(J, 1, 2));
  EXPECT_EQ(J.Reflections.Int_Stats(2, 1).NREF_INT, 0);
}

// ---- Merging of equivalents ----

TEST(MergeReflections, MeansAndSigmasAgainstABruteForceAverage) {
  auto& J = job::Current();
  tavrel::testing::Scratch_Folder folder("merge");
  crystal_model(1);
  J.Status.File_Names(0) = "job";
  J.Control.Job(1) = 1;  // neutrons: h and -h merge
  // Equivalents of three reflections of P n m a with different sigmas, one reflection alone.
  struct In {
    std::array<int, 3> h;
    double fo, sig;
  };
  const std::vector<In> in = {{{1, 2, 3}, 100.0, 4.0},  {{-1, 2, 3}, 108.0, 2.0}, {{1, -2, -3}, 95.0, 5.0},
                              {{2, 0, 1}, 40.0, 1.0},   {{-2, 0, -1}, 44.0, 1.0}, {{0, 3, 1}, 12.0, 0.5},
                              {{-1, -2, 3}, 103.0, 3.0}, {{4, 1, 0}, 7.0, 2.0},   {{-4, 1, 0}, 9.0, 1.0}};
  std::vector<std::string> lines;
  for (const In& x : in) {
    const double s = KSX_Reflections_Utilities::hs_r({double(x.h[0]), double(x.h[1]), double(x.h[2])}, J.Control.Phase_Cells(1));
    char buf[128];
    std::snprintf(buf, sizeof buf, "%4d%4d%4d%14.6f%14.6f%14.6f%14.6f%14.6f", x.h[0], x.h[1], x.h[2], 1.0, 0.0, x.fo, x.sig, s);
    lines.push_back(buf);
  }
  tavrel::testing::Captured_Console console;
  const std::vector<std::string> out = Merge_Reflections(J, lines, 1);
  // Brute force: classes of |h|, |k|, |l| (mmm with Friedel's law), weighted means, sigma the
  // larger of sqrt(n / sum w) and the weighted spread.
  std::map<std::array<int, 3>, std::vector<In>> classes;
  for (const In& x : in) classes[{std::abs(x.h[0]), std::abs(x.h[1]), std::abs(x.h[2])}].push_back(x);
  ASSERT_EQ(out.size(), classes.size());
  for (const std::string& l : out) {
    int h = 0, k = 0, ll = 0;
    double F = 0.0;
    ASSERT_EQ(std::sscanf(l.c_str(), "%4d%4d%4d%14lf", &h, &k, &ll, &F), 4) << l;
    const auto& c = classes.at({std::abs(h), std::abs(k), std::abs(ll)});
    double W = 0.0, S = 0.0, M = 0.0;
    for (const In& x : c) W += 1 / (x.sig * x.sig);
    for (const In& x : c) M += x.fo / (x.sig * x.sig) / W;
    for (const In& x : c) S += (M - x.fo) * (M - x.fo) / (x.sig * x.sig) / W;
    EXPECT_NEAR(F, M, 5e-8) << l;
  }
  const std::string mrg = tavrel::testing::read_file("job.mrg");
  // The sigma column of the final list.
  for (const auto& [key, c] : classes) {
    double W = 0.0, S = 0.0, M = 0.0;
    for (const In& x : c) W += 1 / (x.sig * x.sig);
    for (const In& x : c) M += x.fo / (x.sig * x.sig) / W;
    for (const In& x : c) S += (M - x.fo) * (M - x.fo) / (x.sig * x.sig) / W;
    const double sig = std::max(std::sqrt(c.size() / W), std::sqrt(S));
    char want[64];
    std::snprintf(want, sizeof want, "%14.8f%14.8f", M, sig);
    EXPECT_NE(mrg.find(want), std::string::npos) << want;
  }
  EXPECT_NE(mrg.find(" => Number of reflections read               :      9"), std::string::npos);
  EXPECT_NE(mrg.find(" => Number of valid independent   reflections:      4"), std::string::npos);
  EXPECT_NE(mrg.find(" => Number of equivalent          reflections:      8"), std::string::npos);
}

TEST(MergeReflections, UniqueReflectionsGiveZeroInternalFactors) {
  tavrel::testing::Scratch_Folder folder("merge_unique");
  crystal_model(1);
  job::Current().Status.File_Names(0) = "job";
  const std::vector<std::string> lines = {"   1   0   1      1.000000      0.000000     10.000000      1.000000      0.100000",
                                          "   0   2   0      1.000000      0.000000     20.000000      2.000000      0.200000"};
  tavrel::testing::Captured_Console console;
  EXPECT_EQ(Merge_Reflections(job::Current(), lines, 1).size(), 2u);
  const std::string mrg = tavrel::testing::read_file("job.mrg");
  EXPECT_NE(mrg.find(" => R-internal for equivalent reflections (%):   0.00"), std::string::npos);
  EXPECT_NE(mrg.find(" => R-weighted for equivalent reflections (%):   0.00"), std::string::npos);
}

// ---- Single-crystal list of a simulation ----

// Pattern 1's arrays for a list of at most `maxreflx` reflections, 2theta 0..40 degrees.
void sxtal_arrays(int maxreflx) {
  auto& J = job::Current();
  J.Run_Dimensions.MaxREFLX = maxreflx;
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  J.Control.Thmin(1) = 0.0;
  J.Control.Thmax(1) = 40.0;
  J.Reflections.Int_Stats(1, 1) = Integrated_Stats_Type{};
  J.Reflections.Int_Stats(1, 1).Lambda = Lambda;
}

TEST(SXtalReflections, LimitsAndSatellitesOfEveryEntry) {
  auto& J = job::Current();
  tavrel::testing::Scratch_Folder folder("sxtal_gen");
  crystal_model(0);
  tavrel::testing::Captured_Console console;
  ASSERT_EQ(file_units::open(Unit::Listing, "gen.out", file_units::Mode::Write), file_units::IO_OK);
  sxtal_arrays(2000);
  Gen_SXtal_Reflections(J, 2000, 1, nullptr);
  const int n = J.Reflections.Int_Stats(1, 1).NREF_INT;
  EXPECT_GT(n, 20);
  EXPECT_EQ(J.Control.Phase_Refl_Count(1, 1), n);  // the phase keeps its count after the copy to the top
  std::set<std::array<int, 3>> seen;
  double last = 0.0;
  for (int t = 2000; t > 2000 - n; --t) {
    int f = 0, w = 0, h = 0, k = 0, l = 0;
    Unpack_Reflection(J.Arrays.IREFS(t, 1), f, w, h, k, l);
    EXPECT_TRUE(seen.insert({h, k, l}).second) << h << k << l;
    EXPECT_GE(J.Arrays.REFS(t, 4, 1), last);  // ascending sin(theta)/lambda from the top down
    last = J.Arrays.REFS(t, 4, 1);
    EXPECT_EQ(J.Arrays.GAM(t, 1), 1.0);  // no UB matrix
    EXPECT_NEAR(J.Arrays.REFS(t, 2, 1), 2.0 * std::asin(J.Arrays.REFS(t, 4, 1) * Lambda) * 180.0 / M_PI, 1e-9);  // 2theta
    EXPECT_EQ(J.Arrays.ICOD(t, 1), 1);
    EXPECT_EQ(J.Arrays.SIGM(t, 1), 0.1);
  }
  // A propagation vector: h + k and h - k of every entry, three non-zero indices included.
  J.Control.Phase_Flags(1).Nvk = 1;
  J.Control.Prop_Vectors.Value(1, 1, 1) = 0.0;
  J.Control.Prop_Vectors.Value(2, 1, 1) = 0.0;
  J.Control.Prop_Vectors.Value(3, 1, 1) = 0.3;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P -1", J.Control.Phase_Space_Groups(1));
  J.Reflections.Int_Stats(1, 1).NREF_INT = 0;
  Gen_SXtal_Reflections(J, 2000, 1, nullptr);
  Close_Run_File(J, Unit::Listing);
  file_units::close(Unit::Listing);
  std::set<std::array<double, 3>> sat;
  for (int t = 2000; t > 2000 - J.Reflections.Int_Stats(1, 1).NREF_INT; --t) {
    int f = 0, w = 0, h = 0, k = 0, l = 0;
    Unpack_Reflection(J.Arrays.IREFS(t, 1), f, w, h, k, l);
    const double z = J.Arrays.IHKL(t, 1) == 1 ? 0.3 : 0.0;
    sat.insert({double(h), double(k), std::round((l + z) * 10.0) / 10.0});
  }
  // (1 1 1) - k is (-1 -1 -1) + k up to the inversion: one of the two is in the list.
  EXPECT_TRUE(sat.count({1.0, 1.0, 0.7}) + sat.count({-1.0, -1.0, -0.7}) == 1);
  EXPECT_TRUE(sat.count({1.0, 1.0, 1.3}) + sat.count({-1.0, -1.0, -1.3}) == 1);
  const std::string out = tavrel::testing::read_file("gen.out");
  EXPECT_NE(out.find(" => Reflections generated between S(1/d)min:  0.0020 A-1"), std::string::npos);
  EXPECT_NE(out.find("dmax:500.0000 A"), std::string::npos);
}

TEST(SXtalReflections, OriginSatellitesSkipTheCapacityOfTheList) {
  auto& J = job::Current();
  tavrel::testing::Scratch_Folder folder("sxtal_origin");
  crystal_model(0);
  tavrel::testing::Captured_Console console;
  ASSERT_EQ(file_units::open(Unit::Listing, "gen.out", file_units::Mode::Write), file_units::IO_OK);
  // MaxREFLX 4 lets MaxREFLX/2 - 2 = 0 reflections past the test: both origin satellites are
  // stored all the same, and nothing after them.
  sxtal_arrays(4);
  J.Control.Phase_Flags(1).Nvk = 2;
  for (int c = 1; c <= 3; ++c) {
    J.Control.Prop_Vectors.Value(c, 1, 1) = c == 3 ? 0.3 : 0.0;
    J.Control.Prop_Vectors.Value(c, 2, 1) = c == 1 ? 0.25 : 0.0;
  }
  Gen_SXtal_Reflections(J, 4, 1, nullptr);
  Close_Run_File(J, Unit::Listing);
  file_units::close(Unit::Listing);
  ASSERT_EQ(J.Reflections.Int_Stats(1, 1).NREF_INT, 2);
  for (int t = 4; t >= 3; --t) {
    int f = 0, w = 0, h = 0, k = 0, l = 0;
    Unpack_Reflection(J.Arrays.IREFS(t, 1), f, w, h, k, l);
    EXPECT_EQ(std::abs(h) + std::abs(k) + std::abs(l), 0);
    EXPECT_NE(J.Arrays.IHKL(t, 1), 0);
  }
  J.Control.Phase_Flags(1).Nvk = 0;
}

// ---- Clusters and observations of the normal equations ----

TEST(IntegratedNormalEquations, ClustersAndLeftOutObservations) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  crystal_model(0);
  const int top = J.Run_Dimensions.MaxREFLX;
  auto run = [&] {
    auto& current_job = job::Current();
    std::map<int, double> y;
    current_job.Cycle.Int_Observation_Hook = [&](int r, double Y, const std::vector<double>&) { y[r] = Y; };
    Calc_Int_Normal_Eqs(current_job, 1, 1);
    current_job.Cycle.Int_Observation_Hook = nullptr;
    return y;
  };
  // Single-crystal data: a negative observation is compared alone (and left out), not summed
  // into its neighbour.
  J.Arrays.FOBS(top - 1, 1) = -5.0;
  auto y = run();
  EXPECT_EQ(y.count(top - 1), 0u);
  EXPECT_NEAR(y.at(top - 2), 2.0 * J.Arrays.FF(top - 2, 1), 1e-9);
  // Powder clusters: the members' values are summed into the observation that closes them.
  J.Reflections.Int_Data_Type(1, 1) = 2;
  for (int r = top; r > top - 8; --r) J.Arrays.REFS(r, 1, 1) = 0.5;  // cluster factor (the correction)
  J.Arrays.FOBS(top - 1, 1) = -1.0;
  J.Arrays.FOBS(top - 2, 1) = -1.0;
  J.Arrays.FOBS(top - 3, 1) = 120.0;
  y = run();
  EXPECT_EQ(y.count(top - 1) + y.count(top - 2), 0u);
  EXPECT_NEAR(y.at(top - 3), 2.0 * 0.5 * (J.Arrays.FF(top - 1, 1) + J.Arrays.FF(top - 2, 1) + J.Arrays.FF(top - 3, 1)), 1e-9);
  // An observation below Rmub sigma discards its cluster; exactly at it is used.
  J.Reader.RMub(1, 1) = 3.0;
  J.Arrays.SIGM(top - 3, 1) = 40.0;
  EXPECT_EQ(run().count(top - 3), 1u);
  J.Arrays.SIGM(top - 3, 1) = 40.001;
  EXPECT_EQ(run().count(top - 3), 0u);
  // A reflection with code 0 adds nothing without the lambda/2 treatment: its observation is
  // compared with an empty sum and carries no derivative.
  J.Reader.RMub(1, 1) = 0.0;
  J.Arrays.ICOD(top - 4, 1) = 0;
  double gsum = -1.0;
  J.Cycle.Int_Observation_Hook = [&](int r, double, const std::vector<double>& G) {
    if (r == top - 4) gsum = std::accumulate(G.begin(), G.end(), 0.0, [](double a, double g) { return a + std::fabs(g); });
  };
  Calc_Int_Normal_Eqs(J, 1, 1);
  J.Cycle.Int_Observation_Hook = nullptr;
  EXPECT_EQ(gsum, 0.0);
  y = run();
  ASSERT_EQ(y.count(top - 4), 1u);
  EXPECT_EQ(y.at(top - 4), 0.0);
}

// The ratio of observed to calculated sums of the simulation: 1 for a phase whose sums agree,
// whatever a negative single-crystal observation's own value; 0 without an observation; the
// members of a powder cluster count with the observation that closes them.
TEST(SimulatedFlippingRatios, RatiosOfTheObservedAndCalculatedSums) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  crystal_model(0);
  const int top = J.Run_Dimensions.MaxREFLX, n = static_cast<int>(Hkl.size());
  std::vector<double> ratio;
  Sim_Flipping_Ratios(J, 1, ratio);
  for (int r = top; r > top - n; --r) J.Arrays.FOBS(r, 1) = 2.0 * J.Arrays.FF(r, 1) * J.Arrays.CORR(r, 1);
  Sim_Flipping_Ratios(J, 1, ratio);
  ASSERT_EQ(ratio.size(), 2u);
  EXPECT_NEAR(ratio[1], 1.0, 1e-12);
  // Single-crystal data: a negative observation leaves its reflection out of both sums, rather
  // than adding its calculated value to the next observation's.
  J.Arrays.FOBS(top - 1, 1) = -5.0;
  Sim_Flipping_Ratios(J, 1, ratio);
  EXPECT_NEAR(ratio[1], 1.0, 1e-12);
  // Powder clusters: the member's value joins the sum closed by the next observation.
  J.Reflections.Int_Data_Type(1, 1) = 2;
  for (int r = top; r > top - n; --r) J.Arrays.REFS(r, 1, 1) = 0.5;  // cluster factor (the correction)
  Sim_Flipping_Ratios(J, 1, ratio);
  for (int r = top; r > top - n; --r) J.Arrays.FOBS(r, 1) = 2.0 * J.Arrays.FF(r, 1) * J.Arrays.CORR(r, 1);
  J.Arrays.FOBS(top - 2, 1) += J.Arrays.FOBS(top - 1, 1);
  J.Arrays.FOBS(top - 1, 1) = -1.0;
  Sim_Flipping_Ratios(J, 1, ratio);
  EXPECT_NEAR(ratio[1], 1.0, 1e-12);
  J.Reader.RMub(1, 1) = 1.0e9;
  Sim_Flipping_Ratios(J, 1, ratio);
  EXPECT_EQ(ratio[1], 0.0);
}

// With a wavelength per reflection the lambda/2 harmonic of a reflection takes its extinction at
// half that reflection's wavelength, whether the reflection itself is coded 0 or not, and
// whatever the wavelength of the reflection visited before it.
TEST(IntegratedNormalEquations, HarmonicOfACodeZeroReflectionAtItsOwnWavelength) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  crystal_model(1, 0, true);
  J.Control.Jtyp(1, 1) = -1;
  const int top = J.Run_Dimensions.MaxREFLX, n = static_cast<int>(Hkl.size());
  for (int r = top; r > top - n; --r) {
    J.Arrays.REFS(r, 5, 1) = Lambda;
    J.Arrays.REFS(r, 6, 1) = 1.0;
  }
  J.Arrays.REFS(top, 5, 1) = 1.2;      // visited first
  J.Arrays.REFS(top - 1, 5, 1) = 0.5;  // its harmonic is the second
  const int rh = top - n - 2;
  std::vector<double> corr;
  for (int cod : {1, 0}) {
    for (int np : {1, 0}) {
      J.Arrays.ICOD(top - 1, 1) = cod;
      J.Arrays.CORR(rh, 1) = -1.0;
      if (np > 0) Calc_Int_Normal_Eqs(J, 1, np);
      else {
        std::vector<double> ratio;
        Sim_Flipping_Ratios(J, 1, ratio);
      }
      corr.push_back(J.Arrays.CORR(rh, 1));
    }
  }
  ASSERT_GT(corr[0], 0.0);
  ASSERT_LT(corr[0], 0.999) << "the harmonic needs an extinction that depends on the wavelength";
  for (double c : corr) EXPECT_NEAR(c, corr[0], 1e-12);
}

// The simulation of intensities computes nothing for a commensurately modulated phase; the
// normal equations give the same phase its nuclear values.
TEST(SimulatedInt, ModulatedPhaseGetsNoValues) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  crystal_model(0);
  J.Control.Phase_Flags(1).Jbt = 15;
  const int top = J.Run_Dimensions.MaxREFLX, n = static_cast<int>(Hkl.size());
  Calc_Int_Normal_Eqs(J, 1, 0);
  for (int r = top; r > top - n; --r) EXPECT_GT(J.Arrays.FF(r, 1), 0.0) << r;
  Sim_SXtal_Intensities(J, 1);
  for (int r = top; r > top - n; --r) EXPECT_EQ(J.Arrays.FF(r, 1), 0.0) << r;
}

// A phase of nuclear and magnetic type whose centric operator list comes with magnetic matrices
// (the lattice count alone in its factor) gets in the simulation the nuclear intensities that
// the same structure has from its space-group symbol, as in the refinement.
TEST(SimulatedInt, CentricListWithMagneticMatricesKeepsItsNuclearIntensities) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  crystal_model(0);
  ASSERT_EQ(J.Control.Phase_Flags(1).Cen, 2);
  const int top = J.Run_Dimensions.MaxREFLX, n = static_cast<int>(Hkl.size());
  Sim_SXtal_Intensities(J, 1);
  std::vector<double> symbol;
  for (int r = top; r > top - n; --r) symbol.push_back(J.Arrays.FF(r, 1));
  Phase_Flags_Type& pf = J.Control.Phase_Flags(1);
  pf.Jbt = 10, pf.Isy = 1, pf.MagMat = 1, pf.Nvk = 0;
  J.Reader.Cen_Lat_Factor(1) = 1.0;
  J.Reader.Cen_Lat_Factor_Sq(1) = 1;
  Sim_SXtal_Intensities(J, 1);
  for (int r = top; r > top - n; --r) {
    ASSERT_GT(symbol[static_cast<std::size_t>(top - r)], 0.0);
    EXPECT_NEAR(J.Arrays.FF(r, 1), symbol[static_cast<std::size_t>(top - r)], 1e-9 * symbol[static_cast<std::size_t>(top - r)]) << r;
  }
}

// The simulation reads its form factors from the atom-reflection table of the phase's block:
// a block whose atoms times reflections pass MaxPOINT stops the run as the table does.
TEST(SimulatedInt, BlockBeyondTheTableStopsTheRun) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  crystal_model(0);
  const int n = static_cast<int>(Hkl.size()), nat = J.Control.Phase_Flags(1).Nat;
  const int max_point = J.Run_Dimensions.MaxPOINT;
  J.Run_Dimensions.MaxPOINT = n * nat;
  EXPECT_NO_THROW(Sim_SXtal_Intensities(J, 1));
  J.Run_Dimensions.MaxPOINT = n * nat - 1;
  std::string stop;
  try {
    Sim_SXtal_Intensities(J, 1);
  } catch (const Program_Stop& s) {
    stop = s.Text;
  }
  J.Run_Dimensions.MaxPOINT = max_point;
  EXPECT_NE(stop.find("increase MaxPOINT above NATM x NREF in tavrel.dim"), std::string::npos) << stop;
}

// ---- The simulated integrated-data file ----

// The file of the last evaluation of a simulation: title, format line, header, column line and
// a line per reflection with the calculated value, 0.1, code 1, the extinction y and q; every
// reflection, also with q = 0 or 1. With the phase's UB matrix the header carries the
// polarisations and the flag 1 followed by the matrix; with propagation vectors their count and
// list come before the column line.
TEST(SimulatedInt, HeaderAndLinesOfTheCalculatedData) {
  auto& J = job::Current();
  tavrel::testing::Scratch_Folder folder("simulated_int_head");
  crystal_model(0);
  J.Status.File_Names(0) = "code";
  J.Control.Title = "Simulated test   ";
  J.Reader.Polarp = 0.95;
  J.Reader.Polarm = 0.9;
  const int top = J.Run_Dimensions.MaxREFLX;
  for (int i = 0; i < 8; ++i) {
    J.Arrays.FOBS(top - i, 1) = 100.0 + i;
    J.Arrays.CORR(top - i, 1) = 0.9;
    J.Arrays.GAM(top - i, 1) = i == 1 ? 0.0 : i == 2 ? 1.0 : 0.25;
  }
  J.Reflections.Phase_UB_Flag(1) = 1;
  J.Reflections.Phase_UB(1) = {{{0.1, 0.0, 0.0}, {0.0, 0.2, 0.0}, {0.0, 0.0, 0.3}}};
  Write_Simulated_Int(J, 1, 1);
  std::vector<std::string> lines = tavrel::testing::lines_of(tavrel::testing::read_file("code.int"));
  ASSERT_EQ(lines.size(), 8u + 8u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9),
            (std::vector<std::string>{"Simulated test", "(3i4,2f13.4,i3,4f8.4)",
                                      "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ",
                                      "  0.8000       0       0   0.95000   0.90000    1", "   0.1000   0.0000   0.0000",
                                      "   0.0000   0.2000   0.0000", "   0.0000   0.0000   0.3000",
                                      "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)",
                                      "   1   0   1     100.0000       0.1000  1  0.9000  0.2500"}));
  EXPECT_EQ(lines[9], "   0   2   0     101.0000       0.1000  1  0.9000  0.0000");
  EXPECT_EQ(lines[10], "   2   1   1     102.0000       0.1000  1  0.9000  1.0000");
  // Flipping ratios too: the simulated data set keeps the reflections of q = 0 and q = 1.
  J.Reflections.Int_Stats(1, 1).Itypdata = 2;
  Write_Simulated_Int(J, 1, 1);
  EXPECT_EQ(tavrel::testing::lines_of(tavrel::testing::read_file("code.int")).size(), 8u + 8u);
  J.Reflections.Int_Stats(1, 1).Itypdata = 0;

  // Without the matrix, two propagation vectors: the satellite's position after the fields that
  // the format line leaves blank.
  J.Reflections.Phase_UB_Flag(1) = 0;
  J.Control.Phase_Flags(1).Nvk = 2;
  J.Control.Prop_Vectors.Value(1, 1, 1) = 0.5;
  J.Control.Prop_Vectors.Value(3, 2, 1) = 0.25;
  J.Arrays.IHKL(top, 1) = 2;
  Write_Simulated_Int(J, 1, 1);
  lines = tavrel::testing::lines_of(tavrel::testing::read_file("code.int"));
  ASSERT_EQ(lines.size(), 8u + 8u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10),
            (std::vector<std::string>{"Simulated test", "(4i4,2f13.4,i3,4f8.4)", "!  Lambda  Itypdata  iPow ",
                                      "  0.8000       0       0", "    2", "    1   0.50000   0.00000   0.00000",
                                      "    2   0.00000   0.00000   0.25000",
                                      "!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)",
                                      "   1   0   1   2     100.0000       0.1000  1  0.9000  0.2500                   1.0000   0.0000   1.2500",
                                      "   0   2   0   0     101.0000       0.1000  1  0.9000  0.0000                   0.0000   2.0000   0.0000"}));
  J.Control.Phase_Flags(1).Nvk = 0;
}

// ---- Merged intensities of a magnetic phase ----

TEST(MergedInt, EqualCalculatedIntensitiesMergeAndWeakGroupsStayInTheListing) {
  auto& J = job::Current();
  tavrel::testing::Scratch_Folder folder("merged_int");
  crystal_model(0);
  J.Status.File_Names(0) = "code";
  J.Control.Title = "Merged test";
  J.Control.Nph = 3;
  J.Control.Phase_Flags(3) = J.Control.Phase_Flags(1);
  J.Reflections.Int_Stats(3, 1) = J.Reflections.Int_Stats(1, 1);
  J.Reflections.Int_Stats(1, 1).NREF_INT = 0;
  J.Reflections.Int_Stats(2, 1).NREF_INT = 0;
  const int top = J.Run_Dimensions.MaxREFLX;
  const double fc[8] = {10.0, 10.00005, 10.2, 0.005, 3.0, 4.0, 5.0, 6.0};
  for (int i = 0; i < 8; ++i) {
    const int r = top - i;
    J.Arrays.FF(r, 1) = fc[i];
    J.Arrays.CORR(r, 1) = 1.0;
    J.Arrays.ICOD(r, 1) = 1;
    J.Arrays.SIGM(r, 1) = 0.0;
    J.Arrays.REFS(r, 4, 1) = i < 3 ? 0.2 : 0.3 + 0.01 * i;
  }
  J.Control.Phase_Pattern_Params.Value(3, 1, 1) = 1.0;
  double rf = -1.0;
  tavrel::testing::Captured_Console console;
  Write_Merged_Int(J, 1, 3, rf);
  EXPECT_TRUE(std::filesystem::exists("code_3_1.mrg"));
  // The merged-intensity file stays open until the next merge closes it (or the end of the job).
  EXPECT_TRUE(file_units::is_connected(Unit::Hkl_Input));
  EXPECT_FALSE(std::filesystem::exists("code_3_1_merged.int"));
  double rf1 = -1.0;
  Write_Merged_Int(J, 1, 1, rf1);
  EXPECT_TRUE(std::filesystem::exists("code_3_1_merged.int"));
  EXPECT_TRUE(Close_Run_File(J, Unit::Hkl_Input));
  EXPECT_EQ(tavrel::testing::lines_of(tavrel::testing::read_file("code_1_1_merged.int")).size(), 4u);
  const std::string merged = tavrel::testing::read_file("code_3_1_merged.int");
  const std::string mrg = tavrel::testing::read_file("code_3_1.mrg");
  // 10.0 and 10.00005 merge, 10.2 stays apart; the group of 0.005 is listed but not written.
  EXPECT_NE(mrg.find(" => Number of valid independent   reflections:      7"), std::string::npos) << mrg;
  EXPECT_EQ(tavrel::testing::lines_of(merged).size(), 4u + 6u) << merged;
  EXPECT_NE(merged.find("!  Lambda  Itypdata  iPow \n  0.8000"), std::string::npos) << merged;
  // The reflections carry no standard deviation: they weigh alike, and the mean of the merged
  // pair is a number.
  EXPECT_NE(merged.find("   1   0   1    1000.0000       1.0000  1 10.0000  0.2000"), std::string::npos) << merged;
  EXPECT_GE(rf, 0.0);
}

// Equal calculated intensities are no equivalence: of A = 10, C = 10.00015 and B = 10.00008 (read
// in this order, one sin(theta)/lambda) B joins A and then C, which holds it; both groups list it.
TEST(MergedInt, AReflectionTakenByAnEarlierGroupIsTestedAgain) {
  auto& J = job::Current();
  tavrel::testing::Scratch_Folder folder("merged_int_chain");
  crystal_model(0);
  J.Status.File_Names(0) = "code";
  J.Control.Title = "Merged chain";
  const int top = J.Run_Dimensions.MaxREFLX;
  J.Reflections.Int_Stats(1, 1).NREF_INT = 3;
  const double fc[3] = {10.0, 10.00015, 10.00008};
  for (int i = 0; i < 3; ++i) {
    const int r = top - i;
    J.Arrays.IREFS(r, 1) = Pack_Reflection(1, 1, 1, i, 0);
    J.Arrays.FF(r, 1) = fc[i];
    J.Arrays.CORR(r, 1) = 1.0;
    J.Arrays.ICOD(r, 1) = 1;
    J.Arrays.FOBS(r, 1) = 10.0 + i;
    J.Arrays.SIGM(r, 1) = 1.0;
    J.Arrays.REFS(r, 4, 1) = 0.2;
  }
  J.Control.Phase_Pattern_Params.Value(1, 1, 1) = 1.0;
  double rf = -1.0;
  tavrel::testing::Captured_Console console;
  Write_Merged_Int(J, 1, 1, rf);
  EXPECT_TRUE(Close_Run_File(J, Unit::Hkl_Input));
  const std::string mrg = tavrel::testing::read_file("code_1_1.mrg");
  EXPECT_NE(mrg.find("   =>   1   0   0     2     1     3      11.000"), std::string::npos) << mrg;
  EXPECT_NE(mrg.find("   =>   1   1   0     2     2     3      11.500"), std::string::npos) << mrg;
  EXPECT_NE(mrg.find("    2   1   2   0                        12.000"), std::string::npos) << mrg;  // B under C
  EXPECT_NE(mrg.find(" => Number of valid independent   reflections:      2"), std::string::npos) << mrg;
  EXPECT_NE(mrg.find(" => Number of equivalent          reflections:      3"), std::string::npos) << mrg;
}

// ---- Agreement factors ----

TEST(IntegratedAgreement, FactorsAgainstIndependentSums) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  for (int iwg : {0, 2}) {
    crystal_model(1);
    J.Control.Iwg(1) = iwg;
    Sim_SXtal_Intensities(J, 1);
    const int top = J.Run_Dimensions.MaxREFLX, n = static_cast<int>(Hkl.size());
    J.Arrays.ICOD(top - 2, 1) = 0;  // left out
    double A2 = 0, W = 0, WF = 0, SF = 0, SF2 = 0;
    int N = 0;
    for (int i = 0; i < n; ++i) {
      const int r = top - i;
      J.Arrays.FOBS(r, 1) = 2.0 * J.Arrays.FF(r, 1) * J.Arrays.CORR(r, 1) * (1.0 + 0.05 * ((i % 3) - 1));
      J.Arrays.SIGM(r, 1) = 0.5 + 0.1 * i;
      if (J.Arrays.ICOD(r, 1) == 0) continue;
      const double Ic = 2.0 * J.Arrays.FF(r, 1) * J.Arrays.CORR(r, 1), Fo = J.Arrays.FOBS(r, 1), sg = J.Arrays.SIGM(r, 1);
      const double P = (2 * Ic + Fo) / 3, V = iwg == 2 ? sg * sg + 0.04 * P * P : sg * sg;
      A2 += std::fabs(Fo - Ic);
      W += (Fo - Ic) * (Fo - Ic) / V;
      WF += Fo * Fo / V;
      SF += std::sqrt(Fo);
      SF2 += Fo;
      ++N;
    }
    Integrated_Stats_Type& st = J.Reflections.Int_Stats(1, 1);
    st.Nobs = N;
    st.SumF = SF;
    st.SumF2 = SF2;
    // The degrees of freedom take the refined parameters of the phase, not the run's count.
    J.Control.Refined_Count = 5;
    J.Setup.Refined_Atom_Params(1) = 2;
    double chi2 = 0.0;
    Calc_Rfactors_Flip(J, 1, 1, 2, 1, chi2);
    J.Setup.Refined_Atom_Params(1) = 0;
    EXPECT_NEAR(chi2, W / (N - 2), 1e-12 * W) << "Iwg " << iwg;
    EXPECT_NEAR(st.RF2, 100.0 * A2 / SF2, 1e-10) << "Iwg " << iwg;
    EXPECT_NEAR(st.SumWFo2, WF, 1e-9 * WF) << "Iwg " << iwg;
  }
}

// With Ls2 = 4 the observed reflections (not the left-out ones) go to the live display's
// points, with the pattern's point count; otherwise the points are left alone.
TEST(IntegratedAgreement, LiveDisplayGetsTheObservedReflections) {
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  for (int ls2 : {4, 0}) {
    crystal_model(1);
    Sim_SXtal_Intensities(J, 1);
    const int top = J.Run_Dimensions.MaxREFLX, n = static_cast<int>(Hkl.size());
    J.Arrays.ICOD(top - 1, 1) = 0;  // left out
    J.Control.Ls2(1) = ls2;
    J.Control.Ipr(1) = 0;
    J.Control.NPTS(1) = 77;
    double chi2 = 0.0;
    Calc_Rfactors_Flip(J, 1, 1, 2, 1, chi2);
    if (ls2 != 4) {
      EXPECT_EQ(J.Control.NPTS(1), 77);
      continue;
    }
    ASSERT_EQ(J.Control.NPTS(1), n - 1);
    EXPECT_EQ(J.Arrays.Y(1, 1), J.Arrays.FOBS(top, 1));
    EXPECT_NEAR(J.Arrays.YC(1, 1), 2.0 * J.Arrays.FF(top, 1) * J.Arrays.CORR(top, 1), 1e-9);
    EXPECT_EQ(J.Arrays.TXV(1, 1), J.Arrays.REFS(top, 4, 1));
    EXPECT_EQ(J.Arrays.Y(2, 1), J.Arrays.FOBS(top - 2, 1));
  }
}

TEST(IntegratedAgreement, FourierListSigmaOfModuliByPropagation) {
  auto& J = job::Current();
  tavrel::testing::Scratch_Folder folder("fourier_sigma");
  tavrel::testing::Captured_Console console;
  crystal_model(0);
  J.Status.File_Names(0) = "job";
  J.Control.Prf(1) = 0;
  J.Control.Fou(1) = 2;
  const int top = J.Run_Dimensions.MaxREFLX;
  J.Reflections.Int_Stats(1, 1).NREF_INT = 1;
  J.Control.Phase_Pattern_Params.Value(1, 1, 1) = 1.0;
  J.Arrays.FF(top, 1) = 100.0;
  J.Arrays.CORR(top, 1) = 1.0;
  J.Arrays.FOBS(top, 1) = 110.0;
  J.Arrays.SIGM(top, 1) = 5.0;
  ASSERT_EQ(file_units::open(Unit::Fou, "job.fou", file_units::Mode::Write), file_units::IO_OK);
  double chi2 = 0.0;
  Calc_Rfactors_Flip(J, 1, 1, 1, 1, chi2);
  file_units::close(Unit::Fou);
  const auto lines = tavrel::testing::lines_of(tavrel::testing::read_file("job.fou"));
  ASSERT_EQ(lines.size(), 2u);  // the phase line and the reflection
  double fo = 0.0, sig = 0.0;
  ASSERT_EQ(std::sscanf(lines[1].c_str() + 12, "%8lf%8lf", &fo, &sig), 2) << lines[1];
  // |Fo| = sqrt(110); sigma(|Fo|) = sigma(Fo^2) / (2 |Fo|).
  EXPECT_NEAR(fo, std::sqrt(110.0), 0.005);
  EXPECT_NEAR(sig, 5.0 / (2.0 * std::sqrt(110.0)), 0.005);
}

TEST(IntegratedAgreement, FlippingRatioFactorsAndTheirFile) {
  auto& J = job::Current();
  tavrel::testing::Scratch_Folder folder("flipping_factors");
  tavrel::testing::Captured_Console console;
  crystal_model(0);
  J.Status.File_Names(0) = "job";
  J.Control.Phase_Flags(1).Jbt = 10;
  J.Control.Prf(1) = 0;
  J.Control.Hkl(1) = 2;
  Integrated_Stats_Type& st = J.Reflections.Int_Stats(1, 1);
  st.Itypdata = 2;
  const int top = J.Run_Dimensions.MaxREFLX, n = static_cast<int>(Hkl.size());
  double A2 = 0, W = 0, W1 = 0, S1 = 0;
  for (int i = 0; i < n; ++i) {
    const int r = top - i;
    J.Arrays.FF(r, 1) = 1.0 + 0.05 * i;        // calculated ratios
    J.Arrays.FOBS(r, 1) = 1.0 + 0.05 * i + 0.01 * ((i % 3) - 1);
    J.Arrays.SIGM(r, 1) = 0.02;
    J.Arrays.CORR(r, 1) = 1.0;
    const double d = J.Arrays.FOBS(r, 1) - J.Arrays.FF(r, 1);
    A2 += std::fabs(d);
    W += d * d / (0.02 * 0.02);
    W1 += (J.Arrays.FOBS(r, 1) - 1.0) * (J.Arrays.FOBS(r, 1) - 1.0) / (0.02 * 0.02);
    S1 += std::fabs(1.0 - J.Arrays.FOBS(r, 1));
  }
  st.Nobs = n;
  st.SumF2 = S1;
  st.SumFlip = 0.4;  // below 1: the flipping-ratio factor divides by 1
  st.SumFlipW = 1.0e6;
  J.Control.Refined_Count = 0;
  double chi2 = 0.0;
  ASSERT_EQ(file_units::open(Unit::Listing, "job.out", file_units::Mode::Write), file_units::IO_OK);
  Calc_Rfactors_Flip(J, 1, 1, 1, 1, chi2);
  file_units::close(Unit::Listing);
  EXPECT_NEAR(chi2, W / n, 1e-9 * W);
  EXPECT_NEAR(st.RF2, 100.0 * A2 / S1, 1e-9);
  EXPECT_NEAR(st.SumWFo2, W1, 1e-6 * W1);
  const std::string out = tavrel::testing::read_file("job.out");
  EXPECT_NE(out.find(" =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        =   " +
                     std::to_string(100.0 * A2).substr(0, 5)),
            std::string::npos)
      << out;
  // The flipping-ratio file: the heading and one line per reflection; it stays open.
  ASSERT_TRUE(file_units::is_connected(Unit::Hkl));
  file_units::close(Unit::Hkl);
  const auto hkl = tavrel::testing::lines_of(tavrel::testing::read_file("job.hkl"));
  ASSERT_EQ(hkl.size(), 2u + Hkl.size());
  EXPECT_EQ(hkl[0], " => Flipping Ratios (I+/I-):");
  // A .hkl already open (the final output's, with the lines of the phases before) is written on,
  // not replaced.
  ASSERT_EQ(file_units::open(Unit::Hkl, "job.hkl", file_units::Mode::Replace), file_units::IO_OK);
  file_units::write_line(Unit::Hkl, "   1   0   0 an earlier phase");
  ASSERT_EQ(file_units::open(Unit::Listing, "job.out", file_units::Mode::Write), file_units::IO_OK);
  Calc_Rfactors_Flip(J, 1, 1, 1, 1, chi2);
  file_units::close(Unit::Listing);
  file_units::close(Unit::Hkl);
  const auto both = tavrel::testing::lines_of(tavrel::testing::read_file("job.hkl"));
  ASSERT_EQ(both.size(), 3u + Hkl.size());
  EXPECT_EQ(both[0], "   1   0   0 an earlier phase");
  EXPECT_EQ(both[1], " => Flipping Ratios (I+/I-):");
}

TEST(SimulatedInt, WrittenFileReadsBackWithItsSatellites) {
  auto& J = job::Current();
  tavrel::testing::Scratch_Folder folder("simulated_int");
  tavrel::testing::Captured_Console console;
  crystal_model(1);
  J.Run_Dimensions.MaxREFLX = 400;
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  J.Status.File_Names(0) = "job";
  J.Status.File_Names(1) = "job";
  J.Control.Title = "Simulated satellites";
  J.Control.Cry = 4;
  J.Control.Phase_Flags(1).Nvk = 1;
  J.Control.Prop_Vectors.Value(3, 1, 1) = 0.5;
  J.Control.Thmin(1) = 5.0;
  J.Control.Thmax(1) = 30.0;
  J.Reflections.Int_Stats(1, 1) = Integrated_Stats_Type{};
  J.Reflections.Int_Stats(1, 1).Lambda = Lambda;
  ASSERT_EQ(file_units::open(Unit::Listing, "job.out", file_units::Mode::Write), file_units::IO_OK);
  Gen_SXtal_Reflections(job::Current(), 400, 1, nullptr);
  Sim_SXtal_Intensities(J, 1);
  double chi2 = 0.0;
  Calc_Rfactors_Flip(J, 1, 1, 2, 1, chi2);  // copies the values into the observations, writes job.int
  const int n = J.Reflections.Int_Stats(1, 1).NREF_INT;
  ASSERT_GT(n, 10);
  std::map<std::array<int, 4>, double> simulated;
  int satellites = 0;
  for (int r = 400; r > 400 - n; --r) {
    int f = 0, w = 0, h = 0, k = 0, l = 0;
    Unpack_Reflection(J.Arrays.IREFS(r, 1), f, w, h, k, l);
    simulated[{h, k, l, J.Arrays.IHKL(r, 1)}] = J.Arrays.FOBS(r, 1);
    satellites += J.Arrays.IHKL(r, 1) != 0;
  }
  EXPECT_GT(satellites, 0);
  // Read back as the data of a refinement: a later job, whose files start afresh (the file
  // written is an output of the simulation and would be refused as its input).
  J.Files.Job_Inputs.clear();
  J.Files.Job_Outputs.clear();
  J.Control.Cry = 1;
  J.Reflections.Int_Stats(1, 1) = Integrated_Stats_Type{};
  Read_Integrated_Intensities(J, 1, 1);
  file_units::close(Unit::Listing);
  ASSERT_EQ(J.Reflections.Int_Stats(1, 1).NREF_INT, n);
  for (int r = 400; r > 400 - n; --r) {
    int f = 0, w = 0, h = 0, k = 0, l = 0;
    Unpack_Reflection(J.Arrays.IREFS(r, 1), f, w, h, k, l);
    EXPECT_NEAR(J.Arrays.FOBS(r, 1), simulated.at({h, k, l, J.Arrays.IHKL(r, 1)}), 1e-4) << h << " " << k << " " << l;
    EXPECT_DOUBLE_EQ(J.Arrays.SIGM(r, 1), 0.1);
  }
}

}  // namespace
