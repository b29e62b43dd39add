// Text table of a reflection list.
#include <algorithm>
#include <climits>

#include "reflections/reflections_detail.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Reflections_Utilities {

void write_reflist_info(const Refl_List_Type& Reflex, std::optional<int> Lun,
                        std::optional<std::string_view> Mode) {
  // A count beyond the stored records would read past them: nothing is written and the refusal
  // is reported, since a missing report would otherwise pass unnoticed. Only init_err_refl
  // clears the state.
  const std::size_t stored = Reflex.refl ? Reflex.refl->size() : 0;
  if (Reflex.nref > 0 && static_cast<std::size_t>(Reflex.nref) > stored) {
    Refl_Error = true;
    Refl_Error_Text = " The reflection count exceeds the records stored in the list";
    return;
  }
  const int unit = Lun.value_or(6);
  auto put = [unit](std::string_view s) { file_units::write_line(unit, s); };
  using fixfmt::F;
  using fixfmt::I;
  if (Mode) {
    put("");
    put("");
    const std::string m = detail::fixed(*Mode, 3);
    if (m == "NUC" || m == "nuc") {
      put("    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
      put("    " + std::string(51, '='));
    } else {
      put("    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
      put("    " + std::string(49, '='));
    }
  } else {
    put("    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    put("    " + std::string(49, '='));
  }
  put("");
  put("   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta");
  put("");
  for (int i = 0; i < Reflex.nref; ++i) {
    const Refl_Type& r = (*Reflex.refl)[i];
    // The difference is taken in single precision, as the moduli are stored.
    const double delta = static_cast<float>(static_cast<float>(r.fobs) - static_cast<float>(r.fcalc));
    put(I(r.hkl[0], 4) + I(r.hkl[1], 4) + I(r.hkl[2], 4) + I(r.mult, 5) + F(r.stl, 12, 5) +
        F(r.fobs, 12, 5) + F(r.sfobs, 12, 5) + F(r.fcalc, 12, 5) + F(delta, 12, 5));
  }
  put(" ");
  put(" ");
  put(" => Number of Reflections: " + I(Reflex.nref, 6));
  std::array<int, 3> hi{INT_MIN, INT_MIN, INT_MIN}, lo{INT_MAX, INT_MAX, INT_MAX};
  if (Reflex.refl)
    for (const auto& r : *Reflex.refl)
      for (int j = 0; j < 3; ++j) {
        hi[j] = std::max(hi[j], r.hkl[j]);
        lo[j] = std::min(lo[j], r.hkl[j]);
      }
  put(" => H_max: " + I(hi[0], 4) + "   " + " K_max: " + I(hi[1], 4) + "   " + " L_max: " + I(hi[2], 4));
  put(" => H_min: " + I(lo[0], 4) + "   " + " K_min: " + I(lo[1], 4) + "   " + " L_min: " + I(lo[2], 4));
  put(" ");
}

}  // namespace KSX_Reflections_Utilities
