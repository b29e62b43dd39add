// Final statistics of a powder pattern: indicators, effective reflections, correction factors of
// the standard deviations, correlated parameters and the verdict.
#include "tavrel/listing/final_statistics.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "math/ksx_math_general.h"
#include "refine_support/ksx_random_deviates.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/listing/listing_blocks.h"
#include "tavrel/cycle/agreement_factors.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using fixfmt::F;
using fixfmt::I;

constexpr double Pi = std::numbers::pi;
// Angular positions are held in degrees, so each sine and cosine below takes its argument through
// this factor.
constexpr double Deg = Pi / 180.0;

// Empty totals, phases or patterns thus show 0 in the listing instead of an infinity. Only an
// exact zero divisor is caught.
double safe_div(double a, double b) { return b != 0.0 ? a / b : 0.0; }

// The phase is packed above the lower 27 bits, and the sign opens a second range: a quotient of 2
// is phase 2, while -1 gives 8 + 1 = 9. Integer division truncates toward zero, so the lower bits
// do not disturb the quotient on either side.
int refl_phase(int irefs) {
  const int q = irefs / (1 << 27);
  return q >= 0 ? q : 8 - q;
}
// The kind occupies the three bits below the phase, read from the absolute value so that the sign
// has no effect. For 2 * 2^27 + 2^24 the phase is 2 and the kind 1, the one kind that these
// statistics count.
int refl_kind(int irefs) { return (std::abs(irefs) / (1 << 24)) % 8; }

// Corrected peak position of reflection r of pattern p (phase ph).
double corrected_position(job::Refinement_Job& J, int r, int p, int ph) {
  // Column 2 is the position before correction and column 4 enters as d: the correction grows with
  // d squared for time of flight and with its inverse for energy.
  const double T = J.Arrays.REFS(r, 2, p), d = J.Arrays.REFS(r, 4, p);
  const double zero = J.Control.Pattern_Params.Value(1, p);
  // Time of flight and energy take the working constants (refined plus instrument values).
  if (J.Control.Uni(p) == 1) return T + zero + J.Reader.Dtt2_Total(p) * d * d + J.Control.Zero_i(p);
  if (J.Control.Uni(p) == 2) return T + zero + safe_div(J.Reader.Dtt2_Total(p), d * d);
  // The phase part of the shift stays zero for an unpacked phase number outside 1..NPHT, which
  // would otherwise index past the parameter table.
  double zph = 0.0, cph = 0.0, sph = 0.0;
  if (ph >= 1 && ph <= NPHT) {
    zph = J.Control.Phase_Pattern_Params.Value(ph, 95, p);
    cph = J.Control.Phase_Pattern_Params.Value(ph, 96, p);
    sph = J.Control.Phase_Pattern_Params.Value(ph, 97, p);
  }
  // The flag chooses between the cosine of the full and of the half angle; at T = 60 these are 0.5
  // and 0.866. The pattern and phase coefficients add up before the factor is applied.
  const double c = J.Control.Displacement_Shift(p) != 0 ? std::cos(T * Deg) : std::cos(0.5 * T * Deg);
  return T + zero + zph + (J.Control.Pattern_Params.Value(2, p) + cph) * c +
         (J.Control.Pattern_Params.Value(3, p) + sph) * std::sin(T * Deg);
}

// The positions are kept one-based like the job's arrays, so x has n + 1 entries.
struct Pattern_Points {
  int n = 0;
  std::vector<double> x;  // x[0] unused
};

// Point index of x: from the step on equal-step data (outside 1..n for an x beyond the
// points), else by bisection (1..n).
int raw_point_index(job::Refinement_Job& J, const Pattern_Points& pts, int p, double x) {
  // Adding 1.5 before truncation rounds to the nearest point and makes the index one-based. With
  // Thmin 10 and Step 0.02, x = 10.04 gives 2 + 1.5 = 3.5, hence point 3.
  if (J.Control.Constant_Step(p) != 0 && J.Control.Step(p) != 0.0)
    return static_cast<int>((x - J.Control.Thmin(p)) / J.Control.Step(p) + 1.5);
  // The copy drops the unused entry 0. It is made anew on each call, a cost to remember when this
  // is called once per reflection.
  const std::vector<double> xs(pts.x.begin() + 1, pts.x.end());
  return KSX_Math_General::locate_r(xs, pts.n, x);
}

// The point of a reflection's position, kept in 1..n: a reflection beyond the points would
// read the reflection range of a point that does not exist.
int point_index(job::Refinement_Job& J, const Pattern_Points& pts, int p, double x) {
  // The inner max keeps the bounds of clamp in order when there are no points. The 1 returned then
  // names no real point, so count_reflections leaves before it gets here.
  return std::clamp(raw_point_index(J, pts, p, x), 1, std::max(pts.n, 1));
}

