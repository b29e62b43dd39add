// Buffer files (.buf): a set of loaded data files, saved and loaded again in one step.
#pragma once

#include <string>

namespace graviel2006 {

struct Graviel2006_Job;

void Write_Buffer_File(Graviel2006_Job& G);
// A blank name asks the user for the file.
void Load_Buffer_File(Graviel2006_Job& G, const std::string& name);

}  // namespace graviel2006
