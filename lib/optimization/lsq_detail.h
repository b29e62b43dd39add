// Helpers shared by the least-squares drivers and listings.
#pragma once

#include <string>
#include <vector>

#include "optimization/ksx_optimization_lsq.h"

namespace KSX_Optimization_LSQ::detail {

// Number of parameters of vs that its arrays hold (np cut to them and to Lsq_Max_Par).
int param_count(const Lsq_State& vs);
// Full indices (1-based) of the free parameters in compact order; rebuilds Lsq_Free_Names.
std::vector<int> pack_free(const Lsq_State& vs);
// The full indices of the free parameters without touching the names.
std::vector<int> free_indices(const Lsq_State& vs);
// Inverts the leading n x n block of Lsq_Correlation in place (the working factors of a
// failed inversion are left in it); true when singular.
bool invert_correlation_block(int n);


void write(int lun, const std::string& line);
// Turns Lsq_Correlation (inverse of the scaled curvature matrix) into correlations in per
// cent and lists the pairs above corrmax, then the final parameter list, as both families do.
void write_correlations_and_parameters(int lun, const Lsq_Conditions& c, const Lsq_State& vs);

}  // namespace KSX_Optimization_LSQ::detail