// What the steps of one pattern's final statistics share.
struct Stats_Run {
  // Holds references to the job's statistics and to the caller's arrays, so every step writes
  // straight into them and the object must not outlive the call. The phase count is capped at NPHT
  // because the tables per phase have that size.
  Stats_Run(job::Refinement_Job& j, int pattern, int phases, int params, const ksx::Array<double, 1>& rb_in,
            const ksx::Array<double, 1>& rf_in, ksx::Array<double, 1>& xi_in, const ksx::Array<double, 1>& chi2_in)
      : J(j), p(pattern), nph(std::min(phases, NPHT)), npar(params), rb(rb_in), rf(rf_in), xi(xi_in),
        chi2num(chi2_in), st(j.Listing.Final_Stats), maxr(j.Run_Dimensions.MaxREFLX),
        ag(j.Reflections.Agreement_Stats(pattern)) {}
  job::Refinement_Job& J;
  const int p, nph, npar;
  const ksx::Array<double, 1>& rb;
  const ksx::Array<double, 1>& rf;
  // Not const on purpose: phase_fractions overwrites it with fractions, which the caller gets
  // back.
  ksx::Array<double, 1>& xi;
  const ksx::Array<double, 1>& chi2num;
  Final_Stats_Type& st;
  const int maxr;
  const Agreement_Stats_Type& ag;
  Pattern_Points pts;
  // Per refined parameter: its class, its appearances and those in lists of another class.
  std::vector<int> cls, appear, distinct;
  double width_sum = 0.0;
  // Zero means that no reflection was counted; the range limits then come out as 0.
  int first_r = 0, last_r = 0;
  double T1 = 0.0, T2 = 0.0, s1 = 0.0, s2 = 0.0, D1 = 0.0, D2 = 0.0, l1 = 0.0, l2 = 0.0;
  ksx::Array<double, 2> ratio = ksx::Array<double, 2>(NPHT, 3);  // Enref / Nintdp per phase and level
  // Set by write_global_indicators and read by the writers that follow it.
  double chi2b = 0.0;
  int warnings = 0;
  // Atoms of successive phases lie one after another in the atom table. With 3 and 5 atoms, phase
  // 2 owns 4 to 8; a phase without atoms gives a first index above the last, so loops over it do
  // nothing.
  std::pair<int, int> atom_range(int ph) const {
    int o = 0;
    for (int k = 1; k < ph; ++k) o += J.Control.Phase_Flags(k).Nat;
    return std::pair<int, int>(o + 1, std::min(o + J.Control.Phase_Flags(ph).Nat, NATS));
  }
  // A phase number outside the listed phases weighs nothing in the sums over neighbours.
  double x_of(int ph) const { return ph >= 1 && ph <= nph ? xi(ph) : 0.0; }
  bool phase_listed(int ph) const { return J.Control.Contrib(ph, p) != 0 && J.Control.Irf(ph, p) != 4; }
};

// 2. Phase fractions and the averaged agreement factors.
void phase_fractions(Stats_Run& R) {
  // The total must be complete before the second loop divides by it in place. Values of 30 and 10
  // become 0.75 and 0.25, and Bragg factors of 4 and 8 then average to 5.
  Final_Stats_Type& st = R.st;
  double total = 0.0;
  for (int ph = 1; ph <= R.nph; ++ph)
    if (R.J.Control.Irf(ph, R.p) != 4) total += R.xi(ph);
  for (int ph = 1; ph <= R.nph; ++ph) {
    if (R.J.Control.Irf(ph, R.p) == 4) continue;
    R.xi(ph) = safe_div(R.xi(ph), total);
    st.RB_Av += R.xi(ph) * R.rb(ph);
    st.RF_Av += R.xi(ph) * R.rf(ph);
    // A large starting width, so that the first narrower reflection found in count_reflections
    // replaces it.
    st.Sharpest_Fwhm(ph) = 1000.0;
  }
}

// 3. Points: simulated counting noise and the residuals of four regions.
void point_residuals(Stats_Run& R) {
  job::Refinement_Job& J = R.J;
  Final_Stats_Type& st = R.st;
  const Pattern_Points& pts = R.pts;
  const int p = R.p;
  std::vector<char> excluded(static_cast<std::size_t>(pts.n) + 1, 0);
  // A region covers the points of its index range that exist: on equal-step data a region
  // wholly beyond the points covers none.
  for (int k = 1; k <= std::min(J.Control.Nex(p), Max_Excluded); ++k) {
    const int lo = std::max(raw_point_index(J, pts, p, J.Control.LowT(k, p)), 1);
    const int hi = std::min(raw_point_index(J, pts, p, J.Control.HighT(k, p)), pts.n);
    for (int i = lo; i <= hi; ++i) excluded[static_cast<std::size_t>(i)] = 1;
  }
  const int q = pts.n / 4;
  for (int i = 1; i <= pts.n; ++i) {
    const long long kr = J.Arrays.KR(i, p);
    // A point without reflections takes part only if the pattern asks for such points; points
    // marked with maxr and those in excluded regions never do.
    if ((kr == 0 && J.Listing.Points_Without_Refl(p) == 0) || kr == R.maxr || excluded[static_cast<std::size_t>(i)])
      continue;
    const double y = J.Arrays.Y(i, p), v = J.Arrays.VAR(i, p);
    // The scale turns y into counts whose Poisson spread matches the variance. For y = 200 and v =
    // 50 the ratio is 4 and the mean 800; its spread of 28.3 divided by 4 is 7.07, the square root
    // of 50.
    double ratio = y / v;
    // A zero, negative or tiny ratio is replaced by 1, since the deviate is divided by it below.
    if (ratio < 0.0001) ratio = 1.0;
    // A point with negative counts has no Poisson mean and draws nothing; one without a variance
    // (an infinite or undefined ratio) neither, as its deviate would be no number.
    if (y >= 0.0 && std::isfinite(ratio)) {
      const double mean = y * ratio;
      // Above 1e8 the integer deviate would overflow: the same normal approximation in reals.
      const double n = mean > 1.0e8 ? mean + std::sqrt(mean) * KSX_Random_Deviates::Normal_Deviate()
                                    : static_cast<double>(KSX_Random_Deviates::Poisson_Deviate(mean));
      st.Dev += std::abs(y - n / ratio);
    }
    // The quarters use integer division and the last one takes the remainder: 10 points split into
    // 1-2, 3-4, 5-6 and 7-10. The differences are signed, so excesses and deficits within a region
    // cancel.
    const int region = i <= q ? 0 : i <= 2 * q ? 1 : i <= 3 * q ? 2 : 3;
    st.Region_Sum[static_cast<std::size_t>(region)] += y - J.Arrays.YC(i, p);
  }
  // Both expected factors share the simulated deviation and differ in the divisor, the observed
  // sum with or without background.
  st.Expected_Rp = 100.0 * safe_div(st.Dev, R.ag.All.SumYobs);
  st.Expected_cRp = 100.0 * safe_div(st.Dev, R.ag.All.SumYnet);
}

