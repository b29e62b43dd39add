// Reflection lists of a powder pattern: generation of PbSO4 against an independent enumeration
// with Bragg's law, sorting, peak widths, the Lorentz-polarisation and absorption factor and
// the preferred-orientation corrections against their formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/intensity_corrections.h"
#include "tavrel/reflections/listed_reflections.h"
#include "tavrel/reflections/peak_widths.h"
#include "tavrel/reflections/powder_reflections.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/reflections/reflection_sort.h"
#include "tavrel/reflections/user_reflection_lists.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace {

using namespace tavrel;
namespace RU = KSX_Reflections_Utilities;
namespace CS = KSX_Crystallographic_Symmetry;
constexpr double Deg = M_PI / 180.0;

void fresh_run(int maxreflx = 3000) {
  auto& J = job::Current();
  Init_Run_Globals(J);
  Init_Reflection_Lists(J);
  J.Control.Pattern_Count = 1;
  J.Run_Dimensions = Run_Dimensions_Type{};
  J.Run_Dimensions.MaxREFLX = maxreflx;
  J.Run_Dimensions.MaxPOINT = 100;
  J.Run_Dimensions.MaxPARAM = 20;
  J.Run_Dimensions.MaxOVERL = 50;
  Deallocate_Global_Arrays(J);  // arrays of these sizes, not those another test left
  Allocate_Global_Arrays(J);
}

// PbSO4 (P n m a) as phase 1 of pattern 1, a pseudo-Voigt of width 0.1 deg and Wdt 5: the
// generation range reaches 1 degree beyond Thmax.
void pbso4_phase(double l1, double l2, double thmin, double thmax) {
  auto& J = job::Current();
  fresh_run();
  CS::Set_SpaceGroup("P n m a", J.Control.Phase_Space_Groups(1));
  KSX_Crystal_Metrics::set_crystal_cell({8.48, 5.40, 6.96}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(1));
  J.Control.Phase_Flags(1).Nsym = J.Control.Phase_Space_Groups(1).Num_Ops;
  J.Control.Phase_Flags(1).Cen = J.Control.Phase_Space_Groups(1).Centred;
  J.Control.Contrib(1, 1) = 1;
  J.Control.Phase_Npr(1, 1) = 5;
  J.Control.Uni(1) = 0;
  J.Control.Lambda1(1) = l1, J.Control.Lambda2(1) = l2;
  J.Control.Thmin(1) = thmin, J.Control.Thmax(1) = thmax, J.Control.Step(1) = 0.02, J.Control.Wdt(1) = 5.0;
  J.Control.Phase_Pattern_Params.Value(1, Slot_U, 1) = 0.0;
  J.Control.Phase_Pattern_Params.Value(1, Slot_V, 1) = 0.0;
  J.Control.Phase_Pattern_Params.Value(1, Slot_W, 1) = 0.01;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1) = 1.0;
  J.Control.Job(1) = 0, J.Control.Ilo(1) = 0, J.Control.Cthm(1) = 0.8;
}

struct Expected {
  int h, k, l, w, mult;
  double two_theta;
};

// Reflections h, k, l >= 0 (the unique set of mmm), present in the group, 2theta of each
// wavelength between the limits (Bragg's law with the orthorhombic d).
std::vector<Expected> enumerate(double l1, double l2, double x_min, double x_max) {
  std::vector<Expected> out;
  const auto& g = job::Current().Control.Phase_Space_Groups(1);
  for (int h = 0; h <= 20; ++h)
    for (int k = 0; k <= 15; ++k)
      for (int l = 0; l <= 20; ++l) {
        if (h + k + l == 0 || RU::hkl_absenti({h, k, l}, g)) continue;
        const double inv_d = std::sqrt(h * h / (8.48 * 8.48) + k * k / (5.40 * 5.40) + l * l / (6.96 * 6.96));
        const int mult = (h ? 2 : 1) * (k ? 2 : 1) * (l ? 2 : 1);
        EXPECT_EQ(mult, RU::hkl_multi({h, k, l}, g, true));
        int w = 0;
        for (double lam : {l1, l2}) {
          ++w;
          if (lam <= 0.0 || (w == 2 && std::abs(l2 - l1) < 1e-6)) continue;
          const double s = lam * inv_d / 2.0;
          if (s >= 1.0) continue;
          const double tt = 2.0 * std::asin(s) / Deg;
          if (tt >= x_min && tt <= x_max) out.push_back({h, k, l, w, mult, tt});
        }
      }
  return out;
}

