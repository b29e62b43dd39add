/*
 * Reports, reflection by reflection, the sample broadening of one phase in one pattern as integral
 * breadths, apparent size and strain. Open_Micro_Report must come first: it clears the sums in
 * J.Results and opens the unit that the later calls write to. Micro_Report_Reflection then passes
 * each reflection to Write_Micro_Report, which adds to the sums, and counts the values obtained.
 * Close_Micro_Report turns sums and counts into averages, closes the file and may start the size
 * and strain files. The sums and the unit exist once, so one report must be closed before the next
 * is opened.
 */
#include "tavrel/results/microstructure_report.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/cycle/refl_derivatives.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/results/size_strain_files.h"
#include "tavrel/run_clock.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Sqrt_Pi_Ln2 = 2.1289341;  // sqrt(pi / ln 2)
// Turns a standard deviation into a full width: a variance of 4 gives 2.35482 * 2 = 4.70964.
constexpr double Fwhm_Of_Sigma = 2.35482;   // sqrt(8 ln 2)
// Slots of the time-of-flight width parameters and of the mixing parameter of the strain.
constexpr int Slot_Xi = 33, Slot_Sig1 = 4, Slot_Gam2 = 46, Slot_Gam1 = 47, Slot_LStr = 49;

// Does not test whether the unit is connected, so callers must make sure that the report is open.
void put(const std::string& line) { file_units::write_line(Unit::Mic, line); }

// A nonzero code of the phase overrides the code of the pattern.
int profile_code(job::Refinement_Job& J, int q, int n) { return J.Control.Phase_Npr(q, n) != 0 ? J.Control.Phase_Npr(q, n) : J.Control.Npr(n); }

// Integral breadth of a pseudo-Voigt of FWHM h and mixing eta (in the unit of h).
double pv_breadth(double h, double eta) {
  // The limits are 0.5 * pi * h = 1.5708 h for a pure Lorentzian (eta = 1) and 1.0645 h for a pure
  // Gaussian (eta = 0). The test for zero guards the division.
  const double q = eta / Pi + (1.0 - eta) / Sqrt_Pi_Ln2;
  return q != 0.0 ? 0.5 * h / q : 0.0;
}

// TCH width and mixing of a Gaussian and a Lorentzian width; (0, 0) for vanishing widths.
void tch(double hg, double hl, double& h, double& eta) {
  // Vanishing widths skip the calculation; the zero width then gives a zero breadth in pv_breadth,
  // which the report takes as no broadening.
  h = eta = 0.0;
  if (std::fabs(hg) + std::fabs(hl) < 1.0e-6) return;
  Calc_TCH_FWHM_Eta(hg, hl, h, eta);
}

