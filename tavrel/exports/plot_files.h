// Plot files of a pattern for outside plotting tools: the column files .pl1/.pl2 (Prf 4, 5, 6),
// the Grace project .agr (Prf 7) and the IGOR text waves written into the .prf (Prf 2). The
// caller has added the background into YC; y_max is the largest observed or calculated value of
// the pattern and bg_min its smallest background value.
#pragma once

#include "tavrel/job/refinement_job.h"

#include <string>

#include "text/file_units.h"

namespace tavrel {

// Prf 4: free-format columns x, Yobs, Ycalc, Yobs - Ycalc with zero records at the edges of the
// excluded regions, and reflections as position, 10 - phase field, 0.8. Nothing is written
// when y_max - bg_min <= 0. The excluded regions are blanked in the written copy only.
void Write_Plot_File_1(job::Refinement_Job& J, int p, int nrefl, double bg_min, double y_max);
// Prf 5: x with four integer columns; reflections with an integer tick height and indices.
void Write_Plot_File_2(job::Refinement_Job& J, int p, int nrefl, double bg_min, double y_max);
// Prf 6: five fixed-point columns; reflections as for Prf 5.
void Write_Plot_File_3(job::Refinement_Job& J, int p, int nrefl, double bg_min, double y_max);

// Grace project file <code>[_n].agr: observed, calculated, shifted difference and Bragg ticks.
void Write_Grace_File(job::Refinement_Job& J, int n, int nrefl, double i_max, int npts);

// IGOR text waves of pattern n, written on the .prf unit that the caller opened (and closes).
void Write_Igor_File(job::Refinement_Job& J, int n, int nrefl, int nph, int npts);

// GVZ plot file <code>_<r><n>.gvz of the resonant pattern r against the reference pattern n:
// observed and calculated differences of the Lorentz-polarisation corrected net patterns on a
// common grid of 2 sin(theta)/lambda, and the difference of the two. YC is still without
// background.
void Write_GVZ_File(job::Refinement_Job& J, int r, int n, int npts_r, int npts_n);

// Simulated anomalous differences of pattern p (Anm 2) against the reference pattern q: the
// calculated profile of p with the structure factors of q, a noisy observation of it (fixed
// seed), and the observed and calculated differences as <code>_<p><q>.prf (block layout) and
// <code>_<p><q>.gvz. YC is still without background.
void Write_Anomalous_Files(job::Refinement_Job& J, int p, int q, int npts);

// Opens a result file that a writer names itself on a free unit, through a temporary file
// renamed into place when it is closed with Close_Result_File; stops the run when the file
// cannot be created. Returns the unit (the given one when it is not 0).
int Open_Own_Result_File(job::Refinement_Job& J, const std::string& name, int unit = 0,
                         file_units::Access access = file_units::Access::Sequential);

}  // namespace tavrel
