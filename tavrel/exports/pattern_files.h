// The pattern point by point: the listing's paged table of x, observed, calculated (background
// included) and variance (Ipr = 1) and its character plot (Ppl = 1), and the calculated-pattern
// data file <data>.calc that sequential runs keep for every pattern.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Paged table of the points of pattern p in the listing, 240 points to a page.
void List_Pattern_Points(job::Refinement_Job& J, int p);

// Character plot of pattern p in the listing, one line per point, with sy counts and sd
// difference counts per column; a scale of 0 becomes 50 (also for the caller).
void List_Pattern_Points_B(job::Refinement_Job& J, int p, int& sy, int& sd);

// The calculated profile of pattern p over its plot range in <data-file name>.calc, as x-y
// pairs or, for a constant step, as a range line and the values (decimals by y_max).
void Write_Calc_File(job::Refinement_Job& J, int p, double y_max);

}  // namespace tavrel