// 4. The class of refined parameter n: 1 global, 2 profile, 3 propagation vector, 4 intensity
// (0 when no list names it).
int parameter_class(Stats_Run& R, int n) {
  // The first list that names the parameter settles its class and raises exactly one set of
  // counters, which is why each loop stops once c is set. A parameter shared by two phases is
  // therefore counted for the first of them alone.
  job::Refinement_Job& J = R.J;
  Final_Stats_Type& st = R.st;
  const int p = R.p;
  int c = 0;
  for (int i = 1; i <= NGL && c == 0; ++i)
    if (J.Control.Pattern_Params.Num(i, p) == n) {
      c = 1;
      ++st.Nglob;
    }
  for (int ph = 1; ph <= R.nph && c == 0; ++ph) {
    for (int j = 1; j <= MPAR && c == 0; ++j)
      if (J.Control.Phase_Pattern_Params.Num(ph, j, p) == n) {
        // Entries 12 and 13 sit in the profile table but act on intensities, so they count as
        // class 4. classify_parameters makes the same exception, and the two must stay in step.
        if (j == 12 || j == 13) {
          c = 4;
          ++st.Nint;
          ++st.Nintdp(ph);
          st.Pref_Orient = true;
        } else {
          c = 2;
          ++st.Nprof;
          ++st.Nprofp(ph);
        }
      }
    const int nvk = std::min(std::abs(J.Control.Phase_Flags(ph).Nvk), Max_Prop_Vectors);
    for (int k = 1; k <= nvk && c == 0; ++k)
      for (int cc = 1; cc <= 3 && c == 0; ++cc)
        if (J.Control.Prop_Vectors.Num(cc, k, ph) == n) {
          // Propagation vectors keep a class of their own for the correlation check but are added
          // to the profile counts.
          c = 3;
          ++st.Nprof;
          ++st.Nprofp(ph);
        }
    const auto [a0, a1] = R.atom_range(ph);
    for (int a = a0; a <= a1 && c == 0; ++a)
      for (int s = 1; s <= NAT_P && c == 0; ++s)
        if (J.Control.Atom_Params.Num(a, s) == n) {
          c = 4;
          ++st.Nint;
          ++st.Nintdp(ph);
        }
  }
  return c;
}

// 4. Parameter classes and appearances.
void classify_parameters(Stats_Run& R) {
  job::Refinement_Job& J = R.J;
  const int p = R.p, npar = R.npar;
  // Slot 0 is unused, so the vectors are indexed directly by parameter number.
  R.cls.assign(static_cast<std::size_t>(std::max(npar, 0)) + 1, 0);
  R.appear.assign(R.cls.size(), 0);
  R.distinct.assign(R.cls.size(), 0);
  // All classes must be known before the appearances are counted, because each appearance is
  // compared with the class of its parameter.
  for (int n = 1; n <= npar; ++n) R.cls[static_cast<std::size_t>(n)] = parameter_class(R, n);
  // Numbers outside 1..npar are ignored. A parameter named once in the global list and by two
  // atoms has class 1, 3 appearances and 2 of a distinct kind.
  auto count = [&](int m, int list_class) {
    if (m < 1 || m > npar) return;
    ++R.appear[static_cast<std::size_t>(m)];
    if (R.cls[static_cast<std::size_t>(m)] != list_class) ++R.distinct[static_cast<std::size_t>(m)];
  };
  for (int i = 1; i <= NGL; ++i) count(J.Control.Pattern_Params.Num(i, p), 1);
  for (int ph = 1; ph <= R.nph; ++ph) {
    for (int j = 1; j <= MPAR; ++j) count(J.Control.Phase_Pattern_Params.Num(ph, j, p), (j == 12 || j == 13) ? 4 : 2);
    const int nvk = std::min(std::abs(J.Control.Phase_Flags(ph).Nvk), Max_Prop_Vectors);
    for (int k = 1; k <= nvk; ++k)
      for (int cc = 1; cc <= 3; ++cc) count(J.Control.Prop_Vectors.Num(cc, k, ph), 3);
    const auto [a0, a1] = R.atom_range(ph);
    for (int a = a0; a <= a1; ++a)
      for (int s = 1; s <= NAT_P; ++s) count(J.Control.Atom_Params.Num(a, s), 4);
  }
}

