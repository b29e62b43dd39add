// Tests of the least-squares cycle: derivatives of the calculated profile against central
// differences, background models, the solution of the normal equations, the overlap table,
// the agreement factors of a pattern and the cell constants with their standard deviations.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/cycle/background.h"
#include "tavrel/cycle/cell_sigmas.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/normal_equations.h"
#include "tavrel/cycle/overlaps.h"
#include "tavrel/cycle/phase_rfactors.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/cycle/profile_modes.h"
#include "tavrel/cycle/profile_cw.h"
#include "tavrel/refine_lsq.h"
#include "tavrel/cycle/refl_cw.h"
#include "tavrel/reflections/reflection_codes.h"
#include "bench/support/made_up_cycle.h"
#include "tavrel/cycle/tests/cycle_model.h"
#include "tavrel/cycle/tests/cycle_test_support.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/cycle/agreement_factors.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/tests/test_support.h"
#include "tests/scratch_folders.h"
#include "text/file_units.h"

using namespace tavrel;
using tavrel::cycle_testing::Block;
using tavrel::cycle_testing::calc_point;
using tavrel::cycle_testing::mark_refined;


namespace {

constexpr int kNpts = 1501;  // 15 to 45 degrees in steps of 0.02

// One cubic phase (a = 5 A) of profile-matching type with four reflections of set intensities
// on one constant-wavelength pattern; nothing refined. The overlap ring has overlap_slots slots.
void small_model(int code, int overlap_slots = 20) {
  auto& J = job::Current();
  cycle_testing::Pattern_Model m;
  m.points = kNpts;
  m.code = code;
  m.dims.MaxOVERL = overlap_slots;
  cycle_testing::one_pattern_model(m);
  J.Control.Thmax(1) = 45.0;
  J.Control.Lambda1(1) = 1.54;
  J.Control.Bkpos(1) = 30.0;
  J.Control.Ymax(1) = 1.0e9;
  J.Control.Nba(1) = 0;
  auto& V = J.Control.Phase_Pattern_Params.Value;
  V(1, Slot_Scale, 1) = 2.0;
  for (int s = 0; s < 3; ++s) V(1, Slot_Cell + s, 1) = 1.0 / 25.0;
  V(1, Slot_U, 1) = 0.02;
  V(1, Slot_V, 1) = -0.01;
  V(1, Slot_W, 1) = 0.01;
  V(1, Slot_PX, 1) = code == 7 ? 0.03 : 0.002;
  V(1, Slot_PY, 1) = code == 7 ? 0.02 : 0.0;
  V(1, Slot_Shape1, 1) = 0.3;
  const int hkl[4][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 0, 0}};
  for (int k = 1; k <= 4; ++k) {
    J.Arrays.IREFS(k, 1) = Pack_Refl_Code(hkl[k - 1][0], hkl[k - 1][1], hkl[k - 1][2], 1, 1);
    J.Arrays.FF(k, 1) = 1000.0 * k;
    J.Arrays.REFS(k, 3, 1) = 1.0;
  }
  J.Control.Phase_Refl_Count(1, 1) = 4;
  J.Control.Pattern_Params.Value(Slot_Zero, 1) = 0.01;
  J.Control.Pattern_Params.Value(Slot_Background + 1, 1) = 50.0;
  J.Control.Pattern_Params.Value(Slot_Background + 2, 1) = 5.0;
  J.Control.Pattern_Params.Value(Slot_Background + 3, 1) = -3.0;
  // One additional background profile, with a coefficient of 0 unless a case changes it.
  J.Reader.Pattern_More(1) = 2;
  J.Reader.Num_Bkg_Profiles(1) = 1;
  J.Setup.Bgr_Profiles = ksx::Array<double, 3>(kNpts, 1, 1);
  J.Setup.Bgr_Profiles_Allocated = true;
  for (int i = 1; i <= kNpts; ++i) J.Setup.Bgr_Profiles(i, 1, 1) = 30.0 + 20.0 * std::sin(0.1 * J.Arrays.TXV(i, 1));
}

// A refinable class: the slots it drives (all with multiplier 1), phase or pattern block.
struct Deriv_Case {
  std::string name;
  int code = 5;
  bool pattern_block = false;
  std::vector<int> slots;
  double step = 0.0;
  double asym_lim = 0.0;
  std::vector<std::pair<int, double>> extra;  // further phase slot values of the case
  // Relative tolerance.
  double rel_tol = 2e-4;
};

Deriv_Case row(std::string name, int code, bool pattern_block, std::vector<int> slots, double step,
               double asym_lim = 0.0, std::vector<std::pair<int, double>> extra = {},
               double rel_tol = 2e-4) {
  Deriv_Case c;
  c.name = std::move(name);
  c.code = code;
  c.pattern_block = pattern_block;
  c.slots = std::move(slots);
  c.step = step;
  c.asym_lim = asym_lim;
  c.extra = std::move(extra);
  c.rel_tol = rel_tol;
  return c;
}

const std::vector<std::pair<int, double>> kFixedWidths = {
    {Slot_U, 0.0}, {Slot_V, 0.0}, {Slot_PX, 0.0}, {Slot_PY, 0.0}};

const std::vector<std::pair<int, double>> kTripled = {
    {Slot_Shp1, 0.001}, {Slot_Shp2, 0.05}, {Slot_PX, 0.1}, {Slot_PY, 0.1}};
const std::vector<std::pair<int, double>> kPearson = {{Slot_Shape1, 1.5}, {Slot_PX, 0.0}};
const std::vector<std::pair<int, double>> kSplit = {{Slot_URght, 0.02},     {Slot_URght + 1, -0.01},
                                                    {Slot_URght + 2, 0.02}, {Slot_EtaRght0, 0.5},
                                                    {Slot_PX, 0.0},         {Slot_GauSiz, 0.001}};

class CycleDerivatives : public ::testing::TestWithParam<Deriv_Case> {};

// The analytic derivatives of the points against central differences of their values, for the
// point routine given (which leaves DERIV holding the derivatives of the point).
void check_against_central_differences(const Deriv_Case& c, double (*point)(int)) {
  auto& J = job::Current();
  small_model(c.code);
  J.Control.AsyLim(1) = c.asym_lim;
  for (const auto& [slot, v] : c.extra) J.Control.Phase_Pattern_Params.Value(1, slot, 1) = v;
  J.Control.Nref_Par = 1;
  J.Arrays.NAMPAR(1) = c.name;
  for (int s : c.slots) mark_refined(c.pattern_block ? Block::Pattern : Block::Phase, s, 1);
  const auto shift = [&](double d) {
    auto& current_job = job::Current();
    for (int s : c.slots) {
      if (c.pattern_block) {
        current_job.Control.Pattern_Params.Value(s, 1) += d;
      } else {
        current_job.Control.Phase_Pattern_Params.Value(1, s, 1) += d;
      }
    }
  };
  // Points on the flanks and near the centres of the peaks (100 at 17.8, 110 at 25.3 degrees).
  // The tolerance is relative to each point's slope; for the axial-divergence profile, whose
  // differences move in small steps, relative to the largest slope of the points.
  std::vector<std::array<double, 3>> slopes;
  double largest = 0.0;
  for (double x : {17.62, 17.75, 17.83, 18.05, 25.1, 25.26, 25.35, 30.0}) {
    const int i = static_cast<int>(std::lround((x - 15.0) / 0.02)) + 1;
    point(i);
    const double analytic = J.Arrays.DERIV(1);
    shift(c.step);
    const double up = point(i);
    shift(-2.0 * c.step);
    const double down = point(i);
    shift(c.step);
    const double numeric = (up - down) / (2.0 * c.step);
    slopes.push_back({analytic, numeric, J.Arrays.TXV(i, 1)});
    largest = std::max(largest, std::abs(numeric));
  }
  const bool axial = c.code == Npr_PV_Axial || (c.code == Npr_TCH_PV && c.asym_lim > 0.0);
  for (const auto& [analytic, numeric, at] : slopes)
    EXPECT_NEAR(analytic, numeric, c.rel_tol * (axial ? largest : std::abs(numeric)) + 1e-3)
        << c.name << " at 2theta " << at;
}

TEST_P(CycleDerivatives, AgreeWithCentralDifferences) { check_against_central_differences(GetParam(), calc_point); }

INSTANTIATE_TEST_SUITE_P(
    EveryClass, CycleDerivatives,
    ::testing::Values(
        row("scale", 5, false, {Slot_Scale}, 1e-4),
        row("zero_pv", 5, true, {Slot_Zero}, 1e-4),
        row("zero_tch", 7, true, {Slot_Zero}, 1e-4),
        // The cell rows keep the widths independent of the angle: the derivatives of a cell
        // coefficient hold the widths fixed, as the position derivatives do.
        row("cell_pv", 5, false, {6, 7, 8}, 1e-7, 0.0, kFixedWidths),
        row("cell_tch", 7, false, {6, 7, 8}, 1e-7, 0.0, kFixedWidths),
        // The axial-divergence profile is a Gauss-Legendre sum whose order steps with the range
        // and whose cosines are rounded to single precision: it moves in small steps, which
        // differences over larger steps smooth to a tenth.
        row("cell_pv_axial", 12, false, {6, 7, 8}, 1e-5, 90.0,
                   {{Slot_Shp1, 0.02}, {Slot_Shp2, 0.03}, {Slot_U, 0.0}, {Slot_V, 0.0},
                    {Slot_PX, 0.0}}, 0.1),
        row("zero_pv_axial", 12, true, {Slot_Zero}, 2e-3, 90.0,
                   {{Slot_Shp1, 0.02}, {Slot_Shp2, 0.03}}, 0.1),
        row("W_pv_axial", 12, false, {Slot_W}, 1e-5, 90.0,
                   {{Slot_Shp1, 0.02}, {Slot_Shp2, 0.03}}),
        row("eta_pv_axial", 12, false, {Slot_Shape1}, 1e-5, 90.0,
                   {{Slot_Shp1, 0.02}, {Slot_Shp2, 0.03}}),
        row("U_pv", 5, false, {Slot_U}, 1e-5),
        row("V_pv", 5, false, {Slot_V}, 1e-5),
        row("W_pv", 5, false, {Slot_W}, 1e-5),
        row("U_tch", 7, false, {Slot_U}, 1e-5),
        row("W_tch", 7, false, {Slot_W}, 1e-5),
        row("X_tch", 7, false, {Slot_PX}, 1e-5),
        row("Y_tch", 7, false, {Slot_PY}, 1e-5),
        row("eta_pv", 5, false, {Slot_Shape1}, 1e-5),
        row("eta_slope_pv", 5, false, {Slot_PX}, 1e-7),
        // A negative eta makes the pseudo-Voigt's tails negative: their points keep their
        // width, position and shape derivatives.
        row("W_pv_negative_tails", 5, false, {Slot_W}, 1e-5, 0.0, {{Slot_Shape1, -0.5}}),
        row("zero_pv_negative_tails", 5, true, {Slot_Zero}, 1e-4, 0.0, {{Slot_Shape1, -0.5}}),
        row("eta_pv_negative_tails", 5, false, {Slot_Shape1}, 1e-5, 0.0, {{Slot_Shape1, -0.5}}),
        row("W_tripled_negative_tails", 4, false, {Slot_W}, 1e-5, 0.0,
                   {{Slot_Shp1, 0.001}, {Slot_PX, 0.1}, {Slot_PY, 0.1}, {Slot_Shape1, -0.5}}),
        row("asym1_pv", 5, false, {Slot_Asy1}, 1e-4, 90.0, {{Slot_Asy1, 0.05}}),
        row("asym2_pv", 5, false, {Slot_Asy2}, 1e-4, 90.0, {{Slot_Asy2, 0.02}}),
        row("zero_with_asym_pv", 5, true, {Slot_Zero}, 1e-4, 90.0,
                   {{Slot_Asy1, 0.05}, {Slot_Asy2, 0.02}}),
        row("W_with_asym_pv", 5, false, {Slot_W}, 1e-5, 90.0,
                   {{Slot_Asy1, 0.05}, {Slot_Asy2, 0.02}}),
        row("W_with_asym_tch", 7, false, {Slot_W}, 1e-5, 90.0,
                   {{Slot_Asy1, 0.05}, {Slot_Asy2, 0.02}}),
        row("zero_with_asym_tch", 7, true, {Slot_Zero}, 1e-4, 90.0,
                   {{Slot_Asy1, 0.05}, {Slot_Asy2, 0.02}}),
        row("S_L_axial", 12, false, {Slot_Shp1}, 1e-3, 90.0,
                   {{Slot_Shp1, 0.02}, {Slot_Shp2, 0.025}}, 0.1),
        row("D_L_axial", 12, false, {Slot_Shp2}, 1e-3, 90.0,
                   {{Slot_Shp1, 0.02}, {Slot_Shp2, 0.025}}, 0.1),
        // S_L = D_L held equal by one shared parameter (the profile is symmetric in the two).
        row("S_L_D_L_shared_tch", 7, false, {Slot_Shp1, Slot_Shp2}, 1e-3, 90.0,
                   {{Slot_Shp1, 0.0277}, {Slot_Shp2, 0.0277}}, 0.1),
        row("zero_tripled", 4, true, {Slot_Zero}, 1e-4, 0.0,
                   {{Slot_Shp1, 0.001}, {Slot_PX, 0.1}, {Slot_PY, 0.1}}),
        row("W_tripled", 4, false, {Slot_W}, 1e-5, 0.0,
                   {{Slot_Shp1, 0.001}, {Slot_PX, 0.1}, {Slot_PY, 0.1}}),
        row("GSize_tch", 7, false, {Slot_GauSiz}, 1e-5),
        row("GSize_pv", 5, false, {Slot_GauSiz}, 1e-5),
        row("LorStr_pv", 5, false, {Slot_LorStr}, 1e-5),
        row("eta_tripled", 4, false, {Slot_Shape1}, 1e-5, 0.0, kTripled),
        row("X_tripled", 4, false, {Slot_PX}, 1e-5, 0.0, kTripled),
        row("Y_tripled", 4, false, {Slot_PY}, 1e-5, 0.0, kTripled),
        row("shift_tripled", 4, false, {Slot_Shp1}, 1e-6, 0.0, kTripled),
        row("Yslope_tripled", 4, false, {Slot_Shp2}, 1e-5, 0.0, kTripled),
        // R(m) and its derivative are interpolated separately in the Pearson VII table, so the
        // slope of the normalisation and the tabulated derivative differ by a few 1e-4.
        row("m_pearson", 6, false, {Slot_Shape1}, 1e-5, 0.0, kPearson, 1e-3),
        row("W_pearson", 6, false, {Slot_W}, 1e-5, 0.0, kPearson),
        row("zero_pearson", 6, true, {Slot_Zero}, 1e-4, 0.0, kPearson),
        row("W_split", 11, false, {Slot_W}, 1e-5, 0.0, kSplit),
        row("Wright_split", 11, false, {Slot_URght + 2}, 1e-5, 0.0, kSplit),
        row("Uright_split", 11, false, {Slot_URght}, 1e-5, 0.0, kSplit),
        row("GSize_split", 11, false, {Slot_GauSiz}, 1e-5, 0.0, kSplit),
        row("eta_split", 11, false, {Slot_Shape1}, 1e-5, 0.0, kSplit),
        row("eta_right_split", 11, false, {Slot_EtaRght0}, 1e-5, 0.0, kSplit),
        row("zero_split", 11, true, {Slot_Zero}, 1e-4, 0.0, kSplit),
        row("SySin_pv", 5, true, {Slot_SySin}, 1e-4),
        row("SyCos_tch", 7, true, {Slot_SyCos}, 1e-4),
        row("gauss_zero", 0, true, {Slot_Zero}, 1e-4),
        row("gauss_W", 0, false, {Slot_W}, 1e-5),
        row("lorentz_W", 1, false, {Slot_W}, 1e-5),
        row("background_B0", 5, true, {Slot_Background + 1}, 1e-3),
        row("background_t2", 5, true, {Slot_Background + 3}, 1e-3),
        row("background_profile", 5, true, {Slot_Background + 278}, 1e-3)),
    [](const auto& case_info) { return case_info.param.name; });

