// Integrated data of magnetic phases: the magnetic-domain and chirality sums of the calculated
// value of a reflection, their population and chiral-fraction derivatives and the moment
// derivatives inside the sums, against direct kernel calls and central differences; the
// magnetic part kept for the listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/cycle/integrated_kernels.h"
#include "tavrel/cycle/tests/mn_phase_model.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/powder_reflections.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/structure_factors/magnetic_kernel.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tavrel {
void Set_Scattering_Tables(job::Refinement_Job& J, int pattern, int phase, int nat, int nsc, int wave_index, int jtyp);
}

using namespace tavrel;

namespace {

constexpr int Points = 301;

// The magnetic phase of the profile derivative tests (two Mn2+ atoms, P 1 with two operators,
// one incommensurate vector), its reflections generated as for a powder.
void magnetic_model() {
  cycle_testing::mn_phase(1, 1, 0, 2, "P 1");
  cycle_testing::finish_mn_model();
}


// Real indices and s^2 of reflection r.
struct Refl {
  int r = 0;
  std::array<int, 3> hi{};
  std::array<double, 3> h{};
  double s2 = 0.0;
};

Refl reflection(int r) {
  auto& J = job::Current();
  Refl x;
  x.r = r;
  int f = 0, w = 0;
  Unpack_Reflection(J.Arrays.IREFS(r, 1), f, w, x.hi[0], x.hi[1], x.hi[2]);
  const int v = J.Arrays.IHKL(r, 1);
  for (int c = 0; c < 3; ++c) x.h[c] = x.hi[c] + (v > 0 ? J.Control.Prop_Vectors.Value(c + 1, v, 1) : 0.0);
  const auto& G = J.Control.Phase_Cells(1).GR;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) x.s2 += x.h[i] * G[i][j] * x.h[j];
  x.s2 /= 4.0;
  return x;
}

double value_of(const Refl& x) {
  const Phase_Flags_Type& f = job::Current().Control.Phase_Flags(1);
  double v = 0.0;
  Clear_Moments_Ready(job::Current());
  Calc_Refl_Int(job::Current(), 1, x.r, 1, f.Nsym, f.Nat, 0, f.Cen, x.hi, x.h, x.s2, v);
  return v;
}

// One kernel call of domain d (0: none) and chirality conj.
double kernel_of(const Refl& x, int d, bool conj) {
  auto& J = job::Current();
  const Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  Magnetic_Domain_Arg dom;
  const Magnetic_Domain_Set& s = J.Control.Magnetic_Domain_Sets(1);
  if (d > 0) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) dom.P[i][j] = s.Rotation(i + 1, j + 1, d);
    dom.mode = 'N';
  }
  double v = 0.0;
  Clear_Moments_Ready(J);
  Calc_SF_Magnetic(J, 1, x.r, 1, f.Nsym, f.Nat, 0, f.Cen, x.h, x.s2, v, conj, d > 0 ? &dom : nullptr);
  return v;
}

// Two domains: the identity and the two-fold axis along b; chiral adds the chirality domains.
void two_domains(bool chiral) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).MagDom_Set = 1;
  Magnetic_Domain_Set& s = J.Control.Magnetic_Domain_Sets(1);
  s = Magnetic_Domain_Set{};
  s.Count = 2;
  s.Chiral = chiral;
  const int rot[2][3][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  for (int d = 1; d <= 2; ++d)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s.Rotation(i + 1, j + 1, d) = rot[d - 1][i][j];
  if (chiral) {
    s.Population(1, 1) = 0.2, s.Population(1, 2) = 0.3, s.Population(2, 1) = 0.1, s.Population(2, 2) = 0.4;
  } else {
    s.Population(1, 1) = 0.3, s.Population(1, 2) = 0.7;
  }
}

// Reflections of the list whose magnetic value differs between the two domains (when the phase
// has them) and between the two chiralities.
std::vector<Refl> test_reflections() {
  auto& J = job::Current();
  std::vector<Refl> out;
  for (int r = 1; r <= J.Control.Phase_Refl_Count(1, 1) && out.size() < 6; ++r) {
    const Refl x = reflection(r);
    if (x.s2 < 0.005 || J.Arrays.IHKL(r, 1) == 0) continue;
    const bool domains = J.Control.Phase_Flags(1).MagDom_Set != 0;
    const double a = kernel_of(x, domains ? 1 : 0, false), b = domains ? kernel_of(x, 2, false) : 0.0;
    const double c = kernel_of(x, domains ? 1 : 0, true);
    if ((!domains || std::abs(a - b) > 1e-3 * std::max(a, b)) && std::abs(a - c) > 1e-3 * a) out.push_back(x);
  }
  return out;
}

