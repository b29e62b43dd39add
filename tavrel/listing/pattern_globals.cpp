// Global parameters of a pattern (zero point, wavelength, calibration, microabsorption, the
// single-crystal instrument models) and the background coefficients.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tavrel/reader/reader_data.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/listing/listing_blocks.h"
#include "tavrel/messages.h"
#include "tavrel/cycle/agreement_factors.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using fixfmt::F;
using fixfmt::G;

// Returns a reference into the parameter table, so an assignment through gval changes the stored
// parameter itself. The wavelength, microabsorption and background code below relies on this.
double& gval(job::Refinement_Job& J, int i, int p) { return J.Control.Pattern_Params.Value(i, p); }
// A parameter counts as refined when its Num entry is nonzero. Negative numbers would count too,
// since there is no sign test.
bool refined(job::Refinement_Job& J, int i, int p) { return J.Control.Pattern_Params.Num(i, p) != 0; }

// Builds value, shift and sigma as three columns of equal width. d and s are indexed directly by
// the global's number, so slot 0 is unused and both vectors must reach at least index i.
std::string trip(job::Refinement_Job& J, const std::vector<double>& d, const std::vector<double>& s, int i, int p, int w,
                 int dd) {
  return F(gval(J, i, p), w, dd) + F(d[static_cast<std::size_t>(i)], w, dd) +
         F(s[static_cast<std::size_t>(i)], w, dd);
}
// The summary form of trip: value and sigma without the shift, which is why d is not passed.
std::string pair(job::Refinement_Job& J, const std::vector<double>& s, int i, int p, int w, int dd) {
  return F(gval(J, i, p), w, dd) + F(s[static_cast<std::size_t>(i)], w, dd);
}
// Same columns as trip but through the G format. The background listings use it for their
// coefficients, while the additional profiles and the transforming coefficients go through F.
std::string gtrip(job::Refinement_Job& J, const std::vector<double>& d, const std::vector<double>& s, int i, int p, int w,
                  int dd) {
  return G(gval(J, i, p), w, dd) + G(d[static_cast<std::size_t>(i)], w, dd) +
         G(s[static_cast<std::size_t>(i)], w, dd);
}
std::string gpair(job::Refinement_Job& J, const std::vector<double>& s, int i, int p, int w, int dd) {
  return G(gval(J, i, p), w, dd) + G(s[static_cast<std::size_t>(i)], w, dd);
}

// Puts a microabsorption parameter back to its value before the cycle and halves its multiplier;
// the call remembers it as held. Where the limits box set the value, value - shift would be a
// value the parameter never held, not the previous one the warning names (a plainly wrong
// result); without the box the two are the same.
void restore_previous(job::Refinement_Job& J, int i, int p, const std::array<double, 3>& before) {
  // The array covers globals 10 to 12, so i must lie in that range: i = 11 reads before[1]. The
  // caller must have filled it before applying the cycle's shifts.
  gval(J, i, p) = before[static_cast<std::size_t>(i - 10)];
  Scale_Multiplier(J.Control.Pattern_Params.Code(i, p), J.Control.Pattern_Params.Num(i, p), 0.5);
}

// Four-line groups of Values/Shifts/Sigmas of six globals from first.
void six_group(job::Refinement_Job& J, const std::vector<double>& d, const std::vector<double>& s, int first, int p,
               bool lead_blank) {
  std::string v = " Values: ", sh = " Shifts: ", sg = " Sigmas: ";
  // Reads globals first to first + 5. With first = 17 these are 17 to 22, so the next group starts
  // at 23.
  for (int i = first; i < first + 6; ++i) {
    v += F(gval(J, i, p), 12, 5);
    sh += F(d[static_cast<std::size_t>(i)], 12, 5);
    sg += F(s[static_cast<std::size_t>(i)], 12, 5);
  }
  Out_Line((lead_blank ? "\n" : "") + v + "\n" + sh + "\n" + sg);
}

