// Time-of-flight and energy-dispersive patterns through the cycle's routines: derivatives of the
// calculated counts with respect to every profile-parameter class against central differences,
// and the area and centroid of the time-of-flight peaks against direct sums over the pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/background.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/other_data_kinds.h"
#include "tavrel/cycle/overlaps.h"
#include "tavrel/cycle/phase_rfactors.h"
#include "tavrel/cycle/profile_tof.h"
#include "tavrel/refine_lsq.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/cycle/tests/cycle_model.h"
#include "tavrel/cycle/tests/cycle_test_support.h"
#include "tavrel/cycle/tof_ed_rows.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reflections/intensity_corrections.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/tests/test_support.h"

using namespace tavrel;
using tavrel::cycle_testing::Block;
using tavrel::cycle_testing::mark_refined;
namespace ts = tavrel::tof_slots;

namespace {

// A cubic phase (a = 4 A) with four reflections of set intensities (110, 111, 200, 210) on one
// time-of-flight pattern of 8000 to 15000 us (Dtt1 5000 us/A) or one energy-dispersive pattern
// of 18 to 40 keV (Dtt1 60 keV A); nothing refined.
void tof_ed_model(int uni, int code) {
  auto& J = job::Current();
  cycle_testing::Pattern_Model m;
  m.dims = {2500, 20, 40, 20};
  if (uni == 1) {
    m.points = 1751, m.thmin = 8000.0, m.step = 4.0;
  } else {
    m.points = 2201, m.thmin = 18.0, m.step = 0.01;
  }
  m.code = code;
  m.wdt = 15.0;
  cycle_testing::one_pattern_model(m);
  J.Control.Uni(1) = uni;
  J.Control.Npr(1) = code;
  J.Control.Bkpos(1) = uni == 1 ? 11000.0 : 30.0;
  J.Control.Ymax(1) = 1.0e9;
  J.Control.Nba(1) = 0;
  auto& V = J.Control.Phase_Pattern_Params.Value;
  auto& G = J.Control.Pattern_Params.Value;
  V(1, Slot_Scale, 1) = 2.0;
  for (int s = 0; s < 3; ++s) V(1, Slot_Cell + s, 1) = 1.0 / 16.0;
  if (uni == 1) {
    G(Slot_Zero, 1) = 5.0;
    G(ts::Dtt1, 1) = 5000.0;
    G(ts::Dtt2, 1) = -2.0;
    G(Slot_Lambda, 1) = 2.0 * std::sin(75.0 * M_PI / 180.0);
    V(1, ts::Sig0, 1) = 20.0;
    V(1, ts::Sig1, 1) = 30.0;
    V(1, ts::Sig2, 1) = 2.0;
    V(1, ts::Gam0, 1) = 2.0;
    V(1, ts::Gam1, 1) = 4.0;
    V(1, ts::Gam2, 1) = 0.5;
    if (code == 9) {
      V(1, ts::Alpha0, 1) = 0.02, V(1, ts::Alpha1, 1) = 0.06;
      V(1, ts::Beta0, 1) = 0.02, V(1, ts::Beta1, 1) = 0.1;
    } else if (code == 13) {
      V(1, ts::Alpha0, 1) = 5.0, V(1, ts::Alpha1, 1) = 3.0;
      V(1, ts::Beta0, 1) = 40.0, V(1, ts::Beta1, 1) = 20.0;
    } else if (code == 10) {
      G(ts::Zerot, 1) = -3.0, G(ts::Dtt1t, 1) = 4990.0, G(ts::Dtt2t, 1) = 20.0;
      G(ts::Xcross, 1) = 0.45, G(ts::Width, 1) = 8.0;
      V(1, ts::Alpha0, 1) = 18.0, V(1, ts::Alpha1, 1) = 2.0;
      V(1, ts::Beta0, 1) = 30.0, V(1, ts::Beta1, 1) = 3.0;
      V(1, ts::Alph0t, 1) = 25.0, V(1, ts::Alph1t, 1) = 4.0;
      V(1, ts::Beta0t, 1) = 40.0, V(1, ts::Beta1t, 1) = 5.0;
    }
  } else {
    G(Slot_Zero, 1) = 0.03;
    G(ts::Dtt1, 1) = 60.0;
    G(ts::Dtt2, 1) = 0.2;
    V(1, Slot_U, 1) = 1.0e-4;
    V(1, Slot_V, 1) = 1.0e-3;
    V(1, Slot_W, 1) = 0.01;
    V(1, Slot_PX, 1) = code == 7 ? 0.004 : 0.01;
    V(1, Slot_PY, 1) = code == 7 ? 0.05 : 0.0;
    V(1, Slot_Shape1, 1) = 0.2;
  }
  const int hkl[4][3] = {{1, 1, 0}, {1, 1, 1}, {2, 0, 0}, {2, 1, 0}};
  for (int k = 1; k <= 4; ++k) {
    J.Arrays.IREFS(k, 1) = Pack_Refl_Code(hkl[k - 1][0], hkl[k - 1][1], hkl[k - 1][2], 1, 1);
    J.Arrays.FF(k, 1) = 1000.0 * k;
    J.Arrays.REFS(k, 3, 1) = 1.0;
  }
  J.Control.Phase_Refl_Count(1, 1) = 4;
  J.Control.Pattern_Params.Value(Slot_Background + 1, 1) = 50.0;
  J.Control.Pattern_Params.Value(Slot_Background + 2, 1) = 5.0;
}

// The cycle's pass over pattern 1 for the model as it stands.
void calc_pattern() {
  auto& J = job::Current();
  // The model's intensity factors as it sets them: the derivatives of a cycle take them as
  // fixed (between cycles they follow the cell), and so does every value computed here.
  Forget_Held_LP(job::Current());
  Set_Background_Flags(J, 1);
  bool g = false, l = false;
  for (int k = 1; k <= 4; ++k) {
    if (J.Control.Uni(1) == 1) Calc_Refl_TOF(J, k, 1, g, l);
    else Calc_Refl_ED(J, k, 1, g, l);
  }
  Order_Overlaps(J, 1, J.Control.NPTS(1));
  Refresh_Background(J, 1);
  bool ng = false, nl = false;
  Calc_Pattern_CW(J, 1, ng, nl);
}

double calc_point(int i) try {
  auto& J = job::Current();
  calc_pattern();
  const long long kr = J.Arrays.KR(i, 1);
  J.Cycle.Refl_First(1) = kr % J.Run_Dimensions.MaxREFLX;
  J.Cycle.Refl_Last(1) = kr / J.Run_Dimensions.MaxREFLX % J.Run_Dimensions.MaxREFLX;
  if (J.Control.Uni(1) == 1) Calc_Profile_TOF(J, i, 1, J.Arrays.TXV(i, 1));
  else Calc_Profile_ED(J, i, 1, J.Arrays.TXV(i, 1));
  return J.Arrays.YC(i, 1) + J.Arrays.BK(i, 1);
} catch (const Program_Stop& s) {
  ADD_FAILURE() << "stop: " << s.Text;
  return 0.0;
}

struct Deriv_Case {
  std::string name;
  int uni = 1, code = 9;
  bool pattern_block = false;
  std::vector<int> slots;
  double step = 0.0;
  std::vector<std::pair<int, double>> extra = {};  // further phase slot values
  std::vector<std::pair<int, double>> extra_pattern = {};
  double tol = 1e-5;  // relative to the largest derivative of the case
  bool strain = false;  // cubic strain (Str 1, m3m: slots 18 and 19 at 0.7 and 0.4), LorStr 0.3
  bool special = false;  // reflection 200 special: its own sigma^2, gamma and shift at slots 300..302
};

// Widths and rates that do not change with d: a cell coefficient then moves the peak only, as
// the cell rows of the derivative table hold (the widths' change with d is not part of them).
const std::vector<std::pair<int, double>> kFixedTof = {
    {ts::Sig1, 0.0}, {ts::Sig2, 0.0}, {ts::Sig0, 150.0}, {ts::Gam1, 0.0}, {ts::Gam2, 0.0},
    {ts::Gam0, 8.0}, {ts::Alpha1, 0.0}, {ts::Alpha0, 0.05}, {ts::Beta1, 0.0}};
const std::vector<std::pair<int, double>> kFixedEd = {{Slot_U, 0.0}, {Slot_V, 0.0}, {Slot_PX, 0.0}};
class TofEdDerivatives : public ::testing::TestWithParam<Deriv_Case> {};

TEST_P(TofEdDerivatives, AgreeWithCentralDifferences) {
  auto& J = job::Current();
  const Deriv_Case& c = GetParam();
  tof_ed_model(c.uni, c.code);
  for (const auto& [slot, v] : c.extra) J.Control.Phase_Pattern_Params.Value(1, slot, 1) = v;
  for (const auto& [slot, v] : c.extra_pattern) J.Control.Pattern_Params.Value(slot, 1) = v;
  if (c.strain) {
    J.Control.Phase_Flags(1).Str = 1;
    J.Control.Phase_Flags(1).Strain_Model = 14;
    J.Control.Phase_Flags(1).Laue = 14;
    J.Reader.Dtt1_Total(1) = J.Control.Pattern_Params.Value(ts::Dtt1, 1);
    J.Control.Phase_Pattern_Params.Value(1, Slot_Strain_First, 1) = 0.7;
    J.Control.Phase_Pattern_Params.Value(1, Slot_Strain_First + 1, 1) = 0.4;
    J.Control.Phase_Pattern_Params.Value(1, Slot_LorStr, 1) = 0.3;
  }
  if (c.special) {
    J.Arrays.SPEC_REF(3, 1) = 1;
    J.Arrays.ICOD(3, 1) = 300;
    J.Control.Phase_Pattern_Params.Value(1, 300, 1) = 50.0;
    J.Control.Phase_Pattern_Params.Value(1, 301, 1) = 2.0;
    J.Control.Phase_Pattern_Params.Value(1, 302, 1) = 3.0;
  }
  J.Control.Nref_Par = 1;
  J.Arrays.NAMPAR(1) = c.name;
  for (int s : c.slots) mark_refined(c.pattern_block ? Block::Pattern : Block::Phase, s, 1);
  const auto shift = [&](double d) {
    auto& current_job = job::Current();
    for (int s : c.slots) {
      if (c.pattern_block) current_job.Control.Pattern_Params.Value(s, 1) += d;
      else current_job.Control.Phase_Pattern_Params.Value(1, s, 1) += d;
    }
  };
  // Points around the 200 and 111 peaks: centre, flanks and the decaying tail.
  calc_pattern();
  std::vector<int> points;
  for (int k : {2, 3}) {
    const double P = c.uni == 1 ? (c.code == 10 ? J.Arrays.REFS(k, 2, 1)
                                                : J.Control.Pattern_Params.Value(Slot_Zero, 1) + J.Arrays.REFS(k, 2, 1) +
                                                      J.Control.Pattern_Params.Value(ts::Dtt2, 1) * J.Arrays.REFS(k, 4, 1) * J.Arrays.REFS(k, 4, 1))
                                : J.Control.Pattern_Params.Value(Slot_Zero, 1) + J.Arrays.REFS(k, 2, 1) +
                                      J.Control.Pattern_Params.Value(ts::Dtt2, 1) / (J.Arrays.REFS(k, 4, 1) * J.Arrays.REFS(k, 4, 1));
    const double H = J.Arrays.REFS(k, 1, 1);
    for (double f : {-1.5, -0.6, -0.2, 0.0, 0.3, 0.8, 2.0, 4.0}) {
      const int i = static_cast<int>(std::lround((P + f * H - J.Control.Thmin(1)) / J.Control.Step(1))) + 1;
      if (i >= 1 && i <= J.Control.NPTS(1)) points.push_back(i);
    }
  }
  std::vector<double> analytic, numeric;
  double largest = 0.0;
  for (int i : points) {
    calc_point(i);
    analytic.push_back(J.Arrays.DERIV(1));
    shift(c.step);
    const double up = calc_point(i);
    shift(-2.0 * c.step);
    const double down = calc_point(i);
    shift(c.step);
    numeric.push_back((up - down) / (2.0 * c.step));
    largest = std::max(largest, std::abs(numeric.back()));
  }
  ASSERT_GT(largest, 0.0) << c.name << ": the parameter changes nothing";
  for (std::size_t q = 0; q < points.size(); ++q)
    EXPECT_NEAR(analytic[q], numeric[q], c.tol * largest)
        << c.name << " at x " << J.Arrays.TXV(points[q], 1) << " (largest " << largest << ")";
}

Deriv_Case tof(std::string name, int code, bool pattern, std::vector<int> slots, double step,
               std::vector<std::pair<int, double>> extra = {},
               std::vector<std::pair<int, double>> extra_pattern = {}) {
  return {std::move(name), 1, code, pattern, std::move(slots), step, std::move(extra), std::move(extra_pattern)};
}
Deriv_Case ed(std::string name, int code, bool pattern, std::vector<int> slots, double step,
              std::vector<std::pair<int, double>> extra = {}) {
  return {std::move(name), 2, code, pattern, std::move(slots), step, std::move(extra), {}};
}
Deriv_Case special(Deriv_Case c) {
  c.special = true;
  return c;
}
Deriv_Case strained(Deriv_Case c) {
  c.strain = true;
  return c;
}
// The Ikeda-Carpenter shape is a second difference of exponential terms that keeps about 1/400
// of their size, so the error of the erfc fit (1.2e-7) shows in its slopes at some 1e-4.
Deriv_Case ikeda(Deriv_Case c) {
  c.tol = 1e-3;
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    EveryClass, TofEdDerivatives,
    ::testing::Values(
        tof("scale_b2b", 9, false, {Slot_Scale}, 1e-4),
        tof("zero_b2b", 9, true, {Slot_Zero}, 1e-2),
        tof("dtt1_b2b", 9, true, {ts::Dtt1}, 1e-3),
        tof("dtt2_b2b", 9, true, {ts::Dtt2}, 1e-3),
        tof("cell_b2b", 9, false, {6, 7, 8}, 1e-8, kFixedTof),
        tof("sig0_b2b", 9, false, {ts::Sig0}, 1e-2),
        tof("sig1_b2b", 9, false, {ts::Sig1}, 1e-2),
        tof("sig2_b2b", 9, false, {ts::Sig2}, 1e-3),
        tof("gsize_b2b", 9, false, {Slot_GauSiz}, 1e-3),
        tof("gam0_b2b", 9, false, {ts::Gam0}, 1e-3),
        tof("gam1_b2b", 9, false, {ts::Gam1}, 1e-3),
        tof("gam2_b2b", 9, false, {ts::Gam2}, 1e-3),
        tof("lstr_b2b", 9, false, {ts::LStr}, 1e-3),
        tof("alpha0_b2b", 9, false, {ts::Alpha0}, 1e-5),
        tof("alpha1_b2b", 9, false, {ts::Alpha1}, 1e-5),
        tof("beta0_b2b", 9, false, {ts::Beta0}, 1e-5),
        tof("beta1_b2b", 9, false, {ts::Beta1}, 1e-5),
        tof("gaussian_only_b2b", 9, false, {ts::Sig1}, 1e-2,
            {{ts::Gam0, 0.0}, {ts::Gam1, 0.0}, {ts::Gam2, 0.0}}),
        tof("background_b2b", 9, true, {Slot_Background + 1}, 1e-2),
        tof("inverse_power_b2b", 9, true, {Slot_Background + 10}, 1e3),
        tof("inverse_cube_b2b", 9, true, {Slot_Background + 12}, 1e11),
        special(tof("special_sigma2_b2b", 9, false, {300}, 1e-2)),
        special(tof("special_gamma_b2b", 9, false, {301}, 1e-3)),
        special(tof("special_shift_b2b", 9, false, {302}, 1e-2)),
        special(tof("special_shift_tch", 7, false, {302}, 1e-2)),
        strained(tof("strain_b2b", 9, false, {Slot_Strain_First}, 1e-4)),
        strained(tof("lorstr_b2b", 9, false, {Slot_LorStr}, 1e-5)),
        strained(ed("strain_ed_tch", 7, false, {Slot_Strain_First}, 1e-4)),
        strained(ed("lorstr_ed_tch", 7, false, {Slot_LorStr}, 1e-5)),
        strained(ed("strain_ed_pv", 5, false, {Slot_Strain_First}, 1e-4)),
        ikeda(tof("zero_ikeda", 13, true, {Slot_Zero}, 1e-2)),
        ikeda(tof("dtt1_ikeda", 13, true, {ts::Dtt1}, 1e-3)),
        ikeda(tof("sig1_ikeda", 13, false, {ts::Sig1}, 1e-2)),
        ikeda(tof("gam1_ikeda", 13, false, {ts::Gam1}, 1e-3)),
        ikeda(tof("alpha0_ikeda", 13, false, {ts::Alpha0}, 1e-3)),
        ikeda(tof("alpha1_ikeda", 13, false, {ts::Alpha1}, 1e-3)),
        ikeda(tof("beta0_ikeda", 13, false, {ts::Beta0}, 1e-2)),
        ikeda(tof("kappa_ikeda", 13, false, {ts::Beta1}, 1e-2)),
        tof("zero_cross", 10, true, {Slot_Zero}, 1e-2),
        tof("dtt1_cross", 10, true, {ts::Dtt1}, 1e-3),
        tof("zerot_cross", 10, true, {ts::Zerot}, 1e-2),
        tof("dtt1t_cross", 10, true, {ts::Dtt1t}, 1e-3),
        tof("dtt2t_cross", 10, true, {ts::Dtt2t}, 1e-2),
        tof("xcross_cross", 10, true, {ts::Xcross}, 1e-6),
        tof("width_cross", 10, true, {ts::Width}, 1e-4),
        tof("cell_cross", 10, false, {6, 7, 8}, 1e-8,
            {{ts::Sig1, 0.0}, {ts::Sig2, 0.0}, {ts::Sig0, 150.0}, {ts::Gam1, 0.0}, {ts::Gam2, 0.0},
             {ts::Gam0, 8.0}, {ts::Alpha0, 20.0}, {ts::Alph0t, 20.0}, {ts::Alpha1, 0.0},
             {ts::Alph1t, 0.0}, {ts::Beta0, 35.0}, {ts::Beta0t, 35.0}, {ts::Beta1, 0.0},
             {ts::Beta1t, 0.0}}),
        tof("alpha0_cross", 10, false, {ts::Alpha0}, 1e-3),
        tof("alpha1_cross", 10, false, {ts::Alpha1}, 1e-3),
        tof("alph0t_cross", 10, false, {ts::Alph0t}, 1e-3),
        tof("alph1t_cross", 10, false, {ts::Alph1t}, 1e-3),
        tof("beta0_cross", 10, false, {ts::Beta0}, 1e-3),
        tof("beta1_cross", 10, false, {ts::Beta1}, 1e-3),
        tof("beta0t_cross", 10, false, {ts::Beta0t}, 1e-3),
        tof("beta1t_cross", 10, false, {ts::Beta1t}, 1e-3),
        tof("sig1_cross", 10, false, {ts::Sig1}, 1e-2),
        tof("zero_tch", 7, true, {Slot_Zero}, 1e-2),
        tof("dtt2_tch", 7, true, {ts::Dtt2}, 1e-3),
        tof("cell_tch", 7, false, {6, 7, 8}, 1e-8, kFixedTof),
        tof("sig1_tch", 7, false, {ts::Sig1}, 1e-2),
        tof("gam1_tch", 7, false, {ts::Gam1}, 1e-3),
        ed("scale_ed_tch", 7, false, {Slot_Scale}, 1e-4),
        ed("zero_ed_tch", 7, true, {Slot_Zero}, 1e-5),
        ed("dtt1_ed_tch", 7, true, {ts::Dtt1}, 1e-5),
        ed("dtt1_ed_pv", 5, true, {ts::Dtt1}, 1e-5),
        ed("dtt2_ed_tch", 7, true, {ts::Dtt2}, 1e-5),
        ed("cell_ed_tch", 7, false, {6, 7, 8}, 1e-8, kFixedEd),
        ed("U_ed_tch", 7, false, {Slot_U}, 1e-7),
        ed("V_ed_tch", 7, false, {Slot_V}, 1e-6),
        ed("W_ed_tch", 7, false, {Slot_W}, 1e-5),
        ed("GSize_ed_tch", 7, false, {Slot_GauSiz}, 1e-5),
        ed("X_ed_tch", 7, false, {Slot_PX}, 1e-6),
        ed("Y_ed_tch", 7, false, {Slot_PY}, 1e-5),
        ed("zero_ed_pv", 5, true, {Slot_Zero}, 1e-5),
        ed("cell_ed_pv", 5, false, {6, 7, 8}, 1e-8, kFixedEd),
        ed("U_ed_pv", 5, false, {Slot_U}, 1e-7),
        ed("W_ed_pv", 5, false, {Slot_W}, 1e-5),
        ed("eta_ed_pv", 5, false, {Slot_Shape1}, 1e-5),
        ed("eta_slope_ed_pv", 5, false, {Slot_PX}, 1e-7),
        ed("W_ed_gauss", 0, false, {Slot_W}, 1e-5),
        ed("zero_ed_gauss", 0, true, {Slot_Zero}, 1e-5),
        ed("background_ed", 5, true, {Slot_Background + 2}, 1e-3),
        ed("inverse_power_ed", 5, true, {Slot_Background + 11}, 10.0)),
    [](const auto& case_info) { return case_info.param.name; });

}  // namespace