TEST(PowderReflections, PbSO4CountsMultiplicitiesAndPositionsFollowBraggsLaw) {
  auto& J = job::Current();
  struct Case {
    const char* name;
    double l1, l2, thmin, thmax;
  } cases[] = {{"Cu Ka1/Ka2", 1.54056, 1.54439, 10.0, 100.0},
               {"neutrons 1.909", 1.909, 1.909, 5.0, 155.0},
               {"one wavelength", 1.54056, 0.0, 20.0, 60.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pbso4_phase(c.l1, c.l2, c.thmin, c.thmax);
    Gen_Powder_Reflections(J, 1, J.Run_Dimensions.MaxREFLX, 1);
    auto expected = enumerate(c.l1, c.l2, c.thmin, std::min(c.thmax + 1.0, 179.0));
    ASSERT_EQ(J.Control.Phase_Refl_Count(1, 1), static_cast<int>(expected.size()));
    ASSERT_GT(expected.size(), 50u);
    std::map<std::tuple<int, int, int, int>, Expected> by_key;
    for (const auto& e : expected) by_key[{e.h, e.k, e.l, e.w}] = e;
    double last = -1.0;
    for (int n = 1; n <= J.Control.Phase_Refl_Count(1, 1); ++n) {
      int ph, w, h, k, l;
      Unpack_Reflection(J.Arrays.IREFS(n, 1), ph, w, h, k, l);
      EXPECT_EQ(ph, 1);
      // The generator's representative may be any equivalent: fold to h, k, l >= 0.
      const auto it = by_key.find({std::abs(h), std::abs(k), std::abs(l), w});
      ASSERT_NE(it, by_key.end()) << h << " " << k << " " << l << " w" << w;
      EXPECT_EQ(J.Arrays.MLT(n, 1), it->second.mult);
      EXPECT_NEAR(J.Arrays.REFS(n, 2, 1), it->second.two_theta, 1e-9);
      const double s = std::sin(0.5 * it->second.two_theta * Deg);
      EXPECT_NEAR(J.Arrays.REFS(n, 4, 1), s * s, 1e-12);
      EXPECT_GE(J.Arrays.REFS(n, 2, 1), last);  // sorted by position
      last = J.Arrays.REFS(n, 2, 1);
      EXPECT_NEAR(J.Arrays.REFS(n, 1, 1), 0.1, 1e-12);
      // Intensity factor: Lorentz-polarisation of Bragg-Brentano geometry.
      const double c2 = std::cos(it->second.two_theta * Deg);
      EXPECT_NEAR(J.Arrays.REFS(n, 3, 1), (1 + 0.8 * c2 * c2) / (2 * s * s * std::cos(0.5 * it->second.two_theta * Deg)), 1e-9);
      by_key.erase(it);
    }
  }
}

TEST(PowderReflections, PhasesNineToSixteenAndCapacity) {
  auto& J = job::Current();
  pbso4_phase(1.54056, 0.0, 20.0, 40.0);
  const int word = Pack_Reflection(12, 2, -3, 4, 127);
  EXPECT_LT(word, 0);
  int ph, w, h, k, l;
  Unpack_Reflection(word, ph, w, h, k, l);
  EXPECT_EQ(std::make_tuple(ph, w, h, k, l), std::make_tuple(12, 2, -3, 4, 127));
  EXPECT_EQ(std::abs(word) / 134217728, 4);
  // A list that cannot hold the phase's reflections stops the run.
  fresh_run(10);
  CS::Set_SpaceGroup("P n m a", J.Control.Phase_Space_Groups(1));
  KSX_Crystal_Metrics::set_crystal_cell({8.48, 5.40, 6.96}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(1));
  J.Control.Lambda1(1) = 1.54056, J.Control.Lambda2(1) = 0.0, J.Control.Thmin(1) = 10, J.Control.Thmax(1) = 100, J.Control.Wdt(1) = 5;
  J.Control.Phase_Pattern_Params.Value(1, Slot_W, 1) = 0.01;
  try {
    Gen_Powder_Reflections(J, 1, 10, 1);
    FAIL() << "no stop";
  } catch (const Program_Stop& s) {
    EXPECT_EQ(s.Text, " Too many reflections ");
  }
}

// A magnetic phase (Jbt 10, "Mag" on its symbol line) generates with the Laue class of its own
// group, in its own setting on hexagonal axes, and the lattice conditions only (Ia-3d's own
// absences are generated); a lattice letter and a Laue class that make no group stop the run.
TEST(PowderReflections, MagneticPhaseGeneratesWithTheLaueClassOfItsOwnGroup) {
  auto& J = job::Current();
  struct Case {
    const char* group;
    bool cubic;
    int top;  // the general multiplicity of the Laue class
  };
  const Case cases[] = {{"P -3 m 1", false, 12}, {"P -3 1 m", false, 12}, {"P 3 1 2", false, 12},
                        {"P 3 m 1", false, 12},  {"R -3 m", false, 12},   {"R -3", false, 6},
                        {"P 6/m m m", false, 24}, {"P m -3 m", true, 48}, {"I a -3 d", true, 48}};
  const auto magnetic_phase = [&J](const char* group, bool cubic) {
    pbso4_phase(1.54056, 0.0, 10.0, 120.0);
    CS::SpaceGroup_Type& own = J.Control.Phase_Space_Groups(1);
    CS::Set_SpaceGroup(group, own);
    EXPECT_FALSE(CS::Symm_Error) << group;
    KSX_Crystal_Metrics::set_crystal_cell({5.0, 5.0, cubic ? 5.0 : 7.0}, {90.0, 90.0, cubic ? 90.0 : 120.0},
                                          J.Control.Phase_Cells(1));
    J.Control.Phase_Flags(1).Nsym = own.Num_Ops;
    J.Control.Phase_Flags(1).Cen = own.Centred;
    J.Control.Phase_Flags(1).Jbt = Jbt_Crystal_Magnetic;
    J.Control.Phase_Flags(1).Isy = 0;
    J.Reflections.Mag_Symbol(1) = 1;
    return own;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    const CS::SpaceGroup_Type own = magnetic_phase(c.group, c.cubic);
    Gen_Powder_Reflections(J, 1, J.Run_Dimensions.MaxREFLX, 1);
    ASSERT_GT(J.Control.Phase_Refl_Count(1, 1), 10);
    int top = 0, absent_in_own = 0;
    for (int n = 1; n <= J.Control.Phase_Refl_Count(1, 1); ++n) {
      int ph, w, h, k, l;
      Unpack_Reflection(J.Arrays.IREFS(n, 1), ph, w, h, k, l);
      EXPECT_EQ(J.Arrays.MLT(n, 1), RU::hkl_multi({h, k, l}, own, true)) << h << " " << k << " " << l;
      top = std::max(top, J.Arrays.MLT(n, 1));
      if (RU::hkl_absenti({h, k, l}, own)) ++absent_in_own;
    }
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(absent_in_own > 0, std::string(c.group) == "I a -3 d");
  }
  // Own groups whose lattice letter and Laue class make no group.
  const std::pair<const char*, const char*> no_group[] = {{"P m m m", "R"}, {"P 6/m", "C"}, {"P -3", "C"}};
  for (const auto& [group, letter] : no_group) {
    SCOPED_TRACE(letter);
    magnetic_phase(group, std::string(group) == "P m m m");
    J.Control.Phase_Space_Groups(1).Lattice_Letter = letter;
    const std::string symbol = letter + std::string(group).substr(1);
    try {
      Gen_Powder_Reflections(J, 1, J.Run_Dimensions.MaxREFLX, 1);
      ADD_FAILURE() << "no stop";
    } catch (const Program_Stop& s) {
      EXPECT_EQ(s.Text.rfind(" => The Laue symbol \"" + symbol + "\" of phase 1 gives no group", 0), 0u) << s.Text;
    }
  }
}

// Sorting: positions in increasing order, equal positions in their old order, only the phase's
// stretch in phase mode, and every per-reflection array moving with its reflection.
TEST(SortReflections, OrdersByPositionCarryingEveryArray) {
  auto& J = job::Current();
  fresh_run(20);
  J.Control.Nph = 2;
  J.Control.Phase_Refl_Count(1, 1) = 5, J.Control.Phase_Refl_Count(2, 1) = 3;
  J.Control.Phase_Npr(1, 1) = 5;  // below 7: the widths must move all the same
  const double pos[8] = {30, 10, 20, 10, 5, 9, 3, 6};
  for (int n = 1; n <= 8; ++n) {
    J.Arrays.REFS(n, 2, 1) = pos[n - 1];
    for (int c : {1, 3, 4, 5, 6}) J.Arrays.REFS(n, c, 1) = 100 * n + c;
    J.Arrays.IREFS(n, 1) = n, J.Arrays.MLT(n, 1) = 10 + n, J.Arrays.SPEC_REF(n, 1) = n, J.Arrays.FHASEN(n, 1) = n + 0.5;
    J.Arrays.HALFG(n, 1) = n + 0.25, J.Arrays.HALFL(n, 1) = n + 0.75, J.Arrays.FF(n, 1) = 2.0 * n, J.Arrays.CORR(n, 1) = 3.0 * n;
  }
  Sort_Reflections(J, 1, 20, 1);
  const int order1[8] = {5, 2, 4, 3, 1, 6, 7, 8};
  for (int n = 1; n <= 8; ++n) {
    const int o = order1[n - 1];
    EXPECT_EQ(J.Arrays.IREFS(n, 1), o);
    EXPECT_EQ(J.Arrays.REFS(n, 2, 1), pos[o - 1]);
    EXPECT_EQ(J.Arrays.REFS(n, 5, 1), 100 * o + 5);
    EXPECT_EQ(J.Arrays.MLT(n, 1), 10 + o);
    EXPECT_EQ(J.Arrays.SPEC_REF(n, 1), o);
    EXPECT_EQ(J.Arrays.FHASEN(n, 1), o + 0.5);
    EXPECT_EQ(J.Arrays.HALFG(n, 1), o + 0.25);
    EXPECT_EQ(J.Arrays.HALFL(n, 1), o + 0.75);
    EXPECT_EQ(J.Arrays.FF(n, 1), 2.0 * o);
    EXPECT_EQ(J.Arrays.CORR(n, 1), 3.0 * o);
  }
  Sort_Reflections(J, 1, 20, 1000);
  double last = -1;
  for (int n = 1; n <= 8; ++n) {
    EXPECT_GE(J.Arrays.REFS(n, 2, 1), last);
    last = J.Arrays.REFS(n, 2, 1);
  }
  EXPECT_EQ(J.Arrays.IREFS(1, 1), 7);  // 3 deg, from phase 2
}

// Lorentz-polarisation and absorption factor against its formulas, case by case.
TEST(LPAbsorption, FactorsByGeometry) {
  auto& J = job::Current();
  fresh_run(10);
  const double tt = 50.0, s = std::sin(25 * Deg), c = std::cos(25 * Deg), s2 = s * s;
  const double Q = std::pow(std::cos(tt * Deg), 2);
  struct Case {
    const char* name;
    int ilo, job;
    double mur, psd, sent0;
    double expected;
    int forced = 0;  // the polarisation switch of the pattern
  } cases[] = {
      {"Bragg-Brentano X-rays", 0, 0, 0, 0, 0, (1 + 0.9 * Q) / (2 * s2 * c)},
      {"neutrons, no polarisation", 0, 1, 0, 0, 0, 1 / (2 * s2 * c)},
      {"footprint below Sent0", 0, 0, 0, 0, 60.0, s / std::sin(30 * Deg) * (1 + 0.9 * Q) / (2 * s2 * c)},
      {"transmission with absorption", 2, 1, 0.7, 0, 0, std::exp(-0.7 / c) / c / (2 * s2 * c)},
      {"profile already corrected", -1, 0, 0.5, 0, 0, 1.0},
      {"cylinder, Hewat", 0, 1, 0.4, 0, 0,
       std::exp((-1.7133 + 0.0368 * s2 + (0.375 * s2 + 0.0927) * 0.4) * 0.4) / (2 * s2 * c)},
      {"forced simple form, X-rays", 0, 0, 0, 0, 0, (0.25 + 0.75 * Q) / (2 * s2 * c), 4},
      {"forced simple form, corrected profile", -1, 0, 0, 0, 0, 0.25 + 0.75 * Q, 4},
      {"forced simple form, neutrons: none", 0, 1, 0, 0, 0, 1 / (2 * s2 * c), 4},
      {"forced simple form, X-ray calculation of a corrected profile: none", -1, 2, 0, 0, 0, 1.0, 4},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    J.Control.Ilo(1) = k.ilo, J.Control.Job(1) = k.job, J.Control.muR(1) = k.mur, J.Control.PSD(1) = k.psd, J.Control.Sent0(1) = k.sent0;
    J.Control.Cthm(1) = 0.9, J.Control.Iabscor(1) = 2, J.Control.Uni(1) = 0;
    J.Control.Rpolarz(1) = 0.75, J.Reflections.Polarisation_Switch(1) = k.forced;
    double F = 0;
    Calc_LP_Absorption(J, 1, 1, s2, s, c, tt, F, 1);
    EXPECT_NEAR(F, k.expected, 1e-12 * k.expected);
  }
  J.Reflections.Polarisation_Switch(1) = 0;
  // The mu R of the second wavelength is taken as it stands: a negative one is below 1e-6, so no
  // absorption is applied to that wavelength.
  J.Control.Ilo(1) = 0, J.Control.Job(1) = 1, J.Control.muR(1) = 0.4, J.Control.muR2(1) = -0.4, J.Control.Sent0(1) = 0;
  double second = 0;
  Calc_LP_Absorption(J, 1, 1, s2, s, c, tt, second, 2);
  EXPECT_NEAR(second, 1 / (2 * s2 * c), 1e-12);
  J.Control.muR2(1) = 0;
  // Ilo 4 at omega = theta: the 0/0 of the formula takes its limit, continuous with nearby angles.
  J.Control.Ilo(1) = 4, J.Control.Job(1) = 1, J.Control.muR(1) = 0.5, J.Control.PSD(1) = 45.0;
  const double s90 = std::sin(45 * Deg), c90 = std::cos(45 * Deg);
  double at = 0, near = 0;
  Calc_LP_Absorption(J, 1, 1, s90 * s90, s90, c90, 90.0, at, 1);
  Calc_LP_Absorption(J, 1, 1, s90 * s90, s90, c90, 90.0001, near, 1);
  EXPECT_TRUE(std::isfinite(at));
  EXPECT_NEAR(at, near, 1e-5 * near);
  EXPECT_NEAR(at, 0.5 / s90 * std::exp(-0.5 / s90) / (2 * s90 * s90 * c90), 1e-12);
  // Tabulated intensity correction interpolated at x; energy data get d^2 only.
  J.Control.Ilo(1) = 0, J.Control.Job(1) = 1, J.Control.muR(1) = 0, J.Control.PSD(1) = 0;
  J.Control.Cor(1) = 1;
  J.Reflections.Intensity_Corr_Data(1).N = 3;
  J.Reflections.Intensity_Corr_Data(1).Xc = {0, 40, 60};
  J.Reflections.Intensity_Corr_Data(1).Yc = {1, 2, 4};
  double F = 0;
  Calc_LP_Absorption(J, 1, 1, s2, s, c, tt, F, 1);
  EXPECT_NEAR(F, 3.0 / (2 * s2 * c), 1e-12);
  J.Control.Uni(1) = 2;
  Calc_LP_Absorption(J, 1, 1, 1.7, 0, 0, 20, F, 1);
  EXPECT_DOUBLE_EQ(F, 1.7 * 1.7);
}

// Preferred orientation in a monoclinic cell: the angle between H and the direction is the
// true angle of the reciprocal vectors (Cartesian frame), for the exponential model and the
// March model averaged over the equivalents; CORR with the overall factor and the wavelength
// weight; derivatives against central differences.
TEST(PrefOrient, ModelsAgainstCartesianAngles) {
  auto& J = job::Current();
  fresh_run(10);
  auto& cell = J.Control.Phase_Cells(1);
  KSX_Crystal_Metrics::set_crystal_cell({6.2, 7.5, 8.1}, {90.0, 104.0, 90.0}, cell);
  CS::Set_SpaceGroup("P 1 21/c 1", J.Control.Phase_Space_Groups(1));
  J.Control.Phase_Flags(1).Nsym = J.Control.Phase_Space_Groups(1).Num_Ops;
  J.Reader.Pref_Axis(1, 1, 1, 1) = 1, J.Reader.Pref_Axis(1, 1, 1, 2) = 0, J.Reader.Pref_Axis(1, 1, 1, 3) = 1;
  J.Control.Ratio(1) = 0.5;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Bov, 1) = 0.3;
  const std::array<double, 3> H{2, 1, -1}, n{1, 0, 1};
  auto cos2 = [&](const std::array<double, 3>& h) {
    const auto u = RU::unit_cart_hklr(h, cell), v = RU::unit_cart_hklr(n, cell);
    const double c = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    return c * c;
  };
  const double s2 = 0.25 * std::pow(2 * RU::hs_r(H, cell), 2), sin2 = 0.3;
  const double G1 = 0.4, G2 = 0.2;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Pref1, 1) = G1;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Pref2, 1) = G2;
  // Model 0.
  J.Control.Nor(1) = 0;
  const double a2 = std::pow(std::acos(std::sqrt(cos2(H))), 2);
  double V = 2.0;
  Calc_Pref_Orient(J, 1, 2, 1, 1, 4 * s2, s2, H, cell.GR, sin2, V, 0);
  const double P0 = G2 + (1 - G2) * std::exp(G1 * a2);
  EXPECT_NEAR(J.Arrays.CORR(1, 1), P0 * std::exp(-2 * 0.3 * s2) * 0.5, 1e-12);
  EXPECT_NEAR(V, 2.0 * J.Arrays.CORR(1, 1), 1e-12);
  // Model 1: March function averaged over h k l, -h k -l (and their Friedel mates).
  J.Control.Nor(1) = 1;
  auto M = [&](double chi) { return std::pow(G1 * G1 * chi + std::abs(1 - chi) / G1, -1.5); };
  const double mean = 0.5 * (M(cos2(H)) + M(cos2({-H[0], H[1], -H[2]})));
  V = 1.0;
  Calc_Pref_Orient(J, 1, 1, 1, 1, 4 * s2, s2, H, cell.GR, sin2, V, 0);
  EXPECT_NEAR(J.Arrays.CORR(1, 1), (G2 + (1 - G2) * mean) * std::exp(-2 * 0.3 * s2), 1e-12);
  // No texture: both parameters 0 and fixed.
  J.Control.Phase_Pattern_Params.Value(1, Slot_Pref1, 1) = 0;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Pref2, 1) = 0;
  V = 1.0;
  Calc_Pref_Orient(J, 1, 1, 1, 1, 4 * s2, s2, H, cell.GR, sin2, V, 0);
  EXPECT_NEAR(J.Arrays.CORR(1, 1), std::exp(-2 * 0.3 * s2), 1e-15);
  // Multi-axial model without axes: no texture rather than a zero intensity.
  J.Control.Nor(1) = 2;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Pref1, 1) = G1;
  V = 1.0;
  Calc_Pref_Orient(J, 1, 1, 1, 1, 4 * s2, s2, H, cell.GR, sin2, V, 0);
  EXPECT_NEAR(J.Arrays.CORR(1, 1), std::exp(-2 * 0.3 * s2), 1e-15);
  EXPECT_THROW(Calc_Pref_Orient_ED(J, 1, 1, 1, 4 * s2, s2, H, cell.GR, V, 0), Program_Stop);
  // The azimuthal model 3 is one of 2theta patterns only: an energy pattern stops.
  J.Control.Nor(1) = 3;
  try {
    Calc_Pref_Orient_ED(J, 1, 1, 1, 4 * s2, s2, H, cell.GR, V, 0);
    ADD_FAILURE() << "model 3 of an energy pattern did not stop";
  } catch (const Program_Stop& stop) {
    EXPECT_NE(stop.Text.find(" Illegal value of NORI  "), std::string::npos) << stop.Text;
  }
  // Derivatives of Pref1, Pref2 (negative code), Bov and the surface roughness.
  for (int model : {0, 1}) {
    SCOPED_TRACE(model);
    J.Control.Nor(1) = model;
    J.Reader.Pattern_More(1) = 1, J.Control.Job(1) = 0, J.Control.Ilo(1) = 0;
    J.Control.Pattern_Params.Value(10, 1) = 0.05, J.Control.Pattern_Params.Value(11, 1) = 0.3, J.Control.Pattern_Params.Value(12, 1) = 0.2;
    J.Control.Phase_Pattern_Params.Value(1, Slot_Pref1, 1) = G1;
    J.Control.Phase_Pattern_Params.Value(1, Slot_Pref2, 1) = G2;
    struct Par {
      double* value;
      int* num;
      double* code;
    } pars[] = {
        {&J.Control.Phase_Pattern_Params.Value(1, Slot_Pref1, 1), &J.Control.Phase_Pattern_Params.Num(1, Slot_Pref1, 1), &J.Control.Phase_Pattern_Params.Code(1, Slot_Pref1, 1)},
        {&J.Control.Phase_Pattern_Params.Value(1, Slot_Pref2, 1), &J.Control.Phase_Pattern_Params.Num(1, Slot_Pref2, 1), &J.Control.Phase_Pattern_Params.Code(1, Slot_Pref2, 1)},
        {&J.Control.Phase_Pattern_Params.Value(1, Slot_Bov, 1), &J.Control.Phase_Pattern_Params.Num(1, Slot_Bov, 1), &J.Control.Phase_Pattern_Params.Code(1, Slot_Bov, 1)},
        {&J.Control.Pattern_Params.Value(10, 1), &J.Control.Pattern_Params.Num(10, 1), &J.Control.Pattern_Params.Code(10, 1)},
        {&J.Control.Pattern_Params.Value(11, 1), &J.Control.Pattern_Params.Num(11, 1), &J.Control.Pattern_Params.Code(11, 1)},
        {&J.Control.Pattern_Params.Value(12, 1), &J.Control.Pattern_Params.Num(12, 1), &J.Control.Pattern_Params.Code(12, 1)},
    };
    J.Control.Nref_Par = 6;
    // Decoded multipliers; Bov's 0.5 moves it by half the parameter's shift.
    for (int k = 0; k < 6; ++k) *pars[k].num = k + 1, *pars[k].code = k == 1 ? -1.0 : k == 2 ? 0.5 : 1.0;
    auto value = [&]() {
      double v = 3.0;
      Calc_Pref_Orient(J, 1, 1, 1, 1, 4 * s2, s2, H, cell.GR, sin2, v, 0);
      return v;
    };
    J.Arrays.DERIV.fill(0.0);
    double v = 3.0;
    Calc_Pref_Orient(J, 1, 1, 1, 1, 4 * s2, s2, H, cell.GR, sin2, v, 1);
    for (int k = 0; k < 6; ++k) {
      const double v0 = *pars[k].value, h = 1e-6;
      *pars[k].value = v0 + h;
      const double fp = value();
      *pars[k].value = v0 - h;
      const double fm = value();
      *pars[k].value = v0;
      EXPECT_NEAR(J.Arrays.DERIV(k + 1), *pars[k].code * (fp - fm) / (2 * h), 1e-6) << k;
    }
    for (int k = 0; k < 6; ++k) *pars[k].num = 0;
    J.Control.Nref_Par = 0;
  }
}

}  // namespace

