// The settings file graviel.set, its second half: the colours, positions and fonts of the texts
// of the plot, the outside-program table, the user programs, the system viewer applications, the
// web links and the actions after a refinement run; then the small file graviel.dir (last
// working folder, last data file and its format).
#pragma once

#include <istream>
#include <string>
#include "graviel/model/settings_suite_types.h"

namespace graviel {

struct Graviel_Job;

// The texts of the plot are the legend records and graduation switches of the plot state
// (colours, places, fonts); the program paths and numbers, the viewer paths and the after-run
// choices are those of the links to outside programs.

// Reads the sections above from graviel_file_setup when file_found (otherwise only the
// defaults), then graviel.dir in the GRAVIEL folder.
void read_graviel_set_suite(Graviel_Job& G, bool& file_found);

// Reads the next line of in and takes a colour from the text after its ":" (an integer or
// "RGB(r,g,b)"). ok false when the line does not read or the value does not decode; a blank
// value changes nothing.
void read_color(std::istream& in, int& colour, bool& ok);

}  // namespace graviel
