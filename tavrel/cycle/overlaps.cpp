// Table of the first and last reflection whose window covers each point.
#include "tavrel/cycle/overlaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/profile_tof.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/reflection_sort.h"
#include "tavrel/run_state.h"
#include "tavrel/cycle/background.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using fixfmt::F;
using fixfmt::I;

// Reflections are taken in ascending number, and the window of each, shifted by its position
// correction, is turned into point indices and marked in two work vectors, first and last.
// Excluded regions then overwrite the marks, each pair is packed into KR, and the closing checks
// read the result and can stop the run. The sort has to come before the marking, because a range
// of numbers describes neighbouring peaks only when the numbers follow position. The optional
// listings print the reflections after the sort and the points after the packing.
void list_reflections(job::Refinement_Job& J, int n, int nr) {
  for (int k = 1; k <= nr; ++k) {
    const Refl_Code rc = Unpack_Refl_Code(J.Arrays.IREFS(k, n));
    const bool kvec = J.Control.Phase_Flags(rc.phase).Nvk != 0;
    // The heading comes at k = 1, 101, 201 and so on, in the layout of the reflection that falls
    // there.
    if (k % 100 == 1) {
      Write_Listing(kvec ? " No.  Code    H   K   L  IVK   Phase      Hw           2THETA/TOF "
                         : " No.  Code    H   K   L  Phase      Hw           2THETA/TOF   ");
      Write_Listing("");
    }
    std::string line = " " + I(k, 4) + I(rc.wave, 4) + "   " + I(rc.h, 4) + I(rc.k, 4) + I(rc.l, 4);
    line += kvec ? I(J.Arrays.IHKL(k, n), 4) + I(rc.phase, 8) : I(rc.phase, 6);
    for (int q = 1; q <= 6; ++q) line += F(J.Arrays.REFS(k, q, n), 12, 3);
    Write_Listing(line);
  }
  file_units::flush(Listing_Unit);
}

void list_points(job::Refinement_Job& J, int n, int npts, const std::vector<int>& first, const std::vector<int>& last) {
  static const char* const labels[] = {"  2theta  ", " T.O.F. us", "Energy Kev", "  Q-value ",
                                       "  S-value "};
  const int u = J.Control.Uni(n);
  // A unit outside 0..4 gets ten blanks, the width of the labels, so the columns stay aligned.
  const std::string label = u >= 0 && u <= 4 ? labels[u] : std::string(10, ' ');
  if (J.Control.Constant_Step(n) != 0) {
    Write_Listing(" Pattern from " + F(J.Control.Thmin(n), 15, 6) + " to " + F(J.Control.Thmax(n), 15, 6) +
                  " in steps of " + F(J.Control.Step(n), 11, 6) + label);
  } else {
    Write_Listing("Pattern from " + F(J.Control.Thmin(n), 15, 6) + " to " + F(J.Control.Thmax(n), 15, 6) + " in " + label);
  }
  Write_Listing("   " + label + "       Ytotal         Backg" + "         Ynet      Variance  K11  K21");
  for (int i = 1; i <= npts; ++i) {
    const double b = Get_Background(J, i, n);
    Write_Listing(" " + F(J.Arrays.TXV(i, n), 12, 3) + F(J.Arrays.Y(i, n), 14, 2) + F(b, 14, 2) + F(J.Arrays.Y(i, n) - b, 14, 2) +
                  F(J.Arrays.VAR(i, n), 12, 3) + I(first[static_cast<std::size_t>(i)], 5) +
                  I(last[static_cast<std::size_t>(i)], 5));
  }
  file_units::flush(Listing_Unit);
}

// Reflection k reaches points ilo..ihi: it is their last so far, and the first of those that
// had none; four points at a time, without a branch per point.
void mark_window(int* first, int* last, int ilo, int ihi, int k) {
  typedef int v4s __attribute__((vector_size(16)));
  const v4s kv = {k, k, k, k};
  int i = ilo;
  for (; i + 3 <= ihi; i += 4) {
    v4s f;
    // The copies through memcpy allow any start index; first + i need not lie on a 16-byte
    // boundary.
    __builtin_memcpy(&f, first + i, sizeof f);
    // Chosen lane by lane: with k = 5, {1, 1, 0, 0} becomes {1, 1, 5, 5}, while last becomes 5 in
    // all four. This relies on calls with ascending k and on 0 meaning no reflection yet.
    f = f == 0 ? kv : f;
    __builtin_memcpy(first + i, &f, sizeof f);
    __builtin_memcpy(last + i, &kv, sizeof kv);
  }
  for (; i <= ihi; ++i) {
    last[i] = k;
    if (first[i] == 0) first[i] = k;
  }
}