namespace {

// The line of reflection 2 1 1 of PbSO4 (multiplicity 8, intensity 50) with its s.
Listed_Reflection_Line pbso4_211_line() {
  Listed_Reflection_Line line;
  line.h = 2, line.k = 1, line.l = 1, line.mult = 8, line.Y = 50.0;
  line.H = {2, 1, 1};
  line.s = 0.5 * std::sqrt(4 / (8.48 * 8.48) + 1 / (5.40 * 5.40) + 1 / (6.96 * 6.96));
  return line;
}

// A listed reflection: one entry per wavelength inside the range, the position without the zero
// shift (as generated lists store it), the special-reflection marks (the last match decides, a
// reflection that is not special is cleared), and the intensity data of the line.
TEST(ListedReflections, EntriesPerWavelengthAndLineData) {
  auto& J = job::Current();
  pbso4_phase(1.54056, 1.54439, 10.0, 100.0);
  J.Control.Pattern_Params.Value(Slot_Zero, 1) = 0.05;
  J.Control.Ratio(1) = 0.5;
  Listed_Reflection_Line line;
  line.h = 2, line.k = 1, line.l = 1, line.mult = 8, line.Y = 50.0;
  line.H = {2, 1, 1};
  const double inv_d = std::sqrt(4 / (8.48 * 8.48) + 1 / (5.40 * 5.40) + 1 / (6.96 * 6.96));
  line.s = inv_d / 2;
  const double tt1 = 2 * std::asin(1.54056 * inv_d / 2) / Deg, tt2 = 2 * std::asin(1.54439 * inv_d / 2) / Deg;
  // The range admits the first wavelength only.
  const double mid = 0.5 * (tt1 + tt2) + 0.05;
  int n = 0;
  J.Control.Nsp_Ref(1, 1) = 2;
  J.Reflections.Special_Hkl(1, 1) = {{2, 1, 1, 0}, {2, 1, 1, 0}};
  J.Control.Last_Further_Slot(1) = 97;
  J.Arrays.SPEC_REF(2, 1) = -1;  // left over from an earlier list
  J.Control.Phase_Flags(1).Jbt = 3;
  setup_listed_reflection(J, line, 1, 1, 0.0, mid, 1.0, n);
  ASSERT_EQ(n, 1);
  int ph, w, h, k, l;
  Unpack_Reflection(J.Arrays.IREFS(1, 1), ph, w, h, k, l);
  EXPECT_EQ(w, 1);
  EXPECT_NEAR(J.Arrays.REFS(1, 2, 1), tt1, 1e-9);
  EXPECT_EQ(J.Arrays.SPEC_REF(1, 1), -1);
  EXPECT_EQ(J.Arrays.ICOD(1, 1), 98 + 3);
  EXPECT_NEAR(J.Arrays.FF(1, 1), 50.0 / (8 * J.Arrays.REFS(1, 3, 1) * J.Arrays.CORR(1, 1)), 1e-12);
  // Both wavelengths in range; the second is weighted by the ratio; no special entry now.
  J.Control.Nsp_Ref(1, 1) = 0;
  setup_listed_reflection(J, line, 1, 1, 0.0, 180.0, 1.0, n);
  ASSERT_EQ(n, 3);
  Unpack_Reflection(J.Arrays.IREFS(3, 1), ph, w, h, k, l);
  EXPECT_EQ(w, 2);
  EXPECT_NEAR(J.Arrays.REFS(3, 2, 1), tt2, 1e-9);
  EXPECT_EQ(J.Arrays.SPEC_REF(2, 1), 0);  // the earlier list's flag does not stay
  EXPECT_NEAR(J.Arrays.FF(3, 1), 50.0 * 0.5 / (8 * J.Arrays.REFS(3, 3, 1) * J.Arrays.CORR(3, 1)), 1e-12);
  // An intensity list of an ordinary phase: the factor is Y times F_LP.
  J.Control.Phase_Flags(1).Jbt = 0;
  J.Control.Irf(1, 1) = 2;
  n = 0;
  setup_listed_reflection(J, line, 1, 1, 0.0, mid, 1.0, n);
  double FLP = 0;
  const double s1 = std::sin(0.5 * tt1 * Deg);
  Calc_LP_Absorption(J, 1, 1, s1 * s1, s1, std::cos(0.5 * tt1 * Deg), tt1, FLP, 1);
  EXPECT_NEAR(J.Arrays.REFS(1, 3, 1), 50.0 * FLP, 1e-9);
}

// The correction of a listed stored intensity is the one the cycles multiply it by again (the
// surface roughness with its angle term sin^2 theta): the intensity of the line comes back.
TEST(ListedReflections, StoredIntensityComesBackThroughTheCyclesCorrection) {
  auto& J = job::Current();
  pbso4_phase(1.54056, 0.0, 10.0, 100.0);
  J.Control.Phase_Flags(1).Jbt = 3;
  J.Reader.Pattern_More(1) = 1, J.Control.Job(1) = 0, J.Control.Ilo(1) = 0;
  J.Control.Pattern_Params.Value(10, 1) = 0.05, J.Control.Pattern_Params.Value(11, 1) = 0.3,
  J.Control.Pattern_Params.Value(12, 1) = 0.2;
  const Listed_Reflection_Line line = pbso4_211_line();
  const double inv_d = 2 * line.s;
  int n = 0;
  setup_listed_reflection(J, line, 1, 1, 0.0, 180.0, 1.0, n);
  ASSERT_EQ(n, 1);
  const double listed = J.Arrays.CORR(1, 1);
  const double sin2 = line.s * line.s * 1.54056 * 1.54056;
  double again = 1.0;
  Calc_Pref_Orient(J, 1, 1, 1, 1, inv_d * inv_d, line.s * line.s, line.H, J.Control.Phase_Cells(1).GR, sin2, again, 0);
  EXPECT_NE(again, std::exp(-2 * J.Control.Phase_Pattern_Params.Value(1, Slot_Bov, 1) * line.s * line.s));
  EXPECT_NEAR(listed, again, 1e-14);
  EXPECT_NEAR(J.Arrays.FF(1, 1) * 8 * J.Arrays.REFS(1, 3, 1) * again, 50.0, 1e-9);
  J.Reader.Pattern_More(1) = 0;
  for (int s : {10, 11, 12}) J.Control.Pattern_Params.Value(s, 1) = 0.0;
}

// The initial width of a listed reflection of a layered phase holds the layer term for every
// profile code (here the pseudo-Voigt of code 5): W + (L 114.59156 lambda / cos theta)^2.
TEST(ListedReflections, InitialWidthHoldsTheLayerTerm) {
  auto& J = job::Current();
  pbso4_phase(1.54056, 0.0, 10.0, 100.0);
  J.Reflections.Layer_Axis(1) = 1;
  const Listed_Reflection_Line line = pbso4_211_line();
  const double inv_d = 2 * line.s;
  int n = 0;
  setup_listed_reflection(J, line, 1, 1, 0.0, 180.0, 1.0, n);
  J.Reflections.Layer_Axis(1) = 0;
  ASSERT_EQ(n, 1);
  const double sin2 = line.s * line.s * 1.54056 * 1.54056, c2 = 1.0 - sin2;
  const double astar = J.Control.Phase_Cells(1).rcell_len[0];
  const double L = 2 * astar * astar / inv_d, S = L * 114.59156 * 1.54056;
  EXPECT_NEAR(J.Arrays.REFS(1, 1, 1), std::sqrt(0.01 + S * S / c2), 1e-6 * J.Arrays.REFS(1, 1, 1));
  // Energy data: the width terms take the full position x, the zero included.
  J.Control.Uni(1) = 2;
  J.Control.Pattern_Params.Value(Slot_Zero, 1) = 0.5;
  J.Control.Pattern_Params.Value(2, 1) = 10.0;
  J.Control.Phase_Pattern_Params.Value(1, Slot_U, 1) = 0.001;
  n = 0;
  setup_listed_reflection(J, line, 1, 1, 0.0, 1.0e6, 1.0, n);
  ASSERT_EQ(n, 1);
  const double x = 0.5 + 10.0 * inv_d;
  EXPECT_NEAR(J.Arrays.REFS(1, 1, 1), std::sqrt(0.001 * x * x + 0.01), 1e-12);
  J.Control.Uni(1) = 0;
  J.Control.Pattern_Params.Value(Slot_Zero, 1) = J.Control.Pattern_Params.Value(2, 1) = 0.0;
  J.Control.Phase_Pattern_Params.Value(1, Slot_U, 1) = 0.0;
}

// The displacement in the range test: SyCos cos(theta) alone, unless the pattern's displacement
// switch is on, which takes SySin sin(2theta) + SyCos cos(2theta).
TEST(ListedReflections, DisplacementTermsFollowThePatternsSwitch) {
  auto& J = job::Current();
  Listed_Reflection_Line line;
  line.h = 2, line.k = 1, line.l = 1, line.mult = 8;
  line.H = {2, 1, 1};
  const double inv_d = std::sqrt(4 / (8.48 * 8.48) + 1 / (5.40 * 5.40) + 1 / (6.96 * 6.96));
  line.s = inv_d / 2;
  const double tt = 2 * std::asin(1.54056 * inv_d / 2) / Deg;
  const struct {
    int shift;
    double sysin, sycos;
    bool in_range;
  } cases[] = {{0, 0.5, 0.0, true}, {1, 0.5, 0.0, false}, {0, 0.0, 0.2, false}, {1, 0.0, 0.2, false}, {1, 0.0, -0.2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "switch " << c.shift << " SySin " << c.sysin << " SyCos " << c.sycos);
    pbso4_phase(1.54056, 0.0, 10.0, 100.0);
    J.Control.Displacement_Shift(1) = c.shift;
    J.Control.Pattern_Params.Value(Slot_SySin, 1) = c.sysin;
    J.Control.Pattern_Params.Value(Slot_SyCos, 1) = c.sycos;
    int n = 0;
    setup_listed_reflection(J, line, 1, 1, 0.0, tt + 0.1, 1.0, n);
    EXPECT_EQ(n, c.in_range ? 1 : 0);
  }
  J.Control.Displacement_Shift(1) = 0;
  J.Control.Pattern_Params.Value(Slot_SySin, 1) = J.Control.Pattern_Params.Value(Slot_SyCos, 1) = 0.0;
}

}  // namespace