namespace {

// One reflection (200) without Lorentzian width: the sum of the calculated counts over the
// pattern is the reflection's integrated intensity (unit area of the peak shape), and their
// centroid lies where the moments of the shape put it: 1/beta - 1/alpha after the time of
// flight for back-to-back exponentials, 3/alpha + R/beta for the Ikeda-Carpenter pulse.
TEST(TofPeaks, UnitAreaAndCentroidOverThePattern) {
  auto& J = job::Current();
  for (int code : {9, 13}) {
    SCOPED_TRACE(code);
    tof_ed_model(1, code);
    J.Control.Phase_Refl_Count(1, 1) = 1;
    J.Arrays.IREFS(1, 1) = Pack_Refl_Code(2, 0, 0, 1, 1);
    J.Arrays.FF(1, 1) = 5000.0;
    auto& V = J.Control.Phase_Pattern_Params.Value;
    V(1, ts::Sig0, 1) = 400.0;
    V(1, ts::Sig1, 1) = V(1, ts::Sig2, 1) = 0.0;
    V(1, ts::Gam0, 1) = V(1, ts::Gam1, 1) = V(1, ts::Gam2, 1) = 0.0;
    if (code == 9) {
      V(1, ts::Alpha0, 1) = 0.05, V(1, ts::Alpha1, 1) = 0.0;
      V(1, ts::Beta0, 1) = 0.025, V(1, ts::Beta1, 1) = 0.0;
    }
    J.Control.Pattern_Params.Value(Slot_Background + 1, 1) = 0.0;
    J.Control.Pattern_Params.Value(Slot_Background + 2, 1) = 0.0;
    calc_pattern();
    double area = 0.0, first = 0.0;
    for (int i = 1; i <= J.Control.NPTS(1); ++i) {
      area += J.Arrays.YC(i, 1) * J.Control.Step(1);
      first += J.Arrays.YC(i, 1) * J.Arrays.TXV(i, 1) * J.Control.Step(1);
    }
    const double d = 2.0, T = 5.0 + 5000.0 * d - 2.0 * d * d;
    const double expected_area = J.Arrays.FF(1, 1) * J.Arrays.CORR(1, 1) * 2.0;  // scale 2, L 1
    EXPECT_NEAR(area / expected_area, 1.0, 1e-4);
    const double alpha = J.Arrays.REFS(1, 5, 1), beta = J.Arrays.REFS(1, 6, 1);
    double shift = 0.0;
    if (code == 9) {
      EXPECT_DOUBLE_EQ(alpha, 0.05);
      shift = 1.0 / beta - 1.0 / alpha;
    } else {
      const double lambda = 2.0 * std::sin(75.0 * M_PI / 180.0) * d;
      EXPECT_NEAR(alpha, 1.0 / (5.0 + 3.0 * lambda), 1e-12);
      const double R = std::exp(-81.799 / (20.0 * lambda * lambda));
      shift = 3.0 / alpha + R / beta;
    }
    EXPECT_NEAR(first / area - T, shift, code == 9 ? 1e-3 * std::abs(shift) : 1e-2 * shift);
  }
}

}  // namespace