// 5. The effective share of a reflection of phase ph at pos at the three levels: its phase
// fraction over those of the reflections within p FWHM of it.
void effective_share(Stats_Run& R, int ph, double pos, double fwhm, int nr) {
  constexpr std::array<double, 3> levels{1.0, 0.5, 0.25};
  job::Refinement_Job& J = R.J;
  Final_Stats_Type& st = R.st;
  const int p = R.p, maxr = R.maxr;
  // KR packs the first and last reflection reaching a point as first + maxr * last. If maxr were
  // 1000, 12007 would mean reflections 7 to 12. The lower bound of 1 keeps an empty entry from
  // indexing reflection 0.
  const long long kr = J.Arrays.KR(point_index(J, R.pts, p, pos), p);
  const int f = static_cast<int>(std::max(kr % maxr, 1LL)), l = static_cast<int>((kr / maxr) % maxr);
  for (int lv = 0; lv < 3; ++lv) {
    const double lo = pos - levels[static_cast<std::size_t>(lv)] * fwhm,
                 hi = pos + levels[static_cast<std::size_t>(lv)] * fwhm;
    // The reflection itself normally falls in its own window, so near and same include its own
    // weight.
    double near = 0.0, same = 0.0;
    for (int j = f; j <= std::min(l, nr); ++j) {
      if (refl_kind(J.Arrays.IREFS(j, p)) != 1) continue;
      const int phj = refl_phase(J.Arrays.IREFS(j, p));
      const double pj = corrected_position(J, j, p, phj);
      if (pj < lo || pj > hi) continue;
      near += R.x_of(phj);
      if (phj == ph) same += R.x_of(ph);
    }
    // The floor of 1 lets an isolated reflection contribute its full phase fraction, 0.4 for a
    // phase with that fraction. In a single-phase pattern, a reflection with two neighbours in the
    // window has near = 3 and adds 1/3.
    st.Enref[static_cast<std::size_t>(lv)] += R.x_of(ph) / std::max(near, 1.0);
    // The value per phase divides by neighbours of the same phase alone, so overlap with other
    // phases does not lower it.
    if (ph >= 1 && ph <= R.nph) st.Phase_Enref(ph, lv + 1) += R.x_of(ph) / std::max(same, 1.0);
  }
}

// 5. Reflections: the independent ones and the effective numbers at three levels.
void count_reflections(Stats_Run& R) {
  job::Refinement_Job& J = R.J;
  Final_Stats_Type& st = R.st;
  const int p = R.p, nph = R.nph;
  int nr = 0;
  // Skipped phases add no reflections to the range scanned; the cap below keeps it within the
  // reflection arrays.
  for (int ph = 1; ph <= nph; ++ph)
    if (!J.Control.Phase_Skip(ph)) nr += J.Control.Phase_Refl_Count(ph, p);
  nr = std::min(nr, R.maxr);
  // A margin that is zero or negative counts as 1, leaving the width factor Wdt alone.
  const double margin = J.Cycle.Exclusion_Margin(p) > 0.0 ? J.Cycle.Exclusion_Margin(p) : 1.0;
  for (int r = 1; r <= nr; ++r) {
    const int ph = refl_phase(J.Arrays.IREFS(r, p));
    const double fwhm = J.Arrays.REFS(r, 1, p), T = J.Arrays.REFS(r, 2, p);
    const double pos = corrected_position(J, r, p, ph);
    // Each excluded region is widened by W on both sides, so a peak centred just outside it is
    // dropped too. With Wdt 5, margin 1 and a width of 0.1, a region from 20 to 22 removes
    // positions from 19.5 to 22.5.
    const double W = J.Control.Wdt(p) * margin * fwhm;
    bool out = false;
    for (int k = 1; k <= std::min(J.Control.Nex(p), Max_Excluded) && !out; ++k)
      out = J.Control.LowT(k, p) - W <= pos && pos <= J.Control.HighT(k, p) + W;
    if (out || refl_kind(J.Arrays.IREFS(r, p)) != 1) continue;
    ++st.Nref;
    if (ph >= 1 && ph <= nph) ++st.Phase_Nref(ph);
    R.width_sum += fwhm;
    // These follow the storage order of the counted reflections, and widths_and_ratios reads the
    // range of the pattern from them.
    if (R.first_r == 0) R.first_r = r;
    R.last_r = r;
    if (ph >= 1 && ph <= nph && fwhm < st.Sharpest_Fwhm(ph)) {
      st.Sharpest_Fwhm(ph) = fwhm;
      // The position stored is the one before correction, while the exclusion test uses the
      // corrected one.
      st.Sharpest_Pos(ph) = T;
    }
    // Without points there is no KR entry to look up, so the reflection is counted but gets no
    // effective share.
    if (R.pts.n < 1) continue;
    effective_share(R, ph, pos, fwhm, nr);
  }
}

// 6-8. Widths, reciprocal units, ratios.
void widths_and_ratios(Stats_Run& R) {
  job::Refinement_Job& J = R.J;
  Final_Stats_Type& st = R.st;
  const int p = R.p;
  st.Fwhm_Av = safe_div(R.width_sum, st.Nref);
  // The average width is expressed in steps. On unequal steps the mean step (last - first) / (n -
  // 1) takes the place of Step.
  if (J.Control.Constant_Step(p) != 0)
    st.Fwhm_Step = safe_div(st.Fwhm_Av, J.Control.Step(p));
  else if (R.pts.n > 1)
    st.Fwhm_Step = safe_div((R.pts.n - 1) * st.Fwhm_Av, R.pts.x.back() - R.pts.x[1]);
  // Gives s = 1/d in all three cases. For a wavelength of 1.54 and T = 30 it is 2 * 0.2588 / 1.54
  // = 0.336, from which D = 2.975 and sin(theta)/lambda = 0.168 follow below.
  auto recip = [&](double T) {
    if (J.Control.Uni(p) == 1) return safe_div(J.Reader.Dtt1_Total(p), T);
    if (J.Control.Uni(p) == 2) return safe_div(T, J.Reader.Dtt1_Total(p));
    return safe_div(2.0 * std::sin(0.5 * T * Deg), J.Control.Lambda1(p));
  };
  R.T1 = R.first_r ? J.Arrays.REFS(R.first_r, 2, p) : 0.0;
  R.T2 = R.last_r ? J.Arrays.REFS(R.last_r, 2, p) : 0.0;
  R.s1 = recip(R.T1), R.s2 = recip(R.T2);
  R.D1 = safe_div(1.0, R.s1), R.D2 = safe_div(1.0, R.s2);
  R.l1 = safe_div(0.5, R.D1), R.l2 = safe_div(0.5, R.D2);
  // With no intensity parameter the divisor becomes 1 and the ratios equal the effective numbers
  // themselves. The widest window, p = 1, gives the pessimistic view.
  const int nint1 = std::max(st.Nint, 1);
  st.Pessimistic = st.Enref[0] / nint1;
  st.Eclectic = st.Enref[1] / nint1;
  st.Optimistic = st.Enref[2] / nint1;
}

