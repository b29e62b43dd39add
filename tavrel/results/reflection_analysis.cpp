#include "tavrel/results/reflection_analysis.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/dimensions.h"
#include "tavrel/exports/calculated_pattern.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/results/microstructure_report.h"
#include "tavrel/results/pattern_reflection_files.h"
#include "tavrel/results/reflection_files.h"
#include "tavrel/results/tof_resolution_file.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr double Deg = 3.14159265358979323846 / 180.0;

int profile_code(job::Refinement_Job& J, int S, int u) { return J.Control.Phase_Npr(S, u) != 0 ? J.Control.Phase_Npr(S, u) : J.Control.Npr(u); }

double phase_value(job::Refinement_Job& J, int S, int slot, int u) { return J.Control.Phase_Pattern_Params.Value(S, slot, u); }

// Index i of the ascending x values with x(i) <= v < x(i+1); 1 below the first, n above the last.
int locate(job::Refinement_Job& J, int u, double v) {
  const int n = J.Control.NPTS(u);
  if (n < 1 || v <= J.Arrays.TXV(1, u)) return 1;
  if (v >= J.Arrays.TXV(n, u)) return n;
  int lo = 1, hi = n;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    (J.Arrays.TXV(mid, u) <= v ? lo : hi) = mid;
  }
  return lo;
}

double shape_value(job::Refinement_Job& J, int S, int u, int code, int r, double P) { return Reflection_Shape_Value(J, S, u, code, r, P); }

struct Phase_Sums {
  double Iobs = 0, dI = 0, Fobs = 0, dF = 0, Chi2 = 0;
  int Count = 0;
};

}  // namespace

void Write_Reflection_Table_Phase_Heading(job::Refinement_Job& J, int u, int S) {
  const std::string dashes(110, '-');
  Put_Lines(Unit::Listing, "\n " + dashes);
  Put_Lines(Unit::Listing, fixfmt::write("(2(a,i3),a,a30)", " Pattern#", u, " Phase No: ", S, " Phase name: ",
                                         fixfmt::pad(J.Control.Phase_Name(S), 30)));
  Put_Lines(Unit::Listing, " " + dashes);
}

