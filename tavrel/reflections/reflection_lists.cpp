// Reset of the per-phase reflection-list state and the packed reflection word.
#include "tavrel/reflections/reflection_lists.h"

#include <cstdlib>

namespace tavrel {

void Init_Reflection_Lists() {
  NREFL.fill(0);
  Int_Data_Type.fill(0);
  for (auto& v : Special_Hkl) v.clear();
  Layer_Axis.fill(0);
  Layer_Order.fill(0);
  Intensity_Corr_Data.fill(Intensity_Corr_Type{});
  Polarisation_Switch.fill(0);
  Pattern_Points.fill(0);
  Separate_UVW_Lambda2.fill(0);
  Minus_K_Explicit.fill(0);
  Eff_Moment.fill(0);
  Mag_Symbol.fill(0);
  Layer_MuT.fill(0.0);
  Absorption_Coeffs.fill(0.0);
  Pref_Axes.fill(Pref_Axes_Type{});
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