// Point value by the routines of an optimised calculation mode: every reflection by its
// reflection routine, then the point by its profile routine.
template <void (*Refl)(job::Refinement_Job&, int, int, bool&, bool&), int (*Point)(job::Refinement_Job&, int, int, double)>
double mode_point(int i) {
  auto& J = job::Current();
  cycle_testing::calc_pattern();  // the list ordered and the background as a pass leaves them
  bool g = false, l = false;
  int nr = 0;
  for (int ph = 1; ph <= J.Control.Nph; ++ph) nr += J.Control.Phase_Refl_Count(ph, 1);
  for (int k = 1; k <= nr; ++k) Refl(J, k, 1, g, l);
  const long long kr = J.Arrays.KR(i, 1);
  J.Cycle.Refl_First(1) = static_cast<int>(kr % J.Run_Dimensions.MaxREFLX);
  J.Cycle.Refl_Last(1) = static_cast<int>(kr / J.Run_Dimensions.MaxREFLX % J.Run_Dimensions.MaxREFLX);
  Point(J, i, 1, J.Arrays.TXV(i, 1));
  return J.Arrays.YC(i, 1) + J.Arrays.BK(i, 1);
}

// Modes 1 and 5.
double fast_mode_point(int i) { return mode_point<Calc_Peak_FWHM, Calc_Profile_Value>(i); }

// The pseudo-Voigt modes 10 to 18, the structure factor by the single-precision kernel.
double pv_mode_point(int i) {
  job::Current().Control.Calc_Mode(1) = 10;
  const double y = mode_point<Calc_Phase_Contribution, Calc_Profile_Asym>(i);
  job::Current().Control.Calc_Mode(1) = 0;
  return y;
}

// The optimised modes give every parameter of their reflections its exact derivative: the
// width and shape terms of code 7 with the dependence of the shape on the widths, no S_L and
// D_L terms for code 5 (its profile has none), the cell terms once.
class FastModeDerivatives : public ::testing::TestWithParam<Deriv_Case> {};

TEST_P(FastModeDerivatives, AgreeWithCentralDifferences) { check_against_central_differences(GetParam(), fast_mode_point); }

INSTANTIATE_TEST_SUITE_P(
    EveryRowOfTheFastRoutine, FastModeDerivatives,
    ::testing::Values(row("scale", 5, false, {Slot_Scale}, 1e-4), row("zero_pv", 5, true, {Slot_Zero}, 1e-4),
                      row("zero_tch", 7, true, {Slot_Zero}, 1e-4),
                      row("cell_pv", 5, false, {6, 7, 8}, 1e-7, 0.0, kFixedWidths),
                      row("cell_tch", 7, false, {6, 7, 8}, 1e-7, 0.0, kFixedWidths),
                      row("U_pv", 5, false, {Slot_U}, 1e-5), row("V_pv", 5, false, {Slot_V}, 1e-5),
                      row("W_pv", 5, false, {Slot_W}, 1e-5), row("U_tch", 7, false, {Slot_U}, 1e-5),
                      row("V_tch", 7, false, {Slot_V}, 1e-5), row("W_tch", 7, false, {Slot_W}, 1e-5),
                      row("X_tch", 7, false, {Slot_PX}, 1e-5), row("Y_tch", 7, false, {Slot_PY}, 1e-5),
                      row("GSize_pv", 5, false, {Slot_GauSiz}, 1e-5), row("GSize_tch", 7, false, {Slot_GauSiz}, 1e-5),
                      row("eta_pv", 5, false, {Slot_Shape1}, 1e-5), row("eta_slope_pv", 5, false, {Slot_PX}, 1e-7),
                      row("S_L_pv", 5, false, {Slot_Shp1}, 1e-3, 90.0, {{Slot_Shp1, 0.02}, {Slot_Shp2, 0.025}}),
                      row("asym1_pv", 5, false, {Slot_Asy1}, 1e-4, 90.0, {{Slot_Asy1, 0.05}}),
                      row("asym2_pv", 5, false, {Slot_Asy2}, 1e-4, 90.0, {{Slot_Asy2, 0.02}}),
                      row("zero_with_asym_pv", 5, true, {Slot_Zero}, 1e-4, 90.0, {{Slot_Asy1, 0.05}, {Slot_Asy2, 0.02}}),
                      row("SySin_pv", 5, true, {Slot_SySin}, 1e-4), row("SyCos_tch", 7, true, {Slot_SyCos}, 1e-4),
                      row("W_pv_axial", 12, false, {Slot_W}, 1e-5, 90.0, {{Slot_Shp1, 0.02}, {Slot_Shp2, 0.03}}),
                      row("S_L_axial", 12, false, {Slot_Shp1}, 1e-3, 90.0, {{Slot_Shp1, 0.02}, {Slot_Shp2, 0.025}}, 0.1),
                      row("D_L_axial", 12, false, {Slot_Shp2}, 1e-3, 90.0, {{Slot_Shp1, 0.02}, {Slot_Shp2, 0.025}}, 0.1),
                      row("S_L_D_L_shared_tch", 7, false, {Slot_Shp1, Slot_Shp2}, 1e-3, 90.0,
                          {{Slot_Shp1, 0.0277}, {Slot_Shp2, 0.0277}}, 0.1)),
    [](const auto& case_info) { return case_info.param.name; });

class PseudoVoigtModeDerivatives : public ::testing::TestWithParam<Deriv_Case> {};

TEST_P(PseudoVoigtModeDerivatives, AgreeWithCentralDifferences) { check_against_central_differences(GetParam(), pv_mode_point); }

INSTANTIATE_TEST_SUITE_P(
    EveryRowOfTheTchRoutine, PseudoVoigtModeDerivatives,
    ::testing::Values(row("scale", 7, false, {Slot_Scale}, 1e-4), row("zero_tch", 7, true, {Slot_Zero}, 1e-4),
                      row("cell_tch", 7, false, {6, 7, 8}, 1e-7, 0.0, kFixedWidths),
                      row("U_tch", 7, false, {Slot_U}, 1e-5), row("V_tch", 7, false, {Slot_V}, 1e-5),
                      row("W_tch", 7, false, {Slot_W}, 1e-5), row("X_tch", 7, false, {Slot_PX}, 1e-5),
                      row("Y_tch", 7, false, {Slot_PY}, 1e-5), row("GSize_tch", 7, false, {Slot_GauSiz}, 1e-5),
                      row("SyCos_tch", 7, true, {Slot_SyCos}, 1e-4), row("SySin_tch", 7, true, {Slot_SySin}, 1e-4),
                      row("asym1_tch", 7, false, {Slot_Asy1}, 1e-4, 90.0, {{Slot_Asy1, 0.05}}),
                      row("S_L_D_L_shared_tch", 7, false, {Slot_Shp1, Slot_Shp2}, 1e-3, 90.0,
                          {{Slot_Shp1, 0.0277}, {Slot_Shp2, 0.0277}}, 0.1)),
    [](const auto& case_info) { return case_info.param.name; });

TEST(NormalEquations, KnownSystemsAndTheirInverses) {
  ksx::Array<double, 2> A(2, 2);
  ksx::Array<double, 1> b(2);
  A(1, 1) = 4.0;
  A(2, 2) = 2.0;
  b(1) = 8.0;
  b(2) = 3.0;
  double cond = 0.0;
  Solve_Normal_Eqs(job::Current(), A, b, 2, cond);
  EXPECT_DOUBLE_EQ(b(1), 2.0);
  EXPECT_DOUBLE_EQ(b(2), 1.5);
  EXPECT_DOUBLE_EQ(A(1, 1), 0.25);
  EXPECT_DOUBLE_EQ(A(2, 2), 0.5);
  EXPECT_DOUBLE_EQ(cond, 2.0);

  // A symmetric 3 x 3 with rows of very different scales: A A^-1 = 1 and A x = b.
  const double M[3][3] = {{4e6, 2e3, 1e3}, {2e3, 3.0, 0.5}, {1e3, 0.5, 2.0}};
  ksx::Array<double, 2> B(3, 3);
  ksx::Array<double, 1> v(3);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) B(i + 1, j + 1) = M[i][j];
    v(i + 1) = 1.0 + i;
  }
  Solve_Normal_Eqs(job::Current(), B, v, 3, cond);
  for (int i = 0; i < 3; ++i) {
    double r = 0.0;
    for (int j = 0; j < 3; ++j) {
      double e = 0.0;
      for (int k = 0; k < 3; ++k) e += M[i][k] * B(k + 1, j + 1);
      EXPECT_NEAR(e, i == j ? 1.0 : 0.0, 1e-9) << i << j;
      r += M[i][j] * v(j + 1);
    }
    EXPECT_NEAR(r, 1.0 + i, 1e-9 * (1.0 + i));
  }
  ksx::Array<double, 2> one(1, 1);
  ksx::Array<double, 1> w(1);
  one(1, 1) = 2.0;
  w(1) = 3.0;
  Solve_Normal_Eqs(job::Current(), one, w, 1, cond);
  EXPECT_DOUBLE_EQ(w(1), 1.5);
  EXPECT_DOUBLE_EQ(one(1, 1), 0.5);
  EXPECT_DOUBLE_EQ(cond, 1.0);
}

TEST(NormalEquations, SmallDiagonalsExchangeRowsAndStillInvert) {
  // Symmetric with small diagonal elements and rows of different scales: every pivot comes from
  // another row, so the inverse is read back through the row exchanges.
  constexpr int n = 4;
  const double M[n][n] = {{1e-3, 2.0, 0.0, 5.0},
                          {2.0, 1e-4, 30.0, 0.0},
                          {0.0, 30.0, 2e-2, 400.0},
                          {5.0, 0.0, 400.0, 1e-1}};
  ksx::Array<double, 2> A(n, n);
  ksx::Array<double, 1> b(n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) A(i + 1, j + 1) = M[i][j];
    b(i + 1) = 1.0 - 2.0 * i;
  }
  double cond = 0.0;
  Solve_Normal_Eqs(job::Current(), A, b, n, cond);
  for (int i = 0; i < n; ++i) {
    double r = 0.0;
    for (int j = 0; j < n; ++j) {
      double e = 0.0;
      for (int k = 0; k < n; ++k) e += M[i][k] * A(k + 1, j + 1);
      EXPECT_NEAR(e, i == j ? 1.0 : 0.0, 1e-9) << i << j;
      r += M[i][j] * b(j + 1);
    }
    EXPECT_NEAR(r, 1.0 - 2.0 * i, 1e-9) << i;
  }
  EXPECT_GT(cond, 1.0);
}

TEST(NormalEquations, ProportionalDerivativeColumnsStopWithTheMessage) {
  // Column 3 is three times column 1 (derivatives of two parameters that do the same thing).
  // Their sums round apart: the last pivot is of rounding size, far above 1e-37, and a solution
  // taken with it would give shifts of 1e5 and more.
  const double d[4][3] = {{1.0, 0.3, 3.0}, {0.5, 1.0, 1.5}, {2.0, -0.7, 6.0}, {0.1, 0.2, 0.3}};
  ksx::Array<double, 2> A(3, 3);
  ksx::Array<double, 1> b(3);
  for (const auto& row : d)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) A(i + 1, j + 1) += row[i] * row[j];
  const auto listing = scratch_folders::removed_after(std::filesystem::current_path() / "tavrel_cycle_singular.out");
  ASSERT_EQ(file_units::open(Listing_Unit, listing.string(), file_units::Mode::Write), 0);
  tavrel::testing::Captured_Console console;
  double cond = 0.0;
  try {
    Solve_Normal_Eqs(job::Current(), A, b, 3, cond);
    ADD_FAILURE() << "no stop";
  } catch (const Program_Stop& s) {
    EXPECT_EQ(s.Text, " Singular Matrix!! ");
    EXPECT_NE(s.Exit_Status, Exit_Normal);
  }
  file_units::close(Listing_Unit);
  EXPECT_EQ(tavrel::testing::read_file(listing), " ==> Singular matrix!!, fix some parameters!\n");
  EXPECT_TRUE(console.has_line(Message_Line(job::Current(), " Singular matrix!!, fix some parameters!")));
}

// A symmetric P x P system of the shape of a normal matrix: entries of both signs, parameters of
// scales from 1e-3 to 1e3 (D M D), diagonals small enough in places that rows are exchanged;
// x is the solution that b was made from.
struct Made_Up_System {
  std::vector<double> m, x, b;
};
Made_Up_System made_up_system(int n) {
  Made_Up_System s;
  const auto N = static_cast<std::size_t>(n);
  s.m.assign(N * N, 0.0);
  s.x.resize(N);
  s.b.assign(N, 0.0);
  unsigned long long seed = 12345;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0 * 2.0 - 1.0;
  };
  std::vector<double> d(N);
  for (std::size_t i = 0; i < N; ++i) d[i] = std::pow(10.0, 3.0 * next());
  for (std::size_t i = 0; i < N; ++i) {
    s.x[i] = next();
    for (std::size_t j = 0; j <= i; ++j) {
      const double e = (i == j ? 0.05 * next() : next()) * d[i] * d[j];
      s.m[i * N + j] = s.m[j * N + i] = e;
    }
  }
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j < N; ++j) s.b[i] += s.m[i * N + j] * s.x[j];
  return s;
}

TEST(NormalEquations, FiveHundredParametersAgainstTheSolutionAndTheInverse) {
  constexpr int n = 500;
  const auto N = static_cast<std::size_t>(n);
  const Made_Up_System s = made_up_system(n);
  ksx::Array<double, 2> A(n, n);
  ksx::Array<double, 1> b(n);
  for (int i = 1; i <= n; ++i) {
    b(i) = s.b[i - 1];
    for (int j = 1; j <= n; ++j) A(i, j) = s.m[(i - 1) * N + (j - 1)];
  }
  double cond = 0.0;
  int singular = -1;
  Solve_Normal_Eqs(job::Current(), A, b, n, cond, singular);
  ASSERT_EQ(singular, 0);
  // The solution against x scaled by its parameter's scale; M M^-1 = 1 column by column.
  double worst_x = 0.0, worst_i = 0.0;
  for (std::size_t i = 0; i < N; ++i) {
    double scale_i = 0.0;
    for (std::size_t j = 0; j < N; ++j) scale_i = std::max(scale_i, std::abs(s.m[i * N + j]));
    worst_x = std::max(worst_x, std::abs(b(static_cast<int>(i) + 1) - s.x[i]) / (1.0 + std::abs(s.x[i])));
    for (std::size_t j = 0; j < N; j += 7) {
      double e = 0.0, size = 0.0;
      for (std::size_t k = 0; k < N; ++k) {
        const double t = s.m[i * N + k] * A(static_cast<int>(k) + 1, static_cast<int>(j) + 1);
        e += t;
        size += std::abs(t);
      }
      worst_i = std::max(worst_i, std::abs(e - (i == j ? 1.0 : 0.0)) / std::max(1.0, size));
    }
  }
  EXPECT_LT(worst_x, 1e-7);
  EXPECT_LT(worst_i, 1e-10);
  // The inverse is symmetric as the matrix is, and the condition number its norm product.
  double norm_a = 0.0, norm_inv = 0.0;
  for (int i = 1; i <= n; ++i) {
    double ra = 0.0, ri = 0.0;
    for (int j = 1; j <= n; ++j) {
      ra += std::abs(s.m[(i - 1) * N + (j - 1)]);
      ri += std::abs(A(i, j));
      EXPECT_NEAR(A(i, j), A(j, i), 1e-8 * (std::abs(A(i, j)) + std::abs(A(i, i)) + std::abs(A(j, j))));
    }
    norm_a = std::max(norm_a, ra), norm_inv = std::max(norm_inv, ri);
  }
  EXPECT_NEAR(cond, norm_a * norm_inv, 1e-9 * cond);
}

