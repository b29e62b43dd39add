// Raw scans of a multi-counter powder diffractometer (.7W4): one profile per detector.
#pragma once

#include <string>

namespace graviel2006 {

struct Graviel2006_Job;

// Appends one profile per detector after slot nprofiles; detectors: 50 on entry, the count used
// on return. error stays true (message set, nprofiles unchanged) unless the file was read.
void Read_Raw_Multidetector(Graviel2006_Job& G, const std::string& filename, int& detectors, int& nprofiles, bool& error, std::string& message);
// The File menu's "Open Raw Data file" on a chosen name.
void Open_Raw_Data_File(Graviel2006_Job& G, const std::string& name);

}  // namespace graviel2006