// Output of the global indicators: range, widths, residuals and agreement.
void write_global_indicators(Stats_Run& R) {
  const Final_Stats_Type& st = R.st;
  const Agreement_Stats_Type& ag = R.ag;
  const std::string dash = "       ----------------------------------------------------";
  Sum_Line("\n\n" + dash);
  Sum_Line("       -    ANALYSIS OF THE REFINEMENT FOR PATTERN # " + I(R.p, 2) + "   -");
  Sum_Line(dash + "\n\n");
  Sum_Line(" => GLOBAL INDICATORS:\n");
  Sum_Line("    The first and last reflections appears at:");
  Sum_Line("    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) => " + F(R.T1, 14, 3) + F(R.T2, 14, 3));
  Sum_Line("    s (angstroms-1) => " + F(R.s1, 10, 4) + F(R.s2, 10, 4));
  Sum_Line("    D (angstroms  ) => " + F(R.D1, 10, 4) + F(R.D2, 10, 4));
  Sum_Line("    sin(theta/lamb) => " + F(R.l1, 10, 4) + F(R.l2, 10, 4));
  Sum_Line("    Q (angstroms-1) => " + F(4 * Pi * R.l1, 10, 4) + F(4 * Pi * R.l2, 10, 4) + "\n");
  Sum_Line("    The average FWHM is: " + F(st.Fwhm_Av, 8, 4) + "  Fwhm(av)/step = " + F(st.Fwhm_Step, 8, 4));
  std::string l = "\n => Sum(Yiobs-Yical): ";
  double rtot = 0.0;
  for (const double r : st.Region_Sum) {
    l += F(r, 11, 2);
    rtot += r;
  }
  Sum_Line(l + " <- Four regions\n            Total ->  " + F(rtot, 11, 2) + "\n");
  Sum_Line("  Expected Rp (background uncorrected): " + F(st.Expected_Rp, 8, 2) + " Observed-> " + F(ag.All.Rp, 8, 2));
  Sum_Line("  Expected cRp(background   corrected): " + F(st.Expected_cRp, 8, 2) + " Observed-> " + F(ag.All.Rp_c, 8, 2));
  Sum_Line("  -> Ratio Rp/Exp=cRp/cExp: " + F(safe_div(ag.All.Rp, st.Expected_Rp), 8, 2));
  Sum_Line("  Weighted Average Bragg R-factor: " + F(st.RB_Av, 8, 2));
  Sum_Line("  Weighted Average      RF-factor: " + F(st.RF_Av, 8, 2));
  // Not just for printing: the degrees of freedom, correction factors and verdict all read chi2b,
  // so this writer must run before them.
  R.chi2b = ag.Bragg.Chi2;
  Sum_Line("  Reduced Chi-square : " + F(R.chi2b, 8, 2) + "\n");
}

// Output of the reflection and parameter counts and their ratios (and their .rpa lines).
void write_counts(Stats_Run& R) {
  const Final_Stats_Type& st = R.st;
  Sum_Line(" => Total number of \"independent\" reflections: " + I(st.Nref, 6));
  Sum_Line("    Effective number (account for resolution) of reflections: \n"
           "                      at level p=1.00  :" + F(st.Enref[0], 6, 1) + "\n" +
           "                      at level p=0.50  :" + F(st.Enref[1], 6, 1) + "\n" +
           "                      at level p=0.25  :" + F(st.Enref[2], 6, 1) + "\n");
  Sum_Line("    A reflection contributes as x/(x+nearest), where \"x\"  \n"
           "    is the fraction of the total area of the current phase and \n"
           "   \"nearest\" is the number of adjacent reflections verifying the formula:\n\n"
           "    Postn-p*FWHM <= Postn(adjacent) <= Postn+p*FWHM \n\n"
           "   \"nearest\" is weighted by the corresponding \"x(s)\" \n");
  Sum_Line(" =>             Number of global  refined parameters: " + I(st.Nglob, 6) + "\n" +
           "                Number of profile refined parameters: " + I(st.Nprof, 6) + "\n" +
           "    Number of intensity-affecting refined parameters: " + I(st.Nint, 6) + "\n" +
           "      (Preferred orientation belongs to this class)   ");
  Sum_Line("\n => (Effective Number of reflections)/(Number of intensity parameters)= refni\n"
           "      Ratio ( Optimistic view,p=0.25): " + F(st.Optimistic, 6, 1) + "\n" +
           "      Ratio (Pessimistic view,p=1.00): " + F(st.Pessimistic, 6, 1) + "\n" +
           "      Ratio (   Eclectic view,p=0.50): " + F(st.Eclectic, 6, 1));
  if (R.J.Control.Rpa > 0) {
    Rpa_Line("EXRP " + F(st.Expected_Rp, 8, 3) + F(safe_div(R.ag.All.Rp, st.Expected_Rp), 8, 3));
    Rpa_Line("REFL " + I(st.Nref, 5) + F(st.Enref[0], 8, 2) + F(st.Enref[1], 8, 2) + F(st.Enref[2], 8, 2));
    Rpa_Line("REFP " + I(st.Nglob, 5) + I(st.Nprof, 5) + I(st.Nint, 5));
    // The order here is pessimistic, eclectic, optimistic, which differs from the order of the
    // ratios in the summary.
    Rpa_Line("SOLV " + F(st.Pessimistic, 8, 2) + F(st.Eclectic, 8, 2) + F(st.Optimistic, 8, 2));
  }
}