namespace {

// The reflection table of the phase: chosen by its profile code, by its propagation vectors, by
// a magnetic part (|Jbt| = 10) and by the unit of the pattern.
enum class Columns { Plain, Voigt, Voigt_Tof, Split };

struct Table_Kind {
  Columns Kind;
  bool Ivk = false;    // IVK after l and H1 H2 H3 before d-hkl
  bool Imag = false;   // the magnetic part after Icalc
  std::string Heading;  // a format of its own, or (/,a,a,/) with Text1 and Text2
  std::string Text1, Text2;
  std::string Format;   // the values after Mult
};

Table_Kind table_of(int code, int uni, bool ivk, bool imag) {
  const bool voigt = code == Npr_TCH_PV || code == Npr_TOF_Exp_PV || code == Npr_TOF_Exp_PV_Thermal || code == Npr_TOF_Ikeda_Carpenter;
  if (voigt) {
    if (ivk)
      return {Columns::Voigt, true, false,
              "(/,'   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF','      Icalc       Iobs      Sigma     HwG       HwL       ETA  ','     H1        H2        H3        d-hkl     CORR',/)",
              "", "",
              uni == 1 ? "(f8.3,f12.3,2f11.1,f11.3,3f8.3,3f8.4,f10.6,f14.6)" : "(f10.6,f12.3,2f11.1,f11.3,3f10.6,3f10.4,f10.6,f14.6)"};
    if (imag)
      return {Columns::Voigt, false, true,
              "(/,'   No.  Code     H   K   L  Mult     Hw     2theta/TOF','      Icalc       Imag       Iobs      Sigma     HwG       HwL     ',' ETA        d-hkl    CORR',/)",
              "", "", uni == 1 ? "(f10.3,f12.3,3f11.1,f11.3,3f8.3,f10.6,f14.6)" : "(f10.6,f12.3,3f11.1,f11.3,4f10.6,f14.6)"};
    if (uni == 1)
      return {Columns::Voigt_Tof, false, false, "(/,a,a,/)", "   No.  Code     H   K   L  Mult     Hw     2theta/TOF",
              "      Icalc       Iobs      Sigma    HwG     HwL     ETA     d-hkl  TOF_alpha  TOF_beta     CORR",
              "(f10.3,f12.3,2f11.1,f11.3,3f8.3,3f10.6)"};
    return {Columns::Voigt, false, false, "(/,a,a,/)", "   No.  Code     H   K   L  Mult     Hw         2theta",
            "      Icalc       Iobs      Sigma      HwG     HwL       ETA       d-hkl        CORR",
            "(f10.6,f12.3,2f11.1,f11.3,3f10.6,f10.6,f14.6)"};
  }
  if (code == Npr_Split_PV) {
    if (ivk)
      return {Columns::Split, true, false,
              "(/,'   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF','      Icalc       Iobs      Sigma    HwL     HwR     ETAL','     ETAR     H1      H2      H3      d-hkl     CORR',/)",
              "", "", "(f8.4,f12.3,2f11.1,f11.3,4f8.4,3f8.4,f10.6,f14.6)"};
    if (imag)
      return {Columns::Split, false, true,
              "(/,'   No.  Code     H   K   L  Mult    Hw    2theta/TOF','      Icalc       Imag       Iobs      Sigma    HwL     HwR     ','ETAL     ETAR      d-hkl     CORR',/)",
              "", "", "(f8.3,f12.3,3f11.1,f11.3,4f8.3,f10.6,f14.6)"};
    return {Columns::Split, false, false,
            "(/,'   No.  Code     H   K   L  Mult    Hw    2theta/TOF','      Icalc       Iobs      Sigma    HwL     HwR     ETAL','    ETAR       d-hkl     CORR',/)",
            "", "", "(f8.3,f12.3,2f11.1,f11.3,4f8.3,f10.6,f14.6)"};
  }
  if (ivk)
    return {Columns::Plain, true, false,
            "(/,'   No.  Code     H   K   L  IVK  Mult      Hw      ETA/M    ','2theta/TOF     Icalc       Iobs      Sigma      H1     H2    H3      d-hkl     CORR',/)",
            "", "", "(2f10.6,f12.3,2f11.1,f11.3,3f8.4,f10.6,f14.6)"};
  if (imag)
    return {Columns::Plain, false, true,
            "(/,'   No.  Code     H   K   L  Mult      Hw      ETA/M    ','2theta/TOF     Icalc       Imag       Iobs      Sigma      d-hkl     CORR',/)",
            "", "", "(2f10.6,f12.3,3f11.1,f11.3,f10.6,f14.6)"};
  return {Columns::Plain, false, false,
          "(/,'   No.  Code     H   K   L  Mult      Hw      ETA/M    ','2theta/TOF     Icalc       Iobs      Sigma     StrFactor^2    d-hkl       CORR',/)",
          "", "", "(2f10.6,f12.3,2f11.1,f11.3,f16.4,f10.6,f14.6)"};
}

void write_table_heading(const Table_Kind& t) {
  if (t.Text1.empty())
    Put_Lines(Unit::Listing, fixfmt::write(t.Heading));
  else
    Put_Lines(Unit::Listing, fixfmt::write(t.Heading, t.Text1, t.Text2));
}

}  // namespace

