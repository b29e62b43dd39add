// The routines and types of agreement_factors_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/agreement_factors_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Sums and ratios of pattern p; with cycle = NCY or final_code = Final_Pass also the Berar factor.
void Calc_Berar_Factor(job::Refinement_Job& J, int p, int cycle, int final_code);
// N_P, Rexp, Chi2, Dev_Star, DW_Exp and Nsig_GoF of both sets.
void Finish_Agreement_Factors(job::Refinement_Job& J, int p);
// Rexp_c and the background-corrected chi2, and the output lines.
void Write_Agreement_Factors(job::Refinement_Job& J, int p, bool to_listing, bool to_summary, int cycle,
                             const ksx::Array<std::string, 1>& kind_texts);

}  // namespace tavrel