namespace {

// A profile code without a peak shape of the data kind stops the run with a message that names
// the code and the phase, instead of a pattern without peaks.
// The points a time-of-flight reflection reaches: Wdt times its width and its exponential tail
// (2 ln 2 over the rise rate below the peak, over the decay rate above) for codes 9 and 13, the
// width alone for code 7 and for energy-dispersive peaks. The reflection lowest in x (210 in
// time of flight, 110 in energy) gives the first point with reflections and its own last one.
TEST(TofEdProfiles, WindowsTakeTheExponentialTails) {
  auto& J = job::Current();
  for (const auto& [uni, code] : {std::pair{1, 9}, {1, 13}, {1, 7}, {2, 5}}) {
    SCOPED_TRACE(std::to_string(uni) + " " + std::to_string(code));
    tof_ed_model(uni, code);
    calc_pattern();
    const int R = J.Run_Dimensions.MaxREFLX, n = J.Control.NPTS(1), k = uni == 1 ? 4 : 1;
    const double P = Tof_Ed_Peak_Position(J, k, 1), W = J.Control.Wdt(1), H = J.Arrays.REFS(k, 1, 1);
    const double alpha = J.Arrays.REFS(k, 5, 1), beta = J.Arrays.REFS(k, 6, 1);
    const bool tails = uni == 1 && code != 7;
    if (tails) {
      ASSERT_GT(alpha * beta, 0.0);
    }
    const double lo = P - W * (H + (tails ? 1.3862944 / alpha : 0.0));
    const double hi = P + W * (H + (tails ? 1.3862944 / beta : 0.0));
    const auto index = [&](double v) {
      return std::clamp(static_cast<int>(std::floor((v - J.Control.Thmin(1)) / J.Control.Step(1) + 1.5)), 1, n);
    };
    int first = 0, last = 0;
    for (int i = 1; i <= n; ++i) {
      const long long kr = J.Arrays.KR(i, 1);
      if (kr == 0 || kr == R) continue;
      if (first == 0) first = i;
      if (kr % R <= k && k <= (kr / R) % R) last = i;
    }
    EXPECT_EQ(first, index(lo));
    // Reflection 1 also reaches the point after its own window, the lowest point whose range
    // would start at a later reflection: that range starts at the first reflection.
    EXPECT_EQ(last, index(hi) + (k == 1 ? 1 : 0));
  }
}

TEST(TofEdProfiles, CodesWithoutAShapeOfTheDataKindStop) {
  struct Case {
    int uni, code;
    const char* text;
  };
  for (const Case& c : {Case{1, 5, "time-of-flight"}, Case{1, 12, "time-of-flight"}, Case{2, 9, "energy-dispersive"},
                        Case{2, 4, "energy-dispersive"}}) {
    SCOPED_TRACE(c.code);
    tof_ed_model(c.uni, c.code);
    bool g = false, l = false;
    try {
      if (c.uni == 1) Calc_Refl_TOF(job::Current(), 1, 1, g, l);
      else Calc_Refl_ED(job::Current(), 1, 1, g, l);
      ADD_FAILURE() << "no stop";
    } catch (const Program_Stop& s) {
      EXPECT_NE(s.Text.find("Profile function" + std::string(c.code < 10 ? "  " : " ") + std::to_string(c.code) +
                            " of phase  1 has no " + c.text),
                std::string::npos)
          << s.Text;
    }
  }
}

}  // namespace

