// Work data of the final output: the four result tables of a run's end, the weight fractions
// of the pattern being processed, and small helpers shared by its writers.
#pragma once

#include <functional>
#include <string>

#include "math/ksx_array.h"
#include "tavrel/model/control_limits.h"

namespace tavrel {

double Point_Background(int i, int p);

// Cell constant j (1..6: a b c alpha beta gamma) of phase k in pattern p; the phase's cell
// record where the per-pattern constants are not set.
double Phase_Cell_Value(int k, int j, int p);

// Fields of a packed reflection code.
struct Refl_Code_Fields {
  int Phase = 0, Type = 0, H = 0, K = 0, L = 0;
};
Refl_Code_Fields Decode_Refl_Code(int code);

// The run title as result files quote it: from its fifth character when it begins with "COMM"
// (at most 146 characters), else whole (150), without trailing blanks.
std::string Quoted_Title();

// Writes text (which may hold several records separated by line ends) as lines on unit.
void Put_Lines(int unit, const std::string& text);

}  // namespace tavrel