// 9. The sharpest reflection of each phase, in Q, and the expected spacing of reflections there.
void write_sharpest_table(Stats_Run& R) {
  job::Refinement_Job& J = R.J;
  const Final_Stats_Type& st = R.st;
  const int p = R.p;
  Sum_Line("\n => PHASE DEPENDENT INDICATORS:\n");
  Sum_Line(" => Positions and FWHM of the sharpest reflection");
  Sum_Line("\n     Phase  2Theta/TOF  FWHM     Q       DQ      Delta   Dd/d(%)\n");
  for (int ph = 1; ph <= R.nph; ++ph) {
    if (!R.phase_listed(ph)) continue;
    const double pos = st.Sharpest_Pos(ph), Fw = st.Sharpest_Fwhm(ph);
    double Q = 0, DQ = 0, Dd = 0;
    // Q is proportional or inversely proportional to the position here, so the relative width is
    // the same in both: a width of 10 at 2000 gives Dd = 0.5 percent, and DQ is that share of Q.
    if (J.Control.Uni(p) == 1 || J.Control.Uni(p) == 2) {
      Q = J.Control.Uni(p) == 1 ? 2 * Pi * safe_div(J.Reader.Dtt1_Total(p), pos)
                      : 2 * Pi * safe_div(pos, J.Reader.Dtt1_Total(p));
      Dd = 100.0 * safe_div(Fw, pos);
      DQ = safe_div(Fw * Q, pos);
    } else {
      Q = 4 * Pi * safe_div(std::sin(0.5 * pos * Deg), J.Control.Lambda1(p));
      // On an angular pattern the width is carried over to Q by the slope of Q at pos, hence the
      // cosine of the half angle.
      DQ = safe_div(Fw * 0.1096622 * std::cos(0.5 * pos * Deg), J.Control.Lambda1(p));
      Dd = 100.0 * safe_div(DQ, Q);
    }
    // The expected spacing falls with the volume and the square of Q and grows with Nsym; a zero
    // volume or Q shows as 0.
    const double delta = safe_div(J.Control.Phase_Flags(ph).Nsym * 19.739208, J.Control.Phase_Volume_Stats(ph, 1, p) * Q * Q);
    Sum_Line(I(ph, 8) + "  " + F(pos, 9, 2) + F(Fw, 9, 4) + F(Q, 9, 4) + F(DQ, 9, 5) + F(delta, 9, 5) + F(Dd, 7, 3));
  }
  Sum_Line("\n   Q ,DQ(FWHM in Q-space) and Delta are given in 1/angstroms\n"
           " Delta is the expected step between consecutive reflections at Q\n");
}

// 10. Each phase's share of the intensity, its parameters and its effective reflections.
void write_phase_shares(Stats_Run& R) {
  const Final_Stats_Type& st = R.st;
  Sum_Line(" Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)");
  Sum_Line("                                         R:p=1  R:p=1/2  R:p=1/4");
  for (int ph = 1; ph <= R.nph; ++ph) {
    // Filled before the phase is tested for listing, and needed again by write_degrees_of_freedom.
    // A phase without intensity parameters divides by 1.
    for (int lv = 1; lv <= 3; ++lv) R.ratio(ph, lv) = st.Phase_Enref(ph, lv) / std::max(st.Nintdp(ph), 1);
    if (!R.phase_listed(ph)) continue;
    Sum_Line(" " + I(ph, 5) + F(100.0 * R.xi(ph), 8, 2) + I(st.Nintdp(ph), 8) + I(st.Nprofp(ph), 8) +
             I(st.Phase_Nref(ph), 8) + F(st.Phase_Enref(ph, 1), 8, 2) + F(st.Phase_Enref(ph, 2), 8, 2) +
             F(st.Phase_Enref(ph, 3), 8, 2));
    Sum_Line(std::string(38, ' ') + F(R.ratio(ph, 1), 8, 2) + F(R.ratio(ph, 2), 8, 2) + F(R.ratio(ph, 3), 8, 2));
  }
  Sum_Line("  Where:\n  %Cont: percentage of the total integrated intensity (100x)\n"
           " Nintdp: Number of intensity-affecting refined parameters\n"
           " Nprofp: Number of profile refined parameters\n"
           "   Nref: Number \"independent\" contributing reflections\n"
           "  Enref: Effective Number of reflections for each p-value\n"
           "R:p=1/n: Ratio Enref(Effective)/Nintdp\n");
}