// The zero and displacement correction of reflection k of phase ph at P: with the sin 2theta
// and SyCos factor that the last profile pass kept for the reflection's slot when it took
// them at the same angle (the same values), else from P.
double position_correction(job::Refinement_Job& J, int k, int ph, int n, double P) {
  const std::vector<profile_cw::Slot_Angles>& cache = J.Profile.slot_angle_cache;
  const auto s = static_cast<std::size_t>(Ring_Slot(J, k));
  if (s < cache.size()) {
    const profile_cw::Slot_Angles& a = cache[s];
    // The slot alone does not identify the reflection, so its number, pattern and displacement
    // shift must match too. The angle is compared bit for bit: a position that has moved at all
    // since the entry was kept is computed afresh.
    if (a.k == k && a.n == n && a.shift == J.Control.Displacement_Shift(n) &&
        std::memcmp(&a.two_theta, &P, sizeof P) == 0)
      return Position_Correction_Terms(J, ph, n, a.sin_2theta, a.sycos);
  }
  return Position_Correction(J, ph, n, P);
}

}  // namespace

// For example, with maxr = 1000, a point reached by reflections 3 to 7 gets KR = 7003. Both work
// vectors have npts + 1 elements so that points index them from 1; element 0 stays 0.
void Order_Overlaps(job::Refinement_Job& J, int n, int npts) {
  const int maxr = J.Run_Dimensions.MaxREFLX;
  const int maxo = J.Run_Dimensions.MaxOVERL;
  int nr = 0;
  for (int ph = 1; ph <= J.Control.Nph; ++ph) nr += J.Control.Phase_Refl_Count(ph, n);
  Write_Message_Num(J, " Ordering reflections contributing to each point for pattern:", n, 0.0, 1);
  // Several phases have to be merged into one sequence; with a single phase the existing order is
  // used as it stands.
  if (J.Control.Nph > 1) Sort_Reflections(J, n, maxr, 1000);

  if (J.Control.Ls3(n) != 0) list_reflections(J, n, nr);
  std::vector<int> first(static_cast<std::size_t>(npts) + 1, 0), last(first);
  const std::vector<double> x(&J.Arrays.TXV(1, n), &J.Arrays.TXV(1, n) + npts);
  const bool equal = J.Control.Constant_Step(n) != 0;
  const auto index_of = [&](double v) {
    // Rounds to the nearest point, counted from 1: with Thmin = 10 and Step = 0.05, v = 10.12
    // gives 2.4 + 1.5 = 3.9, so point 3 at 10.10. The result is not limited to 1..npts; the
    // callers do that.
    if (equal) return static_cast<int>(std::floor((v - J.Control.Thmin(n)) / J.Control.Step(n) + 1.5));
    return KSX_Math_General::locate_r(x, npts, v);
  };
  const double W = J.Control.Wdt(n);
  for (int k = 1; k <= nr; ++k) {
    const int ph = Refl_Phase(J.Arrays.IREFS(k, n));
    const int npr = J.Control.Phase_Npr(ph, n);
    const double H = J.Arrays.REFS(k, 1, n);
    const double P = J.Arrays.REFS(k, 2, n);
    double elo = H * W;
    double ehi = npr == Npr_Split_PV ? J.Arrays.HALFL(k, n) * W : H * W;
    double s = 0.0;
    if (J.Control.Uni(n) == 0) s = position_correction(J, k, ph, n, P);
    if (J.Control.Uni(n) == 1 || J.Control.Uni(n) == 2) {
      s = Tof_Ed_Peak_Position(J, k, n) - P;
      Tof_Ed_Window(J, k, n, elo, ehi);
    }
    // The low end is held within 1..npts, the high end only from above. On a constant step, a
    // window that ends before the pattern therefore gives ihi < 1 and marks nothing.
    const int ilo = std::min(npts, std::max(1, index_of(P - elo + s)));
    const int ihi = std::min(npts, index_of(P + ehi + s));
    mark_window(first.data(), last.data(), ilo, ihi, k);
  }
  for (int r = 1; r <= J.Control.Nex(n); ++r) {
    // Without this test a region ending exactly at Thmin would still exclude point 1 on a constant
    // step.
    if (!(J.Control.HighT(r, n) > J.Control.Thmin(n))) continue;
    const int i1 = std::max(1, index_of(J.Control.LowT(r, n)));
    const int i2 = std::min(npts, index_of(J.Control.HighT(r, n)));
    for (int i = i1; i <= i2; ++i) {
      // The pair 0 and 1 packs to exactly maxr, which tells an excluded point from one that no
      // reflection reaches (0).
      first[static_cast<std::size_t>(i)] = 0;
      last[static_cast<std::size_t>(i)] = 1;
    }
    // Regions are expected in ascending order: those listed after one that reaches the last point
    // are not applied.
    if (i2 >= npts) break;
  }
  // The lowest point whose range starts after the first reflection starts it there instead.
  for (int i = 1; i <= npts; ++i) {
    if (first[static_cast<std::size_t>(i)] > 1) {
      first[static_cast<std::size_t>(i)] = 1;
      break;
    }
  }
  // KR is packed in 64 bits: in 32 the product would overflow beyond about 46,340 reflections, and
  // a pattern of more could not be run at all; in 64 any MaxREFLX of tavrel.dim fits.
  for (int i = 1; i <= npts; ++i)
    J.Arrays.KR(i, n) = static_cast<long long>(last[static_cast<std::size_t>(i)]) * maxr + first[static_cast<std::size_t>(i)];
  if (J.Control.Ls2(n) == Ls2_Print_Corrected_Data) list_points(J, n, npts, first, last);

  for (int i = 1; i <= npts; ++i) {
    const int f = first[static_cast<std::size_t>(i)];
    const int l = last[static_cast<std::size_t>(i)];
    if (f == 0) continue;
    // This is the length of the range, not a count of windows: first = 3 and last = 7 give 5 even
    // if reflection 5 is too narrow to reach the point.
    const int count = l - f + 1;
    if (count > maxo) {
      Write_Message(J, " Excessive peak overlap! (see *.OUT)");
      Write_Listing(" => Excessive peak overlap for pattern " + fixfmt::I(n, 3));
      Write_Listing("    at the " + fixfmt::I(i, 6) + "th step there are " + fixfmt::I(count, 6) +
                    " reflections");
      Write_Listing(" => Solutions: ");
      Write_Listing("    Decrease the value of *WDT* which is now " + fixfmt::F(W, 8, 3));
      Write_Listing("    Perhaps the FWHM parameters give too broad peaks");
      Write_Listing("    Change the starting values of FWHM parameters!");
      Write_Listing("    The maximun allowed number of reflections contributing");
      Write_Listing("    to a single point is: " + fixfmt::I(maxo, 6));
      Write_Message_Stop(J, " Excessive peak overlap", true);
    }
  }
  int i0 = 0;
  for (int i = 1; i <= npts && i0 == 0; ++i)
    if (J.Arrays.KR(i, n) != 0 && J.Arrays.KR(i, n) != maxr) i0 = i;
  // This stop has to precede the asymmetry check, which would otherwise take its reflection number
  // from the unused element first[0].
  if (i0 == 0) {
    Write_Message_Stop(J, " NO REFLECTIONS FOUND -> Check your input data", true);
  }
  if (J.Control.Uni(n) == 0) {
    const int r = first[static_cast<std::size_t>(i0)];
    // The asymmetry applies up to AsyLim, so a limit at or below the first reflection reached
    // leaves a refined asymmetry parameter without peaks to determine it.
    if (J.Control.AsyLim(n) <= J.Arrays.REFS(r, 2, n) && J.Control.Phase_Pattern_Params.Num(1, Slot_Asy1, n) > 0) {
      Write_Listing(" => Asymmetry parameters usage invalid !!");
      Write_Message(J, " Asymmetry parameters usage invalid !! ... Check RLIM or diminish WDT!");
      Write_Message_Stop(J, " Asymmetry parameters usage invalid !!", true);
    }
  }
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    // Values within 1.0e-7 count as zero. Either parameter starting clearly away from zero, say
    // 0.9, lets the phase through.
    if (std::abs(J.Control.Phase_Pattern_Params.Value(ph, Slot_Pref1, n)) <= 1.0e-7 &&
        std::abs(J.Control.Phase_Pattern_Params.Value(ph, Slot_Pref2, n)) <= 1.0e-7 &&
        J.Control.Phase_Pattern_Params.Num(ph, Slot_Pref2, n) > 0) {
      Write_Listing(" => Preferred orientation usage invalid !!");
      Write_Message(J, " Preferred orientation usage invalid !!");
      Write_Message_Stop(J, " Preferred orientation usage invalid !!", true);
    }
  }
}

}  // namespace tavrel