// Lists the globals of a pattern whose Uni is 10. The slots have fixed places: 1 to 12 detector
// efficiency, 13 to 40 absorption, 41 upwards the incident spectrum. Nothing is changed here; the
// shifts have already been applied by the caller.
void single_crystal_globals(job::Refinement_Job& J, int p, bool listed, bool final, const std::vector<double>& d,
                            const std::vector<double>& s) {
  const int S = J.Control.Inc_Spect(p), A = J.Control.Abs_Model(p), D = J.Control.Det_Eff(p);
  // With all three selectors at zero, none of the blocks further down matches, so this one line is
  // the whole output.
  if (S == 0 && A == 0 && D == 0) {
    const std::string t =
        " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS";
    if (listed) Out_Line(t);
    if (final) Sum_Line(t);
  } else {
    const std::string t = " => Global parameters of Laue pattern\n";
    if (listed) Out_Line(t);
    if (final) Sum_Line(t);
  }
  // The remaining blocks write to the listing without testing the flag again, so this return
  // guards them. It also means that the spectrum tables reach the summary just when both listed
  // and final are set.
  if (!listed) return;
  // Value 1 selects the 60 Chebychev coefficients in globals 41 to 100. Values other than 0, 1 and
  // 2 are taken as a number of histogram points.
  if (S == 1) {
    const std::string h = " => Chebychev coefficients for modelling the incident spectrum (up to 60 values) ";
    Out_Line(h);
    for (int i = 41; i <= 100; ++i) Out_Line(" " + trip(J, d, s, i, p, 12, 5));
    Out_Line("");
    if (final) {
      Sum_Line(h);
      for (int i = 41; i <= 100; ++i) Sum_Line(" " + pair(J, s, i, p, 12, 5));
      Sum_Line("");
    }
  } else if (S != 0 && S != 2) {
    // The cap keeps the highest slot at 40 + 260 = 300, which d and s must be long enough to hold.
    // A negative S gives a negative npts, so the loops do not run and the headings stand alone.
    const int npts = std::min(S, 260);
    Out_Line(" =>  Histogram coefficients for interpolating the incident spectrum \n"
             "    Wavelength       Flux          Shift          Sigma ");
    // Point k takes its wavelength from Spectrum_Lambda(k, p) but its flux from global 40 + k, so
    // point 1 pairs with global 41.
    for (int k = 1; k <= npts; ++k)
      Out_Line(F(J.Control.Spectrum_Lambda(k, p), 15, 5) + trip(J, d, s, 40 + k, p, 15, 5));
    if (final) {
      Sum_Line(" =>  Histogram coefficients for interpolating the incident spectrum ");
      for (int k = 1; k <= npts; ++k)
        Sum_Line(F(J.Control.Spectrum_Lambda(k, p), 15, 5) + pair(J, s, 40 + k, p, 15, 5));
    }
  }
  if (A == 1) {
    std::string l = " => Coefficients for modelling the absorption correction\n"
                    " ->  A, B, C, D coefficients (exponential) \n";
    // The four exponential coefficients are printed as bare values, without shifts or sigmas.
    for (int i = 13; i <= 16; ++i) l += F(gval(J, i, p), 12, 5);
    Out_Line(l);
    Out_Line(" -> Absorption Chebychev coefficients for horizontal variable ");
    // Twelve coefficients per variable, as two groups of six: 17 to 28 horizontal, then 29 to 40
    // vertical. They end just below the first spectrum slot, 41.
    six_group(J, d, s, 17, p, true);
    six_group(J, d, s, 23, p, true);
    Out_Line(" -> Absorption Chebychev coefficients for vertical variable ");
    six_group(J, d, s, 29, p, true);
    six_group(J, d, s, 35, p, true);
    Out_Line(" ");
  } else if (A == 2) {
    Out_Line(" \n -> Absorption Coefficients for pseudo-spherical correction ");
    // This model reuses slots 13 to 18, which under A == 1 hold the exponential terms and the
    // first two horizontal coefficients. The meaning of a slot therefore depends on Abs_Model.
    six_group(J, d, s, 13, p, false);
  }
  if (D == 1) {
    Out_Line(" \n -> Detector Efficiency correction coefficients ");
    if (J.Control.Job(p) == 0 || J.Control.Job(p) == 2)
      Out_Line("    The First coefficient is the synchrotron polarisation: rho ");
    six_group(J, d, s, 1, p, true);
    six_group(J, d, s, 7, p, true);
  }
}

}  // namespace

