// The pseudo-Voigt profile pass that takes each reflection over its whole window at once: its
// counts, derivatives and normal equations are those of the same points taken one by one
// outside a pass, to the last bit, for windows with holes (an excluded region, points without
// reflections, peaks moved against the overlap table), windows longer than the ring's first size, the asymmetry with its floor, and a
// reflection whose row is stored again in the middle of its window.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/overlaps.h"
#include "tavrel/cycle/profile_cw.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/cycle/tests/cycle_model.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"

using namespace tavrel;

namespace {

constexpr int kPoints = 1501;  // 15 to 45 degrees in steps of 0.02
constexpr int kParams = 10;

struct Ring_Case {
  std::string name;
  int reflections = 12;
  double width = 0.15;       // FWHM in degrees
  double asy1 = 0.05;        // asymmetry below 30 degrees
  double low = 0.0, high = 0.0;  // an excluded region when high > low
  int restore_point = 0;     // the point before which the row of its first reflection is stored again
  double zero_after = 0.0;   // the zero moved after the overlap table was made
  double eta = 0.4;          // the Lorentzian fraction
};

// Reflections k = 1..n of set widths and intensities spread over 16 to 44 degrees, one phase of
// code 5, parameters of every class of the shape: 1 scale, 2 U, 3 W, 4 a cell coefficient,
// 5 the zero, 6 eta, 7 Asy1, 8 Asy2, 9 and 10 of the intensity only (as structure parameters).
void ring_model(const Ring_Case& c) {
  auto& J = job::Current();
  J.Status.Message_Output = [](job::Refinement_Job&, const std::string&) {};
  cycle_testing::Pattern_Model m;
  m.points = kPoints;
  // As many parameters as the other tests of the program take: some keep the arrays they find.
  m.dims = Run_Dimensions_Type{kPoints, 40, 40, 40};
  m.wdt = 10.0;
  m.asylim = 30.0;
  m.variance = 4.0;
  cycle_testing::one_pattern_model(m);
  for (int i = 1; i <= kPoints; ++i) {
    J.Arrays.BK(i, 1) = 20.0;
    J.Arrays.Y(i, 1) = 100.0 + 30.0 * std::sin(0.3 * i);
  }
  auto& V = J.Control.Phase_Pattern_Params.Value;
  V(1, Slot_Shape1, 1) = c.eta;
  V(1, Slot_Asy1, 1) = c.asy1;
  V(1, Slot_Asy2, 1) = 0.02;
  V(1, Slot_Asy3, 1) = 0.01;
  V(1, Slot_Asy4, 1) = -0.005;
  J.Control.Pattern_Params.Value(Slot_Zero, 1) = 0.003;
  auto& Num = J.Control.Phase_Pattern_Params.Num;
  Num(1, Slot_Scale, 1) = 1;
  Num(1, Slot_U, 1) = 2;
  Num(1, Slot_W, 1) = 3;
  Num(1, Slot_Cell, 1) = 4;
  J.Control.Pattern_Params.Num(Slot_Zero, 1) = 5;
  Num(1, Slot_Shape1, 1) = 6;
  Num(1, Slot_Asy1, 1) = 7;
  Num(1, Slot_Asy2, 1) = 8;
  J.Control.Nref_Par = kParams;
  if (c.high > c.low) {
    J.Control.Nex(1) = 1;
    J.Control.LowT(1, 1) = c.low;
    J.Control.HighT(1, 1) = c.high;
  }
  J.Control.Phase_Refl_Count(1, 1) = c.reflections;
  for (int k = 1; k <= c.reflections; ++k) {
    const double pos = 16.0 + 28.0 * (k - 1) / std::max(1, c.reflections - 1) + 0.01 * std::sin(k);
    J.Arrays.IREFS(k, 1) = Pack_Refl_Code(1, 0, 0, 1, 1);
    J.Arrays.REFS(k, 1, 1) = c.width * (1.0 + 0.02 * k);
    J.Arrays.REFS(k, 2, 1) = pos;
    J.Arrays.REFS(k, 3, 1) = 1.0 + 0.01 * k;
    J.Arrays.FF(k, 1) = 500.0 + 37.0 * k;
    J.Arrays.CORR(k, 1) = 1.0;
  }
  Invalidate_Param_Classes(J);
  Order_Overlaps(J, 1, kPoints);
  J.Control.Pattern_Params.Value(Slot_Zero, 1) += c.zero_after;
}

// The reflection step's part for reflection k: tangents and its row of inner derivatives (the
// last structure-like one zero on every other reflection).
void store_reflection(int k, double extra = 0.0) {
  auto& J = job::Current();
  const int s = Ring_Slot(J, k);
  const double pos = J.Arrays.REFS(k, 2, 1);
  J.Arrays.TANN(s) = std::tan(pos * M_PI / 360.0);
  J.Arrays.TANN2(s) = std::tan(pos * M_PI / 180.0);
  for (int p = 1; p <= kParams; ++p) J.Arrays.DERSTO(s, p) = 0.1 * p + 0.003 * k + extra;
  if (k % 2 == 1) J.Arrays.DERSTO(s, kParams) = 0.0;
  Store_Ring_Row(J, s);
}

struct Pass_Result {
  std::vector<double> yc, deriv;
  std::vector<double> rjac, vx;
};

// The points in the cycle's order (skipping those the overlap table excludes), in a pass or
// one by one; before_point is called before each point.
Pass_Result run_points(const Ring_Case& c, bool in_pass, const std::function<void(int)>& before_point = {}) {
  auto& J = job::Current();
  Pass_Result out;
  out.yc.assign(kPoints + 1, 0.0);
  out.deriv.assign((kPoints + 1) * kParams, 0.0);
  J.Arrays.RJAC.fill(0.0);
  J.Arrays.VX.fill(0.0);
  Invalidate_Param_Classes(J);
  const int maxr = J.Run_Dimensions.MaxREFLX;
  std::optional<Profile_Pass> pass;
  if (in_pass) pass.emplace(job::Current());
  int next = 1;
  for (int i = 1; i <= kPoints; ++i) {
    const long long kr = J.Arrays.KR(i, 1);
    if (kr == maxr) continue;
    const int first = kr % maxr, last = kr / maxr % maxr;
    if (first == 0) continue;
    if (before_point) before_point(i);
    for (; next <= last; ++next) store_reflection(next);
    if (i == c.restore_point) store_reflection(first, 0.05);
    J.Cycle.Refl_First(1) = first;
    J.Cycle.Refl_Last(1) = last;
    Calc_Profile_CW(J, i, 1, J.Arrays.TXV(i, 1));
    out.yc[static_cast<std::size_t>(i)] = J.Arrays.YC(i, 1);
    for (int j = 1; j <= kParams; ++j)
      out.deriv[static_cast<std::size_t>(i * kParams + j - 1)] = J.Arrays.DERIV(j);
  }
  pass.reset();  // the normal equations are complete when it closes
  for (int a = 1; a <= kParams; ++a) {
    out.vx.push_back(J.Arrays.VX(a));
    for (int b = a; b <= kParams; ++b) out.rjac.push_back(J.Arrays.RJAC(a, b));
  }
  return out;
}

// The counts, derivatives and normal equations of got are those of ref to the last bit.
void expect_same(const Pass_Result& got, const Pass_Result& ref) {
  int reached = 0;
  for (int i = 1; i <= kPoints; ++i) {
    const auto u = static_cast<std::size_t>(i);
    ASSERT_EQ(got.yc[u], ref.yc[u]) << "point " << i;
    reached += ref.yc[u] != 0.0;
    for (int j = 0; j < kParams; ++j)
      ASSERT_EQ(got.deriv[u * kParams + j], ref.deriv[u * kParams + j]) << "point " << i << " parameter " << j + 1;
  }
  EXPECT_GT(reached, 200);
  for (std::size_t a = 0; a < ref.vx.size(); ++a) EXPECT_EQ(got.vx[a], ref.vx[a]) << a;
  for (std::size_t a = 0; a < ref.rjac.size(); ++a) EXPECT_EQ(got.rjac[a], ref.rjac[a]) << a;
  EXPECT_NE(ref.rjac[0], 0.0);
}

TEST(ProfilePassRing, GivesThePointByPointResults) {
  const std::vector<Ring_Case> cases = {
      {"narrow peaks", 12, 0.15, 0.05, 0.0, 0.0, 0},
      {"excluded region inside a window", 12, 0.3, 0.05, 18.30, 18.80, 0},
      {"windows longer than the first ring", 6, 1.6, 0.05, 0.0, 0.0, 0},
      {"asymmetry at its floor", 12, 0.4, 3.0, 0.0, 0.0, 0},
      {"row stored again inside its window", 12, 0.3, 0.05, 0.0, 0.0, 700},
      {"peaks moved beyond the overlap table", 12, 0.15, 0.05, 0.0, 0.0, 0, 0.4},
      // Gaussian factors too small to count at the ends of each window, none of them, all.
      {"Gaussian only", 12, 0.3, 0.05, 0.0, 0.0, 0, 0.0, 0.0},
      {"Lorentzian only", 12, 0.3, 0.05, 0.0, 0.0, 0, 0.0, 1.0},
      {"a trace of Lorentzian", 12, 0.3, 0.05, 0.0, 0.0, 0, 0.0, 1.0e-12},
  };
  for (const Ring_Case& c : cases) {
    SCOPED_TRACE(c.name);
    ring_model(c);
    const Pass_Result ref = run_points(c, false);
    expect_same(run_points(c, true), ref);
  }
}

}  // namespace