// Standard deviations: degrees of freedom and chi2 of the intensities per phase, Scott's factor.
void write_degrees_of_freedom(Stats_Run& R) {
  Final_Stats_Type& st = R.st;
  Sum_Line("\n => ANALYSIS OF STANDARD DEVIATIONS\n");
  for (int ph = 1; ph <= R.nph; ++ph) {
    if (!R.phase_listed(ph)) continue;
    const int n = st.Nintdp(ph), n1 = std::max(n, 1);
    std::string a = "    Phase: " + I(ph, 2) + " Degrees of freedom for p=1, 1/2, 1/4: ",
                b = std::string(13, ' ') + " Chi2 based on integrated intensities: ";
    for (int lv = 1; lv <= 3; ++lv) {
      // Multiplying by n1 restores the effective number, so this is that number less the intensity
      // parameters, never below 1. An effective number of 120.5 with 20 parameters gives 100.5.
      st.DOF(ph, lv) = std::max(1.0, R.ratio(ph, lv) * n1 - n);
      st.Chi2_Int(ph, lv) = R.chi2num(ph) / st.DOF(ph, lv);
      a += F(st.DOF(ph, lv), 8, 2);
      b += F(st.Chi2_Int(ph, lv), 8, 2);
    }
    Sum_Line(a);
    Sum_Line(b);
  }
  // Truncated to a whole number before use. It is zero when the residual equals the points less
  // the global and profile parameters, and the factor below is then 1.
  const double qs = std::trunc(static_cast<double>(st.Nglob - R.ag.Bragg.Npts + st.Nprof) + R.ag.Bragg.Residual);
  std::string sc = std::string(13, ' ') + " Calculated with Scott'S FORMULA     : ";
  for (int lv = 0; lv < 3; ++lv) {
    // Here the difference has no floor and may be negative, so the absolute value is taken below;
    // an exact zero gives a factor of 0.
    const double den = st.Enref[static_cast<std::size_t>(lv)] - st.Nint;
    st.Scor_Scott[static_cast<std::size_t>(lv)] = den != 0.0 ? std::abs(qs / den + 1.0) : 0.0;
    // Divided by the reduced chi2 and brought to the scale of a standard deviation, as the factors
    // per phase are.
    st.Scor_Expected[static_cast<std::size_t>(lv)] = std::sqrt(safe_div(st.Scor_Scott[static_cast<std::size_t>(lv)], R.chi2b));
    sc += F(st.Scor_Scott[static_cast<std::size_t>(lv)], 8, 2);
  }
  Sum_Line(sc);
}

// Standard deviations: the correction factors of Berar, Pawley and the modified Scott formula.
void write_correction_factors(Stats_Run& R) {
  job::Refinement_Job& J = R.J;
  Final_Stats_Type& st = R.st;
  const int p = R.p;
  Sum_Line("\n => Standard deviations concern the PRECISION of parameters and\n"
           "    represent ACCURACY only if there is no systematic errors\n"
           "    A better estimate of the accuracy of structural parameters\n"
           "    is obtained multiplying sigmas by the parameter SCOR");
  Sum_Line(" -> SCOR = " + F(R.ag.Scor, 8, 4) + " { Berar'S FORMULA}");
  // An average width of 6 steps gives a factor of 2.45. The max keeps a negative ratio out of the
  // square root.
  st.Scor_Pawley = std::sqrt(std::max(st.Fwhm_Step, 0.0));
  Sum_Line(" -> SCOR = " + F(st.Scor_Pawley, 8, 4) + " {Pawley'S FORMULA}");
  if (J.Control.Rpa > 0) Rpa_Line("SCOR " + F(R.ag.Scor, 10, 4));
  Sum_Line(" -> Application of modified Scott'S FORMULA");
  // Every phase with Irf /= 4 has its line; one that does not contribute to the pattern has no
  // chi2 of its own and shows 0.
  for (int ph = 1; ph <= R.nph; ++ph) {
    if (J.Control.Irf(ph, p) == 4) continue;
    // The phase number takes two columns from phase 10 on: one column would show an asterisk
    // and lose which phase the record belongs to.
    std::string a = "    SCOR(p=1,1/2,1/4) = ", r = "SCOR" + I(ph, ph >= 10 ? 2 : 1) + "  ";
    for (int lv = 1; lv <= 3; ++lv) {
      // A phase chi2 of 3.0 against a pattern chi2 of 1.5 gives 1.41. Chi2_Int comes from
      // write_degrees_of_freedom, so that step must come first.
      st.Scor_Phase(ph, lv) = std::sqrt(std::max(0.0, safe_div(st.Chi2_Int(ph, lv), R.chi2b)));
      a += F(st.Scor_Phase(ph, lv), 8, 4);
      r += F(st.Scor_Phase(ph, lv), 8, 2);
    }
    Sum_Line(a);
    if (J.Control.Rpa > 0) Rpa_Line(r);
  }
  Sum_Line("    SCOR(expected Si) = " + F(st.Scor_Expected[0], 8, 4) + F(st.Scor_Expected[1], 8, 4) +
           F(st.Scor_Expected[2], 8, 4));
  Sum_Line("   Warning! Do not take into account Scott'S SCOR\n            These indicators are under test....");
}