// Updates the pattern's globals for the cycle and then reports them. The order is: keep the old
// microabsorption values, apply shifts, derive wavelengths, apply limits, print, hand over to the
// background listing, form the calibration totals and finish with the agreement factors. The
// updates do not depend on listed or final, so the function matters even when nothing is printed.
void List_Pattern_Globals(job::Refinement_Job& J, int p, int cycle, Listing_Call& call) {
  const bool listed = call.Listed, final = call.Final;
  std::vector<double> d(NGL + 1, 0.0), s(NGL + 1, 0.0);
  // Must be copied before the shift loop. Taken later, it would hold the shifted values and
  // restore_previous would put back the very value being rejected.
  std::array<double, 3> micro_before{gval(J, 10, p), gval(J, 11, p), gval(J, 12, p)};
  for (int i = 1; i <= NGL; ++i) {
    const int n = J.Control.Pattern_Params.Num(i, p);
    // Skipped parameters keep the zeros that d and s were created with, so an unrefined global is
    // listed with shift and sigma 0.
    if (n == 0) continue;
    const double m = Code_Multiplier(J.Control.Pattern_Params.Code(i, p), n);
    Shift_And_Record(J, gval(J, i, p), n, m, J.Control.R_gl, d[static_cast<std::size_t>(i)],
                     s[static_cast<std::size_t>(i)], call);
  }
  const std::string head = "\n ==> GLOBAL PARAMETERS FOR PATTERN#" + fixfmt::I(p, 3) + "\n";
  if (listed) Out_Line(head);
  if (final) Sum_Line(head);
  // This return has to come before the code below, which reads the same slots differently: global
  // 13 is the wavelength ratio there but an absorption coefficient here. Background, calibration
  // totals and agreement factors are not reached for such a pattern.
  if (J.Control.Uni(p) == 10) {
    single_crystal_globals(J, p, listed, final, d, s);
    return;
  }
  // Working wavelengths: only 2theta data carry a wavelength in global 9 (for T.O.F. and energy
  // data it is the detector angle, which is no wavelength). A refined wavelength keeps the ratio
  // of the two wavelengths: the second-wavelength reflections are placed by lambda2, so setting
  // it equal to lambda1 would merge the doublet of every peak.
  if (J.Control.Uni(p) == 0 && refined(J, 9, p) && gval(J, 9, p) > 0.0) {
    // The ratio has to be taken before Lambda1 is overwritten. With wavelengths 2.0 and 2.01 it is
    // 1.005, so a refined 2.02 gives a second wavelength of 2.0301. A Lambda1 that is not positive
    // would make the division meaningless, and the ratio falls back to 1.
    const double ratio = J.Control.Lambda1(p) > 0.0 ? J.Control.Lambda2(p) / J.Control.Lambda1(p) : 1.0;
    J.Control.Lambda1(p) = gval(J, 9, p);
    J.Control.Lambda2(p) = gval(J, 9, p) * ratio;
  }
  // Comes after the update of Lambda1 so that it uses the new wavelength, and it overrides the
  // ratio kept above. With Lambda1 = 2.02 and global 13 at 1.01, Lambda2 becomes 2.0402.
  if (refined(J, 13, p) && gval(J, 13, p) > 0.0) J.Control.Lambda2(p) = J.Control.Lambda1(p) * gval(J, 13, p);

  if (listed) {
    std::string l = "\n => Zero-point: " + trip(J, d, s, 1, p, 10, 4);
    if (refined(J, 9, p)) l += "\n => Refined wavelength: " + trip(J, d, s, 9, p, 10, 6);
    if (refined(J, 13, p)) l += "\n => Refined ratio(Lamba2/Lambda1): " + trip(J, d, s, 13, p, 10, 6);
    Out_Line(l);
  }
  // The value works as two switches: 1 or 3 turns on microabsorption here, 2 or 3 turns on the
  // user-given profiles in List_Background_Params.
  const int more = J.Reader.Pattern_More(p);
  if (more == 1 || more == 3) {
    // The test sees the value after the shift. If P0 went from 0.95 to 1.02, it returns to 0.95
    // and the sign test below then looks at 0.95.
    if (gval(J, 10, p) > 1.0) {
      restore_previous(J, 10, p, micro_before);
      Write_Message(J, " Warning! Microabsorption parameter P0 > 1, fixed to previous value !");
      Out_Line("\n ----> Warning! Microabsorption parameter P0 >1 !\n"
               "       Program is fixing P0 to previous value (s.d. unreliable)");
    }
    // At most one negative coefficient is restored per cycle, the first of P0, Cp, Tau; the
    // others are looked at again in the next cycle.
    bool restored = false;
    for (int i = 10; i <= 12 && !restored; ++i)
      if (gval(J, i, p) < 0.0) {
        restore_previous(J, i, p, micro_before);
        restored = true;
      }
    if (restored) {
      Write_Message(J, " Warning! Some microabsorption parameter < 0");
      Write_Message(J, " Program is fixing such parameters to previous values! ");
      Out_Line("\n ----> Warning! Some microabsorption parameter is negative!\n"
               "    Program is fixing such parameters to previous values (s.d. unreliables)");
    }
    if (listed) {
      std::string l = "\n => Microabsorption parameters ==> ";
      // Values are read after any restoration, whereas d and s still hold what the shift step
      // left. A restored parameter is thus shown next to the shift that was rejected.
      for (int i = 10; i <= 12; ++i) l += "\n " + F(gval(J, i, p), 12, 5) + F(d[static_cast<std::size_t>(i)], 12, 5) + F(s[static_cast<std::size_t>(i)], 12, 5);
      Out_Line(l + "\n");
    }
  }
  // The summary text is assembled after the microabsorption limits have been applied, so it
  // carries the values the model goes on with.
  if (final) {
    std::string l = "\n => Zero-point: " + pair(J, s, 1, p, 10, 4);
    if (refined(J, 9, p)) l += "\n => Refined wavelength: " + pair(J, s, 9, p, 10, 6);
    if (refined(J, 13, p)) l += "\n => Refined ratio(Lamba2/Lambda1): " + pair(J, s, 13, p, 10, 6);
    if (more == 1 || more == 3) {
      l += "\n => Microabsorption parameters ==> ";
      for (int i = 10; i <= 12; ++i) l += "\n" + std::string(29, ' ') + pair(J, s, i, p, 12, 5);
      l += "\n";
    }
    Sum_Line(l);
    if (J.Control.Rpa > 0) {
      Rpa_Line("ZERO " + pair(J, s, 1, p, 10, 5));
      if (refined(J, 9, p)) Rpa_Line("LAMB " + pair(J, s, 9, p, 10, 5));
      if (more == 1 || more == 3) {
        std::string r = "MICR ";
        for (int i = 10; i <= 12; ++i) r += pair(J, s, i, p, 10, 5);
        Rpa_Line(r);
      }
    }
  }

  // s is passed as a modifiable vector because the callee may replace the sigmas of globals 16 and
  // 17.
  List_Background_Params(J, p, listed, final, d, s);

  // Working calibration constants of T.O.F. and energy data: the refined value plus the
  // instrument value of the resolution file (dtt1, dtt2 or StE1, StE2; dtt1t, dtt2t).
  if (J.Control.Uni(p) == 1 || J.Control.Uni(p) == 2) {
    // Without a resolution file the pointer stays null, each instrument term counts as 0 and the
    // global alone is the full constant. With one, the global is a correction: 5.2 on an
    // instrument value of 7500 gives 7505.2.
    const Resolution_Params_Type* r = J.Control.Res(p) != 0 ? &J.Control.Resolution_Params(p) : nullptr;
    J.Reader.Dtt1_Total(p) = gval(J, 2, p) + (r ? r->Dtt1_i : 0.0);
    J.Reader.Dtt2_Total(p) = gval(J, 3, p) + (r ? r->Dtt2_i : 0.0);
    // The thermal totals are written for this T.O.F. profile alone; for other patterns they keep
    // whatever they held.
    if (J.Control.Uni(p) == 1 && J.Control.Npr(p) == Npr_TOF_Exp_PV_Thermal) {
      J.Reader.Dtt1t_Total(p) = gval(J, 5, p) + (r ? r->Dtt1t_i : 0.0);
      J.Reader.Dtt2t_Total(p) = gval(J, 6, p) + (r ? r->Dtt2t_i : 0.0);
    }
  }

  // Globals 2 and 3 change meaning with Uni: dtt1 and dtt2 for 1, StE1 and StE2 for 2, angular
  // shift parameters otherwise. The lines print the globals themselves, not the totals formed
  // above.
  if (J.Control.Uni(p) == 1) {
    if (listed) {
      Out_Line("\n => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):" + trip(J, d, s, 2, p, 10, 2));
      Out_Line(" => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):" + trip(J, d, s, 3, p, 10, 2));
    }
    if (final) {
      Sum_Line("\n => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):" + pair(J, s, 2, p, 10, 2));
      Sum_Line(" => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):" + pair(J, s, 3, p, 10, 2));
    }
    if (J.Control.Npr(p) == Npr_TOF_Exp_PV_Thermal) {
      static const std::array<const char*, 5> texts = {
          " => T.O.F.- Zero-Thermal component      :", " => T.O.F.- dtt1t(    TOFo=dtt1t*dsp   ):",
          " => T.O.F.- dtt2t(TOF= TOFo - dtt2t/dsp):", " => T.O.F.- X-cross-over (in 1/dsp)     :",
          " => T.O.F.- Width of cross-over in  dsp :"};
      // The text index is i - 4, so the order of the array must follow globals 4 to 8. Globals 5
      // and 6 are the ones added into the thermal totals.
      for (int i = 4; i <= 8; ++i) {
        if (listed) Out_Line(texts[static_cast<std::size_t>(i - 4)] + trip(J, d, s, i, p, 10, 4));
        if (final) Sum_Line(texts[static_cast<std::size_t>(i - 4)] + pair(J, s, i, p, 10, 4));
      }
    }
  } else if (J.Control.Uni(p) == 2) {
    if (listed) {
      Out_Line("\n => Energy-StE1 (       Eo=StE1*s       ):" + trip(J, d, s, 2, p, 12, 5));
      Out_Line(" => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):" + trip(J, d, s, 3, p, 12, 5));
    }
    if (final) {
      Sum_Line("\n => Energy-StE1 (       Eo=StE1*s       ):" + pair(J, s, 2, p, 12, 5));
      Sum_Line(" => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):" + pair(J, s, 3, p, 12, 5));
    }
  } else {
    // Displacement_Shift affects just the label here; the number printed is global 2 either way.
    const std::string t1 = J.Control.Displacement_Shift(p) != 0 ? " => Cos(2theta)-shift parameter : "
                                                      : " => Cos( theta)-shift parameter : ";
    const std::string t2 = " => Sin(2theta)-shift parameter : ";
    if (listed) Out_Line("\n" + t1 + trip(J, d, s, 2, p, 8, 4) + "\n" + t2 + trip(J, d, s, 3, p, 8, 4));
    if (final) Sum_Line(t1 + pair(J, s, 2, p, 8, 4) + "\n" + t2 + pair(J, s, 3, p, 8, 4));
  }
  Write_Agreement_Factors(J, p, listed, final, cycle, call.Method_Labels);
}

