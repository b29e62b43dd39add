// Control-file writer: instrument, cycle and range, background-point, excluded-region,
// scattering-factor, zero-point, microabsorption and background blocks of the patterns.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tavrel/control_data/control_data.h"
#include "tavrel/exports/control_file_writer_detail.h"

namespace tavrel::control_writer {

namespace {

double pv(job::Refinement_Job& J, int slot, int p) { return J.Control.Pattern_Params.Value(slot, p); }
double pc(job::Refinement_Job& J, int slot, int p) { return J.Control.Pattern_Params.Code(slot, p); }

void stored_command_lines(job::Refinement_Job& J, Out& out, int p) {
  if (J.Reader.Has_Vary(p) != 0) {
    out.put("!");
    out.put(trim(J.Reader.Vary_Line(p)));
  }
  if (J.Reader.Has_Fix(p) != 0) out.put(trim(J.Reader.Fix_Line(p)));
}

void six_per_line(job::Refinement_Job& J, Out& out, int p, int first, int n) {
  for (int s = first; s < first + n; s += 6) {
    Line l;
    for (int k = s; k < s + 6 && k < first + n; ++k) l.f(pv(J, k, p), 12, 5);
    out.put(l);
  }
}

void integrated_set_block(job::Refinement_Job& J, Out& out, int p) {
  if (J.Control.Inc_Spect(p) == 0 && J.Control.Abs_Model(p) == 0 && J.Control.Det_Eff(p) == 0) {
    out.put("!   Information about Monochromatic multiphasic single crystals");
    out.put("! SXtal_Sets  Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)");
  } else {
    out.put("!   Information about Laue patterns");
    out.put("! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)");
  }
  const std::vector<std::string>& files = J.Control.Intensity_File_Names(p);
  out.put(Line().i(J.Control.Laue_Sets(p), 10).i(J.Control.Inc_Spect(p), 10).i(J.Control.Abs_Model(p), 10).i(J.Control.Det_Eff(p), 10)
              .f(J.Control.Thmin(p), 17, 5).f(J.Control.Thmax(p), 17, 5).f(J.Control.Delta_SinTL(p), 17, 5));
  out.put("!   List of Intensity files:");
  // The reader takes 80 columns: a long name is written without the indentation.
  for (const std::string& f : files) out.put(trim(f).size() <= 75 ? "     " + trim(f) : trim(f));
  stored_command_lines(J, out, p);
  if (J.Reader.Has_Fix(p) != 0) out.put("!");
  const int spect = J.Control.Inc_Spect(p);
  if (spect == 1) {
    out.put("!");
    out.put("! Chebychev coefficients for modelling the incident spectrum (up to 60 values) ");
    out.put("! Codes are hidden, for refining use: VARY flux_n (max: VARY flux_60)");
    out.put("!   Lambda_min     Lambda_max    Lambda_norm");
    out.put(Line().f(J.Control.Lambda_min(p), 15, 5).f(J.Control.Lambda_max(p), 15, 5).f(J.Control.Lambda_norm(p), 15, 5));
    out.put("!");
    six_per_line(J, out, p, 41, 60);
  } else if (spect == 2) {
    out.put("! The incident spectrum is fixed and stored in the file below");
    out.put("W_HISTOGRAM  " + trim(J.Control.Histogram_File_Name(p)));
    out.put("!");
  } else if (spect != 0) {
    out.put("!");
    out.put("! Histogram coefficients for interpolating the incident spectrum ");
    out.put("!    Wavelength         Flux             Code");
    for (int i = 1; i <= std::min(spect, 260); ++i)
      out.put(Line().f(J.Control.Bkg_Pos(i, p), 15, 5).f(pv(J, 40 + i, p), 15, 5).code(J.Files.Numbering, pc(J, 40 + i, p), 15, 2));
  }
  if (J.Control.Abs_Model(p) == 1) {
    out.put("!");
    out.put("! Coefficients for modelling the absorption correction");
    out.put("! A, B, C, D coefficients (exponential) and codes");
    out.values_codes(pat_values(J, p, 13, 4), pat_codes(J, p, 13, 4), 12, 5, 12, 2);
    out.put("! Absorption Chebychev coefficients for horizontal variable ");
    out.put("! Codes are hidden, for refining use: VARY abs_n (max: VARY abs_12)");
    six_per_line(J, out, p, 17, 12);
    out.put("! Absorption Chebychev coefficients for vertical variable ");
    six_per_line(J, out, p, 29, 12);
    out.put("!");
  } else if (J.Control.Abs_Model(p) == 2) {
    out.put("!");
    out.put("! Absorption Coefficients for pseudo-spherical correction ");
    out.values_codes(pat_values(J, p, 13, 6), pat_codes(J, p, 13, 6), 12, 5, 12, 2);
  }
  if (J.Control.Det_Eff(p) == 1) {
    out.put("!");
    out.put("! Detector Efficiency correction coefficients ... (codes hidden, use VARY eff_n)");
    if (J.Control.Job(p) == 0 || J.Control.Job(p) == 2) out.put("! The First coefficient is the synchrotron polarisation: rho ");
    six_per_line(J, out, p, 1, 12);
  }
}

void instrument_block(job::Refinement_Job& J, Out& out, int p) {
  // Ratio read negative becomes negative again in the data model (from its magnitude, so that a
  // second writing keeps the sign); the editor's model keeps the magnitude its dialogs show.
  if (J.Control.Lambda2_UVW(p) == 1 && !J.Files.Editor_Writing) J.Control.Ratio(p) = -std::abs(J.Control.Ratio(p));
  const double ratio = J.Control.Lambda2_UVW(p) == 1 ? -std::abs(J.Control.Ratio(p)) : J.Control.Ratio(p);
  if (J.Control.Uni(p) == 10) return integrated_set_block(J, out, p);
  if (J.Control.Cry != Cry_Powder_Refinement) return;
  if (J.Control.Uni(p) == 1 || J.Control.Uni(p) == 2) {
    out.put(Line("!  Bkpos        Wdt    Iabscor for Pattern#").i(p, 3));
    out.put(Line().f(J.Control.Bkpos(p), 12, 3).f(J.Control.Wdt(p), 8, 2).i(J.Control.Iabscor(p), 6));
    stored_command_lines(J, out, p);
    return;
  }
  if (J.Control.Iabscor(p) == 4 && !J.Files.Editor_Writing) J.Control.muR(p) = -std::abs(J.Control.muR(p));
  const double mur = J.Control.Iabscor(p) == 4 ? -std::abs(J.Control.muR(p)) : J.Control.muR(p);
  out.put(Line("! Lambda1  Lambda2    Ratio")
              .a("    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#")
              .i(p, 2));
  out.put(Line()
              .f(J.Control.Lambda1(p), 9, 6)
              .f(J.Control.Lambda2(p), 9, 6)
              .f(ratio, 9, 5)
              .f(J.Control.Bkpos(p), 9, 3)
              .f(J.Control.Wdt(p), 8, 4)
              .f(J.Control.Cthm(p), 8, 4)
              .f(mur, 8, 4)
              .f(J.Control.AsyLim(p), 8, 2)
              .x(1)
              .f(J.Control.Rpolarz(p), 9, 4)
              .f(J.Control.muR2(p), 8, 4));
  stored_command_lines(J, out, p);
  out.put("!");
}

void cycle_fields(job::Refinement_Job& J, Line& l) {
  l.i(J.Control.NCY, 3).x(1);
  for (double v : {J.Control.Eps, J.Control.R_at, J.Control.R_an, J.Control.R_pr, J.Control.R_gl}) l.f(v, 5, 2).x(1);
}

// Range of a pattern: time of flight 3F12.4; energy and 2theta (every other kind, as the reader
// reads a range for every powder pattern) in the 2theta columns.
void range_fields(job::Refinement_Job& J, Line& l, int p) {
  if (J.Control.Uni(p) == 1) {
    l.f(J.Control.Thmin(p), 12, 4).f(J.Control.Step(p), 12, 4).f(J.Control.Thmax(p), 12, 4);
  } else {
    l.f(J.Control.Thmin(p), 11, 4).f(J.Control.Step(p), 11, 6).f(J.Control.Thmax(p), 11, 4);
    if (J.Control.Uni(p) != 2) l.f(J.Control.PSD(p), 8, 3).f(J.Control.Sent0(p), 8, 3);
  }
}

void cycle_block(job::Refinement_Job& J, Out& out, const Context& ctx) {
  if (ctx.classic) {
    const int u = J.Control.Uni(1);
    const char* names = u == 1   ? "    TOF-min      <Step>       TOF-max "
                        : u == 2 ? "      Emin       <Step>       Emax    "
                        : u == 10 ? ""
                                  : "     Thmin       Step       Thmax    PSD    Sent0";
    out.put(std::string("!NCY  Eps  R_at  R_an  R_pr  R_gl") + names);
    Line l;
    cycle_fields(J, l);
    if (u != 10) range_fields(J, l, 1);
    out.put(l);
  } else {
    out.put("!NCY  Eps  R_at  R_an  R_pr  R_gl");
    Line l;
    cycle_fields(J, l);
    out.put(l);
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
      // The reader takes no range for integrated data: the Int flag, or pattern 1 of a run with
      // a positive Cry (a negative Cry reads pattern 1 as a profile, with its range).
      // A simulation of integrated data generates its reflections from pattern 1's range.
      if (J.Control.Int(p) != 0 || (p == 1 && J.Control.Cry > Cry_Powder_Refinement && J.Control.Cry != Cry_Single_Crystal)) continue;
      const char* head = J.Control.Uni(p) == 1   ? "!    TOF-min      <Step>       TOF-max  -> Patt#:"
                         : J.Control.Uni(p) == 2 ? "!      Emin      <Step>       Emax    -> Patt#:"
                                       : "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:";
      out.put(Line(head).i(p, 2));
      Line r;
      range_fields(J, r, p);
      out.put(r);
    }
  }
  out.put("!");
}

void points_and_regions(job::Refinement_Job& J, Out& out) {
  if (J.Control.Cry != Cry_Powder_Refinement) return;
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    // Not for a pattern of integrated intensities: the reader reads points and regions of powder
    // patterns only, and would take these lines for the blocks that follow.
    if (J.Control.Int(p) != 0) continue;
    const int nba = signed_Nba(J, p);
    // Spline points (Nba < -5) carry their codes too: the reader reads a code column for them,
    // and without it the refinement codes of the points would be lost at every writing.
    if (nba < -5 || nba >= 2) {
      out.put(Line("!2Theta/TOF/E(Kev)   Background  for Pattern#").i(p, 3));
      for (int i = 1; i <= std::abs(nba) && i <= Max_Background_Points; ++i)
        out.put(Line().x(1).f(J.Control.Bkg_Pos(i, p), 14, 4).x(1).f(pv(J, 13 + i, p), 14, 4).code(J.Files.Numbering, pc(J, 13 + i, p), 14, 2));
      out.put("! ");
    }
    if (J.Control.Nex(p) >= 1) {
      out.put(Line("! Excluded regions (LowT  HighT) for Pattern#").i(p, 3));
      for (int i = 1; i <= J.Control.Nex(p) && i <= Max_Excluded; ++i)
        out.put(Line().f(J.Control.LowT(i, p), 12, 2).f(J.Control.HighT(i, p), 12, 2));
      out.put("! ");
    }
  }
}

