// The five files loaded last: kept in graviel.mlf, shown at the end of the File menu.
#pragma once

#include <string>

namespace graviel2006 {

struct Graviel2006_Job;

void Read_Recent_Files(Graviel2006_Job& G);
void Write_Recent_Files(Graviel2006_Job& G);
void Update_Recent_Files(Graviel2006_Job& G);
void Open_Recent_File(Graviel2006_Job& G, const std::string& name);

}  // namespace graviel2006