TEST(NormalEquations, ADependentParameterFarIntoTheMatrixIsNamedAndNothingChanges) {
  // Parameter 77 of 120 is the sum of parameters 3 and 40: the pivot of its column vanishes
  // after those columns have been eliminated.
  constexpr int n = 120;
  const auto N = static_cast<std::size_t>(n);
  const Made_Up_System s = made_up_system(n);
  // M = G' G for rows of derivatives G whose column 77 is column 3 plus column 40.
  std::vector<double> g(N * 2 * N);
  for (std::size_t r = 0; r < 2 * N; ++r)
    for (std::size_t j = 0; j < N; ++j) g[r * N + j] = s.m[(r % N) * N + j] * (r < N ? 1.0 : 0.5) + (r == j ? 1.0 : 0.0);
  for (std::size_t r = 0; r < 2 * N; ++r) g[r * N + 76] = g[r * N + 2] + g[r * N + 39];
  ksx::Array<double, 2> A(n, n);
  ksx::Array<double, 1> b(n);
  for (int i = 1; i <= n; ++i) {
    b(i) = i;
    for (int j = 1; j <= n; ++j)
      for (std::size_t r = 0; r < 2 * N; ++r) A(i, j) += g[r * N + (i - 1)] * g[r * N + (j - 1)];
  }
  const ksx::Array<double, 2> A0 = A;
  auto& J = job::Current();
  tavrel::testing::Captured_Console console;
  double cond = -5.0;
  int singular = 0;
  Solve_Normal_Eqs(J, A, b, n, cond, singular);
  EXPECT_EQ(singular, 77);
  EXPECT_EQ(cond, -5.0);
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(b(i), i);
    for (int j = 1; j <= n; ++j) ASSERT_EQ(A(i, j), A0(i, j)) << i << " " << j;
  }
  EXPECT_TRUE(console.has_line(Message_Line(J, " Singular matrix!!, fix some parameters!")));
}

TEST(Background, ModelsAgainstTheirFormulas) {
  auto& J = job::Current();
  small_model(5);
  Set_Background_Flags(J, 1);
  auto& B = J.Control.Pattern_Params.Value;
  for (int k = 1; k <= 24; ++k) B(Slot_Background + k, 1) = 0.0;
  // Chebyshev: value outside the range equals the value at the nearest end.
  J.Control.Nba(1) = 5;
  J.Control.Nba_Sign(1) = -1;
  B(Slot_Background + 1, 1) = 10.0;
  B(Slot_Background + 2, 1) = 2.0;
  B(Slot_Background + 3, 1) = 1.0;
  J.Arrays.TXV(1, 1) = 10.0;  // below Thmin
  Refresh_Background(J, 1);
  EXPECT_NEAR(J.Arrays.BK(1, 1), 10.0 - 2.0 + 1.0, 1e-12);  // t = -1: cos(t) = -1, cos(2t) = 1
  EXPECT_NEAR(J.Arrays.BK(751, 1), 10.0 + 0.0 - 1.0, 1e-9);  // middle: t = 0
  // Polynomial at x <= 0 uses 0.1: finite.
  J.Control.Nba(1) = 0;
  J.Control.Nba_Sign(1) = 1;
  B(Slot_Background + 10, 1) = 1.0;
  J.Arrays.TXV(1, 1) = -1.0;
  Refresh_Background(J, 1);
  EXPECT_TRUE(std::isfinite(J.Arrays.BK(1, 1)));
  const double t = 0.1 / 30.0 - 1.0;
  EXPECT_NEAR(J.Arrays.BK(1, 1), 10.0 + 2.0 * t + t * t + 1.0 / 0.1, 1e-9);
  // Debye-like terms with a distance of 0 stay finite (limit sin(z)/z = 1).
  for (int k = 1; k <= 24; ++k) B(Slot_Background + k, 1) = 0.0;
  J.Control.Nba(1) = 1;
  J.Control.Nba_Sign(1) = -1;
  B(Slot_Background + 13, 1) = 7.0;  // amplitude 1, distance 0
  Refresh_Background(J, 1);
  EXPECT_NEAR(J.Arrays.BK(100, 1), 7.0, 1e-9);
  // Interpolation: flat after the last point and before the first, linear between.
  for (int k = 1; k <= 24; ++k) B(Slot_Background + k, 1) = 0.0;
  J.Control.Nba(1) = 3;
  J.Control.Nba_Sign(1) = 1;
  J.Control.Interp_Heights_Refined(1) = 1;
  Set_Background_Flags(J, 1);
  J.Control.Bkg_Pos(1, 1) = 20.0;
  J.Control.Bkg_Pos(2, 1) = 30.0;
  J.Control.Bkg_Pos(3, 1) = 40.0;
  B(Slot_Background + 1, 1) = 5.0;
  B(Slot_Background + 2, 1) = 15.0;
  B(Slot_Background + 3, 1) = 10.0;
  J.Arrays.TXV(1, 1) = 15.0;
  Refresh_Background(J, 1);
  EXPECT_DOUBLE_EQ(J.Arrays.BK(1, 1), 5.0);
  EXPECT_NEAR(J.Arrays.BK(501, 1), 10.0, 1e-9);  // 25 degrees
  EXPECT_DOUBLE_EQ(J.Arrays.BK(kNpts, 1), 10.0);  // 45 = Thmax, after the last point
  // The derivative of the point at Thmax goes to the last height.
  J.Control.Nref_Par = 3;
  for (int k = 1; k <= 3; ++k) J.Control.Pattern_Params.Num(Slot_Background + k, 1) = k;
  J.Arrays.DERIV.fill(0.0);
  Add_Background_Derivs(J, kNpts, 1, J.Arrays.TXV(kNpts, 1));
  EXPECT_DOUBLE_EQ(J.Arrays.DERIV(3), 1.0);
  EXPECT_DOUBLE_EQ(J.Arrays.DERIV(2), 0.0);
}

TEST(Overlaps, HandMadePattern) {
  auto& J = job::Current();
  small_model(5);
  J.Run_Dimensions.MaxOVERL = 4;
  // Nine reflections of width 0.1 at 20, 20.05, ... : windows of 12 x 0.1 overlap widely; set
  // the window so that only neighbours overlap.
  J.Control.Wdt(1) = 0.5;
  for (int k = 1; k <= 9; ++k) {
    J.Arrays.REFS(k, 1, 1) = 0.1;
    J.Arrays.REFS(k, 2, 1) = 20.0 + 0.05 * (k - 1);
    J.Arrays.IREFS(k, 1) = Pack_Refl_Code(1, 0, 0, 1, 1);
  }
  J.Arrays.REFS(9, 2, 1) = 40.0;  // a lone reflection
  J.Control.Phase_Refl_Count(1, 1) = 9;
  J.Control.Pattern_Params.Value(Slot_Zero, 1) = 0.0;
  J.Control.Nex(1) = 1;
  J.Control.LowT(1, 1) = 39.99;
  J.Control.HighT(1, 1) = 40.01;
  tavrel::testing::Captured_Console console;
  Order_Overlaps(J, 1, kNpts);
  const int R = J.Run_Dimensions.MaxREFLX;
  const int at20 = 251;  // 20.00 degrees: reflections 1 and 2 (windows +-0.05)
  EXPECT_EQ(J.Arrays.KR(at20, 1), 2 * R + 1);
  EXPECT_EQ(J.Arrays.KR(751, 1), 0);        // 25 degrees: no reflection
  EXPECT_EQ(J.Arrays.KR(1251, 1), R);       // 40 degrees: excluded, though reflection 9 covers it
  EXPECT_EQ(J.Arrays.KR(1253, 1), 9 * R + 9);  // 40.04 degrees: reflection 9 alone
  // Reflection 1 below the pattern reaches no point: the lowest point with reflections (20.00,
  // reflection 2 alone) starts its range at reflection 1 all the same; the next point does not.
  J.Arrays.REFS(1, 2, 1) = 5.0;
  Order_Overlaps(J, 1, kNpts);
  EXPECT_EQ(J.Arrays.KR(at20, 1), 2 * R + 1);
  EXPECT_EQ(J.Arrays.KR(at20 + 1, 1), 2 * R + 2);
  EXPECT_EQ(J.Arrays.KR(at20 - 1, 1), 0);
  // Five reflections at one point exceed an overlap ring of four.
  for (int k = 1; k <= 8; ++k) J.Arrays.REFS(k, 2, 1) = 20.0 + 0.001 * k;
  try {
    Order_Overlaps(J, 1, kNpts);
    ADD_FAILURE() << "no stop";
  } catch (const Program_Stop& s) {
    EXPECT_EQ(s.Text, " Excessive peak overlap");
  }
  EXPECT_TRUE(console.has_line(Message_Line(J, " Excessive peak overlap! (see *.OUT)")));
  // Every point excluded: no reflection found.
  J.Control.HighT(1, 1) = 50.0;
  J.Control.LowT(1, 1) = 0.0;
  try {
    Order_Overlaps(J, 1, kNpts);
    ADD_FAILURE() << "no stop";
  } catch (const Program_Stop& s) {
    EXPECT_EQ(s.Text, " NO REFLECTIONS FOUND -> Check your input data");
  }
}

// A reflection's window moves with its zero and displacement correction at its own angle: the
// terms that the last profile pass kept for the reflection's slot are taken only when they were
// taken at that angle.
TEST(Overlaps, WindowsTakeKeptAngleTermsOnlyAtTheirOwnAngle) {
  auto& J = job::Current();
  small_model(5);
  J.Control.Wdt(1) = 0.5;
  J.Arrays.REFS(1, 1, 1) = 0.1;
  J.Arrays.REFS(1, 2, 1) = 30.0;
  J.Arrays.IREFS(1, 1) = Pack_Refl_Code(1, 0, 0, 1, 1);
  J.Control.Phase_Refl_Count(1, 1) = 1;
  J.Control.Nex(1) = 0;
  J.Control.Pattern_Params.Value(Slot_Zero, 1) = 0.0;
  J.Control.Pattern_Params.Value(Slot_SySin, 1) = 0.4;  // 0.2 degrees higher at 30 degrees
  J.Profile.slot_angle_cache.clear();
  tavrel::testing::Captured_Console console;
  const auto ranges = [&J] {
    Order_Overlaps(J, 1, kNpts);
    std::vector<long long> kr;
    for (int i = 1; i <= kNpts; ++i) kr.push_back(J.Arrays.KR(i, 1));
    return kr;
  };
  const std::vector<long long> computed = ranges();
  const int R = J.Run_Dimensions.MaxREFLX;
  EXPECT_EQ(computed[static_cast<std::size_t>(761 - 1)], R + 1);  // 30.20 degrees, the peak
  EXPECT_EQ(computed[static_cast<std::size_t>(748 - 1)], 0);      // 29.94: below the window
  const auto s = static_cast<std::size_t>(Ring_Slot(J, 1));
  J.Profile.slot_angle_cache.resize(s + 1);
  profile_cw::Slot_Angles& kept = J.Profile.slot_angle_cache[s];
  kept.k = 1, kept.n = 1, kept.shift = J.Control.Displacement_Shift(1);
  // Terms of another angle (the reflection before a cell shift): not taken.
  kept.two_theta = 29.0, kept.sin_2theta = -1.0, kept.sycos = 0.0;
  EXPECT_EQ(ranges(), computed);
  // The terms the pass takes at this angle: the same windows.
  kept.two_theta = 30.0, kept.sin_2theta = std::sin(30.0 * std::numbers::pi / 180.0);
  kept.sycos = SyCos_Factor(J, 1, 30.0);
  EXPECT_EQ(ranges(), computed);
  J.Profile.slot_angle_cache.clear();
}

// The reflection range of a point is packed in 64 bits: a MaxREFLX whose packed ranges pass 32
// bits (more than about 46,340 reflections) is taken, and the range unpacks to the reflections.
TEST(Overlaps, RangeBeyondThirtyTwoBitsIsPackedWhole) {
  auto& J = job::Current();
  small_model(5);
  J.Control.Wdt(1) = 0.5;
  for (int k = 1; k <= 9; ++k) {
    J.Arrays.REFS(k, 1, 1) = 0.1;
    J.Arrays.REFS(k, 2, 1) = 20.0 + 0.5 * k;
    J.Arrays.IREFS(k, 1) = Pack_Refl_Code(1, 0, 0, 1, 1);
  }
  J.Control.Phase_Refl_Count(1, 1) = 9;
  J.Control.Nex(1) = 0;
  const int kept = J.Run_Dimensions.MaxREFLX;  // the later tests find the dimension they set
  for (const long long maxr : {238609294LL, 2147483647LL}) {
    SCOPED_TRACE(maxr);
    J.Run_Dimensions.MaxREFLX = static_cast<int>(maxr);
    Order_Overlaps(J, 1, kNpts);
    const long long kr = J.Arrays.KR(476, 1);  // 24.5 degrees: reflection 9 alone
    EXPECT_EQ(kr, 9 * maxr + 9);
    EXPECT_EQ(kr % maxr, 9);
    EXPECT_EQ(kr / maxr % maxr, 9);
  }
  J.Run_Dimensions.MaxREFLX = kept;
}

TEST(AgreementFactors, AgainstIndependentSums) {
  auto& J = job::Current();
  small_model(5);
  const int n = 6;
  J.Control.NPTS(1) = n;
  J.Control.Nba(1) = 0;
  J.Control.Nba_Sign(1) = 1;
  const double yo[n] = {100, 120, 300, 250, 110, 90};
  const double yc[n] = {0, 15, 190, 160, 8, 0};
  const double bk = 95.0;
  const int R = J.Run_Dimensions.MaxREFLX;
  for (int i = 1; i <= n; ++i) {
    J.Arrays.Y(i, 1) = yo[i - 1];
    J.Arrays.YC(i, 1) = yc[i - 1];
    J.Arrays.BK(i, 1) = bk;
    J.Arrays.VAR(i, 1) = yo[i - 1];
    J.Arrays.KR(i, 1) = (i >= 2 && i <= 5) ? 1 * R + 1 : 0;
  }
  J.Control.Nref_Par = 2;
  J.Reflections.Agreement_Stats(1).All.Npts = n;
  J.Reflections.Agreement_Stats(1).Bragg.Npts = 4;
  Calc_Berar_Factor(J, 1, 0, 0);
  Finish_Agreement_Factors(J, 1);
  double sd = 0, so = 0, sr = 0, swo = 0, srb = 0, swob = 0, sdb = 0, sob = 0;
  for (int i = 0; i < n; ++i) {
    const double d = yo[i] - yc[i] - bk;
    sd += std::abs(d);
    so += yo[i];
    sr += d * d / yo[i];
    swo += yo[i];  // w yo^2 with w = 1/yo
    if (i >= 1 && i <= 4) {
      sdb += std::abs(d);
      sob += yo[i];
      srb += d * d / yo[i];
      swob += yo[i];
    }
  }
  const Agreement_Stats_Type& st = J.Reflections.Agreement_Stats(1);
  EXPECT_NEAR(st.All.Rp, 100 * sd / so, 1e-10);
  EXPECT_NEAR(st.All.Rwp, 100 * std::sqrt(sr / swo), 1e-10);
  EXPECT_NEAR(st.All.Rexp, 100 * std::sqrt((n - 2) / swo), 1e-10);
  EXPECT_NEAR(st.All.Chi2, sr / (n - 2), 1e-10);
  EXPECT_NEAR(st.Bragg.Rp, 100 * sdb / sob, 1e-10);
  EXPECT_NEAR(st.Bragg.Chi2, srb / (4 - 2), 1e-10);
  EXPECT_FALSE(st.Bragg.Too_Few_Points);
  // As many parameters as Bragg points: no degrees of freedom, flagged, no chi2.
  J.Control.Nref_Par = 4;
  Finish_Agreement_Factors(J, 1);
  EXPECT_TRUE(J.Reflections.Agreement_Stats(1).Bragg.Too_Few_Points);
  EXPECT_EQ(J.Reflections.Agreement_Stats(1).Bragg.Chi2, 0.0);
  // More parameters than Bragg points: the factors are taken over |N - P| = 2.
  J.Control.Nref_Par = 6;
  Finish_Agreement_Factors(J, 1);
  EXPECT_FALSE(J.Reflections.Agreement_Stats(1).Bragg.Too_Few_Points);
  EXPECT_NEAR(J.Reflections.Agreement_Stats(1).Bragg.Chi2, srb / 2.0, 1e-10);
  EXPECT_NEAR(J.Reflections.Agreement_Stats(1).Bragg.Rexp, 100 * std::sqrt(2.0 / swob), 1e-10);
  // The factors weigh each point by its own variance whatever weighting the fit uses.
  J.Control.Iwg(1) = 2;
  Calc_Berar_Factor(J, 1, 0, 0);
  J.Control.Iwg(1) = 0;
  EXPECT_NEAR(J.Reflections.Agreement_Stats(1).All.Residual, sr, 1e-9);
  EXPECT_NEAR(J.Reflections.Agreement_Stats(1).All.Rwp, 100 * std::sqrt(sr / swo), 1e-10);
}

