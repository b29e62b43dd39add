// Export of the first shown profile as a free-format pattern (.dat, resampled on a constant
// step) or as an XYS file.
#pragma once

namespace graviel2006 {

void Write_Free_Pattern();
void Write_XYS_Pattern();

}  // namespace graviel2006