// The last entry holds the column titles and must follow the field order that Write_Micro_Report
// prints.
const char* const Header_2Theta[] = {
    "!  Micro-structural analysis based in the parameters used in the input control file PCR",
    "!  The values are given for each individual reflection in order to take into account eventual anisotropic "
    "broadening",
    "!  In some cases the comment \"<- Resolution limited\" appears, this means that the reflection is not broadened",
    "!  In such a case the items are: s, HGo, HGi, HLo, HLi, HG^2, HL, h, k, l, ivk",
    "!  If negative values for HG^2 or HL are calculated, the resolution may be wrong",
    "!   ",
    "!  A summary of Micro-structural model is given at the end of the file.",
    "!  FWHM (HG, HL, ...) are given in the same unit as that of the scattering variable",
    "!  Integral breadths (Beta) are given in reciprocal lattice units (1/angstroms) x 1000",
    "!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)",
    "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)",
    "!  The strain here correspond to 1/4 of the apparent strain defined by Stokes and Wilson",
    "!  It is the so-called Maximum (upper limit) strain, related by a constant factor to the ",
    "!  root-mean-square-strain (RMSS). In case of Gaussian distribution; e(RMS)=SQRT(2/pi) e ",
    "!",
    "!  An apparent size equal to 99999 means no size broadening",
    "!  The following items are output:",
    "!     s=1/d : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM    ",
    "!                                    HLo, HLi: observed and instrumental Lorentzian FWHM    ",
    "!     betaG, betaL, beta: Gaussian, Lorentzian and total Sample Integral Breadth   ",
    "!      ",
    "!     \"beta\" is calculated using the De Keijser formula (J.Appl.Cryst. 1982, 15, 308-31)  ",
    "!     For internal calculations we use beta_TCH  (see below)  ",
    "!      ",
    "!     betaVo, HpVo,  eta: Integral Breadth, FWHM and eta values of the total observed pseudo-Voigt profile ",
    "!      ",
    "!     The apparent sizes/strains are calculated for each reflection using the formula:  ",
    "!      ",
    "!      App-size (Angstroms) =  1/(Beta-size)",
    "!      Max-strain (%%) =  1/2 (Beta-strain) * d(hkl) = 1/4 eta(app-strain Stokes-Wilson)",
    "!      ",
    "!      (Beta-size) is obtained from the size parameters contributing to the FWHM:",
    "!              FWHM^2 (G-size) = Hgz^2 = IG/cos^2(theta)",
    "!              FWHM   (L-size) = Hlz   = ( Y + F(Sz))/cos(theta) ",
    "!     (Beta-strain) is obtained from the strain parameters contributing to the FWHM: ",
    "!              FWHM^2 (G-strain) = Hgs^2 =   = (U+[(1-z)DST]^2) tan^2(theta) ",
    "!              FWHM   (L-strain) = Hls   = (X+ z DST) tan(theta) ",
    "!      ",
    "!       In both cases (H,eta) are calculated from TCH formula and then Beta-pV is calculated",
    "!                beta-pV= 0.5*H/( eta/pi+(1.0-eta)/sqrt(pi/Ln2))",
    "!      ",
    "!      The standard deviations appearing in the global average apparent size and strain is",
    "!      calculated using the different reciprocal lattice directions. ",
    "!      It is a measure of the degree of anisotropy, not of the estimated error!",
    "!      ",
    "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size Max-strain  "
    "  h     k     l     twtet    HpVo     eta     Icalc     Iobs   Beta_TCH"};

}  // namespace

// Clearing the sums here confines the averages to the phase q and pattern n being opened.
void Open_Micro_Report(job::Refinement_Job& J, int n, int q) {
  J.Results.Micro_Report_Sums = Micro_Sums{};
  J.Status.Run_Error = false;
  Open_Run_File(J, 24, n, q);
  if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
  if (J.Control.Uni(n) == 1) {
    put("!   Microstructural analysis not available at present for T.O.F.");
    // The file stays open after the note, so Close_Micro_Report is still needed.
    return;
  }
  if (J.Control.Uni(n) != 0) return;
  put("!  MICRO-STRUCTURAL ANALYSIS FROM TAVREL (still under development!)");
  put("!  ==================================================================");
  put(fixfmt::write("(2(a,i3),1x,a30)", "!  Pattern No:", n, " Phase No: ", q, fixfmt::pad(J.Control.Phase_Name(q), 30)));
  put("!  Code of PCR-file: " + fixfmt::pad(J.Status.File_Names(0), 512));
  put("!  Date and Time   : " + fixfmt::pad(J.Status.Date_Text, 70));
  for (const char* l : Header_2Theta) put(l);
}