TEST(AgreementFactors, APointOfAlmostNoCalculatedCountsKeepsItsInverse) {
  auto& J = job::Current();
  small_model(5);
  const int n = 3;
  J.Control.NPTS(1) = n;
  J.Control.Nba(1) = 0;
  J.Control.Nba_Sign(1) = 1;
  // yc = 2, 1e-12 and 0: the second point has no deviance term but adds its 1/yc; the third
  // adds neither.
  const double yo[n] = {10, 5, 8}, yc[n] = {2, 1e-12, 0};
  for (int i = 1; i <= n; ++i) {
    J.Arrays.Y(i, 1) = yo[i - 1];
    J.Arrays.YC(i, 1) = yc[i - 1];
    J.Arrays.BK(i, 1) = 0.0;
    J.Arrays.VAR(i, 1) = yo[i - 1];
    J.Arrays.KR(i, 1) = 0;
  }
  J.Reflections.Agreement_Stats(1).All.Npts = n;
  Calc_Berar_Factor(J, 1, 0, 0);
  const Agreement_Set& a = J.Reflections.Agreement_Stats(1).All;
  EXPECT_NEAR(a.InvYcal6, (0.5 + 1e12) / 6.0, 1e-3);
  EXPECT_NEAR(a.Deviance, 2.0 * (10.0 * std::log(5.0) - 8.0), 1e-9);
}

TEST(CellSigmas, CubicAndMonoclinicCells) {
  // Cubic, one parameter on A = B = C with variance s^2: a = A^-1/2, sigma_a = A^-3/2 s / 2.
  Cell_Matrix6 S{};
  const double A = 1.0 / 25.0, s = 1e-5;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) S[i][j] = s * s;
  std::array<double, 6> c = {A, A, A, 0, 0, 0};
  Calc_Cell_Sigmas_Cov(job::Current(), S, c, 1.0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(c[i], 5.0, 1e-12);
    EXPECT_NEAR(S[i][i], 0.5 * std::pow(A, -1.5) * s, 1e-12);
    EXPECT_DOUBLE_EQ(c[3 + i], 90.0);
    EXPECT_DOUBLE_EQ(S[3 + i][3 + i], 0.0);
  }
  // Monoclinic a = 5, b = 6, c = 7, beta = 100: coefficients from the reciprocal cell; beta
  // comes back, and its sigma follows the derivative d beta / d E by central differences.
  const double be = 100.0 * M_PI / 180.0;
  const double as = 1.0 / (5.0 * std::sin(be)), cs = 1.0 / (7.0 * std::sin(be));
  const double bs = 1.0 / 6.0, cosbs = -std::cos(be);
  std::array<double, 6> m = {as * as, bs * bs, cs * cs, 0.0, 2.0 * as * cs * cosbs, 0.0};
  const double sE = 1e-6;
  Cell_Matrix6 V{};
  V[4][4] = sE * sE;
  std::array<double, 6> cm = m;
  Calc_Cell_Sigmas_Cov(job::Current(), V, cm, 1.0);
  EXPECT_NEAR(cm[0], 5.0, 1e-9);
  EXPECT_NEAR(cm[1], 6.0, 1e-9);
  EXPECT_NEAR(cm[2], 7.0, 1e-9);
  EXPECT_NEAR(cm[4], 100.0, 1e-9);
  const auto beta_of = [&](double dE) {
    std::array<double, 6> t = m;
    t[4] += dE;
    Cell_Matrix6 z{};
    Calc_Cell_Sigmas_Cov(job::Current(), z, t, 1.0);
    return t[4];
  };
  const double dbeta = (beta_of(1e-7) - beta_of(-1e-7)) / 2e-7;
  EXPECT_NEAR(V[4][4], std::abs(dbeta) * sE, 1e-6 * std::abs(dbeta) * sE);
  // beta within 1e-5 radians of 90 degrees (cos^2 below 1e-10) is 90 degrees exactly; refined,
  // it keeps the deviation of its gradient.
  const double b90 = M_PI / 2.0 + 5e-6;
  std::array<double, 6> n90 = {1.0 / 25.0, 1.0 / 36.0, 1.0 / 49.0, 0.0, 2.0 / 35.0 * -std::cos(b90), 0.0};
  Cell_Matrix6 V90{};
  V90[4][4] = sE * sE;
  Calc_Cell_Sigmas_Cov(job::Current(), V90, n90, 1.0);
  EXPECT_DOUBLE_EQ(n90[4], 90.0);
  EXPECT_GT(V90[4][4], 0.0);
}

// The model's own profile as observations: a refinement from a perturbed start returns to the
// values that made it.
void observe_model() {
  auto& J = job::Current();
  calc_point(1);
  for (int i = 1; i <= kNpts; ++i) {
    J.Arrays.Y(i, 1) = J.Arrays.YC(i, 1) + J.Arrays.BK(i, 1);
    J.Arrays.VAR(i, 1) = std::max(1.0, J.Arrays.Y(i, 1));
  }
}

void refine(int slot_count, const int* slots, const bool* pattern_block) {
  auto& J = job::Current();
  J.Control.Nref_Par = slot_count;
  for (int j = 1; j <= slot_count; ++j) {
    J.Arrays.NAMPAR(j) = "p" + std::to_string(j);
    mark_refined(pattern_block[j - 1] ? Block::Pattern : Block::Phase, slots[j - 1], j);
  }
}

TEST(RefineLsq, ReturnsToTheModelFromAPerturbedStart) {
  auto& J = job::Current();
  small_model(5);
  J.Control.Phase_Flags(1).Jbt = 3;  // stored intensities, not extracted
  observe_model();
  const int slots[] = {Slot_Scale, Slot_Zero, Slot_W, Slot_Background + 1, Slot_Shape1};
  const bool pat[] = {false, true, false, true, false};
  refine(5, slots, pat);
  auto& V = J.Control.Phase_Pattern_Params.Value;
  V(1, Slot_Scale, 1) = 1.8;
  J.Control.Pattern_Params.Value(Slot_Zero, 1) = 0.03;
  V(1, Slot_W, 1) = 0.012;
  J.Control.Pattern_Params.Value(Slot_Background + 1, 1) = 45.0;
  V(1, Slot_Shape1, 1) = 0.35;
  J.Control.NCY = 30;
  J.Control.Eps = 1e-4;
  J.Control.Ias = 1;  // windows follow the widths, as when the observations were made
  tavrel::testing::Captured_Console console;
  int abnormal = 0;
  Refine_LSQ(J, abnormal);
  EXPECT_EQ(abnormal, 0);
  EXPECT_NEAR(V(1, Slot_Scale, 1), 2.0, 1e-8);
  EXPECT_NEAR(J.Control.Pattern_Params.Value(Slot_Zero, 1), 0.01, 1e-7);  // window edges are discrete
  EXPECT_NEAR(V(1, Slot_W, 1), 0.01, 1e-10);
  EXPECT_NEAR(J.Control.Pattern_Params.Value(Slot_Background + 1, 1), 50.0, 1e-6);
  EXPECT_NEAR(V(1, Slot_Shape1, 1), 0.3, 1e-8);
  EXPECT_LT(J.Control.Global_Chi2, 1e-6);
  EXPECT_EQ(J.Cycle.Cycle_Number, 30);  // the converged run's final pass counts as cycle NCY
  EXPECT_TRUE(console.has_line(Message_Line(J, " Normal end, final calculations and writing...")));
  // A second run of the same job in the same process gives the same values.
  const double scale = V(1, Slot_Scale, 1);
  V(1, Slot_Scale, 1) = 1.8;
  J.Control.Pattern_Params.Value(Slot_Zero, 1) = 0.03;
  V(1, Slot_W, 1) = 0.012;
  J.Control.Pattern_Params.Value(Slot_Background + 1, 1) = 45.0;
  V(1, Slot_Shape1, 1) = 0.35;
  Refine_LSQ(J, abnormal);
  EXPECT_EQ(V(1, Slot_Scale, 1), scale);
}

// The optimised calculation modes (1 and 5: the fast routines; 10 to 18: the pseudo-Voigt ones)
// refine a job from the same start to the same values as the full mode, cycle for cycle, to
// single precision (their profile sums, structure factors and axial-divergence profiles are
// taken in single precision), the phase's agreement factors to their printed digits. With
// the asymmetry, the fast modes' peaks take the floor of a negative asymmetry factor near the
// peak, and exp(-x^2) of the points of the window far out (x^2 up to Wdt^2 = 144) lies below
// the range of single precision. The weighting scheme of the pattern holds in every mode.
TEST(RefineLsq, OptimisedModesRefineAsTheFullMode) {
  auto& J = job::Current();
  struct Case {
    int code, mode;
    bool asym;
    int iwg = 0;
  };
  for (const Case c : {Case{5, 1, false}, Case{5, 5, false}, Case{5, 5, true}, Case{7, 10, false},
                       Case{7, 11, false}, Case{5, 1, false, 2}, Case{7, 10, false, 2}}) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.asym ? " with the asymmetry" : "") + " Iwg " + std::to_string(c.iwg));
    std::vector<double> yc[2], values[2];
    double rb[2] = {}, rf[2] = {};
    for (int pass = 0; pass < 2; ++pass) {
      small_model(c.code);
      if (c.asym) {
        J.Control.AsyLim(1) = 60.0;
        J.Control.Phase_Pattern_Params.Value(1, Slot_Asy1, 1) = 0.3;
        J.Control.Phase_Pattern_Params.Value(1, Slot_Asy2, 1) = 0.05;
      }
      J.Control.Phase_Flags(1).Jbt = 3;
      observe_model();
      J.Control.Iwg(1) = c.iwg;
      const int shape = c.code == 7 ? Slot_PY : Slot_Shape1;
      const int slots[] = {Slot_Scale, Slot_Zero, Slot_W, shape, Slot_Cell};
      const bool pat[] = {false, true, false, false, false};
      refine(5, slots, pat);
      auto& V = J.Control.Phase_Pattern_Params.Value;
      V(1, Slot_Scale, 1) = 1.8;
      J.Control.Pattern_Params.Value(Slot_Zero, 1) = 0.03;
      V(1, Slot_W, 1) = 0.012;
      V(1, shape, 1) *= 1.1;
      V(1, Slot_Cell, 1) *= 1.002;
      J.Control.Calc_Mode(1) = pass == 0 ? 0 : c.mode;
      J.Control.NCY = 4;
      J.Control.Eps = 1e-4;
      tavrel::testing::Captured_Console console;
      int abnormal = 0;
      Refine_LSQ(J, abnormal);
      EXPECT_EQ(abnormal, 0);
      for (int i = 1; i <= kNpts; ++i) yc[pass].push_back(J.Arrays.YC(i, 1));
      values[pass] = {V(1, Slot_Scale, 1), J.Control.Pattern_Params.Value(Slot_Zero, 1), V(1, Slot_W, 1),
                      V(1, shape, 1), V(1, Slot_Cell, 1), J.Control.Global_Chi2};
      rb[pass] = J.Cycle.Phase_Bragg_R(1, 1);
      rf[pass] = J.Cycle.Phase_RF(1, 1);
    }
    EXPECT_GT(rb[0], 0.0);
    EXPECT_NEAR(rb[1], rb[0], 5e-4);
    EXPECT_NEAR(rf[1], rf[0], 5e-4);
    double ymax = 0.0;
    for (double y : yc[0]) ymax = std::max(ymax, std::abs(y));
    ASSERT_GT(ymax, 0.0);
    for (std::size_t i = 0; i < yc[0].size(); ++i) ASSERT_NEAR(yc[1][i], yc[0][i], 1e-6 * ymax) << i;
    // The refined values to 1e-6, chi2 (the last, a sum of squared small differences) to 1e-5.
    for (std::size_t j = 0; j < values[0].size(); ++j) {
      const double tol = j + 1 < values[0].size() ? 1e-6 : 1e-5;
      EXPECT_NEAR(values[1][j], values[0][j], tol * std::max(1.0, std::abs(values[0][j]))) << j;
    }
  }
}

// A singular normal matrix ends the refinement with no shift of the failing cycle applied: a
// vanishing diagonal with its messages, the stop text through the stop service without
// stopping (the windowed build's box takes it) and the abnormal-end flag; a singular pivot of
// the solution with its messages and a stop of the program.
TEST(RefineLsq, SingularMatrixEndsTheRefinementWhereverItIsFound) {
  auto& J = job::Current();
  struct Case {
    const char* name;
    int slots[2];
    bool pattern[2];
    std::string message;  // the line naming the trouble
    bool stops;           // the program stops (a singular pivot) or the cycle ends abnormally
  };
  const Case cases[] = {
      // Zero and the phase zero move every peak alike: their columns are equal, the solver's
      // pivot vanishes.
      {"pivot", {Slot_Zero, Slot_PhZero}, {true, false}, " Singular matrix!!, fix some parameters!", true},
      // Background coefficient 20 takes no part in the polynomial: its diagonal is zero.
      {"diagonal",
       {Slot_Scale, Slot_Background + 20},
       {false, true},
       " ==> Singular matrix!!, problem with p2 no.:    2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    small_model(5);
    J.Control.Phase_Flags(1).Jbt = 3;
    observe_model();
    refine(2, c.slots, c.pattern);
    J.Control.Ph_Shift(1, 1) = 1;
    J.Control.Pattern_Params.Value(Slot_Zero, 1) = 0.02;
    J.Control.NCY = 3;
    tavrel::testing::Captured_Console console;
    std::vector<std::string> boxes;
    J.Status.Stop_Message_Output = [&boxes](job::Refinement_Job&, const std::string& text) { boxes.push_back(text); };
    int abnormal = 0;
    bool stopped = false;
    try {
      Refine_LSQ(J, abnormal);
    } catch (const Program_Stop& s) {
      stopped = true;
      EXPECT_EQ(s.Text, " Singular Matrix!! ");
    }
    J.Status.Stop_Message_Output = nullptr;
    EXPECT_EQ(stopped, c.stops);
    EXPECT_EQ(abnormal, c.stops ? 0 : 1);
    EXPECT_TRUE(console.has_line(Message_Line(J, c.message)));
    for (const std::string& l : console.lines) EXPECT_EQ(l.find("was clamped"), std::string::npos) << l;
    if (!c.stops) {
      EXPECT_EQ(boxes, std::vector<std::string>{" Singular Matrix!!"});
    }
    EXPECT_FALSE(console.has_line(Message_Line(J, " Normal end, final calculations and writing...")));
    EXPECT_EQ(J.Control.Pattern_Params.Value(Slot_Zero, 1), 0.02);
    EXPECT_EQ(J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1), 2.0);
  }
}

// A texture fraction (Pref2, parameter 2) driven above 1 by the first cycle is held at 1, by
// the listing's own clamp or by an upper limit of the limits block; at 1 the texture
// parameter (Pref1, parameter 1) has no effect, and the second cycle stops on its vanishing
// diagonal: the stop names that parameter, and only it.
TEST(RefineLsq, SingularMatrixAfterAClampNamesTheVanishingParameter) {
  auto& J = job::Current();
  for (const bool limits : {false, true}) {
    SCOPED_TRACE(limits ? "upper limit" : "fraction above 1");
    small_model(5);
    J.Control.Phase_Flags(1).Jbt = 3;
    J.Control.Nor(1) = 0;
    for (int c = 1; c <= 3; ++c) J.Reader.Pref_Axis(1, 1, 1, c) = c == 1 ? 1.0 : 0.0;
    auto& V = J.Control.Phase_Pattern_Params.Value;
    V(1, Slot_Pref1, 1) = -0.5;
    V(1, Slot_Pref2, 1) = 1.3;
    observe_model();
    V(1, Slot_Pref2, 1) = 0.9;
    const int slots[] = {Slot_Pref1, Slot_Pref2};
    const bool pat[] = {false, false};
    refine(2, slots, pat);
    if (limits) {
      J.Control.Nre = 1;
      J.Arrays.NUMPAR(2) = 1;
      J.Arrays.VLIM1(2) = 0.0;
      J.Arrays.VLIM2(2) = 1.0;
    }
    J.Control.NCY = 5;
    tavrel::testing::Captured_Console console;
    const int abnormal = cycle_testing::refine_without_stop(J);
    EXPECT_EQ(abnormal, 1);
    EXPECT_EQ(V(1, Slot_Pref2, 1), 1.0);
    EXPECT_TRUE(console.has_line(Message_Line(J, " ==> Singular matrix!!, problem with p1 no.:    1")));
    for (const std::string& l : console.lines) EXPECT_EQ(l.find("was clamped"), std::string::npos) << l;
    J.Control.Nre = 0;
    J.Arrays.NUMPAR(2) = 0;
  }
}

