// The five files loaded last: kept in graviel.mlf, shown at the end of the File menu.
#pragma once

#include <string>

namespace graviel2006 {

void Read_Recent_Files();
void Write_Recent_Files();
void Update_Recent_Files();
void Open_Recent_File(const std::string& name);

}  // namespace graviel2006
