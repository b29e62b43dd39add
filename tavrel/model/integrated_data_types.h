// Integrated data of a run: single-crystal intensities, |F|, flipping ratios and powder-cluster
// intensities of a phase in a pattern. The reader of the .int file, the generation of a
// single-crystal list for simulations and the extinction correction; the agreement sums kept
// per phase and pattern beside the reflection arrays of global_arrays.h.
//
// Integrated reflections occupy a pattern's arrays from the top: the r-th reflection of the
// pattern (counting the earlier phases) lives at MaxREFLX - r + 1.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "math/ksx_array.h"
#include "tavrel/model/control_limits.h"
#include "tavrel/model/run_driver_types.h"

namespace tavrel {

// Per phase and pattern, set by the reader (or the generation) and the agreement routine.
struct Integrated_Stats_Type {
  double Lambda = 0.0;  // wavelength of the data (sine of the bank angle for TOF clusters)
  int Itypdata = 0;     // 0 F^2, 1 F (stored squared), 2 flipping ratios
  int Ext_Code = 0;     // extinction code of the file header (0-4)
  int NREF_INT = 0;     // integrated reflections of the phase
  int Nobs = 0;         // observed reflections
  double SumF = 0, SumF2 = 0, SumF2w = 0;
  std::array<double, 2> SumF_Part{}, SumF2_Part{}, SumF2w_Part{};  // [0] j = 0, [1] satellites
  double SumFlip = 0, SumFlipW = 0;  // flipping ratios: sum of R and of (R/sigma)^2
  double MeanVariance = 0.0;
  double Chi2 = 0.0, RF2 = 0.0;     // of the last agreement evaluation
  double SumWFo2 = 0.0;
  std::array<double, 2> SumWFo2_Part{};
};

// Extinction-model names (index Ext_Model 0-4).
extern const std::array<const char*, 5> Extinction_Names;

}  // namespace tavrel