// A first shift is no oscillation, downwards as upwards: the linear background coefficient, 5
// above or below its value, lands on it in the first cycle (halving a first negative shift
// would leave it at 52.5, and every later negative shift halved too).
TEST(RefineLsq, AFirstShiftIsAppliedWholeInEitherDirection) {
  auto& J = job::Current();
  for (const double start : {55.0, 45.0}) {
    SCOPED_TRACE(start);
    small_model(5);
    J.Control.Phase_Flags(1).Jbt = 3;
    observe_model();
    const int slots[] = {Slot_Background + 1};
    const bool pat[] = {true};
    refine(1, slots, pat);
    J.Control.Pattern_Params.Value(Slot_Background + 1, 1) = start;
    J.Control.NCY = 1;
    J.Control.Eps = 1e-9;
    tavrel::testing::Captured_Console console;
    int abnormal = 0;
    Refine_LSQ(J, abnormal);
    EXPECT_EQ(abnormal, 0);
    EXPECT_NEAR(J.Control.Pattern_Params.Value(Slot_Background + 1, 1), 50.0, 1e-6);
  }
}

// The reflections reaching each point are ordered in every cycle with Ias = 1, otherwise only in
// the first, also while the cell is refined.
// The overlaps are ordered again in every cycle with Ias 1, and also while a cell is refined
// (its peaks move out of the windows of the first cycle); otherwise only in the first.
TEST(RefineLsq, OrderingOfTheOverlapsByIasAndARefinedCell) {
  auto& J = job::Current();
  for (const auto& [ias, cell] : {std::pair{0, false}, std::pair{0, true}, std::pair{1, true}}) {
    SCOPED_TRACE(::testing::Message() << "Ias " << ias << (cell ? ", cell refined" : ""));
    small_model(5);
    J.Control.Phase_Flags(1).Jbt = 3;
    observe_model();
    const int slots[] = {Slot_Scale, Slot_Cell};
    const bool pat[] = {false, false};
    refine(cell ? 2 : 1, slots, pat);
    J.Control.Phase_Pattern_Params.Value(1, Slot_Cell, 1) *= 1.001;
    J.Control.NCY = 3;
    J.Control.Eps = 1e-12;  // no convergence before NCY
    J.Control.Ias = ias;
    tavrel::testing::Captured_Console console;
    int abnormal = 0;
    Refine_LSQ(J, abnormal);
    EXPECT_EQ(abnormal, 0);
    int orderings = 0;
    for (const auto& line : console.lines)
      if (line.find("Ordering reflections contributing") != std::string::npos) ++orderings;
    EXPECT_GE(J.Cycle.Cycle_Number, 2);
    EXPECT_EQ(orderings, ias == 1 || cell ? J.Cycle.Cycle_Number : 1);
  }
}

// A Fourier-filtered background is no refined parameter: its change after a cycle (6 counts,
// about 0.85 sigma, 8.5 eps sigma) takes no part in the shift test, and with no parameter
// refined the first cycle converges.
TEST(RefineLsq, FilteredBackgroundTakesNoPartInTheConvergence) {
  auto& J = job::Current();
  small_model(5);
  J.Control.Phase_Flags(1).Jbt = 3;
  observe_model();
  for (int i = 1; i <= kNpts; ++i) J.Arrays.Y(i, 1) += 3.0;
  J.Control.Nba(1) = 2;
  J.Control.Nba_Sign(1) = -1;
  J.Control.Nref_Par = 0;
  J.Control.NCY = 5;
  J.Control.Eps = 0.1;
  tavrel::testing::Captured_Console console;
  int abnormal = 0;
  Refine_LSQ(J, abnormal);
  EXPECT_EQ(abnormal, 0);
  int cycles = 0;
  for (const auto& line : console.lines) {
    if (line.find("CYCLE:") != std::string::npos) ++cycles;
    EXPECT_EQ(line.find("Conv. not yet reached"), std::string::npos) << line;
  }
  EXPECT_EQ(cycles, 1);
  J.Control.Nba(1) = 0;
  J.Control.Nba_Sign(1) = 1;
}

TEST(RefineLsq, StrongDivergenceAgainstTheFirstCycle) {
  auto& J = job::Current();
  small_model(5);
  J.Control.Phase_Flags(1).Jbt = 3;
  observe_model();
  const int slots[] = {Slot_Scale, Slot_Background + 1};
  const bool pat[] = {false, true};
  refine(2, slots, pat);
  J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1) = 2.1;
  J.Control.NCY = 10;
  J.Control.Eps = 1e-6;
  J.Control.R_at = J.Control.R_an = J.Control.R_pr = J.Control.R_gl = -3000.0;  // every cycle moves far away from the minimum
  tavrel::testing::Captured_Console console;
  int abnormal = 0;
  Refine_LSQ(J, abnormal);
  J.Control.R_at = J.Control.R_an = J.Control.R_pr = J.Control.R_gl = 1.0;
  EXPECT_EQ(abnormal, 1);
  EXPECT_TRUE(console.has_line(Message_Line(J, " WARNING: Abnormal end, final calculations and writing...")));
  EXPECT_FALSE(console.has_line(Message_Line(J, " Normal end, final calculations and writing...")));
}

TEST(RefineLsq, CalculationOnlyJobMakesOnePass) {
  auto& J = job::Current();
  small_model(5);
  J.Control.Job(1) = 2;
  J.Control.NCY = 5;
  tavrel::testing::Captured_Console console;
  bool g = false, l = false;
  for (int k = 1; k <= 4; ++k) Calc_Refl_CW(J, k, 1, g, l);
  int abnormal = 0;
  Refine_LSQ(J, abnormal);
  EXPECT_EQ(abnormal, 0);
  int cycles = 0;
  for (const auto& line : console.lines)
    if (line.find("CYCLE:") != std::string::npos) ++cycles;
  EXPECT_EQ(cycles, 1);
  EXPECT_FALSE(console.has_line(Message_Line(J, " Solving L.S. equations...")));
  EXPECT_GT(J.Arrays.YC(141, 1), 0.0);  // the 100 peak at 17.8 degrees
}

TEST(PhaseRfactors, SharedObservedIntensities) {
  auto& J = job::Current();
  small_model(5);
  calc_point(1);
  J.Control.Ymax(1) = 0.0;  // the largest count is taken from the points
  for (int i = 1; i <= kNpts; ++i) J.Arrays.Y(i, 1) = J.Arrays.YC(i, 1) + J.Arrays.BK(i, 1);
  tavrel::testing::Captured_Console console;
  Calc_Phase_Rfactors(J, 0, 0);
  EXPECT_NEAR(J.Cycle.Phase_Bragg_R(1, 1), 0.0, 1e-9);
  EXPECT_NEAR(J.Arrays.FF(2, 1), 2000.0, 1e-6);  // profile matching keeps matching intensities
  // Observed net counts 10 % above the calculated ones everywhere.
  for (int i = 1; i <= kNpts; ++i) J.Arrays.Y(i, 1) = 1.1 * J.Arrays.YC(i, 1) + J.Arrays.BK(i, 1);
  Calc_Phase_Rfactors(J, 0, 0);
  EXPECT_NEAR(J.Cycle.Phase_Bragg_R(1, 1), 100.0 * 0.1 / 1.1, 1e-6);
  EXPECT_NEAR(J.Arrays.FF(2, 1), 2200.0, 1e-6);
}

// The small model with its background read from a file (Nba = 1): BK rising from 10 by 0.1 a point.
void file_background_model() {
  auto& J = job::Current();
  small_model(5);
  J.Control.Nba(1) = 1;
  J.Control.Nba_Sign(1) = 1;
  Set_Background_Flags(J, 1);
  for (int i = 1; i <= kNpts; ++i) J.Arrays.BK(i, 1) = 10.0 + 0.1 * i;
}

// A point that no reflection reaches, under a background that is not refined, keeps no
// calculated profile of an earlier cycle: its YC is 0 after the cycle.
TEST(RefineLsq, PointsWithoutReflectionsLoseAnEarlierProfile) {
  auto& J = job::Current();
  file_background_model();
  J.Control.Phase_Flags(1).Jbt = 3;
  observe_model();
  int i = 1;
  while (i < kNpts && J.Arrays.KR(i, 1) % J.Run_Dimensions.MaxREFLX != 0) ++i;
  ASSERT_EQ(J.Arrays.KR(i, 1) % J.Run_Dimensions.MaxREFLX, 0);
  ASSERT_NE(J.Arrays.KR(i, 1), J.Run_Dimensions.MaxREFLX);
  J.Arrays.YC(i, 1) = 99.0;  // as an earlier cycle with other windows left it
  J.Control.Nref_Par = 0;
  J.Control.NCY = 1;
  tavrel::testing::Captured_Console console;
  const int abnormal = cycle_testing::refine_without_stop(J);
  EXPECT_EQ(abnormal, 0);
  EXPECT_EQ(J.Arrays.YC(i, 1), 0.0);
}

// The points whose background one job's limit cleared belong to that job: in a later job whose
// background comes from a file, the same point still gets the derivatives of scale and offset.
TEST(Background, PointsClippedInAnEarlierJobKeepTheirDerivativesInTheNext) {
  const int i = 400;
  {
    auto clipping = std::make_unique<job::Refinement_Job>();
    const job::Job_Scope scope(*clipping);
    auto& J = job::Current();
    small_model(5);
    Set_Background_Flags(J, 1);
    for (int k = 1; k <= 24; ++k) J.Control.Pattern_Params.Value(Slot_Background + k, 1) = 0.0;
    J.Control.Pattern_Params.Value(Slot_Background + 1, 1) = -5.0;  // below 0: every point is cleared
    Refresh_Background(J, 1);
    ASSERT_EQ(J.Arrays.BK(i, 1), 0.0);
  }
  auto& J = job::Current();
  file_background_model();
  J.Control.Pattern_Params.Value(Slot_Background + 1, 1) = 1.0;  // scale
  J.Control.Pattern_Params.Value(Slot_Background + 2, 1) = 0.0;  // offset
  J.Control.Nref_Par = 2;
  for (int k = 1; k <= 2; ++k) J.Control.Pattern_Params.Num(Slot_Background + k, 1) = k;
  J.Arrays.DERIV.fill(0.0);
  Add_Background_Derivs(J, i, 1, J.Arrays.TXV(i, 1));
  EXPECT_NEAR(J.Arrays.DERIV(1), Get_Background(J, i, 1), 1e-9);
  EXPECT_DOUBLE_EQ(J.Arrays.DERIV(2), 1.0);
}

TEST(Background, FileBackgroundAndItsFilter) {
  auto& J = job::Current();
  file_background_model();
  auto& B = J.Control.Pattern_Params.Value;
  B(Slot_Background + 1, 1) = 2.0;   // a
  B(Slot_Background + 2, 1) = 5.0;   // b
  B(Slot_Background + 3, 1) = 0.01;  // c: stretch
  B(Slot_Background + 4, 1) = 0.3;   // d: offset
  // Without a constant step the first point takes a BK(1) + b whatever the stretch.
  J.Control.Constant_Step(1) = 0;
  EXPECT_DOUBLE_EQ(Get_Background(J, 1, 1), 2.0 * J.Arrays.BK(1, 1) + 5.0);
  J.Control.Constant_Step(1) = 1;
  // Elsewhere the file background at x' = (1 + c) x + d, linear between its points.
  const int i = 400;
  const double xs = 1.01 * J.Arrays.TXV(i, 1) + 0.3;
  const double h = 1.0 + (xs - 15.0) / 0.02;
  const int j = static_cast<int>(h);
  EXPECT_NEAR(Get_Background(J, i, 1), 2.0 * (J.Arrays.BK(j, 1) + (J.Arrays.BK(j + 1, 1) - J.Arrays.BK(j, 1)) * (h - j)) + 5.0, 1e-9);
  // Derivatives of a, b, c, d at the point against central differences.
  J.Control.Nref_Par = 4;
  for (int k = 1; k <= 4; ++k) J.Control.Pattern_Params.Num(Slot_Background + k, 1) = k;
  J.Arrays.DERIV.fill(0.0);
  Add_Background_Derivs(J, i, 1, J.Arrays.TXV(i, 1));
  for (int k = 1; k <= 4; ++k) {
    const double step = 1e-6;
    B(Slot_Background + k, 1) += step;
    const double up = Get_Background(J, i, 1);
    B(Slot_Background + k, 1) -= 2 * step;
    const double down = Get_Background(J, i, 1);
    B(Slot_Background + k, 1) += step;
    EXPECT_NEAR(J.Arrays.DERIV(k), (up - down) / (2 * step), 1e-4 * std::abs(J.Arrays.DERIV(k)) + 1e-6) << k;
  }
}