// Scattering-factor entries, written under the reader's rules, so that the file reads back:
// neutron entries of kind 0 and entries of kind 2 have no further lines (the reader reads none
// for them and would take them for the next entry); a table ends with the -100 line unless it
// holds the 59 pairs the reader takes at most (the reader would take the end line for the next
// entry); the pairs of a coefficient entry are written back, else they would be lost.
void scattering_factors(job::Refinement_Job& J, Out& out) {
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (J.Control.Nsc(p) == 0) continue;
    out.put(Line("! Additional scattering factors for Pattern#").i(p, 3));
    const bool neutrons = std::abs(J.Control.Job(p)) == 1 || std::abs(J.Control.Job(p)) == 3;
    for (int k = 1; k <= std::abs(J.Control.Nsc(p)) && k <= 16; ++k) {
      const int kind = J.Reader.Scatt_Entries(k, p).Kind;
      out.put(Line(trim(J.Control.Scatt_Factor_Names(k, p)))
                  .x(1)
                  .f(J.Reader.Scatt_Entries(k, p).A, 10, 5)
                  .x(1)
                  .f(J.Reader.Scatt_Entries(k, p).B, 10, 5)
                  .i(kind, 4));
      if ((kind == 0 && neutrons) || kind == 2) continue;
      if (J.Control.Nsc(p) < 0) {
        const int n = std::min(std::max(J.Reader.Scatt_Entries(k, p).Count, 0), 59);
        for (int i = 1; i <= n; ++i)
          out.put(Line().f(J.Reader.Scatt_Entries(k, p).X[static_cast<std::size_t>(i - 1)], 8, 3).x(1).f(J.Reader.Scatt_Entries(k, p).F[static_cast<std::size_t>(i - 1)], 12, 5));
        if (n < 59) out.put("  -100.0");
      } else {
        // The pairs before the coefficients: a line whose third value is zero.
        for (const auto& pair : J.Reader.Scatt_Entries(k, p).Pairs)
          out.put(Line().f(pair[0], 12, 5).x(1).f(pair[1], 12, 5).x(1).f(0.0, 12, 5));
        Line l;
        for (int i = 1; i <= 9; ++i) {
          l.f(J.Reader.Scatt_Entries(k, p).F[static_cast<std::size_t>(i - 1)], 12, 5);
          if (i < 9) l.x(1);
        }
        out.put(l);
      }
    }
  }
  out.put("!");
  out.put(Line().i(std::max(J.Control.Refined_Count - J.Files.Numbering.Dropped, 0), 8).a("    !Number of refined parameters"));
}