// Picks the background model from Interp_Heights_Refined and the signed type, and lists its
// coefficients, which start at global 14. It may also reset two transforming coefficients, so it
// must run even when neither flag is set.
void List_Background_Params(job::Refinement_Job& J, int p, bool listed, bool final, std::vector<double>& d,
                            std::vector<double>& s) {
  // Joins magnitude and sign into one selector: Nba 3 with a negative sign gives -3, the
  // twelve-term polynomial.
  const int nba = J.Control.Nba(p) * (J.Control.Nba_Sign(p) < 0 ? -1 : 1);
  auto su = [](int i) { return static_cast<std::size_t>(i); };
  // Writes one keyed record of count numbers, sigmas if sig is true and values otherwise. Despite
  // its name it also serves records of twelve and four.
  auto rpa_six = [&](const char* key, int first, int count, bool sig) {
    std::string l = key;
    for (int i = first; i < first + count; ++i) l += G(sig ? s[su(i)] : gval(J, i, p), 12, 4);
    Rpa_Line(l);
  };
  const bool rpa = final && J.Control.Rpa > 0;
  const bool transforming = J.Control.Interp_Heights_Refined(p) == 0 && nba == 1;
  // Before any output.
  if (transforming) {
    // The third and fourth transforming coefficients are kept in their range: reset to 0, with
    // the deviation shown as 0.9999.
    const std::array<double, 2> limit{0.1, 3.0};
    // Index i - 16 picks the limit: 0.1 for global 16, 3.0 for global 17. A refined global 16 at
    // 0.25 becomes 0 with deviation 0.9999, while 0.05 is left alone. The stored parameter
    // changes, not just the printout, and d keeps the applied shift.
    for (int i = 16; i <= 17; ++i) {
      if (refined(J, i, p) && gval(J, i, p) > limit[su(i - 16)]) {
        gval(J, i, p) = 0.0;
        s[su(i)] = 0.9999;
      }
    }
  }
  // Tested before the type because nba is a point count in this mode. With interpolation on, 4
  // points stored with a negative sign would otherwise be taken for the Fourier model. std::abs
  // drops the sign, and 4 points occupy globals 14 to 17.
  if (J.Control.Interp_Heights_Refined(p) != 0) {
    const int nb = std::abs(nba);
    const std::string h = " => Background Parameters (linear interpolation)  ==>";
    if (listed) {
      Out_Line(h);
      for (int i = 14; i <= 13 + nb; ++i) Out_Line("     " + gtrip(J, d, s, i, p, 15, 6));
    }
    if (final) {
      Sum_Line(h);
      for (int i = 14; i <= 13 + nb; ++i) Sum_Line(std::string(29, ' ') + gpair(J, s, i, p, 15, 6));
    }
  } else if (nba == 0 || nba == -1 || nba == -3) {
    // Six coefficients end at global 19, twelve at 25. Type -1 keeps to six here and continues
    // with the Debye terms from 26.
    const int last = nba == -3 ? 25 : 19;
    const std::string h = " => Background Polynomial Parameters ==>";
    if (listed) {
      Out_Line(h);
      for (int i = 14; i <= last; ++i) Out_Line("     " + gtrip(J, d, s, i, p, 12, 5));
    }
    if (final) {
      Sum_Line(h);
      for (int i = 14; i <= last; ++i) Sum_Line(std::string(29, ' ') + gpair(J, s, i, p, 12, 5));
      Sum_Line(" ");
    }
    if (rpa) {
      rpa_six("BACK ", 14, 6, false);
      rpa_six("SIGM ", 14, 6, true);
      if (nba == -3) {  // all twelve coefficients, values then deviations
        rpa_six("BACK ", 14, 12, false);
        rpa_six("SIGM ", 14, 12, true);
      }
    }
    if (nba == -1) {
      if (listed) {
        Out_Line("\n => Background Debye-Parameters ==>\n\n"
                 "     Bc       DBc       SBc           d       Dd        Sd\n");
        // Each row joins two separate runs of six: row 1 shows globals 26 and 32, row 6 shows 31
        // and 37.
        for (int k = 1; k <= 6; ++k)
          Out_Line(trip(J, d, s, 25 + k, p, 10, 4) + "  " + trip(J, d, s, 31 + k, p, 10, 4));
      }
      if (final) {
        Sum_Line("\n => Background Debye-Parameters ==>\n\n      Bc        SBc            d       Sd\n");
        for (int k = 1; k <= 6; ++k)
          Sum_Line(pair(J, s, 25 + k, p, 10, 4) + "  " + pair(J, s, 31 + k, p, 10, 4));
        Sum_Line(" ");
      }
      if (rpa) {
        rpa_six("BACQ ", 26, 6, false);
        rpa_six("SIGM ", 26, 6, true);
        rpa_six("BACD ", 32, 6, false);
        rpa_six("SIGM ", 32, 6, true);
      }
    }
  } else if (nba == -4 || nba == -5) {
    // Eighteen terms fill globals 14 to 31, twenty-four fill 14 to 37. These overlap the Debye
    // slots, which does no harm because the types exclude each other.
    const int count = nba == -4 ? 18 : 24;
    const std::string ho = nba == -4 ? " =>  Cosine Fourier Background Parameters ==>"
                                     : " =>  Chebychev Polynomials Background Parameters ==>";
    const std::string hs = nba == -4 ? " => Cosine Fourier Background Parameters ==>"
                                     : " => Chebychev Polynomials Background Parameters ==>";
    if (listed) {
      Out_Line(ho);
      for (int i = 14; i < 14 + count; ++i) Out_Line("     " + gtrip(J, d, s, i, p, 12, 5));
    }
    if (final) {
      Sum_Line(hs);
      for (int i = 14; i < 14 + count; ++i) Sum_Line(std::string(29, ' ') + gpair(J, s, i, p, 12, 5));
      Sum_Line(" ");
    }
    if (rpa) {
      rpa_six("BACK ", 14, 6, false);
      rpa_six("SIGM ", 14, 6, true);
      rpa_six("BACK ", 20, 6, false);
      rpa_six("SIGM ", 20, 6, true);
    }
  }
  const int more = J.Reader.Pattern_More(p);
  if (more == 2 || more == 3) {
    // Ten profiles at most, so the slots run from 291 to 300. This block stands outside the type
    // chain and adds to whichever background model was listed.
    const int n = std::min(J.Reader.Num_Bkg_Profiles(p), 10);
    const std::string h =
        " => Additional background coefficients (linear combination of user-given profiles)";
    if (listed) {
      Out_Line(h);
      for (int i = 291; i <= 290 + n; ++i) Out_Line("     " + trip(J, d, s, i, p, 15, 6));
    }
    if (final) {
      Sum_Line(h);
      for (int i = 291; i <= 290 + n; ++i) Sum_Line(std::string(29, ' ') + pair(J, s, i, p, 15, 6));
    }
  }
  // The transforming coefficients come after the additional profiles.
  if (transforming) {
    if (listed) {
      Out_Line("\n => Background transforming coefficients ==>");
      for (int i = 14; i <= 17; ++i) Out_Line(std::string(10, ' ') + trip(J, d, s, i, p, 16, 6));
    }
    if (final) {
      // Values and sigmas are gathered in two strings so that they print as two rows, each
      // coefficient above its deviation under the a to d headings.
      std::string v, sg;
      for (int i = 14; i <= 17; ++i) {
        v += F(gval(J, i, p), 14, 5);
        sg += F(s[su(i)], 14, 5);
      }
      Sum_Line("\n => Background transforming coefficients  ==>\n\n"
               "         a/Sa          b/Sb          c/Sc          d/Sd \n\n" + v + "\n" + sg);
      Sum_Line(" ");
    }
    if (rpa) {
      rpa_six("BACT ", 14, 4, false);
      rpa_six("SIGM ", 14, 4, true);
    }
  }
}

}  // namespace tavrel
