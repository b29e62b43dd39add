// Cell constants from the six refined coefficients A..F of the reciprocal metric
// (1/d^2 = A h^2 + B k^2 + C l^2 + D k l + E h l + F h k) and their standard deviations from the
// variance-covariance matrix of the refined parameters.
#pragma once

#include <array>

namespace tavrel {

using Cell_Matrix6 = std::array<std::array<double, 6>, 6>;

// Phase phase in pattern n: S receives the covariance of A..F taken from RJAC (which holds the
// variance-covariance matrix) with the code multipliers, then its diagonal the six standard
// deviations; cell the six cell constants (lengths in A, angles in degrees).
void Get_Cell_Sigmas(int n, Cell_Matrix6& S, std::array<double, 6>& cell, int phase);

// S holds the covariance of A..F on entry; coeffs A..F become the cell constants and the diagonal
// of S their standard deviations, every variance multiplied by f first.
void Calc_Cell_Sigmas_Cov(Cell_Matrix6& S, std::array<double, 6>& coeffs, double f);

}  // namespace tavrel
