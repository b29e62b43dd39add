// The X space menu: the change of x-space of every loaded profile and the grids of wavelengths
// and TOF constants; the conversions of one profile are in io/xspace_conversion.h.
#pragma once

#include <string>

#include "graviel2006/io/xspace_conversion.h"

namespace graviel2006 {

struct Graviel2006_Job;

// ---- Conversion constants ----
// status 0: go on; -1: stop, the reason in message.
void Check_Wavelengths(Graviel2006_Job& G, int& status, std::string& message);
void Check_Dtt_Constants(Graviel2006_Job& G, int& status, std::string& message);
// The grids from the menu: status 0 after OK, -1 after Cancel.
void Edit_Wavelengths(Graviel2006_Job& G, int& status);
void Edit_Dtt_Constants(Graviel2006_Job& G, int& status);
// ---- The whole store ----
// Converts every loaded profile to target ("2theta", "TOF", "d-space", "q-space", "s-space");
// error true when nothing was converted.
void Convert_All_Profiles(Graviel2006_Job& G, const std::string& target, bool& error, std::string& message);
// The commands of the X space menu (40042, 40043, 40017, 40089, 40081, 40087, 40088); false for
// any other command.
bool Xspace_Command(Graviel2006_Job& G, int command);

}  // namespace graviel2006