namespace {

// Time of flight: absorption of model 1 and Sabine's extinction (Bragg and Laue parts by the
// bank angle) against their formulas, on both sides of y = 1; their derivatives against
// central differences.
TEST(PrefOrient, TimeOfFlightAbsorptionAndExtinction) {
  auto& J = job::Current();
  fresh_run(10);
  KSX_Crystal_Metrics::set_crystal_cell({5.0, 6.0, 7.0}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(1));
  J.Control.Uni(1) = 1, J.Control.Iabscor(1) = 1, J.Control.Nor(1) = 0;
  const double two_sin = 2 * std::sin(45 * Deg);
  J.Control.Pattern_Params.Value(Slot_Lambda, 1) = two_sin;
  J.Arrays.REFS(1, 4, 1) = 1.3;
  // The phase's cell in this pattern, here another than the one its first pattern set.
  const double lam = 1.3 * two_sin, V = 2.0 * J.Control.Phase_Cells(1).cell_volume;
  J.Setup.Phase_Cell_Volume(1, 1) = V;
  J.Control.Phase_Pattern_Params.Value(1, 41, 1) = 0.2, J.Control.Phase_Pattern_Params.Value(1, 42, 1) = 0.05;
  const std::array<double, 3> H{1, 1, 1};
  for (double F2 : {3.0e3, 3.0e5}) {
    SCOPED_TRACE(F2);
    J.Arrays.FF(1, 1) = F2;
    const double g = 0.4;
    J.Control.Phase_Pattern_Params.Value(1, 17, 1) = g;
    const double y = g * F2 * (lam / V) * (lam / V);
    const double mu = 0.2 * lam + 0.05, A = (1 - std::exp(-2 * mu)) / (2 * mu);
    const double EB = 1 / std::sqrt(1 + y);
    const double EL = y < 1 ? 1 - y / 2 + y * y / 4 - 5 * y * y * y / 48 + 7 * std::pow(y, 4) / 192
                            : std::sqrt(2 / (M_PI * y)) * (1 - 1 / (8 * y) - 3 / (128 * y * y) - 15 / (1024 * y * y * y));
    const double E = EL * 0.5 + EB * 0.5;
    double v = 1.0;
    Calc_Pref_Orient_TOF(J, 1, 1, 1, 0.1, 0.025, H, J.Control.Phase_Cells(1).GR, v, 0);
    EXPECT_NEAR(J.Arrays.CORR(1, 1), A * E * std::exp(-2 * 0 * 0.025), 1e-12);
    // Derivatives of TOF_Abs1, TOF_Abs2 and the extinction parameter.
    const int slots[3] = {41, 42, 17};
    J.Control.Nref_Par = 3;
    for (int k = 0; k < 3; ++k) J.Control.Phase_Pattern_Params.Num(1, slots[k], 1) = k + 1, J.Control.Phase_Pattern_Params.Code(1, slots[k], 1) = 1.0;
    J.Arrays.DERIV.fill(0.0);
    v = 2.0;
    Calc_Pref_Orient_TOF(J, 1, 1, 1, 0.1, 0.025, H, J.Control.Phase_Cells(1).GR, v, 1);
    for (int k = 0; k < 3; ++k) {
      double& par = J.Control.Phase_Pattern_Params.Value(1, slots[k], 1);
      const double p0 = par, h = 1e-6;
      double vp = 2.0, vm = 2.0;
      par = p0 + h;
      Calc_Pref_Orient_TOF(J, 1, 1, 1, 0.1, 0.025, H, J.Control.Phase_Cells(1).GR, vp, 0);
      par = p0 - h;
      Calc_Pref_Orient_TOF(J, 1, 1, 1, 0.1, 0.025, H, J.Control.Phase_Cells(1).GR, vm, 0);
      par = p0;
      EXPECT_NEAR(J.Arrays.DERIV(k + 1), (vp - vm) / (2 * h), 1e-6) << slots[k];
    }
    for (int k = 0; k < 3; ++k) J.Control.Phase_Pattern_Params.Num(1, slots[k], 1) = 0;
    J.Control.Nref_Par = 0;
  }
}

}  // namespace

