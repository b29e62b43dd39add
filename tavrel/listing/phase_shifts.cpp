// Non-atomic parameters of a phase in a pattern: the shifts of its slots with the clamps that
// keep them physical, the propagation vectors, the cell constants with their deviations and the
// volume, and the scale, profile and cell listing.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cell_sigmas.h"
#include "tavrel/global_arrays.h"
#include "tavrel/listing/later_blocks.h"
#include "tavrel/listing/listing_blocks.h"
#include "tavrel/messages.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using fixfmt::F;
using fixfmt::I;

std::size_t su(int i) { return static_cast<std::size_t>(i); }

// The 24 scale-factor (or domain-fraction) slots of an integrated-intensity phase.
constexpr std::array<int, 24> Scale_Slots = {1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                             26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

struct Slot_Ref {
  job::Refinement_Job& J;
  int ph, p;
  double& value(int j) const { return J.Control.Phase_Pattern_Params.Value(ph, j, p); }
  int num(int j) const { return J.Control.Phase_Pattern_Params.Num(ph, j, p); }
  double mult(int j) const { return Code_Multiplier(J.Control.Phase_Pattern_Params.Code(ph, j, p), num(j)); }
  void halve(int j) const { Scale_Multiplier(J.Control.Phase_Pattern_Params.Code(ph, j, p), num(j), 0.5); }
};

void warn(job::Refinement_Job& J, const std::string& screen, const std::string& listing) {
  Write_Message(J, screen);
  Out_Line(listing);
}

// The first pattern in use to which the phase contributes.
int first_pattern(job::Refinement_Job& J, int ph) {
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    if (J.Control.Pattern_Flag(p) != 0 && J.Control.Contrib(ph, p) != 0) return p;
  return 0;
}

// A value of a .rpa record in Fw.d, or in Ew.(w-7) when it does not fit.
std::string rpa_num(double v, int w, int d) {
  std::string s = F(v, w, d);
  if (s.find('*') != std::string::npos) s = fixfmt::E(v, w, std::max(1, w - 7));
  return s;
}

// Cell volume V = a b c sqrt(1 - cos2(alpha) - cos2(beta) - cos2(gamma) + 2 cos cos cos) of the
// listed cell constants.
double cell_volume(const std::array<double, 6>& cell) {
  const double ca = KSX_Math_General::cosd_dp(cell[3]), cb = KSX_Math_General::cosd_dp(cell[4]),
               cg = KSX_Math_General::cosd_dp(cell[5]);
  return cell[0] * cell[1] * cell[2] * std::sqrt(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg);
}

// Variance of the cell volume through the covariance of the reciprocal-metric coefficients A..F
// (slots 6..11, multipliers and RJAC). The sum (sa2/a2 + sb2/b2 + sc2/c2) V2 is the propagation
// for independent lengths only: on a cell whose lengths are one refined parameter (cubic,
// tetragonal, hexagonal) it gives sqrt(3) a2 sa for V = a3 where its own derivation gives 3 a2 sa,
// and it drops the correlations and the refined angles; so the variance is the first-order
// propagation through the covariance (a plainly wrong deviation otherwise).
void volume_variance(job::Refinement_Job& J, const Slot_Ref& s, double& var) {
  double vol = 0.0;
  std::array<double, 6> c{}, g{};
  std::array<int, 6> n{};
  std::array<double, 6> m{};
  for (int i = 0; i < 6; ++i) {
    c[su(i)] = s.value(Slot_Cell + i);
    n[su(i)] = s.num(Slot_Cell + i);
    m[su(i)] = s.mult(Slot_Cell + i);
  }
  const double A = c[0], B = c[1], C = c[2], D = c[3], E = c[4], Fc = c[5];
  const double det = 4.0 * A * B * C + D * E * Fc - A * D * D - B * E * E - C * Fc * Fc;
  var = 0.0;
  if (!(det > 0.0)) return;
  vol = 2.0 / std::sqrt(det);
  const std::array<double, 6> ddet = {4.0 * B * C - D * D,      4.0 * A * C - E * E,
                                      4.0 * A * B - Fc * Fc,    E * Fc - 2.0 * A * D,
                                      D * Fc - 2.0 * B * E,     D * E - 2.0 * C * Fc};
  for (int i = 0; i < 6; ++i) g[su(i)] = -0.5 * vol / det * ddet[su(i)];
  const int P = Listing_NPAR(J);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      const int a = n[su(i)], b = n[su(j)];
      if (a <= 0 || b <= 0 || a > P || b > P) continue;
      var += g[su(i)] * g[su(j)] * m[su(i)] * m[su(j)] * J.Arrays.RJAC(a, b);
    }
  if (var < 0.0) var = 0.0;
}

