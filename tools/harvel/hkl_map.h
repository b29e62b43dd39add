// Reciprocal-space map of single-crystal numors: every pixel of every frame sent through the
// detector geometry and the inverse UB matrix onto a grid in h, k, l asked at the console, empty
// interior cells filled from their neighbours, written as Z_hkl_<first>_<last>.bin.
#pragma once

#include <vector>

#include "patterns/ksx_instrm_data.h"
#include "tools/harvel/harvel.h"

namespace harvel {

// status receives the input status of the last read of the corners. False when the console
// input ended before the questions were answered or the map file could not be written.
bool Write_HKL_Binary_Map(Harvel_State& H, int& status,
                          const std::vector<KSX_Instrm_Data::SXTAL_Numor_Type>& numors, int n);

}  // namespace harvel