class IntegratedMagnetic : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& J = job::Current();
    magnetic_model();
    J.Control.Cry = 1;
    J.Arrays.ICOD.fill(1);
  }
  tavrel::testing::Captured_Console console;
};

TEST_F(IntegratedMagnetic, DomainSumWeighsEachDomainByItsPopulation) {
  auto& J = job::Current();
  two_domains(false);
  const std::vector<Refl> list = test_reflections();
  ASSERT_GE(list.size(), 3u);
  for (const Refl& x : list) {
    const double v = value_of(x);
    EXPECT_NEAR(v, 0.3 * kernel_of(x, 1, false) + 0.7 * kernel_of(x, 2, false), 1e-9 * v);
    // The magnetic part is kept beside the points.
    EXPECT_EQ(J.Arrays.BK(J.Run_Dimensions.MaxPOINT - J.Run_Dimensions.MaxREFLX + x.r, 1), v);
  }
}

TEST_F(IntegratedMagnetic, ChiralityMixesTheTwoChiralitiesByTheChiralFraction) {
  auto& J = job::Current();
  J.Reader.Chiral_Flag(1) = 1;
  const std::vector<Refl> list = test_reflections();
  ASSERT_GE(list.size(), 3u);
  for (double chi : {0.0, 0.35}) {
    J.Control.Phase_Pattern_Params.Value(1, 39, 1) = chi;
    for (const Refl& x : list) {
      const double I1 = kernel_of(x, 0, false), I2 = kernel_of(x, 0, true);
      EXPECT_NEAR(value_of(x), (1.0 - chi) * I1 + chi * I2, 1e-9 * I1);
    }
  }
}

// A nuclear and magnetic phase (Jbt 10) on a reflection of the nuclear lattice: the nuclear part
// only for a reflection with a domain code, the magnetic part only with magnetic matrices and no
// propagation vector; the magnetic part is kept.
TEST_F(IntegratedMagnetic, NuclearLatticeReflectionOfANuclearAndMagneticPhase) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).Jbt = 10;
  try {
    Set_Scattering_Tables(J, 1, 1, 2, 0, 3, 1);
  } catch (const Program_Stop& s) {
    FAIL() << s.Text;
  }
  Refl x = reflection(1);
  x.hi = {1, 1, 2};
  x.h = {1.0, 1.0, 2.0};
  const auto& G = J.Control.Phase_Cells(1).GR;
  x.s2 = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) x.s2 += x.h[i] * G[i][j] * x.h[j] / 4.0;
  J.Arrays.IHKL(x.r, 1) = 0;
  const Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  const auto nuclear = [&] {
    double v = 0.0;
    try {
      const SF_Nuclear_Pass pass(J);
      Calc_SF_Nuclear(J, 1, x.r, 1, f.Nsym, f.Nat, 0, f.Cen, x.h, x.s2, v);
    } catch (const Program_Stop& s) {
      ADD_FAILURE() << s.Text;
    }
    return v;
  };
  const auto magnetic = [&] {
    double v = 0.0;
    Clear_Moments_Ready(J);
    Calc_SF_Magnetic(J, 1, x.r, 1, f.Nsym, f.Nat, 0, f.Cen, x.h, x.s2, v);
    return v;
  };
  const int at = J.Run_Dimensions.MaxPOINT - J.Run_Dimensions.MaxREFLX + x.r;
  struct Case {
    int icod, nvk, explicit_symmetry;
    bool with_n, with_m;
  };
  // With a propagation vector the moments belong to the satellites: no magnetic part here.
  for (const Case c : {Case{1, 0, 0, true, true}, Case{0, 0, 0, false, true}, Case{1, 1, 0, true, false}}) {
    J.Arrays.ICOD(x.r, 1) = c.icod;
    Set_Harmonic_Code(J, x.r, 1, 0);
    J.Control.Phase_Flags(1).Nvk = c.nvk;
    J.Reader.Mag_Symmetry_Below(1) = c.explicit_symmetry;
    J.Control.Phase_Flags(1).Nvk = 0;
    const double N = nuclear(), M = magnetic();
    J.Control.Phase_Flags(1).Nvk = c.nvk;
    ASSERT_GT(N, 0.0);
    ASSERT_GT(M, 0.0);
    J.Arrays.BK(at, 1) = -1.0;
    double v = 0.0;
    try {
      const SF_Nuclear_Pass pass(job::Current());
      Clear_Moments_Ready(job::Current());
      Calc_Refl_Int(J, 1, x.r, 1, f.Nsym, f.Nat, 0, f.Cen, x.hi, x.h, x.s2, v);
    } catch (const Program_Stop& s) {
      FAIL() << s.Text;
    }
    const double m = c.with_m ? M : 0.0;
    EXPECT_NEAR(v, (c.with_n ? N : 0.0) + m, 1e-9 * (N + M)) << c.icod << c.nvk << c.explicit_symmetry;
    EXPECT_NEAR(J.Arrays.BK(at, 1), m, 1e-9 * M);
  }
  J.Reader.Mag_Symmetry_Below(1) = 0;
}