namespace {

// The classes of the refined parameters of phase 1 in pattern 1 when parameter 1 refines slot.
std::vector<unsigned char> classes_refining(job::Refinement_Job& j, int slot) {
  const job::Job_Scope scope(j);
  j.Control.Nref_Par = 3;
  j.Control.Phase_Pattern_Params.Num(1, slot, 1) = 1;
  return Param_Classes(job::Current(), 1, 1);
}

// What the profile code keeps between calls belongs to one job: a later job with the same
// number of parameters, refining another kind of parameter, gets the classes of its own codes,
// and a job kept alive meanwhile still gets its own.
TEST(ProfileState, EachJobGetsTheParameterClassesOfItsOwnCodes) {
  auto width_job = std::make_unique<job::Refinement_Job>();
  const std::vector<unsigned char> width = classes_refining(*width_job, Slot_U);
  auto cell_job = std::make_unique<job::Refinement_Job>();
  const std::vector<unsigned char> cell = classes_refining(*cell_job, Slot_Cell);
  ASSERT_EQ(width.size(), 4u);
  EXPECT_NE(cell[1], width[1]);
  // The same codes in a job of their own, computed afresh, give the same classes.
  auto fresh = std::make_unique<job::Refinement_Job>();
  {
    const job::Job_Scope scope(*fresh);
    Invalidate_Param_Classes(job::Current());
  }
  EXPECT_EQ(classes_refining(*fresh, Slot_Cell), cell);
  EXPECT_EQ(classes_refining(*width_job, Slot_U), width);
}

// Two jobs alive, the whole pass of one taken in the middle of the other's: each keeps its own
// rows, constants, ring and summed normal equations, and gets the results of its pass alone.
TEST(ProfileState, AnotherJobsPassInsideAPassLeavesItsResults) {
  const Ring_Case narrow{"narrow peaks", 12, 0.15, 0.05, 0.0, 0.0, 0};
  const Ring_Case wide{"wide peaks", 6, 1.6, 0.05, 0.0, 0.0, 0, 0.0, 0.7};
  auto a = std::make_unique<job::Refinement_Job>();
  auto b = std::make_unique<job::Refinement_Job>();
  const auto pass_of = [](job::Refinement_Job& j, const Ring_Case& c, const std::function<void(int)>& inside = {}) {
    const job::Job_Scope scope(j);
    return run_points(c, true, inside);
  };
  {
    const job::Job_Scope scope(*a);
    ring_model(narrow);
  }
  {
    const job::Job_Scope scope(*b);
    ring_model(wide);
  }
  const Pass_Result a_alone = pass_of(*a, narrow);
  const Pass_Result b_alone = pass_of(*b, wide);
  Pass_Result b_inside;
  const Pass_Result a_around = pass_of(*a, narrow, [&](int i) {
    if (i < kPoints / 2 || !b_inside.yc.empty()) return;
    // The interrupted pass holds terms of its points not yet in its normal equations.
    EXPECT_TRUE(a->Profile.normal_block.open);
    b_inside = pass_of(*b, wide);
  });
  {
    SCOPED_TRACE("the job whose pass was interrupted");
    expect_same(a_around, a_alone);
  }
  {
    SCOPED_TRACE("the job whose pass came inside");
    expect_same(b_inside, b_alone);
  }
}

}  // namespace