TEST(Background, FilteredBackgroundLeavesExcludedRegionsAndPointsUnderPeaks) {
  auto& J = job::Current();
  small_model(5);
  // Counting variance 4 (sigma 2): the Bragg part stands out of the noise above 6 counts. A
  // peak of 50 counts over points 600-620, a weak tail of 5.9 counts at 621; the data lie 3
  // counts above the model everywhere.
  for (int i = 1; i <= kNpts; ++i) {
    J.Arrays.BK(i, 1) = 40.0;
    J.Arrays.YC(i, 1) = i >= 600 && i <= 620 ? 50.0 : i == 621 ? 5.9 : 1.0;
    J.Arrays.Y(i, 1) = J.Arrays.BK(i, 1) + J.Arrays.YC(i, 1) + 3.0;
    J.Arrays.VAR(i, 1) = 4.0;
  }
  J.Control.Nex(1) = 1;
  J.Control.LowT(1, 1) = 20.0;
  J.Control.HighT(1, 1) = 21.0;
  // The filter of the test build passes the difference through unchanged.
  Filter_Background(J, 1, 4 * (kNpts + 10));
  struct Case {
    int point;
    double bk;
  } cases[] = {{1, 46.0}, {276, 40.0} /* 20.5 degrees, excluded */, {599, 46.0}, {600, 40.0}, {620, 40.0},
               {621, 46.0}, {kNpts, 46.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(J.Arrays.BK(c.point, 1), c.bk) << c.point;
}

TEST(CellSigmas, FromTheVarianceCovarianceMatrix) {
  auto& J = job::Current();
  small_model(5);
  // a b c of the cubic cell share parameter 3 with multiplier 1; RJAC holds the covariance.
  J.Control.Nref_Par = 3;
  for (int s = 0; s < 3; ++s) {
    J.Control.Phase_Pattern_Params.Num(1, Slot_Cell + s, 1) = 3;
    J.Control.Phase_Pattern_Params.Code(1, Slot_Cell + s, 1) = 31.0;
  }
  J.Arrays.RJAC.fill(0.0);
  J.Arrays.RJAC(3, 3) = 4e-10;
  Cell_Matrix6 S{};
  std::array<double, 6> cell{};
  Get_Cell_Sigmas(J, 1, S, cell, 1);
  const double A = 1.0 / 25.0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(cell[i], 5.0, 1e-12);
    EXPECT_NEAR(S[i][i], 0.5 * std::pow(A, -1.5) * 2e-5, 1e-12);
    EXPECT_DOUBLE_EQ(cell[3 + i], 90.0);
    EXPECT_DOUBLE_EQ(S[3 + i][3 + i], 0.0);
  }
  // E refined at 0 (parameter 2): beta is 90 degrees, known to |d cos(beta) / dE| sigma(E) =
  // sigma(E) / (2 A) radians.
  J.Control.Phase_Pattern_Params.Num(1, Slot_Cell + 4, 1) = 2;
  J.Control.Phase_Pattern_Params.Code(1, Slot_Cell + 4, 1) = 21.0;
  J.Arrays.RJAC(2, 2) = 1e-8;
  Get_Cell_Sigmas(J, 1, S, cell, 1);
  EXPECT_DOUBLE_EQ(cell[4], 90.0);
  EXPECT_NEAR(S[4][4], 1e-4 / (2.0 * A) * 180.0 / M_PI, 1e-12);
  EXPECT_DOUBLE_EQ(S[3][3], 0.0);
  J.Control.Phase_Pattern_Params.Num(1, Slot_Cell + 4, 1) = 0;
  // A fixed cell has no standard deviations.
  for (int s = 0; s < 3; ++s) J.Control.Phase_Pattern_Params.Num(1, Slot_Cell + s, 1) = 0;
  Get_Cell_Sigmas(J, 1, S, cell, 1);
  EXPECT_DOUBLE_EQ(S[0][0], 0.0);
}

TEST(AgreementFactors, CorrelatedResidualFactor) {
  auto& J = job::Current();
  small_model(5);
  const int R = J.Run_Dimensions.MaxREFLX;
  // One point only: the factor is 0.
  J.Control.NPTS(1) = 1;
  J.Arrays.KR(1, 1) = R + 1;
  J.Arrays.Y(1, 1) = 10.0;
  J.Arrays.YC(1, 1) = 0.0;
  J.Arrays.BK(1, 1) = 0.0;
  Calc_Berar_Factor(J, 1, J.Control.NCY, 0);
  EXPECT_EQ(J.Reflections.Agreement_Stats(1).Scor, 0.0);
  // Residuals of alternating sign are not correlated: the factor is close to 1 (each point
  // starts its own run); residuals of one sign give a factor above 1.
  const int n = 200;
  J.Control.NPTS(1) = n;
  for (int i = 1; i <= n; ++i) {
    J.Arrays.KR(i, 1) = R + 1;
    J.Arrays.YC(i, 1) = 0.0;
    J.Arrays.BK(i, 1) = 100.0;
    J.Arrays.VAR(i, 1) = 100.0;
    J.Arrays.Y(i, 1) = 100.0 + (i % 2 == 0 ? 10.0 : -10.0);
  }
  Calc_Berar_Factor(J, 1, J.Control.NCY, 0);
  EXPECT_NEAR(J.Reflections.Agreement_Stats(1).Scor, 1.0, 0.02);
  for (int i = 1; i <= n; ++i) J.Arrays.Y(i, 1) = 110.0;
  Calc_Berar_Factor(J, 1, J.Control.NCY, 0);
  EXPECT_GT(J.Reflections.Agreement_Stats(1).Scor, 5.0);
}

// A point has Bragg contributions when the first reflection of its range is not 0: the
// Bragg sums count exactly those points, for odd, even and power-of-two dimensions and for
// ranges beyond 32 bits.
TEST(AgreementFactors, BraggPointsByTheFirstReflectionOfTheRange) {
  auto& J = job::Current();
  small_model(5);
  const int kept = J.Run_Dimensions.MaxREFLX;
  const int n = 200;
  J.Control.NPTS(1) = n;
  J.Control.Nex(1) = 0;
  for (const long long maxr : {1LL, 2LL, 3LL, 12LL, 1024LL, 6000LL, 238609294LL, 2147483647LL}) {
    SCOPED_TRACE(maxr);
    J.Run_Dimensions.MaxREFLX = static_cast<int>(maxr);
    double expected = 0.0;
    for (int i = 1; i <= n; ++i) {
      // Ranges with the first reflection 0, 1, maxr - 1 and others, with last ones up to
      // about 4000 (ranges of 2^43 for the largest dimension).
      const long long last = (i * 37) % 4001, first = i % 4 == 0 ? 0 : i % 4 == 1 ? 1 : i % 4 == 2 ? maxr - 1 : i % maxr;
      J.Arrays.KR(i, 1) = last * maxr + first;
      J.Arrays.Y(i, 1) = 1.0;
      J.Arrays.YC(i, 1) = 0.5;
      J.Arrays.BK(i, 1) = 0.25;
      J.Arrays.VAR(i, 1) = 1.0;
      if (J.Arrays.KR(i, 1) % maxr != 0) expected += 1.0;
    }
    Calc_Berar_Factor(J, 1, 0, 0);
    EXPECT_EQ(J.Reflections.Agreement_Stats(1).Bragg.SumYobs, expected);
  }
  J.Run_Dimensions.MaxREFLX = kept;
}

// The correlation factor taken point by point, as the rule reads.
double berar_point_by_point(job::Refinement_Job& J, const std::vector<char>& visited) {
  double dprev = 0.0, vprev = 1.0, A = 0.0, B = 0.0;
  bool run = false;
  for (int i = 2; i <= J.Control.NPTS(1); ++i) {
    if (!visited[static_cast<std::size_t>(i)]) continue;
    const double var = 1.0 / (1.0 / J.Arrays.VAR(i, 1));
    const double d = J.Arrays.Y(i, 1) - J.Arrays.BK(i, 1) - J.Arrays.YC(i, 1);
    if (dprev * d > 0.0) {
      if (!run) {
        B += A * A;
        A = 0.0;
        run = true;
      }
      const double q = dprev * dprev / vprev;
      const double s = std::sqrt(6.2831855 * (d * d / var + q));
      const double t = s / (2.0 + s);
      A += std::sqrt(q) * t;
      B += q * (1.0 - t * t);
    } else {
      B += A * A;
      A = std::abs(dprev) / std::sqrt(vprev);
      run = false;
    }
    dprev = d;
    vprev = var;
  }
  const double res = J.Reflections.Agreement_Stats(1).Bragg.Residual;
  return res > 0.0 ? std::sqrt((B + A * A) / res) : 0.0;
}

TEST(AgreementFactors, CorrelatedResidualFactorOfEveryRunPattern) {
  // Runs of random length and sign, points without weight, without reflections or in an
  // excluded region, and every count of visited points up to a few groups of four: the
  // factor is the point-by-point rule's to the last bit.
  auto& J = job::Current();
  small_model(5);
  const int R = J.Run_Dimensions.MaxREFLX;
  unsigned state = 12345u;
  const auto next = [&state]() { return (state = state * 1103515245u + 12345u) >> 8; };
  for (const int n : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 200, 1501}) {
    J.Control.NPTS(1) = n;
    J.Control.Nex(1) = n > 100 ? 1 : 0;
    // Points 41 to 60 excluded (each end a quarter step from its point).
    J.Control.LowT(1, 1) = J.Arrays.TXV(41, 1) - 0.25 * J.Control.Step(1);
    J.Control.HighT(1, 1) = J.Arrays.TXV(60, 1) + 0.25 * J.Control.Step(1);
    std::vector<char> visited(static_cast<std::size_t>(n) + 1, 0);
    int sign = 1;
    for (int i = 1; i <= n; ++i) {
      if (next() % 4 == 0) sign = -sign;
      const unsigned kind = next() % 16;
      J.Arrays.KR(i, 1) = kind == 0 ? 0 : kind == 1 ? R : 3 * R + 1;
      J.Arrays.VAR(i, 1) = kind == 2 ? 0.0 : 1.0 + (next() % 1000) * 0.37;
      J.Arrays.BK(i, 1) = 100.0;
      J.Arrays.YC(i, 1) = 50.0 + (next() % 100);
      J.Arrays.Y(i, 1) = J.Arrays.YC(i, 1) + J.Arrays.BK(i, 1) + sign * (0.1 + (next() % 997) * 0.013);
      const bool excluded = J.Control.Nex(1) == 1 && i > 40 && i <= 60;
      visited[static_cast<std::size_t>(i)] = kind > 2 && !excluded;
    }
    Calc_Berar_Factor(J, 1, J.Control.NCY, 0);
    EXPECT_EQ(J.Reflections.Agreement_Stats(1).Scor, berar_point_by_point(J, visited)) << n << " points";
  }
  J.Control.Nex(1) = 0;
}

TEST(ReflectionsCw, WidthsAndAnglesOutsideTheirRange) {
  auto& J = job::Current();
  small_model(5);
  tavrel::testing::Captured_Console console;
  const auto listing = scratch_folders::removed_after(std::filesystem::current_path() / "tavrel_cycle_refl.out");
  ASSERT_EQ(file_units::open(Listing_Unit, listing.string(), file_units::Mode::Write), 0);
  // A negative Gaussian variance is replaced by 1e-10 with one listing line and the flag.
  J.Control.Phase_Pattern_Params.Value(1, Slot_W, 1) = -1.0;
  bool ng = false, nl = false;
  Calc_Refl_CW(J, 1, 1, ng, nl);
  EXPECT_TRUE(ng);
  EXPECT_FALSE(nl);
  EXPECT_DOUBLE_EQ(J.Arrays.HALFG(1, 1), 1e-10);
  // A reflection beyond 180 degrees (here after a large lambda) gets no intensity and no
  // derivatives, and the point profile around it stays finite.
  J.Control.Phase_Pattern_Params.Value(1, Slot_W, 1) = 0.01;
  J.Control.Lambda1(1) = 12.0;
  J.Control.Nref_Par = 1;
  J.Control.Phase_Pattern_Params.Num(1, Slot_Scale, 1) = 1;
  Calc_Refl_CW(J, 4, 1, ng, nl);
  EXPECT_EQ(J.Arrays.FF(4, 1), 0.0);
  EXPECT_EQ(J.Arrays.DERSTO(Ring_Slot(J, 4), 1), 0.0);
  J.Cycle.Refl_First(1) = 4;
  J.Cycle.Refl_Last(1) = 4;
  Calc_Profile_CW(J, 100, 1, J.Arrays.TXV(100, 1));
  EXPECT_EQ(J.Arrays.YC(100, 1), 0.0);
  EXPECT_TRUE(std::isfinite(J.Arrays.VX(1)));
  file_units::close(Listing_Unit);
  const std::string text = tavrel::testing::read_file(listing);
  EXPECT_NE(text.find(" => Square of FWHM(G) < 0 at 2theta: "), std::string::npos);
  EXPECT_NE(text.find(" -> Fixing to HG=1.0e-10"), std::string::npos);
  std::filesystem::remove(listing);
}

// The Bragg angle that the full and the optimised reflection routines share: its functions and
// the ring's tangents, and no intensity or derivatives at or beyond 180 degrees.
TEST(ReflectionsCw, GeometryOfAReflection) {
  auto& J = job::Current();
  small_model(5);
  J.Control.Nref_Par = 2;
  const Refl_Code rc = Unpack_Refl_Code(J.Arrays.IREFS(1, 1));
  const double s2 = 1.0 / 9.0;  // d = 3
  CW_Refl_Angles a;
  ASSERT_TRUE(CW_Refl_Geometry(J, 1, 1, rc, s2, 2, a));
  const double lambda = rc.wave == 2 ? J.Control.Lambda2(1) : J.Control.Lambda1(1);
  const double theta = std::asin(lambda / 6.0);
  EXPECT_EQ(a.lambda, lambda);
  EXPECT_NEAR(a.theta, theta, 1e-14);
  EXPECT_NEAR(a.two_th, 2.0 * theta, 1e-14);
  EXPECT_NEAR(a.sinth, std::sin(theta), 1e-14);
  EXPECT_NEAR(a.costh, std::cos(theta), 1e-14);
  EXPECT_NEAR(a.tan2, std::tan(theta) * std::tan(theta), 1e-14);
  EXPECT_NEAR(a.sin2t, std::sin(2.0 * theta), 1e-14);
  EXPECT_NEAR(a.cos2t, std::cos(2.0 * theta), 1e-14);
  EXPECT_EQ(a.slot, Ring_Slot(J, 1));
  EXPECT_EQ(J.Arrays.TANN(a.slot), a.tanth);
  EXPECT_NEAR(J.Arrays.TANN2(a.slot), std::tan(2.0 * theta), 1e-12);

  // Just below 180 degrees the reflection is computed, with its large but finite tangent.
  ASSERT_TRUE(CW_Refl_Geometry(J, 1, 1, rc, (1.0 - 1.0e-9) * 4.0 / (lambda * lambda), 2, a));
  EXPECT_TRUE(std::isfinite(a.tanth));
  EXPECT_GT(a.tanth, 1.0e4);
  // d = lambda / 2 exactly and below: the reflection is left out of this cycle.
  for (const double d : {lambda / 2.0, lambda / 3.0}) {
    J.Arrays.REFS(1, 1, 1) = J.Arrays.FF(1, 1) = J.Arrays.CORR(1, 1) = 1.0;
    J.Arrays.DERSTO(Ring_Slot(J, 1), 1) = J.Arrays.DERSTO(Ring_Slot(J, 1), 2) = 1.0;
    EXPECT_FALSE(CW_Refl_Geometry(J, 1, 1, rc, 1.0 / (d * d), 2, a)) << d;
    EXPECT_EQ(J.Arrays.REFS(1, 1, 1), 0.0);
    EXPECT_EQ(J.Arrays.FF(1, 1), 0.0);
    EXPECT_EQ(J.Arrays.CORR(1, 1), 0.0);
    EXPECT_EQ(J.Arrays.DERSTO(Ring_Slot(J, 1), 1), 0.0);
    EXPECT_EQ(J.Arrays.DERSTO(Ring_Slot(J, 1), 2), 0.0);
  }
}

TEST(Overlaps, AsymmetryRefinedWithoutPeaksBelowTheLimit) {
  auto& J = job::Current();
  small_model(5);
  bool g = false, l = false;
  for (int k = 1; k <= 4; ++k) Calc_Refl_CW(J, k, 1, g, l);
  J.Control.Phase_Pattern_Params.Num(1, Slot_Asy1, 1) = 1;
  J.Control.AsyLim(1) = J.Arrays.REFS(1, 2, 1);  // the lowest reflection lies at the limit exactly
  tavrel::testing::Captured_Console console;
  try {
    Order_Overlaps(J, 1, kNpts);
    ADD_FAILURE() << "no stop";
  } catch (const Program_Stop& s) {
    EXPECT_EQ(s.Text, " Asymmetry parameters usage invalid !!");
  }
  J.Control.AsyLim(1) = J.Arrays.REFS(1, 2, 1) + 0.001;
  EXPECT_NO_THROW(Order_Overlaps(J, 1, kNpts));
}

// The small model with axial divergence below 90 degrees (S_L 0.02, D_L 0.03).
void axial_model(int code, int overlap_slots = 20) {
  auto& J = job::Current();
  small_model(code, overlap_slots);
  J.Control.AsyLim(1) = 90.0;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Shp1, 1) = 0.02;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Shp2, 1) = 0.03;
}

// The Bragg sum of the axial model at point i from the profile function of every reflection
// that reaches it, called for that point alone.
double axial_bragg_sum(int code, int i) {
  auto& J = job::Current();
  const auto& V = J.Control.Phase_Pattern_Params.Value;
  double bragg = 0.0;
  Profile_Context_Type& c = J.Cycle.Profile_Context;
  for (int k = 1; k <= J.Control.Phase_Refl_Count(1, 1); ++k) {
    const double H = J.Arrays.REFS(k, 1, 1), tk = J.Arrays.REFS(k, 2, 1);
    const double P = tk + Position_Correction(J, 1, 1, tk);
    const double x = J.Arrays.TXV(i, 1);
    if ((x - P) * (x - P) / (H * H) > J.Control.Wdt(1) * J.Control.Wdt(1)) continue;
    c.Cur_Phase = 1;
    c.Fwhm = H;
    c.Asym_On = true;
    c.Asym_SL = J.Arrays.SL_I(k, 1) + V(1, Slot_Shp1, 1);
    c.Asym_DL = J.Arrays.DL_I(k, 1) + V(1, Slot_Shp2, 1);
    c.Two_Theta = x;
    c.Two_Theta_Peak = P;
    J.Cycle.Peak_Eta(1, 1) = code == 7 ? J.Arrays.GAM(k, 1) : V(1, Slot_Shape1, 1) + V(1, Slot_PX, 1) * tk;
    const double om = Calc_Profile_Function(J, 1, code, (x - P) * (x - P) / (H * H), P);
    bragg += J.Arrays.FF(k, 1) * J.Arrays.CORR(k, 1) * (om * J.Arrays.REFS(k, 3, 1) * 1.0 * V(1, Slot_Scale, 1));
  }
  return bragg;
}

