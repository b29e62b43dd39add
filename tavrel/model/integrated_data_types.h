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

// The code of the lambda/2 harmonic of integrated reflection i (the point array IWW at i; 0 when
// the point arrays are shorter than the reflection arrays), and its setting.
int Harmonic_Code(int i, int p);
void Set_Harmonic_Code(int i, int p, int code);

// Extinction-model names (index Ext_Model 0-4).
extern const std::array<const char*, 5> Extinction_Names;

// Slot of Phase_Pattern_Params holding the scale factor of reflection code |cod| (0-24).
int Scale_Slot(int cod);

// First array position of phase ph's integrated reflections in pattern p, and their count.
void Integrated_Range(int p, int ph, int& first, int& last);

// Reads the .int file of phase ph for pattern p into the top of the pattern's arrays. Stops the
// run (Program_Stop) with a message naming the file and line on bad input.
void Read_Integrated_Intensities(int pattern, int phase);
// Builds the single-crystal list of phase ph of a simulation on pattern 1; ub is the phase's UB
// matrix when it has one.
void Gen_SXtal_Reflections(int maxreflx, int phase, const std::array<std::array<double, 3>, 3>* ub);

// Extinction factor of integrated reflection k of pattern p: writes CORR(k, p) and, for refined
// extinction parameters, DERIV = FF * (dy/dE) / y (so that the caller's scaling by the scale and
// CORR gives the derivative of the calculated value).
void Calc_Extinction(int pattern, int k, int phase, const std::array<double, 3>& h, double s2, double lambda);

// Becker-Coppens coefficients A, B of the Gaussian (model 1) and Lorentzian (model 2) mosaic.
void BC_Coefficients(int model, double x, double& A, double& B);

}  // namespace tavrel
