// The reflection routine of the calculation modes against the general constant-wavelength one:
// a plain reflection gets from both the same widths, position, warnings and derivative row.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/profile_modes.h"
#include "tavrel/cycle/refl_cw.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/cycle/tests/cycle_model.h"
#include "tavrel/cycle/tests/cycle_test_support.h"
#include "tavrel/global_arrays.h"
#include "tavrel/tests/test_support.h"
#include "tests/scratch_folders.h"
#include "text/file_units.h"

using namespace tavrel;
using tavrel::cycle_testing::Block;
using tavrel::cycle_testing::mark_refined;

namespace {

constexpr int kRefl = 4;

// A cubic profile-matching phase (a = 5 A) of profile code `code` with four reflections of set
// intensities; the width, shape, asymmetry and pattern terms refined, every reflection
// asymmetric. W is the Gaussian W term.
void plain_model(int code, double W) {
  auto& J = job::Current();
  cycle_testing::Pattern_Model m;
  m.code = code;
  m.asylim = 90.0;
  cycle_testing::one_pattern_model(m);
  J.Control.Lambda1(1) = 1.54;
  auto& V = J.Control.Phase_Pattern_Params.Value;
  V(1, Slot_Scale, 1) = 2.0;
  for (int s = 0; s < 3; ++s) V(1, Slot_Cell + s, 1) = 1.0 / 25.0;
  V(1, Slot_U, 1) = 0.02;
  V(1, Slot_V, 1) = -0.01;
  V(1, Slot_W, 1) = W;
  V(1, Slot_GauSiz, 1) = 0.001;
  V(1, Slot_PX, 1) = code == Npr_TCH_PV ? 0.03 : 0.002;
  V(1, Slot_PY, 1) = code == Npr_TCH_PV ? 0.02 : 0.0;
  V(1, Slot_Shape1, 1) = 0.3;
  J.Control.Pattern_Params.Value(Slot_Zero, 1) = 0.01;
  J.Control.Pattern_Params.Value(Slot_SyCos, 1) = 0.02;
  J.Control.Pattern_Params.Value(Slot_SySin, 1) = -0.01;
  const int hkl[kRefl][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 0, 0}};
  for (int k = 1; k <= kRefl; ++k) {
    J.Arrays.IREFS(k, 1) = Pack_Refl_Code(hkl[k - 1][0], hkl[k - 1][1], hkl[k - 1][2], 1, 1);
    J.Arrays.FF(k, 1) = 1000.0 * k;
    J.Arrays.REFS(k, 3, 1) = 1.0;
  }
  J.Control.Phase_Refl_Count(1, 1) = kRefl;
  const std::vector<int> phase_slots = {Slot_Scale, Slot_U,    Slot_V,    Slot_W,    Slot_GauSiz, Slot_PX,
                                        Slot_PY,    Slot_Shape1, Slot_Asy1, Slot_Asy2, Slot_Asy3, Slot_Asy4,
                                        Slot_Shp1,  Slot_Shp2};
  int num = 0;
  for (const int s : phase_slots) mark_refined(Block::Phase, s, ++num);
  for (const int s : {Slot_Zero, Slot_SyCos, Slot_SySin, Slot_Lambda}) mark_refined(Block::Pattern, s, ++num);
  J.Control.Nref_Par = num;
}

// What a reflection routine leaves for reflection k: widths, position, d and its ring row.
std::vector<double> reflection_values(int k) {
  auto& J = job::Current();
  std::vector<double> v = {J.Arrays.HALFG(k, 1), J.Arrays.HALFL(k, 1), J.Arrays.REFS(k, 1, 1),
                           J.Arrays.REFS(k, 2, 1), J.Arrays.REFS(k, 4, 1), J.Arrays.FF(k, 1)};
  for (int j = 1; j <= J.Control.Nref_Par; ++j) v.push_back(J.Arrays.DERSTO(Ring_Slot(J, k), j));
  return v;
}

struct Routine_Result {
  std::vector<std::vector<double>> values;
  bool neg_gauss = false, neg_lorentz = false;
  std::string listing;
};

using Reflection_Routine = void (*)(job::Refinement_Job&, int, int, bool&, bool&);

Routine_Result run_routine(int code, double W, Reflection_Routine routine) {
  auto& J = job::Current();
  plain_model(code, W);
  const auto listing = scratch_folders::removed_after(std::filesystem::current_path() / "tavrel_plain_refl.out");
  EXPECT_EQ(file_units::open(Listing_Unit, listing.string(), file_units::Mode::Write), 0);
  Routine_Result r;
  for (int k = 1; k <= kRefl; ++k) {
    routine(J, k, 1, r.neg_gauss, r.neg_lorentz);
    r.values.push_back(reflection_values(k));
  }
  file_units::close(Listing_Unit);
  r.listing = tavrel::testing::read_file(listing);
  std::filesystem::remove(listing);
  return r;
}

