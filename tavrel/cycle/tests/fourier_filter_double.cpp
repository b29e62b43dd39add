// The background tests check what the filtering step does around the filter itself (excluded
// regions, the points it may change); the filter is stood in for by one that changes nothing.
#include <vector>

#include "tavrel/cycle/fourier_filter.h"

namespace tavrel {

void Fourier_Filter(job::Refinement_Job&, std::vector<double>&, int, double, int, int) {}

}  // namespace tavrel
