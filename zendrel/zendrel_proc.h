// Input files and computations of the viewer.
#pragma once

namespace zendrel {

// Finds the unit cell from the shortest point and inter-point vectors of the point list, lists
// the candidate cells on standard output, adopts the best as Current_Cell and re-indexes every
// point (and, in electron-diffraction mode, the planes). ok is true only when a cell was kept.
void SEARCH_SHORTEST_VECTORS(bool& ok);

}  // namespace zendrel