namespace {

// A user reflection list of PbSO4 (intensities, Irf = 2, of a phase read from intensities)
// read for a 2theta pattern of 10 to 100 degrees: the listing in the scratch folder, the file
// named by the phase's FILE_HKL name.
class UserReflectionList : public ::testing::Test {
 protected:
  tavrel::testing::Scratch_Folder dir{"user_reflection_list_" +
                                      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
  tavrel::testing::Captured_Console console;
  void SetUp() override {
    auto& J = job::Current();
    pbso4_phase(1.54056, 0.0, 10.0, 100.0);
    J.Control.Phase_Flags(1).Jbt = 3;
    J.Control.Irf(1, 1) = 2;
    J.Control.Hkl_File(1, 1) = (dir.path() / "pbso4.hkl").string();
    file_units::open(Unit::Listing, "job.out", file_units::Mode::Write);
  }
  void TearDown() override {
    file_units::close(Unit::Listing);
    file_units::close(Unit::Hkl_Input);
    Deallocate_Global_Arrays(job::Current());
  }
  // Reads the list text; the stop text, or "" when the read ends normally.
  std::string read(const std::string& text, int maxreflx = 0) {
    tavrel::testing::write_file("pbso4.hkl", text);
    try {
      Read_Hkl_List(job::Current(), 1, maxreflx > 0 ? maxreflx : job::Current().Run_Dimensions.MaxREFLX, 1);
    } catch (const Program_Stop& s) {
      return s.Text;
    }
    return "";
  }
  bool listed(const std::string& line) {
    file_units::flush(Unit::Listing);
    for (const std::string& l : tavrel::testing::lines_of(tavrel::testing::read_file("job.out")))
      if (l == line) return true;
    return false;
  }
};

double inv_d(int h, int k, int l) {
  return std::sqrt(h * h / (8.48 * 8.48) + k * k / (5.40 * 5.40) + l * l / (6.96 * 6.96));
}

// The comment line after the title, ATZ from the header, lines separated by commas or going on
// over two lines, a reflection beyond the range dropped, a duplicate kept, the list sorted.
TEST_F(UserReflectionList, ReadsRangeDuplicatesAndSorts) {
  auto& J = job::Current();
  ASSERT_EQ(read("PbSO4 intensities\n! h k l mult F2\nATZ: 1213.5 the cell mass\n"
                 " 2 1 1 8 50.0\n1,1,1,8,30.0\n 2 0 0 2 20.0\n 10 0 0 2 5.0\n 1 1 1\n 8 31.0\n"),
            "");
  EXPECT_EQ(J.Control.ATZ(1), 1213.5);
  ASSERT_EQ(J.Control.Phase_Refl_Count(1, 1), 4);
  const std::vector<std::array<int, 3>> order = {{2, 0, 0}, {1, 1, 1}, {1, 1, 1}, {2, 1, 1}};
  for (int n = 1; n <= 4; ++n) {
    int ph, w, h, k, l;
    Unpack_Reflection(J.Arrays.IREFS(n, 1), ph, w, h, k, l);
    const auto& e = order[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ((std::array<int, 3>{h, k, l}), e) << n;
    EXPECT_NEAR(J.Arrays.REFS(n, 2, 1), 2 * std::asin(1.54056 * inv_d(e[0], e[1], e[2]) / 2) / Deg, 1e-9) << n;
  }
  EXPECT_EQ(J.Arrays.MLT(1, 1), 2);
  EXPECT_TRUE(listed(" => Given Laue symmetry mmm   Indices are read from file"));
  EXPECT_TRUE(listed(" => The Number of Reflections read for phase     1 and pattern#   1 is:   4"));
  // A header without a number after "ATZ:" leaves ATZ alone; only the header lines: no reflection.
  ASSERT_EQ(read("PbSO4\nATZ: none\n"), "");
  EXPECT_EQ(J.Control.ATZ(1), 1213.5);
  EXPECT_EQ(J.Control.Phase_Refl_Count(1, 1), 0);
  EXPECT_TRUE(listed(" => The Number of Reflections read for phase     1 and pattern#   1 is:   0"));
}

// A phase with a propagation vector: the count line, the vector (a differing one only warned
// about), then h k l ivk Mult Y with the vector added to the indices.
TEST_F(UserReflectionList, PropagationVectorsOfThePhase) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).Nvk = 1;
  J.Control.Prop_Vectors.Value(1, 1, 1) = 0.5;
  const std::string head = "PbSO4 satellites\nheader\n Number of propagation vectors:  1\n";
  ASSERT_EQ(read(head + "  1  0.5 0.0 0.0\n 1 0 0 1 2 10.0\n"), "");
  ASSERT_EQ(J.Control.Phase_Refl_Count(1, 1), 1);
  EXPECT_EQ(J.Arrays.IHKL(1, 1), 1);
  EXPECT_NEAR(J.Arrays.REFS(1, 2, 1), 2 * std::asin(1.54056 * 1.5 / 8.48 / 2) / Deg, 1e-9);
  EXPECT_EQ(console.lines.size(), 0u);
  ASSERT_EQ(read(head + "  1  0.25 0.0 0.0\n"), "");
  EXPECT_TRUE(console.has_line(" => Warning! difference between read and supplied K-vectors:       1"));
  EXPECT_EQ(read("PbSO4\nheader\n Number of propagation vectors:  2\n"), " Wrong number of k-vectors!! ");
  EXPECT_TRUE(console.has_line(" => Header: header"));
}

// Bad files stop naming the file and the line: a line that is not numbers, a file that ends
// inside a reflection, a file that is not there.
TEST_F(UserReflectionList, BadFilesStopNamingFileAndLine) {
  auto& J = job::Current();
  const std::string name = J.Control.Hkl_File(1, 1);
  EXPECT_EQ(read("PbSO4\nheader\n 2 1 1 8 50.0\n 1 1 x 8 3.0\n"),
            " => Error reading the reflection file " + name + " at line 4");
  EXPECT_EQ(read("PbSO4\nheader\n 2 1 1 8 50.0\n\n 1 1 1 8\n"),
            " => Error reading the reflection file " + name + " at line 5");
  // A list with more reflections than the capacity leaves room for.
  EXPECT_EQ(read("PbSO4\nheader\n 2 1 1 8 50.0\n 1 1 1 8 3.0\n 2 0 0 2 1.0\n", 3), " Too many reflections ");
  EXPECT_TRUE(listed("    3  Too many reflections"));
  EXPECT_TRUE(console.has_line(" => Too many reflections       3"));
  J.Control.Hkl_File(1, 1) = "missing.hkl";
  EXPECT_EQ(read(""), " => Error opening the file missing.hkl");
  EXPECT_TRUE(console.has_line(" => missing.hkl (No such file or directory)"));
}

}  // namespace

