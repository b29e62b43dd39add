// Cell constants from the six refined coefficients A..F of the reciprocal metric
// (1/d^2 = A h^2 + B k^2 + C l^2 + D k l + E h l + F h k) and their standard deviations from the
// variance-covariance matrix of the refined parameters.
#pragma once

#include <array>

namespace tavrel {

using Cell_Matrix6 = std::array<std::array<double, 6>, 6>;

}  // namespace tavrel