std::string listing_profile_format(bool tof, bool strain) {
  std::string f;
  if (!tof) {
    f = "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F10.6/"
        "' => Overall tem. factor: ',3f10.6/"
        "' => Halfwidth parameters: ',/,3(5X,3F10.6,/),"
        "' => Cell parameters: ',/,6(4x,3F11.6,/),"
        "' => Preferred orientation: ',/,2(5X,3F10.6,/),"
        "' => Asymmetry parameters: ',/,4(5X,3F10.6,/),"
        "' => X and Y parameters: ',/,2(5X,3F10.6,/),";
    if (strain) f += "' => Strain parameters: ',/,3(5x,3F10.6,/),";
    f += "' => Size   parameters (G,L): ',2(/5x,3F10.6) )";
  } else {
    f = "(/' => Overall scale factor: ',3F16.9/' => T.O.F. extinct. parameter : ',3F10.6/"
        "' => Overall tem. factor: ',3f10.6/"
        "' => T.O.F. FWHM: sig2,sig1,sig0: ',/,3(5X,3F10.6,/),"
        "' => Cell parameters: ',/,6(4x,3F11.6,/),"
        "' => Preferred orientation: ',/,2(5X,3F10.6,/),"
        "' => T.O.F. shape a0,b0,a1,b1/kappa: ',/,4(5X,3F10.6,/),"
        "' => Xtof and Ytof parameters: ',/,2(5X,3F10.6,/),";
    if (strain) f += "' => Strain parameters s2,s1,s0: ',/,3(5X,3F10.6,/),";
    f += "' => Size   parameters z1,z0: ',2(/5X,3F10.6) )";
  }
  return f;
}

std::string summary_profile_format(bool tof, bool strain) {
  std::string f;
  if (!tof) {
    f = "(' => overall scale factor : ',2F16.9/,' => Eta(p-v) or m(p-vii) : ',2F10.5/,"
        "' => Overall tem. factor  : ',2F10.5/,"
        "' => Halfwidth parameters : ',2F10.5/2(27X,2F10.5,/),"
        "' => Preferred orientation: ',2F10.5/27X,2F10.5/,"
        "' => Asymmetry parameters : ',2F10.5/3(27X,2F10.5,/),"
        "' => X and y parameters   : ',2F10.5/27X,2F10.5/,";
    if (strain) f += "' => Strain parameters    : ',2F10.5/2(27X,2F10.5,/),";
    f += "' => Size parameters (G,L): ',2F10.5/27X,2F10.5)";
  } else {
    f = "(' => Overall scale factor : ',2F16.9/,' => T.O.F. extinction    : ',2F10.5/,"
        "' => Overall tem. factor  : ',2F10.5/,"
        "' => T.O.F. FWHM sig-2,1,0: ',2F10.5/2(27X,2F10.5,/),"
        "' => Preferred orientation: ',2F10.5/27X,2F10.5/,"
        "' => T.O.F.   a0,b0,a1,b1 : ',2F10.5/3(27X,2F10.5,/),"
        "' => Xtof and ytof params : ',2F10.5/27X,2F10.5/,";
    if (strain) f += "' => Strain par. s2,s1,s0 : ',2F10.5/2(27X,2F10.5/),";
    f += "' => Size parameters z1,z0: ',2F10.5/27X,2F10.5)";
  }
  return f;
}

