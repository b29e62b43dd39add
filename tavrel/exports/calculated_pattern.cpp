/*
 * Writes one powder pattern to the profile unit as text for plotting, in two layouts:
 * tab-separated columns, or blocks of numbers. The column writer scales the curves to the largest
 * intensity, shifts the difference and background down, and sets reflection marks in rows by
 * phase, either after the points or beside them. The block writer gathers unscaled observed and
 * calculated values into a content record, and a second routine prints that record, so other
 * callers can supply their own values. Both layouts share the title, zero terms, counts and
 * propagation vectors. The order of the output calls is the file format itself, so it must not
 * change.
 */
#include "tavrel/exports/calculated_pattern.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/exports/final_output_data.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

// Posr: the marked position with, for 2theta patterns, the reflection's phase's own zero and
// displacement shifts as well (degrees to radians by 57.2958).
double posr(job::Refinement_Job& J, int p, int r) {
  double pos = Prf_Reflection_Position(J, p, r);
  const int u = J.Control.Uni(p);
  const int ph = Refl_Phase(J.Arrays.IREFS(r, p));
  // TOF and energy patterns keep the marked position, as does a code whose phase number falls
  // outside 1..NPHT, which would otherwise index the phase parameters out of range.
  if (u == 1 || u == 2 || ph < 1 || ph > NPHT) return pos;
  const auto shift = [&](int slot) { return J.Control.Phase_Pattern_Params.Value(ph, slot, p); };
  const double th = J.Arrays.REFS(r, 2, p) / 2.0 / 57.2958;
  const bool cos2 = J.Control.Job(p) == 1 || J.Control.Job(p) == 3 || J.Control.Ilo(p) == 3 || J.Control.Ilo(p) == -2;
  // At 2theta = 60 the cosine shift is multiplied by 0.5 when cos2 holds and by 0.866 otherwise;
  // the sine shift is multiplied by 0.866 in both cases.
  pos += shift(Slot_PhZero) + shift(Slot_PhSyCos) * (cos2 ? std::cos(2.0 * th) : std::cos(th)) + shift(Slot_PhSySin) * std::sin(2.0 * th);
  return pos;
}

constexpr char TAB = '\t';

void put(const std::string& text) { Put_Lines(Unit::Prf, text); }

// Decimals for the largest value written: 4, 3, 2, 1 or 0 by the thresholds 100 ... 10^5.
int decimals_for(double a) {
  // With these limits a positive value takes about seven characters, such as 99.9999, 999.999 or
  // 99999.9. That fills an f7 field and leaves an f8 field one place for a minus sign.
  if (!(a < 1.0e5)) return 0;  // also a value that is not finite
  if (a < 100.0) return 4;
  if (a < 1000.0) return 3;
  if (a < 1.0e4) return 2;
  return 1;
}

// Title line: the quoted title, two blanks and the cell of phase 1 with its space group.
std::string title_line(job::Refinement_Job& J, int p) {
  std::string cell = "  CELL: ";
  for (int j = 1; j <= 3; ++j) cell += fixfmt::F(Phase_Cell_Value(J, 1, j, p), 10, 5);
  for (int j = 4; j <= 6; ++j) cell += fixfmt::F(Phase_Cell_Value(J, 1, j, p), 10, 4);
  cell += "   SPGR: " + fixfmt::pad(J.Control.Spg_Symbol(1), 20);
  return Quoted_Title(J) + "  " + fixfmt::trimmed(cell);
}

// The three pattern values of the header: Zero SyCos SySin, or Zero Dtt1 Dtt2 for TOF/energy.
std::vector<double> zero_terms(job::Refinement_Job& J, int p) {
  if (J.Control.Uni(p) == 0)
    return {J.Control.Pattern_Params.Value(Slot_Zero, p), J.Control.Pattern_Params.Value(Slot_SyCos, p),
            J.Control.Pattern_Params.Value(Slot_SySin, p)};
  // Here the zero is the sum of the pattern parameter and Zero_i, and the other two terms come
  // from slots 2 and 3.
  return {J.Control.Pattern_Params.Value(Slot_Zero, p) + J.Control.Zero_i(p), J.Control.Pattern_Params.Value(2, p),
          J.Control.Pattern_Params.Value(3, p)};
}