namespace {

// A calculation-only pattern (Job 2) stores the counts and leaves the derivative row and the
// normal equations alone; a point that no reflection reaches gets no Bragg count, the
// background derivatives only, and adds the residual Y - background to the normal equations.
// The agreement factors of a phase in a time-of-flight or energy pattern are reported as in a
// 2theta pattern: the Bragg R and RF factors, or for a magnetic phase the magnetic R-factor
// alone.
TEST(TofEdProfiles, MagneticPhaseReportsItsMagneticRFactor) {
  auto& J = job::Current();
  for (int uni : {1, 2}) {
    for (const int jbt : {0, 1}) {
      SCOPED_TRACE(std::to_string(uni) + " Jbt " + std::to_string(jbt));
      tof_ed_model(uni, uni == 1 ? 9 : 7);
      calc_pattern();
      for (int i = 1; i <= J.Control.NPTS(1); ++i) J.Arrays.Y(i, 1) = J.Arrays.YC(i, 1) + J.Arrays.BK(i, 1);
      J.Control.Phase_Flags(1).Jbt = jbt;
      tavrel::testing::Captured_Console console;
      Calc_Phase_Rfactors(J, 0, 0);
      bool magnetic = false, bragg = false;
      for (const auto& line : console.lines) {
        magnetic = magnetic || line.find("Magnetic R-factor:") != std::string::npos;
        bragg = bragg || line.find("Bragg R-factor:") != std::string::npos;
      }
      EXPECT_EQ(magnetic, jbt == 1);
      EXPECT_EQ(bragg, jbt != 1);
    }
  }
}

// The joined thermal and epithermal position of code 10 is complete and takes no per-reflection
// time-of-flight shift of the resolution file; codes 9, 13 and 7 add it.
TEST(TofEdProfiles, PerReflectionShiftOnlyOutsideTheJoinedSpectra) {
  auto& J = job::Current();
  for (const int code : {10, 9}) {
    SCOPED_TRACE(code);
    tof_ed_model(1, code);
    bool g = false, l = false;
    J.Arrays.SL_I(2, 1) = 0.0;
    Calc_Refl_TOF(J, 2, 1, g, l);
    const double plain = J.Arrays.REFS(2, 2, 1);
    J.Arrays.SL_I(2, 1) = 7.0;
    Calc_Refl_TOF(J, 2, 1, g, l);
    EXPECT_DOUBLE_EQ(J.Arrays.REFS(2, 2, 1), code == 10 ? plain : plain + 7.0);
    J.Arrays.SL_I(2, 1) = 0.0;
  }
}

TEST(TofEdProfiles, CalculationOnlyPatternsAndPointsWithoutReflections) {
  auto& J = job::Current();
  for (int uni : {1, 2}) {
    SCOPED_TRACE(uni);
    tof_ed_model(uni, uni == 1 ? 9 : 7);
    J.Control.Nref_Par = 2;
    mark_refined(Block::Phase, Slot_Scale, 1);
    mark_refined(Block::Pattern, Slot_Background + 1, 2);
    J.Control.Wdt(1) = 4.0;
    calc_pattern();
    // A point that no reflection reaches.
    int i = 1;
    while (i < J.Control.NPTS(1) && J.Arrays.KR(i, 1) % J.Run_Dimensions.MaxREFLX != 0) ++i;
    ASSERT_EQ(J.Arrays.KR(i, 1) % J.Run_Dimensions.MaxREFLX, 0);
    J.Arrays.RJAC.fill(0.0);
    J.Arrays.VX.fill(0.0);
    J.Cycle.Refl_First(1) = J.Cycle.Refl_Last(1) = 0;
    if (uni == 1) Calc_Profile_TOF(J, i, 1, J.Arrays.TXV(i, 1));
    else Calc_Profile_ED(J, i, 1, J.Arrays.TXV(i, 1));
    EXPECT_EQ(J.Arrays.YC(i, 1), 0.0);
    EXPECT_EQ(J.Arrays.DERIV(1), 0.0);
    EXPECT_EQ(J.Arrays.DERIV(2), 1.0);  // d background / d B0
    const double r = J.Arrays.Y(i, 1) - J.Arrays.BK(i, 1);
    EXPECT_NEAR(J.Arrays.VX(2), r / J.Arrays.VAR(i, 1), 1e-12 * std::abs(r));
    EXPECT_NEAR(J.Arrays.RJAC(2, 2), 1.0 / J.Arrays.VAR(i, 1), 1e-15);

    // Job 2 at a peak point.
    J.Control.Job(1) = 2;
    calc_pattern();
    int peak = 1;
    for (int j = 1; j <= J.Control.NPTS(1); ++j)
      if (J.Arrays.YC(j, 1) > J.Arrays.YC(peak, 1)) peak = j;
    const long long kr = J.Arrays.KR(peak, 1);
    J.Cycle.Refl_First(1) = kr % J.Run_Dimensions.MaxREFLX;
    J.Cycle.Refl_Last(1) = kr / J.Run_Dimensions.MaxREFLX % J.Run_Dimensions.MaxREFLX;
    J.Arrays.RJAC.fill(0.0);
    J.Arrays.VX.fill(0.0);
    const double before = J.Arrays.YC(peak, 1);
    J.Arrays.YC(peak, 1) = -1.0;
    if (uni == 1) Calc_Profile_TOF(J, peak, 1, J.Arrays.TXV(peak, 1));
    else Calc_Profile_ED(J, peak, 1, J.Arrays.TXV(peak, 1));
    EXPECT_DOUBLE_EQ(J.Arrays.YC(peak, 1), before);
    EXPECT_GT(before, 10.0);
    EXPECT_EQ(J.Arrays.DERIV(1), 0.0);
    EXPECT_EQ(J.Arrays.DERIV(2), 0.0);
    EXPECT_EQ(J.Arrays.VX(1), 0.0);
    EXPECT_EQ(J.Arrays.RJAC(1, 1), 0.0);
  }
}

}  // namespace