// Domain fractions 1..N_Domains (at most 23) of an integrated-intensity phase into the tables:
// slots 2, 3, 4, 5, 12, 20.. hold the first N - 1, the last one is 1 minus the others.
void derive_domain_fractions(job::Refinement_Job& J, const Slot_Ref& s, int ph) {
  Phase_Call_Tables& t = J.Listing.Phase_Tables;
  t.Domain_Fraction.clear();
  t.Domain_Sigma.clear();
  const int nd = J.Control.Phase_Flags(ph).N_Domains;
  if (nd <= 0) return;
  const int N = std::min(nd, 23);
  t.Domain_Fraction.assign(su(N + 1), 0.0);
  t.Domain_Sigma.assign(su(N + 1), 0.0);
  double sum = 0.0, var = 0.0;
  for (int d = 1; d < N; ++d) {
    const int j = Scale_Slots[su(d)];
    t.Domain_Fraction[su(d)] = s.value(j);
    t.Domain_Sigma[su(d)] = t.Sigma[su(j)];
    sum += s.value(j);
    var += t.Sigma[su(j)] * t.Sigma[su(j)];
  }
  t.Domain_Fraction[su(N)] = 1.0 - sum;
  t.Domain_Sigma[su(N)] = std::sqrt(var);
}

// Listing of the integrated-intensity blocks (|Irf| = 4).
void list_integrated(job::Refinement_Job& J, const Slot_Ref& s, int ph, int p) {
  const Phase_Call_Tables& t = J.Listing.Phase_Tables;
  auto line = [&](int j) {
    return "     " + F(s.value(j), 16, 6) + F(t.Shift[su(j)], 16, 6) + F(t.Sigma[su(j)], 16, 6);
  };
  auto group = [&](const std::string& text, const std::vector<int>& slots) {
    std::string l = "\n" + text;
    for (const int j : slots) l += "\n" + line(j);
    Out_Line(l + "\n");
  };
  const int nd = J.Control.Phase_Flags(ph).N_Domains;
  if (nd > 0) {
    const int N = static_cast<int>(t.Domain_Fraction.size()) - 1;
    Out_Line("\n => Scale factor : " + F(s.value(1), 16, 6) + F(t.Shift[1], 16, 6) +
             F(t.Sigma[1], 16, 6) + "\n");
    group(" => Domain Fractions ( 1: 5): ", {2, 3, 4, 5, 12});
    if (nd > 6) group(" => Domain Fractions ( 6:11): ", {20, 21, 22, 23, 24, 25});
    if (nd > 12) group(" => Domain Fractions (12:17): ", {26, 27, 28, 29, 30, 31});
    if (nd > 18) group(" => Domain Fractions (18:23): ", {32, 33, 34, 36, 37, 38});
    Out_Line(" => Domain Fraction  ( " + I(N, 2) + "): " + F(t.Domain_Fraction[su(N)], 16, 6) +
             F(t.Domain_Sigma[su(N)], 16, 6) + "\n");
  } else {
    const int ns = J.Control.Num_ScaleFact(ph, p);
    group(" => Scale factors ( 1: 6): ", {1, 2, 3, 4, 5, 12});
    if (ns > 6) group(" => Scale factors ( 7:12): ", {20, 21, 22, 23, 24, 25});
    if (ns > 12) group(" => Scale factors (13:18): ", {26, 27, 28, 29, 30, 31});
    if (ns > 18) group(" => Scale factors (19:24): ", {32, 33, 34, 36, 37, 38});
  }
  group(" => Extinction Parameters: ", {13, 14, 15, 16, 17, 18, 19});
  if (J.Control.Uni(p) != 10)
    Out_Line("\n => Lambda/2 param: \n      " + F(s.value(35), 16, 6) + F(t.Shift[35], 16, 6) +
             F(t.Sigma[35], 16, 6));
}

// What the steps of one call share: the phase slots of the pattern, the call's tables and the
// switches of the phase and pattern.
struct Phase_Step {
  job::Refinement_Job& J;
  int p, ph;
  Slot_Ref s;
  Phase_Call_Tables& t;
  bool listing, summary;
  int irf, airf, npr, nvk;
  bool tof;
  const Phase_Flags_Type& fl;
};

