// The routines and types of integrated_data_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include <string>

#include "tavrel/model/integrated_data_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The code of the lambda/2 harmonic of integrated reflection i (the point array IWW at i; 0 when
// the point arrays are shorter than the reflection arrays), and its setting.
int Harmonic_Code(job::Refinement_Job& J, int i, int p);
void Set_Harmonic_Code(job::Refinement_Job& J, int i, int p, int code);

// The additional text (extraSXinfo, at most 60 characters) of integrated reflection i of
// pattern p; blank for a reflection whose reader kept none.
std::string Extra_SX_Info_Text(job::Refinement_Job& J, int p, int i);

// Slot of Phase_Pattern_Params holding the scale factor of reflection code |cod| (0-24).
int Scale_Slot(int cod);

// First array position of phase ph's integrated reflections in pattern p, and their count.
void Integrated_Range(job::Refinement_Job& J, int p, int ph, int& first, int& last);

// Reads the .int file of phase ph for pattern p into the top of the pattern's arrays. Stops the
// run (Program_Stop) with a message naming the file and line on bad input.
void Read_Integrated_Intensities(job::Refinement_Job& J, int pattern, int phase);
// Builds the single-crystal list of phase ph of a simulation on pattern 1; ub is the phase's UB
// matrix when it has one.
void Gen_SXtal_Reflections(job::Refinement_Job& J, int maxreflx, int phase, const std::array<std::array<double, 3>, 3>* ub);

// Extinction factor of integrated reflection k of pattern p: writes CORR(k, p) and, for refined
// extinction parameters, DERIV = FF * (dy/dE) / y (so that the caller's scaling by the scale and
// CORR gives the derivative of the calculated value).
void Calc_Extinction(job::Refinement_Job& J, int pattern, int k, int phase, const std::array<double, 3>& h, double s2, double lambda);

// Becker-Coppens coefficients A, B of the Gaussian (model 1) and Lorentzian (model 2) mosaic.
void BC_Coefficients(int model, double x, double& A, double& B);

}  // namespace tavrel