// Two sets of widths are used: the beta columns come from observed minus instrumental widths, size
// and strain from the refined parameters of the width model. The routine adds values to the sums
// but leaves the counts to its caller, which relies on the two flags being set on each path that
// gives no value.
void Write_Micro_Report(job::Refinement_Job& J, int n, int k, double icalc, double iobs, Micro_Sums& sums, int& no_size, int& no_strain) {
  no_size = no_strain = 0;
  const int uni = J.Control.Uni(n);
  // Reflections of other units carry no breadths: no line.
  if (uni != 0 && uni != 1) {
    no_size = no_strain = 1;
    return;
  }
  int q = 0, wave = 1, ih = 0, ik = 0, il = 0;
  // Only wave is kept from this call; the phase and the indices are replaced by those of
  // Decode_Refl_Code just below.
  Unpack_Reflection(J.Arrays.IREFS(k, n), q, wave, ih, ik, il);
  const Refl_Code_Fields c = Decode_Refl_Code(J.Arrays.IREFS(k, n));
  q = c.Phase;
  ih = c.H, ik = c.K, il = c.L;
  auto par = [&](int slot) { return J.Control.Phase_Pattern_Params.Value(q, slot, n); };
  const double d = J.Arrays.REFS(k, 4, n), twtet = J.Arrays.REFS(k, 2, n), hpvo = J.Arrays.REFS(k, 1, n), eta = J.Arrays.GAM(k, n);
  // A zero d gives s = 0, which the strain branch tests before dividing by s.
  const double s = d != 0.0 ? 1.0 / d : 0.0;
  const Resolution_Params_Type& res = J.Control.Resolution_Params(n);
  double hgo = J.Arrays.HALFG(k, n), hlo = J.Arrays.HALFL(k, n), hgi = 0.0, hli = 0.0;
  if (uni == 0) {
    // GGI holds a squared width, hence the root, while CCI is used as a width directly.
    hgi = std::sqrt(std::fabs(J.Arrays.GGI(k, n)));
    hli = J.Arrays.CCI(k, n);
  } else {
    // For time of flight HALFG holds a variance, so the root and the factor turn it into a full
    // width comparable with hgi.
    hgo = Fwhm_Of_Sigma * std::sqrt(std::fabs(J.Arrays.HALFG(k, n)));
    // The instrumental variance is Sig2_i * d^4 + Sig1_i * d^2 + Sig0_i, nested to save powers.
    hgi = Fwhm_Of_Sigma * std::sqrt(std::fabs((res.Sig2_i * d * d + res.Sig1_i) * d * d + res.Sig0_i));
    hli = res.Gamma1_i * d + res.Gamma0_i + res.Gamma2_i * d * d;
  }
  // Gaussian widths subtract as squares, Lorentzian widths linearly: hgo = 0.5 and hgi = 0.3 leave
  // hg2 = 0.16, a sample width of 0.4. hg2 stays a square so that its sign can show a width below
  // the resolution.
  const double hg2 = hgo * hgo - hgi * hgi, hl = hlo - hli;
  double h_tch = 0.0, eta_tch = 0.0;
  Calc_TCH_FWHM_Eta(std::sqrt(std::fabs(hg2)), hl, h_tch, eta_tch);
  const double beta_tch0 = pv_breadth(h_tch, eta_tch);
  const double beta_pv = pv_breadth(hpvo, eta);

  const int ivk = J.Arrays.IHKL(k, n);
  // Decides both the real indices passed to the width model and the way the indices are printed.
  const bool satellite = J.Control.Phase_Flags(q).Nvk != 0 && ivk >= 1 && ivk <= Max_Prop_Vectors;
  double rh = ih, rk = ik, rl = il;
  if (satellite) {
    rh += J.Control.Prop_Vectors.Value(1, ivk, q);
    rk += J.Control.Prop_Vectors.Value(2, ivk, q);
    rl += J.Control.Prop_Vectors.Value(3, ivk, q);
  }

  // A reflection narrower than the instrument in either part has no sample breadth: hgo = 0.10
  // with hgi = 0.12 gives hg2 = -0.0044. It gets a short line and both flags, so it enters neither
  // average.
  if (hg2 < 0.0 || hl < 0.0) {
    put(fixfmt::write("(7f8.4,3i6,i6,a)", s, hgo, hgi, hlo, hli, hg2, hl, ih, ik, il, ivk, " <- Resolution limited"));
    no_size = no_strain = 1;
    return;
  }

  // The strain and size terms of the cycle's own width model, for the real indices.
  std::array<double, 6> cf;
  for (int j = 0; j < 6; ++j) cf[static_cast<std::size_t>(j)] = par(Slot_Cell + j);
  const double s2 = s * s;
  // The strain widths below grow with this quantity: tan(theta) for 2theta, d for time of flight.
  const double at = uni == 0 ? std::tan(twtet / 2.0 * Pi / 180.0) : d;
  const Refl_Broadening b = refl_broadening(J, n, k, wave, rh, rk, rl, q, at, s2, cf);
  // dst2 is a squared strain term and goes under a root, whereas fsz is a Lorentzian size width
  // and is added linearly.
  const double dst2 = b.S, fsz = b.Z;
  const double xi = par(Slot_Xi);
  double hgs, hls, hgz, hlz, K, to_reciprocal;
  if (uni == 0) {
    const double th = twtet / 2.0 * Pi / 180.0;
    const double tn = std::tan(th), cs = std::cos(th);
    // From s = 2 sin(theta) / lambda, a width in 2theta (radians) times cos(theta) / lambda is a
    // width in 1/d. At 2theta = 60 and lambda = 1.54, K = 0.5624, and 0.1 degree becomes 0.1 *
    // 0.009815 = 0.00098.
    K = cs / J.Control.Lambda1(n);
    to_reciprocal = 0.017453292 * K;
    // xi shares the strain out between the two shapes: the part 1 - xi joins U in squares, the
    // part xi joins the Lorentzian term linearly.
    hgs = tn * std::sqrt(std::fabs(par(Slot_U) + (1.0 - xi) * (1.0 - xi) * dst2));
    hls = tn * (par(Slot_PX) + xi * std::sqrt(std::fabs(dst2)));
    hgz = std::sqrt(std::fabs(par(Slot_GauSiz))) / cs;
    hlz = (par(Slot_PY) + fsz) / cs;
  } else {
    // A width dt in microseconds is dt / Dtt1 in d and dt / (Dtt1 d^2) in 1/d; the breadths
    // are in 1/d, so a scale of 1/Dtt1 alone would make every size and strain vary with d^2.
    const double dtt1 = J.Control.Pattern_Params.Value(2, n);
    // A zero dtt1 or d makes K zero, so the breadths vanish and the reflection counts as giving
    // neither size nor strain.
    K = dtt1 != 0.0 && d != 0.0 ? 1.0 / (dtt1 * d * d) : 0.0;
    to_reciprocal = K;
    hgs = Fwhm_Of_Sigma * std::sqrt(std::fabs((par(Slot_Sig1) + (1.0 - xi) * (1.0 - xi) * dst2) * d * d));
    hls = d * (par(Slot_Gam1) + par(Slot_LStr) + Fwhm_Of_Sigma * xi * std::sqrt(std::fabs(dst2)));
    // Size widths grow with d^2 and strain widths with d; after the factor 1/d^2 in K the size
    // breadth no longer depends on d.
    hgz = Fwhm_Of_Sigma * d * d * std::sqrt(std::fabs(par(Slot_GauSiz)));
    hlz = (fsz + par(Slot_Gam2)) * d * d;
  }
  double hs, etas, hz, etaz;
  // Strain and size are combined separately, each from its own Gaussian and Lorentzian part, so
  // that each gets its own breadth.
  tch(hgs, hls, hs, etas);
  tch(hgz, hlz, hz, etaz);

  double beta_l, beta_g, beta_vo;
  if (uni == 0) {
    // The constants turn a full width into an integral breadth and degrees into radians in one
    // step: 0.027415568 is pi/2 * pi/180 and 0.018578455 is 1.0644671 * pi/180. The time-of-flight
    // branch uses the same shape factors without the conversion of degrees.
    beta_l = hl * 0.027415568 * K;
    beta_g = std::sqrt(std::fabs(std::pow(0.018578455 * hgo, 2) - std::pow(0.018578455 * hgi, 2))) * K;
    beta_vo = beta_pv * 0.017453292 * K;
  } else {
    beta_l = hl * 1.5707964 * K;
    beta_g = std::sqrt(std::fabs(std::pow(1.0644671 * hgo, 2) - std::pow(1.0644671 * hgi, 2))) * K;
    beta_vo = beta_pv * K;
  }
  // With practically no Gaussian part the total breadth is the Lorentzian one, which also avoids
  // dividing by beta_g. At the other end, beta_l = 0 gives phi = 0 and a divisor of 1, so beta
  // equals beta_g.
  double beta = beta_l;
  if (beta_g > 1.0e-8) {
    const double phi = std::fabs(beta_l / (1.7724539 * beta_g));
    beta = beta_g / ((-0.88622695 - 0.234 * std::exp(-2.176 * phi)) * phi + 0.5 * std::sqrt(Pi * phi * phi + 4.0));
  }
  const double beta_size = pv_breadth(hz, etaz) * to_reciprocal;
  const double beta_strain = pv_breadth(hs, etas) * to_reciprocal;
  const double beta_tch = beta_tch0 * to_reciprocal;

  // These are the values printed when there is no measurable broadening; they are never added to
  // the sums.
  double size = 99999.0, strain = 0.0;
  if (beta_size >= 1.0e-5) {
    // A breadth of 0.002 gives a size of 500. The threshold of 1.0e-5 limits the sizes to 100000.
    size = 1.0 / beta_size;
    sums.Size += size;
    sums.Size2 += size * size;
  } else {
    no_size = 1;
  }
  if (beta_strain >= 1.0e-5 && s != 0.0) {
    // A breadth of 0.001 at s = 0.5 gives 0.5 * 0.001 / 0.5 * 10000 = 10.
    strain = 0.5 * beta_strain / s * 10000.0;
    sums.Strain += strain;
    sums.Strain2 += strain * strain;
  } else {
    no_strain = 1;
  }
  const std::string head = fixfmt::write("(9f10.4,f10.2,f10.4)", s, hgo, hgi, hlo, hli, 1000.0 * beta_g,
                                         1000.0 * beta_l, 1000.0 * beta, 1000.0 * beta_vo, size, strain);
  // Both forms are 18 characters wide, so the columns after the indices stay aligned.
  const std::string indices =
      satellite ? fixfmt::write("(3f6.2)", rh, rk, rl) : fixfmt::write("(3i6)", ih, ik, il);
  put(head + indices +
      fixfmt::write("(2x,3f8.4,2f10.2,f10.4)", twtet, hpvo, eta, icalc, iobs, 1000.0 * beta_tch));
}

