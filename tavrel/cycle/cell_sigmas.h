// The routines and types of cell_sigmas_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/cell_sigmas_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Phase phase in pattern n: S receives the covariance of A..F taken from RJAC (which holds the
// variance-covariance matrix) with the code multipliers, then its diagonal the six standard
// deviations; cell the six cell constants (lengths in A, angles in degrees).
void Get_Cell_Sigmas(job::Refinement_Job& J, int n, Cell_Matrix6& S, std::array<double, 6>& cell, int phase);

// S holds the covariance of A..F on entry; coeffs A..F become the cell constants and the diagonal
// of S their standard deviations, every variance multiplied by f first.
void Calc_Cell_Sigmas_Cov(job::Refinement_Job& J, Cell_Matrix6& S, std::array<double, 6>& coeffs, double f);

}  // namespace tavrel
