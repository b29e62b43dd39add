// Printing the plot and saving it into a graphics file through the kit's hardcopy, with the
// program's stamp at the lower right corner.
#pragma once

namespace graviel2006 {

void Draw_Hardcopy_Title();
// Starts the PostScript print hardcopy for this system (on Linux and Mac into the file chosen in
// the kit's options dialog); false, after an error box, when no hardcopy was started.
bool Start_PostScript_Hardcopy();
// Asks for the graphics-file format (dialog 122) and the file name and starts that hardcopy;
// false when cancelled or when the name is empty (after an error box).
bool Start_Graphics_File_Hardcopy();
void Export_PostScript();
void Export_Graphics();

}  // namespace graviel2006
