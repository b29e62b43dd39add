// Run-wide names and switches set by the main program and the sequential mode, read by the
// run driver, the file-opening service, the control-file reader and the final output.
#pragma once

#include <string>

#include "tavrel/model/control_limits.h"
#include "math/ksx_array.h"

namespace tavrel {

// Characters of a data file's extension (Data_Ext), its dot included.
inline constexpr std::size_t Data_Ext_Length = 6;

}  // namespace tavrel
