// Printing the plot and saving it into a graphics file through the kit's hardcopy, with the
// program's stamp at the lower right corner.
#pragma once

#include <string>

namespace graviel2006 {

struct Graviel2006_Job;

void Draw_Hardcopy_Title(Graviel2006_Job& G);
// Starts the PostScript print hardcopy for this system (on Linux and Mac into the file chosen in
// the kit's options dialog, returned in chosen; blank for the printer); false, after an error
// box, when no hardcopy was started.
bool Start_PostScript_Hardcopy(Graviel2006_Job& G, std::string* chosen = nullptr);
// Asks for the graphics-file format (dialog 122) and the file name: the hardcopy driver is
// selected and the name trimmed; false when cancelled or when the name is empty (after an
// error box).
bool Choose_Graphics_File(Graviel2006_Job& G, std::string& name);
// The same, then starts that hardcopy (the file's name returned in chosen).
bool Start_Graphics_File_Hardcopy(Graviel2006_Job& G, std::string* chosen = nullptr);
// The error box of a hardcopy file not written: its name and the system's reason.
void Report_Hardcopy_Not_Written(const std::string& name);
void Export_PostScript(Graviel2006_Job& G);
void Export_Graphics(Graviel2006_Job& G);

}  // namespace graviel2006