// Correlated parameters: those that appear more than once, and in lists of another class.
void write_correlated(Stats_Run& R) {
  Final_Stats_Type& st = R.st;
  Sum_Line("\n => ANALYSIS OF CORRELATED PARAMETERS \n");
  for (int n = 1; n <= R.npar; ++n)
    if (R.appear[static_cast<std::size_t>(n)] > 1) {
      ++st.Correlated;
      Sum_Line("  -> The parameter: " + I(n, 4) + " appears" + I(R.appear[static_cast<std::size_t>(n)], 4) + " times");
    }
  Sum_Line("  -> The number of correlated parameters is :" + I(st.Correlated, 4) + "\n");
  // The count restarts here, and write_verdict goes on from the value left behind.
  R.warnings = 0;
  for (int n = 1; n <= R.npar; ++n)
    if (R.distinct[static_cast<std::size_t>(n)] > 0) {
      // Four at once reaches the limit in write_verdict, so a single correlation of distinct kind
      // is enough to suppress the grade.
      R.warnings += 4;
      Sum_Line(" => WARNING!!!  Parameter: " + I(n, 4) + " -> correlation of distinct kind");
    }
}

// Verdict: the warnings on chi2 and the average R-Bragg, then the grade or a note.
void write_verdict(Stats_Run& R) {
  const Final_Stats_Type& st = R.st;
  const double rbw = st.RB_Av, chi2b = R.chi2b;
  // A reference, so the warnings raised here add to those of write_correlated.
  int& warnings = R.warnings;
  // At most one of the two is filled, and neither when chi2 exceeds 10. With chi2 at 2.5, an
  // average R-Bragg of 4 gives the very good grade, 6 the improvable one, 10 the note on low chi2
  // and 20 the note that chi2 is not high.
  std::string grade, note;
  if (chi2b < 0.9) {
    ++warnings;
    Sum_Line(" => WARNING!:\n  Reduced Chi-square  TOO LOW, probably the standard deviations\n"
             "  of the data are not correct and/or you are using an excessive\n  number of parameters");
  }
  // Pref_Orient was set while the parameters were classified, so this appears only if entry 12 or
  // 13 is refined.
  if (st.Pref_Orient && std::abs(R.J.Control.Job(R.p)) == 1) {
    ++warnings;
    Sum_Line(" => WARNING!:\n  Are you really dealing with a preferred orientation problem?");
  }
  const std::string improved = " => Your refinement could still be improved!",
                    rather = " => Your refinement seems to be rather good!",
                    very = " => Your refinement seems to be very good!",
                    not_high = " => Your Chi-square is NOT HIGH but the model could be improved\n"
                               "    if the statistic is good enough!",
                    low_chi = " => Chi-square is LOW but the HIGH R-Bragg factor can be due to\n"
                              "    a bad structural model and/or a rather poor statistic";
  if (chi2b > 10.0) {
    if (rbw >= 8.0) {
      ++warnings;
      Sum_Line(" => WARNING!:\n  Reduced Chi-square and average R-Bragg are TOO HIGH\n  the model should be improved  ");
    } else {
      Sum_Line(" => WARNING!:\n  Reduced Chi-square  TOO HIGH, the model is probably good but\n"
               "  the residuals are dominated by systematic errors in profile.");
      if (rbw > 5.0) Sum_Line("  Try to improve the peak shape model!");
    }
  } else if (rbw < 5.0) {
    grade = chi2b < 3.0 ? very : chi2b > 3.0 ? rather : improved;
  } else if (rbw < 8.0) {
    grade = improved;
  } else if (rbw < 15.0) {
    note = chi2b < 3.0 ? low_chi : not_high;
  } else {
    note = not_high;
  }
  // The ratio is also below 4 when no reflection was counted, since it is then 0.
  if (st.Eclectic < 4.0) {
    ++warnings;
    Sum_Line(" => WARNING!:\n  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint\n"
             "  your intensity-affecting parameters could be rather inaccurate !");
  }
  R.st.Warnings = warnings;
  // Two or three warnings print neither this line nor a grade.
  if (warnings >= 4) {
    Sum_Line(" => Please, check carefully what are you doing!");
  } else if (warnings <= 1) {
    // One warning still allows a grade, except the best one, which needs none at all.
    if (!grade.empty() && (grade != very || warnings == 0)) Sum_Line(grade);
    if (!note.empty()) Sum_Line(note);
  }
}

}  // namespace

void Write_Final_Statistics(job::Refinement_Job& J, int p, int nph, int npar, const ksx::Array<double, 1>& rb,
                            const ksx::Array<double, 1>& rf, ksx::Array<double, 1>& xi,
                            const ksx::Array<double, 1>& chi2num) {
  // Clears the counters and sums that the steps add to, so results of an earlier pattern do not
  // carry over.
  J.Listing.Final_Stats = Final_Stats_Type{};
  Stats_Run R(J, p, nph, npar, rb, rf, xi, chi2num);
  R.pts.n = J.Control.NPTS(p);
  R.pts.x.assign(static_cast<std::size_t>(R.pts.n) + 1, 0.0);
  for (int i = 1; i <= R.pts.n; ++i) R.pts.x[static_cast<std::size_t>(i)] = J.Arrays.TXV(i, p);

  // 1. A fixed seed: the same simulated values on every run.
  KSX_Random_Deviates::set_uniform_seed(std::vector<int>(8, 0));
  // Shared state fixes this order. The fractions weigh the reflections in count_reflections; the
  // parameter and reflection counts feed widths_and_ratios; write_phase_shares leaves the ratios
  // for write_degrees_of_freedom; write_correlated leaves its warnings for write_verdict.
  phase_fractions(R);
  point_residuals(R);
  classify_parameters(R);
  count_reflections(R);
  widths_and_ratios(R);
  write_global_indicators(R);
  write_counts(R);
  write_sharpest_table(R);
  write_phase_shares(R);
  write_degrees_of_freedom(R);
  write_correction_factors(R);
  write_correlated(R);
  write_verdict(R);
}

}  // namespace tavrel
