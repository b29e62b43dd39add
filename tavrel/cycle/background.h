// Background of the calculated pattern at a point.
#pragma once

namespace tavrel {

// The background at point i of pattern p: the stored background of the point or, for a
// background read from a file with interpolation, the interpolated and scaled table value.
double Get_Background(int i, int p);

}  // namespace tavrel