// Reflection counts and vector counts of the phases (and Nex when with_nex), at most 16 or 17
// values a line: with more than 8 phases, phases 1..8 first.
void write_counts(job::Refinement_Job& J, int p, int width, bool with_nex) {
  const std::string f = "(" + std::to_string(with_nex ? 17 : 16) + "i" + std::to_string(width) + ")";
  // Counts for the given phases come first, then their vector counts. Ten phases with Nex give a
  // line of 16 values and a line of 2 + 2 + 1 = 5.
  auto line = [&](int from, int to, bool last) {
    std::vector<int> v;
    for (int k = from; k <= to; ++k) v.push_back(J.Control.Phase_Refl_Count(k, p));
    for (int k = from; k <= to; ++k) v.push_back(J.Control.Phase_Flags(k).Nvk);
    if (last && with_nex) v.push_back(J.Control.Nex(p));
    put(fixfmt::write(f, v));
  };
  if (J.Control.Nph > 8) {
    line(1, 8, false);
    line(9, J.Control.Nph, true);
  } else {
    line(1, J.Control.Nph, true);
  }
}

void write_vectors(job::Refinement_Job& J) {
  // Vectors follow one another without a phase number; the vector counts written earlier tell
  // which phase each belongs to.
  for (int k = 1; k <= J.Control.Nph; ++k)
    for (int j = 1; j <= J.Control.Phase_Flags(k).Nvk && j <= Max_Prop_Vectors; ++j)
      put(fixfmt::write("(3f10.5)", J.Control.Prop_Vectors.Value(1, j, k),
                        J.Control.Prop_Vectors.Value(2, j, k), J.Control.Prop_Vectors.Value(3, j, k)));
}

bool excluded(job::Refinement_Job& J, int p, double x) { return In_Excluded_Region(J, p, x); }

}  // namespace

bool In_Excluded_Region(job::Refinement_Job& J, int p, double x) {
  // Both limits belong to the region, so a point exactly at LowT or HighT is excluded. With no
  // regions the answer is false.
  for (int j = 1; j <= J.Control.Nex(p) && j <= Max_Excluded; ++j)
    if (x >= J.Control.LowT(j, p) && x <= J.Control.HighT(j, p)) return true;
  return false;
}