// The axial-divergence profile of a reflection is taken for the points of its window at once:
// the counts are those of the library's quadrature called point by point, and visiting the
// points in the other order gives the same counts and derivatives to the last bit.
TEST(ProfileCw, AxialProfileAsThePointByPointQuadrature) {
  for (int code : {7, 12}) {
    axial_model(code);
    job::Current().Control.Nref_Par = 3;
    mark_refined(Block::Pattern, Slot_Zero, 1);
    mark_refined(Block::Phase, Slot_W, 2);
    mark_refined(Block::Phase, Slot_Shp1, 3);
    calc_point(1);
    std::vector<std::array<double, 4>> ascending(kNpts + 1), descending(kNpts + 1);
    const auto record = [&](int i, std::vector<std::array<double, 4>>& into) {
      auto& J = job::Current();
      cycle_testing::point_derivs(i);
      into[static_cast<std::size_t>(i)] = {J.Arrays.YC(i, 1), J.Arrays.DERIV(1), J.Arrays.DERIV(2), J.Arrays.DERIV(3)};
    };
    for (int i = 1; i <= kNpts; ++i) record(i, ascending);
    for (int i = kNpts; i >= 1; --i) record(i, descending);
    int compared = 0;
    for (int i = 1; i <= kNpts; ++i) {
      const auto& a = ascending[static_cast<std::size_t>(i)];
      if (a[0] == 0.0) continue;
      ++compared;
      for (int q = 0; q < 4; ++q)
        ASSERT_EQ(a[q], descending[static_cast<std::size_t>(i)][q]) << "code " << code << " point " << i;
      const double bragg = axial_bragg_sum(code, i);
      EXPECT_NEAR(a[0], bragg, 1e-12 * std::abs(bragg)) << "code " << code << " point " << i;
    }
    EXPECT_GT(compared, 100) << code;
  }
}

// The axial-divergence values of a reflection are kept from pass to pass while its peak, widths
// and shape stay, also where reflections share an overlap slot (four reflections in two slots
// here): a pass after a change takes the quadrature again at exactly the points of the windows
// of the reflections that it changed, and every count is that of the quadrature called afresh.
TEST(ProfileCw, AxialValuesFollowChangesBetweenPasses) {
  struct Change {
    std::string name;
    void (*apply)(int code);
    std::vector<int> changed_7, changed_12;  // the reflections taken again, by code
  };
  const std::vector<Change> changes = {
      {"nothing", [](int) {}, {}, {}},
      {"width of reflection 3", [](int) { job::Current().Arrays.REFS(3, 1, 1) *= 1.1; }, {3}, {3}},
      {"S_L of reflection 2", [](int) { job::Current().Arrays.SL_I(2, 1) += 0.004; }, {2}, {2}},
      {"D_L of reflection 1", [](int) { job::Current().Arrays.DL_I(1, 1) += 0.004; }, {1}, {1}},
      {"peak of reflection 4", [](int) { job::Current().Arrays.REFS(4, 2, 1) += 0.013; }, {4}, {4}},
      // Eta: the reflection's own for code 7, the phase's for code 12.
      {"eta",
       [](int code) {
         auto& J = job::Current();
         if (code == 7) {
           J.Arrays.GAM(2, 1) += 0.05;
         } else {
           J.Control.Phase_Pattern_Params.Value(1, Slot_Shape1, 1) += 0.05;
         }
       },
       {2}, {1, 2, 3, 4}},
      {"S_L of the phase", [](int) { job::Current().Control.Phase_Pattern_Params.Value(1, Slot_Shp1, 1) += 0.003; }, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"nothing after the changes", [](int) {}, {}, {}},
  };
  // The points within the window of reflection k, where the quadrature is taken for it.
  const auto window_points = [](int k) {
    auto& J = job::Current();
    const double H = J.Arrays.REFS(k, 1, 1), tk = J.Arrays.REFS(k, 2, 1);
    const double P = tk + Position_Correction(J, 1, 1, tk);
    unsigned long points = 0;
    for (int i = 1; i <= kNpts; ++i) points += (J.Arrays.TXV(i, 1) - P) * (J.Arrays.TXV(i, 1) - P) / (H * H) <= J.Control.Wdt(1) * J.Control.Wdt(1);
    return points;
  };
  for (int code : {7, 12}) {
    axial_model(code, 2);
    job::Current().Control.Nref_Par = 2;
    mark_refined(Block::Phase, Slot_W, 1);
    mark_refined(Block::Phase, Slot_Shp1, 2);
    calc_point(1);
    ASSERT_EQ(Ring_Slot(job::Current(), 1), Ring_Slot(job::Current(), 3));
    ASSERT_EQ(Ring_Slot(job::Current(), 2), Ring_Slot(job::Current(), 4));
    // One pass of the cycle: every point's count and derivatives, and the points at which the
    // quadrature was taken.
    std::vector<std::array<double, 3>> last(kNpts + 1), now(kNpts + 1);
    const auto pass = [&] {
      auto& J = job::Current();
      Order_Overlaps(J, 1, kNpts);
      const unsigned long before = Axial_Points_Taken(J);
      {
        const Profile_Pass profile_pass(job::Current());
        for (int i = 1; i <= kNpts; ++i) {
          cycle_testing::point_derivs(i);
          now[static_cast<std::size_t>(i)] = {J.Arrays.YC(i, 1), J.Arrays.DERIV(1), J.Arrays.DERIV(2)};
        }
      }
      return Axial_Points_Taken(J) - before;
    };
    pass();
    for (const Change& change : changes) {
      last = now;
      change.apply(code);
      const std::vector<int>& changed = code == 7 ? change.changed_7 : change.changed_12;
      unsigned long expected = 0;
      for (int k : changed) expected += window_points(k);
      EXPECT_EQ(pass(), expected) << "code " << code << ", " << change.name;
      int reached = 0;
      for (int i = 1; i <= kNpts; ++i) {
        const auto& a = now[static_cast<std::size_t>(i)];
        if (changed.empty()) {
          ASSERT_EQ(a, last[static_cast<std::size_t>(i)]) << "code " << code << ", " << change.name << ", point " << i;
        }
        const double bragg = axial_bragg_sum(code, i);
        ASSERT_NEAR(a[0], bragg, 1e-12 * std::abs(bragg)) << "code " << code << ", " << change.name << ", point " << i;
        reached += a[0] != 0.0;
      }
      EXPECT_GT(reached, 100) << "code " << code << ", " << change.name;
    }
  }
}

// The made-up cycle of the TCH ring tests: 1,200 points and 60 reflections of TCH pseudo-Voigt
// with axial divergence (code 7), the asymmetry on those below AsyLim, and eleven refined
// parameters of every class (intensity, widths, Lorentzian terms, S_L and D_L, asymmetry, zero
// shift). A large asy1 takes the asymmetry factor of some points to its floor.
constexpr int tch_points = 1200, tch_reflections = 60, tch_params = 11;
using Tch_Row = std::array<double, tch_params + 1>;  // the count and the derivatives

void tch_ring_cycle(double asy1 = 0.05, int reflections = tch_reflections) {
  auto& J = job::Current();
  cycle_testing::Made_Up_Cycle c;
  c.points = tch_points;
  c.reflections = reflections;
  c.params = tch_params + 1;
  c.overlaps = reflections + 1;
  c.code = 7;
  c.place = [reflections](int k) {
    return std::pair{12.0 + 115.0 * (k - 1) / reflections, 0.3 + 0.1 * std::sin(k)};
  };
  c.refined = [&J, asy1] {
    J.Control.Nref_Par = tch_params;
    const int slots[] = {Slot_Scale, Slot_U, Slot_V, Slot_W, Slot_PX, Slot_PY, Slot_Shp1, Slot_Shp2, Slot_Asy1,
                         Slot_Asy2};
    int j = 1;
    for (int s : slots) J.Control.Phase_Pattern_Params.Num(1, s, 1) = j++;
    J.Control.Pattern_Params.Num(Slot_Zero, 1) = j;
    J.Control.Phase_Pattern_Params.Value(1, Slot_Asy1, 1) = asy1;
    J.Control.Phase_Pattern_Params.Value(1, Slot_Asy2, 1) = 0.01;
  };
  cycle_testing::made_up_cycle(c);
  J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1) = 0.7351;  // a scale whose products round
  for (int k = 1; k <= reflections; ++k) {
    const int s = Ring_Slot(J, k);
    J.Arrays.TANN(s) = std::tan(J.Arrays.REFS(k, 2, 1) * M_PI / 360.0);
    J.Arrays.TANN2(s) = std::tan(J.Arrays.REFS(k, 2, 1) * M_PI / 180.0);
    for (int p = 1; p <= tch_params; ++p) J.Arrays.DERSTO(s, p) = 0.1 * p;
    Store_Ring_Row(J, s);
  }
  ASSERT_LT(J.Arrays.REFS(1, 2, 1), J.Control.AsyLim(1));
  ASSERT_GT(J.Arrays.REFS(reflections, 2, 1), J.Control.AsyLim(1));
}

// Every point's count and derivatives, in a profile pass or point by point outside one; by_ring
// tells that the pass took every reflection through the ring.
std::vector<Tch_Row> tch_ring_points(bool in_pass, bool* by_ring = nullptr) {
  auto& J = job::Current();
  std::vector<Tch_Row> got(tch_points + 1);
  const auto points = [&] {
    for (int i = 1; i <= tch_points; ++i) {
      cycle_testing::point_derivs(i);
      Tch_Row& v = got[static_cast<std::size_t>(i)];
      v[0] = J.Arrays.YC(i, 1);
      for (int p = 1; p <= J.Control.Nref_Par; ++p) v[static_cast<std::size_t>(p)] = J.Arrays.DERIV(p);
    }
  };
  if (!in_pass) {
    points();
    return got;
  }
  const Profile_Pass profile_pass(J);
  points();
  if (by_ring != nullptr) *by_ring = J.Profile.window_pass.on && J.Profile.window_pass.done == tch_reflections;
  return got;
}

// In double precision the TCH pseudo-Voigt with axial divergence goes by reflections through the
// ring as well: every point's count and derivatives of every class are those of the point path
// to the last bit, and without refined parameters the counts are; also where the asymmetry
// factor is at its floor.
TEST(ProfileCw, TchRingGivesThePointPathsSumsToTheLastBit) {
  auto& J = job::Current();
  for (const double asy1 : {0.05, 3.0}) {
    tch_ring_cycle(asy1);
    for (const int params : {tch_params, 0}) {
      J.Control.Nref_Par = params;
      const std::vector<Tch_Row> point_path = tch_ring_points(false);
      bool by_ring = false;
      const std::vector<Tch_Row> ring = tch_ring_points(true, &by_ring);
      EXPECT_TRUE(by_ring) << params;
      int reached = 0;
      for (int i = 1; i <= tch_points; ++i) {
        const auto iu = static_cast<std::size_t>(i);
        for (std::size_t q = 0; q <= static_cast<std::size_t>(params); ++q)
          ASSERT_EQ(ring[iu][q], point_path[iu][q])
              << "asy1 " << asy1 << ", " << params << " parameters, point " << i << ", entry " << q;
        reached += point_path[iu][0] != 0.0;
      }
      EXPECT_GT(reached, tch_points / 2) << params;
    }
  }
}

// In the single-precision modes the TCH pseudo-Voigt with axial divergence (code 7) goes by
// reflections through the ring of per-point sums in floats: the counts and the derivatives of
// every class are those of double precision to single precision, with and without the
// asymmetry, and no point takes the point path's quadrature.
TEST(ProfileCw, TchRingOfTheSinglePrecisionModesGivesThePointPathsSums) {
  auto& J = job::Current();
  tch_ring_cycle();
  std::vector<Tch_Row> got[2];
  unsigned long taken[2] = {};
  for (int pass : {0, 1}) {
    J.Control.Calc_Mode(1) = pass == 0 ? 0 : 10;
    const unsigned long before = Axial_Points_Taken(J);
    got[pass] = tch_ring_points(true);
    taken[pass] = Axial_Points_Taken(J) - before;
  }
  J.Control.Calc_Mode(1) = 0;
  EXPECT_GT(taken[0], 0UL);
  EXPECT_EQ(taken[1], 0UL);
  for (std::size_t q = 0; q <= tch_params; ++q) {
    double size = 0.0;
    for (int i = 1; i <= tch_points; ++i) size = std::max(size, std::abs(got[0][static_cast<std::size_t>(i)][q]));
    ASSERT_GT(size, 0.0) << "entry " << q;
    for (int i = 1; i <= tch_points; ++i)
      ASSERT_NEAR(got[1][static_cast<std::size_t>(i)][q], got[0][static_cast<std::size_t>(i)][q], 1e-4 * size)
          << "entry " << q << ", point " << i;
  }
}

// Gaussian peaks far apart: the points of their tails whose profile times A_f is 1e-10 or less
// give the profile parameters no factor in the single-precision modes as in the full mode.
TEST(ProfileCw, TchTailsOfTheSinglePrecisionModesGiveNoProfileFactors) {
  auto& J = job::Current();
  tch_ring_cycle(0.05, 10);
  for (int k = 1; k <= 10; ++k) J.Arrays.GAM(k, 1) = 0.0;
  std::vector<Tch_Row> got[2];
  for (int pass : {0, 1}) {
    J.Control.Calc_Mode(1) = pass == 0 ? 0 : 10;
    got[pass] = tch_ring_points(true);
  }
  J.Control.Calc_Mode(1) = 0;
  int tails = 0;
  for (int i = 1; i <= tch_points; ++i) {
    const Tch_Row& full = got[0][static_cast<std::size_t>(i)];
    const Tch_Row& sp = got[1][static_cast<std::size_t>(i)];
    if (full[0] == 0.0 || full[2] != 0.0) continue;  // not reached, or a profile factor
    ++tails;
    for (std::size_t q = 2; q <= 6; ++q) EXPECT_EQ(sp[q], 0.0) << "entry " << q << ", point " << i;
  }
  EXPECT_GT(tails, 10);
}

// Each reflection of a made-up cycle has an overlap slot of its own: its tangents as the
// reflection step leaves them.
void store_slot_tangents(int reflections) {
  auto& J = job::Current();
  for (int k = 1; k <= reflections; ++k) {
    const int s = Ring_Slot(J, k);
    J.Arrays.TANN(s) = std::tan(J.Arrays.REFS(k, 2, 1) * M_PI / 360.0);
    J.Arrays.TANN2(s) = std::tan(J.Arrays.REFS(k, 2, 1) * M_PI / 180.0);
    Store_Ring_Row(J, s);
  }
}

// A pattern of 3,000 points (10 to 130 degrees) with 1,800 broad reflections of TCH pseudo-Voigt
// with axial divergence, whose windows hold more points than the values kept may: a pass keeps
// no more than the bound after it, and the windows released and taken again in the next pass
// give the counts of the first to the last bit.
TEST(ProfileCw, AxialValuesKeptStayWithinTheirBound) {
  auto& J = job::Current();
  constexpr int points = 3000, reflections = 1800;
  cycle_testing::Made_Up_Cycle c;
  c.points = points;
  c.reflections = reflections;
  c.overlaps = 2024;
  c.code = 7;
  c.place = [](int k) { return std::pair{11.0 + 118.0 * (k - 1) / reflections, 1.5 + 0.5 * std::sin(k)}; };
  cycle_testing::made_up_cycle(c);
  store_slot_tangents(reflections);
  std::vector<double> first(points + 1), again(points + 1);
  const auto pass = [&J](std::vector<double>& counts) {
    const unsigned long before = Axial_Points_Taken(J);
    {
      const Profile_Pass profile_pass(J);
      for (int i = 1; i <= points; ++i) {
        cycle_testing::point_derivs(i);
        counts[static_cast<std::size_t>(i)] = J.Arrays.YC(i, 1);
      }
    }
    return Axial_Points_Taken(J) - before;
  };
  const unsigned long taken = pass(first);
  const std::size_t bound = Axial_Points_Bound(J);
  ASSERT_GT(taken, bound + bound / 4);
  EXPECT_LE(Axial_Points_Kept(J), bound);
  EXPECT_GT(Axial_Points_Kept(J), bound / 2);
  const unsigned long retaken = pass(again);
  EXPECT_LE(Axial_Points_Kept(J), bound);
  EXPECT_GT(retaken, 0UL);
  EXPECT_LT(retaken, taken);
  for (int i = 1; i <= points; ++i) ASSERT_EQ(again[static_cast<std::size_t>(i)], first[static_cast<std::size_t>(i)]) << i;
  EXPECT_GT(first[points / 2], 0.0);
}

