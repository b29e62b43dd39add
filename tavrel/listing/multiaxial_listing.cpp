// Multi-axial March-Dollase preferred orientation of a phase in a pattern: the range checks of
// the r parameters and fractions after the cycle's shift, the last fraction from the others,
// and the listing of the model.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/listing/later_blocks.h"
#include "tavrel/listing/listing_blocks.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

std::size_t su(int i) { return static_cast<std::size_t>(i); }

constexpr int Max_MD_Axes = 8;

void warn(job::Refinement_Job& J, const std::string& text) {
  Write_Message(J, text);
  Out_Line(text);
}

}  // namespace

void List_Multiaxial_Pref(job::Refinement_Job& J, int p, int ph, int listing_flags, int summary_flags) {
  const int naxes = std::min(J.Reader.Naxes(ph, p), Max_MD_Axes);
  if (naxes < 1) return;
  const Phase_Call_Tables& t = J.Listing.Phase_Tables;
  auto value = [&](int s) -> double& { return J.Control.Phase_Pattern_Params.Value(ph, s, p); };
  auto at = [&](const std::vector<double>& v, int s) { return su(s) < v.size() ? v[su(s)] : 0.0; };
  // The record of the slot's parameter follows a changed value when this slot made it: the final
  // parameter list would otherwise show a value the model does not hold (a listed result that is
  // not the model's).
  auto rerecord = [&](int s) {
    const int n = J.Control.Phase_Pattern_Params.Num(ph, s, p);
    if (su(s) < t.Recorded_Here.size() && t.Recorded_Here[su(s)] && n > 0 && n <= Listing_NPAR(J))
      J.Arrays.VALX(n) = value(s);
  };
  // A slot put back to its value before this cycle's shift, its multiplier halved. Where the
  // limits box set the value, value - shift is a value the slot never held, not the previous one
  // the warning names (a plainly wrong result); without the box the two are the same.
  auto reset = [&](int s) {
    if (su(s) < t.Before.size()) value(s) = t.Before[su(s)];
    Scale_Multiplier(J.Control.Phase_Pattern_Params.Code(ph, s, p), J.Control.Phase_Pattern_Params.Num(ph, s, p), 0.5);
    rerecord(s);
  };

  // r, sigma(r), f, sigma(f) per axis as this cycle's shift left them.
  std::array<std::array<double, 4>, Max_MD_Axes + 1> table{};
  for (int i = 1; i <= naxes; ++i) {
    const int sr = 2 * i + 83, sf = 2 * i + 84;
    table[su(i)] = {value(sr), at(t.Sigma, sr), value(sf), at(t.Sigma, sf)};
    if (table[su(i)][0] < 0.0 || table[su(i)][0] > 3.0) {
      warn(J, " WARNING, March-Dollase parameter diverging, fixed to previous value: Multiplier divided by 2");
      reset(sr);
    }
    if (table[su(i)][2] < 0.0 || table[su(i)][2] > 1.0) {
      warn(J, " WARNING, Multi-axial MD fraction parameter diverging, fixed to previous value: Multiplier "
           "divided by 2");
      reset(sf);
    }
  }
  double sum = 0.0;
  for (int i = 1; i < naxes; ++i) sum += table[su(i)][2];
  const double last = 1.0 - sum;
  table[su(naxes)][2] = last;
  value(2 * naxes + 84) = last;
  rerecord(2 * naxes + 84);
  if (last < 0.0) {
    warn(J, " WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes");
    for (int i = 1; i <= naxes; ++i) {
      value(2 * i + 84) = 1.0 / naxes;
      rerecord(2 * i + 84);
    }
  }

  std::string l = "\n\n =>  March-Dollase multi-axial model for preferred orientation \n"
                  "     Number of Preferred Orientation Directions: " + fixfmt::I(naxes, 5);
  if (J.Control.Nor(p) == 3)
    l += "\n     Number of Steps for Integration of cones around (hkl): " + fixfmt::I(J.Reader.N_Int_steps(ph, p), 5);
  l += "\n     Pref-hkl         March-Dollase(r)          Fraction  ";
  for (int i = 1; i <= naxes; ++i)
    l += "\n" + fixfmt::write("(3F6.2,2(F12.4,F9.4))", J.Reader.Pref_Axis(ph, p, i, 1), J.Reader.Pref_Axis(ph, p, i, 2),
                              J.Reader.Pref_Axis(ph, p, i, 3), table[su(i)][0], table[su(i)][1], table[su(i)][2],
                              table[su(i)][3]);
  if (listing_flags & 1) Out_Line(l);
  if (summary_flags & 1) Sum_Line(l);
}

}  // namespace tavrel