void zero_line(job::Refinement_Job& J, Out& out, int p) {
  out.put("!");
  if (J.Control.Uni(p) == 1) {
    J.Control.Pattern_Params.Value(9, p) = J.Reader.Bank_Angle(p);
    const double bank = J.Reader.Bank_Angle(p);
    if (J.Control.Res(p) == 5) {
      out.put("!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank (Only shifts are refined)");
      out.put(Line("!").f(J.Control.Zero_Shf(p) + pv(J, 1, p), 14, 5).f(J.Control.Dtt1_Shf(p) + pv(J, 2, p), 14, 5)
                  .f(J.Control.Dtt2_Shf(p) + pv(J, 3, p), 14, 5).f(bank, 14, 5));
    } else if (J.Control.Res(p) == 6) {
      out.put("! Zero_i+SHF      Dtt1_i+SHF     TwoThetaBank (Only shifts are refined)");
      out.put(Line("!").f(J.Control.Zero_Shf(p) + pv(J, 1, p), 14, 5).f(J.Control.Dtt1_Shf(p) + pv(J, 2, p), 14, 5).f(bank, 14, 5));
    }
    out.put(Line("!    Zero    Code      Dtt1    Code").a("      Dtt2    Code   2ThetaBank  -> Patt#").i(p, 2));
    // The bank angle is followed by its (fixed) code and MORE, the fields the reader expects:
    // without MORE the reader takes 0 and reads the microabsorption or background-profile lines
    // of MORE 1 to 3 as the next block.
    Line l;
    for (int s : {1, 2, 3}) l.f(pv(J, s, p), 10, 3).code(J.Files.Numbering, pc(J, s, p), 8, 2);
    out.put(l.f(bank, 10, 3).f(0.0, 8, 2).i(J.Reader.Pattern_More(p), 4));
    if (J.Control.Npr(p) == Npr_TOF_Exp_PV_Thermal) {
      if (J.Control.Res(p) == 6) {
        out.put("! Zerot_i+SHF    Dtt1t_i+SHF    Dtt2t_i+SHF   xcross_i+SHF   wcross_i+SHF");
        out.put(Line("!").f(J.Control.Zerot_Shf(p) + pv(J, 4, p), 14, 5).f(J.Control.Dtt1t_Shf(p) + pv(J, 5, p), 14, 5)
                    .f(J.Control.Dtt2t_Shf(p) + pv(J, 6, p), 14, 5).f(J.Control.Xcross_Shf(p) + pv(J, 7, p), 14, 5)
                    .f(J.Control.Wcross_Shf(p) + pv(J, 8, p), 14, 5));
      }
      out.put("!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code");
      out.values_codes(pat_values(J, p, 4, 5), pat_codes(J, p, 4, 5), 14, 4, 14, 2);
    }
  } else if (J.Control.Uni(p) == 2) {
    J.Control.Pattern_Params.Value(9, p) = J.Reader.Bank_Angle(p);
    const double bank = J.Reader.Bank_Angle(p);
    if (J.Control.Res(p) != 0) {
      out.put("!    Zero_i+SHF    StE1_i+SHF    StE2_i+SHF    TwoThetaBank (Only shifts are refined)");
      out.put(Line("!").f(J.Control.Zero_Shf(p) + pv(J, 1, p), 14, 5).f(J.Control.StE1_Shf(p) + pv(J, 2, p), 14, 5)
                  .f(J.Control.StE2_Shf(p) + pv(J, 3, p), 14, 5).f(bank, 14, 5));
    }
    out.put(Line("!    Zero    Code      StE1    Code").a("      StE2    Code    2ThetaBank  -> Patt#").i(p, 2));
    Line l;
    for (int s : {1, 2, 3}) l.f(pv(J, s, p), 10, 5).code(J.Files.Numbering, pc(J, s, p), 8, 2);
    // Code and MORE after the bank angle, as for time of flight (the reader reads them here too).
    out.put(l.f(bank, 10, 3).f(0.0, 8, 2).i(J.Reader.Pattern_More(p), 4));
  } else {
    // 2theta, and every other kind of powder pattern (the reader reads this line for each).
    out.put(Line("!  Zero    Code    SyCos    Code   SySin").a("    Code  Lambda     Code MORE ->Patt#").i(p, 2));
    // The codes are written F8.2: one decimal would cut the multiplier held in the code
    // (21.25 would be read back as 21.2 or 21.3).
    Line l;
    for (int s : {1, 2, 3}) l.f(pv(J, s, p), 9, 5).code(J.Files.Numbering, pc(J, s, p), 8, 2);
    out.put(l.f(pv(J, 9, p), 9, 6).code(J.Files.Numbering, pc(J, 9, p), 8, 2).i(J.Reader.Pattern_More(p), 4));
  }
}