// The per-domain file gets, in the first cycle, the indices, the magnetic value and the value of
// every domain (and chirality domain); 48 values to a record, the rest on the next one.
TEST_F(IntegratedMagnetic, FirstCycleWritesTheValueOfEveryDomain) {
  auto& J = job::Current();
  const std::string name = "integrated_mdom_" + std::to_string(getpid()) + ".hkl";
  const auto lines_for = [&](int domains, bool chiral, int cycle) {
    auto& current_job = job::Current();
    two_domains(chiral);
    Magnetic_Domain_Set& d = current_job.Control.Magnetic_Domain_Sets(1);
    d.Count = domains;
    for (int k = 3; k <= domains; ++k) {
      for (int i = 1; i <= 3; ++i) d.Rotation(i, i, k) = 1;
      d.Population(1, k) = 0.01;
    }
    current_job.Control.Hkl(1) = 10;
    current_job.Cycle.Cycle_Number = cycle;
    EXPECT_EQ(file_units::open(Mdom_Unit, name, file_units::Mode::Write), file_units::IO_OK);
    const Refl x = test_reflections().at(0);
    const double v = value_of(x);
    file_units::close(Mdom_Unit);
    std::ifstream in(name);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    std::filesystem::remove(name);
    return std::make_pair(out, std::make_pair(x, v));
  };
  {
    const auto [lines, xv] = lines_for(2, false, 1);
    ASSERT_EQ(lines.size(), 1u);
    const auto& [x, v] = xv;
    std::string want;
    for (double h : x.h) want += fixfmt::F(h, 7, 2);
    for (double w : {v, kernel_of(x, 1, false), kernel_of(x, 2, false)}) want += fixfmt::F(w, 10, 4);
    EXPECT_EQ(lines[0], want);
  }
  EXPECT_TRUE(lines_for(2, false, 2).first.empty());  // only the first cycle
  // 24 domains with chirality: M and 48 domain values, 49 fields on two records.
  const auto [lines, xv] = lines_for(24, true, 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 21u + 48u * 10u);
  EXPECT_EQ(lines[1].size(), 21u + 10u);
  EXPECT_EQ(lines[1], std::string(21, ' ') + fixfmt::F(kernel_of(xv.first, 24, true), 10, 4));
  J.Cycle.Cycle_Number = 1;
  J.Control.Hkl(1) = 0;
}

// Derivatives of the calculated value inside the sums against central differences: the
// populations (the last one dependent), the chiral fraction, and a moment component whose
// kernel derivatives enter with the weight of their term.
struct Sum_Case {
  std::string name;
  int layout;  // 0 two domains, 1 two domains with chirality domains, 2 chiral fraction
  std::function<double&()> param;
  std::function<void()> tie;  // restores the dependent population
  std::function<void()> number;
  double step;
  double mult = 1.0;  // the multiplier number() gives the place: the shift rule moves it by mult dp
};

void PrintTo(const Sum_Case& c, std::ostream* os) { *os << c.name; }

class IntegratedMagneticSums : public IntegratedMagnetic, public ::testing::WithParamInterface<Sum_Case> {};

