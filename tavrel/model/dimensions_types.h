// Run dimensions: the four limits of the dynamic arrays, read at every job from the dimension
// file tavrel.dim (current folder first, then the folder named by the environment variable
// TAVREL). Each of the first four lines gives its limit as the text strictly between its first
// "=" and its first "!" (the "!" is required); the line's position, not its name, decides the
// limit. A missing file gives the standard values silently; a file that cannot be opened, a
// missing line or an unreadable, zero or negative value gives a warning and the standard value.
// Dimensions that the arrays cannot be indexed or allocated with stop the run (dimensions.h).
#pragma once

#include <initializer_list>
#include <string>

namespace tavrel {

struct Run_Dimensions_Type {
  int MaxPOINT = 70000;  // points of a pattern
  int MaxREFLX = 20000;  // reflections of a pattern, all phases
  int MaxPARAM = 500;    // refined parameters
  int MaxOVERL = 2024;   // reflections contributing to one point
};

inline constexpr Run_Dimensions_Type Standard_Dimensions{};

// Name of the dimension file and its unit.
inline constexpr const char* Dimension_File_Name = "tavrel.dim";
inline constexpr int Dimension_Unit = 99;

}  // namespace tavrel
