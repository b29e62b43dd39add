// Calculated-pattern (.prf) files of the refinement program.
#pragma once

#include <optional>
#include <string>

#include "graviel2006/startup/program_state.h"

namespace graviel2006 {

struct Graviel2006_Job;

// Instrumental shift of abscissa x: zero for a time-of-flight file, else
// zero + c1 cos(x/2) + c2 sin(x) with x in degrees (displacement and transparency terms).
double Prf_Shift(double x, double zero, double c1, double c2, std::optional<bool> tof = std::nullopt);
// Items of a line: positions from 2 on where a non-blank follows a blank.
int Count_Columns(const std::string& text);
// Reads a .prf file into the two records; error true on failure with message set.
void Read_PRF_File(Graviel2006_Job& G, const std::string& filename, Diffraction_Pattern& pattern, Profile_Display_Record& record,
                   bool& error, std::string& message);
// Loads a .prf file as a new profile (replacing a loaded one when the user agrees).
void Open_Prf_File(Graviel2006_Job& G, const std::string& filename);

}  // namespace graviel2006