void Write_Prf_File(job::Refinement_Job& J, int p, int nrefl, int nvk_total, double bg_min, double y_max) {
  if (J.Control.Prf(p) != 3 && J.Control.Prf(p) != -3) return;
  int n_ref = 0;
  for (int k = 1; k <= NPHT; ++k) n_ref += J.Control.Phase_Refl_Count(k, p);
  // The combined layout has one row per point and so no place for more reflections than points.
  // The switch to 3 is stored in the job and outlasts this call.
  if (n_ref > J.Control.NPTS(p) && J.Control.Prf(p) == -3) J.Control.Prf(p) = 3;
  const bool combined = J.Control.Prf(p) == -3;

  // A diverged run may bring a maximum that is not finite: it is written unscaled.
  double sc = 1.0;
  // Divides by ten until the maximum is below 10^6: 2.5e7 gives sc = 0.01 and a = 250000, written
  // without decimals. The step limit exceeds what the largest finite double needs.
  if (std::isfinite(y_max))
    for (int i = 0; i < 400 && y_max * sc >= 1.0e6; ++i) sc /= 10.0;
  const double a = y_max * sc;
  const std::string n = std::to_string(decimals_for(a));
  const std::string point_format = "(f12.4,4(a,f8." + n + "))";
  const std::string long_format = "(f12.4,4(a,f8." + n + "),a,f12.4,a,i8,a,3i3,a,2i3)";
  // Spacing of the mark rows: with a = 8000, m is 500, so phase 1 is marked at 0 and phase 3 at
  // -1000. A maximum that is not finite must not be converted to int, hence the test.
  const int m = std::isfinite(a) ? static_cast<int>(a / 16.0) : 0;
  // The difference curve is lowered by a quarter of the scaled maximum, to -2000 for a = 8000,
  // which keeps it apart from the profiles.
  const double D = a / 4.0;
  const double B = sc * bg_min / 4.0;

  put(title_line(J, p));
  const std::vector<double> z = zero_terms(J, p);
  put(fixfmt::write("(i3,i7,5f12.5,i5)", J.Control.Nph, J.Control.NPTS(p), J.Control.Lambda1(p), J.Control.Lambda2(p), z[0], z[1], z[2], J.Control.Uni(p)));
  write_counts(J, p, combined ? 5 : 6, true);
  if (nvk_total != 0) write_vectors(J);
  for (int j = 1; j <= J.Control.Nex(p) && j <= Max_Excluded; ++j)
    put(fixfmt::write("(2f14.5)", J.Control.LowT(j, p), J.Control.HighT(j, p)));
  if (J.Control.Uni(p) == 0 || J.Control.Uni(p) == 1 || J.Control.Uni(p) == 2) {
    const char* xlabel = J.Control.Uni(p) == 0 ? " 2Theta" : J.Control.Uni(p) == 1 ? " T.O.F." : " Energy";
    std::vector<std::string> cols = {xlabel, "Yobs", "Ycal", "Yobs-Ycal", "Backg"};
    // In the combined layout the reflection position has its own field, making nine columns;
    // otherwise it shares the first column with the points and eight heads suffice.
    if (combined) cols.push_back("Bragg");
    for (const char* c : {"Posr", "(hkl)", "K"}) cols.push_back(c);
    std::string h;
    for (std::size_t i = 0; i < cols.size(); ++i) h += (i ? std::string(1, TAB) : "") + cols[i];
    put(h);
  }

  const std::string tab(1, TAB);
  auto point_values = [&](int i) {
    const double x = J.Arrays.TXV(i, p);
    // An excluded point gets -D, the level of zero difference, so the curve runs flat there
    // whatever the intensities are.
    const double diff = excluded(J, p, x) ? -D : sc * (J.Arrays.Y(i, p) - J.Arrays.YC(i, p)) - D;
    return std::vector<fixfmt::Value>{x, tab, sc * J.Arrays.Y(i, p), tab, sc * J.Arrays.YC(i, p), tab, diff, tab,
                                      sc * Point_Background(J, i, p) - B};
  };
  auto reflection = [&](int r) {
    const Refl_Code_Fields c = Decode_Refl_Code(J.Arrays.IREFS(r, p));
    return std::make_pair(c, (1 - c.Phase) * m);
  };
  const std::string open = tab + "(", close = ")" + tab;
  if (!combined) {
    for (int i = 1; i <= J.Control.NPTS(p); ++i) put(fixfmt::write_values(point_format, point_values(i)));
    // Blank fields stand in for the four profile columns, so that the mark level and indices fall
    // under their own heads.
    const std::string blank8(8, ' ');
    for (int r = 1; r <= nrefl; ++r) {
      const auto [c, level] = reflection(r);
      put(fixfmt::write("(f12.4,9a,i8,a,3i3,a,2i3)", posr(J, p, r), tab, blank8, tab, blank8, tab, blank8, tab, blank8, tab,
                        level, open, c.H, c.K, c.L, close, J.Arrays.IHKL(r, p), c.Type));
    }
    return;
  }
  // Point i and reflection i share a row by index alone; their positions are unrelated. Points
  // left over follow in the short format.
  const int both = std::min(J.Control.NPTS(p), nrefl);
  for (int i = 1; i <= both; ++i) {
    std::vector<fixfmt::Value> v = point_values(i);
    const auto [c, level] = reflection(i);
    const double pos = posr(J, p, i);
    for (fixfmt::Value x : std::vector<fixfmt::Value>{tab, pos, tab, static_cast<long long>(level), open,
                                                      static_cast<long long>(c.H), static_cast<long long>(c.K),
                                                      static_cast<long long>(c.L), close,
                                                      static_cast<long long>(J.Arrays.IHKL(i, p)),
                                                      static_cast<long long>(c.Type)})
      v.push_back(x);
    put(fixfmt::write_values(long_format, v));
  }
  for (int i = both + 1; i <= J.Control.NPTS(p); ++i) put(fixfmt::write_values(point_format, point_values(i)));
}

