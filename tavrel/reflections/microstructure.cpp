// The broadening and shift terms in the form the reflection lists call them: nothing when the
// phase has no strain, size or shift model, the model's routine otherwise. The cell record's
// reciprocal metric is the symmetric G* the models expect.
#include "tavrel/reflections/microstructure.h"

#include <array>

#include "tavrel/control_data/control_data.h"
#include "tavrel/reflections/broadening.h"

namespace tavrel {

void STRAIN(job::Refinement_Job& J, int pattern, int reflection, double h, double k, double l, int phase, double& strain,
            double inv_d2, const KSX_Crystal_Metrics::Cell_Type& cell, int) {
  strain = 0.0;
  if (J.Control.Phase_Flags(phase).Str == 0 && J.Control.Phase_Flags(phase).Strain_Model == 0) return;
  std::array<double, 15> deriv{};
  STRAIN(J, pattern, reflection, h, k, l, phase, strain, inv_d2, cell.GR, deriv);
}

void Calc_Aniso_Size(job::Refinement_Job& J, int pattern, int reflection, int wave, double h, double k, double l, int phase,
                     double& size, double inv_d2, const KSX_Crystal_Metrics::Cell_Type& cell, int) {
  size = 0.0;
  const int str = J.Control.Phase_Flags(phase).Str;
  if (J.Control.Phase_Flags(phase).Size_Model == 0 && str != 2 && str != 3) return;
  std::array<double, 9> deriv{};
  Calc_Aniso_Size(J, pattern, reflection, wave, h, k, l, phase, size, inv_d2, cell.GR, deriv);
}

void Calc_Aniso_Shift(job::Refinement_Job& J, int pattern, int reflection, int wave, double h, double k, double l,
                      int phase, double scatt, double& shift, double inv_d2,
                      const KSX_Crystal_Metrics::Cell_Type& cell, int) {
  shift = 0.0;
  if (J.Control.ModS(phase) == 0) return;
  std::array<double, 21> deriv{};
  Calc_Aniso_Shift(J, pattern, reflection, wave, h, k, l, phase, scatt, shift, inv_d2, cell.GR, deriv);
}

}  // namespace tavrel
