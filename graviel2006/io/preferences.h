// The display preferences the plots read every time they draw, and the preferences file that
// keeps them between runs (one value at a fixed line and columns). The environment settings
// that name outside programs and folders live beside the start-up configuration.
#pragma once

#include <array>
#include <string>
#include "graviel2006/model/preferences_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

// The style row a profile slot (1-based) is drawn with.
inline Profile_Style& Profile_Style_Of(Preferences_Block& P, int slot) {
  return P.DisplayPreferences.ProfileStyles[static_cast<std::size_t>(((slot - 1) % 12 + 12) % 12)];
}

// Every field of DisplayPreferences to its default, AlwaysSaveContext false and
// UseInternalEditor true; the other environment settings are left as they are.
void Set_Default_Preferences(Graviel2006_Job& G);
// Reads path; error stays true (with the reason in message) unless the whole file was read.
void Read_Preferences(Graviel2006_Job& G, const std::string& path, bool& error, std::string& message);
// Writes the global copy ($HOME/.tvs/wgrav050.set; mode is kept for the local copy of other
// systems, which here is the global one); error true on failure.
void Write_Preferences(Graviel2006_Job& G, bool& error, std::string& message, const std::string& mode);
// Where the global copy lives.
std::string Preferences_Path(Graviel2006_Job& G);
// The user's home folder: $HOME as it stands (blank when it is not set).
std::string home_folder();

}  // namespace graviel2006
