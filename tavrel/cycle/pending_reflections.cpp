// Isotropic broadening and no hkl-dependent shift until the strain, size and shift models are
// built: the terms the reflection lists add are zero.
#include "tavrel/cycle/microstructure.h"

namespace tavrel {

void STRAIN(int, int, double, double, double, int, double& strain, double,
            const KSX_Crystal_Metrics::Cell_Type&, int) {
  strain = 0.0;
}

void Calc_Aniso_Size(int, int, int, double, double, double, int, double& size, double,
                     const KSX_Crystal_Metrics::Cell_Type&, int) {
  size = 0.0;
}

void Calc_Aniso_Shift(int, int, int, double, double, double, int, double, double& shift, double,
                      const KSX_Crystal_Metrics::Cell_Type&, int) {
  shift = 0.0;
}

}  // namespace tavrel