namespace {

// The work of the analysis of one phase in one pattern that its steps share: the pattern and
// phase, the profile code and unit, whether the job refines, the zero, the scale, the threshold of
// the calculated profile, the margin of the excluded regions, |Jbt| and the reflection table.
struct Phase_Analysis {
  int u = 0, S = 0, code = 0, uni = 0, jbt = 0, M = 0;
  bool refinement = false;
  double x0 = 0.0, scale = 0.0, threshold = 0.0, margin = 0.0;
  Table_Kind table;
};

// The values of one reflection: its width, position, Lorentz factor and d-spacing from the list,
// the peak position and the extents of its two sides, and the integrated values.
struct Refl_Values {
  double H = 0, P = 0, L = 0, d = 0, xr = 0, e_left = 0, e_right = 0;
  double k_int = 0, Iobs = 0, Icalc = 0, Fobs = 0, Fcalc = 0, sigF = 0, sig = 0, dp = 1.0, a_sum = 0.0, v_sum = 0.0, profile_sum = 1.0;
};

// The position of reflection r and the extents of its two sides; false when it lies beyond the
// range or in an excluded region (the reflection is then not analysed).
bool peak_in_range(job::Refinement_Job& J, const Phase_Analysis& A, int r, Refl_Values& R) {
  const int u = A.u, code = A.code, uni = A.uni;
  R.H = J.Arrays.REFS(r, 1, u), R.P = J.Arrays.REFS(r, 2, u), R.L = J.Arrays.REFS(r, 3, u), R.d = J.Arrays.REFS(r, 4, u);
  const double H = R.H, P = R.P, d = R.d, x0 = A.x0;
  double s = 0.0;
  if (uni == 1) {
    s = code != Npr_TOF_Exp_PV_Thermal ? J.Control.Pattern_Params.Value(3, u) * d * d : -x0;
  } else if (uni == 2) {
    s = d != 0.0 ? J.Control.Pattern_Params.Value(3, u) / (d * d) : 0.0;
  } else {
    // The position the cycle gives the peak: the pattern's and the phase's zero and
    // displacement terms (the zero x0 is added below).
    s = Position_Correction(J, A.S, u, P) - x0;
  }
  R.xr = P + s + x0;
  const double xr = R.xr;
  if (xr > J.Control.Thmax(u)) return false;
  R.e_left = J.Control.Wdt(u) * H, R.e_right = J.Control.Wdt(u) * H;
  if (code == Npr_Split_PV) R.e_right = J.Control.Wdt(u) * J.Arrays.HALFL(r, u);
  if (uni == 1 && code != Npr_TOF_Exp_PV_Thermal) {
    // A rate of 0 would divide by zero (an infinite extent): that side keeps Wdt H.
    const double ln4 = 1.3862944;
    const double alpha = J.Arrays.REFS(r, 5, u), beta = J.Arrays.REFS(r, 6, u);
    if (beta != 0.0) R.e_right = J.Control.Wdt(u) * (H + ln4 / beta);
    if (code == Npr_TOF_Ikeda_Carpenter) R.e_left = R.e_right;
    else if (alpha != 0.0) R.e_left = J.Control.Wdt(u) * (H + ln4 / alpha);
  }
  bool in_excluded = false;
  for (int j = 1; j <= J.Control.Nex(u) && j <= Max_Excluded; ++j)
    if (J.Control.LowT(j, u) - A.margin * R.e_left <= xr && xr <= J.Control.HighT(j, u) + A.margin * R.e_right) in_excluded = true;
  return !in_excluded;
}

// Refinement: the observed intensity of reflection r shared out from the observed profile over
// its points, its sigma, the moduli, and the phase's sums.
void integrate_observed(job::Refinement_Job& J, const Phase_Analysis& A, int r, Refl_Values& R, Phase_Sums& sums) {
  const int u = A.u, S = A.S, code = A.code, uni = A.uni, M = A.M;
  const double H = R.H, P = R.P, L = R.L, d = R.d, xr = R.xr, scale = A.scale, k_int = R.k_int;
  int i1, i2;
  if (J.Control.Constant_Step(u) == 1 && J.Control.Step(u) != 0.0) {
    i1 = static_cast<int>((xr - R.e_left - J.Control.Thmin(u)) / J.Control.Step(u) + 1.5);
    i2 = static_cast<int>((xr + R.e_right - J.Control.Thmin(u)) / J.Control.Step(u) + 1.5);
  } else {
    i1 = locate(J, u, xr - R.e_left);
    i2 = locate(J, u, xr + R.e_right);
  }
  i1 = std::min(J.Control.NPTS(u), std::max(1, i1));
  i2 = std::min(J.Control.NPTS(u), i2);
  // The asymmetry factor of Asym1 to Asym4 applies to every profile code; the
  // axial-divergence shapes (7, 12) also take their own asymmetry.
  const bool asym = uni == 0 && P <= J.Control.AsyLim(u);
  const bool own_asym = asym && (code == Npr_TCH_PV || code == Npr_PV_Axial);
  const double t1 = std::tan(P / 2.0 * Deg), t2 = std::tan(P * Deg);
  const double eta = shape_value(J, S, u, code, r, P);
  J.Cycle.Peak_Eta(S, u) = eta;
  if (code == Npr_Split_PV)
    J.Cycle.Peak_Eta_Right(S, u) = phase_value(J, S, Slot_EtaRght0, u) + phase_value(J, S, Slot_XRght, u) * P;
  if (code == Npr_Pearson_VII) Pearson_VII_Norm(J, u);
  double I_omega = 0.0, a = 0.0, v = 0.0;
  for (int m = i1; m <= i2; ++m) {
    if (J.Arrays.KR(m, u) == 0 || J.Arrays.KR(m, u) == M) continue;
    const double dx = J.Arrays.TXV(m, u) - xr;
    // The last point takes the step before it.
    const double dstep = m < J.Control.NPTS(u) ? J.Arrays.TXV(m + 1, u) - J.Arrays.TXV(m, u) : (m > 1 ? J.Arrays.TXV(m, u) - J.Arrays.TXV(m - 1, u) : J.Control.Step(u));
    const double width = (code == Npr_Split_PV && dx > 0.0) ? J.Arrays.HALFL(r, u) : H;
    if (width <= 0.0) continue;
    const double q = dx * dx / (width * width);
    if (q > J.Control.Wdt(u) * J.Control.Wdt(u)) continue;
    Profile_Context_Type& pc = J.Cycle.Profile_Context;
    pc.Cur_Phase = S;
    pc.Delta = dx;
    pc.Fwhm = H;
    pc.Fwhm_Right = J.Arrays.HALFL(r, u);
    pc.Asym_On = own_asym;
    pc.Asym_SL = J.Arrays.SL_I(r, u) + phase_value(J, S, Slot_Shp1, u);
    pc.Asym_DL = J.Arrays.DL_I(r, u) + phase_value(J, S, Slot_Shp2, u);
    pc.Two_Theta = J.Arrays.TXV(m, u);
    pc.Two_Theta_Peak = xr;
    pc.Tof_Par1 = J.Arrays.REFS(r, 5, u);
    pc.Tof_Par2 = J.Arrays.REFS(r, 6, u);
    pc.Tof_Par3 = H;
    pc.Tof_Par4 = eta;
    pc.Tof_Par6 = d;
    pc.Tof_Lorentz_On = J.Arrays.HALFL(r, u) > 0.001;
    double omega = 0.0;
    omega = Calc_Profile_Function(J, u, code, q, xr);
    if (asym) {
      double fa, fb;
      Calc_Asym_Terms(dx / H, fa, fb);
      double As = 1.0 - (phase_value(J, S, Slot_Asy1, u) * fa + phase_value(J, S, Slot_Asy2, u) * fb) / t1 -
                  (phase_value(J, S, Slot_Asy3, u) * fa + phase_value(J, S, Slot_Asy4, u) * fb) / t2;
      if (As <= 0.0) As = 1.0e-4;
      omega *= As;
    }
    const double B = Point_Background(J, m, u);
    const double D = J.Arrays.YC(m, u) - B;
    double ratio = 1.0, w = 0.0;
    if (std::fabs(D) >= A.threshold && D != 0.0) {
      ratio = (J.Arrays.Y(m, u) - B) / D;
      w = dstep * omega / D;
    }
    I_omega += dstep * omega;
    a += dstep * omega * ratio;
    v += w * w * J.Arrays.VAR(m, u);
  }
  I_omega = std::max(I_omega, 1.0e-8);
  v = std::fabs(v);
  if (a <= 1.0e-8) {
    R.dp = 1.0;
    a = 1.0e-8;
  } else {
    R.dp = std::sqrt(I_omega / a);
  }
  R.a_sum = a;
  R.v_sum = v;
  R.profile_sum = I_omega;
  R.Iobs = a * k_int;
  R.Icalc = I_omega * k_int;
  const double Iobs = R.Iobs, Icalc = R.Icalc;
  const double ls = L * scale;
  R.Fobs = ls != 0.0 ? std::sqrt(std::fabs(Iobs / ls)) : 0.0;
  R.Fcalc = ls != 0.0 ? std::sqrt(std::fabs(Icalc / ls)) : 0.0;
  R.sig = std::sqrt(a * a * (Iobs - Icalc) * (Iobs - Icalc) + v * Icalc * Icalc);
  // sigma(F) = sigma(F^2) / (2F), with F^2 = Iobs / (L scale) and sigma(F^2) from the sigma
  // of Iobs; a weak F (below half the root of sigma(F^2)) takes that root, the limit at F = 0.
  // Not sqrt(Fcalc^2 + v/(L scale)) - Fcalc: v is the variance of the dimensionless ratio
  // sum a, so that form gives every reflection a sigma(F) near 0.0002 whatever its counts
  // (a wrong result in the Fourier and reflection files).
  const double sigF2 = ls != 0.0 ? R.sig / std::fabs(ls) : 0.0;
  R.sigF = 2.0 * R.Fobs > std::sqrt(sigF2) ? sigF2 / (2.0 * R.Fobs) : std::sqrt(sigF2);
  sums.Iobs += Iobs;
  sums.dI += std::fabs(Iobs - Icalc);
  sums.Fobs += R.Fobs;
  sums.dF += std::fabs(R.Fobs - R.Fcalc);
  if (R.sig > 1.0e-6) sums.Chi2 += ((Iobs - Icalc) / R.sig) * ((Iobs - Icalc) / R.sig);
}

// Simulation: the observed values are the calculated ones. The observed modulus is the root of
// |F|^2, as everywhere else: |F|^2 itself would put squared moduli into the Fourier and
// reflection files as if they were moduli.
void simulated_values(job::Refinement_Job& J, const Phase_Analysis& A, int r, Refl_Values& R, Phase_Sums& sums) {
  const int u = A.u;
  R.Iobs = R.Icalc = R.k_int;
  R.Fobs = R.Fcalc = std::sqrt(std::fabs(J.Arrays.FF(r, u)));
  R.sigF = 0.5 * std::sqrt(std::fabs(J.Arrays.FF(r, u)));
  R.sig = 0.5 * std::sqrt(std::fabs(R.Icalc));
  sums.Iobs = 1.0;
  sums.Fobs = 1.0;
}

// The lines of reflection r in the reflection files, the profile-matching phase's own file and
// the extracted list.
void reflection_file_lines(job::Refinement_Job& J, const Phase_Analysis& A, int r, const Refl_Code_Fields& c, const Refl_Values& R,
                           Extracted_Reflections* extracted) {
  const int u = A.u, S = A.S;
  Write_Reflection_File_Lines(J, u, S, r, {R.Iobs, R.Icalc, R.sig, R.Fobs, R.Fcalc, R.sigF, R.a_sum, R.v_sum, R.dp, R.k_int});
  // A profile-matching phase keeps its intensities (Jbt = 2) or moduli (Jbt = -2) in its
  // per-phase reflection file, from which a later run starts.
  if (A.jbt == Jbt_Matching_Fixed_Scale && c.Type == 1 && file_units::is_connected(Unit::Hkl_Phase)) {
    const double j = J.Control.Phase_Flags(S).Jbt / 4.0;
    const double stored = std::max(R.k_int / R.dp, 1.0e-6) * (0.5 + j) + std::sqrt(std::fabs(J.Arrays.FF(r, u) / R.dp)) * (0.5 - j);
    const double stored_sigma = (0.5 + j) * R.sig + (0.5 - j) * R.sigF;
    Write_Phase_Reflection_Line(J, u, S, r, stored, stored_sigma);
  }
  if (extracted) {
    extracted->Refl.push_back(r);
    extracted->Iobs.push_back(R.Iobs);
    extracted->Sigma.push_back(R.sig);
    extracted->Fobs.push_back(R.Fobs);
    extracted->Sigma_F.push_back(R.sigF);
  }
}

// The line of reflection r in the reflection table of the listing (a heading every 60 lines),
// the microstructure and resolution lines, and the observed |F|^2 kept for the Fourier files.
void table_line(job::Refinement_Job& J, const Phase_Analysis& A, int r, const Refl_Code_Fields& c, const Refl_Values& R, Phase_Sums& sums) {
  const int u = A.u, S = A.S, code = A.code;
  const Table_Kind& table = A.table;
  if (c.Type == 2 && J.Control.Ioc(u) < 2) return;
  const int before = sums.Count++;
  if (J.Control.Ioc(u) == 0) return;
  if (before % 60 == 0) write_table_heading(table);
  const double H = R.H, P = R.P, L = R.L, d = R.d;
  const double eta = shape_value(J, S, u, code, r, P);
  std::string line = fixfmt::write("(1x,i6,i4,3x,3i4)", sums.Count, c.Type, c.H, c.K, c.L);
  if (table.Ivk) line += fixfmt::write("(i5)", J.Arrays.IHKL(r, u));
  line += fixfmt::write("(i6)", J.Arrays.MLT(r, u));
  const double corr = J.Arrays.CORR(r, u);
  // The magnetic part of Icalc, from the magnetic |F|^2 kept at the tail of the BK column.
  double imag = 0.0;
  if (table.Imag) {
    const int tail = r + J.Run_Dimensions.MaxPOINT - A.M;
    if (tail >= 1 && tail <= static_cast<int>(J.Arrays.BK.extent(1))) imag = J.Arrays.BK(tail, u) * A.scale * R.profile_sum * L * corr;
  }
  std::vector<double> v;
  const double hw = table.Kind == Columns::Split ? (H + J.Arrays.HALFL(r, u)) / 2.0 : H;
  v.push_back(hw);
  if (table.Kind == Columns::Plain) v.push_back(eta);
  v.push_back(P);
  v.push_back(R.Icalc);
  if (table.Imag) v.push_back(imag);
  v.insert(v.end(), {R.Iobs, R.sig});
  if (table.Kind == Columns::Voigt || table.Kind == Columns::Voigt_Tof) {
    double hwg = J.Arrays.HALFG(r, u);
    // A time-of-flight Gaussian width is kept as a variance, in simulations as in refinements:
    // listed as the variance it would give a wrong value under the HwG heading.
    if (A.uni == 1) hwg = std::sqrt(std::fabs(5.545177 * J.Arrays.HALFG(r, u)));
    v.insert(v.end(), {hwg, J.Arrays.HALFL(r, u), eta});
  } else if (table.Kind == Columns::Split) {
    v.insert(v.end(), {H, J.Arrays.HALFL(r, u), eta, J.Cycle.Peak_Eta_Right(S, u)});
  } else if (!table.Ivk && !table.Imag) {
    v.push_back(J.Arrays.FF(r, u));
  }
  if (table.Ivk) {
    std::array<double, 3> h{static_cast<double>(c.H), static_cast<double>(c.K), static_cast<double>(c.L)};
    const int ivk = J.Arrays.IHKL(r, u);
    if (ivk >= 1 && ivk <= Max_Prop_Vectors)
      for (int j = 0; j < 3; ++j) h[static_cast<std::size_t>(j)] += J.Control.Prop_Vectors.Value(j + 1, ivk, S);
    v.insert(v.end(), h.begin(), h.end());
  }
  v.push_back(d);
  if (table.Kind == Columns::Voigt_Tof)
    v.insert(v.end(), {J.Arrays.REFS(r, 5, u), J.Arrays.REFS(r, 6, u)});
  else
    v.push_back(corr);
  line += fixfmt::write(table.Format, v);
  Put_Lines(Unit::Listing, line);
  if (code == Npr_TCH_PV || code == Npr_TOF_Exp_PV || code == Npr_TOF_Exp_PV_Thermal || code == Npr_TOF_Ikeda_Carpenter)
    Micro_Report_Reflection(J, u, r, R.Icalc, R.Iobs);
  Tof_Resolution_Line(J, u, S, r, code, R.xr);
  if (A.jbt != Jbt_Matching_Fixed_Scale) J.Arrays.FOBS(r, u) = J.Arrays.FF(r, u) / R.dp;
}

// The phase's agreement factors from its sums.
void phase_factors(job::Refinement_Job& J, int u, int S, Phase_Sums& sums) {
  if (std::fabs(sums.Iobs) < 1.0e-6) {
    Write_Message(J, "Sum(Iobs)=0: have you really reflections?");
    sums.Iobs = 1.0;
  }
  // Divided by the sums themselves, so normalised intensities give true percentages.
  J.Results.R_Bragg(S, u) = 100.0 * sums.dI / sums.Iobs;
  J.Cycle.Phase_Bragg_R(S, u) = J.Results.R_Bragg(S, u);
  J.Results.R_F(S, u) = 100.0 * sums.dF / (std::fabs(sums.Fobs) < 1.0e-6 ? 1.0 : sums.Fobs);
  J.Results.Sum_Iobs(S, u) = sums.Iobs;
  J.Results.Chi2_Intens(S, u) = sums.Chi2;
}

}  // namespace

