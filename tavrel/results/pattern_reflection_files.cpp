/*
 * Writes the Fourier, reflection and saved-intensity files of a pattern, each governed by its own
 * switch (Fou, Hkl, Rpa). The files are opened per pattern, then each phase gets its headers, its
 * reflection lines and a call of End_Reflection_Phase, and the closing routines come last. Most
 * lines go out at once, but those of Hkl = 4 are gathered in J.Results until the phase ends,
 * because their field width depends on the largest value. That makes the order of header, lines
 * and end binding for this format.
 */
#include "tavrel/results/pattern_reflection_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/exports/final_output_data.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

int vector_count(job::Refinement_Job& J, int S) { return std::min(std::abs(J.Control.Phase_Flags(S).Nvk), Max_Prop_Vectors); }

// Chooses between the layout with observed intensities and the one with calculated values only;
// headers and lines must both use this test to agree.
bool refinement_job(job::Refinement_Job& J, int u) { return std::abs(J.Control.Job(u)) < 2 || J.Control.Job(u) == 4; }

// The flag is cleared first so that only a failure of this open stops the run. The phase argument
// is fixed at 1, as these files belong to the pattern.
void open_or_stop(job::Refinement_Job& J, int option, int u) {
  J.Status.Run_Error = false;
  Open_Run_File(J, option, u, 1);
  if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
}

// Text for a unit that is not connected is dropped silently.
void put(int unit, const std::string& text) {
  if (file_units::is_connected(unit)) Put_Lines(unit, text);
}

std::vector<double> cell_of(job::Refinement_Job& J, int S, int u) {
  std::vector<double> cell;
  for (int j = 1; j <= 6; ++j) cell.push_back(Phase_Cell_Value(J, S, j, u));
  return cell;
}

// The Hkl = 4 section of the phase being written, headed by a format line whose fields are wide
// enough for every value (F12.4 unless a value needs more): a value written as asterisks in
// F12.4 would be read back through that line as no value, so the file would drop or misread
// the reflection.
void write_hkl4_section(job::Refinement_Job& J, int u) {
  std::vector<Hkl4_Row>& hkl4_rows = J.Results.hkl4_rows;
  const int S = J.Results.hkl4_phase;
  // Reset at once, so that a second call without a new phase header writes nothing.
  J.Results.hkl4_phase = 0;
  if (S == 0) return;
  double top = 0.0;
  for (const Hkl4_Row& r : hkl4_rows) top = std::max({top, std::fabs(r.F2), std::fabs(r.Sigma)});
  // Each extra column gives room for one more digit: a largest value of 1234567 moves w from 12 to
  // 13. The 0.00005 is half the last decimal, so that 999999.99996, which rounds up to
  // 1000000.0000, is widened too. With no rows, w stays 12.
  int w = 12;  // F12.4 holds magnitudes below 10^6 with its sign, 10^7 without
  while (w < 30 && top >= std::pow(10.0, w - 6) - 0.00005) ++w;
  const std::string fw = std::to_string(w);
  const int nvk = vector_count(J, S);
  const int unit = Unit::Hkl;
  // With propagation vectors a fourth integer column carries the vector number.
  put(unit, nvk == 0 ? "(3i4,2f" + fw + ".4,i4,3f8.4)" : "(4i4,2f" + fw + ".4,i4,3f8.0)");
  // The wavelength with the data kind (0) and the powder switch (0); the reader takes the
  // header items after these three as 0.
  put(unit, fixfmt::write("(f8.4,a)", J.Control.Lambda1(u), "   0   0"));
  if (nvk != 0) {
    put(unit, fixfmt::write("(i4)", nvk));
    for (int j = 1; j <= nvk; ++j)
      put(unit, fixfmt::write("(i3,3f10.5)", j, J.Control.Prop_Vectors.Value(1, j, S), J.Control.Prop_Vectors.Value(2, j, S),
                              J.Control.Prop_Vectors.Value(3, j, S)));
  }
  // The width must be the one announced in the format line above; the text 1 at the end fills the
  // four columns of its i4 field.
  const std::string row = nvk == 0 ? "(3i4,2f" + fw + ".4,a)" : "(4i4,2f" + fw + ".4,a)";
  for (const Hkl4_Row& r : hkl4_rows)
    put(unit, nvk == 0 ? fixfmt::write(row, r.H, r.K, r.L, r.F2, r.Sigma, "   1")
                       : fixfmt::write(row, r.H, r.K, r.L, r.Ivk, r.F2, r.Sigma, "   1"));
  // Drops the written rows so that they cannot turn up in the section of the next phase.
  hkl4_rows.clear();
}