TEST(PlainReflection, AgreesWithTheGeneralRoutineToTheBit) {
  struct Case {
    int code;
    double W;
    bool negative;
  };
  const Case cases[] = {{Npr_Pseudo_Voigt, 0.01, false},
                        {Npr_TCH_PV, 0.01, false},
                        {Npr_PV_Axial, 0.01, false},
                        {Npr_Pseudo_Voigt, -1.0, true},
                        {Npr_TCH_PV, -1.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " W " + std::to_string(c.W));
    const Routine_Result general = run_routine(c.code, c.W, Calc_Refl_CW);
    const Routine_Result plain = run_routine(c.code, c.W, Calc_Peak_FWHM);
    const Routine_Result modes = run_routine(c.code, c.W, Calc_Phase_Contribution);
    EXPECT_EQ(general.neg_gauss, c.negative);
    EXPECT_FALSE(general.neg_lorentz);
    // The routine of modes 1 and 5 words its warning in its own way; the others as the general one.
    std::string fwhm_words = general.listing;
    for (std::size_t at; (at = fwhm_words.find(" -> Fixing to HG")) != std::string::npos;) fwhm_words.replace(at, 4, "  ");
    EXPECT_EQ(plain.listing, fwhm_words);
    EXPECT_EQ(modes.listing, general.listing);
    for (const Routine_Result* r : {&plain, &modes}) {
      EXPECT_EQ(r->neg_gauss, general.neg_gauss);
      EXPECT_EQ(r->neg_lorentz, general.neg_lorentz);
      ASSERT_EQ(r->values.size(), general.values.size());
      for (std::size_t k = 0; k < general.values.size(); ++k) EXPECT_EQ(r->values[k], general.values[k]) << "reflection " << k + 1;
    }
    // The replaced variance is listed once per reflection, with its position.
    const bool warned = general.listing.find(" => Square of FWHM(G) < 0 at 2theta: ") != std::string::npos &&
                        general.listing.find(" -> Fixing to HG=1.0e-10") != std::string::npos;
    EXPECT_EQ(warned, c.negative);
    if (c.negative) {
      for (const auto& v : general.values) EXPECT_EQ(v[0], 1.0e-10);
    }
    // The derivative row is not empty: the shared terms were added.
    bool nonzero = false;
    for (std::size_t j = 6; j < general.values[0].size(); ++j) nonzero = nonzero || general.values[0][j] != 0.0;
    EXPECT_TRUE(nonzero);
  }
}

// The width derivatives of the optimised modes are those of the peak itself: in the tail of a
// reflection a larger W raises the calculated value, so its derivative there is positive and
// agrees with the difference quotient. (A factor that only rescales the peak's height by 1/H,
// as a derivative taken without the shape's dependence on the width would, is negative there.)
TEST(PlainReflection, WidthDerivativeInTheTailFollowsThePeakShape) {
  using Point_Routine = int (*)(job::Refinement_Job&, int, int, double);
  struct Case {
    int code;
    Reflection_Routine refl;
    Point_Routine point;
  };
  const Case cases[] = {{Npr_Pseudo_Voigt, Calc_Peak_FWHM, Calc_Profile_Value},
                        {Npr_TCH_PV, Calc_Peak_FWHM, Calc_Profile_Value},
                        {Npr_TCH_PV, Calc_Phase_Contribution, Calc_Profile_Asym}};
  constexpr int W_Number = 4;  // the fourth refined parameter of the model
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    auto& J = job::Current();
    plain_model(c.code, 0.01);
    ASSERT_EQ(J.Control.Phase_Pattern_Params.Num(1, Slot_W, 1), W_Number);
    const auto listing = scratch_folders::removed_after(std::filesystem::current_path() / "tavrel_plain_tail.out");
    ASSERT_EQ(file_units::open(Listing_Unit, listing.string(), file_units::Mode::Write), 0);
    bool ng = false, nl = false;
    // The calculated value at point i with only reflection 1 summed.
    const auto value_at = [&](int i) {
      c.refl(J, 1, 1, ng, nl);
      J.Cycle.Refl_First(1) = 1;
      J.Cycle.Refl_Last(1) = 1;
      c.point(J, i, 1, J.Arrays.TXV(i, 1));
      return J.Arrays.YC(i, 1);
    };
    value_at(1);
    // A point 1.5 FWHM above the peak.
    const double x = J.Arrays.REFS(1, 2, 1) + 1.5 * J.Arrays.REFS(1, 1, 1);
    const int i = static_cast<int>(std::lround((x - J.Control.Thmin(1)) / J.Control.Step(1))) + 1;
    ASSERT_GT(i, 1);
    ASSERT_LT(i, J.Control.NPTS(1));
    ASSERT_GT(value_at(i), 0.0);
    const double analytic = J.Arrays.DERIV(W_Number);
    double& W = J.Control.Phase_Pattern_Params.Value(1, Slot_W, 1);
    const double W0 = W, h = 1e-6;
    W = W0 + h;
    const double up = value_at(i);
    W = W0 - h;
    const double down = value_at(i);
    W = W0;
    const double numeric = (up - down) / (2 * h);
    EXPECT_GT(numeric, 0.0);
    EXPECT_NEAR(analytic, numeric, 1e-4 * std::abs(numeric));
    file_units::close(Listing_Unit);
    std::filesystem::remove(listing);
  }
}

// The Gaussian part of a resolution file widens the reflections of the fast routine as it does
// in every other routine (its Lorentzian part too): none of the file is left out.
TEST(PlainReflection, ResolutionWidthsEnterBothWidths) {
  auto& J = job::Current();
  bool ng = false, nl = false;
  plain_model(Npr_TCH_PV, 0.01);
  Calc_Peak_FWHM(J, 1, 1, ng, nl);
  const double HG = J.Arrays.HALFG(1, 1), HL = J.Arrays.HALFL(1, 1);
  J.Arrays.GGI(1, 1) = 0.05;
  J.Arrays.CCI(1, 1) = 0.02;
  Calc_Peak_FWHM(J, 1, 1, ng, nl);
  EXPECT_NEAR(J.Arrays.HALFG(1, 1) * J.Arrays.HALFG(1, 1), HG * HG + 0.05, 1e-12);
  EXPECT_NEAR(J.Arrays.HALFL(1, 1), HL + 0.02, 1e-12);
  J.Arrays.GGI(1, 1) = 0.0;
  J.Arrays.CCI(1, 1) = 0.0;
}

}  // namespace
