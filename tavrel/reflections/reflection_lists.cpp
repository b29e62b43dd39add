// The packed reflection word and the position of a reflection as the plots mark it.
#include "tavrel/reflections/reflection_lists.h"

#include <cmath>
#include <cstdlib>

namespace tavrel {

// The pattern's zero and displacement terms only, as the plot files mark reflections (the
// calculated-pattern file adds the phase's own shifts).
double Prf_Reflection_Position(job::Refinement_Job& J, int p, int r) {
  const double t = J.Arrays.REFS(r, 2, p);
  const double d = J.Arrays.REFS(r, 4, p);
  const double zero = J.Control.Pattern_Params.Value(Slot_Zero, p);
  switch (J.Control.Uni(p)) {
    case 1:
      if (J.Control.Npr(p) == Npr_TOF_Exp_PV_Thermal) return t;
      return t + J.Control.Pattern_Params.Value(3, p) * d * d + zero + J.Control.Zero_i(p);
    case 2:
      return t + J.Control.Pattern_Params.Value(3, p) / (d * d) + zero;
    default: {
      const double th = t / 2.0 / 57.2958;
      const bool cos2 = J.Control.Job(p) == 1 || J.Control.Job(p) == 3 || J.Control.Ilo(p) == 3 || J.Control.Ilo(p) == -2;
      const double s = J.Control.Pattern_Params.Value(Slot_SyCos, p) * (cos2 ? std::cos(2.0 * th) : std::cos(th)) +
                       J.Control.Pattern_Params.Value(Slot_SySin, p) * std::sin(2.0 * th);
      return t + zero + s;
    }
  }
}

int Pack_Reflection(int phase, int wave, int h, int k, int l) {
  const int f = phase > 8 ? phase - 8 : phase;
  const int word = f * 134217728 + wave * 16777216 + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
  return phase > 8 ? -word : word;
}

void Unpack_Reflection(int word, int& phase, int& wave, int& h, int& k, int& l) {
  const int a = std::abs(word);
  l = a % 256 - 128;
  k = (a / 256) % 256 - 128;
  h = (a / 65536) % 256 - 128;
  wave = (a / 16777216) % 8;
  const int q = word / 134217728;
  phase = q < 0 ? 8 - q : q;
}

}  // namespace tavrel