void Analyse_Phase_Reflections(job::Refinement_Job& J, int u, int S, Extracted_Reflections* extracted) {
  Phase_Analysis A;
  A.u = u;
  A.S = S;
  A.code = profile_code(J, S, u);
  A.uni = J.Control.Uni(u);
  A.refinement = std::abs(J.Control.Job(u)) < 2 || J.Control.Job(u) == 4;
  A.x0 = J.Control.Pattern_Params.Value(Slot_Zero, u);
  A.scale = phase_value(J, S, Slot_Scale, u);
  A.threshold = 1.0e-6 * J.Results.Observed_Max(u);
  A.margin = J.Control.Dum == 3 ? 1.0 : 0.0;
  A.jbt = std::abs(J.Control.Phase_Flags(S).Jbt);
  A.table = table_of(A.code, A.uni, J.Control.Phase_Flags(S).Nvk != 0, A.jbt == Jbt_Crystal_Magnetic);
  A.M = J.Run_Dimensions.MaxREFLX;
  int nrefl = 0;
  for (int k = 1; k <= NPHT; ++k) nrefl += J.Control.Phase_Refl_Count(k, u);
  nrefl = std::min(nrefl, static_cast<int>(J.Arrays.IREFS.extent(1)));
  Phase_Sums sums;

  for (int r = 1; r <= nrefl; ++r) {
    const Refl_Code_Fields c = Decode_Refl_Code(J.Arrays.IREFS(r, u));
    if (c.Phase != S) continue;
    Refl_Values R;
    if (!peak_in_range(J, A, r, R)) continue;
    R.k_int = std::fabs(A.scale * R.L * J.Arrays.FF(r, u) * J.Arrays.CORR(r, u));
    if (A.refinement && J.Control.NPTS(u) >= 1)
      integrate_observed(J, A, r, R, sums);
    else
      simulated_values(J, A, r, R, sums);
    reflection_file_lines(J, A, r, c, R, extracted);
    table_line(J, A, r, c, R, sums);
  }
  phase_factors(J, u, S, sums);
}

}  // namespace tavrel
