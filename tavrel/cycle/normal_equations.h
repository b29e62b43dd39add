// Solution of the normal equations: shifts, inverse and condition number, in double precision
// on a row-equilibrated copy, and the standard deviation of a quantity of six correlated
// parameters.
#pragma once

#include <array>

#include "math/ksx_array.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// A (P x P, symmetric, lower bounds 1) becomes its inverse, b the solution of A x = b; cond is
// ||A||inf ||A^-1||inf. A pivot that is negligible against its equilibrated row (proportional or
// identical rows) writes the singular-matrix lines and stops the run; so does a pivot with a
// zero row.
void Solve_Normal_Eqs(job::Refinement_Job& J, ksx::Array<double, 2>& A, ksx::Array<double, 1>& b, int P, double& cond);

// The same solution for the cycle, which ends the refinement itself: a singular matrix writes
// the singular-matrix lines (listing and message) without the stop and sets singular to the
// position (1..P) of the failing pivot; A, b and cond are then left as they were. singular is 0
// after a solution.
void Solve_Normal_Eqs(job::Refinement_Job& J, ksx::Array<double, 2>& A, ksx::Array<double, 1>& b, int P, double& cond,
                      int& singular);

// The inner loop of the positive definite solution: the AVX2 one where the CPU has it (automatic),
// else the plain one, which gives the same bits. Tests choose one to compare them; vector falls
// back to plain on a CPU without AVX2.
enum class Sweep_Kernel { automatic, plain, vector };
void Set_Sweep_Kernel(Sweep_Kernel k);
bool Vector_Sweep_Kernel_Available();

// sqrt(s max(0, g' M g)) over the upper triangle of the 6 x 6 covariance M.
double Calc_Sigma_Quad6(const std::array<std::array<double, 6>, 6>& M,
                        const std::array<double, 6>& g, double s);

}  // namespace tavrel
