// Reset of the per-phase reflection-list state and the packed reflection word.
#include "tavrel/reflections/reflection_lists.h"

#include <cstdlib>

namespace tavrel {

void Init_Reflection_Lists() {
  auto& J = job::Job();
  J.Reflections.Int_Data_Type.fill(0);
  for (auto& v : J.Reflections.Special_Hkl) v.clear();
  J.Reflections.Layer_Axis.fill(0);
  J.Reflections.Layer_Order.fill(0);
  J.Reflections.Intensity_Corr_Data.fill(Intensity_Corr_Type{});
  J.Reflections.Polarisation_Switch.fill(0);
  J.Reflections.Minus_K_Explicit.fill(0);
  J.Reflections.Eff_Moment.fill(0);
  J.Reflections.Mag_Symbol.fill(0);
  J.Reflections.Layer_MuT.fill(0.0);
  J.Reflections.Absorption_Coeffs.fill(0.0);
  J.Reflections.Pref_Axes.fill(Pref_Axes_Type{});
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
