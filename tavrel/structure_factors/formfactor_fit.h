// The routines and types of formfactor_fit_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/formfactor_fit_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The sum of squared residuals of F(x) = sum_{j=1..5} P(2j-1) exp(-P(2j) x), x = s^2, over
// the n first fit points of pattern p (P(10) is held at 0, so the fifth term is constant).
double FormFactor_Fit_Cost(job::Refinement_Job& J, const std::array<double, 10>& P, int n, int pattern);
// Minimises the cost over P(1..npar) by rounds of a variable-metric (BFGS) iteration.
void Minimise_FormFactor_Fit(job::Refinement_Job& J, std::array<double, 10>& P, int rounds, int npar, int n, int pattern);
// Fits the first n (<= 60) points of pattern p and writes Form_Values 1-10 of species k:
// a1 b1 a2 b2 a3 b3 a4 b4, the constant c and f(0) = a1 + a2 + a3 + a4 + c.
void Fit_FormFactor_Coeffs(job::Refinement_Job& J, int k, int n, int pattern);

}  // namespace tavrel
