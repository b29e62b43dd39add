// Printing the plot and saving it into a graphics file through the kit's hardcopy, with the
// program's stamp at the lower right corner.
#pragma once

namespace graviel2006 {

void Draw_Hardcopy_Title();
void Export_PostScript();
void Export_Graphics();

}  // namespace graviel2006