// The format must take one integer and three reals, for the vector number and its components.
void vector_lines(job::Refinement_Job& J, int unit, int S, const char* format) {
  for (int j = 1; j <= vector_count(J, S); ++j)
    put(unit, fixfmt::write(format, j, J.Control.Prop_Vectors.Value(1, j, S), J.Control.Prop_Vectors.Value(2, j, S),
                            J.Control.Prop_Vectors.Value(3, j, S)));
}

}  // namespace

// A file still open on one of these units, for example from the pattern before, is closed before
// the unit is used again.
void Open_Pattern_Reflection_Files(job::Refinement_Job& J, int u) {
  if (J.Control.Fou(u) != 0) {
    if (file_units::is_connected(Unit::Fou)) Close_Result_File(J, Unit::Fou);
    open_or_stop(J, 7, u);
  }
  // Hkl = 10 opens no file here; the later routines then find the unit unconnected and write
  // nothing to it.
  if (J.Control.Hkl(u) != 0 && J.Control.Hkl(u) != 10) {
    if (file_units::is_connected(Unit::Hkl)) Close_Result_File(J, Unit::Hkl);
    open_or_stop(J, 8, u);
  }
  if (J.Control.Rpa == 2) {
    if (file_units::is_connected(Unit::Sav)) Close_Result_File(J, Unit::Sav);
    open_or_stop(J, 9, u);
    put(Unit::Sav, Quoted_Title(J));
    put(Unit::Sav, fixfmt::write("(2i8,f8.2)", J.Control.Nph, J.Control.Numor(u), J.Control.Tsample(u)));
  }
}

void Write_Reflection_Phase_Headers(job::Refinement_Job& J, int u, int S) {
  // The format of Fou = 7 has no phase line between its reflections.
  if (J.Control.Fou(u) != 0 && J.Control.Fou(u) != 7)
    put(Unit::Fou, fixfmt::write("(a,i3,1x,a30)", " Phase no.: ", S, fixfmt::pad(J.Control.Phase_Name(S), 30)));
  const int hkl = J.Control.Hkl(u);
  if (hkl == 0 || !file_units::is_connected(Unit::Hkl)) return;
  const int unit = Unit::Hkl;
  // This format has just a column heading, without the phase and cell lines.
  if (hkl == -2) {
    put(unit, ">  h   k   l          Fwhm         F2 ");
    return;
  }
  put(unit, fixfmt::write("(a,i3,1x,a15,1x,i6,a,i8,f8.2,a)", ">Phase no.: ", S, fixfmt::pad(J.Control.Phase_Name(S), 15),
                          J.Control.Phase_Refl_Count(S, u), " reflections, N&T: ", J.Control.Numor(u), J.Control.Tsample(u),
                          "    (The # of eff. reflections may be lower)"));
  put(unit, fixfmt::write("(a,6f12.5)", "!  SPGR: " + fixfmt::trimmed(J.Control.Spg_Symbol(S)) + ";  CELL: ", cell_of(J, S, u)));
  const int nvk = vector_count(J, S);
  switch (hkl) {
    case 1:
      put(unit, refinement_job(J, u)
                    ? " Code h   k   l  Mult     D(A)      2T         HW       Iobs    Icalc   io-ic"
                    : "   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )");
      break;
    case 2: put(unit, "   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2"); break;
    case 3:
    case -3: put(unit, "   h   k   l    Mult    Freal       Fimag        2T            Intensity  Code"); break;
    case 4:
      // Starts the collection for this phase. Without the phase number stored here,
      // write_hkl4_section would return without output.
      J.Results.hkl4_rows.clear();
      J.Results.hkl4_phase = S;
      break;
    case 5:
      if (nvk == 0) {
        put(unit, fixfmt::write("(a,f15.4)",
                                "   h   k   l  Mult     S.Factor        2T             D(A)        Q(A-1)         F^2    ATZ:",
                                J.Control.ATZ(S)));
      } else {
        put(unit, "   h   k   l ivk Mult     S.Factor        2T             D(A)        Q(A-1)         F^2");
        put(unit, fixfmt::write("(a,i3)", " Number of propagation vectors:", nvk));
        vector_lines(J, unit, S, "(i3,2x,3f10.5)");
      }
      break;
    default: break;
  }
}