// A slot clamped after its record keeps the record in step with the value: the record is what
// the final parameter list prints, which would otherwise show a value the model does not hold (a
// listed result that is not the model's).
void rerecord(const Phase_Step& c, int j) {
  if (c.t.Recorded_Here[su(j)]) c.J.Arrays.VALX(c.s.num(j)) = c.s.value(j);
}

// 1. Slot update with the clamps of the profile shape.
void update_slots(const Phase_Step& c, Listing_Call& call) {
  job::Refinement_Job& J = c.J;
  const Slot_Ref& s = c.s;
  Phase_Call_Tables& t = c.t;
  const int p = c.p, airf = c.airf, npr = c.npr;
  const bool tof = c.tof;
  std::vector<char>& recorded_here = t.Recorded_Here;
  for (int j = 1; j <= MPAR; ++j) {
    t.Before[su(j)] = s.value(j);
    const int n = s.num(j);
    if (n == 0) continue;
    const double m = s.mult(j);
    double& v = s.value(j);
    const double before = v;
    double d = 0.0, sg = 0.0;
    Shift_Value(J, v, n, m, J.Control.R_pr, d, sg, call);
    // Integrated-intensity phases hold extinction in slots 15, 16 and 41 and domain fractions in
    // slot 33: the profile clamps would reset them under the names of profile parameters.
    if (airf != 4) {
      const bool pv = npr == Npr_TCH_PV || npr == Npr_Tripled_PV;
      auto clamp = [&](double nv, double nsg, const std::string& msg) {
        v = nv;
        sg = nsg;
        s.halve(j);
        warn(J, msg, msg);
      };
      if (j == 15 && pv && v < 0.0)
        clamp(0.0001, 1.0, " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2");
      else if (j == 33 && pv && v < 0.0)
        clamp(0.00001, 1.0,
              " WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by 2");
      else if (j == 16 && pv && v < 0.0)
        clamp(0.0001, 1.0, " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2");
      // "Fixed to previous value": the value before the shift. Where the limits box set the value
      // (a limit, or the parameter's applied shift) value - shift is a value the parameter never
      // held, outside the box and not the one the warning says (a plainly wrong result); without
      // the box the two are the same.
      if (tof && J.Control.Res(p) == 0 && j == 47 && v < 0.0)
        clamp(before, 0.0,
              " WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2");
      if (tof && J.Control.Res(p) == 0 && j == 4 && v < 0.0)
        clamp(before, 0.0,
              " WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2");
      if (tof && J.Control.Iabscor(p) == 4 && j == 41 && v < 0.0)
        clamp(0.0001, 1.0,
              " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
    }
    t.Shift[su(j)] = d;
    t.Sigma[su(j)] = sg;
    recorded_here[su(j)] = Record_Shift(J, v, n, m, d, sg, call) ? 1 : 0;
  }
}

// 2. Amplitudes of mode and TLS phases, with the first pattern of the phase. Taken with pattern 1
// alone, a phase that does not contribute to pattern 1 would have its amplitudes neither limited
// by the MAX_AMPLITUDE it was given nor listed, without a word.
void clamp_and_list_amplitudes(const Phase_Step& c, int listing_flags, int summary_flags) {
  job::Refinement_Job& J = c.J;
  const Slot_Ref& s = c.s;
  const int p = c.p, ph = c.ph;
  const Phase_Flags_Type& fl = c.fl;
  if (fl.Furth > 0 && p == first_pattern(J, ph)) {
    if (fl.Max_Amp_Given) {
      const double lim = J.Control.Max_Amplitude(ph);
      for (int j = 98; j <= std::min(97 + fl.Furth, MPAR); ++j) {
        s.value(j) = std::clamp(s.value(j), -lim, lim);
        rerecord(c, j);
      }
    }
    List_Amplitudes(J, p, ph, listing_flags, summary_flags);
  }
}

// 3. Heading.
void write_heading(const Phase_Step& c) {
  const std::string head = "\n" + std::string(c.irf == 4 ? " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#"
                                                       : " ==> PROFILE PARAMETERS FOR PATTERN#") +
                           I(c.p, 3);
  if (c.listing) Out_Line(head);
  if (c.summary) Sum_Line(head);
}

// 4. Clamps of the scale factors, extinction, absorption and preferred orientation.
void clamp_overall(const Phase_Step& c) {
  job::Refinement_Job& J = c.J;
  const Slot_Ref& s = c.s;
  const int p = c.p, ph = c.ph, airf = c.airf;
  const bool tof = c.tof;
  auto clamp_b = [&](int j, double nv) {
    s.value(j) = nv;
    s.halve(j);
    rerecord(c, j);
  };
  if (airf == 4) {
    for (const int j : Scale_Slots)
      if (s.value(j) < 0.0) {
        clamp_b(j, 1.0e-10);
        Write_Message_Num(J, " WARNING, Negative Scale factor number:", j, 0.0, 1);
        Write_Message(J, " Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts");
        Out_Line(" WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2");
      }
  } else {
    if (s.value(1) < 0.0) {
      clamp_b(1, 1.0e-10);
      Write_Message_Num(J, " WARNING, Negative Scale factor for phase:", ph, 0.0, 1);
      Write_Message(J, " Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts");
      Out_Line(" WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2");
    }
    if (tof && s.value(17) < 0.0) {
      clamp_b(17, 0.0001);
      Write_Message_Num(J, " WARNING, Negative Extinction for phase:", ph, 0.0, 1);
      Write_Message(J, " Program is fixing Extinction to 0.0001 and dividing by 2 the multiplier of shifts");
      Out_Line(" WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2");
    }
    if (tof && J.Control.Iabscor(p) == 4 && s.value(41) < 0.0) {
      clamp_b(41, 0.0001);
      Write_Message(J, " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
      Out_Line(" WARNING, Absorption <0, fixed to 0.0001: Multiplier divided by 2");
    }
    if (s.value(13) < 0.0) {
      clamp_b(13, 0.0);
      warn(J, " WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2",
           " WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2");
    }
    if (s.value(13) > 1.0) {
      clamp_b(13, 1.0);
      warn(J, " WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2",
           " WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2");
    }
    if (J.Control.Nor(p) == 1 && s.value(12) < 0.0) {
      clamp_b(12, 1.0);
      warn(J, " WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2",
           " WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2");
    }
  }
}

// 5. Propagation vectors belong to the phase: shifted once per cycle.
void shift_vectors(const Phase_Step& c, Listing_Call& call) {
  job::Refinement_Job& J = c.J;
  Phase_Call_Tables& t = c.t;
  const int ph = c.ph, nvk = c.nvk;
  if (!call.Vectors_Shifted[su(ph)]) {
    call.Vectors_Shifted[su(ph)] = 1;
    t.Vector_Shift.assign(su(nvk + 1), {});
    t.Vector_Sigma.assign(su(nvk + 1), {});
    for (int k = 1; k <= nvk; ++k)
      for (int comp = 1; comp <= 3; ++comp) {
        const int n = J.Control.Prop_Vectors.Num(comp, k, ph);
        if (n == 0) continue;
        const double m = Code_Multiplier(J.Control.Prop_Vectors.Code(comp, k, ph), n);
        Shift_And_Record(J, J.Control.Prop_Vectors.Value(comp, k, ph), n, m, J.Control.R_pr,
                         t.Vector_Shift[su(k)][su(comp - 1)], t.Vector_Sigma[su(k)][su(comp - 1)], call);
      }
  }
}

// 6. Cell constants, their deviations, records and volume.
void derive_cell(const Phase_Step& c) {
  job::Refinement_Job& J = c.J;
  const Slot_Ref& s = c.s;
  Phase_Call_Tables& t = c.t;
  const int p = c.p, ph = c.ph;
  const Phase_Flags_Type& fl = c.fl;
  Cell_Matrix6 S{};
  std::array<double, 6> cell{};
  Get_Cell_Sigmas(J, p, S, cell, ph);
  std::array<double, 6> sig{};
  for (int i = 0; i < 6; ++i) sig[su(i)] = S[su(i)][su(i)];
  for (int i = 3; i < 6; ++i) {
    if (std::abs(cell[su(i)] - 90.0) < 2.0e-5)
      cell[su(i)] = 90.0;
    else if (std::abs(cell[su(i)] - 120.0) < 2.0e-5)
      cell[su(i)] = 120.0;
  }
  const bool hex_axes = fl.Laue >= 8 && fl.Laue <= 12;
  for (int i = 0; i < 6; ++i) {
    t.Cell_Change[su(i)] = cell[su(i)] - J.Control.Cell_Constants(ph, i + 1, p);
    J.Control.Cell_Constants(ph, i + 1, p) = cell[su(i)];
    const int n = s.num(Slot_Cell + i);
    if (n > 0 && n <= Listing_NPAR(J) && (!hex_axes || i == 0 || i == 2)) {
      J.Arrays.VALX(n) = cell[su(i)];
      J.Arrays.SVALX(n) = sig[su(i)];
    }
  }
  t.Cell = cell;
  t.Cell_Sigma = sig;
  double var = 0.0;
  volume_variance(J, s, var);
  J.Control.Phase_Volume_Stats(ph, 1, p) = cell_volume(cell);
  J.Control.Phase_Volume_Stats(ph, 2, p) = var;
  J.Control.Phase_Volume_Stats(ph, 3, p) = t.Sigma[1] * t.Sigma[1];
  KSX_Crystal_Metrics::Cell_Type& ct = J.Control.Phase_Cells(ph);
  KSX_Crystal_Metrics::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, ct,
                                        std::string("A"));
  // Shifts that leave no cell leave a record that is no cell (the metrics of the cell before them
  // beside the constants and matrices of the new one) and a volume of no number: said, else the
  // run would go on to results of no meaning and end as a success without a word.
  if (KSX_Crystal_Metrics::Crys_Error)
    Write_Message(J, " => The cell of phase " + std::to_string(ph) + " after the shifts is no cell:" +
                         KSX_Crystal_Metrics::Crys_Error_Text);
  ct.cell_len_std = {sig[0], sig[1], sig[2]};
  ct.cell_ang_std = hex_axes ? std::array<double, 3>{0.0, 0.0, 0.0} : std::array<double, 3>{sig[3], sig[4], sig[5]};
}

// 7. The listing blocks: the profile, integrated-intensity, shape and vector parameters.
void list_profile_blocks(const Phase_Step& c, int listing_flags) {
  job::Refinement_Job& J = c.J;
  const Slot_Ref& s = c.s;
  Phase_Call_Tables& t = c.t;
  const int p = c.p, ph = c.ph, airf = c.airf, npr = c.npr, nvk = c.nvk;
  const bool tof = c.tof, listing = c.listing;
  const Phase_Flags_Type& fl = c.fl;
  const std::array<double, 6>& cell = t.Cell;
  const std::array<double, 6>& sig = t.Cell_Sigma;
  if (airf == 4) derive_domain_fractions(J, s, ph);
  const bool strain = fl.Str == 0;
  auto tri = [&](int j) { return std::array<double, 3>{s.value(j), t.Shift[su(j)], t.Sigma[su(j)]}; };
  if (listing && (fl.Str != 0 || airf != 4)) {
    std::vector<double> items;
    auto add = [&](int j) {
      const auto a = tri(j);
      items.insert(items.end(), a.begin(), a.end());
    };
    for (const int j : {1, 17, 2, 3, 4, 5}) add(j);
    for (int i = 0; i < 6; ++i) {
      items.push_back(cell[su(i)]);
      items.push_back(t.Cell_Change[su(i)]);
      items.push_back(sig[su(i)]);
    }
    for (const int j : {12, 13, 14, 35, 36, 37, 15, 16}) add(j);
    if (strain)
      for (const int j : {18, 19, 20}) add(j);
    for (const int j : {34, 51}) add(j);
    Out_Line(fixfmt::write(listing_profile_format(tof, strain), items));
    if (strain && npr == Npr_Split_PV) {
      std::vector<double> it;
      for (int j = 46; j <= 50; ++j) {
        const auto a = tri(j);
        it.insert(it.end(), a.begin(), a.end());
      }
      Out_Line(fixfmt::write("(' => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ',5(/5X,3F10.6))", it));
    }
    if (strain && tof) {
      std::vector<double> it;
      for (int j = 46; j <= 49; ++j) {
        const auto a = tri(j);
        it.insert(it.end(), a.begin(), a.end());
      }
      Out_Line(fixfmt::write("(/' => T.O.F. FWHM: GAM2,GAM1,GAM0: ',/,3(5X,3F10.6,/),"
                             "' => STRAIN PARAMETER  LSTR : ',/,(5X,3F10.6,/) )",
                             it));
    }
  }
  if (listing && airf == 4) list_integrated(J, s, ph, p);
  if (listing && airf != 4) {
    if (J.Control.Lambda2_UVW(p) == 1) {
      std::string l = " => U,V,W for Lambda(2): ";
      for (int j = 43; j <= 45; ++j) l += "\n     " + F(s.value(j), 8, 5) + F(t.Shift[su(j)], 8, 5) + F(t.Sigma[su(j)], 8, 5);
      Out_Line(l);
    }
    if (npr == Npr_Tripled_PV || npr >= Npr_TCH_PV) {
      std::string l = tof ? " => Absorption parameters: " : " => Further shape parameters: ";
      for (int j = 41; j <= 42; ++j) l += "\n     " + F(s.value(j), 10, 6) + F(t.Shift[su(j)], 10, 6) + F(t.Sigma[su(j)], 10, 6);
      Out_Line(l);
    }
  }
  if (nvk > 0 && listing) List_Propagation_Vectors(J, p, ph, listing_flags, 0);
}

// 7, continued: the summary blocks of a profile phase, with the parameter records.
void summarise_profile_blocks(const Phase_Step& c, int summary_flags) {
  job::Refinement_Job& J = c.J;
  const Slot_Ref& s = c.s;
  Phase_Call_Tables& t = c.t;
  const int p = c.p, ph = c.ph, npr = c.npr, nvk = c.nvk;
  const bool tof = c.tof;
  const Phase_Flags_Type& fl = c.fl;
  const bool strain = fl.Str == 0;
  const std::array<double, 6>& cell = t.Cell;
  const std::array<double, 6>& sig = t.Cell_Sigma;
  std::string l = "\n => Cell parameters      :";
  for (int i = 0; i < 6; ++i) l += "\n" + std::string(27, ' ') + F(cell[su(i)], 10, 5) + F(sig[su(i)], 10, 5);
  Sum_Line(l + "\n ");
  if (J.Control.Rpa > 0) {
    std::string cl = "CELL ", g = "SIGM ";
    for (int i = 0; i < 6; ++i) {
      cl += F(cell[su(i)], 10, 5);
      g += F(sig[su(i)], 10, 5);
    }
    Rpa_Line(cl);
    Rpa_Line(g);
    Rpa_Line("NNVK " + I(fl.Nvk, 5));
  }
  if (nvk > 0) List_Propagation_Vectors(J, p, ph, 0, summary_flags);
  std::vector<double> items;
  auto add2 = [&](int j) {
    items.push_back(s.value(j));
    items.push_back(t.Sigma[su(j)]);
  };
  for (const int j : {1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16}) add2(j);
  if (strain)
    for (const int j : {18, 19, 20}) add2(j);
  for (const int j : {34, 51}) add2(j);
  Sum_Line(fixfmt::write(summary_profile_format(tof, strain), items));
  if (strain && npr == Npr_Split_PV) {
    std::vector<double> it;
    for (int j = 46; j <= 50; ++j) it.insert(it.end(), {s.value(j), t.Sigma[su(j)]});
    Sum_Line(fixfmt::write("(' => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ',5(/27X,2F10.5) )", it));
  }
  if (strain && tof) {
    std::vector<double> it;
    for (int j = 46; j <= 49; ++j) it.insert(it.end(), {s.value(j), t.Sigma[su(j)]});
    Sum_Line(fixfmt::write("(/' => T.O.F. FWHM gam-2,1,0: ',2F10.5/2(27X,2F10.5/),"
                           "' => Strain parameter LSTR: ',2F10.5 )",
                           it));
  }
  if (J.Control.Rpa > 0) {
    // The parameter record; a value too wide for its column goes in exponent form: asterisks
    // would leave the record of the run without the figure (a garbage result).
    auto rec = [&](const std::string& key, std::initializer_list<int> slots, int w, int d) {
      std::string r = key;
      for (const int j : slots) r += rpa_num(s.value(j), w, d) + rpa_num(t.Sigma[su(j)], w, d);
      Rpa_Line(r);
    };
    rec("SCAL ", {1}, 14, 9);
    rec("SHAP ", {17}, 9, 5);
    rec("BOVE ", {2}, 9, 4);
    rec("HUVW ", {3, 4, 5}, 9, 4);
    rec("PREF ", {12, 13}, 9, 4);
    rec("ASYM ", {14, 35, 36, 37}, 9, 4);
    rec("XYPA ", {15, 16}, 9, 4);
    if (strain) {
      rec("STRA ", {18, 19, 20}, 9, 4);
      rec("SIZE ", {34, 51}, 9, 4);
    } else {
      Rpa_Line("STRA ");
    }
  }
  if (J.Control.Lambda2_UVW(p) == 1) {
    std::string l2 = " => U,V,W for Lambda(2)  : ";
    for (int j = 43; j <= 45; ++j) l2 += "\n" + std::string(27, ' ') + F(s.value(j), 10, 5) + F(t.Sigma[su(j)], 10, 5);
    Sum_Line(l2 + "\n\n");
  }
  if (npr == Npr_Tripled_PV || npr >= Npr_TCH_PV) {
    std::string l2 = std::string("\n") + (tof ? " => Absorption parameters: " : " => Add. shape parameters: ");
    for (int j = 41; j <= 42; ++j) l2 += "\n" + std::string(27, ' ') + F(s.value(j), 10, 5) + F(t.Sigma[su(j)], 10, 5);
    Sum_Line(l2 + "\n\n");
  }
}

}  // namespace

