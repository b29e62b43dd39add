// Reflection files of the final pass over a pattern: the Fourier file <code><sfx>.fou (unit 9,
// switch Fou), the reflection file <code><sfx>.hkl (unit 10, switch Hkl, in its variants) and
// the saved-intensity file <code>.sav (unit 11, Rpa = 2, one block per pattern appended).
// Every value comes from the reflection analysis of the phase; these routines only place them.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// What the reflection analysis computed for one reflection.
struct Reflection_Values {
  double Iobs = 0, Icalc = 0, Sigma = 0;     // integrated intensities and sigma(Iobs)
  double Fobs = 0, Fcalc = 0, Sigma_F = 0;   // moduli and sigma(Fobs)
  double A = 0, V = 0, Dp = 1;               // partition sum, its variance sum, sqrt(I_omega/a)
  double K = 0;                              // |scale * L * F^2 * CORR|
};

// Opens the pattern's .fou, .hkl and .sav files as its switches ask (the file of the previous
// pattern on the unit is closed first) and writes the .sav block header. Patterns whose phases
// are integrated data keep their .hkl to the integrated-data routines. A file that cannot be
// opened stops the program.
void Open_Pattern_Reflection_Files(job::Refinement_Job& J, int u);

// The .fou and .hkl header lines of phase S.
void Write_Reflection_Phase_Headers(job::Refinement_Job& J, int u, int S);

// The lines of reflection r of phase S in the .fou, .hkl and .sav files.
void Write_Reflection_File_Lines(job::Refinement_Job& J, int u, int S, int r, const Reflection_Values& v);

// End of phase S: the blank terminator line of the .hkl file when Hkl = 1.
void End_Reflection_Phase(job::Refinement_Job& J, int u);

// End of pattern u: the .sav block's end line; the file is closed.
void Close_Pattern_Sav_File(job::Refinement_Job& J, int u);

// After the last pattern: the .fou and .hkl files still open are closed.
void Close_Reflection_Files(job::Refinement_Job& J);

}  // namespace tavrel
