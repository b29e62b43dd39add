// UXD powder data reader: a heading of keyword lines (_START, _STEPSIZE, _STEPTIME,
// _STEPCOUNT) closed by a block keyword (_COUNTS, _CPS, _2THETACOUNTS, _2THETACPS), then the
// intensities, separated by blanks, tabs, semicolons or commas.
#pragma once

#include <string_view>

namespace tavrel::job { struct Refinement_Job; }

namespace tavrel {

// Reads the open data file into pattern p (called by Read_Pattern_Data for Ins 9, which then
// puts every x on the constant step). Stops the run on a file it cannot use.
void Read_UXD_Data(job::Refinement_Job& J, int p);

// Number of blank-separated items of text; a blank text counts as one.
int Count_Line_Items(std::string_view text);

}  // namespace tavrel
