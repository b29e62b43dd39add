#include "tavrel/results/profile_points_output.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/results/phase_contribution_files.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

int refl_type(int code) { return (std::abs(code) / (1 << 24)) % 8; }

}  // namespace

void Write_Spr_File(job::Refinement_Job& J, int n, int npts) {
  std::string name = fixfmt::trimmed(J.Reader.Spr_File_Names(n));
  if (!file_names::has_dot(name)) name += ".spr";
  const int unit = Open_Result_File(J, name);
  if (unit < 0) {
    return;
  }
  const auto put = [unit](const std::string& t) { Put_Lines(unit, t); };
  npts = std::min(npts, J.Control.NPTS(n));
  int phase = 0;
  for (int e = 1; e <= J.Control.Nph; ++e)
    if (J.Control.Phase_Flags(e).Jbt == Jbt_Matching_Fixed_Scale) phase = e;
  int nrefl = 0;
  for (int k = 1; k <= NPHT; ++k) nrefl += J.Control.Phase_Refl_Count(k, n);
  nrefl = std::min(nrefl, static_cast<int>(J.Arrays.IREFS.extent(1)));
  const bool tof = J.Control.Uni(n) == 1;
  const double zero = J.Control.Pattern_Params.Value(Slot_Zero, n);

  // Sequence numbers of the written phase's reflections and the points nearest to them.
  std::vector<int> seq(static_cast<std::size_t>(nrefl) + 1, 0), points;
  int count = 0;
  const std::vector<double> x(npts > 0 ? &J.Arrays.TXV(1, n) : nullptr, npts > 0 ? &J.Arrays.TXV(1, n) + npts : nullptr);
  for (int l = 1; phase != 0 && l <= nrefl; ++l) {
    if (Refl_Phase(J.Arrays.IREFS(l, n)) != phase || refl_type(J.Arrays.IREFS(l, n)) != 1) continue;
    seq[static_cast<std::size_t>(l)] = ++count;
    const double P = J.Arrays.REFS(l, 2, n), d = J.Arrays.REFS(l, 4, n);
    double w;
    if (tof) {
      w = J.Control.Phase_Npr(phase, n) == Npr_TOF_Exp_PV_Thermal ? P : zero + P + J.Control.Pattern_Params.Value(3, n) * d * d;
    } else {
      const auto& pp = J.Control.Phase_Pattern_Params.Value;
      w = zero + P + (J.Control.Pattern_Params.Value(Slot_SyCos, n) + pp(phase, Slot_PhSyCos, n)) * SyCos_Factor(J, n, P) +
          (J.Control.Pattern_Params.Value(Slot_SySin, n) + pp(phase, Slot_PhSySin, n)) * std::sin(P * 3.14159265358979323846 / 180.0);
    }
    if (w > J.Control.Thmax(n)) continue;
    bool excluded = false;
    for (int j = 1; j <= J.Control.Nex(n) && j <= Max_Excluded; ++j)
      if (J.Control.LowT(j, n) <= w && w <= J.Control.HighT(j, n)) excluded = true;
    if (excluded || npts < 1) continue;
    const int i = J.Control.Constant_Step(n) == 1 && J.Control.Step(n) != 0.0 ? static_cast<int>((w - J.Control.Thmin(n)) / J.Control.Step(n) + 1.5)
                                                          : KSX_Math_General::locate_r(x, npts, w);
    // Reflections outside the points have no nearest point of their own.
    if (i < 1 || i > npts) continue;
    bool listed = false;
    for (auto it = points.rbegin(); it != points.rend() && *it >= i; ++it)
      if (*it == i) listed = true;
    if (!listed) points.push_back(i);
  }

  // The points of the list but its last are written. Neff is the number of reflections the rows
  // count: the reader takes it as the reflection count of the global search and checks each
  // row's NRef2 against it; a packed list index would count the reflections of other phases
  // (or be 1 at a point that no reflection reaches, so that the reader drops the rows after
  // it): a wrong count, or points lost without a word.
  if (!points.empty()) points.pop_back();
  put("! Npoi  Neff x-unit");
  put(fixfmt::write("(3i6)", static_cast<int>(points.size()), count, J.Control.Uni(n)));
  put(std::string("!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      ") +
      (tof ? "   TOF        TOF1        TOF2" : "2theta     2theta1     2theta2"));
  put("!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions");
  if (J.Control.Uni(n) == 0 || tof) {
    const int M = J.Run_Dimensions.MaxREFLX;
    const double scale = phase != 0 ? J.Control.Phase_Pattern_Params.Value(phase, Slot_Scale, n) : 0.0;
    int R1 = 1;
    for (std::size_t j = 0; j < points.size(); ++j) {
      const int i = points[j];
      const double b = Point_Background(J, i, n);
      const double net = std::max(J.Arrays.Y(i, n) - b, 0.0);
      const long long kr = J.Arrays.KR(i, n);
      const int first = kr % M, last = (kr / M) % M;
      std::vector<double> g;
      double S = 0.0;
      int k_first = 0, k_last = 0;
      for (int k = first; kr != M && first != 0 && k <= last && k <= nrefl; ++k) {
        if (Refl_Phase(J.Arrays.IREFS(k, n)) != phase || seq[static_cast<std::size_t>(k)] == 0) continue;
        if (g.empty()) R1 = seq[static_cast<std::size_t>(k)], k_first = k;
        k_last = k;
        // The profile the cycle refined with (see the phase contribution files): the shape
        // values of a profile of its own would give coefficients that do not add up to the
        // calculated pattern (a wrong result).
        const double coefficient = Reflection_Profile_Value(J, k, n, i) * J.Arrays.REFS(k, 3, n) * J.Arrays.CORR(k, n);
        g.push_back(coefficient);
        S += coefficient * scale * J.Arrays.FF(k, n);
      }
      const int R2 = R1 + static_cast<int>(g.size()) - 1;
      // Observed net, variance, calculated and background, as the heading names them and as the
      // reader of this file takes them: the phase sum first would be read back as observed.
      const double calculated = tof && J.Control.Nph == 1 ? J.Arrays.YC(i, n) : S;
      put(fixfmt::write("(4i6,7f12.3)", static_cast<int>(j) + 1, i, R1, R2, net, J.Arrays.VAR(i, n), calculated, b, J.Arrays.TXV(i, n),
                        k_first ? J.Arrays.REFS(k_first, 2, n) : J.Arrays.TXV(i, n), k_last ? J.Arrays.REFS(k_last, 2, n) : J.Arrays.TXV(i, n)));
      for (std::size_t c = 0; c < g.size(); c += 8) {
        const std::vector<double> block(g.begin() + static_cast<std::ptrdiff_t>(c),
                                        g.begin() + static_cast<std::ptrdiff_t>(std::min(g.size(), c + 8)));
        // Time-of-flight coefficients are small (the profile per microsecond): in F12.4 they
        // would keep a digit or two, so they are written with four significant decimals in
        // the same twelve columns.
        put(fixfmt::write(tof ? "(24x,8es12.4)" : "(24x,8f12.4)", block));
      }
    }
  }
  Close_Result_File(J, unit);
}

}  // namespace tavrel