// Reflections so broad that the windows in reach at a point hold more values than may be kept:
// the values kept never pass the bound, the windows that do not fit are taken a few points at a
// time without keeping them, each point once, and the counts and derivatives are those of a run
// whose bound holds every window, to the last bit.
TEST(ProfileCw, WindowsInReachPastTheBoundAreTakenWithoutKeepingThem) {
  auto& J = job::Current();
  constexpr int points = 1500, reflections = 600, params = 3;
  cycle_testing::Made_Up_Cycle c;
  c.points = points;
  c.reflections = reflections;
  c.overlaps = 700;
  c.params = params;
  c.code = 7;
  c.place = [](int k) { return std::pair{11.0 + 118.0 * (k - 1) / reflections, 9.0 + std::sin(k)}; };
  c.refined = [] {
    auto& Jr = job::Current();
    Jr.Control.Nref_Par = params;
    mark_refined(Block::Pattern, Slot_Zero, 1);
    mark_refined(Block::Phase, Slot_Scale, 2);
    mark_refined(Block::Phase, Slot_Shape1, 3);
  };
  cycle_testing::made_up_cycle(c);
  store_slot_tangents(reflections);
  using Row = std::array<double, params + 1>;
  const auto pass = [&J](std::vector<Row>& got, std::size_t& most_kept) {
    got.assign(points + 1, Row{});
    most_kept = 0;
    const Profile_Pass profile_pass(J);
    for (int i = 1; i <= points; ++i) {
      cycle_testing::point_derivs(i);
      Row& r = got[static_cast<std::size_t>(i)];
      r[0] = J.Arrays.YC(i, 1);
      for (int p = 1; p <= params; ++p) r[static_cast<std::size_t>(p)] = J.Arrays.DERIV(p);
      most_kept = std::max(most_kept, Axial_Points_Kept(J));
    }
  };
  std::vector<Row> bounded, whole;
  std::size_t most_bounded = 0, most_whole = 0;
  const unsigned long before = Axial_Points_Taken(J);
  pass(bounded, most_bounded);
  const unsigned long taken_bounded = Axial_Points_Taken(J) - before;
  EXPECT_GT(taken_bounded, static_cast<unsigned long>(points));  // the quadrature path was taken
  const std::size_t bound = Axial_Points_Bound(J);
  EXPECT_LE(most_bounded, bound);
  EXPECT_GT(most_bounded, bound / 2);
  // The same pass with a bound that holds every window (its values taken afresh).
  const int max_point = J.Run_Dimensions.MaxPOINT;
  J.Run_Dimensions.MaxPOINT = 1 << 22;
  J.Profile.axial_refls.clear();
  J.Profile.axial_points_kept = J.Profile.passing_points_kept = 0;
  J.Profile.axial_takings.clear();
  J.Profile.passing_takings.clear();
  const unsigned long before_whole = Axial_Points_Taken(J);
  pass(whole, most_whole);
  J.Run_Dimensions.MaxPOINT = max_point;
  ASSERT_GT(most_whole, bound + bound / 2);  // the windows in reach at once pass the small bound
  // The windows not kept take each of their points once, as those kept do.
  EXPECT_EQ(taken_bounded, Axial_Points_Taken(J) - before_whole);
  for (int i = 1; i <= points; ++i)
    for (std::size_t q = 0; q <= params; ++q)
      ASSERT_EQ(bounded[static_cast<std::size_t>(i)][q], whole[static_cast<std::size_t>(i)][q]) << "point " << i << ", entry " << q;
  EXPECT_GT(whole[points / 2][0], 0.0);
  // The passes take the reflections by the ring; the point path outside a pass, past the same
  // bound, gives the same counts and derivatives.
  J.Profile.axial_refls.clear();
  J.Profile.axial_points_kept = J.Profile.passing_points_kept = 0;
  J.Profile.axial_takings.clear();
  J.Profile.passing_takings.clear();
  for (int i = 1; i <= points; ++i) {
    cycle_testing::point_derivs(i);
    const Row& b = bounded[static_cast<std::size_t>(i)];
    ASSERT_EQ(J.Arrays.YC(i, 1), b[0]) << "point " << i;
    for (int p = 1; p <= params; ++p)
      ASSERT_EQ(J.Arrays.DERIV(p), b[static_cast<std::size_t>(p)]) << "point " << i << ", entry " << p;
  }
  EXPECT_LE(Axial_Points_Kept(J), bound);
}

// Within a profile pass each reflection's constants are taken at its first point and kept; the
// counts, derivatives and normal equations are those of the point-by-point calls outside a pass
// to the last bit, for every profile kind, with the asymmetry on the lower reflections.
TEST(ProfileCw, PassKeepsThePointByPointResults) {
  auto& J = job::Current();
  for (int code : {0, 4, 5, 6, 7, 11, 12}) {
    small_model(code);
    J.Control.AsyLim(1) = 30.0;
    J.Control.Phase_Pattern_Params.Value(1, Slot_Asy1, 1) = 0.05;
    if (code == 4) J.Control.Phase_Pattern_Params.Value(1, Slot_Shp1, 1) = 0.001;
    if (code == 6) J.Control.Phase_Pattern_Params.Value(1, Slot_Shape1, 1) = 1.5;
    if (code == 7 || code == 12) {
      J.Control.Phase_Pattern_Params.Value(1, Slot_Shp1, 1) = 0.02;
      J.Control.Phase_Pattern_Params.Value(1, Slot_Shp2, 1) = 0.03;
    }
    if (code == 11) J.Control.Phase_Pattern_Params.Value(1, Slot_URght + 2, 1) = 0.02;
    J.Control.Nref_Par = 5;
    mark_refined(Block::Pattern, Slot_Zero, 1);
    mark_refined(Block::Phase, Slot_Scale, 2);
    mark_refined(Block::Phase, Slot_W, 3);
    mark_refined(Block::Phase, Slot_Shape1, 4);
    mark_refined(Block::Phase, Slot_Asy1, 5);
    for (int j = 1; j <= 5; ++j) J.Arrays.VX(j) = 0.0;
    J.Arrays.RJAC.fill(0.0);
    calc_point(1);  // the pass of the cycle
    std::vector<double> yc(kNpts + 1);
    for (int i = 1; i <= kNpts; ++i) yc[static_cast<std::size_t>(i)] = J.Arrays.YC(i, 1);
    const ksx::Array<double, 2> rjac = J.Arrays.RJAC;
    const ksx::Array<double, 1> vx = J.Arrays.VX;
    // The derivatives of every point in a pass opened here, then outside one from the top down.
    std::vector<std::array<double, 5>> in_pass(kNpts + 1);
    {
      const Profile_Pass pass(job::Current());
      for (int i = 1; i <= kNpts; ++i) {
        cycle_testing::point_derivs(i);
        for (int j = 0; j < 5; ++j) in_pass[static_cast<std::size_t>(i)][j] = J.Arrays.DERIV(j + 1);
      }
    }
    for (int i = kNpts; i >= 1; --i) {
      cycle_testing::point_derivs(i);
      for (int j = 0; j < 5; ++j)
        ASSERT_EQ(J.Arrays.DERIV(j + 1), in_pass[static_cast<std::size_t>(i)][j]) << "code " << code << " point " << i;
    }
    // The normal equations and counts of the points taken one by one in the cycle's order.
    for (int j = 1; j <= 5; ++j) J.Arrays.VX(j) = 0.0;
    J.Arrays.RJAC.fill(0.0);
    int reached = 0;
    for (int i = 1; i <= kNpts; ++i) {
      cycle_testing::point_derivs(i);
      ASSERT_EQ(J.Arrays.YC(i, 1), yc[static_cast<std::size_t>(i)]) << "code " << code << " point " << i;
      reached += J.Arrays.YC(i, 1) != 0.0;
    }
    EXPECT_GT(reached, 100) << code;
    for (int a = 1; a <= 5; ++a) {
      EXPECT_EQ(J.Arrays.VX(a), vx(a)) << "code " << code;
      for (int b = a; b <= 5; ++b) EXPECT_EQ(J.Arrays.RJAC(a, b), rjac(a, b)) << "code " << code;
    }
  }
}

// A pass adds its points to the normal equations that the earlier patterns left: with the
// matrix and vector already filled, the pass (whose points reach the asymmetry only on the lower
// reflections, so that the non-zero derivatives change along the pattern) ends with the same
// sums to the last bit as the points added one by one outside a pass.
TEST(ProfileCw, PassAddsToTheNormalEquationsAsPointByPoint) {
  auto& J = job::Current();
  small_model(5);
  J.Control.AsyLim(1) = 30.0;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Asy1, 1) = 0.05;
  J.Control.Nref_Par = 5;
  mark_refined(Block::Pattern, Slot_Zero, 1);
  mark_refined(Block::Phase, Slot_Scale, 2);
  mark_refined(Block::Phase, Slot_W, 3);
  mark_refined(Block::Phase, Slot_Shape1, 4);
  mark_refined(Block::Phase, Slot_Asy1, 5);
  calc_point(1);  // reflections and constants of the model
  const auto prefill = [] {
    auto& current_job = job::Current();
    for (int a = 1; a <= 5; ++a) {
      current_job.Arrays.VX(a) = 0.3 * a;
      for (int b = a; b <= 5; ++b) current_job.Arrays.RJAC(a, b) = 1.0 + 0.1 * a + 0.01 * b;
    }
  };
  prefill();
  {
    const Profile_Pass pass(job::Current());
    for (int i = 1; i <= kNpts; ++i) cycle_testing::point_derivs(i);
  }
  const ksx::Array<double, 2> rjac = J.Arrays.RJAC;
  const ksx::Array<double, 1> vx = J.Arrays.VX;
  prefill();
  for (int i = 1; i <= kNpts; ++i) cycle_testing::point_derivs(i);
  for (int a = 1; a <= 5; ++a) {
    EXPECT_EQ(J.Arrays.VX(a), vx(a)) << a;
    EXPECT_NE(J.Arrays.VX(a), 0.3 * a) << a;
    for (int b = a; b <= 5; ++b) {
      EXPECT_EQ(J.Arrays.RJAC(a, b), rjac(a, b)) << a << " " << b;
      EXPECT_NE(J.Arrays.RJAC(a, b), 1.0 + 0.1 * a + 0.01 * b) << a << " " << b;
    }
  }
}

TEST(ProfileCw, WeightingFromTheCalculatedCounts) {
  auto& J = job::Current();
  small_model(5);
  calc_point(1);
  J.Control.Iwg(1) = 1;
  J.Control.Variance_Ratio(1) = 2.0;
  const int i = 141;
  J.Arrays.IWW(i, 1) = 1;
  J.Cycle.Refl_First(1) = J.Arrays.KR(i, 1) % J.Run_Dimensions.MaxREFLX;
  J.Cycle.Refl_Last(1) = J.Arrays.KR(i, 1) / J.Run_Dimensions.MaxREFLX % J.Run_Dimensions.MaxREFLX;
  Calc_Profile_CW(J, i, 1, J.Arrays.TXV(i, 1));
  EXPECT_NEAR(J.Arrays.VAR(i, 1), 2.0 * (J.Arrays.YC(i, 1) + J.Arrays.BK(i, 1)), 1e-9);
  // A zero integer weight leaves the point without weight instead of an infinite one.
  J.Arrays.IWW(i, 1) = 0;
  J.Control.Nref_Par = 1;
  J.Control.Phase_Pattern_Params.Num(1, Slot_Scale, 1) = 1;
  J.Arrays.VX(1) = 0.0;
  J.Arrays.RJAC.fill(0.0);
  Calc_Profile_CW(J, i, 1, J.Arrays.TXV(i, 1));
  EXPECT_EQ(J.Arrays.RJAC(1, 1), 0.0);
  // So does a variance of 0 under the plain weights (a zero count), instead of 1/0.
  J.Control.Iwg(1) = 0;
  J.Arrays.VAR(i, 1) = 0.0;
  Calc_Profile_CW(J, i, 1, J.Arrays.TXV(i, 1));
  EXPECT_EQ(J.Arrays.RJAC(1, 1), 0.0);
  EXPECT_EQ(J.Arrays.VX(1), 0.0);
}

TEST(ProfileCw, SingleReflectionRowsOfTheOtherModes) {
  auto& J = job::Current();
  // At a point reached by reflection 1 alone, the row that Calc_TCH_Derivs (and for code 12
  // Calc_Peak_Derivs) adds is the point's derivative row of the cycle.
  for (int code : {7, 12}) {
    axial_model(code);
    const int slots[] = {Slot_W, Slot_Zero, Slot_Cell, Slot_Shp1};
    const bool pat[] = {false, true, false, false};
    refine(4, slots, pat);
    const int i = 141;  // 17.80 degrees
    calc_point(i);
    ASSERT_EQ(J.Arrays.KR(i, 1), J.Run_Dimensions.MaxREFLX + 1);
    std::vector<double> row(5);
    for (int j = 1; j <= 4; ++j) row[static_cast<std::size_t>(j)] = J.Arrays.DERIV(j);
    const Profile_Context_Type& c = J.Cycle.Profile_Context;
    const double x2 = c.Delta * c.Delta / (c.Fwhm * c.Fwhm);
    const double om = Calc_Profile_Function(J, 1, code, x2, c.Two_Theta_Peak);
    const double u = om * J.Arrays.REFS(1, 3, 1) * J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1);
    J.Arrays.DERIV.fill(0.0);
    if (code == 7) {
      Calc_TCH_Derivs(J, 1, 1, Ring_Slot(job::Current(), 1), 0, u, om, 0.0, 0.0, 1.0, 0);
    } else {
      Calc_Peak_Derivs(J, 1, Ring_Slot(job::Current(), 1), 0, u, om, 0.0, 0.0, 0.0, 1.0);
    }
    for (int j = 1; j <= 4; ++j)
      EXPECT_NEAR(J.Arrays.DERIV(j), row[static_cast<std::size_t>(j)], 1e-9 * std::abs(row[static_cast<std::size_t>(j)]))
          << "code " << code << " parameter " << j;
    // An asymmetry factor carried by the multiplier scales the row with it: the factors divide
    // by the profile value alone.
    J.Arrays.DERIV.fill(0.0);
    if (code == 7) {
      Calc_TCH_Derivs(J, 1, 1, Ring_Slot(job::Current(), 1), 0, 0.5 * u, om, 0.0, 0.0, 0.5, 0);
    } else {
      Calc_Peak_Derivs(J, 1, Ring_Slot(job::Current(), 1), 0, 0.5 * u, om, 0.0, 0.0, 0.0, 0.5);
    }
    for (int j = 1; j <= 3; ++j)
      EXPECT_NEAR(J.Arrays.DERIV(j), 0.5 * row[static_cast<std::size_t>(j)],
                  1e-9 * std::abs(row[static_cast<std::size_t>(j)]))
          << "code " << code << " parameter " << j << " with A_f 0.5";
    // A profile value times asymmetry factor of 1e-10 or less gives the profile parameters no
    // factor; just above it they have theirs.
    for (const double p : {0.8e-10, 4.0e-10}) {
      J.Arrays.DERIV.fill(0.0);
      if (code == 7) {
        Calc_TCH_Derivs(J, 1, 1, Ring_Slot(job::Current(), 1), 0, u, p, 0.0, 0.0, 0.5, 0);
      } else {
        Calc_Peak_Derivs(J, 1, Ring_Slot(job::Current(), 1), 0, u, p, 0.0, 0.0, 0.0, 0.5);
      }
      for (int j = 1; j <= 4; ++j) {
        if (p * 0.5 <= 1.0e-10) {
          EXPECT_EQ(J.Arrays.DERIV(j), 0.0) << "code " << code << " parameter " << j;
        } else if (row[static_cast<std::size_t>(j)] != 0.0) {
          EXPECT_NE(J.Arrays.DERIV(j), 0.0) << "code " << code << " parameter " << j;
        }
      }
    }
  }
}

}  // namespace