namespace {

// Energy-dispersive reflection 110 alone (the others without intensity), Gaussian widths only
// (U = V = 0, W = 1e-4: H = 0.01 keV), W refined. Far in the tail, where the profile value is
// tiny, code 0 keeps its width factor (it does not divide by the value), while code 7 gives
// no width factor once the value is 1e-10 or below.
TEST(TofEdProfiles, TinyProfileValuesInEnergyPatterns) {
  struct Case {
    int code;
    double wdt, widths_out;  // window, distance of the point from the peak in FWHM
    bool factor;
  };
  for (const Case& c : {Case{0, 15.0, 8.0, true}, Case{7, 3000.0, 1500.0, false}}) {
    SCOPED_TRACE(c.code);
    auto& J = job::Current();
    tof_ed_model(2, c.code);
    auto& V = J.Control.Phase_Pattern_Params.Value;
    V(1, Slot_U, 1) = 0.0, V(1, Slot_V, 1) = 0.0, V(1, Slot_W, 1) = 1.0e-4;
    V(1, Slot_PX, 1) = 0.0, V(1, Slot_PY, 1) = 0.0;
    J.Control.Wdt(1) = c.wdt;
    J.Control.Nref_Par = 1;
    mark_refined(Block::Phase, Slot_W, 1);
    calc_pattern();
    for (int k = 2; k <= 4; ++k) J.Arrays.FF(k, 1) = 0.0;
    const double d = J.Arrays.REFS(1, 4, 1), H = J.Arrays.REFS(1, 1, 1);
    ASSERT_NEAR(H, 0.01, 1e-9);
    const double P = J.Control.Pattern_Params.Value(Slot_Zero, 1) + J.Arrays.REFS(1, 2, 1) +
                     J.Control.Pattern_Params.Value(ts::Dtt2, 1) / (d * d);
    const int i = static_cast<int>(std::lround((P + c.widths_out * H - 18.0) / 0.01)) + 1;
    ASSERT_LE(i, J.Control.NPTS(1));
    Profile_Context_Type& ctx = J.Cycle.Profile_Context;
    J.Cycle.Refl_First(1) = 1, J.Cycle.Refl_Last(1) = 1;
    J.Arrays.DERIV(1) = 0.0;
    Calc_Profile_ED(J, i, 1, J.Arrays.TXV(i, 1));
    const double om = Tof_Ed_Peak_Value(J, 1, 1, J.Arrays.TXV(i, 1), ctx.Two_Theta_Peak);
    EXPECT_GT(om, 0.0);
    EXPECT_LT(om, c.code == 0 ? 1.0e-30 : 1.0e-10);
    if (c.factor) EXPECT_GT(J.Arrays.DERIV(1), 0.0);
    else EXPECT_EQ(J.Arrays.DERIV(1), 0.0);
    EXPECT_TRUE(std::isfinite(J.Arrays.DERIV(1)));
  }
}

}  // namespace