namespace {

using namespace tavrel;

// Satellites of a phase with one propagation vector k = (1/2, 0, 0): the fundamentals with
// Irf 0, the origin satellite k itself, h + k and -h + k, never a vector twice nor its opposite;
// with Irf -1 only satellites; without vectors and Irf -1 nothing.
TEST(PowderReflections, SatellitesOfAPropagationVector) {
  auto& J = job::Current();
  const auto stored = [&J](int nvk, int irf) {
    pbso4_phase(1.54056, 0.0, 5.0, 40.0);
    J.Control.Phase_Flags(1).Jbt = Jbt_Magnetic;
    J.Control.Phase_Flags(1).Nvk = nvk;
    J.Control.Prop_Vectors.Value(1, 1, 1) = 0.5;
    J.Control.Irf(1, 1) = irf;
    Gen_Powder_Reflections(J, 1, J.Run_Dimensions.MaxREFLX, 1);
    std::vector<std::array<double, 4>> out;  // h, k, l (k added), j
    for (int n = 1; n <= J.Control.Phase_Refl_Count(1, 1); ++n) {
      int ph, w, h, k, l;
      Unpack_Reflection(J.Arrays.IREFS(n, 1), ph, w, h, k, l);
      const int j = J.Arrays.IHKL(n, 1);
      out.push_back({h + (j ? 0.5 : 0.0), double(k), double(l), double(j)});
      if (h == 0 && k == 0 && l == 0) {
        EXPECT_EQ(J.Arrays.MLT(n, 1), 2);  // the origin satellite
      }
    }
    return out;
  };
  const auto with_fundamentals = stored(1, 0);
  int fundamentals = 0, satellites = 0, origin = 0;
  for (std::size_t a = 0; a < with_fundamentals.size(); ++a) {
    const auto& x = with_fundamentals[a];
    (x[3] == 0 ? fundamentals : satellites) += 1;
    if (x[0] == 0.5 && x[1] == 0 && x[2] == 0) ++origin;
    for (std::size_t b = a + 1; b < with_fundamentals.size(); ++b) {
      const auto& y = with_fundamentals[b];
      EXPECT_FALSE(x[0] == y[0] && x[1] == y[1] && x[2] == y[2]) << x[0] << " " << x[1] << " " << x[2];
      EXPECT_FALSE(x[0] == -y[0] && x[1] == -y[1] && x[2] == -y[2]) << x[0] << " " << x[1] << " " << x[2];
    }
  }
  EXPECT_GT(fundamentals, 10);
  EXPECT_GT(satellites, fundamentals);
  EXPECT_EQ(origin, 1);
  const auto only_satellites = stored(1, -1);
  EXPECT_EQ(static_cast<int>(only_satellites.size()), satellites);
  for (const auto& x : only_satellites) EXPECT_EQ(x[3], 1);
  EXPECT_TRUE(stored(0, -1).empty());
}

// A time-of-flight phase takes the widths and the exponentials of its peaks from its own values
// plus the instrument's of the resolution file.
TEST(PowderReflections, TimeOfFlightWidthsAddTheInstrumentsValues) {
  auto& J = job::Current();
  const auto generate = [&J](double sig0_i, double alpha0_i) {
    fresh_run();
    CS::Set_SpaceGroup("P n m a", J.Control.Phase_Space_Groups(1));
    KSX_Crystal_Metrics::set_crystal_cell({8.48, 5.40, 6.96}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(1));
    J.Control.Phase_Flags(1).Nsym = J.Control.Phase_Space_Groups(1).Num_Ops;
    J.Control.Phase_Flags(1).Cen = J.Control.Phase_Space_Groups(1).Centred;
    J.Control.Uni(1) = 1, J.Control.Npr(1) = Npr_TOF_Exp_PV, J.Control.Phase_Npr(1, 1) = Npr_TOF_Exp_PV;
    J.Control.Thmin(1) = 10000, J.Control.Thmax(1) = 20000, J.Control.Step(1) = 5;
    J.Control.Pattern_Params.Value(2, 1) = 10000.0;  // Dtt1
    auto& pp = J.Control.Phase_Pattern_Params;
    pp.Value(1, 5, 1) = 20.0;   // Sig-0
    pp.Value(1, 14, 1) = 0.1;   // alph0
    pp.Value(1, 35, 1) = 0.05;  // beta0
    pp.Value(1, Slot_Scale, 1) = 1.0;
    J.Control.Resolution_Params(1).Sig0_i = sig0_i;
    J.Control.Resolution_Params(1).Alpha0_i = alpha0_i;
    Gen_Powder_Reflections(J, 1, J.Run_Dimensions.MaxREFLX, 1);
    std::vector<std::array<double, 2>> out;
    for (int n = 1; n <= J.Control.Phase_Refl_Count(1, 1); ++n) out.push_back({J.Arrays.HALFG(n, 1), J.Arrays.REFS(n, 5, 1)});
    return out;
  };
  const auto own = generate(0.0, 0.0), with_instrument = generate(5.0, 0.2);
  ASSERT_GT(own.size(), 10u);
  ASSERT_EQ(own.size(), with_instrument.size());
  for (std::size_t n = 0; n < own.size(); ++n) {
    EXPECT_NEAR(with_instrument[n][0] - own[n][0], 5.0, 1e-9);
    EXPECT_NEAR(with_instrument[n][1] - own[n][1], 0.2, 1e-12);
  }
}

}  // namespace
