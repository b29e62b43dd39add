// Opening pattern files into the profile store, the x-space check of a new profile and the
// recent-file list.
#pragma once

#include <string>

#include "patterns/ksx_pattern_layouts.h"
#include "graviel2006/io/xspace_conversion.h"
#include "graviel2006/startup/program_state.h"

namespace graviel2006 {

struct Graviel2006_Job;

// Reader keywords of the formats of the format dialog, 1..14.
const std::string& Format_Keyword(int number);
// The format dialog: false when it was left without OK, else true with the number of the format
// button chosen in which (left as it was when none is read).
bool ask_data_format(int& which);
// The whole file name in source; false with message "ERROR 00: File not found" when it is no
// regular file, "Error open file" when it cannot be read.
bool load_pattern_file(const std::string& name, KSX_Pattern_Layouts::Buffer_Source& source, std::string& message);
// Loads the files of a name list (a blank name asks the user); formats 1..14.
void Open_Data_Files(Graviel2006_Job& G, const std::string& names);
// Blank, or " => Error writing file: <name> (it is the file <data> open in the window)" when an
// export to name would replace a file of the profiles open (a link onto one, another name of
// one): the export is then not written.
std::string Export_Refusal(Graviel2006_Job& G, const std::string& name);
// True, with that refusal in a box, when an export to name is refused.
bool Export_Refused(Graviel2006_Job& G, const std::string& name);
// Puts a file first in the recent-file list (moving it up when it is there already).
void Add_Recent_File(Graviel2006_Job& G, const std::string& name);

}  // namespace graviel2006
