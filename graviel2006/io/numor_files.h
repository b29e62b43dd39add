// Numor files of the institute's instruments (plain or compressed with ".Z") loaded as profiles
// through the library's numor readers, their headers shown, and the numor dialog that also
// writes the input file of the data-retrieval program.
#pragma once

#include <string>
#include "graviel2006/model/numor_files_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

// The three menu commands.
void Open_Instrument_Numors(Graviel2006_Job& G);
void Open_Numor_Files(Graviel2006_Job& G);
void View_Numor_Header(Graviel2006_Job& G);

// Dialog 180: the instrument chosen, blank when cancelled.
void Select_Instrument_Dialog(std::string& instrument);

// The instrument named by a folder path: the component after "data", "data-1" or a component of
// three digits greater than 0, cut to 4 characters; blank when there is none.
std::string Instrument_From_Path(Graviel2006_Job& G, const std::string& path);

void Harvel_Input_Dialog(Graviel2006_Job& G, Harvel_Dialog_Result& result);

}  // namespace graviel2006