// Returns without a line when the pattern has no resolution option or the report is not open. The
// counts are raised only for values that were added to the sums, as the averages divide by them.
void Micro_Report_Reflection(job::Refinement_Job& J, int n, int k, double icalc, double iobs) {
  if (J.Control.Res(n) == 0 || !file_units::is_connected(Unit::Mic)) return;
  int no_size = 0, no_strain = 0;
  Write_Micro_Report(J, n, k, icalc, iobs, J.Results.Micro_Report_Sums, no_size, no_strain);
  if (no_size == 0) ++J.Results.Micro_Report_Sums.Nsize;
  if (no_strain == 0) ++J.Results.Micro_Report_Sums.Nstrain;
}

// The averages are printed only for one profile code, but the file is closed for each; calling
// this with no open report does nothing.
void Close_Micro_Report(job::Refinement_Job& J, int n, int q) {
  if (!file_units::is_connected(Unit::Mic)) return;
  const Micro_Sums& m = J.Results.Micro_Report_Sums;
  if (profile_code(J, q, n) == Npr_TCH_PV) {
    const char* const reason1 = "  Possible reasons: (1) The broadening of reflections is resolution limited";
    const char* const reason3 = "                    (3) The resolution function is not properly given";
    if (m.Nsize < 1) {
      put("");
      put("  Average apparent size cannot be calculated (no size broadening)! ");
      put(reason1);
      put("                    (2) No size parameter has been refined");
      put(reason3);
    } else {
      const double mean = m.Size / m.Nsize;
      // The spread is the root of the mean square less the squared mean: sizes 400 and 600 give
      // mean 500 and sqrt(260000 - 250000) = 100. The absolute value keeps a slightly negative
      // rounding result from giving NaN.
      const double sd = std::sqrt(std::fabs(m.Size2 / m.Nsize - mean * mean));
      put("");
      put(fixfmt::write("(2(a,f9.2),a)", "  Average apparent size   and standard deviation (anisotropy): ", mean, " (",
                        sd, ")"));
    }
    if (m.Nstrain < 1) {
      put("");
      put("  Average apparent strain cannot be calculated! ");
      put(reason1);
      put("                    (2) No strain parameter has been refined");
      put(reason3);
    } else {
      const double mean = m.Strain / m.Nstrain;
      const double sd = std::sqrt(std::fabs(m.Strain2 / m.Nstrain - mean * mean));
      put(fixfmt::write("(2(a,f9.4),a)", "  Average maximum strain and standard deviation (anisotropy): ", mean, " (",
                        sd, ")"));
    }
  }
  Close_Result_File(J, Unit::Mic);
  // These files depend on the counts alone, not on the profile code, and are written only if at
  // least one reflection gave a value.
  if (std::abs(J.Control.Phase_Flags(q).Jvi) == 5) {
    if (m.Nsize > 0) Write_Siz_File(J, q, n);
    if (m.Nstrain > 0) Write_Str_File(J, q, n);
  }
}

}  // namespace tavrel
