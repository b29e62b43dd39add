#include "tavrel/results/phase_contribution_files.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/cycle/profile_tof.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/exports/final_output_data.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr double Deg = std::numbers::pi / 180.0;

// The calculated profile of reflection k (of phase q) at point i of a 2theta pattern, with the
// peak values the cycle uses: mixing value, position corrections, asymmetry (the factor of
// Asym1 to Asym4 for every code, the axial-divergence ones with their own asymmetry as well). A
// mixing value without its strain term (LorStr times the width) would give a profile other than
// the one refined: contributions that do not add up to the calculated pattern (a wrong result).
double reflection_profile_cw(job::Refinement_Job& J, int k, int n, int q, int i) {
  const auto par = [&](int slot) { return J.Control.Phase_Pattern_Params.Value(q, slot, n); };
  const int code = J.Control.Phase_Npr(q, n) != 0 ? J.Control.Phase_Npr(q, n) : J.Control.Npr(n);
  const double H = J.Arrays.REFS(k, 1, n), P = J.Arrays.REFS(k, 2, n);
  if (!(H > 0.0)) return 0.0;
  const double x = J.Arrays.TXV(i, n);
  const double position = P + Position_Correction(J, q, n, P);
  const double delta = x - position;
  const double width = code == Npr_Split_PV && delta > 0.0 ? J.Arrays.HALFL(k, n) : H;
  if (!(width > 0.0)) return 0.0;
  const double t = delta * delta / (width * width);
  if (t > J.Control.Wdt(n) * J.Control.Wdt(n)) return 0.0;
  Profile_Context_Type& c = J.Cycle.Profile_Context;
  c.Cur_Phase = q;
  c.Delta = delta;
  c.Fwhm = H;
  c.Fwhm_Right = J.Arrays.HALFL(k, n);
  c.Two_Theta = x;
  c.Two_Theta_Peak = position;
  const bool asym = P <= J.Control.AsyLim(n);
  c.Asym_On = asym;
  const double tanth = std::tan(0.5 * P * Deg);
  if (code == Npr_Pseudo_Voigt || code == Npr_Split_PV || code == Npr_PV_Axial) {
    J.Cycle.Peak_Eta(q, n) = par(Slot_Shape1) + par(Slot_PX) * P + par(Slot_LorStr) * H;
    if (code == Npr_Split_PV) J.Cycle.Peak_Eta_Right(q, n) = par(Slot_EtaRght0) + par(Slot_XRght) * P;
  } else if (code == Npr_Pearson_VII) {
    J.Cycle.Peak_Eta(q, n) = par(Slot_Shape1) + 100.0 * par(Slot_PX) / P + 10000.0 * par(Slot_PY) / (P * P);
    Pearson_VII_Norm(J, n);
  } else if (code == Npr_Tripled_PV) {
    J.Cycle.Peak_Eta(q, n) = par(Slot_Shape1);
    c.Tri_X = par(Slot_PX);
    c.Tri_Y = par(Slot_PY) + par(Slot_Shp2) * tanth;
    c.Tri_Shift = par(Slot_Shp1) * 57.29578 * tanth;
  } else if (code == Npr_TCH_PV) {
    J.Cycle.Peak_Eta(q, n) = J.Arrays.GAM(k, n);
  }
  if (code == Npr_TCH_PV || code == Npr_PV_Axial) {
    c.Asym_SL = par(Slot_Shp1) + J.Arrays.SL_I(k, n);
    c.Asym_DL = par(Slot_Shp2) + J.Arrays.DL_I(k, n);
  }
  double omega = Calc_Profile_Function(J, n, code, t, position);
  if (asym) {
    const double tan2th = std::fabs(P - 90.0) < 1.0e-5 ? 1.0e37 : std::tan(P * Deg);
    double fa = 0.0, fb = 0.0;
    Calc_Asym_Terms(delta / H, fa, fb);
    double A = 1.0 - (par(Slot_Asy1) * fa + par(Slot_Asy2) * fb) / tanth -
               (par(Slot_Asy3) * fa + par(Slot_Asy4) * fb) / tan2th;
    if (A <= 0.0) A = 1.0e-4;
    omega *= A;
  }
  return omega;
}

}  // namespace