void coefficient_groups(job::Refinement_Job& J, Out& out, int p, int first, int groups) {
  for (int g = 0; g < groups; ++g) {
    out.values_codes(pat_values(J, p, first + 6 * g, 6), pat_codes(J, p, first + 6 * g, 6), 12, 3, 12, 2);
  }
}

void background_block(job::Refinement_Job& J, Out& out, int p) {
  const int more = J.Reader.Pattern_More(p);
  if (more == 1 || more == 3) {
    out.put("!");
    out.put(Line("! Microabsorption coefficients for Pattern#").i(p, 3));
    out.put("!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau");
    Line l;
    for (int s : {10, 11, 12}) l.f(pv(J, s, p), 8, 4).code(J.Files.Numbering, pc(J, s, p), 8, 2);
    out.put(l);
  }
  if (more == 2 || more == 3) {
    const int n = std::min(std::max(J.Reader.Num_Bkg_Profiles(p), 0), 10);
    out.put("!");
    out.put(Line("! Number and coefficients of profiles contributing to background of Pattern#").i(p, 3));
    Line v, c;
    v.i(n, 4);
    c.x(4);
    for (int s = 291; s <= 290 + n; ++s) {
      v.f(pv(J, s, p), 12, 4);
      c.code(J.Files.Numbering, pc(J, s, p), 12, 4);
    }
    out.put(v);
    out.put(c);
    if (!trim(J.Reader.Bkg_Profile_Codes(1, p)).empty()) {
      out.put("! Codes of files containing additional background profiles");
      Line l;
      l.x(4);
      for (int k = 1; k <= n; ++k) l.a(trim(J.Reader.Bkg_Profile_Codes(k, p))).a("  ");
      out.put(l);
    }
  }
  const int nba = signed_Nba(J, p);
  if (nba == -2) {
    out.put("!");
    out.put(Line().f(J.Reader.Fourier_Window(p), 10, 2).a("    Window for Fourier filtering for Pattern#").i(p, 3));
  }
  const char* label = nba == -5   ? "  (Chebychev polynomials, up to 24 coefficients)"
                      : nba == -4 ? "  (Fourier cosine series, up to 18 coefficients)"
                      : nba == -3 ? "  (Polynomial of 9th degree + terms 1/T, 1/T^2, and 1/T^3)"
                      : nba == -1 ? "  (Debye-like + Polynomial of 6th degree)"
                      : nba == 0  ? "  (Polynomial of 6th degree)"
                                  : " ";
  const std::string heading =
      Line("!   Background coefficients/codes  for Pattern#").i(p, 3).str() + trim(label);
  if (nba == 0 || nba == -1 || nba == -3) {
    out.put(heading);
    coefficient_groups(J, out, p, 14, nba == -3 ? 2 : 1);
  } else if (nba == -4 || nba == -5) {
    out.put("!");
    out.put(heading);
    coefficient_groups(J, out, p, 14, nba == -5 ? 4 : 3);
  } else if (nba == 1) {
    out.put(Line("!   Background Tranf_coefficients/codes for Pattern#").i(p, 3));
    out.values_codes(pat_values(J, p, 14, 4), pat_codes(J, p, 14, 4), 14, 5, 14, 5);
  }
  if (nba == -1) {
    out.put(Line("!  Additional background coefficients/codes for Pattern#").i(p, 3));
    coefficient_groups(J, out, p, 26, 2);
  }
}

}  // namespace

void write_pattern_blocks(job::Refinement_Job& J, Out& out, const Context& ctx) {
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    if (J.Control.Int(p) == 0 || J.Control.Uni(p) == 10) instrument_block(J, out, p);
  cycle_block(J, out, ctx);
  points_and_regions(J, out);
  scattering_factors(J, out);
  if (J.Control.Cry != Cry_Powder_Refinement) return;
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (J.Control.Int(p) != 0) continue;
    zero_line(J, out, p);
    background_block(J, out, p);
  }
}

}  // namespace tavrel::control_writer
