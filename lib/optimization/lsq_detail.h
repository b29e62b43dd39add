// Helpers shared by the least-squares drivers and listings.
#pragma once

#include <string>
#include <vector>

#include "optimization/ksx_optimization_lsq.h"

namespace KSX_Optimization_LSQ::detail {

// Number of parameters of vs that its arrays hold (np cut to them and to Lsq_Max_Par).
int param_count(const Lsq_State& vs);
// Full indices (1-based) of the free parameters in compact order; rebuilds fit's Lsq_Free_Names.
std::vector<int> pack_free(const Lsq_State& vs, Lsq_Fit& fit);
// The full indices of the free parameters without touching the names.
std::vector<int> free_indices(const Lsq_State& vs);
// Inverts the leading n x n block of fit's Lsq_Correlation in place (the working factors of a
// failed inversion are left in it); true when singular.
bool invert_correlation_block(Lsq_Fit& fit, int n);
// Clears the module's error state at the start of a fit, so that each fit reports the outcome of
// its own call: an error left from an earlier fit would mark a converged fit as failed.
inline void clear_error() {
  Lsq_Error = false;
  Lsq_Error_Text.clear();
}

void write(int lun, const std::string& line);
// Turns fit's Lsq_Correlation (inverse of the scaled curvature matrix) into correlations in per
// cent and lists the pairs above corrmax, then the final parameter list, as both families do.
void write_correlations_and_parameters(int lun, const Lsq_Conditions& c, const Lsq_State& vs,
                                       Lsq_Fit& fit);

}  // namespace KSX_Optimization_LSQ::detail