double Reflection_Profile_Value(job::Refinement_Job& J, int k, int n, int i) {
  const int q = Refl_Phase(J.Arrays.IREFS(k, n));
  if (J.Control.Uni(n) == 0) return reflection_profile_cw(J, k, n, q, i);
  double peak = 0.0;
  return J.Arrays.REFS(k, 1, n) > 0.0 ? Tof_Ed_Peak_Value(J, k, n, J.Arrays.TXV(i, n), peak) : 0.0;
}

void Write_Sub_Files(job::Refinement_Job& J, int n, int q) {
  J.Status.Run_Error = false;
  Open_Run_File(J, 19, n, q);
  if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
  const int unit = Unit::Sub;
  const int npts = J.Control.NPTS(n);
  const bool equal = J.Control.Constant_Step(n) == 1;
  const double zero = J.Control.Pattern_Params.Value(Slot_Zero, n);
  if (equal)
    Put_Lines(unit, fixfmt::write("(f10.4,f10.6,f10.4,a,i3,1x,a30)", J.Control.Thmin(n) - zero, J.Control.Step(n), J.Control.Thmax(n) - zero,
                                  "   ! Phase No: ", q, fixfmt::pad(J.Control.Phase_Name(q), 30)));
  else
    Put_Lines(unit, fixfmt::write("(a,i3,1x,a30)", "! Phase No: ", q, fixfmt::pad(J.Control.Phase_Name(q), 30)));
  Write_Message_Num(J, " Contribution to Yi for phase: ", q, 0.0, 1);

  const int M = J.Run_Dimensions.MaxREFLX;
  const int nrefl = static_cast<int>(J.Arrays.IREFS.extent(1));
  const double scale = J.Control.Phase_Pattern_Params.Value(q, Slot_Scale, n);
  // The contributions go to an array of their own: the variances stay as they are.
  std::vector<double> w(static_cast<std::size_t>(std::max(npts, 0)), 0.0);
  for (int i = 1; i <= npts; ++i) {
    double S = 0.0;
    const long long kr = J.Arrays.KR(i, n);
    const int first = kr % M, last = (kr / M) % M;
    if (kr != M && first != 0 && last != 0 && first <= last) {
      for (int k = first; k <= last && k <= nrefl; ++k) {
        if (Refl_Phase(J.Arrays.IREFS(k, n)) != q) continue;
        S += scale * J.Arrays.REFS(k, 3, n) * J.Arrays.FF(k, n) * J.Arrays.CORR(k, n) * Reflection_Profile_Value(J, k, n, i);
      }
    }
    // BK already holds each point's background, interpolated from a background file where the
    // pattern has one (the end of the final pass stores it): interpolating BK again would shift
    // and scale that background twice.
    w[static_cast<std::size_t>(i - 1)] = J.Control.Ipr(n) == 2 ? S : J.Arrays.BK(i, n) + S;
  }

  if (equal) {
    std::vector<long long> values;
    for (double v : w) values.push_back(std::llround(v));
    if (!values.empty()) Put_Lines(unit, fixfmt::write("(10i8)", values));
  } else if (J.Control.Uni(n) == 0) {
    const double sycos = J.Control.Pattern_Params.Value(Slot_SyCos, n), sysin = J.Control.Pattern_Params.Value(Slot_SySin, n);
    for (int i = 1; i <= npts; ++i) {
      const double x = J.Arrays.TXV(i, n);
      Put_Lines(unit, fixfmt::write("(f14.6,f14.4)", x - (zero + sycos * SyCos_Factor(J, n, x) + sysin * std::sin(x * Deg)),
                                    w[static_cast<std::size_t>(i - 1)]));
    }
  } else if (J.Control.Uni(n) == 1) {
    for (int i = 1; i <= npts; ++i)
      Put_Lines(unit, fixfmt::write("(f14.6,f14.4)", J.Arrays.TXV(i, n) - zero, w[static_cast<std::size_t>(i - 1)]));
  }
  Close_Result_File(J, unit);
}

}  // namespace tavrel
