// Work data of the final output: the four result tables of a run's end, the weight fractions
// of the pattern being processed, and small helpers shared by its writers.
#pragma once

#include <functional>
#include <string>

#include "math/ksx_array.h"
#include "tavrel/control_data/control_limits.h"

namespace tavrel {

// Result tables (phase, pattern), cleared at the start of Write_Final_Results: Bragg R-factor
// and R-factor on |F| in per cent, sum((Iobs - Icalc)/sigma)^2 and sum Iobs of each phase.
inline ksx::Array<double, 2> R_Bragg(NPHT, NPATT), Chi2_Intens(NPHT, NPATT), Sum_Iobs(NPHT, NPATT),
    R_F(NPHT, NPATT);
// Weight fraction (per cent) and its standard deviation per phase, for the last pattern done.
inline ksx::Array<double, 1> Weight_Fraction(NPHT), Weight_Fraction_Sd(NPHT);
// Mass of the content of each phase's cell in atomic mass units, from the chemical content of
// the set-up (0 for a phase without one); the summary gives the density of the refined cell.
inline ksx::Array<double, 1> Phase_Cell_Mass(NPHT);
// Largest observed value of each pattern, taken before a simulation replaces Y.
inline ksx::Array<double, 1> Observed_Max(NPATT);

// Where the final output takes the background of a point from: Get_Background unless set
// (the tests set it to the stored background).
inline std::function<double(int i, int p)> Background_Override;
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