// Handles reflection r of pattern u for all three files. The Fourier and saved-intensity files
// take only reflections of type 1, and so does the reflection file except in the Hkl = 1 layout of
// a refinement, which lists every type with its code or vector number.
void Write_Reflection_File_Lines(job::Refinement_Job& J, int u, int S, int r, const Reflection_Values& v) {
  const Refl_Code_Fields c = Decode_Refl_Code(J.Arrays.IREFS(r, u));
  const double H = J.Arrays.REFS(r, 1, u), P = J.Arrays.REFS(r, 2, u), L = J.Arrays.REFS(r, 3, u), d = J.Arrays.REFS(r, 4, u);
  const double F2 = J.Arrays.FF(r, u), A = J.Arrays.ASFA(r, u), B = J.Arrays.BSFA(r, u), phi = J.Arrays.FHASEN(r, u);
  const double scale = J.Control.Phase_Pattern_Params.Value(S, Slot_Scale, u);
  // Q is 2 pi / d and s is 1 / (2 d), which equals sin(theta) / lambda: d = 2 gives 3.1416 and
  // 0.25. A zero d gives zeros instead of a division by zero.
  const double Q = d != 0.0 ? 2.0 * 3.14159265358979323846 / d : 0.0;
  const double s = d != 0.0 ? 0.5 / d : 0.0;
  // The product that relates F2 to intensity; dividing by it brings the intensity sigma to the
  // scale of F2. L = 10, a scale of 0.3 and a correction of 1 give 3, so a sigma of 30 becomes 10.
  // A zero product gives a sigma of 0.
  const double lsc = L * scale * J.Arrays.CORR(r, u);
  const double sigma_f2 = lsc != 0.0 ? v.Sigma / lsc : 0.0;
  const int mult = J.Arrays.MLT(r, u), ivk = J.Arrays.IHKL(r, u);
  const int nvk = vector_count(J, S);
  const bool code1 = c.Type == 1;
  const int jbt = std::abs(J.Control.Phase_Flags(S).Jbt);

  // Fourier file: the modulus and its weight.
  const int fou = J.Control.Fou(u);
  if (fou != 0 && code1 && file_units::is_connected(Unit::Fou)) {
    double modulus = std::sqrt(A * A + B * B), bP, bQ;
    if (jbt == Jbt_Matching_Fixed_Scale || jbt == Jbt_Matching_Variable_Scale) {
      // In the two matching modes the modulus comes from F2 instead of A and B, and it replaces
      // the calculated modulus as well.
      bP = std::sqrt(std::fabs(v.Dp != 0.0 ? F2 / v.Dp : F2));
      bQ = 0.0;
      modulus = bP;
    } else {
      // The calculated-only jobs take the value from Icalc. Otherwise the threshold on v.A keeps a
      // vanishing v.A out of the divisor.
      double a6;
      if (!refinement_job(J, u))
        a6 = 0.5 * std::sqrt(std::fabs(v.Icalc));
      else if (v.A > 1.0e-8)
        a6 = std::sqrt(std::fabs(v.V)) * 0.5 / (v.A * v.Dp);
      else
        a6 = std::sqrt(std::fabs(v.V));
      bP = modulus / v.Dp;
      bQ = a6 * modulus;
    }
    // When both values are under 0.01 the second is written as 1, not as a value near zero. A
    // matching reflection of normal size keeps its 0.
    if (bQ < 0.01 && bP < 0.01) bQ = 1.0;
    std::string line;
    // Codes 1 and 2 print the values passed in v, codes -1 and -2 those worked out above, while
    // the signs of 3 and 4 make no difference. An unlisted code leaves the line empty, and nothing
    // is written.
    switch (fou) {
      case 1: line = fixfmt::write("(3i5,4f10.4)", c.H, c.K, c.L, v.Fcalc, phi, v.Fobs, v.Sigma_F); break;
      case -1: line = fixfmt::write("(3i5,4f10.4)", c.H, c.K, c.L, modulus, phi, bP, bQ); break;
      case 2:
      case 7: line = fixfmt::write("(3i4,2f8.2)", c.H, c.K, c.L, v.Fobs, v.Sigma_F); break;
      case -2: line = fixfmt::write("(3i4,2f8.2)", c.H, c.K, c.L, bP, bQ); break;
      case 3:
      case -3: line = fixfmt::write("(3i4,3f12.4,f8.5)", c.H, c.K, c.L, A, B, bP, s); break;
      case 4:
      // phi is in radians, as the cosine and sine of code 6 need it, and is converted to degrees
      // here.
      case -4: line = fixfmt::write("(3i4,3f12.4)", c.H, c.K, c.L, bP, modulus, phi * 57.29578); break;
      case 6: line = fixfmt::write("(3i4,3f12.4)", c.H, c.K, c.L, bP * std::cos(phi), bP * std::sin(phi), bQ); break;
      case -6: line = fixfmt::write("(3i4,3f12.4)", c.H, c.K, c.L, A, B, bQ); break;
      default: break;
    }
    if (!line.empty()) put(Unit::Fou, line);
  }

  // Reflection file.
  const int hkl = J.Control.Hkl(u);
  if (hkl != 0 && file_units::is_connected(Unit::Hkl)) {
    const int unit = Unit::Hkl;
    const double sf = std::sqrt(std::fabs(F2));
    std::string line;
    if (hkl == 1 && refinement_job(J, u)) {
      // Time-of-flight widths are printed with three decimals; the other units get six in the same
      // ten columns.
      const bool tof = J.Control.Uni(u) == 1;
      if (nvk == 0) {
        line = fixfmt::write(tof ? "(i3,3i4,i6,f10.6,2f10.3,3f9.1)" : "(i3,3i4,i6,f10.6,f10.3,f10.6,3f9.1)", c.Type, c.H,
                             c.K, c.L, mult, d, P, H, v.Iobs, v.Icalc, v.Iobs - v.Icalc);
      } else {
        // Satellites are listed with real indices: (1, 0, 0) with a vector (0, 0, 0.5) appears as
        // 1, 0, 0.5. A vector number out of range leaves the integers.
        double h[3] = {double(c.H), double(c.K), double(c.L)};
        if (ivk >= 1 && ivk <= Max_Prop_Vectors)
          for (int j = 0; j < 3; ++j) h[j] += J.Control.Prop_Vectors.Value(j + 1, ivk, S);
        line = fixfmt::write(tof ? "(i3,3f8.4,i8,f9.5,2f10.3,2f9.2)" : "(i3,3f8.4,i8,f9.5,f10.3,f10.6,2f9.2)", ivk, h[0],
                             h[1], h[2], mult, d, P, H, v.Iobs, v.Icalc);
      }
    } else if (code1) {
      switch (hkl) {
        case 1:
          line = fixfmt::write("(3i4,i5,f13.2,f12.4,f12.4,2f10.6)", c.H, c.K, c.L, mult, v.Icalc, sf, P, d, Q);
          break;
        case 2: line = fixfmt::write("(3i4,i8,f10.5,f10.4,f10.5,f10.3,f10.4)", c.H, c.K, c.L, mult, s, P, H, F2, sigma_f2); break;
        case -2: line = fixfmt::write("(3i4,f15.6,f15.4)", c.H, c.K, c.L, H, F2); break;
        case 3:
        case -3:
          line = fixfmt::write("(3i4,i8,3f12.4,f16.4,i5)", c.H, c.K, c.L, mult, A, B, P, v.Icalc, J.Arrays.ICOD(r, u));
          break;
        // Only stores the row; the line stays empty, so nothing reaches the file until
        // End_Reflection_Phase.
        case 4: J.Results.hkl4_rows.push_back({c.H, c.K, c.L, ivk, F2, sigma_f2}); break;
        case 5:
          line = nvk == 0 ? fixfmt::write("(3i4,i5,f14.5,f14.4,2f14.6,f14.5)", c.H, c.K, c.L, mult, sf, P, d, Q, F2)
                          : fixfmt::write("(4i4,i5,f14.5,f14.4,2f14.5,f14.5)", c.H, c.K, c.L, ivk, mult, sf, P, d, Q, F2);
          break;
        default: break;
      }
    }
    if (!line.empty()) put(unit, line);
  }

  // Saved intensities of profile-matching phases within the range of the control file.
  if (J.Control.Rpa == 2 && jbt == Jbt_Matching_Fixed_Scale && code1 && P >= J.Control.X_Limit_1(u) && P <= J.Control.X_Limit_2(u))
    put(Unit::Sav, fixfmt::write("(4i4,f14.3,f12.4,f12.6)", c.H, c.K, c.L, mult, std::max(v.Iobs, 0.001), P, d));
}

// Must follow the last reflection of each phase: it writes the rows stored for Hkl = 4, and for
// Hkl = 1 it sets a blank line between phases.
void End_Reflection_Phase(job::Refinement_Job& J, int u) {
  if (J.Control.Hkl(u) == 4) write_hkl4_section(J, u);
  if (J.Control.Hkl(u) == 1) put(Unit::Hkl, "        ");
}

// Writes -100 as the record after the last reflection, so no reflection may be written after this
// call.
void Close_Pattern_Sav_File(job::Refinement_Job& J, int /*u*/) {
  if (J.Control.Rpa != 2 || !file_units::is_connected(Unit::Sav)) return;
  put(Unit::Sav, fixfmt::write("(i4)", -100));
  Close_Result_File(J, Unit::Sav);
}

// Leaves the saved-intensity file alone, since that one needs its end record from
// Close_Pattern_Sav_File.
void Close_Reflection_Files(job::Refinement_Job& J) {
  if (file_units::is_connected(Unit::Fou)) Close_Result_File(J, Unit::Fou);
  if (file_units::is_connected(Unit::Hkl)) Close_Result_File(J, Unit::Hkl);
}

}  // namespace tavrel