TEST_P(IntegratedMagneticSums, DerivativesAgreeWithCentralDifferences) {
  auto& J = job::Current();
  const Sum_Case& c = GetParam();
  if (c.layout == 2) {
    J.Reader.Chiral_Flag(1) = 1;
    J.Control.Phase_Pattern_Params.Value(1, 39, 1) = 0.35;
  } else {
    two_domains(c.layout == 1);
  }
  const std::vector<Refl> list = test_reflections();
  ASSERT_GE(list.size(), 3u);
  J.Control.Nref_Par = 1;
  c.number();
  double& p = c.param();
  const double p0 = p;
  for (const Refl& x : list) {
    J.Arrays.DERIV(1) = 0.0;
    value_of(x);
    const double analytic = J.Arrays.DERIV(1);
    J.Control.Nref_Par = 0;
    p = p0 + c.step;
    if (c.tie) c.tie();
    const double up = value_of(x);
    p = p0 - c.step;
    if (c.tie) c.tie();
    const double down = value_of(x);
    p = p0;
    if (c.tie) c.tie();
    J.Control.Nref_Par = 1;
    const double numeric = c.mult * (up - down) / (2.0 * c.step);
    EXPECT_NEAR(analytic, numeric, 1e-5 * std::max(1.0, std::abs(numeric))) << c.name;
  }
}

Magnetic_Domain_Set& set1() { return job::Current().Control.Magnetic_Domain_Sets(1); }
void tie_plain() { set1().Population(1, 2) = 1.0 - set1().Population(1, 1); }
void tie_chiral() {
  auto& s = set1();
  s.Population(2, 2) = 1.0 - s.Population(1, 1) - s.Population(1, 2) - s.Population(2, 1);
}
std::function<void()> pop_number(int kind, int d, double m = 1.0) {
  return [=] {
    set1().Num(kind, d) = 1;
    set1().Code(kind, d) = m;
  };
}
std::function<void()> chiral_number(double m) {
  return [=] {
    auto& J = job::Current();
    J.Control.Phase_Pattern_Params.Num(1, 39, 1) = 1;
    J.Control.Phase_Pattern_Params.Code(1, 39, 1) = m;
  };
}
void moment_number() {
  auto& J = job::Current();
  J.Control.Atom_Params.Num(1, 6) = 1;
  J.Control.Atom_Params.Code(1, 6) = 1.0;
}

INSTANTIATE_TEST_SUITE_P(
    EveryTerm, IntegratedMagneticSums,
    ::testing::Values(
        Sum_Case{"population_1", 0, []() -> double& { return set1().Population(1, 1); }, tie_plain, pop_number(1, 1), 1e-5},
        Sum_Case{"Rx_in_domains", 0, []() -> double& { return job::Current().Control.Atom_Params.Value(1, 6); }, nullptr, moment_number, 1e-5},
        Sum_Case{"chiral_population_1", 1, []() -> double& { return set1().Population(1, 1); }, tie_chiral, pop_number(1, 1), 1e-5},
        Sum_Case{"chiral_population_2", 1, []() -> double& { return set1().Population(1, 2); }, tie_chiral, pop_number(1, 2), 1e-5},
        Sum_Case{"chiral_population_1_second", 1, []() -> double& { return set1().Population(2, 1); }, tie_chiral, pop_number(2, 1), 1e-5},
        Sum_Case{"Rx_in_chiral_domains", 1, []() -> double& { return job::Current().Control.Atom_Params.Value(1, 6); }, nullptr, moment_number, 1e-5},
        Sum_Case{"chiral_fraction", 2, []() -> double& { return job::Current().Control.Phase_Pattern_Params.Value(1, 39, 1); }, nullptr,
                 chiral_number(1.0), 1e-5},
        // Multipliers other than 1: the derivative by the parameter is the multiplier times that by the place.
        Sum_Case{"population_1_multiplier_half", 0, []() -> double& { return set1().Population(1, 1); }, tie_plain, pop_number(1, 1, 0.5), 1e-5, 0.5},
        Sum_Case{"chiral_population_2_multiplier_half", 1, []() -> double& { return set1().Population(1, 2); }, tie_chiral, pop_number(1, 2, 0.5), 1e-5, 0.5},
        Sum_Case{"chiral_fraction_multiplier_half", 2, []() -> double& { return job::Current().Control.Phase_Pattern_Params.Value(1, 39, 1); }, nullptr,
                 chiral_number(0.5), 1e-5, 0.5},
        Sum_Case{"Rx_with_chiral_fraction", 2, []() -> double& { return job::Current().Control.Atom_Params.Value(1, 6); }, nullptr, moment_number, 1e-5}),
    [](const auto& case_info) { return case_info.param.name; });

}  // namespace