void List_Phase_Shifts(job::Refinement_Job& J, int p, int ph, int listing_flags, int summary_flags, Listing_Call& call) {
  Phase_Call_Tables& t = J.Listing.Phase_Tables;
  t.Shift.assign(MPAR + 1, 0.0);
  t.Sigma.assign(MPAR + 1, 0.0);
  t.Before.assign(MPAR + 1, 0.0);
  t.Recorded_Here.assign(MPAR + 1, 0);
  const Phase_Flags_Type& fl = J.Control.Phase_Flags(ph);
  const int irf = J.Control.Irf(ph, p);
  const Phase_Step c{J, p, ph, Slot_Ref{J, ph, p}, t, (listing_flags & 1) != 0, (summary_flags & 1) != 0,
                     irf, std::abs(irf), J.Control.Phase_Npr(ph, p), std::min(std::abs(fl.Nvk), Max_Prop_Vectors),
                     J.Control.Uni(p) == 1, fl};
  update_slots(c, call);
  clamp_and_list_amplitudes(c, listing_flags, summary_flags);
  write_heading(c);
  clamp_overall(c);
  shift_vectors(c, call);
  derive_cell(c);
  list_profile_blocks(c, listing_flags);
  if (c.summary && c.airf != 4) summarise_profile_blocks(c, summary_flags);
  if (c.summary && c.airf == 4) List_Overall_Params(J, p, ph, summary_flags);
  if (J.Control.Ph_Shift(ph, p) != 0) List_Shift_Params(J, p, ph, listing_flags, summary_flags);
  if (J.Control.Nor(p) == 2 || J.Control.Nor(p) == 3) List_Multiaxial_Pref(J, p, ph, listing_flags, summary_flags);
  if (fl.Sol != 0) List_Additional_Shifts(J, p, ph, listing_flags, summary_flags);
  if (fl.Str != 0 || fl.Size_Model != 0 || fl.Strain_Model != 0)
    List_Size_Strain(J, p, ph, listing_flags, summary_flags);
  if (J.Control.Nsp_Ref(ph, p) != 0) List_Special_Reflections(J, p, ph, listing_flags);
}

}  // namespace tavrel
