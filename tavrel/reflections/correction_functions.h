// Extinction factor of Becker-Coppens type, the coefficients of the cylinder absorption models
// of time-of-flight patterns, and the evaluators of a pattern's intensity-correction function.
#pragma once

#include <array>

#include "tavrel/reflections/reflection_lists.h"

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel {

// The ten coefficients of the cylinder absorption models 2 and 4 of a time-of-flight bank for
// a = sin(theta) of the bank, into Absorption_Coeffs(1..10, pattern). Each pattern keeps its own
// set: with one set, written by the set-up of each bank in turn, every bank of a run would be
// corrected during the cycles with the coefficients of the last bank's angle (a wrong result).
void Set_Absorption_Coeffs(job::Refinement_Job& J, double a, int pattern);

// The tabulated correction of a pattern at x: linear between the points around x (the first
// interval below the table), the last value at and beyond the last point, 1 for an empty table.
double Corr_Table_Value(const Intensity_Corr_Type& c, double x);
// The power series Yc(1) + Yc(2) x + ... + Yc(n) x^(n-1) (just Yc(1) when n < 2).
double Corr_Series_Value(const Intensity_Corr_Type& c, double x);

// The pattern's correction function at x: the table when Cor = 1, the series otherwise.
double Calc_Corr_Function(job::Refinement_Job& J, int m, double x);
// value = 0.5 a^4 P9 times the table (Cor = 1) or the series (power-series switch set) at x.
void Calc_Corr_Function_X4(job::Refinement_Job& J, int m, double a, double x, double& value);

}  // namespace tavrel
