// Export of the first shown profile as a free-format pattern (.dat, resampled on a constant
// step) or as an XYS file.
#pragma once

namespace graviel2006 {

struct Graviel2006_Job;

void Write_Free_Pattern(Graviel2006_Job& G);
void Write_XYS_Pattern(Graviel2006_Job& G);

}  // namespace graviel2006