void Write_Prf_File_B(job::Refinement_Job& J, int p, int nvk_total, int nrefl, double zero, double y_max) {
  Prf_Block_Content c;
  c.Title = title_line(J, p);
  c.Zero = zero;
  c.Zero_Terms = zero_terms(J, p);
  for (int i = 1; i <= J.Control.NPTS(p); ++i) c.Observed.push_back(J.Arrays.Y(i, p)), c.Calculated.push_back(J.Arrays.YC(i, p));
  // The maximum only selects the decimals here; the intensities themselves are not scaled.
  c.Value_Format = "(8(f7." + std::to_string(decimals_for(y_max)) + ",1x))";
  c.Nrefl = nrefl;
  c.Vectors = nvk_total != 0;
  Write_Prf_Blocks(J, p, c);
}

void Write_Prf_Blocks(job::Refinement_Job& J, int p, const Prf_Block_Content& c) {
  const int nrefl = c.Nrefl;
  put(c.Title);
  put(fixfmt::write("(a,f9.4)", "3111   1.0000", c.Zero));
  put(fixfmt::write("(2f8.3,f8.5,2i8)", J.Control.Thmax(p), J.Control.Thmin(p), J.Control.Step(p), 8, J.Control.Uni(p)));
  const std::vector<double>& z = c.Zero_Terms;
  // The record must carry at least three zero terms: at() throws on a shorter list, after the
  // first lines have already been put out.
  put(fixfmt::write("(i3,i7,5f10.5)", J.Control.Nph, J.Control.NPTS(p), J.Control.Lambda1(p), J.Control.Lambda2(p), z.at(0), z.at(1), z.at(2)));
  write_counts(J, p, 5, false);
  std::vector<double> pos;
  put(fixfmt::write(c.Value_Format, c.Observed));
  put(fixfmt::write(c.Value_Format, c.Calculated));
  // Codes in fields of ten, also where a code fills its field (the readers take such a line
  // by its columns).
  std::vector<int> codes;
  // Codes and positions are collected in one pass, so the same place in both lists means the same
  // reflection. Codes stay packed here, whereas the column layout decodes them.
  for (int r = 1; r <= nrefl; ++r) {
    codes.push_back(J.Arrays.IREFS(r, p));
    pos.push_back(J.Arrays.REFS(r, 2, p));
  }
  put(fixfmt::write("(8i10)", codes));
  put(fixfmt::write("(10f8.3)", pos));
  // The number of excluded regions has its own line because the counts above were written without
  // it.
  put(fixfmt::write("(i8)", J.Control.Nex(p)));
  for (int j = 1; j <= J.Control.Nex(p) && j <= Max_Excluded; ++j) put(fixfmt::write("(2f8.2)", J.Control.LowT(j, p), J.Control.HighT(j, p)));
  if (c.Vectors) {
    write_vectors(J);
    std::vector<int> ihkl;
    // One IHKL value per reflection, in the order of the codes, and present only when vectors are
    // written.
    for (int r = 1; r <= nrefl; ++r) ihkl.push_back(J.Arrays.IHKL(r, p));
    put(fixfmt::write("(24i3)", ihkl));
  }
}

}  // namespace tavrel
