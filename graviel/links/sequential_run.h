// The refinement program's sequential mode over a numbered series of data files: the dialog,
// the numbering of the series, the backup and final copies of the control file, the optional
// script, the run, and the list files gathered from the per-file results.
#pragma once

#include <string>

#include "graviel/model/raw_readers_types.h"
#include "graviel/model/sequential_run_types.h"

namespace graviel {

struct Graviel_Job;

// Command 918.
void run_tv_seq(Graviel_Job& G);
// The dialog: the four answers ("y"/"n") and the four plot flags; sets click_on_ok.
void get_tvseq_arguments(Graviel_Job& G, char& prf, char& hkl, char& mic, char& dis, int& plot_results, int& plot_hkl,
                         int& plot_dist, int& plot_mic);
// The edit format "(a,iN,a)" of n and its digit count N (9 below 1 or above 99999999).
void forma(int n, std::string& fmt, int& digits);

}  // namespace graviel
