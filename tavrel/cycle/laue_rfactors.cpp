// Agreement factors of a phase of an integrated-intensity pattern with Uni = 10 (RF2, RF2w, RF,
// chi2), and in the final pass the listing of every observation, the summary block, the phase's
// reflection file, the file of badly fitted reflections and the Laue correction file.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/integrated_kernels.h"
#include "tavrel/cycle/laue_data.h"
#include "tavrel/cycle/other_data_kinds.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/reflections/merged_reflections.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/program_hooks.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using fixfmt::F;
using fixfmt::I;

constexpr int scale_slot[25] = {1, 1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25,
                                26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

std::string trimmed(const std::string& s) { return std::string(fixfmt::trim_right(s)); }

std::string g103(double v) { return fixfmt::G(v, 10, 3); }

// Text file built in memory and written through the replacing writer when complete (a failed
// write keeps the older file).
struct Replacing_File {
  job::Refinement_Job& J;
  std::string name;
  std::ostringstream out;
  Replacing_File(job::Refinement_Job& job, std::string n) : J(job), name(std::move(n)) {}
  void line(const std::string& s) { out << s << '\n'; }
  ~Replacing_File() { Replace_Output_File(J, name, out.str()); }
};

// The reflection whose structure-factor parts (ASFA, BSFA, FHASEN) observation i takes: its
// reference reflection in the Laue form, itself in the twinned form.
int sf_index(job::Refinement_Job& J, int i, int p) { return J.Cycle.Domains_Present ? i : J.Arrays.KR(i, p); }

// The merged-intensity files of a magnetic phase: the merge reads the blocks of the integrated
// counts, which here are the Laue blocks.
void merged_int(job::Refinement_Job& J, int p, int ph) {
  std::vector<int> saved;
  for (int q = 1; q <= ph; ++q) {
    saved.push_back(J.Reflections.Int_Stats(q, p).NREF_INT);
    J.Reflections.Int_Stats(q, p).NREF_INT = J.Cycle.Nref_Obs(q, p);
  }
  double rf = 0.0;
  Write_Merged_Int(J, p, ph, rf);
  for (int q = 1; q <= ph; ++q) J.Reflections.Int_Stats(q, p).NREF_INT = saved[static_cast<std::size_t>(q - 1)];
}

// The lines of one member of a group in the Fourier reflection file; sigma(Fo) follows from
// sigma(Iobs) as Fo sigma / (2 Iobs).
void fourier_member(job::Refinement_Job& J, int p, int member, int closing, double G, int fou) {
  const int a = std::abs(J.Arrays.IREFS(member, p));
  const int h = ((a / 65536) % 256) - 128, k = ((a / 256) % 256) - 128, l = (a % 256) - 128;
  const int j = sf_index(J, member, p);
  const bool has_sf = j >= 1 && j <= J.Run_Dimensions.MaxREFLX;
  // The square roots take 0 for a negative value (a negative observed intensity, as a
  // background-corrected one can be): the root of a negative is NaN, written into the file.
  const double fc = std::sqrt(std::max(0.0, J.Arrays.FF(member, p)));
  const double phi = has_sf ? J.Arrays.FHASEN(j, p) * 57.29578 : 0.0;
  const double io = J.Arrays.FOBS(closing, p), sig = J.Arrays.SIGM(closing, p);
  const double kf = G > 0.0 ? std::sqrt(std::max(0.0, io) / G) : 1.0;
  const double fo = fc * kf;
  // sigma(Fo) = Fo sigma(I) / (2 I): the propagated error of Fo = sqrt(I / (scale Corr)), in
  // the units of Fo (a sigma / (2 I) k / (scale Corr) would not be a structure factor at all).
  const double sf = io > 0.0 ? std::max(0.001 * fo, fo * sig / (2.0 * io)) : 0.001 * fo;
  const double A = has_sf ? J.Arrays.ASFA(j, p) : 0.0, B = has_sf ? J.Arrays.BSFA(j, p) : 0.0;
  std::string line;
  switch (std::abs(fou)) {
    case 1: line = I(h, 5) + I(k, 5) + I(l, 5) + F(fc, 10, 4) + F(phi, 10, 4) + F(fo, 10, 4) + F(sf, 10, 4); break;
    case 2: line = I(h, 4) + I(k, 4) + I(l, 4) + F(fo, 8, 2) + F(sf, 8, 2); break;
    case 3: line = I(h, 4) + I(k, 4) + I(l, 4) + F(A, 10, 4) + F(B, 10, 4) + F(fo, 10, 4) + F(J.Arrays.REFS(member, 4, p), 8, 5); break;
    case 4: line = I(h, 4) + I(k, 4) + I(l, 4) + F(fo, 12, 4) + F(fc, 12, 4) + F(phi, 12, 4); break;
    case 5:
      line = I(h, 4) + I(k, 4) + I(l, 4) + F(fc, 14, 6) + F(phi, 14, 6) + F(fo, 14, 6) + F(sf, 14, 6) +
             F(J.Arrays.REFS(member, 4, p), 14, 6);
      // Lines to be merged are gathered until the last phase is written.
      if (fou == 5) {
        J.Cycle.Fourier_Merge_Lines.push_back(line);
        return;
      }
      break;
    default: return;
  }
  file_units::write_line(Unit::Fou, line);
}

struct Kept_Row {
  std::array<int, 4> hkl{};
  double s = 0, io = 0, ic = 0, sig = 0, ds = 0;
  std::string text;  // the observation's extraSXinfo
};

// Step 1: the scales by code (twin-domain fractions when the phase has domains).
std::array<double, 25> laue_scales(job::Refinement_Job& J, int p, int ph) {
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  std::array<double, 25> scale{};
  const auto& V = J.Control.Phase_Pattern_Params.Value;
  if (pf.N_Domains == 0) {
    for (int c = 0; c <= 24; ++c) scale[static_cast<std::size_t>(c)] = V(ph, scale_slot[c], p);
  } else {
    const int N = std::min(pf.N_Domains, 24);
    double sum = 0.0;
    std::array<double, 25> f{};
    for (int d = 1; d < N; ++d) {
      f[static_cast<std::size_t>(d)] = V(ph, scale_slot[d + 1], p);
      sum += f[static_cast<std::size_t>(d)];
    }
    f[static_cast<std::size_t>(N)] = 1.0 - sum;
    for (int c = 0; c <= 24; ++c) scale[static_cast<std::size_t>(c)] = V(ph, 1, p) * f[static_cast<std::size_t>(std::min(c, 24))];
  }
  return scale;
}

// Step 2, mode 1: the phase's .prf, the Fourier reflection file and the listing header; returns
// the list of bad reflections (none when Cry = 4).
std::unique_ptr<Replacing_File> open_final_outputs(job::Refinement_Job& J, int p, int ph, bool prf, bool fourier,
                                                   bool fou_heading) {
  const std::string code = trimmed(J.Status.File_Names(0));
  std::unique_ptr<Replacing_File> bad;
  // The phase's .prf is opened, with its title and header, before the observations are listed.
  if (prf) {
    J.Status.Run_Error = false;
    Open_Run_File(J, 11, p, -ph);
    if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
    const std::string title = J.Control.Title.substr(0, 4) == "COMM" ? J.Control.Title.substr(std::min<std::size_t>(4, J.Control.Title.size()), 146) : J.Control.Title.substr(0, 150);
    file_units::write_line(Unit::Prf, title);
    file_units::write_line(Unit::Prf, std::string(" Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv") +
                                          "        Additional information            ");
  }
  if (fourier || fou_heading) {
    if (!file_units::is_connected(Unit::Fou)) {
      Open_Run_File(J, 7, p, 1);
      if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
    }
    if (fou_heading) {
      std::string name = J.Control.Phase_Name(ph).substr(0, std::min<std::size_t>(30, J.Control.Phase_Name(ph).size()));
      file_units::write_line(Unit::Fou, " Phase no.: " + I(ph, 3) + " " + name);
    }
  }
  Write_Listing(" => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
  Write_Listing(std::string("   h   k   l ivk   cod      Iobs         Ical       Ical(mag)") +
                "     Dif/sig  Flux.Ext.Abs.Eff    Sinthet/lamb     Lambda ");
  if (J.Control.Cry != Cry_Single_Crystal) {
    bad = std::make_unique<Replacing_File>(J, code + "_bad_refl.hkl");
    bad->line("  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
    bad->line("  ------------------------------------------------------------");
    bad->line("  => PCR-file:" + code + ".pcr");
    bad->line("  => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
    bad->line("   h   k   l ivk   cod       Iobs          Ical       Dif/sig   ");
  }
  return bad;
}

// The sums of the loop over the observations.
struct Laue_Sums {
  double swd2 = 0.0, swd2_main = 0.0, swd2_sat = 0.0;
  double sdf = 0.0, sdf_main = 0.0, sdf_sat = 0.0, sdi = 0.0, sdi_main = 0.0, sdi_sat = 0.0;
};

// Step 4: the kept observations sorted by sin(theta)/lambda to the .prf, which is then closed.
void write_kept_observations(job::Refinement_Job& J, const std::vector<Kept_Row>& kept) {
  std::vector<double> sv;
  for (const Kept_Row& r : kept) sv.push_back(r.s);
  std::vector<int> order;
  KSX_Math_General::sort_r(sv, static_cast<int>(sv.size()), order);
  for (int idx : order) {
    const Kept_Row& r = kept[static_cast<std::size_t>(idx - 1)];
    file_units::write_line(Unit::Prf, F(r.s, 12, 5) + F(r.io, 12, 2) + F(r.ic, 12, 2) + F(r.sig, 12, 2) +
                                          F(r.ds, 12, 2) + I(r.hkl[0], 4) + I(r.hkl[1], 4) + I(r.hkl[2], 4) +
                                          I(r.hkl[3], 5) + r.text);
  }
  Close_Result_File(J, Unit::Prf);
}

// Steps 7 and 8: the factors of the phase and their summary; returns the chi2 of the phase.
double agreement_summary(job::Refinement_Job& J, int p, int ph, int mode, const Laue_Sums& S) {
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  const bool final = mode == 1;
  // Factors in per cent; a sum that is zero gives a factor of 0.
  const auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
  // The degrees of freedom of the phase: its observations less the refined parameters that the
  // set-up counts for the phase.
  const int dof = J.Cycle.Nobs_Int(ph, p) - J.Setup.Refined_Atom_Params(ph);
  J.Cycle.Chi2_Int(ph, p) = dof > 0 ? S.swd2 / dof : S.swd2;
  const double rf2w = 100.0 * std::sqrt(ratio(S.swd2, J.Cycle.Sum_F2w_Obs(ph, p)));
  const double rf = 100.0 * ratio(S.sdf, J.Cycle.Sum_F_Obs(ph, p));
  const double rf2 = 100.0 * ratio(S.sdi, J.Cycle.Sum_F2_Obs(ph, p));
  J.Results.R_Bragg(ph, p) = rf2;
  J.Cycle.Phase_Bragg_R(ph, p) = rf2;
  const double chi2 = J.Cycle.Chi2_Int(ph, p);
  double rf2_m = 0, rf2w_m = 0, rf_m = 0, rf2_s = 0, rf2w_s = 0, rf_s = 0;
  if (pf.Nvk != 0) {
    if (J.Cycle.Sum_F_Obs_Main(ph, p) > 1.0) {
      rf2w_m = 100.0 * std::sqrt(ratio(S.swd2_main, J.Cycle.Sum_F2w_Obs_Main(ph, p)));
      rf_m = 100.0 * ratio(S.sdf_main, J.Cycle.Sum_F_Obs_Main(ph, p));
      rf2_m = 100.0 * ratio(S.sdi_main, J.Cycle.Sum_F2_Obs_Main(ph, p));
    }
    if (J.Cycle.Sum_F_Obs_Sat(ph, p) > 1.0) {
      rf2w_s = 100.0 * std::sqrt(ratio(S.swd2_sat, J.Cycle.Sum_F2w_Obs_Sat(ph, p)));
      rf_s = 100.0 * ratio(S.sdf_sat, J.Cycle.Sum_F_Obs_Sat(ph, p));
      rf2_s = 100.0 * ratio(S.sdi_sat, J.Cycle.Sum_F2_Obs_Sat(ph, p));
    }
  }
  const bool with_rf = std::abs(J.Reader.Ipow) < 2;
  if (final)
    J.Results.Int_Agreement(ph, p) = {.Known = true, .With_RF = with_rf, .Flipping = false, .Nobs = J.Cycle.Nobs_Int(ph, p),
                                      .RF = rf, .RF2 = rf2, .RF2w = rf2w, .Chi2 = chi2};
  std::vector<std::string> block = {" => Phase:" + I(ph, 3), " =>    RF2 -factor : " + g103(rf2),
                                    " =>    RF2w-factor : " + g103(rf2w)};
  if (with_rf) block.push_back(" =>    RF  -factor : " + g103(rf));
  block.push_back(" =>    Chi2(Intens): " + g103(chi2));
  const auto to_sum = [](const std::string& s) {
    if (file_units::is_connected(Unit::Summary)) file_units::write_line(Unit::Summary, s);
  };
  if (final) {
    const std::string dash = "     -----------------------------------------------------";
    for (const std::string& s : {std::string(""), dash,
                                 "     R-Factors and Chi2 for Integrated Intensity Pattern #" + I(p, 3), dash}) {
      Write_Listing(s);
      to_sum(s);
    }
    for (const std::string& s : block) to_sum(s);
    for (const std::string& s : block) Write_Listing(s);
    if (with_rf && pf.Nvk != 0) {
      const std::vector<std::string> more = {
          " =>    RF2 - fundamental reflections: " + g103(rf2_m), " =>    RF  - fundamental reflections: " + g103(rf_m),
          " =>    RF2w- fundamental reflections: " + g103(rf2w_m), " =>    RF2 - satellite   reflections: " + g103(rf2_s),
          " =>    RF  - satellite   reflections: " + g103(rf_s), " =>    RF2w- satellite   reflections: " + g103(rf2w_s)};
      for (const std::string& s : more) {
        to_sum(s);
        Write_Listing(s);
      }
    }
  } else if (mode == 0) {
    Write_Message_Num(J, " => Phase:", ph, 0.0, 1);
    Write_Message_Num(J, " =>    RF2 -factor : ", 0, rf2, 2);
    Write_Message_Num(J, " =>    RF2w-factor : ", 0, rf2w, 2);
    if (with_rf) Write_Message_Num(J, " =>    RF  -factor : ", 0, rf, 2);
    Write_Message_Num(J, " =>    Chi2(Intens): ", 0, chi2, 2);
    if (with_rf && pf.Nvk != 0) {
      Write_Message_Num(J, " => RF2-satellites : ", 0, rf2_s, 2);
      Write_Message_Num(J, " => RF -satellites : ", 0, rf_s, 2);
    }
    for (const std::string& s : block) Write_Listing(s);
  }
  return chi2;
}

// Step 9, mode 1: the corrections of the observations, by wavelength, to correction_file.inf.
void write_correction_file(job::Refinement_Job& J) {
  Replacing_File cf(J, "correction_file.inf");
  cf.line("   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction");
  const int n = std::min(J.Cycle.Laue_Obs_Count, static_cast<int>(J.Cycle.Laue_Obs_Lambda.size()) - 1);
  std::vector<double> lam;
  for (int k = 1; k <= n; ++k) lam.push_back(J.Cycle.Laue_Obs_Lambda[static_cast<std::size_t>(k)]);
  std::vector<int> order;
  if (n > 0) KSX_Math_General::sort_r(lam, n, order);
  for (int idx : order) {
    const std::size_t k = static_cast<std::size_t>(idx);
    cf.line(I(J.Cycle.Laue_Obs_Hkl[k][0], 4) + I(J.Cycle.Laue_Obs_Hkl[k][1], 4) + I(J.Cycle.Laue_Obs_Hkl[k][2], 4) +
            F(J.Cycle.Laue_Obs_Lambda[k], 12, 5) + F(J.Cycle.Laue_Obs_Flux[k], 12, 5) + F(J.Cycle.Laue_Obs_Abs[k], 12, 5) +
            F(J.Cycle.Laue_Obs_Eff[k], 12, 5) + F(J.Cycle.Laue_Obs_Ext[k], 12, 5));
  }
}

}  // namespace

void Calc_Rfactors_Int(job::Refinement_Job& J, int p, int ph, int mode, int cycle, double& chi2) {
  const std::array<double, 25> scale = laue_scales(J, p, ph);
  const int base = Laue_Block_Base(J, ph, p);
  const int bottom = base + 1, top = base + J.Cycle.Nref_Obs(ph, p);
  J.Cycle.Sum_F2w_Obs(ph, p) = J.Cycle.Sum_F2w_Obs_Main(ph, p) = J.Cycle.Sum_F2w_Obs_Sat(ph, p) = 0.0;
  double& max_dif_sig = J.Cycle.max_dif_sig;
  if (mode == 0) max_dif_sig = 0.0;
  const bool final = mode == 1;
  const bool prf = final && J.Control.Prf(p) != 0;
  const int maxpoint = J.Run_Dimensions.MaxPOINT, maxr = J.Run_Dimensions.MaxREFLX;
  // The observations go to the Fourier reflection file only when Cry /= 0; its phase heading
  // (|Fou| 1 or 2) is written whatever Cry, so that Cry 0 leaves a file of headings alone.
  const bool fourier = final && J.Control.Fou(p) != 0 && J.Control.Cry != Cry_Powder_Refinement;
  const bool fou_heading = final && std::abs(J.Control.Fou(p)) >= 1 && std::abs(J.Control.Fou(p)) <= 2;
  std::unique_ptr<Replacing_File> bad;
  if (final) bad = open_final_outputs(J, p, ph, prf, fourier, fou_heading);
  std::vector<Kept_Row> kept;
  Laue_Sums S;
  double G = 0.0;
  int m = 0;
  const bool points = J.Control.Ls2(p) == Ls2_Plot_Each_Cycle && J.Control.Ipr(p) >= 0;
  int first_member = 0;
  for (int i = top; i >= bottom; --i) {
    const int a = std::abs(J.Arrays.IREFS(i, p));
    const int h = ((a / 65536) % 256) - 128, k = ((a / 256) % 256) - 128, l = (a % 256) - 128;
    const int ivk = J.Arrays.IHKL(i, p);
    const int kappa = J.Arrays.ICOD(i, p);
    double ical = 0.0, imag = 0.0;
    std::string marker = " Excl";
    if (kappa != 0) {
      const double s = scale[static_cast<std::size_t>(std::min(std::abs(kappa), 24))];
      ical = J.Arrays.FF(i, p) * s * J.Arrays.CORR(i, p);
      const int bk = maxpoint - maxr + i;
      imag = bk >= 1 && bk <= J.Arrays.BK.ubound(1) ? J.Arrays.BK(bk, p) * s * J.Arrays.CORR(i, p) : 0.0;
      marker = "     ";
    }
    if (J.Control.Cry == Cry_Single_Crystal) J.Arrays.FOBS(i, p) = ical;
    G += ical;
    const double io = J.Arrays.FOBS(i, p), sig = J.Arrays.SIGM(i, p), s = J.Arrays.REFS(i, 4, p), lambda = J.Arrays.REFS(i, 5, p);
    const std::string head = I(h, 4) + I(k, 4) + I(l, 4) + I(ivk, 4) + I(kappa, 6);
    if (io < 0.0) {
      if (first_member == 0) first_member = i;
      if (final)
        Write_Listing(trimmed(head + std::string(13, ' ') + F(ical, 13, 4) + F(imag, 14, 4) + std::string(14, ' ') +
                              F(J.Arrays.CORR(i, p), 12, 5) + marker + F(s, 14, 5) + F(lambda, 14, 5) + "  " +
                              Extra_SX_Info_Text(J, p, i)));
      continue;
    }
    double d = io - G, v = 1.0e20, q = 1.0;
    marker = " Excl";
    if (io < J.Reader.RMub(ph, p) * sig || kappa == 0) {
      d = 0.0;
    } else {
      if (points && m < maxpoint) {
        ++m;
        J.Arrays.Y(m, p) = io;
        J.Arrays.YC(m, p) = G;
        J.Arrays.TXV(m, p) = s;
      }
      const double dF = std::abs(std::sqrt(io) - std::sqrt(std::abs(G))), dI = std::abs(d);
      S.sdf += dF;
      S.sdi += dI;
      (ivk == 0 ? S.sdf_main : S.sdf_sat) += dF;
      (ivk == 0 ? S.sdi_main : S.sdi_sat) += dI;
      const auto& W = J.Arrays.WGHT(p).Coeff;
      switch (J.Control.Iwg(p)) {
        case 1: v = J.Cycle.Mean_Variance(ph, p); break;
        case 2: v = sig * sig + 0.04 * ((2.0 * G + io) / 3.0) * ((2.0 * G + io) / 3.0); break;
        case 3: {
          const double P = W[5] * io + (1.0 - W[5]) * G;
          v = sig * sig + (W[0] * P) * (W[0] * P) + W[1] * P + W[3] + W[4] * s;
          if (W[2] < -0.0001) q = 1.0 - std::exp(W[2] * s * s);
          else if (W[2] > 0.0001) q = std::exp(W[2] * s * s);
          break;
        }
        default: v = sig * sig;
      }
      if (J.Reader.RMuc(ph, p) > 0.9 && J.Cycle.Chi2_Int(ph, p) > 0.1) v *= J.Cycle.Chi2_Int(ph, p);
      // A variance of 0 (a zero sigma under the plain scheme) would make the weights below
      // infinite and the sums NaN: it is held at 1e-10.
      v = std::max(v, 1.0e-10);
      const double wd2 = d * d * q / v, wi2 = io * io * q / v;
      S.swd2 += wd2;
      J.Cycle.Sum_F2w_Obs(ph, p) += wi2;
      (ivk == 0 ? S.swd2_main : S.swd2_sat) += wd2;
      (ivk == 0 ? J.Cycle.Sum_F2w_Obs_Main : J.Cycle.Sum_F2w_Obs_Sat)(ph, p) += wi2;
      marker = "     ";
    }
    const double ds = v >= 1.0e20 ? 0.0 : d * std::sqrt(q / v);
    if (mode == 0) max_dif_sig = std::max(max_dif_sig, std::abs(ds));
    if (final) {
      if (prf && marker == "     ") kept.push_back({{h, k, l, ivk}, s, io, G, sig, ds, Extra_SX_Info_Text(J, p, i)});
      if (J.Reader.Ipow == 1) {
        Write_Listing(head + std::string(13, ' ') + F(ical, 13, 4) + F(imag, 14, 4) + std::string(14, ' ') +
                      F(J.Arrays.CORR(i, p), 12, 5) + marker + F(s, 14, 5) + F(lambda, 14, 5));
        Write_Listing(std::string(22, ' ') + F(io, 13, 4) + F(G, 13, 4) + std::string(14, ' ') + F(ds, 14, 4));
      } else {
        Write_Listing(head + F(io, 13, 4) + F(ical, 13, 4) + F(imag, 14, 4) + F(ds, 14, 4) +
                      F(J.Arrays.CORR(i, p), 12, 5) + marker + F(s, 14, 5) + F(lambda, 14, 5));
        if (bad && std::abs(ds) > 0.6 * max_dif_sig)
          bad->line(head + F(io, 13, 4) + F(ical, 13, 4) + F(ds, 14, 4));
      }
    }
    if (fourier) {
      const int first = first_member != 0 ? first_member : i;
      const int afou = std::abs(J.Control.Fou(p));
      if ((afou == 4 || afou == 5) && J.Reader.Itypd == 2) {
        // One line for the group: the closing observation's indices, the first member's values.
        const int j = sf_index(J, first, p);
        // Negative values take 0 under the roots, as for the member lines above.
        const double fc = std::sqrt(std::max(0.0, J.Arrays.FF(first, p)));
        const double kf = G > 0.0 ? std::sqrt(std::max(0.0, io) / G) : 1.0;
        const double phi = j >= 1 && j <= maxr ? J.Arrays.FHASEN(j, p) * 57.29578 : 0.0;
        const std::string hkl = I(h, 4) + I(k, 4) + I(l, 4);
        if (afou == 4) {
          file_units::write_line(Unit::Fou, hkl + F(fc * kf, 12, 4) + F(fc, 12, 4) + F(phi, 12, 4));
        } else {
          const std::string line = hkl + F(fc, 14, 6) + F(phi, 14, 6) + F(fc * kf, 14, 6) + F(1.0e-6, 14, 6) + F(s, 14, 6);
          if (J.Control.Fou(p) == 5)
            J.Cycle.Fourier_Merge_Lines.push_back(line);
          else
            file_units::write_line(Unit::Fou, line);
        }
      } else {
        for (int mbr = first; mbr >= i; --mbr)
          if (J.Arrays.ICOD(mbr, p) != 0) fourier_member(J, p, mbr, i, G, J.Control.Fou(p));
      }
    }
    first_member = 0;
    G = 0.0;
  }
  if ((fourier || fou_heading) && ph == J.Control.Nph) {
    if (fourier && J.Control.Fou(p) == 5) {
      for (const std::string& l : Merge_Reflections(J, J.Cycle.Fourier_Merge_Lines, 1)) file_units::write_line(Unit::Fou, l);
      J.Cycle.Fourier_Merge_Lines.clear();
    }
    Close_Result_File(J, Unit::Fou);
  }
  if (prf) write_kept_observations(J, kept);
  if (points && p == std::max(1, J.Reader.Plot_Pattern)) {
    J.Control.NPTS(p) = m;
    int c = cycle;
    Show_Progress(J, c);
  }
  bad.reset();
  const int ajbt = std::abs(J.Control.Phase_Flags(ph).Jbt);
  if (final && (ajbt == Jbt_Magnetic || ajbt == Jbt_Magnetic_User_Model) && J.Reader.Mag_Merge(ph) != 0)
    merged_int(J, p, ph);

  chi2 = agreement_summary(J, p, ph, mode, S);
  if (final) write_correction_file(J);
}

}  // namespace tavrel
