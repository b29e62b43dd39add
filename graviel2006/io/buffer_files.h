// Buffer files (.buf): a set of loaded data files, saved and loaded again in one step.
#pragma once

#include <string>

namespace graviel2006 {

void Write_Buffer_File();
// A blank name asks the user for the file.
void Load_Buffer_File(const std::string& name);

}  // namespace graviel2006
